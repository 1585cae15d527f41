#pragma once
// The page container of DWG files from 2004 on (AC1018, AC1024, AC1027 and
// AC1032): the encrypted file header, the page map, the section map and the
// data sections, each decompressed page by page into memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DwgSection {
  std::string name;  // "AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects", ...
  uint32_t number = 0;
  std::vector<uint8_t> data;
};

struct DwgContainer {
  uint16_t codePage = 0;        // the drawing's code page number
  uint8_t maintenanceVersion = 0;
  std::vector<DwgSection> sections;
  // Sections the drawing's objects do not need (file dependencies, summary,
  // preview, ...) whose pages could not be read: left out, by name.
  std::vector<std::string> skipped;
  // Null when the drawing has no section of that name.
  const DwgSection* find(std::string_view name) const;
};

// True for the sections the drawing is read from (header, classes, object
// map, objects): a bad one refuses the drawing, any other is skipped.
bool dwgSectionNeeded(std::string_view name);

// Reads the container of `bytes`; false on failure, with the kit's bad-data
// error naming the part that failed ("Bad data found in the AcDb:Header
// section"); a section that is not needed and cannot be read is left out
// and named in `skipped`. A page whose checksum is wrong fails its section unless
// `checkChecksums` is false (the fuzzing target's changes then reach the
// decompression).
bool dwgRead2004Container(const uint8_t* bytes, size_t size, DwgContainer& out, bool checkChecksums = true);

// The checksum of container pages (two 16-bit sums modulo 0xFFF1) of `size`
// bytes from `seed`.
uint32_t dwgPageChecksum(uint32_t seed, const uint8_t* bytes, size_t size);
// The decrypted 0x6C bytes of the file header at 0x80; false when the file
// is too short for them.
bool dwgDecrypt2004Header(const uint8_t* bytes, size_t size, uint8_t out[0x6C]);

// The file dependencies of the AcDb:FileDepList section: the features
// (a 32-bit count, then each name as a 32-bit byte length and its bytes),
// then the files (a 32-bit count, then for each the full file name, the
// path it was found at, the fingerprint and version GUIDs as such strings,
// the index of its feature, its time stamp and size as 32-bit values, a
// 16-bit "affects graphics" flag and a 32-bit reference count). From 2007
// on the strings are UTF-16 (their lengths still in bytes, so even). Texts
// are kept as stored.
struct DwgFileDependency {
  std::string fullName, foundPath, fingerprint, version;
  int32_t feature = 0, timeStamp = 0, size = 0, references = 0;
  bool affectsGraphics = false;
};
struct DwgFileDependencies {
  std::vector<std::string> features;
  std::vector<DwgFileDependency> files;
};
// False when a count or length runs past the section's bytes, or a wide
// string has an odd length.
bool dwgReadFileDependencies(const uint8_t* bytes, size_t size, bool wide, DwgFileDependencies& out);
