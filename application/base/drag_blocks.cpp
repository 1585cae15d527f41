/*
 * Packs dragged records or categories into flat byte blocks and reads them back within the same
 * process. The makers take a zeroed block with its head filled in from makeBlock and write the
 * entries behind the head; the readers go through readHead, which checks size, token and count
 * before an entry is read. Words are written and read byte by byte, so neither the machine's byte
 * order nor the alignment of the data matters. The block does not say whether it holds records or
 * categories: the caller must choose the matching reader.
 */
#include "application/base/drag_blocks.h"

#include <sys/random.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

uint32_t makeToken() {
  uint32_t token = 0;
  if (getrandom(&token, sizeof token, 0) != static_cast<ssize_t>(sizeof token))
    token = static_cast<uint32_t>(getpid()) * 2654435761u ^ static_cast<uint32_t>(time(nullptr));
  // 0 is replaced by 1 to keep the promise that a token is never 0.
  return token ? token : 1;
}

void put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::vector<uint8_t> makeBlock(uint32_t serial, uint32_t model, size_t count) {
  // More than the 16 + 12 * count bytes in use: two entries make 109 bytes, of which 40 are
  // filled. The rest stays zero, so readers must take the number of entries from the head, not
  // from the size.
  std::vector<uint8_t> block(29 + 40 * count, 0);
  put32(block.data(), dragBlockToken());
  put32(block.data() + 4, serial);
  put32(block.data() + 8, model);
  put32(block.data() + 12, static_cast<uint32_t>(count));
  return block;
}

// The head and the first entry of a block that passes the checks, else null.
const uint8_t* readHead(const void* data, size_t size, DragBlockHead* head) {
  if (!data || size < kDragHeadSize) return nullptr;
  const auto* p = static_cast<const uint8_t*>(data);
  DragBlockHead h{get32(p), get32(p + 4), get32(p + 8), get32(p + 12)};
  if (h.token != dragBlockToken()) return nullptr;
  // Dividing the room left avoids a product that could overflow: 109 bytes leave 93, which is room
  // for 7 entries. The subtraction cannot wrap, as shorter blocks were refused above.
  if (h.count > (size - kDragHeadSize) / kDragEntrySize) return nullptr;
  if (head) *head = h;
  return p + kDragHeadSize;
}

}  // namespace

uint32_t dragBlockToken() {
  static const uint32_t token = makeToken();
  return token;
}

std::vector<uint8_t> makeRecordDragBlock(uint32_t windowSerial, uint32_t modelId,
                                         const std::vector<RecordDragEntry>& entries) {
  std::vector<uint8_t> block = makeBlock(windowSerial, modelId, entries.size());
  uint8_t* p = block.data() + kDragHeadSize;
  for (const RecordDragEntry& e : entries) {
    put32(p, static_cast<uint32_t>(e.recordId));
    put32(p + 4, static_cast<uint32_t>(e.catalogId));
    put32(p + 8, static_cast<uint32_t>(e.row));
    p += kDragEntrySize;
  }
  return block;
}

std::vector<uint8_t> makeCategoryDragBlock(uint32_t windowSerial, uint32_t modelId,
                                           const std::vector<CategoryDragEntry>& entries) {
  std::vector<uint8_t> block = makeBlock(windowSerial, modelId, entries.size());
  uint8_t* p = block.data() + kDragHeadSize;
  for (const CategoryDragEntry& e : entries) {
    put32(p, static_cast<uint32_t>(e.categoryId));
    put32(p + 4, static_cast<uint32_t>(e.catalogId));
    // Only eight bytes were written; the full step leaves the third word zero.
    p += kDragEntrySize;
  }
  return block;
}

bool readRecordDragBlock(const void* data, size_t size, DragBlockHead* head, std::vector<RecordDragEntry>* entries) {
  DragBlockHead h;
  const uint8_t* p = readHead(data, size, &h);
  // A refused block leaves both outputs untouched.
  if (!p) return false;
  if (head) *head = h;
  if (entries) {
    entries->clear();
    entries->reserve(h.count);
    for (uint32_t i = 0; i < h.count; ++i, p += kDragEntrySize)
      entries->push_back({static_cast<int32_t>(get32(p)), static_cast<int32_t>(get32(p + 4)),
                          static_cast<int32_t>(get32(p + 8))});
  }
  return true;
}

bool readCategoryDragBlock(const void* data, size_t size, DragBlockHead* head,
                           std::vector<CategoryDragEntry>* entries) {
  DragBlockHead h;
  const uint8_t* p = readHead(data, size, &h);
  if (!p) return false;
  if (head) *head = h;
  if (entries) {
    entries->clear();
    entries->reserve(h.count);
    for (uint32_t i = 0; i < h.count; ++i, p += kDragEntrySize)
      entries->push_back({static_cast<int32_t>(get32(p)), static_cast<int32_t>(get32(p + 4))});
  }
  return true;
}
