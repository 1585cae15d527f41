// Pixmap packs (thumbnails of version-4 catalogs, toolbar pictures, packs
// from plug-ins): what makes a pixmap has the sides and pixels it claims.

#include <cstdlib>

#include "platform/orvik/pack.h"
#include "platform/orvik/pixmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CPack pack;
  if (!pack.unflatten(data, size)) return 0;
  IPixmap* pixmap = opmPixmapFromPack(pack);
  if (!pixmap) return 0;
  LONG depth = 0, width = 0, height = 0;
  const uint32_t* pixels = nullptr;
  if (FAILED(pixmap->GetInfo(&depth, &width, &height)) || width < 1 || height < 1 || width > kPixmapMaxSide ||
      height > kPixmapMaxSide || FAILED(pixmap->GetNativePixels(&pixels)))
    std::abort();
  volatile uint32_t last = pixels[size_t(width) * size_t(height) - 1];
  (void)last;
  pixmap->Release();
  return 0;
}
