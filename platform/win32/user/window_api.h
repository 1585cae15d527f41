#pragma once
// Windows: creation and destruction, window words, text, properties, relations
// and enumeration. A handle that names no live window fails with
// ERROR_INVALID_WINDOW_HANDLE. Windows of other processes of the user answer
// IsWindow, GetWindowThreadProcessId, GetClassName, GetWindowText, ShowWindow,
// SetForegroundWindow, GetLastActivePopup and the message calls.

#include "platform/win32/user/user_structs.h"
#include "platform/win32/user/user_styles.h"

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                          HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowUnicode(HWND hwnd);

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Window words. Negative indexes are the GWL_ words, pointer-sized; index >= 0
// reads the window's extra bytes: 32 bits (sign-extended) for the Long calls,
// pointer-sized for the LongPtr calls.
LONG_PTR GetWindowLongA(HWND hwnd, int index);
LONG_PTR GetWindowLongW(HWND hwnd, int index);
LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value);
LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);

BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size);
int GetWindowTextLengthA(HWND hwnd);
int GetWindowTextLengthW(HWND hwnd);

// Full screen: a top-level window that the display shows over the whole
// screen, above the others (on X11 the _NET_WM_STATE_FULLSCREEN state). The
// window keeps its own rectangle; the caller sizes it to the screen.
BOOL usrSetWindowFullScreen(HWND hwnd, BOOL on);
BOOL usrIsWindowFullScreen(HWND hwnd);

// Properties; a name may be an atom (MAKEINTATOM).
BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetPropA(HWND hwnd, LPCSTR name);
HANDLE RemovePropA(HWND hwnd, LPCSTR name);
int EnumPropsA(HWND hwnd, PROPENUMPROCA proc);

// Relations.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);
HWND GetDesktopWindow();
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetLastActivePopup(HWND hwnd);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);

// Enumeration. EnumWindows lists this process's top-level windows first, then
// those of the user's other processes.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD thread, WNDENUMPROC proc, LPARAM lParam);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);

// Across processes: top-level windows by class and title (nullptr = any).
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);

// The loader of class menus (lpszMenuName): the menu layer installs it. Without
// one, windows of classes with a menu name get no menu.
using UsrMenuLoader = HMENU (*)(HINSTANCE instance, LPCSTR name);
void usrSetMenuLoader(UsrMenuLoader loader);

// The non-client parts that the controls layer draws and tracks: the menu bar of
// a top-level window and the window scroll bars. DefWindowProc calls out to them;
// any hook may be null.
struct UsrNonClientHooks {
  // After DefWindowProc's WM_NCPAINT drew the frame and caption, with a window DC
  // (window coordinates): draws the menu bar band and the window scroll bars.
  void (*paint)(HWND hwnd, HDC windowDC);
  // WM_NCLBUTTONDOWN with wParam HTMENU, HTHSCROLL or HTVSCROLL (lParam = the screen
  // point as sent); true = handled (the hook runs its own tracking loop).
  bool (*mouseDown)(HWND hwnd, WPARAM hit, LPARAM lParam);
  // WM_SYSCOMMAND SC_KEYMENU (lParam = the mnemonic character, 0 for F10 or Alt alone)
  // and WM_SYSCHAR (the character); true = handled.
  bool (*keyMenu)(HWND hwnd, LPARAM character);
};
void usrSetNonClientHooks(const UsrNonClientHooks& hooks);

// Inside a window procedure: whether the message being delivered came through a W
// call (SendMessageW, DispatchMessageW of a message posted with PostMessageW,
// CallWindowProcW). False outside a window procedure.
bool usrMessageFromUnicode();
