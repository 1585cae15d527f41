/*
 * Stands for one record by its ID and leads from there to the record's fields, categories and
 * collection. No record data is kept in the object, so it can outlive the record it names, and
 * operations that need the data ask the catalog again.
 */
#include "platform/qcore/model_record.h"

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

// The ID goes into the identity but the collection does not, so the same record reached through
// two collections compares equal.
CRecord::CRecord(CRecords* parent, int32_t id)
    : CModelObject(kClass, parent->getQuorvelSession(), parent->catalogID(), parent, parent->collection(), id, 0),
      id_(id) {}

CRecord* CRecord::create(CRecords* parent, int32_t id) {
  if (!parent) return nullptr;
  return admit(new CRecord(parent, id));
}

long CRecord::getFields(CFields** out) {
  *out = CFields::create(this);
  return *out ? 1 : failWith(Error::Storage, "no more field objects", __LINE__);
}

long CRecord::getCategories(CCategories** out) {
  *out = CCategories::create(this);
  return *out ? 1 : failWith(Error::Storage, "no more category objects", __LINE__);
}

long CRecord::getIsReadOnly(long* flag) const {
  WITH_CATALOG(c);
  *flag = c->isReadOnly() ? 1 : 0;
  return 1;
}

long CRecord::getCollectionIndex(long* index) const {
  *index = collection()->positionOf(id_);
  return 1;
}

// The base only lends the collection, so the caller's reference is added here.
long CRecord::getCatalogCollection(CCatalogCollection** out) const {
  *out = collection();
  (*out)->AddRef();
  return 1;
}

long CRecord::save() {
  WITH_CATALOG(c);
  if (!c->records().exists(id_)) return failWith(Error::NotFound, "record " + std::to_string(id_) + " was deleted", __LINE__);
  return 1;
}

long CRecord::deleteRecord() {
  // The right is checked before anything is touched. This object lives on after the delete, but
  // save then fails with NotFound.
  REQUIRE_RIGHT("$DeleteRecords", "the user may not delete records");
  WITH_CATALOG(c);
  // Every collection of the catalog hears of it and lets the record's row go.
  return qcReportStatus(c->records().remove(id_), kSource, __LINE__);
}

long CRecord::exportRecord(const std::string& path, long everything) {
  WITH_CATALOG(c);
  if (path.empty()) return failWith(Error::InvalidArgument, "an export needs a path", __LINE__);
  // The same export that CRecords uses for a whole collection, given a list of one ID; any nonzero
  // everything becomes 1.
  return qcReportStatus(qcExportRecords(*c, {id_}, everything ? 1 : 0, path), kSource, __LINE__);
}
