#pragma once
// The walkers that find or replace references to table ids in an object
// tree. Each walks a list with all descendants (the children of layers,
// groups and text boxes included; special layers skipped). In a replacement
// an old id of 0 means every reference of that kind.

#include <cstdint>

#include "viewer/base/memory.h"
#include "viewer/doc/id_map.h"
#include "viewer/doc/tables.h"
#include "viewer/model/fill.h"

// Element references: pens, dashes and line styles of every element's
// stroke (kinds 1-3 and 5-8), the stroke of a mesh, the two frames of a text box.
bool objTreeUsesAttributeRef(Handle list, int32_t penId);
bool tblDashInTree(Handle list, int32_t dashId);
bool tblLineStyleInTree(Handle list, int32_t lineStyleId);
void tblReplacePenInTree(Handle list, int32_t oldId, int32_t newId);
void tblReplaceDashInTree(Handle list, int32_t oldId, int32_t newId);
void tblReplaceLineStyleInTree(Handle list, int32_t oldId, int32_t newId);
// Every reference at once through an old → new table.
void tblRenumberPensInTree(Handle list, const TableIdMap& ids);
void tblRenumberDashesInTree(Handle list, const TableIdMap& ids);
void tblRenumberLineStylesInTree(Handle list, const TableIdMap& ids);
inline bool objTreeUsesDash(Handle list, int32_t id) { return tblDashInTree(list, id); }
inline bool objTreeUsesLineStyle(Handle list, int32_t id) { return tblLineStyleInTree(list, id); }
inline void objReplacePenRef(Handle list, int32_t oldId, int32_t newId) { tblReplacePenInTree(list, oldId, newId); }
inline void objReplaceDashRef(Handle list, int32_t oldId, int32_t newId) { tblReplaceDashInTree(list, oldId, newId); }
inline void objReplaceLineStyleRef(Handle list, int32_t oldId, int32_t newId) {
  tblReplaceLineStyleInTree(list, oldId, newId);
}

// The same for one object: pen (A), dash (B), line style (C).
void objReplaceElementRefA(Handle object, int32_t oldId, int32_t newId);
void objReplaceElementRefB(Handle object, int32_t oldId, int32_t newId);
void objReplaceElementRefC(Handle object, int32_t oldId, int32_t newId);

// The strokes an importer sets on the object it builds. They act on an
// object of kind 1, 2, 3, 5 or 8 whose selection word has one of its bits
// 0-2 set: on every element when bit 0 or 1 is set, else on the marked
// elements (first word nonzero).
// objReplaceRefInSubtree: the pen id; -256 (no pen) also sets line style 1
// and dash -256, another pen brings its own line style and dash, and -1
// gives each element the alternate pen of the pen it has, keeping its line
// style and dash. Without a table set nothing changes.
void objReplaceRefInSubtree(const AttributeTableSet* tables, Handle object, int32_t penId);
// The line-style id and the dash id of the elements that have a pen.
void objReplaceRefInObject(Handle object, int32_t lineStyleId);
void objSetElementDash(Handle object, int32_t dashId);

// Named entries: the id a text box names.
bool tblNamedEntryInTree(Handle list, int32_t id);
void tblReplaceNamedEntryInTree(Handle list, int32_t oldId, int32_t newId);
inline bool objTreeUsesNamedEntry(Handle list, int32_t id) { return tblNamedEntryInTree(list, id); }

// Colours: solid fills, the two colours of a hatch or pattern fill's block,
// the frame fill of a text box and (through the text engine) text records.
bool tblColourInTree(Handle list, int32_t colourId);
void tblReplaceColourInTree(Handle list, int32_t oldId, int32_t newId);

// Hatches (fill kind kFillHatch) and patterns (kFillPattern).
bool objTreeUsesFillRef(Handle list, int32_t hatchId);
bool objUsesFillRef(Handle object, int32_t fillKind, int32_t id);
void tblReplaceHatchInTree(Handle list, int32_t oldId, int32_t newId);
bool tblPatternInTree(Handle list, int32_t patternId);
void tblReplacePatternInTree(Handle list, int32_t oldId, int32_t newId);

// Fonts of text objects (through the text engine).
void tblReplaceFontInTree(Handle list, uint16_t oldId, uint16_t newId);

// Calls f(object) for every object of the walk; f returns false to stop.
// The answer is false when the walk was stopped.
template <class F>
bool tblForEachObject(Handle list, F&& f);
bool tblWalkObjects(Handle list, bool (*visit)(Handle object, void* user), void* user);

template <class F>
bool tblForEachObject(Handle list, F&& f) {
  return tblWalkObjects(list, [](Handle h, void* u) { return (*static_cast<F*>(u))(h); }, &f);
}
