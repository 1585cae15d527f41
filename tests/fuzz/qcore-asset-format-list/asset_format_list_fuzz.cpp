// Asset format lists in packs from plug-ins: a list is read, checked and
// updated by another, or answered with the formats beyond it, without
// crashing; what is refused leaves the list as it was.

#include <cstdlib>

#include "platform/orvik/orvik_package.h"
#include "platform/qcore/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CPack given;
  if (!given.unflatten(data, size)) return 0;
  CPreferences preferences;
  COrvikPackage* pack = COrvikPackage::create(given);
  COrvikPackage* list = COrvikPackage::create(given);
  if (!pack || !list) std::abort();
  IPack* available = nullptr;
  if (preferences.getAvailableAssetFormats(pack, &available)) available->Release();
  for (long add : {0L, 1L}) {
    const CPack before = list->contents();
    if (!preferences.updateAssetFormatList(list, add, pack) && !(list->contents() == before)) std::abort();
  }
  pack->Release();
  list->Release();
  return 0;
}
