#pragma once
// Driving modal loops from a test: a script of steps run one by one from a
// thread timer, each when the thread's queue has drained, plus input helpers.

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/controls/controls.h"
#include "platform/win32/fonts/fonts.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/user.h"

namespace ctltest {

class Script {
 public:
  explicit Script(std::vector<std::function<void()>> steps);
  ~Script();
  bool finished() const { return next_ >= steps_.size(); }

 private:
  static void tick(HWND, UINT, UINT_PTR, DWORD);
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
  UINT_PTR timer_ = 0;
};

void pressKey(int vk, char16_t ch = 0);
void typeText(const std::string& text);
void clickAt(POINT screen, UsrMouseButton button = UsrMouseButton::Left);
POINT centerOf(const RECT& r);
// Handles what is queued for this thread (posted WM_COMMANDs and the like).
void pump();
// A shown top-level window of a plain class whose messages are logged.
HWND makeFrame(const char* title, int x = 40, int y = 40, int w = 400, int h = 300);
std::vector<MSG>& frameLog();

}  // namespace ctltest
