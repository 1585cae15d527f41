#include "plugins/imagefilter/image_facts.h"

#include <cstring>

namespace imagefilter {

namespace {

uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[1] << 8 | p[0]); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

constexpr double kCmPerInch = 2.54;
constexpr double kMetresPerInch = 0.0254;

bool orientationValid(uint32_t o) { return o >= 1 && o <= 8; }

// ---- the TIFF structure (TIFF files and EXIF blocks)

class TiffDirectory {
 public:
  TiffDirectory(const uint8_t* bytes, size_t size) : b_(bytes), size_(size) {
    if (size < 8) return;
    if (std::memcmp(b_, "II*\0", 4) == 0) little_ = true;
    else if (std::memcmp(b_, "MM\0*", 4) != 0) return;
    const uint32_t first = u32(b_ + 4);
    if (first > size_ || size_ - first < 2) return;
    count_ = u16(b_ + first);
    // Entries beyond the data are not there.
    const size_t room = (size_ - first - 2) / 12;
    if (count_ > room) count_ = static_cast<uint16_t>(room);
    entries_ = b_ + first + 2;
  }
  bool valid() const { return entries_ != nullptr; }

  // The first value of a SHORT or LONG tag.
  bool integer(uint16_t tag, uint32_t* value) const {
    const uint8_t* e = find(tag);
    if (!e || u32(e + 4) == 0) return false;
    switch (u16(e + 2)) {
      case 3: *value = u16(e + 8); return true;
      case 4: *value = u32(e + 8); return true;
      default: return false;
    }
  }
  // The first value of a RATIONAL tag; false for a zero denominator.
  bool rational(uint16_t tag, double* value) const {
    const uint8_t* e = find(tag);
    if (!e || u16(e + 2) != 5 || u32(e + 4) == 0) return false;
    const uint32_t at = u32(e + 8);
    if (at > size_ || size_ - at < 8) return false;
    const uint32_t num = u32(b_ + at), den = u32(b_ + at + 4);
    if (den == 0) return false;
    *value = double(num) / double(den);
    return true;
  }

 private:
  uint16_t u16(const uint8_t* p) const { return little_ ? le16(p) : be16(p); }
  uint32_t u32(const uint8_t* p) const { return little_ ? le32(p) : be32(p); }
  const uint8_t* find(uint16_t tag) const {
    for (uint16_t i = 0; entries_ && i < count_; ++i)
      if (u16(entries_ + size_t(i) * 12) == tag) return entries_ + size_t(i) * 12;
    return nullptr;
  }

