// Sorting a collection by a field: texts in the order of compareTo mode 1
// (also past ASCII), numbers by value, no value first, several catalogs
// merged, the direction turning the rows round, and what cannot be sorted.

#include <gtest/gtest.h>

#include "platform/orvik/xstring.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/query.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"
#include "platform/qcore/super_collection_object.h"
#include "tests/platform/qcore/catalog_fixture.h"
#include "tests/support/test_env.h"

namespace qcore::test {
namespace {

class CollectionSortTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir_ = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    collection_ = new CSuperCollection(nullptr);
  }
  void TearDown() override { collection_->Release(); }

  // A catalog whose records have these names (an empty name: no value) and
  // sizes; it is added to the collection with all its records.
  int32_t addCatalog(const std::string& file, const std::vector<std::string>& names) {
    int32_t id = 0;
    EXPECT_OK(collection_->newCatalog((dir_ / file).string(), file, &id));
    Catalog* c = CatalogHub::instance().catalog(id);
    NewField f;
    f.uid = sizeField;
    f.type = FieldType::Integer;
    f.name = "Size";
    int32_t size = 0;
    EXPECT_OK(c->fields().add(TableKind::Records, f, &size));
    const int32_t name = c->fields().byUid(TableKind::Records, kFieldRecordName)->shortId;
    for (size_t i = 0; i < names.size(); ++i) {
      int32_t r = 0;
      EXPECT_OK(c->records().create(&r));
      if (!names[i].empty()) EXPECT_OK(c->records().setValue(TableKind::Records, r, name, names[i]));
      EXPECT_OK(c->records().setValue(TableKind::Records, r, size, int32_t(100 - 10 * int(i))));
    }
    EXPECT_OK(collection_->findAllRecords());
    return id;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (long row = 0; row < collection_->getCount(); ++row) {
      RecordKey key;
      collection_->getIndAssetTag(row, &key);
      Catalog* c = CatalogHub::instance().catalog(key.catalogId);
      Value v;
      (void)c->records().getValue(TableKind::Records, key.recordId,
                                  c->fields().byUid(TableKind::Records, kFieldRecordName)->shortId, &v);
      out.push_back(std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "-");
    }
    return out;
  }
  static constexpr GUID sizeField = {0xABCD0001, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
  std::filesystem::path dir_;
  CSuperCollection* collection_ = nullptr;
};

TEST_F(CollectionSortTest, TextsFollowTheFrameworksComparisonOfMode1) {
  const std::vector<std::string> input = {"b", "Zeta", "", "Émile", "apple", "Eve", "éclair", "_x", "Apple2", "zeta"};
  addCatalog("one.ccf", input);
  ASSERT_OK(collection_->sortByField(kFieldRecordName));
  std::vector<std::string> expected;
  for (const auto& s : input)
    if (!s.empty()) expected.push_back(s);
  std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return CXString::fromUTF8(a).compareTo(CXString::fromUTF8(b), 1) < 0;
  });
  expected.insert(expected.begin(), "-");  // no value sorts first
  EXPECT_EQ(names(), expected);
  GUID field{};
  long direction = -1;
  EXPECT_EQ(collection_->getCurrentSort(&field, &direction), 1);
  EXPECT_EQ(field, kFieldRecordName);
  EXPECT_EQ(direction, 0);

  collection_->setSortDirection(1);
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(names(), expected);
  collection_->setFreesorted();
  EXPECT_EQ(collection_->getCurrentSort(&field, &direction), 0);
}

TEST_F(CollectionSortTest, SeveralCatalogsMergeAndNumbersSortByValue) {
  addCatalog("a.ccf", {"a1", "a2", "a3"});        // sizes 100, 90, 80
  addCatalog("b.ccf", {"b1", "b2", "b3", "b4"});  // sizes 100, 90, 80, 70
  ASSERT_OK(collection_->sortByField(sizeField));
  EXPECT_EQ(names(), (std::vector<std::string>{"b4", "a3", "b3", "a2", "b2", "a1", "b1"}));
  ASSERT_OK(collection_->sortByField(kFieldRecordName));
  EXPECT_EQ(names(), (std::vector<std::string>{"a1", "a2", "a3", "b1", "b2", "b3", "b4"}));
  // Through the interface, by slot.
  IAssetTagSuperCollection* object = collection_->peekIAssetTagSuperCollection();
  EXPECT_EQ(object->CanSortByField(sizeField), S_OK);
  EXPECT_EQ(object->CanSortByField(kFieldCategories), S_FALSE);
  EXPECT_EQ(object->CanSortByField(kFieldThumbnail), S_FALSE);  // pictures are not sorted
  EXPECT_EQ(object->CanSortByField(GUID{1, 2, 3, {}}), S_FALSE);
  ASSERT_EQ(object->SetSortDirection(1), S_OK);
  LONG count = 0, dir = 0;
  GUID field{};
  ASSERT_EQ(object->GetCurrentSort(&count, &field, &dir), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(dir, 1);
  EXPECT_EQ(names().front(), "b4");
  EXPECT_EQ(object->SortByField(kFieldCategories, nullptr, 1), E_INVALIDARG);  // a caller's mistake
}

TEST_F(CollectionSortTest, ASortedCollectionStaysSortedWhateverRowsASearchGivesIt) {
  // Sizes fall as the records are made: by size ascending is the names backwards.
  const int32_t id = addCatalog("found.ccf", {"r1", "r2", "r3", "r4", "r5", "r6"});
  ASSERT_OK(collection_->sortByField(sizeField));
  Catalog* c = CatalogHub::instance().catalog(id);
  const int32_t name = c->fields().byUid(TableKind::Records, kFieldRecordName)->shortId;
  auto named = [&](Operator op, const std::string& text) {
    Query q(TableKind::Records);
    q.addField(Connector::And, name, op, Value(text));
    return std::vector<Query>{q};
  };
  // A new set, a set added to and narrowed, and all records: each in the sort.
  ASSERT_OK(collection_->findRecords(named(Operator::Contains, "r"), SearchMethod::NewSet));
  EXPECT_EQ(names(), (std::vector<std::string>{"r6", "r5", "r4", "r3", "r2", "r1"}));
  ASSERT_OK(collection_->findRecords(named(Operator::Equal, "r2"), SearchMethod::NewSet));
  ASSERT_OK(collection_->findRecords(named(Operator::Equal, "r5"), SearchMethod::AddTo));
  EXPECT_EQ(names(), (std::vector<std::string>{"r5", "r2"}));
  collection_->setSortDirection(1);
  ASSERT_OK(collection_->findRecords(named(Operator::Equal, "r4"), SearchMethod::AddTo));
  EXPECT_EQ(names(), (std::vector<std::string>{"r2", "r4", "r5"}));
  ASSERT_OK(collection_->findAllRecords());
  EXPECT_EQ(names(), (std::vector<std::string>{"r1", "r2", "r3", "r4", "r5", "r6"}));
  GUID field{};
  long direction = 0;
  EXPECT_EQ(collection_->getCurrentSort(&field, &direction), 1);
  EXPECT_EQ(field, sizeField);
  EXPECT_EQ(direction, 1);
  // A freely sorted collection keeps the order of the records found.
  collection_->setFreesorted();
  collection_->setSortDirection(0);
  ASSERT_OK(collection_->findAllRecords());
  EXPECT_EQ(names(), (std::vector<std::string>{"r1", "r2", "r3", "r4", "r5", "r6"}));
  EXPECT_EQ(collection_->getCurrentSort(&field, &direction), 0);
}

}  // namespace
}  // namespace qcore::test
