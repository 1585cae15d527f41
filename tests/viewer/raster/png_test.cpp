// The PNG reader on PngSuite and the photos of libjpeg-turbo against
// libpng's decoding (16 bits cut to their high byte, palettes and low-bit
// greys expanded, no transparency or gamma applied) and the suite's CRCs of
// the decoded pixels; the corrupt files and hand-made faults are refused.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "raster_fixture.h"
#include "tests/support/test_env.h"
#include "viewer/base/filestream.h"
#include "viewer/base/winpath.h"
#include "viewer/raster/png.h"
#include "tests/support/corpus.h"

namespace fs = std::filesystem;

namespace {

fs::path corpus(const std::string& name) { return quorvel::test::corpusDir(name); }

std::vector<uint8_t> bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes through a file stream; the stream is opened and closed here.
Result readPng(const fs::path& path, PixMap* pm) {
  const std::u16string wide = pathFromUtf8(fs::absolute(path).string());
  FileStream* s = nullptr;
  if (fsNewStream(&s, wide.c_str()) != 0) return -1;
  Result r = fsOpen(s, kOpenRead, false);
  if (r == 0) r = imgReadPngPixMap(s, pm);
  fsClose(s);
  fsDisposeStream(s);
  return r;
}

Result readPngBytes(const std::vector<uint8_t>& data, PixMap* pm) {
  const fs::path path = quorvel::test::freshDir("png") / "made.png";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
  return readPng(path, pm);
}

struct Decoded {
  uint32_t width = 0, height = 0;
  int channels = 0;
  std::vector<uint8_t> pixels;
};

// libpng's decoding in the layout of the suite's CRC list.
bool libpngDecode(const fs::path& path, Decoded* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    static const png_byte transparency[] = "tRNS";  // not applied by the reader either
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, transparency, 1);
    png_read_info(png, info);
    png_set_strip_16(png);
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    out->pixels.assign(rowBytes * out->height, 0);
    std::vector<png_bytep> rows(out->height);
    for (uint32_t y = 0; y < out->height; ++y) rows[y] = out->pixels.data() + y * rowBytes;
    png_read_image(png, rows.data());
    ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return ok;
}

// Our pixel map rebuilt into libpng's layout for a file of colour type `type`.
std::vector<uint8_t> rebuild(const OwnedPixMap& m, int type) {
  const PixMapRecord& rec = m.rec();
  const int32_t w = rec.bounds.right, h = rec.bounds.bottom;
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (rec.pixelType == PixMono1) {
        const uint8_t v = m.bit(x, y) ? 0 : 255;
        out.insert(out.end(), type == 3 ? 3 : 1, v);
        continue;
      }
      if (rec.pixelType == PixGray8) {
        out.push_back(static_cast<uint8_t>(255 - m.byte(x, y)));
        continue;
      }
      const uint32_t p = m.pixel(x, y);
      const uint8_t a = static_cast<uint8_t>(255 - (p >> 24)), r = p >> 16, g = p >> 8, b = p;  // transparency first
      if (type == 4) out.insert(out.end(), {r, a});
      else if (type == 6) out.insert(out.end(), {r, g, b, a});
      else out.insert(out.end(), {r, g, b});
    }
  return out;
}

bool hasChunk(const std::vector<uint8_t>& file, const char* type) {
  for (size_t p = 8; p + 8 <= file.size();) {
    const uint32_t n = uint32_t{file[p]} << 24 | uint32_t{file[p + 1]} << 16 | uint32_t{file[p + 2]} << 8 | file[p + 3];
    if (std::memcmp(&file[p + 4], type, 4) == 0) return true;
    p += 12 + static_cast<size_t>(n);
  }
  return false;
}

std::map<std::string, uint32_t> suiteCrcs() {
  std::map<std::string, uint32_t> crcs;
  std::ifstream in(corpus("png/pngsuite/image-png_results_crc.txt"));
  for (std::string line; std::getline(in, line);) {
    const size_t colon = line.rfind(": ");
    if (colon == std::string::npos || line.find_first_not_of("0123456789", colon + 2) != std::string::npos) continue;
    crcs[fs::path(line.substr(0, colon)).filename().string()] = static_cast<uint32_t>(std::stoul(line.substr(colon + 2)));
  }
  return crcs;
}

