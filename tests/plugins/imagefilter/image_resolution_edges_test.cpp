// The image filter's resolution from each kind of header in each unit,
// against ImageMagick's identify on the same file; and the bounds the
// header readers put on what they take.
#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "plugins/imagefilter/image_facts.h"
#include "plugins/imagefilter/image_filter.h"
#include "tests/plugins/imagefilter/image_references.h"

namespace {

namespace fs = std::filesystem;
using imagefilter_test::Bytes;

void be16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v)); }
void be32(Bytes& b, uint32_t v) { be16(b, v >> 16), be16(b, v & 0xFFFF); }
void le16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void le32(Bytes& b, uint32_t v) { le16(b, v & 0xFFFF), le16(b, v >> 16); }

// ---- files of one grey pixel

void pngChunk(Bytes& b, const char* type, const Bytes& data) {
  be32(b, uint32_t(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  b.insert(b.end(), typed.begin(), typed.end());
  be32(b, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// A PNG with a pHYs chunk of the unit (0 none, 1 metre), or none when unit < 0.
Bytes png(int unit, uint32_t x, uint32_t y) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  be32(ihdr, 1), be32(ihdr, 1);
  for (uint8_t v : {8, 0, 0, 0, 0}) ihdr.push_back(v);
  pngChunk(b, "IHDR", ihdr);
  if (unit >= 0) {
    Bytes phys;
    be32(phys, x), be32(phys, y);
    phys.push_back(uint8_t(unit));
    pngChunk(b, "pHYs", phys);
  }
  const uint8_t row[2] = {0, 0x80};
  Bytes idat(64);
  uLongf n = idat.size();
  compress(idat.data(), &n, row, sizeof row);
  idat.resize(n);
  pngChunk(b, "IDAT", idat);
  pngChunk(b, "IEND", {});
  return b;
}

// TIFF entries (tag, type, value) of a directory at `ifd`, rationals given
// as their offset.
struct Entry {
  uint16_t tag, type;
  uint32_t value;
};
void tiffDirectory(Bytes& b, bool little, const std::vector<Entry>& entries) {
  auto u16 = [&](uint32_t v) { little ? le16(b, v) : be16(b, v); };
  auto u32 = [&](uint32_t v) { little ? le32(b, v) : be32(b, v); };
  u16(uint32_t(entries.size()));
  for (const Entry& e : entries) {
    u16(e.tag), u16(e.type), u32(1);
    if (e.type == 3) u16(e.value), u16(0);
    else u32(e.value);
  }
  u32(0);
}

// A TIFF of one grey pixel with the resolution rationals; unit 0 leaves the
// unit tag out.
Bytes tiff(uint32_t unit, uint32_t xn, uint32_t xd, uint32_t yn, uint32_t yd) {
  Bytes b = {'I', 'I', '*', 0};
  le32(b, 26);
  b.push_back(0x80), b.push_back(0);
  le32(b, xn), le32(b, xd), le32(b, yn), le32(b, yd);  // at 10 and 18
  std::vector<Entry> e = {{256, 3, 1}, {257, 3, 1}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1}, {273, 4, 8},
                          {277, 3, 1}, {278, 3, 1}, {279, 4, 1}, {282, 5, 10}, {283, 5, 18}};
  if (unit) e.push_back({296, 3, unit});
  tiffDirectory(b, true, e);
  return b;
}

// An EXIF block (big-endian) of the resolution; unit 0 leaves the unit out.
Bytes exif(uint32_t unit, uint32_t x, uint32_t y) {
  Bytes t = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, '*'};
  be32(t, 8);
  const uint32_t n = unit ? 3 : 2, rationals = 8 + 2 + 12 * n + 4;
  std::vector<Entry> e = {{282, 5, rationals}, {283, 5, rationals + 8}};
  if (unit) e.push_back({296, 3, unit});
  tiffDirectory(t, false, e);
  be32(t, x), be32(t, 1), be32(t, y), be32(t, 1);
  return t;
}

// A JPEG of 8 x 8 grey pixels from libjpeg-turbo, its JFIF density set, an
// EXIF block after it when given, the JFIF segment left out when asked.
Bytes jpeg(int units, uint16_t x, uint16_t y, const Bytes& exifBlock = {}, bool jfif = true) {
  tjhandle tj = tjInitCompress();
  std::vector<unsigned char> grey(64, 0x80);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const int r = tjCompress2(tj, grey.data(), 8, 8, 8, TJPF_GRAY, &out, &size, TJSAMP_GRAY, 90, 0);
  Bytes b(out, out + (r == 0 ? size : 0));
  tjFree(out);
  tjDestroy(tj);
  if (b.size() < 20 || b[2] != 0xFF || b[3] != 0xE0) return {};
  const size_t app0 = 4 + (size_t(b[4]) << 8 | b[5]);
  b[13] = uint8_t(units);
  b[14] = uint8_t(x >> 8), b[15] = uint8_t(x), b[16] = uint8_t(y >> 8), b[17] = uint8_t(y);
  Bytes o(b.begin(), b.begin() + 2);
  if (jfif) o.insert(o.end(), b.begin() + 2, b.begin() + ptrdiff_t(app0));
  if (!exifBlock.empty()) {
    o.push_back(0xFF), o.push_back(0xE1);
    be16(o, uint32_t(exifBlock.size() + 2));
    o.insert(o.end(), exifBlock.begin(), exifBlock.end());
  }
  o.insert(o.end(), b.begin() + ptrdiff_t(app0), b.end());
  return o;
}

// A BMP of one pixel with the resolutions in pixels per metre.
Bytes bmp(uint32_t x, uint32_t y) {
  Bytes b = {'B', 'M'};
  le32(b, 14 + 40 + 4), le32(b, 0), le32(b, 54);
  le32(b, 40), le32(b, 1), le32(b, 1), le16(b, 1), le16(b, 24), le32(b, 0), le32(b, 4), le32(b, x), le32(b, y);
  le32(b, 0), le32(b, 0);
  for (uint8_t v : {0x10, 0x20, 0x30, 0}) b.push_back(v);
  return b;
}

// ---- identify

bool haveIdentify() { return std::system("command -v identify >/dev/null 2>&1") == 0; }

struct Identified {
  bool ok = false;
  double x = 0, y = 0;  // dots per inch; 0 when the unit is undefined
};

Identified identify(const fs::path& file) {
  Identified out;
  const std::string command = "identify -format '%x %y %U' '" + file.string() + "' 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char units[64] = {};
  double x = 0, y = 0;
  const int n = std::fscanf(p, "%lf %lf %63s", &x, &y, units);
  pclose(p);
  if (n != 3) return out;
  const std::string u = units;
  out.ok = true;
  if (u == "PixelsPerInch") out.x = x, out.y = y;
  else if (u == "PixelsPerCentimeter") out.x = x * 2.54, out.y = y * 2.54;
  else if (u != "Undefined") out.ok = false;
  return out;
}

TEST(ImageResolution, EveryKindAndUnitAgreesWithIdentify) {
  if (!haveIdentify()) GTEST_SKIP() << "ImageMagick's identify is not installed";
  struct Case {
    const char* what;
    const char* extension;
    Bytes bytes;
  };
  const Case cases[] = {
      {"TIFF in inches", "tif", tiff(2, 300, 1, 150, 1)},
      {"TIFF in centimetres", "tif", tiff(3, 118, 1, 59, 1)},
      {"TIFF without a unit", "tif", tiff(1, 300, 1, 150, 1)},
      {"TIFF with the unit left out (inches)", "tif", tiff(0, 300, 1, 150, 1)},
      {"TIFF of fractions", "tif", tiff(2, 601, 2, 151, 3)},
      {"PNG in metres", "png", png(1, 3937, 2835)},
      {"PNG of an aspect only", "png", png(0, 3000, 2000)},
      {"PNG without pHYs", "png", png(-1, 0, 0)},
      {"JPEG JFIF in inches", "jpg", jpeg(1, 300, 150)},
      {"JPEG JFIF in centimetres", "jpg", jpeg(2, 118, 59)},
      {"JPEG JFIF of an aspect only", "jpg", jpeg(0, 3, 2)},
      {"JPEG JFIF of none", "jpg", jpeg(0, 1, 1)},
      {"JPEG EXIF in inches", "jpg", jpeg(0, 1, 1, exif(2, 300, 150))},
      {"JPEG EXIF in centimetres", "jpg", jpeg(0, 1, 1, exif(3, 118, 59))},
      {"JPEG EXIF without a unit", "jpg", jpeg(0, 1, 1, exif(1, 300, 150))},
      {"JPEG of EXIF alone", "jpg", jpeg(0, 1, 1, exif(2, 300, 150), false)},
      {"JPEG JFIF and EXIF agreeing", "jpg", jpeg(1, 300, 150, exif(2, 300, 150))},
      {"BMP", "bmp", bmp(3937, 2835)},
  };
  const fs::path dir = fs::path(::testing::TempDir()) / "resolution-edges";
  fs::create_directories(dir);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty());
    const fs::path file = dir / ("case" + std::to_string(n++) + "." + c.extension);
    imagefilter_test::writeBytes(file, c.bytes);
    const Identified want = identify(file);
    ASSERT_TRUE(want.ok) << "identify could not read " << file;
    const imagefilter::ImageFacts f = imagefilter::readImageFacts(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(f.width, 0u + (c.extension == std::string("jpg") ? 8 : 1));
    // identify reads TIFF rationals as libtiff's floats.
    EXPECT_NEAR(f.xDpi, want.x, 1e-4);
    EXPECT_NEAR(f.yDpi, want.y, 1e-4);
  }
  fs::remove_all(dir);
}

