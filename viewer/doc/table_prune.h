#pragma once
// Index lists of the entries an object tree uses, and tables cut down to
// their built-in entries and such a list. An index list is a handle of u16
// entry indices ended by 0xFFFF.

#include <cstdint>

#include "viewer/doc/table_ops.h"

Result tblNewIndexList(Handle* out, uint32_t capacity);
uint32_t tblIndexListLength(Handle list);
const uint16_t* tblIndexListData(Handle list);

// The indices of the entries whose id is above lastBuiltin and that keep(id)
// accepts, in increasing id order; null for an empty table or no memory.
template <class E, class Keep>
Handle tblListUsedEntries(Handle table, int32_t lastBuiltin, Keep keep) {
  const uint32_t n = tblEntryCount<E>(table);
  if (n == 0) return nullptr;
  Handle list = nullptr;
  if (tblNewIndexList(&list, n + 1) != resOk) return nullptr;
  auto* slots = memHandleAs<uint16_t>(list);
  uint32_t used = 0;
  for (int32_t id = tblNextExistingIdAfter<E>(table, lastBuiltin); id != 0;
       id = tblNextExistingIdAfter<E>(table, id)) {
    if (keep(id) && used < n) slots[used++] = static_cast<uint16_t>(tblIndexOfId<E>(table, id));
  }
  slots[used] = kIndexListEnd;
  return list;
}

// A new table: the first `builtin` entries, then the listed entries whose id
// is above lastBuiltin. copy(from, to) copies one entry (deep where needed).
template <class E, class Copy>
Handle tblCompactEntries(Handle table, Handle indices, uint32_t builtin, int32_t lastBuiltin, Copy copy) {
  const uint32_t n = tblEntryCount<E>(table);
  const uint32_t keep = n < builtin ? n : builtin;
  const uint16_t* list = tblIndexListData(indices);
  const uint32_t listed = indices ? tblIndexListLength(indices) : n - keep;
  Handle out = nullptr;
  if (tblNewTable<E>(&out, 0) != resOk) return nullptr;
  if (!tblResize<E>(out, keep + listed)) {
    memDisposeHandle(out);
    return nullptr;
  }
  uint32_t at = 0;
  for (uint32_t i = 0; i < keep; ++i) copy(tblEntries<E>(table)[i], tblEntries<E>(out)[at++]);
  for (uint32_t k = 0; k < listed; ++k) {
    const uint32_t i = list ? list[k] : keep + k;
    const E* e = tblEntryAt<E>(table, i);
    if (e && (!list || e->id > lastBuiltin)) copy(*e, tblEntries<E>(out)[at++]);
  }
  tblResize<E>(out, at);
  return out;
}