TEST(PngCorpus, EveryGoodFileDecodesToLibpngsPixelsAndTheSuitesCrc) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpus("png/pngsuite"));
  const std::map<std::string, uint32_t> crcs = suiteCrcs();
  ASSERT_GT(crcs.size(), 150u);
  int decoded = 0, crcChecked = 0;
  for (const char* folder : {"png/pngsuite", "png/libjpeg-turbo"}) {
    for (const auto& entry : fs::directory_iterator(corpus(folder))) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".png" || name[0] == 'x') continue;
      const std::vector<uint8_t> file = bytesOf(entry.path());
      Decoded ref;
      ASSERT_TRUE(libpngDecode(entry.path(), &ref)) << name;
      OwnedPixMap ours;
      ASSERT_EQ(readPng(entry.path(), &ours.pm), 0) << name;
      ASSERT_NE(ours.pm, nullptr) << name;
      EXPECT_EQ(ours.rec().bounds.right, static_cast<int32_t>(ref.width)) << name;
      EXPECT_EQ(ours.rec().bounds.bottom, static_cast<int32_t>(ref.height)) << name;
      const std::vector<uint8_t> pixels = rebuild(ours, file[25]);
      // Files with "tRNS" are compared with their transparency below.
      if (!hasChunk(file, "tRNS")) {
        EXPECT_TRUE(pixels == ref.pixels) << name;
      }
      ++decoded;
      const auto crc = crcs.find(name);
      if (crc != crcs.end() && !hasChunk(file, "tRNS")) {
        EXPECT_EQ(crc32(0, pixels.data(), static_cast<uInt>(pixels.size())), crc->second) << name;
        ++crcChecked;
      }
    }
  }
  EXPECT_GE(decoded, 160);
  EXPECT_GE(crcChecked, 140);
}

TEST(PngCorpus, CorruptFilesAreRefused) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpus("png/pngsuite"));
  int n = 0;
  for (const auto& entry : fs::directory_iterator(corpus("png/pngsuite"))) {
    const std::string name = entry.path().filename().string();
    if (name[0] != 'x') continue;
    OwnedPixMap ours;
    const Result r = readPng(entry.path(), &ours.pm);
    ++n;
    if (name == "xdtn0g01.png") {  // no image data at all: read as a file without an image
      EXPECT_EQ(r, 0);
      EXPECT_EQ(ours.pm, nullptr);
      continue;
    }
    EXPECT_EQ(r, -127) << name;
    EXPECT_EQ(ours.pm, nullptr) << name;
  }
  EXPECT_EQ(n, 14);
}

// ---- hand-made files ----

void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

void chunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data, int crcDelta = 0) {
  put32(file, static_cast<uint32_t>(data.size()));
  const size_t start = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), data.begin(), data.end());
  put32(file, static_cast<uint32_t>(crc32(0, &file[start], static_cast<uInt>(file.size() - start)) + crcDelta));
}

std::vector<uint8_t> ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, uint8_t interlace = 0) {
  std::vector<uint8_t> d;
  put32(d, w);
  put32(d, h);
  d.insert(d.end(), {depth, type, 0, 0, interlace});
  return d;
}

std::vector<uint8_t> deflated(const std::vector<uint8_t>& raw) {
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> out(n);
  compress(out.data(), &n, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(n);
  return out;
}

struct Made {
  std::vector<uint8_t> bytes{137, 'P', 'N', 'G', 13, 10, 26, 10};
  Made& add(const char* type, const std::vector<uint8_t>& data, int crcDelta = 0) {
    chunk(bytes, type, data, crcDelta);
    return *this;
  }
  Made& image(const std::vector<uint8_t>& filteredRows) { return add("IDAT", deflated(filteredRows)).add("IEND", {}); }
};

// libpng's decoding as 8-bit red, green, blue and alpha, with "tRNS"
// applied; over white (the page) when `overWhite`.
std::vector<uint32_t> libpngRgba(const fs::path& path, bool overWhite) {
  std::vector<uint32_t> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_strip_16(png);
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    std::vector<png_bytep> rows(h);
    for (uint32_t y = 0; y < h; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    for (size_t i = 0; i < pixels.size(); i += 4) {
      uint32_t c[3] = {pixels[i], pixels[i + 1], pixels[i + 2]}, a = pixels[i + 3];
      if (overWhite) {
        for (uint32_t& v : c) v = (v * a + 255 * (255 - a) + 127) / 255;
        a = 255;
      }
      out.push_back(a << 24 | c[0] << 16 | c[1] << 8 | c[2]);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return out;
}

// Transparency: a 32-bit map keeps it (alpha channels and "tRNS" alike) and
// says so; a one-bit or grey map shows the page, white, where the image is
// transparent. Every good file of the suite against libpng.
TEST(PngCorpus, TransparencyIsKeptOrShowsWhite) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpus("png/pngsuite"));
  int kept = 0, overWhite = 0;
  for (const auto& entry : fs::directory_iterator(corpus("png/pngsuite"))) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".png" || name[0] == 'x') continue;
    SCOPED_TRACE(name);
    OwnedPixMap ours;
    ASSERT_EQ(readPng(entry.path(), &ours.pm), 0);
    const PixMapRecord& rec = ours.rec();
    const bool alpha = (imgGetPixMapFlags(ours.pm) & kPixMapAlpha) != 0;
    const std::vector<uint8_t> file = bytesOf(entry.path());
    const bool transparent = file[25] == 4 || file[25] == 6 || hasChunk(file, "tRNS");
    EXPECT_EQ(alpha, transparent && rec.pixelType == PixDirect32);
    const std::vector<uint32_t> ref = libpngRgba(entry.path(), !alpha);
    ASSERT_EQ(ref.size(), static_cast<size_t>(rec.bounds.right) * rec.bounds.bottom);
    size_t wrong = 0;
    for (int32_t y = 0; y < rec.bounds.bottom; ++y)
      for (int32_t x = 0; x < rec.bounds.right; ++x) {
        uint32_t got;
        if (rec.pixelType == PixMono1) got = ours.bit(x, y) ? 0xFF000000u : 0xFFFFFFFFu;
        else if (rec.pixelType == PixGray8) got = 0xFF000000u | (255u - ours.byte(x, y)) * 0x010101u;
        else got = (alpha ? (255u - (ours.pixel(x, y) >> 24)) << 24 : 0xFF000000u) | (ours.pixel(x, y) & 0xFFFFFF);
        wrong += got != ref[static_cast<size_t>(y) * rec.bounds.right + x];
      }
    EXPECT_EQ(wrong, 0u);
    if (transparent) ++(alpha ? kept : overWhite);
  }
  EXPECT_GE(kept, 20);
  EXPECT_GE(overWhite, 2);
}