  const uint8_t* b_;
  size_t size_;
  bool little_ = false;
  uint16_t count_ = 0;
  const uint8_t* entries_ = nullptr;
};

constexpr uint16_t kTagWidth = 256, kTagHeight = 257, kTagBits = 258, kTagPhotometric = 262, kTagOrientation = 274,
                   kTagSamples = 277, kTagXResolution = 282, kTagYResolution = 283, kTagResolutionUnit = 296;

// Resolution tags in dots per inch (unit 2 inch, 3 centimetre; 1 says none).
void tiffResolution(const TiffDirectory& d, ImageFacts* f) {
  uint32_t unit = 2;
  d.integer(kTagResolutionUnit, &unit);
  if (unit != 2 && unit != 3) return;
  double x = 0, y = 0;
  if (!d.rational(kTagXResolution, &x) || x <= 0) return;
  if (!d.rational(kTagYResolution, &y) || y <= 0) y = x;
  const double scale = unit == 3 ? kCmPerInch : 1.0;
  f->xDpi = x * scale;
  f->yDpi = y * scale;
}

void readTiff(const uint8_t* b, size_t size, ImageFacts* f) {
  const TiffDirectory d(b, size);
  if (!d.valid()) return;
  d.integer(kTagWidth, &f->width);
  d.integer(kTagHeight, &f->height);
  tiffResolution(d, f);
  uint32_t photometric = 0, bits = 1, samples = 1;
  d.integer(kTagBits, &bits);
  d.integer(kTagSamples, &samples);
  if (d.integer(kTagPhotometric, &photometric)) {
    if (photometric <= 1) f->colourKind = bits == 1 ? kLineArt : kGrayscale;
    else f->colourKind = kColour;
  } else if (samples == 1) {
    f->colourKind = bits == 1 ? kLineArt : kGrayscale;
  }
}

// ---- JPEG

void readJpeg(const uint8_t* b, size_t size, ImageFacts* f) {
  size_t at = 2;
  bool haveDensity = false;
  while (at + 4 <= size) {
    if (b[at] != 0xFF) return;
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return;  // end, or the scan
    const size_t length = be16(b + at + 2);
    if (length < 2 || length > size - at - 2) return;
    const uint8_t* p = b + at + 4;
    const size_t n = length - 2;
    if (marker == 0xE0 && n >= 12 && std::memcmp(p, "JFIF\0", 5) == 0) {
      const uint8_t units = p[7];
      const uint16_t x = be16(p + 8), y = be16(p + 10);
      if ((units == 1 || units == 2) && x && y) {
        const double scale = units == 2 ? kCmPerInch : 1.0;
        f->xDpi = x * scale;
        f->yDpi = y * scale;
        haveDensity = true;
      }
    } else if (marker == 0xE1 && n >= 6 && std::memcmp(p, "Exif\0\0", 6) == 0) {
      const TiffDirectory d(p + 6, n - 6);
      uint32_t o = 1;
      if (d.integer(kTagOrientation, &o) && orientationValid(o)) f->orientation = int(o);
      if (!haveDensity) tiffResolution(d, f);
    } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC && n >= 6) {
      f->height = be16(p + 1);
      f->width = be16(p + 3);
      f->colourKind = p[5] == 1 ? kGrayscale : kColour;
    }
    at += 2 + length;
  }
}

// ---- PNG

void readPng(const uint8_t* b, size_t size, ImageFacts* f) {
  size_t at = 8;
  uint8_t colourType = 0, depth = 0;
  while (at + 12 <= size) {
    const uint32_t length = be32(b + at);
    if (length > size - at - 12) return;
    const uint8_t* type = b + at + 4;
    const uint8_t* p = b + at + 8;
    if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
      f->width = be32(p);
      f->height = be32(p + 4);
      depth = p[8];
      colourType = p[9];
      if (colourType == 0 || colourType == 4) f->colourKind = depth == 1 ? kLineArt : kGrayscale;
      else f->colourKind = kColour;
    } else if (std::memcmp(type, "PLTE", 4) == 0 && colourType == 3 && length % 3 == 0 && length) {
      // A palette of greys is a grey picture; one of black and white is line art.
      bool grey = true, blackWhite = true;
      for (uint32_t i = 0; i < length; i += 3) {
        grey = grey && p[i] == p[i + 1] && p[i] == p[i + 2];
        blackWhite = blackWhite && grey && (p[i] == 0 || p[i] == 255);
      }
      f->colourKind = blackWhite && length <= 6 ? kLineArt : grey ? kGrayscale : kColour;
    } else if (std::memcmp(type, "pHYs", 4) == 0 && length >= 9 && p[8] == 1) {
      const uint32_t x = be32(p), y = be32(p + 4);
      if (x && y) {
        f->xDpi = x * kMetresPerInch;
        f->yDpi = y * kMetresPerInch;
      }
    } else if (std::memcmp(type, "eXIf", 4) == 0) {
      f->orientation = exifOrientation(p, length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      return;
    }
    at += size_t(length) + 12;
  }
}

// ---- BMP

