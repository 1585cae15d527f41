/*
 * Prints a view on the printer or shows it one page at a time in a preview window, with the same
 * drawing code for both. printOrPreviewView takes ownership of the view and calls prepare, which
 * fixes the units and the direction of y that the later measuring and drawing rely on. Printing
 * then runs through OnPrintSelf, the preview through OnDrawSelf, and both end in printWithCanvas,
 * which divides the area into header, content and footer. The preview window deletes its view,
 * takes itself off its owner's list and gives back the focus and command target it found.
 */
#include "application/preview/print_view.h"

#include <algorithm>
#include <cstdlib>

#include "application/base/start_state.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/time_utils.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/orvik/widgets/wdg_printer.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/icon_api.h"
#include "platform/win32/controls/scroll_api.h"
#include "platform/win32/fonts/fonts.h"
#include "platform/win32/nls/nls.h"
#include "platform/win32/user/input_api.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/system_metrics.h"
#include "platform/win32/user/user_messages.h"
#include "platform/win32/user/user_styles.h"
#include "platform/win32/user/window_api.h"

namespace {
constexpr long kCmdClose = 3;
constexpr long kCmdCloseWindow = 41;
}  // namespace

// ---- the owner

void CPrintPreviewOwner::removePrintPreview(CPrintPreviewWindow* preview) { std::erase(m_previews, preview); }

// The loop advances because the destructor of a preview window calls removePrintPreview on its
// owner, which shortens the list. Deleting without that removal would make it run forever on a
// dangling pointer.
void CPrintPreviewOwner::closePrintPreviews() {
  while (!m_previews.empty()) delete m_previews.back();
}

// ---- fonts

const char* printFontNameForLanguage(long language) {
  // The low byte alone decides, with the codes that printInputLanguage returns; its 0 for other
  // languages ends in the default font.
  switch (language & 0xFF) {
    case 1: case 2: case 4: case 10: case 11: case 12:
      return "Times New Roman";
    case 3:
      return "MS UI Gothic";
    case 9:
      return "Batang";
    case 13:
      return "MingLiU";
    case 14:
      return "SimSun";
    default:
      return "Lucida Sans Unicode";
  }
}

long printInputLanguage(unsigned language) {
  // The framework's input-language codes of the print font table, from the
  // user's language: 1, 2, 4, 10, 11, 12 the Western European languages,
  // 3 Japanese, 9 Korean, 13 traditional and 14 simplified Chinese.
  switch (PRIMARYLANGID(static_cast<LANGID>(language))) {
    case 0x09: return 1;   // English
    case 0x07: return 2;   // German
    case 0x0C: return 4;   // French
    case 0x10: return 10;  // Italian
    case 0x0A: return 11;  // Spanish
    case 0x13: return 12;  // Dutch
    case 0x11: return 3;   // Japanese
    case 0x12: return 9;   // Korean
    case 0x04: {           // Chinese: Taiwan, Hong Kong and Macao write the traditional characters
      const WORD sub = SUBLANGID(static_cast<LANGID>(language));
      // For example 0x0404 has primary language 0x04 and sublanguage 1, giving 13 and so MingLiU,
      // while 0x0804 has sublanguage 2, giving 14 and so SimSun.
      return sub == 0x01 || sub == 0x03 || sub == 0x05 ? 13 : 14;
    }
    default: return 0;
  }
}

void getPrintFontName(CXString& out) { out = CXString(printFontNameForLanguage(printInputLanguage(GetUserDefaultLangID()))); }

// ---- the view

CPrintView::CPrintView(const CXString& title, bool offerSelection, bool printSelection)
    : m_offerSelection(offerSelection), m_printSelection(printSelection), m_title(title) {}

CPrintView::~CPrintView() = default;

void CPrintView::prepare(bool preview) {
  // The preview works in points with y growing downward, printing in 1/1440 inch with y growing
  // upward. The band heights are scaled in place, so this must run once per view: a header of 20
  // becomes 400 for printing, and a second call would scale it again.
  m_preview = preview;
  m_unitsPerInch = preview ? 72 : 1440;
  m_unitsPerPoint = preview ? 1 : 20;
  m_yDirection = preview ? 1 : -1;
  m_headerHeight *= m_unitsPerPoint;
  m_footerHeight *= m_unitsPerPoint;
  // The integer arithmetic below gives a size of 11 * 20 * 3 / 4 = 165 when printing and 33 / 4 =
  // 8 in the preview, where the fraction is dropped.
  CXString name;
  getPrintFontName(name);
  // The framework's font sizes are screen points (96 pixels an inch) in the
  // device's units: 11 of the page's points are 3/4 as many of those.
  m_font.SetNameAndSize(name, 11 * m_unitsPerPoint * 3 / 4);
}

