// The name sort of a collection, in a catalog file and on a server alike: the
// order of CXString::compareTo in mode 1, no value first, ties by record.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/orvik/xstring.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"
#include "tests/platform/qcore/catalog_fixture.h"

namespace qcore::test {
namespace {

// Sorts the records of a collection by name and holds the row order against one computed here with
// CXString::compareTo. The names of all the cases go into one catalog, so they are also sorted
// against each other. The catalog is then moved into the hub, because the collection reaches it by
// the hub's ID, and from there on catalog_ is empty.
class NameSortTest : public CatalogTest {};

TEST_F(NameSortTest, NamesSortAsTheFrameworkComparesThem) {
  struct Case {
    const char* what;
    std::vector<std::string> names;  // "" : no name
  };
  const std::vector<Case> cases = {
      {"case and accents of Latin letters do not count",
       {"b", "Zeta", "\xC3\x89mile", "apple", "Eve", "\xC3\xA9" "clair", "Apple2", "zeta", "\xC3\x85ngstr\xC3\xB6m"}},
      {"ASCII punctuation keeps its place among the letters", {"_x", "a", "[b]", "~", "0", "A b", "Ab", "a-b"}},
      {"no name comes first, then ties by record", {"same", "", "Same", "", "SAME", "s\xC3\xA1me"}},
      {"Greek and Cyrillic fold their small letters", {"\xCE\xB2", "\xCE\x91", "\xD0\xB1", "\xD0\x90", "\xD1\x91", "\xD0\x81"}},
  };
  Catalog& c = *catalog_;
  const int32_t name = c.fields().byUid(TableKind::Records, kFieldRecordName)->shortId;
  std::vector<std::pair<int32_t, std::string>> made;
  ASSERT_OK(c.batch([&]() -> Status {
    for (const Case& k : cases)
      for (const std::string& n : k.names) {
        int32_t r = 0;
        QCORE_TRY(c.records().create(&r));
        // An empty string stands for a record whose name is not set at all, so the field is left
        // without a value.
        if (!n.empty()) QCORE_TRY(c.records().setValue(TableKind::Records, r, name, n));
        made.emplace_back(r, n);
      }
    return Status::ok();
  }));
  // The collection works on the catalog through the hub.
  int32_t id = 0;
  // Ownership passes to the hub through out. The reference c and the field lookups are therefore
  // used before this call.
  ASSERT_OK(CatalogHub::instance().openAt("name sort test", [&](std::unique_ptr<Catalog>* out) {
    *out = std::move(catalog_);
    return Status::ok();
  }, &id));
  auto* collection = new CSuperCollection(nullptr);
  ASSERT_OK(collection->addCatalogByID(id));
  ASSERT_OK(collection->findAllRecords());
  ASSERT_OK(collection->sortByField(kFieldRecordName));
  std::vector<int32_t> rows;
  for (long row = 0; row < collection->getCount(); ++row) {
    RecordKey key;
    collection->getIndAssetTag(row, &key);
    rows.push_back(key.recordId);
  }
  // made is in creation order, and a stable sort keeps that order among equal names, which gives
  // the ties by record: "same", "Same", "SAME" and "s\xC3\xA1me" stay as created.
  std::stable_sort(made.begin(), made.end(), [](const auto& a, const auto& b) {
    // Two missing names compare as equal, and a missing one goes before a present one. Answering
    // true for two empty names would break the strict ordering that the sort requires.
    if (a.second.empty() || b.second.empty()) return a.second.empty() && !b.second.empty();
    return CXString::fromUTF8(a.second).compareTo(CXString::fromUTF8(b.second), 1) < 0;
  });
  std::vector<int32_t> expected;
  for (const auto& [r, n] : made) expected.push_back(r);
  EXPECT_EQ(rows, expected);
  // The collection goes first, while the hub still holds the catalog it works on.
  collection->Release();
  CatalogHub::instance().release(id);
}

}  // namespace
}  // namespace qcore::test
