#pragma once
// The hotspot record at offset 8192 of the reply area, for the hotspot under the
// pointer: u32 total length (counting itself), the id string and the name string
// (each a u32 byte count and that many bytes of UTF-16, no terminator), a u32
// link flag and the u32 flag word of the object's identity. It is written
// without the mutex and lasts until the next reply of more than 8188 bytes.

#include <cstddef>
#include <cstdint>

// The two string fields together, count words included.
constexpr size_t kHotspotStringBytes = 8188;

// What the record says of an object; the object layer fills it from the
// object's identity (null strings are empty).
struct HotspotFields {
  const char16_t* id;
  const char16_t* name;
  bool hasLink;  // the object carries a "linkuri" attribute
  uint32_t identityFlags;
};

// Writes at most maxBytes (count word included) and returns the bytes written.
size_t reqPutStringField(uint8_t* destination, const char16_t* string, size_t maxBytes);
size_t reqPutWordField(uint8_t* destination, uint32_t value);
// Clears the record; with an object and a request, writes the object's record.
void reqWriteHotspotReply(const HotspotFields* object, const void* request);
