// Packs as Java hands them over: the bytes of a JPack or a Pack (loaded into a
// COrvikPackage) and the text form. Input is refused or read; what is read
// writes its text form, which reads back to the same pack, and swapping the
// byte order twice leaves it as it was.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/orvik/orvik_package.h"
#include "platform/orvik/pack_xml.h"

namespace {

void swapAll(CPack& p) {
  for (PackItem& item : p.editItems()) {
    if (item.pack)
      swapAll(*item.pack);
    else
      packTurnData(item.type, item.data.data(), item.data.size());
  }
}

void check(const CPack& pack) {
  CPack back;
  if (!packFromXML(packToXML(pack), back) || !(back == pack)) std::abort();
  CPack turned = pack;
  swapAll(turned);
  swapAll(turned);
  if (!(turned == pack)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  COrvikPackage* pack = COrvikPackage::create();
  if (SUCCEEDED(pack->load(data, static_cast<ULONG>(size)))) check(pack->contents());
  pack->Release();
  CPack fromText;
  if (packFromXML(std::string_view(reinterpret_cast<const char*>(data), size), fromText)) check(fromText);
  return 0;
}
