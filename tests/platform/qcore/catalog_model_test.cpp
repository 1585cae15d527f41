// The object model over a catalog file: who keeps whom alive (a child keeps
// its parents, the session and the catalog; the last release closes the
// catalog and leaves no object of any class), identity and hash codes, field
// values of every type and refused mismatches, properties set all or nothing,
// and a closed collection whose objects fail cleanly.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/orvik/error_state.h"
#include "platform/qcore/asset_model.h"
#include "platform/qcore/asset_refs.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"
#include "tests/platform/qcore/catalog_fixture.h"

namespace qcore::test {
namespace {

const char* const kClasses[] = {CCatalog::kClass, CRecords::kClass, CRecord::kClass, CFields::kClass, CField::kClass,
                                CFieldDefinitions::kClass, CFieldDefinition::kClass, CCategories::kClass, CCategory::kClass};

long lastErrorCode() {
  uerError e;
  return uerGetLastError(e) ? e.code : 0;
}

class CatalogModelTest : public CatalogTest {
 public:
  void SetUp() override {
    CatalogTest::SetUp();
    text_ = addField(FieldType::Text, "Caption");
    flag_ = addField(FieldType::Boolean, "Approved");
    count_ = addField(FieldType::Integer, "Count");
    real_ = addField(FieldType::Real, "Rating");
    date_ = addField(FieldType::Date, "Taken");
    blob_ = addField(FieldType::Binary, "Blob");
    entry_ = addField(FieldType::StringList, "Keyword");
    for (int i = 0; i < 5; ++i) {
      int32_t id = 0;
      ASSERT_OK(catalog_->records().create(&id));
      ids_.push_back(id);
    }
    catalog_.reset();
    for (const char* k : kClasses) live_.push_back(CModelObject::liveObjects(k));
    session_ = new CQuorvelSession;
    ASSERT_TRUE(session_->initialize(0, nullptr, nullptr));
    ASSERT_TRUE(session_->newCatalogCollection(path_, &collection_));
    ASSERT_NE(collection_, nullptr);
  }
  void TearDown() override {
    if (collection_) collection_->Release();
    if (session_) session_->Release();
  }

  CRecord* record(long index) {
    CRecords* records = nullptr;
    EXPECT_TRUE(collection_->getRecords(&records));
    CRecord* r = nullptr;
    EXPECT_TRUE(records->getRecord(index, &r));
    records->Release();
    return r;
  }
  CField* field(CRecord* r, int32_t shortId) {
    CFields* fields = nullptr;
    EXPECT_TRUE(r->getFields(&fields));
    CField* f = nullptr;
    EXPECT_TRUE(fields->getFieldByID(shortId, &f));
    fields->Release();
    return f;
  }

