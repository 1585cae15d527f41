// Imported metafiles drawn by the renderer into a 32-bit off-screen port:
// the lines sit where the file's VDC coordinates and the page fit put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/win32/gdi/gdi.h"
#include "tests/viewer/import/cgm/import_fixture.h"
#include "tests/viewer/import/cgm/listing.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/base/globals.h"
#include "viewer/doc/doc_hooks.h"
#include "viewer/doc/document.h"
#include "viewer/doc/settings.h"
#include "viewer/port/fontlist.h"
#include "viewer/port/port.h"
#include "viewer/port/port_draw.h"
#include "viewer/port/port_pen.h"
#include "viewer/render/render.h"
#include "viewer/model/list.h"
#include "viewer/model/record.h"
#include "tests/support/corpus.h"
#include "viewer/text/text.h"
#include "viewer/text/text_objects.h"

namespace fs = std::filesystem;

namespace cgm_test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

class CgmRenderTest : public CgmImportTest {
 protected:
  void SetUp() override {
    CgmImportTest::SetUp();
    // The installed fonts, so that texts draw.
    fntDisposeFontList();
    ASSERT_EQ(fntBuildFontList(), 0);
    docHooks().fntGetDefaultFontId = [] { return fntGetFontId(u"Liberation Sans"); };
    appBuildSinCosTable();
    gpInitSharedFonts();
    gpCreatePatternBrushes();
    // CGM_KEEP_RENDERS names a folder that keeps the images for a look by eye.
    const char* keep = std::getenv("CGM_KEEP_RENDERS");
    const char* t = std::getenv("TMPDIR");
    dir_ = keep ? fs::path(keep) : fs::path(t ? t : "/tmp") / ("cgm-render-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (port_) {
      while (gpGetPort()) gpReleasePort(gpGetPort());
      gpDisposeOffscreenPort(port_);
    }
    if (!std::getenv("CGM_KEEP_RENDERS")) fs::remove_all(dir_);
    CgmImportTest::TearDown();
  }

  // Draws the document's page at `scale` pixels a millimetre into a new port
  // and writes it to a PNG beside the test.
  void render(HWND w, double scale, const std::string& png) {
    if (port_) {
      while (gpGetPort()) gpReleasePort(gpGetPort());
      gpDisposeOffscreenPort(port_);
    }
    cgmPageSize(w, &pageWidth_, &pageHeight_);
    width_ = static_cast<int>(std::ceil(pageWidth_ * scale));
    height_ = static_cast<int>(std::ceil(pageHeight_ * scale));
    const DeviceRect box{0, 0, height_, width_};
    ASSERT_EQ(gpNewOffscreenPort(&port_, &box, 50), 0);
    gpSetPort(port_);
    gpSetBackColorRGB(255, 255, 255);
    gpEraseRect(&box);
    ViewRecord view{};
    docGetViewRect(w, &view);
    view.displayOptions = 1;  // line weights shown
    docSetViewRect(w, &view);
    DocRenderFlags flags{kDisplayFills, 0, 0, 0};
    docSetRenderFlags(w, &flags);
    const int32_t noClip[4] = {0, 0, 0, 0};
    appSetDrawClipRect(noClip);
    appSetFlags(0);
    scale_ = scale;
    geoSetMapping(0.0, pageHeight_, scale);
    rndDrawDocument(w);
    GdiFlush();
    const fs::path path = dir_ / png;
    ASSERT_TRUE(gdiWriteDCToPng(gpRecord(port_)->dc, path.c_str()));
    EXPECT_GT(fs::file_size(path), 0u);
  }
  uint32_t pixel(int x, int y) const {
    return static_cast<const uint32_t*>(gpRecord(port_)->bits)[static_cast<size_t>(y) * width_ + x] & 0xFFFFFF;
  }
  // Ink within one pixel of the pixel that holds the world point's device
  // position (rounded, as the renderer maps it).
  bool inkNear(double wx, double wy) const {
    const int px = static_cast<int>(std::lround(wx * scale_)), py = static_cast<int>(std::lround((pageHeight_ - wy) * scale_));
    for (int y = py - 1; y <= py + 1; ++y)
      for (int x = px - 1; x <= px + 1; ++x)
        if (x >= 0 && y >= 0 && x < width_ && y < height_ && pixel(x, y) != kWhite) return true;
    return false;
  }
  size_t ink() const {
    size_t n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) n += pixel(x, y) != kWhite;
    return n;
  }

  // Every vertex of the file's LINE and DISJOINT LINE elements, mapped as
  // the file says: metric scaling by its factor, abstract scaling fitted into
  // the A4 page (turned when the extent is wider than high), the extent's
  // first corner at the origin. Answers how many vertices were checked.
  size_t checkVertices(const std::vector<uint8_t>& bytes) {
    const CgmListing listing = cgmListBytes(bytes);
    double x1 = 0, y1 = 0, x2 = 32767, y2 = 32767, factor = 0;
    for (const CgmListedElement& e : listing.elements) {
      if (e.cls == 2 && e.id == 6) {
        x1 = e.decoded.field(0).x, y1 = e.decoded.field(0).y;
        x2 = e.decoded.field(1).x, y2 = e.decoded.field(1).y;
      }
      if (e.cls == 2 && e.id == 1 && e.decoded.integer(0) == 1) factor = e.decoded.real(1);
    }
    const double dx = std::fabs(x2 - x1), dy = std::fabs(y2 - y1);
    double w = 210, h = 297;
    if (dx > dy) std::swap(w, h);
    const double m = factor > 0 ? factor : std::min(w / dx, h / dy);
    size_t checked = 0;
    for (const CgmListedElement& e : listing.elements) {
      if (e.cls != 4 || (e.id != 1 && e.id != 2)) continue;
      for (size_t k = 1; k < e.decoded.size(); ++k) {
        const CgmField& f = e.decoded.field(k);
        const double wx = (f.x - x1) * m, wy = (f.y - y1) * m;
        EXPECT_TRUE(inkNear(wx, wy)) << "vertex (" << f.x << ", " << f.y << ") at " << wx << ", " << wy << " mm";
        ++checked;
      }
    }
    return checked;
  }

  bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

  fs::path dir_;
  GraphicsPort port_ = nullptr;
  int width_ = 0, height_ = 0;
  float pageWidth_ = 0, pageHeight_ = 0;
  double scale_ = 1;
};

