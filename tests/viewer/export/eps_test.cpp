// The PostScript output of small documents built with the constructors:
// the painting operators per feature compared byte for byte, the header and
// trailer against a stored file, and Ghostscript running every output.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "viewer/base/codepages.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/base/globals.h"
#include "viewer/base/lineends.h"
#include "viewer/base/strings16.h"
#include "viewer/doc/colours.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/document.h"
#include "viewer/doc/line_tables.h"
#include "viewer/doc/patterns.h"
#include "viewer/doc/pens.h"
#include "viewer/docfile/text_outlines.h"
#include "viewer/export/eps.h"
#include "viewer/model/dispose.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/move.h"
#include "platform/win32/gdi/gdi.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/record.h"
#include "viewer/port/port.h"
#include "viewer/port/port_draw.h"
#include "viewer/port/port_pen.h"
#include "viewer/port/printer.h"
#include "viewer/raster/pixmap.h"
#include "viewer/render/render.h"
#include "viewer/text/text.h"
#include "viewer/text/text_objects.h"
#include "viewer/port/fontlist.h"
#include "viewer/base/geometry/matrix.h"

namespace {

namespace fs = std::filesystem;

// A fixture attaches a fresh document to a made-up window handle, helpers fill it with outlines,
// hatches, rasters and text, and the exporter writes it to a file in a test folder. The file is
// read back as a string, and its operators, line lengths and coordinates are then searched or
// compared. Coordinates go in as millimetres and come out as points, so 10 mm reads as 28.346. The
// exporter gets its user name, date, time and font path through plain function pointers, so the
// values they hand out live in globals that the tests change and put back. Document, tables,
// printer record and export settings are renewed per test, which is why loops over several cases
// call TearDown and SetUp by hand.
std::u16string gUser = u"tester";
// Hands on at most 511 characters of gUser, so a longer name reaches the exporter already cut. The
// exporter then has its own, much shorter limit of one output line to keep.
void userName(char16_t* out) { wstrCopyMax(gUser.c_str(), out, 511); }
// Fixed date and time: the header carries them, and with the real clock no output could match the
// stored file byte for byte.
void today(char16_t* out) { wstrFromAscii("31.12.2026", out); }
void now(char16_t* out) { wstrFromAscii("12:34:56", out); }

// Runs a shell command and returns its output with the error stream mixed in, so that messages of
// either kind can be searched in one string. When the pipe cannot be opened, status is left as it
// was; callers set it to -1 beforehand so that this counts as a failure too.
std::string run(const std::string& command, int* status = nullptr) {
  std::string out;
  if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // The pipe is read to its end before it is closed, otherwise the child could block or be ended
    // while still writing. A child ended by a signal has no exit code and is reported as -1.
    const int s = pclose(p);
    if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  }
  return out;
}

// Reads in binary mode, since the tests look at carriage returns. A file that cannot be opened
// gives an empty string, so callers check for expected content and not for an error.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines between the set-up and the trailer: what the layers wrote.
std::string body(const std::string& ps) {
  // Both markers are left out of the result, which starts on the line after the first one and
  // keeps the CR LF of its last line. Output lacking a marker gives a text that no expected body
  // equals, so the comparison fails with something readable.
  const std::string from = "%%AI3_Note:\r\n";
  const size_t a = ps.find(from), b = ps.find("%%PageTrailer");
  if (a == std::string::npos || b == std::string::npos) return "<no body>";
  return ps.substr(a + from.size(), b - a - from.size());
}

// Counts overlapping matches, as the search resumes one character after the last hit. Short
// patterns also match at the end of longer lines, which is why many callers put the CR LF of the
// line before into the pattern.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Lines given without line ends, joined with CR LF.
std::string crlf(std::initializer_list<const char*> lines) {
  // The last line gets its CR LF as well, because the text that body() cuts out ends with one.
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
}

// An exported file placed on an A4 page as a reader places a file of its
// own: in the page's points, y up from the lower left, then the page's end.
std::string onPage(const std::string& eps) {
  // The save and restore around the file undo its changes to the graphics state before showpage
  // puts out the page. 595 by 842 points is A4 rounded to whole points.
  return "%!PS\n<< /PageSize [595 842] >> setpagedevice save\n" + eps + "\nrestore showpage\n";
}

// Fixture with one document, one printable layer and one black pen. Everything is public because
// the feature table below builds its drawings from lambdas that get the fixture as a parameter.
// SetUp can run again within a test once TearDown has run; ids from the tables are then stale and
// must be fetched anew.
class EpsTest : public ::testing::Test {
 public:
  // Runs once for this suite and once more for the derived text suite, which inherits it. The
  // globals are cleared before anything is installed. No font file service is set here; the text
  // fixture installs the services again with one.
  static void SetUpTestSuite() {
    appClearGlobals();
    appBuildSinCosTable();
    tblInitDefaultTables();
    docInstallModelNeighbours();
    rndInstallModelNeighbours();
    txtInstallModelNeighbours();
    gpInitSharedFonts();
    gpCreatePatternBrushes();
    EpsHostServices host;
    host.userName = userName;
    host.date = today;
    host.time = now;
    epsInstallHostServices(host);
  }
  void SetUp() override {
    dir_ = quorvel::test::freshDir("eps");
    // The assertion ends SetUp when the variable is not set, before anything is written, so the
    // printer settings below land nowhere but in the configuration folder the environment names.
    // They must be in place before the printer record is made; their 300 dpi shows up in the
    // output as "300 72 div".
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    fs::create_directories(fs::path(config) / "Orvik");
    std::ofstream(fs::path(config) / "Orvik" / "printer") << "name=Test Printer\npaper=A4\ndpi=300\n";
    document_ = docNew();
    ASSERT_NE(document_, nullptr);
    // The document is attached before the calls that follow, because they reach it, its tables and
    // its printer record through the window handle.
    docAttachToWindow(window(), document_);
    ASSERT_EQ(prnNewPrinterRecord(&printer_), resOk);
    docSetPrinterRecord(window(), printer_);
    // Flags, mapping and export settings are process-wide and outlive a document, and some tests
    // change them, for instance the page offsets. The mapping puts world point (0, 100) at the
    // device origin with 2 pixels per mm; the exported coordinates do not depend on that scale.
    appSetFlags(0);
    geoSetMapping(0, 100, 2.0);
    *epsGetExportSettings() = EpsExportSettings{};
    layer_ = layNew(window(), u"Drawing");
    ASSERT_NE(layer_, nullptr);
    // Both flags are set by hand since the exporter looks at them: a layer that is not printable
    // is left out, and the visible flag becomes the first number of the layer's "Lb" line.
    objAs<LayerObject>(layer_)->printable = 1;
    objAs<LayerObject>(layer_)->visible = 1;
    black_ = addPen(0.5f, {0, 0, 0, 1});
  }
  // Undoes SetUp in reverse: the printer record is taken off the document before it is disposed,
  // and the window lets go of the document before it is released, so neither keeps a handle to
  // something freed.
  void TearDown() override {
    docSetPrinterRecord(window(), nullptr);
    prnDisposePrinterRecord(printer_);
    docAttachToWindow(window(), nullptr);
    docRelease(document_);
  }
  // No window is created for this value. It serves as the key under which the document is attached
  // and found again.
  static HWND window() { return reinterpret_cast<HWND>(uintptr_t{0x6161}); }
  AttributeTableSet* tables() { return docTablesOf(window()); }

  // Adds a full-tint CMYK pen with line style 1 and no dashes and returns its id. The id must be
  // appended before another free one is asked for. The value -256 means "none" here as in the rest
  // of the tests: a dash of -256 is a solid line, and a pen of -256 leaves an outline unstroked.
  int32_t addPen(float width, std::initializer_list<float> cmyk) {
    PenEntry pen{};
    pen.id = tblFreePenId(tables());
    pen.width = width;
    pen.colour.model = kColourModelCmyk;
    std::copy(cmyk.begin(), cmyk.end(), pen.colour.components);
    pen.colour.tint = 1;
    pen.lineStyleId = 1;
    pen.dashId = -256;
    EXPECT_TRUE(tblAppendPen(tables(), &pen));
    return pen.id;
  }
  // Bounds are computed here, so objects fresh from a constructor can be passed straight in.
  // Children hung into another object do not come this way, and their tests call objUpdateBounds
  // on them first.
  void add(Handle object, Handle layer = nullptr) {
    objUpdateBounds(object);
    layAddObject(window(), object, layer ? layer : layer_);
  }
  // Static, so the capture-free lambdas of the feature table can call it by its bare name.
  static ColourDescriptor cmyk(float c, float m, float y, float k) {
    return ColourDescriptor{{c, m, y, k}, kColourModelCmyk, 1.0f};
  }
  // Closes the outline by appending the first corner again, giving four segments and five points.
  // That is why the expected paths end on the point they started from.
  Handle square(float x, float y, float size, int32_t pen) {
    const Point3 a{x, y, 0}, b{x + size, y, 0}, c{x + size, y + size, 0}, d{x, y + size, 0};
    const StrokeAttributes s{pen, 1, -256};
    Handle h = objNewLine(&a, &b, &s);
    objAppendPoint(h, kAppendAtEnd, &c, &s);
    objAppendPoint(h, kAppendAtEnd, &d, &s);
    objAppendPoint(h, kAppendAtEnd, &a, &s);
    return h;
  }
  // With the default pen the path is written with "f", filled and not stroked; with a real pen it
  // is written with "B". The descriptor is built on the stack and handed to the object as the last
  // step, when it is complete.
  Handle filledSquare(float x, float y, float size, const ColourDescriptor& colour, int32_t pen = -256) {
    Handle h = square(x, y, size, pen);
    FillDescriptor fill;
    objInitFill(&fill);
    objSetSolidFill(&fill, &colour);
    objSetFill(h, &fill);
    return h;
  }


