// Printing of a view: the fitted scale, the header and footer texts, and a
// whole job from the 1388-byte request to the PostScript the spooler gets,
// with the document as it was afterwards.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/user/user.h"
#include "tests/support/test_env.h"
#include "viewer/appstate/viewer_state.h"
#include "viewer/appstate/window_globals.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/base/globals.h"
#include "viewer/base/strings16.h"
#include "viewer/base/sysutil.h"
#include "viewer/dialogs/print_view/print_view.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/document.h"
#include "viewer/doc/pens.h"
#include "viewer/doc/printer_setup.h"
#include "viewer/export/eps.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/layers.h"
#include "viewer/model/neighbours.h"
#include "viewer/port/fontlist.h"
#include "viewer/port/port.h"
#include "viewer/port/port_pen.h"
#include "viewer/port/printer.h"
#include "viewer/render/render.h"
#include "viewer/requests/api_attributes.h"
#include "viewer/text/text_objects.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

LRESULT quietProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

void putWord(std::vector<uint8_t>& r, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void putReal(std::vector<uint8_t>& r, size_t at, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  putWord(r, at, v);
}
void putText(std::vector<uint8_t>& r, size_t at, const std::u16string& t, size_t units) {
  for (size_t i = 0; i < t.size() && i < units; ++i) {
    r[at + 2 * i] = static_cast<uint8_t>(t[i]);
    r[at + 2 * i + 1] = static_cast<uint8_t>(t[i] >> 8);
  }
}

TEST(PrintScale, TheDrawingIsFittedInWholePercentsBetweenOneAndAHundred) {
  struct Case {
    double pageW, pageH;
    WorldRect bounds;
    double header, footer, scale;
  } cases[] = {
      {277, 190, {0, 0, 200, 400}, 0, 0, 0.69},      // 0.6925 across, 0.95 down
      {277, 190, {0, 0, 200, 400}, 20, 0, 0.69},     // the band leaves 170: 0.85
      {277, 190, {0, 0, 200, 200}, 10, 10, 0.85},    // 170 / 200
      {277, 190, {0, 0, 190, 27700}, 0, 0, 0.01},    // exactly a hundred pages wide
      {277, 190, {0, 0, 190, 27701}, 0, 0, 0.01},    // more: still 1 %, never 0
      {277, 190, {1e31f, 1e31f, -1e31f, -1e31f}, 0, 0, 1.0},  // an empty drawing: 100 %
      {277, 190, {5, 5, 5, 5}, 0, 0, 1.0},           // a point
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(prnFitScale(c.pageW, c.pageH, c.bounds, c.header, c.footer), c.scale)
        << c.bounds.xMax << " x " << c.bounds.yMax;
}

TEST(PrintSettings, StartUpGivesTheUnsetValuesAndNoPrinter) {
  PrintSettings settings;
  std::memset(&settings, 0x5A, sizeof settings);
  docInitPrintSettings(&settings);
  EXPECT_EQ(settings.text[0], 0);
  EXPECT_EQ(settings.words[0] | settings.words[1] | settings.words[2] | settings.moreWords[0] | settings.moreWords[1] |
                settings.last,
            0u);
  EXPECT_EQ(settings.first, -1);
  EXPECT_EQ(settings.second, -1);
  EXPECT_EQ(settings.matrix.m[0], 1.0);
  EXPECT_EQ(settings.matrix.m[15], 1.0);
  EXPECT_EQ(settings.matrix.m[1], 0.0);
  PrinterSetup* setup = appGetPrinterRecord();
  ASSERT_EQ(prnNewPrinterRecord(&setup->record), resOk);
  setup->reals[0] = 3;
  EXPECT_EQ(docInitPrinterRecord(), resOk);
  EXPECT_EQ(setup->record, nullptr) << "the record it held is freed";
  EXPECT_EQ(setup->reals[0], 0.0f);
}

class PrintViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    appClearGlobals();
    appBuildSinCosTable();
    tblInitDefaultTables();
    docInstallModelNeighbours();
    rndInstallModelNeighbours();
    txtInstallModelNeighbours();
    gpInitSharedFonts();
    gpCreatePatternBrushes();
    ASSERT_EQ(fntBuildFontList(), 0);
    geoSetResolution(96);
    WNDCLASSA cls{};
    cls.lpfnWndProc = quietProc;
    cls.lpszClassName = "PrintViewTestFrame";
    RegisterClassA(&cls);
  }
  static void TearDownTestSuite() { fntDisposeFontList(); }
  void SetUp() override {
    dir_ = quorvel::test::freshDir("print");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::create_directories(fs::path(config) / "Orvik");
    std::ofstream(fs::path(config) / "Orvik" / "printer") << "name=Test Printer\npaper=A4\ndpi=300\n";
    // A spooler that keeps the job.
    kept_ = dir_ / "job.ps";
    std::ofstream(dir_ / "lp") << "#!/bin/sh\nfor last; do :; done\ncp \"$last\" '" << kept_.string() << "'\n";
    chmod((dir_ / "lp").c_str(), 0755);
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (dir_.string() + ":" + path_).c_str(), 1);

    frame_ = CreateWindowExA(0, "PrintViewTestFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
    CLIENTCREATESTRUCT cc{nullptr, 1};
    HWND client = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, frame_, nullptr,
                                  nullptr, &cc);
    view_ = CreateWindowExA(0, "PrintViewTestFrame", "", WS_CHILD, 0, 0, 100, 100, client, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame_ && client && view_);
    vwGetWindowGlobals()->frame = frame_;
    vwGetWindowGlobals()->mdiClient = client;
    appGetViewerState()->useDefaultPrinter = 1;
    document_ = docNew();
    docAttachToWindow(view_, document_);
    ASSERT_EQ(prnNewPrinterRecord(&own_), resOk);
    docSetPrinterRecord(view_, own_);
    layer_ = layNew(view_, u"Drawing");
    objAs<LayerObject>(layer_)->printable = 1;
    objAs<LayerObject>(layer_)->visible = 1;
    objAs<LayerObject>(layer_)->locked = 1;
    PenEntry pen{};
    pen.id = tblFreePenId(docTablesOf(view_));
    pen.width = 0.5f;
    pen.colour = ColourDescriptor{{0, 0, 0, 1}, kColourModelCmyk, 1};
    pen.lineStyleId = 1;
    pen.dashId = -256;
    tblAppendPen(docTablesOf(view_), &pen);
    pen_ = pen.id;
    appSetFlags(0);
  }
  void TearDown() override {
    docSetPrinterRecord(view_, nullptr);
    prnDisposePrinterRecord(own_);
    docAttachToWindow(view_, nullptr);
    docRelease(document_);
    DestroyWindow(frame_);
    vwClearWindowGlobals();
    setenv("PATH", path_.c_str(), 1);
    while (gpGetPort()) gpReleasePort(gpGetPort());
  }
  Handle rectangle(float x, float y, float w, float h) {
    const Point3 a{x, y, 0}, b{x + w, y, 0}, c{x + w, y + h, 0}, d{x, y + h, 0};
    const StrokeAttributes s{pen_, 1, -256};
    Handle o = objNewLine(&a, &b, &s);
    objAppendPoint(o, kAppendAtEnd, &c, &s);
    objAppendPoint(o, kAppendAtEnd, &d, &s);
    objAppendPoint(o, kAppendAtEnd, &a, &s);
    objUpdateBounds(o);
    layAddObject(view_, o, layer_);
    return o;
  }
  std::vector<uint8_t> request(const std::u16string& header, const std::u16string& footer, float minHeader = 0) {
    std::vector<uint8_t> r(kPrintRequestSize, 0);
    putWord(r, 20, kPrintRequestSize);
    putWord(r, 24, 6);
    putWord(r, 28, hwndToWire(view_));
    putText(r, 60, header, 256);
    putText(r, 572, footer, 256);
    for (size_t at : {1084u, 1220u}) {
      putText(r, at, u"Liberation Sans", 64);
      r[at + 128] = 14;  // points
    }
    putReal(r, 1356, minHeader);
    r[1384] = 2;  // landscape
    return r;
  }
  size_t layerCount() {
    Handle layers = nullptr;
    docGetLayerList(view_, &layers);
    size_t n = 0;
    for (Handle l = layers; l; l = objRecord(l)->next) ++n;
    return n;
  }

  fs::path dir_, kept_;
  std::string path_;
  HWND frame_ = nullptr, view_ = nullptr;
  Handle document_ = nullptr, layer_ = nullptr;
  PrinterRecordHandle own_ = nullptr;
  int32_t pen_ = 0;
};

