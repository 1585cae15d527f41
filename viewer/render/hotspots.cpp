// Hotspot regions: drawing, hit testing with cycling, and the XOR pass.

#include "viewer/render/hotspots.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/win32/user/input_api.h"
#include "platform/win32/user/window_api.h"
#include "platform/win32/user/window_geometry.h"
#include "viewer/base/geometry/bezier.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/base/geometry/pointlist.h"
#include "viewer/base/geometry/rect.h"
#include "viewer/base/globals.h"
#include "viewer/base/sysutil.h"
#include "viewer/model/hittest.h"
#include "viewer/model/identity.h"
#include "viewer/model/layers.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"
#include "viewer/model/shape_access.h"
#include "viewer/model/walk.h"
#include "viewer/port/port_draw.h"
#include "viewer/port/port_pen.h"
#include "viewer/port/regions.h"
#include "viewer/render/render.h"

namespace {

RGBColor16 gColour{0, 0, 255}, gHighlight{255, 0, 0};
double gLineWidth = 0.35;
HotspotPressHooks gPress{};
HotspotLinkFollower gFollower = nullptr;
bool gTracking = false;
int32_t gLevel = 1;
constexpr uint32_t kFlashTicks = 5;

const ObjectIdentity* identityOf(Handle object) {
  const GraphicObject* o = objRecord(object);
  return o ? objIdentityRecord(o->identity) : nullptr;
}

// The device polygons of the drawable entries of a region list.
std::vector<std::vector<DevicePoint>> regionPaths(Handle regions) {
  std::vector<std::vector<DevicePoint>> paths;
  objForEachDataRecord(regions, [&](uint32_t kind, uint32_t n, WorldPoint* p) {
    std::vector<WorldPoint> w;
    if (kind == kRegionBox && n >= 2) {
      w = {p[0], {p[1].x, p[0].y}, p[1], {p[0].x, p[1].y}, p[0]};
    } else if (kind == kRegionPolygon && n >= 1) {
      w.assign(p, p + n);
      w.push_back(p[0]);
    } else if (kind == kRegionBezierChain && n >= 1) {
      w.push_back(p[0]);
      for (uint32_t i = 1; i + 2 < n; i += 3) {
        const WorldPoint c[4] = {p[i - 1], p[i], p[i + 1], p[i + 2]};
        if (shape::straightCurve(c, 0.0001)) {
          w.push_back(c[3]);
          continue;
        }
        BezierSteps s{};
        s.n = kMaxBezierSteps;
        geoInitBezierSteps(&s, &c[0], &c[1], &c[2], &c[3]);
        for (int k = 1; k < s.n; ++k) w.push_back({static_cast<float>(s.x[k]), static_cast<float>(s.y[k])});
      }
    } else {
      return;  // other kinds are neither drawn nor hit
    }
    std::vector<DevicePoint> d;
    for (const WorldPoint& q : w) {
      DevicePoint dp;
      geoWorldToDevicePoint(&q, &dp);
      d.push_back(dp);
    }
    paths.push_back(std::move(d));
  });
  return paths;
}

// The highlight colour, else the given colour, else the object's display
// base colour from the request interface, else the hotspot colour.
void setHotspotPen(Handle object, const RGBColor16* colour, bool highlight) {
  const double n = std::round(geoGetScale() * gLineWidth);
  gpSetPenSize(static_cast<int16_t>(n >= 1 && n < 32000 ? n : 1));
  RGBColor16 base{};
  if (!highlight && !colour && object && mdlNeighbours().reqGetApiBaseColor(object, &base)) colour = &base;
  gpSetForeColor(highlight ? &gHighlight : colour ? colour : &gColour);
}

struct HitWalk {
  HWND document;
  WorldPoint point;
  Handle startAfter;
  bool hotspotsOnly;
  Handle found = nullptr;
  HRGN region = nullptr;
};

uint8_t hitHook(Handle h, uint32_t, void* user) {
  auto* walk = static_cast<HitWalk*>(user);
  if (walk->startAfter) {
    if (h == walk->startAfter) walk->startAfter = nullptr;
    return 1;
  }
  const GraphicObject* o = objRecord(h);
  if (o->kind == ObjKindLayer) return 1;
  const WorldRect b = shape::boundsOf(o);
  const double grow = appGetViewScale();
  const bool valid = b.xMin < b.xMax && b.yMin < b.yMax;
  const bool inside = walk->point.x >= b.xMin - grow && walk->point.x <= b.xMax + grow &&
                      walk->point.y >= b.yMin - grow && walk->point.y <= b.yMax + grow;
  if (valid && !inside) return 1;
  const ObjectIdentity* id = objIdentityRecord(o->identity);
  if (!id || (walk->hotspotsOnly && !(id->flags & kHotspot))) return 1;
  if (!id->region) {
    if (!layFindLayerOf(walk->document, h)) return 1;
    if (o->kind == ObjKindGroup && (id->flags & kHotspotGroupNotHit)) return 1;
    WorldPoint cursor = walk->point;
    int32_t index = 0;
    double position = 0;
    const bool hit = o->kind == ObjKindGroup ? objHitTestList(h, &cursor, &index, &position, 0, 0) != nullptr
                                             : objHitTest(h, &cursor, &index, &position, 0, 0) == 1;
    if (!hit) return 1;
    walk->found = h;
    return 0;
  }
  HRGN region = rndHotspotRegionsToRgn(id->region);
  if (!region) return 1;
  DevicePoint d;
  geoWorldToDevicePoint(&walk->point, &d);
  if (gpPointInRegion(&d, region)) {
    walk->found = h;
    walk->region = region;
    return 0;
  }
  DeleteObject(region);
  return 1;
}

uint8_t highlightHook(Handle h, uint32_t, void*) {
  const ObjectIdentity* id = identityOf(h);
  if (!id || !(id->flags & kHotspotHighlighted) || !(id->flags & (kHotspotOutline | kHotspotFilled))) return 1;
  if (HRGN region = rndHotspotRegionsToRgn(id->region)) {
    RGBColor16 fore;
    gpGetForeColor(&fore);
    setHotspotPen(h, nullptr, false);
    RGBColor16 pen;
    gpGetForeColor(&pen);
    rndXorRegion(region, &pen, id->flags & kHotspotFilled);
    DeleteObject(region);
    gpSetForeColor(&fore);
  }
  return 1;
}

}  // namespace

