// The element dispatcher, the delimiters, the metafile and picture
// descriptors, the controls and the structure stack.

#include "viewer/import/cgm/interpret.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "viewer/doc/colours.h"
#include "viewer/doc/document.h"
#include "viewer/doc/settings.h"
#include "viewer/doc/tables.h"
#include "viewer/import/cgm/fonts.h"
#include "viewer/import/cgm/interpret_internal.h"
#include "viewer/import/cgm/structures.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/dispose.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/paths.h"
#include "viewer/model/record.h"

namespace cgmi {

Handle layersOf(HWND window) {
  Handle h = nullptr;
  if (window) docGetLayerList(window, &h);
  return h;
}

AttributeTableSet* tablesOf(CgmReader* r) { return r->window ? docTablesOf(r->window) : nullptr; }

bool inCollection(const CgmReader* r) {
  return r->state == kStateFigure || r->state == kStateCompoundLine || r->state == kStateProtection;
}

void deleteList(Handle* list) {
  if (*list) objDelete(list, false, false, false);
  *list = nullptr;
}

Handle newFrameRectangle(float x1, float y1, float x2, float y2) {
  const Point3 a{x1, y1, 0}, b{x2, y1, 0}, c{x2, y2, 0}, d{x1, y2, 0};
  Handle h = objNewRectangle(&a, &b, &c, &d, 1, -256);
  if (!h) return nullptr;
  for (int32_t i = 0; i < objRecord(h)->elementCount; ++i)
    static_cast<PointElement*>(objGetElement(h, i))->stroke = {-256, 1, -256};
  objClearFill(&objRecord(h)->fill);
  objUpdateBounds(h);
  return h;
}

void makeClipHolder(Handle frame, Handle children) {
  objListInsertChildren(children, frame, false);
  objRecord(frame)->attachments = 1;
}

}  // namespace cgmi

using namespace cgmi;

CgmInterpretation& cgmState(CgmReader* r) {
  if (!r->interpretation) r->interpretation = std::make_shared<CgmInterpretation>();
  return *r->interpretation;
}

void cgmInstallInterpretation() { cgmSetInterpreter(cgmInterpretElement); }

// ---- structure stack ----

namespace {

bool typeIs(const std::u16string& type, const char* wanted) {
  size_t i = 0;
  for (; wanted[i]; ++i)
    if (i >= type.size() || type[i] != static_cast<char16_t>(wanted[i])) return false;
  return i == type.size();
}

bool idBegins(const std::u16string& id, const char* prefix, bool foldCase = false) {
  for (size_t i = 0; prefix[i]; ++i) {
    if (i >= id.size()) return false;
    char16_t a = id[i], b = static_cast<char16_t>(prefix[i]);
    if (foldCase) {
      if (a >= 'a' && a <= 'z') a = static_cast<char16_t>(a - 32);
      if (b >= 'a' && b <= 'z') b = static_cast<char16_t>(b - 32);
    }
    if (a != b) return false;
  }
  return true;
}

}  // namespace

int32_t cgmClassifyAps(const std::u16string& type, const std::u16string& id) {
  if (type.empty() || id.empty()) return 0;
  struct Rule {
    const char* type;
    const char* prefix;
    int32_t kind;
  };
  static const Rule rules[] = {
      {"grobject", "DyoG", 11}, {"grobject", "DyoO", 23}, {"grobject", "DyoStructure", 20},
      {"grobject", "DyoL", 22}, {"layer", "", 22},        {"grobject", "DyoT", 19},
      {"grobject", "DyoCo", 25}, {"grobject", "", 11},    {"DYDG", "g", 11},
      {"DYDOBJ", "o", 3},       {"DYDGEW", "w", 19},      {"DYDLAYER", "", 1},
      {"DYDP", "p", 6},         {"DYDS", "s", 7},         {"DYDSH", "d", 8},
      {"DYDC", "c", 9},         {"DYDV", "v", 2},         {"DYDH", "h", 4},
      {"DYDGR", "r", 5},        {"DYDG", "r", 5},         {"DYDPR", "PREFERENCES", 10},
      {"DYDVT", "DYD_VIEWPORTTABLE", 14}, {"DYDHT", "HOTSPOTTABLE", 15}, {"DYDGT", "DYD_GRIDTABLE", 16},
  };
  if (typeIs(type, "grobject") && idBegins(id, "DyoVP", true)) return 21;
  for (const Rule& rule : rules)
    if (typeIs(type, rule.type) && idBegins(id, rule.prefix)) return rule.kind;
  return 11;
}

