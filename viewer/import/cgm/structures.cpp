// Application structures: attribute lists, the kind dispatch, layers and
// named views.

#include "viewer/import/cgm/structures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "viewer/doc/document.h"
#include "viewer/import/cgm/callouts.h"
#include "viewer/import/cgm/interpret_internal.h"
#include "viewer/links/links.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/dispose.h"
#include "viewer/model/identity.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"

using namespace cgmi;

namespace cgms {

ApsRecord* top(CgmReader* r) {
  auto& stack = cgmState(r).stack;
  return stack.empty() ? nullptr : &stack.back();
}

Handle popTakingContent(CgmReader* r) {
  auto& stack = cgmState(r).stack;
  if (stack.empty()) return nullptr;
  Handle content = stack.back().content;
  stack.back().content = nullptr;
  stack.pop_back();
  return content;
}

std::u16string stringOf(const SdrMember& m, size_t limit) {
  if (m.type != SdrString || m.strings.size() != 1) return {};
  return m.strings[0].substr(0, limit);
}

namespace {
char16_t fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
}  // namespace

bool nameIs(const std::u16string& name, const char* wanted) {
  const size_t n = std::strlen(wanted);
  if (name.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (fold(name[i]) != fold(static_cast<char16_t>(wanted[i]))) return false;
  return true;
}

bool nameContainsNoCase(const std::u16string& name, const char* wanted) {
  const size_t n = std::strlen(wanted);
  if (n > name.size()) return false;
  for (size_t at = 0; at + n <= name.size(); ++at) {
    size_t i = 0;
    while (i < n && fold(name[at + i]) == fold(static_cast<char16_t>(wanted[i]))) ++i;
    if (i == n) return true;
  }
  return false;
}

WorldRect normalisedRect(float x1, float y1, float x2, float y2) {
  return WorldRect{std::min(y1, y2), std::min(x1, x2), std::max(y1, y2), std::max(x1, x2)};
}

Result store(CgmReader* r, Handle object) { return cgmPlaceObject(r, object); }

Handle wrapInGroup(Handle list) {
  Handle group = objNewGroup();
  if (!group) return nullptr;
  objListInsert(list, &objRecord(group)->firstChild, group, true);
  objUpdateBounds(group);
  return group;
}

}  // namespace cgms

using namespace cgms;

bool cgmApsAttrMatches(const ApsAttribute& a, const char* name, int32_t members, int16_t firstType, int32_t count) {
  std::u16string wanted(name, name + std::strlen(name));
  if (a.name.find(wanted) == std::u16string::npos) return false;
  if (static_cast<int32_t>(a.members.size()) != members || a.members.empty()) return false;
  return a.members[0].type == firstType && a.members[0].count() == count;
}

void cgmSwapRectAxes(float v[4]) {
  std::swap(v[0], v[1]);
  std::swap(v[2], v[3]);
}

void cgmConjugateToAxes(double d1[2], double d2[2]) {
  const double dot = d1[0] * d2[0] + d1[1] * d2[1];
  const double l1 = d1[0] * d1[0] + d1[1] * d1[1], l2 = d2[0] * d2[0] + d2[1] * d2[1];
  if (std::fabs(dot) < 1e-12) return;  // already perpendicular
  const double t = 0.5 * std::atan2(2 * dot, l1 - l2);
  const double c = std::cos(t), s = std::sin(t);
  const double a[2] = {d1[0] * c + d2[0] * s, d1[1] * c + d2[1] * s};
  const double b[2] = {-d1[0] * s + d2[0] * c, -d1[1] * s + d2[1] * c};
  d1[0] = a[0];
  d1[1] = a[1];
  d2[0] = b[0];
  d2[1] = b[1];
}

// ---- attributes and bodies ----

namespace {

bool storedType(int16_t type) {
  switch (type) {
    case SdrInteger: case SdrInt16: case SdrInt32: case SdrIndex: case SdrReal: case SdrString: case SdrVdc:
    case SdrUint8: case SdrUint32: case SdrUint16:
      return true;
    default:
      return false;
  }
}

// The structure that attributes and bodies belong to: the top entry, or
// the one under the clip groups and segments that opened inside it.
ApsRecord* owningStructure(CgmReader* r) {
  auto& stack = cgmState(r).stack;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (it->kind != CgmApsClipGroup && it->kind != CgmApsSegment) return &*it;
  return nullptr;
}

}  // namespace

Result cgmApsAttribute(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 2) return resOk;
  ApsRecord* aps = owningStructure(r);
  if (!aps) return resOk;
  // Members of a type the record does not store are refused, and so is
  // everything after them; the record keeps the members before.
  const SdrRecord& members = p.sdr(1);
  size_t kept = 0;
  while (kept < members.size() && storedType(members[kept].type)) ++kept;
  try {
    aps->attributes.push_back({p.string(0), SdrRecord(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(kept))});
  } catch (const std::bad_alloc&) {
    return resOutOfMemory;
  }
  return kept < members.size() ? resCgmEndOfParameters : resOk;
}

