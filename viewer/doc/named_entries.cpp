// The named-entry table.

#include "viewer/doc/named_entries.h"

#include <cstring>

#include "viewer/doc/doc_hooks.h"
#include "viewer/doc/table_prune.h"
#include "viewer/doc/table_refs.h"
#include "viewer/model/record.h"

namespace {

// Copies an entry with its own fill block and tab stops; false when the
// tab stops cannot be copied (the copy then has none).
bool copyDeep(const NamedEntry& from, NamedEntry& to) {
  // The assignment makes both entries point at the same fill block and tab stops. The next lines
  // must give the copy its own before anything frees it, or the source would lose blocks it still
  // uses.
  to = from;
  // Initialising the fill first drops the borrowed block without freeing it, so objCopyFill starts
  // from an empty fill.
  objInitFill(&to.fill);
  objCopyFill(&from.fill, &to.fill);
  return docHooks().txtOwnBlockTabStops(&to.textAttributes);
}

void freeDeep(NamedEntry& e) {
  objResetFill(&e.fill);
  docHooks().txtFreeBlockTabStops(&e.textAttributes);
}

// Appends an entry with blocks of its own, so the caller keeps and still frees the one it passed
// in. After a successful append the table's entry holds the copy's blocks, and the local copy must
// not be freed.
bool appendDeep(Handle* table, const NamedEntry& entry) {
  NamedEntry copy;
  if (copyDeep(entry, copy) && tblAppendEntry(table, copy)) return true;
  // Reached when either the copying or the append failed; no table holds the blocks then, so they
  // are released here.
  freeDeep(copy);
  return false;
}

// Compares ids, not the pens, line styles and dashes behind them. Entries of two tables compare
// meaningfully only when both use the same numbering.
bool strokesEqual(const StrokeAttributes& a, const StrokeAttributes& b) {
  return a.penId == b.penId && a.lineStyleId == b.lineStyleId && a.dashId == b.dashId;
}

template <class F>
void forEachEntry(Handle table, F&& f) {
  // The count is read once, so f must not add or remove entries. The entry address is fetched anew
  // on each pass instead of being kept across calls of f.
  const uint32_t n = tblEntryCount<NamedEntry>(table);
  for (uint32_t i = 0; i < n; ++i) f(tblEntries<NamedEntry>(table)[i]);
}

}  // namespace

bool tblAppendNamedEntry(AttributeTableSet* set, const NamedEntry* entry) {
  return set && entry && appendDeep(&set->namedEntries, *entry);
}
int32_t tblCountNamedEntries(Handle table) { return static_cast<int32_t>(tblEntryCount<NamedEntry>(table)); }
int32_t tblFindNamedEntry(const AttributeTableSet* set, const char16_t* name) {
  return set ? tblIndexOfName<NamedEntry>(set->namedEntries, name) : -1;
}
int32_t tblFindNamedEntryById(const AttributeTableSet* set, int32_t id) {
  return set ? tblIndexOfId<NamedEntry>(set->namedEntries, id) : -1;
}
void tblCopyNamedEntry(const AttributeTableSet* set, NamedEntry* out, int32_t id) {
  if (set) tblCopyEntryById(set->namedEntries, out, id);
}
// Without a set the answer is 1, whereas tblFreeNamedEntryId answers the first user id.
int32_t tblNextNamedEntryId(const AttributeTableSet* set) {
  if (!set) return 1;
  return tblNextIdAfterCount<NamedEntry>(set->namedEntries, tblEntryCount<NamedEntry>(set->namedEntries),
                                         kFirstUserNamedEntry);
}
int32_t tblFreeNamedEntryId(const AttributeTableSet* set) {
  return set ? tblFreeIdFrom<NamedEntry>(set->namedEntries, kFirstUserNamedEntry) : kFirstUserNamedEntry;
}
// Without a set the answer is 0, which is no entry's id because ids start at 1.
int32_t tblNextUsedNamedEntryId(const AttributeTableSet* set, int32_t after) {
  return set ? tblNextExistingIdAfter<NamedEntry>(set->namedEntries, after) : 0;
}

