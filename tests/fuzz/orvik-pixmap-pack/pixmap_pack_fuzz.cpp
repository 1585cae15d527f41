// Pixmap packs (thumbnails of version-4 catalogs, toolbar pictures, packs
// from plug-ins): what makes a pixmap has the sides and pixels it claims, a
// JPEG pack's those of its header.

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
  // A JPEG pack's pixmap has the sides its frame header gives.
  int32_t compression = -1;
  const PackItem* jpeg = pack.find(fourCC("TDat"));
  JpegHeader header;
  if (pack.getInt32(fourCC("TCom"), compression) && compression == 2 &&
      (!jpeg || !opmReadJPEGHeader(jpeg->data.data(), jpeg->data.size(), &header) || header.width != width ||
       header.height != height || header.colours == JpegColours::Ink))
    std::abort();
  pixmap->Release();
  return 0;
}
