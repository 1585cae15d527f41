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
  std::vector<HWND> children;  // in creation order; ids are firstChildId + index
};

}  // namespace wm
