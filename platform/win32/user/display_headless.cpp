// The headless display: windows live only in their backing surfaces.
#include "platform/win32/user/display.h"

namespace wm {
namespace {

class HeadlessDisplay final : public Display {
 public:
  const char* name() const override { return "headless"; }
  SIZE screenSize() const override { return SIZE{1280, 1024}; }
  void shown(const WindowPtr&) override {}
  void hidden(const WindowPtr&) override {}
  void moved(const WindowPtr&) override {}
  void retitled(const WindowPtr&) override {}
  void destroyed(Window&) override {}
  void present(const WindowPtr&, const RECT&) override {}
};

}  // namespace

std::unique_ptr<Display> makeHeadlessDisplay() { return std::make_unique<HeadlessDisplay>(); }

}  // namespace wm
