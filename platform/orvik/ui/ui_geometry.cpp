/*
 * Does the arithmetic for rectangles and colours and wraps GDI brushes and regions. The rectangle
 * and colour methods return new values and leave their operands alone, while the region's
 * combining methods change its own HRGN in place. Each CP_Region creates its own HRGN, so a copy
 * duplicates the area and not the handle.
 */
#include "platform/orvik/ui/ui_geometry.h"

#include <algorithm>

#include "platform/win32/gdi/gdi.h"

CP_Rect CP_Rect::Intersection(const CP_Rect& o) const {
  CP_Rect r(std::max(top, o.top), std::max(left, o.left), std::min(bottom, o.bottom), std::min(right, o.right));
  // Disjoint rectangles leave crossed edges, such as left 10 and right 5; zeroing them makes such
  // results compare equal.
  if (r.IsEmpty()) r.MakeEmpty();
  return r;
}

CP_Rect CP_Rect::Union(const CP_Rect& o) const {
  // An empty operand is skipped, or its coordinates would stretch the result: an all-zero one
  // would pull it to the origin.
  if (IsEmpty()) return o;
  if (o.IsEmpty()) return *this;
  return {std::min(top, o.top), std::min(left, o.left), std::max(bottom, o.bottom), std::max(right, o.right)};
}

namespace {
uint16_t towards(uint16_t from, uint16_t to, int percent) {
  percent = std::clamp(percent, 0, 100);
  // From 32768 towards 0 by 25 percent: -32768 * 25 / 100 is -8192, giving 24576.
  return static_cast<uint16_t>(from + (static_cast<long>(to) - from) * percent / 100);
}
}  // namespace

CP_RGBColor CP_RGBColor::Darken(int percent) const {
  return {towards(red, 0, percent), towards(green, 0, percent), towards(blue, 0, percent)};
}

CP_RGBColor CP_RGBColor::Lighten(int percent) const {
  return {towards(red, 0xFFFF, percent), towards(green, 0xFFFF, percent), towards(blue, 0xFFFF, percent)};
}

CP_Pattern CP_Pattern::Gray50() {
  CP_Pattern p;
  for (int i = 0; i < 8; ++i) p.rows[i] = (i % 2) ? 0xAA : 0x55;
  return p;
}

HBRUSH CP_Pattern::MakeBrush() const {
  // Monochrome bitmaps take rows padded to 16 bits.
  uint16_t bits[8];
  for (int i = 0; i < 8; ++i) bits[i] = static_cast<uint16_t>(rows[i] | (rows[i] << 8));
  HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, bits);
  if (!bitmap) return nullptr;
  HBRUSH brush = CreatePatternBrush(bitmap);
  // The brush keeps its own copy of the pattern, so the bitmap can go at once.
  DeleteObject(bitmap);
  return brush;
}

CP_Region::CP_Region() : m_region(CreateRectRgn(0, 0, 0, 0)) {}
CP_Region::CP_Region(const CP_Rect& r) : m_region(CreateRectRgn(r.left, r.top, r.right, r.bottom)) {}
// CombineRgn needs an existing destination region, hence the delegation to the default
// constructor.
CP_Region::CP_Region(const CP_Region& other) : CP_Region() { CombineRgn(m_region, other.m_region, nullptr, RGN_COPY); }
CP_Region& CP_Region::operator=(const CP_Region& other) {
  if (this != &other) CombineRgn(m_region, other.m_region, nullptr, RGN_COPY);
  return *this;
}
CP_Region::~CP_Region() { DeleteObject(m_region); }

bool CP_Region::Contains(const CP_Point& p) const { return PtInRegion(m_region, p.h, p.v); }
bool CP_Region::IsEmpty() const { return Bounds().IsEmpty(); }
CP_Rect CP_Region::Bounds() const {
  RECT r{};
  GetRgnBox(m_region, &r);
  return CP_Rect(r);
}
void CP_Region::Union(const CP_Region& other) { CombineRgn(m_region, m_region, other.m_region, RGN_OR); }
void CP_Region::Union(const CP_Rect& r) { Union(CP_Region(r)); }
void CP_Region::Intersect(const CP_Region& other) { CombineRgn(m_region, m_region, other.m_region, RGN_AND); }
void CP_Region::Subtract(const CP_Region& other) { CombineRgn(m_region, m_region, other.m_region, RGN_DIFF); }
void CP_Region::Offset(long dh, long dv) { OffsetRgn(m_region, dh, dv); }
