#include "viewer/raster/pcx.h"

#include <algorithm>
#include <initializer_list>
#include <cstring>
#include <new>
#include <vector>

#include "viewer/raster/colortable.h"

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint16_t fromLittleEndian(const uint16_t& field) { return le16(reinterpret_cast<const uint8_t*>(&field)); }

enum class Setup { Mono, Sixteen, Indexed256, Rgb };

}  // namespace

Result imgParsePcxHeader(const uint8_t* b, PcxHeader* h) {
  h->manufacturer = b[0], h->version = b[1], h->encoding = b[2], h->bitsPerPixel = b[3];
  h->xMin = le16(b + 4), h->yMin = le16(b + 6), h->xMax = le16(b + 8), h->yMax = le16(b + 10);
  h->xResolution = le16(b + 12), h->yResolution = le16(b + 14);
  std::memcpy(h->palette, b + 16, 48);
  h->reserved = b[64];
  h->planes = b[65];
  h->bytesPerLine = le16(b + 66), h->paletteInfo = le16(b + 68);
  if (h->manufacturer != 10 || h->encoding != 1) return resBadArgument;
  if (h->xMax < h->xMin || h->yMax < h->yMin) return resBadArgument;
  const uint32_t width = uint32_t{h->xMax} - h->xMin + 1;
  // Lines must hold the width.
  if (h->bytesPerLine == 0 || uint64_t{h->bytesPerLine} * 8 < uint64_t{width} * h->bitsPerPixel) return resBadArgument;
  const bool known = (h->planes == 1 && (h->bitsPerPixel == 1 || h->bitsPerPixel == 2 || h->bitsPerPixel == 4 ||
                                         h->bitsPerPixel == 8)) ||
                     (h->bitsPerPixel == 1 && h->planes >= 2 && h->planes <= 4) ||
                     (h->bitsPerPixel == 8 && h->planes == 3);
  return known ? resOk : resBadArgument;
}

Result imgReadPcxHeader(FileStream* stream, PcxHeader* header) {
  if (const Result r = fsRead(stream, header, sizeof *header); r != resOk) return r;
  for (uint16_t* field : {&header->xMin, &header->yMin, &header->xMax, &header->yMax, &header->xResolution,
                          &header->yResolution})
    *field = fromLittleEndian(*field);
  if (header->manufacturer != 10) return resOk;
  const uint8_t bits = header->bitsPerPixel;
  if (header->version == 1 || header->version > 5 || header->planes == 0 || header->planes > 4 ||
      (bits != 1 && bits != 2 && bits != 4 && bits != 8))
    return kPcxBadHeader;
  // A one-pixel-wide or -tall image has its maximum equal to its minimum.
  if (header->xMax < header->xMin || header->yMax < header->yMin) return kPcxBadHeader;
  if (header->xMax - header->xMin >= 0xFFFF || header->yMax - header->yMin >= 0xFFFF) return kPcxBadHeader;
  header->xMax = static_cast<uint16_t>(header->xMax - header->xMin + 1);
  header->yMax = static_cast<uint16_t>(header->yMax - header->yMin + 1);
  header->xMin = header->yMin = 0;
  if (header->xResolution == 0) header->xResolution = 72;
  if (header->yResolution == 0) header->yResolution = 72;
  return resOk;
}

bool imgSniffPcx(FileStream* stream, int32_t* format) {
  PcxHeader header;
  if (imgReadPcxHeader(stream, &header) != resOk || header.manufacturer != 10) return false;
  *format = kFormatPcx;
  return true;
}

