// The data pages of a 2007 drawing against the end of their section: a
// drawing laid out here, of one section of two stored pages, reads while
// its last page ends at the section's end or starts there empty, and is
// refused once the page starts or ends one byte beyond it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/opendwg/dwg/container2007.h"
#include "platform/opendwg/dwg/reed_solomon.h"
#include "platform/opendwg/kit.h"
#include "tests/platform/opendwg/rs_writer.h"

namespace {

void putLe64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + size_t(i)] = static_cast<uint8_t>(v >> (8 * i));
}

constexpr size_t kSectionSize = 48, kDataPage = 40;

// What a drawing laid out here declares: one AcDb:AcDbObjects section of 48
// bytes from two stored data pages of 40 bytes, the first giving bytes
// 0-31, the second `dataSize` bytes from `start`. Page 1 is the page map at
// 0x480, page 2 the section map, pages 3 and 4 the data.
struct Layout {
  uint64_t start = 32, dataSize = 16, pageMax = kDataPage, stored = 16;
  uint64_t sectionSize = kSectionSize, encoding = 1, pageCount = 2, nameBytes = 34, secondPage = 4;
  uint64_t mapFactor = 1, mapExtra = 0;  // the page map's repeats, bytes of it beyond its pairs
  uint64_t sectionMapStored = 0;         // its stored size, 0 for its size
  int64_t fileCut = 0;                   // bytes cut off the end
};

std::vector<uint8_t> drawing(const Layout& l) {
  // The page map, repeated `mapFactor` times in its coded blocks.
  std::vector<uint8_t> pages(4 * 16 + l.mapExtra, 0);
  std::vector<uint8_t> sections(64 + l.nameBytes + 2 * 56, 0);
  const size_t mapBlocks = (((pages.size() + 7) & ~size_t{7}) * l.mapFactor + kRsData - 1) / kRsData;
  const size_t sectionBlocks = (sections.size() + kRsData - 1) / kRsData;
  const size_t pageMapAt = 0x480, sectionMapAt = pageMapAt + mapBlocks * kRsBlock,
               dataAt = sectionMapAt + sectionBlocks * kRsBlock;
  std::vector<uint8_t> file(dataAt + 2 * kDataPage, 0);
  std::memcpy(file.data(), "AC1021", 6);
  for (size_t i = 0; i < 2 * kDataPage; ++i) file[dataAt + i] = static_cast<uint8_t>(i + 1);
  const uint64_t sizes[4] = {mapBlocks * kRsBlock, sectionBlocks * kRsBlock, kDataPage, kDataPage};
  for (size_t i = 0; i < 4; ++i) putLe64(pages, 16 * i, sizes[i]), putLe64(pages, 16 * i + 8, i + 1);
  std::vector<uint8_t> repeated;
  for (uint64_t k = 0; k < l.mapFactor; ++k) {
    repeated.insert(repeated.end(), pages.begin(), pages.end());
    repeated.resize((repeated.size() + 7) & ~size_t{7}, 0);
  }
  dwg_test::encode(file, pageMapAt, repeated, mapBlocks);
  // The section map: one section, two pages.
  const std::string name = "AcDb:AcDbObjects";
  putLe64(sections, 0, l.sectionSize);
  putLe64(sections, 32, l.nameBytes);
  putLe64(sections, 48, l.encoding);
  putLe64(sections, 56, l.pageCount);
  for (size_t i = 0; i < name.size() && 2 * i < l.nameBytes; ++i) sections[64 + 2 * i] = static_cast<uint8_t>(name[i]);
  const size_t entries = 64 + l.nameBytes;
  const uint64_t page[2][5] = {{0, kDataPage, 3, 32, 32}, {l.start, l.pageMax, l.secondPage, l.dataSize, l.stored}};
  for (size_t p = 0; p < 2; ++p)
    for (size_t k = 0; k < 5; ++k) putLe64(sections, entries + 56 * p + 8 * k, page[p][k]);  // start, most, number, size, stored
  dwg_test::encode(file, sectionMapAt, sections, sectionBlocks);
  // The file header, stored: its length negative, the fields after 32 bytes.
  std::vector<uint8_t> fields(0x110, 0);
  auto field = [&](int i, uint64_t v) { putLe64(fields, size_t(i) * 8, v); };
  field(3, l.mapFactor), field(7, 0), field(10, pages.size()), field(11, pages.size());
  field(22, l.sectionMapStored ? l.sectionMapStored : sections.size()), field(24, 2), field(25, sections.size());
  field(27, 1);
  std::vector<uint8_t> header(3 * kRsData, 0);
  const int32_t stored = -int32_t(fields.size());
  std::memcpy(&header[24], &stored, 4);
  std::memcpy(&header[32], fields.data(), fields.size());
  dwg_test::encode(file, 0x80, header, 3);
  file.resize(file.size() - size_t(l.fileCut));
  return file;
}

