// Zoom steps, fixed zoom factors and fitting the page, and centring a view.

#include <algorithm>
#include <cmath>

#include "viewer/base/geometry/mapping.h"
#include "viewer/doc/document.h"
#include "viewer/model/bounds.h"
#include "viewer/render/render.h"

namespace {

double gMinScale = 0, gMaxScale = 0;  // 0: base / 64 and 128 x base

constexpr uint32_t kCommandFitContents = 575, kCommandFitPage = 576, kCommandFirstFactor = 577,
                   kCommandLastFactor = 587;

double clampScale(double s, double base) {
  const double lo = gMinScale > 0 ? gMinScale : base / 64, hi = gMaxScale > 0 ? gMaxScale : 128 * base;
  if (!std::isfinite(s)) return base;
  return std::clamp(s, lo, hi);
}

}  // namespace

void rndSetZoomLimits(double minimum, double maximum) {
  gMinScale = minimum;
  gMaxScale = maximum;
}

double rndZoomScale(double s, double base, int16_t mode, uint32_t command, double given) {
  switch (mode) {
    case kZoomStep:
      // A view fitted to a drawing larger than the smallest zoom shows
      // allows (a scale below the limit) keeps its steps from there: out
      // goes no further, in doubles.
      if (command & 0x200) return std::min(s, clampScale(s * 0.5, base));
      if (s < clampScale(s, base)) return std::min(2 * s, clampScale(2 * s, base));
      return clampScale(s < 64 * base ? 2 * s : 64 * base, base);
    case kZoomGiven:
      return clampScale(std::min(given, 64 * base), base);
    case kZoomCommand:
      if (command >= kCommandFirstFactor && command <= kCommandLastFactor)
        return clampScale(base * std::ldexp(1.0, static_cast<int>(command) - 581), base);
      return clampScale(base, base);
    default:
      return clampScale(s, base);
  }
}

namespace {

// The drawing's extent and centre; false for one without extent.
bool contentBox(HWND document, double* w, double* h, WorldPoint* centre) {
  Handle layers = nullptr;
  docGetLayerList(document, &layers);
  if (!layers) return false;
  Box3 box{};
  Point3 c{};
  objGetListBoundingBox(layers, &box, &c, false);
  *w = double(box.xMax) - box.xMin;
  *h = double(box.yMax) - box.yMin;
  *centre = WorldPoint{static_cast<float>((double(box.xMin) + box.xMax) / 2),
                       static_cast<float>((double(box.yMin) + box.yMax) / 2)};
  return *w > 0.0001 && *h > 0.0001 && std::isfinite(*w) && std::isfinite(*h);
}

}  // namespace

double rndFitScale(HWND document, const DeviceRect* client) {
  double w = 0, h = 0;
  WorldPoint centre{};
  if (!client || !contentBox(document, &w, &h, &centre)) return 0;
  const double cw = client->right - client->left, ch = client->bottom - client->top;
  if (!(cw > 0 && ch > 0)) return 0;
  // The whole drawing is shown, however large: the fitted scale may go
  // below the smallest zoom step, never above the largest. A margin is left
  // free on each side, so that the drawing's edges show inside the scroll
  // bars whichever way they round.
  const double margin = 2.0 * kFitMargin;
  const double fitted = std::min(std::max(cw - margin, 1.0) / w, std::max(ch - margin, 1.0) / h);
  const double base = geoGetDeviceScale();
  double s = std::min(fitted, clampScale(fitted, base));
  if (!(s > 0)) s = clampScale(fitted, base);
  return static_cast<float>(s);
}

void rndZoomToRect(HWND document, int16_t mode, uint32_t command, const WorldPoint* centre, double given,
                   const DeviceRect* client) {
  ViewRecord view{};
  if (!docGetViewRect(document, &view)) return;
  const double base = geoGetDeviceScale();
  if (mode == kZoomCommand && command == kCommandFitContents && client) {
    // The bounds of the drawing as its objects hold them (the opener and every
    // edit keep them), and its centre: the scale that shows all of it in the
    // client rectangle, centred there.
    double w = 0, h = 0;
    WorldPoint middle{};
    if (const double s = rndFitScale(document, client); s > 0 && contentBox(document, &w, &h, &middle)) {
      view.scale = static_cast<float>(s);
      docSetViewRect(document, &view);
      rndCentreView(document, &middle, client);
      return;
    }
    command = kCommandFitPage;  // an empty drawing: the page
  }
  double s;
  if (mode == kZoomCommand && command == kCommandFitPage && client && view.pageWidth > 0 && view.pageHeight > 0) {
    s = clampScale(std::min(0.95 * (client->right - client->left) / view.pageWidth,
                            0.95 * (client->bottom - client->top) / view.pageHeight),
                   base);
  } else {
    s = rndZoomScale(view.scale, base, mode, command, given);
  }
  view.scale = static_cast<float>(s);
  docSetViewRect(document, &view);
  rndCentreView(document, centre, client);
}

void rndCentreView(HWND document, const WorldPoint* p, const DeviceRect* client) {
  ViewRecord v{};
  if (!docGetViewRect(document, &v) || !(v.scale > 0)) return;
  const DeviceRect c = client ? *client : DeviceRect{0, 0, 0, 0};
  const double s = v.scale;
  const double px = (v.pageWidth - c.right / s) / 2;
  const double py = c.top / s + ((c.bottom - c.top) / s + v.pageHeight) / 2;
  if (p) {
    v.originX = static_cast<float>(p->x + px - v.pageWidth / 2);
    v.originY = static_cast<float>(p->y + py - v.pageHeight / 2);
  } else {
    v.originX = static_cast<float>(px);
    v.originY = static_cast<float>(py);
  }
  docSetViewRect(document, &v);
  docApplyViewToState(document);
}
