// The pen table.

#include "viewer/doc/pens.h"

#include <cstring>

#include "viewer/base/globals.h"
#include "viewer/doc/named_entries.h"
#include "viewer/doc/table_prune.h"
#include "viewer/doc/table_refs.h"
#include "viewer/model/record.h"

// Manages the pens of a table set: lookup, ids, removal, usage tests, pruning and merging into
// another set. The built-in pens sit at fixed positions, where tblCopyPen reads them directly,
// while user pens are searched by id. Pruning keeps the pens used by the object tree or by named
// entries. Adopting merges the source's user pens into the destination and then renumbers both the
// tree and the source's named entries, so it has to run before those entries are merged.
bool tblAppendPen(AttributeTableSet* set, const PenEntry* entry) {
  return set && entry && tblAppendEntry(&set->pens, *entry);
}

int32_t tblCountPens(Handle pens) {
  if (!pens) return 0;
  // A published count takes precedence over the real number of entries, and tblNextPenId works
  // from it too. The null test comes first, so a missing table counts 0 even while a count is
  // published.
  if (appGetPenCount() != 0) return appGetPenCount();
  return static_cast<int32_t>(tblEntryCount<PenEntry>(pens));
}

void tblCopyPen(const AttributeTableSet* set, PenEntry* out, int32_t id) {
  if (!set || !set->pens || !out) return;
  // Id 3 reads position 2 without comparing the id stored there. If the table is too short for the
  // position, the search below takes over.
  if (id >= 1 && id <= kBuiltinPens) {
    if (const PenEntry* e = tblEntryAt<PenEntry>(set->pens, id - 1)) {
      *out = *e;
      return;
    }
  }
  tblCopyEntryById(set->pens, out, id);
}

int32_t tblFindPenById(const AttributeTableSet* set, int32_t id) {
  return set ? tblIndexOfId<PenEntry>(set->pens, id) : -1;
}

int32_t tblFindPenByName(const AttributeTableSet* set, const char16_t* name) {
  return set ? tblIndexOfName<PenEntry>(set->pens, name) : -1;
}

int32_t tblNextPenId(const AttributeTableSet* set) {
  if (!set) return 1;
  return tblNextIdAfterCount<PenEntry>(set->pens, static_cast<uint32_t>(tblCountPens(set->pens)), kFirstUserPen);
}

int32_t tblFreePenId(const AttributeTableSet* set) {
  return set ? tblFreeIdFrom<PenEntry>(set->pens, kFirstUserPen) : kFirstUserPen;
}

int32_t tblNextExistingPenId(const AttributeTableSet* set, int32_t id) {
  return set ? tblNextExistingIdAfter<PenEntry>(set->pens, id) : 0;
}

void tblRemovePen(AttributeTableSet* set, int32_t id) {
  // Built-in pens cannot be removed. Without pen 2, pen 3 would move to position 1, where
  // tblCopyPen expects pen 2.
  if (!set || id < kFirstUserPen) return;
  const int32_t i = tblIndexOfId<PenEntry>(set->pens, id);
  if (i >= 0) tblRemoveEntryAt<PenEntry>(set->pens, static_cast<uint32_t>(i));
}

// A pen that names itself as its replacement does not count as a use.
bool tblPenIdInUse(Handle pens, int32_t id) {
  const uint32_t n = tblEntryCount<PenEntry>(pens);
  const PenEntry* e = tblEntries<PenEntry>(pens);
  for (uint32_t i = 0; i < n; ++i)
    if (e[i].id != id && e[i].replacementPenId == id) return true;
  return false;
}

int32_t tblGetReplacementPen(const AttributeTableSet* set, int32_t id) {
  // Without any pens the answer is pen 1. Otherwise an unknown id yields the replacement of entry
  // 0, to which tblCopyPen falls back.
  if (!set || !set->pens || tblEntryCount<PenEntry>(set->pens) == 0) return 1;
  PenEntry pen{};
  tblCopyPen(set, &pen, id);
  return pen.replacementPenId;
}

