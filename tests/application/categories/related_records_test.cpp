// Related records over two catalogs of a local-folder server: the references
// of the selected records are grouped by catalog, each record once, and open
// as one new collection on that server with the user's saved login; no
// password is in any catalog or reference.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "application/categories/related_records.h"
#include "platform/orvik/thread_action.h"
#include "platform/qcore/asset_xref.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/server.h"
#include "platform/qcore/server_store.h"
#include "platform/qcore/standard_fields.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
constexpr char kPassword[] = "Rel4ted-Secret";

struct RelatedRecords : ::testing::Test {
  void SetUp() override {
    dir = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    folder = (dir / "server").string();
    ASSERT_TRUE(qcore::LocalFolderServer::create(folder, "admin", kPassword).isOk());
    ASSERT_EQ(CServer::setServerLocation("Studio", folder.c_str()), 1);
    ASSERT_TRUE(CServer::connectToServer("Studio", "admin", kPassword, &server).isOk());
    ASSERT_TRUE(server->newServerCatalog("Archive").isOk());
    ASSERT_TRUE(server->newServerCatalog("Press").isOk());
    session.initialize(0, server, "admin");
    collection = server->getEmptySuperCollection(&session);
    ASSERT_NE(collection, nullptr);
    ASSERT_TRUE(server->openServerCatalog("Archive", collection, &archive).isOk());
    ASSERT_TRUE(server->openServerCatalog("Press", collection, &press).isOk());
    CServerCatalogs catalogs = server->getServerCatalogs();
    archiveRef = qcore::duMakeCatalogReference("Studio", catalogs.getServerCatalog("Archive")->getID());
    pressRef = qcore::duMakeCatalogReference("Studio", catalogs.getServerCatalog("Press")->getID());
  }
  void TearDown() override {
    if (collection) collection->Release();
    collection = nullptr;
    cthRunPendingActions();
    if (server) server->Release();
    (void)qcore::qcForgetServerLogin("Studio");  // there may be none to forget
  }
  int32_t addRecord(int32_t catalogId) {
    int32_t id = 0;
    EXPECT_TRUE(qcore::CatalogHub::instance().catalog(catalogId)->records().create(&id).isOk());
    return id;
  }
  void setRelated(int32_t catalogId, int32_t record, const CAssetXRefField& value) {
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(catalogId);
    const qcore::FieldDef* def = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldRelatedAssetsA);
    ASSERT_NE(def, nullptr);
    ASSERT_TRUE(c->records().setValue(qcore::TableKind::Records, record, def->shortId, qcore::Bytes(value.toData())).isOk());
  }
  bool holdsPassword(const std::vector<uint8_t>& bytes) {
    const std::string s(bytes.begin(), bytes.end());
    const std::u16string wide(kPassword, kPassword + sizeof kPassword - 1);
    const std::string wideBytes(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    return s.find(kPassword) != std::string::npos || s.find(wideBytes) != std::string::npos;
  }

  fs::path dir;
  std::string folder;
  CServer* server = nullptr;
  CQuorvelSession session;
  CSuperCollection* collection = nullptr;
  int32_t archive = 0, press = 0;
  std::vector<uint8_t> archiveRef, pressRef;
};

TEST_F(RelatedRecords, GroupsByCatalogAndOpensEachRecordOnce) {
  const int32_t a1 = addRecord(archive), a2 = addRecord(archive), p1 = addRecord(press);
  const int32_t s1 = addRecord(archive), s2 = addRecord(press), s3 = addRecord(press);
  (void)a1;
  CAssetXRefField first;
  long asset = first.addAsset("Quay and pier");
  first.addReference(asset, archiveRef, a2);
  first.addReference(asset, pressRef, p1);
  asset = first.addAsset("Quay again");
  first.addReference(asset, archiveRef, a2);  // the same record again
  setRelated(archive, s1, first);
  CAssetXRefField second;
  second.addReference(second.addAsset("Quay"), archiveRef, a2);
  setRelated(press, s2, second);

  CRecordIDGroups groups;
  ASSERT_EQ(collectRelatedRecords(collection, {{archive, s1}, {press, s2}, {press, s3}}, false, &groups), 1);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].catalogReference, archiveRef);
  EXPECT_EQ(groups[0].recordIDs, std::vector<int32_t>{a2});
  EXPECT_EQ(groups[1].catalogReference, pressRef);
  EXPECT_EQ(groups[1].recordIDs, std::vector<int32_t>{p1});
  CRecordIDGroups none;
  ASSERT_EQ(collectRelatedRecords(collection, {{press, s3}}, true, &none), 1);
  EXPECT_TRUE(none.empty()) << "no related records: the window shows text 45355";

  // The user's saved login opens them.
  ASSERT_TRUE(qcore::qcSaveServerLogin("Studio", "admin", kPassword).isOk());
  bool nothing = false;
  CRelatedRecords viaCommand;
  EXPECT_FALSE(showRelatedRecords(collection, {{press, s3}}, false, nullptr, &viaCommand, &nothing).isOk());
  EXPECT_TRUE(nothing);
  EXPECT_EQ(viaCommand.server, nullptr) << "nothing referenced: no connection";
  ASSERT_TRUE(showRelatedRecords(collection, {{press, s2}}, false, nullptr, &viaCommand, &nothing).isOk());
  EXPECT_FALSE(nothing);
  EXPECT_EQ(viaCommand.collection->getCount(), 1);
  long asked = 0;
  CRelatedRecords opened;
  ASSERT_TRUE(openRecordsFromPack(groups, [&](const std::string&, std::string*, std::string*) { return ++asked, false; },
                                  &opened)
                  .isOk());
  EXPECT_EQ(asked, 0);
  ASSERT_NE(opened.collection, nullptr);
  EXPECT_EQ(opened.collection->countCatalogs(), 2);
  ASSERT_EQ(opened.collection->getCount(), 2);
  RecordKey k0, k1;
  opened.collection->getIndAssetTag(0, &k0);
  opened.collection->getIndAssetTag(1, &k1);
  EXPECT_EQ(k0.recordId, a2);
  EXPECT_EQ(k1.recordId, p1);

  // No password in a reference or in any file of the server's catalogs.
  EXPECT_FALSE(holdsPassword(archiveRef));
  EXPECT_FALSE(holdsPassword(first.toData()));
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".ccf") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(holdsPassword(bytes)) << entry.path();
  }
}

