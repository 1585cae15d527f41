/*
 * Prints a still picture as a single page: CountTiles fixes the layout at one by one, and
 * drawContent hands the page body to the picture's view.
 */
#include "application/preview/preview_print_view.h"

#include "application/preview/pixmap_view.h"

CPreviewPrintView::CPreviewPrintView(CPreviewPixmapView* picture, const CXString& title, bool offerSelection,
                                     bool printSelection)
    : CPrintView(title, offerSelection, printSelection), m_picture(picture) {}

CPreviewPrintView::~CPreviewPrintView() = default;

void CPreviewPrintView::CountTiles(const CP_Rect&, long* across, long* down) {
  // One page, whatever the picture's size.
  if (across) *across = 1;
  if (down) *down = 1;
}

// The page number is ignored, and without a picture nothing is drawn.
void CPreviewPrintView::drawContent(CP_Canvas* canvas, const CP_Rect& bodyRect, long) {
  if (m_picture) m_picture->printImage(canvas, bodyRect, yDirection(), unitsPerPoint(), printsSelection());
}
