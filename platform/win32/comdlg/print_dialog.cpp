// The print dialog: the default printer's set-up without a dialog, or the
// user's choice of printer (or a file), page range, copies and collation; and
// the page set-up dialog: paper size and orientation.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/comdlg/commdlg.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/dialog_api.h"
#include "platform/win32/kernel/module.h"
#include "platform/win32/user/user.h"

namespace {

// Gives a caller a printer, its device mode and, from PrintDlgA, a device context if asked for,
// with or without a dialog. PrintDlgA and PageSetupDlgA work alike: they check the structure, read
// the caller's two global blocks into local copies, run a modal template over a state record on
// the stack, then build new blocks and free the old ones once nothing more can fail. The dialog
// procedures reach the record through DWLP_USER. The outcome's code lands in this variable, which
// each thread has for itself and which cdlgSetLastError opens to the file dialogs.
thread_local DWORD gLastError = 0;

}  // namespace

// Stands outside the unnamed namespace so that the file dialogs can link to it and
// CommDlgExtendedError answers for both kinds of dialog.
void cdlgSetLastError(DWORD code) { gLastError = code; }

namespace {

constexpr const char* kDriver = "WINSPOOL";
// Also fits the signed short of dmCopies, into which PrintDlgA casts the count.
constexpr WORD kMaxCopies = 9999;

BOOL failWith(DWORD code) {
  gLastError = code;
  return FALSE;
}

// A name that fills the whole array has no ending zero, so the length is bounded by CCHDEVICENAME.
std::string deviceNameOf(const DEVMODEA& dm) {
  const char* name = reinterpret_cast<const char*>(dm.dmDeviceName);
  return std::string(name, strnlen(name, CCHDEVICENAME));
}

// The device mode the GDI layer gives a printer, starting from `in` when there is one.
DEVMODEA printerMode(const std::string& device, const DEVMODEA* in) {
  DEVMODEA dm{};
  DWORD mode = DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0);
  // An empty device is passed as null, which asks for the default printer. The record starts
  // zeroed, so where no name is written deviceNameOf gives an empty string, which the callers take
  // as having no default printer.
  DocumentPropertiesA(nullptr, nullptr, device.empty() ? nullptr : const_cast<char*>(device.c_str()), &dm, in, mode);
  return dm;
}

std::string defaultPrinter() { return deviceNameOf(printerMode("", nullptr)); }

// The caller's device mode: the public part its size gives, in a full record.
bool readDevMode(HGLOBAL block, DEVMODEA* out) {
  *out = DEVMODEA{};
  if (!block) return false;
  const size_t size = GlobalSize(block);
  const auto* dm = static_cast<const DEVMODEA*>(GlobalLock(block));
  if (!dm) return false;
  bool ok = size >= offsetof(DEVMODEA, dmFormName);
  // The copy takes the smallest of the block, the record and dmSize, so neither side is overrun; a
  // dmSize of 0 counts as not given. A block of 500 bytes with dmSize 100 has 100 bytes copied.
  if (ok) std::memcpy(out, dm, std::min({size, sizeof(DEVMODEA), static_cast<size_t>(dm->dmSize ? dm->dmSize : size)}));
  GlobalUnlock(block);
  // The copy is now a full record with zeros where the caller's was shorter, and the driver's
  // private data after it was not taken, so both sizes are set to match.
  out->dmSize = sizeof(DEVMODEA);
  out->dmDriverExtra = 0;
  return ok;
}

// The device the caller's device names give, when the block holds it whole.
std::string readDevice(HGLOBAL block) {
  if (!block) return {};
  const size_t size = GlobalSize(block);
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  if (!bytes) return {};
  std::string device;
  if (size >= sizeof(DEVNAMES)) {
    DEVNAMES head;
    std::memcpy(&head, bytes, sizeof head);
    // The offset comes from the caller, so it has to lie in the block and a zero has to follow
    // before the block ends; otherwise the string would be read past it.
    if (head.wDeviceOffset < size && std::memchr(bytes + head.wDeviceOffset, 0, size - head.wDeviceOffset))
      device = bytes + head.wDeviceOffset;
  }
  GlobalUnlock(block);
  return device;
}

