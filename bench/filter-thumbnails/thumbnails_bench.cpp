// Thumbnails of one native document (a drawing of 2 000 lines, 400
// rectangles and 400 ellipses saved by the viewer's document writer),
// 400 x 400 pixels:
//   BM_InProcess      the viewer's engine in this process opens the document
//                     into a hidden window, draws it into an off-screen port
//                     and takes the pixel map;
//   BM_ThroughViewer  TAVRO_Filter asks the viewer program: open, render into
//                     a metafile, play it into the filter's port, close.
// Both report thumbnails per second; the "viewer/in-process" counter of the
// second is its time per thumbnail over the first's.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/com/com.h"
#include "platform/orvik/orvik_com.h"
#include "platform/orvik/pixmap.h"
#include "platform/qcore/asset_objects.h"
#include "platform/qcore/filter_interfaces.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"
#include "plugins/filter/filter_ids.h"
#include "plugins/filter/filter_interfaces.h"
#include "viewer/app/document_windows.h"
#include "viewer/app/global_state.h"
#include "viewer/app/resources.h"
#include "viewer/app/window_procs.h"
#include "viewer/appstate/window_globals.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/base/globals.h"
#include "viewer/base/sysutil.h"
#include "viewer/base/winpath.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/document.h"
#include "viewer/docfile/document_file.h"
#include "viewer/docfile/opener.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/port/fontlist.h"
#include "viewer/port/port.h"
#include "viewer/port/port_draw.h"
#include "viewer/port/port_pen.h"
#include "viewer/raster/draw/draw.h"
#include "viewer/render/render.h"
#include "viewer/text/text_objects.h"

