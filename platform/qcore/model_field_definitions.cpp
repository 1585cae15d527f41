/*
 * Gives access to the field definitions of one of a catalog's two tables, records or categories,
 * with the table fixed by a flag at creation. Lookups by position, name, short ID or UID go to the
 * catalog's field store and end in a short ID, from which make builds a counted object with this
 * one as its parent. No definitions are kept here, so a call sees the store as it is at that
 * moment. Adding and removing go to the same store and pass its status on.
 */
#include "platform/qcore/model_field_definitions.h"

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

// The 2 or 1 is the object's identity within the catalog, so the definitions of the two tables do
// not compare equal, while two objects for the same table do.
CFieldDefinitions::CFieldDefinitions(CCatalog* catalog, bool categories)
    : CModelObject(kClass, catalog->getQuorvelSession(), catalog->catalogID(), catalog, nullptr, categories ? 2 : 1, 0),
      categories_(categories) {}

CFieldDefinitions* CFieldDefinitions::create(CCatalog* catalog, bool categories) {
  return catalog ? admit(new CFieldDefinitions(catalog, categories)) : nullptr;
}

TableKind CFieldDefinitions::table() const { return categories_ ? TableKind::Categories : TableKind::Records; }

CFieldDefinition* CFieldDefinitions::make(int32_t shortId) { return CFieldDefinition::create(this, shortId); }

long CFieldDefinitions::countFieldDefinition(long* count) const {
  WITH_CATALOG(c);
  *count = static_cast<long>(c->fields().list(table()).size());
  return 1;
}

long CFieldDefinitions::getFieldDefinition(long index, CFieldDefinition** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  // Positions count in the list as it stands now, so one kept from before an add or a removal may
  // name another field.
  const auto defs = c->fields().list(table());
  if (index < 0 || index >= static_cast<long>(defs.size()))
    return failWith(Error::NotFound, "no field definition at position " + std::to_string(index), __LINE__);
  *out = make(defs[static_cast<size_t>(index)]->shortId);
  return *out ? 1 : 0;
}

long CFieldDefinitions::getFieldDefinition(const std::string& name, CFieldDefinition** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  const FieldDef* def = c->fields().byName(table(), name, CQuorvel::g_LanguageID);
  if (!def) return failWith(Error::NotFound, "no field named \"" + name + "\"", __LINE__);
  *out = make(def->shortId);
  return *out ? 1 : 0;
}

long CFieldDefinitions::getFieldDefinitionByID(int32_t shortId, CFieldDefinition** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  const FieldDef* def = c->fields().byId(shortId);
  // byId is given no table, so a short ID of the other table is found too and has to be turned
  // away here.
  if (!def || def->table != table()) return failWith(Error::NotFound, "no field " + std::to_string(shortId), __LINE__);
  *out = make(shortId);
  return *out ? 1 : 0;
}

long CFieldDefinitions::getFieldDefinitionByID(const GUID& uid, CFieldDefinition** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  const FieldDef* def = c->fields().byUid(table(), uid);
  if (!def) return failWith(Error::NotFound, "no field of that UID", __LINE__);
  *out = make(def->shortId);
  return *out ? 1 : 0;
}

long CFieldDefinitions::addFieldDefinition(const GUID& uid, long type, const std::string& name, int32_t stringList,
                                           CFieldDefinition** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  // A negative type is refused before the cast to unsigned, where -1 would become 4294967295.
  if (type < 0 || !isFieldType(static_cast<uint32_t>(type)))
    return failWith(Error::InvalidArgument, "no field type " + std::to_string(type), __LINE__);
  NewField field;
  field.uid = uid;
  field.type = static_cast<FieldType>(type);
  field.name = name;
  field.stringList = stringList;
  int32_t shortId = 0;
  // The store fills in the short ID, so the object can be made only after the add has succeeded.
  if (!qcReportStatus(c->fields().add(table(), field, &shortId), kSource, __LINE__)) return 0;
  *out = make(shortId);
  return *out ? 1 : 0;
}

long CFieldDefinitions::removeFieldDefinition(long index) {
  WITH_CATALOG(c);
  const auto defs = c->fields().list(table());
  if (index < 0 || index >= static_cast<long>(defs.size()))
    return failWith(Error::NotFound, "no field definition at position " + std::to_string(index), __LINE__);
  // The position serves only to pick the short ID; the store removes by ID.
  return qcReportStatus(c->fields().remove(defs[static_cast<size_t>(index)]->shortId), kSource, __LINE__);
}

long CFieldDefinitions::removeFieldDefinitionByID(int32_t shortId) {
  WITH_CATALOG(c);
  const FieldDef* def = c->fields().byId(shortId);
  if (!def || def->table != table()) return failWith(Error::NotFound, "no field " + std::to_string(shortId), __LINE__);
  return qcReportStatus(c->fields().remove(shortId), kSource, __LINE__);
}
