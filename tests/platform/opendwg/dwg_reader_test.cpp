// The DWG reader on damaged and foreign input: versions it refuses, CRCs and
// section locators at their bounds, the fuzzing crashers of the corpus, and
// every drawing cut short and with bytes changed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/opendwg/dwg/dwg_bits.h"
#include "platform/opendwg/dwg/dwg_reader.h"
#include "platform/opendwg/kit.h"
#include "tests/support/corpus.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = quorvel::test::corpusDir() / "dwg";

std::vector<uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The R13 to 2000 drawings of the corpus.
std::vector<fs::path> drawings() {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(kCorpus / "libredwg-test-data", ec)) {
    if (e.path().extension() != ".dwg") continue;
    const std::vector<uint8_t> head = readBytes(e.path());
    const std::string version(head.begin(), head.begin() + 6);
    if (version >= "AC1012" && version <= "AC1032") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class DwgReader : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(kitStart("Adinit.dat")); }
  void TearDown() override { kitEnd(); }
  // Loads from memory; true when a drawing came back. Every record of it is read.
  bool load(const std::vector<uint8_t>& bytes) {
    KitDrawing* d = kitLoadDrawingFromMemory(bytes.data(), bytes.size());
    if (!d) return false;
    kitRewindTable(d, kitBlockTable);
    while (const KitBlockHeader* b = kitNextBlockHeader(d)) {
      KitEntityList list = kitStartEntityList(b);
      while (const KitEntityHeader* h = kitNextEntity(&list)) kitFreeEntityData(kitReadEntityData(d, h));
    }
    kitCloseDrawing(d);
    return true;
  }
};

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Writes a section locator's size and mends the file header's CRC.
void setLocatorSize(std::vector<uint8_t>& b, int record, uint32_t size) {
  const uint32_t records = le32(b, 0x15);
  for (uint32_t i = 0; i < records; ++i) {
    uint8_t* r = b.data() + 0x19 + i * 9;
    if (r[0] == record) std::memcpy(r + 5, &size, 4);
  }
  static constexpr uint16_t kMask[] = {0, 0, 0, 0xA598, 0x8101, 0x3CC4, 0x8461};
  const size_t end = 0x19 + size_t{records} * 9;
  const uint16_t crc = dwgCrc(0, b.data(), end) ^ kMask[records];
  b[end] = static_cast<uint8_t>(crc), b[end + 1] = static_cast<uint8_t>(crc >> 8);
}

uint32_t locatorOffset(const std::vector<uint8_t>& b, int record) {
  for (uint32_t i = 0; i < le32(b, 0x15); ++i)
    if (b[0x19 + i * 9] == record) return le32(b, 0x19 + i * 9 + 1);
  return 0;
}

TEST_F(DwgReader, VersionsWithoutPublicDescriptionAreRefused) {
  for (const char* version : {"AC1002", "AC1003", "AC1004", "AC1006", "AC1009", "AC1500", "ac1009", "AC1033", "AC1499"}) {
    SCOPED_TRACE(version);
    std::vector<uint8_t> bytes(version, version + 6);
    bytes.resize(4096);
    EXPECT_FALSE(load(bytes));
    EXPECT_EQ(kitLastError(), kitErrDwg);
    std::string upper(version);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(std::string(kitLastErrorText()), "DWG version " + upper + " is not supported; save the drawing as DXF");
  }
}

TEST_F(DwgReader, CrcMismatchesNameTheirSection) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::vector<uint8_t> good = readBytes(kCorpus / "libredwg-test-data" / "sample_2000.dwg");
  ASSERT_TRUE(load(good));
  struct Case {
    const char* name;
    size_t at;
    const char* text;
  } cases[] = {
      {"locator", 0x1A, "Bad data found in the file header"},
      {"classes", locatorOffset(good, 1) + 24, "Bad data found in the classes"},
      {"object map", locatorOffset(good, 2) + 4, "Bad data found in the object map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = good;
    bytes[c.at] ^= 0x10;
    EXPECT_FALSE(load(bytes));
    EXPECT_EQ(kitLastError(), kitErrBadData);
    EXPECT_STREQ(kitLastErrorText(), c.text);
  }
  // Damaged header variables: the drawing loads with its defaults and the error.
  {
    std::vector<uint8_t> bytes = good;
    bytes[locatorOffset(good, 0) + 24] ^= 0x10;
    KitDrawing* d = kitLoadDrawingFromMemory(bytes.data(), bytes.size());
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(kitLastErrorText(), "Bad data found in the header variables");
    EXPECT_EQ(kitLtScale(d), 1.0);
    kitCloseDrawing(d);
  }
  // A damaged object is skipped with a line; the rest of the drawing loads.
  std::vector<uint8_t> bytes = good;
  bytes[locatorOffset(good, 2) - 200] ^= 0x01;  // within the last objects
  KitDrawing* d = kitLoadDrawingFromMemory(bytes.data(), bytes.size());
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(kitLoadMessages(d).size(), 1u);
  EXPECT_NE(kitLoadMessages(d)[0].find("its CRC does not match"), std::string::npos);
  kitCloseDrawing(d);
}

