// Cross-reference values and catalog references: what is written reads back,
// and a value cut short, grown by a byte or lying about its counts is refused.

#include <gtest/gtest.h>

#include "platform/qcore/asset_xref.h"

namespace qcore::test {
namespace {

TEST(AssetXRef, CatalogReferencesNameAServerCatalogAndNothingElse) {
  const std::vector<uint8_t> block = duMakeCatalogReference("Studio", 7);
  ASSERT_EQ(block.size(), 8u + 6u + 4u);
  int32_t id = 0;
  std::string server;
  ASSERT_TRUE(duGetConnectInfoByReference(block.data(), block.size(), &id, &server).isOk());
  EXPECT_EQ(id, 7);
  EXPECT_EQ(server, "Studio");
  // One byte short, one byte more: refused.
  EXPECT_FALSE(duGetConnectInfoByReference(block.data(), block.size() - 1, &id, &server).isOk());
  std::vector<uint8_t> longer = block;
  longer.push_back(0);
  EXPECT_FALSE(duGetConnectInfoByReference(longer.data(), longer.size(), &id, &server).isOk());
  std::vector<uint8_t> version2 = block;
  version2[4] = 2;
  EXPECT_FALSE(duGetConnectInfoByReference(version2.data(), version2.size(), &id, &server).isOk());
  const std::vector<uint8_t> unnamed = duMakeCatalogReference("", 7);
  EXPECT_FALSE(duGetConnectInfoByReference(unnamed.data(), unnamed.size(), &id, &server).isOk());
  EXPECT_FALSE(duGetConnectInfoByReference(nullptr, 0, &id, &server).isOk());
}

TEST(AssetXRef, FieldValuesRoundTripWithNamesAndBadOnesAreRefused) {
  CAssetXRefField out;
  const long first = out.addAsset("Harbour at dawn");
  out.addReference(first, duMakeCatalogReference("Studio", 1), 10);
  out.addReference(first, duMakeCatalogReference("Studio", 2), 20);
  out.addAsset("");  // an unnamed asset without references
  const std::vector<uint8_t> data = out.toData();

  CAssetXRefField in;
  ASSERT_TRUE(in.setData(data.data(), data.size()).isOk());
  ASSERT_EQ(in.countXRefAssets(), 2);
  std::string name = "kept";
  ASSERT_EQ(in.getXRefIndAssetName(0, &name), 1);
  EXPECT_EQ(name, "Harbour at dawn");
  ASSERT_EQ(in.getXRefIndAssetName(1, &name), 1);
  EXPECT_EQ(name, "");
  EXPECT_EQ(in.getXRefIndAssetName(2, &name), 0);
  EXPECT_EQ(in.getXRefIndAssetName(-1, &name), 0);
  EXPECT_EQ(in.countXRefIndAssetRefs(0), 2);
  EXPECT_EQ(in.countXRefIndAssetRefs(1), 0);
  EXPECT_EQ(in.countXRefIndAssetRefs(2), 0);

  // The size first, then the block into a buffer of exactly that size; one
  // byte less is refused and leaves the buffer alone.
  const std::vector<uint8_t> expected = duMakeCatalogReference("Studio", 2);
  size_t size = 0;
  int32_t record = 0;
  ASSERT_EQ(in.getXRefIndAssetIndRef(0, 1, nullptr, &size, &record), 1);
  EXPECT_EQ(size, expected.size());
  EXPECT_EQ(record, 20);
  std::vector<uint8_t> block(size, 0xEE);
  size_t tooSmall = size - 1;
  EXPECT_EQ(in.getXRefIndAssetIndRef(0, 1, block.data(), &tooSmall, nullptr), 0);
  EXPECT_EQ(block, std::vector<uint8_t>(size, 0xEE));
  record = 0;
  ASSERT_EQ(in.getXRefIndAssetIndRef(0, 1, block.data(), &size, &record), 1);
  EXPECT_EQ(block, expected);
  EXPECT_EQ(record, 20);
  EXPECT_EQ(in.getXRefIndAssetIndRef(0, 2, nullptr, &size, nullptr), 0);
  EXPECT_EQ(in.getXRefIndAssetIndRef(-1, 0, nullptr, &size, nullptr), 0);
  EXPECT_EQ(in.getXRefIndAssetIndRef(0, 0, nullptr, nullptr, nullptr), 0);

  // Every cut is refused, and leaves nothing behind.
  for (size_t n = 0; n < data.size(); ++n) {
    EXPECT_FALSE(in.setData(data.data(), n).isOk()) << n;
    EXPECT_EQ(in.countXRefAssets(), 0);
  }
  std::vector<uint8_t> longer = data;
  longer.push_back(0);
  EXPECT_FALSE(in.setData(longer.data(), longer.size()).isOk());
  // An asset count beyond what the bytes can hold, a name longer than what
  // follows, a version to come.
  std::vector<uint8_t> lying = data;
  lying[8] = 0xFF, lying[9] = 0xFF, lying[10] = 0xFF, lying[11] = 0x7F;
  EXPECT_FALSE(in.setData(lying.data(), lying.size()).isOk());
  std::vector<uint8_t> longName = data;
  longName[12] = 0xFF, longName[13] = 0xFF;
  EXPECT_FALSE(in.setData(longName.data(), longName.size()).isOk());
  std::vector<uint8_t> version3 = data;
  version3[4] = 3;
  EXPECT_FALSE(in.setData(version3.data(), version3.size()).isOk());
  // The two bytes after the version are 0: anything else is another layout.
  for (const size_t at : {size_t{6}, size_t{7}}) {
    std::vector<uint8_t> other = data;
    other[at] = 0x10;
    EXPECT_FALSE(in.setData(other.data(), other.size()).isOk()) << at;
  }
}

TEST(AssetXRef, ValuesWithoutNamesReadWithEmptyNames) {
  // One asset with one reference, in the layout without names.
  const std::vector<uint8_t> catalog = duMakeCatalogReference("Studio", 3);
  std::vector<uint8_t> v1 = {'Q', 'X', 'R', 'F', 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  v1.push_back(static_cast<uint8_t>(catalog.size()));
  v1.insert(v1.end(), {0, 0, 0});
  v1.insert(v1.end(), catalog.begin(), catalog.end());
  v1.insert(v1.end(), {30, 0, 0, 0});
  CAssetXRefField in;
  ASSERT_TRUE(in.setData(v1.data(), v1.size()).isOk());
  ASSERT_EQ(in.countXRefAssets(), 1);
  std::string name = "kept";
  ASSERT_EQ(in.getXRefIndAssetName(0, &name), 1);
  EXPECT_EQ(name, "");
  size_t size = 0;
  int32_t record = 0;
  ASSERT_EQ(in.getXRefIndAssetIndRef(0, 0, nullptr, &size, &record), 1);
  EXPECT_EQ(size, catalog.size());
  EXPECT_EQ(record, 30);
}

}  // namespace
}  // namespace qcore::test