  int32_t text_ = 0, flag_ = 0, count_ = 0, real_ = 0, date_ = 0, blob_ = 0, entry_ = 0;
  std::vector<int32_t> ids_;
  std::vector<long> live_;
  CQuorvelSession* session_ = nullptr;
  CCatalogCollection* collection_ = nullptr;
};

TEST_F(CatalogModelTest, AChildKeepsItsParentsAndTheCatalogAndTheLastReleaseLeavesNothing) {
  const int32_t catalogId = collection_->getCatalogID();
  CRecord* r = record(2);
  ASSERT_NE(r, nullptr);
  CField* f = field(r, text_);
  ASSERT_NE(f, nullptr);
  // Everything above the field goes but the field's own hold: the session
  // first, which its collection keeps.
  r->Release();
  session_->Release();
  session_ = nullptr;
  CRecords* records = nullptr;
  ASSERT_TRUE(collection_->getRecords(&records));
  EXPECT_NE(records->getQuorvelSession(), nullptr);
  long count = 0;
  EXPECT_TRUE(records->countRecord(&count));
  EXPECT_EQ(count, 5);
  records->Release();
  collection_->Release();
  collection_ = nullptr;
  ASSERT_NE(CatalogHub::instance().catalog(catalogId), nullptr) << "the field keeps the catalog open";
  EXPECT_TRUE(f->setValue(std::string("kept")));
  Value v;
  EXPECT_TRUE(f->getValue(&v));
  EXPECT_EQ(v, Value(std::string("kept")));
  CModelObject* parent = f->getParent();
  ASSERT_NE(dynamic_cast<CFields*>(parent), nullptr);
  CModelObject* grandparent = parent->getParent();
  ASSERT_NE(dynamic_cast<CRecord*>(grandparent), nullptr);
  EXPECT_EQ(static_cast<CRecord*>(grandparent)->getID(), ids_[2]);
  grandparent->Release();
  parent->Release();
  f->Release();
  EXPECT_EQ(CatalogHub::instance().catalog(catalogId), nullptr) << "the last holder closed the catalog";
  for (size_t i = 0; i < std::size(kClasses); ++i) EXPECT_EQ(CModelObject::liveObjects(kClasses[i]), live_[i]) << kClasses[i];
}

TEST_F(CatalogModelTest, ObjectsOfTheSameThingAreEqualWithOneHashAndOthersDiffer) {
  CRecord* a = record(0);
  CRecord* a2 = record(0);
  CRecord* b = record(1);
  CField* aText = field(a, text_);
  CField* a2Text = field(a2, text_);
  CField* aCount = field(a, count_);
  CField* bText = field(b, text_);
  struct Case {
    const char* what;
    CModelObject* x;
    CModelObject* y;
    bool equal;
  } cases[] = {
      {"one record twice", a, a2, true},       {"two records", a, b, false},
      {"one field twice", aText, a2Text, true}, {"two fields of one record", aText, aCount, false},
      {"one field of two records", aText, bText, false}, {"a record and a field", a, aText, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.x->equals(c.y), c.equal) << c.what;
    EXPECT_EQ(c.y->equals(c.x), c.equal) << c.what;
    if (c.equal) {
      EXPECT_EQ(c.x->hashCode(), c.y->hashCode()) << c.what;
    }
  }
  EXPECT_FALSE(a->equals(nullptr));
  for (CModelObject* o : {static_cast<CModelObject*>(a), static_cast<CModelObject*>(a2), static_cast<CModelObject*>(b),
                          static_cast<CModelObject*>(aText), static_cast<CModelObject*>(a2Text),
                          static_cast<CModelObject*>(aCount), static_cast<CModelObject*>(bText)})
    o->Release();
}

TEST_F(CatalogModelTest, EveryTypeKeepsItsValueAndAValueOfAnotherTypeIsRefusedStoringNothing) {
  CRecord* r = record(3);
  struct Case {
    int32_t* field;
    Value good;
    Value wrong;
  } cases[] = {
      {&text_, std::string("Zürich"), int32_t(4)},
      {&flag_, true, std::string("yes")},
      {&count_, int32_t(-2147483647 - 1), 1.5},
      {&real_, 2.5, int32_t(2)},
      {&date_, DateValue{4294967295u}, int32_t(1)},
      {&blob_, Bytes{0, 255, 7}, std::string("bytes")},
      {&entry_, ListEntry{12}, int32_t(12)},
  };
  for (const Case& c : cases) {
    CField* f = field(r, *c.field);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->setValue(c.good)) << f->name();
    uerResetError_func();
    EXPECT_FALSE(f->setValue(c.wrong)) << f->name();
    EXPECT_EQ(lastErrorCode(), kErrFieldValueType) << f->name();
    Value back;
    EXPECT_TRUE(f->getValue(&back));
    EXPECT_EQ(back, c.good) << f->name() << ": the refused value stored nothing";
    long has = 0;
    EXPECT_TRUE(f->clearValue());
    EXPECT_TRUE(f->getHasValue(&has));
    EXPECT_EQ(has, 0) << f->name();
    f->Release();
  }
  r->Release();
}

TEST_F(CatalogModelTest, TheCategoriesFieldOfARecordIsItsCategoryPaths) {
  CRecord* r = record(0);
  CFields* fields = nullptr;
  ASSERT_TRUE(r->getFields(&fields));
  CField* cats = nullptr;
  ASSERT_TRUE(fields->getFieldByID(kFieldCategories, &cats));
  EXPECT_TRUE(cats->setValue(std::string("Places/Alps\nPeople")));
  Value v;
  EXPECT_TRUE(cats->getValue(&v));
  EXPECT_EQ(v, Value(std::string("People\nPlaces/Alps")));
  CCategories* ofRecord = nullptr;
  ASSERT_TRUE(r->getCategories(&ofRecord));
  long n = 0;
  EXPECT_TRUE(ofRecord->countCategory(&n));
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(cats->clearValue());
  EXPECT_TRUE(ofRecord->countCategory(&n));
  EXPECT_EQ(n, 0);
  ofRecord->Release();
  cats->Release();
  fields->Release();
  r->Release();
}

TEST_F(CatalogModelTest, PositionsAreCheckedAtTheirEdges) {
  CRecords* records = nullptr;
  ASSERT_TRUE(collection_->getRecords(&records));
  long count = 0;
  ASSERT_TRUE(records->countRecord(&count));
  ASSERT_EQ(count, 5);
  CRecord* r = nullptr;
  EXPECT_TRUE(records->getRecord(4, &r));
  ASSERT_NE(r, nullptr) << "the last position";
  r->Release();
  for (long outside : {-1L, 5L}) {
    EXPECT_TRUE(records->getRecord(outside, &r)) << outside;
    EXPECT_EQ(r, nullptr) << outside << ": no record there, and no failure";
  }
  CRecord* first = nullptr;
  ASSERT_TRUE(records->getRecord(0, &first));
  CFields* fields = nullptr;
  ASSERT_TRUE(first->getFields(&fields));
  long fieldCount = 0;
  ASSERT_TRUE(fields->countField(&fieldCount));
  CField* f = nullptr;
  EXPECT_TRUE(fields->getField(fieldCount - 1, &f));
  ASSERT_NE(f, nullptr);
  f->Release();
  EXPECT_FALSE(fields->getField(fieldCount, &f));
  EXPECT_EQ(f, nullptr);
  EXPECT_TRUE(collection_->moveRecord(0, 4));
  EXPECT_FALSE(collection_->moveRecord(0, 5));
  long index = -1;
  EXPECT_TRUE(first->getCollectionIndex(&index));
  EXPECT_EQ(index, 4);
  fields->Release();
  first->Release();
  records->Release();
}

TEST_F(CatalogModelTest, PropertiesAreSetAllOrNothing) {
  CCatalog* catalog = nullptr;
  ASSERT_TRUE(collection_->getCatalog(&catalog));
  CPack props;
  ASSERT_TRUE(catalog->getProperties(&props));
  CPack changed = props;
  changed.putIsoString(::fourCC("Name"), "Renamed");
  changed.putBool(::fourCC("Shar"), true);
  changed.putInt32(::fourCC("Thmb"), 128);
  ASSERT_TRUE(catalog->setProperties(changed));
  CPack again;
  ASSERT_TRUE(catalog->getProperties(&again));
  EXPECT_TRUE(again == changed);
  CPack bad = again;
  bad.putIsoString(::fourCC("Name"), "Not Taken");
  bad.putInt32(::fourCC("Nope"), 1);
  EXPECT_FALSE(catalog->setProperties(bad));
  std::string name;
  ASSERT_TRUE(catalog->getName(&name));
  EXPECT_EQ(name, "Renamed") << "a refused pack changed nothing";
  catalog->Release();
}

TEST_F(CatalogModelTest, ObjectsOfAClosedCollectionFailAndStayValid) {
  CRecords* records = nullptr;
  ASSERT_TRUE(collection_->getRecords(&records));
  CRecord* r = nullptr;
  ASSERT_TRUE(records->getRecord(0, &r));
  ASSERT_TRUE(collection_->close());
  long count = -1;
  EXPECT_TRUE(records->countRecord(&count)) << "the record object keeps the catalog";
  EXPECT_EQ(count, 0) << "a closed collection has no rows";
  CRecords* more = nullptr;
  EXPECT_FALSE(collection_->getRecords(&more));
  EXPECT_EQ(more, nullptr);
  r->Release();
  records->Release();
}

TEST_F(CatalogModelTest, APlugInThreadReadsTheRowsWhileTheMainThreadTakesDeletedRecordsOut) {
  CRecords* records = nullptr;
  ASSERT_TRUE(collection_->getRecords(&records));
  std::atomic<bool> done{false};
  std::atomic<long> badReads{0};
  std::thread reader([&] {
    while (!done) {
      long count = 0;
      records->countRecord(&count);
      for (long i = 0; i < count; ++i) {
        CRecord* r = nullptr;
        if (!records->getRecord(i, &r)) ++badReads;
        if (r) r->Release();
      }
    }
  });
  // Each deletion reaches the collection on this (the main) thread.
  for (int i = 0; i < 4; ++i) {
    CRecord* r = nullptr;
    ASSERT_TRUE(records->getRecord(0, &r));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->deleteRecord());
    r->Release();
  }
  done = true;
  reader.join();
  EXPECT_EQ(badReads, 0);
  long count = 0;
  EXPECT_TRUE(records->countRecord(&count));
  EXPECT_EQ(count, 1) << "the deleted records left the collection";
  records->Release();
}

