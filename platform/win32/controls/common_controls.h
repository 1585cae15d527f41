/*
 * Gives the message numbers, flags and structures through which callers talk to the tab, up-down,
 * tooltip and progress bar controls. A caller sends a message to the control's window, often with
 * a pointer to one of these structures in lParam, and the control reports back to its parent with
 * a structure that begins with NMHDR. Messages that carry text come in an A and a W form with
 * separate numbers, so the number must match the structure passed. The values and field orders are
 * the Win32 binary interface and must stay as they are.
 */
#pragma once
// The common controls the client uses: tab control, up-down control, tooltips
// and progress bar.

#include "platform/win32/types.h"
#include "platform/win32/user/user_structs.h"

// Comes first in a notification structure, so a receiver can read code through an NMHDR pointer
// and only then cast to the larger type, such as NMUPDOWN.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;

// The caller sets dwSize to the size of the structure before the call; dwICC is a set of class
// bits.
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
void InitCommonControls();
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

// ---- tab control ("SysTabControl32") ------------------------------------------------------
#define WC_TABCONTROLA "SysTabControl32"
constexpr UINT TCM_FIRST = 0x1300;
// The offsets are decimal on a hexadecimal base: TCM_GETITEMRECT is 0x130A and TCM_INSERTITEMW is
// 0x133E.
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_GETITEMA = TCM_FIRST + 5;
constexpr UINT TCM_SETITEMA = TCM_FIRST + 6;
constexpr UINT TCM_INSERTITEMA = TCM_FIRST + 7;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
constexpr UINT TCM_HITTEST = TCM_FIRST + 13;
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCM_SETITEMSIZE = TCM_FIRST + 41;
constexpr UINT TCM_SETPADDING = TCM_FIRST + 43;
constexpr UINT TCM_GETROWCOUNT = TCM_FIRST + 44;
constexpr UINT TCM_GETCURFOCUS = TCM_FIRST + 47;
constexpr UINT TCM_SETCURFOCUS = TCM_FIRST + 48;
constexpr UINT TCM_SETMINTABWIDTH = TCM_FIRST + 49;
constexpr UINT TCM_GETITEMW = TCM_FIRST + 60;
constexpr UINT TCM_SETITEMW = TCM_FIRST + 61;
constexpr UINT TCM_INSERTITEMW = TCM_FIRST + 62;
constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_IMAGE = 0x0002;
constexpr UINT TCIF_PARAM = 0x0008;
constexpr UINT TCIF_STATE = 0x0010;
constexpr UINT TCHT_NOWHERE = 0x0001;
constexpr UINT TCHT_ONITEMICON = 0x0002;
constexpr UINT TCHT_ONITEMLABEL = 0x0004;
// Both bits together, 0x0006, so one test of flags against it covers a hit on the icon or on the
// label.
constexpr UINT TCHT_ONITEM = TCHT_ONITEMICON | TCHT_ONITEMLABEL;
// Notification codes are negative numbers held in an unsigned field: -551 becomes 0xFFFFFDD9. The
// cast lets them be compared with NMHDR::code without a sign mismatch.
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);
// The mask says which of the other fields count, so a field set without its TCIF bit is ignored.
// The W form differs only in the type of pszText.
struct TCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  // Capacity of pszText in characters; it matters when text is fetched, not when it is set.
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
struct TCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
struct TCHITTESTINFO {
  POINT pt;
  UINT flags;
};
// Sets an item's text from 16-bit text, whatever the caller's form.
BOOL TabCtrl_SetItem_Unicode(HWND tab, int index, LPCWSTR text);

// ---- up-down control ("msctls_updown32") ---------------------------------------------------
constexpr UINT UDM_SETRANGE = 0x0465;
constexpr UINT UDM_GETRANGE = 0x0466;
constexpr UINT UDM_SETPOS = 0x0467;
constexpr UINT UDM_GETPOS = 0x0468;
constexpr UINT UDM_SETBUDDY = 0x0469;
constexpr UINT UDM_GETBUDDY = 0x046A;
// Takes the two limits as full integers in wParam and lParam. UDM_SETRANGE packs both into 16-bit
// halves of lParam, so a limit such as 100000 needs this form.
constexpr UINT UDM_SETRANGE32 = 0x046F;
constexpr UINT UDM_GETRANGE32 = 0x0470;
constexpr UINT UDM_SETPOS32 = 0x0471;
constexpr UINT UDM_GETPOS32 = 0x0472;
constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);
// Sent before the position moves: iPos is the current value and iDelta the proposed step, so 5 and
// 1 announce a move to 6.
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};

// ---- tooltips ("tooltips_class32") ---------------------------------------------------------
constexpr UINT TTM_ACTIVATE = 0x0401;
constexpr UINT TTM_SETDELAYTIME = 0x0403;
constexpr UINT TTM_ADDTOOLA = 0x0404;
constexpr UINT TTM_DELTOOLA = 0x0405;
constexpr UINT TTM_NEWTOOLRECTA = 0x0406;
constexpr UINT TTM_RELAYEVENT = 0x0407;
constexpr UINT TTM_GETTOOLINFOA = 0x0408;
constexpr UINT TTM_SETTOOLINFOA = 0x0409;
constexpr UINT TTM_GETTEXTA = 0x040B;
constexpr UINT TTM_UPDATETIPTEXTA = 0x040C;
constexpr UINT TTM_GETTOOLCOUNT = 0x040D;
constexpr UINT TTM_TRACKACTIVATE = 0x0411;
constexpr UINT TTM_TRACKPOSITION = 0x0412;
constexpr UINT TTM_SETMAXTIPWIDTH = 0x0418;
constexpr UINT TTM_POP = 0x041C;
constexpr UINT TTM_ADDTOOLW = 0x0432;
constexpr UINT TTM_DELTOOLW = 0x0433;
constexpr UINT TTM_SETTOOLINFOW = 0x0436;
constexpr UINT TTM_GETTEXTW = 0x0438;
constexpr UINT TTM_UPDATETIPTEXTW = 0x0439;
// With this flag uId holds a window handle instead of a number the application chose, and the
// whole window is the tool, so rect is not used.
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
// A tool is identified by hwnd and uId together, so later calls must repeat the same pair that
// added it.
struct TOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;
  LPARAM lParam;
};
struct TOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPWSTR lpszText;
  LPARAM lParam;
};

// ---- progress bar ("msctls_progress32") ----------------------------------------------------
constexpr UINT PBM_SETRANGE = 0x0401;
constexpr UINT PBM_SETPOS = 0x0402;
// Same number as TTM_SETDELAYTIME. Values from 0x0400 up are private to a window class, so a
// message sent to the wrong kind of control is taken for another one.
constexpr UINT PBM_DELTAPOS = 0x0403;
constexpr UINT PBM_SETSTEP = 0x0404;
constexpr UINT PBM_STEPIT = 0x0405;
constexpr UINT PBM_SETRANGE32 = 0x0406;
constexpr UINT PBM_GETRANGE = 0x0407;
constexpr UINT PBM_GETPOS = 0x0408;
struct PBRANGE {
  int iLow;
  int iHigh;
};

namespace ctl {
// Called from ensureControlClasses, which runs it once per process, before main.
void registerCommonControlClasses();
}