CP_Rect CPrintView::toUnits(const CP_Rect& pixels) {
  // A resolution of 0 or less counts as 1, which keeps the division below defined.
  const long dpi = std::max(1L, CP_Printer::Instance().GetResolution());
  // Pixels become whole points before they are scaled to units, so printing and preview round
  // alike. At 600 dots an inch, 4960 pixels give 595 points: 595 units in the preview, 11900 in
  // print. The product is formed in 64 bits so that it cannot overflow a 32-bit long.
  auto h = [&](long v) { return static_cast<long>(int64_t(v) * 72 / dpi) * m_unitsPerPoint; };
  auto v = [&](long x) { return h(x) * m_yDirection; };
  return CP_Rect(v(pixels.top), h(pixels.left), v(pixels.bottom), h(pixels.right));
}

CP_Rect CPrintView::getPageRect() { return toUnits(CP_Printer::Instance().GetPageRect()); }

CP_Rect CPrintView::getPrintAreaRect() { return toUnits(CP_Printer::Instance().GetPrintAreaRect()); }

// The size passed in is ignored and the printable area is used, as in the preview window's
// constructor, so both arrive at the same number of pages. A count below 1 in either direction is
// taken as 1.
long CPrintView::CountTiles(const CP_Size&) {
  long across = 1, down = 1;
  CountTiles(getPrintAreaRect(), &across, &down);
  return std::max(1L, across) * std::max(1L, down);
}

void CPrintView::OnPrintSelf(CP_Canvas* canvas, long page, const CP_Rect&) {
  // The framework moves its window origin down one page per page; this view
  // draws every page from the top of the printable area.
  if (canvas && canvas->GetDC()) SetWindowOrgEx(canvas->GetDC(), 0, 0, nullptr);
  // The page index received here starts at 0, while printWithCanvas and the drawing methods count
  // from 1.
  printWithCanvas(canvas, page + 1);
}

void CPrintView::printWithCanvas(CP_Canvas* canvas, long page) {
  if (!canvas) return;
  CP_Rect area = getPrintAreaRect();
  // The area relative to where the device's drawing starts: the printable
  // corner while printing; in the preview the sheet's, so the margins show.
  const long width = area.right - area.left, height = area.bottom - area.top;
  area.left = 0, area.top = 0, area.right = width, area.bottom = height;
  if (m_preview) {
    const CP_Point offset = CP_Printer::Instance().GetNonPrintableOffset();
    // A rectangle without extent carries the offset point through toUnits, which gives it the same
    // rounding and direction as the area.
    const CP_Rect shifted = toUnits(CP_Rect(offset.v, offset.h, offset.v, offset.h));
    area.left += shifted.left, area.right += shifted.left;
    area.top += shifted.top, area.bottom += shifted.top;
  }
  // Multiplying by the direction lets one set of sums serve both cases. In print, an area from 0
  // to -15000 with bands of 400 gives a header from 0 to -400, content from -400 to -14600 and a
  // footer from -14600 to -15000.
  const long y = m_yDirection;
  if (m_headerHeight > 0)
    drawHeader(canvas, CP_Rect(area.top, area.left, area.top + y * m_headerHeight, area.right), page);
  drawContent(canvas, CP_Rect(area.top + y * m_headerHeight, area.left, area.bottom - y * m_footerHeight, area.right),
              page);
  if (m_footerHeight > 0)
    drawFooter(canvas, CP_Rect(area.bottom - y * m_footerHeight, area.left, area.bottom, area.right), page);
}

// Leaves its band blank; printWithCanvas still takes the header's height off the content.
void CPrintView::drawHeader(CP_Canvas*, const CP_Rect&, long) {}