TEST_F(CgmRenderTest, PlotutilsLinesHaveInkAtEveryVertex) {
  const fs::path data = dir_ / "points.txt";
  ASSERT_TRUE(run("printf '0 0\\n1 1\\n2 0.5\\n3 2\\n4 -1\\n' > " + data.string()));
  for (const char* enc : {"binary", "clear_text"}) {
    SCOPED_TRACE(enc);
    const fs::path plot = dir_ / (std::string("plot.") + enc);
    ASSERT_TRUE(run(std::string("CGM_ENCODING=") + enc + " graph -T cgm -C -g 3 " + data.string() + " > " +
                    plot.string() + " 2>/dev/null"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cgmReadWholeFile(plot.string(), &bytes));
    const HWND w = newDocument();
    ASSERT_EQ(importBytes(w, bytes), resOk);
    // At 4 pixels a millimetre the plots' thinnest pens are a pixel wide.
    render(w, 4.0, std::string(enc) + ".png");
    EXPECT_GT(checkVertices(bytes), 20u);
  }
}

TEST_F(CgmRenderTest, GnuplotLinesHaveInkAtEveryVertex) {
  const fs::path plot = dir_ / "plot.cgm";
  ASSERT_TRUE(run("gnuplot -e \"set terminal cgm color; set output '" + plot.string() +
                  "'; plot sin(x) with lines, cos(x) with points\""));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(cgmReadWholeFile(plot.string(), &bytes));
  const HWND w = newDocument();
  ASSERT_EQ(importBytes(w, bytes), resOk);
  float pw, ph;
  cgmPageSize(w, &pw, &ph);
  EXPECT_FLOAT_EQ(pw, 297.0f);  // the plot is wider than high: the page turns
  render(w, 4.0, "gnuplot.png");
  EXPECT_GT(checkVertices(bytes), 100u);
}

TEST_F(CgmRenderTest, CorpusFilesWithLinesRenderInk) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir("cgm"));
  for (const auto& e : fs::recursive_directory_iterator(quorvel::test::corpusDir("cgm"))) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!e.is_regular_file() || ext != ".cgm" || e.path().parent_path().filename() == "imagemagick") continue;
    SCOPED_TRACE(e.path().string());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cgmReadWholeFile(e.path().string(), &bytes));
    bool lines = false;
    for (const CgmListedElement& l : cgmListBytes(bytes).elements) lines |= cgmDrawsShapes(l.cls, l.id);
    const HWND w = newDocument();
    ASSERT_EQ(importBytes(w, bytes), resOk);
    render(w, 1.0, e.path().filename().string() + ".png");
    EXPECT_EQ(ink() > 0, lines);
  }
}