// Returns -1 when the contents differ, 0 when contents and id agree, and 1 when only the ids
// differ. Two equal formats with ids 2 and 5 thus give 1, which lets a merge recognise a format
// stored under another number.
int tblCompareNamedEntries(const NamedEntry* a, const NamedEntry* b) {
  if (!tblNamesEqual(a->name, b->name) || !strokesEqual(a->frame, b->frame) || a->secondFrame != b->secondFrame ||
      !strokesEqual(a->secondFrameStroke, b->secondFrameStroke) || !objFillsEqual(&a->fill, &b->fill) ||
      a->reals[0] != b->reals[0] || a->reals[1] != b->reals[1] ||
      !docHooks().txtEqualTextAttributes(&a->textAttributes, &b->textAttributes) ||
      !docHooks().txtSameBlockTabStops(&a->textAttributes, &b->textAttributes) ||
      std::memcmp(a->wordsA, b->wordsA, sizeof a->wordsA) != 0 ||
      wstrCompareN(a->leadText, b->leadText, kLeadTextLength) != 0 ||
      wstrCompareN(a->trailText, b->trailText, kLeadTextLength) != 0)
    return -1;
  return a->id == b->id ? 0 : 1;
}

// Returns the id the entry has in the target, or -1 without a target or entry. An added entry goes
// through appendDeep, so source and target never share fill blocks or tab stops.
int32_t tblMergeNamedEntryInto(AttributeTableSet* target, const NamedEntry* entry) {
  if (!target || !entry) return -1;
  return tblFindOrAddEntry(
      &target->namedEntries, *entry, kFirstUserNamedEntry,
      [](const NamedEntry& a, const NamedEntry& b) { return tblCompareNamedEntries(&a, &b); }, appendDeep);
}

// Merges the source's entries into the target and rewrites the references in the object tree from
// old to new ids. The pens should be adopted first: tblAdoptPens rewrites the pen ids in the
// source's entries, and copies already made in the target would keep the old ones.
void tblRenumberNamedEntries(AttributeTableSet* source, AttributeTableSet* target, Handle objects) {
  if (!source || !target) return;
  tblRenumberEntries<NamedEntry>(
      source->namedEntries, 1, [&](const NamedEntry& e) { return tblMergeNamedEntryInto(target, &e); },
      [&](int32_t oldId, int32_t newId) { tblReplaceNamedEntryInTree(objects, oldId, newId); });
}

Handle tblCollectUsedNamedEntries(Handle table, Handle objects) {
  return tblListUsedEntries<NamedEntry>(table, 1, [&](int32_t id) { return tblNamedEntryInTree(objects, id); });
}

namespace {

// A deep copy of the entries (all, or the first and the listed ones); null
// when it cannot be made whole.
Handle compactDeep(Handle table, Handle indices, uint32_t builtin, int32_t lastBuiltin) {
  bool whole = true;
  // The &= still calls copyDeep after an earlier failure. Each copied entry therefore gets its own
  // blocks, and freeing the incomplete table below cannot release blocks of the source.
  Handle out = tblCompactEntries<NamedEntry>(table, indices, builtin, lastBuiltin,
                                             [&](const NamedEntry& from, NamedEntry& to) { whole &= copyDeep(from, to); });
  if (out && !whole) {
    tblFreeNamedEntryTable(out);
    out = nullptr;
  }
  return out;
}

}  // namespace

Handle tblSubsetNamedEntries(Handle table, Handle indices) {
  // The first entry is kept whether or not it is listed, since "Normal" is built in. A null result
  // for a null table is not reported as an error.
  Handle out = compactDeep(table, indices, 1, 1);
  if (!out && table) objNoteError(resOutOfMemory, "tblSubsetNamedEntries");
  return out;
}

void tblSyncFirstNamedEntryName(const AttributeTableSet* set, Handle other) {
  if (set) tblTakeBuiltinNames<NamedEntry>(other, set->namedEntries, 1);
}

