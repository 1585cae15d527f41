#pragma once
// CTreePrintView: a category tree on paper, one row a line (14 points), the
// rows in tree order from the first page on; printing the selection packs the
// selected rows, in tree order, from the first line of each page.
//
//   model->printTree(0, 1);   // the selection through the print dialog
//   model->printTree(1, 0);   // every row in the print preview

#include <vector>

#include "application/categories/category_wrapper.h"
#include "application/preview/print_view.h"

class CTreeView;

class CTreePrintView : public CPrintView {
 public:
  static constexpr long kRowHeight = 14;  // points

  CTreePrintView(CTreeView* tree, const CXString& title, bool someSelected, bool selectedOnly);

  using CPrintView::CountTiles;
  void CountTiles(const CP_Rect& pageRect, long* across, long* down) override;
  void drawContent(CP_Canvas* canvas, const CP_Rect& bodyRect, long page) override {
    drawPageRecords(canvas, bodyRect, page);
  }
  void drawPageRecords(CP_Canvas* canvas, const CP_Rect& bodyRect, long page);

  long rowsPerPage() const { return m_rowsPerPage; }
  long visibleRows() const { return m_visibleRows; }

 private:
  CTreeView* m_tree;
  CTreeBase* m_model;
  long m_rowsPerLine = 0;
  long m_rowsPerPage = 0;
  long m_visibleRows = 0;
  std::vector<tCategoryPair> m_selected;  // the selection in tree order, rebuilt for each page
};