bool tblNamedEntryInUse(Handle namedEntries, int32_t penId) {
  const uint32_t n = tblEntryCount<NamedEntry>(namedEntries);
  const NamedEntry* e = tblEntries<NamedEntry>(namedEntries);
  for (uint32_t i = 0; i < n; ++i)
    if (e[i].frame.penId == penId || e[i].secondFrameStroke.penId == penId) return true;
  return false;
}

void tblTakeBuiltinPenNames(const AttributeTableSet* set, Handle other) {
  if (set) tblTakeBuiltinNames<PenEntry>(set->pens, other, kBuiltinPens);
}

// Returns -1 for different pens, 0 for the same pen under the same id, and 1 for the same pen
// under another id. Equal pens numbered 5 and 8 give 1.
int tblComparePens(const PenEntry* a, const PenEntry* b) {
  if (!tblNamesEqual(a->name, b->name) || std::memcmp(&a->colour, &b->colour, sizeof a->colour) != 0 ||
      a->width != b->width || a->lineStyleId != b->lineStyleId || a->dashId != b->dashId)
    return -1;
  return a->id == b->id ? 0 : 1;
}

namespace {

// The index may be null, as for a single pen in tblFindOrAddPen; tblAdoptPens passes one index
// through its whole run.
int32_t findOrAddPen(AttributeTableSet* target, const PenEntry* pen, TableMergeIndex<PenEntry>* index) {
  if (!target || !pen) return -1;
  return tblFindOrAddEntry(
      &target->pens, *pen, kFirstUserPen, [](const PenEntry& a, const PenEntry& b) { return tblComparePens(&a, &b); },
      [](Handle* t, const PenEntry& e) { return tblAppendEntry(t, e); }, index);
}

}  // namespace

int32_t tblFindOrAddPen(AttributeTableSet* target, const PenEntry* pen) { return findOrAddPen(target, pen, nullptr); }

// Pens that only the frames of the result's named entries use are kept as well, since those
// entries would otherwise refer to missing pens.
Handle tblListUsedPens(Handle pens, Handle tree, const AttributeTableSet* result) {
  const Handle named = result ? result->namedEntries : nullptr;
  return tblListUsedEntries<PenEntry>(pens, kBuiltinPens, [&](int32_t id) {
    return objTreeUsesAttributeRef(tree, id) || tblNamedEntryInUse(named, id);
  });
}

Handle tblCompactPens(Handle pens, Handle indices) {
  Handle out = tblCompactEntries<PenEntry>(pens, indices, kBuiltinPens, kBuiltinPens,
                                           [](const PenEntry& from, PenEntry& to) { to = from; });
  if (!out && pens) objNoteError(resOutOfMemory, "tblCompactPens");
  return out;
}

void tblAdoptPens(AttributeTableSet* source, AttributeTableSet* destination, Handle tree) {
  // A source with no more than the built-in pens has nothing to merge, so the tree and the named
  // entries stay as they are.
  if (!source || !destination || tblEntryCount<PenEntry>(source->pens) <= kBuiltinPens) return;
  TableMergeIndex<PenEntry> index(destination->pens);
  tblRenumberEntriesAtOnce<PenEntry>(
      source->pens, kBuiltinPens, [&](const PenEntry& e) { return findOrAddPen(destination, &e, &index); },
      [&](const TableIdMap& ids) {
        // Tree and named entries get the complete map in one go. If 5 becomes 6 and 6 becomes 7,
        // replacing one id after the other could carry the old 5 on to 7.
        tblRenumberPensInTree(tree, ids);
        tblRenumberPensInNamedEntries(source->namedEntries, ids);
      });
}

double tblPenWidth(const AttributeTableSet* set, int32_t penId) {
  // The unstroked id must be caught here, because tblCopyPen would fall back to entry 0 and give
  // that pen's width.
  if (!set || !set->pens || penId == kNotStroked) return 0.0;
  PenEntry pen{};
  tblCopyPen(set, &pen, penId);
  return pen.width;
}
