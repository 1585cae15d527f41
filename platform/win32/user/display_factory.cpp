// Chooses the display backend once per process.
#include <cstdlib>
#include <mutex>

#include "platform/win32/user/display.h"

namespace wm {

Display& display() {
  static Display* chosen = [] {
    const char* headless = std::getenv("QUORVEL_HEADLESS");
    const char* x = std::getenv("DISPLAY");
    if (x && *x && !(headless && *headless && *headless != '0'))
      if (auto d = makeX11Display()) return d.release();
    return makeHeadlessDisplay().release();
  }();
  return *chosen;
}

}  // namespace wm
