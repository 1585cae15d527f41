// Finding and replacing table references in object trees.

#include "viewer/doc/table_refs.h"

#include <cstring>

#include "viewer/doc/doc_hooks.h"
#include "viewer/doc/pens.h"
#include "viewer/model/list.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"

namespace {

bool isSpecialLayer(const GraphicObject* o) { return o->kind == ObjKindLayer && o->lockFlags == 1; }

// The walk every finder and replacer shares; visit(h) returns false to stop.
template <class Visit>
bool walk(Handle list, Visit& visit, int depth) {
  if (depth > kMaxTreeDepth) return true;
  ChainGuard guard;
  for (Handle h = list; h && h->data && guard.admit(h);) {
    const GraphicObject* o = objRecord(h);
    const Handle next = o->next;
    if (!isSpecialLayer(o)) {
      const Handle child = o->firstChild;
      if (!visit(h)) return false;
      if (!walk(child, visit, depth + 1)) return false;
    }
    h = next;
  }
  return true;
}

enum class Field { Pen, LineStyle, Dash };

int32_t& fieldOf(StrokeAttributes& s, Field f) {
  return f == Field::Pen ? s.penId : f == Field::LineStyle ? s.lineStyleId : s.dashId;
}

bool hasElementStrokes(int16_t kind) {
  return (kind >= ObjKindPolyline && kind <= ObjKindPolygon) || (kind >= ObjKindEllipse && kind <= ObjKindBezierPath);
}

// Calls f on every stroke record of one object; f returns false to stop.
template <class F>
bool forEachStroke(Handle h, F&& f) {
  GraphicObject* o = objRecord(h);
  if (hasElementStrokes(o->kind)) {
    const int32_t n = objCheckedCount(h);
    if (n <= 0) return true;
    auto* element = static_cast<uint8_t*>(objGetElements(h));
    const size_t size = objNativeElementSize(o->kind);
    for (int32_t i = 0; i < n; ++i, element += size)
      if (!f(*reinterpret_cast<StrokeAttributes*>(element + sizeof(uint32_t)))) return false;
    return true;
  }
  if (o->kind == ObjKindMesh) return f(objAs<MeshObject>(h)->stroke);
  if (o->kind == ObjKindTextBox) {
    TextBoxObject* box = objAs<TextBoxObject>(h);
    return f(box->leader) && f(box->frame);
  }
  return true;
}

bool usesStroke(Handle list, Field field, int32_t id) {
  bool found = false;
  tblForEachObject(list, [&](Handle h) {
    forEachStroke(h, [&](StrokeAttributes& s) { return !(found = fieldOf(s, field) == id); });
    return !found;
  });
  return found;
}

// Rewrites each id of one field through renumber(id).
template <class Renumber>
void renumberStrokeInObject(Handle h, Field field, const Renumber& renumber) {
  if (!h || !h->data) return;
  forEachStroke(h, [&](StrokeAttributes& s) {
    int32_t& v = fieldOf(s, field);
    v = renumber(v);
    return true;
  });
}

template <class Renumber>
void renumberStroke(Handle list, Field field, const Renumber& renumber) {
  auto visit = [&](Handle h) {
    renumberStrokeInObject(h, field, renumber);
    return true;
  };
  walk(list, visit, 0);  // called directly: a renumbering visits every object of the tree
}

auto replacing(int32_t oldId, int32_t newId) {
  return [oldId, newId](int32_t v) { return oldId == 0 || v == oldId ? newId : v; };
}

void replaceStrokeInObject(Handle h, Field field, int32_t oldId, int32_t newId) {
  renumberStrokeInObject(h, field, replacing(oldId, newId));
}

void replaceStroke(Handle list, Field field, int32_t oldId, int32_t newId) {
  renumberStroke(list, field, replacing(oldId, newId));
}

// The elements an importer's stroke setters act on (see the header).
template <class F>
void forEachSetElement(Handle h, F&& f) {
  if (!h || !h->data) return;
  const GraphicObject* o = objRecord(h);
  const int16_t k = o->kind;
  if (k != ObjKindPolyline && k != ObjKindRectangle && k != ObjKindPolygon && k != ObjKindEllipse &&
      k != ObjKindBezierPath)
    return;
  if (!(o->selection & 7)) return;
  const bool all = (o->selection & 3) != 0;
  const int32_t n = objCheckedCount(h);
  for (int32_t i = 0; i < n; ++i) {
    auto* element = static_cast<uint8_t*>(objGetElement(h, i));
    uint32_t mark = 0;
    std::memcpy(&mark, element, sizeof mark);
    if (all || mark) f(*reinterpret_cast<StrokeAttributes*>(element + sizeof(uint32_t)));
  }
}

}  // namespace

void objReplaceRefInSubtree(const AttributeTableSet* tables, Handle object, int32_t penId) {
  if (!tables || !tables->pens) return;
  PenEntry pen{};
  if (penId != kNoPen && penId != -1) {
    pen.lineStyleId = 1;
    pen.dashId = kNoDash;
    tblCopyPen(tables, &pen, penId);
  }
  forEachSetElement(object, [&](StrokeAttributes& s) {
    if (penId == -1) {
      s.penId = tblGetReplacementPen(tables, s.penId);
    } else if (penId == kNoPen) {
      s = {kNoPen, 1, kNoDash};
    } else {
      s = {penId, pen.lineStyleId, pen.dashId};
    }
  });
}

void objReplaceRefInObject(Handle object, int32_t lineStyleId) {
  forEachSetElement(object, [&](StrokeAttributes& s) {
    if (s.penId != kNoPen) s.lineStyleId = lineStyleId;
  });
}

void objSetElementDash(Handle object, int32_t dashId) {
  forEachSetElement(object, [&](StrokeAttributes& s) {
    if (s.penId != kNoPen) s.dashId = dashId;
  });
}

