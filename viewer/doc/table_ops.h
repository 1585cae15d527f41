#pragma once
// The operations every attribute table offers, written once for all entry
// types: count, access, append, lookups by id and name, free and next ids,
// removal, and the merge of one entry into another table under a unique name.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "viewer/base/memory.h"
#include "viewer/base/strings16.h"
#include "viewer/doc/id_map.h"
#include "viewer/doc/tables.h"

// The number of entries the block really holds (a damaged count is cut).
template <class E>
uint32_t tblEntryCount(Handle table) {
  if (!table || !table->data) return 0;
  const size_t size = memGetHandleSize(table);
  if (size < sizeof(TableHeader)) return 0;
  const size_t room = (size - sizeof(TableHeader)) / sizeof(E);
  const uint32_t count = static_cast<const TableHeader*>(table->data)->count;
  return count < room ? count : static_cast<uint32_t>(room);
}

template <class E>
E* tblEntries(Handle table) {
  if (!table || !table->data) return nullptr;
  return reinterpret_cast<E*>(static_cast<uint8_t*>(table->data) + sizeof(TableHeader));
}

template <class E>
E* tblEntryAt(Handle table, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(tblEntryCount<E>(table))) return nullptr;
  return tblEntries<E>(table) + index;
}

inline uint32_t tblBlockSize(size_t entrySize, uint32_t n) {
  return static_cast<uint32_t>(sizeof(TableHeader) + entrySize * n);
}

// A new table of n cleared entries.
template <class E>
Result tblNewTable(Handle* out, uint32_t n) {
  *out = nullptr;
  Handle h = nullptr;
  const Result r = memNewHandleClear(&h, tblBlockSize(sizeof(E), n));
  if (r != resOk) return r;
  static_cast<TableHeader*>(h->data)->count = n;
  *out = h;
  return resOk;
}

// Sets the entry count; new entries are cleared. False when memory runs out.
template <class E>
bool tblResize(Handle table, uint32_t n) {
  const uint32_t old = tblEntryCount<E>(table);
  if (memSetHandleSize(table, tblBlockSize(sizeof(E), n)) != resOk) return false;
  if (n > old) std::memset(static_cast<void*>(tblEntries<E>(table) + old), 0, sizeof(E) * (n - old));
  static_cast<TableHeader*>(table->data)->count = n;
  return true;
}

// Appends a copy of entry, creating the table when *table is null.
template <class E>
bool tblAppendEntry(Handle* table, const E& entry) {
  if (!table) return false;
  if (!*table) {
    Handle h = nullptr;
    if (tblNewTable<E>(&h, 0) != resOk) return false;
    *table = h;
  }
  const uint32_t n = tblEntryCount<E>(*table);
  if (!tblResize<E>(*table, n + 1)) return false;
  tblEntries<E>(*table)[n] = entry;
  return true;
}

// Removes the entry at index; later entries move down.
template <class E>
void tblRemoveEntryAt(Handle table, uint32_t index) {
  const uint32_t n = tblEntryCount<E>(table);
  if (index >= n) return;
  E* e = tblEntries<E>(table);
  std::memmove(static_cast<void*>(e + index), e + index + 1, sizeof(E) * (n - index - 1));
  tblResize<E>(table, n - 1);
}

template <class E>
int32_t tblIndexOfId(Handle table, int32_t id) {
  const uint32_t n = tblEntryCount<E>(table);
  const E* e = tblEntries<E>(table);
  for (uint32_t i = 0; i < n; ++i)
    if (e[i].id == id) return static_cast<int32_t>(i);
  return -1;
}

inline bool tblNamesEqual(const char16_t* a, const char16_t* b) {
  return wstrCompareN(a, b, kTableNameLength) == 0;
}

template <class E>
int32_t tblIndexOfName(Handle table, const char16_t* name) {
  if (!name) return -1;
  const uint32_t n = tblEntryCount<E>(table);
  const E* e = tblEntries<E>(table);
  for (uint32_t i = 0; i < n; ++i)
    if (tblNamesEqual(e[i].name, name)) return static_cast<int32_t>(i);
  return -1;
}

