#pragma once
// What the dialog manager keeps about each dialog window.

#include <memory>

#include "platform/win32/controls/dialog_api.h"

namespace ctl {

struct DialogState {
  bool modal = false;
  bool ended = false;
  // The owner a modal dialog disabled while it runs; enabled again as the
  // dialog ends, before it hides, so the owner takes the activation back.
  HWND disabledOwner = nullptr;
  INT_PTR result = 0;
  int defId = 0;           // 0: none (Return gives IDOK)
  HFONT font = nullptr;
  bool ownsFont = false;
  SIZE baseUnits{6, 13};   // average character width and height of the font
  HWND lastFocus = nullptr;
};

// The state of a dialog window, or nullptr for any other window.
std::shared_ptr<DialogState> dialogState(HWND hwnd);
std::shared_ptr<DialogState> makeDialogState(HWND hwnd);
void dropDialogState(HWND hwnd);

// The window procedure of the "#32770" class.
LRESULT dialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void registerDialogClass();

// Gives a dialog control the focus as the keyboard does (selecting an edit's text).
void setDialogFocus(HWND dialog, HWND control);
// The child of `dialog` that holds `hwnd` (itself, or an ancestor below the dialog).
HWND dialogChildOf(HWND dialog, HWND hwnd);

}  // namespace ctl
