#pragma once
// A 32-bit top-down DIB section selected into a memory DC, for pixel tests.

#include <cstdint>
#include <string>

#include "platform/win32/gdi/gdi.h"

class Canvas {
 public:
  Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) : w_(w), h_(h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bm_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    old_ = SelectObject(dc_, bm_);
    clear(fill);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bm_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bm_; }
  int width() const { return w_; }
  int height() const { return h_; }
  uint32_t* bits() const { return bits_; }
  void clear(COLORREF c) {
    uint32_t p = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    for (int i = 0; i < w_ * h_; ++i) bits_[i] = p;
  }
  // The pixel as a COLORREF.
  COLORREF at(int x, int y) const {
    uint32_t p = bits_[y * w_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  bool is(int x, int y, COLORREF c) const { return at(x, y) == c; }
  // Count of pixels of one colour in a rectangle.
  int count(COLORREF c, int l = 0, int t = 0, int r = -1, int b = -1) const {
    if (r < 0) r = w_;
    if (b < 0) b = h_;
    int n = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) n += at(x, y) == c;
    return n;
  }
  // The pixels as rows of '#' (not the background) and '.' (background).
  std::string picture(int l, int t, int r, int b, COLORREF background = RGB(255, 255, 255)) const {
    std::string s;
    for (int y = t; y < b; ++y) {
      for (int x = l; x < r; ++x) s += at(x, y) == background ? '.' : '#';
      s += '\n';
    }
    return s;
  }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bm_;
  HGDIOBJ old_;
  uint32_t* bits_ = nullptr;
};
