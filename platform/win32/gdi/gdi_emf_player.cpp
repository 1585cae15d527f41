// Playing enhanced metafiles into any DC at any rectangle. Every record is
// checked against its own size and the file's before it is read.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/win32/errors.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/gdi/gdi_dib.h"
#include "platform/win32/gdi/gdi_emf_record.h"
#include "platform/win32/gdi/gdi_internal.h"

namespace {

std::unordered_map<DWORD, GdiEmfRecordPlayer>& players() {
  static auto* m = new std::unordered_map<DWORD, GdiEmfRecordPlayer>;
  return *m;
}
GdiEmfFontFactory fontFactory = nullptr;

constexpr DWORD kMaxObjects = 65535;

// A record's bytes with bounds-checked reads.
struct Rec {
  const uint8_t* p;
  size_t size;
  template <class T>
  bool get(size_t off, T& out) const {
    if (off > size || sizeof(T) > size - off) return false;
    std::memcpy(&out, p + off, sizeof(T));
    return true;
  }
  bool has(size_t off, size_t n) const { return off <= size && n <= size - off; }
};

class Player {
 public:
  Player(HDC target, const ENHMETAHEADER& h, const RECT& dst) : dc_(target) {
    // The frame (0.01 mm) in reference pixels maps onto the destination rectangle.
    double pxPerMmX = h.szlMillimeters.cx > 0 ? static_cast<double>(h.szlDevice.cx) / h.szlMillimeters.cx : 96 / 25.4;
    double pxPerMmY = h.szlMillimeters.cy > 0 ? static_cast<double>(h.szlDevice.cy) / h.szlMillimeters.cy : 96 / 25.4;
    double fl = h.rclFrame.left * pxPerMmX / 100, ft = h.rclFrame.top * pxPerMmY / 100;
    double fr = h.rclFrame.right * pxPerMmX / 100, fb = h.rclFrame.bottom * pxPerMmY / 100;
    if (fr - fl < 1e-9 || fb - ft < 1e-9) {
      fl = h.rclBounds.left;
      ft = h.rclBounds.top;
      fr = h.rclBounds.right + 1.0;
      fb = h.rclBounds.bottom + 1.0;
    }
    if (fr - fl < 1e-9) fr = fl + 1;
    if (fb - ft < 1e-9) fb = ft + 1;
    dpiX_ = std::clamp(static_cast<int>(std::lround(pxPerMmX * 25.4)), 1, 10000);
    dpiY_ = std::clamp(static_cast<int>(std::lround(pxPerMmY * 25.4)), 1, 10000);
    sx_ = (dst.right - dst.left) / (fr - fl);
    sy_ = (dst.bottom - dst.top) / (fb - ft);
    dx_ = dst.left - fl * sx_;
    dy_ = dst.top - ft * sy_;
    objects_.assign(std::min<DWORD>(h.nHandles ? h.nHandles : 1, kMaxObjects), nullptr);
    // Clipping inside the metafile never reaches beyond the clip the target had.
    HRGN start = CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(dc_, start) == 1) startClip_ = start;
    else DeleteObject(start);
  }
  ~Player() {
    for (HGDIOBJ o : objects_)
      if (o) DeleteObject(o);
    if (startClip_) DeleteObject(startClip_);
  }

  void play(const Rec& r, DWORD type);

 private:
  // Recorded logical coordinates to recorded device coordinates, then to the
  // target's logical coordinates.
  double recScaleX() const { return static_cast<double>(rec_.vpExt.cx) / rec_.winExt.cx; }
  double recScaleY() const { return static_cast<double>(rec_.vpExt.cy) / rec_.winExt.cy; }
  double mapX(double x) const { return ((x - rec_.winOrg.x) * recScaleX() + rec_.vpOrg.x) * sx_ + dx_; }
  double mapY(double y) const { return ((y - rec_.winOrg.y) * recScaleY() + rec_.vpOrg.y) * sy_ + dy_; }
  POINT map(POINT p) const { return POINT{lround(mapX(p.x)), lround(mapY(p.y))}; }
  RECT mapRect(RECT r) const { return RECT{lround(mapX(r.left)), lround(mapY(r.top)), lround(mapX(r.right)), lround(mapY(r.bottom))}; }
  static LONG lround(double v) { return static_cast<LONG>(std::clamp(std::lround(v), -(1L << 27), 1L << 27)); }
  int scaleWidth(int w) const {
    if (w <= 1) return w;
    double k = std::sqrt(std::fabs(sx_ * sy_ * recScaleX() * recScaleY()));
    return std::max(1, static_cast<int>(std::lround(std::min(w * k, 32767.0))));
  }
  HDC targetRef() const { return dc_; }