// The entry with that id, or the first entry; null for an empty table.
template <class E>
const E* tblEntryOrFirst(Handle table, int32_t id) {
  const int32_t i = tblIndexOfId<E>(table, id);
  return tblEntryAt<E>(table, i >= 0 ? i : 0);
}

template <class E>
bool tblCopyEntryById(Handle table, E* out, int32_t id) {
  const E* e = tblEntryOrFirst<E>(table, id);
  if (!e || !out) return false;
  *out = *e;
  return true;
}

// The lowest id from first to 32766 that no entry has; 0 when all are used.
template <class E>
int32_t tblFreeIdFrom(Handle table, int32_t first) {
  const uint32_t n = tblEntryCount<E>(table);
  const E* e = tblEntries<E>(table);
  // One bit per id of the range keeps this linear in the table's length.
  static thread_local uint8_t used[(kMaxTableId + 8) / 8];
  std::memset(used, 0, sizeof used);
  for (uint32_t i = 0; i < n; ++i)
    if (e[i].id >= first && e[i].id <= kMaxTableId) used[e[i].id >> 3] |= uint8_t(1u << (e[i].id & 7));
  for (int32_t id = first; id <= kMaxTableId; ++id)
    if (!(used[id >> 3] & (1u << (id & 7)))) return id;
  return 0;
}

// count + 1, or the lowest free id when count + 1 is taken (a sparse table).
template <class E>
int32_t tblNextIdAfterCount(Handle table, uint32_t count, int32_t first) {
  const int32_t next = static_cast<int32_t>(count) + 1;
  if (tblIndexOfId<E>(table, next) < 0) return next;
  return tblFreeIdFrom<E>(table, first);
}

// The smallest id present that is greater than after; 0 when none.
template <class E>
int32_t tblNextExistingIdAfter(Handle table, int32_t after) {
  const uint32_t n = tblEntryCount<E>(table);
  const E* e = tblEntries<E>(table);
  int32_t best = 0;
  for (uint32_t i = 0; i < n; ++i)
    if (e[i].id > after && (best == 0 || e[i].id < best)) best = e[i].id;
  return best;
}

// Built-in names: where both tables have the same id at a built-in position
// and the names differ, the name of `from` is copied into `into`.
template <class E>
void tblTakeBuiltinNames(Handle from, Handle into, uint32_t positions) {
  for (uint32_t i = 0; i < positions; ++i) {
    const E* a = tblEntryAt<E>(from, i);
    E* b = tblEntryAt<E>(into, i);
    if (a && b && a->id == b->id && !tblNamesEqual(a->name, b->name))
      std::memcpy(b->name, a->name, sizeof b->name);
  }
}

// Names made unique: "-1" appended below 30 units, else one unit raised.
bool tblBumpNameChar(char16_t* character);
bool tblBumpName(char16_t* name, int32_t length);
bool tblIncrementName(char16_t* name, int32_t length);
bool tblMakeNameUnique(char16_t name[kTableNameLength]);

// The names and ids of a target table while many entries are merged into it:
// name lookups by hash and free ids from a bit per id, each kept up to date
// as entries are appended. It answers as tblIndexOfName and tblFreeIdFrom do.
template <class E>
class TableMergeIndex {
 public:
  explicit TableMergeIndex(Handle table) : used_((kMaxTableId + 8) / 8) {
    const uint32_t n = tblEntryCount<E>(table);
    const E* e = tblEntries<E>(table);
    for (uint32_t i = 0; i < n; ++i) added(e[i], static_cast<int32_t>(i));
  }
  int32_t indexOfName(const char16_t* name) const {
    const auto it = names_.find(key(name));
    return it == names_.end() ? -1 : it->second;
  }
  int32_t freeIdFrom(int32_t first) {
    if (first != hintFirst_) hintFirst_ = hint_ = first;
    while (hint_ <= kMaxTableId && isUsed(hint_)) ++hint_;
    return hint_ <= kMaxTableId ? hint_ : 0;
  }
  void added(const E& entry, int32_t index) {
    names_.emplace(std::u16string(key(entry.name)), index);
    if (entry.id >= 0 && entry.id <= kMaxTableId) used_[entry.id >> 3] |= uint8_t(1u << (entry.id & 7));
  }

