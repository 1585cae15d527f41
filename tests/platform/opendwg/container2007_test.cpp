// The 2007 container on the drawings of the corpus: the page map, section
// map and every section come out of the Reed-Solomon coded, compressed
// pages; damaged system pages are mended up to the code's limit and name
// what failed beyond it; cut files end with the kit's bad-data error; the
// 2007 LZ77 decoder at its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/opendwg/dwg/container2007.h"
#include "platform/opendwg/dwg/lz77.h"
#include "platform/opendwg/dwg/reed_solomon.h"
#include "platform/opendwg/kit.h"
#include "tests/platform/opendwg/rs_writer.h"
#include "tests/support/corpus.h"

namespace {

namespace fs = std::filesystem;
using dwg_test::encode;

const fs::path kData = quorvel::test::corpusDir() / "dwg" / "libredwg-test-data";

std::vector<uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> drawings2007() {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(kData, ec)) {
    if (e.path().extension() != ".dwg") continue;
    const std::vector<uint8_t> b = readBytes(e.path());
    if (b.size() >= 6 && std::string(b.begin(), b.begin() + 6) == "AC1021") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class Container2007 : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(kitStart("Adinit.dat")); }
  void TearDown() override { kitEnd(); }
  // Reads the container; on failure it must be the kit's bad-data error.
  bool read(const std::vector<uint8_t>& b, DwgContainer& c) {
    kitEnd();
    kitStart("Adinit.dat");
    if (dwgRead2007Container(b.data(), b.size(), c)) return true;
    EXPECT_EQ(kitLastError(), kitErrBadData);
    return false;
  }
};

constexpr uint8_t kVariablesStart[4] = {0xCF, 0x7B, 0x1F, 0x23};
constexpr uint8_t kClassesStart[4] = {0x8D, 0xA1, 0xC4, 0xB8};

TEST_F(Container2007, EveryCorpusDrawingGivesItsSections) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::vector<fs::path> files = drawings2007();
  ASSERT_EQ(files.size(), 9u);
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    DwgContainer c;
    ASSERT_TRUE(read(readBytes(f), c)) << kitLastErrorText();
    for (const char* name : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects"}) {
      const DwgSection* s = c.find(name);
      ASSERT_NE(s, nullptr) << name;
      EXPECT_GT(s->data.size(), 16u) << name;
    }
    EXPECT_EQ(std::memcmp(c.find("AcDb:Header")->data.data(), kVariablesStart, 4), 0);
    EXPECT_EQ(std::memcmp(c.find("AcDb:Classes")->data.data(), kClassesStart, 4), 0);
    // The objects begin with their marker.
    EXPECT_EQ(c.find("AcDb:AcDbObjects")->data[0], 0xCA);
    EXPECT_EQ(c.find("AcDb:AcDbObjects")->data[1], 0x0D);
  }
}

// The page map of example_2007 lies at 0x480 in 4 interleaved blocks: 8
// wrong bytes in its first block are mended, 9 name the page map. The same
// for the section map, in 16 blocks at 0x6CB40.
TEST_F(Container2007, DamagedSystemPagesAreMendedOrNamed) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::vector<uint8_t> good = readBytes(kData / "example_2007.dwg");
  ASSERT_FALSE(good.empty());
  DwgContainer clean;
  ASSERT_TRUE(read(good, clean));
  const struct {
    size_t at, blocks;
    const char* what;
  } pages[] = {{0x480, 4, "Bad data found in the page map"}, {0x6CB40, 16, "Bad data found in the section map"}};
  for (const auto& page : pages) {
    for (int errors : {8, 9}) {
      SCOPED_TRACE(page.what + std::string(" ") + std::to_string(errors));
      std::vector<uint8_t> b = good;
      for (int e = 0; e < errors; ++e) b[page.at + size_t(e * 13 + 1) * page.blocks] ^= 0x3C;
      DwgContainer c;
      EXPECT_EQ(read(b, c), errors <= 8);
      if (errors <= 8) {
        ASSERT_EQ(c.sections.size(), clean.sections.size());
        EXPECT_EQ(c.find("AcDb:AcDbObjects")->data, clean.find("AcDb:AcDbObjects")->data);
      } else {
        EXPECT_STREQ(kitLastErrorText(), page.what);
      }
    }
  }
}