void cgmPushAps(CgmReader* r, const ApsRecord& record) {
  auto& stack = cgmState(r).stack;
  try {
    stack.push_back(record);
  } catch (const std::bad_alloc&) {
  }
}

bool cgmTopAps(CgmReader* r, ApsRecord* out) {
  auto& stack = cgmState(r).stack;
  if (stack.empty()) return false;
  *out = stack.back();
  return true;
}

void cgmPopAps(CgmReader* r, bool deleteObjects) {
  auto& stack = cgmState(r).stack;
  if (stack.empty()) return;
  if (deleteObjects) deleteList(&stack.back().content);
  stack.pop_back();
}

namespace cgmi {

int32_t topKind(CgmReader* r) {
  auto& stack = cgmState(r).stack;
  return stack.empty() ? -1 : stack.back().kind;
}

// Hands the collected objects of the top entry on to where they would have
// gone without the structure, and pops it.
Result popHandingOn(CgmReader* r) {
  auto& stack = cgmState(r).stack;
  Handle content = stack.back().content;
  stack.back().content = nullptr;
  stack.pop_back();
  // The list holds the newest object first: place the oldest first.
  objListReverse(&content);
  Result result = resOk;
  while (content) {
    Handle h = content;
    objListUnlink(h, &content);
    objClearLinks(h);
    if (Result e = cgmPlaceObject(r, h); e && !result) result = e;
  }
  return result;
}

}  // namespace cgmi

bool cgmIsStructuralElement(int16_t cls, int16_t id) {
  switch (cls) {
    case 0: return (id >= 3 && id <= 5) || (id >= 21 && id <= 23);
    case 1: return (id >= 1 && id <= 10) || id == 16 || id == 17 || id == 19;
    case 2: return id == 1 || id == 2 || id == 6;
    case 3: return id == 1 || id == 2;
    case 4: return id == 11;
    case 9: return id == 1;
    default: return false;
  }
}

Result cgmEndAps(CgmReader* r) {
  auto& stack = cgmState(r).stack;
  if (stack.empty()) return resOk;
  if (r->structureOnly) {
    // Views are what structure-only reading is for: they are finished as
    // in a full import; the other structures are dropped.
    const int32_t kind = stack.back().kind;
    if (kind == CgmApsViewport) return cgmEndViewport(r);
    if (kind == CgmApsView) return cgmEndView(r);
    if (kind == 1 || kind == 14 || kind == CgmApsWebLayer) r->foreignContent = 1;
    cgmPopAps(r, true);
    return resOk;
  }
  if (Result result; cgmEndStructureOfKind(r, &result)) return result;
  // A kind without a handler is dropped with its content.
  cgmPopAps(r, true);
  return resOk;
}

CgmCharacterSet cgmGetCharacterSet(CgmReader* r, int64_t index) {
  const auto& sets = cgmState(r).characterSets;
  if (index < 1 || index > static_cast<int64_t>(sets.size())) return {};
  return sets[static_cast<size_t>(index - 1)];
}

// ---- scaling ----

void cgmAbstractScaling(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  if (s.scalingMode != 0) return;
  double dx = std::fabs(s.extent[2] - s.extent[0]), dy = std::fabs(s.extent[3] - s.extent[1]);
  // Only a degenerate extent has no size; small real extents are fitted.
  if (dx <= 0.0) dx = 1.0;
  if (dy <= 0.0) dy = 1.0;
  double w = 210.0, h = 297.0;
  ViewRecord view{};
  const bool haveView = r->window && docGetViewRect(r->window, &view) != 0 && view.pageWidth > 0 && view.pageHeight > 0;
  if (haveView) {
    w = view.pageWidth;
    h = view.pageHeight;
  }
  if ((dx > dy && w < h) || (dy > dx && h < w)) {
    std::swap(w, h);
    if (haveView) {
      view.pageWidth = static_cast<float>(w);
      view.pageHeight = static_cast<float>(h);
      docSetViewRect(r->window, &view);
      docApplyViewToState(r->window);
    }
  }
  r->vdcMultiplier = r->options.scaleFactor * std::min(w / dx, h / dy);
}

