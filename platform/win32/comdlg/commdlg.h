#pragma once
// The common print dialogs: PrintDlgA, PageSetupDlgA and their records.
//
// The printers are the GDI layer's: its default printer (whose name the user's
// printer settings give) and the device the caller's device names name.
// Print hooks and custom dialog templates are not offered; their flags are
// refused with CDERR_NOHOOK and CDERR_NOTEMPLATE.

#include "platform/win32/gdi/gdi.h"
#include "platform/win32/kernel/memory.h"
#include "platform/win32/types.h"

// A device-names block: this header, then the driver, device and output names,
// each ending in a NUL, at the offsets it gives (from the block's start).
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
};
constexpr WORD DN_DEFAULTPRN = 0x0001;

using LPPRINTHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPSETUPHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLGA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;   // DEVMODEA in and out (the caller frees it)
  HGLOBAL hDevNames;  // DEVNAMES in and out (the caller frees it)
  HDC hDC;            // out, with PD_RETURNDC
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPRINTHOOKPROC lpfnPrintHook;
  LPSETUPHOOKPROC lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};

constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_NOWARNING = 0x00000080;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNIC = 0x00000200;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_SHOWHELP = 0x00000800;
constexpr DWORD PD_ENABLEPRINTHOOK = 0x00001000;
constexpr DWORD PD_ENABLESETUPHOOK = 0x00002000;
constexpr DWORD PD_ENABLEPRINTTEMPLATE = 0x00004000;
constexpr DWORD PD_ENABLESETUPTEMPLATE = 0x00008000;
constexpr DWORD PD_ENABLEPRINTTEMPLATEHANDLE = 0x00010000;
constexpr DWORD PD_ENABLESETUPTEMPLATEHANDLE = 0x00020000;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;

// CommDlgExtendedError codes.
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
constexpr DWORD CDERR_MEMALLOCFAILURE = 0x0009;
constexpr DWORD CDERR_NOHOOK = 0x000B;
constexpr DWORD PDERR_CREATEICFAILURE = 0x100A;
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
constexpr DWORD PDERR_RETDEFFAILURE = 0x1009;

// With PD_RETURNDEFAULT: the default printer's device mode and names (and its
// context with PD_RETURNDC or PD_RETURNIC), without a dialog; hDevMode and
// hDevNames must be null. Otherwise the print dialog, modal over hwndOwner:
// the printer (the default one and the spooler's), the page range (all, pages
// from-to within nMinPage..nMaxPage, the selection), copies and collation, and
// "Print to file": with PD_PRINTTOFILE set on return, the device names' output
// name is the file the user named, which the caller gives StartDoc. FALSE when the user cancels
// (CommDlgExtendedError 0) or on an error (its code).
BOOL PrintDlgA(PRINTDLGA* pd);
// The error of the calling thread's last common dialog; 0 after a cancel or success.
DWORD CommDlgExtendedError();

// Item ids of the print dialog (resource "PrintDlg" of this layer).
constexpr int kPrintDlgPrinter = 1139;
constexpr int kPrintDlgAll = 1056;
constexpr int kPrintDlgSelection = 1057;
constexpr int kPrintDlgPages = 1058;
constexpr int kPrintDlgFrom = 1152;
constexpr int kPrintDlgTo = 1153;
constexpr int kPrintDlgCopies = 1154;
constexpr int kPrintDlgCollate = 1041;
constexpr int kPrintDlgToFile = 1040;
constexpr int kPrintDlgFileName = 1155;

// The page set-up dialog: the paper size and orientation of a printer's device
// mode. Margins are the printer's own; hooks and templates are not offered.
using LPPAGEPAINTHOOK = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
struct PAGESETUPDLGA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;   // DEVMODEA in and out (the caller frees it)
  HGLOBAL hDevNames;  // DEVNAMES in and out (the caller frees it)
  DWORD Flags;
  POINT ptPaperSize;  // out: the paper in thousandths of an inch, or hundredths of a millimetre
  RECT rtMinMargin;
  RECT rtMargin;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPSETUPHOOKPROC lpfnPageSetupHook;
  LPPAGEPAINTHOOK lpfnPagePaintHook;
  LPCSTR lpPageSetupTemplateName;
  HGLOBAL hPageSetupTemplate;
};
constexpr DWORD PSD_INTHOUSANDTHSOFINCHES = 0x00000004;
constexpr DWORD PSD_INHUNDREDTHSOFMILLIMETERS = 0x00000008;
constexpr DWORD PSD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PSD_ENABLEPAGESETUPHOOK = 0x00002000;
constexpr DWORD PSD_ENABLEPAGESETUPTEMPLATE = 0x00008000;
constexpr DWORD PSD_ENABLEPAGEPAINTHOOK = 0x00040000;
// Modal over hwndOwner; FALSE when the user cancels (CommDlgExtendedError 0)
// or on an error (its code).
BOOL PageSetupDlgA(PAGESETUPDLGA* psd);
constexpr int kPageSetupPaper = 1137;
constexpr int kPageSetupPortrait = 1056;
constexpr int kPageSetupLandscape = 1057;
