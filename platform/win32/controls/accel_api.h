#pragma once
// Keyboard accelerators.

#include "platform/win32/types.h"
#include "platform/win32/user/user_structs.h"

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
using LPACCEL = ACCEL*;

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
int CopyAcceleratorTableA(HACCEL table, LPACCEL out, int count);
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
// A key message matching an entry becomes WM_COMMAND (high word 1) to `hwnd`,
// sent at once; answers TRUE then.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg);
int TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg);
