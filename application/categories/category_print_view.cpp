#include "application/categories/category_print_view.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "application/categories/category_host.h"
#include "application/categories/tree_view.h"
#include "platform/orvik/error_state.h"
#include "platform/win32/gdi/gdi.h"

namespace {

CP_Rect ordered(CP_Rect r) {
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (r.left > r.right) std::swap(r.left, r.right);
  return r;
}

// Lets the tree draw in points, y down, from the corner of the page's body:
// on the printer through a 72-units-an-inch mapping at that corner, in the
// preview (points already) by moving the origin there. Undone on going.
class PointsAt {
 public:
  PointsAt(HDC dc, const CP_Rect& body, bool preview) : m_dc(dc), m_saved(SaveDC(dc)) {
    if (preview) {
      OffsetWindowOrgEx(dc, -static_cast<int>(body.left), -static_cast<int>(body.top), nullptr);
      return;
    }
    POINT corner{static_cast<LONG>(body.left), static_cast<LONG>(body.top)};
    LPtoDP(dc, &corner, 1);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 72, 72, nullptr);
    SetViewportExtEx(dc, dpi, dpi, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, corner.x, corner.y, nullptr);
  }
  ~PointsAt() { RestoreDC(m_dc, m_saved); }
  PointsAt(const PointsAt&) = delete;
  PointsAt& operator=(const PointsAt&) = delete;

 private:
  HDC m_dc;
  int m_saved;
};

}  // namespace

CTreePrintView::CTreePrintView(CTreeView* tree, const CXString& title, bool someSelected, bool selectedOnly)
    : CPrintView(title, someSelected, selectedOnly), m_tree(tree), m_model(tree ? tree->getModel() : nullptr) {}

void CTreePrintView::CountTiles(const CP_Rect& pageRect, long* across, long* down) {
  const long scale = std::max(1L, unitsPerPoint());
  const long pageHeight = std::labs(pageRect.bottom - pageRect.top) / scale;
  m_rowsPerLine = 1;
  // A page shorter than one row still takes one row a page.
  m_rowsPerPage = std::max(1L, (pageHeight - (headerHeight() + footerHeight()) / scale) / kRowHeight);
  m_visibleRows = m_model ? m_model->countRows() : 0;
  const long rows = printsSelection() && m_model ? m_model->countSelected() : m_visibleRows;
  if (across) *across = 1;
  if (down) *down = countPagesDown(rows, m_rowsPerLine, m_rowsPerPage);
}

void CTreePrintView::drawPageRecords(CP_Canvas* canvas, const CP_Rect& body, long page) {
  if (!canvas || !canvas->GetDC() || !m_tree || !m_model || m_rowsPerPage <= 0) return;
  HDC dc = canvas->GetDC();
  canvas->FillRect(ordered(body), CP_RGB_WHITE);
  CXString fontName;
  getPrintFontName(fontName);
  CP_Font printFont(fontName, 11 * 3 / 4);  // screen points, as the print views size their fonts
  const PointsAt points(dc, body, isPreview());
  m_tree->beginPrinting(&printFont, kRowHeight, CP_Point(0, 0), 1, 1);
  const long first = (page - 1) * m_rowsPerLine * m_rowsPerPage;
  if (!printsSelection()) {
    m_tree->drawRows(canvas, first, m_rowsPerPage);
  } else {
    // The selection in tree order, whatever order it was made in.
    auto* model = dynamic_cast<CCategoryWrapper*>(m_model);
    m_selected.clear();
    std::vector<long> rows;
    for (long row = 0; model && row < m_visibleRows; ++row) {
      int32_t id = 0;
      CCategoryRec* record = nullptr;
      if (model->getNodeInfoByRow(1, row, &id, nullptr, nullptr, nullptr, nullptr, &record) && record &&
          model->isRowSelected(row)) {
        m_selected.push_back({id, record->catalogID});
        rows.push_back(row);
      }
    }
    for (long i = first; i < first + m_rowsPerPage && i < static_cast<long>(rows.size()); ++i) {
      // Each selected row on the next line of the page.
      const int line = static_cast<int>((i - first) * kRowHeight);
      OffsetWindowOrgEx(dc, 0, -line, nullptr);
      m_tree->drawRows(canvas, rows[static_cast<size_t>(i)], 1);
      OffsetWindowOrgEx(dc, 0, line, nullptr);
    }
  }
  m_tree->endPrinting();
}

long CCategoryWrapper::printTree(long mode, long selectedOnly) {
  CTreeView* tree = getView();
  if (!tree) return 0;
  const CXString title = m_host ? m_host->getCategoryHostTitle() : CXString();
  auto* view = new (std::nothrow) CTreePrintView(tree, title, countSelected() > 0, selectedOnly != 0);
  if (!view) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "TreePrintView", __LINE__);
    return 0;
  }
  return printOrPreviewView(view, m_host ? m_host->getCategoryPrintOwner() : nullptr, mode);
}
