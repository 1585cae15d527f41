// Picture orientation, the background rectangle and view fitting; the layer
// records and layer names that producers give in escapes and application
// data.

#include <cmath>
#include <cstring>

#include "viewer/base/geometry/mapping.h"
#include "viewer/base/geometry/rect.h"
#include "viewer/base/globals.h"
#include "viewer/doc/document.h"
#include "viewer/import/cgm/interpret_internal.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/move.h"
#include "viewer/model/object_transforms.h"
#include "viewer/model/record.h"
#include "viewer/port/port_window.h"
#include "viewer/model/transform_operation.h"

using namespace cgmi;

// ---- picture orientation ----

void cgmExtentOrientation(CgmReader* r, double* angle, uint16_t* kind) {
  const float* e = cgmState(r).extent;
  const bool xUp = e[0] <= e[2], yUp = e[1] <= e[3];
  if (xUp && yUp) {
    *angle = -1.0;
    *kind = TransformNone;
  } else if (xUp) {
    *angle = 0.0;
    *kind = TransformMirror;
  } else if (yUp) {
    *angle = 90.0;
    *kind = TransformMirror;
  } else {
    *angle = 180.0;
    *kind = TransformRotate;
  }
}

bool cgmNeedsPictureTransform(const CgmReader* r) { return r->secondProducer && r->ownProducerVersion < 135; }

