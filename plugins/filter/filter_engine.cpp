#include "plugins/filter/filter_engine.h"

#include "viewer/base/geometry/mapping.h"
#include "viewer/base/globals.h"
#include "viewer/base/lineends.h"
#include "viewer/base/memory.h"
#include "viewer/base/sysutil.h"

namespace {
constexpr int16_t kLineEndCrLfMode = 2;
}

void filterStartEngine() {
  geoSetResolution(static_cast<int16_t>(sysGetScreenDpi()));
  strSetLineEndMode(kLineEndCrLfMode, '.');
  appClearGlobals();
}

void filterStopEngine() { memFreeAllPools(); }

// The About box needs the dialog layer, which the module does not carry yet;
// until then it shows nothing and the caller carries on.
void filterShowAbout(HWND) {}
