// The 2004 page container. Every page lies in the file at an address the
// page map gives (pages follow one another from 0x100); system pages (page
// map, section map) carry a plain 20-byte header, data pages a 32-byte
// header masked with their address. Every size read from the file is
// checked against the file, or against the section it fills, before
// anything is allocated for it.
#include "platform/opendwg/dwg/container2004.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform/opendwg/dwg/lz77.h"
#include "platform/opendwg/kit_internal.h"

namespace {

constexpr size_t kHeaderAddress = 0x80;
constexpr size_t kHeaderSize = 0x6C;
constexpr size_t kFirstPage = 0x100;
constexpr uint32_t kPageMapType = 0x41630E3B;
constexpr uint32_t kSectionMapType = 0x4163003B;
constexpr uint32_t kDataPageType = 0x4163043B;
constexpr uint32_t kDataPageMask = 0x4164536B;
constexpr size_t kSystemHeader = 20;
constexpr size_t kDataHeader = 32;
// Compressed data pages decompress to at most this many bytes each; stored
// pages are at most the file's length.
constexpr uint32_t kMaxPageSize = 0x7400;

uint32_t rl(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t rll(const uint8_t* p) { return rl(p) | uint64_t(rl(p + 4)) << 32; }

uint32_t crc32(const uint8_t* bytes, size_t size) {
  static const auto table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

struct Page {
  uint64_t address = 0;
  uint64_t size = 0;
};

class Reader {
 public:
  Reader(const uint8_t* bytes, size_t size, bool checkChecksums)
      : bytes_(bytes), size_(size), check_(checkChecksums) {}
  bool read(DwgContainer& out);

 private:
  bool fail(const std::string& what) {
    if (!quiet_) kitReportErrorText(kitErrBadData, kitFileBadData, "Bad data found in the " + what);
    return false;
  }
  bool readSection(const uint8_t* d, const uint8_t* pagesOf, uint32_t pageCount, std::set<uint32_t>& used,
                   DwgSection& section);
  bool readPageMap(uint64_t address);
  bool readSystemPage(uint64_t address, uint32_t type, std::vector<uint8_t>& data, const char* what);
  bool readSectionMap(uint32_t pageNumber, DwgContainer& out);
  bool readDataPage(const Page& page, uint32_t section, uint32_t compressed, uint32_t dataSize,
                    uint64_t start, uint64_t sectionSize, uint32_t pageSize, std::vector<uint8_t>& data,
                    const std::string& name);

  const uint8_t* bytes_;
  size_t size_;
  bool check_;
  bool quiet_ = false;  // reading a section that is not needed: failures are not reported
  std::map<uint32_t, Page> pages_;
  std::vector<uint8_t> scratch_;  // one decompressed page
  size_t dataPages_ = 0;  // pages large enough for a data page's header
};

bool Reader::readSystemPage(uint64_t address, uint32_t type, std::vector<uint8_t>& data, const char* what) {
  if (address > size_ || size_ - address < kSystemHeader) return fail(what);
  const uint8_t* h = bytes_ + address;
  const uint32_t decompressed = rl(h + 4), compressed = rl(h + 8), method = rl(h + 12);
  if (rl(h) != type || compressed > size_ - address - kSystemHeader || decompressed > size_ ||
      (method != 2 && method != 1))
    return fail(what);
  const uint8_t* body = h + kSystemHeader;
  if (check_) {
    uint8_t header[kSystemHeader];
    std::memcpy(header, h, kSystemHeader);
    std::memset(header + 16, 0, 4);
    const uint32_t sum = dwgPageChecksum(dwgPageChecksum(0, header, kSystemHeader), body, compressed);
    if (sum != rl(h + 16)) return fail(what);
  }
  if (method == 1) {
    if (compressed != decompressed) return fail(what);
    data.assign(body, body + compressed);
    return true;
  }
  data.resize(decompressed);
  size_t written = 0;
  if (!dwgDecompress2004(body, compressed, data.data(), data.size(), written) || written != decompressed)
    return fail(what);
  return true;
}

bool Reader::readPageMap(uint64_t address) {
  std::vector<uint8_t> map;
  if (!readSystemPage(address, kPageMapType, map, "page map")) return false;
  uint64_t at = kFirstPage;
  size_t i = 0;
  while (i + 8 <= map.size()) {
    const int32_t number = static_cast<int32_t>(rl(&map[i]));
    const uint32_t pageSize = rl(&map[i + 4]);
    i += 8;
    if (number < 0) {
      // A gap: parent, left and right nodes and a zero follow.
      if (map.size() - i < 16) return fail("page map");
      i += 16;
    } else if (!pages_.emplace(static_cast<uint32_t>(number), Page{at, pageSize}).second) {
      return fail("page map");  // a page listed twice
    } else if (pageSize >= kDataHeader && at + kDataHeader <= size_) {
      ++dataPages_;
    }
    // The last page may be stored shorter than its size; pages are checked
    // against the file where they are read.
    at += pageSize;
    if (at > size_ + uint64_t{pageSize}) return fail("page map");
  }
  if (i != map.size()) return fail("page map");
  return true;
}

bool Reader::readDataPage(const Page& page, uint32_t section, uint32_t compressed, uint32_t dataSize,
                          uint64_t start, uint64_t sectionSize, uint32_t pageSize,
                          std::vector<uint8_t>& data, const std::string& name) {
  const std::string what = name + " section";
  // The part of the page the file holds.
  const uint64_t stored = std::min<uint64_t>(page.size, size_ - std::min<uint64_t>(page.address, size_));
  if (stored < kDataHeader) return fail(what);
  uint8_t h[kDataHeader];
  const uint32_t mask = kDataPageMask ^ static_cast<uint32_t>(page.address);
  for (size_t k = 0; k < kDataHeader; k += 4) {
    const uint32_t v = rl(bytes_ + page.address + k) ^ mask;
    for (int b = 0; b < 4; ++b) h[k + b] = static_cast<uint8_t>(v >> (8 * b));
  }
  const uint32_t size = rl(h + 8);
  if (rl(h) != kDataPageType || rl(h + 4) != section || size != dataSize || size > stored - kDataHeader)
    return fail(what);
  const uint8_t* body = bytes_ + page.address + kDataHeader;
  // The checksum at 0x18 covers the header (with that field zero), seeded
  // with the checksum of the page's compressed data.
  if (check_) {
    const uint32_t stored = rl(h + 24);
    std::memset(h + 24, 0, 4);
    if (dwgPageChecksum(dwgPageChecksum(0, body, size), h, kDataHeader) != stored) return fail(what);
  }
  // A page decompresses to at most the section's page size (the rest of
  // the last page is padding); the section takes its part of it and grows
  // only as far as pages that passed their checks reach.
  const size_t room = std::min<uint64_t>(pageSize, sectionSize - start);
  if (data.size() < start + room) data.resize(start + room);
  if (compressed != 2) {
    std::memcpy(data.data() + start, body, std::min<size_t>(size, room));
    return true;
  }
  scratch_.resize(pageSize);
  size_t written = 0;
  if (!dwgDecompress2004(body, size, scratch_.data(), scratch_.size(), written)) return fail(what);
  std::memcpy(data.data() + start, scratch_.data(), std::min(written, room));
  return true;
}

bool Reader::readSectionMap(uint32_t pageNumber, DwgContainer& out) {
  const auto mapPage = pages_.find(pageNumber);
  if (mapPage == pages_.end()) return fail("section map");
  std::vector<uint8_t> map;
  if (!readSystemPage(mapPage->second.address, kSectionMapType, map, "section map")) return false;
  if (map.size() < 20) return fail("section map");
  const uint32_t count = rl(&map[0]);
  size_t i = 20;
  std::set<uint32_t> used;
  for (uint32_t s = 0; s < count; ++s) {
    if (map.size() - i < 96) return fail("section map");
    const uint8_t* d = &map[i];
    // A section without pages (writers list AcDb:Template so) holds nothing.
    const uint32_t pageCount = rl(d + 8);
    const char* rawName = reinterpret_cast<const char*>(d + 32);
    DwgSection section;
    section.name.assign(rawName, strnlen(rawName, 64));
    i += 96;
    if (pageCount > (map.size() - i) / 16) return fail("section map");
    quiet_ = !dwgSectionNeeded(section.name);
    const bool read = readSection(d, &map[i], pageCount, used, section);
    quiet_ = false;
    i += size_t{pageCount} * 16;
    if (read)
      out.sections.push_back(std::move(section));
    else if (!dwgSectionNeeded(section.name))
      out.skipped.push_back(section.name);
    else
      return false;
  }
  return true;
}

// One section of the map: its description `d` and its page entries.
bool Reader::readSection(const uint8_t* d, const uint8_t* pagesOf, uint32_t pageCount, std::set<uint32_t>& used,
                         DwgSection& section) {
  const uint64_t sectionSize = pageCount ? rll(d) : 0;
  const uint32_t maxSize = rl(d + 12), compressed = rl(d + 20), number = rl(d + 24), encrypted = rl(d + 28);
  // Every page lies in the file, so a section has at most the file's pages.
  if (pageCount > dataPages_ || maxSize > (compressed == 2 ? kMaxPageSize : size_) ||
      sectionSize > uint64_t(pageCount) * maxSize || (compressed != 1 && compressed != 2) || encrypted == 1)
    return fail(section.name.empty() ? std::string("section map") : section.name + " section");
  section.number = number;
  for (uint32_t p = 0; p < pageCount; ++p) {
    const uint8_t* e = pagesOf + size_t{p} * 16;
    const uint32_t pageNo = rl(e), dataSize = rl(e + 4);
    const uint64_t start = rll(e + 8);
    const auto page = pages_.find(pageNo);
    if (page == pages_.end() || !used.insert(pageNo).second || start >= sectionSize)
      return fail(section.name + " section");
    if (!readDataPage(page->second, number, compressed, dataSize, start, sectionSize, maxSize, section.data,
                      section.name))
      return false;
  }
  section.data.resize(sectionSize);
  return true;
}

bool Reader::read(DwgContainer& out) {
  uint8_t h[kHeaderSize];
  if (!dwgDecrypt2004Header(bytes_, size_, h)) return fail("file header");
  if (std::memcmp(h, "AcFssFcAJMB", 12) != 0) return fail("file header");
  if (check_) {
    const uint32_t stored = rl(h + 0x68);
    std::memset(h + 0x68, 0, 4);
    if (crc32(h, kHeaderSize) != stored) return fail("file header");
  }
  out.maintenanceVersion = bytes_[0x0B];
  out.codePage = static_cast<uint16_t>(bytes_[0x13] | bytes_[0x14] << 8);
  const uint64_t pageMap = rll(h + 0x54);
  if (pageMap > size_ - kFirstPage) return fail("page map");
  if (!readPageMap(pageMap + kFirstPage)) return false;
  return readSectionMap(rl(h + 0x5C), out);
}

}  // namespace

bool dwgSectionNeeded(std::string_view name) {
  return name == "AcDb:Header" || name == "AcDb:Classes" || name == "AcDb:Handles" || name == "AcDb:AcDbObjects";
}

const DwgSection* DwgContainer::find(std::string_view name) const {
  for (const DwgSection& s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

uint32_t dwgPageChecksum(uint32_t seed, const uint8_t* bytes, size_t size) {
  uint32_t sum1 = seed & 0xFFFF, sum2 = seed >> 16;
  while (size != 0) {
    const size_t chunk = std::min<size_t>(0x15B0, size);
    size -= chunk;
    for (size_t i = 0; i < chunk; ++i) {
      sum1 += *bytes++;
      sum2 += sum1;
    }
    sum1 %= 0xFFF1;
    sum2 %= 0xFFF1;
  }
  return sum2 << 16 | (sum1 & 0xFFFF);
}

bool dwgDecrypt2004Header(const uint8_t* bytes, size_t size, uint8_t out[0x6C]) {
  if (size < kHeaderAddress + kHeaderSize) return false;
  uint32_t seed = 1;
  for (size_t i = 0; i < kHeaderSize; ++i) {
    seed = seed * 0x343FD + 0x269EC3;
    out[i] = bytes[kHeaderAddress + i] ^ static_cast<uint8_t>(seed >> 16);
  }
  return true;
}

bool dwgRead2004Container(const uint8_t* bytes, size_t size, DwgContainer& out, bool checkChecksums) {
  out = DwgContainer();
  if (size < kFirstPage) {
    kitReportErrorText(kitErrBadData, kitFileBadData, "Bad data found in the file header");
    return false;
  }
  return Reader(bytes, size, checkChecksums).read(out);
}

bool dwgReadFileDependencies(const uint8_t* bytes, size_t size, bool wide, DwgFileDependencies& out) {
  out = DwgFileDependencies();
  size_t at = 0;
  const auto int32 = [&](int32_t& v) {
    if (size - at < 4) return false;
    v = static_cast<int32_t>(rl(bytes + at));
    at += 4;
    return true;
  };
  const auto text = [&](std::string& v) {
    int32_t length = 0;
    if (!int32(length) || length < 0 || static_cast<uint32_t>(length) > size - at || (wide && length % 2)) return false;
    v.assign(reinterpret_cast<const char*>(bytes + at), static_cast<size_t>(length));
    at += static_cast<size_t>(length);
    return true;
  };
  int32_t features = 0, files = 0;
  // Each feature takes at least 4 bytes, each file at least 38.
  if (!int32(features) || features < 0 || static_cast<uint32_t>(features) > (size - at) / 4) return false;
  out.features.resize(static_cast<size_t>(features));
  for (std::string& f : out.features)
    if (!text(f)) return false;
  if (!int32(files) || files < 0 || static_cast<uint32_t>(files) > (size - at) / 38) return false;
  out.files.resize(static_cast<size_t>(files));
  for (DwgFileDependency& f : out.files) {
    if (!text(f.fullName) || !text(f.foundPath) || !text(f.fingerprint) || !text(f.version) || !int32(f.feature) ||
        !int32(f.timeStamp) || !int32(f.size) || size - at < 2)
      return false;
    f.affectsGraphics = (bytes[at] | bytes[at + 1] << 8) != 0;
    at += 2;
    if (!int32(f.references)) return false;
  }
  return true;
}
