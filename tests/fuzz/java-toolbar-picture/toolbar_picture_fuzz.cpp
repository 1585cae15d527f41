// Toolbar pictures from the packs plug-ins hand over: a pack is refused with a
// reason, or gives a picture of the sides it claims whose pixels read back as
// the same pack.

#include <cstdlib>
#include <string>

#include "application/java/toolbar.h"
#include "platform/orvik/pack.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/widgets/wdg_pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CPack pack;
  if (!pack.unflatten(data, size)) return 0;
  std::string why;
  CUI_Picture* picture = toolbarPictureFromPack(pack, CP_RGB_WHITE, &why);
  if (!picture) {
    if (why.empty()) std::abort();
    return 0;
  }
  const CP_Size side = picture->GetSize();
  if (side.width < 1 || side.height < 1 || side.width > kPixmapMaxSide || side.height > kPixmapMaxSide ||
      picture->Pixels().size() != size_t(side.width) * size_t(side.height))
    std::abort();
  CPack back;
  if (!opmPixmapPackOfPixels(picture->Pixels().data(), side.width, side.height, &back)) std::abort();
  CUI_Picture* again = toolbarPictureFromPack(back, CP_RGB_WHITE, &why);
  if (!again || again->Pixels() != picture->Pixels()) std::abort();
  again->RemoveReference();
  picture->RemoveReference();
  return 0;
}