// The page map of example_2007 stored anew, uncompressed and coded once:
// as it is it reads, with a page listed twice it is refused.
TEST_F(Container2007, APageListedTwiceIsRefused) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::vector<uint8_t> good = readBytes(kData / "example_2007.dwg");
  ASSERT_FALSE(good.empty());
  Dwg2007Header h;
  ASSERT_TRUE(dwgRead2007Header(good.data(), good.size(), h));
  std::vector<uint8_t> fields(0x110);
  size_t written = 0;
  ASSERT_TRUE(dwgDecompress2007(h.data.data(), h.data.size(), fields.data(), fields.size(), written));
  auto field = [&](int i) {
    uint64_t v;
    std::memcpy(&v, &fields[size_t(i) * 8], 8);
    return v;
  };
  auto setField = [&](int i, uint64_t v) { std::memcpy(&fields[size_t(i) * 8], &v, 8); };
  // The page map as it is: 4 blocks at 0x480, its data 7 times.
  std::vector<uint8_t> coded(4 * kRsData);
  ASSERT_TRUE(dwgRsDecode(good.data() + 0x480, 4, coded.data()));
  std::vector<uint8_t> map(field(11));
  ASSERT_TRUE(dwgDecompress2007(coded.data(), field(10), map.data(), map.size(), written));
  ASSERT_EQ(map.size(), 0x160u);
  for (int repeat = 0; repeat < 2; ++repeat) {
    SCOPED_TRACE(repeat);
    std::vector<uint8_t> m = map;
    if (repeat) std::memcpy(&m[16 + 8], &m[8], 8);  // the second page gets the first's number
    std::vector<uint8_t> b = good;
    encode(b, 0x480, m, 2);  // 0x160 bytes once: two blocks
    setField(3, 1);
    setField(10, m.size());
    // The file header stored: its length negative, the fields after 32 bytes.
    std::vector<uint8_t> header(3 * kRsData);
    const int32_t stored = -int32_t(fields.size());
    std::memcpy(&header[24], &stored, 4);
    std::memcpy(&header[32], fields.data(), fields.size());
    encode(b, 0x80, header, 3);
    DwgContainer c;
    EXPECT_EQ(read(b, c), repeat == 0) << kitLastErrorText();
    if (repeat) {
      EXPECT_STREQ(kitLastErrorText(), "Bad data found in the page map");
    } else {
      EXPECT_NE(c.find("AcDb:AcDbObjects"), nullptr);
    }
  }
}

// The first page of example_2007's objects lies at 0x503A0 in 78 blocks of
// the data pages' code: 2 wrong bytes in a block are mended, 3 name the
// section.
TEST_F(Container2007, DamagedDataPagesAreMendedOrNamed) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::vector<uint8_t> good = readBytes(kData / "example_2007.dwg");
  ASSERT_FALSE(good.empty());
  DwgContainer clean;
  ASSERT_TRUE(read(good, clean));
  for (int errors : {2, 3}) {
    SCOPED_TRACE(errors);
    std::vector<uint8_t> b = good;
    for (int e = 0; e < errors; ++e) b[0x503A0 + size_t(e * 40 + 3) * 78] ^= 0x81;
    DwgContainer c;
    EXPECT_EQ(read(b, c), errors <= 2);
    if (errors <= 2) {
      EXPECT_EQ(c.find("AcDb:AcDbObjects")->data, clean.find("AcDb:AcDbObjects")->data);
    } else {
      EXPECT_STREQ(kitLastErrorText(), "Bad data found in the AcDb:AcDbObjects section");
    }
  }
}

TEST_F(Container2007, CutAndFuzzedFilesEndWithErrors) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  for (const fs::path& f : drawings2007()) {
    const std::vector<uint8_t> good = readBytes(f);
    DwgContainer c;
    for (int i = 0; i < 50; ++i) {
      const std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() * i / 51);
      EXPECT_FALSE(read(cut, c)) << f.filename() << " cut at " << cut.size();
    }
  }
  std::error_code ec;
  int files = 0;
  for (const auto& e : fs::directory_iterator(kData.parent_path() / "libredwg-fuzz", ec)) {
    const std::vector<uint8_t> b = readBytes(e.path());
    if (b.size() < 6 || std::string(b.begin(), b.begin() + 6) != "AC1021") continue;
    DwgContainer c;
    read(b, c);  // either way, bounded
    ++files;
  }
  EXPECT_GT(files, 0);
}