TEST(PngReader, ChunkRulesAndCrcs) {
  const std::vector<uint8_t> rows{0, 0x80};  // one 1-bit row: a black-ish first pixel of 1
  struct Case {
    const char* what;
    Made file;
    Result result;
  };
  std::vector<Case> cases;
  cases.push_back({"plain", Made().add("IHDR", ihdr(1, 1, 1, 0)).image(rows), 0});
  cases.push_back({"IHDR CRC off by one", Made().add("IHDR", ihdr(1, 1, 1, 0), 1).image(rows), -127});
  cases.push_back({"IDAT CRC off by one",
                   Made().add("IHDR", ihdr(1, 1, 1, 0)).add("IDAT", deflated(rows), 1).add("IEND", {}), -127});
  cases.push_back({"unknown chunk, CRC unchecked", Made().add("IHDR", ihdr(1, 1, 1, 0)).add("teXt", {1, 2}, 5).image(rows), 0});
  cases.push_back({"cHRM of 32", Made().add("IHDR", ihdr(1, 1, 1, 0)).add("cHRM", std::vector<uint8_t>(32)).image(rows), 0});
  cases.push_back({"cHRM of 28", Made().add("IHDR", ihdr(1, 1, 1, 0)).add("cHRM", std::vector<uint8_t>(28)).image(rows), -127});
  cases.push_back({"gAMA of 5", Made().add("IHDR", ihdr(1, 1, 1, 0)).add("gAMA", std::vector<uint8_t>(5)).image(rows), -127});
  cases.push_back({"IHDR of 14", Made().add("IHDR", std::vector<uint8_t>(14)).image(rows), -127});
  cases.push_back({"PLTE of 256 entries", Made().add("IHDR", ihdr(1, 1, 1, 3)).add("PLTE", std::vector<uint8_t>(768)).image(rows), 0});
  cases.push_back({"PLTE of 257 entries", Made().add("IHDR", ihdr(1, 1, 1, 3)).add("PLTE", std::vector<uint8_t>(771)).image(rows), -127});
  cases.push_back({"PLTE of 4 bytes", Made().add("IHDR", ihdr(1, 1, 1, 3)).add("PLTE", std::vector<uint8_t>(4)).image(rows), -127});
  cases.push_back({"interlace 2", Made().add("IHDR", ihdr(1, 1, 1, 0, 2)).image(rows), -127});
  cases.push_back({"colour type 5", Made().add("IHDR", ihdr(1, 1, 8, 5)).image({0, 0, 0}), -127});
  cases.push_back({"RGB of 4 bits", Made().add("IHDR", ihdr(1, 1, 4, 2)).image({0, 0, 0}), -127});
  // A whole compressed stream that holds too few rows leaves the rest of the
  // image as zero rows; a stream that is cut before its end is refused.
  cases.push_back({"too few rows", Made().add("IHDR", ihdr(4, 4, 8, 0)).image({0, 1, 2, 3, 4}), 0});
  std::vector<uint8_t> cutStream = deflated(std::vector<uint8_t>(10, 0));
  cutStream.resize(cutStream.size() - 4);
  cases.push_back({"compressed stream cut", Made().add("IHDR", ihdr(4, 4, 8, 0)).add("IDAT", cutStream).add("IEND", {}), -127});
  cases.push_back({"zero width", Made().add("IHDR", ihdr(0, 1, 8, 0)).image({0}), -127});
  // Non-interlaced 8-bit grey: the filtered rows total height * (width + 1) bytes.
  cases.push_back({"rows past the size limit", Made().add("IHDR", ihdr(32767, 32769, 8, 0)).image({0}), -127});
  cases.push_back({"sizes that overflow 32 bits", Made().add("IHDR", ihdr(0x7FFFFFFF, 0x7FFFFFFF, 16, 6)).image({0}), -127});
  Made cut = Made().add("IHDR", ihdr(1, 1, 1, 0));
  cut.bytes.resize(cut.bytes.size() - 2);
  cases.push_back({"file ends inside a chunk", cut, -14});
  Made liar = Made().add("IHDR", ihdr(1, 1, 1, 0));
  put32(liar.bytes, 0x70000000);  // a chunk that claims far more than the file holds
  liar.bytes.insert(liar.bytes.end(), {'b', 'K', 'G', 'D', 0, 0});
  cases.push_back({"chunk longer than the file", liar, -14});
  for (Case& c : cases) {
    OwnedPixMap m;
    EXPECT_EQ(readPngBytes(c.file.bytes, &m.pm), c.result) << c.what;
    EXPECT_EQ(m.pm != nullptr, c.result == 0) << c.what;
  }
  OwnedPixMap none;
  EXPECT_EQ(readPngBytes(Made().add("IHDR", ihdr(1, 1, 1, 0)).add("IEND", {}).bytes, &none.pm), 0);
  EXPECT_EQ(none.pm, nullptr);  // "IEND" before any "IDAT": no image, no error
}