Result tblDuplicateNamedEntryTable(Handle table, Handle* out) {
  *out = nullptr;
  // A missing table duplicates to a missing table and counts as success, so callers must look at
  // the result code and not at the handle.
  if (!table) return resOk;
  // No index list and no built-in entries means that the whole table is copied.
  Handle copy = compactDeep(table, nullptr, 0, 0);
  if (!copy) return resOutOfMemory;
  *out = copy;
  return resOk;
}

void tblFreeNamedEntryTable(Handle table) {
  if (!table) return;
  // The entries lie inside the handle, so their blocks must be released before the handle itself
  // is disposed of.
  forEachEntry(table, [](NamedEntry& e) { freeDeep(e); });
  memDisposeHandle(table);
}

namespace {

// Rewrites one id field of both frame strokes of every entry through renumber(id).
template <class Renumber>
void renumberFrames(Handle table, int32_t StrokeAttributes::*field, const Renumber& renumber) {
  forEachEntry(table, [&](NamedEntry& e) {
    // Both strokes are rewritten even when the second frame is not in use, so no old id stays
    // behind in the entry.
    e.frame.*field = renumber(e.frame.*field);
    e.secondFrameStroke.*field = renumber(e.secondFrameStroke.*field);
  });
}

// Builds the single-id form of renumber. With oldId 7 and newId 3, strokes with pens 7 and 5 end
// up with 3 and 5.
auto replacing(int32_t oldId, int32_t newId) {
  return [oldId, newId](int32_t v) { return v == oldId ? newId : v; };
}

}  // namespace

void tblReplacePenInNamedEntries(Handle table, int32_t oldId, int32_t newId) {
  renumberFrames(table, &StrokeAttributes::penId, replacing(oldId, newId));
}

void tblReplaceLineStyleInNamedEntries(Handle table, int32_t oldId, int32_t newId) {
  renumberFrames(table, &StrokeAttributes::lineStyleId, replacing(oldId, newId));
}

void tblReplaceDashInNamedEntries(Handle table, int32_t oldId, int32_t newId) {
  renumberFrames(table, &StrokeAttributes::dashId, replacing(oldId, newId));
}

// Each id is looked up once in the whole map, so a new id that equals another entry's old id is
// not replaced a second time, as it could be with repeated calls of tblReplacePenInNamedEntries.
void tblRenumberPensInNamedEntries(Handle table, const TableIdMap& ids) {
  renumberFrames(table, &StrokeAttributes::penId, ids);
}

void tblRenumberLineStylesInNamedEntries(Handle table, const TableIdMap& ids) {
  renumberFrames(table, &StrokeAttributes::lineStyleId, ids);
}

void tblRenumberDashesInNamedEntries(Handle table, const TableIdMap& ids) {
  renumberFrames(table, &StrokeAttributes::dashId, ids);
}

void tblReplaceColourInNamedEntries(Handle table, int32_t oldId, int32_t newId) {
  forEachEntry(table, [&](NamedEntry& e) {
    // For a solid fill, colour.model holds the colour id. Other kinds of fill are left alone even
    // if the field happens to equal oldId.
    if (e.fill.kind == kFillSolid && e.fill.colour.model == oldId)
      e.fill.colour.model = newId;
  });
}

void tblInitNamedEntry(NamedEntry* e, const char16_t* name) {
  // Overwrites the entry without freeing anything, so it must not own a fill block or tab stops
  // when it comes in.
  std::memset(e, 0, sizeof *e);
  e->id = 1;
  // One character fewer than the array holds, so a long name is cut and still ends in a zero.
  wstrCopyMax(name, e->name, kTableNameLength - 1);
  e->frame = {3, 1, 1};
  // The second frame starts out unstroked.
  e->secondFrameStroke = {kNotStroked, 1, kNoDash};
  objInitFill(&e->fill);
  docHooks().txtInitTextAttributes(&e->textAttributes);
  e->wordsA[0] = e->wordsA[1] = 1;
  e->wordsB[0] = 0;
  e->wordsB[1] = 1;
  e->realB = 2.0f;
}