// The file header's fields, decompressed: the header's size and the file's.
TEST(Lz77Test2007, TheFileHeaderFieldsOfACorpusDrawing) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::vector<uint8_t> good = readBytes(kData / "example_2007.dwg");
  Dwg2007Header h;
  ASSERT_TRUE(dwgRead2007Header(good.data(), good.size(), h));
  uint8_t fields[0x110];
  size_t written = 0;
  ASSERT_TRUE(dwgDecompress2007(h.data.data(), h.data.size(), fields, sizeof fields, written));
  ASSERT_EQ(written, sizeof fields);
  uint64_t headerSize, fileSize;
  std::memcpy(&headerSize, fields, 8);
  std::memcpy(&fileSize, fields + 8, 8);
  EXPECT_EQ(headerSize, 0x70u);
  EXPECT_EQ(fileSize, good.size());
}

TEST(Lz77Test2007, StreamsAtTheirBounds) {
  // 0x20 and two bytes open a stream whose first run (3) is in the fourth;
  // the run is stored reversed; 0x30 0x00 copies 3 bytes from 1 back.
  const uint8_t stream[] = {0x20, 0x00, 0x00, 0x03, 'c', 'b', 'a', 0x30, 0x00};
  struct Case {
    size_t srcSize, dstSize;
    bool ok;
    size_t written;
  };
  const Case cases[] = {
      {sizeof stream, 6, true, 6},       // exactly fits
      {sizeof stream, 5, false, 3},      // the copy would pass the end
      {sizeof stream, 2, false, 0},      // so would the run
      {6, 6, false, 0},                  // the run cut short
  };
  for (const Case& k : cases) {
    uint8_t out[16];
    std::memset(out, 0xEE, sizeof out);
    size_t written = 99;
    EXPECT_EQ(dwgDecompress2007(stream, k.srcSize, out, k.dstSize, written), k.ok) << k.dstSize;
    EXPECT_EQ(written, k.written);
    for (size_t i = k.dstSize; i < sizeof out; ++i) EXPECT_EQ(out[i], 0xEE);
    if (k.ok) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), "abcccc");
    }
  }
  // A reference before the start of the output: 0x30 0x08 reaches 17 back.
  const uint8_t before[] = {0x20, 0x00, 0x00, 0x03, 'c', 'b', 'a', 0x30, 0x08};
  uint8_t out[16];
  size_t written = 0;
  EXPECT_FALSE(dwgDecompress2007(before, sizeof before, out, sizeof out, written));
  // A run length in words of 0xFFFF that the input cuts short ends.
  const uint8_t endless[] = {0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_FALSE(dwgDecompress2007(endless, sizeof endless, out, sizeof out, written));
}

}  // namespace

namespace {

// The bytes of a 2007 drawing's FileDepList section and where they lie in
// the file (the section is stored: its page holds it as it is).
struct FileDeps {
  std::vector<uint8_t> file, data;
  size_t at = 0;
};

FileDeps fileDepsOf(const fs::path& path) {
  FileDeps out;
  out.file = readBytes(path);
  DwgContainer c;
  if (!dwgRead2007Container(out.file.data(), out.file.size(), c) || !c.find("AcDb:FileDepList")) return out;
  out.data = c.find("AcDb:FileDepList")->data;
  out.at = std::search(out.file.begin(), out.file.end(), out.data.begin(), out.data.end()) - out.file.begin();
  return out;
}

}  // namespace

