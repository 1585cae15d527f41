// The buffered data readers: opening bounds, refills from a stream, seeks in
// memory up to the size, typed reads in both byte orders; the ICC description
// reader's tag kinds and bounds; and the description of every installed
// profile against LittleCMS's own reading of it.

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "application/data/data_loading.h"
#include "application/data/profile_description.h"
#include "platform/icm/icm.h"
#include "platform/orvik/components_factory.h"
#include "platform/orvik/orvik_com.h"

namespace {

// A memory stream holding `bytes`.
CInterfacePtr<IDataStream> streamOf(const std::vector<uint8_t>& bytes) {
  CInterfacePtr<IDataStream> s;
  s.attach(dstNewMemoryStream());
  ULONGLONG done = 0;
  // An empty vector's data() may be null, so the write is skipped and the stream stays empty.
  if (!bytes.empty()) s->write(bytes.data(), bytes.size(), &done);
  // Writing leaves the position behind the last byte; without the rewind a reader would start at
  // the end.
  s->setPos(0);
  return s;
}

// Multiplying by 7 gives 256 different bytes in a row, and i / 256 shifts each further block by
// one: offset 0 holds 0, offset 256 holds 1. A read that lands one byte or one whole block off
// therefore shows up as a wrong value.
std::vector<uint8_t> counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + i / 256);
  return v;
}

class DataLoadingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_GE(comInit(), 0); }
};

TEST_F(DataLoadingTest, AStreamOpensOnlyWhenTheBufferExceedsTheReserveByMoreThanFour) {
  const std::vector<uint8_t> data = counting(100);
  // The cases sit in pairs on both sides of the limit: 14 - 10 = 4 is refused, 15 - 10 = 5 opens.
  struct Case {
    uint32_t reserve, buffer;
    long opens;
  };
  for (const Case& c : {Case{0, 4, 0}, Case{0, 5, 1}, Case{10, 14, 0}, Case{10, 15, 1}}) {
    CBaseDL reader;
    CInterfacePtr<IDataStream> s = streamOf(data);
    EXPECT_EQ(reader.openFromStream(s.get(), c.reserve, c.buffer), c.opens) << c.reserve << "/" << c.buffer;
  }
  // A short stream gets a buffer of its own size and nothing after it.
  CBaseDL reader;
  CInterfacePtr<IDataStream> s = streamOf(counting(10));
  ASSERT_EQ(reader.openFromStream(s.get(), 0, 32768), 1);
  uint32_t size = 0;
  reader.getBufferSize(&size);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(reader.remainingAfterBuffer(), 0u);
}

TEST_F(DataLoadingTest, ReadsAcrossRefillsKeepTheirPositionAndBytes) {
  const std::vector<uint8_t> data = counting(1000);
  for (uint32_t reserve : {0u, 3u}) {
    CBaseDL reader;
    CInterfacePtr<IDataStream> s = streamOf(data);
    ASSERT_EQ(reader.openFromStream(s.get(), reserve, 64), 1);
    std::vector<uint8_t> got(data.size());
    size_t at = 0;
    // With a 64-byte buffer the reads end at 1, 14, 64, 71, 271 and 332. The third stops exactly
    // on the buffer's size, and the 200-byte one is larger than the whole buffer, so a single
    // refill can't serve it.
    for (size_t chunk : {1u, 13u, 50u, 7u, 200u, 61u}) {
      ASSERT_EQ(reader.read(got.data() + at, chunk), 1) << at;
      at += chunk;
      EXPECT_EQ(reader.getPosition(), at);
    }
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + long(at), data.begin()));
    // Seeks back and forth.
    for (uint64_t p : {uint64_t(5), uint64_t(999), uint64_t(400), uint64_t(0)}) {
      // Each target lies more than 64 bytes from the cursor (332 to 5, 6 to 999, 1000 to 400, 401
      // to 0), so no seek can be served from the bytes around the last read.
      ASSERT_EQ(reader.seek(p), 1) << p;
      uint8_t b = 0;
      ASSERT_EQ(reader.readUInt8(&b), 1) << p;
      EXPECT_EQ(b, data[p]) << p;
    }
    // The size itself is a valid position, the end; the first one refused is size + 1.
    EXPECT_EQ(reader.seek(1000), 1);
    EXPECT_EQ(reader.isAtEnd(), 1);
    EXPECT_EQ(reader.seek(1001), 0);
  }
}

