// The PostScript printer driver: printer DCs, documents and pages, the escapes,
// and the PostScript the drawing calls become.
//
// The default printer comes from the setting file $XDG_CONFIG_HOME/Orvik/printer
// (lines "name=…", "paper=A4|Letter|Legal|A3|A5", "dpi=…", and "passthrough=0" for
// a printer that takes no PostScript pass-through data), so that machines
// without printers and tests have one. Each page, after its save, sets up the
// device space of a PostScript driver (printer pixels, y down from the
// printable area's top left); drawing calls and pass-through PostScript both
// run there, and the page's restore and showpage follow them.

#include "platform/win32/gdi/gdi_print.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/gdi/gdi_ps_job.h"
#include "platform/win32/gdi/gdi_render.h"

extern char** environ;

GdiPsJob::~GdiPsJob() {
  if (out) std::fclose(out);
}

namespace {

struct PrinterSetting {
  std::string name = "PostScript Printer";
  short paper = DMPAPER_A4;
  int dpi = 300;
  bool passThrough = true;
};

PrinterSetting readSetting() {
  PrinterSetting s;
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  std::string path = cfg && *cfg ? std::string(cfg) : std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.config";
  std::ifstream in(path + "/Orvik/printer");
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "name" && !value.empty()) s.name = value;
    else if (key == "passthrough") s.passThrough = value != "0";
    else if (key == "dpi") {
      int d = std::atoi(value.c_str());
      if (d >= 72 && d <= 2400) s.dpi = d;
    } else if (key == "paper") {
      if (value == "Letter") s.paper = DMPAPER_LETTER;
      else if (value == "Legal") s.paper = DMPAPER_LEGAL;
      else if (value == "A3") s.paper = DMPAPER_A3;
      else if (value == "A5") s.paper = DMPAPER_A5;
      else s.paper = DMPAPER_A4;
    }
  }
  return s;
}

// Paper size in 0.1 mm.
SIZE paperSize(short paper) {
  switch (paper) {
    case DMPAPER_LETTER: return SIZE{2159, 2794};
    case DMPAPER_LEGAL: return SIZE{2159, 3556};
    case DMPAPER_A3: return SIZE{2970, 4200};
    case DMPAPER_A5: return SIZE{1480, 2100};
    default: return SIZE{2100, 2970};
  }
}