  bool points(const Rec& r, size_t countOff, size_t ptsOff, std::vector<POINT>& out) const;
  HRGN region(const Rec& r, size_t off, size_t bytes, bool deviceUnits) const;
  void setObject(DWORD index, HGDIOBJ h) {
    if (!h) return;
    if (index == 0 || index >= objects_.size()) {
      if (index > 0 && index < kMaxObjects) objects_.resize(index + 1, nullptr);
      else {
        DeleteObject(h);
        return;
      }
    }
    if (objects_[index]) DeleteObject(objects_[index]);
    objects_[index] = h;
  }
  HGDIOBJ object(DWORD index) const {
    if (index & 0x80000000u) return GetStockObject(static_cast<int>(index & 0x7FFFFFFF));
    return index < objects_.size() ? objects_[index] : nullptr;
  }
  HBITMAP patternBitmap(const Rec& r, size_t fixed, bool mono) const;
  void dibBlit(const Rec& r, POINT dst, SIZE dstSize, POINT src, SIZE srcSize, DWORD offBmi, DWORD cbBmi,
               DWORD offBits, DWORD cbBits, DWORD usage, DWORD rop) const;

  // The recording's own mapping, as its records set it.
  struct Mapping {
    int mode = MM_TEXT;
    POINT winOrg{0, 0};
    SIZE winExt{1, 1};
    POINT vpOrg{0, 0};
    SIZE vpExt{1, 1};
  };

  HDC dc_;
  double sx_ = 1, sy_ = 1, dx_ = 0, dy_ = 0;
  int dpiX_ = 96, dpiY_ = 96;
  Mapping rec_;
  std::vector<Mapping> recStack_;
  std::vector<HGDIOBJ> objects_;
  HRGN startClip_ = nullptr;
};

bool Player::points(const Rec& r, size_t countOff, size_t ptsOff, std::vector<POINT>& out) const {
  DWORD n;
  if (!r.get(countOff, n) || n > (r.size - std::min(r.size, ptsOff)) / sizeof(POINT)) return false;
  out.resize(n);
  for (DWORD i = 0; i < n; ++i) {
    POINT p{};
    r.get(ptsOff + i * sizeof(POINT), p);
    out[i] = map(p);
  }
  return true;
}

HRGN Player::region(const Rec& r, size_t off, size_t bytes, bool deviceUnits) const {
  DWORD hdr[4];
  if (!r.has(off, bytes) || bytes < 32 || !r.get(off, hdr)) return nullptr;
  DWORD count = hdr[2];
  if (hdr[0] < 32 || count > (bytes - 32) / 16 || hdr[0] > bytes - count * 16) return nullptr;
  // Device units of the recording become the target's device units.
  POINT torg{0, 0};
  if (deviceUnits) GetWindowOrgEx(dc_, &torg);
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    RECT rc;
    r.get(off + hdr[0] + i * 16, rc);
    RECT m;
    if (deviceUnits) {
      m = RECT{lround(rc.left * sx_ + dx_) - torg.x, lround(rc.top * sy_ + dy_) - torg.y,
               lround(rc.right * sx_ + dx_) - torg.x, lround(rc.bottom * sy_ + dy_) - torg.y};
    } else {
      m = mapRect(rc);
    }
    if (m.right < m.left) std::swap(m.left, m.right);
    if (m.bottom < m.top) std::swap(m.top, m.bottom);
    if (m.left < m.right && m.top < m.bottom) boxes.push_back(pixman_box32_t{m.left, m.top, m.right, m.bottom});
  }
  auto o = std::make_shared<GdiRegionObject>();
  o->region.setRects(boxes.data(), static_cast<int>(boxes.size()));
  return static_cast<HRGN>(gdiRegister(o));
}

