/*
 * Keeps the print settings, lets an installed presenter edit them and turns them into a printer
 * DC. Both dialog methods work on a copy that replaces the settings only when it is accepted.
 * CommonDialogs makes a presenter that carries the settings into the system dialogs as global
 * memory blocks and reads the choices back out. The page measures are read again from a new DC at
 * each request, so a change made through Settings() counts at the next call.
 */
#include "platform/orvik/widgets/wdg_printer.h"

#include "platform/win32/comdlg/commdlg.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
// A function-local static exists from its first use on, so a presenter can be installed while
// other globals are still being constructed.
CP_Printer::Presenter& presenter() {
  static CP_Printer::Presenter p;
  return p;
}
}  // namespace

CP_Printer& CP_Printer::Instance() {
  static CP_Printer printer;
  return printer;
}

void CP_Printer::SetDialogPresenter(Presenter p) { presenter() = std::move(p); }

namespace {

// The device mode and names the dialogs start from: the settings' printer, paper and orientation.
void settingsToBlocks(const CP_PrintSettings& s, HGLOBAL* mode, HGLOBAL* names) {
  *mode = nullptr;
  *names = nullptr;
  DEVMODEA dm{};
  const char* device = s.printerName.empty() ? nullptr : s.printerName.c_str();
  if (DocumentPropertiesA(nullptr, nullptr, const_cast<LPSTR>(device), &dm, nullptr, DM_OUT_BUFFER) < 0) return;
  if (s.paperSize > 0) dm.dmPaperSize = s.paperSize;
  dm.dmOrientation = s.orientation == 2 ? 2 : 1;
  dm.dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
  if ((*mode = GlobalAlloc(GHND, sizeof dm))) {
    std::memcpy(GlobalLock(*mode), &dm, sizeof dm);
    GlobalUnlock(*mode);
  }
  if (s.outputFile.empty()) return;
  // The file of the last print to file, as the device names' output.
  const std::string deviceName(reinterpret_cast<const char*>(dm.dmDeviceName), strnlen(reinterpret_cast<const char*>(dm.dmDeviceName), CCHDEVICENAME));
  // The header is followed by three zero-terminated strings; 9 is "WINSPOOL" with its zero. After
  // the 8-byte header a device name of 10 characters starts at 17 and the output file at 28.
  const size_t size = sizeof(DEVNAMES) + 9 + deviceName.size() + 1 + s.outputFile.size() + 1;
  // DEVNAMES holds 16-bit offsets, so a larger block could not be addressed; the dialog then
  // starts without names.
  if (size > 0xFFFF || !(*names = GlobalAlloc(GHND, size))) return;
  auto* bytes = static_cast<char*>(GlobalLock(*names));
  const DEVNAMES head{sizeof(DEVNAMES), static_cast<WORD>(sizeof(DEVNAMES) + 9),
                      static_cast<WORD>(sizeof(DEVNAMES) + 9 + deviceName.size() + 1), 0};
  std::memcpy(bytes, &head, sizeof head);
  std::memcpy(bytes + head.wDriverOffset, "WINSPOOL", 9);
  std::memcpy(bytes + head.wDeviceOffset, deviceName.c_str(), deviceName.size() + 1);
  std::memcpy(bytes + head.wOutputOffset, s.outputFile.c_str(), s.outputFile.size() + 1);
  GlobalUnlock(*names);
}

// What the dialogs chose, back into the settings.
void blocksToSettings(HGLOBAL mode, HGLOBAL names, CP_PrintSettings& s, bool printDialog, bool toFile) {
  // A missing block, or one too small for the structure, leaves the settings it would have filled
  // as they were.
  if (mode && GlobalSize(mode) >= sizeof(DEVMODEA)) {
    const auto* dm = static_cast<const DEVMODEA*>(GlobalLock(mode));
    s.paperSize = dm->dmPaperSize;
    s.orientation = dm->dmOrientation == 2 ? 2 : 1;
    GlobalUnlock(mode);
  }
  if (names && GlobalSize(names) >= sizeof(DEVNAMES)) {
    const size_t size = GlobalSize(names);
    const auto* bytes = static_cast<const char*>(GlobalLock(names));
    DEVNAMES head;
    std::memcpy(&head, bytes, sizeof head);
    // An offset counts only when it lies inside the block and a zero follows before the block's
    // end; otherwise the text is empty.
    auto text = [&](WORD at) {
      return at < size && std::memchr(bytes + at, 0, size - at) ? std::string(bytes + at) : std::string();
    };
    s.printerName = text(head.wDeviceOffset);
    // The page set-up keeps the output file, while the print dialog sets or clears it by its
    // print-to-file choice.
    if (printDialog) s.outputFile = toFile ? text(head.wOutputOffset) : std::string();
    GlobalUnlock(names);
  }
}

}  // namespace

