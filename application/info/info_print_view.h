#pragma once
// CInfoPrintView: the rows of a record information on paper - each row's
// field name and the value it shows (unsaved edits included), one row below
// the other on as many pages as they need. A row taller than a page stands
// alone on its page, cut at the page's end.

#include <vector>

#include "application/preview/print_view.h"

class CInfoContents;
class CInfoItem;

// The index of the first row of each page for rows `heights` high on pages
// whose body is `bodyHeight` high: page 1 starts with row 0; a row that
// does not fit below others starts the next page.
std::vector<long> paginateInfoRows(const std::vector<long>& heights, long bodyHeight);

// The printed height of a row in points (line height L): texts as many whole
// lines as they take over `valueWidth`, other values their field's lines,
// plus the row's margins; never more than `available`.
long infoRowPrintHeight(const CInfoItem& row, long valueWidth, long available);

class CInfoPrintView : public CPrintView {
 public:
  CInfoPrintView(CInfoContents* contents, const CXString& title);

  using CPrintView::CountTiles;
  void CountTiles(const CP_Rect& pageRect, long* across, long* down) override;
  void drawContent(CP_Canvas* canvas, const CP_Rect& bodyRect, long page) override;
  const std::vector<long>& pageStarts() const { return m_pageStarts; }

 private:
  CInfoContents* m_contents;
  std::vector<long> m_pageStarts;
  long m_valueWidth = 400;
};

// Commands 527 and 255 of an information view: prints, or previews, its rows.
long printInformation(CInfoContents* contents, bool preview);
