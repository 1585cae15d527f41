// The colour table: lookups, merging with renumbering, pruning.

#include "viewer/doc/colours.h"

#include <cmath>
#include <cstring>

#include "viewer/base/globals.h"
#include "viewer/doc/named_entries.h"
#include "viewer/doc/table_prune.h"
#include "viewer/doc/table_refs.h"
#include "viewer/model/record.h"

namespace {

int componentCount(const ColourEntry* e) { return e->model == kColourRgb ? 3 : 4; }

bool sameComponents(const ColourEntry* a, const ColourEntry* b) {
  const int n = componentCount(a);
  for (int i = 0; i < n; ++i)
    if (a->components[i] != b->components[i]) return false;
  return true;
}

// Colour references share their word with the direct models (-1, -2, -4,
// -256), so the negative detour of the renumbering is moved far below them.
constexpr int32_t kDetourOffset = 0x10000;
int32_t detour(int32_t id) { return id < 0 ? id - kDetourOffset : id; }

int32_t tintBase(const ColourEntry& e) { return static_cast<int32_t>(std::lround(e.components[0])); }

// The base a tint will have once the renumbering is done.
int32_t finalTintBase(const ColourEntry& e) {
  const int32_t base = tintBase(e);
  return base < -kDetourOffset ? -(base + kDetourOffset) : base;
}

bool sameContent(const ColourEntry* a, const ColourEntry* b) {
  if (a->model == kColourTint) return finalTintBase(*a) == finalTintBase(*b);
  return sameComponents(a, b);
}

}  // namespace

bool tblAppendColour(AttributeTableSet* set, const ColourEntry* entry) {
  return set && entry && tblAppendEntry(&set->colours, *entry);
}

int32_t tblCountColours(Handle colours) {
  if (!colours) return 0;
  if (appGetColourCount() != 0) return appGetColourCount();
  return static_cast<int32_t>(tblEntryCount<ColourEntry>(colours));
}

int32_t tblFindColourByName(const AttributeTableSet* set, const char16_t* name) {
  return set ? tblIndexOfName<ColourEntry>(set->colours, name) : -1;
}
int32_t tblFindColourById(const AttributeTableSet* set, int32_t id) {
  return set ? tblIndexOfId<ColourEntry>(set->colours, id) : -1;
}
void tblCopyColour(const AttributeTableSet* set, ColourEntry* out, int32_t id) {
  if (set) tblCopyEntryById(set->colours, out, id);
}
int32_t tblNextColourId(const AttributeTableSet* set) {
  if (!set) return 1;
  return tblNextIdAfterCount<ColourEntry>(set->colours, tblCountColours(set->colours), kFirstUserColour);
}
int32_t tblFreeColourId(const AttributeTableSet* set) {
  return set ? tblFreeIdFrom<ColourEntry>(set->colours, kFirstUserColour) : kFirstUserColour;
}
int32_t tblNextUsedColourId(const AttributeTableSet* set, int32_t after) {
  return set ? tblNextExistingIdAfter<ColourEntry>(set->colours, after) : 0;
}

int tblCompareColours(const ColourEntry* a, const ColourEntry* b) {
  if (!tblNamesEqual(a->name, b->name) || a->model != b->model || !sameContent(a, b) || a->tint != b->tint)
    return -1;
  return a->id == b->id ? 0 : 1;
}

int32_t tblMergeColourInto(AttributeTableSet* target, const ColourEntry* colour) {
  if (!target || !colour) return -1;
  return tblFindOrAddEntry(
      &target->colours, *colour, kFirstUserColour,
      [](const ColourEntry& a, const ColourEntry& b) { return tblCompareColours(&a, &b); },
      [](Handle* t, const ColourEntry& e) { return tblAppendEntry(t, e); });
}

void tblReplaceColourInPens(Handle pens, int32_t oldId, int32_t newId) {
  const uint32_t n = tblEntryCount<PenEntry>(pens);
  for (uint32_t i = 0; i < n; ++i) {
    ColourDescriptor& c = tblEntries<PenEntry>(pens)[i].colour;
    if (c.model == oldId) c.model = newId;
  }
}

void tblReplaceColourInDashes(Handle dashes, int32_t oldId, int32_t newId) {
  const uint32_t n = tblEntryCount<DashEntry>(dashes);
  for (uint32_t i = 0; i < n; ++i) {
    ColourDescriptor& c = tblEntries<DashEntry>(dashes)[i].colour;
    if (c.model == oldId) c.model = newId;
  }
}

