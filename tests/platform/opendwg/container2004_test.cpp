// The 2004 page container on the drawings of the corpus (2004, 2010, 2013
// and 2018): the header decrypts, the maps parse and every section
// decompresses with good checksums; damaged, cut and fuzzed files end with
// the kit's bad-data error naming what failed; the LZ77 decoder at its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/opendwg/dwg/container2004.h"
#include "platform/opendwg/dwg/lz77.h"
#include "platform/opendwg/kit.h"
#include "tests/support/corpus.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = quorvel::test::corpusDir() / "dwg";

std::vector<uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool isPaged(const std::string& v) { return v == "AC1018" || v == "AC1024" || v == "AC1027" || v == "AC1032"; }

std::vector<fs::path> pagedDrawings() {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(kCorpus / "libredwg-test-data", ec)) {
    if (e.path().extension() != ".dwg") continue;
    const std::vector<uint8_t> b = readBytes(e.path());
    if (b.size() >= 6 && isPaged(std::string(b.begin(), b.begin() + 6))) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

constexpr uint8_t kVariablesStart[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                         0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
constexpr uint8_t kClassesStart[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                       0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

class Container2004 : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(kitStart("Adinit.dat")); }
  void TearDown() override { kitEnd(); }
  // Reads the container; on failure it must be the kit's bad-data error.
  bool read(const std::vector<uint8_t>& b, DwgContainer& c, bool checks = true) {
    kitEnd();
    kitStart("Adinit.dat");
    if (dwgRead2004Container(b.data(), b.size(), c, checks)) return true;
    EXPECT_EQ(kitLastError(), kitErrBadData);
    return false;
  }
};

TEST_F(Container2004, EveryCorpusDrawingGivesItsSections) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::vector<fs::path> files = pagedDrawings();
  ASSERT_GE(files.size(), 30u);
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    DwgContainer c;
    ASSERT_TRUE(read(readBytes(f), c)) << kitLastErrorText();
    const DwgSection* header = c.find("AcDb:Header");
    const DwgSection* classes = c.find("AcDb:Classes");
    ASSERT_TRUE(header && classes && c.find("AcDb:Handles") && c.find("AcDb:AcDbObjects"));
    // The decompressed sections begin and end with their sentinels.
    ASSERT_GE(header->data.size(), 32u);
    EXPECT_EQ(std::memcmp(header->data.data(), kVariablesStart, 16), 0);
    EXPECT_EQ(std::memcmp(classes->data.data(), kClassesStart, 16), 0);
    EXPECT_NE(std::search(header->data.begin() + 16, header->data.end(), std::begin(kVariablesStart),
                          std::end(kVariablesStart),
                          [](uint8_t a, uint8_t s) { return a == static_cast<uint8_t>(~s); }),
              header->data.end());
  }
}

TEST_F(Container2004, DamagedPagesNameWhatFailed) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::vector<uint8_t> good = readBytes(kCorpus / "libredwg-test-data" / "example_2004.dwg");
  ASSERT_FALSE(good.empty());
  uint8_t h[0x6C];
  ASSERT_TRUE(dwgDecrypt2004Header(good.data(), good.size(), h));
  uint64_t pageMap;
  std::memcpy(&pageMap, h + 0x54, 8);
  pageMap += 0x100;
  struct Case {
    size_t at;
    const char* error;
  };
  DwgContainer c;
  ASSERT_TRUE(read(good, c));
  // The first data page (right after the file header's pages) and the page map.
  const Case cases[] = {
      {0x80 + 0x20, "Bad data found in the file header"},
      {pageMap + 24, "Bad data found in the page map"},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> b = good;
    b[k.at] ^= 0x01;
    EXPECT_FALSE(read(b, c));
    EXPECT_STREQ(kitLastErrorText(), k.error);
  }
  // A byte changed in each section's first page names the section.
  int named = 0;
  for (size_t at = 0x100 + 40; at < pageMap && named < 3; at += 0x400) {
    std::vector<uint8_t> b = good;
    b[at] ^= 0x5A;
    if (read(b, c)) continue;
    const std::string text = kitLastErrorText();
    if (text.rfind("Bad data found in the AcDb:", 0) == 0 && text.size() > 35) ++named;
  }
  EXPECT_EQ(named, 3);
}