void rndSetHotspotStyle(const RGBColor16* colour, const RGBColor16* highlight, double lineWidth) {
  if (colour) gColour = *colour;
  if (highlight) gHighlight = *highlight;
  if (std::isfinite(lineWidth) && lineWidth >= 0) gLineWidth = lineWidth;
}

void rndApplyHotspotColours(Handle object, uint8_t display, DrawParams* p) {
  const ObjectIdentity* id = identityOf(object);
  if (!id || !p) return;
  constexpr uint32_t kEmphasiseStroke = 2, kEmphasiseFill = 4, kEmphasiseLink = 0x40;
  const bool showAll = display & 2, showHot = display & 4;
  const bool fills = (id->flags & kEmphasiseFill) != 0;
  auto copy = [&](RGBColor16& c, float& tint) {
    c = p->baseColour;
    tint = -1.0f;
  };
  auto strokeAndText = [&] {
    copy(p->strokeColour, p->strokeTint);
    copy(p->textColour, p->textTint);
  };
  auto fillAndText = [&] {
    copy(p->fillColour, p->fillTint);
    copy(p->textColour, p->textTint);
  };
  switch (rndGetHotspotKind(object)) {
    case 0:
      if (showHot) {
        p->strokeColour = p->fillColour = p->textColour = gColour;
        p->strokeTint = p->fillTint = p->textTint = -1.0f;
        break;
      }
      if (id->flags & (kEmphasiseStroke | kEmphasiseLink)) strokeAndText();
      if (fills) fillAndText();
      break;
    case 1:
      if (showAll || showHot) {
        strokeAndText();
      } else if (id->flags & kEmphasiseStroke) {
        strokeAndText();
        if (fills) fillAndText();
      } else if (fills) {
        fillAndText();
      }
      break;
    default:
      break;
  }
}

