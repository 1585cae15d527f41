#pragma once
// Keyboard focus, mouse capture, key state, the cursor, and the injection of
// mouse and key input (used by the display backend and by tests): injected input
// becomes the same messages a real device would give, on the thread of the
// window it lands in.

#include "platform/win32/user/user_structs.h"
#include "platform/win32/user/virtual_keys.h"

HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
BOOL GetKeyboardState(BYTE* state);
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
// The standard cursors (IDC_*); an instance's own cursors come from the resource layer.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
BOOL DestroyCursor(HCURSOR cursor);
BOOL MessageBeep(UINT type);

#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)
#define IDC_HELP MAKEINTRESOURCEA(32651)

// The resource layer's loader of an instance's own cursors (LoadCursorA with an
// instance); without one such cursors are not found.
using UsrCursorLoader = HCURSOR (*)(HINSTANCE instance, LPCSTR name);
void usrSetCursorLoader(UsrCursorLoader loader);
// The standard cursor id (32512...) behind a cursor handle, or 0.
UINT usrStandardCursorId(HCURSOR cursor);

// Input injection. Mouse positions are in screen coordinates; the message goes to
// the capture window or to the window under the point, with client coordinates
// (or the non-client message and screen coordinates outside the client area).
enum class UsrMouseButton { Left, Right, Middle };
void usrInjectMouseMove(int x, int y);
void usrInjectMouseButton(UsrMouseButton button, bool down, int x, int y);
// A wheel turn of `delta` (WHEEL_DELTA a notch; up or right is positive) goes to
// the focus window as WM_MOUSEWHEEL (WM_MOUSEHWHEEL when `horizontal`).
void usrInjectMouseWheel(int delta, int x, int y, bool horizontal = false);
// The lines that a wheel turn of `delta` scrolls: SPI_GETWHEELSCROLLLINES lines
// a WHEEL_DELTA (`page` lines when the setting is a page), positive toward the
// end (a turn towards the user). What is left of a part notch stays in `carry`
// for the next turn.
int usrWheelLines(int delta, int& carry, int page);
// Key input goes to the focus window (or the active window); `character` is the
// text it produces (0 for none), which TranslateMessage turns into WM_CHAR.
void usrInjectKey(int virtualKey, bool down, char16_t character = 0);
// The pointer over a window, in its client coordinates, and the mouse buttons
// held (1 left, 2 right, 4 middle); for a window of another process, as that
// process sees them. FALSE when the window is gone.
BOOL usrGetWindowPointer(HWND hwnd, POINT* point, UINT* buttons);
// Counts MessageBeep calls, for checks.
unsigned usrBeepCount();
