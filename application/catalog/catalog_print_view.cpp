/*
 * Prints or previews the rows of a record list, as a table of columns in view mode 0 and as a grid
 * of drawn cells in the other modes. printRecords creates the view and hands it on to be printed
 * or shown. CountTiles has to run before any drawing, because it stores how many rows, cells and
 * columns fit a page, and the drawing methods derive a page's content from those values and the
 * page number. Sizes are worked out in points, 72 to the inch, and multiplied by unitsPerPoint for
 * the canvas, while yDirection gives the sign that leads down the page.
 */
#include "application/catalog/catalog_print_view.h"

#include <algorithm>
#include <cstdlib>

#include "application/catalog/catalog_view.h"
#include "application/catalog/record_list.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/widgets/wdg_printer.h"
#include "platform/win32/fonts/fonts.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/paint_api.h"

namespace {

// Falls back to 96 when there is no screen context or it reports nothing usable, so later
// divisions by this value cannot be by zero.
long screenDpi() {
  HDC screen = GetDC(nullptr);
  const long dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// A rectangle with its top numerically above its bottom, as text drawing takes it.
CP_Rect ordered(CP_Rect r) {
  // Where y grows upwards, a band's top is the larger number; the swap gives the fill a normal
  // rectangle.
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (r.left > r.right) std::swap(r.left, r.right);
  return r;
}

}  // namespace

// With widths 200, 200 and 300 on a page 450 wide, the third column would reach 700, so the pages
// are 0, 0, 1 and the result is 2. A column that fits exactly stays on its page.
long pageColumns(const std::vector<long>& widths, long pageWidth, std::vector<long>* pageOf) {
  if (pageOf) pageOf->clear();
  long page = 0, running = 0;
  bool first = true;
  for (long w : widths) {
    // The first column never starts a new page, so one that is too wide does not leave an empty
    // page before it.
    if (!first && running + w > pageWidth) {
      ++page;
      running = 0;
    }
    running += w;
    first = false;
    if (pageOf) pageOf->push_back(page);
  }
  return page + 1;
}

// m_details is worked out from m_list and m_columnCount from m_details, so these members must stay
// declared in that order. View mode and column count are fixed here for the whole print.
CCatalogPrintView::CCatalogPrintView(CCatalogView* window, const CXString& title, bool someSelected, bool selectedOnly)
    : CPrintView(title, someSelected, selectedOnly),
      m_window(window),
      m_list(window ? window->getRecordList() : nullptr),
      m_details(m_list && m_list->GetViewMode() == 0),
      m_columnCount(m_details ? m_list->CountColumns() : 0),
      m_screenDpi(screenDpi()) {
  setHeaderHeight(17);
  m_columnPages.reserve(128);
}

CCatalogPrintView::~CCatalogPrintView() = default;

// Neither side is ever below 1, since CountTiles divides by both.
CP_Size CCatalogPrintView::cellSize() const {
  if (!m_list) return {1, 1};
  if (m_details) {
    const long height = m_list->GetRowHeight();
    // Three units of the row height are kept unscaled. At 96 dpi a row of 19 pixels becomes 16 *
    // 72 / 96 + 3 = 15 points.
    return {std::max(1L, m_list->GetFrameSize().width), std::max(1L, (height - 3) * 72 / m_screenDpi + 3)};
  }
  const CP_Size cell = m_list->GetCellSize();
  return {std::max(1L, cell.width), std::max(1L, cell.height)};
}

// A column of 100 pixels at 96 dpi becomes 75 points; one whose data cannot be read gets width 0.
long CCatalogPrintView::columnWidthPoints(long column) const {
  CUI_LV_Column c;
  if (!m_list || !m_list->GetColumnInfo(column, c)) return 0;
  return c.width * 72 / m_screenDpi;
}

// Gives list row numbers, either the selected ones or all from 0 upwards; page positions are
// indexes into this list.
std::vector<long> CCatalogPrintView::rowsToPrint() const {
  std::vector<long> rows;
  if (!m_list) return rows;
  if (printsSelection()) return m_list->GetSelectedRows();
  rows.resize(static_cast<size_t>(m_list->GetItemCount()));
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<long>(i);
  return rows;
}

void CCatalogPrintView::CountTiles(const CP_Rect& pageRect, long* across, long* down) {
  const long scale = std::max(1L, unitsPerPoint());
  // The absolute value is needed because top may be larger or smaller than bottom, depending on
  // the y direction.
  const long pageWidth = std::labs(pageRect.right - pageRect.left) / scale;
  const long pageHeight = std::labs(pageRect.bottom - pageRect.top) / scale;
  const CP_Size cell = cellSize();
  m_recordsPerRow = m_details ? 1 : std::max(1L, pageWidth / cell.width);
  // Header and footer are in canvas units and are converted before they are taken off. With 720
  // points of page, 34 for both bands and rows of 15, 686 / 15 gives 45 rows.
  m_rowsPerPage = std::max(1L, (pageHeight - (headerHeight() + footerHeight()) / scale) / cell.height);
  const long records = m_list ? (printsSelection() ? static_cast<long>(m_list->GetSelectedRows().size()) : m_list->GetItemCount()) : 0;
  if (down) *down = countPagesDown(records, m_recordsPerRow, m_rowsPerPage);
  m_pagesAcross = 1;
  if (m_details) {
    std::vector<long> widths;
    for (long c = 0; c < m_columnCount; ++c) widths.push_back(columnWidthPoints(c));
    m_pagesAcross = pageColumns(widths, pageWidth, &m_columnPages);
  }
  if (across) *across = m_pagesAcross;
}

void CCatalogPrintView::drawPageHeader(CP_Canvas* canvas, const CP_Rect& band, long page) {
  if (!m_details || !canvas || !canvas->GetDC()) return;
  HDC dc = canvas->GetDC();
  const long scale = unitsPerPoint();
  const long acrossIndex = (page - 1) % std::max(1L, m_pagesAcross);
  HPEN pen = CreatePen(PS_SOLID, static_cast<int>(scale), RGB(0, 0, 0));
  // The old pen is kept so that it can be put back, as a pen must not be deleted while it is
  // selected.
  HGDIOBJ old = SelectObject(dc, pen);
  // The rule lies just inside the band, so the body's white does not cover it.
  const long rule = band.bottom - yDirection() * scale;
  MoveToEx(dc, band.left, rule, nullptr);
  LineTo(dc, band.right, rule);
  SelectObject(dc, old);
  DeleteObject(pen);
  CP_Font f = font();
  f.UseInCanvas(canvas);
  canvas->SetForegroundColor(CP_RGB_BLACK);
  long x = band.left;
  // The second limit keeps the index inside m_columnPages, which is empty until CountTiles has
  // filled it.
  for (long c = 0; c < m_columnCount && c < static_cast<long>(m_columnPages.size()); ++c) {
    if (m_columnPages[size_t(c)] != acrossIndex) continue;
    CUI_LV_Column column;
    m_list->GetColumnInfo(c, column);
    // Same width formula as in drawPageRecords, so the titles stand above their columns.
    const long width = columnWidthPoints(c) * scale;
    drawBandText(canvas, column.title, CP_Rect(band.top, x + 2 * scale, band.bottom, x + width - 2 * scale), kCP_AlignLeft);
    x += width;
  }
}

void CCatalogPrintView::drawPageRecords(CP_Canvas* canvas, const CP_Rect& body, long page) {
  if (!canvas || !canvas->GetDC() || !m_list || !m_window) return;
  HDC dc = canvas->GetDC();
  canvas->FillRect(ordered(body), CP_RGB_WHITE);
  const long scale = unitsPerPoint();
  const long y = yDirection();
  const long across = std::max(1L, m_pagesAcross);
  // Pages count from 1 and run across before they run down. With three across, page 5 is the
  // second part of the columns for the second block of rows.
  const long downIndex = (page - 1) / across, acrossIndex = (page - 1) % across;
  const long perPage = m_recordsPerRow * m_rowsPerPage;
  const std::vector<long> rows = rowsToPrint();
  const long first = downIndex * perPage;
  // With 45 rows a page and 100 rows, the third block runs from 90 up to 100. For a block past the
  // end, last is not above first and no row is drawn.
  const long last = std::min<long>(static_cast<long>(rows.size()), first + perPage);
  const CP_Size cell = cellSize();
  if (m_details) {
    CP_Font f = font();
    f.UseInCanvas(canvas);
    canvas->SetForegroundColor(CP_RGB_BLACK);
    const long lineHeight = cell.height * scale;
    for (long i = first; i < last; ++i) {
      const long top = body.top + y * (i - first) * lineHeight;
      long x = body.left;
      for (long c = 0; c < m_columnCount && c < static_cast<long>(m_columnPages.size()); ++c) {
        if (m_columnPages[size_t(c)] != acrossIndex) continue;
        const long width = columnWidthPoints(c) * scale;
        CXString text;
        CUI_LV_ItemInfo info;
        if (CCatalogRows::getItemInfo(rows[size_t(i)], c, nullptr, text, &info, 0, m_window) && !text.isEmpty())
          drawBandText(canvas, text, CP_Rect(top, x + 2 * scale, top + y * lineHeight, x + width - 2 * scale),
                       kCP_AlignLeft);
        // Moves on even when the cell was empty, so the columns after it keep their place.
        x += width;
      }
    }
    return;
  }
  // Picture forms: each cell is drawn in points, y down, from its corner.
  for (long i = first; i < last; ++i) {
    const long index = i - first;
    const long column = index % m_recordsPerRow, line = index / m_recordsPerRow;
    POINT corner{static_cast<LONG>(body.left + column * cell.width * scale + 2 * scale),
                 static_cast<LONG>(body.top + y * (line * cell.height * scale + 2 * scale))};
    // Converted while the page's own mapping still holds, because the viewport origin set below is
    // in device units.
    LPtoDP(dc, &corner, 1);
    const int saved = SaveDC(dc);
    if (!isPreview()) {
      const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
      SetMapMode(dc, MM_ANISOTROPIC);
      // Makes one logical unit a point with y running down: on a 600 dpi printer, 72 units cover
      // 600 pixels.
      SetWindowExtEx(dc, 72, 72, nullptr);
      SetViewportExtEx(dc, dpi, dpi, nullptr);
      SetWindowOrgEx(dc, 0, 0, nullptr);
      SetViewportOrgEx(dc, corner.x, corner.y, nullptr);
    } else {
      // The preview keeps its own scaling; only the origin is shifted, so that 0,0 falls on the
      // cell's corner.
      OffsetWindowOrgEx(dc, -static_cast<int>(body.left + column * cell.width + 2),
                        -static_cast<int>(body.top + line * cell.height + 2), nullptr);
    }
    // Four less on each side length leaves a margin of 2 around the cell, matching the offset of
    // its corner.
    const CP_Rect inner(0, 0, cell.height - 4, cell.width - 4);
    m_window->rows().drawRecordCell(rows[size_t(i)], inner, canvas, 1, 0, 1, 1, 1);
    // Brings back the page mapping, which the next cell's corner is computed with.
    RestoreDC(dc, saved);
  }
}

// Returns 0 when there is no window, no list or no memory. The out pointer is cleared first, so it
// is null after each of these.
long printRecords(CCatalogView* window, long preview, long selectedOnly, CPrintPreviewWindow** out) {
  if (out) *out = nullptr;
  if (!window || !window->getRecordList()) return 0;
  const bool someSelected = !window->getRecordList()->GetSelectedRows().empty();
  auto* view = new (std::nothrow) CCatalogPrintView(window, window->GetTitle(), someSelected, selectedOnly != 0);
  if (!view) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogPrintView", __LINE__);
    return 0;
  }
  // The view is handed over with this call and is neither used nor deleted here afterwards.
  return printOrPreviewView(view, window, preview ? 1 : 0, out);
}
