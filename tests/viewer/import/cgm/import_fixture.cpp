#include "tests/viewer/import/cgm/import_fixture.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "viewer/base/filestream.h"
#include "viewer/base/globals.h"
#include "viewer/base/strings16.h"
#include "viewer/doc/colours.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/doc_hooks.h"
#include "viewer/doc/document.h"
#include "viewer/doc/line_tables.h"
#include "viewer/doc/pens.h"
#include "viewer/doc/settings.h"
#include "viewer/doc/view_state.h"
#include "viewer/import/cgm/interpret.h"
#include "viewer/model/model.h"
#include "viewer/port/fontlist.h"
#include "viewer/text/text_objects.h"

namespace cgm_test {

namespace {

HWND windowOf(int n) { return reinterpret_cast<HWND>(uintptr_t(0x700 + n)); }

FontEntry fontEntry(uint16_t id, const char16_t* name) {
  FontEntry e{};
  e.id = id;
  e.kind = kFontTrueType;
  wstrCopyMax(name, e.name, kFontNameLength - 1);
  return e;
}

std::string narrow(const char16_t* s) {
  std::string out;
  for (; *s; ++s) out += *s < 0x80 ? static_cast<char>(*s) : '?';
  return out;
}

std::string fixed(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", v);
  return std::string(b) == "-0.000" ? "0.000" : b;
}

std::string colourText(const AttributeTableSet* t, const ColourDescriptor& c) {
  if (c.model == kColourModelUnset) return "none";
  float rgb[3] = {0, 0, 0};
  tblColourDescriptorToRgb(t, &c, rgb);
  return "rgb(" + fixed(rgb[0]) + "," + fixed(rgb[1]) + "," + fixed(rgb[2]) + ")";
}

std::string strokeText(const AttributeTableSet* t, const StrokeAttributes& s) {
  if (s.penId == -256) return "nopen";
  PenEntry pen{};
  tblCopyPen(t, &pen, s.penId);
  LineStyleEntry style{};
  tblCopyLineStyle(t, &style, s.lineStyleId);
  std::string text = "pen(" + fixed(pen.width) + " " + colourText(t, pen.colour) + ") style '" + narrow(style.name) + "'";
  if (s.dashId != -256) {
    DashEntry dash{};
    tblCopyDash(t, &dash, s.dashId);
    text += " dash '" + narrow(dash.name) + "' " + fixed(dash.width) + " " + colourText(t, dash.colour);
  }
  return text;
}

std::string point(const Point3& p) { return "(" + fixed(p.x) + "," + fixed(p.y) + ")"; }

void dump(const AttributeTableSet* t, Handle h, int depth, std::string& out) {
  for (; h; h = objNext(h)) {
    const GraphicObject* o = objRecord(h);
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += "kind " + std::to_string(o->kind);
    if (o->kind == ObjKindLayer) {
      const LayerObject* l = objAs<LayerObject>(h);
      line += " layer '" + narrow(l->name) + "' type " + std::to_string(l->type) + (l->current ? " current" : "");
    } else if (o->kind != ObjKindGroup) {
      line += " fill " + std::to_string(o->fill.kind);
      if (o->fill.kind == kFillSolid) line += " " + colourText(t, o->fill.colour);
    }
    if (objIsPointKind(o->kind)) {
      Point3 p{};
      objGetStartPoint(h, &p, nullptr);
      line += " cap " + std::to_string(o->lineEnds[0]) + " join " + std::to_string(o->lineEnds[1]);
      line += " start " + point(p);
      for (int32_t i = 0; i < o->elementCount; ++i) {
        const auto* e = static_cast<const PointElement*>(objGetElement(h, i));
        line += " | " + point(e->point) + " " + strokeText(t, e->stroke);
      }
    } else if (o->kind == ObjKindEllipse) {
      const EllipseObject* e = objAs<EllipseObject>(h);
      line += " centre " + point(e->centre) + " radius " + fixed(e->radius);
      for (int32_t i = 0; i < o->elementCount; ++i)
        line += " | " + strokeText(t, static_cast<const ArcElement*>(objGetElement(h, i))->stroke);
    } else if (o->kind == ObjKindBezierPath) {
      Point3 p{};
      objGetStartPoint(h, &p, nullptr);
      line += " start " + point(p);
      for (int32_t i = 0; i < o->elementCount; ++i) {
        const auto* s = static_cast<const PathSegment*>(objGetElement(h, i));
        line += " | " + point(s->control1) + point(s->control2) + point(s->end) + " " + strokeText(t, s->stroke);
      }
    }
    out += line + "\n";
    dump(t, o->firstChild, depth + 1, out);
  }
}

}  // namespace

void CgmImportTest::SetUp() {
  appClearGlobals();
  appClearViewState();
  mdlResetNeighbours();
  docResetHooks();
  FontList fonts = nullptr;
  ASSERT_EQ(fntNewFontListHandle(&fonts), resOk);
  FontEntry arial = fontEntry(3, u"Arial");
  fntAddFontEntry(fonts, &arial);
  fntSetSystemFontList(fonts);
  docHooks().fntGetDefaultFontId = [] { return uint16_t{3}; };
  docInstallModelNeighbours();
  txtInstallModelNeighbours();  // text objects free their texts
  ASSERT_EQ(tblInitDefaultTables(), resOk);
  cgmInstallInterpretation();
}

void CgmImportTest::TearDown() {
  for (int n = 1; n <= opened_; ++n) {
    Handle d = docFromHandle(windowOf(n));
    docAttachToWindow(windowOf(n), nullptr);
    docRelease(d);
  }
  cgmSetInterpreter(nullptr);
  tblFreeDefaultTables();
  fntDisposeFontList();
  docResetHooks();
  mdlResetNeighbours();
}

HWND CgmImportTest::newDocument() {
  Handle d = docNew();
  EXPECT_NE(d, nullptr);
  const HWND w = windowOf(++opened_);
  docAttachToWindow(w, d);
  ViewRecord view{};
  docGetViewRect(w, &view);
  view.pageWidth = 210;
  view.pageHeight = 297;
  docSetViewRect(w, &view);
  return w;
}

Result CgmImportTest::importFile(HWND window, const std::string& path) {
  std::u16string p(path.begin(), path.end());
  FileStream* s = nullptr;
  if (Result e = fsNewStream(&s, p.c_str())) return e;
  const Result result = cgmImportFile(window, s, kCgmSetupDefaults);
  fsDisposeStream(s);
  return result;
}

Result CgmImportTest::importBytes(HWND window, const std::vector<uint8_t>& bytes) {
  const char* t = std::getenv("TMPDIR");
  const std::string path = std::string(t ? t : "/tmp") + "/cgm-import-" + std::to_string(::getpid()) + ".cgm";
  {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const Result result = importFile(window, path);
  std::remove(path.c_str());
  return result;
}

Result CgmImportTest::importWithOptions(HWND window, const std::vector<uint8_t>& bytes,
                                        const CgmImportOptions& options) {
  CgmReader* r = nullptr;
  if (Result e = cgmNewReader(&r, static_cast<uint16_t>(cgmDetectEncoding(bytes.data(), bytes.size())))) return e;
  r->options = options;
  r->window = window;
  cgmSetReaderData(r, bytes.data(), bytes.size());
  const Result result = cgmRunImport(r);
  cgmFreeReader(r);
  return result;
}

std::string cgmDumpTree(HWND window) {
  Handle layers = nullptr;
  docGetLayerList(window, &layers);
  std::string out;
  dump(docTablesOf(window), layers, 0, out);
  return out;
}

bool cgmSameTree(const std::string& a, const std::string& b, double tolerance, std::string* where) {
  auto number = [](const std::string& s, size_t i) {
    return i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) ||
                            (s[i] == '-' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))));
  };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (number(a, i) && number(b, j)) {
      char* ea = nullptr;
      char* eb = nullptr;
      const double x = std::strtod(a.c_str() + i, &ea), y = std::strtod(b.c_str() + j, &eb);
      if (std::fabs(x - y) > tolerance) break;
      i = static_cast<size_t>(ea - a.c_str());
      j = static_cast<size_t>(eb - b.c_str());
    } else if (a[i] == b[j]) {
      ++i, ++j;
    } else {
      break;
    }
  }
  if (i == a.size() && j == b.size()) return true;
  const size_t line = a.rfind('\n', i);
  *where = a.substr(line == std::string::npos ? 0 : line + 1, 200) + "\n  against\n" +
           b.substr(b.rfind('\n', j) == std::string::npos ? 0 : b.rfind('\n', j) + 1, 200);
  return false;
}

void cgmPageSize(HWND window, float* width, float* height) {
  ViewRecord view{};
  docGetViewRect(window, &view);
  *width = view.pageWidth;
  *height = view.pageHeight;
}

}  // namespace cgm_test
