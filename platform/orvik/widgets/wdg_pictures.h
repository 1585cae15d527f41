#pragma once
// Pictures: 32-bit pixels the framework draws scaled into a rectangle, and the
// image well, a framed pane that shows one.

#include <cstdint>
#include <vector>

#include "platform/orvik/ui/ui_events.h"
#include "platform/orvik/ui/ui_pane.h"

class CUI_Picture : public CP_M_ReferenceCounted {
 public:
  // Copies `pixels` (rows from the top, 0x00RRGGBB each). False for a bad size.
  bool initialize(const uint32_t* pixels, const CP_Size& size, const CP_RGBColor& background = CP_RGB_WHITE);
  // Copies the pixels of a bitmap.
  bool initializeFromBitmap(HBITMAP bitmap, const CP_RGBColor& background = CP_RGB_WHITE);
  void setBackgroundColor(const CP_RGBColor& color) { m_background = color; }
  const CP_Size& GetSize() const { return m_size; }
  const std::vector<uint32_t>& Pixels() const { return m_pixels; }
  // Draws the picture as large as fits `r` with its proportions kept, centred,
  // on the background colour.
  void Draw(CP_Canvas* canvas, const CP_Rect& r) const;

 private:
  std::vector<uint32_t> m_pixels;
  CP_Size m_size;
  CP_RGBColor m_background = CP_RGB_WHITE;
};

struct CP_Picture {
  // Draws a bitmap stretched into `r`.
  static bool DrawFromNativeBitmap(CP_Canvas* canvas, HBITMAP bitmap, const CP_Rect& r);
};

class CUI_ImageWell : public CP_Pane {
 public:
  using CP_Pane::CP_Pane;
  ~CUI_ImageWell() override;
  // Shows `picture` (a reference is kept; null empties the well).
  void SetPixmap(CUI_Picture* picture);
  CUI_Picture* GetPixmap() const { return m_picture; }
  void OnDrawSelf() override;

 private:
  CUI_Picture* m_picture = nullptr;
};