 private:
  static std::u16string_view key(const char16_t* name) {
    size_t n = 0;
    while (n < static_cast<size_t>(kTableNameLength) && name[n]) ++n;
    return {name, n};
  }
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
  };
  bool isUsed(int32_t id) const { return used_[id >> 3] & (1u << (id & 7)); }

  std::unordered_map<std::u16string, int32_t, Hash, std::equal_to<>> names_;
  std::vector<uint8_t> used_;
  int32_t hintFirst_ = -1, hint_ = 0;
};

// The merge of one entry into a target table (the scheme every table
// follows). compare(a, b) gives -1 for other content, 0 for an identical
// entry with the same id and 1 for one that differs only in its id. append
// adds the entry (with its new id) to the target. The result is the id the
// entry has in the target, or -1 when there is nothing to do.
//
// A name that cannot be made unique any more still gets its entry, under a
// free id, so that the objects that use it keep their attributes.
// With an index (of *target), lookups go through it and appends update it.
template <class E, class Compare, class Append>
int32_t tblFindOrAddEntry(Handle* target, const E& entry, int32_t firstUserId, Compare compare, Append append,
                          TableMergeIndex<E>* index = nullptr) {
  if (entry.id < firstUserId || !target) return -1;
  E work = entry;
  for (int rounds = 0; rounds < 4 * kMaxTableId; ++rounds) {
    const int32_t i = index ? index->indexOfName(work.name) : tblIndexOfName<E>(*target, work.name);
    if (i >= 0) {
      const E* existing = tblEntryAt<E>(*target, i);
      const int c = compare(work, *existing);
      if (c == 1) return existing->id;
      if (c == 0) return -1;
      if (tblMakeNameUnique(work.name)) continue;
    }
    const int32_t id = index ? index->freeIdFrom(firstUserId) : tblFreeIdFrom<E>(*target, firstUserId);
    if (id == 0) return -1;
    work.id = id;
    if (!append(target, work)) return -1;
    if (index) index->added(work, static_cast<int32_t>(tblEntryCount<E>(*target)) - 1);
    return id;
  }
  return -1;
}

// The two-pass renumbering: every entry from index `first` of source is
// merged into the target; a changed id is first rewritten to its negative
// (replace(old, -new)), then every negative id is made positive, so that a
// new id is never mistaken for an old one not yet renumbered.
template <class E, class Merge, class Replace>
void tblRenumberEntries(Handle source, uint32_t first, Merge merge, Replace replace) {
  const uint32_t n = tblEntryCount<E>(source);
  for (uint32_t i = first; i < n; ++i) {
    E* e = tblEntryAt<E>(source, i);
    const int32_t id = merge(*e);
    if (id != -1 && id != e->id) {
      replace(e->id, -id);
      e->id = -id;
    }
  }
  for (uint32_t i = first; i < n; ++i) {
    E* e = tblEntryAt<E>(source, i);
    if (e->id < 0) {
      replace(e->id, -e->id);
      e->id = -e->id;
    }
  }
}

// The renumbering in one pass over the references: every entry from index
// `first` of source is merged into the target, the changed ids are gathered
// old → new, and replace(ids) rewrites each reference once.
template <class E, class Merge, class Replace>
void tblRenumberEntriesAtOnce(Handle source, uint32_t first, Merge merge, Replace replace) {
  const uint32_t n = tblEntryCount<E>(source);
  TableIdMap ids;
  for (uint32_t i = first; i < n; ++i) {
    E* e = tblEntryAt<E>(source, i);
    const int32_t id = merge(*e);
    if (id != -1 && id != e->id) {
      ids.add(e->id, id);
      e->id = id;
    }
  }
  if (!ids.empty()) replace(ids);
}