namespace {

void setMetric(CgmReader* r, double factor) {
  CgmInterpretation& s = cgmState(r);
  s.metricFactor = factor > 1e-10 ? factor : factor > 0 ? 0.01 : 1.0;
  r->vdcMultiplier = r->options.scaleFactor * s.metricFactor;
}

Result scalingMode(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  const CgmParameterRecord& p = r->record;
  s.pictureScaled = false;
  uint16_t mode = static_cast<uint16_t>(p.integer(0));
  const double factor = p.size() > 1 ? p.real(1) : 1.0;
  if (r->ownProducer && mode == 0 && p.size() > 1) {
    if (r->vdcType == 2 ? std::fabs(factor - 1.0) < 0.0001 : factor > 1e-10) mode = 1;
  }
  if (mode > 1) return resCgmRefused;
  s.scalingMode = mode;
  if (mode == 1)
    setMetric(r, factor);
  else
    s.metricFactor = 1.0;
  if (r->state == CgmStateDefaults) {
    s.defaultScalingMode = s.scalingMode;
    s.defaultMetricFactor = s.metricFactor;
  }
  if (mode == 0) cgmAbstractScaling(r);
  return resOk;
}

Result vdcExtent(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  const CgmParameterRecord& p = r->record;
  if (p.size() < 2) return resOk;
  const double m = r->vdcMultiplier != 0 ? r->vdcMultiplier : 1.0;
  const float e[4] = {static_cast<float>(p.field(0).x / m), static_cast<float>(p.field(0).y / m),
                      static_cast<float>(p.field(1).x / m), static_cast<float>(p.field(1).y / m)};
  std::memcpy(s.extent, e, sizeof e);
  if (r->state == CgmStateDefaults) std::memcpy(s.defaultExtent, e, sizeof e);
  cgmAbstractScaling(r);
  return resOk;
}

// ---- metafile ----

void beginMetafile(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  if (s.metafileOpen) return;
  s.metafileOpen = true;
  s.lineCap = s.edgeCap = static_cast<uint8_t>(r->options.lineCap);
  s.lineJoin = s.edgeJoin = static_cast<uint8_t>(r->options.lineJoin);
  s.setAsideLayers = layersOf(r->window);
  if (r->window) docSetLayerList(r->window, nullptr);
  s.colours.clear();
  s.defaultColours.clear();
  ColourDescriptor c;
  for (int i = 0; i < 2; ++i) {
    cgmDefaultIndexColour(&c, i);
    s.defaultColours.push_back({c, -1});
  }
  s.colours = s.defaultColours;
}

Result endPicture(CgmReader* r);

// Picture layers left empty go when the file also made layers of its own.
void deleteEmptyPictureLayers(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  bool others = false;
  for (const CgmLayerName& n : s.layerNames) others |= n.kind != 1;
  if (!others) return;
  for (const CgmLayerName& n : s.layerNames) {
    if (n.kind != 1) continue;
    Handle l = layFindByName(layersOf(r->window), n.name.c_str());
    if (l && !objRecord(l)->firstChild) layDelete(r->window, l);
  }
}

void endMetafile(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  s.metafileOpen = false;
  // Close what is still open: a file that stops early keeps what was read.
  if (inCollection(r)) {
    deleteList(&s.regionPath);
    deleteList(&s.collected);
    r->state = s.savedState;
  }
  if (s.pictureOpen) endPicture(r);
  while (!s.stack.empty()) {
    if (s.stack.back().kind == CgmApsClipGroup || s.stack.back().kind == CgmApsSegment)
      popHandingOn(r);
    else
      cgmEndAps(r);
  }
  if (!r->window) return;
  Handle layers = layersOf(r->window);
  Handle taken = nullptr;
  if (layers && !objNext(layers) && layers == s.defaultLayer &&
      objAs<LayerObject>(layers)->type == kLayerOrdinary) {
    LayerObject* l = objAs<LayerObject>(layers);
    taken = l->base.firstChild;
    l->base.firstChild = nullptr;
    objListSetParent(taken, nullptr);
    objDelete(&layers, false, false, false);
    layers = nullptr;
    s.defaultLayer = nullptr;
  }
  // The layers that were there before go first, the new ones after them.
  Handle all = s.setAsideLayers;
  s.setAsideLayers = nullptr;
  if (layers) objListInsert(layers, &all, nullptr, false);
  if (s.pendingLayers) {
    objListInsert(s.pendingLayers, &all, nullptr, false);
    s.pendingLayers = nullptr;
  }
  docSetLayerList(r->window, all);
  if (taken) {
    Handle current = layGetCurrent(r->window);
    if (!current && all) laySetCurrent(r->window, current = all);
    if (!current) {
      current = layNew(r->window, u"");
      if (current) {
        laySetAutomatic(current, true);
        laySetCurrent(r->window, current);
      }
    }
    if (current)
      objListInsert(taken, &objRecord(current)->firstChild, current, false);
    else
      deleteList(&taken);
  }
  if (Handle bg = layFindBackgroundLayer(r->window); bg && bg != layersOf(r->window)) {
    Handle head = layersOf(r->window);
    objMoveToFront(&head, bg);
    docSetLayerList(r->window, head);
  }
  if (!s.rememberedLayer.empty())
    if (Handle l = layFindByName(layersOf(r->window), s.rememberedLayer.c_str())) laySetCurrent(r->window, l);
  deleteEmptyPictureLayers(r);
  for (Handle h = layersOf(r->window); h; h = objNext(h)) layUpdateLayer(h);
  cgmFitViewToExtent(r);
}

// ---- pictures ----

bool pictureSelected(const CgmReader* r) {
  return !r->layerPerPicture || r->options.pictureNumber < 1 || r->options.pictureNumber == r->pictureCounter;
}

Result beginPicture(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  if (s.pictureOpen) endPicture(r);
  s.pictureOpen = true;
  s.colours = s.defaultColours;
  cgmColourOfIndex(r, &s.background, 0);
  std::memcpy(s.extent, s.defaultExtent, sizeof s.extent);
  s.scalingMode = s.defaultScalingMode;
  s.metricFactor = s.defaultMetricFactor;
  s.pictureScaled = true;
  if (s.scalingMode == 0)
    cgmAbstractScaling(r);
  else
    r->vdcMultiplier = r->options.scaleFactor * s.metricFactor;
  s.pictureSelected = pictureSelected(r);
  s.pictureLayer = nullptr;
  if (r->layerPerPicture && s.pictureSelected && r->window) {
    std::u16string name = r->record.size() > 0 ? r->record.string(0).substr(0, 32) : std::u16string();
    const bool named = !name.empty();
    if (!named) {
      const std::string n = "Picture" + std::to_string(r->pictureCounter);
      name.assign(n.begin(), n.end());
    }
    s.layerNames.push_back({name, 1});
    const bool existed = layFindByName(layersOf(r->window), name.c_str()) != nullptr;
    Handle layer = cgmSelectLayerByName(r, name.c_str());
    if (layer && !existed && !named) laySetAutomatic(layer, true);
    if (!layer) return resOutOfMemory;
    s.pictureLayer = layer;
  }
  r->savedMask = r->options.elementMask;
  if (!s.pictureSelected) r->options.elementMask = 0;
  // Restricted text in files before version 3 is read the way the options say.
  static const uint16_t kRestricted[] = {1, 1, 2, 4};
  const uint32_t v1 = r->options.version1Interpretation;
  s.text.restrictedType = r->metafileVersion < 3 && v1 <= 3 ? kRestricted[v1] : 1;
  // The program's own files before filter 2.05 keep their attributes from
  // picture to picture; in all other files the line, marker and edge widths
  // and types and the colours return to their defaults at each picture.
  if (r->ownProducer && r->ownProducerVersion < 205) return resOk;
  for (int use = 1; use <= 3; ++use) {
    CgmStrokeState& st = s.strokes[use];
    std::memcpy(st.width, st.defaultWidth, sizeof st.width);
    st.type = st.defaultType;
    st.cachedPen = -256;
  }
  for (CgmColourSlot& slot : s.slots) {
    slot.direct = slot.defaultDirect;
    slot.index = slot.defaultIndex;
  }
  return resOk;
}

void beginPictureBody(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  const double ex = std::fabs(s.extent[0] - s.extent[2]), ey = std::fabs(s.extent[1] - s.extent[3]);
  const double e = ex > ey ? ex : ey;
  r->nominalMarkerSize = e * r->vdcMultiplier * 0.01;
  r->nominalLineWidth = r->nominalEdgeWidth = r->nominalMarkerSize / 10;
  cgmAccumulateExtent(r);
}

bool backgroundKept(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  if (s.background.model == kColourModelUnset) return false;
  switch (r->options.backgroundMode & ~16) {
    case 0: {
      float k[4] = {0, 0, 0, 0};
      tblColourToCmyk(tablesOf(r), &s.background, k);
      const bool white = k[0] < 0.0001f && k[1] < 0.0001f && k[2] < 0.0001f && k[3] < 0.0001f;
      const bool black = k[0] < 0.0001f && k[1] < 0.0001f && k[2] < 0.0001f && std::fabs(k[3] - 1) < 0.0001f;
      return !white && !black;
    }
    case 2: return true;
    default: return false;
  }
}

bool boxInside(const Box3& inner, const Box3& outer, float tolerance) {
  return inner.xMin >= outer.xMin - tolerance && inner.yMin >= outer.yMin - tolerance &&
         inner.xMax <= outer.xMax + tolerance && inner.yMax <= outer.yMax + tolerance;
}

Result pictureFrame(CgmReader* r, Handle layer) {
  CgmInterpretation& s = cgmState(r);
  const bool keep = backgroundKept(r);
  LayerObject* l = objAs<LayerObject>(layer);
  // The picture moves to the origin, turned as its extent says; without that
  // its frame is the extent where it lies.
  Handle frame = nullptr;
  if (cgmNeedsPictureTransform(r)) {
    cgmApplyPictureOrientation(r, l->base.firstChild);
    if (Result e = cgmNewBackgroundRect(r, &frame)) return e;
  } else {
    const double m = r->vdcMultiplier;
    frame = newFrameRectangle(static_cast<float>(s.extent[0] * m), static_cast<float>(s.extent[1] * m),
                              static_cast<float>(s.extent[2] * m), static_cast<float>(s.extent[3] * m));
    if (!frame) return resOutOfMemory;
  }
  if (keep) objSetSolidFill(&objRecord(frame)->fill, &s.background);
  bool clip = false;
  if (!(r->options.backgroundMode & 16) && l->base.firstChild) {
    Box3 box{}, frameBox = objRecord(frame)->bounds;
    Point3 centre{};
    objListBounds(tablesOf(r), l->base.firstChild, kBoundsPlain);
    objGetListBoundingBox(l->base.firstChild, &box, &centre, false);
    if (!boxInside(box, frameBox, 0.01f)) {
      // The frame clips the picture's objects, which become its children.
      Handle members = l->base.firstChild;
      l->base.firstChild = nullptr;
      objListSetParent(members, nullptr);
      makeClipHolder(frame, members);
      clip = true;
    }
  }
  if (!keep && !clip) {
    objDelete(&frame, false, false, false);
    return resOk;
  }
  objListInsert(frame, &l->base.firstChild, layer, true);
  return resOk;
}

Result endPicture(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  if (!s.pictureOpen) return resOk;
  s.pictureOpen = false;
  r->options.elementMask = r->savedMask;
  closeClipGroup(r);
  closeAllClips(r);
  Result result = resOk;
  if (s.pictureSelected && r->layerPerPicture && r->ownProducerVersion < 135 && r->window) {
    Handle layer = layGetCurrent(r->window);
    if (layer) {
      layUpdateLayer(layer);
      result = pictureFrame(r, layer);
      Handle head = layersOf(r->window);
      objMoveToBack(&head, layer);
      docSetLayerList(r->window, head);
      laySetCurrent(r->window, layer);
      layUpdateLayer(layer);
    }
  }
  return result;
}

// ---- segments, figures, compound lines ----

Result beginSegment(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  s.segmentName = r->record.size() ? r->record.string(0) : std::u16string();
  s.segmentId = r->record.size() ? static_cast<int32_t>(r->record.integer(0)) : 0;
  closeClipGroup(r);
  ApsRecord seg;
  seg.kind = CgmApsSegment;
  cgmPushAps(r, seg);
  openClipGroup(r);
  return resOk;
}

Result endSegment(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  closeClipGroup(r);
  Result result = resOk;
  if (!s.stack.empty()) {
    if (s.stack.back().kind != CgmApsSegment) {
      cgmPopAps(r, true);
      result = resCgmRefused;
    } else {
      Handle content = s.stack.back().content;
      s.stack.back().content = nullptr;
      s.stack.pop_back();
      if (content) {
        Handle group = objNewGroup();
        if (!group) {
          deleteList(&content);
          result = resOutOfMemory;
        } else {
          objListInsert(content, &objRecord(group)->firstChild, group, true);
          objUpdateBounds(group);
          s.segments.emplace_back(s.segmentId, static_cast<int32_t>(objRecord(group)->id));
          result = cgmPlaceObject(r, group);
        }
      }
    }
  }
  openClipGroup(r);
  return result;
}

Result beginCollection(CgmReader* r, uint32_t state) {
  CgmInterpretation& s = cgmState(r);
  if (inCollection(r) || s.collected) return resOk;
  s.savedState = r->state;
  r->state = state;
  resetRegion(r);
  if (state == kStateCompoundLine) {
    s.savedLineStroke = s.strokes[1];
    s.savedLineSlot = s.slots[1];
  }
  return resOk;
}

Result endCollection(CgmReader* r, uint32_t state) {
  CgmInterpretation& s = cgmState(r);
  if (r->state != state) return resOk;
  Result result = closeRegion(r);
  r->state = s.savedState;
  Handle list = s.collected;
  s.collected = nullptr;
  CgmFillEdge record;
  if (state == kStateFigure) cgmBuildFillEdge(r, &record);
  if (state == kStateCompoundLine) {
    s.strokes[1] = s.savedLineStroke;
    s.slots[1] = s.savedLineSlot;
  }
  if (!list || result) {
    deleteList(&list);
    return result;
  }
  objListReverse(&list);
  if (objJoinIntoPath(r->window, &list) != resOk || !list) {
    deleteList(&list);
    return resOk;
  }
  if (state == kStateFigure) cgmApplyInteriorFill(r, list, record);
  for (Handle h = list; h; h = objNext(h)) objUpdateBounds(h);
  while (list) {
    Handle h = list;
    objListUnlink(h, &list);
    objClearLinks(h);
    if (Result e = cgmPlaceObject(r, h); e && !result) result = e;
  }
  return result;
}

Result beginAps(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  ApsRecord a;
  if (p.size() > 0) a.id = p.string(0);
  if (p.size() > 1) a.type = p.string(1);
  if (p.size() > 2) a.inheritance = static_cast<uint32_t>(p.integer(2));
  a.kind = cgmClassifyAps(a.type, a.id);
  cgmPushAps(r, a);
  return resOk;
}

// ---- controls ----

Result clipRectangle(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  const CgmParameterRecord& p = r->record;
  if (p.size() < 2) return resOk;
  const float x1 = p.field(0).x, y1 = p.field(0).y, x2 = p.field(1).x, y2 = p.field(1).y;
  s.clipRect[0] = std::min(x1, x2);
  s.clipRect[1] = std::min(y1, y2);
  s.clipRect[2] = std::max(x1, x2);
  s.clipRect[3] = std::max(y1, y2);
  if (s.clipIndicator) {
    closeClipGroup(r);
    openClipGroup(r);
  }
  return resOk;
}

Result clipIndicator(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  s.clipIndicator = static_cast<uint16_t>(r->record.integer(0));
  if (s.clipIndicator)
    openClipGroup(r);
  else
    closeClipGroup(r);
  return resOk;
}

Result interpretDescriptor(CgmReader* r, int16_t id) {
  CgmInterpretation& s = cgmState(r);
  switch (id) {
    case 1:
      if (r->metafileVersion < 1 || r->metafileVersion > 4) r->metafileVersion = 1;
      return resOk;
    case 2:
      if (r->ownProducerVersion >= 140 && r->metafileVersion > 3) {
        r->options.elementMask &= ~(1u << 28);
        r->layerPerPicture = 0;
      }
      if (r->ownProducer && r->layerPerPicture && r->description.find(u"ATA GRAPHICS.GREXCHANGE") != std::u16string::npos)
        r->layerPerPicture = 0;
      return resOk;
    case 3: {
      const float e[4] = {0, 0, r->vdcType == 2 ? 1.0f : 32767.0f, r->vdcType == 2 ? 1.0f : 32767.0f};
      std::memcpy(s.defaultExtent, e, sizeof e);
      std::memcpy(s.extent, e, sizeof e);
      return resOk;
    }
    case 4:
      if (r->encoding == CgmBinary && r->integerBits != 8 && r->integerBits != 16 && r->integerBits != 24 &&
          r->integerBits != 32)
        return resCgmRefused;
      return resOk;
    case 13: return cgmFontList(r);
    case 14: {
      const CgmParameterRecord& p = r->record;
      s.characterSets.clear();
      for (size_t k = 1; k + 1 < p.size(); k += 2)
        s.characterSets.push_back({static_cast<int16_t>(p.integer(k)), p.string(k + 1).substr(0, 8)});
      if (!s.characterSets.empty()) s.currentSet = s.alternateSet = cgmGetCharacterSet(r, 1);
      return resOk;
    }
    case 19: return r->colourModel == 1 || r->colourModel == 4 ? resOk : resCgmRefused;
    default: return resOk;
  }
}

Result interpretPictureDescriptor(CgmReader* r, int16_t id) {
  switch (id) {
    case 1: return scalingMode(r);
    case 2: return r->colourSelection <= 1 ? resOk : resCgmRefused;
    case 6: return vdcExtent(r);
    case 7: return backgroundColour(r);
    case 17: return lineEdgeTypeDefinition(r);
    case 18: return hatchStyleDefinition(r);
    case 10: {
      const uint16_t mode = r->viewportMode;
      if (mode == 0) cgmAbstractScaling(r);
      else if (mode == 1) r->vdcMultiplier = r->options.scaleFactor * (r->record.size() > 1 ? r->record.real(1) : 1.0);
      else if (mode != 2) return resCgmRefused;
      return resOk;
    }
    default: return resOk;
  }
}

Result interpretControl(CgmReader* r, int16_t id) {
  CgmInterpretation& s = cgmState(r);
  switch (id) {
    case 3: cgmColourToDescriptor(r, r->record.colour(0), &s.auxiliary); return resOk;
    case 4: s.transparency = static_cast<uint16_t>(r->record.integer(0)); return resOk;
    case 5: return clipRectangle(r);
    case 6: return clipIndicator(r);
    case 7: case 8: case 9: s.clipModes[id - 7] = static_cast<uint16_t>(r->record.integer(0)); return resOk;
    case 10: return closeRegion(r);
    case 17: return protectionIndicator(r);
    case 20:
      if (r->record.size() < 2) return resOk;
      s.transparentCellIndicator = static_cast<uint16_t>(r->record.integer(0));
      s.transparentCellIndex = static_cast<uint16_t>(r->record.colour(1).index);
      return resOk;
    default: return resOk;
  }
}

}  // namespace

