#pragma once
// The zoom steps of the media and movie views (1/4 to 4/1) and their texts:
// a ratio that is a step shows the step's text, others "%d%%".

#include <string>

struct MediaZoom {
  unsigned long numerator = 1, denominator = 1;
};

struct MediaZoomStep {
  unsigned long numerator, denominator;
  const char* text;
};
inline constexpr MediaZoomStep kMediaZoomSteps[6] = {{1, 4, "25%"}, {1, 2, "50%"}, {3, 4, "3/4"},
                                                     {1, 1, "100%"}, {2, 1, "200%"}, {4, 1, "400%"}};

// The first step larger than z; z itself when none is.
MediaZoom mediaZoomIn(MediaZoom z);
// The largest step smaller than z, looking at the steps from the largest down
// to the second; none smaller: the first step (1/4) when `toFirst`, else z.
MediaZoom mediaZoomOut(MediaZoom z, bool toFirst);
std::string mediaZoomText(MediaZoom z);
// Whether a step above or below z exists.
bool mediaCanZoomIn(MediaZoom z);
bool mediaCanZoomOut(MediaZoom z);

// The zoom a preview size mode gives (preferences words: 2 the mode, 3-8 the
// enlarge and shrink words of modes 1, 3 and 4, 9 the fixed size) for a
// picture of w x h in W x H. The views differ only in how mode 1 compares.
MediaZoom mediaSizeModeZoom(const long* words, unsigned long W, unsigned long H, unsigned long w, unsigned long h,
                            bool fitByHeightWhenTaller);
// The words a fit command (71 whole, 344 width, 345 height) sets.
void mediaSetFitWords(long* words, long command);
