#pragma once
// The print views of the client: CPrintView lays a page out in a header, a
// body and a footer band (title, page number and date) and is printed on the
// application's printer or shown in a CPrintPreviewWindow, one page at a time
// scaled to the window, paged with the keys and the vertical scroll bar.
//
// Print units: twips with y up while printing (the printer's MM_TWIPS),
// points with y down in the preview.
//
//   auto* view = new CCatalogPrintView(...);   // a CPrintView subclass
//   printOrPreviewView(view, owner, 0);        // 0 prints, else previews; takes the view

#include <vector>

#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_window.h"
#include "platform/orvik/widgets/wdg_print_view.h"
#include "platform/orvik/xstring.h"

class CPrintPreviewWindow;

// The window a preview belongs to: it lists its open previews and hides its
// find windows while one is open.
class CPrintPreviewOwner {
 public:
  virtual ~CPrintPreviewOwner() = default;
  virtual void addPrintPreview(CPrintPreviewWindow* preview) { m_previews.push_back(preview); }
  virtual void removePrintPreview(CPrintPreviewWindow* preview);
  virtual void showFindWindows(bool) {}
  const std::vector<CPrintPreviewWindow*>& printPreviews() const { return m_previews; }
  // Closes every open preview (the owner goes).
  void closePrintPreviews();

 private:
  std::vector<CPrintPreviewWindow*> m_previews;
};

class CPrintView : public CP_PrintView {
 public:
  CPrintView(const CXString& title, bool offerSelection, bool printSelection);
  ~CPrintView() override;

  // The units and the font for printing or for the preview.
  void prepare(bool preview);
  // The sheet and its printable area in print units.
  CP_Rect getPageRect();
  CP_Rect getPrintAreaRect();
  // Draws page `page` (from 1) into `canvas`, whose mapping is set up.
  void printWithCanvas(CP_Canvas* canvas, long page);

  // The page grid the view needs on pages of `pageRect` (print units).
  virtual void CountTiles(const CP_Rect& pageRect, long* across, long* down) = 0;
  virtual void drawHeader(CP_Canvas* canvas, const CP_Rect& headerRect, long page);
  virtual void drawFooter(CP_Canvas* canvas, const CP_Rect& footerRect, long page);
  virtual void drawContent(CP_Canvas* canvas, const CP_Rect& bodyRect, long page) = 0;

  // CP_PrintView: the pages and one page, as the framework prints them.
  long CountTiles(const CP_Size& pageTwips) override;
  void OnPrintSelf(CP_Canvas* canvas, long page, const CP_Rect& pageTwips) override;

  // One line of text in a band (print units, either direction), centred
  // vertically, cut with an ellipsis to the band's width.
  void drawBandText(CP_Canvas* canvas, const CXString& text, const CP_Rect& band, long alignment) const;

  long unitsPerInch() const { return m_unitsPerInch; }
  long unitsPerPoint() const { return m_unitsPerPoint; }
  long yDirection() const { return m_yDirection; }
  long headerHeight() const { return m_headerHeight; }
  long footerHeight() const { return m_footerHeight; }
  void setHeaderHeight(long points) { m_headerHeight = points; }
  void setFooterHeight(long points) { m_footerHeight = points; }
  bool offersSelection() const { return m_offerSelection; }
  bool printsSelection() const { return m_printSelection; }
  void setPrintSelection(bool on) { m_printSelection = on; }
  const CP_Font& font() const { return m_font; }
  const CXString& title() const { return m_title; }
  bool isPreview() const { return m_preview; }

 private:
  // A printer rectangle of device pixels in print units.
  CP_Rect toUnits(const CP_Rect& pixels);
  long m_unitsPerInch = 1440;
  long m_unitsPerPoint = 20;
  long m_yDirection = -1;
  long m_headerHeight = 0;
  long m_footerHeight = 20;
  bool m_offerSelection;
  bool m_printSelection;
  CP_Font m_font;
  CXString m_title;
  bool m_preview = false;
};

class CPrintPreviewWindow : public CP_Window {
 public:
  CPrintPreviewWindow(const CP_S_WindowProperty& property, const CXString& title, CPrintView* view,
                      CPrintPreviewOwner* owner);
  ~CPrintPreviewWindow() override;

  long pageCount() const { return m_pageCount; }
  long currentPage() const { return m_currentPage; }
  CPrintView* printView() const { return m_view; }
  // Goes to a page (kept within 1 and the page count); true when it changed.
  bool goToPage(long page);

  void OnDrawSelf() override;
  bool HandleWinProcMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  long DoMenuCommand(long command) override;
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override;

 private:
  CPrintView* m_view;
  CPrintPreviewOwner* m_owner;
  long m_pageCount = 1;
  long m_currentPage = 1;
  HWND m_previousFocus = nullptr;
  CP_M_Commander* m_previousTarget = nullptr;
};

// Pages down for `records` in rows of `perRow` with `rowsPerPage` rows a
// page: at least one (an empty view prints one page), with at least one row
// a page and one record a row.
long countPagesDown(long records, long perRow, long rowsPerPage);

// Prints the view (mode 0: through the print dialog) or opens its preview
// (any other mode). The view is handed over: deleted after printing or a
// cancelled dialog, owned by the preview window otherwise. In preview the
// window through `out`. 1 when printed or shown.
long printOrPreviewView(CPrintView* view, CPrintPreviewOwner* owner, long mode, CPrintPreviewWindow** out = nullptr);

// The print font for the keyboard's input language.
void getPrintFontName(CXString& out);
// The same for an input-language code of the framework (its low byte).
const char* printFontNameForLanguage(long language);
// The framework's input-language code of a Windows language id; 0 for one
// the table does not name.
long printInputLanguage(unsigned language);
