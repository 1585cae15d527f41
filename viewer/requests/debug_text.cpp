#include "viewer/requests/debug_text.h"

#include "platform/win32/kernel/kernel.h"
#include "platform/win32/nls/nls.h"

void vwDebugOutput(const char16_t* text) {
  if (!text) return;
  char ansi[1024];
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr);
  if (n <= 0) {  // too long: keep what fits
    n = WideCharToMultiByte(CP_ACP, 0, text, 1023, ansi, sizeof ansi - 1, nullptr, nullptr);
    ansi[n > 0 ? n : 0] = 0;
  }
  OutputDebugStringA(ansi);
}
