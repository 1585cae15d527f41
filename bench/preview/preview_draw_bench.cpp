// The preview pane's tiled, colour-managed draw of a 6000 x 4000 JPEG with an
// embedded wide-gamut profile at the zoom that fits it into the pane, against
// a plain baseline on the same decoded pixels: one LittleCMS transform of the
// whole picture to sRGB, then cairo scaling it to the same size. The ratio is
// the "tiles/baseline" counter of the preview's run.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <lcms2.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "application/catalog/catalog_view.h"
#include "application/catalog/record_list.h"
#include "application/preview/preview_view.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/qcore/content_provider.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/session.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDir = fs::temp_directory_path() / ("preview-draw-bench-" + std::to_string(getpid()));
struct RemoveDir {
  ~RemoveDir() {
    std::error_code ec;
    fs::remove_all(kDir, ec);
  }
} removeDir;

const fs::path& picturePath() {
  static const fs::path path = [] {
    fs::create_directories(kDir);
    const fs::path p = kDir / "big.jpg";
    std::system(("convert -size 6000x4000 gradient:'#ff2000-#0030ff' -profile /usr/share/color/icc/sRGB.icc "
                 "-profile /usr/share/color/icc/colord/AdobeRGB1998.icc -quality 90 '" + p.string() + "'")
                    .c_str());
    return p;
  }();
  return path;
}

CApplication& application() {
  static CApplication* app = [] {
    setenv("QUORVEL_HEADLESS", "1", 1);
    unsetenv("DISPLAY");
    ursAddStringsFolder(CLIENT_RESOURCES);
    auto* a = new CApplication(CLIENT_RESOURCES, nullptr);
    a->initialize();
    a->Initialize();
    return a;
  }();
  return *app;
}

double g_baselineSeconds = 0;
CP_Size g_fit{0, 0};

// The window's pane, showing the picture fitted, colour-managed.
CCatalogView* previewWindow() {
  static CCatalogView* window = [] () -> CCatalogView* {
    CApplication& app = application();
    const std::string path = (kDir / "bench.ccf").string();
    fs::create_directories(kDir);
    cattest::makeCatalog(path, "Bench", 0);
    CCatalogView* w = nullptr;
    app.catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &w);
    if (!w) return nullptr;
    std::vector<std::string> assets{picturePath().string()};
    w->startCataloging(&assets, nullptr, -1, -1, -1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while ((w->countCatalogingThreads() > 0 || w->getCollection()->getCount() < 1) &&
           std::chrono::steady_clock::now() < end)
      app.ProcessOneTurn(false);
    w->getCollection()->peekQuorvelSession()->getPreferences()->getApplicationPreferences()->setPreviewDisplay(1);
    w->getRecordList()->SelectOne(0);
    w->DoMenuCommand(305);
    if (CPreviewPixmapView* view = w->getPreviewPane() ? w->getPreviewPane()->getPixmapView() : nullptr) {
      view->fitCommand(71);
      g_fit = view->GetImageSize();
    }
    return w;
  }();
  return window;
}

void BM_LcmsThenCairoScale(benchmark::State& state) {
  if (!previewWindow() || g_fit.width <= 0) {
    state.SkipWithError("the preview did not load");
    return;
  }
  std::ifstream in(picturePath(), std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  qcore::DecodedPicture picture;
  std::string error;
  if (!qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, picture, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  cmsHPROFILE source = cmsOpenProfileFromMem(picture.profile.data(), cmsUInt32Number(picture.profile.size()));
  cmsHPROFILE display = cmsCreate_sRGBProfile();
  const long w = picture.width, h = picture.height;
  cairo_surface_t* full = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(w), int(h));
  cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(g_fit.width), int(g_fit.height));
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    cmsHTRANSFORM t = cmsCreateTransform(source, TYPE_RGB_8, display, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    cairo_surface_flush(full);
    const int stride = cairo_image_surface_get_stride(full);
    cmsDoTransformLineStride(t, picture.samples.data(), cairo_image_surface_get_data(full), cmsUInt32Number(w),
                             cmsUInt32Number(h), cmsUInt32Number(w * 3), cmsUInt32Number(stride), 0, 0);
    cmsDeleteTransform(t);
    cairo_surface_mark_dirty(full);
    cairo_t* cr = cairo_create(small);
    cairo_scale(cr, double(g_fit.width) / double(w), double(g_fit.height) / double(h));
    cairo_set_source_surface(cr, full, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(small);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  g_baselineSeconds = total / double(state.iterations());
  cairo_surface_destroy(full);
  cairo_surface_destroy(small);
  cmsCloseProfile(source);
  cmsCloseProfile(display);
}

void BM_PreviewTiledColourManagedDraw(benchmark::State& state) {
  CCatalogView* w = previewWindow();
  CPreviewPixmapView* view = w && w->getPreviewPane() ? w->getPreviewPane()->getPixmapView() : nullptr;
  if (!view || !view->isLoaded() || view->getColourMode() != 1) {
    state.SkipWithError("the colour-managed preview did not load");
    return;
  }
  const HWND window = view->GetPortWindow();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double seconds = total / double(state.iterations());
  if (g_baselineSeconds > 0) state.counters["tiles/baseline"] = seconds / g_baselineSeconds;
}

BENCHMARK(BM_LcmsThenCairoScale)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PreviewTiledColourManagedDraw)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
BENCHMARK_MAIN();
