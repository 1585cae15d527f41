// The record cache: one entry per record, growth up to its limit, the least
// recently used entry replaced beyond it, freed entries reused first.

#include <gtest/gtest.h>

#include "application/catalog/record_cache.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/record_object.h"
#include "tests/support/test_env.h"

namespace {

long references(IUnknown* p) {
  const long n = static_cast<long>(p->AddRef());
  p->Release();
  return n - 1;
}

struct RecordCacheTest : ::testing::Test {
  void SetUp() override {
    const auto dir = quorvel::test::freshDir("record_cache");
    ASSERT_TRUE(qcore::Catalog::create((dir / "c.ccf").string(), "C", &catalog).isOk());
    for (int i = 0; i < 4; ++i) {
      int32_t id = 0;
      ASSERT_TRUE(catalog->records().create(&id).isOk());
      qcore::IAssetTag* tag = qcore::qcNewAssetTag(*catalog, id);
      ASSERT_TRUE(SUCCEEDED(tag->QueryInterface(qcore::IID_IAssetInformation, reinterpret_cast<void**>(&info[i]))));
      tag->Release();
    }
  }
  void TearDown() override {
    cache.clear();
    for (auto* p : info)
      if (p) p->Release();
  }
  std::unique_ptr<qcore::Catalog> catalog;
  qcore::IAssetInformation* info[4] = {};
  CRecordCache cache;
};

TEST_F(RecordCacheTest, SamePairKeepsOneEntryAndHitsRefreshTheStamp) {
  cache.put(1, 10, info[0], 4);
  cache.put(1, 10, info[1], 4);
  ASSERT_EQ(cache.count(), 1);
  EXPECT_EQ(cache.entryAt(0).information.get(), info[1]);
  EXPECT_EQ(references(info[0]), 1);  // the replaced information was released
  EXPECT_EQ(cache.entryAt(0).useStamp, 2u);
  qcore::IAssetInformation* got = nullptr;
  ASSERT_EQ(cache.get(1, 10, &got), 1);
  EXPECT_EQ(got, info[1]);
  got->Release();
  EXPECT_EQ(cache.entryAt(0).useStamp, 3u);
  EXPECT_EQ(cache.get(1, 11, &got), 0);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(cache.get(2, 10, &got), 0);  // the catalog ID counts too
}

TEST_F(RecordCacheTest, GrowsToTheLimitThenReplacesTheLeastRecentlyUsed) {
  cache.put(1, 1, info[0], 2);
  cache.put(1, 2, info[1], 2);
  EXPECT_EQ(cache.count(), 2);  // the last entry the limit allows
  qcore::IAssetInformation* got = nullptr;
  ASSERT_EQ(cache.get(1, 1, &got), 1);  // record 1 is now the more recent
  got->Release();
  cache.put(1, 3, info[2], 2);  // the first beyond the limit replaces record 2
  EXPECT_EQ(cache.count(), 2);
  EXPECT_EQ(cache.get(1, 2, &got), 0);
  ASSERT_EQ(cache.get(1, 1, &got), 1);
  got->Release();
  ASSERT_EQ(cache.get(1, 3, &got), 1);
  got->Release();
}

TEST_F(RecordCacheTest, NoRoomCachesNothingAndFreedEntriesAreReusedBeforeGrowth) {
  cache.put(1, 1, info[0], 0);
  EXPECT_EQ(cache.count(), 0);
  cache.put(1, 1, info[0], 3);
  cache.put(1, 2, info[1], 3);
  cache.remove(1, 1);
  EXPECT_EQ(cache.count(), 2);  // the array does not shrink
  EXPECT_EQ(references(info[0]), 1);
  cache.put(1, 3, info[2], 3);
  EXPECT_EQ(cache.count(), 2);
  EXPECT_EQ(cache.entryAt(0).recordId, 3);
  cache.clear();
  EXPECT_EQ(cache.count(), 0);
  EXPECT_EQ(references(info[1]), 1);
  EXPECT_EQ(references(info[2]), 1);
}

}  // namespace
