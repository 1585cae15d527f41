/*
 * Keeps a picture as its own copy of 32-bit pixels and paints it through GDI, scaled to fit a
 * rectangle with its proportions kept. A bitmap handle is first converted to that layout and then
 * goes through the same checked copy as raw pixels. The image well holds one counted reference to
 * a picture and paints a frame with the picture, or plain background, inside it.
 */
#include "platform/orvik/widgets/wdg_pictures.h"

#include <algorithm>

#include "platform/win32/gdi/gdi.h"

namespace {
// Describes the layout of m_pixels to GDI, for reading as well as drawing. At 32 bits a row needs
// no padding, so width * height entries are the whole buffer.
BITMAPINFO topDownInfo(const CP_Size& size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.width;
  info.bmiHeader.biHeight = -size.height;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}
constexpr long kMaxSide = 32768;
}  // namespace

bool CUI_Picture::initialize(const uint32_t* pixels, const CP_Size& size, const CP_RGBColor& background) {
  if (!pixels || size.width <= 0 || size.height <= 0 || size.width > kMaxSide || size.height > kMaxSide) return false;
  m_pixels.assign(pixels, pixels + size_t(size.width) * size_t(size.height));
  m_size = size;
  m_background = background;
  return true;
}

bool CUI_Picture::initializeFromBitmap(HBITMAP bitmap, const CP_RGBColor& background) {
  BITMAP bm{};
  if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
  const CP_Size size(bm.bmWidth, std::abs(bm.bmHeight));
  if (size.width > kMaxSide || size.height > kMaxSide) return false;
  std::vector<uint32_t> pixels(size_t(size.width) * size_t(size.height));
  BITMAPINFO info = topDownInfo(size);
  HDC dc = CreateCompatibleDC(nullptr);
  const int rows = GetDIBits(dc, bitmap, 0, static_cast<UINT>(size.height), pixels.data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  // A partial read counts as a failure; the members change only in initialize, so the picture
  // keeps what it had.
  if (rows != size.height) return false;
  return initialize(pixels.data(), size, background);
}

void CUI_Picture::Draw(CP_Canvas* canvas, const CP_Rect& r) const {
  if (!canvas || r.IsEmpty()) return;
  canvas->FillRect(r, m_background);
  if (m_pixels.empty()) return;
  // The largest size with the picture's proportions that fits.
  long w = r.Width(), h = static_cast<long>(int64_t(w) * m_size.height / m_size.width);
  // A 400 x 200 picture in a 100 x 30 rectangle first gives 100 x 50, which is too high, so the
  // height becomes 30 and the width 60.
  if (h > r.Height()) {
    h = r.Height();
    w = static_cast<long>(int64_t(h) * m_size.width / m_size.height);
  }
  // A very long, thin picture can round to 0 on one side.
  w = std::max(1L, w), h = std::max(1L, h);
  const long left = r.left + (r.Width() - w) / 2, top = r.top + (r.Height() - h) / 2;
  BITMAPINFO info = topDownInfo(m_size);
  HDC dc = canvas->GetDC();
  const int oldMode = SetStretchBltMode(dc, HALFTONE);
  StretchDIBits(dc, left, top, w, h, 0, 0, m_size.width, m_size.height, m_pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  SetStretchBltMode(dc, oldMode);
}

bool CP_Picture::DrawFromNativeBitmap(CP_Canvas* canvas, HBITMAP bitmap, const CP_Rect& r) {
  BITMAP bm{};
  if (!canvas || !bitmap || !GetObjectW(bitmap, sizeof bm, &bm)) return false;
  HDC source = CreateCompatibleDC(canvas->GetDC());
  HGDIOBJ old = SelectObject(source, bitmap);
  const BOOL ok = StretchBlt(canvas->GetDC(), r.left, r.top, r.Width(), r.Height(), source, 0, 0, bm.bmWidth,
                             std::abs(bm.bmHeight), SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  return ok != FALSE;
}

CUI_ImageWell::~CUI_ImageWell() { SetPixmap(nullptr); }

void CUI_ImageWell::SetPixmap(CUI_Picture* picture) {
  // The new reference is taken before the old one is dropped, so setting the picture already shown
  // cannot free it in between.
  if (picture) picture->AddReference();
  if (m_picture) m_picture->RemoveReference();
  m_picture = picture;
  DoRefresh();
}

void CUI_ImageWell::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  CP_Rect r = CalcLocalFrameRect();
  canvas->FrameRect(r, CP_RGB_GRAY_5_COLOR);
  r.Inset(1, 1);
  if (m_picture) m_picture->Draw(canvas, r);
  else canvas->FillRect(r, GetBackgroundColor());
}
