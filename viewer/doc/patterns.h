#pragma once
// The pattern and hatch tables. A pattern tile is a raster object, a hatch
// tile a group of vector objects that carries the pens, line styles, dashes
// and colours it uses, so that it draws the same in any document. The tables
// own the tiles: copies of entries and tables are deep.

#include <cstdint>

#include "viewer/doc/tables.h"

// ---- patterns ----
bool tblAppendPattern(AttributeTableSet* set, const PatternEntry* entry);  // takes the tile over
int32_t tblCountPatterns(Handle table);
int32_t tblFindPatternById(const AttributeTableSet* set, int32_t id);
int32_t tblFindPatternByName(const AttributeTableSet* set, const char16_t* name);
// A copy that shares the table's tile (the caller must not free it).
void tblCopyPattern(const AttributeTableSet* set, PatternEntry* out, int32_t id);
int32_t tblFreePatternId(const AttributeTableSet* set);
int32_t tblNextUsedPatternId(const AttributeTableSet* set, int32_t after);
Handle tblCollectUsedPatterns(Handle table, Handle objects);
Handle tblSubsetPatterns(Handle table, Handle indices);
void tblRemovePattern(AttributeTableSet* set, int32_t id);
void tblFreePatternTable(Handle table);
Result tblCopyPatternEntry(const PatternEntry* source, PatternEntry* out);
Result tblDuplicatePatternTable(Handle table, Handle* out);
// The id the entry has in the target: a pattern of the same name keeps its
// id there; otherwise a copy is appended under a free id. -1 for an id of 0
// or less or a failed copy.
int32_t tblMergePatternInto(AttributeTableSet* target, const PatternEntry* entry);
void tblRenumberPatterns(AttributeTableSet* source, AttributeTableSet* target, Handle objects);
// The pattern steps of pruning and adopting a whole table set.
inline Handle tblListUsedPatterns(Handle table, Handle objects) { return tblCollectUsedPatterns(table, objects); }
inline Handle tblCompactPatterns(Handle table, Handle indices) { return tblSubsetPatterns(table, indices); }
inline void tblAdoptPatterns(AttributeTableSet* source, AttributeTableSet* target, Handle objects) {
  tblRenumberPatterns(source, target, objects);
}

// ---- hatches ----
bool tblAppendHatch(AttributeTableSet* set, const HatchEntry* entry);  // takes tile and tables over
int32_t tblCountHatches(Handle table);
int32_t tblFindHatchById(const AttributeTableSet* set, int32_t id);
int32_t tblFindHatchByName(const AttributeTableSet* set, const char16_t* name);
void tblCopyHatch(const AttributeTableSet* set, HatchEntry* out, int32_t id);  // shares the tile
int32_t tblFreeHatchId(const AttributeTableSet* set);
int32_t tblNextUsedHatchId(const AttributeTableSet* set, int32_t after);
Handle tblCollectUsedHatches(Handle table, Handle objects);
Handle tblSubsetHatches(Handle table, Handle indices);
void tblFreeHatch(HatchEntry* entry);
bool tblReplaceHatch(AttributeTableSet* set, const HatchEntry* entry, int32_t index);
void tblRemoveHatch(AttributeTableSet* set, int32_t id);
void tblFreeHatchTable(Handle table);
Result tblCopyHatchEntry(const HatchEntry* source, HatchEntry* out);
Result tblDuplicateHatchTable(Handle table, Handle* out);
int32_t tblMergeHatchInto(AttributeTableSet* target, const HatchEntry* entry);
void tblRenumberHatches(AttributeTableSet* source, AttributeTableSet* target, Handle objects);
// The hatch steps of pruning and adopting a whole table set.
inline Handle tblListUsedHatches(Handle table, Handle objects) { return tblCollectUsedHatches(table, objects); }
inline Handle tblCompactHatches(Handle table, Handle indices) { return tblSubsetHatches(table, indices); }
inline void tblAdoptHatches(AttributeTableSet* source, AttributeTableSet* target, Handle objects) {
  tblRenumberHatches(source, target, objects);
}

// The id of the first hatch whose first tile object's identity holds an id
// string that reads as n; -1 when none.
int32_t tblFindHatchByObjectId(const AttributeTableSet* set, int32_t n);
// 0 when the default hatches hold the numbers 1 to 19; 192 at the first missing one.
constexpr Result kResHatchLibraryIncomplete = 192;
Result tblCheckHatchLibrary();