namespace {

namespace fs = std::filesystem;
using RegisterFunc = HRESULT (*)();

constexpr int32_t kSide = 400;
constexpr LONG kNativeFormat = 0;

// The process id in the name keeps two runs at once apart. The path must be defined above the
// Folders object: statics of one source file are built in order and destroyed in reverse, so it
// still exists when that destructor removes the tree.
const fs::path kDir = fs::temp_directory_path() / ("filter-thumbnails-bench-" + std::to_string(getpid()));
const fs::path kDocument = kDir / "techdraw.dyo";
// Seconds per thumbnail, left here by BM_InProcess for BM_ThroughViewer to divide by. It stays 0
// if the first benchmark was not run or failed, and then the ratio counter is left out.
double g_inProcessSeconds = 0;

// The bench keeps its settings, folders and the viewer's files to itself.
struct Folders {
  // Runs during static initialisation, before main, so the variables are in place before a
  // benchmark touches the engine or loads the plug-in.
  Folders() {
    for (const char* sub : {"config", "data", "runtime", "tmp"}) fs::create_directories(kDir / sub);
    // The XDG rules ask for a runtime directory that its owner alone can reach; replace drops the
    // group and other bits that create_directories left.
    fs::permissions(kDir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_CONFIG_HOME", (kDir / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (kDir / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (kDir / "runtime").c_str(), 1);
    setenv("TMPDIR", (kDir / "tmp").c_str(), 1);
    setenv("QUORVEL_HEADLESS", "1", 1);
    unsetenv("DISPLAY");
  }
  ~Folders() {
    // The overload with an error code reports failure instead of throwing; an exception leaving a
    // destructor would end the process.
    std::error_code ec;
    fs::remove_all(kDir, ec);
  }
} folders;

LRESULT frameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// The viewer's engine as its renderer sets it up; the frame has a class of
// its own, so that the filter finds the viewer program and not this process.
bool setUpEngine() {
  BaseServices services;
  services.loadString = vwLoadString;
  services.frameWindow = vwGetFrameWindow;
  services.documentRecordOf = [](HWND window) -> void* { return docFromHandle(window); };
  sysInstallServices(services);
  appClearGlobals();
  appBuildSinCosTable();
  if (tblInitDefaultTables() != resOk) return false;
  gpInitSharedFonts();
  fntBuildFontList();
  gpCreatePatternBrushes();
  geoSetResolution(96);
  vwClearWindowGlobals();
  if (!vwRegisterWindowClasses(nullptr)) return false;
  // The class has to be registered before CreateWindowExA looks it up by name. A failed
  // registration is not tested here but shows up as a null frame in the check below.
  WNDCLASSA frame{};
  frame.lpfnWndProc = frameProc;
  frame.lpszClassName = "FilterBenchFrame";
  RegisterClassA(&frame);
  WindowGlobals* g = vwGetWindowGlobals();
  // Without WS_VISIBLE the frame stays hidden, and the client window, though it has that style, is
  // hidden along with its parent.
  g->frame = CreateWindowExA(0, "FilterBenchFrame", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                             nullptr, nullptr);
  // An MDI client window takes this structure as its creation parameter: no window menu, and child
  // window ids counted from 1.
  CLIENTCREATESTRUCT create{nullptr, 1};
  g->mdiClient = CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 800, 600, g->frame, nullptr,
                                 nullptr, &create);
  if (!g->frame || !g->mdiClient) return false;
  docInstallModelNeighbours();
  txtInstallModelNeighbours();
  vwInstallDocumentWindows();
  vwRegisterFileFormats();
  return true;
}

// Returns null if either the stream or the open fails. The stream is disposed of on both outcomes,
// so the caller has just the window to close.
HWND openWindow(const std::string& file) {
  FileStream* stream = nullptr;
  HWND window = nullptr;
  Result r = fsNewStream(&stream, pathFromUtf8(file).c_str());
  if (r == resOk) r = dfileOpenFile(stream, true, 0, &window, true);
  if (stream) fsDisposeStream(stream);
  return r == resOk ? window : nullptr;
}

// The engine, and the native document: a sheet of lines, frames and circles.
bool prepared() {
  // The static result makes this run once, on the first call. A failure is remembered too and not
  // tried again. Both benchmarks call it, so either can be run alone and still find the document
  // on disk.
  static const bool ok = [] {
    if (!setUpEngine()) return false;
    HWND window = rndOpenDocumentWindow(nullptr);
    if (!window) return false;
    const StrokeAttributes stroke{1, 1, -256};
    for (int i = 0; i < 2000; ++i) {
      const float x = (i % 50) * 4.0f, y = (i / 50) * 5.0f;
      const Point3 a{x, y, 0}, b{x + 3.5f, y + (i % 7) * 0.6f, 0};
      layAddObjectToCurrent(window, objNewLine(&a, &b, &stroke));
    }
    // Twenty cells a row, twenty rows, 10 units apart. Cell 57 has its rectangle from (170, 20) to
    // (178, 28) and its ellipse centred in it at (174, 24).
    for (int i = 0; i < 400; ++i) {
      const float x = (i % 20) * 10.0f, y = (i / 20) * 10.0f;
      const Point3 p1{x, y, 0}, p2{x + 8, y, 0}, p3{x + 8, y + 8, 0}, p4{x, y + 8, 0}, c{x + 4, y + 4, 0};
      layAddObjectToCurrent(window, objNewRectangle(&p1, &p2, &p3, &p4, 1, -256));
      layAddObjectToCurrent(window, objNewEllipse(nullptr, &c, 3, 90, 0, 0, 360, 1, -256));
    }
    // The result is carried from step to step: the first failure skips the later ones and is what
    // the lambda finally reports, while the clean-up depends on the stream alone.
    FileStream* stream = nullptr;
    Result r = fsNewStream(&stream, pathFromUtf8(kDocument.string()).c_str());
    if (r == resOk) r = fsOpen(stream, kOpenWrite, true);
    if (r == resOk) r = dfileWriteObjectTree(stream, window, nullptr);
    if (stream) {
      fsClose(stream);
      fsDisposeStream(stream);
    }
    // The window that built the drawing is closed, so that the in-process benchmark reads the
    // document back from its file.
    appCloseDocumentView(window, 2);
    return r == resOk;
  }();
  return ok;
}

// Siblings are walked in the loop and children by recursion, so the depth of calls follows the
// nesting and not the length of a list. A layer adds nothing itself but its children count: a
// layer holding three childless lines gives 0 + 3 = 3. A null list gives 0.
int32_t countObjects(Handle list) {
  int32_t n = 0;
  for (Handle h = list; h; h = objNext(h))
    n += (objKindOf(h) == ObjKindLayer ? 0 : 1) + countObjects(objRecord(h)->firstChild);
  return n;
}
// Overwritten at each in-process render and reported as the "objects" counter, a check that the
// document really came back with its contents.
int32_t g_objects = 0;

// Opens the document and draws it fitted into a kSide x kSide port.
bool renderInProcess() {
  HWND window = openWindow(kDocument.string());
  if (!window) return false;
  Handle layers = nullptr;
  docGetLayerList(window, &layers);
  g_objects = countObjects(layers);
  // Zeroed first, because without a layer list the bounding box is not asked for; width and height
  // are then 0.
  Box3 box{};
  if (layers) objGetListBoundingBox(layers, &box, nullptr, false);
  const double w = box.xMax - box.xMin, h = box.yMax - box.yMin;
  // The longer side decides, so the whole drawing fits and the shorter side leaves a margin.
  // Extents of 199.5 by 198.6 give 400 / 199.5, about 2.005 pixels a unit, and a height of about
  // 398 pixels. An empty extent counts as 1, which avoids dividing by zero.
  const double scale = kSide / std::max(w > 0 ? w : 1, h > 0 ? h : 1);
  const DeviceRect bounds{0, 0, kSide, kSide};
  GraphicsPort port = nullptr;
  bool ok = gpNewOffscreenPort(&port, &bounds, PixDirect32) == resOk;
  if (ok) {
    // The colour, erase and drawing calls below take no port argument, so the new port has to be
    // made current first.
    gpSetPort(port);
    gpSetBackColorRGB(255, 255, 255);
    gpEraseRect(&bounds);
    geoSetMapping(box.xMin, box.yMax, scale);
    rndDrawDocument(window);
    PixMap pm = nullptr;
    // The capture belongs to the measured work, but just its success matters: the pixel map is
    // dropped at once.
    ok = imgCapturePortPixMap(&pm, &bounds) == resOk;
    imgDisposePixMap(&pm);
    gpReleasePort(port);
    gpDisposeOffscreenPort(port);
  }
  // Reached whether or not the port could be made, so that repeated iterations do not pile up open
  // documents.
  appCloseDocumentView(window, 2);
  return ok;
}

// A COM object with static lifetime. The reference counts are constants and nothing deletes it,
// which fits a global that outlives the filter: main releases the filter before statics are
// destroyed.
class Options final : public IFilterOptions {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IFilterOptions || iid == IID_IUnknown ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // A key other than the thumbnail size is answered with 0 and S_OK, not with an error.
  HRESULT STDMETHODCALLTYPE GetOption(REFGUID key, LONG* value) override {
    *value = key == kOptionThumbnailSize ? kSide : 0;
    return S_OK;
  }
} options;

// The plug-in registers itself first, so that its ProgID can be turned into a class id and the
// object created from that. The library is left loaded on purpose of the returned object, whose
// code lives in it. The caller owns one reference.
qcore::IFilter* newFilter() {
  if (comInit() < 0) return nullptr;
  HMODULE plugin = LoadLibraryA(FILTER_PLUGIN);
  if (!plugin) return nullptr;
  // The step through void (*)() keeps GCC's -Wcast-function-type warning quiet, since that type is
  // accepted as a neutral one between function pointers.
  auto reg = reinterpret_cast<RegisterFunc>(reinterpret_cast<void (*)()>(GetProcAddress(plugin, "DllRegisterServer")));
  if (!reg || reg() != S_OK) return nullptr;
  CLSID clsid{};
  qcore::IFilter* filter = nullptr;
  if (comClsidFromProgID(kFilterProgID, clsid) != S_OK ||
      comGetFramework()->CoCreateInstance(clsid, qcore::IID_IFilter, reinterpret_cast<void**>(&filter)) != S_OK)
    return nullptr;
  qcore::IPlugInModule* module = nullptr;
  // A filter without this interface is still returned, just without the options. The Release
  // balances QueryInterface and leaves the filter's own reference alone.
  filter->QueryInterface(qcore::IID_IPlugInModule, reinterpret_cast<void**>(&module));
  if (module) {
    module->Init(nullptr, &options);
    module->Release();
  }
  return filter;
}

void BM_InProcess(benchmark::State& state) {
  // Engine set-up and writing the document happen here, ahead of the timed loop.
  if (!prepared()) {
    state.SkipWithError("the document could not be written");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!renderInProcess()) {
      state.SkipWithError("the document could not be drawn");
      return;
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // For example, 0.5 s over 20 iterations is 0.025 s each, reported as 40 thumbnails per second.
  g_inProcessSeconds = total / double(state.iterations());
  state.counters["objects"] = g_objects;
  state.counters["bytes"] = double(fs::file_size(kDocument));
  state.counters["thumbnails/s"] = 1.0 / g_inProcessSeconds;
}

// Kept between calls of the benchmark function, so repetitions reuse one filter; main gives up the
// reference.
qcore::IFilter* g_filter = nullptr;

void BM_ThroughViewer(benchmark::State& state) {
  if (!g_filter && prepared()) g_filter = newFilter();
  qcore::IFilter* filter = g_filter;
  if (!filter) {
    state.SkipWithError("the filter could not be made");
    return;
  }
  qcore::IAssetAccess* asset = qcore::qcNewFileAccess(kDocument.string());
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    IUnknown* pixmap = nullptr;
    if (filter->GetFilterThumbnail(asset, kNativeFormat, IID_IPixmap, kSide, kSide, &pixmap) != S_OK) {
      state.SkipWithError("the filter gave no thumbnail");
      // A break and not a return, so that the asset below is still released.
      break;
    }
    pixmap->Release();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  asset->Release();
  if (state.iterations() && total > 0) state.counters["thumbnails/s"] = double(state.iterations()) / total;
  if (g_inProcessSeconds > 0 && state.iterations())
    state.counters["viewer/in-process"] = total / double(state.iterations()) / g_inProcessSeconds;
}

// The viewer works in another process: wall-clock time is what counts.
BENCHMARK(BM_InProcess)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
// Benchmarks run in the order they are registered, so the in-process time is known before this one
// needs it.
BENCHMARK(BM_ThroughViewer)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

// Written out instead of BENCHMARK_MAIN because the filter has to be released after the last
// benchmark.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The last filter object tells the viewer program to quit.
  if (g_filter) g_filter->Release();
  // COM is shut down after the filter's reference has been given back.
  comExit();
  return 0;
}
