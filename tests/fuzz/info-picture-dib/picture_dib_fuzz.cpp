// The picture row's reader of pasted and dropped DIBs over any bytes, then
// what the row does with a picture it took: a quarter turn and the DIB it
// copies out, which must read back at the turned size.

#include <cstdint>
#include <string>
#include <vector>

#include "application/info/info_picture.h"
#include "platform/orvik/interface_ptr.h"

namespace {
constexpr long kRoundTripPixels = 4L << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  CInterfacePtr<IPixmap> picture;
  picture.attach(infoPixmapFromDIB(data, size, &error));
  if (!picture) {
    if (error.empty()) __builtin_trap();  // every refusal says why
    return 0;
  }
  LONG depth = 0, width = 0, height = 0;
  if (FAILED(picture->GetInfo(&depth, &width, &height)) || width < 1 || height < 1 || width > kPixmapMaxSide ||
      height > kPixmapMaxSide)
    __builtin_trap();
  // A few bytes of run-length data can stand for hundreds of megabytes of
  // picture, which the round trip below would hold four times over: large
  // pictures end with their reading.
  if (static_cast<long>(width) * height > kRoundTripPixels) return 0;
  CInterfacePtr<IPixmap> turned;
  turned.attach(infoPixmapRotated(picture.get(), 1));
  const std::vector<uint8_t> copy = infoPixmapToDIB(turned.get());
  CInterfacePtr<IPixmap> again;
  again.attach(infoPixmapFromDIB(copy.data(), copy.size(), &error));
  LONG w = 0, h = 0;
  if (!again || FAILED(again->GetInfo(&depth, &w, &h)) || w != height || h != width) __builtin_trap();
  return 0;
}