// The output name of the caller's device names (the file a print to file
// goes to), when the block holds it whole.
std::string readOutput(HGLOBAL block) {
  const size_t size = GlobalSize(block);
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  if (!bytes) return {};
  std::string output;
  if (size >= sizeof(DEVNAMES)) {
    DEVNAMES head;
    std::memcpy(&head, bytes, sizeof head);
    // An offset inside the header, 0 above all, means no output name; without this test the
    // header's own bytes would be read as text.
    if (head.wOutputOffset >= sizeof(DEVNAMES) && head.wOutputOffset < size &&
        std::memchr(bytes + head.wOutputOffset, 0, size - head.wOutputOffset))
      output = bytes + head.wOutputOffset;
  }
  GlobalUnlock(block);
  return output;
}

// Returns a movable block that the receiver has to free, or null when there is no memory. The
// block is left unlocked, as the callers hand on the handle and not a pointer.
HGLOBAL copyToBlock(const void* data, size_t n) {
  HGLOBAL h = GlobalAlloc(GHND, n);
  if (!h) return nullptr;
  std::memcpy(GlobalLock(h), data, n);
  GlobalUnlock(h);
  return h;
}

// Lays out the header, then driver, device and output, each with its ending zero. For the device
// "Office" and no output, the header takes 8 bytes and the driver 9, so the offsets are 8, 17 and
// 24 and the block has 25 bytes. The offsets are 16 bits wide, so a longer block is refused with
// null, which the callers report as a memory failure.
HGLOBAL makeDevNames(const std::string& device, bool isDefault, const std::string& output = {}) {
  const size_t d = std::strlen(kDriver) + 1, v = device.size() + 1, o = output.size() + 1;
  const size_t n = sizeof(DEVNAMES) + d + v + o;
  if (n > 0xFFFF) return nullptr;
  std::vector<char> block(n, 0);
  const DEVNAMES head{static_cast<WORD>(sizeof(DEVNAMES)), static_cast<WORD>(sizeof(DEVNAMES) + d),
                      static_cast<WORD>(sizeof(DEVNAMES) + d + v), isDefault ? DN_DEFAULTPRN : WORD{0}};
  std::memcpy(block.data(), &head, sizeof head);
  std::memcpy(block.data() + head.wDriverOffset, kDriver, d);
  std::memcpy(block.data() + head.wDeviceOffset, device.c_str(), v);
  std::memcpy(block.data() + head.wOutputOffset, output.c_str(), o);
  return copyToBlock(block.data(), n);
}

// What the caller gets back: new blocks in place of its own, and the context it asked for.
BOOL deliver(PRINTDLGA& pd, const std::string& device, const DEVMODEA& dm, const std::string& output = {}) {
  // Everything that can fail is made before the caller's blocks are touched. On a failure the new
  // blocks are freed and pd keeps its old handles; on success the old ones are freed and the
  // caller owns the new blocks and the context.
  HGLOBAL mode = copyToBlock(&dm, sizeof dm);
  HGLOBAL names = makeDevNames(device, device == defaultPrinter(), output);
  if (!mode || !names) {
    if (mode) GlobalFree(mode);
    if (names) GlobalFree(names);
    return failWith(CDERR_MEMALLOCFAILURE);
  }
  HDC dc = nullptr;
  if (pd.Flags & (PD_RETURNDC | PD_RETURNIC)) {
    // PD_RETURNDC wins when both flags are set.
    dc = (pd.Flags & PD_RETURNDC) ? CreateDCA(kDriver, device.c_str(), nullptr, &dm)
                                  : CreateICA(kDriver, device.c_str(), nullptr, &dm);
    if (!dc) {
      GlobalFree(mode);
      GlobalFree(names);
      return failWith(PDERR_CREATEICFAILURE);
    }
  }
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  pd.hDevMode = mode;
  pd.hDevNames = names;
  pd.hDC = dc;
  gLastError = 0;
  return TRUE;
}

// The dialog's state between its messages.
struct PrintDialog {
  // The caller's structure, borrowed. The dialog only reads its flags and page limits; PrintDlgA
  // writes the results once the dialog has ended.
  PRINTDLGA* pd;
  std::vector<std::string> printers;
  // The choice, read when the user confirms.
  std::string printer;
  DWORD range = PD_ALLPAGES;
  WORD from = 0, to = 0, copies = 1;
  bool collate = false;
  bool toFile = false;
  std::string file{};
};

// The file name box goes with the "Print to file" box.
void showFileChoice(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, kPrintDlgFileName), IsDlgButtonChecked(dialog, kPrintDlgToFile) == BST_CHECKED);
}

void setNumber(HWND dialog, int id, UINT value) { SetDlgItemInt(dialog, id, value, FALSE); }