TEST_F(PrintViewTest, ReceivedTextsEndInsideTheirFields) {
  std::vector<uint8_t> r = request(std::u16string(300, u'h'), u"f");
  PrintRequest p{};
  ASSERT_TRUE(prnReadPrintRequest(r.data(), r.size(), &p));
  EXPECT_EQ(wstrLength(p.header), 255u) << "the 256-unit field holds 255 and its end";
  EXPECT_EQ(std::u16string(p.footer), u"f");
  EXPECT_EQ(p.orientation, 2);
  EXPECT_FALSE(prnReadPrintRequest(r.data(), kPrintRequestSize - 1, &p));
}

TEST_F(PrintViewTest, PlaceholdersAreExpandedWithinTheField) {
  PrintRequest p{};
  std::vector<uint8_t> r = request(u"", u"");
  prnReadPrintRequest(r.data(), r.size(), &p);
  char16_t date[256] = {}, time[256] = {};
  sysFormatDate(date);
  sysFormatTime(time, false);
  char16_t text[kPrintTextUnits] = u"Printed $DATE at $TIME";
  prnExpandPlaceholders(&p, text, kPrintTextUnits);
  EXPECT_EQ(std::u16string(text), u"Printed " + std::u16string(date) + u" at " + std::u16string(time));
  char16_t digit[kPrintTextUnits] = u"Page $5 of $date";
  prnExpandPlaceholders(&p, digit, kPrintTextUnits);
  EXPECT_EQ(std::u16string(digit), u"Page 5 of date") << "keywords are capitals only";
  // A path that makes the text far longer than its field: cut, ended, nothing overrun.
  FileStream stream{};
  const std::u16string path = u"/" + std::u16string(200, u'p') + u"/drawing.dyo";
  fsInitStream(&stream, path.c_str());
  docSetFileStream(view_, &stream);
  char16_t many[kPrintTextUnits] = {};
  for (int i = 0; i < 50; ++i) wstrAppend(u"$PATH", many);
  many[kPrintTextUnits - 1] = 0;
  prnExpandPlaceholders(&p, many, kPrintTextUnits);
  EXPECT_EQ(wstrLength(many), 255u);
  EXPECT_EQ(std::u16string(many).substr(0, path.size()), path);
  char16_t name[kPrintTextUnits] = u"$NAME";
  prnExpandPlaceholders(&p, name, kPrintTextUnits);
  EXPECT_EQ(std::u16string(name), u"drawing.dyo");
}