void CPrintView::drawFooter(CP_Canvas* canvas, const CP_Rect& band, long page) {
  HDC dc = canvas->GetDC();
  if (!dc) return;
  canvas->SetForegroundColor(CP_RGB_BLACK);
  // The pen is one point thick in either unit. The old pen is selected back before this one is
  // deleted, because a pen must not be deleted while a device context is using it.
  HPEN pen = CreatePen(PS_SOLID, static_cast<int>(m_unitsPerPoint), RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  MoveToEx(dc, band.left, band.top, nullptr);
  LineTo(dc, band.right, band.top);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  CP_Font font = m_font;
  font.UseInCanvas(canvas);
  CXString number;
  number.Format("%d", static_cast<long>(page & 0xFFFF));
  drawBandText(canvas, m_title, band, kCP_AlignLeft);
  drawBandText(canvas, number, band, kCP_AlignCenter);
  drawBandText(canvas, oiuTimeToDateStr(oiuCurrentTime()), band, kCP_AlignRight);
}

void CPrintView::drawBandText(CP_Canvas* canvas, const CXString& text, const CP_Rect& band, long alignment) const {
  HDC dc = canvas ? canvas->GetDC() : nullptr;
  if (!dc || text.isEmpty()) return;
  const long width = std::labs(band.right - band.left);
  SIZE size{};
  auto measure = [&](const std::u16string& t) {
    GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &size);
    return static_cast<long>(size.cx);
  };
  std::u16string shown = text.str16();
  if (measure(shown) > width) {
    const std::u16string dots = u"\u2026";
    while (!shown.empty() && measure(shown + dots) > width) shown.pop_back();
    // Characters were dropped from the end until the text and the ellipsis fitted together. In a
    // band too narrow even for the ellipsis, the ellipsis alone remains.
    shown += dots;
  }
  // The order matters: measure fills size, and the height is then read from that same measurement.
  const long textWidth = measure(shown), textHeight = std::labs(size.cy);
  long x = std::min(band.left, band.right);
  // The slack is split for centring, so a text 100 wide in a band of 500 starts 200 in; right
  // alignment uses the whole 400.
  if (alignment == kCP_AlignCenter) x += (width - textWidth) / 2;
  else if (alignment == kCP_AlignRight) x += width - textWidth;
  // The band's top as it is seen: the larger value while y grows upward.
  const long top = m_yDirection < 0 ? std::max(band.top, band.bottom) : std::min(band.top, band.bottom);
  // Centres the text vertically in the direction of y. A print band from -14600 to -15000 with a
  // text height of 200 gives -14700. Text taller than the band starts at its top, since the slack
  // is held at 0.
  const long y = top + m_yDirection * std::max(0L, (std::labs(band.bottom - band.top) - textHeight) / 2);
  SetTextAlign(dc, TA_TOP | TA_LEFT);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  TextOutW(dc, static_cast<int>(x), static_cast<int>(y), shown.c_str(), static_cast<int>(shown.size()));
}

// ---- the preview window

namespace {
HICON previewIcon() {
  // Loaded on the first call and kept. LoadIconA returns a shared icon, which needs no
  // DestroyIcon.
  static const HICON icon = LoadIconA(getResourceInstance(), MAKEINTRESOURCEA(201));
  return icon;
}
}  // namespace