TEST_F(Container2004, CutChangedAndFuzzedFilesEndWithErrors) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  for (const fs::path& f : pagedDrawings()) {
    const std::vector<uint8_t> good = readBytes(f);
    DwgContainer c;
    for (int i = 1; i <= 50; ++i) {
      const std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() * i / 51);
      EXPECT_FALSE(read(cut, c)) << f.filename() << " cut at " << cut.size();
    }
    // Changed bytes with the checksums not checked still end cleanly.
    for (size_t at = 0x80; at < good.size(); at += good.size() / 37) {
      std::vector<uint8_t> b = good;
      b[at] ^= 0xFF;
      read(b, c, false);
    }
  }
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(kCorpus / "libredwg-fuzz", ec)) {
    const std::vector<uint8_t> b = readBytes(e.path());
    DwgContainer c;
    if (b.size() >= 6 && isPaged(std::string(b.begin(), b.begin() + 6))) {
      EXPECT_FALSE(read(b, c));
    }
  }
}

// Loading goes through the container: a damaged page gives its bad-data
// error, a sound file its drawing.
TEST_F(Container2004, LoadingChecksTheContainerFirst) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  std::vector<uint8_t> b = readBytes(kCorpus / "libredwg-test-data" / "example_2010.dwg");
  ASSERT_FALSE(b.empty());
  KitDrawing* d = kitLoadDrawingFromMemory(b.data(), b.size());
  ASSERT_NE(d, nullptr) << kitLastErrorText();
  EXPECT_EQ(kitLastError(), kitErrNone);
  kitCloseDrawing(d);
  b[0x80 + 0x30] ^= 0x10;
  kitEnd();
  kitStart("Adinit.dat");
  EXPECT_EQ(kitLoadDrawingFromMemory(b.data(), b.size()), nullptr);
  EXPECT_EQ(kitLastError(), kitErrBadData);
  EXPECT_STREQ(kitLastErrorText(), "Bad data found in the file header");
}

// The page map of a 2004 file, decompressed: where its page lies and the
// fields of its header.
struct PageMap {
  uint64_t at = 0;
  uint32_t fields[5] = {};
  std::vector<uint8_t> entries;
};

bool readPageMap(const std::vector<uint8_t>& file, PageMap* out) {
  uint8_t h[0x6C];
  if (!dwgDecrypt2004Header(file.data(), file.size(), h)) return false;
  std::memcpy(&out->at, h + 0x54, 8);
  out->at += 0x100;
  std::memcpy(out->fields, file.data() + out->at, 20);
  out->entries.resize(out->fields[1]);
  size_t written = 0;
  return dwgDecompress2004(file.data() + out->at + 20, out->fields[2], out->entries.data(), out->entries.size(),
                           written) &&
         written == out->entries.size();
}

// The file with the page map replaced by `entries`, stored uncompressed in
// place with its checksum (the file grows where the page does not fit).
std::vector<uint8_t> withPageMap(std::vector<uint8_t> file, const PageMap& map, const std::vector<uint8_t>& entries) {
  file.resize(std::max<size_t>(file.size(), map.at + 20 + entries.size()));
  const uint32_t header[5] = {map.fields[0], uint32_t(entries.size()), uint32_t(entries.size()), 1, 0};
  std::memcpy(file.data() + map.at, header, 20);
  std::memcpy(file.data() + map.at + 20, entries.data(), entries.size());
  const uint32_t sum = dwgPageChecksum(dwgPageChecksum(0, file.data() + map.at, 20), entries.data(), entries.size());
  std::memcpy(file.data() + map.at + 16, &sum, 4);
  return file;
}

