#pragma once
// The decode job under every raster reader: a reader describes its data in a
// RasterDescriptor, feeds one block (a strip, a tile, a row, a plane) per
// call, and ends the job. Each call decompresses the block, unpacks samples of
// any width to bytes, converts the colour model and writes the result into a
// rectangle of the target pixel map. The job also holds the pixel scaler of
// the raster display.

#include <cstdint>

#include "viewer/base/geometry/coords.h"
#include "viewer/base/result.h"
#include "viewer/raster/colortable.h"
#include "viewer/raster/pixmap.h"

using RasterCompression = uint16_t;
constexpr RasterCompression kRasterUncompressed = 1;
constexpr RasterCompression kRasterHuffman = 2;        // CCITT modified Huffman
constexpr RasterCompression kRasterGroup3 = 3;         // one-dimensional, rows led by EOL
constexpr RasterCompression kRasterGroup4 = 4;
constexpr RasterCompression kRasterLzw = 5;
constexpr RasterCompression kRasterLzwDifferenced = 6; // LZW with horizontal differencing
constexpr RasterCompression kRasterRunList = 7;        // (count, value) runs, rows on 16-bit boundaries
constexpr RasterCompression kRasterRunListAligned = 8; // rows aligned in pixels, continuing bit by bit
constexpr RasterCompression kRasterBackground = 9;
constexpr RasterCompression kRasterForeground = 10;
constexpr RasterCompression kRasterPackBits = 11;
constexpr RasterCompression kRasterBmpRle4 = 12;
constexpr RasterCompression kRasterBmpRle8 = 13;

// Colour models (low 7 bits of the model word) and its flag bits.
constexpr uint16_t kModelAsIs = 0;
constexpr uint16_t kModelRgb = 1;
constexpr uint16_t kModelBgr = 2;
constexpr uint16_t kModelCmyk = 3;
constexpr uint16_t kModelLab = 5;
constexpr uint16_t kModelLabAlt = 6;
constexpr uint16_t kModelNoExpand = 128;  // write 3-byte pixels without the fourth byte
constexpr uint16_t kModelInvert = 256;    // invert 1-bit and 8-bit data

constexpr Result resDecodeRefused = resRefused;  // no pixel map, or one that cannot take the data
constexpr Result resBadRuns = -2;         // run-length data overfills a row or runs out
constexpr Result resUnsupported = -3;     // unknown method or colour model

struct RasterJob;

struct RasterDescriptor {
  PixMap pixMap = nullptr;
  RasterCompression compression = 0;
  uint16_t colorModel = 0;
  uint8_t bitsPerSample[8] = {};
  uint8_t samplesPerPixel = 0;
  uint8_t extraSamples = 0;  // trailing samples that are dropped (alpha)
  uint8_t planes = 0;        // 1 (or 0): interleaved; n: one plane per sample
  uint8_t planeIndex = 0;
  const uint8_t* data = nullptr;  // this call's block; null ends the job
  DeviceRect rect{};              // where the block lands in the pixel map
  uint32_t available = 0;         // bytes of the block that may be read
  uint32_t length = 0;            // in: block length; out (methods 1, 12, 13): bytes consumed
  uint32_t sourceRowBytes = 0;    // 0: length / rows
  ColorTable palette = nullptr;   // expands one-sample data into direct colour
  RasterJob* job = nullptr;
  uint32_t runCountBits = 0;      // methods 7 and 8
  uint32_t rowAlignment = 0;      // method 8
  uint32_t ccittContinuous = 0;   // nonzero: CCITT rows follow each other bit by bit
  uint32_t fillColor = 0;         // method 9 for 32-bit pixels
  uint8_t swapPairs = 0;          // nonzero: samples of 16 bits stored low byte first
  uint8_t scaleSamples = 0;       // nonzero: a lone sample of any width spans 0-255 over its range
  uint8_t associatedAlpha = 0;    // nonzero: colours are premultiplied by the first extra sample
  uint8_t differenced = 0;        // nonzero: rows are horizontally differenced (methods 1 and 11)
  const uint32_t* wideColours = nullptr;  // 0xRRGGBB by index: palettes of samples over 8 bits
  uint32_t wideColourCount = 0;           // indices from here on are white
};

Result imgBeginRasterDecode(RasterDescriptor* d);
Result imgDecodeRaster(RasterDescriptor* d);
void imgEndRasterDecode(RasterDescriptor* d);
// Decompresses the current block into the job's work buffer (the job must
// have begun); -3 for an unknown method.
Result imgDecompress(RasterDescriptor* d);

// Resamples the source rectangle into the destination rectangle of another
// buffer, writing only inside the clip rectangle: a triangle filter (smooth,
// 1- or 8-bit source into 8 bits), bilinear interpolation (smooth, others) or
// the nearest pixel. Destination depth 8 or 24 when smooth.
void imgScalePixels(const void* source, int32_t sourceRowBytes, int16_t sourceDepth, void* destination,
                    int32_t destinationRowBytes, int16_t destinationDepth, const DeviceRect* sourceRect,
                    const DeviceRect* destinationRect, const DeviceRect* clipRect, bool smooth);

// What a BMP run-length row (methods 12, 13) left for its reader: the x where
// the next row starts, the rows a delta skipped, the bytes it consumed and
// whether it met the end of the bitmap (or a delta past the last row).
struct BmpRunState {
  uint16_t xStart;
  uint16_t rowsToSkip;
  uint16_t consumed;
  uint16_t endOfBitmap;
};
BmpRunState imgGetBmpRunState(const RasterDescriptor* d);