// The owner is asked for each time a dialog opens, so it may change after the presenter was made;
// a null function gives a dialog without an owner.
CP_Printer::Presenter CP_Printer::CommonDialogs(HWND (*owner)()) {
  return [owner](DialogKind kind, CP_PrintSettings& s) {
    HGLOBAL mode, names;
    settingsToBlocks(s, &mode, &names);
    bool ok = false;
    if (kind == DialogKind::PageSetup) {
      PAGESETUPDLGA psd{};
      psd.lStructSize = sizeof psd;
      psd.hwndOwner = owner ? owner() : nullptr;
      psd.hDevMode = mode;
      psd.hDevNames = names;
      ok = PageSetupDlgA(&psd);
      // The dialog may have replaced the blocks, so its handles are the ones to read and free from
      // here on.
      mode = psd.hDevMode;
      names = psd.hDevNames;
      if (ok) blocksToSettings(mode, names, s, false, false);
    } else {
      PRINTDLGA pd{};
      pd.lStructSize = sizeof pd;
      pd.hwndOwner = owner ? owner() : nullptr;
      pd.hDevMode = mode;
      pd.hDevNames = names;
      // With no known page count (lastPage 0) the choice of pages is disabled. The dialog's page
      // fields are 16-bit, hence the cap of 0xFFFF below.
      pd.Flags = (s.lastPage > 0 ? 0 : PD_NOPAGENUMS) | PD_NOSELECTION | (s.outputFile.empty() ? 0 : PD_PRINTTOFILE);
      pd.nMinPage = 1;
      pd.nMaxPage = static_cast<WORD>(std::clamp(s.lastPage, 1L, 0xFFFFL));
      pd.nFromPage = 1;
      pd.nToPage = pd.nMaxPage;
      pd.nCopies = static_cast<WORD>(std::clamp(s.copies, 1L, 9999L));
      ok = PrintDlgA(&pd);
      mode = pd.hDevMode;
      names = pd.hDevNames;
      if (ok) {
        blocksToSettings(mode, names, s, true, (pd.Flags & PD_PRINTTOFILE) != 0);
        s.copies = pd.nCopies;
        // Without a chosen range firstPage and lastPage stay as the caller set them.
        if (pd.Flags & PD_PAGENUMS) {
          s.firstPage = pd.nFromPage;
          s.lastPage = pd.nToPage;
        }
      }
    }
    // The blocks belong to the caller of the dialog and are freed after a cancel too.
    if (mode) GlobalFree(mode);
    if (names) GlobalFree(names);
    return ok;
  };
}

HDC CP_Printer::CreatePrinterDC() const {
  const char* device = m_settings.printerName.empty() ? nullptr : m_settings.printerName.c_str();
  // With no buffer and mode 0 the call returns the bytes needed, including the driver's private
  // data behind DEVMODEA; that is why the block is a byte vector.
  const LONG size = DocumentPropertiesA(nullptr, nullptr, const_cast<LPSTR>(device), nullptr, nullptr, 0);
  if (size <= 0) return nullptr;
  std::vector<uint8_t> block(static_cast<size_t>(size));
  auto* mode = reinterpret_cast<DEVMODEA*>(block.data());
  if (DocumentPropertiesA(nullptr, nullptr, const_cast<LPSTR>(device), mode, nullptr, DM_OUT_BUFFER) < 0)
    return CreateDCA("WINSPOOL", device, nullptr, nullptr);
  if (m_settings.paperSize > 0) {
    mode->dmPaperSize = m_settings.paperSize;
    // The dmFields bits tell the driver which members count; a value without its bit may be
    // ignored.
    mode->dmFields |= DM_PAPERSIZE;
  }
  mode->dmOrientation = m_settings.orientation == 2 ? 2 : 1;
  mode->dmFields |= DM_ORIENTATION;
  return CreateDCA("WINSPOOL", device, nullptr, mode);
}

bool CP_Printer::readMetrics() {
  HDC dc = CreatePrinterDC();
  if (!dc) return false;
  m_dpi = GetDeviceCaps(dc, LOGPIXELSY);
  m_physical = {GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT)};
  m_printable = {GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
  m_offset = {GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY)};
  DeleteDC(dc);
  return m_dpi > 0;
}

bool CP_Printer::IsPrinterAvailable() {
  HDC dc = CreatePrinterDC();
  if (!dc) return false;
  DeleteDC(dc);
  return true;
}

// False can also mean that no printer DC could be made; accepted settings stand even then.
bool CP_Printer::DoPageSetup() {
  CP_PrintSettings edited = m_settings;
  if (presenter() && !presenter()(DialogKind::PageSetup, edited)) return false;
  m_settings = edited;
  return readMetrics();
}

bool CP_Printer::DoPrintDialog(long pageCount, bool hasSelection) {
  CP_PrintSettings edited = m_settings;
  edited.firstPage = 1;
  edited.lastPage = pageCount;
  edited.selectionOnly = false;
  if (presenter() && !presenter()(DialogKind::Print, edited)) return false;
  if (!hasSelection) edited.selectionOnly = false;
  if (edited.copies < 1) edited.copies = 1;
  if (edited.firstPage < 1) edited.firstPage = 1;
  // With 5 pages, an answer of 3 to 9 becomes 3 to 5. An answer of 7 to 9 becomes 7 to 5, which is
  // refused below with the old settings untouched.
  if (pageCount > 0 && (edited.lastPage <= 0 || edited.lastPage > pageCount)) edited.lastPage = pageCount;
  if (edited.lastPage > 0 && edited.lastPage < edited.firstPage) return false;
  m_settings = edited;
  return IsPrinterAvailable();
}

CP_Rect CP_Printer::GetPageRect() {
  // When no DC can be made the measures keep their last values, or zero if none were ever read.
  readMetrics();
  return CP_Rect(CP_ZERO_POINT, m_physical);
}

CP_Rect CP_Printer::GetPrintAreaRect() {
  readMetrics();
  return CP_Rect(m_offset, m_printable);
}

CP_Point CP_Printer::GetNonPrintableOffset() {
  readMetrics();
  return m_offset;
}

long CP_Printer::GetResolution() {
  readMetrics();
  return m_dpi;
}

CP_Size CP_Printer::GetPrintAreaTwips() {
  if (!readMetrics()) return {};
  // 4800 pixels at 600 dpi are 8 inches, or 11520 twips. The 64-bit product keeps large pixel
  // counts from overflowing, and the early return keeps the divisor above zero.
  return {static_cast<long>(int64_t(m_printable.width) * 1440 / m_dpi),
          static_cast<long>(int64_t(m_printable.height) * 1440 / m_dpi)};
}