int32_t rndGetHotspotKind(Handle object) {
  const ObjectIdentity* id = identityOf(object);
  if (!id || !(id->flags & kHotspot)) return 0;
  return id->region ? 2 : 1;
}

HRGN rndHotspotRegionsToRgn(Handle regions) {
  if (!regions) return nullptr;
  HRGN all = nullptr;
  for (const auto& path : regionPaths(regions)) {
    PointList list = nullptr;
    if (geoNewPointList(&list, path.data(), static_cast<int32_t>(path.size())) != 0) continue;
    geoComputePointListBounds(list, nullptr);
    HRGN one = nullptr;
    gpRegionFromPointList(list, &one, true);
    memDisposeHandle(list);
    if (!one) continue;
    if (!all) {
      all = one;
    } else {
      CombineRgn(all, all, one, RGN_OR);
      DeleteObject(one);
    }
  }
  return all;
}

bool rndDrawObjectHotspot(Handle object, const RGBColor16* colour, bool force) {
  const ObjectIdentity* id = identityOf(object);
  if (!id || !(id->flags & kHotspot) || (id->flags & kHotspotHighlighted) || !id->region) return false;
  const bool fill = (id->flags & kHotspotFilled) != 0;
  if (!force && !(id->flags & (kHotspotOutline | kHotspotFilled))) return fill;
  RGBColor16 fore;
  gpGetForeColor(&fore);
  setHotspotPen(object, colour, false);
  if (fill) {
    if (HRGN region = rndHotspotRegionsToRgn(id->region)) {
      gpPaintRegion(region);
      DeleteObject(region);
    }
  } else {
    const int16_t cap = gpGetLineCap();
    gpSetLineCap(1);
    for (const auto& path : regionPaths(id->region)) {
      if (path.empty()) continue;
      gpMoveTo(path[0].x, path[0].y);
      for (size_t i = 1; i < path.size(); ++i) gpLineTo(path[i].x, path[i].y);
    }
    gpSetLineCap(cap);
  }
  gpSetForeColor(&fore);
  return fill;
}

void rndMarkObjectHotspot(Handle object) {
  const GraphicObject* o = objRecord(object);
  if (!o || rndGetHotspotKind(object) != 1) return;
  const WorldRect b = shape::boundsOf(o);
  if (!(b.xMin <= b.xMax && b.yMin <= b.yMax)) return;
  DeviceRect d;
  geoWorldToDeviceRectOutward(&b, &d);
  RGBColor16 fore;
  gpGetForeColor(&fore);
  setHotspotPen(object, nullptr, false);
  const int16_t cap = gpGetLineCap();
  gpSetLineCap(1);
  gpMoveTo(d.left, d.top);
  gpLineTo(d.right, d.top);
  gpLineTo(d.right, d.bottom);
  gpLineTo(d.left, d.bottom);
  gpLineTo(d.left, d.top);
  gpSetLineCap(cap);
  gpSetForeColor(&fore);
}

Handle rndHitTestHotspots(HWND document, const WorldPoint* point, Handle startAfter, HRGN* region,
                          bool hotspotsOnly) {
  if (region) *region = nullptr;
  if (!point) return nullptr;
  HitWalk walk{document, *point, startAfter, hotspotsOnly};
  // A point inside a filled area hits its object for the length of the walk.
  const uint8_t fillHit = appGetHitTestOption();
  appSetHitTestOption(1);
  objWalkTree(document, hitHook, 0x18705, kAllKinds, &walk);
  appSetHitTestOption(fillHit);
  if (region)
    *region = walk.region;
  else if (walk.region)
    DeleteObject(walk.region);
  return walk.found;
}

void rndXorRegion(HRGN region, const RGBColor16* colour, bool fill) {
  if (!region) return;
  RGBColor16 fore;
  gpGetForeColor(&fore);
  const int16_t mode = gpSetDrawMode(2);
  if (colour) gpSetForeColor(colour);
  if (fill)
    gpPaintRegion(region);
  else
    gpFrameRegion(region);
  gpSetDrawMode(mode);
  gpSetForeColor(&fore);
}

