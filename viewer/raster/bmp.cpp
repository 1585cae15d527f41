#include "viewer/raster/bmp.h"

#include <algorithm>
#include <cstring>

#include "viewer/base/geometry/rounding.h"
#include "viewer/raster/decode.h"

BmpReader::~BmpReader() {
  imgDisposeColorTable(&colours);
  imgDisposePixMap(&pixMap);
  memDisposeHandle(rowBuffer);
}

namespace {

bool readBytes(FileStream* s, void* out, int32_t n) { return fsRead(s, out, n) == resOk; }

bool read16(FileStream* s, uint16_t* v) {
  uint8_t b[2];
  if (!readBytes(s, b, 2)) return false;
  *v = static_cast<uint16_t>(b[0] | b[1] << 8);
  return true;
}

bool read32(FileStream* s, uint32_t* v) {
  uint8_t b[4];
  if (!readBytes(s, b, 4)) return false;
  *v = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  return true;
}

}  // namespace

Result imgReadBmpHeader(BmpReader* r) {
  FileStream* s = r->stream;
  if (fsSetPosition(s, 0, 0) != resOk) return resBmpBad;
  BmpFileHeader& f = r->file;
  if (!read16(s, &f.type) || !read32(s, &f.fileSize) || !read16(s, &f.reserved1) || !read16(s, &f.reserved2) ||
      !read32(s, &f.dataOffset))
    return resBmpBad;
  if (f.type != 0x4D42) return resBmpBad;  // "BM"
  uint32_t size = 0;
  if (!read32(s, &size) || (size != 12 && size != 40 && size != 64)) return resBmpBad;
  r->headerSize = size;
  fsSetPosition(s, 0, kBmpFileHeaderSize);
  if (size < 13) {
    BmpCoreHeader& c = r->core;
    uint16_t h = 0;
    if (!read32(s, &c.size) || !read16(s, &c.width) || !read16(s, &h) || !read16(s, &c.planes) || !read16(s, &c.bitCount))
      return resBmpBad;
    c.height = static_cast<int16_t>(h);
    return resOk;
  }
  BmpInfoHeader& i = r->info;
  uint32_t w = 0, h = 0, xp = 0, yp = 0;
  if (!read32(s, &i.size) || !read32(s, &w) || !read32(s, &h) || !read16(s, &i.planes) || !read16(s, &i.bitCount) ||
      !read32(s, &i.compression) || !read32(s, &i.imageSize) || !read32(s, &xp) || !read32(s, &yp) ||
      !read32(s, &i.coloursUsed) || !read32(s, &i.coloursImportant))
    return resBmpBad;
  i.width = static_cast<int32_t>(w), i.height = static_cast<int32_t>(h);
  i.xPixelsPerMetre = static_cast<int32_t>(xp), i.yPixelsPerMetre = static_cast<int32_t>(yp);
  return resOk;
}

Result imgCheckBmpHeader(BmpReader* r) {
  BmpFileHeader& f = r->file;
  if (f.dataOffset == 0 && f.reserved2 != 0) f.dataOffset = static_cast<uint32_t>(static_cast<int16_t>(f.reserved2));
  int64_t width, height;
  int32_t xp = 0, yp = 0;
  if (r->headerSize < 13) {
    width = r->core.width, height = r->core.height, r->bitCount = r->core.bitCount, r->compression = 0;
  } else {
    if (r->info.imageSize == 0) r->info.imageSize = r->fileLength - std::min(r->fileLength, f.dataOffset);
    width = r->info.width, height = r->info.height, r->bitCount = r->info.bitCount;
    if (r->info.compression > 2) return resBmpBad;
    r->compression = static_cast<uint16_t>(r->info.compression);
    xp = r->info.xPixelsPerMetre, yp = r->info.yPixelsPerMetre;
  }
  if (r->headerSize < 13) r->info.imageSize = r->fileLength - std::min(r->fileLength, f.dataOffset);
  // A negative width is no image; a negative height stores the top row first.
  if (width <= 0 || height == 0) return resBmpBad;
  r->topDown = height < 0;
  r->width = static_cast<uint32_t>(width);
  r->height = static_cast<uint32_t>(height < 0 ? -height : height);
  const uint16_t b = r->bitCount;
  if (b != 1 && b != 4 && b != 8 && b != 24 && b != 32) return resBmpBad;
  if (!(r->compression == 0 || (r->compression == 1 && b == 8) || (r->compression == 2 && b == 4))) return resBmpBad;
  r->bytesLeft = r->fileLength - std::min(r->fileLength, f.dataOffset);
  auto dpi = [](int32_t perMetre) {
    const double d = geoRoundToDecimals(perMetre * 0.0254, 0);
    return d <= 0 ? 72u : static_cast<uint32_t>(d);
  };
  r->xDpi = dpi(xp), r->yDpi = dpi(yp);
  return resOk;
}

