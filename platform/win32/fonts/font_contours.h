#pragma once
// Walking the contours of a glyph outline as segments (lines, quadratic and
// cubic curves), with implied on-curve points made explicit.

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/win32/fonts/font_instance.h"

struct FntPoint {
  double x, y;
};

// A glyph outline with its points mapped into pixel space by an affine map.
struct FntContours {
  std::vector<FntPoint> points;
  std::vector<char> tags;  // FT_CURVE_TAG_* of each point
  std::vector<short> ends;
};

// The outline's points (26.6, y up) through x' = a·x + c·y + e, y' = b·x + d·y + f (pixels).
FntContours fntMapContours(const FntOutline& outline, double a, double b, double c, double d, double e, double f);

class FntSegmentSink {
 public:
  virtual ~FntSegmentSink() = default;
  virtual void begin(FntPoint start) = 0;
  virtual void line(FntPoint to) = 0;
  virtual void conic(FntPoint control, FntPoint to) = 0;
  // A curve that ends at an on-curve point the outline leaves implied (the
  // midpoint of two controls in a row); by default a curve as any other.
  virtual void impliedConic(FntPoint control, FntPoint to) { conic(control, to); }
  virtual void cubic(FntPoint c1, FntPoint c2, FntPoint to) = 0;
  virtual void end() = 0;  // the contour closes back to its start
};

// Every contour of two or more points, ending at its start point.
void fntWalkContours(const FntContours& contours, FntSegmentSink& sink);

// Flattens the contours into closed polygons (curves cut to within `tolerance` pixels).
std::vector<std::vector<FntPoint>> fntFlatten(const FntContours& contours, double tolerance);