// A section's locator must hold the section as its own size word gives it:
// the header variables and the classes up to their CRC, the object map up
// to the CRC of its last page. The locator's size at that end reads; a byte
// short of it names the section, but for the header variables, without
// which the drawing opens on defaults and a note.
TEST_F(DwgReader, SectionsFillTheirLocatorsUpToTheirCrc) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::vector<uint8_t> good = readBytes(kCorpus / "libredwg-test-data" / "sample_2000.dwg");
  ASSERT_FALSE(good.empty());
  // Sentinel, size word, data and CRC of the sections with a size word.
  auto sized = [&](int record) { return 16 + 4 + le32(good, locatorOffset(good, record) + 16) + 2; };
  // The object map's pages: a big-endian size (counting itself), the data and a CRC.
  const uint32_t map = locatorOffset(good, 2);
  uint32_t pages = 0;
  for (;;) {
    const uint32_t size = uint32_t(good[map + pages]) << 8 | good[map + pages + 1];
    if (size <= 2) break;
    pages += size + 2;
  }
  const char* const damaged = "The header variables are damaged; defaults are used";
  struct Case {
    int record;
    uint32_t end;
    const char* error;  // or the note of a drawing that opens
  };
  const Case cases[] = {
      {0, sized(0), damaged},
      {1, sized(1), "Bad data found in the classes"},
      {2, pages, "Bad data found in the object map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    for (const uint32_t size : {c.end, c.end - 1}) {
      std::vector<uint8_t> b = good;
      setLocatorSize(b, c.record, size);
      KitDrawing* d = kitLoadDrawingFromMemory(b.data(), b.size());
      if (c.error == damaged) {
        ASSERT_NE(d, nullptr) << kitLastErrorText();
        const std::vector<std::string>& notes = kitLoadMessages(d);
        EXPECT_EQ(std::find(notes.begin(), notes.end(), damaged) != notes.end(), size != c.end);
      } else {
        EXPECT_EQ(d != nullptr, size == c.end) << kitLastErrorText();
        if (!d) {
          EXPECT_STREQ(kitLastErrorText(), c.error);
        }
      }
      if (d) kitCloseDrawing(d);
    }
  }
}

