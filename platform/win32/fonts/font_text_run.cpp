// Laying text out: advances, alignment to the reference point, escapement.

#include "platform/win32/fonts/font_text_run.h"

#include <cmath>

#include "platform/win32/fonts/font_dc.h"
#include "platform/win32/fonts/font_types.h"
#include "platform/win32/utf.h"

FntContours FntTextRun::contours(size_t i, const FntOutline& o) const {
  // place(): x' = ox + (pen + gx)·ux + gy·uy, y' = oy + (pen + gx)·uy − gy·ux
  double ox = originX + static_cast<double>(pen[i]) * ux, oy = originY + static_cast<double>(pen[i]) * uy;
  return fntMapContours(o, ux, uy, uy, -ux, ox, oy);
}

FntTextRun fntLayoutRun(GdiDc& dc, std::shared_ptr<FntInstance> font, int x, int y, const char16_t* text, size_t n,
                        const INT* dx, UINT options) {
  FntTextRun run;
  FntInstance& f = *font;
  run.font = std::move(font);
  run.glyphs.resize(n);
  run.pen.resize(n);
  run.advances.resize(n);
  bool indices = (options & ETO_GLYPH_INDEX) != 0;
  if (indices) {
    for (size_t i = 0; i < n; ++i) {
      run.glyphs[i] = text[i];
      run.advances[i] = f.glyphAdvance(text[i]);
    }
  } else {
    f.measure(text, n, run.advances.data());
    for (size_t i = 0; i < n; ++i) {
      if (const UtfDecoded d = utfDecodeUtf16(text + i, n - i); d.used == 2) {
        run.glyphs[i] = f.glyphOf(d.c);
        run.glyphs[++i] = UINT32_MAX;  // the second unit of a pair draws nothing
        continue;
      }
      run.glyphs[i] = f.glyphOf(text[i]);  // a lone surrogate draws as itself
    }
  }
  if (dx) {
    // The caller's advances are logical: glyphs go where their running sums map to.
    size_t step = (options & ETO_PDY) ? 2 : 1;
    double k = dc.unscaled() ? 1 : std::fabs(dc.scaleX());
    long long logical = 0;
    long placed = 0;
    for (size_t i = 0; i < n; ++i) {
      logical += dx[i * step];
      long at = std::lround(static_cast<double>(logical) * k);
      run.advances[i] = static_cast<INT>(at - placed);
      placed = at;
    }
  }
  long pen = 0;
  for (size_t i = 0; i < n; ++i) {
    run.pen[i] = pen;
    pen += run.advances[i];
  }
  run.width = pen;

  // Direction of the baseline: the font's escapement, in tenths of a degree counter-clockwise.
  LONG esc = fntSelectedLogFont(dc).lfEscapement % 3600;
  if (esc) {
    double a = esc * M_PI / 1800.0;
    run.ux = std::cos(a);
    run.uy = -std::sin(a);
  }
  UINT align = dc.st.textAlign;
  double along = 0;
  switch (align & TA_CENTER) {
    case TA_RIGHT: along = -static_cast<double>(run.width); break;
    case TA_CENTER: along = -static_cast<double>(run.width) / 2; break;
    default: break;
  }
  const TEXTMETRICW& tm = f.metrics();
  double down = 0;  // from the reference point to the baseline
  switch (align & TA_BASELINE) {
    case TA_BASELINE: down = 0; break;
    case TA_BOTTOM: down = -tm.tmDescent; break;
    default: down = tm.tmAscent; break;  // TA_TOP
  }
  POINT ref = dc.toDevice(POINT{x, y});
  run.originX = ref.x;
  run.originY = ref.y;
  FntPoint o = run.at(along, down);
  run.originX = o.x;
  run.originY = o.y;
  return run;
}
