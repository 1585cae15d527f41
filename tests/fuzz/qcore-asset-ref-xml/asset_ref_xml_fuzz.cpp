// Asset references in their XML text, as plug-ins hand them in: a text is a
// reference or refused, and what reads writes back to a text that reads to
// the same reference.

#include <cstdlib>
#include <string>

#include "platform/qcore/asset_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  qcore::AssetRef ref, again;
  if (!qcore::assetRefFromXML(text, &ref)) return 0;
  if (ref.empty()) std::abort();
  if (!qcore::assetRefFromXML(qcore::assetRefToXML(ref), &again) || !(again == ref)) std::abort();
  return 0;
}