  // A text object of one line at (x, y) in a font of the system list.
  Handle text(float x, float y, const char16_t* chars, uint16_t fontId, float size, float spacing = 0) {
    // Builds the object by hand in a fixed order: text record, characters, layout, then the
    // object's fields, and last the text box, which is stored from the laid-out record into the
    // object. The text must be laid out before its box is taken.
    Handle object = nullptr;
    memNewHandleClear(&object, sizeof(TextObject));
    auto* t = objAs<TextObject>(object);
    t->base.kind = ObjKindText;
    t->position = Point3{x, y, 0};
    geoIdentityMatrix3(&t->transform.m3);
    TextAttributes a{};
    txtInitTextAttributes(&a);
    a.styleId = kUnsetId;
    a.format.fontId = fontId;
    a.format.size = size;
    a.format.spacing = spacing;
    TextBox none{0, 0, 0, 0};
    TextRecord* record = nullptr;
    EXPECT_EQ(txtNewTextFromString(&record, &none, txtTextObjectHook, &a, nullptr), resOk);
    EXPECT_EQ(txtAppendCharacters(record, chars, static_cast<int32_t>(wstrLength(chars)), &a), resOk);
    EXPECT_EQ(txtLayoutText(record), resOk);
    t->text = record->handle;
    TextObjectFields f{};
    f.vAnchor = 1;
    f.boxFitsText = 1;
    // No background and no frame, so that the glyphs are the only thing a text object paints. The
    // outline test depends on it: it counts exactly three filled paths for "O" and "Il".
    f.backgroundColour.model = kColourModelUnset;
    f.frameWidth = -256.0f;
    txtSetObjectFields(object, &f);
    txtStoreTextBox(record, object);
    return object;
  }
  // The returned id is used as the colour model of a descriptor. The descriptor's own components
  // can then stay zero, as the colour comes from this table entry and the descriptor adds just the
  // tint.
  int32_t addCustomColour(const char16_t* name, std::initializer_list<float> values) {
    ColourEntry e{};
    e.id = tblFreeColourId(tables());
    std::copy(values.begin(), values.end(), e.components);
    e.tint = 1;
    e.model = kColourSpot;
    wstrCopyMax(name, e.name, kTableNameLength - 1);
    EXPECT_TRUE(tblAppendColour(tables(), &e));
    return e.id;
  }
  // A hatch of one diagonal over a 2 x 2 mm tile.
  int32_t addHatch(const char16_t* name) {
    // The hatch carries its own duplicates of the pen, line style, dash and colour tables, taken
    // at this moment. The diagonal's pen must therefore be in the document's table already, which
    // black_ is since SetUp; a pen added later would not be in the copy. The 2 mm tile is 5.669
    // points in the output.
    AttributeTableSet* t = tables();
    HatchEntry h{};
    h.id = tblFreeHatchId(t);
    wstrCopyMax(name, h.name, kTableNameLength - 1);
    h.tile = {0, 0, 2, 2};
    const Point3 a{0, 0, 0}, b{2, 2, 0};
    const StrokeAttributes s{black_, 1, -256};
    h.tileObjects = objNewLine(&a, &b, &s);
    objUpdateBounds(h.tileObjects);
    EXPECT_EQ(memDuplicateHandle(t->pens, &h.pens), 0);
    EXPECT_EQ(memDuplicateHandle(t->lineStyles, &h.lineStyles), 0);
    EXPECT_EQ(memDuplicateHandle(t->dashes, &h.dashes), 0);
    EXPECT_EQ(memDuplicateHandle(t->colours, &h.colours), 0);
    EXPECT_TRUE(tblAppendHatch(t, &h));
    return h.id;
  }
  // A 4 x 4 map of red pixels as a raster object over a 10 x 10 mm tile.
  static Handle redTile() {
    PixMap pm = nullptr;
    const DeviceRect b{0, 0, 4, 4};
    EXPECT_EQ(imgNewPixMap(&pm, PixDirect32, &b, nullptr), 0);
    for (int32_t y = 0; y < 4; ++y) {
      uint8_t* row = imgGetPixMapBuffer(pm) + static_cast<size_t>(y) * imgGetPixMapRowBytes(pm);
      // Four bytes to a pixel: an unused one, then red, green and blue. Rows are reached through
      // the map's row bytes, which may be larger than 4 x 4.
      for (int32_t x = 0; x < 4; ++x) row[4 * x] = 0, row[4 * x + 1] = 255, row[4 * x + 2] = 0, row[4 * x + 3] = 0;
    }
    const Point3 origin{0, 0, 0};
    const WorldRect tile{0, 0, 10, 10};
    Handle h = objNewRaster(&origin, &tile, 72, 72, 0, 0, 0);
    objAs<RasterObject>(h)->pixMap = pm;
    objUpdateBounds(h);
    return h;
  }
  // A pattern (or, with `hatch`, a hatch) whose tile is the red raster.
  int32_t addRasterPattern(bool hatch) {
    // Hatches and patterns are numbered in separate tables, so the returned id means something
    // only together with the matching fill kind. Callers of patterned() have to pass kFillHatch or
    // kFillPattern to suit.
    AttributeTableSet* t = tables();
    if (hatch) {
      HatchEntry h{};
      h.id = tblFreeHatchId(t);
      wstrCopyMax(u"Bricks", h.name, kTableNameLength - 1);
      h.tile = {0, 0, 10, 10};
      h.tileObjects = redTile();
      EXPECT_EQ(memDuplicateHandle(t->pens, &h.pens), 0);
      EXPECT_EQ(memDuplicateHandle(t->lineStyles, &h.lineStyles), 0);
      EXPECT_EQ(memDuplicateHandle(t->dashes, &h.dashes), 0);
      EXPECT_EQ(memDuplicateHandle(t->colours, &h.colours), 0);
      EXPECT_TRUE(tblAppendHatch(t, &h));
      return h.id;
    }
    PatternEntry e{};
    e.id = tblFreePatternId(t);
    e.tile = {0, 0, 10, 10};
    e.tileObjects = redTile();
    EXPECT_TRUE(tblAppendPattern(t, &e));
    return e.id;
  }
  // The outline filled with the pattern (or hatch) `id`.
  static Handle patterned(Handle outline, int32_t kind, int32_t id) {
    // Changes the outline in place and returns the same handle, so that calls can be nested. The
    // fill's kind is set before its points, and both points lie at the world origin, where the
    // tiles start.
    FillDescriptor f;
    objInitFill(&f);
    FillPattern p{id, nullptr, {}};
    objSetFillKind(&f, kind, &p);
    const Point3 origin{0, 0, 0};
    objFillSetPoints(&f, &origin, &origin);
    objSetFill(outline, &f);
    return outline;
  }
  // Half of a 10 x 10 mm box. The raster test relies on that share when it counts red pixels on
  // the rendered page.
  Handle triangle(int32_t pen) {
    const Point3 a{0, 0, 0}, b{10, 0, 0}, c{0, 10, 0};
    const StrokeAttributes s{pen, 1, -256};
    Handle h = objNewLine(&a, &b, &s);
    objAppendPoint(h, kAppendAtEnd, &c, &s);
    objAppendPoint(h, kAppendAtEnd, &a, &s);
    return h;
  }
  // An unstroked square whose hatch starts at the square's own lower left corner. The origin turns
  // up as the shift in the pattern's matrix: x = 20 mm gives "[1 0 0 1 56.693 0]".
  Handle hatched(float x, int32_t hatch, const ColourDescriptor& fore, const ColourDescriptor& back) {
    Handle h = square(x, 0, 10, -256);
    FillDescriptor f;
    objInitFill(&f);
    FillPattern p{hatch, nullptr, {}};
    objSetFillKind(&f, kFillHatch, &p);
    const Point3 origin{x, 0, 0};
    objFillSetPoints(&f, &origin, &origin);
    objFillSetColourA(&f, &fore);
    objFillSetColourB(&f, &back);
    objSetFill(h, &f);
    return h;
  }

  // Writes the document into a file; the export's result and the text.
  Result exportTo(std::string* out, const char* name = "out.eps") {
    const fs::path path = dir_ / name;
    const std::string path8 = path.string();
    // Widens byte by byte, which gives the right name for plain ASCII paths such as those of the
    // test folder.
    const std::u16string path16(path8.begin(), path8.end());
    FileStream* stream = nullptr;
    // Without a stream nothing is exported and the caller's string stays as it was. In the other
    // cases the string is filled whatever the result, so a test can look at what a failed export
    // had written.
    if (fsNewStream(&stream, path16.c_str()) != resOk) return -1;
    fsOpen(stream, kOpenWrite, true);
    const Result r = epsExportDocument(stream, nullptr, window(), kEpsFormatCode, 1.0);
    // The stream is closed before the file is read back, or its last bytes might still be in a
    // buffer.
    fsClose(stream);
    fsDisposeStream(stream);
    *out = readFile(path);
    return r;
  }
  // Uses EXPECT and not ASSERT, because an ASSERT needs a function that returns nothing. After a
  // failed export the test goes on with whatever text there is.
  std::string exported() {
    std::string ps;
    EXPECT_EQ(exportTo(&ps), resOk);
    return ps;
  }
  // Ghostscript's verdict on an exported document on its page: its output.
  std::string ghostscript(const std::string& eps, const char* device = "nullpage", const char* extra = "") {
    // Wraps the export in a page and runs it under the given device. The default device renders
    // nothing, so what comes back is error text alone. With "txtwrite" and an output file of "-",
    // the text found on the page is in the returned string too.
    const fs::path job = dir_ / "job.ps";
    std::ofstream(job, std::ios::binary) << onPage(eps);
    int status = -1;
    std::string out = run(std::string("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=") + device + " " + extra + " '" +
                          job.string() + "'", &status);
    // The exit code is appended to the text, so a run that dies without printing "Error" can still
    // be recognised by "<exit".
    if (status != 0) out += "\n<exit " + std::to_string(status) + ">";
    return out;
  }

  fs::path dir_;
  Handle document_ = nullptr;
  PrinterRecordHandle printer_ = nullptr;
  Handle layer_ = nullptr;
  // Id of the 0.5 mm black pen from SetUp, written as "0 G" and "1.417 w".
  int32_t black_ = 0;
};

// Declared ahead, since the raster test reads page pixels before the definition further down.
uint32_t pixelOf(cairo_surface_t* s, int x, int y);

// ---- numbers and strings ----

TEST(EpsStrings, LiteralsEscapeParenthesesBackslashesAndBytesOutsideAscii) {
  struct Case {
    const char* text;
    const char* literal;
  } cases[] = {
      {"a(b)\\c", "(a\\(b\\)\\\\c)"},
      {"caf\xE9", "(caf\\351)"},
      {"a\nb", "(a\\012b)"},
      {"\x7F", "(\\177)"},
      {"", "()"},
  };
  for (const Case& c : cases) {
    // Room for the worst case: 255 bytes taken, four characters each when escaped, two parentheses
    // and the terminator make 1023.
    char out[1100];
    // Escapes have three octal digits even where fewer would do: 0xE9 is 351, a line feed 012,
    // 0x7F is 177. A digit that follows in the text can then not be read as part of the escape.
    epsFormatString(c.text, out);
    EXPECT_STREQ(out, c.literal) << c.text;
  }
}

TEST(EpsStrings, TextIsCutAt255BytesAndLongLiteralsAreSplitOverLines) {
  char out[1100];
  const std::string fits(255, 'x'), over(256, 'x');
  epsFormatString(fits.c_str(), out);
  EXPECT_EQ(std::string(out), "(" + fits + ")");
  epsFormatString(over.c_str(), out);
  EXPECT_EQ(std::string(out), "(" + fits + ")") << "the 256th byte is not taken";

  // The long form breaks its lines with the process-wide line end, so the mode is set here before
  // the breaks are searched for.
  strSetLineEndMode(kLineEndCRLF, '.');
  // 249 plain bytes fit one line with their parentheses (251 in all, room for
  // an operator and the line end); one more splits.
  std::vector<char> big(4096);
  const std::string one(249, 'y'), two(250, 'y');
  EXPECT_EQ(epsFormatLongString(one.c_str(), one.size(), big.data(), big.size()), 1);
  EXPECT_EQ(std::string(big.data()), "(" + one + ")");
  EXPECT_EQ(epsFormatLongString(two.c_str(), two.size(), big.data(), big.size()), 2);
  const std::string split(big.data());
  // One opening parenthesis and 249 bytes fill positions 0 to 249, so the backslash stands at 250.
  // The 250th byte moves to the second line.
  EXPECT_EQ(split.find("\\\r\n"), 250u) << "a continued line ends in a backslash";
  // Escapes are never cut: 300 accented bytes become 1200 digits over lines of at most 255.
  const std::string accents(300, '\xE9');
  // A line has room for 62 escapes of four characters, 248 in all, since a 63rd would pass 251.
  // 300 escapes therefore need five lines.
  ASSERT_GT(epsFormatLongString(accents.c_str(), accents.size(), big.data(), big.size()), 4);
  std::stringstream lines(big.data());
  std::string lineText;
  size_t total = 0;
  // getline splits at the line feed and leaves the carriage return on the line, which is stripped
  // below before the escapes are measured.
  while (std::getline(lines, lineText)) {
    EXPECT_LE(lineText.size(), 252u);  // 251 and the CR
    // whole escapes only: strip the parentheses and the continuing backslash
    std::string inner = lineText;
    if (!inner.empty() && inner.back() == '\r') inner.pop_back();
    if (!inner.empty() && inner.front() == '(') inner.erase(0, 1);
    // The escapes end in digits, so a backslash in last place can only be the one that continues
    // the line.
    if (!inner.empty() && (inner.back() == ')' || inner.back() == '\\')) inner.pop_back();
    EXPECT_EQ(inner.size() % 4, 0u) << lineText.substr(0, 12);
    total += inner.size();
  }
  EXPECT_EQ(total, 1200u);
  // A return of 0 means the literal did not fit. 1200 characters cannot go into a buffer of 100.
  EXPECT_EQ(epsFormatLongString(accents.c_str(), accents.size(), big.data(), 100), 0) << "too small a buffer";
}