TEST_F(RelatedRecords, WithoutASavedLoginTheUserIsAsked) {
  const int32_t a1 = addRecord(archive);
  CRecordIDGroups groups;
  ASSERT_EQ(mergeRecordIDPacks(archiveRef.data(), archiveRef.size(), a1, &groups), 1);
  CRelatedRecords opened;
  EXPECT_EQ(openRecordsFromPack(groups, nullptr, &opened).code(), qcore::Error::AccessDenied);
  EXPECT_EQ(openRecordsFromPack(groups, [](const std::string&, std::string*, std::string*) { return false; }, &opened)
                .code(),
            qcore::Error::AccessDenied);
  std::string askedFor;
  ASSERT_TRUE(openRecordsFromPack(
                  groups,
                  [&](const std::string& server, std::string* login, std::string* password) {
                    askedFor = server;
                    *login = "admin";
                    *password = kPassword;
                    return true;
                  },
                  &opened)
                  .isOk());
  EXPECT_EQ(askedFor, "Studio");
  EXPECT_EQ(opened.collection->getCount(), 1);

  // A wrong password from the user fails; nothing is kept.
  CRelatedRecords refused;
  EXPECT_EQ(openRecordsFromPack(groups,
                                [](const std::string&, std::string* login, std::string* password) {
                                  *login = "admin", *password = "guess";
                                  return true;
                                },
                                &refused)
                .code(),
            qcore::Error::AccessDenied);
  EXPECT_EQ(refused.collection, nullptr);
}

// A reference to a server the user has not set up never uses a saved login
// of that name: only the user's own login reaches it.
TEST_F(RelatedRecords, AServerNotSetUpIsReachedOnlyAfterTheUserLogsIn) {
  const std::vector<uint8_t> elsewhere = qcore::duMakeCatalogReference("Elsewhere", 1);
  ASSERT_TRUE(qcore::qcSaveServerLogin("Elsewhere", "admin", kPassword).isOk());
  CRecordIDGroups groups;
  mergeRecordIDPacks(elsewhere.data(), elsewhere.size(), 5, &groups);
  long asked = 0;
  CRelatedRecords opened;
  EXPECT_FALSE(openRecordsFromPack(groups, [&](const std::string&, std::string*, std::string*) { return ++asked, false; },
                                   &opened)
                   .isOk());
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(qcore::qcForgetServerLogin("Elsewhere").isOk());

  // Groups of two servers cannot share one window.
  CRecordIDGroups mixed;
  const int32_t a1 = addRecord(archive);
  mergeRecordIDPacks(archiveRef.data(), archiveRef.size(), a1, &mixed);
  mergeRecordIDPacks(elsewhere.data(), elsewhere.size(), 5, &mixed);
  ASSERT_TRUE(qcore::qcSaveServerLogin("Studio", "admin", kPassword).isOk());
  EXPECT_EQ(openRecordsFromPack(mixed, nullptr, &opened).code(), qcore::Error::InvalidArgument);
}

TEST_F(RelatedRecords, GroupsCompareReferencesByteForByte) {
  CRecordIDGroups groups;
  std::vector<uint8_t> longer = archiveRef;
  longer.push_back(0);
  mergeRecordIDPacks(archiveRef.data(), archiveRef.size(), 1, &groups);
  mergeRecordIDPacks(longer.data(), longer.size(), 1, &groups);
  mergeRecordIDPacks(archiveRef.data(), archiveRef.size(), 2, &groups);
  mergeRecordIDPacks(archiveRef.data(), archiveRef.size(), 1, &groups);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].recordIDs, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(groups[1].recordIDs, std::vector<int32_t>{1});
  disposeRecordIDPack(&groups);
  EXPECT_TRUE(groups.empty());
}

TEST_F(RelatedRecords, SelectionCatalogs) {
  std::vector<int32_t> catalogs;
  ASSERT_EQ(getSelectionCatalogs(collection, {{press, 4}}, &catalogs, nullptr), 1);
  EXPECT_EQ(catalogs, std::vector<int32_t>{press});
  CSuperCollection* one = server->getEmptySuperCollection(&session);
  ASSERT_TRUE(server->openServerCatalog("Archive", one, nullptr).isOk());
  catalogs.clear();
  long ask = -1;
  ASSERT_EQ(getSelectionCatalogs(one, {}, &catalogs, &ask), 1);  // one catalog: reported for any selection
  EXPECT_EQ(catalogs, std::vector<int32_t>{archive});
  EXPECT_NE(ask, -1);
  one->Release();
}

}  // namespace
