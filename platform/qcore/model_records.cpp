/*
 * Presents the records of one collection: finds them by position, name or ID, and adds, removes
 * and exports them. Two stores are in play: the collection holds the IDs of its rows, the catalog
 * holds the records themselves, and a change may touch one or both. Removal by position or name
 * first works out an ID and then goes through removeID. Several lookups that find nothing succeed
 * with a null object, so callers must test the pointer as well as the result.
 */
#include "platform/qcore/model_records.h"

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

// The collection's address serves as identity, so two objects are equal when they wrap the same
// collection. There is no parent; the base's reference keeps the collection alive.
CRecords::CRecords(CCatalogCollection* collection)
    : CModelObject(kClass, collection->getQuorvelSession(), collection->getCatalogID(), nullptr, collection,
                   reinterpret_cast<intptr_t>(collection), 0) {}

CRecords* CRecords::create(CCatalogCollection* collection) {
  if (!collection || collection->isClosed()) return nullptr;
  return admit(new CRecords(collection));
}

CRecord* CRecords::make(int32_t id) { return CRecord::create(this, id); }

long CRecords::countRecord(long* count) const {
  WITH_CATALOG(c);
  (void)c;
  *count = collection()->countRecordRows();
  return 1;
}

long CRecords::getRecord(long index, CRecord** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  (void)c;
  const int32_t id = collection()->recordAt(index);
  // ID 0 means no row at that position, which counts as success with a null object.
  if (id == 0) return 1;
  *out = make(id);
  return *out ? 1 : 0;
}

long CRecords::getRecordByName(const std::string& name, CRecord** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  const FieldDef* nameField = c->fields().byUid(TableKind::Records, kFieldRecordName);
  if (!nameField) return failWith(Error::NotFound, "the catalog has no name field", __LINE__);
  for (int32_t id : collection()->recordIDs()) {
    Value v;
    // A record whose name cannot be read is passed over rather than ending the search. The
    // comparison below is exact, and the first match in the collection's order wins.
    if (!c->records().getValue(TableKind::Records, id, nameField->shortId, &v)) continue;
    if (const auto* text = std::get_if<std::string>(&v); text && *text == name) {
      *out = make(id);
      return *out ? 1 : 0;
    }
  }
  return 1;
}

long CRecords::getRecordByID(int32_t id, CRecord** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  // Asks the catalog, not the collection, so a record outside the collection is found too.
  if (!c->records().exists(id)) return 1;
  *out = make(id);
  return *out ? 1 : 0;
}

long CRecords::newRecord(CRecord** out) {
  *out = nullptr;
  REQUIRE_RIGHT("$CreateRecords", "the user may not add records");
  WITH_CATALOG(c);
  int32_t id = 0;
  if (!qcReportStatus(c->records().create(&id), kSource, __LINE__)) return 0;
  collection()->addRecordByID(id);
  *out = make(id);
  return *out ? 1 : 0;
}

long CRecords::addRecord(const CRecord* record, CRecord** out) {
  *out = nullptr;
  if (!record) return failWith(Error::InvalidArgument, "no record to add", __LINE__);
  // An ID has meaning only within its catalog: record 7 of another one would name a different
  // record here.
  if (record->catalogID() != catalogID())
    return failWith(Error::InvalidArgument, "the record is of another catalog", __LINE__);
  WITH_CATALOG(c);
  if (!c->records().exists(record->getID()))
    return failWith(Error::NotFound, "no record " + std::to_string(record->getID()), __LINE__);
  if (!collection()->addRecordByID(record->getID())) {
    // A refused add can mean that the record is already in, which counts as success; the call
    // fails only when the record is still not contained.
    long contained = 0;
    collection()->containsRecordByID(record->getID(), &contained);
    if (!contained) return 0;
  }
  *out = make(record->getID());
  return *out ? 1 : 0;
}

long CRecords::removeID(int32_t id, long fromCatalog) {
  if (fromCatalog) REQUIRE_RIGHT("$DeleteRecords", "the user may not delete records");
  WITH_CATALOG(c);
  long contained = 0;
  collection()->containsRecordByID(id, &contained);
  // With fromCatalog 0 an ID outside the collection fails here; with 1 it passes as long as the
  // catalog has the record, and goes on to the delete.
  if (!contained && !(fromCatalog && c->records().exists(id)))
    return failWith(Error::NotFound, "no record " + std::to_string(id) + " in the collection", __LINE__);
  if (contained) collection()->removeRecordByID(id);
  if (fromCatalog) return qcReportStatus(c->records().remove(id), kSource, __LINE__);
  return 1;
}

long CRecords::removeRecord(long index, long fromCatalog) {
  const int32_t id = collection()->recordAt(index);
  if (id == 0) return failWith(Error::NotFound, "no record at position " + std::to_string(index), __LINE__);
  return removeID(id, fromCatalog);
}

long CRecords::removeRecordByName(const std::string& name, long fromCatalog) {
  CRecord* record = nullptr;
  if (!getRecordByName(name, &record)) return 0;
  if (!record) return failWith(Error::NotFound, "no record named \"" + name + "\" in the collection", __LINE__);
  const int32_t id = record->getID();
  // The ID is copied out first, since this Release may free the object.
  record->Release();
  return removeID(id, fromCatalog);
}

long CRecords::removeRecordByID(int32_t id, long fromCatalog) { return removeID(id, fromCatalog); }

long CRecords::exportRecords(const std::string& path, long everything) {
  WITH_CATALOG(c);
  if (path.empty()) return failWith(Error::InvalidArgument, "an export needs a path", __LINE__);
  return qcReportStatus(qcExportRecords(*c, collection()->recordIDs(), everything ? 1 : 0, path), kSource, __LINE__);
}
