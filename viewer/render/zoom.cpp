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

void rndZoomToRect(HWND document, int16_t mode, uint32_t command, const WorldPoint* centre, double given,
                   const DeviceRect* client) {
  ViewRecord view{};
  if (!docGetViewRect(document, &view)) return;
  const double base = geoGetDeviceScale();
  if (mode == kZoomCommand && command == kCommandFitContents && client) {
    // The bounds of the drawing as its objects hold them (the opener and every
    // edit keep them), and its centre: the scale that shows all of it in the
    // client rectangle, centred there.
    Handle layers = nullptr;
    docGetLayerList(document, &layers);
    if (layers) {
      Box3 box{};
      Point3 c{};
      objGetListBoundingBox(layers, &box, &c, false);
      const double w = double(box.xMax) - box.xMin, h = double(box.yMax) - box.yMin;
      const double cw = client->right - client->left, ch = client->bottom - client->top;
      if (w > 0.0001 && h > 0.0001 && std::isfinite(w) && std::isfinite(h) && cw > 0 && ch > 0) {
        const WorldPoint centre{static_cast<float>((double(box.xMin) + box.xMax) / 2),
                                static_cast<float>((double(box.yMin) + box.yMax) / 2)};
        // The whole drawing is shown, however large: the fitted scale may go
        // below the smallest zoom step, never above the largest. Its edges
        // fall on pixels inside the client, whichever way they round: the
        // extent spans the columns 1 .. cw - 1 (a span of cw - 2 pixels),
        // where cw pixels would put the right edge one past the last column.
        const double fitted = std::min(std::max(cw - 2, 1.0) / w, std::max(ch - 2, 1.0) / h);
        view.scale = static_cast<float>(std::min(fitted, clampScale(fitted, base)));
        if (!(view.scale > 0)) view.scale = static_cast<float>(clampScale(fitted, base));
        docSetViewRect(document, &view);
        rndCentreView(document, &centre, client);
        return;
      }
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