// The file header's record count: the drawing's six locators padded with
// records the reader passes over (numbered 3) up to 16 still load, 17 are
// refused; the CRC (masked for six records, not past them) and the closing
// sentinel are written after the last record, over the sixth locator's
// bytes, which the reader does not read. The file must hold the CRC and the
// sentinel: cut right after them it fails on its sections, a byte shorter on
// its file header.
TEST_F(DwgReader, FileHeaderRecordCountAndEndAtTheirEdges) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::vector<uint8_t> good = readBytes(kCorpus / "libredwg-test-data" / "sample_2000.dwg");
  ASSERT_FALSE(good.empty());
  const uint32_t records = le32(good, 0x15);
  ASSERT_EQ(records, 6u);
  std::vector<uint8_t> sentinel(good.begin() + 0x19 + 6 * 9 + 2, good.begin() + 0x19 + 6 * 9 + 18);
  ASSERT_LE(0x19 + 17 * 9 + 18, int(locatorOffset(good, 5) + le32(good, 0x19 + 5 * 9 + 5)))
      << "the records and the sentinel lie over the sixth locator's bytes";
  auto withRecords = [&](uint32_t n) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + 0x15, &n, 4);
    for (uint32_t i = records; i < n; ++i) {
      uint8_t* r = b.data() + 0x19 + i * 9;
      std::memset(r, 0, 9);
      r[0] = 3;
    }
    const size_t end = 0x19 + size_t{n} * 9;
    static constexpr uint16_t kMask[] = {0, 0, 0, 0xA598, 0x8101, 0x3CC4, 0x8461};
    const uint16_t crc = dwgCrc(0, b.data(), end) ^ (n < std::size(kMask) ? kMask[n] : 0);
    b[end] = static_cast<uint8_t>(crc), b[end + 1] = static_cast<uint8_t>(crc >> 8);
    std::copy(sentinel.begin(), sentinel.end(), b.begin() + std::ptrdiff_t(end) + 2);
    return b;
  };
  const std::vector<uint8_t> six = withRecords(6);
  ASSERT_TRUE(load(six)) << kitLastErrorText();
  const size_t headerEnd = 0x19 + 6 * 9 + 18;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;  // nullptr when the drawing loads
  };
  const Case cases[] = {
      {"16 records", withRecords(16), nullptr},
      {"17 records", withRecords(17), "Bad data found in the file header"},
      {"cut after the sentinel", std::vector<uint8_t>(six.begin(), six.begin() + headerEnd),
       "Bad data found in the header variables"},
      {"cut a byte into the sentinel", std::vector<uint8_t>(six.begin(), six.begin() + headerEnd - 1),
       "Bad data found in the file header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load(c.bytes), c.error == nullptr) << kitLastErrorText();
    if (c.error) {
      EXPECT_STREQ(kitLastErrorText(), c.error);
    }
  }
}

TEST_F(DwgReader, ASectionMayEndAtTheEndOfTheFileButNotPastIt) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  std::vector<uint8_t> bytes = readBytes(kCorpus / "libredwg-test-data" / "sample_2000.dwg");
  const uint32_t offset = locatorOffset(bytes, 2);
  setLocatorSize(bytes, 2, static_cast<uint32_t>(bytes.size() - offset));
  EXPECT_TRUE(load(bytes)) << kitLastErrorText();
  setLocatorSize(bytes, 2, static_cast<uint32_t>(bytes.size() - offset + 1));
  EXPECT_FALSE(load(bytes));
  EXPECT_STREQ(kitLastErrorText(), "Bad data found in the object map");
}

TEST_F(DwgReader, FuzzingCrashersEndWithKitErrors) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  int files = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(kCorpus / "libredwg-fuzz", ec)) {
    SCOPED_TRACE(e.path().string());
    EXPECT_FALSE(load(readBytes(e.path())));
    EXPECT_NE(kitLastError(), kitErrNone);
    ++files;
  }
  EXPECT_GT(files, 0);
}

// Every drawing cut at 50 offsets, and with one byte changed at 50 places:
// each load ends, with a drawing or a kit error, never a crash (the
// sanitizers watch over it).
TEST_F(DwgReader, CutAndChangedDrawingsEndWithKitErrors) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::vector<fs::path> files = drawings();
  ASSERT_GE(files.size(), 10u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const std::vector<uint8_t> good = readBytes(file);
    ASSERT_TRUE(load(good)) << kitLastErrorText();
    for (int k = 0; k < 50; ++k) {
      const size_t at = good.size() * k / 50;
      std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(at));
      if (!load(cut)) {
        EXPECT_NE(kitLastError(), kitErrNone);
      }
      std::vector<uint8_t> changed = good;
      changed[(at * 7919 + 13) % good.size()] ^= static_cast<uint8_t>(0x5A + k);
      if (!load(changed)) {
        EXPECT_NE(kitLastError(), kitErrNone);
      }
    }
  }
}

}  // namespace

