/*
 * Leads to the field definitions of a catalog's record or category table, and creates and removes
 * the catalog's string lists. The flag given at creation picks the table for definitions and new
 * UIDs; the string lists ignore it, so both layouts work on the same lists.
 */
#include "platform/qcore/model_layout.h"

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

CLayout::CLayout(CCatalog* catalog, bool categories)
    : CModelObject(kClass, catalog->getQuorvelSession(), catalog->catalogID(), catalog, nullptr, categories ? 2 : 1, 0),
      categories_(categories) {}

CLayout* CLayout::create(CCatalog* catalog, bool categories) {
  return catalog ? admit(new CLayout(catalog, categories)) : nullptr;
}

long CLayout::getFieldDefinitions(CFieldDefinitions** out) {
  *out = nullptr;
  // getParent adds a reference, which the Release below gives back; by then a new definitions
  // object holds its own on the catalog. The cast holds because the constructor takes nothing but
  // a CCatalog as parent.
  CModelObject* parent = getParent();
  *out = CFieldDefinitions::create(static_cast<CCatalog*>(parent), categories_);
  parent->Release();
  return *out ? 1 : failWith(Error::Storage, "no more field definition objects", __LINE__);
}

long CLayout::createStringEnumList(const std::string& name, CStringEnumList** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  if (name.empty()) return failWith(Error::InvalidArgument, "a string list needs a name", __LINE__);
  int32_t id = 0;
  if (!qcReportStatus(c->stringLists().create(name, &id), kSource, __LINE__)) return 0;
  *out = CStringEnumList::create(this, id);
  return *out ? 1 : 0;
}

long CLayout::removeStringEnumList(const std::string& name) {
  WITH_CATALOG(c);
  int32_t id = 0;
  // Removal goes by ID, so the name is resolved first; a failed lookup ends here with its error
  // reported.
  if (!qcReportStatus(c->stringLists().findByName(name, &id), kSource, __LINE__)) return 0;
  return qcReportStatus(c->stringLists().remove(id), kSource, __LINE__);
}

// Nothing is reserved: the UID counts as taken only once a field has been added with it.
long CLayout::createNewFieldUID(GUID* uid) const {
  WITH_CATALOG(c);
  // A fresh random UID is new to this layout but for a chance of 2^-122; one
  // that is taken is drawn again.
  do {
    *uid = guidCreate();
  } while (c->fields().byUid(categories_ ? TableKind::Categories : TableKind::Records, *uid));
  return 1;
}
