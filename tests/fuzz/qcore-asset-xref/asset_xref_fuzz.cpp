// Cross-reference values (a record's relations): reading rejects damage,
// every asset and reference of what reads can be fetched, and a value in
// the current layout writes back to the same bytes.

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/qcore/asset_xref.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CAssetXRefField value;
  if (!value.setData(data, size).isOk()) return 0;
  for (long a = 0; a < value.countXRefAssets(); ++a) {
    std::string name;
    if (!value.getXRefIndAssetName(a, &name)) std::abort();
    for (long i = 0; i < value.countXRefIndAssetRefs(a); ++i) {
      size_t need = 0;
      int32_t record = 0;
      if (!value.getXRefIndAssetIndRef(a, i, nullptr, &need, &record)) std::abort();
      std::vector<uint8_t> block(need);
      if (!value.getXRefIndAssetIndRef(a, i, block.data(), &need, &record)) std::abort();
    }
  }
  if (data[4] == 2 && value.toData() != std::vector<uint8_t>(data, data + size)) std::abort();
  return 0;
}
