// Stored slide-show settings as the preferences store hands them back: the
// compression and transition packs and the settings record read any bytes
// without reading outside them, and what they accept is in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "application/slideshow/slideshow_prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SlideShowCompression c;
  if (readCompressionPack(data, size, &c) && (c.quality < 1 || c.quality > 100 || c.keyFrameInterval < 1)) std::abort();
  SlideShowEffectKind e = kEffectCrossFade;
  if (readEffectPack(data, size, &e) && e >= kEffectCount) std::abort();
  CSlideShowPrefs prefs;
  if (prefs.load()) {
    Handle h = ummNewHdlFromPtr(data, size);
    prefs.setCompressionSettings(h);
    prefs.setEffectSettings(h);
    prefs.setSoundFilePath(h);
    ommDisposeHdl(h);
    prefs.customCompression();
    prefs.customEffect();
    prefs.soundFilePath();
  }
  return 0;
}