TEST_F(CgmRenderTest, ClipRectanglesCutWhatLeavesThem) {
  // 2.1 mm per unit: the clip rectangle ends at 21 mm, the line at 63 mm.
  const std::string text =
      "BEGMF 'clip'; MFVERSION 1; BEGPIC 'p'; VDCEXT (0,0) (100,100); LINEWIDTHMODE MM; BEGPICBODY;"
      "LINEWIDTH 1; CLIPRECT (0,0) (10,50); LINE (5,20) (30,20); ENDPIC; ENDMF;";
  const HWND w = newDocument();
  ASSERT_EQ(importText(w, text), resOk);
  render(w, 2.0, "clip.png");
  EXPECT_TRUE(inkNear(15, 42));
  EXPECT_TRUE(inkNear(20, 42));
  EXPECT_FALSE(inkNear(23, 42));
  EXPECT_FALSE(inkNear(60, 42));
}

TEST_F(CgmRenderTest, TheCapitalHIsAsTallAsTheCharacterHeight) {
  // 2.1 mm per unit: a character height of 10 is 21 mm, 84 pixels at 4 a
  // millimetre.
  const std::string text =
      "BEGMF 'h'; MFVERSION 1; BEGPIC 'p'; VDCEXT (0,0) (100,100); BEGPICBODY;"
      "CHARHEIGHT 10; TEXT (10,10) FINAL 'H'; ENDPIC; ENDMF;";
  const HWND w = newDocument();
  ASSERT_EQ(importText(w, text), resOk);
  render(w, 4.0, "h.png");
  int top = height_, bottom = -1;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (pixel(x, y) != kWhite) top = std::min(top, y), bottom = std::max(bottom, y);
  ASSERT_GE(bottom, top);
  EXPECT_NEAR(bottom - top + 1, 84, 1);
  // The baseline sits on the text position.
  EXPECT_NEAR(bottom + 1, std::lround((pageHeight_ - 21) * 4), 1);
}

// Horizontal text alignment: a left-aligned text starts at its position, a
// right-aligned one ends there, a centred one is halved by it. The position
// x = 50 units is 105 mm, pixel 420 at 4 a millimetre.
TEST_F(CgmRenderTest, HorizontalAlignmentPlacesTheTextOnItsSideOfThePosition) {
  const struct {
    const char* align;
    int expectedLeft, expectedRight;  // -1: not checked
    uint16_t paragraph;               // what a line added by hand aligns to: 1 left, 2 right, 4 centred
  } cases[] = {{"LEFT", 420, -1, 1}, {"RIGHT", -1, 420, 2}, {"CTR", -1, -1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.align);
    const std::string text = std::string("BEGMF 'a'; MFVERSION 1; BEGPIC 'p'; VDCEXT (0,0) (100,100); BEGPICBODY;"
                                         "CHARHEIGHT 10; TEXTALIGN ") +
                             c.align + " BASE 0 0; TEXT (50,50) FINAL 'HHH'; ENDPIC; ENDMF;";
    const HWND w = newDocument();
    ASSERT_EQ(importText(w, text), resOk);
    render(w, 4.0, std::string("align-") + c.align + ".png");
    int left = width_, right = -1;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (pixel(x, y) != kWhite) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GT(right, left);
    EXPECT_GT(right - left, 100);  // three capitals 21 mm tall
    if (c.expectedLeft >= 0) {
      EXPECT_NEAR(left, c.expectedLeft, 12);
    }
    if (c.expectedRight >= 0) {
      EXPECT_NEAR(right, c.expectedRight, 12);
    }
    if (c.expectedLeft < 0 && c.expectedRight < 0) {
      EXPECT_NEAR((left + right) / 2, 420, 6);
    }
    Handle layers = nullptr;
    docGetLayerList(w, &layers);
    Handle textObject = nullptr;
    for (Handle l = layers; l; l = objNext(l))
      for (Handle h = objRecord(l)->firstChild; h; h = objNext(h))
        if (objRecord(h)->kind == ObjKindText) textObject = h;
    ASSERT_NE(textObject, nullptr);
    TextAttributes a{};
    uint8_t first = 1;
    txtGetTextAttributes(textObject, &a, 0x010, &first);
    EXPECT_EQ(a.alignment, c.paragraph);
  }
}

