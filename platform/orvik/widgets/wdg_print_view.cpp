/*
 * Prints a tall image by moving the logical origin down one page height per page and drawing
 * again. DoPrint gets the page size and DC from the printer, CountTiles limits the page range, and
 * OnPrintSelf passes each page on to the added panes.
 */
#include "platform/orvik/widgets/wdg_print_view.h"

#include <algorithm>

CP_PrintView::CP_PrintView(const CP_Size& imageTwips) : CP_View(nullptr, CP_Rect(CP_ZERO_POINT, imageTwips)) {
  SetImageSize(imageTwips.width, imageTwips.height);
}

CP_PrintView::~CP_PrintView() = default;

void CP_PrintView::AddSubpane(CP_Pane* pane) {
  if (pane) m_printPanes.emplace_back(pane);
}

long CP_PrintView::CountTiles(const CP_Size& pageTwips) {
  if (pageTwips.height <= 0 || pageTwips.width <= 0) return 1;
  const long height = std::max(GetImageSize().height, m_frame.Height());
  // Rounds up: an image 31000 high on pages of 15000 needs 3.
  return std::max(1L, (height + pageTwips.height - 1) / pageTwips.height);
}

void CP_PrintView::OnPrintSelf(CP_Canvas* canvas, long page, const CP_Rect& pageTwips) {
  for (auto& pane : m_printPanes) {
    if (auto* view = dynamic_cast<CP_PrintView*>(pane.get())) {
      view->OnPrintSelf(canvas, page, pageTwips);
    } else {
      // OnDrawSelf is not told the page, so the pane draws itself whole each time and the DC's
      // origin decides which part lands on the paper. Its own canvas is put back afterwards.
      CP_Canvas* before = pane->GetCanvas();
      pane->SetCanvas(canvas);
      pane->OnDrawSelf();
      pane->SetCanvas(before);
    }
  }
}

bool CP_PrintView::DoPrint(CP_Printer& printer, const CXString& title) {
  m_printed = 0;
  const CP_Size page = printer.GetPrintAreaTwips();
  if (page.width <= 0 || page.height <= 0) return false;
  HDC dc = printer.CreatePrinterDC();
  if (!dc) return false;
  const CP_PrintSettings& settings = printer.Settings();
  const long tiles = CountTiles(page);
  // Turns the 1-based settings into 0-based tiles: pages 2 to 9 of a 5-page image become tiles 1
  // to 4.
  const long first = std::clamp(settings.firstPage, 1L, tiles) - 1;
  const long last = (settings.lastPage > 0 ? std::min(settings.lastPage, tiles) : tiles) - 1;
  const std::string name = title.getUTF8();
  DOCINFOA info{static_cast<int>(sizeof(DOCINFOA)), name.c_str(),
                settings.outputFile.empty() ? nullptr : settings.outputFile.c_str(), nullptr, 0};
  bool ok = StartDocA(dc, &info) > 0;
  CP_Canvas canvas(dc);
  for (long copy = 0; ok && copy < std::max(1L, settings.copies); ++copy) {
    for (long t = first; ok && t <= last; ++t) {
      ok = StartPage(dc) > 0;
      if (!ok) break;
      const int saved = SaveDC(dc);
      SetMapMode(dc, MM_TWIPS);
      // Page t starts t page heights down the image (y up: at -t * height).
      const long top = -t * page.height;
      // Logical (0, top) now falls on the corner of the printable area. With pages 15000 high,
      // tile 1 covers y from -15000 down to -30000.
      SetWindowOrgEx(dc, 0, top, nullptr);
      SetViewportOrgEx(dc, 0, 0, nullptr);
      OnPrintSelf(&canvas, t, CP_Rect(top, 0, top - page.height, page.width));
      RestoreDC(dc, saved);
      ok = EndPage(dc) > 0;
      if (ok) ++m_printed;
    }
  }
  if (ok) ok = EndDoc(dc) > 0;
  else AbortDoc(dc);
  DeleteDC(dc);
  return ok;
}