TEST(PngReader, PalettesGreysAndDeepSamplesMapToTheirPixelTypes) {
  {  // 1-bit grey: set bits are black
    OwnedPixMap m;
    ASSERT_EQ(readPngBytes(Made().add("IHDR", ihdr(3, 1, 1, 0)).image({0, 0b01000000}).bytes, &m.pm), 0);
    EXPECT_EQ(m.rec().pixelType, PixMono1);
    EXPECT_EQ(m.bit(0, 0) * 4 + m.bit(1, 0) * 2 + m.bit(2, 0), 0b101);
  }
  {  // white, black palette: 1-bit, index 1 black, not inverted
    OwnedPixMap m;
    ASSERT_EQ(readPngBytes(Made().add("IHDR", ihdr(2, 1, 1, 3)).add("PLTE", {255, 255, 255, 0, 0, 0}).image({0, 0b01000000}).bytes, &m.pm), 0);
    EXPECT_EQ(m.rec().pixelType, PixMono1);
    EXPECT_EQ(m.bit(0, 0), 0);
    EXPECT_EQ(m.bit(1, 0), 1);
  }
  {  // red, blue palette: 32-bit colours; the index past the palette is black
    OwnedPixMap m;
    ASSERT_EQ(readPngBytes(Made().add("IHDR", ihdr(4, 1, 2, 3)).add("PLTE", {255, 0, 0, 0, 0, 255}).image({0, 0b00011011}).bytes, &m.pm), 0);
    EXPECT_EQ(m.rec().pixelType, PixDirect32);
    EXPECT_EQ(m.pixel(0, 0), 0x00FF0000u);
    EXPECT_EQ(m.pixel(1, 0), 0x000000FFu);
    EXPECT_EQ(m.pixel(2, 0), 0x00000000u);  // index 2, one past the last entry
    EXPECT_EQ(m.pixel(3, 0), 0x00000000u);
  }
  {  // 16-bit RGB with alpha keeps each high byte, the transparency in front
    OwnedPixMap m;
    ASSERT_EQ(readPngBytes(Made().add("IHDR", ihdr(1, 1, 16, 6)).image({0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}).bytes, &m.pm), 0);
    EXPECT_EQ(m.pixel(0, 0), 0x2112569Au);  // transparency 255 - 0xDE
  }
  {  // 4-bit grey: index 0 of the grey map is white
    OwnedPixMap m;
    ASSERT_EQ(readPngBytes(Made().add("IHDR", ihdr(2, 1, 4, 0)).image({0, 0x0F}).bytes, &m.pm), 0);
    EXPECT_EQ(m.rec().pixelType, PixGray8);
    EXPECT_EQ(m.byte(0, 0), 255);
    EXPECT_EQ(m.byte(1, 0), 0);
  }
}

