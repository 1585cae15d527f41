// The PCX reader at its edges: the trailing 256-colour palette is taken
// only with its marker 12 exactly 769 bytes from the end (else the header's
// colours stand, and every byte is image data); a line holds its width in
// exactly enough bytes; the run-length data covers the image, a run ends at
// the end of its line.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "viewer/base/filestream.h"
#include "viewer/base/winpath.h"
#include "viewer/raster/pcx.h"
#include "viewer/raster/pixcopy.h"

namespace {

using Bytes = std::vector<uint8_t>;

Result readPcxBytes(const Bytes& bytes, PixMap* pm) {
  const std::string path = ::testing::TempDir() + "edges.pcx";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  FileStream* s = nullptr;
  if (fsNewStream(&s, pathFromUtf8(std::filesystem::absolute(path).string()).c_str()) != 0) return -1;
  Result r = fsOpen(s, 0, false);
  if (r == 0) {
    r = imgReadPcxPixMap(s, pm, nullptr);
    fsClose(s);
  }
  fsDisposeStream(s);
  std::filesystem::remove(path);
  return r;
}

// A header of `width` pixels a line, one line high unless asked.
Bytes header(uint8_t bits, uint8_t planes, uint16_t width, uint16_t bytesPerLine, uint16_t height = 1) {
  Bytes h(128, 0);
  h[0] = 10, h[1] = 5, h[2] = 1, h[3] = bits;
  h[8] = uint8_t(width - 1), h[9] = uint8_t((width - 1) >> 8);
  h[10] = uint8_t(height - 1), h[11] = uint8_t((height - 1) >> 8);
  h[65] = planes;
  h[66] = uint8_t(bytesPerLine), h[67] = uint8_t(bytesPerLine >> 8);
  // Header colour 1: (10, 20, 30).
  h[16 + 3] = 10, h[16 + 4] = 20, h[16 + 5] = 30;
  return h;
}

std::array<int, 3> colourAt(PixMap pm, int x) {
  ColorQuad q{};
  imgGetPixelColor(pm, DevicePoint{x, 0}, &q);
  return {q.red, q.green, q.blue};
}

// Two pixels of indices 1 and 17, then two spare bytes and 769 bytes of a
// trailer whose palette gives index 1 (200, 100, 50) and 17 (1, 2, 3); the
// marker 12 put `markerFromEnd` bytes from the end (0: none at all, and no
// trailer when `trailer` is false).
Bytes eightBitFile(size_t markerFromEnd, bool trailer = true) {
  Bytes f = header(8, 1, 2, 2);
  f.push_back(0x01), f.push_back(0x11);
  if (!trailer) return f;
  f.push_back(0), f.push_back(0);
  f.push_back(0);  // where the marker belongs
  Bytes palette(768, 0);
  palette[3] = 200, palette[4] = 100, palette[5] = 50;
  palette[51] = 1, palette[52] = 2, palette[53] = 3;
  f.insert(f.end(), palette.begin(), palette.end());
  if (markerFromEnd) f[f.size() - markerFromEnd] = 12;
  return f;
}

TEST(PcxPalette, TheTrailingPaletteNeedsItsMarkerWhereTheFormatPutsIt) {
  struct Case {
    const char* what;
    Bytes file;
    std::array<int, 3> first, second;
  };
  const std::array<int, 3> trailing1{200, 100, 50}, trailing17{1, 2, 3}, header1{10, 20, 30}, black{0, 0, 0};
  const Case cases[] = {
      {"marker 769 bytes from the end", eightBitFile(769), trailing1, trailing17},
      {"marker 770 bytes from the end", eightBitFile(770), header1, black},
      {"marker 768 bytes from the end", eightBitFile(768), header1, black},
      {"a trailer without its marker", eightBitFile(0), header1, black},
      {"no trailer at all", eightBitFile(0, false), header1, black},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixMap pm = nullptr;
    ASSERT_EQ(readPcxBytes(c.file, &pm), resOk);
    EXPECT_EQ(colourAt(pm, 0), c.first);
    EXPECT_EQ(colourAt(pm, 1), c.second);
    imgDisposePixMap(&pm);
  }
  // A 16-colour file ending in what looks like a trailer keeps its header's
  // colours: four bits a pixel, pixels 1 and 1.
  Bytes sixteen = header(4, 1, 2, 1);
  sixteen.push_back(0x11);
  const Bytes trailer = eightBitFile(769);
  sixteen.insert(sixteen.end(), trailer.end() - 769, trailer.end());
  PixMap pm = nullptr;
  ASSERT_EQ(readPcxBytes(sixteen, &pm), resOk);
  EXPECT_EQ(colourAt(pm, 0), header1);
  EXPECT_EQ(colourAt(pm, 1), header1);
  imgDisposePixMap(&pm);
  // The trailer is no image data: a file whose pixels stop short of the
  // image before it is refused.
  Bytes cut = eightBitFile(769);
  cut.erase(cut.begin() + 129, cut.begin() + 132);  // the second pixel and the spare bytes
  EXPECT_EQ(readPcxBytes(cut, &pm), resBadArgument);
  EXPECT_EQ(pm, nullptr);
}

// Line sizes, the data's length and runs at their bounds: the last value
// that passes and the first that fails.
TEST(PcxPalette, LinesDataAndRunsAtTheirBounds) {
  auto withData = [](Bytes h, const Bytes& data) {
    h.insert(h.end(), data.begin(), data.end());
    return h;
  };
  struct Case {
    const char* what;
    Bytes file;
    bool reads;
  };
  const Case cases[] = {
      // Nine 8-bit pixels: 9 bytes a line hold them, 8 do not.
      {"8-bit line of 9 bytes for 9 pixels", withData(header(8, 1, 9, 9), {0xC9, 1}), true},
      {"8-bit line of 8 bytes for 9 pixels", withData(header(8, 1, 9, 8), {0xC8, 1}), false},
      {"1-bit line of 2 bytes for 16 pixels", withData(header(1, 1, 16, 2), {0xC2, 0}), true},
      {"1-bit line of 2 bytes for 17 pixels", withData(header(1, 1, 17, 2), {0xC2, 0}), false},
      {"no bytes a line", withData(header(1, 1, 1, 0), {0}), false},
      // A run may fill its line and no more.
      {"a run to the end of its line", withData(header(8, 1, 4, 4), {0x01, 0xC3, 2}), true},
      {"a run one past the end of its line", withData(header(8, 1, 4, 4), {0x01, 0xC4, 2}), false},
      // The second of two lines missing, and there.
      {"data ending inside the image", withData(header(8, 1, 63, 63, 2), {0xFF, 0}), false},
      {"two lines of one run each", withData(header(8, 1, 63, 63, 2), {0xFF, 0, 0xFF, 1}), true},
      {"a manufacturer of 11", [&] { Bytes b = withData(header(8, 1, 1, 1), {0}); b[0] = 11; return b; }(), false},
      {"an encoding of 0", [&] { Bytes b = withData(header(8, 1, 1, 1), {0}); b[2] = 0; return b; }(), false},
      {"3 planes of 8 bits", withData(header(8, 3, 1, 1), {1, 2, 3}), true},
      {"2 planes of 8 bits", withData(header(8, 2, 1, 1), {1, 2}), false},
      {"4 planes of 1 bit", withData(header(1, 4, 8, 1), {1, 2, 3, 4}), true},
      {"5 planes of 1 bit", withData(header(1, 5, 8, 1), {1, 2, 3, 4, 5}), false},
      {"a header alone, cut by a byte", [&] { Bytes b = header(8, 1, 1, 1); b.pop_back(); return b; }(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixMap pm = nullptr;
    EXPECT_EQ(readPcxBytes(c.file, &pm) == resOk, c.reads);
    EXPECT_EQ(pm != nullptr, c.reads);
    imgDisposePixMap(&pm);
  }
}

}  // namespace
