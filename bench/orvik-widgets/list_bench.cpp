#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/orvik/widgets/wdg_listview.h"
#include "platform/win32/fonts/fonts.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/gdi/surface_dc.h"

namespace {

// A canvas over a 32-bit surface, as a window's paint gets it.
struct SurfaceCanvas {
  SurfaceCanvas(int width, int height)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
        dc(gdiCreateSurfaceDC(surface, POINT{0, 0}, nullptr)),
        canvas(dc) {}
  ~SurfaceCanvas() {
    canvas.SetDC(nullptr);
    gdiDeleteSurfaceDC(dc);
    cairo_surface_destroy(surface);
  }
  cairo_surface_t* surface;
  HDC dc;
  CP_Canvas canvas;
};

constexpr long kRows = 100000;
constexpr long kRowHeight = 18;
constexpr long kPageRows = 50;

long cellText(long row, long column, CUI_LV_Item*, CXString& out, CUI_LV_ItemInfo*, long, void*) {
  out = CXString::fromUTF8((column == 0 ? "Asset " : "") + std::to_string(row) + (column == 1 ? " KB" : ".tif"));
  return 1;
}

// The list repaints a whole page (scrolled to the middle of its rows).
void BM_ListPageRepaint(benchmark::State& state) {
  CUI_Listview list(nullptr, CP_Rect(0, 0, kPageRows * kRowHeight, 600), nullptr);
  list.InsertColumn(0, "Name", kCP_AlignLeft, 300);
  list.InsertColumn(1, "Size", kCP_AlignRight, 150);
  list.InsertColumn(2, "Kind", kCP_AlignLeft, 150);
  list.SetRowHeight(kRowHeight);
  list.SetCallbacks({cellText, nullptr, nullptr, nullptr, nullptr});
  list.SetItemCount(kRows);
  list.ExternalFastSelectAll();
  list.VScrollTo(kRows / 2);
  SurfaceCanvas surface(600, kPageRows * kRowHeight);
  CP_Canvas& canvas = surface.canvas;
  canvas.SetOrigin(CP_Point(0, -list.GetScrolledAmt().v));
  list.SetCanvas(&canvas);
  for (auto _ : state) {
    list.OnDrawSelf();
    benchmark::ClobberMemory();
  }
  list.SetCanvas(nullptr);
  state.counters["rows"] = kPageRows;
}
BENCHMARK(BM_ListPageRepaint)->Unit(benchmark::kMillisecond);

// The baseline: the same texts straight through TextOutW, with a fill per row.
void BM_PlainTextPage(benchmark::State& state) {
  SurfaceCanvas surface(600, kPageRows * kRowHeight);
  CP_Canvas& canvas = surface.canvas;
  Use_SmallSystem_CP_Font(&canvas);
  HDC dc = canvas.GetDC();
  SetBkMode(dc, TRANSPARENT);
  HBRUSH brush = CreateSolidBrush(RGB(200, 200, 255));
  for (auto _ : state) {
    for (long r = 0; r < kPageRows; ++r) {
      const long row = kRows / 2 + r;
      RECT band{0, static_cast<LONG>(r * kRowHeight), 600, static_cast<LONG>((r + 1) * kRowHeight)};
      FillRect(dc, &band, brush);
      for (long c = 0; c < 3; ++c) {
        CXString text;
        cellText(row, c, nullptr, text, nullptr, 0, nullptr);
        TextOutW(dc, static_cast<int>(c * 150 + (c ? 150 : 0) + 2), static_cast<int>(r * kRowHeight + 2), text.getUChars(),
                 static_cast<int>(text.length()));
      }
    }
    benchmark::ClobberMemory();
  }
  DeleteObject(brush);
}
BENCHMARK(BM_PlainTextPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
