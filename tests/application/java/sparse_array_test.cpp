// The catalog map of the record finds: sorted keys, a default for keys without
// an entry, and the binary search's positions at both ends and between keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "application/java/sparse_array.h"

namespace {

using Map = CSparseArray<int, int>;

// Inserts in the order given, so an unsorted list also tests where set() puts each entry. Values
// are ten times the key and so can't equal the default's -1: a get() that returns -1 means no
// entry was found.
Map mapOf(const std::vector<int>& keys) {
  Map map(Map::Entry{0, -1});
  for (int k : keys) map.set(k, k * 10);
  return map;
}

TEST(SparseArray, SearchGivesTheFoundIndexOrTheInsertPosition) {
  struct Case {
    std::vector<int> keys;
    int sought;
    bool found;
    // On a miss this is the number of keys smaller than the sought one: for 5 in {2, 4, 6, 8} it
    // is 2, where 5 would be inserted.
    size_t position;
  };
  const Case cases[] = {
      {{}, 5, false, 0},                       // empty: position 0
      {{7}, 7, true, 0},      {{7}, 3, false, 0},      {{7}, 9, false, 1},
      {{2, 4, 6, 8}, 1, false, 0},             // before the first
      {{2, 4, 6, 8}, 2, true, 0},              // the first
      {{2, 4, 6, 8}, 5, false, 2},             // between
      {{2, 4, 6, 8}, 8, true, 3},              // the last
      {{2, 4, 6, 8}, 9, false, 4},             // after the last
      {{-3, 0, 11}, -3, true, 0},   {{-3, 0, 11}, -4, false, 0}, {{-3, 0, 11}, 0, true, 1},
      {{1, 2, 3, 4, 5}, 3, true, 2}, {{1, 2, 3, 4, 5}, 6, false, 5},
  };
  for (const Case& c : cases) {
    const Map map = mapOf(c.keys);
    // No case expects 99, so a search that leaves the position unwritten, even on a miss, fails.
    size_t position = 99;
    EXPECT_EQ(map.search(c.sought, &position), c.found) << c.sought << " in " << c.keys.size() << " keys";
    EXPECT_EQ(position, c.position) << c.sought << " in " << c.keys.size() << " keys";
  }
}

TEST(SparseArray, EntriesStaySortedAndKeysWithoutOneGetTheDefault) {
  std::vector<int> keys(200);
  // Keys run from -100 to 497 in steps of 3, which leaves gaps: -99 falls between -100 and -97.
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<int>(i * 3) - 100;
  std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
  const Map map = mapOf(keys);
  ASSERT_EQ(map.count(), keys.size());
  // The strict comparison rejects a duplicate key as well as a wrong order.
  for (size_t i = 1; i < map.count(); ++i) EXPECT_LT(map.at(i - 1).key, map.at(i).key);
  for (int k : keys) EXPECT_EQ(map.get(k), k * 10);
  EXPECT_EQ(map.get(-101), -1) << "below every key";
  EXPECT_EQ(map.get(-99), -1) << "between two keys";
  EXPECT_EQ(map.get(1000), -1) << "above every key";
  EXPECT_EQ(map.defaultEntry().key, 0);
}

TEST(SparseArray, SettingAKeyAgainReplacesItsValue) {
  Map map = mapOf({4, 1, 9});
  // set() returns the entry's index: 4 is second in 1, 4, 9.
  EXPECT_EQ(map.set(4, 44), 1u);
  EXPECT_EQ(map.count(), 3u);
  EXPECT_EQ(map.get(4), 44);
}

// An array of its own order: the search follows its comparisons.
class Descending : public CSparseArray<int, int> {
 public:
  bool lessThan(const int& a, const int& b) const override { return a > b; }
};

TEST(SparseArray, TheSearchUsesTheArraysOwnComparisons) {
  Descending map;
  // Stored as 9, 5, 3, 1, so the absent 4 belongs at index 2.
  for (int k : {3, 9, 1, 5}) map.set(k, k);
  ASSERT_EQ(map.count(), 4u);
  EXPECT_EQ(map.at(0).key, 9);
  EXPECT_EQ(map.at(3).key, 1);
  size_t position = 0;
  EXPECT_FALSE(map.search(4, &position));
  EXPECT_EQ(position, 2u) << "between 5 and 3 in their order";
}

}  // namespace
