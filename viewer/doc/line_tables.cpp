// The line-style and dash tables.

#include "viewer/doc/line_tables.h"

#include <cstring>

#include "viewer/base/globals.h"
#include "viewer/doc/named_entries.h"
#include "viewer/doc/table_prune.h"
#include "viewer/doc/table_refs.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"

namespace {

template <class E>
int32_t countWithPublished(Handle table, int32_t published) {
  if (!table) return 0;
  return published != 0 ? published : static_cast<int32_t>(tblEntryCount<E>(table));
}

template <class E>
void copyEntry(Handle table, E* out, int32_t id) {
  if (table && out) tblCopyEntryById(table, out, id);
}

}  // namespace

// ---- line styles ----

bool tblAppendLineStyle(AttributeTableSet* set, const LineStyleEntry* entry) {
  return set && entry && tblAppendEntry(&set->lineStyles, *entry);
}
int32_t tblCountLineStyles(Handle t) { return countWithPublished<LineStyleEntry>(t, appGetLineStyleCount()); }
void tblCopyLineStyle(const AttributeTableSet* set, LineStyleEntry* out, int32_t id) {
  if (set) copyEntry(set->lineStyles, out, id);
}
int32_t tblFindLineStyleById(const AttributeTableSet* set, int32_t id) {
  return set ? tblIndexOfId<LineStyleEntry>(set->lineStyles, id) : -1;
}
int32_t tblFindLineStyleByName(const AttributeTableSet* set, const char16_t* name) {
  return set ? tblIndexOfName<LineStyleEntry>(set->lineStyles, name) : -1;
}
int32_t tblNextLineStyleId(const AttributeTableSet* set) {
  if (!set) return 1;
  return tblNextIdAfterCount<LineStyleEntry>(set->lineStyles, tblCountLineStyles(set->lineStyles),
                                             kFirstUserLineStyle);
}
int32_t tblFreeLineStyleId(const AttributeTableSet* set) {
  return set ? tblFreeIdFrom<LineStyleEntry>(set->lineStyles, kFirstUserLineStyle) : kFirstUserLineStyle;
}
int32_t tblNextExistingLineStyleId(const AttributeTableSet* set, int32_t id) {
  return set ? tblNextExistingIdAfter<LineStyleEntry>(set->lineStyles, id) : 0;
}
void tblTakeBuiltinLineStyleNames(const AttributeTableSet* set, Handle other) {
  if (set) tblTakeBuiltinNames<LineStyleEntry>(set->lineStyles, other, kBuiltinLineStyles);
}

int tblCompareLineStyles(const LineStyleEntry* a, const LineStyleEntry* b) {
  if (!tblNamesEqual(a->name, b->name) || a->startKind != b->startKind || a->endKind != b->endKind ||
      a->factor != b->factor || a->patternKind != b->patternKind)
    return -1;
  for (int i = 0; i < 6; ++i)
    if (a->lengths[i] != b->lengths[i]) return -1;
  return a->id == b->id ? 0 : 1;
}

int32_t tblFindOrAddLineStyle(AttributeTableSet* target, const LineStyleEntry* entry) {
  if (!target || !entry) return -1;
  return tblFindOrAddEntry(
      &target->lineStyles, *entry, kFirstUserLineStyle,
      [](const LineStyleEntry& a, const LineStyleEntry& b) { return tblCompareLineStyles(&a, &b); },
      [](Handle* t, const LineStyleEntry& e) { return tblAppendEntry(t, e); });
}

bool tblPenUsesLineStyle(Handle pens, int32_t id) {
  const uint32_t n = tblEntryCount<PenEntry>(pens);
  for (uint32_t i = 0; i < n; ++i)
    if (tblEntries<PenEntry>(pens)[i].lineStyleId == id) return true;
  return false;
}

bool tblNamedEntryUsesLineStyle(Handle named, int32_t id) {
  const uint32_t n = tblEntryCount<NamedEntry>(named);
  const NamedEntry* e = tblEntries<NamedEntry>(named);
  for (uint32_t i = 0; i < n; ++i)
    if (e[i].frame.lineStyleId == id || e[i].secondFrameStroke.lineStyleId == id) return true;
  return false;
}

namespace {

// Rewrites one id field of every pen through renumber(id).
template <class Renumber>
void renumberInPens(Handle pens, int32_t PenEntry::*field, const Renumber& renumber) {
  const uint32_t n = tblEntryCount<PenEntry>(pens);
  for (uint32_t i = 0; i < n; ++i) {
    PenEntry& p = tblEntries<PenEntry>(pens)[i];
    p.*field = renumber(p.*field);
  }
}

auto replacing(int32_t oldId, int32_t newId) {
  return [oldId, newId](int32_t v) { return v == oldId ? newId : v; };
}

}  // namespace