// ---- the whole document ----

TEST_F(EpsTest, BadFormatCodesAndDocumentsWithoutLayersWriteNothing) {
  // The drawing is a valid one, so the format code is the only reason for the refusal below.
  add(filledSquare(0, 0, 10, cmyk(0, 0, 0, 1)));
  const fs::path path = dir_ / "bad.eps";
  const std::string path8 = path.string();
    const std::u16string path16(path8.begin(), path8.end());
  FileStream* stream = nullptr;
  ASSERT_EQ(fsNewStream(&stream, path16.c_str()), resOk);
  fsOpen(stream, kOpenWrite, true);
  EXPECT_EQ(epsExportDocument(stream, nullptr, window(), 97, 1.0), resBadArgument);
  fsClose(stream);
  // Opening the stream already created the file. Its zero length shows that the code is checked
  // before the header is written.
  EXPECT_EQ(fs::file_size(path), 0u);

  Handle layers = nullptr;
  docGetLayerList(window(), &layers);
  // The layers are taken off the document for one export and put back at the end, so that TearDown
  // finds the document complete. An absent layer list is a success with no output, not an error.
  docSetLayerList(window(), nullptr);
  std::string ps;
  EXPECT_EQ(exportTo(&ps, "empty.eps"), resOk);
  EXPECT_TRUE(ps.empty());
  docSetLayerList(window(), layers);
  fsDisposeStream(stream);
}

TEST_F(EpsTest, NumbersUseAPointAndLinesEndWithCrLfWhateverTheSettings) {
  add(filledSquare(0.5f, 0.25f, 10, cmyk(0, 0, 0, 0.5f)));
  // Both settings are the opposite of what PostScript output needs, so the exporter has to switch
  // them for its own work and switch them back. 0.5 and 0.25 mm come out as 1.417 and 0.709 with a
  // point.
  strSetLineEndMode(kLineEndLF, ',');
  const std::string ps = exported();
  EXPECT_EQ(strGetDecimalSeparator(), ',') << "restored";
  EXPECT_EQ(strGetLineEndMode(), kLineEndLF);
  EXPECT_NE(ps.find("1.417 0.709 m\r\n"), std::string::npos) << body(ps);
  size_t bare = 0;
  for (size_t i = 0; i < ps.size(); ++i)
    if (ps[i] == '\n' && (i == 0 || ps[i - 1] != '\r')) ++bare;
  EXPECT_EQ(bare, 0u);
  // SetUp does not touch these two process-wide settings, so the test sets them itself for the
  // ones that follow.
  strSetLineEndMode(kLineEndCR, '.');
}

TEST_F(EpsTest, OnlyPrintableLayersThatAreNotSpecialAreWritten) {
  add(filledSquare(0, 0, 10, cmyk(0, 0, 0, 1)));
  Handle hidden = layNew(window(), u"Hidden printable");
  objAs<LayerObject>(hidden)->printable = 1;
  objAs<LayerObject>(hidden)->visible = 0;
  add(filledSquare(20, 0, 10, cmyk(0, 1, 1, 0)), hidden);
  Handle notPrinted = layNew(window(), u"Not printed");
  objAs<LayerObject>(notPrinted)->printable = 0;
  add(filledSquare(40, 0, 10, cmyk(1, 0, 0, 0)), notPrinted);
  Handle special = layNew(window(), u"Special");
  objAs<LayerObject>(special)->printable = 1;
  // The layer is printable, so lockFlags alone keeps it out of the file. It holds no objects,
  // which leaves its name as the thing to look for.
  objRecord(special)->lockFlags = 1;
  const std::string b = body(exported());
  // The leading 0 is the visible flag, where the layer from SetUp has a 1. A hidden layer is thus
  // written along with its objects and merely marked as hidden.
  EXPECT_NE(b.find("0 1 1 1 0 0 0 0 0 0 Lb\r\n(Hidden printable) Ln\r\n"), std::string::npos) << b;
  EXPECT_NE(b.find("(Drawing) Ln"), std::string::npos);
  EXPECT_EQ(b.find("Not printed"), std::string::npos);
  EXPECT_EQ(b.find("Special"), std::string::npos);
  // The cyan square of the layer that is not printed: neither the layer's name nor its contents
  // may appear.
  EXPECT_EQ(b.find("1 0 0 0 k"), std::string::npos);
}

// One document per feature: the painting operators it writes.
struct Feature {
  const char* name;
  std::function<void(EpsTest&)> build;
  std::string expected;
};