void setup(GdiDc& dc, const DEVMODEA* mode) {
  PrinterSetting s = readSetting();
  short paper = s.paper;
  int dpi = s.dpi;
  bool landscape = false;
  SIZE size = paperSize(paper);
  DEVMODEA dm{};
  std::memcpy(dm.dmDeviceName, s.name.c_str(), std::min<size_t>(s.name.size(), CCHDEVICENAME - 1));
  dm.dmSize = sizeof(DEVMODEA);
  dm.dmSpecVersion = 0x0401;
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_PRINTQUALITY | DM_YRESOLUTION;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPaperSize = paper;
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmPrintQuality = static_cast<short>(dpi);
  dm.dmYResolution = static_cast<short>(dpi);
  if (mode && mode->dmSize >= offsetof(DEVMODEA, dmFormName)) {
    if ((mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE) landscape = true;
    if ((mode->dmFields & DM_PAPERSIZE) && mode->dmPaperSize > 0) {
      size = paperSize(mode->dmPaperSize);
      dm.dmPaperSize = mode->dmPaperSize;
    }
    if ((mode->dmFields & DM_PAPERWIDTH) && (mode->dmFields & DM_PAPERLENGTH) && mode->dmPaperWidth > 0 &&
        mode->dmPaperLength > 0)
      size = SIZE{mode->dmPaperWidth, mode->dmPaperLength};
    if ((mode->dmFields & DM_PRINTQUALITY) && mode->dmPrintQuality >= 72 && mode->dmPrintQuality <= 2400)
      dpi = mode->dmPrintQuality;
    if ((mode->dmFields & DM_SCALE) && mode->dmScale > 0) dm.dmScale = mode->dmScale;
  }
  if (landscape) std::swap(size.cx, size.cy);
  dm.dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  dm.dmPrintQuality = dm.dmYResolution = static_cast<short>(dpi);
  dc.dpiX = dc.dpiY = dpi;
  // A scaled page, as a PostScript driver scales it: the same paper in more,
  // smaller pixels (fewer, larger ones above 100 %).
  const int scale = dm.dmScale >= 1 && dm.dmScale <= 1000 ? dm.dmScale : 100;
  dc.printScale = scale;
  dc.physWidth = static_cast<int>(size.cx * static_cast<int64_t>(dpi) * 10 * 100 / (2540LL * scale));
  dc.physHeight = static_cast<int>(size.cy * static_cast<int64_t>(dpi) * 10 * 100 / (2540LL * scale));
  dc.physOffX = dc.physOffY = dpi * 100 / (4 * scale);  // a quarter-inch unprintable margin
  dc.width = dc.physWidth - 2 * dc.physOffX;
  dc.height = dc.physHeight - 2 * dc.physOffY;
  dc.bitsPixel = 24;
  dc.technology = DT_RASPRINTER;
  dc.deviceName = s.name;
  dc.passThrough = s.passThrough;
  dc.devmode.assign(reinterpret_cast<const uint8_t*>(&dm), reinterpret_cast<const uint8_t*>(&dm) + sizeof dm);
}

// The job of a printer DC, for generated PostScript: after pass-through data that
// ended mid-line, a line end separates the two.
GdiPsJob* job(GdiDc& dc) {
  GdiPsJob* j = dc.kind == GdiDcKind::Printer ? dc.ps.get() : nullptr;
  if (j && j->out && j->rawOpen) {
    std::fputc('\n', j->out);
    j->rawOpen = false;
  }
  return j;
}

void emit(GdiDc& dc, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void emit(GdiDc& dc, const char* fmt, ...) {
  GdiPsJob* j = job(dc);
  if (!j || !j->out) return;
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(j->out, fmt, ap);
  va_end(ap);
}

// The page's device space: printer pixels, y down from the printable area's
// top left, the space a PostScript driver gives pass-through data. Each page
// sets it up after its save and keeps it, so drawing calls go back to it
// whatever the pass-through data did to the current matrix.
void deviceMatrix(const GdiDc& dc, double m[6]) {
  const double kx = 72.0 / dc.dpiX * dc.printScale / 100.0, ky = 72.0 / dc.dpiY * dc.printScale / 100.0;
  m[0] = kx;
  m[1] = m[2] = 0;
  m[3] = -ky;
  m[4] = dc.physOffX * kx;
  m[5] = (dc.physHeight - dc.physOffY) * ky;
}

void beginDeviceSpace(GdiDc& dc) {
  emit(dc, "gsave userdict /_QvDeviceMatrix get setmatrix\n");
  // The DC's clip.
  if (dc.st.clip) {
    int n = 0;
    const pixman_box32_t* b = dc.st.clip->rects(&n);
    emit(dc, "newpath\n");
    for (int i = 0; i < n; ++i)
      emit(dc, "%d %d %d %d re\n", b[i].x1, b[i].y1, b[i].x2 - b[i].x1, b[i].y2 - b[i].y1);
    emit(dc, "clip newpath\n");
  }
}

void colour(GdiDc& dc, COLORREF c) {
  emit(dc, "%.4f %.4f %.4f setrgbcolor\n", GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// A brush's colour on paper: patterns print as their average colour.
COLORREF brushColour(const GdiDc& dc, const GdiBrush& b) {
  if (b.style != BS_PATTERN || b.pattern.empty()) return b.color;
  uint64_t r = 0, g = 0, bl = 0;
  for (uint32_t v : b.pattern) {
    uint32_t p = b.patMono ? gdiPixel(v ? dc.st.textColor : dc.st.bkColor) : v;
    r += (p >> 16) & 0xFF;
    g += (p >> 8) & 0xFF;
    bl += p & 0xFF;
  }
  size_t n = b.pattern.size();
  return RGB(static_cast<BYTE>(r / n), static_cast<BYTE>(g / n), static_cast<BYTE>(bl / n));
}

void path(GdiDc& dc, const std::vector<std::vector<GdiFPoint>>& figures, const std::vector<bool>* closed) {
  emit(dc, "newpath\n");
  for (size_t f = 0; f < figures.size(); ++f) {
    const auto& pts = figures[f];
    if (pts.empty()) continue;
    emit(dc, "%.2f %.2f moveto\n", pts[0].x + 0.5, pts[0].y + 0.5);
    for (size_t i = 1; i < pts.size(); ++i) emit(dc, "%.2f %.2f lineto\n", pts[i].x + 0.5, pts[i].y + 0.5);
    if (!closed || (*closed)[f]) emit(dc, "closepath\n");
  }
}

const char* kProlog =
    "%!PS-Adobe-3.0\n"
    "%%Creator: Quorvel\n"
    "%%Title: (%s)\n"
    "%%Pages: (atend)\n"
    "%%EndComments\n"
    "%%BeginProlog\n"
    "/re { 4 2 roll moveto 1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath } bind def\n"
    "%%EndProlog\n";

std::string psString(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127) out += c;
  }
  return out;
}

thread_local std::string t_spoolError;

// Runs a spooler program (no shell between); its output and exit status.
// False when it could not be started.
bool runSpooler(std::vector<std::string> args, std::string* out, int* status) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return false;
  }
  char buf[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) out->append(buf, static_cast<size_t>(n));
  close(pipeFds[0]);
  if (waitpid(pid, status, 0) < 0) return false;
  return true;
}

