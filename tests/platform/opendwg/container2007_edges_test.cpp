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

constexpr size_t kSectionSize = 48, kDataPage = 32;

// A drawing whose AcDb:AcDbObjects section of 48 bytes comes from two
// stored data pages of 32 bytes: the first gives bytes 0-31, the second
// `dataSize` bytes from `start`. Page 1 is the page map at 0x480, page 2
// the section map, pages 3 and 4 the data.
std::vector<uint8_t> drawing(uint64_t start, uint64_t dataSize) {
  const size_t pageMapAt = 0x480, sectionMapAt = pageMapAt + kRsBlock, dataAt = sectionMapAt + kRsBlock;
  std::vector<uint8_t> file(dataAt + 2 * kDataPage, 0);
  std::memcpy(file.data(), "AC1021", 6);
  for (size_t i = 0; i < 2 * kDataPage; ++i) file[dataAt + i] = static_cast<uint8_t>(i + 1);
  // The page map: (size, number) pairs.
  std::vector<uint8_t> pages(4 * 16, 0);
  const uint64_t sizes[4] = {kRsBlock, kRsBlock, kDataPage, kDataPage};
  for (size_t i = 0; i < 4; ++i) putLe64(pages, 16 * i, sizes[i]), putLe64(pages, 16 * i + 8, i + 1);
  dwg_test::encode(file, pageMapAt, pages, 1);
  // The section map: one section, encoding 1 (stored), two pages.
  const std::string name = "AcDb:AcDbObjects";
  std::vector<uint8_t> sections(64 + 2 * (name.size() + 1) + 2 * 56, 0);
  putLe64(sections, 0, kSectionSize);
  putLe64(sections, 32, 2 * (name.size() + 1));
  putLe64(sections, 48, 1);
  putLe64(sections, 56, 2);
  for (size_t i = 0; i < name.size(); ++i) sections[64 + 2 * i] = static_cast<uint8_t>(name[i]);
  const size_t entries = 64 + 2 * (name.size() + 1);
  const uint64_t page[2][4] = {{0, 3, kDataPage, kDataPage}, {start, 4, dataSize, dataSize ? dataSize : 1}};
  for (size_t p = 0; p < 2; ++p) {
    const size_t e = entries + 56 * p;
    putLe64(sections, e, page[p][0]);           // start in the section
    putLe64(sections, e + 8, kDataPage);        // the page's most
    putLe64(sections, e + 16, page[p][1]);      // page number
    putLe64(sections, e + 24, page[p][2]);      // data size
    putLe64(sections, e + 32, page[p][3]);      // stored size
  }
  dwg_test::encode(file, sectionMapAt, sections, 1);
  // The file header, stored: its length negative, the fields after 32 bytes.
  std::vector<uint8_t> fields(0x110, 0);
  auto field = [&](int i, uint64_t v) { putLe64(fields, size_t(i) * 8, v); };
  field(3, 1), field(7, 0), field(10, pages.size()), field(11, pages.size());
  field(22, sections.size()), field(24, 2), field(25, sections.size()), field(27, 1);
  std::vector<uint8_t> header(3 * kRsData, 0);
  const int32_t stored = -int32_t(fields.size());
  std::memcpy(&header[24], &stored, 4);
  std::memcpy(&header[32], fields.data(), fields.size());
  dwg_test::encode(file, 0x80, header, 3);
  return file;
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
        const int want = i < kDataPage ? int(i + 1) : i >= c.start && i < c.start + c.dataSize ? int(kDataPage + 1 + i - c.start) : 0;
        EXPECT_EQ(s->data[i], want) << i;
      }
    } else {
      EXPECT_EQ(kitLastError(), kitErrBadData);
      EXPECT_STREQ(kitLastErrorText(), "Bad data found in the AcDb:AcDbObjects section");
    }
    kitEnd();
  }
}

}  // namespace