void initDialog(HWND dialog, PrintDialog& s) {
  const PRINTDLGA& pd = *s.pd;
  for (const auto& p : s.printers) SendDlgItemMessageA(dialog, kPrintDlgPrinter, CB_ADDSTRING, 0,
                                                        reinterpret_cast<LPARAM>(p.c_str()));
  // PrintDlgA has put s.printer into the list before the dialog opens, so the search finds it and
  // the index is valid.
  const auto it = std::find(s.printers.begin(), s.printers.end(), s.printer);
  SendDlgItemMessageA(dialog, kPrintDlgPrinter, CB_SETCURSEL, static_cast<WPARAM>(it - s.printers.begin()), 0);

  const bool pages = !(pd.Flags & PD_NOPAGENUMS), selection = !(pd.Flags & PD_NOSELECTION);
  EnableWindow(GetDlgItem(dialog, kPrintDlgPages), pages);
  EnableWindow(GetDlgItem(dialog, kPrintDlgFrom), pages);
  EnableWindow(GetDlgItem(dialog, kPrintDlgTo), pages);
  EnableWindow(GetDlgItem(dialog, kPrintDlgSelection), selection);
  int checked = kPrintDlgAll;
  if ((pd.Flags & PD_PAGENUMS) && pages) checked = kPrintDlgPages;
  // Tested after the page range, so a selection wins when the caller set both flags. A choice
  // whose button is disabled is not taken over.
  if ((pd.Flags & PD_SELECTION) && selection) checked = kPrintDlgSelection;
  // CheckRadioButton clears the ids from the first to the last one given, so the id of
  // kPrintDlgSelection has to lie between these two.
  CheckRadioButton(dialog, kPrintDlgAll, kPrintDlgPages, checked);
  if (pages) {
    setNumber(dialog, kPrintDlgFrom, pd.nFromPage);
    setNumber(dialog, kPrintDlgTo, pd.nToPage);
  }
  setNumber(dialog, kPrintDlgCopies, s.copies);
  CheckDlgButton(dialog, kPrintDlgCollate, s.collate ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kPrintDlgToFile, s.toFile ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextA(dialog, kPrintDlgFileName, s.file.c_str());
  if (pd.Flags & PD_DISABLEPRINTTOFILE) EnableWindow(GetDlgItem(dialog, kPrintDlgToFile), FALSE);
  if (pd.Flags & PD_HIDEPRINTTOFILE) {
    ShowWindow(GetDlgItem(dialog, kPrintDlgToFile), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kPrintDlgFileName), SW_HIDE);
  }
  // Comes last because it reads the check mark set above. Where the flags disable or hide printing
  // to a file, PrintDlgA has already cleared toFile, so the name box is disabled as well.
  showFileChoice(dialog);
}

// A number the user typed, or a warning and the focus back on the item.
bool readNumber(HWND dialog, int id, UINT low, UINT high, const char* what, WORD* out) {
  BOOL ok = FALSE;
  const UINT v = GetDlgItemInt(dialog, id, &ok, FALSE);
  // ok is FALSE for an empty field or text that is no number, which gets the same warning as a
  // number out of range. `out` is written only on success, and the callers' limits fit its 16
  // bits.
  if (ok && v >= low && v <= high) {
    *out = static_cast<WORD>(v);
    return true;
  }
  char text[160];
  std::snprintf(text, sizeof text, "%s\nEnter a number between %u and %u.", what, low, high);
  MessageBoxA(dialog, text, "Print", MB_OK | MB_ICONWARNING);
  SetFocus(GetDlgItem(dialog, id));
  SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1);
  return false;
}

