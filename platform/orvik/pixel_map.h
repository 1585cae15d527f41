#pragma once
// The framework's pixel maps (upm/opm): a block of pixel rows in memory, top
// row first, each row padded to a multiple of 4 bytes as a device-independent
// bitmap's rows are. Depth 8 holds one byte per pixel, 24 three bytes in
// blue, green, red order (the DIB byte order) and 32 four bytes (blue, green,
// red, unused). Also the conversions between pixel maps and packed DIBs (the
// 40-byte BITMAPINFOHEADER, its colour table and the bits).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CP_PixelMap {
  long width = 0;
  long height = 0;
  long depth = 0;     // 8, 24 or 32
  long rowBytes = 0;  // (width x depth + 31) / 32 x 4
  long locks = 0;
  std::vector<uint8_t> bits;
};

// The bytes of a row of `width` pixels at `depth` bits, padded to 32 bits.
inline long upmRowBytes(long width, long depth) { return ((width * depth + 31) / 32) * 4; }

// A new pixel map of zeros; null for a side of 0, above 65536, or a depth
// other than 8, 24 or 32. The last three arguments are the framework's
// allocation hints (colour table kind, clear, reserved), kept for its
// callers; every map is cleared.
CP_PixelMap* upmNewPixelMap(long width, long height, long depth, long tableKind = 0, long clear = 1,
                            long reserved = 0);
void upmDisposePixelMap(CP_PixelMap* map);
uint8_t* upmLockPixels(CP_PixelMap* map);
void upmUnlockPixels(CP_PixelMap* map);
// Turns the map by quarter turns clockwise (negative and large values wrap);
// an odd number of turns swaps the sides. False for a null map.
bool upmRotatePixelMap(CP_PixelMap* map, long quarterTurns);

// The header fields of a packed DIB a reader relies on.
struct DIBInfo {
  uint32_t headerSize = 0;  // 12 (OS/2), 40, 52, 56, 108 or 124
  int32_t width = 0;
  int32_t height = 0;  // negative: top row first
  uint16_t bitCount = 0;
  uint32_t compression = 0;  // 0 RGB, 1 RLE8, 2 RLE4, 3 BITFIELDS, 6 ALPHABITFIELDS
  uint32_t colorsUsed = 0;
  uint32_t tableEntries = 0;  // entries of the colour table that follows the header
  uint32_t tableBytes = 0;    // bytes of the table (and of the masks after a 40-byte header)
};

// Reads the header of a packed DIB of `size` bytes; false with `error` set when
// it is not one this library draws (a bad size, depth, compression or table).
bool dibReadInfo(const uint8_t* packed, size_t size, DIBInfo& info, std::string* error = nullptr);

// A 32-bit pixel map of a packed DIB (the colour table has biClrUsed entries,
// or 2^bitCount when that is 0; the bits follow it, or start at `bitsOffset`
// bytes into the block when that is not 0); null with `error` set when the
// DIB is bad: too short, a colour index outside the table, broken RLE data.
CP_PixelMap* opmConvertFromWindowsDIB(const uint8_t* packed, size_t size, std::string* error = nullptr,
                                      size_t bitsOffset = 0);
// The packed DIB of a pixel map: 8-bit maps with a grey table of 256
// entries, the others at their own depth without a table. Empty for a null map.
std::vector<uint8_t> opmConvertToWindowsDIB(const CP_PixelMap* map);