// A page map listing one page twice is refused.
TEST_F(Container2004, RepeatedPageIsRefused) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::vector<uint8_t> good = readBytes(kCorpus / "libredwg-test-data" / "example_2018.dwg");
  ASSERT_FALSE(good.empty());
  // The page map with its first entry repeated, stored uncompressed in place
  // (the file keeps its length: the stored page is shorter).
  PageMap map;
  ASSERT_TRUE(readPageMap(good, &map));
  for (int repeat = 0; repeat < 2; ++repeat) {
    std::vector<uint8_t> m = map.entries;
    if (repeat) std::memcpy(m.data() + 8, m.data(), 4);  // the second page gets the first's number
    const std::vector<uint8_t> b = withPageMap(good, map, m);
    ASSERT_EQ(b.size(), good.size());
    DwgContainer c;
    EXPECT_EQ(read(b, c), repeat == 0) << kitLastErrorText();
    if (repeat) {
      EXPECT_STREQ(kitLastErrorText(), "Bad data found in the page map");
    }
  }
}

// The page map ends on a whole entry: the map as written reads, a byte
// short of it is refused, and a gap's whole 24 bytes before the last entry
// read. (Nothing can follow the last entry: its page is stored shorter than
// its size, at the end of the file.)
TEST_F(Container2004, PageMapsEndOnAWholeEntry) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::vector<uint8_t> good = readBytes(kCorpus / "libredwg-test-data" / "example_2018.dwg");
  ASSERT_FALSE(good.empty());
  PageMap map;
  ASSERT_TRUE(readPageMap(good, &map));
  const std::vector<uint8_t>& whole = map.entries;
  ASSERT_GE(whole.size(), 8u);
  // A gap of no bytes before the last entry, a page's 8 bytes.
  std::vector<uint8_t> withGap(whole.begin(), whole.end() - 8);
  const int32_t gap[6] = {-1, 0, 0, 0, 0, 0};
  const auto* gapBytes = reinterpret_cast<const uint8_t*>(gap);
  withGap.insert(withGap.end(), gapBytes, gapBytes + sizeof gap);
  withGap.insert(withGap.end(), whole.end() - 8, whole.end());
  struct Case {
    const char* what;
    std::vector<uint8_t> entries;
    bool reads;
  };
  const Case cases[] = {
      {"the whole map", whole, true},
      {"a byte short", std::vector<uint8_t>(whole.begin(), whole.end() - 1), false},
      {"a gap before the last entry", withGap, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> b = withPageMap(good, map, c.entries);
    ASSERT_EQ(b.size(), good.size()) << "the page map fits in place";
    DwgContainer container;
    EXPECT_EQ(read(b, container), c.reads) << kitLastErrorText();
    if (!c.reads) {
      EXPECT_STREQ(kitLastErrorText(), "Bad data found in the page map");
    }
  }
}

// The section map of a 2004 file, decompressed, found through the page map:
// its page's number, address and size in the file, and where its entry lies
// in the page map.
struct SectionMap {
  PageMap page;
  uint32_t number = 0, room = 0;
  size_t entry = 0;
};

bool readSectionMap(const std::vector<uint8_t>& file, const PageMap& pages, SectionMap* out) {
  uint8_t h[0x6C];
  if (!dwgDecrypt2004Header(file.data(), file.size(), h)) return false;
  std::memcpy(&out->number, h + 0x5C, 4);
  uint64_t address = 0x100;
  const std::vector<uint8_t>& m = pages.entries;
  for (size_t i = 0; i + 8 <= m.size();) {
    int32_t number;
    uint32_t size;
    std::memcpy(&number, &m[i], 4);
    std::memcpy(&size, &m[i + 4], 4);
    if (number == int32_t(out->number)) {
      out->page.at = address;
      out->room = size;
      out->entry = i;
      std::memcpy(out->page.fields, file.data() + address, 20);
      out->page.entries.resize(out->page.fields[1]);
      size_t written = 0;
      return dwgDecompress2004(file.data() + address + 20, out->page.fields[2], out->page.entries.data(),
                               out->page.entries.size(), written) &&
             written == out->page.entries.size();
    }
    i += number < 0 ? 24 : 8;
    address += size;
  }
  return false;
}