// Where identify and the file's format part: an EXIF block without a unit
// tag is in inches (the EXIF default, which identify leaves undefined), and
// a BMP whose resolution fields are 0 has none (identify shows its own 72).
TEST(ImageResolution, DefaultsTheFormatsGiveWhereIdentifyGuesses) {
  const Bytes noUnit = jpeg(0, 1, 1, exif(0, 300, 150));
  imagefilter::ImageFacts f = imagefilter::readImageFacts(noUnit.data(), noUnit.size());
  EXPECT_DOUBLE_EQ(f.xDpi, 300);
  EXPECT_DOUBLE_EQ(f.yDpi, 150);
  const Bytes zero = bmp(0, 0);
  f = imagefilter::readImageFacts(zero.data(), zero.size());
  EXPECT_EQ(f.xDpi, 0);
  EXPECT_EQ(f.yDpi, 0);
}

}  // namespace

namespace {

using imagefilter::ImageFacts;
using imagefilter::readImageFacts;

ImageFacts factsOf(const Bytes& b) { return readImageFacts(b.data(), b.size()); }

// Every bound the header readers put on lengths, offsets and counts, from
// both sides: the last value that is read and the first that is not.
TEST(ImageHeaderBounds, LengthsOffsetsAndCountsAtTheirEdges) {
  struct Case {
    std::string what;
    Bytes bytes;
    double xDpi;       // the resolution read, 0 for none
    uint32_t width;    // the width read
  };
  std::vector<Case> cases;
  // TIFF: the directory's offset leaves room for its count; entries beyond
  // the data are not there; a rational lies wholly inside the data.
  {
    const Bytes t = tiff(2, 300, 1, 150, 1);
    const size_t ifd = 26;
    Bytes at = t;
    at.resize(ifd + 2);  // the count alone: no entries
    cases.push_back({"TIFF directory of a count alone", at, 0, 0});
    Bytes past = t;
    past[4] = uint8_t(t.size() - 1);  // the directory one byte before the end
    cases.push_back({"TIFF directory one byte before the end", past, 0, 0});
    // The entries up to the width (the first) whole, the second cut.
    Bytes first = t;
    first.resize(ifd + 2 + 12 + 11);
    cases.push_back({"TIFF of its first entry whole", first, 0, 1});
    Bytes none = t;
    none.resize(ifd + 2 + 11);
    cases.push_back({"TIFF of its first entry cut", none, 0, 0});
    // The x rational at 10: moved to the last 8 bytes, and one past.
    Bytes last = t;
    for (int i = 0; i < 8; ++i) last.push_back(i == 0 ? 44 : i == 4 ? 1 : 0);  // 300 = 0x12C: 44 + 256
    last[last.size() - 7] = 1;
    const uint32_t lastAt = uint32_t(last.size() - 8);
    const size_t xEntry = ifd + 2 + 12 * 9 + 8;
    for (int i = 0; i < 4; ++i) last[xEntry + size_t(i)] = uint8_t(lastAt >> (8 * i));
    cases.push_back({"TIFF rational in the last 8 bytes", last, 300, 1});
    Bytes beyond = last;
    for (int i = 0; i < 4; ++i) beyond[xEntry + size_t(i)] = uint8_t((lastAt + 1) >> (8 * i));
    cases.push_back({"TIFF rational one byte past the end", beyond, 0, 1});
    Bytes zero = tiff(2, 300, 0, 150, 1);
    cases.push_back({"TIFF rational of denominator 0", zero, 0, 1});
    cases.push_back({"TIFF unit 3", tiff(3, 100, 1, 100, 1), 254, 1});
    cases.push_back({"TIFF unit 4", tiff(4, 100, 1, 100, 1), 0, 1});
    cases.push_back({"TIFF of 7 bytes", Bytes(t.begin(), t.begin() + 7), 0, 0});
  }
  // JPEG: a segment may end at the end of the data; JFIF needs its 14 bytes.
  {
    const Bytes j = jpeg(1, 300, 150);
    Bytes head(j.begin(), j.begin() + 20);  // SOI and APP0: the segment ends the data
    cases.push_back({"JPEG APP0 ending the data", head, 300, 0});
    Bytes cut(j.begin(), j.begin() + 19);
    cases.push_back({"JPEG APP0 one byte past the data", cut, 0, 0});
    Bytes short12 = head;
    short12[5] = 14;  // 12 bytes after the length (which counts itself)
    short12.pop_back();
    short12.pop_back();
    cases.push_back({"JPEG JFIF of 12 bytes", short12, 300, 0});
    Bytes short11 = head;
    short11[5] = 13;
    short11.resize(17);
    cases.push_back({"JPEG JFIF of 11 bytes", short11, 0, 0});
    Bytes length1 = head;
    length1[4] = 0, length1[5] = 1;
    cases.push_back({"JPEG segment length 1", length1, 0, 0});
  }
  // JPEG EXIF: the block's segment length bounds its TIFF data, whose one
  // entry's rational is its last 8 bytes; SOF needs 6 bytes, and only the
  // frame markers among C0 to CF (not C4, C8 and CC) are frames.
  {
    Bytes t = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, '*'};
    be32(t, 8);
    tiffDirectory(t, false, {{282, 5, 8 + 2 + 12 + 4}});
    be32(t, 300), be32(t, 1);
    const Bytes whole = jpeg(0, 1, 1, t, false);
    cases.push_back({"JPEG EXIF holding its rational", whole, 300, 8});
    Bytes shorter = whole;
    shorter[5] = uint8_t(shorter[5] - 1);  // the segment ends a byte before the rational does
    cases.push_back({"JPEG EXIF a byte short of its rational", shorter, 0, 0});
    auto frame = [](uint8_t marker, size_t n) {
      Bytes b = {0xFF, 0xD8, 0xFF, marker};
      be16(b, uint32_t(n + 2));
      for (uint8_t v : {8, 0, 5, 0, 7, 1}) b.push_back(v);
      b.resize(4 + 2 + n);
      return b;
    };
    cases.push_back({"JPEG SOF of 6 bytes", frame(0xC0, 6), 0, 7});
    cases.push_back({"JPEG SOF of 5 bytes", frame(0xC0, 5), 0, 0});
    for (const auto& [marker, frameMarker] : {std::pair{0xBF, false}, std::pair{0xC0, true}, std::pair{0xC3, true},
                                              std::pair{0xC4, false}, std::pair{0xC5, true}, std::pair{0xC8, false},
                                              std::pair{0xCB, true}, std::pair{0xCC, false}, std::pair{0xCF, true}}) {
      char name[24];
      std::snprintf(name, sizeof name, "JPEG marker %02X", marker);
      cases.push_back({name, frame(uint8_t(marker), 6), 0, frameMarker ? 7u : 0u});
    }
  }
  // PNG: a chunk may end at the end of the data; pHYs needs 9 bytes.
  {
    Bytes p = png(1, 3937, 3937);
    const size_t phys = 8 + 25;  // signature, IHDR
    Bytes upToPhys(p.begin(), p.begin() + ptrdiff_t(phys + 21));
    cases.push_back({"PNG pHYs ending the data", upToPhys, 3937 * 0.0254, 1});
    Bytes cutPhys(upToPhys.begin(), upToPhys.end() - 1);
    cases.push_back({"PNG pHYs one byte past the data", cutPhys, 0, 1});
    Bytes eight = upToPhys;
    eight[phys + 3] = 8;  // a pHYs of 8 bytes: no unit
    eight.erase(eight.begin() + ptrdiff_t(phys + 16));
    cases.push_back({"PNG pHYs of 8 bytes", eight, 0, 1});
    Bytes ihdr12(p.begin(), p.begin() + 8 + 24);
    ihdr12[8 + 3] = 12;
    cases.push_back({"PNG IHDR of 12 bytes", ihdr12, 0, 0});
  }
  // BMP: 26 bytes hold a 12-byte header, 54 a 40-byte one; resolutions
  // below a million pixels per metre are taken.
  {
    Bytes core = {'B', 'M'};
    core.resize(14, 0);
    le32(core, 12), le16(core, 5), le16(core, 1), le16(core, 1), le16(core, 24);
    cases.push_back({"BMP core header of 26 bytes", core, 0, 5});
    cases.push_back({"BMP core header of 25 bytes", Bytes(core.begin(), core.end() - 1), 0, 0});
    const Bytes b = bmp(999999, 999999);
    cases.push_back({"BMP of 999999 pixels per metre", b, 999999 * 0.0254, 1});
    cases.push_back({"BMP of 1000000 pixels per metre", bmp(1000000, 1000000), 0, 1});
    cases.push_back({"BMP info header of 54 bytes", Bytes(b.begin(), b.begin() + 54), 999999 * 0.0254, 1});
    cases.push_back({"BMP info header of 53 bytes", Bytes(b.begin(), b.begin() + 53), 0, 0});
    Bytes h39 = b;
    h39[14] = 39;
    cases.push_back({"BMP header size 39", h39, 0, 0});
  }
  // GIF: 13 bytes hold the screen.
  {
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 7, 0, 5, 0, 0, 0, 0};
    cases.push_back({"GIF screen of 13 bytes", gif, 0, 7});
    cases.push_back({"GIF screen of 12 bytes", Bytes(gif.begin(), gif.end() - 1), 0, 0});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ImageFacts f = factsOf(c.bytes);
    EXPECT_NEAR(f.xDpi, c.xDpi, 1e-9);
    EXPECT_EQ(f.width, c.width);
  }
}

}  // namespace