bool readChoice(HWND dialog, PrintDialog& s) {
  const PRINTDLGA& pd = *s.pd;
  const LRESULT chosen = SendDlgItemMessageA(dialog, kPrintDlgPrinter, CB_GETCURSEL, 0, 0);
  if (chosen >= 0 && static_cast<size_t>(chosen) < s.printers.size()) s.printer = s.printers[chosen];
  s.range = IsDlgButtonChecked(dialog, kPrintDlgPages)       ? PD_PAGENUMS
            : IsDlgButtonChecked(dialog, kPrintDlgSelection) ? PD_SELECTION
                                                             : PD_ALLPAGES;
  if (s.range == PD_PAGENUMS) {
    // A maximum below the minimum is raised to it: with minimum 5 and maximum 0, page 5 is the one
    // page accepted.
    const UINT low = pd.nMinPage, high = std::max(pd.nMinPage, pd.nMaxPage);
    if (!readNumber(dialog, kPrintDlgFrom, low, high, "This value is not within the page range.", &s.from))
      return false;
    // The lower limit is the page just read, so the range cannot run backwards: after 4, a last
    // page of 3 is refused.
    if (!readNumber(dialog, kPrintDlgTo, s.from, high, "This value is not within the page range.", &s.to))
      return false;
  }
  if (!readNumber(dialog, kPrintDlgCopies, 1, kMaxCopies, "The number of copies is not valid.", &s.copies))
    return false;
  s.collate = IsDlgButtonChecked(dialog, kPrintDlgCollate) == BST_CHECKED;
  s.toFile = IsDlgButtonChecked(dialog, kPrintDlgToFile) == BST_CHECKED;
  // The name is required only when the box is ticked. The buffer has one byte more than the text
  // for the ending zero, and the resize cuts it off again.
  if (s.toFile) {
    const int n = GetWindowTextLengthA(GetDlgItem(dialog, kPrintDlgFileName));
    std::string file(static_cast<size_t>(std::max(0, n)) + 1, '\0');
    GetDlgItemTextA(dialog, kPrintDlgFileName, file.data(), static_cast<int>(file.size()));
    file.resize(std::strlen(file.c_str()));
    if (file.empty()) {
      MessageBoxA(dialog, "Enter the name of the file to print to.", "Print", MB_OK | MB_ICONWARNING);
      SetFocus(GetDlgItem(dialog, kPrintDlgFileName));
      return false;
    }
    s.file = file;
  }
  return true;
}