bool spoolFile(const std::string& path, const std::string& title, const std::string& printer) {
  std::string t = title.empty() ? "Quorvel" : title;
  std::vector<std::string> args{"lp", "-s", "-t", t};
  const bool named = !printer.empty() && printer != "PostScript Printer";
  if (named) {
    args.push_back("-d");
    args.push_back(printer);
  }
  args.push_back("--");
  args.push_back(path);
  std::string said;
  int status = 0;
  const std::string which = named ? "\"" + printer + "\"" : "the default printer";
  if (!runSpooler(args, &said, &status)) {
    t_spoolError = "The document could not be sent to " + which + ": the print spooler (lp) is not installed.";
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
  t_spoolError = "The document could not be sent to " + which + (said.empty() ? "." : ": " + said);
  return false;
}

}  // namespace

std::vector<std::string> gdiSpoolerPrinters() {
  std::string said;
  int status = 0;
  std::vector<std::string> names;
  if (!runSpooler({"lpstat", "-e"}, &said, &status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return names;
  size_t start = 0;
  while (start < said.size()) {
    size_t end = said.find('\n', start);
    if (end == std::string::npos) end = said.size();
    std::string line = said.substr(start, end - start);
    if (!line.empty() && line.find_first_of(" \t") == std::string::npos) names.push_back(line);
    start = end + 1;
  }
  return names;
}

std::string gdiLastSpoolError() { return t_spoolError; }

HDC gdiCreatePrinterDC(LPCSTR device, const DEVMODEA* mode) {
  auto dc = std::make_shared<GdiDc>(GdiDcKind::Printer);
  setup(*dc, mode);
  if (device && *device) dc->deviceName = device;
  return static_cast<HDC>(gdiRegister(dc));
}

LONG DocumentPropertiesA(HWND, HANDLE, LPSTR device, DEVMODEA* out, const DEVMODEA* in, DWORD mode) {
  if (mode == 0) return static_cast<LONG>(sizeof(DEVMODEA));
  if (!(mode & DM_OUT_BUFFER)) return 1;  // IDOK: nothing asked of us
  if (!out || ((mode & DM_IN_BUFFER) && !in)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  GdiDc probe(GdiDcKind::Printer);
  setup(probe, (mode & DM_IN_BUFFER) ? in : nullptr);
  std::memcpy(out, probe.devmode.data(), std::min(probe.devmode.size(), sizeof(DEVMODEA)));
  if (device && *device) {
    std::memset(out->dmDeviceName, 0, sizeof out->dmDeviceName);
    std::memcpy(out->dmDeviceName, device, std::min<size_t>(std::strlen(device), CCHDEVICENAME - 1));
  }
  return 1;
}

bool gdiResetPrinterDC(GdiDc& dc, const DEVMODEA* mode) {
  if (dc.ps && dc.ps->inPage) return false;  // not in the middle of a page
  std::string name = dc.deviceName;
  setup(dc, mode);
  dc.deviceName = name;
  return true;
}

bool gdiPsDrawing(const GdiDc& dc) { return dc.kind == GdiDcKind::Printer && dc.ps && dc.ps->inPage && dc.ps->out; }

void gdiPsFill(GdiDc& dc, const std::vector<std::vector<GdiFPoint>>& figures, int fillMode, const GdiBrush& brush) {
  if (!gdiPsDrawing(dc) || brush.isNull()) return;
  beginDeviceSpace(dc);
  // Pixel centres of the fill rule become the shape's own outline on paper.
  std::vector<std::vector<GdiFPoint>> shifted = figures;
  for (auto& f : shifted)
    for (auto& p : f) {
      p.x -= 0.5;
      p.y -= 0.5;
    }
  colour(dc, brushColour(dc, brush));
  path(dc, shifted, nullptr);
  emit(dc, fillMode == WINDING ? "fill\n" : "eofill\n");
  emit(dc, "grestore\n");
}

void gdiPsStroke(GdiDc& dc, const std::vector<std::vector<GdiFPoint>>& figures, const std::vector<bool>& closed,
                 const GdiPen& pen) {
  if (!gdiPsDrawing(dc) || pen.isNull()) return;
  beginDeviceSpace(dc);
  colour(dc, pen.brush ? brushColour(dc, *pen.brush) : pen.color);
  int cap = 1, join = 1;
  if (pen.geometric) {
    cap = (pen.style & PS_ENDCAP_MASK) == PS_ENDCAP_FLAT ? 0 : (pen.style & PS_ENDCAP_MASK) == PS_ENDCAP_SQUARE ? 2 : 1;
    join = (pen.style & PS_JOIN_MASK) == PS_JOIN_MITER ? 0 : (pen.style & PS_JOIN_MASK) == PS_JOIN_BEVEL ? 2 : 1;
  }
  emit(dc, "%.2f setlinewidth %d setlinecap %d setlinejoin %.2f setmiterlimit\n",
       std::max(1.0, dc.toDeviceLength(pen.width)), cap, join, std::max(1.0, static_cast<double>(dc.st.miterLimit)));
  // Geometric dashes scale with the pen; cosmetic ones are in device pixels.
  std::vector<double> dashes = gdiPenDashes(dc, pen);
  if (!pen.geometric) {
    switch (pen.dash()) {
      case PS_DASH: dashes = {18, 6}; break;
      case PS_DOT: dashes = {3, 3}; break;
      case PS_DASHDOT: dashes = {9, 6, 3, 6}; break;
      case PS_DASHDOTDOT: dashes = {9, 3, 3, 3, 3, 3}; break;
      case PS_USERSTYLE: dashes.assign(pen.userStyle.begin(), pen.userStyle.end()); break;
      default: break;
    }
  }
  if (!dashes.empty()) {
    emit(dc, "[");
    for (double d : dashes) emit(dc, "%.2f ", d);
    emit(dc, "] 0 setdash\n");
  }
  path(dc, figures, &closed);
  emit(dc, "stroke grestore\n");
}

void gdiPsRegion(GdiDc& dc, const GdiRegion& device, const GdiBrush& brush) {
  if (!gdiPsDrawing(dc) || brush.isNull() || device.empty()) return;
  beginDeviceSpace(dc);
  colour(dc, brushColour(dc, brush));
  int n = 0;
  const pixman_box32_t* b = device.rects(&n);
  emit(dc, "newpath\n");
  for (int i = 0; i < n; ++i) emit(dc, "%d %d %d %d re\n", b[i].x1, b[i].y1, b[i].x2 - b[i].x1, b[i].y2 - b[i].y1);
  emit(dc, "fill grestore\n");
}

void gdiPsImage(GdiDc& dc, RECT r, const uint32_t* px, int w, int h, ptrdiff_t stride) {
  if (!gdiPsDrawing(dc) || w <= 0 || h <= 0) return;
  beginDeviceSpace(dc);
  emit(dc, "%ld %ld translate %ld %ld scale\n", static_cast<long>(r.left), static_cast<long>(r.top),
       static_cast<long>(r.right - r.left), static_cast<long>(r.bottom - r.top));
  emit(dc, "/rowbuf %d string def\n", w * 3);
  emit(dc, "%d %d 8 [%d 0 0 %d 0 0] { currentfile rowbuf readhexstring pop } false 3 colorimage\n", w, h, w, h);
  GdiPsJob* j = job(dc);
  static const char hex[] = "0123456789abcdef";
  std::string line;
  for (int y = 0; y < h; ++y) {
    line.clear();
    const uint32_t* row = px + y * stride;
    for (int x = 0; x < w; ++x) {
      uint32_t v = row[x];
      for (int s : {16, 8, 0}) {
        line += hex[(v >> (s + 4)) & 0xF];
        line += hex[(v >> s) & 0xF];
      }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), j->out);
  }
  emit(dc, "grestore\n");
}

// Pass-through data goes into the job byte for byte: a caller may split one long
// piece of PostScript anywhere across several escapes.
void gdiPsRaw(GdiDc& dc, const char* data, size_t n) {
  GdiPsJob* j = dc.kind == GdiDcKind::Printer ? dc.ps.get() : nullptr;
  if (!j || !j->out || n == 0) return;
  std::fwrite(data, 1, n, j->out);
  j->rawOpen = data[n - 1] != '\n' && data[n - 1] != '\r';
}

// ---- documents and pages ------------------------------------------------------------------
int StartDocA(HDC h, const DOCINFOA* info) {
  auto dc = gdiLookupDc(h);
  if (!dc || dc->kind != GdiDcKind::Printer || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  if (dc->ps) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;  // a document is already open
  }
  auto j = std::make_unique<GdiPsJob>();
  j->title = info->lpszDocName ? info->lpszDocName : "";
  if (info->lpszOutput && *info->lpszOutput) {
    j->path = info->lpszOutput;
  } else {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    std::string tpl = dir + "/quorvel-print-XXXXXX";
    std::vector<char> buf(tpl.begin(), tpl.end());
    buf.push_back(0);
    int fd = mkstemp(buf.data());
    if (fd < 0) return SP_ERROR;
    close(fd);
    j->path = buf.data();
    j->spool = true;
  }
  j->out = std::fopen(j->path.c_str(), "wb");
  if (!j->out) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return SP_ERROR;
  }
  std::fprintf(j->out, kProlog, psString(j->title).c_str());
  dc->ps = std::move(j);
  static int jobs = 0;
  return ++jobs;
}

int StartPage(HDC h) {
  auto dc = gdiLookupDc(h);
  GdiPsJob* j = dc ? job(*dc) : nullptr;
  if (!j || j->inPage) return SP_ERROR;
  ++j->pages;
  const double k = dc->printScale / 100.0;
  double wpt = dc->physWidth * 72.0 / dc->dpiX * k, hpt = dc->physHeight * 72.0 / dc->dpiY * k;
  double m[6];
  deviceMatrix(*dc, m);
  std::fprintf(j->out, "%%%%Page: %d %d\n%%%%PageBoundingBox: 0 0 %d %d\n<< /PageSize [%.2f %.2f] >> setpagedevice\nsave\n",
               j->pages, j->pages, static_cast<int>(wpt + 0.5), static_cast<int>(hpt + 0.5), wpt, hpt);
  std::fprintf(j->out, "[%.6f 0 0 %.6f %.4f %.4f] concat\nuserdict /_QvDeviceMatrix matrix currentmatrix put\n", m[0],
               m[3], m[4], m[5]);
  j->inPage = true;
  return 1;
}

int EndPage(HDC h) {
  auto dc = gdiLookupDc(h);
  GdiPsJob* j = dc ? job(*dc) : nullptr;
  if (!j || !j->inPage) return SP_ERROR;
  std::fprintf(j->out, "restore\nshowpage\n");
  j->inPage = false;
  return std::ferror(j->out) ? SP_ERROR : 1;
}

int EndDoc(HDC h) {
  auto dc = gdiLookupDc(h);
  GdiPsJob* j = dc ? job(*dc) : nullptr;
  if (!j) return SP_ERROR;
  if (j->inPage) EndPage(h);
  std::fprintf(j->out, "%%%%Trailer\n%%%%Pages: %d\n%%%%EOF\n", j->pages);
  bool ok = !std::ferror(j->out);
  ok = std::fclose(j->out) == 0 && ok;
  j->out = nullptr;
  t_spoolError.clear();
  if (ok && j->spool) {
    ok = spoolFile(j->path, j->title, dc->deviceName);
    unlink(j->path.c_str());
  }
  dc->ps.reset();
  return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC h) {
  auto dc = gdiLookupDc(h);
  GdiPsJob* j = dc ? job(*dc) : nullptr;
  if (!j) return SP_ERROR;
  if (j->out) std::fclose(j->out);
  j->out = nullptr;
  unlink(j->path.c_str());
  dc->ps.reset();
  return 1;
}

// ---- escapes ---------------------------------------------------------------------------------
namespace {

int escape(GdiDc& dc, int code, int inSize, LPCSTR in, int outSize, LPVOID out) {
  switch (code) {
    case QUERYESCSUPPORT: {
      if (!in || inSize < static_cast<int>(sizeof(int))) return 0;
      int asked;
      std::memcpy(&asked, in, sizeof asked);
      switch (asked) {
        case QUERYESCSUPPORT:
        case GETPRINTINGOFFSET:
        case GETPHYSPAGESIZE:
        case POSTSCRIPT_DATA:
        case POSTSCRIPT_PASSTHROUGH: return dc.kind == GdiDcKind::Printer && dc.passThrough ? 1 : 0;
        default: return 0;
      }
    }
    case GETPRINTINGOFFSET:
    case GETPHYSPAGESIZE: {
      if (dc.kind != GdiDcKind::Printer) return 0;
      if (!out || (outSize >= 0 && outSize < static_cast<int>(sizeof(POINT)))) return 0;
      POINT p = code == GETPRINTINGOFFSET ? POINT{dc.physOffX, dc.physOffY} : POINT{dc.physWidth, dc.physHeight};
      std::memcpy(out, &p, sizeof p);
      return 1;
    }
    case POSTSCRIPT_DATA:
    case POSTSCRIPT_PASSTHROUGH: {
      if (dc.kind != GdiDcKind::Printer || !dc.passThrough) return 0;
      if (!dc.ps || !dc.ps->out) return SP_ERROR;
      // {u16 count, bytes}: the count must fit inside the buffer.
      if (!in || inSize < 2) return SP_ERROR;
      WORD n;
      std::memcpy(&n, in, 2);
      if (n > inSize - 2) return SP_ERROR;
      gdiPsRaw(dc, in + 2, n);
      return n > 0 ? n : 1;
    }
    default: return 0;
  }
}

}  // namespace

int Escape(HDC h, int code, int inSize, LPCSTR in, LPVOID out) {
  auto dc = gdiLookupDc(h);
  if (!dc) return SP_ERROR;
  return escape(*dc, code, inSize, in, -1, out);
}

int ExtEscape(HDC h, int code, int inSize, LPCSTR in, int outSize, LPSTR out) {
  auto dc = gdiLookupDc(h);
  if (!dc) return SP_ERROR;
  return escape(*dc, code, inSize, in, outSize, out);
}