TEST_F(DataLoadingTest, MemoryServesEveryPositionUpToTheSize) {
  std::vector<uint8_t> data = counting(16);
  CBaseDL reader;
  ASSERT_EQ(reader.openFromMemory(data.data(), 16, 0), 1);
  // The bound is inclusive, and the last pass leaves the cursor at 16, which the end check below
  // relies on.
  for (uint64_t p = 0; p <= 16; ++p) EXPECT_EQ(reader.seek(p), 1) << p;
  EXPECT_EQ(reader.isAtEnd(), 1);
  EXPECT_EQ(reader.seek(17), 0);
  // A 4-byte read with 3 bytes left fails and leaves the cursor.
  ASSERT_EQ(reader.seek(13), 1);
  uint32_t v = 0;
  EXPECT_EQ(reader.readUInt32(&v, 0), 0);
  EXPECT_EQ(reader.getPosition(), 13u);
  // Four bytes from 12 end exactly at 16, the last place where this read fits.
  ASSERT_EQ(reader.seek(12), 1);
  EXPECT_EQ(reader.readUInt32(&v, 0), 1);
  EXPECT_EQ(reader.getPosition(), 16u);
}

TEST_F(DataLoadingTest, TypedReadsInBothByteOrders) {
  std::vector<uint8_t> data = {0, 0, 1, 0, 0x12, 0x34, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF};
  CBaseDL reader;
  reader.openFromMemory(data.data(), uint32_t(data.size()), 0);
  uint32_t v = 0;
  // The second argument picks the byte order: 1 reads 0, 0, 1, 0 as 0x00000100 = 256, 0 reads the
  // same bytes as 0x00010000 = 65536. The later reads go on from offset 4, so their order must
  // follow the layout of the data.
  ASSERT_EQ(reader.readUInt32(&v, 1), 1);
  EXPECT_EQ(v, 256u);
  reader.seek(0);
  ASSERT_EQ(reader.readUInt32(&v, 0), 1);
  EXPECT_EQ(v, 65536u);
  uint16_t s = 0;
  ASSERT_EQ(reader.readUInt16(&s, 1), 1);
  EXPECT_EQ(s, 0x1234);
  uint64_t w = 0;
  ASSERT_EQ(reader.readUInt64(&w, 1), 1);
  EXPECT_EQ(w, 0x0102030405060708ull);
  int8_t c = 0;
  ASSERT_EQ(reader.readSInt8(&c), 1);
  EXPECT_EQ(c, -1);
  // The comparison does not move.
  reader.seek(4);
  // Starts at neither answer, so a comparison that leaves it unwritten fails the checks. The
  // return value only says that the comparison ran.
  long equal = -1;
  const uint8_t same[] = {0x12, 0x34}, other[] = {0x12, 0x35};
  ASSERT_EQ(reader.compareBytes(same, 2, &equal), 1);
  EXPECT_EQ(equal, 1);
  ASSERT_EQ(reader.compareBytes(other, 2, &equal), 1);
  EXPECT_EQ(equal, 0);
  EXPECT_EQ(reader.getPosition(), 4u);
  EXPECT_EQ(reader.peekByte(1), 0x34);
}

// ---- descriptions

void be32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 3; i >= 0; --i) v.push_back(uint8_t(x >> (8 * i)));
}
void be16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x >> 8));
  v.push_back(uint8_t(x));
}

// A "desc" tag: the ASCII bytes (with their 0), then the Unicode units.
std::vector<uint8_t> descTag(const std::string& ascii, const std::u16string& unicode, bool withNul = true) {
  // The type signature and four reserved bytes put the ASCII count at offsets 8 to 11 and the text
  // at 12; the tests below patch bytes by these offsets.
  std::vector<uint8_t> t = {'d', 'e', 's', 'c', 0, 0, 0, 0};
  // The count includes the terminating 0 when there is one: "abc" counts as 4.
  be32(t, uint32_t(ascii.size() + (withNul ? 1 : 0)));
  t.insert(t.end(), ascii.begin(), ascii.end());
  if (withNul) t.push_back(0);
  // The Unicode language code, which stands between the ASCII text and the Unicode count.
  be32(t, 0);
  be32(t, uint32_t(unicode.size()));
  for (char16_t c : unicode) be16(t, uint16_t(c));
  return t;
}

std::vector<uint8_t> mlucTag(const std::vector<std::u16string>& texts) {
  std::vector<uint8_t> t = {'m', 'l', 'u', 'c', 0, 0, 0, 0};
  be32(t, uint32_t(texts.size()));
  be32(t, 12);
  // Offsets count from the start of the tag, past the 16-byte header and 12 bytes per record. For
  // "English" and "Deutsch" the first string lies at 16 + 24 = 40 and the second at 40 + 14 = 54.
  uint32_t offset = 16 + 12 * uint32_t(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    be16(t, i ? 'd' << 8 | 'e' : 'e' << 8 | 'n');
    be16(t, 'U' << 8 | 'S');
    be32(t, uint32_t(texts[i].size() * 2));
    be32(t, offset);
    offset += uint32_t(texts[i].size() * 2);
  }
  for (const std::u16string& s : texts)
    for (char16_t c : s) be16(t, uint16_t(c));
  return t;
}

std::string describe(const std::vector<uint8_t>& tag) {
  CXString text;
  if (!readProfileDescription(tag.data(), uint32_t(tag.size()), text)) return "<none>";
  return text.getUTF8();
}

