#pragma once
// CCatalogPrintView: the record list of a catalog window on paper. In the
// details form a table whose columns are spread over as many pages across as
// they need (each page across repeats the same rows), in a picture form a
// grid of record cells.
//
//   printRecords(window, 0, 0);   // all rows through the print dialog
//   printRecords(window, 1, 1);   // the selected rows in the print preview

#include <vector>

#include "application/preview/print_view.h"

class CCatalogView;
class CRecordList;

// Column paging: columns of `widths` taken in order onto pages `pageWidth`
// wide; a column that does not fit starts the next page (alone when it is
// wider than a page). Each column's page (from 0) in `pageOf`; the number of
// pages across (1 without columns).
long pageColumns(const std::vector<long>& widths, long pageWidth, std::vector<long>* pageOf);

class CCatalogPrintView : public CPrintView {
 public:
  CCatalogPrintView(CCatalogView* window, const CXString& title, bool someSelected, bool selectedOnly);
  ~CCatalogPrintView() override;

  using CPrintView::CountTiles;
  void CountTiles(const CP_Rect& pageRect, long* across, long* down) override;
  void drawHeader(CP_Canvas* canvas, const CP_Rect& headerRect, long page) override { drawPageHeader(canvas, headerRect, page); }
  void drawContent(CP_Canvas* canvas, const CP_Rect& bodyRect, long page) override { drawPageRecords(canvas, bodyRect, page); }
  void drawPageHeader(CP_Canvas* canvas, const CP_Rect& headerRect, long page);
  void drawPageRecords(CP_Canvas* canvas, const CP_Rect& bodyRect, long page);

  long recordsPerRow() const { return m_recordsPerRow; }
  long rowsPerPage() const { return m_rowsPerPage; }
  long pagesAcross() const { return m_pagesAcross; }
  const std::vector<long>& columnPages() const { return m_columnPages; }

 private:
  // The cell in points (the details form's height converted from the screen).
  CP_Size cellSize() const;
  long columnWidthPoints(long column) const;  // column from 0
  std::vector<long> rowsToPrint() const;

  long m_recordsPerRow = 1;
  long m_rowsPerPage = 1;
  CCatalogView* m_window;
  CRecordList* m_list;
  bool m_details;
  long m_columnCount;
  long m_screenDpi;
  long m_pagesAcross = 1;
  std::vector<long> m_columnPages;
};

// Commands 254, 255 (preview), 526, 527 (print) of the record list: the
// selected or all rows. 1 when printed or shown.
long printRecords(CCatalogView* window, long preview, long selectedOnly, CPrintPreviewWindow** out = nullptr);