void cgmApplyPictureOrientation(CgmReader* r, Handle list) {
  if (!list || !cgmNeedsPictureTransform(r)) return;
  const float* e = cgmState(r).extent;
  const double ox = e[0] * r->vdcMultiplier, oy = e[1] * r->vdcMultiplier;
  TransformOperation saved = *appGetDrawTransform();
  if (std::fabs(ox) > 0.0001 || std::fabs(oy) > 0.0001) {
    rndSetDrawTransform(TransformMove, -ox, -oy, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    objTransformList(nullptr, list, 0, 0, kTransformGeometry | kTransformFill | kTransformHiddenLayers);
  }
  double angle = 0;
  uint16_t kind = TransformNone;
  cgmExtentOrientation(r, &angle, &kind);
  if (kind != TransformNone) {
    rndSetDrawTransform(static_cast<int16_t>(kind), 0, 0, 0, 1, 1, 1, 0, 0, angle, 0, 0, 0);
    objTransformList(nullptr, list, 0, 0, kTransformGeometry | kTransformFill | kTransformHiddenLayers);
  }
  // The drawing transform is the application's: it is left as it was.
  *appGetDrawTransform() = saved;
}

Result cgmNewBackgroundRect(CgmReader* r, Handle* out) {
  const float* e = cgmState(r).extent;
  // Reversed corners are turned by the orientation: the picture lies in the
  // positive quadrant either way.
  const float w = static_cast<float>(std::fabs(e[2] - e[0]) * r->vdcMultiplier);
  const float h = static_cast<float>(std::fabs(e[3] - e[1]) * r->vdcMultiplier);
  *out = newFrameRectangle(0, 0, w, h);
  return *out ? resOk : resOutOfMemory;
}

// ---- accumulated extent and view fitting ----

void cgmResetAccumulatedExtent(CgmReader* r) { geoResetRect(&cgmState(r).accumulated); }

void cgmAccumulateExtent(CgmReader* r) {
  if (r->options.frameMode != 2) return;
  CgmInterpretation& s = cgmState(r);
  for (int k = 0; k < 4; k += 2) {
    const WorldPoint p{static_cast<float>(s.extent[k] * r->vdcMultiplier),
                       static_cast<float>(s.extent[k + 1] * r->vdcMultiplier)};
    if (s.accumulated.xMin > s.accumulated.xMax)
      s.accumulated = {p.y, p.x, p.y, p.x};
    else
      geoExtendRectF(&s.accumulated, &p);
  }
}

void cgmOffsetTopLevel(Handle list, double dx, double dy) {
  for (Handle h = list; h; h = objNext(h)) {
    const GraphicObject* o = objRecord(h);
    if (o->kind == ObjKindLayer) {
      // The special layer (display word 1) stays where it is.
      if (o->lockFlags != 1) objOffsetTree(o->firstChild, dx, dy, 0);
    } else {
      objMoveObject(h, dx, dy, 0, nullptr, kMoveGeometry | kMoveFillPoints);
    }
  }
}

void cgmFitViewToExtent(CgmReader* r) {
  if (r->options.frameMode != 2 || (appGetFlags() & kAppFlagNoInterrupt) || !r->window) return;
  ViewRecord view{};
  if (!docGetViewRect(r->window, &view)) return;
  const WorldRect& a = cgmState(r).accumulated;
  double w = a.xMax - a.xMin, h = a.yMax - a.yMin;
  if (w < 0 || h < 0) return;
  w = std::round(std::max(w, 10.0) * 1000.0) / 1000.0;
  h = std::round(std::max(h, 10.0) * 1000.0) / 1000.0;
  DeviceRect client{};
  vwGetClientRect(r->window, &client);
  WorldRect world{};
  geoDeviceToWorldRect(&client, &world);
  const double cw = std::fabs(world.xMax - world.xMin), ch = std::fabs(world.yMax - world.yMin);
  view.originX = static_cast<float>((w - cw) * 0.5);
  view.originY = static_cast<float>((h + ch) * 0.5);
  view.pageWidth = static_cast<float>(w);
  view.pageHeight = static_cast<float>(h);
  docSetViewRect(r->window, &view);
  docApplyViewToState(r->window);
  if (cgmNeedsPictureTransform(r)) return;
  Handle layers = layersOf(r->window);
  if (!layers) return;
  objListBounds(tablesOf(r), layers, kBoundsPlain);
  Box3 box{};
  Point3 centre{};
  objGetListBoundingBox(layers, &box, &centre, false);
  const double dx = w / 2 - centre.x, dy = h / 2 - centre.y;
  if (std::fabs(dx) > 0.01 || std::fabs(dy) > 0.01) cgmOffsetTopLevel(layers, dx, dy);
}

// ---- layers named by producers ----

void cgmSetLayerFlags(Handle layer, int32_t flags) {
  LayerObject* l = objAs<LayerObject>(layer);
  l->option = flags & 1 ? 1 : 0;
  l->visible = flags & 4 ? 1 : 0;
  l->locked = flags & 8 ? 1 : 0;
  l->printable = flags & 16 ? 1 : 0;
  l->exportable = flags & 32 ? 1 : 0;
}

Result cgmSelectNamedLayer(CgmReader* r, const std::u16string& given) {
  if (!r->interCap || given.empty()) return resOk;
  CgmInterpretation& s = cgmState(r);
  const std::u16string name = given.substr(0, 63);
  s.currentLayerName = s.escapeLayerName = name;
  if (!r->window || layFindByName(layersOf(r->window), name.c_str())) return resOk;
  s.layerNames.push_back({name, 4});
  return layNew(r->window, name.c_str()) ? resOk : resOutOfMemory;
}

bool cgmPlaceInNamedLayer(CgmReader* r, Handle object) {
  CgmInterpretation& s = cgmState(r);
  if (!r->interCap || s.escapeLayerName.empty() || !r->window) return false;
  Handle layer = layFindByName(layersOf(r->window), s.escapeLayerName.c_str());
  if (!layer) return false;
  cgmApplyPictureOrientation(r, object);
  objListInsert(object, &objRecord(layer)->firstChild, layer, true);
  return true;
}

namespace {

// A layer record of the program's own files: the layer becomes current and
// takes the record's colour and flags.
Result layerRecord(CgmReader* r, const std::u16string& name, const uint16_t rgb[3], int32_t flags,
                   bool generatedName) {
  CgmInterpretation& s = cgmState(r);
  for (int use = 1; use <= 2; ++use) {
    cgmSetStrokeType(r, use, 1);
    s.strokes[use].cachedPen = 0;
  }
  if (!r->window) return resOk;
  s.layerNames.push_back({name, 3});
  const bool existed = layFindByName(layersOf(r->window), name.c_str()) != nullptr;
  Handle layer = cgmSelectLayerByName(r, name.c_str());
  if (!layer) return resOutOfMemory;
  // A layer named by the reader ("ATA_Layer_"n) is the viewer's own.
  if (generatedName && !existed) laySetAutomatic(layer, true);
  if (flags & 2) s.rememberedLayer = name;
  laySetCurrent(r->window, layer);
  ColourDescriptor& c = objRecord(layer)->fill.colour;
  c = {{(rgb[0] >> 8) / 255.0f, (rgb[1] >> 8) / 255.0f, (rgb[2] >> 8) / 255.0f, 0}, kColourModelRgb, 1.0f};
  cgmSetLayerFlags(layer, flags);
  return resOk;
}

std::u16string numbered(const char* head, int64_t n) {
  const std::string t = head + std::to_string(n);
  return {t.begin(), t.end()};
}

}  // namespace

Result cgmi::escape(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 1) return resOk;
  const int64_t identifier = p.integer(0);
  if (r->ownProducer && identifier == -4000 && p.size() >= 2) {
    const CgmField& f = p.field(1);
    if (f.kind == CgmFieldKind::Sdr) {
      const SdrRecord& sdr = p.sdr(1);
      if (sdr.size() < 2) return resCgmEndOfParameters;
      const bool named = sdr[0].type == 14 && !sdr[0].strings.empty();
      std::u16string name = named
                                ? sdr[0].strings[0].substr(0, 64)
                                : numbered("ATA_Layer_", sdr[0].integers.empty() ? 0 : sdr[0].integers[0]);
      int16_t words[4] = {};
      if (!cgmSdrGetInt16s(sdr[1], words, 4)) return resCgmEndOfParameters;
      const uint16_t rgb[3] = {static_cast<uint16_t>(words[0]), static_cast<uint16_t>(words[1]),
                               static_cast<uint16_t>(words[2])};
      return layerRecord(r, name, rgb, static_cast<uint16_t>(words[3]), !named);
    }
    const uint16_t black[3] = {0, 0, 0};
    return layerRecord(r, numbered("ATA_Layer_", f.integer), black, 52, true);
  }
  if (!r->ownProducer && identifier == 22 && r->transparentCellProducer && p.size() >= 2 &&
      p.field(1).kind == CgmFieldKind::Sdr) {
    const SdrRecord& sdr = p.sdr(1);
    CgmInterpretation& s = cgmState(r);
    if (sdr.size() >= 2 && !sdr[0].integers.empty() && !sdr[1].integers.empty()) {
      s.transparentCellIndicator = static_cast<uint16_t>(sdr[0].integers[0]);
      s.transparentCellIndex = static_cast<uint16_t>(sdr[1].integers[0]);
    }
    return resOk;
  }
  if (r->interCap && identifier == -4000 && p.size() >= 2 && r->description.find(u"ATA") != std::u16string::npos)
    return cgmSelectNamedLayer(r, p.string(1));
  return resOk;
}

Result cgmi::applicationData(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  if (!r->interCap || p.size() < 1) return resOk;
  switch (p.integer(0)) {
    case -5138: return p.size() >= 2 ? cgmSelectNamedLayer(r, p.string(1)) : resOk;
    case 3284: case 3285: cgmState(r).secondLayerName.clear(); return resOk;
    default: return resOk;
  }
}
