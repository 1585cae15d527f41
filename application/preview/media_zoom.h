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