TEST(PngReader, InterlacedThreeByThreePutsEveryPixelAtItsPassPosition) {
  // 8-bit grey, Adam7: passes 1, 4, 5, 6, 7 hold (1x1), (1x1), (2x1), (1x2), (3x1)
  // samples; passes 2 and 3 have no columns or rows and take no bytes.
  const std::vector<uint8_t> rows{0, 10,  0, 20,  0, 30, 31,  0, 40, 0, 41,  0, 50, 51, 52};
  OwnedPixMap m;
  ASSERT_EQ(readPngBytes(Made().add("IHDR", ihdr(3, 3, 8, 0, 1)).image(rows).bytes, &m.pm), 0);
  const int expected[3][3] = {{10, 40, 20}, {50, 51, 52}, {30, 41, 31}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(255 - m.byte(x, y), expected[y][x]) << x << "," << y;
}

TEST(PngReader, FiltersAddTheirPredictorsModulo256) {
  EXPECT_EQ(imgPaethPredictor(10, 20, 15), 15);  // p = 15: c is nearest
  EXPECT_EQ(imgPaethPredictor(10, 20, 10), 20);
  EXPECT_EQ(imgPaethPredictor(20, 10, 10), 20);
  EXPECT_EQ(imgPaethPredictor(5, 5, 5), 5);
  const uint8_t above[5] = {0, 100, 200, 250, 10};
  struct Case {
    uint8_t filter;
    uint8_t out[4];
  } cases[] = {
      {0, {1, 2, 3, 250}}, {1, {1, 2, 4, 252}}, {2, {101, 202, 253, 4}}, {3, {51, 102, 153, 50}}, {4, {101, 202, 253, 4}}, {7, {1, 2, 3, 250}},
  };
  for (const Case& c : cases) {
    uint8_t row[5] = {c.filter, 1, 2, 3, 250};
    imgUnfilterPngRow(row, above, 5, 2);  // two bytes per pixel
    EXPECT_EQ(std::vector<uint8_t>(row + 1, row + 5), std::vector<uint8_t>(c.out, c.out + 4)) << int(c.filter);
  }
}

TEST(PngReader, ImageIntoARasterFieldReplacesItsPixelMapOnlyOnSuccess) {
  const Made good = Made().add("IHDR", ihdr(2, 2, 8, 2)).image(std::vector<uint8_t>(14, 0));
  const fs::path path = quorvel::test::freshDir("field") / "image.png";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(good.bytes.data()), good.bytes.size());
  OwnedPixMap field(PixGray8, 5, 5);
  const PixMap before = field.pm;
  FileStream* s = nullptr;
  ASSERT_EQ(fsNewStream(&s, pathFromUtf8(path.string()).c_str()), 0);
  ASSERT_EQ(fsOpen(s, kOpenRead, false), 0);
  ASSERT_EQ(imgReadPngImage(s, &field.pm), 0);  // the old map is freed (the leak checker sees it otherwise)
  EXPECT_NE(field.pm, before);
  EXPECT_EQ(field.rec().bounds.right, 2);
  EXPECT_EQ(imgReadPngImage(s, &field.pm), -14);  // nothing follows: the field is kept
  EXPECT_EQ(field.rec().bounds.right, 2);
  fsClose(s);
  fsDisposeStream(s);
}

TEST(PngReader, TilesInflateFromMemoryWithoutSignature) {
  Made tile = Made().add("IHDR", ihdr(2, 1, 8, 2)).image({0, 1, 2, 3, 4, 5, 6});
  tile.bytes.erase(tile.bytes.begin(), tile.bytes.begin() + 8);
  Handle h = nullptr;
  ASSERT_EQ(memNewHandleFromPtr(tile.bytes.data(), &h, static_cast<uint32_t>(tile.bytes.size())), 0);
  OwnedPixMap m;
  EXPECT_EQ(imgInflateTile(&m.pm, h), 0);
  ASSERT_NE(m.pm, nullptr);
  EXPECT_EQ(m.pixel(1, 0), 0x00040506u);
  memSetHandleSize(h, static_cast<uint32_t>(tile.bytes.size() - 20));  // cut inside the image data
  OwnedPixMap cut;
  EXPECT_EQ(imgInflateTile(&cut.pm, h), -14);
  EXPECT_EQ(cut.pm, nullptr);
  memDisposeHandle(h);
}

}  // namespace