// The bit codes at their edges.
TEST(DwgBitsTest, CodesAndTheirBounds) {
  // BS 01 + RC 0x7F, BD 01 (1.0), BD 10 (0.0), BL 10 (0): 2+8+2+2+2 bits.
  const uint8_t bytes[] = {0b01011111, 0b11011010, 0b00000000};
  DwgBits bits(bytes, sizeof bytes);
  EXPECT_EQ(bits.bs(), 0x7F);
  EXPECT_EQ(bits.bd(), 1.0);
  EXPECT_EQ(bits.bd(), 0.0);
  EXPECT_EQ(bits.bl(), 0);
  EXPECT_FALSE(bits.failed());
  EXPECT_EQ(bits.bitsLeft(), 8u);
  bits.rc();  // the last byte
  EXPECT_FALSE(bits.failed());
  bits.b();   // one bit past the end
  EXPECT_TRUE(bits.failed());

  // A count of items of at least 8 bits: as many as the bits left allow, and one more.
  const uint8_t room[4] = {};
  DwgBits counts(room, sizeof room);
  EXPECT_EQ(counts.count(4, 8), 4u);
  EXPECT_FALSE(counts.failed());
  EXPECT_EQ(counts.count(5, 8), 0u);
  EXPECT_TRUE(counts.failed());

  // A text longer than the bits left fails; one that fits does not.
  const uint8_t text[] = {0b01000000, 0b10010110, 0b00010110, 0b00000000};  // BS 01 RC 2, "X", "X"
  DwgBits fits(text, 4);
  EXPECT_EQ(fits.t().size(), 2u);
  EXPECT_FALSE(fits.failed());
  DwgBits shorter(text, 3);
  EXPECT_TRUE(shorter.t().empty());
  EXPECT_TRUE(shorter.failed());

  // Handles: counter bytes, big-endian; relative codes against the object's own handle.
  const uint8_t handle[] = {0x52, 0x01, 0x2C, 0x61, 0x05};
  DwgBits h(handle, sizeof handle);
  const DwgHandleRef absolute = h.h();
  EXPECT_EQ(absolute.code, 5);
  EXPECT_EQ(absolute.value, 0x12Cu);
  EXPECT_EQ(h.h().absolute(0x100), 0x101u);  // code 6: the next handle
  EXPECT_EQ(dwgCrc(0xC0C1, nullptr, 0), 0xC0C1);
}

namespace {

// Writes bits most significant first, as the streams hold them.
struct BitWriter {
  std::vector<uint8_t> bytes;
  size_t bit = 0;
  void put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i, ++bit) {
      if (bit / 8 >= bytes.size()) bytes.push_back(0);
      if ((value >> i) & 1) bytes[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
  }
  void rs(uint16_t v) { put(v & 0xFF, 8), put(v >> 8, 8); }
};

}  // namespace

// The codes of 2004 and later: object types, long byte counts, UTF-16 texts.
TEST(DwgBitsTest, CodesFrom2004On) {
  BitWriter w;
  w.put(0, 2), w.put(0x4D, 8);   // OT: a byte
  w.put(1, 2), w.put(0x0F, 8);   // OT: a byte above 0x1F0
  w.put(2, 2), w.rs(0x1234);     // OT: a short
  w.put(2, 3), w.put(0x34, 8), w.put(0x12, 8);  // BLL: 2 bytes
  // TU: BS 01 + RC 3, "é", then a surrogate pair (U+1F600), as UTF-16.
  w.put(1, 2), w.put(3, 8), w.rs(0xE9), w.rs(0xD83D), w.rs(0xDE00);
  DwgBits bits(w.bytes.data(), w.bytes.size());
  EXPECT_EQ(bits.ot(), 0x4D);
  EXPECT_EQ(bits.ot(), 0x1FF);
  EXPECT_EQ(bits.ot(), 0x1234);
  EXPECT_EQ(bits.bll(), 0x1234u);
  EXPECT_EQ(bits.tu(), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_FALSE(bits.failed());
  // A text longer than its stream fails it; an empty stream gives "".
  BitWriter longer;
  longer.put(1, 2), longer.put(4, 8), longer.rs('a');
  DwgBits cut(longer.bytes.data(), longer.bytes.size());
  EXPECT_EQ(cut.tu(), "");
  EXPECT_TRUE(cut.failed());
  DwgBits none(nullptr, 0);
  EXPECT_EQ(none.tu(), "");
  EXPECT_FALSE(none.failed());
  // A high surrogate without its low half is U+FFFD, and the unit after it is
  // read as its own character; so is a lone low half.
  BitWriter lone;
  lone.put(1, 2), lone.put(3, 8), lone.rs(0xD83D), lone.rs('A'), lone.rs(0xDE00);
  DwgBits loneBits(lone.bytes.data(), lone.bytes.size());
  EXPECT_EQ(loneBits.tu(), "\xEF\xBF\xBD" "A" "\xEF\xBF\xBD");
  EXPECT_FALSE(loneBits.failed());
}

// A string stream ends at the bit before the handles: its flag there, its
// size in the 16 bits before (with a high word before those when the size
// has its top bit set), its texts before the size.
TEST(DwgBitsTest, StringStreamsAtTheirBounds) {
  // `dataBits` bits of texts, the size (one word, or with a high word before
  // it), the flag.
  auto stream = [](size_t dataBits, uint32_t size, bool flag, bool high) {
    BitWriter w;
    w.put(0, static_cast<int>(dataBits));
    if (high) w.rs(static_cast<uint16_t>(size >> 15)), w.rs(static_cast<uint16_t>((size & 0x7FFF) | 0x8000));
    else w.rs(static_cast<uint16_t>(size));
    w.put(flag ? 1 : 0, 1);
    return w;
  };
  const struct {
    size_t dataBits;
    uint32_t size;
    bool flag, high, ok;
  } cases[] = {
      {15, 15, true, false, true},    // the texts begin at the first bit
      {15, 16, true, false, false},   // one bit more than there is
      {15, 16, false, false, true},   // no flag: no stream, whatever the bits say
      {5, 5, true, true, true},       // the high form
      {5, 6, true, true, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.size) + (k.high ? " high" : ""));
    BitWriter w = stream(k.dataBits, k.size, k.flag, k.high);
    DwgBits data(w.bytes.data(), w.bytes.size());
    DwgBits strings(nullptr, 0);
    ASSERT_EQ(dwgStringStream(data, w.bit, strings), k.ok);
    if (!k.ok) continue;
    EXPECT_EQ(strings.end(), k.flag ? k.dataBits : 0u);
    EXPECT_EQ(strings.position(), 0u);
  }
}

