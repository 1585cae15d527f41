// The PCX reader against the reference renderings of the kryptan files.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "png_reference.h"
#include "viewer/base/filestream.h"
#include "viewer/base/winpath.h"
#include "viewer/raster/pcx.h"
#include "viewer/raster/pixcopy.h"
#include "tests/support/corpus.h"

namespace {

// Reads PCX files through a FileStream and checks two results: whole pictures, compared pixel by
// pixel with PNG references, and bare headers, checked for result code and adjusted fields. Two
// helper names are overloaded. pcxFile turns a name into a corpus path, or header fields into a
// temporary file whose path it returns. readPcx decodes pixels or only the header, depending on
// the type of its second argument. The tests that use corpus files are skipped without the corpus;
// the others build their own input.
std::string pcxFile(const std::string& name) { return (quorvel::test::corpusDir("pcx") / name).string(); }

// Gives -1 if no stream can be made, else the result of opening or decoding. The stream is closed
// only after a successful open but disposed of either way; a map left in pm belongs to the caller.
Result readPcx(const std::string& path, PixMap* pm, uint16_t* dpi = nullptr) {
  FileStream* s = nullptr;
  if (fsNewStream(&s, pathFromUtf8(std::filesystem::absolute(path).string()).c_str()) != 0) return -1;
  Result r = fsOpen(s, 0, false);
  if (r == 0) {
    r = imgReadPcxPixMap(s, pm, dpi);
    fsClose(s);
  }
  fsDisposeStream(s);
  return r;
}

// Gives the number of wrong pixels, or -1 when the sizes differ, so a test for 0 catches both.
int differences(PixMap pm, const std::vector<uint32_t>& ref, int w, int h) {
  DeviceRect b;
  imgGetPixMapBounds(pm, &b);
  if (b.right != w || b.bottom != h) return -1;
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      ColorQuad q;
      imgGetPixelColor(pm, DevicePoint{x, y}, &q);
      // Packs the colour as 0x00RRGGBB to match the reference: red 200, green 100, blue 50 becomes
      // 0xC86432.
      wrong += (uint32_t{q.red} << 16 | uint32_t{q.green} << 8 | q.blue) != ref[static_cast<size_t>(y) * w + x];
    }
  return wrong;
}

TEST(PcxReader, FilesEqualTheirReferences) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir("pcx"));
  for (const char* name : {"gmarbles", "marbles", "tiny", "cga__CGA_BW", "cga__CGA_FSD", "cga__CGA_RGBI", "cga__CGA_TST1"}) {
    SCOPED_TRACE(name);
    const std::string stem = pcxFile(std::string("kryptan-pcx-refs/") + name);
    // The cga files carry their extension in capitals, which matters on a case-sensitive file
    // system.
    const bool upper = std::string(name).rfind("cga__", 0) == 0;
    PixMap pm = nullptr;
    ASSERT_EQ(readPcx(stem + (upper ? ".PCX" : ".pcx"), &pm), 0);
    int w = 0, h = 0;
    const std::vector<uint32_t> ref = pngPixels(stem + ".png", &w, &h);
    // Stops on an empty reference before differences indexes into it.
    ASSERT_FALSE(ref.empty());
    EXPECT_EQ(differences(pm, ref, w, h), 0);
    imgDisposePixMap(&pm);
  }
}

TEST(PcxReader, DamagedFilesAreRefused) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir("pcx"));
  PixMap pm = nullptr;
  EXPECT_NE(readPcx(pcxFile("pillow/ossfuzz-4836216264589312.pcx"), &pm), 0);
  EXPECT_EQ(pm, nullptr);
  // gmarbles with its lines cut short (without its 256-colour trailer it
  // reads with the header's colours: pcx_edges_test).
  std::ifstream in(pcxFile("kryptan-pcx-refs/gmarbles.pcx"), std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<char> narrow = bytes;
  narrow[66] = 100, narrow[67] = 0;  // 100 bytes a line for 141 pixels
  const std::string thin = testing::TempDir() + "narrow.pcx";
  std::ofstream(thin, std::ios::binary).write(narrow.data(), static_cast<std::streamsize>(narrow.size()));
  EXPECT_EQ(readPcx(thin, &pm), resBadArgument);
  EXPECT_EQ(pm, nullptr);
  uint16_t dpi = 0;
  ASSERT_EQ(readPcx(pcxFile("kryptan-pcx-refs/gmarbles.pcx"), &pm, &dpi), 0);
  EXPECT_EQ(dpi, 300);
  imgDisposePixMap(&pm);
}