TEST_F(PrintViewTest, AMinimumHeaderHeightWidensAThinnerBand) {
  std::vector<uint8_t> r = request(u"Header", u"");
  PrintRequest p{};
  prnReadPrintRequest(r.data(), r.size(), &p);
  GraphicsPort port = nullptr;
  const DeviceRect box{0, 0, 160, 160};
  ASSERT_EQ(gpNewOffscreenPort(&port, &box, 32), resOk);
  gpSetPort(port);
  const double measured = prnBandHeight(&p, true);
  EXPECT_GT(measured, 3.0);
  EXPECT_LT(measured, 8.0) << "14 points of text";
  p.minHeader = 20;
  EXPECT_DOUBLE_EQ(prnBandHeight(&p, true), 20.0);
  EXPECT_DOUBLE_EQ(prnBandHeight(&p, false), 0.0) << "no footer text, no band";
  gpReleasePort(port);
  gpDisposeOffscreenPort(port);
}

TEST_F(PrintViewTest, APageGridIsCountedAndEachPageHasItsOffset) {
  ViewRecord view{};
  docGetViewRect(view_, &view);
  int32_t rect[4];
  epsGetPageRect(view_, rect);
  ASSERT_GT(rect[3], 0);
  // Three pages across and two down, without overlaps.
  view.pageWidth = static_cast<float>(2.5 * rect[3] / 2.8346457);
  view.pageHeight = static_cast<float>(1.5 * rect[2] / 2.8346457);
  view.overlapX = view.overlapY = 0;
  docSetViewRect(view_, &view);
  int16_t across = 0, down = 0;
  EXPECT_EQ(epsCountPages(view_, &across, &down), 6);
  EXPECT_EQ(across, 3);
  EXPECT_EQ(down, 2);
  int16_t x = -1, y = -1;
  epsGetPageOrigin(view_, 4, &x, &y, rect);  // row 2, column 0
  EXPECT_EQ(x, 0);
  EXPECT_NEAR(y, view.pageHeight * 2.8346457 - rect[2], 1.0);
  epsGetPageOrigin(view_, 3, &x, &y, rect);  // row 1, column 2
  EXPECT_EQ(x, 2 * rect[3]);
  // A drawing smaller than a page: one page at 0, 0 of the grid.
  view.pageWidth = view.pageHeight = 10;
  docSetViewRect(view_, &view);
  EXPECT_EQ(epsCountPages(view_, &across, &down), 1);
  epsGetPageOrigin(view_, 1, &x, &y, rect);
  EXPECT_EQ(x, 0);
}

