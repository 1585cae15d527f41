#pragma once
// The common dialogs: the print and page set-up dialogs (PrintDlgA,
// PageSetupDlgA) and the dialogs that choose files to open or a file to save
// (GetOpenFileNameA, GetSaveFileNameA).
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

// ---- the file dialogs ----

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;        // pairs of NUL-ended texts (name, patterns joined by ';'), then a NUL
  LPSTR lpstrCustomFilter;   // not used
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;        // 1-based, in and out
  LPSTR lpstrFile;           // in: the first name shown; out: the choice
  DWORD nMaxFile;            // its size in bytes
  LPSTR lpstrFileTitle;      // out: the name of the (first) file without its folder
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;          // out: where the name starts in lpstrFile
  WORD nFileExtension;       // out: where its extension starts (0: none)
  LPCSTR lpstrDefExt;        // added to a saved name that has no extension
  LPARAM lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
};

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// CommDlgExtendedError codes of the file dialogs.
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Item ids of the file dialogs (resource "FileDlg" of this layer).
constexpr int kFileDlgName = 1152;
constexpr int kFileDlgList = 1120;
constexpr int kFileDlgTypes = 1136;
constexpr int kFileDlgFolder = 1088;

// The file dialog, modal over hwndOwner: the entries of a folder that match
// the chosen filter, sub-folders to go into, and a name field that takes a
// name, a path, or several quoted names. TRUE with the choice in lpstrFile:
// one full path, or with OFN_ALLOWMULTISELECT and several files the folder
// and then each name, every one ended by a NUL and the list by another.
// FALSE on cancel (CommDlgExtendedError 0) or an error (its code).
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
// The same for the name of a file to write; OFN_OVERWRITEPROMPT asks before
// an existing file is chosen.
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
