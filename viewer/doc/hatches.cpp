// The hatch table and numbered hatches.

#include <cstring>

#include "viewer/doc/default_tables.h"
#include "viewer/doc/patterns.h"
#include "viewer/doc/table_prune.h"
#include "viewer/doc/table_refs.h"
#include "viewer/doc/tile_objects.h"
#include "viewer/model/identity.h"
#include "viewer/model/object.h"

namespace {

Handle* hatchTables(HatchEntry& e) { return &e.pens; }

}  // namespace

bool tblAppendHatch(AttributeTableSet* set, const HatchEntry* entry) {
  return set && entry && tblAppendEntry(&set->hatches, *entry);
}
int32_t tblCountHatches(Handle table) { return static_cast<int32_t>(tblEntryCount<HatchEntry>(table)); }
int32_t tblFindHatchById(const AttributeTableSet* set, int32_t id) {
  return set ? tblIndexOfId<HatchEntry>(set->hatches, id) : -1;
}
int32_t tblFindHatchByName(const AttributeTableSet* set, const char16_t* name) {
  return set ? tblIndexOfName<HatchEntry>(set->hatches, name) : -1;
}
void tblCopyHatch(const AttributeTableSet* set, HatchEntry* out, int32_t id) {
  if (set) tblCopyEntryById(set->hatches, out, id);
}
int32_t tblFreeHatchId(const AttributeTableSet* set) {
  return set ? tblFreeIdFrom<HatchEntry>(set->hatches, kFirstUserHatch) : kFirstUserHatch;
}
int32_t tblNextUsedHatchId(const AttributeTableSet* set, int32_t after) {
  return set ? tblNextExistingIdAfter<HatchEntry>(set->hatches, after) : 0;
}

Handle tblCollectUsedHatches(Handle table, Handle objects) {
  return tblListUsedEntries<HatchEntry>(table, 1, [&](int32_t id) { return objTreeUsesFillRef(objects, id); });
}

Handle tblSubsetHatches(Handle table, Handle indices) {
  bool failed = false;
  Handle out = tblCompactEntries<HatchEntry>(table, indices, 1, 1, [&](const HatchEntry& f, HatchEntry& t) {
    if (tblCopyHatchEntry(&f, &t) != resOk) failed = true;
  });
  if (failed) {
    tblFreeHatchTable(out);
    return nullptr;
  }
  return out;
}

void tblFreeHatch(HatchEntry* e) {
  if (!e) return;
  tblDeleteTileObjects(&e->tileObjects);
  for (int i = 0; i < 4; ++i)
    if (Handle t = hatchTables(*e)[i]) memDisposeHandle(t);
  std::memset(e, 0, sizeof *e);
}

bool tblReplaceHatch(AttributeTableSet* set, const HatchEntry* entry, int32_t index) {
  if (!set || !entry || index < 1) return false;
  HatchEntry* slot = tblEntryAt<HatchEntry>(set->hatches, index);
  if (!slot) return false;
  HatchEntry copy;
  if (tblCopyHatchEntry(entry, &copy) != resOk) return false;
  copy.id = slot->id;
  tblFreeHatch(slot);
  *slot = copy;
  return true;
}

void tblRemoveHatch(AttributeTableSet* set, int32_t id) {
  if (!set || id <= 0) return;
  const int32_t i = tblIndexOfId<HatchEntry>(set->hatches, id);
  if (i < 0) return;
  tblFreeHatch(tblEntryAt<HatchEntry>(set->hatches, i));
  tblRemoveEntryAt<HatchEntry>(set->hatches, static_cast<uint32_t>(i));
}

void tblFreeHatchTable(Handle table) {
  if (!table) return;
  const uint32_t n = tblEntryCount<HatchEntry>(table);
  for (uint32_t i = 0; i < n; ++i) tblFreeHatch(&tblEntries<HatchEntry>(table)[i]);
  memDisposeHandle(table);
}

Result tblCopyHatchEntry(const HatchEntry* source, HatchEntry* out) {
  std::memset(out, 0, sizeof *out);
  out->id = source->id;
  std::memcpy(out->name, source->name, sizeof out->name);
  out->tile = source->tile;
  Result r = tblCopyTileObjects(source->tileObjects, &out->tileObjects);
  const Handle* from = &source->pens;
  for (int i = 0; i < 4 && r == resOk; ++i)
    if (from[i]) r = memDuplicateHandle(from[i], &hatchTables(*out)[i]);
  if (r != resOk) tblFreeHatch(out);
  return r;
}

Result tblDuplicateHatchTable(Handle table, Handle* out) {
  *out = nullptr;
  if (!table) return resOk;
  Result r = resOk;
  Handle copy = tblCompactEntries<HatchEntry>(table, nullptr, 0, 0, [&](const HatchEntry& f, HatchEntry& t) {
    if (r == resOk) r = tblCopyHatchEntry(&f, &t);
  });
  if (!copy) return resOutOfMemory;
  if (r != resOk) {
    tblFreeHatchTable(copy);
    return r;
  }
  *out = copy;
  return resOk;
}

int32_t tblMergeHatchInto(AttributeTableSet* target, const HatchEntry* entry) {
  if (!target || !entry || entry->id <= 0) return -1;
  const int32_t existing = tblIndexOfName<HatchEntry>(target->hatches, entry->name);
  if (existing >= 0) return tblEntryAt<HatchEntry>(target->hatches, existing)->id;
  HatchEntry copy;
  if (tblCopyHatchEntry(entry, &copy) != resOk) return -1;
  copy.id = tblFreeHatchId(target);
  if (copy.id == 0 || !tblAppendHatch(target, &copy)) {
    tblFreeHatch(&copy);
    return -1;
  }
  return copy.id;
}

void tblRenumberHatches(AttributeTableSet* source, AttributeTableSet* target, Handle objects) {
  if (!source || !target) return;
  tblRenumberEntries<HatchEntry>(
      source->hatches, 0, [&](const HatchEntry& e) { return tblMergeHatchInto(target, &e); },
      [&](int32_t oldId, int32_t newId) { tblReplaceHatchInTree(objects, oldId, newId); });
}

int32_t tblFindHatchByObjectId(const AttributeTableSet* set, int32_t n) {
  if (!set || !set->hatches) return -1;
  const uint32_t count = tblEntryCount<HatchEntry>(set->hatches);
  for (uint32_t i = 0; i < count; ++i) {
    const HatchEntry& e = tblEntries<HatchEntry>(set->hatches)[i];
    const GraphicObject* o = objRecord(e.tileObjects);
    if (!o || !o->identity) continue;
    char16_t text[256];
    int32_t value = 0;
    if (objGetIdString(o->identity, text, 256) && wstrToLong(text, &value) && value == n) return e.id;
  }
  return -1;
}

Result tblCheckHatchLibrary() {
  AttributeTableSet set{};
  set.hatches = appGetDefaultTables()->hatches;
  for (int32_t n = 1; n <= 19; ++n)
    if (tblFindHatchByObjectId(&set, n) < 1) return kResHatchLibraryIncomplete;
  return resOk;
}
