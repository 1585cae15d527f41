// Keyboard navigation in dialogs: IsDialogMessage, tab order and groups,
// the default button, Escape and mnemonics.
#include <vector>

#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/control_styles.h"
#include "platform/win32/controls/dialog_state.h"
#include "platform/win32/user/user.h"

namespace ctl {
namespace {

// Decides what a key message means inside a dialog before its control sees it. IsDialogMessageW
// asks the target with WM_GETDLGCODE which keys it wants, then moves the focus, presses a button,
// follows a mnemonic or dispatches the message itself. The searches walk the direct children in
// window order, so that order is the tab order. The default button id is not kept here but asked
// of the dialog with DM_GETDEFID.
DWORD styleOf(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); }

// A copy of the list, so the searches keep stable indexes while the messages they send may change
// the windows.
std::vector<HWND> childrenOf(HWND dialog) {
  std::vector<HWND> out;
  for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
  return out;
}

bool usable(HWND h) { return IsWindowVisible(h) && IsWindowEnabled(h); }

char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// The mnemonic of a control's text ("&x"), upper-cased, or 0.
char16_t mnemonicOf(HWND h) {
  char16_t text[256];
  const int n = GetWindowTextW(h, text, 256);
  for (int i = 0; i + 1 < n; ++i) {
    if (text[i] != u'&') continue;
    // A doubled ampersand is a literal one and is skipped as a pair: "A && B&c" gives C. An
    // ampersand at the very end is no mnemonic.
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return upper(text[i + 1]);
  }
  return 0;
}

void pressButton(HWND dialog, int id) {
  HWND b = GetDlgItem(dialog, id);
  // A disabled button only beeps. A missing one still sends its command, so Escape reaches dialogs
  // that have no Cancel button.
  if (b && !IsWindowEnabled(b)) {
    MessageBeep(0);
    return;
  }
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(b));
}

// Alt+letter or a letter the focus does not take: the control with that mnemonic.
bool mnemonic(HWND dialog, char16_t ch) {
  const char16_t want = upper(ch);
  auto kids = childrenOf(dialog);
  for (size_t i = 0; i < kids.size(); ++i) {
    HWND h = kids[i];
    if (!IsWindowVisible(h) || mnemonicOf(h) != want) continue;
    const LRESULT code = SendMessageW(h, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_STATIC) {
      // A label gives its mnemonic to the next control that takes the focus.
      for (size_t k = i + 1; k < kids.size(); ++k) {
        if ((styleOf(kids[k]) & WS_TABSTOP) && usable(kids[k])) {
          setDialogFocus(dialog, kids[k]);
          return true;
        }
      }
      // A label with no usable tab stop after it is passed over, and a later control with the same
      // letter can still match.
      continue;
    }
    if (!IsWindowEnabled(h)) continue;
    if (code & DLGC_BUTTON) {
      SetFocus(h);
      SendMessageW(h, BM_CLICK, 0, 0);
    } else {
      setDialogFocus(dialog, h);
    }
    return true;
  }
  return false;
}

}  // namespace
}  // namespace ctl

using namespace ctl;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto kids = childrenOf(dialog);
  if (kids.empty()) return nullptr;
  const int n = static_cast<int>(kids.size());
  int start = -1;
  control = dialogChildOf(dialog, control);
  for (int i = 0; i < n; ++i)
    if (kids[static_cast<size_t>(i)] == control) start = i;
  // An unknown control starts at the far end, so the first step lands on the first child going
  // forward, or on the last going back.
  if (start < 0) start = previous ? 0 : n - 1;
  for (int k = 1; k <= n; ++k) {
    // The added n keeps the index positive: with 3 children, going back from 0 gives -1, then 2.
    // The last step returns to the start, so a lone tab stop finds itself.
    const int i = ((previous ? start - k : start + k) % n + n) % n;
    HWND h = kids[static_cast<size_t>(i)];
    if ((styleOf(h) & WS_TABSTOP) && usable(h)) return h;
  }
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto kids = childrenOf(dialog);
  control = dialogChildOf(dialog, control);
  int at = -1;
  for (size_t i = 0; i < kids.size(); ++i)
    if (kids[i] == control) at = static_cast<int>(i);
  if (at < 0) return kids.empty() ? nullptr : kids.front();
  // WS_GROUP marks the first member of a group, which runs up to the next such mark: with marks on
  // children 1 and 4, child 2 belongs to 1 through 3.
  int first = at;
  while (first > 0 && !(styleOf(kids[static_cast<size_t>(first)]) & WS_GROUP)) --first;
  int last = at;
  while (last + 1 < static_cast<int>(kids.size()) && !(styleOf(kids[static_cast<size_t>(last + 1)]) & WS_GROUP)) ++last;
  const int n = last - first + 1;
  for (int k = 1; k <= n; ++k) {
    // Wraps within the group: forward from 3 in the group 1 to 3 gives 1 + (2 + 1) % 3 = 1.
    const int i = first + (((at - first) + (previous ? -k : k)) % n + n) % n;
    if (usable(kids[static_cast<size_t>(i)])) return kids[static_cast<size_t>(i)];
  }
  return control;
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  // FALSE tells the caller that the message belongs to another window and still needs dispatching.
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  const HWND target = msg->hwnd;
  switch (msg->message) {
    case WM_KEYDOWN: {
      const LRESULT code = SendMessageW(target, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
      if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) break;
      HWND focusChild = dialogChildOf(dialog, GetFocus());
      switch (msg->wParam) {
        case VK_TAB:
          // Leaves only the inner switch, so the key goes on to the control through the dispatch
          // at the end.
          if (code & DLGC_WANTTAB) break;
          if (HWND next = GetNextDlgTabItem(dialog, focusChild, GetKeyState(VK_SHIFT) < 0)) setDialogFocus(dialog, next);
          return TRUE;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(dialog, focusChild, back);
          if (next && next != focusChild) {
            setDialogFocus(dialog, next);
            // Arriving at a radio button by arrow key also clicks it, so the choice follows the
            // focus.
            if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageW(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN: {
          const LRESULT focusCode = focusChild ? SendMessageW(focusChild, WM_GETDLGCODE, 0, 0) : 0;
          int id;
          // A focused push button takes Return itself; otherwise the dialog's default id is used,
          // or IDOK if it has none.
          if (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            id = GetDlgCtrlID(focusChild);
          } else {
            const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
            id = HIWORD(static_cast<uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<uintptr_t>(def)) : IDOK;
          }
          pressButton(dialog, id);
          return TRUE;
        }
        case VK_ESCAPE: pressButton(dialog, IDCANCEL); return TRUE;
        default: break;
      }
      break;
    }
    case WM_CHAR: {
      const LRESULT code = SendMessageW(target, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
      if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) break;
      // Tab, Return and Escape act at WM_KEYDOWN, so their characters are swallowed unless the
      // control asked for them above.
      if (msg->wParam == u'\t' || msg->wParam == u'\r' || msg->wParam == 27) return TRUE;
      if (mnemonic(dialog, static_cast<char16_t>(msg->wParam))) return TRUE;
      break;
    }
    case WM_SYSCHAR:
      if (mnemonic(dialog, static_cast<char16_t>(msg->wParam))) return TRUE;
      MessageBeep(0);
      return TRUE;
    default: break;
  }
  // TRUE also covers messages that were merely dispatched here, so the caller must not dispatch
  // them a second time.
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

BOOL IsDialogMessageA(HWND dialog, LPMSG msg) { return IsDialogMessageW(dialog, msg); }