HBITMAP Player::patternBitmap(const Rec& r, size_t fixed, bool mono) const {
  DWORD offs[5];  // usage, offBmi, cbBmi, offBits, cbBits
  if (!r.get(fixed, offs)) return nullptr;
  DWORD offBmi = offs[1], cbBmi = offs[2], offBits = offs[3], cbBits = offs[4];
  if (!r.has(offBmi, cbBmi) || !r.has(offBits, cbBits)) return nullptr;
  if (cbBmi < sizeof(BITMAPINFOHEADER)) return nullptr;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(r.p + offBmi);
  GdiDibFormat f;
  // The colour table must lie inside the record too.
  BITMAPINFOHEADER bih;
  std::memcpy(&bih, info, sizeof bih);
  size_t colors = bih.biBitCount <= 8 ? (bih.biClrUsed ? bih.biClrUsed : (size_t{1} << bih.biBitCount)) : 0;
  if (bih.biSize > cbBmi || colors * 4 > cbBmi - bih.biSize) return nullptr;
  std::vector<uint8_t> copy(cbBmi);
  std::memcpy(copy.data(), info, cbBmi);
  if (!gdiParseDibInfo(reinterpret_cast<const BITMAPINFO*>(copy.data()), DIB_RGB_COLORS, f)) return nullptr;
  if (f.bytes() > cbBits || f.width > 256 || f.height > 256) return nullptr;
  HBITMAP bm;
  if (mono && f.bpp == 1) {
    // Rows of a monochrome pattern: 1 bit a pixel, 16-bit padded for the bitmap.
    std::vector<uint8_t> rows(static_cast<size_t>((f.width + 15) / 16) * 2 * f.height, 0);
    size_t ddbStride = static_cast<size_t>((f.width + 15) / 16) * 2;
    for (int y = 0; y < f.height; ++y) {
      int srcRow = f.topDown ? y : f.height - 1 - y;
      std::memcpy(rows.data() + y * ddbStride, r.p + offBits + srcRow * f.stride, std::min(ddbStride, f.stride));
    }
    bm = CreateBitmap(f.width, f.height, 1, 1, rows.data());
  } else {
    void* bits = nullptr;
    bm = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(copy.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bm) std::memcpy(bits, r.p + offBits, f.bytes());
  }
  return bm;
}

void Player::dibBlit(const Rec& r, POINT dst, SIZE dsz, POINT src, SIZE ssz, DWORD offBmi, DWORD cbBmi, DWORD offBits,
                     DWORD cbBits, DWORD usage, DWORD rop) const {
  RECT m = mapRect(RECT{dst.x, dst.y, dst.x + dsz.cx, dst.y + dsz.cy});
  if (cbBmi == 0) {
    PatBlt(dc_, m.left, m.top, m.right - m.left, m.bottom - m.top, rop);
    return;
  }
  if (!r.has(offBmi, cbBmi) || !r.has(offBits, cbBits)) return;
  if (cbBmi < sizeof(BITMAPINFOHEADER)) return;
  std::vector<uint8_t> info(std::max<size_t>(cbBmi, sizeof(BITMAPINFOHEADER) + 256 * 4), 0);
  std::memcpy(info.data(), r.p + offBmi, cbBmi);
  GdiDibFormat f;
  if (!gdiParseDibInfo(reinterpret_cast<const BITMAPINFO*>(info.data()), usage, f)) return;
  // The bits must hold every row the header claims.
  if (f.bytes() > cbBits) return;
  StretchDIBits(dc_, m.left, m.top, m.right - m.left, m.bottom - m.top, src.x, src.y, ssz.cx, ssz.cy,
                r.p + offBits, reinterpret_cast<const BITMAPINFO*>(info.data()), usage, rop);
}