TEST_F(PrintViewTest, ARequestPrintsTheViewAndPutsTheDocumentBack) {
  Handle a = rectangle(10, 20, 400, 200);
  const Box3 before = objRecord(a)->bounds;
  ViewRecord viewBefore{};
  docGetViewRect(view_, &viewBefore);
  const size_t layers = layerCount();
  std::vector<uint8_t> r = request(u"", u"Printed $DATE at $TIME", 0);
  EXPECT_EQ(prnPrintViewRequest(r.data(), r.size()), 0);

  const std::string ps = readFile(kept_);
  ASSERT_NE(ps.find("%%BeginDocument: TAVRO DyoDraw(TM)"), std::string::npos) << ps.substr(0, 300);
  // A4 landscape at 300 dpi, a quarter-inch margin: 284.3 x 197.3 mm for 400 x 200 (and the footer) at 71 %.
  // The printer scales the page as a driver does: pixels of 72 / 300 points at
  // 70 %, and the prolog's points to pixels at its resolution.
  EXPECT_NE(ps.find("[0.168000 0 0 -0.168000 "), std::string::npos) << ps.substr(ps.find("%%Page:"), 200);
  EXPECT_NE(ps.find("300 72 div 300 72 div scale\r\n"), std::string::npos);
  EXPECT_NE(ps.find("(___DV_HF_LAYER___) Ln"), std::string::npos) << "the footer's layer is printed";
  const std::string gs = [&] {
    std::string out;
    if (FILE* p = popen(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + kept_.string() + "' 2>&1").c_str(), "r")) {
      char buf[512];
      while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
      out += pclose(p) == 0 ? "" : "<failed>";
    }
    return out;
  }();
  EXPECT_EQ(gs.find("Error"), std::string::npos) << gs;
  EXPECT_EQ(gs.find("<failed>"), std::string::npos) << gs;
  // Ghostscript's bounding box of what the page shows: the drawing on the
  // landscape sheet, not beside it.
  std::string bbox;
  if (FILE* p = popen(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + kept_.string() + "' 2>&1").c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) bbox.append(buf, n);
    pclose(p);
  }
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(std::sscanf(bbox.c_str(), "%%%%BoundingBox: %d %d %d %d", &x1, &y1, &x2, &y2), 4) << bbox;
  EXPECT_GE(x1, 0);
  EXPECT_GE(y1, 0);
  EXPECT_LE(x2, 842);
  EXPECT_LE(y2, 595);
  EXPECT_GT(x2 - x1, 700) << "the 390 mm wide rectangle at 71 % spans about 785 points";

  // The document as before: objects, view, layers and their locks, page set-up.
  EXPECT_EQ(std::memcmp(&objRecord(a)->bounds, &before, sizeof before), 0);
  ViewRecord viewAfter{};
  docGetViewRect(view_, &viewAfter);
  EXPECT_EQ(std::memcmp(&viewAfter, &viewBefore, sizeof viewAfter), 0);
  EXPECT_EQ(layerCount(), layers);
  Handle all = nullptr;
  docGetLayerList(view_, &all);
  EXPECT_EQ(layFindByName(all, kHeaderFooterLayer), nullptr);
  EXPECT_EQ(objAs<LayerObject>(layer_)->locked, 1) << "the layer's lock survives the job";
  EXPECT_EQ(objAs<LayerObject>(layer_)->printable, 1);
  Handle record = nullptr;
  docGetPrinterRecord(view_, &record);
  EXPECT_EQ(record, own_) << "the document keeps its page set-up";

  // A view that is not a live window of this viewer prints nothing.
  putWord(r, 28, 0x1234);
  EXPECT_EQ(prnPrintViewRequest(r.data(), r.size()), -1);
}