Result imgReadBmpColors(BmpReader* r) {
  const uint32_t entrySize = r->headerSize == 40 ? 4 : 3;
  const int64_t room = int64_t{r->fileLength} - r->info.imageSize - kBmpFileHeaderSize - r->headerSize;
  const int64_t count = room > 0 ? room / entrySize : 0;
  if (count > 256) return resBmpBad;
  if (count >= 1) {
    Result res = imgNewColorTable(&r->colours, kEntryBgrx, static_cast<uint16_t>(count));
    if (res != resOk) return res;
    uint8_t* entries = imgGetColorEntries(r->colours);
    fsSetPosition(r->stream, 0, kBmpFileHeaderSize + r->headerSize);
    if (!readBytes(r->stream, entries, static_cast<int32_t>(count * entrySize))) return resBmpBad;
    if (entrySize == 3)
      for (int64_t i = count - 1; i >= 0; --i) {
        uint8_t e[3];
        std::memcpy(e, entries + 3 * i, 3);
        std::memcpy(entries + 4 * i, e, 3);
        entries[4 * i + 3] = 0;
      }
    for (int64_t i = 0; i < count; ++i) {
      const uint8_t* e = entries + 4 * i;
      if (e[0] != e[1] || e[1] != e[2]) r->grey = false;
    }
  }
  if (r->file.dataOffset != 0) fsSetPosition(r->stream, 0, r->file.dataOffset);
  return resOk;
}

Result imgNewBmpPixMap(BmpReader* r) {
  // Uncompressed rows the file cannot hold end the import before the map is made.
  if (r->compression == 0) {
    const uint64_t row = ((uint64_t{r->width} * r->bitCount + 31) / 32) * 4;
    if (row * r->height > r->bytesLeft) return resBmpBad;
  }
  // Run-length data is not bound by its size: a delta or the end-of-picture
  // code may leave most of a valid bitmap blank, so a few bytes can stand for
  // any size. Its map is made only within the decoding budget (imgNewPixMap).
  ColorTable handed = nullptr;
  if (r->bitCount == 1) {
    r->pixelType = PixMono1;
    handed = r->colours;
  } else if (r->bitCount == 8 && r->grey) {
    r->pixelType = PixGray8;
    handed = r->colours;
  } else {
    r->pixelType = PixDirect32;
  }
  const DeviceRect bounds{0, 0, static_cast<int32_t>(std::min<uint32_t>(r->height, 0x7FFFFFFF)),
                          static_cast<int32_t>(std::min<uint32_t>(r->width, 0x7FFFFFFF))};
  const Result res = imgNewPixMap(&r->pixMap, r->pixelType, &bounds, handed);
  if (res == resOk && handed) r->colours = nullptr;  // the pixel map owns it now
  if (r->pixMap) r->depth = imgGetPixMapDepth(r->pixMap);
  return res;
}

Result imgSizeBmpRowBuffer(BmpReader* r) {
  uint64_t bytes;
  switch (r->bitCount) {
    case 1: bytes = (uint64_t{r->width} + 7) / 8; break;
    case 4: bytes = (uint64_t{r->width} + 1) / 2; break;
    case 8: bytes = r->width; break;
    case 24: bytes = 3 * uint64_t{r->width}; break;
    default: bytes = 4 * uint64_t{r->width}; break;
  }
  bytes = (bytes + 3) & ~uint64_t{3};
  if (bytes > imgRasterByteLimit() / 2) return resBadArgument;
  r->rowBytes = static_cast<uint32_t>(bytes);
  const uint32_t need = 2 * r->rowBytes + 10;
  if (!r->rowBuffer) return memNewHandleClear(&r->rowBuffer, need);
  if (memGetHandleSize(r->rowBuffer) < need) return memGrowHandle(&r->rowBuffer, need);
  return resOk;
}

