// The walk over layers and object lists, fills and clipping by the object's
// outline, and the per-kind stroke dispatch.

#include <cstring>
#include <vector>

#include "viewer/base/geometry/mapping.h"
#include "viewer/base/globals.h"
#include "viewer/doc/colours.h"
#include "viewer/doc/document.h"
#include "viewer/doc/table_set.h"
#include "viewer/doc/pens.h"
#include "viewer/model/arcs.h"
#include "viewer/model/fill.h"
#include "viewer/model/layers.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"
#include "viewer/model/shape_access.h"
#include "viewer/port/port_draw.h"
#include "viewer/port/port_pen.h"
#include "viewer/port/regions.h"
#include "viewer/render/hotspots.h"
#include "viewer/render/render.h"
#include "viewer/render/render_internal.h"

namespace {

// A bit of lockFlags that the two list walks test. rndDrawObject does not look at it, so a direct
// call draws a hidden object all the same.
constexpr uint16_t kDisplayHidden = 4;

DocRenderFlags renderFlagsOf(HWND document) {
  DocRenderFlags f{};
  docGetRenderFlags(document, &f);
  return f;
}

// The marked state is the whole word equal to 1, not bit 1: a lockFlags of 3 is not held back by
// hideMarked.
bool isShown(const GraphicObject* o, const DocRenderFlags& flags) {
  if (o->lockFlags == 1 && flags.hideMarked) return false;
  return mdlNeighbours().reqIsApiVisible(o->requestAttributes);
}

// The special layer (the model marks it with the display word 1).
bool isSpecialLayer(const GraphicObject* o) { return o->kind == ObjKindLayer && o->lockFlags == 1; }

// The drawing clip rectangle of the globals in device pixels; false while
// none is set, and then nothing is skipped.
bool clipRect(DeviceRect* out) {
  int32_t r[4];
  appGetDrawClipRect(r);
  *out = {r[0], r[1], r[2], r[3]};
  // An empty or inverted rectangle counts as none set: left 10 and right 10 give false, and the
  // callers then draw without culling.
  return out->bottom > out->top && out->right > out->left;
}

// The bounds are rounded outward and the comparisons are strict, so an object that only touches
// the clip edge is still drawn. With clip.left at 100, a right edge of 100 stays and one of 99 is
// skipped.
bool outsideClip(const GraphicObject* o, const DeviceRect& clip) {
  const WorldRect b = shape::boundsOf(o);
  DeviceRect d;
  geoWorldToDeviceRectOutward(&b, &d);
  return d.right < clip.left || d.left > clip.right || d.bottom < clip.top || d.top > clip.bottom;
}

// The caller owns the list returned and must dispose of it. Null means the kind has no outline, or
// a polyline has fewer than two elements; such an object gets no fill and its clipped children are
// not drawn.
PointList fillOutline(Handle object, int32_t elements) {
  int32_t count = 0;
  gpSetPenSize(1);
  switch (objKindOf(object)) {
    case ObjKindPolyline:
      return elements >= 2 ? rndGetOutlinePolygon(object, &count) : nullptr;
    case ObjKindRectangle:
    case ObjKindPolygon:
      return rndGetOutlinePolygon(object, &count);
    case ObjKindEllipse:
      return rndGetStyledOutlinePolygon(object, &count);
    case ObjKindBezierPath:
      return rndGetPathPolygon(object, &count);
    default:
      return nullptr;
  }
}

// The tint works on the CMYK components, so the colour goes from the table to CMYK, is scaled
// there and comes back as RGB.
RGBColor16 scaledColour(const AttributeTableSet* tables, const ColourDescriptor& c, double tint) {
  float cmyk[4], scaled[4];
  tblColourToCmyk(tables, &c, cmyk);
  tblScaleColour4(cmyk, scaled, tint);
  uint16_t rgb[3];
  tblCmykToRgb8Components(scaled, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

// The tint comes from the global render context, not from a parameter, so the object's resolved
// parameters must be stored there before this call. The port's fore and back colours are put back
// at the end.
void fillObject(HWND document, Handle object, PointList polygon) {
  const DrawParams& rc = *appGetRenderContext();
  FillDescriptor fill;
  if (!polygon || !objGetFill(object, &fill) || fill.kind == kFillNone) return;
  RGBColor16 fore, back;
  gpGetForeColor(&fore);
  gpGetBackColor(&back);
  const AttributeTableSet* tables = docTablesOf(document);
  // The replacing tint comes before the test of the fill kind, so a hatched or patterned object is
  // painted as a plain area in the override colour.
  if (rc.fillTint == -1.0f) {
    gpSetForeColor(&rc.fillColour);
    gpPaintPolygon(polygon);
  } else if (fill.kind == kFillSolid) {
    const RGBColor16 c =
        rc.fillTint == 0.0f ? tblDisplayColour(tables, &fill.colour) : scaledColour(tables, fill.colour, rc.fillTint);
    gpSetForeColor(&c);
    gpPaintPolygon(polygon);
  } else if (fill.kind >= kFillHatch && fill.kind <= kFillGradient) {
    HRGN outline = nullptr;
    HRGN saved = gpGetClipRegion();
    if (saved && gpRegionFromPointList(polygon, &outline, true) == 0 && outline) {
      // The outline is cut with the clip already in force, so a pattern inside a clipped parent
      // cannot spill over that parent's edge. A region passed to gpSetClipRegion is not deleted
      // here; the saved one is deleted only when it was never passed back.
      gpIntersectRegions(outline, saved, outline);
      gpSetClipRegion(outline);
      const WorldRect bounds = shape::boundsOf(objRecord(object));
      rndFillPattern(document, &fill, &bounds);
      gpSetClipRegion(saved);
    } else if (saved) {
      DeleteObject(saved);
    }
  }
  gpSetForeColor(&fore);
  gpSetBackColor(&back);
}

// Without an outline or a current clip region the children are left out rather than drawn
// unclipped. Nested clips only narrow, because each outline is intersected with the clip in force,
// which is set again afterwards.
void drawClippedChildren(HWND document, const GraphicObject* o, PointList polygon, const DrawParams* params) {
  if (!polygon || !o->firstChild) return;
  HRGN outline = nullptr;
  if (gpRegionFromPointList(polygon, &outline, true) != 0 || !outline) return;
  HRGN saved = gpGetClipRegion();
  if (!saved) {
    DeleteObject(outline);
    return;
  }
  gpIntersectRegions(outline, saved, outline);
  gpSetClipRegion(outline);
  rndDrawObjectList(document, o->firstChild, params);
  gpSetClipRegion(saved);
}

}  // namespace

void rndDrawObjectList(HWND document, Handle first, const DrawParams* params) {
  if (!first) return;
  DeviceRect clip;
  const bool clipped = clipRect(&clip);
  Handle h = first;
  // The walk starts at the last sibling and goes back through previous, so the first object is
  // painted last and lies on top. The guard ends the search should the next links form a ring.
  for (int guard = 0; objRecord(h)->next && guard < (1 << 28); ++guard) h = objRecord(h)->next;
  for (; h; h = objRecord(h)->previous) {
    const GraphicObject* o = objRecord(h);
    if (o->lockFlags & kDisplayHidden) continue;
    if (clipped && outsideClip(o, clip)) continue;
    rndDrawObject(document, h, params);
    if (h == first) break;
  }
}

namespace {

// A point of the cubic p0..p3 at t.
WorldPoint cubicAt(const WorldPoint* p, double t) {
  // The four Bernstein weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
  const double u = 1 - t, a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {static_cast<float>(a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x),
          static_cast<float>(a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y)};
}

}  // namespace

// The band between its two edge curves as one polygon, painted in the colour.
void rndPaintBandOutline(const WorldPoint band[8], const RGBColor16& colour) {
  // Twenty-one samples put t at 0, 0.05 and so on up to 1, so both ends of an edge are hit
  // exactly.
  constexpr int kSteps = 21;
  std::vector<DevicePoint> points;
  const auto put = [&](const WorldPoint& w) { points.push_back({geoWorldToDeviceX(w.x), geoWorldToDeviceY(w.y)}); };
  // Points 0-3 are one edge cubic and 4-7 the other. Straight sides join point 3 to 4 and 7 to 0,
  // so the second edge has to run back against the first or the outline would cross itself. With
  // the repeated starts and the closing point the polygon has 2 * 22 + 1 = 45 points.
  for (int edge = 0; edge < 2; ++edge) {
    put(band[edge * 4]);
    for (int k = 0; k < kSteps; ++k) put(cubicAt(band + edge * 4, k / double(kSteps - 1)));
  }
  put(band[0]);
  PointList polygon = nullptr;
  if (geoNewPointList(&polygon, points.data(), static_cast<int32_t>(points.size())) != resOk) return;
  RGBColor16 fore;
  gpGetForeColor(&fore);
  gpSetForeColor(&colour);
  gpPaintPolygon(polygon);
  gpSetForeColor(&fore);
  memDisposeHandle(polygon);
}

// Where the pen width changes along an arc chain the strokes of the two
// widths leave a step; a metafile gets a tapered band over it in the
// previous element's colour, unless the document turns the joins off.
void rndPaintArcWidthJoins(HWND document, Handle object) {
  const GraphicObject* o = objRecord(object);
  if (!o || (o->kind != ObjKindEllipse && o->kind != ObjKindInternalThread && o->kind != ObjKindExternalThread)) return;
  if (!(appGetFlags() & kAppFlagMetafile) || renderFlagsOf(document).noWidthJoins) return;
  const AttributeTableSet* tables = docTablesOf(document);
  const auto pen = [tables](int32_t id) {
    PenEntry p{};
    tblCopyPen(tables, &p, id);
    return p;
  };
  // The model code finds the joins and asks back for each pen's width by id; the lambda answers
  // from the document's pen table.
  for (const ArcWidthJoin& j : objArcWidthJoins(object, [&](int32_t id) { return double(pen(id).width); })) {
    const PenEntry p = pen(j.penId);
    rndPaintBandOutline(j.points, tblDisplayColour(tables, &p.colour));
  }
}

// The order of steps is the stacking order: under-strokes, fill, clipped children, strokes, width
// joins, then the hotspot mark. The resolved parameters go both to the global context, for fills
// and pens, and down to the children as what they inherit.
void rndDrawObject(HWND document, Handle object, const DrawParams* params) {
  const GraphicObject* o = objRecord(object);
  if (!o) return;
  const DocRenderFlags flags = renderFlagsOf(document);
  if (isSpecialLayer(o)) return;
  if (!isShown(o, flags)) return;

  DrawParams local;
  rndResolveDrawParams(object, &local, params);
  // Applied after the resolved overrides, so the hotspot has the last word on the colours.
  rndApplyHotspotColours(object, flags.display, &local);
  *appGetRenderContext() = local;

  const int32_t hotspot = rndGetHotspotKind(object);
  // Containers have no fill or stroke of their own here. The painted flag set in local reaches the
  // members because rndResolveDrawParams starts from a copy of the inherited parameters.
  if (o->kind == ObjKindGroup || o->kind == ObjKindLayer || o->kind == ObjKindTextBox) {
    // A group whose hotspot region paints itself filled keeps its members' fills off.
    if (hotspot == 2 && rndDrawObjectHotspot(object, nullptr, flags.display & 2)) local.flags |= kDrawEmphasisPainted;
    rndDrawObjectList(document, o->firstChild, &local);
    if (hotspot == 1 && (flags.display & 2)) rndMarkObjectHotspot(object);
    return;
  }
  const bool fills = flags.display & kDisplayFills;
  if (fills) rndDrawUnderStrokes(document, object);
  if (hotspot == 2 && rndDrawObjectHotspot(object, nullptr, flags.display & 2)) local.flags |= kDrawEmphasisPainted;

  PointList polygon = nullptr;
  const uint32_t clipWord = o->attachments;  // its children are clipped by its outline
  // The outline serves both the fill and the clipping, so it is also built with fills switched off
  // when the children need it.
  if ((fills && objGetFillKind(object) != 0) || clipWord != 0) polygon = fillOutline(object, o->elementCount);
  if (fills && !(local.flags & kDrawEmphasisPainted)) fillObject(document, object, polygon);
  if (clipWord) drawClippedChildren(document, o, polygon, &local);
  memDisposeHandle(polygon);
  *appGetRenderContext() = local;
  // Drawing the children left their parameters in the global context; the object's own had to be
  // stored again before this stroke.
  rndStrokeObject(document, object);
  rndPaintArcWidthJoins(document, object);
  if (hotspot == 1 && (flags.display & 2)) rndMarkObjectHotspot(object);
}

// Layers are painted last to first, like objects. They do not pass through rndDrawObject, so
// visibility here rests on the layer's visible field, and no overrides are resolved for the layer
// itself.
void rndDrawLayerList(HWND document, Handle firstLayer, const DrawParams* params) {
  if (!firstLayer) return;
  Handle h = firstLayer;
  while (objRecord(h)->next) h = objRecord(h)->next;
  for (; h; h = objRecord(h)->previous) {
    const GraphicObject* o = objRecord(h);
    if (o->kind == ObjKindLayer) {
      const auto* layer = objAs<LayerObject>(h);
      if (!isSpecialLayer(o) && layer->visible) {
        // The layer's colour travels with the parameters its objects are
        // drawn with; it ends with the layer, whatever its objects draw.
        DrawParams own;
        if (params) own = *params;
        else rndInitDrawParams(&own);
        // Cleared first, so a layer without the colour option does not take over a layer colour
        // from the caller's parameters.
        own.flags &= ~kDrawLayerColour;
        const uint32_t app = appGetFlags();
        // Metafiles are left out, so objects recorded there keep their own stroke colours.
        if (layer->option && !(app & kAppFlagLayerColourOff) && !(app & kAppFlagMetafile)) {
          // The layer's colour is held in the object's own fill colour.
          own.layerColour = tblDisplayColour(docTablesOf(document), &o->fill.colour);
          own.flags |= kDrawLayerColour;
        }
        rndDrawObjectList(document, o->firstChild, &own);
      }
    }
    if (h == firstLayer) break;
  }
}

namespace {

// The flags and clip are read once by the caller and handed down the recursion. A hidden or culled
// group takes its rasters with it, and children of kinds other than groups and text boxes are not
// searched.
void drawBackgroundRasterList(HWND document, Handle first, const DocRenderFlags& flags, bool clipped, const DeviceRect& clip) {
  if (!first) return;
  Handle h = first;
  for (int guard = 0; objRecord(h)->next && guard < (1 << 28); ++guard) h = objRecord(h)->next;
  for (; h; h = objRecord(h)->previous) {
    const GraphicObject* o = objRecord(h);
    if (!(o->lockFlags & kDisplayHidden) && !(clipped && outsideClip(o, clip)) && isShown(o, flags)) {
      // Painted directly, since rndDrawRasterObject leaves out rasters of the background layer.
      if (o->kind == ObjKindRaster) rndPaintRaster(document, h);
      else if (o->kind == ObjKindGroup || o->kind == ObjKindTextBox)
        drawBackgroundRasterList(document, o->firstChild, flags, clipped, clip);
    }
    if (h == first) break;
  }
}

}  // namespace

void rndDrawBackgroundRasters(HWND document) {
  if (!docFromHandle(document)) return;
  Handle background = layFindBackgroundLayer(document);
  // The kind is checked before the record is read as a LayerObject below.
  if (!background || objKindOf(background) != ObjKindLayer) return;
  const GraphicObject* o = objRecord(background);
  if (isSpecialLayer(o) || !objAs<LayerObject>(background)->visible) return;
  DeviceRect clip;
  const bool clipped = clipRect(&clip);
  drawBackgroundRasterList(document, o->firstChild, renderFlagsOf(document), clipped, clip);
}

// Background rasters are not painted here; the caller draws them beforehand with
// rndDrawBackgroundRasters. The null parameters make each layer start from the defaults of
// rndInitDrawParams.
void rndDrawDocument(HWND document) {
  if (!docFromHandle(document)) return;
  // A 3-D document draws like any other: skipping it printed blank pages.
  Handle layers = nullptr;
  docGetLayerList(document, &layers);
  rndDrawLayerList(document, layers, nullptr);
  // Drawing changes the port's pen, for example fillOutline sets its size to 1, so it is reset for
  // whoever draws next.
  gpPenNormal();
}
