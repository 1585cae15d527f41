// The 2007 container. The file header: 3 x 255 bytes at 0x80 (the rest of
// its 0x3D8 bytes is padding), 3 x 239 bytes of data once corrected, its
// fields compressed. The pages follow from 0x480: the page map gives their
// sizes, the section map each section's pages. Every size read from the
// file is checked against the file, or against the section it fills,
// before anything is allocated for it.
#include "platform/opendwg/dwg/container2007.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "platform/opendwg/dwg/lz77.h"
#include "platform/opendwg/dwg/reed_solomon.h"
#include "platform/opendwg/kit_internal.h"

namespace {

constexpr size_t kHeaderAddress = 0x80;
constexpr size_t kBlocks = 3;
constexpr size_t kFields = 32;  // crc, key, data crc (8 bytes each), length and a second length

uint64_t rll(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

bool fail() {
  kitReportErrorText(kitErrBadData, kitFileBadData, "Bad data found in the file header");
  return false;
}

}  // namespace

bool dwgRead2007Header(const uint8_t* bytes, size_t size, Dwg2007Header& out) {
  out = Dwg2007Header();
  if (size < kHeaderAddress || size - kHeaderAddress < kBlocks * kRsBlock) return fail();
  uint8_t plain[kBlocks * kRsData];
  if (!dwgRsDecode(bytes + kHeaderAddress, kBlocks, plain)) return fail();
  out.crc = rll(plain);
  out.key = rll(plain + 8);
  out.dataCrc = rll(plain + 16);
  std::memcpy(&out.compressedLength, plain + 24, 4);
  const int64_t length = out.compressedLength < 0 ? -int64_t{out.compressedLength} : out.compressedLength;
  if (length == 0 || length > static_cast<int64_t>(sizeof plain - kFields)) return fail();
  out.data.assign(plain + kFields, plain + kFields + length);
  return true;
}

namespace {

constexpr size_t kPagesStart = 0x480;
constexpr size_t kHeaderFields = 0x110;
// Bounds on what the file may declare: system pages hold at most this many
// bytes once decompressed, data pages at most kMaxPage.
constexpr uint64_t kMaxSystemPage = 1u << 24;
constexpr uint64_t kMaxPage = 1u << 17;

class Reader2007 {
 public:
  Reader2007(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  bool read(DwgContainer& out);

 private:
  struct Page {
    uint64_t address = 0, size = 0;
  };
  bool fail(const std::string& what) {
    if (!quiet_) kitReportErrorText(kitErrBadData, kitFileBadData, "Bad data found in the " + what);
    return false;
  }
  bool readSection(const uint8_t* entries, uint64_t pageCount, uint64_t sectionSize, uint64_t encoding,
                   const std::string& what, DwgSection& section);
  bool systemPage(uint64_t address, uint64_t compressed, uint64_t size, uint64_t factor, std::vector<uint8_t>& out,
                  const char* what);
  bool pageMap(const std::vector<uint8_t>& map);
  bool sectionMap(const std::vector<uint8_t>& map, DwgContainer& out);

  const uint8_t* bytes_;
  size_t size_;
  std::map<int64_t, Page> pages_;
  std::set<int64_t> used_;  // pages a section has taken
  bool quiet_ = false;      // reading a section that is not needed: failures are not reported
};

// System pages: the data, aligned to 8 bytes, repeated `factor` times and
// coded in blocks of 239 bytes, interleaved.
bool Reader2007::systemPage(uint64_t address, uint64_t compressed, uint64_t size, uint64_t factor,
                            std::vector<uint8_t>& out, const char* what) {
  // A map describes the pages and sections of the file: at most 16 bytes
  // for each byte of the file.
  if (compressed == 0 || compressed > size_ || size > kMaxSystemPage || size > uint64_t{size_} * 16 || factor == 0 ||
      factor > 64)
    return fail(what);
  const uint64_t aligned = (compressed + 7) & ~uint64_t{7};
  const uint64_t blocks = (aligned * factor + kRsData - 1) / kRsData;
  if (address > size_ || blocks > (size_ - address) / kRsBlock) return fail(what);
  std::vector<uint8_t> data(blocks * kRsData);
  if (!dwgRsDecode(bytes_ + address, blocks, data.data())) return fail(what);
  if (compressed >= size) {
    out.assign(data.begin(), data.begin() + size);
    return true;
  }
  out.resize(size);
  size_t written = 0;
  if (!dwgDecompress2007(data.data(), compressed, out.data(), out.size(), written) || written != size)
    return fail(what);
  return true;
}

uint64_t le64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// Pairs of a page's size and number, the pages following one another from
// 0x480; a negative number marks a gap.
bool Reader2007::pageMap(const std::vector<uint8_t>& map) {
  uint64_t at = kPagesStart;
  if (map.size() % 16 != 0) return fail("page map");
  for (size_t i = 0; i < map.size(); i += 16) {
    const uint64_t size = le64(&map[i]);
    const int64_t number = static_cast<int64_t>(le64(&map[i + 8]));
    if (size == 0 || size > size_ || at > size_ - std::min<uint64_t>(size, size_)) return fail("page map");
    if (number >= 0 && !pages_.emplace(number, Page{at, size}).second) return fail("page map");
    at += size;
  }
  return true;
}

bool Reader2007::sectionMap(const std::vector<uint8_t>& map, DwgContainer& out) {
  size_t i = 0;
  while (map.size() - i >= 64) {
    const uint8_t* d = &map[i];
    const uint64_t sectionSize = le64(d), nameBytes = le64(d + 32), encoding = le64(d + 48),
                   pageCount = le64(d + 56);
    i += 64;
    if (nameBytes > map.size() - i || nameBytes % 2 || nameBytes > 512) return fail("section map");
    std::string name;
    for (size_t k = 0; k + 1 < nameBytes; k += 2) {
      const uint16_t c = static_cast<uint16_t>(map[i + k] | map[i + k + 1] << 8);
      if (c == 0) break;
      name += c < 0x80 ? static_cast<char>(c) : '?';
    }
    i += nameBytes;
    const std::string what = name.empty() ? std::string("section map") : name + " section";
    if (pageCount > (map.size() - i) / 56 || pageCount > pages_.size()) return fail(what);
    if (pageCount == 0) continue;
    DwgSection section;
    section.name = name;
    section.number = static_cast<uint32_t>(out.sections.size());
    quiet_ = !dwgSectionNeeded(name);
    const bool read = readSection(&map[i], pageCount, sectionSize, encoding, what, section);
    quiet_ = false;
    i += pageCount * 56;
    if (read)
      out.sections.push_back(std::move(section));
    else if (!dwgSectionNeeded(name))
      out.skipped.push_back(name);
    else
      return false;
  }
  return true;
}

// The pages of one section, `entries` their descriptions.
bool Reader2007::readSection(const uint8_t* entries, uint64_t pageCount, uint64_t sectionSize, uint64_t encoding,
                             const std::string& what, DwgSection& section) {
  if (encoding != 1 && encoding != 4) return fail(what);
  // The pages must cover the section, each used once in the file, before
  // the section is allocated: a stored page holds its data as it is, a
  // coded one at most kMaxPage bytes.
  uint64_t cover = 0;
  for (uint64_t p = 0; p < pageCount; ++p) {
    const uint8_t* e = entries + p * 56;
    const auto page = pages_.find(static_cast<int64_t>(le64(e + 16)));
    if (page == pages_.end() || !used_.insert(page->first).second) return fail(what);
    cover += std::min(le64(e + 8), encoding == 1 ? page->second.size : kMaxPage);
  }
  if (sectionSize > cover) return fail(what);
  section.data.resize(sectionSize);
  std::vector<uint8_t> coded;
  for (uint64_t p = 0; p < pageCount; ++p) {
    const uint8_t* e = entries + p * 56;
    const uint64_t start = le64(e), pageMax = le64(e + 8), number = le64(e + 16), dataSize = le64(e + 24),
                   compressed = le64(e + 32);
    const auto page = pages_.find(static_cast<int64_t>(number));
    if (page == pages_.end() || start > sectionSize || dataSize > sectionSize - start || dataSize > pageMax ||
        pageMax > (encoding == 1 ? page->second.size : kMaxPage) ||
        compressed > page->second.size || compressed == 0)
      return fail(what);
    const uint64_t address = page->second.address;
    if (address > size_ || page->second.size > size_ - address) return fail(what);
    const uint8_t* body = bytes_ + address;
    if (encoding == 4) {
      // Blocks of 251 data bytes, interleaved, each corrected.
      const uint64_t aligned = (compressed + 7) & ~uint64_t{7};
      const uint64_t blocks = (aligned + kRsPageData - 1) / kRsPageData;
      if (blocks * kRsBlock > page->second.size) return fail(what);
      coded.resize(blocks * kRsPageData);
      if (!dwgRsDecodeDataPage(body, blocks, coded.data())) return fail(what);
      body = coded.data();
    }
    uint8_t* target = section.data.data() + start;
    if (compressed >= dataSize) {
      std::memcpy(target, body, dataSize);
    } else {
      size_t written = 0;
      if (!dwgDecompress2007(body, compressed, target, dataSize, written) || written != dataSize) return fail(what);
    }
  }
  return true;
}

bool Reader2007::read(DwgContainer& out) {
  Dwg2007Header header;
  if (!dwgRead2007Header(bytes_, size_, header)) return false;
  std::vector<uint8_t> fields(kHeaderFields);
  if (header.compressedLength < 0) {
    if (header.data.size() < kHeaderFields) return fail("file header");
    std::memcpy(fields.data(), header.data.data(), kHeaderFields);
  } else {
    size_t written = 0;
    if (!dwgDecompress2007(header.data.data(), header.data.size(), fields.data(), fields.size(), written) ||
        written != kHeaderFields)
      return fail("file header");
  }
  auto field = [&](int index) { return le64(&fields[size_t(index) * 8]); };
  out.maintenanceVersion = bytes_[0x0B];
  out.codePage = static_cast<uint16_t>(bytes_[0x13] | bytes_[0x14] << 8);
  const uint64_t mapOffset = field(7);
  if (mapOffset > size_) return fail("page map");
  std::vector<uint8_t> map;
  if (!systemPage(kPagesStart + mapOffset, field(10), field(11), field(3), map, "page map") || !pageMap(map))
    return false;
  const auto sections = pages_.find(static_cast<int64_t>(field(24)));
  if (sections == pages_.end()) return fail("section map");
  if (!systemPage(sections->second.address, field(22), field(25), field(27), map, "section map")) return false;
  return sectionMap(map, out);
}

}  // namespace

bool dwgRead2007Container(const uint8_t* bytes, size_t size, DwgContainer& out) {
  out = DwgContainer();
  return Reader2007(bytes, size).read(out);
}
