#include "platform/orvik/entry_list.h"

#include <cstring>
#include <new>
#include <vector>

struct uplListRec {
  size_t entrySize;
  std::vector<uint8_t> bytes;
  long count = 0;
};

uplList uplNewList(size_t entrySize) {
  if (entrySize == 0) return nullptr;
  return new (std::nothrow) uplListRec{entrySize, {}, 0};
}

void uplDisposeList(uplList list) { delete list; }
long uplListSize(uplList list) { return list ? list->count : 0; }
size_t uplEntrySize(uplList list) { return list ? list->entrySize : 0; }

BYTE uplAppendToList(uplList list, const void* entry) {
  if (!list || !entry) return 0;
  try {
    size_t need = (static_cast<size_t>(list->count) + 1) * list->entrySize;
    if (need > list->bytes.size()) list->bytes.resize(list->bytes.size() + 128 * list->entrySize);
    std::memcpy(list->bytes.data() + static_cast<size_t>(list->count) * list->entrySize, entry, list->entrySize);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  ++list->count;
  return 1;
}

BYTE uplGetFromList(uplList list, long index, void* entry) {
  if (!list || !entry || index < 0 || index >= list->count) return 0;
  std::memcpy(entry, list->bytes.data() + static_cast<size_t>(index) * list->entrySize, list->entrySize);
  return 1;
}

BYTE uplSetInList(uplList list, long index, const void* entry) {
  if (!list || !entry || index < 0 || index >= list->count) return 0;
  std::memcpy(list->bytes.data() + static_cast<size_t>(index) * list->entrySize, entry, list->entrySize);
  return 1;
}

BYTE uplRemoveFromList(uplList list, long index) {
  if (!list || index < 0 || index >= list->count) return 0;
  uint8_t* at = list->bytes.data() + static_cast<size_t>(index) * list->entrySize;
  std::memmove(at, at + list->entrySize, static_cast<size_t>(list->count - index - 1) * list->entrySize);
  --list->count;
  return 1;
}

void uplClearList(uplList list) {
  if (list) list->count = 0;
}
