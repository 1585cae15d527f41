#pragma once
// The record an MDI client window keeps.

#include <vector>

#include "platform/win32/types.h"

namespace wm {

struct MdiClientState {
  HWND frame = nullptr;
  HWND active = nullptr;
  UINT firstChildId = 0;
  HANDLE windowMenu = nullptr;
  bool maximized = false;
  DWORD scrollStyles = 0;  // WS_HSCROLL / WS_VSCROLL asked for: shown only while children reach beyond
  bool updatingScroll = false;
  std::vector<HWND> children;  // in creation order; ids are firstChildId + index
};

}  // namespace wm
