#pragma once
// Window classes. Class names compare without regard to ASCII case. Classes are
// per process; built-in classes (MDICLIENT, and the standard controls that the
// controls layer adds with usrRegisterSystemClass) are found by every module.

#include "platform/win32/user/user_structs.h"

ATOM RegisterClassA(const WNDCLASSA* wc);
ATOM RegisterClassW(const WNDCLASSW* wc);
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* out);
BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* out);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
int GetClassNameA(HWND hwnd, LPSTR buffer, int size);
int GetClassNameW(HWND hwnd, LPWSTR buffer, int size);
ULONG_PTR GetClassLongPtrA(HWND hwnd, int index);
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);
inline ULONG_PTR GetClassLongA(HWND hwnd, int index) { return GetClassLongPtrA(hwnd, index); }
inline ULONG_PTR SetClassLongA(HWND hwnd, int index, LONG_PTR value) { return SetClassLongPtrA(hwnd, index, value); }

// Registers a built-in class (a standard control or another class of the window
// layer itself) with its window procedure. `unicode` says which text form the
// procedure expects. Registering a name twice replaces nothing and answers 0.
ATOM usrRegisterSystemClass(const WNDCLASSEXA& wc, bool unicode);