void readBmp(const uint8_t* b, size_t size, ImageFacts* f) {
  if (size < 26) return;
  const uint32_t header = le32(b + 14);
  uint32_t bits = 0;
  size_t paletteEntry = 4;
  if (header == 12) {
    f->width = le16(b + 18);
    f->height = le16(b + 20);
    bits = le16(b + 24);
    paletteEntry = 3;
  } else if (header >= 40 && size >= 54) {
    const int32_t w = int32_t(le32(b + 18)), h = int32_t(le32(b + 22));
    f->width = w > 0 ? uint32_t(w) : 0;
    f->height = h == INT32_MIN ? 0 : uint32_t(h < 0 ? -h : h);
    bits = le16(b + 28);
    const uint32_t x = le32(b + 38), y = le32(b + 42);
    if (x && y && x < 1000000 && y < 1000000) {
      f->xDpi = x * kMetresPerInch;
      f->yDpi = y * kMetresPerInch;
    }
  } else {
    return;
  }
  if (bits > 8) {
    f->colourKind = kColour;
    return;
  }
  if (bits == 0) return;
  // The palette after the header: greys make a grey picture, black and white line art.
  uint32_t used = header >= 40 && size >= 50 ? le32(b + 46) : 0;
  const uint32_t most = 1u << bits;
  if (used == 0 || used > most) used = most;
  const size_t start = 14 + size_t(header);
  if (start > size || (size - start) / paletteEntry < used) return;
  bool grey = true, blackWhite = true;
  for (uint32_t i = 0; i < used; ++i) {
    const uint8_t* e = b + start + size_t(i) * paletteEntry;  // blue, green, red
    grey = grey && e[0] == e[1] && e[0] == e[2];
    blackWhite = blackWhite && grey && (e[0] == 0 || e[0] == 255);
  }
  f->colourKind = blackWhite && used <= 2 ? kLineArt : grey ? kGrayscale : kColour;
}

// ---- GIF

void readGif(const uint8_t* b, size_t size, ImageFacts* f) {
  if (size < 13) return;
  f->width = le16(b + 6);
  f->height = le16(b + 8);
  const uint8_t flags = b[10];
  f->colourKind = kColour;
  if (!(flags & 0x80)) return;  // no global colour table: the frames' own decide
  const uint32_t entries = 2u << (flags & 7);
  if ((size - 13) / 3 < entries) return;
  bool grey = true, blackWhite = true;
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* e = b + 13 + size_t(i) * 3;
    grey = grey && e[0] == e[1] && e[0] == e[2];
    blackWhite = blackWhite && grey && (e[0] == 0 || e[0] == 255);
  }
  f->colourKind = blackWhite && entries <= 2 ? kLineArt : grey ? kGrayscale : kColour;
}

}  // namespace

ImageKind imageKind(const uint8_t* b, size_t size) {
  if (!b) return ImageKind::none;
  if (size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return ImageKind::jpeg;
  if (size >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return ImageKind::png;
  if (size >= 4 && (std::memcmp(b, "II*\0", 4) == 0 || std::memcmp(b, "MM\0*", 4) == 0 ||
                    std::memcmp(b, "II+\0", 4) == 0 || std::memcmp(b, "MM\0+", 4) == 0))
    return ImageKind::tiff;
  if (size >= 2 && b[0] == 'B' && b[1] == 'M') return ImageKind::bmp;
  if (size >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) return ImageKind::gif;
  return ImageKind::none;
}

int exifOrientation(const uint8_t* tiff, size_t size) {
  const TiffDirectory d(tiff, size);
  uint32_t o = 1;
  return d.integer(kTagOrientation, &o) && orientationValid(o) ? int(o) : 1;
}

ImageFacts readImageFacts(const uint8_t* bytes, size_t size) {
  ImageFacts f;
  f.kind = imageKind(bytes, size);
  switch (f.kind) {
    case ImageKind::jpeg: readJpeg(bytes, size, &f); break;
    case ImageKind::png: readPng(bytes, size, &f); break;
    case ImageKind::tiff: readTiff(bytes, size, &f); break;
    case ImageKind::bmp: readBmp(bytes, size, &f); break;
    case ImageKind::gif: readGif(bytes, size, &f); break;
    case ImageKind::none: break;
  }
  return f;
}

}  // namespace imagefilter
