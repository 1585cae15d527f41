// Flat packs from outside: a block is either refused or read; a block that is
// read writes back to the same pack in every byte order.
#include <cstdint>
#include <cstdlib>

#include "platform/orvik/pack.h"
#include "platform/orvik/upk.h"

namespace {

long countItem(DWORD, DWORD, size_t, const void*, void* context) {
  ++*static_cast<size_t*>(context);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CPack pack;
  if (!pack.unflatten(data, size)) return 0;
  for (auto order : {kPackOrderHost, kPackOrderExchange, kPackOrderLittle}) {
    std::vector<uint8_t> flat = pack.flatten(order);
    CPack back;
    if (!back.unflatten(flat.data(), flat.size()) || !(back == pack)) std::abort();
  }
  Handle h = ummNewHdlFromPtr(data, size);
  if (!h || !upkSwap(h, 1)) std::abort();
  size_t seen = 0;
  if (pack.isList()) upkListEnumerate(h, countItem, &seen);
  else upkRecEnumerate(h, countItem, &seen);
  if (seen != pack.count()) std::abort();
  ommDisposeHdl(h);
  return 0;
}
