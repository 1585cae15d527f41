#pragma once
// The TIFF reader: image file directories with the baseline tags, the choice
// of an image, and its strips or tiles decoded through the decode job into a
// pixel map. It reads through TiffSource, so a file stream and a block of
// memory (or another stream) serve alike.

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/base/filestream.h"
#include "viewer/base/result.h"
#include "viewer/raster/colortable.h"
#include "viewer/raster/pixmap.h"

constexpr Result resTiffNoDirectory = -14;  // no further directory
constexpr Result resTiffStructure = -2;     // missing or inconsistent structure
constexpr Result resTiffUnsupported = -811; // a value the reader does not support
constexpr Result resTiffBadType = -127;     // an entry of an unknown type

// Where the reader's bytes come from: offsets count from the image's first
// byte (the base offset is added by the reader).
class TiffSource {
 public:
  virtual ~TiffSource() = default;
  // Reads n bytes at the offset; false when they are not all there.
  virtual bool readAt(uint64_t offset, void* out, uint32_t n) = 0;
  virtual uint64_t size() const = 0;
};

class TiffMemorySource : public TiffSource {
 public:
  TiffMemorySource(const uint8_t* data, size_t n) : data_(data), n_(n) {}
  bool readAt(uint64_t offset, void* out, uint32_t n) override;
  uint64_t size() const override { return n_; }

 private:
  const uint8_t* data_;
  size_t n_;
};

class TiffFileSource : public TiffSource {
 public:
  // The stream must be open; size is the length the reader may use.
  TiffFileSource(FileStream* stream, uint64_t size) : stream_(stream), size_(size) {}
  bool readAt(uint64_t offset, void* out, uint32_t n) override;
  uint64_t size() const override { return size_; }

 private:
  FileStream* stream_;
  uint64_t size_;
};

struct TiffReader {
  TiffSource* source = nullptr;
  uint32_t baseOffset = 0;  // added to every offset of the file
  uint32_t end = 0;         // offsets and counts are bounded by it
  bool bigEndian = false;
  uint32_t firstDirectory = 0;
  // The directory last read, with its defaults.
  uint16_t imageState = 1;  // 1 full resolution, 0 reduced, 2 unusable
  int32_t imageLength = 0, imageWidth = 0;
  uint16_t photometric = 0, samplesPerPixel = 1, compression = 1, predictor = 1, resolutionUnit = 2;
  uint32_t xResolution[2] = {72, 1}, yResolution[2] = {72, 1};
  double xDpi = 72, yDpi = 72;
  uint16_t planarConfiguration = 1, fillOrder = 1;
  uint16_t orientation = 1;  // tag 274: how the stored rows are to be seen (1-8)
  std::vector<uint16_t> bitsPerSample;
  uint32_t grayResponseDivisor = 100;
  ColorTable colorMap = nullptr;
  int32_t tileWidth = 0, rowsPerStrip = 0;
  bool tiled = false;
  std::string artist, hostComputer, make, model, software, imageDescription;
  std::vector<uint32_t> offsets, byteCounts;
  uint16_t colourSamples = 1, extraSamples = 0;
  bool associatedAlpha = false;     // tag 338: the first extra sample premultiplies the colours
  std::vector<uint32_t> wideColorMap;  // 0xRRGGBB: the colour map of indices over 8 bits
  uint32_t currentDirectory = 0, nextDirectory = 0;
  ~TiffReader() { imgDisposeColorTable(&colorMap); }
};

// "II" or "MM" and 42; the first directory's offset.
Result imgReadTiffHeader(TiffReader* reader);
// Reads the directory at the offset into the reader (after its defaults).
Result imgReadTiffDirectory(TiffReader* reader, uint32_t offset);
// Image n (1-based; 0 or less: the first full-resolution image, else the
// first reduced one). A chain of directories that comes back to one already
// read ends there.
Result imgChooseTiffImage(TiffReader* reader, int32_t image);
// Decodes the chosen image into a new pixel map (type 0: the reader chooses).
Result imgReadTiffPixMap(TiffReader* reader, PixMap* out, PixelType type);
// The pixel type the reader gives an image without a caller's choice.
PixelType imgTiffPixelType(const TiffReader* reader);

// True for the 8 bytes of a TIFF header.
bool imgSniffTiff(FileStream* stream);
// Counts the image file directories of the file (the stream is opened and
// closed).
Result imgCountTiffImages(FileStream* stream, uint32_t* count);
// A 4-byte big-endian length and the image after it, from the stream's
// position; the stream ends after the image. Offsets inside count from the
// start of the stream.
Result imgReadEmbeddedTiffPixMap(FileStream* stream, PixMap* out, PixelType type);
