// GetGlyphOutline: glyph metrics and outlines as TTPOLYGONHEADER/TTPOLYCURVE
// records in 16.16 fixed point, through the caller's MAT2.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/fonts/font_ansi.h"
#include "platform/win32/fonts/font_contours.h"
#include "platform/win32/fonts/font_dc.h"
#include "platform/win32/fonts/fonts.h"

namespace {

double fixedValue(FIXED f) { return f.value + f.fract / 65536.0; }

FIXED toFixed(double v) {
  long long x = std::llround(std::clamp(v, -32768.0, 32767.99998) * 65536.0);
  FIXED f;
  f.fract = static_cast<WORD>(x & 0xFFFF);
  f.value = static_cast<short>(x >> 16);
  return f;
}

// Collects the records of one glyph. A quadratic record holds the font's own
// points: its controls and its last, on-curve point; the on-curve points the
// outline leaves implied between two controls stay implied, and every point
// the font has is kept, even one that lies where an implied one would.
class RecordWriter : public FntSegmentSink {
 public:
  explicit RecordWriter(bool cubicOnly) : cubicOnly_(cubicOnly) {}

  struct Record {
    WORD type;
    std::vector<FntPoint> points;
  };
  struct Contour {
    FntPoint start;
    std::vector<Record> records;
  };
  std::vector<Contour> contours;

  void begin(FntPoint s) override {
    contours.push_back(Contour{s, {}});
    cur_ = s;
    impliedEnd_ = false;
  }
  void line(FntPoint to) override {
    record(TT_PRIM_LINE).push_back(to);
    cur_ = to;
    impliedEnd_ = false;
  }
  void conic(FntPoint c, FntPoint to) override {
    if (cubicOnly_) {
      FntPoint c1{cur_.x + 2.0 / 3 * (c.x - cur_.x), cur_.y + 2.0 / 3 * (c.y - cur_.y)};
      FntPoint c2{to.x + 2.0 / 3 * (c.x - to.x), to.y + 2.0 / 3 * (c.y - to.y)};
      cubic(c1, c2, to);
      return;
    }
    auto& recs = contours.back().records;
    if (impliedEnd_ && !recs.empty() && recs.back().type == TT_PRIM_QSPLINE && recs.back().points.size() >= 2 &&
        recs.back().points.size() < 60000) {
      // The last point written was implied: the next control takes its place.
      auto& pts = recs.back().points;
      pts.back() = c;
      pts.push_back(to);
    } else {
      auto& pts = record(TT_PRIM_QSPLINE, true);
      pts.push_back(c);
      pts.push_back(to);
    }
    impliedEnd_ = false;
    cur_ = to;
  }
  void impliedConic(FntPoint c, FntPoint to) override {
    conic(c, to);
    impliedEnd_ = !cubicOnly_;
  }
  void cubic(FntPoint c1, FntPoint c2, FntPoint to) override {
    if (!cubicOnly_) {
      quadratics(c1, c2, to);
      return;
    }
    auto& pts = record(TT_PRIM_CSPLINE);
    pts.push_back(c1);
    pts.push_back(c2);
    pts.push_back(to);
    cur_ = to;
  }
  void end() override {
    FntPoint s = contours.back().start;
    if (cur_.x != s.x || cur_.y != s.y) line(s);
  }

  size_t bytes() const {
    size_t n = 0;
    for (const Contour& c : contours) {
      n += sizeof(TTPOLYGONHEADER);
      for (const Record& r : c.records) n += 4 + r.points.size() * sizeof(POINTFX);
    }
    return n;
  }
  void write(uint8_t* out) const {
    for (const Contour& c : contours) {
      uint8_t* head = out;
      out += sizeof(TTPOLYGONHEADER);
      for (const Record& r : c.records) {
        WORD w[2] = {r.type, static_cast<WORD>(r.points.size())};
        std::memcpy(out, w, 4);
        out += 4;
        for (const FntPoint& p : r.points) {
          POINTFX f{toFixed(p.x), toFixed(p.y)};
          std::memcpy(out, &f, sizeof f);
          out += sizeof f;
        }
      }
      TTPOLYGONHEADER h{static_cast<DWORD>(out - head), TT_POLYGON_TYPE, POINTFX{toFixed(c.start.x), toFixed(c.start.y)}};
      std::memcpy(head, &h, sizeof h);
    }
  }

 private:
  std::vector<FntPoint>& record(WORD type, bool fresh = false) {
    auto& recs = contours.back().records;
    // Record point counts are 16-bit.
    if (fresh || recs.empty() || recs.back().type != type || recs.back().points.size() > 60000)
      recs.push_back(Record{type, {}});
    return recs.back().points;
  }
  // Native outlines are quadratic for their readers: a cubic becomes as many
  // quadratic segments as keep the curve within 1/64 pixel of where it was.
  void quadratics(FntPoint c1, FntPoint c2, FntPoint to) {
    FntPoint p0 = cur_;
    // The distance of the best single quadratic from the cubic is √3/36 of this.
    double dx = to.x - 3 * c2.x + 3 * c1.x - p0.x, dy = to.y - 3 * c2.y + 3 * c1.y - p0.y;
    double error = std::sqrt(3.0) / 36 * std::hypot(dx, dy);
    int n = std::clamp(static_cast<int>(std::ceil(std::cbrt(error * 64))), 1, 64);
    auto at = [&](double t) {
      double u = 1 - t;
      return FntPoint{u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * to.x,
                      u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * to.y};
    };
    auto slope = [&](double t) {  // derivative / 3
      double u = 1 - t;
      return FntPoint{u * u * (c1.x - p0.x) + 2 * u * t * (c2.x - c1.x) + t * t * (to.x - c2.x),
                      u * u * (c1.y - p0.y) + 2 * u * t * (c2.y - c1.y) + t * t * (to.y - c2.y)};
    };
    FntPoint a = p0;
    for (int i = 1; i <= n; ++i) {
      double t0 = static_cast<double>(i - 1) / n, t1 = static_cast<double>(i) / n, h = t1 - t0;
      FntPoint b = i == n ? to : at(t1);
      // The segment's end tangents, as cubic control points, averaged into one quadratic control.
      FntPoint d0 = slope(t0), d1 = slope(t1);
      FntPoint q1{a.x + h * d0.x, a.y + h * d0.y}, q2{b.x - h * d1.x, b.y - h * d1.y};
      FntPoint c{(3 * (q1.x + q2.x) - a.x - b.x) / 4, (3 * (q1.y + q2.y) - a.y - b.y) / 4};
      conic(c, b);
      a = b;
    }
  }

