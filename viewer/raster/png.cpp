/*
 * Decodes PNG data from a stream or a memory block into a pixel map, and writes a pixel map out as
 * PNG. Reading is driven by decode: it collects the chunks before the image data, picks a map type
 * and sizes the buffers, then inflates the IDAT chunks into one buffer of filtered rows. Once that
 * buffer is complete, the rows are unfiltered in place and stored pixel by pixel. All steps share
 * one PngReader, which frees whatever is still its own when decoding stops early. Writing goes the
 * other way, through an unfiltered 32-bit copy of the map.
 */
#include "viewer/raster/png.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "viewer/raster/pixcopy.h"

namespace {

constexpr uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

// Packs four letters the way be32 reads them from the data, so chunk types compare as integers:
// "IHDR" becomes 0x49484452. The casts to uint8_t keep a signed char from spreading its sign bit.
constexpr uint32_t chunkType(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}
constexpr uint32_t kIHDR = chunkType("IHDR"), kPLTE = chunkType("PLTE"), kIDAT = chunkType("IDAT"),
                   kIEND = chunkType("IEND"), kbKGD = chunkType("bKGD"), kcHRM = chunkType("cHRM"),
                   kgAMA = chunkType("gAMA"), ktRNS = chunkType("tRNS");
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

uint32_t be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// One of the seven interlace passes: where its first pixel lies and how far apart its rows and
// columns are in the full image. A pass that a small image does not reach keeps zero rows and
// takes no bytes in the data.
struct PngPass {
  uint32_t startRow, startColumn, rowStep, columnStep;
  uint32_t samples = 0, rowBytes = 0, rows = 0;  // row bytes with the filter byte
};

// The state of one decoding run. chunkLength and chunkType describe the chunk whose header was
// read last, with its data still ahead in the source. The pixels pointer belongs to pixMap and is
// valid only as long as that map is.
struct PngReader {
  uint32_t chunkLength = 0, chunkType = 0;
  uint32_t width = 0, height = 0;
  uint8_t bitDepth = 0, colourType = 0, compression = 0, filter = 0, interlace = 0;
  uint32_t chromaticities[8] = {};
  uint32_t crc = 0;
  uint32_t gamma = 0;
  std::vector<uint8_t> palette;  // red, green, blue per entry
  bool hasPalette = false;
  std::vector<uint8_t> background;
  // "tRNS": the alpha of each palette entry, or the one grey or RGB sample
  // value that is transparent (16 bits a sample, big-endian).
  std::vector<uint8_t> transparency;
  bool hasTransparency = false;
  bool keepsAlpha = false;  // the 32-bit map holds the image's transparency
  std::vector<uint8_t> compressed;
  // Holds rowStride + total bytes. The leading zero row stands in for the missing row above the
  // first one, so the filters need no special case there.
  std::vector<uint8_t> rows;  // the zero row, then every filtered row
  std::vector<PngPass> passes;
  uint64_t total = 0;
  // The source: a stream, or a block of memory.
  FileStream* stream = nullptr;
  const uint8_t* memory = nullptr;
  uint64_t memorySize = 0, memoryPosition = 0;
  PixMap pixMap = nullptr;
  uint8_t* pixels = nullptr;
  int32_t pixRowBytes = 0;
  PixelType pixelType = 0;
  bool invert = false;
  uint16_t channels = 0, bitsPerPixel = 0;
  uint32_t rowStride = 0;
  z_stream zs{};
  bool zsOpen = false;
  // Covers every early return of the decoder. decode sets pixMap to null once the map has passed
  // to the caller, so a finished picture is not freed here.
  ~PngReader() {
    if (zsOpen) inflateEnd(&zs);
    imgDisposePixMap(&pixMap);
  }
};

// ---- the source ----

uint64_t bytesLeft(PngReader* r) {
  if (!r->stream) return r->memorySize - r->memoryPosition;
  int64_t length = 0, position = 0;
  if (fsGetOpenFileLength(r->stream, &length) != resOk || fsGetPosition(r->stream, &position) != resOk) return UINT64_MAX;
  return length > position ? static_cast<uint64_t>(length - position) : 0;
}

Result readSource(PngReader* r, void* buffer, uint32_t n) {
  if (n == 0) return resOk;
  if (r->stream) return fsRead(r->stream, buffer, static_cast<int32_t>(n));
  // Written as a subtraction because the position never passes the size, while position + n could
  // go beyond it. A short block moves the position to the end, so later reads fail as well.
  if (r->memorySize - r->memoryPosition < n) {
    r->memoryPosition = r->memorySize;
    return resEndOfFile;
  }
  std::memcpy(buffer, r->memory + r->memoryPosition, n);
  r->memoryPosition += n;
  return resOk;
}

Result skipSource(PngReader* r, uint32_t n) {
  if (r->stream) return fsSetPosition(r->stream, kSeekRelative, n);
  if (r->memorySize - r->memoryPosition < n) {
    r->memoryPosition = r->memorySize;
    return resEndOfFile;
  }
  r->memoryPosition += n;
  return resOk;
}

// ---- chunks ----

Result imgReadPngChunkHeader(PngReader* r) {
  uint8_t header[8];
  if (Result res = readSource(r, header, 8); res != resOk) return res;
  r->chunkLength = be32(header);
  r->chunkType = be32(header + 4);
  if (r->chunkLength > kMaxChunkLength) return resPngBad;
  // A chunk longer than what is left is cut: the end of the data inside it.
  if (static_cast<uint64_t>(r->chunkLength) + 4 > bytesLeft(r)) return resEndOfFile;
  // A PNG checksum covers the type and the data but not the length, so it starts with the last
  // four header bytes and imgReadPngChunkData carries it on.
  r->crc = static_cast<uint32_t>(crc32(0, header + 4, 4));
  return resOk;
}

// The chunk's data into buffer (the length of the current chunk) and its CRC checked.
Result imgReadPngChunkData(PngReader* r, uint8_t* buffer) {
  if (Result res = readSource(r, buffer, r->chunkLength); res != resOk) return res;
  r->crc = static_cast<uint32_t>(crc32(r->crc, buffer, r->chunkLength));
  uint8_t stored[4];
  if (Result res = readSource(r, stored, 4); res != resOk) return res;
  return be32(stored) == r->crc ? resOk : resPngBad;
}

// Reads chunks up to the first IDAT or IEND and returns with that header read but its data
// untouched. imgInflatePngData relies on this to pick up the first IDAT where it lies.
Result imgReadPngChunks(PngReader* r) {
  for (;;) {
    if (Result res = imgReadPngChunkHeader(r); res != resOk) return res;
    const uint32_t n = r->chunkLength;
    if (r->chunkType == kIDAT || r->chunkType == kIEND) return resOk;
    std::vector<uint8_t> data;
    const bool known = r->chunkType == kIHDR || r->chunkType == kPLTE || r->chunkType == kbKGD ||
                       r->chunkType == kcHRM || r->chunkType == kgAMA || r->chunkType == ktRNS;
    if (!known) {
      // Steps over the data and the 4 checksum bytes, without checking them. The length is at most
      // 0x7FFFFFFF, so n + 4 still fits 32 bits.
      if (Result res = skipSource(r, n + 4); res != resOk) return res;
      continue;
    }
    // The fixed lengths are tested before any field is read, since the code below takes bytes up
    // to d[12] of IHDR and d[31] of cHRM. A palette needs whole 3-byte entries, at most 256 of
    // them.
    if ((r->chunkType == kIHDR && n != 13) || (r->chunkType == kPLTE && (n % 3 != 0 || n / 3 > 256)) ||
        (r->chunkType == kcHRM && n != 32) || (r->chunkType == kgAMA && n != 4))
      return resPngBad;
    data.resize(n);
    if (Result res = imgReadPngChunkData(r, data.data()); res != resOk) return res;
    const uint8_t* d = data.data();
    if (r->chunkType == kIHDR) {
      r->width = be32(d);
      r->height = be32(d + 4);
      r->bitDepth = d[8];
      r->colourType = d[9];
      r->compression = d[10];
      r->filter = d[11];
      r->interlace = d[12];
    } else if (r->chunkType == kPLTE) {
      r->palette = std::move(data);
      r->hasPalette = true;
    } else if (r->chunkType == kbKGD) {
      r->background = std::move(data);
    } else if (r->chunkType == ktRNS) {
      r->transparency = std::move(data);
      r->hasTransparency = true;
    } else if (r->chunkType == kcHRM) {
      for (int i = 0; i < 8; ++i) r->chromaticities[i] = be32(d + 4 * i);
    } else {
      r->gamma = be32(d);
    }
  }
}

// ---- the pixel map ----

bool depthAllowed(uint8_t type, uint8_t depth) {
  switch (type) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

// A palette of two entries, black and white in either order; sets the
// invert flag when entry 0 is black.
bool blackWhitePalette(PngReader* r) {
  if (!r->hasPalette || r->palette.size() < 6) return false;
  const uint8_t* p = r->palette.data();
  const bool black0 = !p[0] && !p[1] && !p[2], white0 = p[0] == 255 && p[1] == 255 && p[2] == 255;
  const bool black1 = !p[3] && !p[4] && !p[5], white1 = p[3] == 255 && p[4] == 255 && p[5] == 255;
  if (!((black0 && white1) || (white0 && black1))) return false;
  r->invert = black0;
  return true;
}

// Works out the bytes of one row and of the whole inflated image, filter bytes included, and
// refuses sizes over the raster limit before a buffer is made. An interlaced image counts as seven
// smaller images, one behind the other.
Result imgSetUpPngPasses(PngReader* r) {
  static constexpr uint32_t startRow[7] = {0, 0, 4, 0, 2, 0, 1}, startColumn[7] = {0, 4, 0, 2, 0, 1, 0},
                            rowStep[7] = {8, 8, 8, 4, 4, 2, 2}, columnStep[7] = {8, 8, 4, 4, 2, 2, 1};
  const uint64_t bpp = r->bitsPerPixel;
  uint64_t stride = 0, total = 0;
  if (r->interlace == 1) {
    for (int i = 0; i < 7; ++i) {
      PngPass p{startRow[i], startColumn[i], rowStep[i], columnStep[i]};
      if (r->width > p.startColumn && r->height > p.startRow) {
        // Rounds up to count the columns the pass touches. With width 10, start column 2 and step
        // 4 this is (10 - 2 + 3) / 4 = 2, for columns 2 and 6. Rows are counted the same way.
        p.samples = static_cast<uint32_t>((uint64_t{r->width} - p.startColumn + p.columnStep - 1) / p.columnStep);
        p.rows = static_cast<uint32_t>((uint64_t{r->height} - p.startRow + p.rowStep - 1) / p.rowStep);
        const uint64_t bytes = (bpp * p.samples + 7) / 8 + 1;
        if (bytes > imgRasterByteLimit()) return resPngBad;
        p.rowBytes = static_cast<uint32_t>(bytes);
        // The stride of an interlaced image is its widest pass row, so the one zero row is long
        // enough to stand above the first row of each pass.
        stride = std::max(stride, bytes);
        total += uint64_t{p.rows} * bytes;
      }
      r->passes.push_back(p);
    }
  } else if (r->interlace == 0) {
    stride = (uint64_t{r->width} * bpp + 7) / 8 + 1;
    total = uint64_t{r->height} * stride;
  } else {
    return resPngBad;
  }
  if (stride > imgRasterByteLimit() || total > imgRasterByteLimit()) return resPngBad;
  r->rowStride = static_cast<uint32_t>(stride);
  r->total = total;
  return resOk;
}

Result imgSetUpPngPixMap(PngReader* r) {
  // An image without IHDR still has width 0 and is refused here. The colour type must pass this
  // test before it indexes the 7-entry channel table, and the size limit lets width and height fit
  // the signed bounds below.
  if (!depthAllowed(r->colourType, r->bitDepth) || r->width == 0 || r->height == 0 ||
      r->width > kMaxChunkLength || r->height > kMaxChunkLength)
    return resPngBad;
  static constexpr uint16_t channelsOf[7] = {1, 0, 3, 1, 2, 0, 4};
  r->channels = channelsOf[r->colourType];
  r->bitsPerPixel = static_cast<uint16_t>(r->bitDepth * r->channels);
  switch (r->colourType) {
    case 0:
      r->pixelType = r->bitDepth == 1 ? PixMono1 : PixGray8;
      // PNG grey 0 is black, but in a one-bit map 1 is black, so the finished bits have to be
      // inverted.
      r->invert = r->bitDepth == 1;
      break;
    case 3: r->pixelType = r->bitDepth == 1 && blackWhitePalette(r) ? PixMono1 : PixDirect32; break;
    default: r->pixelType = PixDirect32; break;
  }
  // A 32-bit map keeps the transparency of an alpha channel or of "tRNS";
  // one-bit and grey maps cannot, and show the page (white) through instead.
  r->keepsAlpha = r->pixelType == PixDirect32 && (r->colourType == 4 || r->colourType == 6 || r->hasTransparency);
  if (Result res = imgSetUpPngPasses(r); res != resOk) return res;
  try {
    // At least one byte, so that an empty first IDAT still has storage behind it: zlib's crc32
    // given a null pointer returns its start value instead of carrying the checksum on.
    r->compressed.resize(std::max<uint32_t>(r->chunkLength, 1));
    r->rows.assign(r->total + r->rowStride, 0);
  } catch (const std::bad_alloc&) {
    return resOutOfMemory;
  }
  const DeviceRect bounds{0, 0, static_cast<int32_t>(r->height), static_cast<int32_t>(r->width)};
  if (Result res = imgNewPixMap(&r->pixMap, r->pixelType, &bounds, nullptr); res != resOk) return res;
  if (r->keepsAlpha) imgSetPixMapFlags(r->pixMap, kPixMapAlpha);
  r->pixels = imgLockPixMap(r->pixMap);
  r->pixRowBytes = imgGetPixMapRowBytes(r->pixMap);
  return r->pixels ? resOk : resOutOfMemory;
}

// ---- storing ----

// Sample i of an unfiltered row (after its filter byte), cut to 8 bits for depth 16.
inline uint32_t sampleAt(const uint8_t* row, uint64_t i, uint8_t depth) {
  switch (depth) {
    case 8: return row[i];
    case 16: return row[2 * i];
    default: {
      const uint64_t bit = i * depth;
      // Samples are packed from the high bits down. For depth 2, sample 5 starts at bit 10, which
      // is bit 2 of byte 1; shifting right by 8 - 2 - 2 = 4 and masking with 3 leaves it.
      return (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1);
    }
  }
}

// Sample i of a row at its full depth (both bytes for depth 16).
inline uint32_t fullSampleAt(const uint8_t* row, uint64_t i, uint8_t depth) {
  // Both bytes matter when comparing with a "tRNS" value: two 16-bit samples with equal high bytes
  // are still different colours.
  return depth == 16 ? uint32_t{row[2 * i]} << 8 | row[2 * i + 1] : sampleAt(row, i, depth);
}

// The transparent value of a grey image ("tRNS"), or -1.
int64_t transparentGrey(const PngReader* r) {
  // The result is signed 64-bit so that -1 cannot equal a sample, which is compared as an unsigned
  // 32-bit value.
  if (!r->hasTransparency || r->colourType != 0 || r->transparency.size() < 2) return -1;
  return uint32_t{r->transparency[0]} << 8 | r->transparency[1];
}

// The alpha of palette entry i: "tRNS" gives it for its first entries.
uint8_t paletteAlpha(const PngReader* r, uint32_t i) {
  return r->hasTransparency && i < r->transparency.size() ? r->transparency[i] : 255;
}

// One unfiltered row of `samples` pixels into pixel-map row y, columns x0, x0 + step, ...
// The first byte of a 32-bit pixel is its transparency (255 - alpha) where
// the map keeps it; a transparent pixel of a one-bit or grey map is white.
void storeRow(PngReader* r, const uint8_t* src, uint32_t samples, uint32_t y, uint32_t x0, uint32_t step) {
  uint8_t* dst = r->pixels + static_cast<size_t>(y) * r->pixRowBytes;
  const uint8_t depth = r->bitDepth;
  const uint32_t bytesPerSample = depth == 16 ? 2 : 1;
  const int64_t clearGrey = transparentGrey(r);
  if (r->pixelType == PixMono1) {
    for (uint32_t i = 0, x = x0; i < samples; ++i, x += step) {
      const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
      uint32_t v = sampleAt(src, i, 1);
      // Seen through, the pixel is white: grey 1 (before the final inversion),
      // or the palette's white entry (index 0 unless the map is inverted).
      if (r->colourType == 0 ? v == clearGrey : paletteAlpha(r, v) < 128) v = r->invert ? 1 : 0;
      // Sets or clears one bit and leaves its neighbours alone, because other passes may have
      // stored pixels in the same byte.
      if (v) dst[x >> 3] |= mask; else dst[x >> 3] &= static_cast<uint8_t>(~mask);
    }
    return;
  }
  if (r->pixelType == PixGray8) {
    // Spreads 2-bit and 4-bit samples over 0 to 255: 3 * 85 and 15 * 17 are both 255. The result
    // is then subtracted from 255 because index 0 of the grey ramp is white, so a 2-bit sample of
    // 1 is stored as 170.
    const uint32_t scale = depth == 2 ? 85 : depth == 4 ? 17 : 1;
    for (uint32_t i = 0, x = x0; i < samples; ++i, x += step)
      dst[x] = fullSampleAt(src, i, depth) == clearGrey ? 0 : static_cast<uint8_t>(255 - sampleAt(src, i, depth) * scale);
    return;
  }
  uint8_t* out = dst + 4 * static_cast<size_t>(x0);
  const size_t outStep = 4 * static_cast<size_t>(step);
  switch (r->channels) {
    case 1: {  // palette indices; an index past the palette is black
      const uint32_t entries = static_cast<uint32_t>(r->palette.size() / 3);
      if (!r->hasPalette) return;
      for (uint32_t i = 0; i < samples; ++i, out += outStep) {
        const uint32_t index = sampleAt(src, i, depth);
        out[0] = static_cast<uint8_t>(255 - paletteAlpha(r, index));
        if (index < entries) {
          std::memcpy(out + 1, &r->palette[3 * index], 3);
        } else {
          out[1] = out[2] = out[3] = 0;
        }
      }
      return;
    }
    case 2:
      for (uint32_t i = 0; i < samples; ++i, out += outStep, src += 2 * bytesPerSample) {
        // PNG counts 255 as opaque, the map counts 255 as transparent, hence the subtraction. For
        // 16-bit images bytesPerSample is 2 and src points to high bytes, so the low bytes are
        // dropped.
        out[0] = static_cast<uint8_t>(255 - src[bytesPerSample]);
        out[1] = out[2] = out[3] = src[0];
      }
      return;
    case 3:
      for (uint32_t i = 0; i < samples; ++i, out += outStep, src += 3 * bytesPerSample) {
        // The one transparent colour of "tRNS", compared at the full depth.
        bool clear = r->hasTransparency && r->transparency.size() >= 6;
        for (int c = 0; c < 3 && clear; ++c)
          clear = fullSampleAt(src, static_cast<uint64_t>(c), depth) ==
                  (uint32_t{r->transparency[2 * c]} << 8 | r->transparency[2 * c + 1]);
        out[0] = clear ? 255 : 0;
        out[1] = src[0];
        out[2] = src[bytesPerSample];
        out[3] = src[2 * bytesPerSample];
      }
      return;
    default:
      for (uint32_t i = 0; i < samples; ++i, out += outStep, src += 4 * bytesPerSample) {
        out[0] = static_cast<uint8_t>(255 - src[3 * bytesPerSample]);
        out[1] = src[0];
        out[2] = src[bytesPerSample];
        out[3] = src[2 * bytesPerSample];
      }
      return;
  }
}

// Undoes the filters and stores the rows in one walk through the inflated data, from top to
// bottom. Each row is restored in place before it serves as the previous row of the next, so the
// order cannot be changed.
void imgUnfilterPngRows(PngReader* r) {
  // The filters look back one whole pixel, or one byte when pixels are smaller than that: 24 bits
  // give 3, 48 bits give 6, 1 bit gives 1.
  const uint32_t unit = std::max<uint32_t>(1, (r->bitsPerPixel + 7) / 8);
  const uint8_t* zero = r->rows.data();
  uint8_t* data = r->rows.data() + r->rowStride;
  if (r->interlace == 0) {
    const uint8_t* previous = zero;
    for (uint32_t y = 0; y < r->height; ++y, data += r->rowStride) {
      imgUnfilterPngRow(data, previous, r->rowStride, unit);
      storeRow(r, data + 1, r->width, y, 0, 1);
      previous = data;
    }
    return;
  }
  for (const PngPass& p : r->passes) {
    // Each pass is filtered as an image of its own, so its first row refers to the zero row and
    // not to the last row of the pass before.
    const uint8_t* previous = zero;
    for (uint32_t row = 0; row < p.rows; ++row, data += p.rowBytes) {
      imgUnfilterPngRow(data, previous, p.rowBytes, unit);
      storeRow(r, data + 1, p.samples, p.startRow + row * p.rowStep, p.startColumn, p.columnStep);
      previous = data;
    }
  }
}

Result imgInflatePngData(PngReader* r) {
  const int started = inflateInit(&r->zs);
  if (started == Z_VERSION_ERROR) return resPngZlibVersion;
  if (started == Z_MEM_ERROR || started == Z_STREAM_ERROR) return resOutOfMemory;
  if (started != Z_OK) return resPngBad;
  r->zsOpen = true;
  // Output starts after the zero row and may fill exactly total bytes, so inflate cannot write
  // past the rows however much data the stream holds.
  r->zs.next_out = r->rows.data() + r->rowStride;
  r->zs.avail_out = static_cast<uInt>(r->total);
  r->zs.avail_in = 0;
  bool stored = false;
  // The compressed stream may be split over several IDAT chunks at any byte. zs keeps its state
  // from one chunk to the next, and each turn ends by reading the next header, which decides
  // whether the loop goes on.
  while (r->chunkType == kIDAT) {
    if (r->chunkLength > r->compressed.size()) {
      try {
        r->compressed.resize(uint64_t{r->chunkLength} + 1024);
      } catch (const std::bad_alloc&) {
        return resOutOfMemory;
      }
    }
    if (Result res = imgReadPngChunkData(r, r->compressed.data()); res != resOk) return res;
    r->zs.next_in = r->compressed.data();
    r->zs.avail_in = r->chunkLength;
    while (!stored && r->zs.avail_in > 0) {
      const int z = inflate(&r->zs, Z_SYNC_FLUSH);
      if (z != Z_OK && z != Z_STREAM_END) return resPngBad;
      // The image is stored when the stream ends or the buffer is full, whichever comes first. If
      // the stream ends early, the bytes not reached are still zero and are taken as unfiltered
      // rows of zero samples.
      if (z == Z_STREAM_END || r->zs.avail_out == 0) {
        imgUnfilterPngRows(r);
        stored = true;  // data past a complete image is read (and checked) but not used
      }
    }
    if (Result res = imgReadPngChunkHeader(r); res != resOk) return res;
  }
  // The image data ended before the compressed stream or the image did.
  if (!stored) return resPngBad;
  uint8_t ignored[4];
  // Takes the source past the checksum when the chunk after the image data is an empty IEND. The
  // picture is complete by now, so a failed read does not matter.
  readSource(r, ignored, 4);
  inflateEnd(&r->zs);
  r->zsOpen = false;
  return resOk;
}

// The chunks, and when they reach image data, the pixel map; it passes to *out.
Result decode(PngReader* r, PixMap* out) {
  *out = nullptr;
  Result res = imgReadPngChunks(r);
  // A source that reaches IEND with no image data gives resOk with *out null, so callers have to
  // test the map as well as the result.
  if (res != resOk || r->chunkType != kIDAT) return res;
  if ((res = imgSetUpPngPixMap(r)) != resOk) return res;
  if ((res = imgInflatePngData(r)) != resOk) return res;
  imgUnlockPixMap(r->pixMap);
  // The inversion has to wait until all rows are stored, because storeRow writes its white pixels
  // in their form before inversion.
  if (r->invert) imgInvertMonoPixMap(r->pixMap);
  *out = r->pixMap;
  r->pixMap = nullptr;
  return resOk;
}

}  // namespace

// Picks the neighbour nearest to a + b - c, for left, up and upper left. With 10, 20 and 12 the
// estimate is 18, the distances are 8, 2 and 6, and the result is 20. Ties go to a, then b, as the
// PNG filter demands; another order would decode to different bytes.
uint8_t imgPaethPredictor(uint8_t a, uint8_t b, uint8_t c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Restores one row in place. length counts the filter byte, and previous must be a row of at least
// that length that is already unfiltered. Sums wrap modulo 256 through the casts. Filter type 0
// and unknown types leave the bytes as they are.
void imgUnfilterPngRow(uint8_t* row, const uint8_t* previous, uint32_t length, uint32_t unit) {
  if (length < 2) return;
  uint8_t* x = row + 1;
  const uint8_t* up = previous + 1;
  const uint32_t n = length - 1;
  const uint32_t first = std::min(unit, n);
  switch (row[0]) {
    case 1:
      // The first unit bytes have no pixel to their left, which counts as zero, so they are
      // already right.
      for (uint32_t i = unit; i < n; ++i) x[i] = static_cast<uint8_t>(x[i] + x[i - unit]);
      break;
    case 2:
      for (uint32_t i = 0; i < n; ++i) x[i] = static_cast<uint8_t>(x[i] + up[i]);
      break;
    case 3:
      for (uint32_t i = 0; i < first; ++i) x[i] = static_cast<uint8_t>(x[i] + (up[i] >> 1));
      // The sum is formed as an int before halving, so its ninth bit survives: 200 and 100 average
      // to 150.
      for (uint32_t i = unit; i < n; ++i) x[i] = static_cast<uint8_t>(x[i] + ((x[i - unit] + up[i]) >> 1));
      break;
    case 4:
      // In the first pixel left and upper left are zero, and the predictor then always comes out
      // as the byte above.
      for (uint32_t i = 0; i < first; ++i) x[i] = static_cast<uint8_t>(x[i] + up[i]);
      for (uint32_t i = unit; i < n; ++i) x[i] = static_cast<uint8_t>(x[i] + imgPaethPredictor(x[i - unit], up[i], up[i - unit]));
      break;
    default:
      break;
  }
}

// Reads 8 bytes and does not seek back, so the stream stands behind the signature afterwards, or
// wherever a failed read left it.
bool imgSniffPng(FileStream* stream) {
  uint8_t head[8];
  return stream && fsRead(stream, head, 8) == resOk && std::memcmp(head, kSignature, 8) == 0;
}

Result imgReadPngPixMap(FileStream* stream, PixMap* out) {
  if (!stream || !out) return resBadArgument;
  *out = nullptr;
  uint8_t head[8];
  if (Result res = fsRead(stream, head, 8); res != resOk) return res;
  if (std::memcmp(head, kSignature, 8) != 0) return resPngBad;
  PngReader r;
  r.stream = stream;
  return decode(&r, out);
}

Result imgReadPngImage(FileStream* stream, PixMap* pixMapField) {
  if (!pixMapField) return resBadArgument;
  PixMap image = nullptr;
  // Decodes into a separate map first. The picture in the field is replaced only by a complete new
  // one and stays untouched after an error or when there is no image data.
  const Result res = imgReadPngPixMap(stream, &image);
  if (res != resOk || !image) return res;
  imgDisposePixMap(pixMapField);
  *pixMapField = image;
  return resOk;
}

// Decodes PNG chunks held in a handle. No signature is looked for: the data has to start with the
// first chunk header. The handle is read in place and is not disposed here.
Result imgInflateTile(PixMap* out, Handle data) {
  if (!out) return resBadArgument;
  *out = nullptr;
  if (!data) return resBadArgument;
  PngReader r;
  r.memory = memHandleAs<uint8_t>(data);
  r.memorySize = memGetHandleSize(data);
  return decode(&r, out);
}

namespace {

void putBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t n) {
  putBE32(out, static_cast<uint32_t>(n));
  const size_t at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + n);
  // The checksum runs from the type to the end of the data, n + 4 bytes from at. The length field
  // before it is left out, just as the reader expects.
  putBE32(out, static_cast<uint32_t>(crc32(0, out.data() + at, static_cast<uInt>(n + 4))));
}

}  // namespace

