#pragma once
// The framework's value types for points, sizes, rectangles and colours. They
// convert to and from the Win32 structures they stand on.

#include <cstdint>

#include "platform/win32/types.h"

struct CP_Point {
  long h = 0;  // x
  long v = 0;  // y
  constexpr CP_Point() = default;
  constexpr CP_Point(long x, long y) : h(x), v(y) {}
  constexpr explicit CP_Point(const POINT& p) : h(p.x), v(p.y) {}
  constexpr POINT ToPOINT() const { return POINT{static_cast<LONG>(h), static_cast<LONG>(v)}; }
  constexpr CP_Point operator+(const CP_Point& o) const { return {h + o.h, v + o.v}; }
  constexpr CP_Point operator-(const CP_Point& o) const { return {h - o.h, v - o.v}; }
  constexpr bool operator==(const CP_Point&) const = default;
};
inline constexpr CP_Point CP_ZERO_POINT{0, 0};

struct CP_Size {
  long width = 0;
  long height = 0;
  constexpr CP_Size() = default;
  constexpr CP_Size(long w, long h) : width(w), height(h) {}
  constexpr bool operator==(const CP_Size&) const = default;
};

struct CP_Rect {
  long top = 0;
  long left = 0;
  long bottom = 0;
  long right = 0;
  constexpr CP_Rect() = default;
  // Fields in the framework's order: top, left, bottom, right.
  constexpr CP_Rect(long t, long l, long b, long r) : top(t), left(l), bottom(b), right(r) {}
  constexpr CP_Rect(const CP_Point& topLeft, const CP_Size& size)
      : top(topLeft.v), left(topLeft.h), bottom(topLeft.v + size.height), right(topLeft.h + size.width) {}
  constexpr explicit CP_Rect(const RECT& r) : top(r.top), left(r.left), bottom(r.bottom), right(r.right) {}

  constexpr RECT ToRECT() const {
    return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
  }
  constexpr long Width() const { return right - left; }
  constexpr long Height() const { return bottom - top; }
  constexpr CP_Size Size() const { return {Width(), Height()}; }
  constexpr CP_Point TopLeft() const { return {left, top}; }
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr void MakeEmpty() { top = left = bottom = right = 0; }
  constexpr bool Contains(const CP_Point& p) const { return p.h >= left && p.h < right && p.v >= top && p.v < bottom; }
  constexpr void Offset(long dh, long dv) { left += dh; right += dh; top += dv; bottom += dv; }
  constexpr void Inset(long dh, long dv) { left += dh; right -= dh; top += dv; bottom -= dv; }
  CP_Rect Intersection(const CP_Rect& o) const;
  CP_Rect Union(const CP_Rect& o) const;
  constexpr bool operator==(const CP_Rect&) const = default;
};

// A colour with 16-bit channels, as the framework keeps it.
struct CP_RGBColor {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
  constexpr CP_RGBColor() = default;
  constexpr CP_RGBColor(uint16_t r, uint16_t g, uint16_t b) : red(r), green(g), blue(b) {}
  static constexpr CP_RGBColor From8(uint8_t r, uint8_t g, uint8_t b) {
    return {static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257), static_cast<uint16_t>(b * 257)};
  }
  static constexpr CP_RGBColor FromCOLORREF(COLORREF c) {
    return From8(static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF), static_cast<uint8_t>((c >> 16) & 0xFF));
  }
  constexpr void Set(uint16_t r, uint16_t g, uint16_t b) { red = r; green = g; blue = b; }
  constexpr COLORREF ToCOLORREF() const {
    return static_cast<COLORREF>((red >> 8) | ((green >> 8) << 8) | ((blue >> 8) << 16));
  }
  // Moves every channel `percent` of the way towards black.
  CP_RGBColor Darken(int percent) const;
  // Moves every channel `percent` of the way towards white.
  CP_RGBColor Lighten(int percent) const;
  constexpr bool operator==(const CP_RGBColor&) const = default;
};

inline constexpr CP_RGBColor CP_RGB_WHITE{0xFFFF, 0xFFFF, 0xFFFF};
inline constexpr CP_RGBColor CP_RGB_BLACK{0, 0, 0};
inline constexpr CP_RGBColor CP_RGB_RED_COLOR{0xFFFF, 0, 0};
inline constexpr CP_RGBColor CP_RGB_GREEN_COLOR{0, 0xFFFF, 0};
inline constexpr CP_RGBColor CP_RGB_BLUE_COLOR{0, 0, 0xFFFF};
inline constexpr CP_RGBColor CP_RGB_BLUE{0, 0, 0xFFFF};
// Greys from light (1) to dark (7).
inline constexpr CP_RGBColor CP_RGB_GRAY_1{0xEEEE, 0xEEEE, 0xEEEE};
inline constexpr CP_RGBColor CP_RGB_GRAY_1_COLOR = CP_RGB_GRAY_1;
inline constexpr CP_RGBColor CP_RGB_GRAY_2_COLOR{0xDDDD, 0xDDDD, 0xDDDD};
inline constexpr CP_RGBColor CP_RGB_GRAY_3_COLOR{0xCCCC, 0xCCCC, 0xCCCC};
inline constexpr CP_RGBColor CP_RGB_GRAY_4_COLOR{0xAAAA, 0xAAAA, 0xAAAA};
inline constexpr CP_RGBColor CP_RGB_GRAY_5_COLOR{0x8888, 0x8888, 0x8888};
inline constexpr CP_RGBColor CP_RGB_GRAY_6_COLOR{0x6666, 0x6666, 0x6666};
inline constexpr CP_RGBColor CP_RGB_GRAY_7_COLOR{0x4444, 0x4444, 0x4444};

// An 8x8 one-bit pattern; row bits set draw in the foreground colour.
struct CP_Pattern {
  uint8_t rows[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  static CP_Pattern Gray50();  // 0x55/0xAA checkerboard
  // A GDI pattern brush of this pattern (the caller deletes it).
  HBRUSH MakeBrush() const;
};

// A region of the plane in pixel coordinates (owns its GDI region).
class CP_Region {
 public:
  CP_Region();
  explicit CP_Region(const CP_Rect& r);
  CP_Region(const CP_Region& other);
  CP_Region& operator=(const CP_Region& other);
  ~CP_Region();

  bool Contains(const CP_Point& p) const;
  bool IsEmpty() const;
  CP_Rect Bounds() const;
  void Union(const CP_Region& other);
  void Union(const CP_Rect& r);
  void Intersect(const CP_Region& other);
  void Subtract(const CP_Region& other);
  void Offset(long dh, long dv);
  HRGN GetHRGN() const { return m_region; }

 private:
  HRGN m_region;
};
