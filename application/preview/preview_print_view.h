#pragma once
// CPreviewPrintView: the still image on one printed page, fitted to the page
// body, without header or footer; the still-image view draws it.

#include "application/preview/print_view.h"

class CPreviewPixmapView;

class CPreviewPrintView : public CPrintView {
 public:
  CPreviewPrintView(CPreviewPixmapView* picture, const CXString& title, bool offerSelection, bool printSelection);
  ~CPreviewPrintView() override;

  void CountTiles(const CP_Rect& pageRect, long* across, long* down) override;
  void drawContent(CP_Canvas* canvas, const CP_Rect& bodyRect, long page) override;

 private:
  CPreviewPixmapView* m_picture;
};
