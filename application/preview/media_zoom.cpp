#include "application/preview/media_zoom.h"

#include <cstdio>

namespace {
bool larger(const MediaZoomStep& s, MediaZoom z) { return s.numerator * z.denominator > z.numerator * s.denominator; }
bool smaller(const MediaZoomStep& s, MediaZoom z) { return s.numerator * z.denominator < z.numerator * s.denominator; }
}  // namespace

MediaZoom mediaZoomIn(MediaZoom z) {
  for (const MediaZoomStep& s : kMediaZoomSteps)
    if (larger(s, z)) return {s.numerator, s.denominator};
  return z;
}

MediaZoom mediaZoomOut(MediaZoom z, bool toFirst) {
  for (int i = 5; i >= 1; --i)
    if (smaller(kMediaZoomSteps[i], z)) return {kMediaZoomSteps[i].numerator, kMediaZoomSteps[i].denominator};
  if (toFirst || smaller(kMediaZoomSteps[0], z)) return {kMediaZoomSteps[0].numerator, kMediaZoomSteps[0].denominator};
  return z;
}

std::string mediaZoomText(MediaZoom z) {
  if (z.denominator == 0) z.denominator = 1;
  for (const MediaZoomStep& s : kMediaZoomSteps)
    if (s.numerator == z.numerator && s.denominator == z.denominator) return s.text;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(z.numerator * 100 / z.denominator));
  return buf;
}

bool mediaCanZoomIn(MediaZoom z) { return larger(kMediaZoomSteps[5], z); }
bool mediaCanZoomOut(MediaZoom z) { return smaller(kMediaZoomSteps[0], z); }
