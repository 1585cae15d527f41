#include "application/categories/related_records.h"

#include <algorithm>
#include <new>

#include "platform/qcore/asset_xref.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/server.h"
#include "platform/qcore/standard_fields.h"

using qcore::Error;
using qcore::Status;

long mergeRecordIDPacks(const void* catalogReference, size_t size, int32_t recordID, CRecordIDGroups* groups) {
  if (!groups || (!catalogReference && size)) return 0;
  const auto* bytes = static_cast<const uint8_t*>(catalogReference);
  try {
    for (tRecordIDGroup& g : *groups)
      if (g.catalogReference.size() == size && std::equal(g.catalogReference.begin(), g.catalogReference.end(), bytes)) {
        if (std::find(g.recordIDs.begin(), g.recordIDs.end(), recordID) == g.recordIDs.end()) g.recordIDs.push_back(recordID);
        return 1;
      }
    groups->push_back({std::vector<uint8_t>(bytes, bytes + size), {recordID}});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

long mergeXRefAssetRefs(const CAssetXRefField& xref, long asset, CRecordIDGroups* groups) {
  for (long i = 0; i < xref.countXRefIndAssetRefs(asset); ++i) {
    size_t size = 0;
    int32_t record = 0;
    if (!xref.getXRefIndAssetIndRef(asset, i, nullptr, &size, nullptr)) return 0;
    std::vector<uint8_t> block;
    try {
      block.resize(size);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    if (!xref.getXRefIndAssetIndRef(asset, i, block.data(), &size, &record) ||
        !mergeRecordIDPacks(block.data(), size, record, groups))
      return 0;
  }
  return 1;
}

void disposeRecordIDPack(CRecordIDGroups* groups) {
  if (groups) CRecordIDGroups().swap(*groups);
}

long getSelectionCatalogs(CSuperCollection* collection, const std::vector<RecordKey>& selection,
                          std::vector<int32_t>* catalogs, long* ask) {
  if (!collection || !catalogs) return 0;
  const long count = collection->countCatalogs();
  if (count == 1) {
    CCatalogCollection* only = collection->getIndCatalog(0);
    if (!only) return 0;
    catalogs->push_back(only->getCatalogID());
  } else {
    for (long i = 0; i < count && static_cast<long>(catalogs->size()) < count; ++i) {
      CCatalogCollection* cc = collection->getIndCatalog(i);
      if (!cc) break;
      const int32_t id = cc->getCatalogID();
      if (std::any_of(selection.begin(), selection.end(), [&](const RecordKey& k) { return k.catalogId == id; }))
        catalogs->push_back(id);
    }
  }
  if (!ask) return 1;
  long state = 0;
  if (!collection->AH_GetState(&state)) return 0;
  if (state == 0) return collection->AH_GetAskState("", ask) ? 1 : 0;
  *ask = 1;
  for (int32_t id : *catalogs) {
    CCatalogCollection* cc = collection->getCatalogByID(id);
    qcore::Catalog* catalog = cc ? cc->getCatalog() : nullptr;
    if (!catalog) return 0;
    if (!collection->AH_GetAskState(catalog->name().c_str(), ask)) return 0;
    if (*ask) break;
  }
  return 1;
}

long collectRelatedRecords(CSuperCollection* collection, const std::vector<RecordKey>& selection, bool secondField,
                           CRecordIDGroups* groups) {
  if (!collection || !groups) return 0;
  const GUID& field = secondField ? qcore::kFieldRelatedAssetsB : qcore::kFieldRelatedAssetsA;
  for (const RecordKey& key : selection) {
    CCatalogCollection* cc = collection->getCatalogByID(key.catalogId);
    qcore::Catalog* catalog = cc ? cc->getCatalog() : nullptr;
    if (!catalog) return 0;
    const qcore::FieldDef* def = catalog->fields().byUid(qcore::TableKind::Records, field);
    if (!def) continue;  // the catalog has no such field: the record is skipped
    qcore::Value value;
    if (!catalog->records().getValue(qcore::TableKind::Records, key.recordId, def->shortId, &value).isOk()) return 0;
    const auto* bytes = std::get_if<qcore::Bytes>(&value);
    if (!bytes) continue;  // no value in the field
    CAssetXRefField xref;
    if (!xref.setData(bytes->data(), bytes->size()).isOk()) return 0;
    for (long a = 0; a < xref.countXRefAssets(); ++a)
      if (!mergeXRefAssetRefs(xref, a, groups)) return 0;
  }
  return 1;
}

Status showRelatedRecords(CSuperCollection* collection, const std::vector<RecordKey>& selection, bool secondField,
                          const CServerLoginAsker& ask, CRelatedRecords* out, bool* nothingFound) {
  CRecordIDGroups groups;
  collectRelatedRecords(collection, selection, secondField, &groups);  // what was read before a failure counts
  if (nothingFound) *nothingFound = groups.empty();
  if (groups.empty()) return qcore::fail(Error::NotFound, "no related records");
  return openRecordsFromPack(groups, ask, out);
}

CRelatedRecords::~CRelatedRecords() {
  if (collection) collection->Release();
  session.reset();
  if (server) server->Release();
}

Status openRecordsFromPack(const CRecordIDGroups& groups, const CServerLoginAsker& ask, CRelatedRecords* out) {
  if (!out) return qcore::fail(Error::InvalidArgument, "nowhere to open the records");
  if (groups.empty()) return qcore::fail(Error::InvalidArgument, "no records to open");
  CRelatedRecords opened;
  std::string serverName;
  struct Noted {
    int32_t catalogID;
    int32_t recordID;
  };
  std::vector<Noted> noted;
  for (const tRecordIDGroup& g : groups) {
    int32_t serverCatalogID = 0;
    std::string name;
    QCORE_TRY(qcore::duGetConnectInfoByReference(g.catalogReference.data(), g.catalogReference.size(),
                                                 &serverCatalogID, &name));
    if (!opened.server) {
      serverName = name;
      // The login: saved for a server the user set up, else asked for.
      std::string login, password;
      std::optional<qcore::SavedServerLogin> saved;
      if (!CServer::getServerLocation(name.c_str()).empty()) saved = qcore::qcSavedServerLogin(name);
      if (saved) {
        login = saved->login;
        password = saved->password;
      } else if (!ask || !ask(name, &login, &password)) {
        return qcore::fail(Error::AccessDenied, "no login to the server \"" + name + "\"");
      }
      QCORE_TRY(CServer::connectToServer(name, login, password, &opened.server));
      opened.session = std::make_unique<CQuorvelSession>();
      opened.session->initialize(0, opened.server, login.c_str());
      opened.collection = opened.server->getEmptySuperCollection(opened.session.get());
      if (!opened.collection) return qcore::fail(Error::Storage, "no collection on the server \"" + name + "\"");
    } else if (name != serverName) {
      return qcore::fail(Error::InvalidArgument, "related records on two servers (\"" + serverName + "\" and \"" + name +
                                                     "\") cannot share one window");
    }
    const CServerCatalogs catalogs = opened.server->getServerCatalogs();
    const CServerCatalog* sc = catalogs.getServerCatalogByID1(serverCatalogID);
    if (!sc) return qcore::fail(Error::NotFound, "no catalog " + std::to_string(serverCatalogID) + " on \"" + name + "\"");
    int32_t catalogID = 0;
    QCORE_TRY(opened.server->openServerCatalog(sc->getName(), opened.collection, &catalogID));
    for (int32_t record : g.recordIDs) noted.push_back({catalogID, record});
  }
  opened.collection->findNoRecords();
  for (const Noted& n : noted) opened.collection->addAssetTagByID(n.catalogID, n.recordID);
  *out = std::move(opened);
  return Status::ok();
}