  bool cubicOnly_;
  bool impliedEnd_ = false;  // the last point written is an implied one, to be replaced
  FntPoint cur_{0, 0};
};

GLYPHMETRICS metricsOf(const FntContours& cs, double advance, const MAT2& m) {
  GLYPHMETRICS gm{};
  double m11 = fixedValue(m.eM11), m12 = fixedValue(m.eM12);
  gm.gmCellIncX = static_cast<short>(std::clamp(std::lround(advance * m11), -32768L, 32767L));
  gm.gmCellIncY = static_cast<short>(std::clamp(std::lround(advance * m12), -32768L, 32767L));
  if (cs.points.empty()) {
    gm.gmBlackBoxX = gm.gmBlackBoxY = 1;
    return gm;
  }
  // The box of the flattened outline is the black box (within a small fraction of a pixel).
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  for (const auto& poly : fntFlatten(cs, 0.05))
    for (const FntPoint& p : poly) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
  if (x0 > x1) {
    gm.gmBlackBoxX = gm.gmBlackBoxY = 1;
    return gm;
  }
  long left = static_cast<long>(std::floor(x0)), right = static_cast<long>(std::ceil(x1));
  long bottom = static_cast<long>(std::floor(y0)), top = static_cast<long>(std::ceil(y1));
  gm.gmBlackBoxX = static_cast<UINT>(std::max(1L, right - left));
  gm.gmBlackBoxY = static_cast<UINT>(std::max(1L, top - bottom));
  gm.gmptGlyphOrigin = POINT{static_cast<LONG>(left), static_cast<LONG>(top)};
  return gm;
}

DWORD glyphOutline(HDC h, UINT glyphOrChar, bool isIndex, UINT format, GLYPHMETRICS* gmOut, DWORD size,
                   LPVOID buffer, const MAT2* mat) {
  std::shared_ptr<GdiDc> dc;
  std::shared_ptr<FntInstance> font;
  if (!fntDcAndFont(h, dc, font)) return GDI_ERROR;
  UINT kind = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
  if (!mat || (kind != GGO_METRICS && kind != GGO_NATIVE && kind != GGO_BEZIER)) {
    SetLastError(mat ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  if (kind == GGO_METRICS && !gmOut) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  FT_UInt glyph = isIndex ? glyphOrChar : font->glyphOf(glyphOrChar);
  // Hinted at the device size as drawn, or as designed with GGO_UNHINTED.
  auto outline = font->outline(glyph, (format & GGO_UNHINTED) == 0);
  if (!outline) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  double m11 = fixedValue(mat->eM11), m12 = fixedValue(mat->eM12), m21 = fixedValue(mat->eM21),
         m22 = fixedValue(mat->eM22);
  FntContours cs = fntMapContours(*outline, m11, m12, m21, m22, 0, 0);
  if (gmOut) *gmOut = metricsOf(cs, outline->advance / 64.0, *mat);
  if (kind == GGO_METRICS) return 1;

  RecordWriter w(kind == GGO_BEZIER);
  fntWalkContours(cs, w);
  size_t need = w.bytes();
  if (!buffer || size == 0) return static_cast<DWORD>(need);
  if (size < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return GDI_ERROR;
  }
  w.write(static_cast<uint8_t*>(buffer));
  return static_cast<DWORD>(need);
}

}  // namespace

DWORD GetGlyphOutlineW(HDC dc, UINT ch, UINT format, GLYPHMETRICS* gm, DWORD size, LPVOID buffer, const MAT2* mat) {
  bool index = (format & GGO_GLYPH_INDEX) != 0;
  if (!index && ch > 0xFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  return glyphOutline(dc, ch, index, format, gm, size, buffer, mat);
}

DWORD GetGlyphOutlineA(HDC dc, UINT ch, UINT format, GLYPHMETRICS* gm, DWORD size, LPVOID buffer, const MAT2* mat) {
  bool index = (format & GGO_GLYPH_INDEX) != 0;
  if (!index) {
    // A character of the ANSI code page: one byte, or a lead and trail byte in the high and low byte.
    char bytes[2];
    int n = 0;
    if (ch > 0xFF) bytes[n++] = static_cast<char>((ch >> 8) & 0xFF);
    bytes[n++] = static_cast<char>(ch & 0xFF);
    std::u16string w = fntFromAnsi(bytes, n);
    // A byte the code page leaves undefined stands for the character of the same number.
    ch = w.empty() || w[0] == 0xFFFD ? (ch & 0xFF) : w[0];
  }
  return glyphOutline(dc, ch, index, format, gm, size, buffer, mat);
}
