#pragma once
// New pixel maps out of existing ones: copying a rectangle between two pixel
// maps of any depths with scaling, converting to another pixel type, the
// rotated or scaled image under a matrix, and the colour of one pixel.
// Rectangles of imgCopyPixels are in the coordinates of each map's bounds.

#include <cstdint>

#include "viewer/base/geometry/coords.h"
#include "viewer/base/geometry/matrix.h"
#include "viewer/raster/pixmap.h"

// Mode byte of imgCopyPixels: bits 0-5 a transfer mode applied through an
// intermediate buffer; bit 7 dithered reduction.
constexpr uint8_t kCopyModeMask = 63;

Result imgCopyPixels(PixMap source, PixMap destination, const DeviceRect* sourceRect,
                     const DeviceRect* destinationRect, uint8_t mode, int32_t reserved);
Result imgConvertPixMap(PixMap source, PixMap* out, int16_t type);
Result imgResizePixMap(PixMap pm, PixelType type);
Result imgTransformPixMap(PixMap* pm, const Matrix3* matrix, uint16_t keepSize);
// Turns or mirrors a pixel map of depth 1, 8 or 32 the way a TIFF or EXIF
// orientation (1-8) says its stored rows are to be seen: 1 as stored, 2
// mirrored left to right, 3 turned half round, 4 mirrored top to bottom, 5
// mirrored along the diagonal from the top left, 6 turned a quarter clockwise,
// 7 mirrored along the other diagonal, 8 turned a quarter anticlockwise.
// Other values and depths leave it as it is.
Result imgOrientPixMap(PixMap* pm, uint16_t orientation);
// The colour at column x, row y of the buffer. 16-bit pixels give their
// 5-bit fields widened to 8 bits.
Result imgGetPixelColor(PixMap pm, DevicePoint at, ColorQuad* out);