// The plain text of the document's text objects, in file order.
std::vector<std::u16string> textsOf(HWND w) {
  std::vector<std::u16string> out;
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  for (Handle l = layers; l; l = objNext(l))
    for (Handle h = objRecord(l)->firstChild; h; h = objNext(h))
      if (objRecord(h)->kind == ObjKindText) {
        std::u16string text;
        int32_t count = 0;
        txtGetPlainText(txtObjectText(h), &text, &count, false);
        out.insert(out.begin(), text);
      }
  return out;
}

TEST_F(CgmRenderTest, TextPiecesBecomeOneTextInPathOrder) {
  const std::string text =
      "BEGMF 't'; MFVERSION 1; BEGPIC 'p'; VDCEXT (0,0) (100,100); BEGPICBODY; CHARHEIGHT 5;"
      "TEXT (10,80) NOTFINAL 'AB'; APNDTEXT FINAL 'CD';"
      "APNDTEXT FINAL 'lost';"  // no text is open
      "TEXTPATH LEFT; TEXT (10,60) NOTFINAL 'AB'; APNDTEXT FINAL 'CD';"
      "TEXTPATH DOWN; TEXT (10,40) FINAL 'AB';"
      "ENDPIC; ENDMF;";
  const HWND w = newDocument();
  ASSERT_EQ(importText(w, text), resOk);
  EXPECT_EQ(textsOf(w), (std::vector<std::u16string>{u"ABCD", u"DCBA", u"A\rB"}));
}

TEST_F(CgmRenderTest, TextRunsKeepTheirColours) {
  const std::string text =
      "BEGMF 't'; MFVERSION 1; BEGPIC 'p'; VDCEXT (0,0) (100,100); BEGPICBODY; CHARHEIGHT 10;"
      "TEXTCOLR 2; TEXT (10,10) NOTFINAL 'HH'; TEXTCOLR 4; APNDTEXT FINAL 'HH'; ENDPIC; ENDMF;";
  const HWND w = newDocument();
  ASSERT_EQ(importText(w, text), resOk);
  render(w, 2.0, "colours.png");
  int red = 0, blue = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) red += pixel(x, y) == 0xFF0000, blue += pixel(x, y) == 0x0000FF;
  EXPECT_GT(red, 100);
  EXPECT_GT(blue, 100);
}

// A restricted text is brought to its box by its type: the cap height (or
// the font's full height) to the box's height, then the basic and boxed
// types to its width while the isotropic ones only shrink. 2.1 mm a unit at
// 4 pixels a millimetre: 8.4 pixels a unit.
TEST_F(CgmRenderTest, RestrictedTextsFitTheirBoxes) {
  struct Case {
    const char* name;
    const char* elements;
    double inkHeight;  // pixels; 0 = below the box's height
    double inkWidth;   // pixels; 0 = that of the plain H as tall
  };
  const Case cases[] = {
      // Version 1 files read restricted text as boxed-cap by default.
      {"version 1 default", "MFVERSION 1; BEGPIC 'p'; VDCEXT (0,0) (100,100); BEGPICBODY; CHARHEIGHT 5;"
                            "RESTRTEXT 60 10 (10,10) FINAL 'H';", 84, 60 * 8.4},
      {"boxed-cap", "MFVERSION 3; BEGPIC 'p'; VDCEXT (0,0) (100,100); BEGPICBODY; CHARHEIGHT 5; RESTRTEXTTYPE 2;"
                    "RESTRTEXT 60 10 (10,10) FINAL 'H';", 84, 60 * 8.4},
      {"isotropic-cap, wide box", "MFVERSION 3; BEGPIC 'p'; VDCEXT (0,0) (100,100); BEGPICBODY; CHARHEIGHT 5;"
                                  "RESTRTEXTTYPE 4; RESTRTEXT 80 10 (10,10) FINAL 'H';", 84, 0},
      {"isotropic-cap, narrow box", "MFVERSION 3; BEGPIC 'p'; VDCEXT (0,0) (100,100); BEGPICBODY; CHARHEIGHT 5;"
                                    "RESTRTEXTTYPE 4; RESTRTEXT 2 10 (10,10) FINAL 'H';", 0, 2 * 8.4},
      // The basic type measures the font's full height, taller than its H.
      {"basic", "MFVERSION 3; BEGPIC 'p'; VDCEXT (0,0) (100,100); BEGPICBODY; CHARHEIGHT 5; RESTRTEXTTYPE 1;"
                "RESTRTEXT 60 10 (10,10) FINAL 'H';", 0, 60 * 8.4},
  };
  auto inkOf = [&](const std::string& elements, const char* file, int* width, int* height) {
    const HWND w = newDocument();
    ASSERT_EQ(importText(w, "BEGMF 'r'; " + elements + " ENDPIC; ENDMF;"), resOk);
    render(w, 4.0, file);
    int top = height_, bottom = -1, left = width_, right = -1;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (pixel(x, y) != kWhite) top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(bottom, top);
    *width = right - left + 1;
    *height = bottom - top + 1;
  };
  int plainWidth = 0, plainHeight = 0;
  inkOf("MFVERSION 3; BEGPIC 'p'; VDCEXT (0,0) (100,100); BEGPICBODY; CHARHEIGHT 10; TEXT (10,10) FINAL 'H';",
        "plain.png", &plainWidth, &plainHeight);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int width = 0, height = 0;
    inkOf(c.elements, "restricted.png", &width, &height);
    if (c.inkHeight > 0) EXPECT_NEAR(height, c.inkHeight, 2);
    else EXPECT_LT(height, 80);
    if (c.inkWidth > 0) {
      // The H's side bearings stay outside its ink.
      EXPECT_LE(width, c.inkWidth + 1);
      EXPECT_GE(width, 0.7 * c.inkWidth);
    } else {
      EXPECT_NEAR(width, plainWidth, 2);
    }
  }
}