TEST_F(EpsTest, EachFeatureWritesItsOperators) {
  std::vector<Feature> features;
  features.push_back({"solid black fill twice",
                      [](EpsTest& t) {
                        // The second square repeats neither "0 g" nor "[]0 d": colours and dashes
                        // are written when they change, not per object. Its left edge at 20 mm
                        // gives 56.693, its right edge at 30 mm gives 85.039.
                        t.add(t.filledSquare(0, 0, 10, cmyk(0, 0, 0, 1)));
                        t.add(t.filledSquare(20, 0, 10, cmyk(0, 0, 0, 1)));
                      },
                      crlf({"%AI5_BeginLayer",
                           "1 1 1 1 0 0 0 0 0 0 Lb",
                           "(Drawing) Ln",
                           "1 J",
                           "0 j",
                           "4 M",
                           "0 R",
                           "0 O",
                           "0 g",
                           "[]0 d",
                           "0 0 m",
                           "28.346 0 l",
                           "28.346 28.346 l",
                           "0 28.346 l",
                           "0 0 l",
                           "f",
                           "56.693 0 m",
                           "85.039 0 l",
                           "85.039 28.346 l",
                           "56.693 28.346 l",
                           "56.693 0 l",
                           "f",
                           "LB",
                           "%AI5_EndLayer"})});
  features.push_back({"red fill and stroke",
                      [](EpsTest& t) {
                        // Fill and stroke share one colour, yet it is written twice: "k" sets it
                        // for fills and "K" for strokes. One path serves both, painted with "B".
                        const int32_t red = t.addPen(0.5f, {0, 1, 1, 0});
                        t.add(t.filledSquare(0, 0, 10, cmyk(0, 1, 1, 0), red));
                      },
                      crlf({"%AI5_BeginLayer",
                           "1 1 1 1 0 0 0 0 0 0 Lb",
                           "(Drawing) Ln",
                           "1 J",
                           "0 j",
                           "4 M",
                           "0 R",
                           "0 O",
                           "0 1 1 0 k",
                           "0 1 1 0 K",
                           "1.417 w",
                           "[]0 d",
                           "0 0 m",
                           "28.346 0 l",
                           "28.346 28.346 l",
                           "0 28.346 l",
                           "0 0 l",
                           "B",
                           "LB",
                           "%AI5_EndLayer"})});
  features.push_back({"custom colour at 40 %",
                      [](EpsTest& t) {
                        // The tint scales the process components: 0.2 x 0.4 = 0.08 and 1 x 0.4 =
                        // 0.4. The number after the name runs the other way, 1 - 0.4 = 0.6, where
                        // 0 would be the full colour.
                        const int32_t gold = t.addCustomColour(u"Gold", {0, 0.2f, 1, 0});
                        t.add(t.filledSquare(0, 0, 10, ColourDescriptor{{0, 0, 0, 0}, gold, 0.4f}));
                      },
                      crlf({"%AI5_BeginLayer",
                           "1 1 1 1 0 0 0 0 0 0 Lb",
                           "(Drawing) Ln",
                           "1 J",
                           "0 j",
                           "4 M",
                           "0 R",
                           "0 O",
                           "0 0.08 0.4 0 (Gold) 0.6 x",
                           "[]0 d",
                           "0 0 m",
                           "28.346 0 l",
                           "28.346 28.346 l",
                           "0 28.346 l",
                           "0 0 l",
                           "f",
                           "LB",
                           "%AI5_EndLayer"})});
  features.push_back({"arc from 10 to 200 degrees",
                      [](EpsTest& t) {
                        // The arc is cut at the quadrant limits, 90 and 180 degrees, which gives
                        // three curves. It starts at 50 + 20 cos 10° = 69.696 mm, or 197.564
                        // points, and ends at 50 - 20 cos 20° = 31.206 mm, or 88.458 points.
                        const Point3 centre{50, 50, 0};
                        Handle e = objNewEllipse(nullptr, &centre, 20, 90, 0, 10, 200, 1, -256);
                        for (int32_t i = 0; i < objCheckedCount(e); ++i)
                          static_cast<ArcElement*>(objGetElement(e, i))->stroke = StrokeAttributes{t.black_, 1, -256};
                        t.add(e);
                      },
                      crlf({"%AI5_BeginLayer",
                           "1 1 1 1 0 0 0 0 0 0 Lb",
                           "(Drawing) Ln",
                           "1 J",
                           "0 j",
                           "4 M",
                           "0 R",
                           "0 O",
                           "0 G",
                           "1.417 w",
                           "[]0 d",
                           "197.564 151.577 m",
                           "192.731 178.985 168.961 198.299 141.732 198.425 c",
                           "110.422 198.425 85.039 173.042 85.039 141.732 c",
                           "85.039 134.774 86.293 128.109 88.458 122.342 c",
                           "S",
                           "LB",
                           "%AI5_EndLayer"})});
  features.push_back({"straight Bezier segment",
                      [](EpsTest& t) {
                        // The control points lie on the segment's own end points, so the segments
                        // are straight and come out as lines, not as "c" curves. The smooth point
                        // ends in "l", the corner in "L".
                        const Point3 a{0, 0, 0}, b{10, 5, 0}, c{20, 0, 0};
                        const StrokeAttributes s{t.black_, 1, -256};
                        Handle path = objNewBezierPath(&a, &a, &b, &b, &s, 0, kSegmentFlagSmooth);
                        objAppendPathSegment(path, kAppendAtEnd, &b, &c, &c, &s, kSegmentFlagCorner);
                        t.add(path);
                      },
                      crlf({"%AI5_BeginLayer",
                           "1 1 1 1 0 0 0 0 0 0 Lb",
                           "(Drawing) Ln",
                           "1 J",
                           "0 j",
                           "4 M",
                           "0 R",
                           "0 O",
                           "0 G",
                           "1.417 w",
                           "[]0 d",
                           "0 0 m",
                           "28.346 14.173 l",
                           "56.693 0 L",
                           "S",
                           "LB",
                           "%AI5_EndLayer"})});
  features.push_back({"closed polyline clipping its children",
                      [](EpsTest& t) {
                        // The outline is written twice. First it sets the clip inside "q", then it
                        // is stroked again after "Q", so that its line lies over the children. "Q"
                        // brings back the earlier graphics state, so colour, width and dash have
                        // to be written anew; an exporter that still took them as set would stroke
                        // with the wrong ones.
                        Handle clip = t.square(0, 0, 10, t.black_);
                        Handle child = t.filledSquare(5, 5, 10, cmyk(0, 1, 1, 0));
                        objUpdateBounds(child);
                        objListInsertChildren(child, clip, true);
                        objRecord(clip)->attachments = 1;
                        t.add(clip);
                      },
                      crlf({"%AI5_BeginLayer",
                           "1 1 1 1 0 0 0 0 0 0 Lb",
                           "(Drawing) Ln",
                           "1 J",
                           "0 j",
                           "4 M",
                           "0 R",
                           "0 O",
                           "0 G",
                           "1.417 w",
                           "[]0 d",
                           "q",
                           "0 0 m",
                           "28.346 0 l",
                           "28.346 28.346 l",
                           "0 28.346 l",
                           "0 0 l",
                           "h",
                           "W",
                           "S",
                           "0 1 1 0 k",
                           "14.173 14.173 m",
                           "42.52 14.173 l",
                           "42.52 42.52 l",
                           "14.173 42.52 l",
                           "14.173 14.173 l",
                           "f",
                           "Q",
                           "0 G",
                           "1.417 w",
                           "[]0 d",
                           "0 0 m",
                           "28.346 0 l",
                           "28.346 28.346 l",
                           "0 28.346 l",
                           "0 0 l",
                           "S",
                           "LB",
                           "%AI5_EndLayer"})});
  features.push_back({"a hatch with two colour pairs",
                      [](EpsTest& t) {
                        // Three fills but two colour pairs: the first two squares share one
                        // pattern and differ only in the shift of its matrix. The number in the
                        // name identifies the pair; here the pair used first has 1 and the later
                        // one 0.
                        const int32_t h = t.addHatch(u"Diagonal");
                        t.add(t.hatched(0, h, cmyk(0, 0, 0, 1), cmyk(0, 0, 0, 0)));
                        t.add(t.hatched(20, h, cmyk(0, 0, 0, 1), cmyk(0, 0, 0, 0)));
                        t.add(t.hatched(40, h, cmyk(0, 1, 1, 0), cmyk(0, 0, 0, 0)));
                      },
                      crlf({"%AI5_BeginLayer",
                           "1 1 1 1 0 0 0 0 0 0 Lb",
                           "(Drawing) Ln",
                           "1 J",
                           "0 j",
                           "4 M",
                           "0 R",
                           "0 O",
                           "(Diagonal1) 0 0 1 1 0 0 0 0 0 [1 0 0 1 0 0] p",
                           "[]0 d",
                           "0 0 m",
                           "28.346 0 l",
                           "28.346 28.346 l",
                           "0 28.346 l",
                           "0 0 l",
                           "f",
                           "(Diagonal1) 0 0 1 1 0 0 0 0 0 [1 0 0 1 56.693 0] p",
                           "56.693 0 m",
                           "85.039 0 l",
                           "85.039 28.346 l",
                           "56.693 28.346 l",
                           "56.693 0 l",
                           "f",
                           "(Diagonal0) 0 0 1 1 0 0 0 0 0 [1 0 0 1 113.386 0] p",
                           "113.386 0 m",
                           "141.732 0 l",
                           "141.732 28.346 l",
                           "113.386 28.346 l",
                           "113.386 0 l",
                           "f",
                           "LB",
                           "%AI5_EndLayer"})});
  features.push_back({"a line with an arrowhead and a dot",
                      [](EpsTest& t) {
                        // With a 0.5 mm pen the arrowhead is 10 mm long, 28.346 points, and its
                        // half width is 28.346 x tan 10° = 4.998. The dot is 2 mm across, so its
                        // radius is 2.835. The line itself starts at 9 mm, 25.512 points, inside
                        // the head, so that its blunt end does not show at the tip.
                        LineStyleEntry style{};
                        style.id = tblFreeLineStyleId(t.tables());
                        style.startKind = 2;   // an arrowhead of 20 degrees, 20 pen widths long
                        style.endKind = 40;    // a dot of 4 pen widths
                        style.patternKind = kPatternSolid | kPatternHasEnds;
                        EXPECT_TRUE(tblAppendLineStyle(t.tables(), &style));
                        const Point3 a{0, 0, 0}, b{30, 0, 0};
                        const StrokeAttributes s{t.black_, style.id, -256};
                        t.add(objNewLine(&a, &b, &s));
                      },
                      crlf({"%AI5_BeginLayer",
                           "1 1 1 1 0 0 0 0 0 0 Lb",
                           "(Drawing) Ln",
                           "1 J",
                           "0 j",
                           "4 M",
                           "0 R",
                           "0 O",
                           "0 G",
                           "1.417 w",
                           "[]0 d",
                           "0 g",
                           "0 0 m",
                           "28.346 -4.998 l",
                           "28.346 4.998 l",
                           "0 0 l",
                           "f",
                           "85.039 -2.835 m",
                           "86.605 -2.835 87.874 -1.566 87.874 0 c",
                           "87.874 1.566 86.605 2.835 85.039 2.835 c",
                           "83.474 2.835 82.205 1.566 82.205 0 c",
                           "82.205 -1.566 83.474 -2.835 85.039 -2.835 c",
                           "f",
                           "25.512 0 m",
                           "85.039 0 l",
                           "S",
                           "LB",
                           "%AI5_EndLayer"})});
  features.push_back({"a 1-bit masked raster",
                      [](EpsTest& t) {
                        const Point3 at{0, 0, 0};
                        // At 72 dpi a pixel is one point, and 2.8222 by 5.6444 mm are 8 by 16
                        // pixels. Height comes before width here, as in the map's bounds below, so
                        // the image is 16 wide and 8 high and its matrix has a scale of 1.
                        const WorldRect frame{0, 0, 2.8222f, 5.6444f};
                        Handle r = objNewRaster(&at, &frame, 72, 72, 0, 0, PixMono1);
                        PixMap pm = nullptr;
                        const DeviceRect bounds{0, 0, 8, 16};
                        ASSERT_EQ(imgNewPixMap(&pm, PixMono1, &bounds, nullptr), resOk);
                        imgRecord(pm)->flags = 1;
                        uint8_t* px = imgLockPixMap(pm);
                        for (int y = 0; y < 8; ++y) {
                          // The bits are written inverted: the rows start with F0, 78, 3C and 1E,
                          // which become 0F, 87, C3 and E1, and the second byte 01 becomes FE. The
                          // shifting pattern also shows whether rows are skipped or swapped.
                          px[y * imgRecord(pm)->rowBytes] = static_cast<uint8_t>(0xF0 >> (y % 4));
                          px[y * imgRecord(pm)->rowBytes + 1] = 0x01;
                        }
                        objAs<RasterObject>(r)->pixMap = pm;
                        t.add(r);
                      },
                      crlf({"%AI5_BeginLayer",
                           "1 1 1 1 0 0 0 0 0 0 Lb",
                           "(Drawing) Ln",
                           "1 J",
                           "0 j",
                           "4 M",
                           "0 R",
                           "0 O",
                           "0 g",
                           "%AI5_File:",
                           "%AI5_BeginRaster",
                           "() 1 XG",
                           "[1 0 0 1 0 8 ] 0 0 16 8 16 8 1 1 0 0 0 1",
                           "XI",
                           "%0FFE",
                           "%87FE",
                           "%C3FE",
                           "%E1FE",
                           "%0FFE",
                           "%87FE",
                           "%C3FE",
                           "%E1FE",
                           "%AI5_EndRaster",
                           "N",
                           "LB",
                           "%AI5_EndLayer"})});
  for (Feature& f : features) {
    // The test starts with SetUp already done, so that document is torn down first. The document
    // of the last feature is left to the framework's own TearDown.
    TearDown();
    SetUp();
    f.build(*this);
    const std::string ps = exported();
    const std::string got = body(ps);
    // Compared as a truth value with the whole body in the message, so a changed expectation can
    // be copied from the output.
    EXPECT_TRUE(got == f.expected) << f.name << "\n" << got;
    const std::string gs = ghostscript(ps);
    EXPECT_EQ(gs.find("Error"), std::string::npos) << f.name << "\n" << gs;
    EXPECT_EQ(gs.find("<exit"), std::string::npos) << f.name << "\n" << gs;
  }
}

// Looks at the header side of the hatches whose fills the feature table checks: three filled
// squares share two pattern definitions, and the 2 mm tile is given as 5.669 points.
TEST_F(EpsTest, HatchesGetOnePatternDefinitionPerColourPair) {
  const int32_t h = addHatch(u"Diagonal");
  add(hatched(0, h, cmyk(0, 0, 0, 1), cmyk(0, 0, 0, 0)));
  add(hatched(20, h, cmyk(0, 0, 0, 1), cmyk(0, 0, 0, 0)));
  add(hatched(40, h, cmyk(0, 1, 1, 0), cmyk(0, 0, 0, 0)));
  const std::string ps = exported();
  EXPECT_EQ(count(ps, "%%AI3_BeginPattern: "), 2u);
  EXPECT_NE(ps.find("%%AI3_BeginPattern: (Diagonal0)\r\n(Diagonal0) 0 0 5.669 5.669 [\r\n%AI3_Tile\r\n"),
            std::string::npos);
  EXPECT_NE(ps.find("%%+ procset Adobe_pattern_AI5 1.0 0\r\n"), std::string::npos);
  EXPECT_NE(ps.find("%%BeginResource: procset Adobe_pattern_AI5 1.1 0\r\n"), std::string::npos);
  EXPECT_NE(ps.find("Adobe_pattern_AI5 /terminate get exec\r\n"), std::string::npos);
  // A fill that names no hatch of the table: neither the procedure set nor its set-up.
  TearDown();
  SetUp();
  add(filledSquare(0, 0, 10, cmyk(0, 0, 0, 1)));
  const std::string plain = exported();
  EXPECT_EQ(plain.find("Adobe_pattern_AI5"), std::string::npos);
  EXPECT_EQ(plain.find("%%DocumentFonts:"), std::string::npos) << "no text, no fonts";
}

// The whole output of a small document, header and trailer included, against
// the stored file; and the page offsets moved into the prolog's matrix.
TEST_F(EpsTest, TheWholeDocumentMatchesTheStoredFile) {
  add(filledSquare(0, 0, 10, cmyk(0, 0, 0, 1)));
  add(filledSquare(20, 0, 10, cmyk(0, 0, 0, 1)));
  const std::string ps = exported();
  const fs::path stored = quorvel::test::sourceDir() / "tests/fixtures/export/two_squares.eps";
  // With the variable set, the stored file is replaced by the present output, and the comparison
  // below then compares the output with itself. Such a run says nothing about this check; look at
  // the file's changes before keeping them.
  if (std::getenv("QUORVEL_WRITE_GOLDEN")) std::ofstream(stored, std::ios::binary) << ps;
  EXPECT_TRUE(ps == readFile(stored)) << "differs from " << stored;
  // Two 10 mm squares with the second ending at 30 mm: 85.039 and 28.346 points, given as whole
  // numbers.
  EXPECT_NE(ps.find("%%BoundingBox: 0 0 85 28\r\n"), std::string::npos) << ps.substr(0, 600);

  // The offsets enter the matrix as whole numbers: 10.4 becomes 10 and -3.5 becomes -4, so the
  // fraction is not simply cut towards zero. The bounding box stays that of the drawing alone.
  epsGetExportSettings()->pageOffsetX = 10.4f;
  epsGetExportSettings()->pageOffsetY = -3.5f;
  const std::string moved = exported();
  EXPECT_NE(moved.find("[1 0 0 -1 10 neg -4] concat\r\n"), std::string::npos);
  EXPECT_NE(moved.find("%%BoundingBox: 0 0 85 28\r\n"), std::string::npos) << "the box without the offsets";
  EXPECT_NE(moved.find("300 72 div 300 72 div scale\r\n"), std::string::npos);
}

