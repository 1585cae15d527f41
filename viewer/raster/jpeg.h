#pragma once
// The JPEG reader over libjpeg's decompressor: the data come from a file
// stream or a memory block, 4096 bytes at a time; grey images become 8-bit
// grey maps (index 0 white) and colour images 32-bit maps.

#include <cstdint>

#include "viewer/base/filestream.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"
#include "viewer/raster/pixmap.h"

constexpr Result resJpegError = -127;         // libjpeg refused the data
constexpr Result resJpegNoHeader = -13;       // no valid header
constexpr Result resJpegColourSpace = -811;   // CMYK and the other colour spaces

constexpr uint32_t kJpegChunk = 4096;

// Where the compressed bytes come from: a stream, or the data of a handle
// from an offset on.
struct JpegInput {
  FileStream* stream = nullptr;
  Handle memory = nullptr;
  uint32_t offset = 0;
  uint32_t remaining = 0;
};

struct JpegImage {
  PixMap pixMap = nullptr;  // the caller's once decoded
  double xDpi = 72, yDpi = 72;
  int32_t width = 0, height = 0;
  PixelType pixelType = 0;
  // The densities gave pixels more than four times as tall as wide or the
  // reverse: the larger density is taken for both.
  bool aspectIgnored = false;
  // The EXIF orientation (1-8, see imgOrientPixMap); 1 without one. The
  // pixel map is as stored: the importer turns it.
  uint16_t orientation = 1;
};

// The orientation tag of an EXIF block (an APP1 segment's data, "Exif"
// first); 1 when it has none or is damaged.
uint16_t imgExifOrientation(const uint8_t* data, size_t size);

// The most a JFIF density may make a pixel longer one way than the other.
constexpr double kJpegMostAspect = 4.0;

// Decodes the whole image; a truncated file keeps the rows decoded before
// its end.
Result imgDecodeJpeg(JpegInput* input, JpegImage* image);
// True when the stream holds a JPEG header libjpeg accepts (it is rewound).
bool imgSniffJpeg(FileStream* stream);