// Takes over the view, which must not be null because its pages are counted here. Focus and
// command target are noted before the other windows are deactivated, so that the destructor can
// restore them.
CPrintPreviewWindow::CPrintPreviewWindow(const CP_S_WindowProperty& property, const CXString& title, CPrintView* view,
                                         CPrintPreviewOwner* owner)
    : CP_Window(CP_M_Commander::gCurrentTarget, property, CXString(), 1, nullptr, 0), m_view(view), m_owner(owner) {
  SetTitle_Unicode(title.getUChars());
  m_previousFocus = GetFocus();
  m_previousTarget = CP_M_Commander::gCurrentTarget;
  CUI_Desktop::Deactivate(this);
  if (m_owner) m_owner->showFindWindows(false);
  if (HICON icon = previewIcon()) SendMessageW(GetFrameWindow(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  long across = 1, down = 1;
  m_view->CountTiles(m_view->getPrintAreaRect(), &across, &down);
  m_pageCount = std::max(1L, across) * std::max(1L, down);
  m_currentPage = 1;
  if (m_pageCount == 1) {
    ShowScrollBar(GetFrameWindow(), SB_VERT, FALSE);
  } else {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // Scroll position p stands for page p + 1, so five pages use 0 to 4. With nPage at 1 the thumb
    // can reach nMax, the last page.
    info.nMax = static_cast<int>(m_pageCount - 1);
    info.nPage = 1;
    info.nPos = 0;
    SetScrollInfo(GetFrameWindow(), SB_VERT, &info, TRUE);
  }
}

CPrintPreviewWindow::~CPrintPreviewWindow() {
  if (m_owner) m_owner->removePrintPreview(this);
  delete m_view;
  m_view = nullptr;
  // The other windows are reactivated before the target and the focus go back to them. IsWindow
  // guards against a focus window that was destroyed while the preview was open.
  CUI_Desktop::Activate(this);
  if (m_owner) m_owner->showFindWindows(true);
  if (m_previousTarget) CP_M_Commander::SwitchTarget(m_previousTarget);
  if (m_previousFocus && ::IsWindow(m_previousFocus)) ::SetFocus(m_previousFocus);
}

bool CPrintPreviewWindow::goToPage(long page) {
  // Out-of-range requests are drawn to the nearest page, so the callers can add or subtract 1
  // freely. On the first page a request for 0 becomes 1, which changes nothing and saves a redraw.
  page = std::clamp(page, 1L, m_pageCount);
  if (page == m_currentPage) return false;
  m_currentPage = page;
  SetScrollPos(GetFrameWindow(), SB_VERT, static_cast<int>(m_currentPage - 1), TRUE);
  DoRefresh();
  return true;
}

void CPrintPreviewWindow::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  HDC dc = canvas ? canvas->GetDC() : nullptr;
  if (!dc || !m_view) return;
  const CP_Rect page = m_view->getPageRect();
  const CP_Size frame = GetFrameSize();
  // The white sheet is filled before the mapping changes, while coordinates are still the window's
  // pixels.
  canvas->FillRect(CP_Rect(CP_ZERO_POINT, frame), CP_RGB_WHITE);
  const int saved = SaveDC(dc);
  SetMapMode(dc, MM_ISOTROPIC);
  // In MM_ISOTROPIC the window extent must be set before the viewport extent, because Windows
  // adjusts the viewport to keep the scales equal. A page of 595 by 842 points in a window of 1190
  // by 1684 pixels is drawn at two pixels a point.
  SetWindowExtEx(dc, std::max(1L, page.right - page.left), std::max(1L, page.bottom - page.top), nullptr);
  SetViewportExtEx(dc, std::max(1L, frame.width), std::max(1L, frame.height), nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  m_view->printWithCanvas(canvas, m_currentPage);
  RestoreDC(dc, saved);
}

bool CPrintPreviewWindow::HandleWinProcMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_KEYDOWN) {
    switch (wParam) {
      case VK_ESCAPE:
        // Posted rather than closed directly, so the window still exists when the base class is
        // given this same message below.
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        break;
      case VK_F4:
        if (GetAsyncKeyState(VK_CONTROL) & 0x8000) PostMessageW(hwnd, WM_CLOSE, 0, 0);
        break;
      case VK_PRIOR:
      case VK_UP:
        goToPage(m_currentPage - 1);
        break;
      case VK_NEXT:
      case VK_DOWN:
        goToPage(m_currentPage + 1);
        break;
      case VK_HOME:
        goToPage(1);
        break;
      case VK_END:
        goToPage(m_pageCount);
        break;
      default:
        break;
    }
  } else if (msg == WM_VSCROLL) {
    switch (LOWORD(wParam)) {
      case SB_LINEUP:
      case SB_PAGEUP:
        goToPage(m_currentPage - 1);
        break;
      case SB_LINEDOWN:
      case SB_PAGEDOWN:
        goToPage(m_currentPage + 1);
        break;
      case SB_THUMBTRACK: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        // The 32-bit tracking position is fetched because the one in wParam holds just 16 bits.
        // Adding 1 turns it into a page number.
        info.fMask = SIF_TRACKPOS;
        if (GetScrollInfo(hwnd, SB_VERT, &info)) goToPage(info.nTrackPos + 1);
        break;
      }
      case SB_TOP:
        goToPage(1);
        break;
      case SB_BOTTOM:
        goToPage(m_pageCount);
        break;
      default:
        break;
    }
  }
  return CP_Window::HandleWinProcMessage(hwnd, msg, wParam, lParam, result);
}