// ---- clip groups ----

namespace cgmi {

void openClipGroup(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  if (!s.clipIndicator || topKind(r) == CgmApsClipGroup) return;
  std::memcpy(s.activeClip, s.clipRect, sizeof s.activeClip);
  ApsRecord clip;
  clip.kind = CgmApsClipGroup;
  cgmPushAps(r, clip);
}

Result closeClipGroup(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  if (topKind(r) != CgmApsClipGroup) return resOk;
  Handle content = s.stack.back().content;
  s.stack.back().content = nullptr;
  s.stack.pop_back();
  if (!content) return resOk;
  const float* c = s.activeClip;
  if (c[0] < c[2] && c[1] < c[3]) {
    Box3 box{};
    Point3 centre{};
    objListBounds(tablesOf(r), content, kBoundsPlain);
    objGetListBoundingBox(content, &box, &centre, false);
    const Box3 rect{c[1], c[0], c[3], c[2], 0, 0};
    if (!boxInside(box, rect, 0.0f)) {
      Handle frame = newFrameRectangle(c[0], c[1], c[2], c[3]);
      if (!frame) {
        deleteList(&content);
        return resOutOfMemory;
      }
      makeClipHolder(frame, content);
      return cgmPlaceObject(r, frame);
    }
  }
  objListReverse(&content);
  Result result = resOk;
  while (content) {
    Handle h = content;
    objListUnlink(h, &content);
    objClearLinks(h);
    if (Result e = cgmPlaceObject(r, h); e && !result) result = e;
  }
  return result;
}

}  // namespace cgmi