void rndDrawHotspots(HWND document) {
  gpSetPenSize(6);
  objWalkTree(document, highlightHook, 0xF0000705, kAllKinds, nullptr);
}

void rndFlashRegion(HRGN region, const RGBColor16* colour) {
  if (!region) return;
  RGBColor16 fore;
  gpGetForeColor(&fore);
  gpSetForeColor(colour ? colour : &gColour);
  const int16_t mode = gpSetDrawMode(2);
  for (int i = 0; i < 2; ++i) {
    gpPaintRegion(region);
    GdiFlush();
    sysWaitTicks(kFlashTicks);
    gpPaintRegion(region);
    GdiFlush();
    sysWaitTicks(kFlashTicks);
  }
  gpSetDrawMode(mode);
  gpSetForeColor(&fore);
}

void rndFlashObject(HWND document, Handle object, const RGBColor16* colour) {
  GraphicObject* o = objRecord(object);
  ObjectIdentity* id = o ? objIdentityRecord(o->identity) : nullptr;
  if (!id) return;
  const uint32_t flags = id->flags;
  id->flags |= kHotspotOutline;
  RGBColor16 fore;
  gpGetForeColor(&fore);
  const int16_t mode = gpSetDrawMode(2);
  setHotspotPen(object, colour, false);
  for (int i = 0; i < 2; ++i) {
    rndDrawObject(document, object, nullptr);
    GdiFlush();
    sysWaitTicks(kFlashTicks);
    rndDrawObject(document, object, nullptr);
    GdiFlush();
    sysWaitTicks(kFlashTicks);
  }
  id->flags = flags;
  gpSetDrawMode(mode);
  gpSetForeColor(&fore);
}

void rndDrawHotspotHighlight(HWND document, Handle object, const RGBColor16* colour) {
  const ObjectIdentity* id = identityOf(object);
  if (!id) return;
  const RGBColor16* c = colour ? colour : &gColour;
  if (HRGN region = rndHotspotRegionsToRgn(id->region)) {
    rndFlashRegion(region, c);
    DeleteObject(region);
    return;
  }
  rndFlashObject(document, object, c);
}

void rndSetHotspotPressHooks(const HotspotPressHooks& hooks) { gPress = hooks; }

void rndSetHotspotTracking(bool display, int32_t level) {
  gTracking = display;
  gLevel = level;
}

bool rndTrackRegionPress(HRGN region, const RGBColor16* colour) {
  HWND window = gPress.requesterWindow ? gPress.requesterWindow() : nullptr;
  if (!region || !window || !(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) return false;
  const RGBColor16* c = colour ? colour : &gColour;
  auto pointerInside = [&] {
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(window, &p);
    const DevicePoint d{p.x, p.y};
    return gpPointInRegion(&d, region);
  };
  bool inverted = false, inside = false;
  for (;;) {
    if (!IsWindow(window)) break;  // the requester went away mid-press
    inside = pointerInside();
    if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) break;
    if (inside != inverted) {
      rndXorRegion(region, c, true);
      GdiFlush();
      inverted = inside;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (inverted) rndXorRegion(region, c, true);
  return inside && IsWindow(window);
}

bool rndTrackHotspot(HWND document, const WorldPoint* point) {
  if (!document || !point || !gTracking) return false;
  HRGN region = nullptr;
  Handle hit = rndHitTestHotspots(document, point, nullptr, &region, true);
  if (!hit && gLevel == 2) hit = rndHitTestHotspots(document, point, nullptr, &region, false);
  if (!hit) return false;
  if (region) {
    const bool inside = rndTrackRegionPress(region, &gColour);
    if (inside) rndFlashRegion(region, &gColour);
    DeleteObject(region);
    if (!inside) return false;
  } else {
    rndFlashObject(document, hit, &gColour);
  }
  if (!gPress.reportHotspot) return false;
  gPress.reportHotspot(hit);
  return true;
}

void rndSetHotspotLinkFollower(HotspotLinkFollower follower) { gFollower = follower; }

HWND rndFollowHotspotLink(HWND documentWindow, const NamedAttribute* entry) {
  if (!documentWindow || !entry || !gFollower) return nullptr;
  return gFollower(documentWindow, entry);
}
