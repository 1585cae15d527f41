// Stored asset references (record fields, streams from stores): decoding
// rejects damage, and what decodes encodes back to the same bytes.

#include <cstdlib>

#include "platform/qcore/asset_refs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qcore::Bytes bytes(data, data + size);
  qcore::AssetRef ref;
  if (!qcore::assetRefDecode(bytes, &ref)) return 0;
  if (qcore::assetRefEncode(ref) != bytes) std::abort();
  return 0;
}
