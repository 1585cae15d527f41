// The TIFF reader's checks on directory entries at their edges: the last
// value taken and the first refused, for the extents, bits and samples,
// entry counts, the coded units and the directory's own offset.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "viewer/raster/pixcopy.h"
#include "viewer/raster/tiff.h"

namespace {

using Entries = std::vector<std::array<uint32_t, 4>>;  // tag, type, count, value

// A little-endian file of one directory at 8 and 4096 bytes of pixels behind it;
// its last 16 bytes hold eight shorts of 8 (a bits-per-sample array's values).
constexpr uint32_t kEights = 4096 - 16;
std::vector<uint8_t> file(const Entries& entries, uint32_t directory = 8) {
  std::vector<uint8_t> b{'I', 'I', 42, 0};
  auto put16 = [&](uint32_t v) { b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  put32(directory);
  put16(static_cast<uint32_t>(entries.size()));
  for (const auto& e : entries) put16(e[0]), put16(e[1]), put32(e[2]), put32(e[3]);
  put32(0);
  const size_t pixels = b.size();
  b.resize(pixels + 4096, 0x55);
  for (size_t i = pixels + kEights; i < b.size(); i += 2) b[i] = 8, b[i + 1] = 0;
  return b;
}

Result readTiffBytes(const std::vector<uint8_t>& bytes) {
  TiffMemorySource source(bytes.data(), bytes.size());
  TiffReader r;
  r.source = &source;
  PixMap pm = nullptr;
  Result res = imgReadTiffHeader(&r);
  if (res == 0) res = imgChooseTiffImage(&r, 0);
  if (res == 0) res = imgReadTiffPixMap(&r, &pm, 0);
  imgDisposePixMap(&pm);
  return res;
}

TEST(TiffEdges, EntryValuesAtTheirBounds) {
  // A grey image of 4 x 4 bytes at 8 + 2 + 12 n + 4; `extra` entries added.
  auto image = [](Entries extra, uint32_t width = 4, uint32_t length = 4, uint32_t bits = 8) {
    Entries e = {{256, 4, 1, width}, {257, 4, 1, length}, {258, 3, 1, bits}, {262, 3, 1, 1}};
    e.insert(e.end(), extra.begin(), extra.end());
    const uint32_t pixels = 8 + 2 + 12 * uint32_t(e.size() + 2) + 4;
    e.push_back({273, 4, 1, pixels});
    e.push_back({279, 4, 1, 4096});
    return e;
  };
  // Where the pixels of a directory of n entries start (the eights lie kEights past it).
  auto pixelsAt = [](uint32_t n) { return 8 + 2 + 12 * n + 4; };
  struct Case {
    const char* what;
    Entries entries;
    Result result;
  };
  const Case cases[] = {
      {"a length of 1", image({}, 4, 1), 0},
      {"a length of 0", image({}, 4, 0), resTiffStructure},
      {"a width of 1", image({}, 1, 4), 0},
      {"a width of 0", image({}, 0, 4), resTiffStructure},
      {"a length of 65535", image({{259, 3, 1, 32773}}, 1, 65535, 1), 0},
      {"a length of 65536", image({{259, 3, 1, 32773}}, 1, 65536, 1), resTiffUnsupported},
      {"16 bits a sample", image({}, 4, 4, 16), 0},
      {"17 bits a sample", image({}, 4, 4, 17), resTiffUnsupported},
      {"1 sample a pixel", image({{277, 3, 1, 1}}), 0},
      {"0 samples a pixel", image({{277, 3, 1, 0}}), resTiffUnsupported},
      {"8 samples a pixel", image({{277, 3, 1, 8}}), 0},
      {"9 samples a pixel", image({{277, 3, 1, 9}}), resTiffUnsupported},
      {"8 bits-per-sample values", image({{277, 3, 1, 8}, {258, 3, 8, pixelsAt(8) + kEights}}), 0},
      {"9 bits-per-sample values", image({{258, 3, 9, 0}}), resTiffStructure},
      {"grey response unit 5", image({{290, 3, 1, 5}}), 0},
      {"grey response unit 6", image({{290, 3, 1, 6}}), resTiffUnsupported},
      {"grey response unit 0", image({{290, 3, 1, 0}}), resTiffUnsupported},
      {"resolution unit 3", image({{296, 3, 1, 3}}), 0},
      {"resolution unit 4", image({{296, 3, 1, 4}}), resTiffUnsupported},
      {"resolution unit 0", image({{296, 3, 1, 0}}), resTiffUnsupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readTiffBytes(file(c.entries)), c.result);
  }
  // A directory's offset: its count must lie inside the file.
  const std::vector<uint8_t> b = file(image({}));
  const uint32_t end = static_cast<uint32_t>(b.size());
  for (const auto& [offset, found] : {std::pair{end - 2, true}, std::pair{end - 1, false}, std::pair{end, false},
                                      std::pair{0u, false}}) {
    SCOPED_TRACE(offset);
    TiffMemorySource source(b.data(), b.size());
    TiffReader r;
    r.source = &source;
    ASSERT_EQ(imgReadTiffHeader(&r), resOk);
    EXPECT_EQ(imgReadTiffDirectory(&r, offset) != resTiffNoDirectory, found);
  }
}

}  // namespace