TEST_F(EpsTest, PatternAndGradientFillsPaintNothingAndTheJobGoesOn) {
  // Both kinds get the same plain fill data without a raster tile. The outline must still be
  // stroked with "S", and the red square added after it shows that the unpainted fill does not end
  // the export.
  for (int32_t kind : {kFillPattern, kFillGradient}) {
    TearDown();
    SetUp();
    Handle h = square(0, 0, 10, black_);
    FillDescriptor f;
    objInitFill(&f);
    FillPattern p{1, nullptr, {}};
    objSetFillKind(&f, kind, &p);
    objSetFill(h, &f);
    add(h);
    add(filledSquare(20, 0, 10, cmyk(0, 1, 1, 0)));
    std::string ps;
    EXPECT_EQ(exportTo(&ps), resOk) << kind;
    const std::string b = body(ps);
    EXPECT_NE(b.find("0 0 l\r\nS\r\n"), std::string::npos) << kind << ": stroked, not filled\n" << b;
    EXPECT_NE(b.find("0 1 1 0 k"), std::string::npos) << "the next object is written";
  }
}

// A fill whose tile holds a raster is drawn as on screen and written as an
// image clipped to the outline, the outline's stroke on top.
TEST_F(EpsTest, FillsWhoseTileHoldsARasterPrintAnImageInsideTheOutline) {
  geoSetResolution(72);  // as the viewer's start-up sets it: the renderer's tiles need it
  // The same drawing with the raster tile as a pattern and then as a hatch. Both must give the
  // same order of operators; the page is rendered for the pattern alone.
  for (const bool hatch : {false, true}) {
    TearDown();
    SetUp();
    const int32_t id = addRasterPattern(hatch);
    add(patterned(triangle(black_), hatch ? kFillHatch : kFillPattern, id));
    add(hatched(20, addHatch(u"Diagonal"), cmyk(0, 0, 0, 1), cmyk(0, 0, 0, 0)));
    add(filledSquare(40, 0, 10, cmyk(0, 1, 1, 0)));
    std::string ps;
    ASSERT_EQ(exportTo(&ps), resOk) << hatch;
    const std::string b = body(ps);
    const size_t clip = b.find("q\r\n");
    // The outline is closed, made the clip and dropped unpainted, and the image follows at once.
    // Anything between them would break this match.
    const size_t image = b.find("h\r\nW\r\nn\r\n%AI5_File:\r\n%AI5_BeginRaster\r\n");
    const size_t end = b.find("%AI5_EndRaster\r\nN\r\nQ\r\n");
    ASSERT_NE(image, std::string::npos) << hatch << "\n" << b;
    ASSERT_NE(end, std::string::npos) << b;
    EXPECT_LT(clip, image);
    EXPECT_LT(image, end);
    EXPECT_EQ(count(b, "%AI5_BeginRaster"), 1u) << "the vector hatch stays a pattern";
    // The search starts at the end of the image, so a stroke written before it would not count.
    // The stroke has to lie on top, or the image would cover its inner half.
    const size_t stroke = b.find("S\r\n", end);
    EXPECT_NE(stroke, std::string::npos) << "the outline is stroked after the image";
    EXPECT_LT(stroke, b.find("] p")) << "then the plain hatch, as before";
    EXPECT_NE(b.find("0 1 1 0 k"), std::string::npos);
    if (hatch) continue;

    // On paper: red inside the triangle only, about half its 10 x 10 mm box.
    // The file lands on its page as it is.
    const fs::path job = dir_ / "job.ps", png = dir_ / "page.png";
    std::ofstream(job, std::ios::binary) << onPage(ps);
    int status = -1;
    const std::string out = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sOutputFile='" + png.string() +
                                "' '" + job.string() + "'", &status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_EQ(out.find("Error"), std::string::npos) << out;
    cairo_surface_t* page = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
    size_t red = 0;
    for (int y = 0; y < cairo_image_surface_get_height(page); ++y)
      for (int x = 0; x < cairo_image_surface_get_width(page); ++x) {
        const uint32_t c = pixelOf(page, x, y);
        // Thresholds and not exact values, so that pixels softened or rounded at an edge are
        // judged by their main colour. At 72 dpi a pixel is one point.
        red += (c >> 16) > 200 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60;
      }
    cairo_surface_destroy(page);
    // The box is 28.35 points a side, about 803 pixels. The square beside it contributes all of
    // them and the triangle about half, so some 1205 red pixels are expected and 1085 to 1325
    // accepted. An image that ignored the clip would give about 1600.
    const double box = (10 * 72 / 25.4) * (10 * 72 / 25.4), square = box;  // the red square beside it
    EXPECT_GT(red, square + box * 0.35) << red;
    EXPECT_LT(red, square + box * 0.65) << red;
  }
}

// Combines the two uses of a clip: the raster fill needs the outline as clip for its image, and so
// do the children. One "q" and "Q" pair must enclose both.
TEST_F(EpsTest, ARasterFilledOutlineThatClipsItsChildrenKeepsOneClipForBoth) {
  geoSetResolution(72);
  Handle outline = patterned(square(0, 0, 10, black_), kFillPattern, addRasterPattern(false));
  Handle child = filledSquare(5, 5, 10, cmyk(0, 1, 1, 0));
  objUpdateBounds(child);
  objListInsertChildren(child, outline, true);
  objRecord(outline)->attachments = 1;
  add(outline);
  const std::string b = body(exported());
  const size_t image = b.find("%AI5_EndRaster\r\nN\r\n");
  const size_t red = b.find("0 1 1 0 k", image);
  ASSERT_NE(image, std::string::npos) << b;
  ASSERT_NE(red, std::string::npos) << "the child after the image\n" << b;
  // The first "Q" of the whole body is the same as the first one after the child, so the clip is
  // still in force when the child is painted.
  EXPECT_EQ(b.find("Q\r\n"), b.find("Q\r\n", red)) << "no \"Q\" before the child\n" << b;
  EXPECT_EQ(count(b, "q\r\n"), 1u);
  EXPECT_EQ(count(b, "Q\r\n"), 1u);
}

TEST_F(EpsTest, AFillThatCannotBeCapturedEndsTheExportAndLeavesTheDrawingStateAsItWas) {
  // 20 m a side: more pixels than an off-screen port can hold.
  add(patterned(square(0, 0, 20000, black_), kFillPattern, addRasterPattern(false)));
  add(filledSquare(40, 0, 10, cmyk(0, 1, 1, 0)));
  // Capturing a fill needs its own mapping and drawing port. Their values are noted here to prove
  // that the failing path puts them back as well.
  double x0, y0, s0;
  geoGetMapping(&x0, &y0, &s0);
  const GraphicsPort port = gpGetPort();
  // A value other than the 0 of SetUp, so that flags restored can be told from flags merely
  // cleared.
  appSetFlags(0x4);
  std::string ps;
  EXPECT_NE(exportTo(&ps), resOk);
  double x1, y1, s1;
  geoGetMapping(&x1, &y1, &s1);
  EXPECT_EQ(x1, x0);
  EXPECT_EQ(y1, y0);
  EXPECT_EQ(s1, s0);
  EXPECT_EQ(gpGetPort(), port);
  EXPECT_EQ(appGetFlags(), 0x4u);
  EXPECT_EQ(ps.find("%AI5_BeginRaster"), std::string::npos);
  EXPECT_EQ(ps.find("0 1 1 0 k"), std::string::npos) << "nothing after the failed object";
  appSetFlags(0);
}

// The stream accepts no data, so writing fails although the document is fine. The error has to be
// the final result even if a later flush has nothing to complain about.
TEST_F(EpsTest, AStreamThatCannotBeWrittenIsTheResultAndFlushingDoesNotHideIt) {
  add(filledSquare(0, 0, 10, cmyk(0, 0, 0, 1)));
  const fs::path path = dir_ / "read-only.eps";
  std::ofstream(path) << "x";
  const std::string path8 = path.string();
  const std::u16string path16(path8.begin(), path8.end());
  FileStream* stream = nullptr;
  ASSERT_EQ(fsNewStream(&stream, path16.c_str()), resOk);
  ASSERT_EQ(fsOpen(stream, kOpenRead, false), resOk);  // open for reading only
  EXPECT_NE(epsExportDocument(stream, nullptr, window(), kEpsFormatCode, 1.0), resOk);
  fsClose(stream);
  fsDisposeStream(stream);
  // The old content is still there, so the failed export has neither emptied nor overwritten the
  // file.
  EXPECT_EQ(readFile(path), "x");
}

TEST_F(EpsTest, LongNamesAndTextsNeverMakeALineLongerThan256Bytes) {
  // A user name of 1000 characters (accented ones escape to four bytes).
  gUser = std::u16string(500, u'x') + std::u16string(500, u'\u00e9');
  add(filledSquare(0, 0, 10, cmyk(0, 0, 0, 1)));
  const std::string ps = exported();
  // Put back right after the export and before any assertion can leave the test, as other tests
  // compare output that contains the name.
  gUser = u"tester";
  size_t longest = 0, at = 0;
  // The CR LF counts towards the length, hence the 2 that is added.
  for (size_t end = ps.find("\r\n"); end != std::string::npos; at = end + 2, end = ps.find("\r\n", at))
    longest = std::max(longest, end + 2 - at);
  EXPECT_LE(longest, 256u);
  const size_t user = ps.find("%%For: (xxx");
  ASSERT_NE(user, std::string::npos);
  // 254 characters and the CR LF make exactly the 256 bytes allowed.
  EXPECT_EQ(ps.find("\r\n", user) - user, 254u) << "cut to fit its line";
  EXPECT_EQ(ghostscript(ps).find("Error"), std::string::npos);
}

TEST_F(EpsTest, ALineShorterThanItsLineEndsDrawsOnlyTheLineEnds) {
  LineStyleEntry style{};
  style.startKind = 2;  // sets the line back by 18 pen widths: 9 mm
  style.endKind = 1;
  style.patternKind = kPatternSolid | kPatternHasEnds;
  for (float length : {9.0f, 9.01f}) {  // the set-back exactly, and just beyond it
    TearDown();
    SetUp();
    // The style's contents are shared by both rounds, but its id belongs to the new document's
    // table and must be taken again.
    style.id = tblFreeLineStyleId(tables());
    ASSERT_TRUE(tblAppendLineStyle(tables(), &style));
    const Point3 a{0, 0, 0}, b{length, 0, 0};
    const StrokeAttributes s2{black_, style.id, -256};
    add(objNewLine(&a, &b, &s2));
    const std::string b2 = body(exported());
    EXPECT_EQ(count(b2, "\r\nf\r\n"), 1u) << length << ": the arrowhead";
    // At 9 mm nothing is left of the line and no stroke may be written; at 9.01 mm a hundredth of
    // a millimetre remains and is stroked. The arrowhead is drawn in both cases.
    EXPECT_EQ(count(b2, "\r\nS\r\n"), length > 9.0f ? 1u : 0u) << length << "\n" << b2;
  }
}