// What a plug-in does to the records of its collection, tried by two users
// of one catalog whose roles differ by one right: without it the call fails
// with AccessDenied and its message and the catalog holds what it held;
// with it the call does its work.
class ModelRightsTest : public ::testing::Test {
 public:
  struct Side {
    CQuorvelSession* session = nullptr;
    CSuperCollection* collection = nullptr;
    CRecords* records = nullptr;
  };
  void open(const std::string& right) {
    static int n = 0;
    dir_ = quorvel::test::freshDir("ModelRightsTest." + std::to_string(++n));
    const std::string path = (dir_ / "guarded.ccf").string();
    {
      std::unique_ptr<Catalog> c;
      ASSERT_OK(Catalog::create(path, "Guarded", &c));
      for (const char* name : {"holder", "lacker"}) {
        int32_t role = 0;
        ASSERT_OK(c->users().addRole(name, &role));
        Role r;
        ASSERT_OK(c->users().getRole(role, &r));
        r.rights = {kPermissionOpenCatalog, "$ModifyRecords", "$DeleteRecords", "$CreateRecords"};
        if (name == std::string("lacker")) r.rights.erase(right);
        ASSERT_OK(c->users().saveRole(r));
        ASSERT_OK(c->users().addUser(name, "a password", role, false, nullptr));
      }
      ASSERT_OK(c->records().create(&record_));
      const FieldDef* f = c->fields().byUid(TableKind::Records, kFieldRecordName);
      ASSERT_OK(c->records().setValue(TableKind::Records, record_, f->shortId, Value(std::string("first"))));
    }
    for (const char* login : {"holder", "lacker"}) {
      Side& s = login == std::string("holder") ? with_ : without_;
      s.session = new CQuorvelSession;
      ASSERT_TRUE(s.session->initialize(0, nullptr, login));
      s.collection = s.session->newCatalogCollection();
      ASSERT_OK(s.collection->addDirectCatalog(path, login, "a password", &catalogId_));
      ASSERT_OK(s.collection->findAllRecords());
      ASSERT_TRUE(s.collection->getCatalogByID(catalogId_)->getRecords(&s.records));
    }
  }
  void close() {
    for (Side* s : {&with_, &without_}) {
      if (s->records) s->records->Release();
      if (s->collection) s->collection->Release();
      if (s->session) s->session->Release();
      *s = Side();
    }
  }
  void TearDown() override { close(); }

