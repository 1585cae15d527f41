#pragma once
// Pixel maps: the pixel image behind every raster object, the target of every
// raster decoder and the source of the raster display. A PixMap is a Handle to
// a PixMapRecord; it owns its pixel buffer and its colour table.
//
// Layouts (row 0 on top, rows rowBytes apart, rowBytes a multiple of 4):
//   1 bit   packed most significant bit first; 1 is black with the default table
//   8 bits  an index into the colour table
//   16 bits one big-endian value: an unused bit, 5 bits red, green and blue
//   24 bits red, green, blue
//   32 bits transparency (or 0), red, green, blue

#include <cstdint>

#include "viewer/base/geometry/coords.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"
#include "viewer/raster/colortable.h"

using PixMap = Handle;

using PixelType = uint16_t;
constexpr PixelType PixMono1 = 1;
constexpr PixelType PixGray8 = 8;
constexpr PixelType PixIndexed8 = 24;
constexpr PixelType PixDirect16 = 22;
constexpr PixelType PixDirect24 = 36;
constexpr PixelType PixDirect32 = 50;

// Flag bit: the fourth byte of the pixels (32-bit) or of the colour-table
// entries carries a transparency value.
constexpr uint16_t kPixMapAlpha = 256;

// A null or unlockable pixel map, or arguments an operation refuses.
constexpr Result resRefused = -1;
constexpr Result resUnsupportedPixelType = -70;

struct PixMapRecord {
  Handle pixels;
  int32_t rowBytes;
  uint16_t depth;
  uint16_t pixelType;
  uint16_t constant;  // always 32
  uint16_t flags;
  DeviceRect bounds;
  ColorTable colorTable;
};

inline PixMapRecord* imgRecord(PixMap pm) { return memHandleAs<PixMapRecord>(pm); }

// The largest pixel buffer or work buffer the raster layer makes: the
// program's one decoding budget of pictures (QUORVEL_PICTURE_BUDGET_MB), so
// that the viewer's readers cost no more than the client's. Sizes taken from
// files are computed in 64 bits and refused above it.
uint64_t imgRasterByteLimit();
// True when rows of rowBytes make a buffer the layer accepts (both positive,
// the product at most imgRasterByteLimit()).
bool imgRasterSizeOk(int64_t rowBytes, int64_t rows);
// ((depth * width + 31) >> 3) & ~3, in 64 bits.
int64_t imgRowBytesFor(int64_t depth, int64_t width);
uint16_t imgDepthOfType(PixelType type);

// Creates (or, when *pm is a pixel map, remakes) a pixel map. -1 for a null
// pm; -70 for an unsupported type; -127 for a zero or negative width or
// height or a buffer beyond imgRasterByteLimit(). On failure *pm ends null and a
// given colour table stays the caller's. Without a table the map gets its
// default look: white, through a grey ramp (index 0 white) or the standard
// palette for the 8-bit types.
Result imgNewPixMap(PixMap* pm, PixelType type, const DeviceRect* bounds, ColorTable table);
// The same for a decoder that writes every row itself: the pixels are left
// as the allocator gives them (the grey ramp and the 8-bit palette are still
// made), so the picture is not painted white first.
Result imgNewPixMapForRows(PixMap* pm, PixelType type, const DeviceRect* bounds);
uint8_t* imgLockPixMap(PixMap pm);
void imgUnlockPixMap(PixMap pm);
void imgDisposePixMap(PixMap* pm);
uint16_t imgSetPixMapFlags(PixMap pm, uint16_t flags);
uint16_t imgGetPixMapFlags(PixMap pm);
Result imgSetPixMapColorTable(PixMap pm, ColorTable table);
ColorTable imgGetPixMapColorTable(PixMap pm);
uint8_t* imgGetPixMapBuffer(PixMap pm);
int32_t imgGetPixMapRowBytes(PixMap pm);
uint16_t imgGetPixMapDepth(PixMap pm);
uint16_t imgGetPixMapType(PixMap pm);
Result imgGetPixMapBounds(PixMap pm, DeviceRect* out);
// A one-bit map of type 1 gets every byte of its rows inverted, so that set
// bits mean black; every other map is left alone.
void imgInvertMonoPixMap(PixMap pm);
