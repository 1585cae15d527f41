// The program's system colour numbers and the Windows colours behind them.
#include "viewer/base/sysutil.h"

namespace {

// Windows colour indices (public values of COLOR_*), by program colour number.
constexpr int kWindowsColour[kSystemColourCount] = {
    1,   // 0 COLOR_BACKGROUND
    15,  // 1 COLOR_BTNFACE
    20,  // 2 COLOR_BTNHIGHLIGHT
    16,  // 3 COLOR_BTNSHADOW
    21,  // 4 COLOR_3DDKSHADOW
    3,   // 5 COLOR_INACTIVECAPTION
    2,   // 6 COLOR_ACTIVECAPTION
    9,   // 7 COLOR_CAPTIONTEXT
    17,  // 8 COLOR_GRAYTEXT
    13,  // 9 COLOR_HIGHLIGHT
    14,  // 10 COLOR_HIGHLIGHTTEXT
    4,   // 11 COLOR_MENU
    7,   // 12 COLOR_MENUTEXT
    5,   // 13 COLOR_WINDOW
    6,   // 14 COLOR_WINDOWFRAME
    8,   // 15 COLOR_WINDOWTEXT
    11,  // 16 COLOR_INACTIVEBORDER
    10,  // 17 COLOR_ACTIVEBORDER
    15,  // 18 COLOR_BTNFACE
    20,  // 19 COLOR_BTNHIGHLIGHT
    23,  // 20 COLOR_INFOTEXT
    24,  // 21 COLOR_INFOBK
    15,  // 22 COLOR_BTNFACE
};

}  // namespace

int sysSystemColourWindowsIndex(int index) {
  return index >= 0 && index < kSystemColourCount ? kWindowsColour[index] : -1;
}

