// Text outline conversion: the run callback, the five path callbacks it hands
// to the font module, and the merging of overlapping contours.

#include "viewer/docfile/text_outlines.h"

#include <cmath>
#include <vector>

#include "viewer/base/geometry/mapping.h"
#include "viewer/base/geometry/rect.h"
#include "viewer/doc/colours.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/dispose.h"
#include "viewer/model/intersect.h"
#include "viewer/model/list.h"
#include "viewer/model/object_context.h"
#include "viewer/model/record.h"
#include "viewer/port/outline_text.h"
#include "viewer/port/port.h"
#include "viewer/port/port_text.h"
#include "viewer/text/text_objects.h"

namespace {

constexpr StrokeAttributes kNoStroke{-256, 1, -256};
constexpr int kMaxMergePasses = 64;

int32_t roundHalfAway(double v) { return static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

Point3 worldOf(const WorldPoint* device) {
  return Point3{static_cast<float>(geoDeviceToWorldX(roundHalfAway(device->x))),
                static_cast<float>(geoDeviceToWorldY(roundHalfAway(device->y))), 0.0f};
}

Point3 pathEnd(Handle path) {
  const int32_t n = objCheckedCount(path);
  if (n > 0) return static_cast<const PathSegment*>(objGetElement(path, n - 1))->end;
  return objAs<PathObject>(path)->start;
}

WorldRect boundsOf(Handle h) {
  const Box3& b = objRecord(h)->bounds;
  return WorldRect{b.yMin, b.xMin, b.yMax, b.xMax};
}

// A path's contour as a polygon: each cubic in eight steps.
std::vector<WorldPoint> flattened(Handle path) {
  std::vector<WorldPoint> out;
  const int32_t n = objCheckedCount(path);
  if (n < 0 || objKindOf(path) != ObjKindBezierPath) return out;
  const Point3 s = objAs<PathObject>(path)->start;
  WorldPoint p{s.x, s.y};
  out.push_back(p);
  const auto* seg = static_cast<const PathSegment*>(objGetElements(path));
  for (int32_t i = 0; i < n; ++i) {
    if (seg[i].flag == kSegmentFlagEndMarker) break;
    for (int k = 1; k <= 8; ++k) {
      const double t = k / 8.0, u = 1 - t;
      const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
      out.push_back(WorldPoint{
          static_cast<float>(b0 * p.x + b1 * seg[i].control1.x + b2 * seg[i].control2.x + b3 * seg[i].end.x),
          static_cast<float>(b0 * p.y + b1 * seg[i].control1.y + b2 * seg[i].control2.y + b3 * seg[i].end.y)});
    }
    p = WorldPoint{seg[i].end.x, seg[i].end.y};
  }
  return out;
}

// Even-odd: whether a point lies inside a closed polygon.
bool inside(const std::vector<WorldPoint>& poly, WorldPoint q) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const WorldPoint& a = poly[i];
    const WorldPoint& b = poly[j];
    if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

void deleteList(Handle* list) {
  while (*list) {
    Handle h = *list;
    objDisposeObject(&h, list, false);
  }
}

// The font module's path builder, over the callbacks below.
bool beginFigure(const WorldPoint* start, Handle* currentPath) { return objOutlineStartPath(start, currentPath); }
void lineTo(Handle path, const WorldPoint* point) { objOutlineLineTo(path, point); }
void quadTo(Handle path, const WorldPoint* control, const WorldPoint* end) {
  objOutlineCurveTo(path, nullptr, control, end, nullptr, 2);
}
Result appendItem(Handle* target, Handle* item, void* colour) {
  const bool done = objOutlineFinishPaths(target, item, static_cast<const ColourDescriptor*>(colour));
  return done || !target ? resOk : resOutOfMemory;
}
void finishGlyph(Handle* glyph) { objOutlineMergeContours(glyph); }

}  // namespace

bool objOutlineStartPath(const WorldPoint* devicePoint, Handle* outPath) {
  if (!devicePoint || !outPath) return false;
  const Point3 p = worldOf(devicePoint);
  // A path of its start point alone: the segments follow.
  *outPath = objNewEmptyPath(0);
  if (!*outPath) return false;
  objSetStartPoint(*outPath, &p, 0);
  return true;
}

void objOutlineLineTo(Handle path, const WorldPoint* devicePoint) {
  if (!path || !devicePoint) return;
  const Point3 p = worldOf(devicePoint);
  objAppendPathSegment(path, kAppendAtEnd, nullptr, &p, &p, &kNoStroke, kFlagCompute);
}

void objOutlineCurveTo(Handle path, const WorldPoint*, const WorldPoint* p1, const WorldPoint* p2,
                       const WorldPoint* p3, int16_t mode) {
  if (!path || !p1 || !p2) return;
  if (mode == 1) {
    if (!p3) return;
    const Point3 c1 = worldOf(p1), c2 = worldOf(p2), e = worldOf(p3);
    objAppendPathSegment(path, kAppendAtEnd, &c1, &c2, &e, &kNoStroke, kFlagCompute);
    return;
  }
  // A quadratic (start s, control q, end e) is the cubic with its controls
  // two thirds of the way from each end to q.
  const Point3 s = pathEnd(path), q = worldOf(p1), e = worldOf(p2);
  const Point3 c1{static_cast<float>(s.x + (q.x - s.x) * 2.0 / 3.0), static_cast<float>(s.y + (q.y - s.y) * 2.0 / 3.0),
                  0.0f};
  const Point3 c2{static_cast<float>(e.x + (q.x - e.x) * 2.0 / 3.0), static_cast<float>(e.y + (q.y - e.y) * 2.0 / 3.0),
                  0.0f};
  objAppendPathSegment(path, kAppendAtEnd, &c1, &c2, &e, &kNoStroke, kFlagCompute);
}

bool objOutlineFinishPaths(Handle* target, Handle* paths, const ColourDescriptor* colour) {
  if (!paths) return false;
  if (!target) {
    deleteList(paths);
    return false;
  }
  for (Handle h = *paths; h; h = objRecord(h)->next) {
    if (colour) {
      FillDescriptor fill;
      objInitFill(&fill);
      objSetSolidFill(&fill, colour);
      objSetFill(h, &fill);
    }
    objUpdateBounds(h);
  }
  if (*paths) objListInsert(*paths, target, kKeepParent, true);
  *paths = nullptr;
  return true;
}

Result objMergePathInto(Handle* p, Handle q) {
  const int32_t nq = objCheckedCount(q);
  if (!p || !*p || nq < 0 || objKindOf(q) != ObjKindBezierPath) return resBadArgument;
  const Point3 startP = objAs<PathObject>(*p)->start, startQ = objAs<PathObject>(q)->start;
  const Point3 endP = pathEnd(*p);
  Result r = objAppendPathSegment(*p, kAppendAtEnd, nullptr, &startQ, &startQ, &kNoStroke, kFlagCompute);
  if (r == resOk && nq > 0) {
    std::vector<PathSegment> segments(static_cast<const PathSegment*>(objGetElements(q)),
                                      static_cast<const PathSegment*>(objGetElements(q)) + nq);
    while (!segments.empty() && segments.back().flag == kSegmentFlagEndMarker) segments.pop_back();
    if (!segments.empty()) r = objInsertElements(*p, objCheckedCount(*p), static_cast<int32_t>(segments.size()),
                                                 segments.data());
  }
  // back along the bridge: to the end of P's own contour, then its start
  if (r == resOk) r = objAppendPathSegment(*p, kAppendAtEnd, nullptr, &startQ, &startQ, &kNoStroke, kFlagCompute);
  if (r == resOk) r = objAppendPathSegment(*p, kAppendAtEnd, nullptr, &endP, &endP, &kNoStroke, kFlagCompute);
  if (r == resOk && (endP.x != startP.x || endP.y != startP.y))
    r = objAppendPathSegment(*p, kAppendAtEnd, nullptr, &startP, &startP, &kNoStroke, kFlagCompute);
  objUpdateBounds(*p);
  return r;
}

bool objOutlinesOverlap(Handle a, Handle b) {
  const WorldRect ra = boundsOf(a), rb = boundsOf(b);
  if (!geoRectsOverlapF(&ra, &rb)) return false;
  if (ObjectContext* c = appGetObjectContext()) c->count = 0, c->cleared = 0;
  ObjectPoint pa[4], pb[4];
  int32_t count = 0;
  if (objIntersectObjects(a, pa, b, pb, &count, 4) == resOk && count > 0) return true;
  // Outlines that do not cross overlap when one lies inside the other.
  const std::vector<WorldPoint> pa2 = flattened(a), pb2 = flattened(b);
  return (!pb2.empty() && inside(pa2, pb2.front())) || (!pa2.empty() && inside(pb2, pa2.front()));
}

bool objOutlineMergeContours(Handle* paths) {
  if (!paths || !*paths) return false;
  for (int pass = 0; pass < kMaxMergePasses; ++pass) {
    Handle source = *paths, result = nullptr, resultTail = nullptr;
    bool merged = false;
    while (source) {
      Handle p = source;
      objListUnlink(p, &source);
      for (Handle q = source; q;) {
        Handle next = objRecord(q)->next;
        if (objOutlinesOverlap(p, q)) {
          objListUnlink(q, &source);
          if (objMergePathInto(&p, q) == resOk) merged = true;
          Handle dead = q;
          objDisposeObject(&dead, nullptr, false);
        }
        q = next;
      }
      objRecord(p)->previous = resultTail;
      objRecord(p)->next = nullptr;
      if (resultTail) objRecord(resultTail)->next = p;
      else result = p;
      resultTail = p;
    }
    *paths = result;
    if (!merged) break;
  }
  return true;
}

bool objTextOutlineCallback(bool handled, int16_t message, const TextOutlineRun* run, TextOutlineContext* context) {
  if (!context) return false;
  if (message == kOutlineMessageColour) {
    if (run) context->colour = run->colour;
    else tblSetColourDescriptor(&context->colour, 2, 0, 0, 0, 1, 1.0);
    return true;
  }
  if (message != kOutlineMessageRun || !handled || !run || run->kind != 1) return false;
  const Handle object = context->textObject;
  if (objKindOf(object) != ObjKindText || !run->chars || run->count == 0) return false;
  // Measuring needs a current port.
  GraphicsPort own = nullptr;
  if (!gpGetPort()) {
    const DeviceRect box{0, 0, 160, 160};
    if (gpNewOffscreenPort(&own, &box, 32) != resOk) return false;
    gpSetPort(own);
  }
  FontSpec saved{};
  gpGetFontSpec(&saved);
  CharFormat f{};
  const bool resolved = txtGetFontInfo(run->styleId, run->format, &f);
  if (resolved) txtSelectStyleFont(&f);
  const Matrix3 m = objAs<TextObject>(object)->transform.m3;
  const double k = geoGetScale() * 0.35277778;
  const WorldPoint zero{0, 0};
  WorldPoint origin{};
  txtTextPointToWorld(&zero, object, &origin);
  DevicePoint o{};
  geoWorldToDevicePoint(&origin, &o);
  OutlineTextJob job{};
  job.text = run->chars;
  job.count = static_cast<int16_t>(run->count > 32767 ? 32767 : run->count);
  job.fontId = resolved ? f.fontId : run->fontId;
  job.style = resolved ? f.styleBits : run->style;
  job.size = resolved ? f.size : run->size;
  job.spacing = resolved ? f.spacing : 0.0f;
  // The device origin goes into the offsets, which the outline source scales
  // with its own mapping (the matrix's translation it would not).
  job.matrix = Matrix3{{m.m[0], -m.m[1], 0, -m.m[3], m.m[4], 0, 0, 0, 1}};
  job.offsetX = static_cast<float>(o.x);
  job.offsetY = static_cast<float>(o.y);
  job.scale = static_cast<float>(k);
  job.x = static_cast<float>(k * run->x);
  job.y = static_cast<float>(-k * (run->verticalPosition - (resolved ? f.baselineShift : 0.0f)));
  job.useEmOutlines = 1;
  job.resultSlot = context->target;
  job.beginFigure = beginFigure;
  job.appendItem = appendItem;
  job.finishGlyph = finishGlyph;
  job.lineTo = lineTo;
  job.quadTo = quadTo;
  job.userData = &context->colour;
  fntProcessOutlineText(kOutlineToPaths, &job);
  gpSetFontSpec(&saved);
  if (own) {
    gpReleasePort(own);
    gpDisposeOffscreenPort(own);
  }
  return true;
}

TextOutlineRun textOutlineRunOf(const TextPiece& piece) {
  TextOutlineRun run{};
  run.kind = piece.kind;
  run.chars = piece.chars;
  run.count = piece.count;
  run.x = piece.x;
  run.verticalPosition = piece.y;
  run.styleId = piece.styleId;
  run.format = piece.format;
  if (piece.format) {
    run.fontId = piece.format->fontId;
    run.style = piece.format->styleBits;
    run.size = piece.format->size;
  }
  return run;
}

namespace {

struct Conversion {
  TextOutlineContext context;
  TextHook savedHook;
};

uint8_t conversionHook(TextRecord* record, int16_t message, void* data, intptr_t extra) {
  auto* c = reinterpret_cast<Conversion*>(extra);
  if (message == TextMsgFormat) {
    TextOutlineRun run{};
    if (data) {
      run.colour = memHandleAs<ColourDescriptor>(static_cast<Handle>(data))[1];
      objTextOutlineCallback(true, kOutlineMessageColour, &run, &c->context);
    } else {
      objTextOutlineCallback(true, kOutlineMessageColour, nullptr, &c->context);
    }
    return 1;
  }
  if (message == TextMsgDrawPiece) {
    const auto* piece = static_cast<const TextPiece*>(data);
    if (!piece) return 0;
    TextOutlineRun run = textOutlineRunOf(*piece);
    run.colour = c->context.colour;
    return objTextOutlineCallback(true, kOutlineMessageRun, &run, &c->context) ? 1 : 0;
  }
  return c->savedHook ? c->savedHook(record, message, data, reinterpret_cast<intptr_t>(nullptr)) : 0;
}

}  // namespace

Result objConvertTextToOutlines(Handle textObject, Handle* target) {
  if (objKindOf(textObject) != ObjKindText || !target) return resBadArgument;
  TextRecord* text = txtObjectText(textObject);
  if (!text) return resOk;
  Conversion c{};
  c.context.textObject = textObject;
  c.context.target = target;
  tblSetColourDescriptor(&c.context.colour, 2, 0, 0, 0, 1, 1.0);
  c.savedHook = txtGetNodeCallback(text);
  txtSetNodeCallback(text, conversionHook);
  txtEnumerateText(text, reinterpret_cast<intptr_t>(&c));
  txtSetNodeCallback(text, c.savedHook);
  return resOk;
}