long CPrintPreviewWindow::DoMenuCommand(long command) {
  if (command == kCmdClose || command == kCmdCloseWindow) {
    // DoClose may destroy this window, so the method returns without using a member.
    DoClose();
    return 0;
  }
  return CP_Window::DoMenuCommand(command);
}

void CPrintPreviewWindow::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  if (command == kCmdClose || command == kCmdCloseWindow) {
    enabler->EnableItem(command);
    return;
  }
  CP_Window::UpdateMenuStatus(command, enabler);
}

// ---- printing or previewing

long printOrPreviewView(CPrintView* view, CPrintPreviewOwner* owner, long mode, CPrintPreviewWindow** out) {
  // Cleared first, so that the failing paths and printing leave the caller with null rather than
  // an old pointer.
  if (out) *out = nullptr;
  if (!view) return 0;
  // Comes before the counting and measuring, which depend on the units it sets. From here on the
  // view belongs to this function: it is deleted or handed to the preview window, so the caller
  // must not use it after printing or a failure.
  view->prepare(mode != 0);
  CP_Printer& printer = CP_Printer::Instance();
  if (mode == 0) {
    const long pages = view->CountTiles(CP_Size{});
    if (!printer.DoPrintDialog(pages, view->offersSelection() && view->printsSelection())) {
      delete view;
      return 0;
    }
    // The dialog may have changed the choice, so its answer replaces the one the view was created
    // with.
    if (view->offersSelection()) view->setPrintSelection(printer.Settings().selectionOnly);
    const bool printed = view->DoPrint(printer, view->title());
    delete view;
    // A printer that is not there, or a spooler that refused the job, is told.
    if (!printed && printer.Settings().outputFile.empty() && !gdiLastSpoolError().empty())
      dlgShowDialog(2, CXString::fromUTF8(gdiLastSpoolError()), 1);
    // A failure without a spooler message, or while printing to a file, is reported through the 0
    // alone.
    return printed ? 1 : 0;
  }
  const CP_Rect page = view->getPageRect();
  CP_S_PaneInfo pane;
  // A provisional size; the real one follows once the page's proportions are compared with the
  // screen.
  pane.left = 0, pane.top = 0, pane.width = 100, pane.height = 100;
  CP_S_WindowProperty property(pane, kCP_WindowTopmost);
  property.style |= WS_VSCROLL;
  auto* window = new (std::nothrow) CPrintPreviewWindow(property, view->title(), view, owner);
  if (!window) {
    // The window was not created and so did not take over the view, which must be deleted here.
    delete view;
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "PrintView", __LINE__);
    return 0;
  }
  const long availableWidth = GetSystemMetrics(SM_CXSCREEN) - GetSystemMetrics(SM_CXVSCROLL) - 20;
  const long availableHeight = GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYCAPTION) - 20;
  const long pageWidth = std::max(1L, page.right - page.left), pageHeight = std::max(1L, page.bottom - page.top);
  const long widthAtFullHeight = pageWidth * availableHeight / pageHeight;
  const long heightAtFullWidth = pageHeight * availableWidth / pageWidth;
  // The page is fitted by whichever side runs out first. With 1000 by 1030 available, a page of
  // 595 by 842 needs a width of 727 at full height and gets 727 by 1030; one of 842 by 595 would
  // need 1457, so it gets the full width and a height of 706.
  if (widthAtFullHeight < availableWidth) window->SetSize({widthAtFullHeight, availableHeight});
  else window->SetSize({availableWidth, heightAtFullWidth});
  if (owner) owner->addPrintPreview(window);
  window->Show();
  if (out) *out = window;
  return 1;
}

long countPagesDown(long records, long perRow, long rowsPerPage) {
  // Zero or negative counts are taken as 1, which keeps the division below defined.
  const long perPage = std::max(1L, perRow) * std::max(1L, rowsPerPage);
  const long quotient = records / perPage;
  // A remainder adds a page, and no records still make one. With 2 per row and 10 rows, 25 records
  // give 1 + 1 = 2 pages, 40 give exactly 2, and 0 give 1.
  return quotient + ((records % perPage != 0 || quotient == 0) ? 1 : 0);
}