namespace {

// The bit codes as the format describes them, for writing entity fields.
struct FieldWriter : BitWriter {
  void b(bool v) { put(v ? 1 : 0, 1); }
  void bs(int v) {
    if (v == 0) put(2, 2);
    else if (v > 0 && v < 256) put(1, 2), put(uint32_t(v), 8);
    else put(0, 2), rs(uint16_t(v));
  }
  void bl(int32_t v) {
    if (v == 0) put(2, 2);
    else if (v > 0 && v < 256) put(1, 2), put(uint32_t(v), 8);
    else put(0, 2), rs(uint16_t(uint32_t(v) & 0xFFFF)), rs(uint16_t(uint32_t(v) >> 16));
  }
  void bd(double v) {
    if (v == 0) return put(2, 2);
    if (v == 1) return put(1, 2);
    put(0, 2);
    uint64_t raw;
    std::memcpy(&raw, &v, 8);
    for (int i = 0; i < 8; ++i) put(uint32_t(raw >> (8 * i)) & 0xFF, 8);
  }
  void bd3(const KitPoint& p) { bd(p.x), bd(p.y), bd(p.z); }
};

// A LEADER's fields as the format describes them for `version`; `end` is
// the bit where the fields the kit reads end (the unknown short and bits
// of 2000 on follow).
FieldWriter leaderFields(int version, const std::vector<KitPoint>& vertices, size_t* end) {
  FieldWriter w;
  w.b(false);
  w.bs(3);  // annotation type: none
  w.bs(1);  // path type: spline
  w.bl(int32_t(vertices.size()));
  for (const KitPoint& p : vertices) w.bd3(p);
  w.bd3(vertices.front());  // the plane's origin
  w.bd3({0, 0, -1});        // extrusion
  w.bd3({1, 0, 0});         // x direction
  if (version >= 1014) w.bd3({0.5, 0, 0});  // offset to the block's insertion point
  if (version >= 1014 && version < 1024) w.bd3({0, -0.09, 0});  // end point projection, R14 to 2007
  if (version < 1015) w.bd(0.09);  // text gap, R13 and R14
  w.bd(0.18), w.bd(0.83);          // the annotation's box
  w.b(false);  // hook line on the x direction
  w.b(true);   // arrowhead
  *end = w.bit;
  if (version >= 1015) w.bs(0), w.b(false), w.b(false);
  return w;
}

// A SPLINE's fields for `version`, by control points or by fit points,
// then a mark.
FieldWriter splineFields(int version, bool fit, size_t fitCount) {
  FieldWriter w;
  w.bl(fit ? 2 : 1);  // scenario
  if (version >= 1027) w.bl(fit ? 1 : 0), w.bl(fit ? 0 : 15);  // flags, knot parameter
  w.bl(3);            // degree
  if (fit) {
    w.bd(0.001);
    w.bd3({1, 0, 0}), w.bd3({0, 1, 0});
    w.bl(int32_t(fitCount));
    for (size_t i = 0; i < fitCount; ++i) w.bd3({double(i), double(i % 7) * 0.5, 0});
  } else {
    w.b(true), w.b(false), w.b(false);  // rational, not closed, not periodic
    w.bd(1e-10), w.bd(1e-10);
    w.bl(8), w.bl(4);
    w.b(true);  // weighted
    for (double k : {0.0, 0.0, 0.0, 0.0, 2.5, 2.5, 2.5, 2.5}) w.bd(k);
    for (int i = 0; i < 4; ++i) w.bd3({double(i) * 2, double(i % 2) * 3, 0}), w.bd(i == 1 ? 0.5 : 1.0);
  }
  w.bs(0x1234);
  return w;
}

}  // namespace

