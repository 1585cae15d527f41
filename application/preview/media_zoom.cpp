/*
 * Steps a zoom ratio up and down a fixed ascending table, names it, and derives it from the size
 * preferences.
 */
#include "application/preview/media_zoom.h"

#include <cstdio>

namespace {
// Cross-multiplied to avoid division: 3/4 is larger than 1/2 because 3 * 2 = 6 exceeds 1 * 4 = 4.
bool larger(const MediaZoomStep& s, MediaZoom z) { return s.numerator * z.denominator > z.numerator * s.denominator; }
bool smaller(const MediaZoomStep& s, MediaZoom z) { return s.numerator * z.denominator < z.numerator * s.denominator; }
}  // namespace

MediaZoom mediaZoomIn(MediaZoom z) {
  // The table ascends, so the first larger step is the nearest: 3/5 goes to 3/4.
  for (const MediaZoomStep& s : kMediaZoomSteps)
    if (larger(s, z)) return {s.numerator, s.denominator};
  return z;
}

MediaZoom mediaZoomOut(MediaZoom z, bool toFirst) {
  for (int i = 5; i >= 1; --i)
    if (smaller(kMediaZoomSteps[i], z)) return {kMediaZoomSteps[i].numerator, kMediaZoomSteps[i].denominator};
  // With toFirst a zoom below the table, such as 1/8, moves up to 1/4.
  if (toFirst || smaller(kMediaZoomSteps[0], z)) return {kMediaZoomSteps[0].numerator, kMediaZoomSteps[0].denominator};
  return z;
}

std::string mediaZoomText(MediaZoom z) {
  if (z.denominator == 0) z.denominator = 1;
  // Terms are compared unreduced: 3/4 gives its step's text, 6/8 gives 75%. Other ratios are cut
  // down, 2/3 to 66%.
  for (const MediaZoomStep& s : kMediaZoomSteps)
    if (s.numerator == z.numerator && s.denominator == z.denominator) return s.text;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(z.numerator * 100 / z.denominator));
  return buf;
}

bool mediaCanZoomIn(MediaZoom z) { return larger(kMediaZoomSteps[5], z); }
bool mediaCanZoomOut(MediaZoom z) { return smaller(kMediaZoomSteps[0], z); }

MediaZoom mediaSizeModeZoom(const long* words, unsigned long W, unsigned long H, unsigned long w, unsigned long h,
                            bool fitByHeightWhenTaller) {
  if (!w || !h) return {1, 1};
  unsigned long n = 1, d = 1;
  const long mode = words[2];
  switch (mode) {
    case 1: {
      // A 200 x 100 picture in 100 x 100 compares 10000 with 20000 and is fitted by width, as
      // 100/200.
      const bool byHeight = fitByHeightWhenTaller ? h * W > w * H : H * w < W * h;
      if (byHeight) n = H, d = h;
      else n = W, d = w;
      break;
    }
    case 2: n = static_cast<unsigned long>(words[9] > 0 ? words[9] : 0), d = w > h ? w : h; break;
    case 3: n = W, d = w; break;
    case 4: n = H, d = h; break;
    default: break;  // 0, and 5 without a readable preset size: actual size
  }
  if (mode == 1 || mode == 3 || mode == 4) {
    const int enlarge = mode == 1 ? 3 : mode == 3 ? 5 : 7;
    // A ratio the preferences do not allow falls back to actual size: in mode 3, 800/400 needs
    // words[5] and 400/800 needs words[6].
    if ((n > d && !words[enlarge]) || (n < d && !words[enlarge + 1])) n = d = 1;
  }
  return {n, d};
}

void mediaSetFitWords(long* words, long command) {
  const long mode = command == 71 ? 1 : command == 344 ? 3 : 4;
  const int enlarge = mode == 1 ? 3 : mode == 3 ? 5 : 7;
  words[2] = mode;
  // Both permissions are set, or mediaSizeModeZoom could answer 1/1 in place of the fit.
  words[enlarge] = 1;
  words[enlarge + 1] = 1;
}