void tblReplaceTintBase(Handle colours, int32_t oldId, int32_t newId) {
  const uint32_t n = tblEntryCount<ColourEntry>(colours);
  for (uint32_t i = 0; i < n; ++i) {
    ColourEntry& e = tblEntries<ColourEntry>(colours)[i];
    if (e.model == kColourTint && tintBase(e) == oldId) e.components[0] = static_cast<float>(newId);
  }
}

void tblRenumberColours(AttributeTableSet* source, AttributeTableSet* target, Handle objects) {
  if (!source || !target) return;
  // Tints appended to the target keep the source's base ids until their base
  // is renumbered; only the entries this merge appends are corrected.
  const uint32_t targetBefore = tblEntryCount<ColourEntry>(target->colours);
  auto appendedTints = [&](int32_t oldId, int32_t newId) {
    const uint32_t n = tblEntryCount<ColourEntry>(target->colours);
    for (uint32_t i = targetBefore; i < n; ++i) {
      ColourEntry& e = tblEntries<ColourEntry>(target->colours)[i];
      if (e.model == kColourTint && tintBase(e) == oldId) e.components[0] = static_cast<float>(newId);
    }
  };
  tblRenumberEntries<ColourEntry>(
      source->colours, kBuiltinColours, [&](const ColourEntry& e) { return tblMergeColourInto(target, &e); },
      [&](int32_t oldValue, int32_t newValue) {
        const int32_t oldId = detour(oldValue), newId = detour(newValue);
        tblReplaceColourInTree(objects, oldId, newId);
        tblReplaceColourInPens(source->pens, oldId, newId);
        tblReplaceColourInDashes(source->dashes, oldId, newId);
        tblReplaceColourInNamedEntries(source->namedEntries, oldId, newId);
        tblReplaceTintBase(source->colours, oldId, newId);
        appendedTints(oldId, newId);
      });
}

Handle tblCollectUsedColours(Handle colours, Handle objects, const AttributeTableSet* reduced) {
  const Handle pens = reduced ? reduced->pens : nullptr;
  const Handle dashes = reduced ? reduced->dashes : nullptr;
  const Handle named = reduced ? reduced->namedEntries : nullptr;
  auto referenced = [&](int32_t id) {
    const uint32_t np = tblEntryCount<PenEntry>(pens);
    for (uint32_t i = 0; i < np; ++i)
      if (tblEntries<PenEntry>(pens)[i].colour.model == id) return true;
    const uint32_t nd = tblEntryCount<DashEntry>(dashes);
    for (uint32_t i = 0; i < nd; ++i)
      if (tblEntries<DashEntry>(dashes)[i].colour.model == id) return true;
    const uint32_t nn = tblEntryCount<NamedEntry>(named);
    for (uint32_t i = 0; i < nn; ++i) {
      const FillDescriptor& f = tblEntries<NamedEntry>(named)[i].fill;
      if (f.kind == kFillSolid && f.colour.model == id) return true;
    }
    const uint32_t nc = tblEntryCount<ColourEntry>(colours);
    for (uint32_t i = 0; i < nc; ++i) {
      const ColourEntry& e = tblEntries<ColourEntry>(colours)[i];
      if (e.model == kColourTint && e.id != id && tintBase(e) == id) return true;
    }
    return tblColourInTree(objects, id);
  };
  // A colour that a tint of the table names is kept, so no tint loses its base.
  return tblListUsedEntries<ColourEntry>(colours, 1, referenced);
}

Handle tblSubsetColours(Handle colours, Handle indices) {
  Handle out = tblCompactEntries<ColourEntry>(colours, indices, kBuiltinColours, kBuiltinColours,
                                              [](const ColourEntry& f, ColourEntry& t) { t = f; });
  if (!out && colours) objNoteError(resOutOfMemory, "tblSubsetColours");
  return out;
}

void tblSyncBuiltinColourNames(const AttributeTableSet* set, Handle other) {
  if (set) tblTakeBuiltinNames<ColourEntry>(other, set->colours, kBuiltinColours);
}

int32_t tblMatchColour(const AttributeTableSet* set, const ColourEntry* colour) {
  if (!set || !colour) return -1;
  const uint32_t n = tblEntryCount<ColourEntry>(set->colours);
  const ColourEntry* e = tblEntries<ColourEntry>(set->colours);
  for (uint32_t i = 0; i < n; ++i)
    if (e[i].model == colour->model && std::fabs(e[i].tint - colour->tint) <= 0.0001f &&
        tblNamesEqual(e[i].name, colour->name) && sameComponents(&e[i], colour))
      return e[i].id;
  return -1;
}