namespace {

// The format index of every call that takes one: the first and the last
// format are known, one below and one past them are refused.
TEST(ImageFormatIndex, FirstAndLastFormatsAndOnePastEither) {
  imagefilter::CImageFilter* filter = imagefilter::CImageFilter::create();
  const LONG count = LONG(imagefilter::kImageFormatCount);
  LONG reported = 0;
  ASSERT_EQ(filter->GetFormatCount(&reported), S_OK);
  EXPECT_EQ(reported, count);
  using Index = std::pair<LONG, bool>;  // an index and whether it is known
  for (const auto& [index, known] : {Index{-1, false}, Index{0, true}, Index{count - 1, true}, Index{count, false}}) {
    SCOPED_TRACE(index);
    const HRESULT want = known ? S_OK : E_INVALIDARG;
    BSTR text = nullptr;
    EXPECT_EQ(filter->GetFormatName(index, 0, &text), want);
    SysFreeString(text);
    text = nullptr;
    EXPECT_EQ(filter->GetFormatExtension(index, &text), want);
    SysFreeString(text);
    text = nullptr;
    EXPECT_EQ(filter->GetFormatTypeCode(index, &text), want);
    SysFreeString(text);
    text = nullptr;
    EXPECT_EQ(filter->GetFormatCreatorCode(index, &text), want);
    SysFreeString(text);
    // A known format goes on to ask for its asset.
    EXPECT_EQ(filter->FillFilterRecord(nullptr, index, nullptr), known ? E_POINTER : E_INVALIDARG);
  }
  filter->Release();
}

}  // namespace