TEST_F(EpsTest, CurvesWithLineEndsAreSetBackAlongTheCurve) {
  LineStyleEntry style{};
  style.id = tblFreeLineStyleId(tables());
  style.startKind = 2;  // 9 mm set-back for a 0.5 mm pen
  style.endKind = 40;   // a dot, no set-back
  style.patternKind = kPatternSolid | kPatternHasEnds;
  ASSERT_TRUE(tblAppendLineStyle(tables(), &style));
  // The control points divide the line into equal thirds, so x runs evenly from 0 to 30 mm and the
  // 9 mm point is known without measuring a curve. y stays 0, which the search for " 0 m" below
  // uses.
  const Point3 a{0, 0, 0}, c1{10, 0, 0}, c2{20, 0, 0}, b{30, 0, 0};
  const StrokeAttributes s{black_, style.id, -256};
  add(objNewBezierPath(&a, &c1, &c2, &b, &s, 0, kSegmentFlagSmooth));
  const std::string b2 = body(exported());
  // The arrowhead at the start, pointing away from the curve, and the dot at its end.
  EXPECT_NE(b2.find("0 0 m\r\n28.346 -4.998 l\r\n28.346 4.998 l\r\n0 0 l\r\nf\r\n"), std::string::npos) << b2;
  EXPECT_NE(b2.find("87.874 0 c\r\n"), std::string::npos) << "the dot around the end";
  // The curve starts 9 mm (25.512 points) along.
  const size_t m = b2.find(" 0 m\r\n", b2.find("\r\nf\r\n", b2.find("87.874")));
  ASSERT_NE(m, std::string::npos) << b2;
  const size_t from = b2.rfind("\r\n", m) + 2;
  // The point is found by length along the curve, so a small tolerance takes the place of an exact
  // text.
  EXPECT_NEAR(std::stod(b2.substr(from, m - from)), 25.512, 0.05) << b2.substr(from, 20);
}

TEST_F(EpsTest, ArcsWithLineEndsAreSetBackAlongTheArc) {
  LineStyleEntry style{};
  style.id = tblFreeLineStyleId(tables());
  style.startKind = 2;  // 9 mm set-back for a 0.5 mm pen
  style.endKind = 1;
  style.patternKind = kPatternSolid | kPatternHasEnds;
  ASSERT_TRUE(tblAppendLineStyle(tables(), &style));
  const Point3 centre{0, 0, 0};
  // A quarter circle of 20 mm radius from 0 to 90 degrees, so the arrowhead's tip lies on the x
  // axis at 56.693 points. The elements get their stroke one by one below, because the constructor
  // is not given this pen and line style.
  Handle e = objNewEllipse(nullptr, &centre, 20, 90, 0, 0, 90, 1, -256);
  for (int32_t i = 0; i < objCheckedCount(e); ++i)
    static_cast<ArcElement*>(objGetElement(e, i))->stroke = StrokeAttributes{black_, style.id, -256};
  add(e);
  const std::string b = body(exported());
  // The arrowhead at (20, 0) mm pointing down, against the arc's way.
  EXPECT_NE(b.find("56.693 0 m\r\n"), std::string::npos) << b;
  EXPECT_NE(b.find("\r\nf\r\n"), std::string::npos);
  // The arc starts 9 mm along: at 9 / 20 radians, 25.78 degrees.
  const double x = 20 * std::cos(9.0 / 20) * 2.8346457, y = 20 * std::sin(9.0 / 20) * 2.8346457;
  const size_t m = b.find(" m\r\n", b.find("\r\nf\r\n"));
  ASSERT_NE(m, std::string::npos);
  const size_t from = b.rfind("\r\n", m) + 2;
  double px = 0, py = 0;
  ASSERT_EQ(std::sscanf(b.c_str() + from, "%lf %lf", &px, &py), 2);
  EXPECT_NEAR(px, x, 0.05);
  EXPECT_NEAR(py, y, 0.05);
  EXPECT_EQ(ghostscript(exported()).find("Error"), std::string::npos);
}

// The replaced callback is a plain function pointer and cannot capture the fixture, so the pen id
// reaches it through this global.
int32_t gBandPen = 0;

TEST_F(EpsTest, ThreadsWriteTheirArcsAndFlanksAndEndOnHostileSpacings) {
  gBandPen = black_;
  // The table of callbacks is shared by the whole process. The two replaced entries are kept and
  // put back at the end, and the test uses EXPECT throughout so that no failure can leave before
  // that.
  ModelNeighbours& n = mdlNeighbours();
  const auto pens = n.txtSelectBandPens;
  const auto graded = n.redPickGradedValue;
  n.txtSelectBandPens = [](double, int32_t* a, int32_t* b) { *a = *b = gBandPen; };
  // Returns the value it is handed, so the spacings set by the test are not altered on their way.
  n.redPickGradedValue = [](HWND, double, int16_t, double v) { return v; };
  const Point3 centre{30, 30, 0};
  Handle inner = objNewInternalThread(nullptr, &centre, 20, 30, 0, 0, 360, 1, -256);
  Handle outer = objNewExternalThread(nullptr, &centre, 10, 30, 0, 0, 360, 1, -256);
  for (Handle h : {inner, outer})
    for (int32_t i = 0; i < objCheckedCount(h); ++i)
      static_cast<ArcElement*>(objGetElement(h, i))->stroke.penId = black_;
  static_cast<ThreadTrailer*>(objGetTrailer(outer))->height = 15;
  add(inner);
  add(outer);
  // Sets the same spacing in both threads, exports and counts the moves. Each separate arc starts
  // with one, so the count grows with the number of arcs.
  auto arcsWith = [&](float spacing) {
    static_cast<ThreadTrailer*>(objGetTrailer(inner))->second = spacing;
    static_cast<ThreadTrailer*>(objGetTrailer(outer))->second = spacing;
    return count(body(exported()), " m\r\n");
  };
  const size_t few = arcsWith(100);  // wider than both threads: the symbols' fixed arcs only
  const size_t many = arcsWith(2);
  EXPECT_GT(many, few + 10) << "the stacked arcs";
  // A loop that steps by -1 or by a NaN would not reach its end, and 1e-9 would need a billion
  // steps for one unit. Such spacings must give no more than the fixed arcs; that the test returns
  // at all is part of the check.
  for (float hostile : {-1.0f, std::nanf(""), 1e-9f}) EXPECT_LE(arcsWith(hostile), few) << hostile;
  static_cast<ThreadTrailer*>(objGetTrailer(inner))->second = 2;
  static_cast<ThreadTrailer*>(objGetTrailer(outer))->second = 2;
  const std::string ps = exported();
  EXPECT_EQ(count(body(ps), "u\r\n"), 2u) << "each thread a group";
  EXPECT_EQ(ghostscript(ps).find("Error"), std::string::npos);
  n.txtSelectBandPens = pens;
  n.redPickGradedValue = graded;
}

// ---- text ----

// The Type 1 face of the tests: a PFB file made from the installed font's
// PFA form (text, binary after eexec, the zeros and cleartomark as text).
std::string gFontFile;
// Serves one face in its plain style and answers 0 for the rest. An empty gFontFile also gives 0,
// which lets a test play a face without a file. The path is cut to 260 bytes, terminator included.
int16_t fontFile(const char* face, uint16_t style, char* path) {
  if (std::string(face) != "Nimbus Sans" || style != 0 || gFontFile.empty()) return 0;
  std::snprintf(path, 260, "%s", gFontFile.c_str());
  return 1;
}

// Writes one PFB segment: the byte 128, the type, the length in four bytes with the lowest first,
// then the data. 300 bytes, for example, have the length bytes 2C 01 00 00.
void putSegment(std::string& out, int type, const std::string& data) {
  out += static_cast<char>(128);
  out += static_cast<char>(type);
  const uint32_t n = static_cast<uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);  // little-endian
  out += data;
}

// Splits the font into its text, its encrypted part and its trailer. The font must contain
// "currentfile eexec", which the fixture asserts before calling; the 17 added below is the length
// of that phrase.
std::string makePfb(const std::string& pfa) {
  const size_t eexec = pfa.find("currentfile eexec");
  size_t binary = eexec + 17;
  while (binary < pfa.size() && (pfa[binary] == '\r' || pfa[binary] == '\n')) ++binary;
  // The trailer is recognised by its first 64 zeros. The line ends in front of them are counted to
  // the trailer and not to the encrypted part.
  const size_t zeros = pfa.find(std::string(64, '0'), binary);
  size_t end = zeros;
  while (end > binary && (pfa[end - 1] == '\r' || pfa[end - 1] == '\n')) --end;
  std::string out;
  putSegment(out, 1, pfa.substr(0, binary));
  putSegment(out, 2, pfa.substr(binary, end - binary));
  putSegment(out, 1, pfa.substr(end));
  // The closing segment is just 128 and 3, with no length and no data, so putSegment cannot write
  // it.
  out += static_cast<char>(128);
  out += static_cast<char>(3);
  return out;
}