// ---- dispatch ----
void cgmFinishInterpretation(CgmReader* r) {
  if (r->interpretation && r->interpretation->arcChainId >= 0) cgmEndArcChain(r);
  if (r->interpretation && r->interpretation->metafileOpen) endMetafile(r);
}


Result cgmInterpretElement(CgmReader* r, int16_t cls, int16_t id) {
  if (!cgmElementAllowed(r, cls, id)) return resOk;
  if (r->structureOnly && !cgmIsStructuralElement(cls, id)) return resOk;
  CgmInterpretation& s = cgmState(r);
  if (topKind(r) == CgmApsText &&
      ((cls == 0 && (id == 8 || id == 9)) ||
       (cls == 4 && (id == 1 || id == 7 || id == 12 || id == 13 || id == 15 || id == 17 || id == 18 || id == 26))))
    return resOk;
  // An arc chain lasts until the next delimiter or primitive of another
  // kind; its transitions are there only for the figure just behind it.
  if (s.arcChainId >= 0 && (cls == 0 || (cls == 4 && id != s.arcChainId))) cgmEndArcChain(r);
  if (cls == 4 && id != 7 && id != 26) s.transitions.clear(), s.recordedCurves.clear();
  if (cls == 4 && !s.pendingDefinitions.empty())
    if (Result e = cgmFlushLineTypeDefinitions(r)) return e;
  if (cls > 9) return resOk;
  switch (cls) {
    case 0:
      switch (id) {
        case 1: beginMetafile(r); return resOk;
        case 2: cgmFinishInterpretation(r); return resOk;
        case 3: return beginPicture(r);
        case 4: beginPictureBody(r); return resOk;
        case 5: return endPicture(r);
        case 6: return beginSegment(r);
        case 7: return endSegment(r);
        case 8: return beginCollection(r, kStateFigure);
        case 9: return endCollection(r, kStateFigure);
        case 13: return beginProtectionRegion(r);
        case 14: return endProtectionRegion(r);
        case 15: return beginCollection(r, kStateCompoundLine);
        case 16: return endCollection(r, kStateCompoundLine);
        case 19: return cgmBeginTileArray(r);
        case 20: return cgmEndTileArray(r);
        case 21: return beginAps(r);
        case 22: return cgmApsBody(r);
        case 23: return cgmEndAps(r);
        default: return resOk;
      }
    case 1: return interpretDescriptor(r, id);
    case 2: return interpretPictureDescriptor(r, id);
    case 3: return interpretControl(r, id);
    case 4:
      switch (id) {
        case 1: return cgmPolyline(r);
        case 2: return cgmDisjointPolyline(r);
        case 3: return cgmPolymarker(r);
        case 4: return cgmText(r);
        case 5: return cgmRestrictedText(r);
        case 6: return cgmAppendText(r);
        case 7: return cgmPolygon(r);
        case 9: return cgmCellArray(r);
        case 8: return cgmPolygonSet(r);
        case 11: return cgmRectangle(r);
        case 12: return cgmCircle(r);
        case 13: return cgmCircularArc3Point(r);
        case 14: return cgmArc3PointClose(r);
        case 15: return cgmCircularArcCentre(r, false);
        case 16: return cgmArcCentreClose(r);
        case 17: return cgmEllipse(r);
        case 18: return cgmEllipticalArc(r);
        case 19: return cgmEllipticalArcClose(r);
        case 20: return cgmCircularArcCentre(r, true);
        case 21: return connectingEdge(r);
        case 22: return cgmHyperbolicArc(r);
        case 23: return cgmParabolicArc(r);
        case 24: return cgmSpline(r, false);
        case 25: return cgmSpline(r, true);
        case 26: return cgmPolyBezier(r);
        case 28: return cgmTile(r, true);
        case 29: return cgmTile(r, false);
        default: return resOk;
      }
    case 5: return interpretAttribute(r, id);
    case 6: return id == 1 ? escape(r) : resOk;
    case 7: return id == 2 ? applicationData(r) : resOk;
    case 9: return id == 1 ? cgmApsAttribute(r) : resOk;
    default: return resOk;
  }
}
