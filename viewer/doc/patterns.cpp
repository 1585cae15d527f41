// The pattern table.

#include "viewer/doc/patterns.h"

#include <cstring>

#include "viewer/doc/table_prune.h"
#include "viewer/doc/table_refs.h"
#include "viewer/doc/tile_objects.h"

namespace {

// Manages the patterns of a table set: lookup, free ids, pruning, copying and merging into another
// set. The table owns the tile objects of its entries, so a tile is either handed over by an
// append or copied by tblCopyPatternEntry, and it is released with its entry or table. Pruning
// first collects the used entries and then builds a subset from them. Adopting merges each source
// entry into the target by name and then changes the ids in the object tree.
void freeEntry(PatternEntry& e) { tblDeleteTileObjects(&e.tileObjects); }

}  // namespace

// Stores the entry as it is, without copying the tile. When the result is false the tile still
// belongs to the caller, which is why tblMergePatternInto frees its copy then.
bool tblAppendPattern(AttributeTableSet* set, const PatternEntry* entry) {
  return set && entry && tblAppendEntry(&set->patterns, *entry);
}
int32_t tblCountPatterns(Handle table) { return static_cast<int32_t>(tblEntryCount<PatternEntry>(table)); }
int32_t tblFindPatternById(const AttributeTableSet* set, int32_t id) {
  return set ? tblIndexOfId<PatternEntry>(set->patterns, id) : -1;
}
int32_t tblFindPatternByName(const AttributeTableSet* set, const char16_t* name) {
  return set ? tblIndexOfName<PatternEntry>(set->patterns, name) : -1;
}
void tblCopyPattern(const AttributeTableSet* set, PatternEntry* out, int32_t id) {
  if (set) tblCopyEntryById(set->patterns, out, id);
}
int32_t tblFreePatternId(const AttributeTableSet* set) {
  return set ? tblFreeIdFrom<PatternEntry>(set->patterns, kFirstUserPattern) : kFirstUserPattern;
}
int32_t tblNextUsedPatternId(const AttributeTableSet* set, int32_t after) {
  return set ? tblNextExistingIdAfter<PatternEntry>(set->patterns, after) : 0;
}

Handle tblCollectUsedPatterns(Handle table, Handle objects) {
  return tblListUsedEntries<PatternEntry>(table, 1, [&](int32_t id) { return tblPatternInTree(objects, id); });
}

Handle tblSubsetPatterns(Handle table, Handle indices) {
  bool failed = false;
  Handle out = tblCompactEntries<PatternEntry>(table, indices, 1, 1, [&](const PatternEntry& f, PatternEntry& t) {
    // A failed copy leaves a zeroed entry, so the incomplete table can be freed below without
    // touching the source's tiles.
    if (tblCopyPatternEntry(&f, &t) != resOk) failed = true;
  });
  if (failed) {
    tblFreePatternTable(out);
    return nullptr;
  }
  return out;
}

void tblRemovePattern(AttributeTableSet* set, int32_t id) {
  if (!set || id <= 0) return;
  const int32_t i = tblIndexOfId<PatternEntry>(set->patterns, id);
  if (i < 0) return;
  // The tile goes first, because the removal takes away the entry that holds its handle.
  freeEntry(*tblEntryAt<PatternEntry>(set->patterns, i));
  tblRemoveEntryAt<PatternEntry>(set->patterns, static_cast<uint32_t>(i));
}

void tblFreePatternTable(Handle table) {
  if (!table) return;
  const uint32_t n = tblEntryCount<PatternEntry>(table);
  for (uint32_t i = 0; i < n; ++i) freeEntry(tblEntries<PatternEntry>(table)[i]);
  memDisposeHandle(table);
}

Result tblCopyPatternEntry(const PatternEntry* source, PatternEntry* out) {
  // Clearing first means the output's old contents are not released, so it must not own a tile
  // when it comes in.
  std::memset(out, 0, sizeof *out);
  out->id = source->id;
  std::memcpy(out->name, source->name, sizeof out->name);
  out->tile = source->tile;
  const Result r = tblCopyTileObjects(source->tileObjects, &out->tileObjects);
  // Leaves no half-filled entry behind: after a failure the id is 0 and there is no tile to free.
  if (r != resOk) std::memset(out, 0, sizeof *out);
  return r;
}

Result tblDuplicatePatternTable(Handle table, Handle* out) {
  *out = nullptr;
  if (!table) return resOk;
  Result r = resOk;
  Handle copy = tblCompactEntries<PatternEntry>(table, nullptr, 0, 0, [&](const PatternEntry& f, PatternEntry& t) {
    // Keeps the first error, which is the one returned; later entries are not copied once it is
    // set.
    if (r == resOk) r = tblCopyPatternEntry(&f, &t);
  });
  if (!copy) return resOutOfMemory;
  if (r != resOk) {
    tblFreePatternTable(copy);
    return r;
  }
  *out = copy;
  return resOk;
}

int32_t tblMergePatternInto(AttributeTableSet* target, const PatternEntry* entry) {
  if (!target || !entry || entry->id <= 0) return -1;
  // The name alone decides. If both sets have a pattern of one name with different tiles, objects
  // from the source take on the target's tile.
  const int32_t existing = tblIndexOfName<PatternEntry>(target->patterns, entry->name);
  if (existing >= 0) return tblEntryAt<PatternEntry>(target->patterns, existing)->id;
  PatternEntry copy;
  if (tblCopyPatternEntry(entry, &copy) != resOk) return -1;
  // The source's id may already be taken in the target, so the copy gets a free one; 0 means that
  // none was found.
  copy.id = tblFreePatternId(target);
  if (copy.id == 0 || !tblAppendPattern(target, &copy)) {
    freeEntry(copy);
    return -1;
  }
  return copy.id;
}

void tblRenumberPatterns(AttributeTableSet* source, AttributeTableSet* target, Handle objects) {
  if (!source || !target) return;
  tblRenumberEntries<PatternEntry>(
      source->patterns, 0, [&](const PatternEntry& e) { return tblMergePatternInto(target, &e); },
      [&](int32_t oldId, int32_t newId) { tblReplacePatternInTree(objects, oldId, newId); });
}