TEST_F(CgmRenderTest, RestrictedTextWithoutHeightIsALineAlongItsUpVector) {
  const std::string text =
      "BEGMF 't'; MFVERSION 1; BEGPIC 'p'; VDCEXT (0,0) (100,100); BEGPICBODY;"
      "RESTRTEXT 0 5 (10,10) FINAL 'gone'; ENDPIC; ENDMF;";
  const HWND w = newDocument();
  ASSERT_EQ(importText(w, text), resOk);
  EXPECT_TRUE(textsOf(w).empty());
  EXPECT_NE(cgmDumpTree(w).find("kind 1 fill 0 cap 1 join 0 start (21.000,21.000) | (21.000,31.500) pen(0.020"),
            std::string::npos)
      << cgmDumpTree(w);
}

TEST_F(CgmRenderTest, ProtectionRegionsClipInsideOrOutside) {
  // 2.1 mm per unit: the region is the square up to 50 (105 mm); the lines
  // run at y 10 (21 mm) and y 30 (63 mm) from 10 to 90.
  for (int indicator : {2, 3}) {
    SCOPED_TRACE(indicator);
    const std::string text =
        "BEGMF 'p'; MFVERSION 3; BEGPIC 'p'; VDCEXT (0,0) (100,100); LINEWIDTHMODE MM; BEGPICBODY; LINEWIDTH 1;"
        "BEGPROTREGION 1; POLYGON (0,0) (50,0) (50,50) (0,50); ENDPROTREGION;"
        "PROTREGION 1 " + std::to_string(indicator) + "; LINE (10,10) (90,10);"
        "PROTREGION 1 7; LINE (10,30) (90,30); ENDPIC; ENDMF;";
    const HWND w = newDocument();
    ASSERT_EQ(importText(w, text), resOk);
    render(w, 2.0, "protection" + std::to_string(indicator) + ".png");
    EXPECT_EQ(inkNear(42, 21), indicator == 2);
    EXPECT_EQ(inkNear(168, 21), indicator == 3);
    // Switched off (7 counts as 1): the second line is whole.
    EXPECT_TRUE(inkNear(42, 63));
    EXPECT_TRUE(inkNear(168, 63));
    // The clip placed in the drawing no longer carries the region's name.
    Handle layers = nullptr;
    docGetLayerList(w, &layers);
    int clips = 0;
    for (Handle h = objRecord(layers)->firstChild; h; h = objNext(h))
      if (objRecord(h)->attachments) {
        ++clips;
        EXPECT_EQ(objRecord(h)->identity, nullptr);
      }
    EXPECT_EQ(clips, 1);
  }
}

}  // namespace
}  // namespace cgm_test
