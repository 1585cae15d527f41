/*
 * Lists and finds the fields of one record or one category by pairing the catalog's field
 * definitions with the ID of the owner. Definitions come from the table that matches the kind of
 * owner, and the fields are made with this object as their parent, which offers owner and table. A
 * record has one field beyond its definitions, the categories field, which counting and the
 * lookups by position and UID treat as a special case.
 */
#include "platform/qcore/model_fields.h"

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

// Table number and owner ID together form the identity: record 5 is (1, 5) and category 5 is (2,
// 5), so their field sets stay unequal although the IDs match.
CFields::CFields(CModelObject* parent, int32_t owner, bool category)
    : CModelObject(kClass, parent->getQuorvelSession(), parent->catalogID(), parent, parent->collection(),
                   category ? 2 : 1, owner),
      owner_(owner),
      category_(category) {}

CFields* CFields::create(CRecord* record) { return record ? admit(new CFields(record, record->getID(), false)) : nullptr; }
CFields* CFields::create(CCategory* category) {
  return category ? admit(new CFields(category, category->getID(), true)) : nullptr;
}

TableKind CFields::table() const { return category_ ? TableKind::Categories : TableKind::Records; }

// With 40 definitions a record counts 41 fields and a category 40; getField has to accept the same
// range, 0 to 40 for a record.
long CFields::countField(long* count) const {
  WITH_CATALOG(c);
  *count = static_cast<long>(c->fields().list(table()).size()) + (category_ ? 0 : 1);
  return 1;
}

long CFields::getField(long index, CField** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  const auto defs = c->fields().list(table());
  if (index >= 0 && index < static_cast<long>(defs.size())) {
    *out = CField::create(this, defs[static_cast<size_t>(index)]->shortId);
  } else if (!category_ && index == static_cast<long>(defs.size())) {
    *out = CField::createCategoriesField(this);  // the last field of a record
  } else {
    return failWith(Error::NotFound, "no field at position " + std::to_string(index), __LINE__);
  }
  return *out ? 1 : 0;
}

long CFields::getField(const std::string& name, CField** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  if (const FieldDef* def = c->fields().byName(table(), name, CQuorvel::g_LanguageID)) {
    *out = CField::create(this, def->shortId);
    return *out ? 1 : 0;
  }
  return failWith(Error::NotFound, "no field named \"" + name + "\"", __LINE__);
}

long CFields::getFieldByID(int32_t shortId, CField** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  const FieldDef* def = c->fields().byId(shortId);
  // The lookup by short ID spans both tables, so a category field asked of a record is refused by
  // the table test.
  if (!def || def->table != table()) return failWith(Error::NotFound, "no field " + std::to_string(shortId), __LINE__);
  *out = CField::create(this, shortId);
  return *out ? 1 : 0;
}

long CFields::getFieldByID(const GUID& uid, CField** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  // Tested before the lookup because the categories field is made without a definition.
  if (!category_ && uid == kFieldCategories) {
    *out = CField::createCategoriesField(this);
    return *out ? 1 : 0;
  }
  const FieldDef* def = c->fields().byUid(table(), uid);
  if (!def) return failWith(Error::NotFound, "no field of that UID", __LINE__);
  *out = CField::create(this, def->shortId);
  return *out ? 1 : 0;
}