// The file with the section map replaced by `entries`, stored uncompressed:
// its old page becomes a gap and the map moves to a page after the last one,
// the file growing to hold it. `after` follows the moved page's entry in the
// page map.
std::vector<uint8_t> withSectionMap(std::vector<uint8_t> file, const PageMap& pages, const SectionMap& map,
                                    const std::vector<uint8_t>& entries, const std::vector<uint8_t>& after = {}) {
  uint64_t end = 0x100;
  for (size_t i = 0; i + 8 <= pages.entries.size();) {
    int32_t number;
    uint32_t size;
    std::memcpy(&number, &pages.entries[i], 4);
    std::memcpy(&size, &pages.entries[i + 4], 4);
    i += number < 0 ? 24 : 8;
    end += size;
  }
  std::vector<uint8_t> m(pages.entries.begin(), pages.entries.begin() + std::ptrdiff_t(map.entry));
  const int32_t gap[6] = {-1, int32_t(map.room), 0, 0, 0, 0};
  m.insert(m.end(), reinterpret_cast<const uint8_t*>(gap), reinterpret_cast<const uint8_t*>(gap) + sizeof gap);
  m.insert(m.end(), pages.entries.begin() + std::ptrdiff_t(map.entry) + 8, pages.entries.end());
  const uint32_t moved[2] = {map.number, uint32_t(20 + entries.size())};
  m.insert(m.end(), reinterpret_cast<const uint8_t*>(moved), reinterpret_cast<const uint8_t*>(moved) + 8);
  m.insert(m.end(), after.begin(), after.end());
  file = withPageMap(file, pages, m);
  if (file.size() > end) return {};  // the page map ran into the moved page
  file.resize(end);
  PageMap at = map.page;
  at.at = end;
  return withPageMap(file, at, entries);
}