void tblReplaceLineStyleInPens(Handle pens, int32_t oldId, int32_t newId) {
  renumberInPens(pens, &PenEntry::lineStyleId, replacing(oldId, newId));
}

Handle tblListUsedLineStyles(Handle table, Handle tree, const AttributeTableSet* result) {
  const Handle pens = result ? result->pens : nullptr;
  const Handle named = result ? result->namedEntries : nullptr;
  return tblListUsedEntries<LineStyleEntry>(table, kBuiltinLineStyles, [&](int32_t id) {
    return tblLineStyleInTree(tree, id) || tblPenUsesLineStyle(pens, id) || tblNamedEntryUsesLineStyle(named, id);
  });
}

Handle tblCompactLineStyles(Handle table, Handle indices) {
  Handle out = tblCompactEntries<LineStyleEntry>(table, indices, kBuiltinLineStyles, kBuiltinLineStyles,
                                                 [](const LineStyleEntry& f, LineStyleEntry& t) { t = f; });
  if (!out && table) objNoteError(resOutOfMemory, "tblCompactLineStyles");
  return out;
}

void tblAdoptLineStyles(AttributeTableSet* source, AttributeTableSet* destination, Handle tree) {
  if (!source || !destination || tblEntryCount<LineStyleEntry>(source->lineStyles) <= kBuiltinLineStyles) return;
  tblRenumberEntriesAtOnce<LineStyleEntry>(
      source->lineStyles, kBuiltinLineStyles,
      [&](const LineStyleEntry& e) { return tblFindOrAddLineStyle(destination, &e); },
      [&](const TableIdMap& ids) {
        tblRenumberLineStylesInTree(tree, ids);
        renumberInPens(source->pens, &PenEntry::lineStyleId, ids);
        tblRenumberLineStylesInNamedEntries(source->namedEntries, ids);
      });
}

// ---- dashes ----

bool tblAppendDash(AttributeTableSet* set, const DashEntry* entry) {
  return set && entry && tblAppendEntry(&set->dashes, *entry);
}
int32_t tblCountDashes(Handle t) { return countWithPublished<DashEntry>(t, appGetDashCount()); }
void tblCopyDash(const AttributeTableSet* set, DashEntry* out, int32_t id) {
  if (set) copyEntry(set->dashes, out, id);
}
int32_t tblFindDashById(const AttributeTableSet* set, int32_t id) {
  return set ? tblIndexOfId<DashEntry>(set->dashes, id) : -1;
}
int32_t tblFindDashByName(const AttributeTableSet* set, const char16_t* name) {
  return set ? tblIndexOfName<DashEntry>(set->dashes, name) : -1;
}
int32_t tblNextDashId(const AttributeTableSet* set) {
  if (!set) return 1;
  return tblNextIdAfterCount<DashEntry>(set->dashes, tblCountDashes(set->dashes), kFirstUserDash);
}
int32_t tblFreeDashId(const AttributeTableSet* set) {
  return set ? tblFreeIdFrom<DashEntry>(set->dashes, kFirstUserDash) : kFirstUserDash;
}
int32_t tblNextExistingDashId(const AttributeTableSet* set, int32_t id) {
  return set ? tblNextExistingIdAfter<DashEntry>(set->dashes, id) : 0;
}
void tblTakeBuiltinDashNames(const AttributeTableSet* set, Handle other) {
  if (set) tblTakeBuiltinNames<DashEntry>(set->dashes, other, kBuiltinDashes);
}

int tblCompareDashes(const DashEntry* a, const DashEntry* b) {
  if (!tblNamesEqual(a->name, b->name) || std::memcmp(&a->colour, &b->colour, sizeof a->colour) != 0 ||
      a->width != b->width || a->modeA != b->modeA || a->modeB != b->modeB)
    return -1;
  return a->id == b->id ? 0 : 1;
}

int32_t tblFindOrAddDash(AttributeTableSet* target, const DashEntry* entry) {
  if (!target || !entry) return -1;
  return tblFindOrAddEntry(
      &target->dashes, *entry, kFirstUserDash,
      [](const DashEntry& a, const DashEntry& b) { return tblCompareDashes(&a, &b); },
      [](Handle* t, const DashEntry& e) { return tblAppendEntry(t, e); });
}

bool tblPenUsesDash(Handle pens, int32_t id) {
  const uint32_t n = tblEntryCount<PenEntry>(pens);
  for (uint32_t i = 0; i < n; ++i)
    if (tblEntries<PenEntry>(pens)[i].dashId == id) return true;
  return false;
}

