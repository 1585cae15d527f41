// Reading and writing compiled resource blobs.
#include "platform/win32/controls/resource_blob.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/win32/types.h"

namespace ctl {
namespace {

bool get16(const uint8_t* p, size_t size, size_t& pos, uint16_t* v) {
  if (size - pos < 2) return false;
  *v = static_cast<uint16_t>(p[pos] | (p[pos + 1] << 8));
  pos += 2;
  return true;
}

bool get32(const uint8_t* p, size_t size, size_t& pos, uint32_t* v) {
  uint16_t lo, hi;
  if (!get16(p, size, pos, &lo) || !get16(p, size, pos, &hi)) return false;
  *v = lo | (static_cast<uint32_t>(hi) << 16);
  return true;
}

bool getKey(const uint8_t* p, size_t size, size_t& pos, ResourceKey* k) {
  uint16_t isName, ord, len;
  if (!get16(p, size, pos, &isName) || !get16(p, size, pos, &ord) || !get16(p, size, pos, &len)) return false;
  if (size - pos < len) return false;
  k->isName = isName != 0;
  k->ordinal = ord;
  k->name.assign(reinterpret_cast<const char*>(p + pos), len);
  pos += len;
  return true;
}

void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, static_cast<uint16_t>(v & 0xFFFF));
  put16(b, static_cast<uint16_t>(v >> 16));
}
void putKey(std::vector<uint8_t>& b, const ResourceKey& k) {
  put16(b, k.isName ? 1 : 0);
  put16(b, k.ordinal);
  put16(b, static_cast<uint16_t>(k.name.size()));
  b.insert(b.end(), k.name.begin(), k.name.end());
}

}  // namespace

bool readResourceBlob(const uint8_t* blob, size_t size, std::vector<BlobEntry>* out) {
  size_t pos = 0;
  uint32_t magic, version, count;
  if (!blob || !get32(blob, size, pos, &magic) || !get32(blob, size, pos, &version) ||
      !get32(blob, size, pos, &count) || magic != kBlobMagic || version != 1)
    return false;
  std::vector<BlobEntry> entries;
  for (uint32_t i = 0; i < count; ++i) {
    BlobEntry e;
    uint32_t n;
    if (!getKey(blob, size, pos, &e.type) || !getKey(blob, size, pos, &e.name) || !get32(blob, size, pos, &n))
      return false;
    pos = std::min(size, (pos + 3) & ~static_cast<size_t>(3));  // the bytes start 4-aligned
    if (size - pos < n) return false;
    e.data = blob + pos;
    e.size = n;
    pos += n;
    pos = std::min(size, (pos + 3) & ~static_cast<size_t>(3));
    entries.push_back(e);
  }
  *out = std::move(entries);
  return true;
}

void appendBlobEntry(std::vector<uint8_t>& b, const ResourceKey& type, const ResourceKey& name,
                     const std::vector<uint8_t>& data) {
  putKey(b, type);
  putKey(b, name);
  put32(b, static_cast<uint32_t>(data.size()));
  while (b.size() % 4) b.push_back(0);
  b.insert(b.end(), data.begin(), data.end());
  while (b.size() % 4) b.push_back(0);
}

std::vector<uint8_t> finishBlob(std::vector<uint8_t> entries, uint32_t count) {
  std::vector<uint8_t> b;
  put32(b, kBlobMagic);
  put32(b, 1);
  put32(b, count);
  // Entries were aligned from their own start; the 12-byte header keeps that.
  b.insert(b.end(), entries.begin(), entries.end());
  return b;
}

ResourceKey keyOf(const char* s) {
  ResourceKey k;
  if (IS_INTRESOURCE(s)) {
    k.ordinal = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(s));
    return k;
  }
  if (s[0] == '#') {
    char* end = nullptr;
    const unsigned long v = std::strtoul(s + 1, &end, 10);
    if (end && *end == 0 && v <= 0xFFFF && end != s + 1) {
      k.ordinal = static_cast<uint16_t>(v);
      return k;
    }
  }
  k.isName = true;
  for (const char* p = s; *p; ++p) k.name += (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 32) : *p;
  return k;
}

}  // namespace ctl