// The section map's sizes at their edges, on the objects section (which a
// drawing needs): its largest page size 0x7400 and one more, a section size
// of all its pages at their largest and a byte more; the map whole and a
// byte short, its last description of 96 bytes (without pages) and a byte
// short, its first page starting at the section's last byte and at its end,
// its 20-byte head alone (no sections) and a byte short, and the map's page
// ending at the end of the file and a byte past it.
TEST_F(Container2004, SectionMapSizesAtTheirEdges) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::vector<uint8_t> good = readBytes(kCorpus / "libredwg-test-data" / "example_2018.dwg");
  ASSERT_FALSE(good.empty());
  PageMap pages;
  ASSERT_TRUE(readPageMap(good, &pages));
  SectionMap map;
  ASSERT_TRUE(readSectionMap(good, pages, &map));
  ASSERT_FALSE(withSectionMap(good, pages, map, map.page.entries).empty()) << "the page map fits in place";
  // The objects section's description: size (8), pages, largest page, ...
  const std::vector<uint8_t>& whole = map.page.entries;
  size_t objects = 0, last = 0;
  for (size_t i = 20; i + 96 <= whole.size();) {
    uint32_t pages;
    std::memcpy(&pages, &whole[i + 8], 4);
    if (std::string(reinterpret_cast<const char*>(&whole[i + 32])) == "AcDb:AcDbObjects") objects = i;
    last = i;
    i += 96 + 16 * size_t{pages};
  }
  ASSERT_NE(objects, 0u);
  ASSERT_NE(last, objects);
  // The last section's description without its pages ends the map.
  std::vector<uint8_t> lastBare(whole.begin(), whole.begin() + std::ptrdiff_t(last) + 96);
  std::memset(&lastBare[last + 8], 0, 4);
  uint32_t count, largest, compressed;
  std::memcpy(&count, &whole[objects + 8], 4);
  std::memcpy(&largest, &whole[objects + 12], 4);
  std::memcpy(&compressed, &whole[objects + 20], 4);
  ASSERT_EQ(largest, 0x7400u);
  ASSERT_EQ(compressed, 2u);
  auto withLargest = [&](uint32_t v) {
    std::vector<uint8_t> m = whole;
    std::memcpy(&m[objects + 12], &v, 4);
    return m;
  };
  auto withSize = [&](uint64_t v) {
    std::vector<uint8_t> m = whole;
    std::memcpy(&m[objects], &v, 8);
    return m;
  };
  std::vector<uint8_t> head(whole.begin(), whole.begin() + 20);
  std::memset(head.data(), 0, 4);  // no sections
  const uint64_t full = uint64_t{count} * largest;
  // The first page's start within the section: at its last byte, at its end.
  uint64_t sectionSize;
  std::memcpy(&sectionSize, &whole[objects], 8);
  auto withFirstStart = [&](uint64_t v) {
    std::vector<uint8_t> m = whole;
    std::memcpy(&m[objects + 96 + 8], &v, 8);
    return m;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> entries;
    const char* error;  // nullptr when it reads
  };
  const Case cases[] = {
      {"the whole map", whole, nullptr},
      {"a byte short", std::vector<uint8_t>(whole.begin(), whole.end() - 1), "Bad data found in the section map"},
      {"pages of 0x7400 bytes", withLargest(0x7400), nullptr},
      {"pages of 0x7401 bytes", withLargest(0x7401), "Bad data found in the AcDb:AcDbObjects section"},
      {"a section of all pages at their largest", withSize(full), nullptr},
      {"a section a byte larger", withSize(full + 1), "Bad data found in the AcDb:AcDbObjects section"},
      {"a last description of no pages", lastBare, nullptr},
      {"a last description a byte short", std::vector<uint8_t>(lastBare.begin(), lastBare.end() - 1),
       "Bad data found in the section map"},
      {"a page starting at the section's last byte", withFirstStart(sectionSize - 1), nullptr},
      {"a page starting at the section's end", withFirstStart(sectionSize),
       "Bad data found in the AcDb:AcDbObjects section"},
      {"the head alone", head, nullptr},
      {"the head a byte short", std::vector<uint8_t>(head.begin(), head.end() - 1),
       "Bad data found in the section map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> b = withSectionMap(good, pages, map, c.entries);
    DwgContainer container;
    EXPECT_EQ(read(b, container), c.error == nullptr) << kitLastErrorText();
    if (c.error) {
      EXPECT_STREQ(kitLastErrorText(), c.error);
    }
  }
  // The moved map's page ends the file: its stored size is the bytes left
  // after its header; a byte more (its data size with it, as an
  // uncompressed page has) is refused, checksums checked or not.
  const std::vector<uint8_t> b = withSectionMap(good, pages, map, whole);
  const size_t at = b.size() - 20 - whole.size();
  for (const uint32_t more : {0u, 1u}) {
    SCOPED_TRACE(more);
    std::vector<uint8_t> m = b;
    const uint32_t size = uint32_t(whole.size()) + more;
    std::memcpy(&m[at + 4], &size, 4);
    std::memcpy(&m[at + 8], &size, 4);
    for (const bool checks : {true, false}) {
      DwgContainer container;
      EXPECT_EQ(read(m, container, checks), more == 0) << kitLastErrorText();
      if (more) {
        EXPECT_STREQ(kitLastErrorText(), "Bad data found in the section map");
      }
    }
  }
}

