// Dialog-item helpers: texts, numbers, check states and messages by control id.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/control_styles.h"
#include "platform/win32/controls/dialog_api.h"
#include "platform/win32/user/user.h"

namespace {

// Finds a control by dialog and id, then sets or reads its text, number or check state by sending
// it messages. The number helpers go through the text helpers, so a number lives in the control as
// decimal text. No state is kept here; a missing control makes the single-item helpers answer 0 or
// FALSE.
HWND item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

}  // namespace

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND h = item(dialog, id);
  return h ? SetWindowTextA(h, text ? text : "") : FALSE;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND h = item(dialog, id);
  return h ? SetWindowTextW(h, text ? text : u"") : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  // Emptied first, so the caller reads an empty string even when the control does not exist.
  if (buffer && size > 0) buffer[0] = 0;
  HWND h = item(dialog, id);
  return h ? static_cast<UINT>(GetWindowTextA(h, buffer, size)) : 0;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
  HWND h = item(dialog, id);
  return h ? static_cast<UINT>(GetWindowTextW(h, buffer, size)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char text[16];
  // The value 0xFFFFFFFF becomes "-1" when signed and "4294967295" when not; both fit the 16
  // bytes.
  if (isSigned) std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  else std::snprintf(text, sizeof text, "%u", value);
  return SetDlgItemTextA(dialog, id, text);
}

// Leading and trailing blanks are allowed; anything else that is not a digit,
// and values outside the type's range, fail with *translated = FALSE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  char text[64];
  if (!item(dialog, id)) return 0;
  GetDlgItemTextA(dialog, id, text, sizeof text);
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  // Only signed reads take a sign; an unsigned read of "-5" fails at the digit test below.
  if (isSigned && (*p == '-' || *p == '+')) negative = *p++ == '-';
  if (*p < '0' || *p > '9') return 0;
  uint64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + static_cast<uint64_t>(*p++ - '0');
    // Tested after each digit, so v stays below 2^32 before the next multiplication and cannot
    // overflow 64 bits.
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (*p == ' ') ++p;
  if (*p) return 0;
  if (isSigned) {
    // The negative side reaches one further: "-2147483648" passes, "2147483648" fails.
    if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
  }
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND h = item(dialog, id);
  if (!h) return FALSE;
  SendMessageW(h, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND h = item(dialog, id);
  return h ? static_cast<UINT>(SendMessageW(h, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!IsWindow(dialog) || first > last) {
    SetLastError(IsWindow(dialog) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool found = false;
  for (int id = first; id <= last; ++id) {
    if (HWND h = item(dialog, id)) {
      // With ids 10 to 12 and check 11, 10 and 12 are cleared and 11 is set. Ids without a control
      // are skipped; if `check` matches none, the rest are still cleared and the answer is FALSE.
      SendMessageW(h, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
      found = found || id == check;
    }
  }
  return found ? TRUE : FALSE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND h = item(dialog, id);
  return h ? SendMessageA(h, msg, wParam, lParam) : 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND h = item(dialog, id);
  return h ? SendMessageW(h, msg, wParam, lParam) : 0;
}
