#pragma once
// The layout of a compiled resource blob (our own): "QRES", a version word, an
// entry count, then per entry its type, its name and its bytes. Types and
// names are an ordinal or an upper-case ASCII name. Little-endian throughout.
//
//   u32 magic 'QRES'   u32 version (1)   u32 count
//   entry: key type, key name, u32 size, zero padding to 4, bytes[size], zero padding to 4
//   key:   u16 isName, u16 ordinal, u16 length, bytes[length]

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ctl {

struct ResourceKey {
  bool isName = false;
  uint16_t ordinal = 0;
  std::string name;  // upper case
  bool operator==(const ResourceKey& o) const {
    return isName == o.isName && (isName ? name == o.name : ordinal == o.ordinal);
  }
};

struct BlobEntry {
  ResourceKey type;
  ResourceKey name;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

constexpr uint32_t kBlobMagic = 0x53455251;  // "QRES"

// Reads the entries of a blob; false when it is not a whole blob.
bool readResourceBlob(const uint8_t* blob, size_t size, std::vector<BlobEntry>* out);

// Writing (the resource compiler).
void appendBlobEntry(std::vector<uint8_t>& blob, const ResourceKey& type, const ResourceKey& name,
                     const std::vector<uint8_t>& data);
std::vector<uint8_t> finishBlob(std::vector<uint8_t> entries, uint32_t count);

// A key from a resource name as callers pass it: an ordinal (MAKEINTRESOURCE),
// "#123", or a name compared without regard to case.
ResourceKey keyOf(const char* nameOrOrdinal);

}  // namespace ctl