Result imgReadBmpPixels(BmpReader* r) {
  RasterDescriptor d;
  d.pixMap = r->pixMap;
  d.compression = r->compression == 1 ? kRasterBmpRle8 : r->compression == 2 ? kRasterBmpRle4 : kRasterUncompressed;
  d.colorModel = kModelBgr;
  d.planes = 1;
  if (r->bitCount <= 8) {
    d.samplesPerPixel = 1;
    d.bitsPerSample[0] = static_cast<uint8_t>(r->bitCount);
  } else {
    d.samplesPerPixel = static_cast<uint8_t>(r->bitCount / 8);
    d.extraSamples = r->bitCount == 32 ? 1 : 0;
    for (int s = 0; s < 4; ++s) d.bitsPerSample[s] = 8;
  }
  d.palette = r->colours;
  d.sourceRowBytes = r->rowBytes;
  Result res = imgBeginRasterDecode(&d);
  if (res != resOk) return res;
  auto* buffer = memHandleAs<uint8_t>(r->rowBuffer);
  const uint32_t blockLimit = 2 * r->rowBytes + 10;
  const int64_t height = r->height;
  int64_t step = 0;
  while (step < height && res == resOk) {
    const int32_t y = static_cast<int32_t>(r->topDown ? step : height - 1 - step);
    d.rect = DeviceRect{y, 0, y + 1, static_cast<int32_t>(r->width)};
    int64_t advance = 1;
    if (d.compression == kRasterUncompressed) {
      // A row the file does not hold in full ends the image.
      if (r->bytesLeft < r->rowBytes || fsRead(r->stream, buffer, static_cast<int32_t>(r->rowBytes)) != resOk) {
        res = resBmpBad;
        break;
      }
      d.data = buffer;
      d.available = d.length = r->rowBytes;
      imgDecodeRaster(&d);
      r->bytesLeft -= r->rowBytes;
    } else {
      std::memset(buffer, 0, r->rowBytes);
      const uint32_t n = std::min(r->bytesLeft, blockLimit);
      if (n < 1) break;
      if (fsRead(r->stream, buffer, static_cast<int32_t>(n)) != resOk) {
        res = resBmpBad;
        break;
      }
      d.data = buffer;
      d.available = d.length = n;
      const Result row = imgDecodeRaster(&d);
      const uint32_t consumed = std::min(d.length, n);
      if (row == resOk) fsSetPosition(r->stream, 2, -static_cast<int64_t>(n - consumed));
      r->bytesLeft -= consumed;
      const BmpRunState state = imgGetBmpRunState(&d);
      if (state.endOfBitmap) break;
      // A delta moves on by its rows; the pixels it passes keep index 0.
      if (state.rowsToSkip) advance = state.rowsToSkip;
      if (row != resOk && consumed == 0) break;
    }
    step += advance;
  }
  imgEndRasterDecode(&d);
  return res;
}

Result imgReadBmpPixMap(FileStream* stream, PixMap* out, uint32_t* xDpi, uint32_t* yDpi) {
  if (!stream || !out) return resBadArgument;
  BmpReader r;
  r.stream = stream;
  int64_t length = 0;
  fsGetOpenFileLength(stream, &length);
  r.fileLength = static_cast<uint32_t>(std::clamp<int64_t>(length, 0, 0xFFFFFFFF));
  Result res = imgReadBmpHeader(&r);
  if (res == resOk) res = imgCheckBmpHeader(&r);
  if (res == resOk) res = imgReadBmpColors(&r);
  if (res == resOk) res = imgNewBmpPixMap(&r);
  if (res == resOk) res = imgSizeBmpRowBuffer(&r);
  if (res == resOk) res = imgReadBmpPixels(&r);
  if (res != resOk) return res;
  ColorTable table = imgGetPixMapColorTable(r.pixMap);
  if (r.pixelType == PixMono1 && imgGetColorCount(table) >= 2) {
    const ColorQuad a = imgColorAt(table, 0), b = imgColorAt(table, 1);
    if (a.red + a.green + a.blue < b.red + b.green + b.blue) {
      PixMapRecord& p = *imgRecord(r.pixMap);
      uint8_t* pixels = imgGetPixMapBuffer(r.pixMap);
      for (size_t i = 0; i < static_cast<size_t>(p.rowBytes) * r.height; ++i) pixels[i] = static_cast<uint8_t>(~pixels[i]);
      imgSetColorTableEntry(table, 0, b);
      imgSetColorTableEntry(table, 1, a);
    }
  }
  if (xDpi) *xDpi = r.xDpi;
  if (yDpi) *yDpi = r.yDpi;
  imgDisposePixMap(out);
  *out = r.pixMap;
  r.pixMap = nullptr;
  return resOk;
}

bool imgSniffBmp(FileStream* stream) {
  BmpReader r;
  r.stream = stream;
  return stream && imgReadBmpHeader(&r) == resOk;
}
