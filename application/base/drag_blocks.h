#pragma once
// The private drag blocks "Rec6" (records) and "Cat6" (categories). Both
// start with a head of four little-endian 32-bit words: the token of the
// process that made the block, the serial number of the source catalog
// window (its collection), the ID of the source category model, and the
// entry count; 12-byte entries follow. The token is random per process, so
// a block another process offers is refused, and the two IDs are looked up
// again (a window that has gone is not found) instead of being followed.

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t kDragHeadSize = 16;
inline constexpr size_t kDragEntrySize = 12;

struct DragBlockHead {
  uint32_t token = 0;
  uint32_t windowSerial = 0;
  uint32_t modelId = 0;
  uint32_t count = 0;
};

// One dragged record: its ID, its catalog's ID and its row in the source list.
struct RecordDragEntry {
  int32_t recordId = 0;
  int32_t catalogId = 0;
  int32_t row = 0;
  bool operator==(const RecordDragEntry&) const = default;
};

// One dragged category: its ID and its catalog's ID (the third word is 0).
struct CategoryDragEntry {
  int32_t categoryId = 0;
  int32_t catalogId = 0;
  bool operator==(const CategoryDragEntry&) const = default;
};

// This process's token (never 0).
uint32_t dragBlockToken();

// A "Rec6" block: made zero-filled with 29 bytes, 40 more for each entry.
std::vector<uint8_t> makeRecordDragBlock(uint32_t windowSerial, uint32_t modelId,
                                         const std::vector<RecordDragEntry>& entries);
std::vector<uint8_t> makeCategoryDragBlock(uint32_t windowSerial, uint32_t modelId,
                                           const std::vector<CategoryDragEntry>& entries);

// Reads a block of this process: false for another token, a block shorter
// than its head or than its count of entries.
bool readRecordDragBlock(const void* data, size_t size, DragBlockHead* head, std::vector<RecordDragEntry>* entries);
bool readCategoryDragBlock(const void* data, size_t size, DragBlockHead* head,
                           std::vector<CategoryDragEntry>* entries);
