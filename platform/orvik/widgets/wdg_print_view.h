#pragma once
// A view that prints: its image is measured in twips (1/1440 inch) with y up,
// as MM_TWIPS has it, and is cut into pages the printer's printable area
// holds. Each page is drawn by OnPrintSelf, and the sub-panes added with
// AddSubpane print on it after the view itself.

#include <memory>
#include <vector>

#include "platform/orvik/ui/ui_view.h"
#include "platform/orvik/widgets/wdg_printer.h"

class CP_PrintView : public CP_View {
 public:
  // `imageTwips`: the size of what is printed (height 0 = one page).
  explicit CP_PrintView(const CP_Size& imageTwips = {});
  ~CP_PrintView() override;

  // The print view owns what is added.
  void AddSubpane(CP_Pane* pane);
  // The pages the view needs on pages of `pageTwips` (at least 1).
  long CountTiles(const CP_Size& pageTwips) override;
  // Draws page `page` (0-based) on `canvas`, whose DC is in MM_TWIPS: `pageTwips`
  // is the page's part of the image in logical units (y up, so its bottom is
  // below its top: bottom = top - height).
  virtual void OnPrintSelf(CP_Canvas* canvas, long page, const CP_Rect& pageTwips);

  // Prints the pages of the printer's settings; false when the printer is
  // missing or a page failed (the document is then aborted).
  bool DoPrint(CP_Printer& printer, const CXString& title);
  long GetPrintedPageCount() const { return m_printed; }

 private:
  std::vector<std::unique_ptr<CP_Pane>> m_printPanes;
  long m_printed = 0;
};