bool tblNamedEntryUsesDash(Handle named, int32_t id) {
  const uint32_t n = tblEntryCount<NamedEntry>(named);
  const NamedEntry* e = tblEntries<NamedEntry>(named);
  for (uint32_t i = 0; i < n; ++i)
    if (e[i].frame.dashId == id || e[i].secondFrameStroke.dashId == id) return true;
  return false;
}

void tblReplaceDashInPens(Handle pens, int32_t oldId, int32_t newId) {
  renumberInPens(pens, &PenEntry::dashId, replacing(oldId, newId));
}

Handle tblListUsedDashes(Handle table, Handle tree, const AttributeTableSet* result) {
  const Handle pens = result ? result->pens : nullptr;
  const Handle named = result ? result->namedEntries : nullptr;
  return tblListUsedEntries<DashEntry>(table, kBuiltinDashes, [&](int32_t id) {
    return tblDashInTree(tree, id) || tblPenUsesDash(pens, id) || tblNamedEntryUsesDash(named, id);
  });
}

Handle tblCompactDashes(Handle table, Handle indices) {
  Handle out = tblCompactEntries<DashEntry>(table, indices, kBuiltinDashes, kBuiltinDashes,
                                            [](const DashEntry& f, DashEntry& t) { t = f; });
  if (!out && table) objNoteError(resOutOfMemory, "tblCompactDashes");
  return out;
}

void tblAdoptDashes(AttributeTableSet* source, AttributeTableSet* destination, Handle tree) {
  if (!source || !destination || tblEntryCount<DashEntry>(source->dashes) <= kBuiltinDashes) return;
  tblRenumberEntriesAtOnce<DashEntry>(
      source->dashes, kBuiltinDashes, [&](const DashEntry& e) { return tblFindOrAddDash(destination, &e); },
      [&](const TableIdMap& ids) {
        tblRenumberDashesInTree(tree, ids);
        renumberInPens(source->pens, &PenEntry::dashId, ids);
        tblRenumberDashesInNamedEntries(source->namedEntries, ids);
      });
}

double tblDashEndLength(const DashEntry* dash, double penWidth, double minLength, double factor, bool haveDocument) {
  if (dash->width > 0.0f) return dash->width;
  if (!haveDocument) return 0.0;
  const double length = dash->width == 0.0f ? factor * penWidth : -static_cast<double>(dash->width) * penWidth;
  return length < minLength ? minLength : length;
}

double tblDashShortening(uint32_t mode, double endLength, double penWidth) {
  if (mode == 2) return (endLength - penWidth) / 2.0;
  if (mode == 3) return (endLength + penWidth) / 2.0;
  return 0.0;
}

// ---- mappings ----

int32_t tblLineStyleIdFromCgmName(const char16_t* name) {
  static const struct {
    const char16_t* name;
    int32_t id;
  } kNames[] = {
      {u"CGM_Solid", 1},         {u"CGM_Dash", 2},          {u"CGM_Dot", 4},
      {u"CGM_Dash_Dot", 5},      {u"CGM_Dash_Dot_Dot", 6},  {u"CGM_Single_Arrow", 8},
      {u"CGM_Single_Dot", 9},    {u"CGM_Double_Arrow", 10}, {u"CGM_Stitch_Line", 11},
      {u"CGM_Chain_Line", 12},   {u"CGM_Center_Line", 3},   {u"CGM_Hidden_Line", 13},
      {u"CGM_Phantom_Line", 14}, {u"CGM_Break_Line1", 15},  {u"CGM_Break_Line2", 16},
  };
  if (!name) return 0;
  for (const auto& n : kNames)
    if (wstrCompare(name, n.name) == 0) return n.id;
  return 0;
}

int32_t tblMapOldLineStyle(int32_t number, const char16_t* name) {
  switch (number) {
    case 1: case 2: case 3: case 4: return number;
    case 5: return 7;
    case 6: return 8;
    case 7: return 10;
    default: break;
  }
  if (name && wstrCompareNoCaseN(name, u"CGM_", 4) == 0) {
    if (const int32_t id = tblLineStyleIdFromCgmName(name)) return id;
  }
  return number + 9;
}

bool objHasDashableElements(Handle h) {
  const int16_t kind = objKindOf(h);
  if (kind != ObjKindPolyline && kind != ObjKindRectangle && kind != ObjKindPolygon && kind != ObjKindEllipse &&
      kind != ObjKindBezierPath)
    return false;
  const int32_t n = objCheckedCount(h);
  for (int32_t i = 0; i < n; ++i) {
    auto* element = static_cast<uint8_t*>(objGetElement(h, i));
    if (reinterpret_cast<StrokeAttributes*>(element + sizeof(uint32_t))->dashId != kNoDash) return true;
  }
  return false;
}