// A 256-colour file of two pixels: the palette at the end is red, green,
// blue for each index.
TEST(PcxReader, TheTrailingPaletteIsReadAsRedGreenBlue) {
  std::vector<uint8_t> f(128, 0);
  f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8;
  f[8] = 1;                 // xMax 1: two pixels
  f[65] = 1, f[66] = 2;     // one plane, two bytes a line
  f.push_back(0), f.push_back(1);
  // The file is 128 + 2 + 1 + 768 = 899 bytes long, which puts the marker at offset 130, exactly
  // 769 from the end.
  f.push_back(12);
  const size_t palette = f.size();
  f.resize(palette + 768, 0);
  // Three different values per entry, so that swapped channels would show.
  const uint8_t first[3] = {10, 20, 30}, second[3] = {200, 100, 50};
  std::copy(first, first + 3, f.begin() + palette);
  std::copy(second, second + 3, f.begin() + palette + 3);
  const std::string path = testing::TempDir() + "palette.pcx";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
  PixMap pm = nullptr;
  ASSERT_EQ(readPcx(path, &pm), 0);
  ColorQuad q;
  imgGetPixelColor(pm, DevicePoint{0, 0}, &q);
  EXPECT_EQ((std::array<int, 3>{q.red, q.green, q.blue}), (std::array<int, 3>{10, 20, 30}));
  imgGetPixelColor(pm, DevicePoint{1, 0}, &q);
  EXPECT_EQ((std::array<int, 3>{q.red, q.green, q.blue}), (std::array<int, 3>{200, 100, 50}));
  imgDisposePixMap(&pm);
}

// A PCX header file with the given fields.
std::string pcxFile(uint8_t version, uint8_t planes, uint8_t bits, uint16_t xmin, uint16_t xmax, uint16_t dpi) {
  uint8_t h[128] = {};
  h[0] = 10;
  h[1] = version;
  h[2] = 1;
  h[3] = bits;
  h[4] = xmin & 0xFF;
  h[5] = xmin >> 8;
  h[8] = xmax & 0xFF;
  h[9] = xmax >> 8;
  // ymin stays 0 and both ends count, so the image has five lines.
  h[10] = 4;  // ymax 4
  // Low byte first, the same for both directions: 300 is 0x012C, stored as 0x2C, 0x01.
  h[12] = h[14] = dpi & 0xFF;
  h[13] = h[15] = dpi >> 8;
  h[65] = planes;
  // Each call overwrites the same file, so a header has to be read before the next one is written.
  const std::string path = ::testing::TempDir() + "/header.pcx";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(h, 1, sizeof h, f);
  std::fclose(f);
  return path;
}

Result readPcx(const std::string& path, PcxHeader* header) {
  std::u16string wide(path.begin(), path.end());
  FileStream* stream = nullptr;
  if (fsNewStream(&stream, wide.c_str()) != resOk) return resBadStream;
  Result r = fsOpen(stream, kOpenRead, false);
  if (r == resOk) r = imgReadPcxHeader(stream, header);
  fsClose(stream);
  fsDisposeStream(stream);
  return r;
}

TEST(PcxHeaderTest, VersionsPlanesBitsAndSizes) {
  // Both ends of the x range count, so equal ends give one pixel. 0 to 65534 is 65535 pixels and
  // passes; 0 to 65535 is 65536, one more than 16 bits hold, and fails.
  struct Case {
    uint8_t version, planes, bits;
    uint16_t xmin, xmax;
    Result expected;
  } cases[] = {
      {0, 1, 8, 0, 9, resOk},           {1, 1, 8, 0, 9, kPcxBadHeader},     {2, 1, 8, 0, 9, resOk},
      {5, 1, 8, 0, 9, resOk},           {6, 1, 8, 0, 9, kPcxBadHeader},     {5, 0, 8, 0, 9, kPcxBadHeader},
      {5, 4, 8, 0, 9, resOk},           {5, 5, 8, 0, 9, kPcxBadHeader},     {5, 1, 3, 0, 9, kPcxBadHeader},
      {5, 1, 4, 0, 9, resOk},           {5, 1, 8, 7, 7, resOk},             {5, 1, 8, 8, 7, kPcxBadHeader},
      {5, 1, 8, 0, 65534, resOk},       {5, 1, 8, 0, 65535, kPcxBadHeader},
  };
  for (const Case& c : cases) {
    PcxHeader h;
    EXPECT_EQ(readPcx(pcxFile(c.version, c.planes, c.bits, c.xmin, c.xmax, 300), &h), c.expected)
        << int(c.version) << " " << int(c.planes) << " " << int(c.bits) << " " << c.xmin << " " << c.xmax;
  }
  // The reader moves the window to start at 0 and makes its far edge exclusive: 7 to 7 becomes 0
  // to 1. A resolution of 0 is replaced by 72.
  PcxHeader h;
  ASSERT_EQ(readPcx(pcxFile(5, 1, 8, 7, 7, 0), &h), resOk);
  EXPECT_EQ(h.xMax, 1);  // one pixel wide
  EXPECT_EQ(h.yMax, 5);
  EXPECT_EQ(h.xMin, 0);
  EXPECT_EQ(h.xResolution, 72);
  EXPECT_EQ(h.yResolution, 72);
  ASSERT_EQ(readPcx(pcxFile(5, 1, 8, 0, 9, 300), &h), resOk);
  EXPECT_EQ(h.xResolution, 300);
}

}  // namespace