// The FileDepList of 2007__Arc read as the format lays it out: two
// features, one file (the font the text uses) with its path, size and
// references, UTF-16 strings with their lengths in bytes; every cut short
// of the whole section is refused, as is a wide string of odd length.
TEST_F(Container2007, TheFileDependenciesReadAsTheFormatLaysThemOut) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const FileDeps deps = fileDepsOf(kData / "2007__Arc.dwg");
  ASSERT_EQ(deps.data.size(), 150u);
  const auto wide = [](const char* s) {
    std::string out;
    for (; *s; ++s) out += *s, out += '\0';
    return out;
  };
  DwgFileDependencies list;
  ASSERT_TRUE(dwgReadFileDependencies(deps.data.data(), deps.data.size(), true, list));
  EXPECT_EQ(list.features, (std::vector<std::string>{wide("Acad:Text"), wide("Acad:PlotConfig")}));
  ASSERT_EQ(list.files.size(), 1u);
  const DwgFileDependency& f = list.files[0];
  EXPECT_EQ(f.fullName, wide("arial.ttf"));
  EXPECT_EQ(f.foundPath, wide("C:\\Windows\\FONTS\\"));
  EXPECT_EQ(f.fingerprint, "");
  EXPECT_EQ(f.version, "");
  EXPECT_EQ(f.feature, 0);
  EXPECT_EQ(f.size, 0x0BC860);
  EXPECT_TRUE(f.affectsGraphics);
  EXPECT_EQ(f.references, 2);
  for (size_t cut = 0; cut < deps.data.size(); ++cut)
    EXPECT_FALSE(dwgReadFileDependencies(deps.data.data(), cut, true, list)) << cut;
  // The first feature's name one byte shorter: odd for UTF-16, and every
  // later field read one byte off; 8-bit strings take odd lengths.
  std::vector<uint8_t> odd = deps.data;
  odd[4] = 0x11;
  EXPECT_FALSE(dwgReadFileDependencies(odd.data(), odd.size(), true, list));
  const uint8_t narrow[] = {1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0};
  ASSERT_TRUE(dwgReadFileDependencies(narrow, sizeof narrow, false, list));
  EXPECT_EQ(list.features, std::vector<std::string>{"abc"});
  EXPECT_TRUE(list.files.empty());
  EXPECT_FALSE(dwgReadFileDependencies(narrow, sizeof narrow, true, list));
}

// A section the objects do not need never stops the drawing: 2007__Arc
// with its RevHistory page beyond mending, or its FileDepList's feature
// count past the section, opens with the same entities as the sound file
// and a note naming the section (damage to the objects' pages still
// refuses it: DamagedDataPagesAreMendedOrNamed).
TEST_F(Container2007, DamagedSectionsTheObjectsDoNotNeedAreLeftOutWithANote) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const FileDeps deps = fileDepsOf(kData / "2007__Arc.dwg");
  ASSERT_EQ(deps.data.size(), 150u);
  ASSERT_LT(deps.at, deps.file.size());
  DwgContainer clean;
  ASSERT_TRUE(read(deps.file, clean));
  EXPECT_TRUE(clean.skipped.empty());
  const auto entities = [](const KitDrawing* d) {
    std::vector<std::string> out;
    for (const KitEntity* e : kitModelSpace(d)->entities) out.push_back(e->typeName + std::to_string(e->handle));
    return out;
  };
  KitDrawing* sound = kitLoadDrawingFromMemory(deps.file.data(), deps.file.size());
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(kitLoadMessages(sound).empty());
  const std::vector<std::string> expected = entities(sound);
  ASSERT_FALSE(expected.empty());
  kitCloseDrawing(sound);
  // The RevHistory section is one coded block at 0x84C0: three wrong bytes
  // are beyond its code.
  std::vector<uint8_t> revision = deps.file;
  for (int e = 0; e < 3; ++e) revision[0x84C0 + size_t(e) * 7] ^= 0x55;
  std::vector<uint8_t> features = deps.file;
  features[deps.at + 3] = 0x7F;
  for (const auto& [b, note] :
       {std::pair{revision, "The AcDb:RevHistory section cannot be read; it is left out"},
        std::pair{features, "The AcDb:FileDepList section cannot be read; it is left out"}}) {
    SCOPED_TRACE(note);
    kitEnd();
    kitStart("Adinit.dat");
    KitDrawing* d = kitLoadDrawingFromMemory(b.data(), b.size());
    ASSERT_NE(d, nullptr) << kitLastErrorText();
    EXPECT_EQ(kitLastError(), kitErrNone) << kitLastErrorText();
    EXPECT_EQ(kitLoadMessages(d), std::vector<std::string>{note});
    EXPECT_EQ(entities(d), expected);
    kitCloseDrawing(d);
  }
  DwgContainer skipped;
  ASSERT_TRUE(read(revision, skipped));
  EXPECT_EQ(skipped.skipped, std::vector<std::string>{"AcDb:RevHistory"});
  EXPECT_EQ(skipped.find("AcDb:RevHistory"), nullptr);
}