  long stored() {
    CatalogLock lock(catalogId_);
    return CatalogHub::instance().catalog(catalogId_)->records().count();
  }
  std::string name() {
    Catalog* c = CatalogHub::instance().catalog(catalogId_);
    CatalogLock lock(catalogId_);
    if (!c->records().exists(record_)) return "(gone)";
    Value v;
    EXPECT_OK(c->records().getValue(TableKind::Records, record_,
                                    c->fields().byUid(TableKind::Records, kFieldRecordName)->shortId, &v));
    const auto* text = std::get_if<std::string>(&v);
    return text ? *text : std::string();
  }

  std::filesystem::path dir_;
  int32_t catalogId_ = 0;
  int32_t record_ = 0;
  Side with_, without_;
};

TEST_F(ModelRightsTest, EachChangeOfAPlugInNeedsItsRight) {
  struct Row {
    const char* call;
    const char* right;
    const char* message;
    long (*run)(CRecords*, int32_t record);
    long records;      // the catalog's records once the call is done
    const char* name;  // the record's name once the call is done
  };
  const Row rows[] = {
      {"new record", "$CreateRecords", "the user may not add records",
       [](CRecords* rs, int32_t) -> long {
         CRecord* r = nullptr;
         const long done = rs->newRecord(&r);
         if (r) r->Release();
         return done;
       },
       2, "first"},
      {"set a field", "$ModifyRecords", "the user may not change records",
       [](CRecords* rs, int32_t id) -> long {
         CRecord* r = nullptr;
         if (!rs->getRecordByID(id, &r) || !r) return 0;
         CFields* fields = nullptr;
         CField* f = nullptr;
         long done = r->getFields(&fields) && fields->getFieldByID(kFieldRecordName, &f) &&
                     f->setValue(Value(std::string("second")));
         if (f) f->Release();
         if (fields) fields->Release();
         r->Release();
         return done;
       },
       1, "second"},
      {"delete the record", "$DeleteRecords", "the user may not delete records",
       [](CRecords* rs, int32_t id) -> long {
         CRecord* r = nullptr;
         if (!rs->getRecordByID(id, &r) || !r) return 0;
         const long done = r->deleteRecord();
         r->Release();
         return done;
       },
       0, "(gone)"},
      {"remove it from the catalog", "$DeleteRecords", "the user may not delete records",
       [](CRecords* rs, int32_t id) { return rs->removeRecordByID(id, 1); }, 0, "(gone)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    open(row.right);
    if (HasFatalFailure()) return;
    uerResetError_func();
    EXPECT_EQ(row.run(without_.records, record_), 0);
    uerError e;
    ASSERT_TRUE(uerGetLastError(e));
    EXPECT_EQ(e.text.getUTF8(), row.message);
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(name(), "first");
    EXPECT_EQ(row.run(with_.records, record_), 1);
    EXPECT_EQ(stored(), row.records);
    EXPECT_EQ(name(), row.name);
    close();
  }
  // Taking a record out of the collection alone changes no catalog and needs no right.
  open("$DeleteRecords");
  EXPECT_EQ(without_.records->removeRecordByID(record_, 0), 1);
  EXPECT_EQ(stored(), 1);
}

// A record's asset reference and what is read from its file are the record's:
// setting the reference, bringing it up to the file's own path, reading the
// file again and turning or optimizing the thumbnail need $ModifyRecords, as
// the window's update and thumbnail commands do. Without it each is refused
// with its message and the reference stays; with it the reference changes.
TEST_F(ModelRightsTest, TheRecordsAssetAndThumbnailChangeOnlyWithTheRightToChangeRecords) {
  open("$ModifyRecords");
  if (HasFatalFailure()) return;
  namespace fs = std::filesystem;
  fs::create_directories(dir_ / "real");
  for (const char* name : {"a.txt", "b.txt"}) std::ofstream(dir_ / "real" / name) << name;
  fs::create_symlink(dir_ / "real", dir_ / "link");
  const std::string linked = (dir_ / "link" / "a.txt").string();
  const std::string other = fs::canonical(dir_ / "real" / "b.txt").string();
  const std::string real = fs::canonical(linked).string();
  const auto setPath = [&](const std::string& path) {
    CatalogLock lock(catalogId_);
    ASSERT_OK(CatalogHub::instance().catalog(catalogId_)->assetRefs().set(record_, assetRefForFile(path)));
  };
  const auto path = [&] {
    CatalogLock lock(catalogId_);
    AssetRef ref;
    EXPECT_OK(CatalogHub::instance().catalog(catalogId_)->assetRefs().get(record_, &ref));
    return assetRefFilePath(ref);
  };
  struct Row {
    const char* call;
    long (*run)(CRecord*, const std::string& other);
    const char* after;  // the reference the holder's call leaves: "other", "real", or none (not tried)
    const char* message = "the user may not change records";
  };
  const Row rows[] = {
      {"set the asset reference",
       [](CRecord* r, const std::string& to) -> long {
         CAssetReference* ref = CAssetReference::create(r->getQuorvelSession(), nullptr, assetRefForFile(to));
         const long done = ref && r->setAssetReference(ref);
         if (ref) ref->Release();
         return done;
       },
       "other"},
      {"bring the reference up to the file's path", [](CRecord* r, const std::string&) { return r->updateAssetReference(); },
       "real"},
      {"read the file again", [](CRecord* r, const std::string&) { return r->update(1, ""); }, nullptr},
      // The selection's own refusal, which names the record.
      {"turn the thumbnail", [](CRecord* r, const std::string&) { return r->rotateThumbnail(90); }, nullptr,
       "the right $ModifyRecords is missing for record 1"},
      {"optimize the thumbnail", [](CRecord* r, const std::string&) { return r->optimizeThumbnail(); }, nullptr,
       "the right $ModifyRecords is missing for record 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    setPath(linked);
    for (Side* side : {&without_, &with_}) {
      if (side == &with_ && !row.after) continue;
      CRecord* r = nullptr;
      ASSERT_TRUE(side->records->getRecordByID(record_, &r) && r);
      uerResetError_func();
      const long done = row.run(r, other);
      r->Release();
      if (side == &without_) {
        EXPECT_EQ(done, 0);
        uerError e;
        ASSERT_TRUE(uerGetLastError(e));
        EXPECT_EQ(e.text.getUTF8(), row.message);
        EXPECT_EQ(path(), linked) << "refused, the reference stays";
      } else {
        EXPECT_EQ(done, 1);
        EXPECT_EQ(path(), row.after == std::string("other") ? other : real);
      }
    }
  }
}

}  // namespace
}  // namespace qcore::test