// Writes 8-bit RGB, or RGBA when the map has the alpha flag. The flag is taken from pm and not
// from the converted copy. The copy is released as soon as its rows have been gathered, before the
// compression.
Result imgWritePngImage(FileStream* stream, PixMap pm) {
  if (!stream || !pm) return resBadArgument;
  PixMap direct = nullptr;
  if (Result r = imgConvertPixMap(pm, &direct, PixDirect32); r != resOk) return r;
  DeviceRect bounds{};
  imgGetPixMapBounds(direct, &bounds);
  const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  const bool alpha = (imgGetPixMapFlags(pm) & kPixMapAlpha) != 0;
  const int channels = alpha ? 4 : 3;
  const uint8_t* pixels = imgLockPixMap(direct);
  const int32_t rowBytes = imgGetPixMapRowBytes(direct);
  std::vector<uint8_t> raw;
  try {
    raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * channels + 1));
    for (int32_t y = 0; y < height; ++y) {
      // Each row starts with filter type 0, so the samples that follow can be written unchanged.
      raw.push_back(0);  // no filter
      const uint8_t* p = pixels + static_cast<size_t>(y) * rowBytes;
      for (int32_t x = 0; x < width; ++x, p += 4) {
        raw.push_back(p[1]), raw.push_back(p[2]), raw.push_back(p[3]);
        if (alpha) raw.push_back(static_cast<uint8_t>(255 - p[0]));
      }
    }
  } catch (const std::bad_alloc&) {
    imgUnlockPixMap(direct);
    imgDisposePixMap(&direct);
    return resOutOfMemory;
  }
  imgUnlockPixMap(direct);
  imgDisposePixMap(&direct);
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  // packedSize goes in as the capacity and comes back as the length really used, so the IDAT chunk
  // below takes it and not packed.size().
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    return resOutOfMemory;
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> header;
  putBE32(header, static_cast<uint32_t>(width));
  putBE32(header, static_cast<uint32_t>(height));
  // Bit depth 8, colour type 6 with alpha or 2 without, then zeros for compression, filter method
  // and no interlacing. With width and height this makes the 13 bytes the reader requires.
  header.insert(header.end(), {8, static_cast<uint8_t>(alpha ? 6 : 2), 0, 0, 0});
  chunk(out, "IHDR", header.data(), header.size());
  chunk(out, "IDAT", packed.data(), packedSize);
  chunk(out, "IEND", nullptr, 0);
  return fsWriteBytes(stream, out.data(), static_cast<int32_t>(out.size()));
}