// A gap entry of the page map holds 16 bytes after its number and size
// (parent, left and right nodes and a zero): a gap of no size as the map's
// last entry, after the page that ends the file, reads with its 16 bytes
// and is refused a byte short of them.
TEST_F(Container2004, AGapEntryEndsOnItsSixteenBytes) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::vector<uint8_t> good = readBytes(kCorpus / "libredwg-test-data" / "example_2018.dwg");
  ASSERT_FALSE(good.empty());
  PageMap pages;
  ASSERT_TRUE(readPageMap(good, &pages));
  SectionMap map;
  ASSERT_TRUE(readSectionMap(good, pages, &map));
  const int32_t gap[6] = {-1, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> whole(reinterpret_cast<const uint8_t*>(gap), reinterpret_cast<const uint8_t*>(gap) + 24);
  for (const size_t size : {whole.size(), whole.size() - 1}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> b =
        withSectionMap(good, pages, map, map.page.entries, std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
    ASSERT_FALSE(b.empty()) << "the page map fits in place";
    DwgContainer container;
    EXPECT_EQ(read(b, container), size == 24) << kitLastErrorText();
    if (size != 24) {
      EXPECT_STREQ(kitLastErrorText(), "Bad data found in the page map");
    }
  }
}

// A data page whose map entry leaves less room than its header says its
// data takes: the page is refused, whatever its checksum says. The last data
// page before the maps gets a map size one byte short of header and data (a
// gap takes the byte, so every later page keeps its place); a size of
// exactly header and data still reads.
TEST_F(Container2004, APageSmallerThanItsDataIsRefused) {
  QUORVEL_SKIP_WITHOUT_CORPUS(kCorpus / "libredwg-test-data" / "example_2004.dwg");
  const std::vector<uint8_t> good = readBytes(kCorpus / "libredwg-test-data" / "example_2004.dwg");
  ASSERT_FALSE(good.empty());
  PageMap pageMap;
  ASSERT_TRUE(readPageMap(good, &pageMap));
  const std::vector<uint8_t>& map = pageMap.entries;
  // The last data page: its entry in the map and the size its header gives.
  constexpr uint32_t kDataType = 0x4163043B, kMask = 0x4164536B;
  size_t entry = 0;
  uint32_t pageSize = 0, dataSize = 0;
  uint64_t address = 0x100;
  for (size_t i = 0; i + 8 <= map.size();) {
    int32_t number;
    uint32_t size, type = 0, data = 0;
    std::memcpy(&number, &map[i], 4);
    std::memcpy(&size, &map[i + 4], 4);
    if (number > 0 && address + 12 <= good.size()) {
      std::memcpy(&type, good.data() + address, 4);
      std::memcpy(&data, good.data() + address + 8, 4);
      const uint32_t mask = kMask ^ static_cast<uint32_t>(address);
      if ((type ^ mask) == kDataType) entry = i, pageSize = size, dataSize = data ^ mask;
    }
    i += number < 0 ? 24 : 8;
    address += size;
  }
  ASSERT_GT(pageSize, 32 + dataSize) << "the page has padding to take away";
  for (const uint32_t shorter : {pageSize - (32 + dataSize), pageSize - (32 + dataSize) + 1}) {
    SCOPED_TRACE(shorter);
    std::vector<uint8_t> m(map.begin(), map.begin() + static_cast<std::ptrdiff_t>(entry) + 4);
    const uint32_t size = pageSize - shorter;
    const uint8_t* sizeBytes = reinterpret_cast<const uint8_t*>(&size);
    m.insert(m.end(), sizeBytes, sizeBytes + 4);
    const uint32_t gap[6] = {0xFFFFFFFFu, shorter, 0, 0, 0, 0};
    const uint8_t* gapBytes = reinterpret_cast<const uint8_t*>(gap);
    m.insert(m.end(), gapBytes, gapBytes + sizeof gap);
    m.insert(m.end(), map.begin() + static_cast<std::ptrdiff_t>(entry) + 8, map.end());
    const std::vector<uint8_t> b = withPageMap(good, pageMap, m);
    DwgContainer c;
    const bool fits = size >= 32 + dataSize;
    EXPECT_EQ(read(b, c), fits) << kitLastErrorText();
    if (!fits) {
      EXPECT_EQ(std::string(kitLastErrorText()).rfind("Bad data found in the AcDb:", 0), 0u) << kitLastErrorText();
    }
  }
}

TEST(Lz77Test, StreamsAtTheirBounds) {
  // Four literals, then a copy of 3 bytes from 4 back ending the stream: 0x01
  // gives a run of 4, opcode 0x40 | offset bits, terminator 0x11.
  const uint8_t stream[] = {0x01, 'a', 'b', 'c', 'd', 0x4C, 0x00, 0x11};
  // 0x4C: length (4 - 1) = 3, offset ((0x4C >> 2) & 3 | 0 << 2) + 1 = 4.
  struct Case {
    size_t srcSize, dstSize;
    bool ok;
    size_t written;
  };
  const Case cases[] = {
      {sizeof stream, 7, true, 7},       // exactly fits
      {sizeof stream, 6, false, 4},      // the copy would pass the end: nothing written past it
      {sizeof stream - 1, 7, false, 7},  // no terminator
      {4, 7, false, 0},                  // literals cut short
  };
  for (const Case& k : cases) {
    uint8_t out[16];
    std::memset(out, 0xEE, sizeof out);
    size_t written = 99;
    EXPECT_EQ(dwgDecompress2004(stream, k.srcSize, out, k.dstSize, written), k.ok) << k.dstSize;
    EXPECT_EQ(written, k.written);
    for (size_t i = k.dstSize; i < sizeof out; ++i) EXPECT_EQ(out[i], 0xEE);
    if (k.ok) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 7), "abcdabc");
    }
  }
  // A reference from 0x4000 back, the nearest the opcodes 0x10 to 0x1F
  // reach: it copies the bytes 0x4000 before the end of the output.
  std::vector<uint8_t> far = {0x00};
  const size_t run = 0x4000 + 4;  // 0x0F + 3 + 64 * 0xFF + 50
  far.insert(far.end(), 64, 0x00);
  far.push_back(50);
  for (size_t i = 0; i < run; ++i) far.push_back(static_cast<uint8_t>(i * 7 + i / 256));
  far.insert(far.end(), {0x12, 0x00, 0x00, 0x11});  // 4 bytes, offset 0
  std::vector<uint8_t> farOut(run + 4);
  size_t farWritten = 0;
  ASSERT_TRUE(dwgDecompress2004(far.data(), far.size(), farOut.data(), farOut.size(), farWritten));
  ASSERT_EQ(farWritten, run + 4);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(farOut[run + i], farOut[run + i - 0x4000]) << i;
  // A reference before the start of the output.
  const uint8_t before[] = {0x01, 'a', 'b', 'c', 'd', 0x40, 0x01, 0x11};  // offset 5, 4 written
  uint8_t out[16];
  size_t written = 0;
  EXPECT_FALSE(dwgDecompress2004(before, sizeof before, out, sizeof out, written));
}

}  // namespace