void Player::play(const Rec& r, DWORD type) {
  std::vector<POINT> pts;
  switch (type) {
    case EMR_POLYBEZIER: if (points(r, 24, 28, pts)) PolyBezier(dc_, pts.data(), static_cast<DWORD>(pts.size())); break;
    case EMR_POLYGON: if (points(r, 24, 28, pts)) Polygon(dc_, pts.data(), static_cast<int>(pts.size())); break;
    case EMR_POLYLINE: if (points(r, 24, 28, pts)) Polyline(dc_, pts.data(), static_cast<int>(pts.size())); break;
    case EMR_POLYBEZIERTO: if (points(r, 24, 28, pts)) PolyBezierTo(dc_, pts.data(), static_cast<DWORD>(pts.size())); break;
    case EMR_POLYLINETO: if (points(r, 24, 28, pts)) PolylineTo(dc_, pts.data(), static_cast<DWORD>(pts.size())); break;
    case EMR_POLYPOLYGON: {
      DWORD polys, total;
      if (!r.get(24, polys) || !r.get(28, total)) break;
      if (polys == 0 || polys > r.size / 4) break;
      size_t ptsOff = 32 + static_cast<size_t>(polys) * 4;
      if (!r.has(ptsOff, static_cast<size_t>(total) * 8)) break;
      std::vector<INT> counts(polys);
      uint64_t sum = 0;
      for (DWORD i = 0; i < polys; ++i) {
        r.get(32 + i * 4, counts[i]);
        if (counts[i] < 0) return;
        sum += static_cast<uint64_t>(counts[i]);
      }
      if (sum != total) break;
      pts.resize(total);
      for (DWORD i = 0; i < total; ++i) {
        POINT p{};
        r.get(ptsOff + i * 8, p);
        pts[i] = map(p);
      }
      PolyPolygon(dc_, pts.data(), counts.data(), static_cast<int>(polys));
      break;
    }
    case EMR_SETWINDOWORGEX: r.get(8, rec_.winOrg); break;
    case EMR_SETVIEWPORTORGEX: r.get(8, rec_.vpOrg); break;
    case EMR_SETMAPMODE: {
      DWORD mode;
      if (!r.get(8, mode)) break;
      SIZE w, v;
      if (mode == MM_ANISOTROPIC) {
        rec_.mode = static_cast<int>(mode);
      } else if (gdiMapModeExtents(static_cast<int>(mode), dpiX_, dpiY_, w, v)) {
        rec_.mode = static_cast<int>(mode);
        rec_.winExt = w;
        rec_.vpExt = v;
      }
      break;
    }
    case EMR_SETWINDOWEXTEX:
    case EMR_SETVIEWPORTEXTEX: {
      SIZE e;
      if (!r.get(8, e) || e.cx == 0 || e.cy == 0) break;
      if (rec_.mode != MM_ISOTROPIC && rec_.mode != MM_ANISOTROPIC) break;
      (type == EMR_SETWINDOWEXTEX ? rec_.winExt : rec_.vpExt) = e;
      if (rec_.mode == MM_ISOTROPIC) gdiIsotropicAdjust(rec_.winExt, rec_.vpExt);
      break;
    }
    case EMR_SETBRUSHORGEX: {
      POINT p{};
      if (r.get(8, p)) SetBrushOrgEx(dc_, lround(p.x * sx_ + dx_), lround(p.y * sy_ + dy_), nullptr);
      break;
    }
    case EMR_SETPIXELV: {
      POINT p{};
      COLORREF c;
      if (r.get(8, p) && r.get(16, c)) SetPixel(dc_, map(p).x, map(p).y, c);
      break;
    }
    case EMR_SETBKMODE: { DWORD v; if (r.get(8, v)) SetBkMode(dc_, static_cast<int>(v)); break; }
    case EMR_SETPOLYFILLMODE: { DWORD v; if (r.get(8, v)) SetPolyFillMode(dc_, static_cast<int>(v)); break; }
    case EMR_SETROP2: { DWORD v; if (r.get(8, v)) SetROP2(dc_, static_cast<int>(v)); break; }
    case EMR_SETSTRETCHBLTMODE: { DWORD v; if (r.get(8, v)) SetStretchBltMode(dc_, static_cast<int>(v)); break; }
    case EMR_SETTEXTALIGN: { DWORD v; if (r.get(8, v)) SetTextAlign(dc_, v); break; }
    case EMR_SETTEXTCOLOR: { DWORD v; if (r.get(8, v)) SetTextColor(dc_, v); break; }
    case EMR_SETBKCOLOR: { DWORD v; if (r.get(8, v)) SetBkColor(dc_, v); break; }
    case EMR_SETICMMODE: { DWORD v; if (r.get(8, v)) SetICMMode(dc_, static_cast<int>(v)); break; }
    case EMR_MOVETOEX: { POINT p; if (r.get(8, p)) { POINT m = map(p); MoveToEx(dc_, m.x, m.y, nullptr); } break; }
    case EMR_LINETO: { POINT p; if (r.get(8, p)) { POINT m = map(p); LineTo(dc_, m.x, m.y); } break; }
    case EMR_SAVEDC:
      SaveDC(dc_);
      recStack_.push_back(rec_);
      break;
    case EMR_RESTOREDC: {
      LONG rel;
      if (!r.get(8, rel) || rel >= 0) break;
      if (static_cast<size_t>(-static_cast<int64_t>(rel)) > recStack_.size()) break;
      if (RestoreDC(dc_, rel)) {
        rec_ = recStack_[recStack_.size() + rel];
        recStack_.resize(recStack_.size() + rel);
      }
      break;
    }
    case EMR_CREATEPEN: {
      DWORD index, style;
      POINT width;
      COLORREF color;
      if (!r.get(8, index) || !r.get(12, style) || !r.get(16, width) || !r.get(24, color)) break;
      setObject(index, CreatePen(static_cast<int>(style & 0xF), scaleWidth(width.x), color));
      break;
    }
    case EMR_EXTCREATEPEN: {
      DWORD index, offBmi, cbBmi, offBits, cbBits, style, width, brushStyle, color;
      if (!r.get(8, index) || !r.get(12, offBmi) || !r.get(16, cbBmi) || !r.get(20, offBits) || !r.get(24, cbBits) ||
          !r.get(28, style) || !r.get(32, width) || !r.get(36, brushStyle) || !r.get(40, color))
        break;
      LOGBRUSH lb{brushStyle == BS_NULL ? BS_NULL : BS_SOLID, color, 0};
      if ((brushStyle == BS_PATTERN || brushStyle == BS_DIBPATTERN) && cbBmi) {
        // The pen's pattern: offsets sit where a brush record keeps them (after one word).
        (void)offBmi;
        (void)offBits;
        (void)cbBits;
        HBITMAP bm = patternBitmap(r, 8, brushStyle == BS_PATTERN);
        if (bm) {
          lb = LOGBRUSH{BS_PATTERN, color, reinterpret_cast<ULONG_PTR>(bm)};
          setObject(index, ExtCreatePen(style, static_cast<DWORD>(std::max(1, scaleWidth(static_cast<int>(width)))), &lb, 0, nullptr));
          DeleteObject(bm);
          break;
        }
      }
      setObject(index, ExtCreatePen(style, static_cast<DWORD>(std::max(1, scaleWidth(static_cast<int>(width)))), &lb, 0, nullptr));
      break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
      DWORD index, style, color;
      if (!r.get(8, index) || !r.get(12, style) || !r.get(16, color)) break;
      LOGBRUSH lb{style == BS_NULL ? BS_NULL : BS_SOLID, color, 0};
      setObject(index, CreateBrushIndirect(&lb));
      break;
    }
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: {
      DWORD index;
      if (!r.get(8, index)) break;
      HBITMAP bm = patternBitmap(r, 12, type == EMR_CREATEMONOBRUSH);
      if (bm) {
        setObject(index, CreatePatternBrush(bm));
        DeleteObject(bm);
      }
      break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
      DWORD index;
      LOGFONTW lf;
      if (!r.get(8, index) || !r.get(12, lf)) break;
      lf.lfHeight = static_cast<LONG>(std::lround(lf.lfHeight * std::fabs(sy_)));
      lf.lfWidth = static_cast<LONG>(std::lround(lf.lfWidth * std::fabs(sx_)));
      lf.lfFaceName[LF_FACESIZE - 1] = 0;
      HFONT f = nullptr;
      if (fontFactory) {
        f = fontFactory(lf);
      } else {
        auto font = std::make_shared<GdiFont>();
        font->logFont = lf;
        f = static_cast<HFONT>(gdiRegister(font));
      }
      setObject(index, f);
      break;
    }
    case EMR_SELECTOBJECT: {
      DWORD index;
      if (r.get(8, index)) {
        HGDIOBJ o = object(index);
        if (o) SelectObject(dc_, o);
      }
      break;
    }
    case EMR_DELETEOBJECT: {
      DWORD index;
      if (r.get(8, index) && index > 0 && index < objects_.size() && objects_[index]) {
        // Deselect by putting stock objects in before deleting.
        HGDIOBJ o = objects_[index];
        if (GetCurrentObject(dc_, OBJ_PEN) == o) SelectObject(dc_, GetStockObject(BLACK_PEN));
        if (GetCurrentObject(dc_, OBJ_BRUSH) == o) SelectObject(dc_, GetStockObject(WHITE_BRUSH));
        if (GetCurrentObject(dc_, OBJ_FONT) == o) SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        DeleteObject(o);
        objects_[index] = nullptr;
      }
      break;
    }
    case EMR_RECTANGLE:
    case EMR_ELLIPSE: {
      RECT b;
      if (!r.get(8, b)) break;
      RECT m = mapRect(b);
      if (type == EMR_RECTANGLE) Rectangle(dc_, m.left, m.top, m.right, m.bottom);
      else Ellipse(dc_, m.left, m.top, m.right, m.bottom);
      break;
    }
    case EMR_ROUNDRECT: {
      RECT b;
      SIZE c;
      if (!r.get(8, b) || !r.get(24, c)) break;
      RECT m = mapRect(b);
      RoundRect(dc_, m.left, m.top, m.right, m.bottom, lround(std::fabs(c.cx * sx_ * recScaleX())),
                lround(std::fabs(c.cy * sy_ * recScaleY())));
      break;
    }
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE: {
      RECT b;
      POINT s, e;
      if (!r.get(8, b) || !r.get(24, s) || !r.get(32, e)) break;
      RECT m = mapRect(b);
      POINT ms = map(s), me = map(e);
      if (type == EMR_ARC) Arc(dc_, m.left, m.top, m.right, m.bottom, ms.x, ms.y, me.x, me.y);
      else if (type == EMR_CHORD) Chord(dc_, m.left, m.top, m.right, m.bottom, ms.x, ms.y, me.x, me.y);
      else Pie(dc_, m.left, m.top, m.right, m.bottom, ms.x, ms.y, me.x, me.y);
      break;
    }
    case EMR_BEGINPATH: BeginPath(dc_); break;
    case EMR_ENDPATH: EndPath(dc_); break;
    case EMR_CLOSEFIGURE: CloseFigure(dc_); break;
    case EMR_FILLPATH: FillPath(dc_); break;
    case EMR_STROKEPATH: StrokePath(dc_); break;
    case EMR_STROKEANDFILLPATH: StrokeAndFillPath(dc_); break;
    case EMR_ABORTPATH: AbortPath(dc_); break;
    case EMR_SELECTCLIPPATH: { DWORD mode; if (r.get(8, mode)) SelectClipPath(dc_, static_cast<int>(mode)); break; }
    case EMR_FILLRGN:
    case EMR_FRAMERGN:
    case EMR_INVERTRGN:
    case EMR_PAINTRGN: {
      DWORD cb;
      if (!r.get(24, cb)) break;
      size_t off = type == EMR_FILLRGN ? 32 : type == EMR_FRAMERGN ? 40 : 28;
      HRGN rgn = region(r, off, cb, false);
      if (!rgn) break;
      DWORD brushIndex = 0;
      if (type == EMR_FILLRGN || type == EMR_FRAMERGN) r.get(28, brushIndex);
      HBRUSH brush = static_cast<HBRUSH>(object(brushIndex));
      if (type == EMR_FILLRGN && brush) FillRgn(dc_, rgn, brush);
      else if (type == EMR_FRAMERGN && brush) {
        SIZE s;
        if (r.get(32, s))
          FrameRgn(dc_, rgn, brush, std::max(1, lround(std::fabs(s.cx * sx_ * recScaleX()))),
                   std::max(1, lround(std::fabs(s.cy * sy_ * recScaleY()))));
      } else if (type == EMR_INVERTRGN) InvertRgn(dc_, rgn);
      else if (type == EMR_PAINTRGN) PaintRgn(dc_, rgn);
      DeleteObject(rgn);
      break;
    }
    case EMR_EXTSELECTCLIPRGN: {
      DWORD cb, mode;
      if (!r.get(8, cb) || !r.get(12, mode)) break;
      if (cb == 0) {
        SelectClipRgn(dc_, startClip_);
        break;
      }
      HRGN rgn = region(r, 16, cb, true);
      if (!rgn) break;
      if (mode == RGN_COPY && startClip_) CombineRgn(rgn, rgn, startClip_, RGN_AND);
      ExtSelectClipRgn(dc_, rgn, static_cast<int>(mode));
      DeleteObject(rgn);
      break;
    }
    case EMR_INTERSECTCLIPRECT:
    case EMR_EXCLUDECLIPRECT: {
      RECT b;
      if (!r.get(8, b)) break;
      RECT m = mapRect(b);
      if (type == EMR_INTERSECTCLIPRECT) IntersectClipRect(dc_, m.left, m.top, m.right, m.bottom);
      else ExcludeClipRect(dc_, m.left, m.top, m.right, m.bottom);
      break;
    }
    case EMR_OFFSETCLIPRGN: {
      POINT p{};
      if (r.get(8, p)) OffsetClipRgn(dc_, lround(p.x * sx_), lround(p.y * sy_));
      break;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT: {
      LONG xd, yd, cxd, cyd, xs, ys, cxs = 0, cys = 0;
      DWORD rop, usage, offBmi, cbBmi, offBits, cbBits;
      if (!r.get(24, xd) || !r.get(28, yd) || !r.get(32, cxd) || !r.get(36, cyd) || !r.get(40, rop) ||
          !r.get(44, xs) || !r.get(48, ys) || !r.get(80, usage) || !r.get(84, offBmi) || !r.get(88, cbBmi) ||
          !r.get(92, offBits) || !r.get(96, cbBits))
        break;
      if (type == EMR_STRETCHBLT) {
        if (!r.get(100, cxs) || !r.get(104, cys)) break;
      } else {
        cxs = cxd;
        cys = cyd;
      }
      // Bitmaps in blit records are bottom-up DIBs: source y counts from their top
      // in the record, so convert to the bottom-up convention StretchDIBits uses.
      if (cbBmi >= sizeof(BITMAPINFOHEADER) && r.has(offBmi, sizeof(BITMAPINFOHEADER))) {
        BITMAPINFOHEADER bih;
        std::memcpy(&bih, r.p + offBmi, sizeof bih);
        if (bih.biHeight > 0) ys = bih.biHeight - ys - cys;
      }
      dibBlit(r, POINT{xd, yd}, SIZE{cxd, cyd}, POINT{xs, ys}, SIZE{cxs, cys}, offBmi, cbBmi, offBits, cbBits, usage,
              rop);
      break;
    }
    case EMR_STRETCHDIBITS: {
      LONG xd, yd, xs, ys, cxs, cys, cxd, cyd;
      DWORD offBmi, cbBmi, offBits, cbBits, usage, rop;
      if (!r.get(24, xd) || !r.get(28, yd) || !r.get(32, xs) || !r.get(36, ys) || !r.get(40, cxs) ||
          !r.get(44, cys) || !r.get(48, offBmi) || !r.get(52, cbBmi) || !r.get(56, offBits) || !r.get(60, cbBits) ||
          !r.get(64, usage) || !r.get(68, rop) || !r.get(72, cxd) || !r.get(76, cyd))
        break;
      dibBlit(r, POINT{xd, yd}, SIZE{cxd, cyd}, POINT{xs, ys}, SIZE{cxs, cys}, offBmi, cbBmi, offBits, cbBits, usage,
              rop);
      break;
    }
    case EMR_SETDIBITSTODEVICE: {
      LONG xd, yd, xs, ys, cxs, cys;
      DWORD offBmi, cbBmi, offBits, cbBits, usage, start, scans;
      if (!r.get(24, xd) || !r.get(28, yd) || !r.get(32, xs) || !r.get(36, ys) || !r.get(40, cxs) ||
          !r.get(44, cys) || !r.get(48, offBmi) || !r.get(52, cbBmi) || !r.get(56, offBits) || !r.get(60, cbBits) ||
          !r.get(64, usage) || !r.get(68, start) || !r.get(72, scans))
        break;
      if (start != 0) break;  // bands other than the first are not written by this layer
      dibBlit(r, POINT{xd, yd}, SIZE{cxs, cys}, POINT{xs, ys}, SIZE{cxs, cys}, offBmi, cbBmi, offBits, cbBits, usage,
              SRCCOPY);
      break;
    }
    default: {
      auto it = players().find(type);
      if (it != players().end()) {
        double kx = sx_ * recScaleX(), ky = sy_ * recScaleY();
        XFORM m{static_cast<float>(kx), 0, 0, static_cast<float>(ky), static_cast<float>(mapX(0)), static_cast<float>(mapY(0))};
        it->second(dc_, r.p, r.size, m, objects_);
      }
      break;
    }
  }
}

}  // namespace

