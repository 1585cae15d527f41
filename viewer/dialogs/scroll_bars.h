#pragma once
// Scroll bars and the size box of document windows, and scrolling the view
// by scroll-bar messages.

#include "platform/win32/types.h"
#include "viewer/base/geometry/coords.h"
#include "viewer/base/result.h"

// Child controls of a program window.
constexpr int kHorizontalBar = 1;
constexpr int kVerticalBar = 2;
constexpr int kSizeBox = 3;

// Where the scroll bars of a window are kept; the program installs its
// window records, until then a table of this library keeps them.
struct ScrollWindowServices {
  void (*setWindowControl)(HWND window, HWND bar, int index) = nullptr;
  HWND (*getWindowControl)(HWND window, int index) = nullptr;
  void (*setScrollRect)(HWND window, const DeviceRect* rect) = nullptr;
  void (*getScrollRect)(HWND window, DeviceRect* rect) = nullptr;
  float (*scaleX)(HWND window) = nullptr;
  float (*scaleY)(HWND window) = nullptr;
};
void dlgInstallScrollServices(const ScrollWindowServices& services);
void dlgSetWindowScales(HWND window, float scaleX, float scaleY);  // the built-in table's scales
HWND dlgGetWindowBar(HWND window, int index);
void dlgGetWindowScrollRect(HWND window, DeviceRect* out);

// rect may be null (along the client edge).
Result dlgCreateScrollBar(HWND* outBar, HWND window, int kind, const DeviceRect* rect);
void dlgDestroyScrollBar(HWND bar);
void dlgMoveScrollBar(HWND bar, int32_t x, int32_t y);
void dlgSizeScrollBar(HWND bar, int32_t width, int32_t height);
void dlgGetScrollRange(HWND bar, int32_t* outMin, int32_t* outMax);
void dlgSetScrollPos(HWND bar, int32_t pos);
int32_t dlgGetScrollPos(HWND bar);
void sysGetScrollBarSize(int32_t* outHeight, int32_t* outWidth);
void dlgPlaceScrollBars(HWND window);
void dlgLayoutScrollBars(HWND window);
// WM_HSCROLL and WM_VSCROLL; true when handled or ignored, false for an unknown request.
bool dlgHandleScroll(UINT message, HWND window, WPARAM request, HWND bar);