TEST(ProfileDescription, TagKindsAndTheirTexts) {
  struct Case {
    const char* what;
    std::vector<uint8_t> tag;
    std::string text;
  };
  std::vector<uint8_t> text = {'t', 'e', 'x', 't', 0, 0, 0, 0, 'a', 'b', 'c', 0};
  const Case cases[] = {
      {"ASCII only", descTag("Harbour RGB", u""), "Harbour RGB"},
      {"Unicode wins", descTag("Harbour", u"Hafen \u00e4"), "Hafen \u00e4"},
      {"UTF-8 mark", descTag("\xEF\xBB\xBFK\xC3\xBCste", u""), "K\u00fcste"},
      {"three bytes are 8-bit", descTag("\xEF\xBB\xBF", u"", false), "\u00ef\u00bb\u00bf"},
      {"FEFF dropped", descTag("x", u"\uFEFFSea"), "Sea"},
      {"FFFE dropped", descTag("x", u"\uFFFESea"), "Sea"},
      {"empty texts", descTag("", u"", false), "<none>"},
      {"mluc first record", mlucTag({u"English", u"Deutsch"}), "English"},
      {"mluc mark", mlucTag({u"\uFEFFOne"}), "One"},
      {"text type", text, "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(c.tag), c.text) << c.what;
}

TEST(ProfileDescription, CountsAndLengthsPastTheEndFail) {
  // The ASCII count at its edge: all bytes there passes, one more fails.
  std::vector<uint8_t> tag = descTag("abc", u"");
  // This also cuts off the language code and the Unicode count, so an ASCII text must be enough by
  // itself.
  tag.resize(12 + 4);  // "abc\0" and nothing after it
  EXPECT_EQ(describe(tag), "abc");
  // The low byte of the big-endian ASCII count: 5 bytes asked where 4 are left.
  tag[11] = 5;
  EXPECT_EQ(describe(tag), "<none>");
  // The Unicode count: two units there, a third asked.
  std::vector<uint8_t> u = descTag("", u"ab", false);
  EXPECT_EQ(describe(u), "ab");
  // The tag has 24 bytes, so this is offset 19, the low byte of the Unicode count in front of the
  // two units.
  u[u.size() - 5] = 3;
  EXPECT_EQ(describe(u), "<none>");
  // An mluc string that ends at the tag's end passes; one byte more fails.
  std::vector<uint8_t> m = mlucTag({u"xy"});
  EXPECT_EQ(describe(m), "xy");
  // The low byte of the first record's length. The string starts at 28 in a tag of 32 bytes: 28 +
  // 4 just fits, 28 + 5 does not.
  m[23] = 5;
  EXPECT_EQ(describe(m), "<none>");
}

// Every installed profile's description is LittleCMS's.
TEST(ProfileDescription, InstalledProfilesDescribeThemselvesAsLittleCmsReadsThem) {
  namespace fs = std::filesystem;
  long compared = 0;
  for (const char* folder : {"/usr/share/color/icc", "/usr/share/color/icc/colord", "/usr/share/color/icc/ghostscript"}) {
    std::error_code ec;
    // The error_code overload reports a missing folder without throwing, so a machine with only
    // some of the folders still compares what it has.
    if (!fs::is_directory(folder, ec)) continue;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (!entry.is_regular_file()) continue;
      cmsHPROFILE p = cmsOpenProfileFromFile(entry.path().c_str(), "r");
      if (!p) continue;
      wchar_t wide[1024] = L"";
      const cmsUInt32Number got = cmsGetProfileInfo(p, cmsInfoDescription, "en", "US", wide, sizeof wide / sizeof(wchar_t));
      std::u16string units;
      for (const wchar_t* w = wide; *w; ++w) units.push_back(char16_t(*w));
      const std::string expected = CXString(units.c_str()).getUTF8();
      // With no buffer the call returns the tag's size, which sizes the vector for the second
      // call.
      const cmsInt32Number size = cmsReadRawTag(p, cmsSigProfileDescriptionTag, nullptr, 0);
      std::vector<uint8_t> raw(size > 0 ? size_t(size) : 0);
      if (size > 0) cmsReadRawTag(p, cmsSigProfileDescriptionTag, raw.data(), cmsUInt32Number(size));
      // Closed before the checks, since the continue and the ASSERT below leave the loop body
      // early; the raw tag is already copied.
      cmsCloseProfile(p);
      if (!got || size <= 0) continue;
      CXString text;
      ASSERT_EQ(readProfileDescription(raw.data(), uint32_t(raw.size()), text), 1) << entry.path();
      EXPECT_EQ(text.getUTF8(), expected) << entry.path();
      ++compared;
    }
  }
  // Without this, a machine with no usable profile would pass having compared nothing.
  if (compared == 0) GTEST_SKIP() << "no ICC profiles are installed (icc-profiles-free, colord-data, ghostscript)";
}

}  // namespace