INT_PTR dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<PrintDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      initDialog(dialog, *reinterpret_cast<PrintDialog*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (!s) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          if (readChoice(dialog, *s)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case kPrintDlgToFile:
          showFileChoice(dialog);
          if (IsDlgButtonChecked(dialog, kPrintDlgToFile) == BST_CHECKED) SetFocus(GetDlgItem(dialog, kPrintDlgFileName));
          return TRUE;
        // setNumber changes these fields too and so causes EN_CHANGE. The focus test tells the
        // user's typing from that; without it, filling in the numbers at the start would already
        // choose the page range.
        case kPrintDlgFrom:
        case kPrintDlgTo:
          // Typing a page number chooses the page range.
          if (HIWORD(wParam) == EN_CHANGE && GetFocus() == reinterpret_cast<HWND>(lParam))
            CheckRadioButton(dialog, kPrintDlgAll, kPrintDlgPages, kPrintDlgPages);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// The templates "PrintDlg" and "PageSetupDlg" are looked up in the module that holds this code.
HINSTANCE ownModule() { return krnModuleFromAddress(reinterpret_cast<const void*>(&dialogProc)); }

// The papers the printer driver knows, with their size in hundredths of a millimetre.
struct Paper {
  short code;
  const char* name;
  LONG width, height;
};
// Sizes are for portrait, width first. The paper list is filled in this order and its index is
// used to read the table, and the first entry is what a paper not found here falls back to.
constexpr Paper kPapers[] = {{DMPAPER_A4, "A4", 21000, 29700},      {DMPAPER_LETTER, "Letter", 21590, 27940},
                             {DMPAPER_LEGAL, "Legal", 21590, 35560}, {DMPAPER_A3, "A3", 29700, 42000},
                             {DMPAPER_A5, "A5", 14800, 21000}};

struct PageSetupDialog {
  short paper = DMPAPER_A4;
  short orientation = DMORIENT_PORTRAIT;
};

INT_PTR pageSetupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<PageSetupDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      s = reinterpret_cast<PageSetupDialog*>(lParam);
      // A paper that is not in the table leaves the first entry selected, so OK then stores A4 in
      // its place.
      int current = 0;
      for (size_t i = 0; i < std::size(kPapers); ++i) {
        SendDlgItemMessageA(dialog, kPageSetupPaper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kPapers[i].name));
        if (kPapers[i].code == s->paper) current = static_cast<int>(i);
      }
      SendDlgItemMessageA(dialog, kPageSetupPaper, CB_SETCURSEL, static_cast<WPARAM>(current), 0);
      CheckRadioButton(dialog, kPageSetupPortrait, kPageSetupLandscape,
                       s->orientation == DMORIENT_LANDSCAPE ? kPageSetupLandscape : kPageSetupPortrait);
      return TRUE;
    }
    case WM_COMMAND:
      if (!s) return FALSE;
      if (LOWORD(wParam) == IDOK) {
        const LRESULT chosen = SendDlgItemMessageA(dialog, kPageSetupPaper, CB_GETCURSEL, 0, 0);
        if (chosen >= 0 && static_cast<size_t>(chosen) < std::size(kPapers)) s->paper = kPapers[chosen].code;
        s->orientation = IsDlgButtonChecked(dialog, kPageSetupLandscape) == BST_CHECKED ? DMORIENT_LANDSCAPE
                                                                                         : DMORIENT_PORTRAIT;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

BOOL PageSetupDlgA(PAGESETUPDLGA* psd) {
  if (!psd || psd->lStructSize != sizeof(PAGESETUPDLGA)) return failWith(CDERR_STRUCTSIZE);
  if (psd->Flags & (PSD_ENABLEPAGESETUPHOOK | PSD_ENABLEPAGEPAINTHOOK)) return failWith(CDERR_NOHOOK);
  if (psd->Flags & PSD_ENABLEPAGESETUPTEMPLATE) return failWith(CDERR_NOTEMPLATE);
  DEVMODEA given{};
  const bool hasMode = readDevMode(psd->hDevMode, &given);
  // The device names come first, then the name in the device mode, then the default printer; with
  // none of them there is nothing to set up.
  std::string device = readDevice(psd->hDevNames);
  if (device.empty() && hasMode) device = deviceNameOf(given);
  if (device.empty()) device = defaultPrinter();
  if (device.empty()) return failWith(PDERR_NODEFAULTPRN);
  DEVMODEA dm = printerMode(device, hasMode ? &given : nullptr);
  PageSetupDialog s{dm.dmPaperSize ? dm.dmPaperSize : DMPAPER_A4,
                    dm.dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT};
  // With PSD_RETURNDEFAULT the values taken from the device mode go straight to the results below.
  if (!(psd->Flags & PSD_RETURNDEFAULT)) {
    const INT_PTR answer = DialogBoxParamA(ownModule(), "PageSetupDlg", psd->hwndOwner, &pageSetupProc,
                                           reinterpret_cast<LPARAM>(&s));
    if (answer == -1) return failWith(CDERR_DIALOGFAILURE);
    if (answer != IDOK) return failWith(0);
  }
  dm.dmPaperSize = s.paper;
  dm.dmOrientation = s.orientation;
  dm.dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
  const Paper* paper = &kPapers[0];
  for (const Paper& p : kPapers)
    if (p.code == s.paper) paper = &p;
  LONG w = paper->width, h = paper->height;
  // The table holds portrait sizes, so landscape exchanges them: A4 becomes 29700 by 21000.
  if (s.orientation == DMORIENT_LANDSCAPE) std::swap(w, h);
  if (!(psd->Flags & PSD_INHUNDREDTHSOFMILLIMETERS)) {  // thousandths of an inch
    // An inch is 2540 hundredths of a millimetre, and adding half of that rounds to the nearest.
    // A4's width gives (21000000 + 1270) / 2540 = 8268 and its height 11693.
    w = static_cast<LONG>((static_cast<long long>(w) * 1000 + 1270) / 2540);
    h = static_cast<LONG>((static_cast<long long>(h) * 1000 + 1270) / 2540);
  }
  psd->ptPaperSize = POINT{w, h};
  // As in deliver, both new blocks exist before the old ones are freed, so running out of memory
  // leaves the caller's handles valid.
  HGLOBAL mode = copyToBlock(&dm, sizeof dm);
  HGLOBAL names = makeDevNames(device, device == defaultPrinter());
  if (!mode || !names) {
    if (mode) GlobalFree(mode);
    if (names) GlobalFree(names);
    return failWith(CDERR_MEMALLOCFAILURE);
  }
  if (psd->hDevMode) GlobalFree(psd->hDevMode);
  if (psd->hDevNames) GlobalFree(psd->hDevNames);
  psd->hDevMode = mode;
  psd->hDevNames = names;
  gLastError = 0;
  return TRUE;
}

BOOL PrintDlgA(PRINTDLGA* pd) {
  if (!pd || pd->lStructSize != sizeof(PRINTDLGA)) return failWith(CDERR_STRUCTSIZE);
  if (pd->Flags & (PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK)) return failWith(CDERR_NOHOOK);
  if (pd->Flags & (PD_ENABLEPRINTTEMPLATE | PD_ENABLESETUPTEMPLATE | PD_ENABLEPRINTTEMPLATEHANDLE |
                   PD_ENABLESETUPTEMPLATEHANDLE))
    return failWith(CDERR_NOTEMPLATE);
  // Cleared at once, so a cancelled or failed call leaves no old context for the caller to take as
  // new.
  pd->hDC = nullptr;

  if (pd->Flags & PD_RETURNDEFAULT) {
    // The defaults are handed back in new blocks, so the caller has to pass both handles as null.
    if (pd->hDevMode || pd->hDevNames) return failWith(PDERR_RETDEFFAILURE);
    const DEVMODEA dm = printerMode("", nullptr);
    const std::string device = deviceNameOf(dm);
    if (device.empty()) return failWith(PDERR_NODEFAULTPRN);
    return deliver(*pd, device, dm);
  }

  DEVMODEA given{};
  const bool hasMode = readDevMode(pd->hDevMode, &given);
  // The default printer leads the list and is the fallback when the caller names none. The
  // spooler's queues follow, without those already listed, and a printer the caller names that is
  // in neither is added at the end.
  PrintDialog s{pd, {defaultPrinter()}, {}};
  if (s.printers.front().empty()) return failWith(PDERR_NODEFAULTPRN);
  for (const std::string& queue : gdiSpoolerPrinters())
    if (std::find(s.printers.begin(), s.printers.end(), queue) == s.printers.end()) s.printers.push_back(queue);
  s.toFile = (pd->Flags & PD_PRINTTOFILE) && !(pd->Flags & (PD_DISABLEPRINTTOFILE | PD_HIDEPRINTTOFILE));
  if (pd->hDevNames) s.file = readOutput(pd->hDevNames);
  s.printer = readDevice(pd->hDevNames);
  if (s.printer.empty() && hasMode) s.printer = deviceNameOf(given);
  if (s.printer.empty()) s.printer = s.printers.front();
  if (std::find(s.printers.begin(), s.printers.end(), s.printer) == s.printers.end()) s.printers.push_back(s.printer);
  const bool devModeCopies = pd->Flags & PD_USEDEVMODECOPIESANDCOLLATE;
  // The count comes from the device mode only if the caller asked for that and gave one with a
  // positive count; otherwise nCopies is used, with 0 raised to 1.
  s.copies = devModeCopies && hasMode && given.dmCopies > 0 ? static_cast<WORD>(given.dmCopies)
                                                            : std::max<WORD>(pd->nCopies, 1);
  s.collate = devModeCopies && hasMode ? given.dmCollate != 0 : (pd->Flags & PD_COLLATE) != 0;

  const INT_PTR answer = DialogBoxParamA(ownModule(), "PrintDlg", pd->hwndOwner, &dialogProc,
                                         reinterpret_cast<LPARAM>(&s));
  if (answer == -1) return failWith(CDERR_DIALOGFAILURE);
  if (answer != IDOK) return failWith(0);

  DEVMODEA dm = printerMode(s.printer, hasMode ? &given : nullptr);
  // The old answers are cleared first, or a choice the caller passed in would stay set beside the
  // one the user made.
  pd->Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_COLLATE | PD_PRINTTOFILE);
  pd->Flags |= s.range | (s.toFile ? PD_PRINTTOFILE : 0);
  if (s.range == PD_PAGENUMS) {
    pd->nFromPage = s.from;
    pd->nToPage = s.to;
  }
  dm.dmFields |= DM_COPIES | DM_COLLATE;
  // The copies go to one place and the other is set to 1, so they are not multiplied. For 3
  // collated copies the flag gives dmCopies 3 and nCopies 1; without it dmCopies is 1, nCopies is
  // 3 and PD_COLLATE is set.
  if (devModeCopies) {
    dm.dmCopies = static_cast<short>(s.copies);
    dm.dmCollate = s.collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    pd->nCopies = 1;
  } else {
    dm.dmCopies = 1;
    dm.dmCollate = DMCOLLATE_FALSE;
    pd->nCopies = s.copies;
    if (s.collate) pd->Flags |= PD_COLLATE;
  }
  return deliver(*pd, s.printer, dm, s.toFile ? s.file : std::string());
}

// Reading the code does not clear it. It is 0 after a success or a cancel, and belongs to the last
// dialog call made on the same thread.
DWORD CommDlgExtendedError() { return gLastError; }
