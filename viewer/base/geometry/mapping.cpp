/*
 * Converts between world millimetres and device pixels through one shared mapping of origin and
 * scale. geoSetResolution fixes the pixel density and starts at zoom 1; geoSetMapping then moves
 * the origin and zooms while that density stays. Conversions use the mapping in force at the
 * moment of the call, so a point survives the way there and back only if the mapping is the same
 * both times. The unzoomed variants swap the scale for a moment and reuse the ordinary
 * conversions.
 */
#include "viewer/base/geometry/mapping.h"

#include <cmath>
#include <limits>

#include "viewer/base/geometry/matrix.h"

namespace {

struct WorldMapping {
  double originX;
  double originY;
  double scale;        // device pixels per world millimetre, zoom included
  double deviceScale;  // device pixels per millimetre at zoom 1
  uint16_t resolution;
};

WorldMapping gMapping{};

int16_t clampedDevice(double v) {
  if (v >= 0.0) {
    if (v > kDeviceLimit) return kDeviceLimit;
    return static_cast<int16_t>(static_cast<int32_t>(v + 0.5));
  }
  if (!(v >= -kDeviceLimit)) return -kDeviceLimit;  // also NaN
  return static_cast<int16_t>(static_cast<int32_t>(v - 0.5));
}

// Casting an out-of-range double to an integer is undefined in C++, so both ends are tested first.
// The cast truncates; callers round, floor or ceil beforehand.
int32_t saturated(double v) {
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  if (!(v >= lo)) return std::numeric_limits<int32_t>::min();  // also NaN
  if (v > hi) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

int32_t roundedDevice(double v) { return saturated(v >= 0.0 ? v + 0.5 : v - 0.5); }

double deviceX(double x) { return (x - gMapping.originX) * gMapping.scale; }
double deviceY(double y) { return (gMapping.originY - y) * gMapping.scale; }

// Runs f with the scale at zoom 1 and restores the scale afterwards.
template <class F>
void atZoomOne(F f) {
  // f has to read the scale through gMapping, as the conversions do; the origin stays in force.
  const double saved = gMapping.scale;
  gMapping.scale = gMapping.deviceScale;
  f();
  gMapping.scale = saved;
}

}  // namespace

void geoSetResolution(int16_t dpi) {
  geoResetCurrentMatrices();
  if (dpi < 1) dpi = 72;
  gMapping.resolution = static_cast<uint16_t>(dpi);
  // At 254 dpi this comes to about 10 pixels per millimetre. It must be stored before the next
  // line passes it on as the starting scale.
  gMapping.deviceScale = dpi * (1.0 / 25.4);
  geoSetMapping(0.0, 0.0, gMapping.deviceScale);
}

double geoGetResolution() { return gMapping.resolution; }
double geoGetDeviceScale() { return gMapping.deviceScale; }
double geoGetScale() { return gMapping.scale; }

void geoSetMapping(double originX, double originY, double scale) {
  gMapping.originX = originX;
  gMapping.originY = originY;
  gMapping.scale = scale;
}

void geoGetMapping(double* originX, double* originY, double* scale) {
  if (originX) *originX = gMapping.originX;
  if (originY) *originY = gMapping.originY;
  if (scale) *scale = gMapping.scale;
}

int16_t geoWorldToDeviceX(double x) { return clampedDevice(deviceX(x)); }
int16_t geoWorldToDeviceY(double y) { return clampedDevice(deviceY(y)); }
int32_t geoWorldToDeviceXUnclamped(double x) { return roundedDevice(deviceX(x)); }
int32_t geoWorldToDeviceYUnclamped(double y) { return roundedDevice(deviceY(y)); }

void geoWorldToDevicePoint(const WorldPoint* in, DevicePoint* out) {
  out->x = geoWorldToDeviceX(in->x);
  out->y = geoWorldToDeviceY(in->y);
}

void geoWorldToDevicePointUnclamped(const WorldPoint* in, DevicePoint* out) {
  out->x = geoWorldToDeviceXUnclamped(in->x);
  out->y = geoWorldToDeviceYUnclamped(in->y);
}

// World yMin becomes the bottom and yMax the top, because the flip turns the larger world y into
// the smaller device y.
void geoWorldToDeviceRect(const WorldRect* in, DeviceRect* out) {
  const WorldRect r = *in;
  out->left = geoWorldToDeviceX(r.xMin);
  out->right = geoWorldToDeviceX(r.xMax);
  out->bottom = geoWorldToDeviceY(r.yMin);
  out->top = geoWorldToDeviceY(r.yMax);
}

// Device sides at 10.2 and 20.1 become 10 and 21.
void geoWorldToDeviceRectOutward(const WorldRect* in, DeviceRect* out) {
  const WorldRect r = *in;
  out->left = saturated(std::floor(deviceX(r.xMin)));
  out->right = saturated(std::ceil(deviceX(r.xMax)));
  out->top = saturated(std::floor(deviceY(r.yMax)));
  out->bottom = saturated(std::ceil(deviceY(r.yMin)));
}

void geoWorldToDeviceRectUnzoomed(const WorldRect* in, DeviceRect* out) {
  atZoomOne([&] { geoWorldToDeviceRect(in, out); });
}

// Divides by the scale, so the mapping needs a nonzero one. Rounding is not undone: with origin 5
// and scale 10, world 7.04 goes to device 20 and comes back as 7.0.
double geoDeviceToWorldX(int32_t x) { return x / gMapping.scale + gMapping.originX; }
double geoDeviceToWorldY(int32_t y) { return gMapping.originY - y / gMapping.scale; }

void geoDeviceToWorldPoint(const DevicePoint* in, WorldPoint* out) {
  const DevicePoint p = *in;
  out->x = static_cast<float>(geoDeviceToWorldX(p.x));
  out->y = static_cast<float>(geoDeviceToWorldY(p.y));
}

void geoDeviceToWorldRect(const DeviceRect* in, WorldRect* out) {
  const DeviceRect r = *in;
  out->xMin = static_cast<float>(geoDeviceToWorldX(r.left));
  out->xMax = static_cast<float>(geoDeviceToWorldX(r.right));
  out->yMin = static_cast<float>(geoDeviceToWorldY(r.bottom));
  out->yMax = static_cast<float>(geoDeviceToWorldY(r.top));
}

void geoDeviceToWorldRectUnzoomed(const DeviceRect* in, WorldRect* out) {
  atZoomOne([&] { geoDeviceToWorldRect(in, out); });
}

void geoRect16ToRect(const DeviceRect* in, RECT* out) {
  // Reads the low half as a signed value: 40000 becomes -25536 and 65541 becomes 5.
  auto low16 = [](int32_t v) { return static_cast<LONG>(static_cast<int16_t>(static_cast<uint16_t>(v))); };
  const DeviceRect r = *in;
  out->left = low16(r.left);
  out->top = low16(r.top);
  out->right = low16(r.right);
  out->bottom = low16(r.bottom);
}

void geoSwapRectOrder(const int32_t in[4], int32_t out[4]) {
  // All four values are read before the first write, which lets in and out be the same array.
  // Applying the exchange twice restores the order.
  const int32_t a = in[0], b = in[1], c = in[2], d = in[3];
  out[0] = b;
  out[1] = a;
  out[2] = d;
  out[3] = c;
}
