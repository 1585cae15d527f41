// Saved collection files come from anywhere: reading one must never crash,
// whatever the bytes, and what it reads must write back to the same pack.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/qcore/collection_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  CPack file;
  CCollectionSpec settings;
  if (CCollectionFile::Parse(bytes, &file, &settings).isOk()) {
    CCollectionSpec again;
    if (!again.convertFromPack(settings.convertToPack()) || !(again == settings)) __builtin_trap();
  }
  return 0;
}