namespace {

bool isFillable(int16_t kind) { return objIsFillableKind(kind) || kind == ObjKindTextBox; }

// Calls f on every colour descriptor of an object's fill.
template <class F>
void forEachFillColour(Handle h, F&& f) {
  GraphicObject* o = objRecord(h);
  if (!isFillable(o->kind)) return;
  FillDescriptor& fill = o->fill;
  if (fill.kind == kFillSolid) {
    f(fill.colour);
  } else if ((fill.kind == kFillHatch || fill.kind == kFillPattern) && fill.pattern.parameters) {
    if (FillParameters* p = memHandleAs<FillParameters>(fill.pattern.parameters)) {
      f(p->colourA);
      f(p->colourB);
    }
  }
}

bool objUsesColour(Handle h, int32_t id) {
  bool found = false;
  forEachFillColour(h, [&](ColourDescriptor& c) { found = found || c.model == id; });
  if (!found && objKindOf(h) == ObjKindText) found = docHooks().txtUsesColour(h, id);
  return found;
}

void replaceFillRef(Handle list, int32_t kind, int32_t oldId, int32_t newId) {
  tblForEachObject(list, [&](Handle h) {
    GraphicObject* o = objRecord(h);
    if (objIsFillableKind(o->kind) && o->fill.kind == kind && (oldId == 0 || o->fill.pattern.patternId == oldId))
      o->fill.pattern.patternId = newId;
    return true;
  });
}

bool usesFillRef(Handle list, int32_t kind, int32_t id) {
  return !tblForEachObject(list, [&](Handle h) { return !objUsesFillRef(h, kind, id); });
}

}  // namespace

bool tblWalkObjects(Handle list, bool (*visit)(Handle, void*), void* user) {
  auto call = [&](Handle h) { return visit(h, user); };
  return walk(list, call, 0);
}

bool objTreeUsesAttributeRef(Handle list, int32_t id) { return usesStroke(list, Field::Pen, id); }
bool tblDashInTree(Handle list, int32_t id) { return usesStroke(list, Field::Dash, id); }
bool tblLineStyleInTree(Handle list, int32_t id) { return usesStroke(list, Field::LineStyle, id); }
void tblReplacePenInTree(Handle list, int32_t o, int32_t n) { replaceStroke(list, Field::Pen, o, n); }
void tblReplaceDashInTree(Handle list, int32_t o, int32_t n) { replaceStroke(list, Field::Dash, o, n); }
void tblReplaceLineStyleInTree(Handle list, int32_t o, int32_t n) { replaceStroke(list, Field::LineStyle, o, n); }
void tblRenumberPensInTree(Handle list, const TableIdMap& ids) { renumberStroke(list, Field::Pen, ids); }
void tblRenumberDashesInTree(Handle list, const TableIdMap& ids) { renumberStroke(list, Field::Dash, ids); }
void tblRenumberLineStylesInTree(Handle list, const TableIdMap& ids) { renumberStroke(list, Field::LineStyle, ids); }
void objReplaceElementRefA(Handle h, int32_t o, int32_t n) { replaceStrokeInObject(h, Field::Pen, o, n); }
void objReplaceElementRefB(Handle h, int32_t o, int32_t n) { replaceStrokeInObject(h, Field::Dash, o, n); }
void objReplaceElementRefC(Handle h, int32_t o, int32_t n) { replaceStrokeInObject(h, Field::LineStyle, o, n); }

bool tblNamedEntryInTree(Handle list, int32_t id) {
  return !tblForEachObject(list, [&](Handle h) {
    return !(objKindOf(h) == ObjKindTextBox && objAs<TextBoxObject>(h)->namedEntryId == id);
  });
}

void tblReplaceNamedEntryInTree(Handle list, int32_t oldId, int32_t newId) {
  tblForEachObject(list, [&](Handle h) {
    if (objKindOf(h) == ObjKindTextBox) {
      int32_t& v = objAs<TextBoxObject>(h)->namedEntryId;
      if (oldId == 0 || v == oldId) v = newId;
    }
    return true;
  });
}

bool tblColourInTree(Handle list, int32_t id) {
  return !tblForEachObject(list, [&](Handle h) { return !objUsesColour(h, id); });
}

void tblReplaceColourInTree(Handle list, int32_t oldId, int32_t newId) {
  tblForEachObject(list, [&](Handle h) {
    forEachFillColour(h, [&](ColourDescriptor& c) {
      if (oldId == 0 ? c.model >= 0 : c.model == oldId) c.model = newId;
    });
    if (objKindOf(h) == ObjKindText) docHooks().txtReplaceColour(h, oldId, newId);
    return true;
  });
}

bool objUsesFillRef(Handle h, int32_t kind, int32_t id) {
  const GraphicObject* o = objRecord(h);
  return o && objIsFillableKind(o->kind) && o->fill.kind == kind && o->fill.pattern.patternId == id;
}

bool objTreeUsesFillRef(Handle list, int32_t id) { return usesFillRef(list, kFillHatch, id); }
bool tblPatternInTree(Handle list, int32_t id) { return usesFillRef(list, kFillPattern, id); }
void tblReplaceHatchInTree(Handle list, int32_t o, int32_t n) { replaceFillRef(list, kFillHatch, o, n); }
void tblReplacePatternInTree(Handle list, int32_t o, int32_t n) { replaceFillRef(list, kFillPattern, o, n); }

void tblReplaceFontInTree(Handle list, uint16_t oldId, uint16_t newId) {
  tblForEachObject(list, [&](Handle h) {
    if (objKindOf(h) == ObjKindText) docHooks().txtReplaceFont(h, oldId, newId);
    return true;
  });
}