Result imgReadPcxPixMap(FileStream* stream, PixMap* out, uint16_t* dpi) {
  if (!stream || !out) return resBadArgument;
  int64_t length = 0;
  fsGetOpenFileLength(stream, &length);
  if (length < kPcxHeaderSize) return resBadArgument;
  std::vector<uint8_t> file;
  try {
    file.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    return resOutOfMemory;
  }
  Result res = fsReadAt(stream, file.data(), static_cast<int32_t>(std::min<int64_t>(length, 0x7FFFFFFF)), 0);
  if (res != resOk) return res;
  PcxHeader h;
  if ((res = imgParsePcxHeader(file.data(), &h)) != resOk) return res;
  const int32_t width = h.xMax - h.xMin + 1, height = h.yMax - h.yMin + 1;
  Setup setup;
  if (h.planes == 1 && h.bitsPerPixel == 1) setup = Setup::Mono;
  else if (h.planes == 1 && h.bitsPerPixel == 8) setup = Setup::Indexed256;
  else if (h.planes == 3 && h.bitsPerPixel == 8) setup = Setup::Rgb;
  else setup = Setup::Sixteen;
  // The colours.
  ColorTable table = nullptr;
  size_t dataEnd = file.size();
  if (setup == Setup::Indexed256) {
    // The 256-colour palette: a marker 12 and 768 bytes at the very end.
    // Without the marker there, the file's bytes are all image data and the
    // header's 16 colours stand (the other indices black).
    if ((res = imgNewColorTable(&table, kEntryBgrx, 256)) != resOk) return res;
    if (file.size() >= kPcxHeaderSize + 769u && file[file.size() - 769] == 12) {
      const uint8_t* p = file.data() + file.size() - 768;
      for (uint16_t i = 0; i < 256; ++i) imgSetColorTableEntry(table, i, ColorQuad{p[3 * i + 2], p[3 * i + 1], p[3 * i], 0});
      dataEnd = file.size() - 769;
    } else {
      for (uint16_t i = 0; i < 256; ++i) {
        const uint8_t* c = h.palette + 3 * (i % 16);
        imgSetColorTableEntry(table, i, i < 16 ? ColorQuad{c[2], c[1], c[0], 0} : ColorQuad{0, 0, 0, 0});
      }
    }
  } else if (setup == Setup::Sixteen) {
    if ((res = imgNewColorTable(&table, kEntryBgrx, 16)) != resOk) return res;
    for (uint16_t i = 0; i < 16; ++i) {
      const uint8_t* c = h.palette + 3 * i;
      imgSetColorTableEntry(table, i, ColorQuad{c[2], c[1], c[0], 0});
    }
  }
  // Each coded byte gives at most 63 bytes of a line: a file too short for
  // the image is refused before the map is made.
  if ((dataEnd - std::min<size_t>(dataEnd, kPcxHeaderSize)) * 63 < uint64_t{h.bytesPerLine} * h.planes * height) {
    imgDisposeColorTable(&table);
    return resBadArgument;
  }
  const PixelType type = setup == Setup::Mono ? PixMono1 : setup == Setup::Rgb ? PixDirect32 : PixIndexed8;
  PixMap pm = nullptr;
  const DeviceRect bounds{0, 0, height, width};
  if ((res = imgNewPixMap(&pm, type, &bounds, table)) != resOk) {
    imgDisposeColorTable(&table);
    return res;
  }
  uint8_t* pixels = imgGetPixMapBuffer(pm);
  const int32_t rowBytes = imgGetPixMapRowBytes(pm);
  const size_t lineBytes = size_t{h.bytesPerLine} * h.planes;
  std::vector<uint8_t> line(lineBytes);
  size_t at = kPcxHeaderSize;
  for (int32_t y = 0; y < height && res == resOk; ++y) {
    // One scan line: the planes one after the other, run-length coded.
    size_t n = 0;
    while (n < lineBytes) {
      if (at >= dataEnd) {
        res = resBadArgument;  // the data ends inside the image
        break;
      }
      const uint8_t b = file[at++];
      if ((b & 0xC0) == 0xC0) {
        const size_t count = b & 63;
        if (at >= dataEnd || n + count > lineBytes) {
          res = resBadArgument;  // a run past the end of the line
          break;
        }
        std::memset(line.data() + n, file[at++], count);
        n += count;
      } else {
        line[n++] = b;
      }
    }
    if (res != resOk) break;
    uint8_t* row = pixels + static_cast<size_t>(y) * rowBytes;
    const uint8_t* plane = line.data();
    switch (setup) {
      case Setup::Mono:
        // Set bits are white in the file; the map's are the dark ones.
        for (int32_t i = 0; i < (width + 7) / 8; ++i) row[i] = static_cast<uint8_t>(~plane[i]);
        break;
      case Setup::Indexed256: std::memcpy(row, plane, static_cast<size_t>(width)); break;
      case Setup::Rgb:
        for (int32_t x = 0; x < width; ++x) {
          row[4 * x] = 0;
          for (int c = 0; c < 3; ++c) row[4 * x + 1 + c] = plane[c * h.bytesPerLine + x];
        }
        break;
      case Setup::Sixteen:
        for (int32_t x = 0; x < width; ++x) {
          uint32_t index = 0;
          if (h.planes == 1) {
            const int bits = h.bitsPerPixel;
            const size_t bit = static_cast<size_t>(x) * bits;
            index = (plane[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
          } else {
            for (int p = 0; p < h.planes; ++p)
              index |= static_cast<uint32_t>((plane[p * h.bytesPerLine + x / 8] >> (7 - x % 8)) & 1) << p;
          }
          row[x] = static_cast<uint8_t>(index);
        }
        break;
    }
  }
  if (res != resOk) {
    imgDisposePixMap(&pm);
    return res;
  }
  if (dpi) *dpi = h.yResolution ? h.yResolution : 72;
  imgDisposePixMap(out);
  *out = pm;
  return resOk;
}