// The LEADER and SPLINE fields of 2010, 2013 and 2018 (and of R14 to 2007
// beside them) read as the format lays them out: a spline leader's
// vertices, extrusion and arrowhead, ending where the format's fields do
// (from 2010 on without the end point's projection); the 2010 layout read
// as 2007's does not. Splines by control points and
// by 300 fit points (a count past a byte) end at the mark after them.
TEST(DwgFieldLayouts, LeadersAndSplinesOfEveryVersion) {
  const std::vector<KitPoint> vertices = {{1, 2, 0}, {3, 4, 0}, {5, 6.5, 0}};
  for (int version : {1014, 1015, 1018, 1021, 1024, 1027, 1032}) {
    SCOPED_TRACE(version);
    size_t end = 0;
    const FieldWriter w = leaderFields(version, vertices, &end);
    DwgBits bits(w.bytes.data(), w.bytes.size());
    bits.r2000 = version >= 1015;
    KitLeaderData leader;
    KitPoint extrusion;
    dwgReadLeaderFields(bits, version, leader, extrusion);
    EXPECT_FALSE(bits.failed());
    EXPECT_EQ(bits.position(), end);
    EXPECT_EQ(leader.pathType, 1);
    ASSERT_EQ(leader.vertices.size(), vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) EXPECT_TRUE(leader.vertices[i] == vertices[i]) << i;
    EXPECT_TRUE(extrusion == (KitPoint{0, 0, -1}));
    EXPECT_EQ(leader.arrowhead, 1);
    if (version >= 1024) {
      DwgBits earlier(w.bytes.data(), w.bytes.size());
      earlier.r2000 = true;
      KitLeaderData misread;
      dwgReadLeaderFields(earlier, 1021, misread, extrusion);
      EXPECT_NE(earlier.position(), end);
    }
    for (const auto& [fit, count] : {std::pair{false, size_t{0}}, std::pair{true, size_t{300}}}) {
      SCOPED_TRACE(fit ? "fit points" : "control points");
      const FieldWriter s = splineFields(version, fit, count);
      DwgBits spline(s.bytes.data(), s.bytes.size());
      spline.r2000 = true;
      KitSplineData v;
      dwgReadSplineFields(spline, version, v);
      EXPECT_EQ(spline.bs(), 0x1234);
      EXPECT_FALSE(spline.failed());
      EXPECT_EQ(v.degree, 3);
      if (fit) {
        ASSERT_EQ(v.fitPoints.size(), 300u);
        EXPECT_TRUE(v.fitPoints[299] == (KitPoint{299, 2.5, 0}));  // 299 % 7 = 5
        EXPECT_TRUE(v.endTangent == (KitPoint{0, 1, 0}));
      } else {
        EXPECT_EQ(v.flags, 4);  // rational
        EXPECT_EQ(v.knots, (std::vector<double>{0, 0, 0, 0, 2.5, 2.5, 2.5, 2.5}));
        ASSERT_EQ(v.controlPoints.size(), 4u);
        EXPECT_TRUE(v.controlPoints[3] == (KitPoint{6, 3, 0}));
        EXPECT_EQ(v.weights, (std::vector<double>{1, 0.5, 1, 1}));
      }
    }
  }
}
