// DvQuorvelRender: opens files the way the viewer does and writes what the
// renderer draws of each as a PNG.
//
//   DvQuorvelRender [-o DIR] [-w WIDTH] [-s] FILE...
//
// Each FILE goes through the opener (format by content, the format's reader,
// the clean-up) into a hidden document window; its drawing, fitted to WIDTH
// pixels (default 800), is written to DIR/<file name>.png (DIR defaults to
// the current folder); -s draws line widths at their screen size rather
// than at the drawing's scale. One tab-separated line per file goes to the output:
// file name, result code, message, object count, milliseconds.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/user/user.h"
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
#include "viewer/doc/settings.h"
#include "viewer/docfile/opener.h"
#include "viewer/model/bounds.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/port/fontlist.h"
#include "viewer/port/port.h"
#include "viewer/text/text_objects.h"
#include "viewer/port/port_draw.h"
#include "viewer/port/port_pen.h"
#include "viewer/raster/draw/draw.h"
#include "viewer/raster/png.h"
#include "viewer/render/render.h"

namespace {

constexpr int32_t kMaxHeight = 16000;

const char* messageOf(Result r) {
  switch (r) {
    case resOk: return "opened";
    case resNoFormat: return "format not recognised";
    case resHeaderMismatch: return "version cannot be read";
    case resOutOfMemory: return "out of memory";
    case resReadError: return "damaged or cut file";
    case resEndOfFile: return "file ends early";
    case resUnknownTag: return "unknown record";
    case resFileMissing: return "missing file";
    default: return "cannot be read";
  }
}

// The PNG of a file cannot be written: the folder it was to go into, named.
std::string writeMessage(Result r, const std::string& folder) {
  return std::string(r == resOutOfMemory ? "out of memory writing into " : "cannot be written into ") + folder;
}

int32_t countObjects(Handle list) {
  int32_t n = 0;
  for (Handle h = list; h; h = objNext(h)) n += (objKindOf(h) == ObjKindLayer ? 0 : 1) + countObjects(objRecord(h)->firstChild);
  return n;
}

std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Draws the document fitted to `width` pixels into an off-screen port and
// writes its pixels as a PNG; *writing tells whether a failure came from
// writing the file.
Result renderToPng(HWND window, int32_t width, bool trueWidths, const std::string& out, bool* writing) {
  *writing = false;
  Handle layers = nullptr;
  docGetLayerList(window, &layers);
  Box3 box{};
  if (layers) objGetListBoundingBox(layers, &box, nullptr, false);
  double w = box.xMax - box.xMin, h = box.yMax - box.yMin;
  if (!(w > 0) || !(h > 0)) {
    ViewRecord view{};
    docGetViewRect(window, &view);
    box = {0, 0, view.pageHeight, view.pageWidth, 0, 0};
    w = view.pageWidth, h = view.pageHeight;
  }
  const double margin = 0.02 * (w > h ? w : h);
  const double scale = width / (w + 2 * margin);
  int32_t height = static_cast<int32_t>(std::ceil((h + 2 * margin) * scale));
  if (height < 1) height = 1;
  if (height > kMaxHeight) height = kMaxHeight;
  const DeviceRect bounds{0, 0, height, width};
  GraphicsPort port = nullptr;
  if (Result r = gpNewOffscreenPort(&port, &bounds, 32); r != resOk) return r;
  gpSetPort(port);
  gpSetBackColorRGB(255, 255, 255);
  gpEraseRect(&bounds);
  geoSetMapping(box.xMin - margin, box.yMax + margin, scale);
  ViewRecord view{};
  docGetViewRect(window, &view);
  if (trueWidths) view.displayOptions |= kDisplayTrueWidths;
  else view.displayOptions &= ~kDisplayTrueWidths;
  docSetViewRect(window, &view);
  docShowFills(window);
  rndDrawBackgroundRasters(window);
  rndDrawDocument(window);
  PixMap pm = nullptr;
  Result r = imgCapturePortPixMap(&pm, &bounds);
  gpReleasePort(port);
  gpDisposeOffscreenPort(port);
  if (r != resOk) return r;
  *writing = true;
  FileStream* stream = nullptr;
  r = fsNewStream(&stream, pathFromUtf8(out).c_str());
  if (r == resOk) r = fsOpen(stream, kOpenWrite, true);
  if (r == resOk) {
    r = imgWritePngImage(stream, pm);
    fsClose(stream);
  }
  if (stream) fsDisposeStream(stream);
  imgDisposePixMap(&pm);
  return r;
}

bool setUp() {
  // The program's strings (the importers' log lines among them) and frame,
  // as the viewer installs them.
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
  WindowGlobals* g = vwGetWindowGlobals();
  g->frame = CreateWindowExA(0, kFrameClassName, "DvQuorvelRender", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                             nullptr, nullptr, nullptr);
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

}  // namespace

int main(int argc, char** argv) {
  std::string folder = ".";
  int32_t width = 800;
  bool trueWidths = true;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o" && i + 1 < argc) {
      folder = argv[++i];
    } else if (a == "-w" && i + 1 < argc) {
      width = std::atoi(argv[++i]);
    } else if (a == "-s") {
      trueWidths = false;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "usage: %s [-o DIR] [-w WIDTH] [-s] FILE...\n", argv[0]);
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.empty() || width < 1 || width > 16000) {
    std::fprintf(stderr, "usage: %s [-o DIR] [-w WIDTH (1-16000)] [-s] FILE...\n", argv[0]);
    return 2;
  }
  if (!setUp()) {
    std::fprintf(stderr, "%s: the viewer's globals cannot be set up\n", argv[0]);
    return 1;
  }
  int failures = 0;
  for (const std::string& file : files) {
    const auto t0 = std::chrono::steady_clock::now();
    FileStream* stream = nullptr;
    Result r = fsNewStream(&stream, pathFromUtf8(file).c_str());
    HWND window = nullptr;
    if (r == resOk) r = dfileOpenFile(stream, true, 0, &window, true);
    if (stream) fsDisposeStream(stream);
    int32_t objects = 0;
    bool writing = false;
    if (r == resOk && window) {
      Handle layers = nullptr;
      docGetLayerList(window, &layers);
      objects = countObjects(layers);
      r = renderToPng(window, width, trueWidths, folder + "/" + baseName(file) + ".png", &writing);
      appCloseDocumentView(window, 2);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const std::string message = r != resOk && writing ? writeMessage(r, folder) : messageOf(r);
    std::printf("%s\t%d\t%s\t%d\t%.1f\n", baseName(file).c_str(), static_cast<int>(r), message.c_str(), objects, ms);
    if (r != resOk) ++failures;
  }
  std::fflush(stdout);
  return failures ? 1 : 0;
}