Result cgmApsBody(CgmReader* r) {
  switch (topKind(r)) {
    case CgmApsLayerInfo: return cgmBeginLayerInfo(r);
    case CgmApsText: return cgmBeginThreadObject(r);
    case CgmApsWebLayer: return cgmBeginLayer(r);
    default: return resOk;
  }
}

bool cgmEndStructureOfKind(CgmReader* r, Result* result) {
  // A clip group opened inside the structure hands its objects to it first.
  while (topKind(r) == CgmApsClipGroup) closeClipGroup(r);
  if (topKind(r) < 0) {
    // Nothing but clip groups was open.
    *result = resOk;
    return true;
  }
  Result (*handler)(CgmReader*) = nullptr;
  switch (topKind(r)) {
    case CgmApsViewport: handler = cgmEndViewport; break;
    case CgmApsObjectData: handler = cgmEndObjectData; break;
    case CgmApsHotspot: handler = cgmEndHotspot; break;
    case CgmApsGrid: handler = cgmEndGrid; break;
    case CgmApsPen: handler = cgmEndPen; break;
    case CgmApsLineStyle: handler = cgmEndLineStyle; break;
    case CgmApsDash: handler = cgmEndDash; break;
    case CgmApsColour: handler = cgmEndColour; break;
    case CgmApsPreferences: handler = cgmEndPreferences; break;
    case CgmApsGrobject: handler = cgmEndGraphicObject; break;
    case CgmApsViewportTable: cgmPopAps(r, false); *result = resOk; return true;
    case CgmApsGridTable: handler = cgmEndGridTable; break;
    case CgmApsText: handler = cgmEndThreadObject; break;
    case CgmApsDocumentStructure: handler = cgmEndDocumentStructure; break;
    case CgmApsView: handler = cgmEndView; break;
    case CgmApsObjects: handler = cgmEndObject; break;
    case CgmApsContentGroup: handler = cgmEndContentGroup; break;
    case CgmApsCallout: handler = cgmEndCallout; break;
    default: return false;
  }
  *result = handler(r);
  return true;
}

