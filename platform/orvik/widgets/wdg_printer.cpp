#include "platform/orvik/widgets/wdg_printer.h"

#include <cstring>
#include <vector>

namespace {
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

HDC CP_Printer::CreatePrinterDC() const {
  const char* device = m_settings.printerName.empty() ? nullptr : m_settings.printerName.c_str();
  const LONG size = DocumentPropertiesA(nullptr, nullptr, const_cast<LPSTR>(device), nullptr, nullptr, 0);
  if (size <= 0) return nullptr;
  std::vector<uint8_t> block(static_cast<size_t>(size));
  auto* mode = reinterpret_cast<DEVMODEA*>(block.data());
  if (DocumentPropertiesA(nullptr, nullptr, const_cast<LPSTR>(device), mode, nullptr, DM_OUT_BUFFER) < 0)
    return CreateDCA("WINSPOOL", device, nullptr, nullptr);
  if (m_settings.paperSize > 0) {
    mode->dmPaperSize = m_settings.paperSize;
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
  if (pageCount > 0 && (edited.lastPage <= 0 || edited.lastPage > pageCount)) edited.lastPage = pageCount;
  if (edited.lastPage > 0 && edited.lastPage < edited.firstPage) return false;
  m_settings = edited;
  return IsPrinterAvailable();
}

CP_Rect CP_Printer::GetPageRect() {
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
  return {static_cast<long>(int64_t(m_printable.width) * 1440 / m_dpi),
          static_cast<long>(int64_t(m_printable.height) * 1440 / m_dpi)};
}
