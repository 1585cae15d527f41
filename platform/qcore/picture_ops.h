#pragma once
// Pictures in memory (0x00RRGGBB pixels, rows from the top) and the
// operations thumbnails, plug-ins' pixmaps and slide shows share: quarter
// turns, the turns and mirrors of an EXIF orientation, and shrinking by the
// mean of each target pixel's source area.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qcore {

struct Picture {
  long width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// The picture turned clockwise by quarter turns (0 to 3).
Picture qcTurnPicture(const Picture& p, long quarters);
// The picture as the EXIF orientation (1 to 8) says it is seen: 2 mirrored
// left to right, 3 half a turn, 4 mirrored top to bottom, 5 transposed, 6 a
// quarter turn clockwise, 7 transversed, 8 a quarter turn counter-clockwise;
// other values leave it as it is.
Picture qcOrientPicture(const Picture& p, int orientation);
// The EXIF orientation (tag 274) of an EXIF block: the TIFF structure after
// "Exif\0\0". 1 when it has none or its value is out of range.
int qcExifOrientation(const uint8_t* tiff, size_t size);
// The EXIF orientation of a JPEG (its APP1 "Exif" segment before the scan)
// or a PNG (its eXIf chunk before the image data); 1 for other files and
// for those without one.
int qcPictureOrientation(const uint8_t* bytes, size_t size);
// The picture at a size no larger than its own, each target pixel the
// rounded mean of the source pixels it covers.
Picture qcShrinkPicture(const Picture& p, long width, long height);

// The likeness statistics of a thumbnail: the mean and the standard deviation
// of its pixels' luminance (0.299 R + 0.587 G + 0.114 B, 0 to 255), each
// rounded to an integer. False for a picture without pixels.
bool qcPictureStatistics(const Picture& p, int32_t* mean, int32_t* deviation);

}  // namespace qcore
