#pragma once
// Pictures in memory (0x00RRGGBB pixels, rows from the top) and the two
// operations thumbnails and plug-ins' pixmaps share: quarter turns and
// shrinking by the mean of each target pixel's source area.

#include <cstdint>
#include <vector>

namespace qcore {

struct Picture {
  long width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// The picture turned clockwise by quarter turns (0 to 3).
Picture qcTurnPicture(const Picture& p, long quarters);
// The picture at a size no larger than its own, each target pixel the
// rounded mean of the source pixels it covers.
Picture qcShrinkPicture(const Picture& p, long width, long height);

// The likeness statistics of a thumbnail: the mean and the standard deviation
// of its pixels' luminance (0.299 R + 0.587 G + 0.114 B, 0 to 255), each
// rounded to an integer. False for a picture without pixels.
bool qcPictureStatistics(const Picture& p, int32_t* mean, int32_t* deviation);

}  // namespace qcore
