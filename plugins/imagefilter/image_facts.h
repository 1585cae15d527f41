#pragma once
// What the image filter reads of a picture file besides its pixels: its kind
// by the first bytes, its size in pixels, its resolution, its colour kind and
// the EXIF orientation, each from the file's own headers (JPEG markers, PNG
// chunks, the TIFF directory, the BMP header, the GIF screen). Readers of
// outside bytes: every length and offset is checked against the data.

#include <cstddef>
#include <cstdint>

namespace imagefilter {

enum class ImageKind { none, jpeg, png, tiff, bmp, gif };

// The kind of picture file by its first bytes.
ImageKind imageKind(const uint8_t* bytes, size_t size);

// Colour kinds as the catalog's colour mode list numbers them.
enum : int32_t { kLineArt = 0, kGrayscale = 1, kColour = 2 };

struct ImageFacts {
  ImageKind kind = ImageKind::none;
  uint32_t width = 0, height = 0;  // pixels; 0 when the headers do not say
  double xDpi = 0, yDpi = 0;       // 0 when the file gives no resolution
  int32_t colourKind = -1;         // -1 when the headers do not say
  int orientation = 1;             // EXIF orientation, 1 to 8
};

// The facts of a picture file; kind none when it is not one of the kinds.
// A header that is cut short leaves the facts it did not reach at their
// defaults.
ImageFacts readImageFacts(const uint8_t* bytes, size_t size);

// The orientation (tag 274) of an EXIF block (the TIFF structure after
// "Exif\0\0"); 1 when it has none or it is out of range.
int exifOrientation(const uint8_t* tiff, size_t size);

}  // namespace imagefilter
