// Index lists of used table entries.

#include "viewer/doc/table_prune.h"

Result tblNewIndexList(Handle* out, uint32_t capacity) {
  if (capacity == 0) capacity = 1;
  const Result r = memNewHandleClear(out, static_cast<uint32_t>(capacity * sizeof(uint16_t)));
  if (r == resOk) memHandleAs<uint16_t>(*out)[0] = kIndexListEnd;
  return r;
}

uint32_t tblIndexListLength(Handle list) {
  const uint16_t* slots = memHandleAs<uint16_t>(list);
  if (!slots) return 0;
  const uint32_t room = memGetHandleSize(list) / sizeof(uint16_t);
  uint32_t n = 0;
  while (n < room && slots[n] != kIndexListEnd) ++n;
  return n;
}

const uint16_t* tblIndexListData(Handle list) { return memHandleAs<uint16_t>(list); }
