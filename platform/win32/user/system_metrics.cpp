// System metrics, colours and parameters: the classic Windows values, with the
// screen of the display backend.
#include <atomic>
#include <memory>

#include "platform/win32/errors.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/gdi/gdi_internal.h"
#include "platform/win32/user/display.h"
#include "platform/win32/user/system_metrics.h"
#include "platform/win32/user/wm_state.h"

namespace {

constexpr int kColourCount = 31;
constexpr COLORREF kColours[kColourCount] = {
    RGB(200, 200, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(49, 106, 197),
    RGB(236, 233, 216)};

SIZE screen() { return wm::display().screenSize(); }

// Lines a wheel notch scrolls (the user's setting; three at first).
std::atomic<UINT> g_wheelLines{3};

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXFULLSCREEN: return screen().cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return screen().cy;
    case SM_CYFULLSCREEN: return screen().cy - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 19;
    case SM_CYSMCAPTION: return 15;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXMAXTRACK: return screen().cx + 12;
    case SM_CYMAXTRACK: return screen().cy + 12;
    case SM_CXMAXIMIZED: return screen().cx + 8;
    case SM_CYMAXIMIZED: return screen().cy + 8;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 31;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_SWAPBUTTON: return 0;
    case SM_CMONITORS: return 1;
    default: return 0;
  }
}

BOOL SystemParametersInfoA(UINT action, UINT uiParam, PVOID param, UINT) {
  switch (action) {
    case SPI_GETWORKAREA: {
      if (!param) break;
      *static_cast<RECT*>(param) = wm::display().workArea();
      return TRUE;
    }
    case SPI_GETBORDER:
      if (!param) break;
      *static_cast<int*>(param) = 1;
      return TRUE;
    case SPI_GETWHEELSCROLLLINES:
      if (!param) break;
      *static_cast<UINT*>(param) = g_wheelLines.load();
      return TRUE;
    case SPI_SETWHEELSCROLLLINES: g_wheelLines = uiParam; return TRUE;
    case SPI_GETDRAGFULLWINDOWS:
    case SPI_GETBEEP:
      if (!param) break;
      *static_cast<BOOL*>(param) = TRUE;
      return TRUE;
    case SPI_GETKEYBOARDDELAY:
      if (!param) break;
      *static_cast<int*>(param) = 1;
      return TRUE;
    case SPI_GETKEYBOARDSPEED:
      if (!param) break;
      *static_cast<DWORD*>(param) = 31;
      return TRUE;
    default: break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

DWORD GetSysColor(int index) { return index >= 0 && index < kColourCount ? kColours[index] : 0; }

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kColourCount) return nullptr;
  static HBRUSH brushes[kColourCount] = {};
  std::lock_guard g(wm::lock());
  if (!brushes[index]) {
    // A stock brush: DeleteObject leaves it alone.
    auto b = std::make_shared<GdiBrush>();
    b->style = BS_SOLID;
    b->color = kColours[index];
    b->stock = true;
    brushes[index] = static_cast<HBRUSH>(gdiRegister(b));
  }
  return brushes[index];
}