TEST_F(PrintViewTest, WithoutPostScriptOrWithApiChangesTheRendererPrints) {
  Handle a = rectangle(10, 20, 100, 50);
  std::vector<uint8_t> r = request(u"", u"");
  PrintRequest p{};
  prnReadPrintRequest(r.data(), r.size(), &p);
  for (int round = 0; round < 2; ++round) {
    fs::remove(kept_);
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::ofstream(fs::path(config) / "Orvik" / "printer")
        << "name=Test Printer\npaper=A4\ndpi=300\n" << (round == 0 ? "passthrough=0\n" : "");
    PrinterRecordHandle printer = nullptr;
    ASSERT_EQ(prnNewPrinterRecord(&printer), resOk);
    EXPECT_EQ(prnRecord(printer)->pageInfo.postScript, round == 0 ? 0 : 1);
    if (round == 1) {
      ASSERT_EQ(reqSetApiStrokeWidth(a, 0.5f, -1.0f), resOk);  // changed through the API
    }
    docSetPrinterRecord(view_, printer);
    EXPECT_EQ(prnPrintView(&p, printer), resOk);
    docSetPrinterRecord(view_, own_);
    prnDisposePrinterRecord(printer);
    reqFreeApiAttributes(objRecord(a)->requestAttributes);
    objRecord(a)->requestAttributes = nullptr;
    const std::string ps = readFile(kept_);
    EXPECT_EQ(ps.find("%%BeginDocument"), std::string::npos) << round;
    EXPECT_NE(ps.find("stroke"), std::string::npos) << round << ": drawn by the renderer";
  }
}

// A document without a page set-up exports and prints on the default
// printer's page, which becomes its own; without any printer printing says so
// and the export writes nothing.
TEST_F(PrintViewTest, ADocumentWithoutPageSetUpTakesTheDefaultPageOrSaysThereIsNone) {
  rectangle(0, 0, 10, 10);
  const struct {
    bool printerKnown;
    bool written;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printerKnown ? "a default printer" : "no printer");
    PrinterSource none;
    none.defaultPrinter = [](HGLOBAL*, HGLOBAL*, HDC*) { return false; };
    prnInstallPrinterSource(c.printerKnown ? PrinterSource{} : none);
    docFreePrinterRecord();  // the default printer is looked up again
    docSetPrinterRecord(view_, nullptr);
    const std::string path = (dir_ / "none.eps").string();
    const std::u16string path16(path.begin(), path.end());
    FileStream* stream = nullptr;
    ASSERT_EQ(fsNewStream(&stream, path16.c_str()), resOk);
    fsOpen(stream, kOpenWrite, true);
    EXPECT_EQ(epsExportDocument(stream, nullptr, view_, kEpsFormatCode, 1.0) == resOk, c.written);
    fsClose(stream);
    fsDisposeStream(stream);
    EXPECT_EQ(fs::file_size(path) > 0, c.written);
    Handle setUp = nullptr;
    docGetPrinterRecord(view_, &setUp);
    EXPECT_EQ(setUp != nullptr, c.printerKnown) << "the default page is the document's now";
    if (setUp) prnDisposePrinterRecord(setUp);
    docSetPrinterRecord(view_, nullptr);
    if (!c.printerKnown) {
      EXPECT_EQ(epsPrintPage(view_, 1), resPrinterProblem) << "nothing printed, and said so";
    }
  }
  prnInstallPrinterSource(PrinterSource{});
  docFreePrinterRecord();
  docSetPrinterRecord(view_, own_);
}

}  // namespace
