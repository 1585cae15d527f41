/*
 * Gives access to the definition of one field: its names, type, initial value, value
 * interpretation, flags and string list. The object keeps just the short ID, and WITH_DEFINITION
 * finds the definition anew in each method that reads it, so a definition removed in the meantime
 * gives NotFound. Setters write through the catalog's field store. The flag methods build on each
 * other: getFlag, setFlag and the index kind methods read the whole flag word with flags(), and
 * the setters among them put it back with writeFlags().
 */
#include "platform/qcore/model_field_definition.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/orvik/error_state.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_maintenance.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/catalog_model_support.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/record_export.h"
#include "platform/qcore/server.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"

using namespace qcore;
using namespace catalog_model_detail;

// Reads the session and catalog ID from the parent, which create() has checked for null. No
// collection is given to the base, unlike for a CField.
CFieldDefinition::CFieldDefinition(CModelObject* parent, int32_t shortId)
    : CModelObject(kClass, parent->getQuorvelSession(), parent->catalogID(), parent, nullptr, shortId, 0),
      shortId_(shortId) {}

CFieldDefinition* CFieldDefinition::create(CModelObject* parent, int32_t shortId) {
  return parent ? admit(new CFieldDefinition(parent, shortId)) : nullptr;
}

// Declares both names in the caller's scope and returns from the method on failure. The pointer
// belongs to the catalog, so it should not be kept beyond the call.
#define WITH_DEFINITION(c, def)                                                              \
  WITH_CATALOG(c);                                                                           \
  const FieldDef* def = c->fields().byId(shortId_);                                          \
  if (!def) return failWith(Error::NotFound, "the field definition was removed", __LINE__);

long CFieldDefinition::getFieldType(long* type) const {
  WITH_DEFINITION(c, def);
  *type = static_cast<long>(def->type);
  return 1;
}

long CFieldDefinition::getFieldUID(GUID* uid) const {
  WITH_DEFINITION(c, def);
  *uid = def->uid;
  return 1;
}

long CFieldDefinition::getName(uint8_t language, std::string* name) const {
  WITH_DEFINITION(c, def);
  *name = def->name(language);
  return 1;
}

long CFieldDefinition::setName(uint8_t language, const std::string& name) {
  WITH_DEFINITION(c, def);
  (void)def;
  if (name.empty()) return failWith(Error::InvalidArgument, "a field needs a name", __LINE__);
  return qcReportStatus(c->fields().setName(shortId_, language, name), kSource, __LINE__);
}

long CFieldDefinition::getInitialValue(std::string* text) const {
  WITH_DEFINITION(c, def);
  *text = def->initialValue;
  return 1;
}

long CFieldDefinition::setInitialValue(const std::string& text) {
  WITH_DEFINITION(c, def);
  // The store sets text and switch together, so the present switch is passed along to leave it
  // unchanged.
  return qcReportStatus(c->fields().setInitialValue(shortId_, text, def->useInitialValue), kSource, __LINE__);
}

long CFieldDefinition::getUseInitialValue(long* flag) const {
  WITH_DEFINITION(c, def);
  *flag = def->useInitialValue ? 1 : 0;
  return 1;
}

long CFieldDefinition::setUseInitialValue(long flag) {
  WITH_DEFINITION(c, def);
  // Copies the text first, because def points to the very definition that the call below changes.
  const std::string text = def->initialValue;
  return qcReportStatus(c->fields().setInitialValue(shortId_, text, flag != 0), kSource, __LINE__);
}

long CFieldDefinition::getStringEnum(int32_t* listId) const {
  WITH_DEFINITION(c, def);
  *listId = def->stringList;
  return 1;
}

long CFieldDefinition::getValueInterpretation(long* interpretation) const {
  WITH_DEFINITION(c, def);
  *interpretation = static_cast<long>(def->interpretation);
  return 1;
}

long CFieldDefinition::setValueInterpretation(long interpretation) {
  WITH_DEFINITION(c, def);
  (void)def;
  // A negative number would turn into a large unsigned one in the cast below: -1 would become
  // 4294967295.
  if (interpretation < 0) return failWith(Error::InvalidArgument, "no value interpretation " + std::to_string(interpretation), __LINE__);
  return qcReportStatus(c->fields().setInterpretation(shortId_, static_cast<uint32_t>(interpretation)), kSource, __LINE__);
}

long CFieldDefinition::flags(uint32_t* out) const {
  WITH_DEFINITION(c, def);
  *out = def->flags;
  return 1;
}

// Replaces the whole flag word, so callers must start from the current flags or lose the bits they
// do not mean to change.
long CFieldDefinition::writeFlags(uint32_t value) {
  WITH_CATALOG(c);
  return qcReportStatus(c->fields().setFlags(shortId_, value), kSource, __LINE__);
}

long CFieldDefinition::getFlag(uint32_t mask, long* flag) const {
  uint32_t f = 0;
  // With a mask of several bits, one set bit is enough: flags 0x2 with mask 0x3 give 1.
  if (!flags(&f)) return 0;
  *flag = (f & mask) ? 1 : 0;
  return 1;
}

long CFieldDefinition::setFlag(uint32_t mask, long flag) {
  uint32_t f = 0;
  if (!flags(&f)) return 0;
  // Changes just the bits of the mask: with flags 0x6 and mask 0x4, switching off gives 0x2 and
  // switching on leaves 0x6.
  return writeFlags(flag ? (f | mask) : (f & ~mask));
}

long CFieldDefinition::getIndexKind(long* kind) const {
  uint32_t f = 0;
  if (!flags(&f)) return 0;
  *kind = static_cast<long>(fieldIndexKind(f));
  return 1;
}

// The kind is taken apart into three flags: 0x402 passes the check and sets the high and the full
// flag, while 4 has a bit outside 0x403 and is refused.
long CFieldDefinition::setIndexKind(long kind) {
  // 0-3, with or without 0x400 (a full-text index).
  if (kind < 0 || (kind & ~0x403L) != 0)
    return failWith(Error::InvalidArgument, "no index kind " + std::to_string(kind), __LINE__);
  uint32_t f = 0;
  if (!flags(&f)) return 0;
  // The three index flags are cleared first, so the new kind replaces the old one and does not add
  // to it. Kind 0 thus leaves none of them set, and the other flags stay as they were.
  f &= ~(kFieldIndexLow | kFieldIndexHigh | kFieldIndexFull);
  if (kind & 1) f |= kFieldIndexLow;
  if (kind & 2) f |= kFieldIndexHigh;
  if (kind & 0x400) f |= kFieldIndexFull;
  return writeFlags(f);
}

long CFieldDefinition::getStringEnumList(CStringEnumList** out) {
  *out = nullptr;
  int32_t list = 0;
  if (!getStringEnum(&list)) return 0;
  // A field without a string list is no error: the caller gets null with success.
  if (list == 0) return 1;
  *out = CStringEnumList::create(this, list);
  return *out ? 1 : 0;
}
