// The BMP reader's refusals at their edges: header sizes, extents, bit
// counts and compressions, the palette's count and the rows the file must
// hold, each from the last value read to the first refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "viewer/base/filestream.h"
#include "viewer/base/winpath.h"
#include "viewer/raster/bmp.h"
#include "viewer/raster/pixmap.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Bmp {
  uint32_t headerSize = 40;
  int32_t width = 4, height = 2;
  uint16_t bits = 8;
  uint32_t compression = 0;
  uint32_t paletteEntries = 2;
  int64_t rowBytes = -1;  // the pixel data's length; -1 for what the rows need
};

Bytes bytesOf(const Bmp& m) {
  Bytes b;
  auto put16 = [&](uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  const uint32_t entry = m.headerSize < 13 ? 3 : 4;
  const uint64_t row = ((uint64_t(m.width > 0 ? m.width : 1) * m.bits + 31) / 32) * 4;
  const uint64_t data = m.rowBytes >= 0 ? uint64_t(m.rowBytes) : row * uint64_t(m.height < 0 ? -m.height : m.height);
  const uint32_t offset = 14 + m.headerSize + m.paletteEntries * entry;
  put16(0x4D42), put32(uint32_t(offset + data)), put16(0), put16(0), put32(offset);
  put32(m.headerSize);
  if (m.headerSize < 13) {
    put16(uint32_t(m.width)), put16(uint32_t(m.height)), put16(1), put16(m.bits);
  } else {
    put32(uint32_t(m.width)), put32(uint32_t(m.height)), put16(1), put16(m.bits), put32(m.compression);
    put32(uint32_t(data)), put32(2835), put32(2835), put32(0), put32(0);
  }
  b.resize(14 + m.headerSize, 0);
  for (uint32_t i = 0; i < m.paletteEntries; ++i)
    for (uint32_t k = 0; k < entry; ++k) b.push_back(uint8_t(k < 3 ? i * 37 + k : 0));
  if (m.compression) {
    Bytes runs = {0, 1};  // the end of the bitmap at once
    runs.resize(data, 0);
    b.insert(b.end(), runs.begin(), runs.end());
  } else {
    b.resize(b.size() + data, 0x11);
  }
  return b;
}

Result readBmpBytes(const Bytes& bytes, PixMap* pm) {
  const std::string path = ::testing::TempDir() + "edges.bmp";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  const std::u16string wide = pathFromUtf8(std::filesystem::absolute(path).string());
  FileStream* s = nullptr;
  if (fsNewStream(&s, wide.c_str()) != 0) return -1;
  Result r = fsOpen(s, 0, false);
  if (r == 0) r = imgReadBmpPixMap(s, pm, nullptr, nullptr);
  fsClose(s);
  fsDisposeStream(s);
  std::filesystem::remove(path);
  return r;
}

TEST(BmpEdges, HeaderFieldsPalettesAndRowsAtTheirBounds) {
  auto with = [](auto change) {
    Bmp m;
    change(m);
    return m;
  };
  struct Case {
    const char* what;
    Bmp bmp;
    bool reads;
  };
  const Case cases[] = {
      {"a 40-byte header", Bmp{}, true},
      {"a 39-byte header", with([](Bmp& m) { m.headerSize = 39; }), false},
      {"a 41-byte header", with([](Bmp& m) { m.headerSize = 41; }), false},
      {"a 64-byte header", with([](Bmp& m) { m.headerSize = 64; }), true},
      {"a 63-byte header", with([](Bmp& m) { m.headerSize = 63; }), false},
      {"a 65-byte header", with([](Bmp& m) { m.headerSize = 65; }), false},
      {"a 12-byte header", with([](Bmp& m) { m.headerSize = 12; }), true},
      {"an 11-byte header", with([](Bmp& m) { m.headerSize = 11; }), false},
      {"a 13-byte header", with([](Bmp& m) { m.headerSize = 13; }), false},
      {"a width of 1", with([](Bmp& m) { m.width = 1; }), true},
      {"a width of 0", with([](Bmp& m) { m.width = 0; }), false},
      {"a width of -1", with([](Bmp& m) { m.width = -1; }), false},
      {"a height of 1", with([](Bmp& m) { m.height = 1; }), true},
      {"a height of 0", with([](Bmp& m) { m.height = 0; }), false},
      {"a height of -1 (top row first)", with([](Bmp& m) { m.height = -1; }), true},
      {"1 bit", with([](Bmp& m) { m.bits = 1; }), true},
      {"2 bits", with([](Bmp& m) { m.bits = 2; }), false},
      {"4 bits", with([](Bmp& m) { m.bits = 4; }), true},
      {"16 bits", with([](Bmp& m) { m.bits = 16, m.paletteEntries = 0; }), false},
      {"24 bits", with([](Bmp& m) { m.bits = 24, m.paletteEntries = 0; }), true},
      {"32 bits", with([](Bmp& m) { m.bits = 32, m.paletteEntries = 0; }), true},
      {"33 bits", with([](Bmp& m) { m.bits = 33, m.paletteEntries = 0; }), false},
      {"runs of 8 bits", with([](Bmp& m) { m.compression = 1, m.rowBytes = 2; }), true},
      {"runs of 4 bits", with([](Bmp& m) { m.compression = 2, m.bits = 4, m.rowBytes = 2; }), true},
      {"runs of 4 bits marked as 8", with([](Bmp& m) { m.compression = 1, m.bits = 4, m.rowBytes = 2; }), false},
      {"runs of 8 bits marked as 4", with([](Bmp& m) { m.compression = 2, m.rowBytes = 2; }), false},
      {"compression 3", with([](Bmp& m) { m.compression = 3, m.rowBytes = 2; }), false},
      {"a palette of 256 entries", with([](Bmp& m) { m.paletteEntries = 256; }), true},
      {"a palette of 257 entries", with([](Bmp& m) { m.paletteEntries = 257; }), false},
      {"rows the file holds exactly", with([](Bmp& m) { m.rowBytes = 8; }), true},
      {"rows a byte longer than the file", with([](Bmp& m) { m.rowBytes = 7; }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixMap pm = nullptr;
    const Result r = readBmpBytes(bytesOf(c.bmp), &pm);
    EXPECT_EQ(r == resOk, c.reads) << r;
    EXPECT_EQ(pm != nullptr, c.reads);
    if (pm) {
      DeviceRect b{};
      imgGetPixMapBounds(pm, &b);
      EXPECT_EQ(b.right - b.left, c.bmp.width);
      EXPECT_EQ(b.bottom - b.top, c.bmp.height < 0 ? -c.bmp.height : c.bmp.height);
    }
    imgDisposePixMap(&pm);
  }
}

}  // namespace
