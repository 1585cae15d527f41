#pragma once
// Shared helpers of the font tests: a white 32-bit canvas in a memory DC, fonts
// made and selected for one scope, and design-unit advances read straight from
// a font file with FreeType (the reference the layer is held to).

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/fonts/fonts.h"

class TestCanvas {
 public:
  TestCanvas(int w, int h) : w_(w), h_(h) {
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
    clear();
  }
  ~TestCanvas() {
    SelectObject(dc_, old_);
    DeleteObject(bm_);
    DeleteDC(dc_);
  }
  TestCanvas(const TestCanvas&) = delete;
  TestCanvas& operator=(const TestCanvas&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return w_; }
  int height() const { return h_; }
  void clear(uint32_t pixel = 0xFFFFFF) {
    for (int i = 0; i < w_ * h_; ++i) bits_[i] = pixel;
  }
  uint32_t pixel(int x, int y) const { return bits_[y * w_ + x] & 0xFFFFFF; }
  // Darker than mid-grey: covered by black text on white.
  bool inked(int x, int y) const { return (pixel(x, y) & 0xFF) < 128; }
  int inkCount() const {
    int n = 0;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) n += inked(x, y);
    return n;
  }
  // The ink's bounding box (exclusive right and bottom); empty when nothing is inked.
  RECT inkBox() const {
    RECT r{w_, h_, 0, 0};
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (inked(x, y)) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
  // Pixels whose colour differs by more than `tolerance` in any channel.
  int differences(const TestCanvas& o, int tolerance = 40) const {
    int n = 0;
    for (int i = 0; i < w_ * h_; ++i) {
      uint32_t a = bits_[i], b = o.bits_[i];
      for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > tolerance) {
          ++n;
          break;
        }
    }
    return n;
  }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bm_;
  HGDIOBJ old_;
  uint32_t* bits_;
};

// A font selected into a DC for the life of the object.
class SelectedFont {
 public:
  SelectedFont(HDC dc, const char* face, int height, int weight = FW_NORMAL, bool italic = false)
      : dc_(dc) {
    font_ = CreateFontA(height, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, 0, 0, 0, face);
    old_ = SelectObject(dc, font_);
  }
  ~SelectedFont() {
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;
  HFONT font() const { return font_; }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

// The file fontconfig gives for a family (empty when it is not installed as such).
std::string fontFileOf(const char* family, bool bold = false);
// The advance of a text in design units of a font file, and that file's units per em.
long designAdvance(const std::string& file, const std::u16string& text, int* unitsPerEm);
// A font file with cubic outlines (CFF), or empty.
std::string cubicFontFamily();