void gdiSetEmfRecordPlayer(DWORD type, GdiEmfRecordPlayer player) { players()[type] = player; }
void gdiSetEmfFontFactory(GdiEmfFontFactory factory) { fontFactory = factory; }

BOOL PlayEnhMetaFile(HDC h, HENHMETAFILE hmf, const RECT* rect) {
  auto mf = gdiLookup<GdiEnhMetaFile>(hmf, OBJ_ENHMETAFILE);
  auto target = gdiLookupDc(h);
  if (!mf || !target || !rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<uint8_t>& b = mf->bytes;
  if (!gdiEmfHeaderValid(b.data(), b.size())) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  ENHMETAHEADER hd{};
  std::memcpy(&hd, b.data(), std::min(b.size(), sizeof hd));
  int saved = SaveDC(h);
  // The metafile's paths are its own: the DC's path (if any) waits outside.
  std::unique_ptr<GdiPath> ownPath = std::move(target->path);
  // Drawing starts from the default state of a DC.
  SetROP2(h, R2_COPYPEN);
  SetBkMode(h, OPAQUE);
  SetBkColor(h, RGB(255, 255, 255));
  SetTextColor(h, RGB(0, 0, 0));
  SetPolyFillMode(h, ALTERNATE);
  SelectObject(h, GetStockObject(BLACK_PEN));
  SelectObject(h, GetStockObject(WHITE_BRUSH));
  bool ok = true;
  {
    Player player(h, hd, *rect);
    size_t at = hd.nSize;
    size_t end = std::min<size_t>(hd.nBytes, b.size());
    while (at + 8 <= end) {
      DWORD type, size;
      std::memcpy(&type, b.data() + at, 4);
      std::memcpy(&size, b.data() + at + 4, 4);
      if (size < 8 || size % 4 || size > end - at) {
        ok = false;
        break;
      }
      if (type == EMR_EOF) break;
      if (type != EMR_HEADER) player.play(Rec{b.data() + at, size}, type);
      at += size;
    }
  }
  RestoreDC(h, saved);
  target->path = std::move(ownPath);
  if (!ok) SetLastError(ERROR_INVALID_DATA);
  return ok ? TRUE : FALSE;
}