bool cgmAppendViewRectangle(CgmReader* r, float x1, float y1, float x2, float y2) {
  ApsRecord* aps = top(r);
  if (!aps || aps->kind != CgmApsView) return false;
  SdrMember corners;
  corners.type = SdrVdc;
  corners.reals = {x1, y1, x2, y2, 0.0f};
  try {
    aps->attributes.push_back({u"viewcontext", {corners}});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

Result cgmEndContentGroup(CgmReader* r) {
  // The primitives of a structure that turned out to be no thread object
  // stay together as a group.
  Handle content = popTakingContent(r);
  if (!content) return resOk;
  objListReverse(&content);
  Handle group = wrapInGroup(content);
  if (!group) {
    deleteList(&content);
    return resOutOfMemory;
  }
  return store(r, group);
}

// ---- layers ----

namespace {

struct LayerInfo {
  uint16_t colour[3] = {0, 0, 0};
  uint32_t flags = 52;
};

uint16_t component(int64_t v) { return static_cast<uint16_t>((v >> 8) & 0xFFFF); }

bool readInfo(const ApsAttribute& a, LayerInfo* info) {
  if (!cgmApsAttrMatches(a, "info", 1, SdrInt32, 4)) return false;
  const auto& v = a.members[0].integers;
  for (int i = 0; i < 3; ++i) info->colour[i] = component(v[i]);
  info->flags = static_cast<uint32_t>(v[3]);
  return true;
}

Result makeLayer(CgmReader* r, const LayerInfo& info, const std::u16string& name) {
  CgmInterpretation& s = cgmState(r);
  try {
    s.layerNames.push_back({name, 2});
  } catch (const std::bad_alloc&) {
    return resOutOfMemory;
  }
  for (int use = 1; use <= 3; ++use) cgmSetStrokeType(r, use, 1);
  if (!r->window) return resOk;
  Handle layer = cgmSelectLayerByName(r, name.c_str());
  if (!layer) return resCgmRefused;
  if (info.flags & 2) s.rememberedLayer = name;
  laySetCurrent(r->window, layer);
  GraphicObject* o = objRecord(layer);
  o->fill.colour = ColourDescriptor{{info.colour[0] / 65535.0f, info.colour[1] / 65535.0f, info.colour[2] / 65535.0f, 0},
                                    kColourModelRgb, 1.0f};
  cgmSetLayerFlags(layer, static_cast<int32_t>(info.flags));
  return resOk;
}

Handle newStringHandle(const std::u16string& text) {
  if (text.empty()) return nullptr;
  Handle h = nullptr;
  const uint32_t bytes = static_cast<uint32_t>((text.size() + 1) * sizeof(char16_t));
  if (memNewHandle(&h, bytes) != resOk || !h) return nullptr;
  std::memcpy(memHandleData(h), text.c_str(), bytes);
  return h;
}

}  // namespace

Result cgmBeginLayerInfo(CgmReader* r) {
  ApsRecord* aps = top(r);
  LayerInfo info;
  if (!aps || aps->attributes.size() != 1 || !readInfo(aps->attributes[0], &info)) return resOk;
  return makeLayer(r, info, aps->id);
}

Result cgmBeginLayer(CgmReader* r) {
  ApsRecord* aps = top(r);
  if (!aps) return resOk;
  const size_t n = aps->attributes.size();
  if (n < 1 || n > 3) return resOk;
  for (const ApsAttribute& a : aps->attributes) {
    if (!cgmApsAttrMatches(a, "layername", 1, SdrString, 1) && !cgmApsAttrMatches(a, "layerdesc", 1, SdrString, 1) &&
        !cgmApsAttrMatches(a, "name", 1, SdrString, 1) && !cgmApsAttrMatches(a, "info", 1, SdrInt32, 4) &&
        !cgmApsAttrMatches(a, "behavior", 1, SdrInteger, 1))
      return resOk;
  }
  LayerInfo info;
  std::u16string name, description;
  for (const ApsAttribute& a : aps->attributes) {
    if (cgmApsAttrMatches(a, "layername", 1, SdrString, 1)) name = stringOf(a.members[0], 63);
    else if (cgmApsAttrMatches(a, "layerdesc", 1, SdrString, 1)) description = stringOf(a.members[0], 255);
    else if (cgmApsAttrMatches(a, "name", 1, SdrString, 1)) name = stringOf(a.members[0], 63);
    else if (cgmApsAttrMatches(a, "info", 1, SdrInt32, 4)) readInfo(a, &info);
  }
  const std::u16string id = aps->id;
  if (Result e = makeLayer(r, info, name)) return e;
  if (!r->window) return resOk;
  Handle layer = layFindByName(layersOf(r->window), name.c_str());
  if (!layer) return resOk;
  GraphicObject* o = objRecord(layer);
  objFreeIdentity(o->identity);
  o->identity = nullptr;
  if (objAssignAutoId(&o->identity, o->id) != resOk) return resOutOfMemory;
  if (objSetIdString(o->identity, id.c_str()) != resOk || objSetClassName(o->identity, u"layer") != resOk ||
      objSetNameString(o->identity, name.c_str()) != resOk)
    return resOutOfMemory;
  if (!description.empty()) {
    NamedAttribute entry{};
    std::memcpy(entry.name, u"layerdesc", sizeof u"layerdesc");
    entry.type = kAttrString;
    entry.value.handle = newStringHandle(description);
    if (!entry.value.handle) return resOutOfMemory;
    if (objAddNamedAttribute(o->identity, &entry) != resOk) {
      memDisposeHandle(entry.value.handle);
      return resOutOfMemory;
    }
  }
  return resOk;
}

// ---- views ----

namespace {

struct ViewLayer {
  std::u16string name;
  int32_t flag;
};

Result storeView(CgmReader* r, const std::u16string& name, const WorldRect& rect, const std::vector<ViewLayer>& layers) {
  if (!r->window) return resOk;
  const size_t length = kViewRecordFixed + kViewLayerEntry * layers.size();
  if (length > UINT32_MAX) return resOutOfMemory;
  std::vector<uint8_t> record;
  try {
    record.assign(length, 0);
  } catch (const std::bad_alloc&) {
    return resOutOfMemory;
  }
  const uint32_t length32 = static_cast<uint32_t>(length);
  std::memcpy(record.data(), &length32, 4);
  const std::u16string n = name.substr(0, 63);
  std::memcpy(record.data() + kViewNameOffset, n.data(), n.size() * 2);
  const float v[4] = {rect.yMin, rect.xMin, rect.yMax, rect.xMax};
  std::memcpy(record.data() + kViewRectOffset, v, sizeof v);
  const uint32_t count = static_cast<uint32_t>(layers.size());
  std::memcpy(record.data() + kViewLayerCountOffset, &count, 4);
  for (size_t i = 0; i < layers.size(); ++i) {
    uint8_t* e = record.data() + kViewRecordFixed + kViewLayerEntry * i;
    const std::u16string ln = layers[i].name.substr(0, 63);
    std::memcpy(e, ln.data(), ln.size() * 2);
    std::memcpy(e + 128, &layers[i].flag, 4);
  }
  return linkAddNamedView(r->window, record.data());
}

}  // namespace

Result cgmEndViewport(CgmReader* r) {
  ApsRecord* aps = top(r);
  Result result = resOk;
  if (aps && !aps->attributes.empty() && cgmApsAttrMatches(aps->attributes[0], "viewport", 6, SdrString, 1)) {
    bool valid = true;
    for (size_t i = 1; i < aps->attributes.size(); ++i)
      valid = valid && cgmApsAttrMatches(aps->attributes[i], "layer", 2, SdrString, 1);
    const SdrRecord& m = aps->attributes[0].members;
    valid = valid && m[1].type == SdrString && m[1].count() == 1 && m[2].type == SdrReal && m[2].count() == 3 &&
            m[3].type == SdrReal && m[3].count() == 2 && m[4].type == SdrInt16 && m[4].count() == 2;
    if (valid) {
      const std::u16string name = stringOf(m[0], 63);
      const WorldRect rect{m[3].reals[0], m[2].reals[0], m[2].reals[1], m[3].reals[1]};
      size_t count = aps->attributes.size() - 1;
      if (m[5].type == SdrInt32 && m[5].count() == 1) count = static_cast<size_t>(std::max<int64_t>(0, m[5].integers[0]));
      count = std::min(count, aps->attributes.size() - 1);
      std::vector<ViewLayer> layers;
      for (size_t i = 0; i < count; ++i) {
        const SdrRecord& lm = aps->attributes[i + 1].members;
        const int32_t flag = lm[1].integers.empty() ? 0 : static_cast<int32_t>(lm[1].integers[0]);
        layers.push_back({stringOf(lm[0], 63), flag});
      }
      result = storeView(r, name, rect, layers);
    }
  }
  cgmPopAps(r, false);
  return result;
}

Result cgmEndView(CgmReader* r) {
  ApsRecord* aps = top(r);
  Result result = resOk;
  if (!aps) return resOk;
  const auto& at = aps->attributes;
  const size_t n = at.size();
  bool done = false;
  // Form A: name, view context and the layer pairs of a "dyolayer" attribute.
  if ((n == 2 || n == 3) && cgmApsAttrMatches(at[0], "name", 1, SdrString, 1) &&
      cgmApsAttrMatches(at[1], "viewcontext", 1, SdrVdc, 4)) {
    std::vector<ViewLayer> layers;
    bool valid = true;
    if (n == 3) {
      const SdrRecord& m = at[2].members;
      valid = at[2].name.find(u"dyolayer") != std::u16string::npos && m.size() % 2 == 0;
      for (size_t i = 0; valid && i + 1 < m.size(); i += 2) {
        valid = m[i].type == SdrString && m[i].count() == 1 && m[i + 1].type == SdrInt32 && m[i + 1].count() == 1;
        if (valid) layers.push_back({stringOf(m[i], 63), static_cast<int32_t>(m[i + 1].integers[0])});
      }
    }
    if (valid) {
      const auto& v = at[1].members[0].reals;
      WorldRect rect = normalisedRect(v[0], v[1], v[2], v[3]);
      if (r->ownProducerVersion == 500) {
        float f[4] = {rect.yMin, rect.xMin, rect.yMax, rect.xMax};
        cgmSwapRectAxes(f);
        rect = {f[0], f[1], f[2], f[3]};
      }
      result = storeView(r, stringOf(at[0].members[0], 63), rect, layers);
      done = true;
    }
  }
  // Form B: name, "layer" attributes and the view context a RECTANGLE left.
  if (!done && n >= 2 && cgmApsAttrMatches(at[0], "name", 1, SdrString, 1) &&
      cgmApsAttrMatches(at[n - 1], "viewcontext", 1, SdrVdc, 5)) {
    std::vector<ViewLayer> layers;
    bool valid = true;
    for (size_t i = 1; valid && i + 1 < n; ++i) {
      const SdrRecord& m = at[i].members;
      valid = cgmApsAttrMatches(at[i], "layer", 2, SdrString, 1) && m[1].type == SdrInt32 && m[1].count() == 1;
      if (valid) layers.push_back({stringOf(m[0], 63), static_cast<int32_t>(m[1].integers[0])});
    }
    if (valid) {
      const auto& v = at[n - 1].members[0].reals;
      result = storeView(r, stringOf(at[0].members[0], 63), normalisedRect(v[0], v[1], v[2], v[3]), layers);
    }
  }
  cgmPopAps(r, false);
  return result;
}