std::vector<uint8_t> drawing(uint64_t start, uint64_t dataSize) {
  Layout l;
  l.start = start, l.dataSize = dataSize, l.stored = dataSize ? dataSize : 1;
  return drawing(l);
}

TEST(Container2007Pages, APageRunningPastItsSectionsEndIsRefused) {
  struct Case {
    uint64_t start, dataSize;
    bool reads;
  };
  const Case cases[] = {
      {32, 16, true},  {32, 17, false},  // ends at the section's end, one past it
      {33, 15, true},  {33, 16, false},  // a later start
      {48, 0, true},   {49, 0, false},   // empty at the end, one beyond
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dataSize << " bytes from " << c.start);
    ASSERT_TRUE(kitStart("Adinit.dat"));
    const std::vector<uint8_t> b = drawing(c.start, c.dataSize);
    DwgContainer out;
    EXPECT_EQ(dwgRead2007Container(b.data(), b.size(), out), c.reads) << kitLastErrorText();
    if (c.reads) {
      const DwgSection* s = out.find("AcDb:AcDbObjects");
      ASSERT_NE(s, nullptr);
      ASSERT_EQ(s->data.size(), kSectionSize);
      for (size_t i = 0; i < kSectionSize; ++i) {
        const int want = i < 32 ? int(i + 1) : i >= c.start && i < c.start + c.dataSize ? int(kDataPage + 1 + i - c.start) : 0;
        EXPECT_EQ(s->data[i], want) << i;
      }
    } else {
      EXPECT_EQ(kitLastError(), kitErrBadData);
      EXPECT_STREQ(kitLastErrorText(), "Bad data found in the AcDb:AcDbObjects section");
    }
    kitEnd();
  }
}

// Every other bound of the container on what the file declares, from both
// sides.
TEST(Container2007Pages, DeclaredSizesCountsAndNumbersAtTheirEdges) {
  struct Case {
    const char* what;
    Layout layout;
    bool reads;
  };
  auto with = [](auto change) {
    Layout l;
    change(l);
    return l;
  };
  const Case cases[] = {
      {"the drawing as laid out", Layout{}, true},
      {"a page map repeated 64 times", with([](Layout& l) { l.mapFactor = 64; }), true},
      {"a page map repeated 65 times", with([](Layout& l) { l.mapFactor = 65; }), false},
      {"a page map repeated 0 times", with([](Layout& l) { l.mapFactor = 0; }), false},
      {"a page map pair of size 0", with([](Layout& l) { l.mapExtra = 16; }), false},
      {"a page map of a byte past its pairs", with([](Layout& l) { l.mapExtra = 1; }), false},
      {"a name of 512 bytes", with([](Layout& l) { l.nameBytes = 512; }), true},
      {"a name of 514 bytes", with([](Layout& l) { l.nameBytes = 514; }), false},
      {"a name of 33 bytes", with([](Layout& l) { l.nameBytes = 33; }), false},
      {"encoding 0", with([](Layout& l) { l.encoding = 0; }), false},
      {"encoding 2", with([](Layout& l) { l.encoding = 2; }), false},
      {"three pages listed where two are", with([](Layout& l) { l.pageCount = 3; }), false},
      {"a section the pages cover exactly", with([](Layout& l) { l.sectionSize = 80; l.start = 40; l.dataSize = 40; l.stored = 40; }), true},
      {"a section a byte longer than its pages", with([](Layout& l) { l.sectionSize = 81; l.start = 40; l.dataSize = 40; l.stored = 40; }), false},
      {"a page's data of its most", with([](Layout& l) { l.pageMax = 16; }), true},
      {"a page's data past its most", with([](Layout& l) { l.pageMax = 15; }), false},
      {"a page's most of its page's size", with([](Layout& l) { l.pageMax = kDataPage; }), true},
      {"a page's most past its page's size", with([](Layout& l) { l.pageMax = kDataPage + 1; }), false},
      {"a page stored in its page's size", with([](Layout& l) { l.stored = kDataPage; }), true},
      {"a page stored past its page's size", with([](Layout& l) { l.stored = kDataPage + 1; }), false},
      {"a page stored in 0 bytes", with([](Layout& l) { l.stored = 0; }), false},
      {"a page the map does not list", with([](Layout& l) { l.secondPage = 5; }), false},
      {"the last page ending the file", with([](Layout& l) { l.fileCut = 0; }), true},
      {"the last page a byte past the file", with([](Layout& l) { l.fileCut = 1; }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(kitStart("Adinit.dat"));
    const std::vector<uint8_t> b = drawing(c.layout);
    DwgContainer out;
    EXPECT_EQ(dwgRead2007Container(b.data(), b.size(), out), c.reads) << kitLastErrorText();
    if (c.reads) {
      const DwgSection* s = out.find("AcDb:AcDbObjects");
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->data.size(), c.layout.sectionSize);
    } else {
      EXPECT_EQ(kitLastError(), kitErrBadData);
    }
    kitEnd();
  }
}

}  // namespace