// A section the objects do not need never stops a paged drawing: in
// every paged drawing of the corpus whose summary is stored as it is, one
// changed byte of the summary's page fails its checksum; the drawing opens
// with the note naming the section and the entities of the sound file
// (damage to a needed section still names it: DamagedPagesNameWhatFailed).
TEST_F(Container2004, DamagedSectionsTheObjectsDoNotNeedAreLeftOutWithANote) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const auto entities = [](const KitDrawing* d) {
    std::vector<std::string> out;
    for (const KitEntity* e : kitModelSpace(d)->entities) out.push_back(e->typeName + std::to_string(e->handle));
    return out;
  };
  int damaged = 0;
  for (const fs::path& f : pagedDrawings()) {
    SCOPED_TRACE(f.filename().string());
    const std::vector<uint8_t> good = readBytes(f);
    DwgContainer c;
    ASSERT_TRUE(read(good, c));
    const DwgSection* summary = c.find("AcDb:SummaryInfo");
    if (!summary || summary->data.size() < 32) continue;
    const auto at = std::search(good.begin(), good.end(), summary->data.begin(), summary->data.begin() + 32);
    if (at == good.end()) continue;  // compressed: not found as it is
    std::vector<uint8_t> b = good;
    b[size_t(at - good.begin()) + 8] ^= 0x5A;
    DwgContainer skipped;
    ASSERT_TRUE(read(b, skipped)) << kitLastErrorText();
    EXPECT_EQ(skipped.skipped, std::vector<std::string>{"AcDb:SummaryInfo"});
    EXPECT_EQ(skipped.find("AcDb:SummaryInfo"), nullptr);
    KitDrawing* sound = kitLoadDrawingFromMemory(good.data(), good.size());
    ASSERT_NE(sound, nullptr);
    const std::vector<std::string> expected = entities(sound);
    kitCloseDrawing(sound);
    KitDrawing* d = kitLoadDrawingFromMemory(b.data(), b.size());
    ASSERT_NE(d, nullptr) << kitLastErrorText();
    EXPECT_EQ(kitLastError(), kitErrNone);
    EXPECT_EQ(kitLoadMessages(d), std::vector<std::string>{"The AcDb:SummaryInfo section cannot be read; it is left out"});
    EXPECT_EQ(entities(d), expected);
    kitCloseDrawing(d);
    ++damaged;
  }
  EXPECT_GT(damaged, 0);
}