// Adds the system font list, one TrueType face and one face made to look like Type 1. The base
// fixture runs first in SetUp, since the font file goes into its folder, and first in TearDown, so
// that the document is gone before the fonts it uses.
class EpsTextTest : public EpsTest {
 public:
  void SetUp() override {
    EpsTest::SetUp();
    ASSERT_EQ(fntBuildFontList(), 0);
    sans_ = fntGetFontId(u"Liberation Sans");
    ASSERT_NE(sans_, 65535);
    fntCheckFontId(sans_);
    const std::string pfa = readFile("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
    // An uninstalled font reads as an empty string and is caught here, before makePfb works with
    // positions that were not found.
    ASSERT_NE(pfa.find("currentfile eexec"), std::string::npos);
    pfb_ = makePfb(pfa);
    gFontFile = (dir_ / "NimbusSans-Regular.pfb").string();
    std::ofstream(gFontFile, std::ios::binary) << pfb_;
    // The face as the Adobe Type Manager would serve it.
    FontEntry* e = fntFindFontByName(fntGetSystemFontList(), u"Nimbus Sans");
    ASSERT_NE(e, nullptr);
    e->kind = kFontType1;
    e->standardEncoding = 1;
    wstrCopyMax(u"NimbusSans-Regular", e->psName, kFontNameLength - 1);
    type1_ = e->id;
    EpsHostServices host;
    host.userName = userName;
    host.date = today;
    host.time = now;
    // The one service the base fixture does not give. It stays installed after the test, which is
    // harmless to other suites because TearDown empties gFontFile and the callback then finds
    // nothing.
    host.fontFile = fontFile;
    epsInstallHostServices(host);
  }
  void TearDown() override {
    EpsTest::TearDown();
    fntDisposeFontList();
    gFontFile.clear();
  }
  uint16_t sans_ = 0, type1_ = 0;
  std::string pfb_;
};


TEST_F(EpsTextTest, TrueTypeTextIsWrittenAsFilledOutlinesWithHolesKept) {
  add(text(10, 40, u"O", sans_, 48));
  add(text(10, 80, u"Il", sans_, 48));
  const std::string ps = exported();
  const std::string b = body(ps);
  // The operators that the Type 1 tests look for must be absent, since TrueType text is turned
  // into paths.
  EXPECT_EQ(b.find("Tx"), std::string::npos) << b;
  EXPECT_EQ(b.find("To\r\n"), std::string::npos);
  // "O": its two contours in one path; "I" and "l": one path each.
  EXPECT_EQ(count(b, " m\r\n"), 3u) << b;

  EXPECT_EQ(count(b, "\r\nf\r\n"), 3u);
  EXPECT_NE(ps.find("%%DocumentFonts: LiberationSans"), std::string::npos) << "named, never embedded";
  EXPECT_EQ(ps.find("%AI3_BeginRider"), std::string::npos);
  EXPECT_EQ(ps.find("%%AI3_BeginEncoding"), std::string::npos);
  const std::string gs = ghostscript(ps, "nullpage");
  EXPECT_EQ(gs.find("Error"), std::string::npos) << gs;
}

TEST_F(EpsTextTest, Type1TextGoesOutAsTextWithItsFontEmbeddedAndEscaped) {
  // The text holds what a literal must escape: both parentheses, a backslash and an accented
  // letter, 0xE9, which comes out as \351.
  add(text(10, 40, u"a(b)\\c \u00e9", type1_, 24));
  const std::string ps = exported();
  EXPECT_NE(ps.find("%%DocumentFonts: NimbusSans-Regular\r\n"), std::string::npos);
  EXPECT_NE(ps.find("%AI3_BeginRider\r\ncurrentpacking true setpacking\r\n%!PS-AdobeFont-1.0: NimbusSans-Regular"),
            std::string::npos);
  EXPECT_NE(ps.find("setpacking\r\n%AI3_EndRider\r\n"), std::string::npos);
  // the binary segment as hex, 254 digits to a line
  const size_t hex = ps.find("currentfile eexec\r\n") + 19;
  EXPECT_EQ(ps.find("\r\n", hex) - hex, 254u);
  EXPECT_NE(ps.find("%%AI3_BeginEncoding: _NimbusSans-Regular NimbusSans-Regular\r\n"
                    "[/_NimbusSans-Regular/NimbusSans-Regular 0 0 1 TZ\r\n%AI3_EndEncoding AdobeType\r\n"),
            std::string::npos);
  EXPECT_NE(ps.find("\r\n[\r\n39/quotesingle"), std::string::npos) << "the re-encoding vector";
  const std::string b = body(ps);
  EXPECT_NE(b.find("/_NimbusSans-Regular 24.000000 Tf\r\n"), std::string::npos) << b;
  EXPECT_NE(b.find("(a\\(b\\)\\\\c \\351) Tx\r\n"), std::string::npos) << b;
  EXPECT_EQ(ghostscript(ps).find("Error"), std::string::npos);
  // Reads the text back from the interpreted page. That works out only if the embedded font and
  // its re-encoding map the codes to the right characters.
  const std::string text = ghostscript(ps, "txtwrite", "-sOutputFile=-");
  EXPECT_NE(text.find("a(b)\\c"), std::string::npos) << text;
}

TEST_F(EpsTextTest, SegmentLengthsAreBoundedByTheFontFile) {
  add(text(10, 40, u"x", type1_, 24));
  // The last segment's length: the bytes that remain pass, one more is a broken file.
  const std::string header = pfb_.substr(0, 6);
  // Puts the first segment's length together from its four bytes. The casts to unsigned matter: a
  // byte of 128 or more in a signed char would otherwise spread ones over the higher bits.
  const uint32_t first = static_cast<uint8_t>(pfb_[2]) | static_cast<uint8_t>(pfb_[3]) << 8 |
                         static_cast<uint8_t>(pfb_[4]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(pfb_[5])) << 24;
  const std::string text = pfb_.substr(6, first);
  for (uint32_t extra : {0u, 1u}) {
    std::string broken;
    putSegment(broken, 1, text);
    const uint32_t n = static_cast<uint32_t>(text.size()) + extra;
    // Overwrites the four length bytes behind the marker and type. With 0 extra the segment ends
    // exactly with the file and is accepted, even without a closing segment; with 1 extra it
    // claims a byte beyond the end.
    for (int i = 0; i < 4; ++i) broken[2 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    std::ofstream(gFontFile, std::ios::binary | std::ios::trunc) << broken;
    std::string ps;
    EXPECT_EQ(exportTo(&ps), extra ? resEpsBadFontFile : resOk) << extra;
  }
  // The marker byte is right and the type is 5, so the refusal is due to the type and not to a
  // file that is no PFB at all.
  std::ofstream(gFontFile, std::ios::binary | std::ios::trunc) << "\x80\x05garbage";
  std::string ps;
  EXPECT_EQ(exportTo(&ps), resEpsBadFontFile) << "an unknown segment type";
  gFontFile.clear();
  EXPECT_EQ(exportTo(&ps), resEpsNoFontFile) << "no file for the face";
}

TEST_F(EpsTextTest, SpacedTextGoesOutCharacterByCharacter) {
  // A spacing of 0.5 makes each character a text object of its own, with its own matrix, so four
  // letters give four "0 To" lines.
  add(text(10, 40, u"abcd", type1_, 24, 0.5f));
  const std::string b = body(exported());
  EXPECT_EQ(count(b, "0 To\r\n"), 4u) << b;
  for (const char* c : {"(a) Tx", "(b) Tx", "(c) Tx", "(d) Tx"}) EXPECT_NE(b.find(c), std::string::npos) << c;
  // Each one further along than the one before.
  std::vector<double> xs;
  // The line before " 0 Tp" starts with the six numbers of the text matrix, and the fifth is the
  // horizontal position. Lines are found by going back to the CR LF in front.
  for (size_t at = b.find(" 0 Tp"); at != std::string::npos; at = b.find(" 0 Tp", at + 1)) {
    const size_t from = b.rfind("\r\n", at) + 2;
    double m[6];
    ASSERT_EQ(std::sscanf(b.c_str() + from, "%lf %lf %lf %lf %lf %lf", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]), 6);
    xs.push_back(m[4]);
  }
  ASSERT_EQ(xs.size(), 4u);
  // Letters of 24 points are wider than 5 points, so letters printed on one spot or spaced by the
  // extra amount alone would fail.
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_GT(xs[i], xs[i - 1] + 5) << i;
}

TEST_F(EpsTextTest, AThousandCharacterTextGoesOutInLinesThatFit) {
  std::u16string long_(1000, u'a');
  // Every seventh character is a parenthesis, 143 in all, each growing to two characters. The
  // literal has 1143 characters and must be continued over several lines, with escapes falling at
  // varying places.
  for (size_t i = 0; i < long_.size(); i += 7) long_[i] = u'(';
  add(text(10, 40, long_.c_str(), type1_, 6));
  const std::string ps = exported();
  size_t longest = 0, at = 0;
  for (size_t end = ps.find("\r\n"); end != std::string::npos; at = end + 2, end = ps.find("\r\n", at))
    if (ps.compare(at, 1, "%") != 0 && ps.find("currentfile eexec") > at) longest = std::max(longest, end + 2 - at);
  EXPECT_LE(longest, 256u);
  EXPECT_EQ(ghostscript(ps).find("Error"), std::string::npos);
  const std::string shown = ghostscript(ps, "txtwrite", "-sOutputFile=-");
  EXPECT_NE(shown.find("(aaaaaa(aaaaaa("), std::string::npos) << "the continued literal is one text";
}

TEST_F(EpsTextTest, AFontsOwnEncodingIsCopiedAndItsNamesAreBounded) {
  // A font whose first segment names its own encoding, one name far too long:
  // it is cut to the 63 bytes the entry takes, its slash included.
  const std::string segment = "%!PS-AdobeFont-1.0: Own\n/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n"
                           "dup 32 /space put\ndup 33 /exclam put\ndup 65 /" + std::string(300, 'A') +
                           " put\nreadonly def\ncurrentfile eexec\n";
  std::string pfb;
  putSegment(pfb, 1, segment);
  pfb += static_cast<char>(128);
  pfb += static_cast<char>(3);
  std::ofstream(gFontFile, std::ios::binary | std::ios::trunc) << pfb;
  FontEntry* e = fntGetFontEntry(fntGetSystemFontList(), type1_);
  // With the standard encoding switched off, the exporter has to take the encoding from the font's
  // first segment, the one written above.
  e->standardEncoding = 0;
  add(text(10, 40, u"x", type1_, 24));
  std::string ps;
  exportTo(&ps);
  // Codes that follow on from the one before are written without their number: 32 has one, 33 does
  // not, and 65 starts a new run. The last number before "TZ" is 0 here, where the face with the
  // standard encoding has 1.
  EXPECT_NE(ps.find("%%AI3_BeginEncoding: _NimbusSans-Regular NimbusSans-Regular\r\n[32/space\r\n/exclam\r\n65/" +
                    std::string(62, 'A') + "\r\n/_NimbusSans-Regular/NimbusSans-Regular 0 0 0 TZ\r\n"),
            std::string::npos)
      << ps.substr(ps.find("%%AI3_BeginEncoding"), 300);
}

// ---- a print job through the layer's PostScript printer ----

uint32_t pixelOf(cairo_surface_t* s, int x, int y) {
  // The stride is in bytes, so the row is found before the cast to 32-bit pixels. The mask drops
  // the top byte, which is not part of the colour. The surface must have 32 bits to a pixel, and x
  // and y must lie inside it.
  const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                       static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s));
  return row[x] & 0xFFFFFF;
}
// The three channels add up to 765 for white, and below 600 counts as ink. Pure yellow with 510 is
// ink, a light grey of 200 each is not. The sum does not care about the order of red and blue,
// which differs between GetPixel and cairo.
bool inked(uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 600; }

