#pragma once
// Related records of a catalog window: the records that the cross-reference
// fields of the selected records name, grouped by catalog, and opened as one
// new collection on their server.
//
// Commands 338 and 339 of a catalog window:
//   CRelatedRecords opened;
//   bool nothing = false;
//   showRelatedRecords(collection, selection, command == 339, askLogin, &opened, &nothing);
//   nothing: show text 45355; success: a new window over opened.collection (the
//   window takes the server, the session and the collection).

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "platform/qcore/session.h"
#include "platform/qcore/status.h"
#include "platform/qcore/super_collection.h"

class CAssetXRefField;
class CServer;

// Commands.
enum : long { kCmdRelatedRecords = 338, kCmdRelatedRecords2 = 339 };
// The text shown when no selected record has related records.
inline constexpr long kTextNoRelatedRecords = 45355;

// One group: a catalog reference (compared byte for byte) and the IDs of the
// records referenced in that catalog, each once.
struct tRecordIDGroup {
  std::vector<uint8_t> catalogReference;
  std::vector<int32_t> recordIDs;
};
using CRecordIDGroups = std::vector<tRecordIDGroup>;

// Adds one record reference to the groups; 0 only when no memory was left.
long mergeRecordIDPacks(const void* catalogReference, size_t size, int32_t recordID, CRecordIDGroups* groups);
void disposeRecordIDPack(CRecordIDGroups* groups);
// Adds every reference of related asset `asset` of a cross-reference value
// to the groups; 0 at the first that cannot be read or added.
long mergeXRefAssetRefs(const CAssetXRefField& xref, long asset, CRecordIDGroups* groups);

// The IDs of the catalogs that hold selected records (a one-catalog
// collection: that catalog, whatever the selection) and, when `ask` is given,
// whether the asset-handling question is to be asked. 1 on success.
long getSelectionCatalogs(CSuperCollection* collection, const std::vector<RecordKey>& selection,
                          std::vector<int32_t>* catalogs, long* ask);

// Reads the cross-reference field (the second one with `secondField`) of
// each selected record into groups; stops at the first failure, keeping what
// it collected. 1 when every record was read.
long collectRelatedRecords(CSuperCollection* collection, const std::vector<RecordKey>& selection, bool secondField,
                           CRecordIDGroups* groups);

// The login to a server: the user's saved login, else `ask` (the login
// dialog; false when the user declines). A server the user has not set up is
// reached only through `ask`.
using CServerLoginAsker = std::function<bool(const std::string& server, std::string* login, std::string* password)>;

// What opening the groups gives: a connection, a session on it and a
// collection holding the referenced records; the new window takes them.
struct CRelatedRecords {
  CServer* server = nullptr;
  std::unique_ptr<CQuorvelSession> session;
  CSuperCollection* collection = nullptr;
  CRelatedRecords() = default;
  CRelatedRecords(CRelatedRecords&& other) noexcept { swap(other); }
  CRelatedRecords& operator=(CRelatedRecords&& other) noexcept {
    CRelatedRecords gone(std::move(*this));
    swap(other);
    return *this;
  }
  ~CRelatedRecords();
  void swap(CRelatedRecords& other) noexcept {
    std::swap(server, other.server);
    std::swap(session, other.session);
    std::swap(collection, other.collection);
  }
};

// Commands 338 and 339 (the second cross-reference field for 339): what the
// selected records reference, read up to the first failure, opened into `out`.
// With nothing referenced, *nothingFound is set (the window shows text 45355)
// and no connection is made.
qcore::Status showRelatedRecords(CSuperCollection* collection, const std::vector<RecordKey>& selection,
                                 bool secondField, const CServerLoginAsker& ask, CRelatedRecords* out,
                                 bool* nothingFound);

// Connects to the groups' server with the login, opens each referenced
// catalog by its server ID and puts every referenced record in the new
// collection once. All groups must name one server (a collection is of one
// session, and a session of one server). Nothing is kept on failure.
qcore::Status openRecordsFromPack(const CRecordIDGroups& groups, const CServerLoginAsker& ask, CRelatedRecords* out);
