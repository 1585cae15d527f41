// The drag block readers over any bytes: the first four bytes become this
// process's token when the input asks for it (byte 0 odd), so inputs reach
// the count and entry checks as well as the token check.

#include <cstdint>
#include <cstring>
#include <vector>

#include "application/base/drag_blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> block(data, data + size);
  if (block.size() >= 4 && (block[0] & 1)) {
    const uint32_t token = dragBlockToken();
    for (int i = 0; i < 4; ++i) block[i] = static_cast<uint8_t>(token >> (8 * i));
  }
  DragBlockHead head;
  std::vector<RecordDragEntry> records;
  if (readRecordDragBlock(block.data(), block.size(), &head, &records) &&
      16 + 12 * static_cast<size_t>(head.count) > block.size())
    __builtin_trap();
  std::vector<CategoryDragEntry> categories;
  readCategoryDragBlock(block.data(), block.size(), &head, &categories);
  return 0;
}