TEST_F(EpsTextTest, AJobWithEveryFeaturePrintsAndLooksLikeTheScreen) {
  // The drawing: 150 x 100 mm of fills, strokes, an arc, a curve, a clip
  // group, a hatch, a masked raster and text in both kinds of font.
  const int32_t red = addPen(0.7f, {0, 1, 1, 0});
  add(filledSquare(5, 5, 20, cmyk(0, 0, 0, 1)));
  add(filledSquare(30, 5, 20, cmyk(0, 1, 1, 0), red));
  const int32_t gold = addCustomColour(u"Gold", {0, 0.2f, 1, 0});
  add(filledSquare(55, 5, 20, ColourDescriptor{{0, 0, 0, 0}, gold, 0.4f}));
  const Point3 centre{100, 20, 0};
  Handle arc = objNewEllipse(nullptr, &centre, 12, 90, 0, 10, 200, 1, -256);
  for (int32_t i = 0; i < objCheckedCount(arc); ++i)
    static_cast<ArcElement*>(objGetElement(arc, i))->stroke = StrokeAttributes{red, 1, -256};
  add(arc);
  const Point3 p0{120, 5, 0}, c1{130, 35, 0}, c2{140, -10, 0}, p3{145, 30, 0};
  const StrokeAttributes s{black_, 1, -256};
  add(objNewBezierPath(&p0, &c1, &c2, &p3, &s, 0, kSegmentFlagSmooth));
  Handle clip = square(5, 40, 25, black_);
  Handle child = filledSquare(15, 50, 25, cmyk(0, 1, 1, 0));
  objUpdateBounds(child);
  objListInsertChildren(child, clip, true);
  objRecord(clip)->attachments = 1;
  add(clip);
  add(hatched(40, addHatch(u"Diagonal"), cmyk(0, 0, 0, 1), cmyk(0, 0, 0, 0)));
  add(text(60, 60, u"Outline", sans_, 30));
  add(text(60, 85, u"Type 1 (text)", type1_, 30));
  ViewRecord view{};
  // The view is read first and written back, so the fields that are not set here keep their
  // values.
  docGetViewRect(window(), &view);
  view.pageWidth = 150;
  view.pageHeight = 100;
  view.overlapX = view.overlapY = 0;
  view.displayOptions = 1;
  docSetViewRect(window(), &view);

  // The job, spooled into a file.
  const fs::path kept = dir_ / "job.ps";
  std::ofstream(dir_ / "lp") << "#!/bin/sh\nfor last; do :; done\ncp \"$last\" '" << kept.string() << "'\n";
  fs::permissions(dir_ / "lp", fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (dir_.string() + ":" + path).c_str(), 1);
  appSetFlagBits(0x100);
  // The calls of a print job nest: port, document, page, and back out in the reverse order. The
  // drawing has to be printed while the page is open.
  ASSERT_EQ(prnBeginPagePort(printer_), resOk);
  ASSERT_EQ(prnStartDocument(printer_), resOk);
  ASSERT_EQ(prnStartPage(printer_), resOk);
  EXPECT_EQ(epsPrintPage(window(), 1), resOk);
  ASSERT_EQ(prnEndPage(printer_), resOk);
  ASSERT_EQ(prnEndDocument(printer_), resOk);
  prnEndPagePort(printer_);
  appClearFlagBits(0x100);
  setenv("PATH", path.c_str(), 1);
  // The document's page set-up is the document's own again.
  ASSERT_EQ(prnNewPrinterRecord(&printer_), resOk);
  docSetPrinterRecord(window(), printer_);

  // Inside the job the EPS is enclosed as a document within the page's stream.
  const std::string job = readFile(kept);
  const size_t begin = job.find("%%BeginDocument: TAVRO DyoDraw(TM)");
  ASSERT_NE(begin, std::string::npos);
  EXPECT_GT(begin, 0u) << "after the job's own header";
  const std::string version = "\r\n%!PS-Adobe-3.0 EPSF-3.0\r\n";
  // The text right after the opening comment's line must be the export's first line, so nothing
  // comes between the two.
  EXPECT_EQ(job.substr(job.find_first_of("\r\n", begin), version.size()), version);
  EXPECT_NE(job.find("%%EndDocument", begin), std::string::npos);

  int status = -1;
  const std::string checked =
      run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + kept.string() + "'", &status);
  EXPECT_EQ(status, 0) << checked;
  EXPECT_EQ(checked.find("Error"), std::string::npos) << checked;
  const fs::path png = dir_ / "page.png";
  // The comma runs the command first and then compares the status it set.
  ASSERT_EQ((run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r300 -sOutputFile='" + png.string() + "' '" +
                 kept.string() + "'", &status), status), 0);

  // The renderer's picture of the same page: 300 dpi, the drawing's top left at the
  // printable area's corner, a quarter inch from the sheet's.
  const double k = 300 / 25.4;
  const int w = static_cast<int>(150 * k), h = static_cast<int>(100 * k);
  GraphicsPort port = nullptr;
  // Bottom comes before right in this rectangle, hence height before width.
  const DeviceRect box{0, 0, h, w};
  ASSERT_EQ(gpNewOffscreenPort(&port, &box, 32), resOk);
  gpSetPort(port);
  gpSetBackColorRGB(255, 255, 255);
  gpEraseRect(&box);
  // The same k serves size and mapping: 300 / 25.4 = 11.81 pixels per mm, with the drawing's upper
  // left corner, (0, 100) mm, at pixel (0, 0). The picture is 1771 by 1181 pixels.
  geoSetMapping(0, 100, k);
  DocRenderFlags flags{kDisplayFills, 0, 0, 0};
  docSetRenderFlags(window(), &flags);
  rndDrawDocument(window());
  cairo_surface_t* page = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
  HDC dc = gpGetDC();
  // A pixel differs when the other picture has nothing like it within two
  // pixels (edges and rounding of either may move by that much).
  auto screenInk = [&](int x, int y) { return inked(GetPixel(dc, x, y) & 0xFFFFFF); };
  // A quarter inch at 300 dpi is 75 pixels, added on both axes to bring the page's printable
  // corner onto the picture's first pixel.
  auto paperInk = [&](int x, int y) { return inked(pixelOf(page, 75 + x, 75 + y)); };
  // Looks for the wanted state in the 5 x 5 pixels around a point. The range is cut at the
  // picture's edges, so neither picture is read outside the drawing.
  auto near = [&](auto&& ink, int x, int y, bool want) {
    for (int j = std::max(0, y - 2); j <= std::min(h - 1, y + 2); ++j)
      for (int i = std::max(0, x - 2); i <= std::min(w - 1, x + 2); ++i)
        if (ink(i, j) == want) return true;
    return false;
  };
  size_t inkScreen = 0, inkPaper = 0, differ = 0;
  for (int y = 0; y < h; y += 2)
    for (int x = 0; x < w; x += 2) {
      const bool a = screenInk(x, y), b = paperInk(x, y);
      inkScreen += a;
      inkPaper += b;
      // A mismatch is forgiven when both pictures have the other's state close by, as on a shifted
      // edge. A line absent from the paper fails the first condition, a small hole in an area
      // solid on screen the second.
      if (a != b && (!near(paperInk, x, y, a) || !near(screenInk, x, y, b))) ++differ;
    }
  if (std::getenv("QUORVEL_KEEP_PAGES")) {  // both pictures into that folder, to look at
    const fs::path keep = std::getenv("QUORVEL_KEEP_PAGES");
    std::ofstream a(keep / "screen.ppm", std::ios::binary), b(keep / "paper.ppm", std::ios::binary);
    a << "P6 " << w << " " << h << " 255\n";
    b << "P6 " << w << " " << h << " 255\n";
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t c = GetPixel(dc, x, y);
        // GetPixel has red in the low byte and cairo has it in the high one, so the two pictures
        // take their bytes in opposite order.
        a.put(char(c & 0xFF)).put(char((c >> 8) & 0xFF)).put(char((c >> 16) & 0xFF));
        uint32_t d = pixelOf(page, 75 + x, 75 + y);
        b.put(char((d >> 16) & 0xFF)).put(char((d >> 8) & 0xFF)).put(char(d & 0xFF));
      }
  }
  cairo_surface_destroy(page);
  gpReleasePort(port);
  gpDisposeOffscreenPort(port);
  // The same ink within 10 %, and no more than 3 % of it out of place by more
  // than two pixels (the hatch's lines break at its tiles on paper).
  EXPECT_GT(inkScreen, 10000u);
  EXPECT_NEAR(static_cast<double>(inkPaper), static_cast<double>(inkScreen), inkScreen * 0.10);
  EXPECT_LT(static_cast<double>(differ), inkScreen * 0.03) << inkScreen << " " << inkPaper;
}

// ---- text outline conversion ----

int32_t pathCount(Handle list) {
  int32_t n = 0;
  for (Handle h = list; h; h = objRecord(h)->next) ++n;
  return n;
}

TEST_F(EpsTextTest, GlyphContoursBecomePathsAndOverlappingOnesMerge) {
  Handle o = text(10, 40, u"O", sans_, 48);
  Handle paths = nullptr;
  ASSERT_EQ(objConvertTextToOutlines(o, &paths), resOk);
  EXPECT_EQ(pathCount(paths), 1) << "the O's two contours are one path, its hole kept";
  for (Handle h = paths; h; h = objRecord(h)->next) {
    EXPECT_EQ(objKindOf(h), ObjKindBezierPath);
    EXPECT_EQ(objGetFillKind(h), kFillSolid);
  }
  // The list is deleted before its variable is used for the next conversion. The paths and both
  // text objects were not added to a layer, so the test has to delete them itself.
  objDelete(&paths, false, false, false);
  Handle two = text(10, 40, u"Il", sans_, 48);
  ASSERT_EQ(objConvertTextToOutlines(two, &paths), resOk);
  EXPECT_EQ(pathCount(paths), 2);
  objDelete(&paths, false, false, false);
  objDelete(&o, false, false, false);
  objDelete(&two, false, false, false);
}

// A contour from device points (the path callbacks' coordinates).
Handle contour(std::initializer_list<WorldPoint> points) {
  // Needs at least one point. The way back to the first point is added here, so callers list each
  // corner once. A single point gives a path that ends where it began, which the curve test uses
  // as a start.
  Handle path = nullptr;
  auto it = points.begin();
  EXPECT_TRUE(objOutlineStartPath(&*it, &path));
  for (++it; it != points.end(); ++it) objOutlineLineTo(path, &*it);
  objOutlineLineTo(path, &*points.begin());
  objUpdateBounds(path);
  return path;
}

TEST_F(EpsTest, ContoursMergeOnlyWhenTheyOverlap) {
  // Two triangles whose boxes overlap and whose outlines do not: two paths.
  Handle list = nullptr;
  // The long side of this triangle is the line x + y = 40, while the corners of the next one have
  // sums of 52 and 80. The outlines stay apart although the second box, 12 to 40, lies inside the
  // first.
  Handle a = contour({{0, 0}, {40, 0}, {0, 40}});
  Handle b = contour({{40, 40}, {40, 12}, {12, 40}});
  objListInsert(b, &list, kKeepParent, true);
  objListInsert(a, &list, kKeepParent, true);
  EXPECT_TRUE(objOutlineMergeContours(&list));
  EXPECT_EQ(pathCount(list), 2);
  // A square with a square inside it: one path.
  Handle ring = contour({{100, 100}, {160, 100}, {160, 160}, {100, 160}});
  // Runs the opposite way round from the square that encloses it. The two count as one path, so
  // the list goes from two paths to three and not four.
  Handle hole = contour({{120, 120}, {120, 140}, {140, 140}, {140, 120}});
  objListInsert(hole, &list, kKeepParent, true);
  objListInsert(ring, &list, kKeepParent, true);
  EXPECT_TRUE(objOutlineMergeContours(&list));
  EXPECT_EQ(pathCount(list), 3);
  objDelete(&list, false, false, false);
  Handle none = nullptr;
  EXPECT_FALSE(objOutlineMergeContours(&none));
}

TEST_F(EpsTest, QuadraticSegmentsBecomeCubicsByTheTwoThirdsRule) {
  Handle path = contour({{0, 0}});
  const WorldPoint control{30, 0}, end{30, 30};
  objOutlineCurveTo(path, nullptr, &control, &end, nullptr, 2);
  const int32_t n = objCheckedCount(path);
  // The new curve is the last element. Its start is the end of the path before it, device point
  // (0, 0).
  const auto* seg = static_cast<const PathSegment*>(objGetElement(path, n - 1));
  // The callback takes device points and stores world points, so the expected values go through
  // the same mapping. In device terms the control points are (20, 0) and (30, 10), each two thirds
  // of the way from an end point to the quadratic control at (30, 0).
  const double x0 = geoDeviceToWorldX(0), y0 = geoDeviceToWorldY(0);
  const double x30 = geoDeviceToWorldX(30), y30 = geoDeviceToWorldY(30);
  EXPECT_NEAR(seg->control1.x, x0 + (x30 - x0) * 2 / 3, 1e-4);  // from the start towards the control
  EXPECT_NEAR(seg->control1.y, y0, 1e-4);
  EXPECT_NEAR(seg->control2.x, x30, 1e-4);  // from the end towards the control
  EXPECT_NEAR(seg->control2.y, y30 + (y0 - y30) * 2 / 3, 1e-4);
  EXPECT_NEAR(seg->end.y, y30, 1e-4);
  memDisposeHandle(path);
}

TEST_F(EpsTest, TheRunCallbackTakesCharacterRunsOnly) {
  // The run starts with everything zero, and the calls change one condition at a time: the run's
  // kind, the handled flag, the run itself, then an unknown message. The colour message differs in
  // that it also succeeds without a run.
  TextOutlineContext context{nullptr, nullptr, {}};
  TextOutlineRun run{};
  run.kind = 2;
  EXPECT_FALSE(objTextOutlineCallback(true, kOutlineMessageRun, &run, &context)) << "not characters";
  run.kind = 1;
  EXPECT_FALSE(objTextOutlineCallback(false, kOutlineMessageRun, &run, &context)) << "not handled";
  EXPECT_FALSE(objTextOutlineCallback(true, kOutlineMessageRun, nullptr, &context)) << "no run";
  EXPECT_FALSE(objTextOutlineCallback(true, 7, &run, &context));
  EXPECT_TRUE(objTextOutlineCallback(true, kOutlineMessageColour, nullptr, &context));
  EXPECT_EQ(context.colour.model, 2) << "black without a run";
  run.colour = cmyk(0, 1, 1, 0);
  EXPECT_TRUE(objTextOutlineCallback(true, kOutlineMessageColour, &run, &context));
  EXPECT_EQ(context.colour.model, kColourModelCmyk);
}

}  // namespace
