// What the renderer puts into the pixels of a 32-bit off-screen port.

#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/user/user.h"

#include "viewer/base/geometry/mapping.h"
#include "viewer/base/globals.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/document.h"
#include "viewer/doc/pens.h"
#include "viewer/doc/line_tables.h"
#include "viewer/doc/patterns.h"
#include "viewer/model/bounds.h"
#include "viewer/appstate/viewer_state.h"
#include "viewer/base/strings16.h"
#include "viewer/model/arcs.h"
#include "viewer/model/constructors.h"
#include "viewer/model/layers.h"
#include "viewer/model/object.h"
#include "viewer/model/dispose.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/record.h"
#include "viewer/port/port.h"
#include "viewer/port/port_draw.h"
#include "viewer/port/port_pen.h"
#include "viewer/model/hittest.h"
#include "viewer/model/identity.h"
#include "viewer/render/hotspots.h"
#include "viewer/render/render.h"
#include "viewer/port/fontlist.h"
#include "viewer/text/text_objects.h"
#include "viewer/render/render_internal.h"
#include "viewer/raster/pixmap.h"

extern char** environ;

namespace {

std::vector<uint32_t> recordAndPlay(const DeviceRect& frame, int side, const char* name,
                                    const std::function<void()>& draw);

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF0000, kBlue = 0x0000FF;
constexpr int kSize = 120;
constexpr uint32_t kNoRecolour = ~0u;

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    appClearGlobals();
    appBuildSinCosTable();
    tblInitDefaultTables();
    docInstallModelNeighbours();
    rndInstallModelNeighbours();
    gpInitSharedFonts();
    gpCreatePatternBrushes();
  }
  void SetUp() override {
    ASSERT_EQ(gpNewOffscreenPort(&port_, &box_, 50), 0);
    gpSetPort(port_);
    gpSetBackColorRGB(255, 255, 255);
    gpEraseRect(&box_);
    document_ = docNew();
    ASSERT_NE(document_, nullptr);
    docAttachToWindow(window(), document_);
    ViewRecord view{};
    docGetViewRect(window(), &view);
    view.displayOptions = 1;  // line weights shown
    docSetViewRect(window(), &view);
    DocRenderFlags flags{kDisplayFills, 0, 0, 0};
    docSetRenderFlags(window(), &flags);
    const int32_t noClip[4] = {0, 0, 0, 0};
    appSetDrawClipRect(noClip);
    appSetFlags(0);
    setScale(2.0);
    black_ = addPen(0.5f, {0, 0, 0, 1});
    red_ = addPen(0.5f, {0, 1, 1, 0});
  }
  void TearDown() override {
    for (Handle h : objects_) memDisposeHandle(h);
    while (gpGetPort()) gpReleasePort(gpGetPort());
    gpDisposeOffscreenPort(port_);
    docAttachToWindow(window(), nullptr);
    docRelease(document_);
  }

  static HWND window() { return reinterpret_cast<HWND>(uintptr_t{0x5151}); }
  // World (0, 0) at the port's lower left corner.
  static void setScale(double scale) { geoSetMapping(0.0, kSize / scale, scale); }

  int32_t addPen(float width, std::initializer_list<float> cmyk, int32_t lineStyle = 1) {
    AttributeTableSet* t = docTablesOf(window());
    PenEntry pen{};
    pen.id = tblFreePenId(t);
    pen.width = width;
    pen.colour.model = kColourModelCmyk;
    std::copy(cmyk.begin(), cmyk.end(), pen.colour.components);
    pen.colour.tint = 1;
    pen.lineStyleId = lineStyle;
    pen.dashId = -256;
    EXPECT_TRUE(tblAppendPen(t, &pen));
    return pen.id;
  }
  int32_t addStyle(uint32_t kind, std::initializer_list<float> lengths, uint32_t start = 1, float factor = 0) {
    AttributeTableSet* t = docTablesOf(window());
    LineStyleEntry s{};
    s.id = tblFreeLineStyleId(t);
    s.startKind = start;
    s.endKind = 1;
    s.patternKind = kind;
    s.factor = factor;
    std::copy(lengths.begin(), lengths.end(), s.lengths);
    EXPECT_TRUE(tblAppendLineStyle(t, &s));
    return s.id;
  }

  Handle line(float x0, float y0, float x1, float y1, int32_t pen, int32_t style = 1) {
    const Point3 a{x0, y0, 0}, b{x1, y1, 0};
    const StrokeAttributes s{pen, style, -256};
    Handle h = objNewLine(&a, &b, &s);
    objUpdateBounds(h);
    objects_.push_back(h);
    return h;
  }
  // A filled rectangle without a stroke.
  Handle filledRect(float x0, float y0, float x1, float y1, std::initializer_list<float> cmyk) {
    const Point3 p[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    Handle h = objNewRectangle(&p[0], &p[1], &p[2], &p[3], 1, -256);
    for (int32_t i = 0; i < objRecord(h)->elementCount; ++i)
      static_cast<PointElement*>(objGetElement(h, i))->stroke.penId = -256;
    ColourDescriptor c{};
    c.model = kColourModelCmyk;
    std::copy(cmyk.begin(), cmyk.end(), c.components);
    c.tint = 1;
    objSetSolidFill(&objRecord(h)->fill, &c);
    objUpdateBounds(h);
    objects_.push_back(h);
    return h;
  }
  static void link(std::initializer_list<Handle> list) {
    Handle previous = nullptr;
    for (Handle h : list) {
      objRecord(h)->previous = previous;
      if (previous) objRecord(previous)->next = h;
      previous = h;
    }
  }

  uint32_t pixel(int x, int y) const {
    GdiFlush();
    return static_cast<const uint32_t*>(gpRecord(port_)->bits)[y * kSize + x] & 0xFFFFFF;
  }
  int inkInRow(int y) const {
    int n = 0;
    for (int x = 0; x < kSize; ++x) n += pixel(x, y) != kWhite;
    return n;
  }
  int inkInColumn(int x) const {
    int n = 0;
    for (int y = 0; y < kSize; ++y) n += pixel(x, y) != kWhite;
    return n;
  }
  int ink() const {
    int n = 0;
    for (int y = 0; y < kSize; ++y) n += inkInRow(y);
    return n;
  }
  // Compares the port with its scene's picture in the fixtures (checked by
  // eye when it was made): at most 1 pixel in 200 may differ by more than a
  // quarter of a channel. With QUORVEL_WRITE_PICTURES set a missing picture
  // is written instead.
  void expectPicture(const char* scene) const {
    GdiFlush();
    const char* source = std::getenv("QUORVEL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string golden = std::string(source) + "/tests/fixtures/viewer/render/" + scene + ".png";
    if (!std::filesystem::exists(golden) && std::getenv("QUORVEL_WRITE_PICTURES")) {
      gpSetPort(port_);
      EXPECT_TRUE(gdiWriteDCToPng(gpGetDC(), golden.c_str()));
      gpReleasePort(port_);
      return;
    }
    cairo_surface_t* picture = cairo_image_surface_create_from_png(golden.c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS) << golden;
    ASSERT_EQ(cairo_image_surface_get_width(picture), kSize);
    ASSERT_EQ(cairo_image_surface_get_height(picture), kSize);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    int differ = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const uint32_t want = reinterpret_cast<const uint32_t*>(data + y * stride)[x], got = pixel(x, y);
        for (int shift : {0, 8, 16})
          if (std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)) > 64) {
            ++differ;
            break;
          }
      }
    cairo_surface_destroy(picture);
    EXPECT_LE(differ, kSize * kSize / 200) << scene;
  }
  // A golden scene: the port matches its picture, and the same drawing
  // recorded into a metafile the way thumbnails and printing record it,
  // played by another process into a port of the same size, gives the
  // direct drawing's pixels. Tolerance: at most 1 in 50 of the scene's inked
  // pixels may differ by more than a quarter of a channel (edge pixels the
  // two rasterisations may round differently). A metafile is recorded
  // without layer colours: with `recoloured` set, the direct drawing's ink is
  // expected in that colour instead.
  void expectScene(const char* scene, const std::function<void()>& draw, uint32_t recoloured = kNoRecolour) const {
    expectPicture(scene);
    GdiFlush();
    const std::vector<uint32_t> direct(static_cast<const uint32_t*>(gpRecord(port_)->bits),
                                       static_cast<const uint32_t*>(gpRecord(port_)->bits) + kSize * kSize);
    const std::vector<uint32_t> played = recordAndPlay(box_, kSize, scene, draw);
    ASSERT_EQ(played.size(), direct.size()) << scene;
    int differ = 0, inked = 0;
    for (size_t i = 0; i < direct.size(); ++i) {
      const bool ink = (direct[i] & 0xFFFFFF) != kWhite;
      inked += ink;
      const uint32_t want = ink && recoloured != kNoRecolour ? recoloured : direct[i];
      for (int shift : {0, 8, 16})
        if (std::abs(int((want >> shift) & 0xFF) - int((played[i] >> shift) & 0xFF)) > 64) {
          ++differ;
          break;
        }
    }
    EXPECT_GT(inked, 0) << scene;
    EXPECT_LE(differ, inked / 50) << scene << ": " << differ << " of " << inked << " inked pixels differ";
  }

  DeviceRect box_{0, 0, kSize, kSize};
  GraphicsPort port_ = nullptr;
  Handle document_ = nullptr;
  int32_t black_ = 0, red_ = 0;
  std::vector<Handle> objects_;
};

TEST_F(RenderTest, PenWidthIsTheRoundedDeviceWidth) {
  const int32_t pen = addPen(0.35f, {0, 0, 0, 1});
  struct Case {
    double scale;
    int width;
  };
  Handle last = nullptr;
  for (Case c : {Case{2.83, 1}, {20.0, 7}}) {
    SCOPED_TRACE(c.scale);
    gpEraseRect(&box_);
    setScale(c.scale);
    const float x = static_cast<float>(60 / c.scale), top = static_cast<float>(110 / c.scale);
    last = line(x, 1, x, top, pen);
    rndDrawObject(window(), last, nullptr);
    EXPECT_EQ(inkInRow(60), c.width);
  }
  expectScene("pen-widths", [&] { rndDrawObject(window(), last, nullptr); });
}

TEST_F(RenderTest, OverridesChangeTheDeviceWidth) {
  DrawParams p;
  rndInitDrawParams(&p);
  p.widthB = 2.0f;  // doubles the 0.5 mm pen: 1 px at scale 2 becomes 2
  Handle h = line(30, 5, 30, 50, black_);
  rndDrawObject(window(), h, &p);
  EXPECT_EQ(inkInRow(60), 2);
  gpEraseRect(&box_);
  p.widthB = -1.0f;
  p.widthA = 3.0f;  // 3 mm at scale 2
  rndDrawObject(window(), h, &p);
  EXPECT_EQ(inkInRow(60), 6);
}

TEST_F(RenderTest, WithoutLineWeightsEveryLineIsOnePixel) {
  ViewRecord view{};
  docGetViewRect(window(), &view);
  view.displayOptions = 0;
  docSetViewRect(window(), &view);
  const int32_t wide = addPen(3.0f, {0, 0, 0, 1});
  rndDrawObject(window(), line(30, 5, 30, 50, wide), nullptr);
  EXPECT_EQ(inkInRow(60), 1);
}

TEST_F(RenderTest, HeadOfTheListLiesOnTop) {
  Handle head = filledRect(10, 10, 40, 40, {0, 1, 1, 0});
  Handle below = filledRect(20, 20, 50, 50, {1, 1, 0, 0});
  link({head, below});
  rndDrawObjectList(window(), head, nullptr);
  setScale(2.0);
  EXPECT_EQ(pixel(60, 60), kRed);    // world (30, 30): both
  EXPECT_EQ(pixel(90, 30), kBlue);   // world (45, 45): only the lower one
  EXPECT_EQ(pixel(30, 90), kRed);    // world (15, 15): only the head
  expectScene("list-order", [&] { rndDrawObjectList(window(), head, nullptr); });
}

TEST_F(RenderTest, ObjectsOutsideTheClipRectangleAreSkipped) {
  Handle a = filledRect(2, 2, 10, 10, {0, 1, 1, 0});    // device x 4..20
  Handle b = filledRect(40, 2, 50, 10, {0, 1, 1, 0});   // device x 80..100
  link({a, b});
  const int32_t clip[4] = {0, 0, kSize, 60};  // top, left, bottom, right
  appSetDrawClipRect(clip);
  rndDrawObjectList(window(), a, nullptr);
  EXPECT_EQ(pixel(10, 110), kRed);
  EXPECT_EQ(pixel(90, 110), kWhite);
  expectScene("clip-rectangle", [&] { rndDrawObjectList(window(), a, nullptr); });
}

TEST_F(RenderTest, FillsFollowTheDisplayBitAndTheFillTint) {
  Handle r = filledRect(10, 10, 40, 40, {0, 1, 1, 0});
  DocRenderFlags off{0, 0, 0, 0};
  docSetRenderFlags(window(), &off);
  rndDrawObject(window(), r, nullptr);
  EXPECT_EQ(ink(), 0);
  DocRenderFlags on{kDisplayFills, 0, 0, 0};
  docSetRenderFlags(window(), &on);
  DrawParams p;
  rndInitDrawParams(&p);
  p.fillTint = -1.0f;
  p.fillColour = {0, 0, 255};
  rndDrawObject(window(), r, &p);
  EXPECT_EQ(pixel(50, 50), kBlue);
}

TEST_F(RenderTest, AClipWordClipsTheChildrenEvenWithoutFills) {
  DocRenderFlags off{0, 0, 0, 0};
  docSetRenderFlags(window(), &off);
  Handle frame = filledRect(20, 20, 40, 40, {0, 1, 1, 0});  // device 40..80
  Handle child = line(5, 30, 55, 30, red_);                 // device y 60, x 10..110
  objRecord(frame)->firstChild = child;
  objRecord(child)->parent = frame;
  objRecord(frame)->attachments = 1;
  rndDrawObject(window(), frame, nullptr);
  objRecord(frame)->firstChild = nullptr;
  EXPECT_EQ(pixel(60, 60), kRed);
  EXPECT_EQ(pixel(20, 60), kWhite);
  EXPECT_EQ(pixel(100, 60), kWhite);
  expectScene("clip-word", [&] {
    objRecord(frame)->firstChild = child;
    rndDrawObject(window(), frame, nullptr);
    objRecord(frame)->firstChild = nullptr;
  });
}

TEST_F(RenderTest, CapsApplyOnlyAboveFourPixels) {
  // A square cap lengthens the line by half the pen; at 4 pixels it stays flat.
  struct Case {
    float width;  // at scale 2
    bool capped;
  };
  Handle last = nullptr;
  for (Case c : {Case{2.0f, false}, {2.5f, true}}) {
    SCOPED_TRACE(c.width);
    gpEraseRect(&box_);
    const int32_t pen = addPen(c.width, {0, 0, 0, 1});
    last = line(30, 20, 30, 40, pen);  // device y 40..80
    objRecord(last)->lineEnds[0] = 2;
    rndDrawObject(window(), last, nullptr);
    EXPECT_EQ(pixel(60, 82) == kBlack, c.capped);
    EXPECT_EQ(pixel(60, 60), kBlack);
  }
  expectScene("caps", [&] { rndDrawObject(window(), last, nullptr); });
}

TEST_F(RenderTest, DashesRepeatAlongTheRun) {
  const int32_t dashed = addStyle(kPatternDashed, {5, 5});
  Handle h = line(0, 30, 60, 30, black_, dashed);
  rndDrawObject(window(), h, nullptr);
  // 5 mm dash, 5 mm gap at 2 px/mm: ink at x 0..10, none at 10..20, ink at 20..30.
  EXPECT_EQ(pixel(5, 60), kBlack);
  EXPECT_EQ(pixel(15, 60), kWhite);
  EXPECT_EQ(pixel(25, 60), kBlack);
  EXPECT_EQ(pixel(35, 60), kWhite);
  EXPECT_NEAR(inkInRow(60), 60, 6);
  expectScene("dashes", [&] { rndDrawObject(window(), h, nullptr); });
}

// Unequal dashes and gaps, two pairs: each length is its own. At 2 px/mm the
// pattern 3 mm dash, 7 mm gap, 1 mm dash, 4 mm gap repeats every 30 px:
// ink at 0..6, 20..22, 30..36, 50..52.
TEST_F(RenderTest, DashesAndGapsEachKeepTheirOwnLength) {
  const int32_t dashed = addStyle(kPatternDashed, {3, 7, 1, 4});
  rndDrawObject(window(), line(0, 30, 60, 30, black_, dashed), nullptr);
  const struct {
    int32_t x;
    bool ink;
  } cases[] = {{1, true},  {4, true},   {8, false},  {12, false}, {17, false}, {21, true},
               {24, false}, {28, false}, {33, true}, {38, false}, {51, true},  {56, false}};
  for (const auto& c : cases) EXPECT_EQ(pixel(c.x, 60) == kBlack, c.ink) << "x " << c.x;
}

TEST_F(RenderTest, HostileDashAndDotLengthsEnd) {
  struct Case {
    uint32_t kind;
    std::initializer_list<float> lengths;
  };
  // A dash pattern that cannot advance draws the run whole; thin dots go
  // through the pen pattern whatever their spacing.
  const float nan = std::nanf("");
  for (Case c : {Case{kPatternDashed, {0, 0, 0, 0, 0, 0}}, {kPatternDashed, {1e-9f, 1e-9f}},
                 {kPatternDashed, {-5, -5}}, {kPatternDashed, {nan, nan}}, {kPatternDotted, {0}},
                 {kPatternDotted, {nan}}}) {
    gpEraseRect(&box_);
    const int32_t style = addStyle(c.kind, c.lengths);
    rndDrawObject(window(), line(0, 30, 60, 30, black_, style), nullptr);
    if (c.kind == kPatternDashed)
      EXPECT_EQ(inkInRow(60), kSize);
    else
      EXPECT_EQ(inkInRow(60), kSize / 2);
  }
}

TEST_F(RenderTest, ArrowHeadsPaintAndTrimTheLine) {
  // Code 8: a 45-degree head of 20 w, trimming 18 w; w = 0.5 mm gives 10 mm and 9 mm.
  const int32_t arrow = addStyle(kPatternHasEnds, {}, 8);
  const int32_t pen = addPen(0.5f, {0, 0, 0, 1}, arrow);
  Handle h = line(10, 30, 50, 30, pen, arrow);
  rndDrawObject(window(), h, nullptr);
  // The head spans world x 10..20 and reaches tan(22.5 deg) * 10 = 4.1 mm to each side at its base.
  EXPECT_EQ(pixel(38, 60 - 6), kBlack);
  EXPECT_EQ(pixel(38, 60 + 6), kBlack);
  EXPECT_EQ(pixel(60, 55), kWhite);
  EXPECT_EQ(pixel(60, 60), kBlack);
  expectScene("arrow-heads", [&] { rndDrawObject(window(), h, nullptr); });
}

// A slanted head (code 20) is not symmetric about its line: on a line
// running down the page it must be the head of a line running right, turned
// a quarter turn with it, not its mirror image.
TEST_F(RenderTest, SlantedArrowHeadsTurnWithTheirLine) {
  const int32_t arrow = addStyle(kPatternHasEnds, {}, 20);
  const int32_t pen = addPen(0.5f, {0, 0, 0, 1}, arrow);
  rndDrawObject(window(), line(5, 45, 30, 45, pen, arrow), nullptr);  // to the right, from device (10, 30)
  rndDrawObject(window(), line(45, 10, 45, 35, pen, arrow), nullptr);  // up the page, from device (90, 100)
  // The device offset (x, y) from the first start is (y, -x) from the second;
  // an inked pixel of either head has ink within a pixel of its place in the other.
  auto first = [&](int x, int y) { return pixel(10 + x, 30 + y) == kBlack; };
  auto second = [&](int x, int y) { return pixel(90 + y, 100 - x) == kBlack; };
  auto near = [](auto&& inked, int x, int y) {
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i)
        if (inked(x + i, y + j)) return true;
    return false;
  };
  int ink = 0, unmatched = 0;
  for (int y = -14; y <= 14; ++y)
    for (int x = -2; x <= 26; ++x) {
      ink += first(x, y);
      unmatched += (first(x, y) && !near(second, x, y)) + (second(x, y) && !near(first, x, y));
    }
  ASSERT_GT(ink, 60);
  EXPECT_EQ(unmatched, 0) << ink << " inked";
}

TEST_F(RenderTest, ALayerColourDrawsEverythingInIt) {
  Handle layer = objAllocate(ObjKindLayer, 0);
  objects_.push_back(layer);
  auto* l = objAs<LayerObject>(layer);
  l->visible = 1;
  l->option = 1;
  ColourDescriptor red{{0, 1, 1, 0}, kColourModelCmyk, 1};
  objSetSolidFill(&l->base.fill, &red);
  Handle child = line(30, 5, 30, 50, black_);
  l->base.firstChild = child;
  const RGBColor16 blue{0, 0, 255};
  appSetHighlightColour(&blue);
  rndDrawLayerList(window(), layer, nullptr);
  l->base.firstChild = nullptr;
  EXPECT_EQ(pixel(60, 60), kRed);
  // The layer's colour stays with its drawing: the viewer's highlight colour is untouched.
  RGBColor16 highlight{};
  appGetHighlightColour(&highlight);
  EXPECT_EQ(highlight.blue, 255);
  EXPECT_EQ(highlight.red, 0);
  expectScene(
      "layer-colour",
      [&] {
        l->base.firstChild = child;
        rndDrawLayerList(window(), layer, nullptr);
        l->base.firstChild = nullptr;
      },
      kBlack);  // the pen's own colour
}

// A selected path on the markup layer is stroked in the markup colour at half
// strength; unselected, or on another layer, in its pen's colour.
TEST_F(RenderTest, ASelectedMarkupStrokeShowsInTheHalvedMarkupColour) {
  const Point3 a{10, 30, 0}, c1{20, 30, 0}, c2{40, 30, 0}, b{50, 30, 0};
  const StrokeAttributes stroke{black_, 1, -256};
  Handle path = objNewBezierPath(&a, &c1, &c2, &b, &stroke, 0, 0);
  ASSERT_NE(path, nullptr);
  uint16_t* markupColour = appGetViewerState()->redliningLineColour;
  markupColour[0] = 200, markupColour[1] = 100, markupColour[2] = 51;
  objUpdateBounds(path);
  for (const char16_t* name : {u"__Redlining__", u"Notes"}) {
    Handle layer = objAllocate(ObjKindLayer, 0);
    objects_.push_back(layer);
    wstrCopyMax(name, objAs<LayerObject>(layer)->name, kLayerNameLength - 1);
    objAs<LayerObject>(layer)->visible = 1;
    objRecord(layer)->firstChild = path;
    objRecord(path)->parent = layer;
    for (const uint32_t selected : {1u, 0u}) {
      SCOPED_TRACE(std::to_string(selected) + (name[0] == u'_' ? " on the markup layer" : " elsewhere"));
      objRecord(path)->selection = selected;
      gpEraseRect(&box_);
      rndDrawObject(window(), path, nullptr);
      const bool markup = selected && name[0] == u'_';
      EXPECT_EQ(pixel(60, 60), markup ? 0x643219u : kBlack);
    }
    objRecord(layer)->firstChild = nullptr;
  }
  objRecord(path)->parent = nullptr;
  objects_.push_back(path);
}

TEST_F(RenderTest, EllipsesFlattenByDeviceRadius) {
  struct Case {
    double radius;
    bool metafile;
    int32_t degrees;
  };
  for (Case c : {Case{10, false, 45}, {10, true, 30}, {300, false, 5}, {300, true, 5}, {10.001, false, 30},
                 {250, false, 10}, {250.001, false, 5}}) {
    SCOPED_TRACE(c.radius);
    // Steps of 5 degrees in table entries.
    EXPECT_EQ(5 * rndArcStep(c.radius, c.metafile), c.degrees);
  }
}

TEST_F(RenderTest, HostileAnglesAndCurvesReturn) {
  const Point3 centre{30, 30, 0};
  Handle e = objNewEllipse(nullptr, &centre, 20, 90, 0, 0, 360, 1, -256);
  ASSERT_NE(e, nullptr);
  objects_.push_back(e);
  for (int32_t i = 0; i < objRecord(e)->elementCount; ++i) {
    auto* piece = static_cast<ArcElement*>(objGetElement(e, i));
    piece->stroke.penId = black_;
    piece->startAngle += 1080;  // three turns on: the same circle
    piece->endAngle += 1080;
  }
  auto* arc = static_cast<ArcElement*>(objGetElement(e, 0));
  objUpdateBounds(e);
  rndDrawObject(window(), e, nullptr);
  // Angles beyond 1000 degrees still draw the circle: ink at its top and bottom.
  EXPECT_GT(inkInColumn(60), 1);
  EXPECT_EQ(pixel(60, 20), kBlack);
  arc->startAngle = std::nanf("");
  rndDrawObject(window(), e, nullptr);  // returns, drawing nothing more
  // Any finite angles buffer at most one turn of table entries and the two ends.
  struct Span {
    double start, end;
    size_t points;
  };
  for (Span a : {Span{1e30, 1e30, 2}, {-1e30, 1e30, 2 + 72}, {1e30, -1e30, 2}, {-1000, -640, 2 + 72},
                 {355, 365, 4}, {-5, 0, 2}, {359.9, 360, 2}}) {
    SCOPED_TRACE(a.start);
    ASSERT_TRUE(rndBufferArc(a.start, a.end, StrokeAttributes{black_, 1, -256}, 1, 0, 1));
    EXPECT_LE(rndPointBuffer().points.size(), a.points);
  }
  CurveCoefficients c{0, {std::nan(""), 0}, {0, 0}, {1, 0}};
  EXPECT_EQ(rndCurveLength(&c, 0, 1), 0.0);
}

// A hatch of one diagonal over a 2 x 2 mm tile, filled over 0..10 mm.
class HatchTest : public RenderTest {
 protected:
  int32_t addHatch() {
    AttributeTableSet* t = docTablesOf(window());
    HatchEntry h{};
    h.id = tblFreeHatchId(t);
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
  FillDescriptor hatchFill(int32_t id, float ox, float oy) {
    FillDescriptor f;
    objInitFill(&f);
    FillPattern p{id, nullptr, {}};
    objSetFillKind(&f, kFillHatch, &p);
    const Point3 origin{ox, oy, 0};
    EXPECT_TRUE(objFillSetPoints(&f, &origin, &origin));
    return f;
  }
  // Ink within one pixel of the device point of a world point.
  bool inkNear(double x, double y) const {
    const int dx = geoWorldToDeviceX(x), dy = geoWorldToDeviceY(y);
    for (int j = dy - 1; j <= dy + 1; ++j)
      for (int i = dx - 1; i <= dx + 1; ++i)
        if (i >= 0 && j >= 0 && i < kSize && j < kSize && pixel(i, j) != kWhite) return true;
    return false;
  }
};

TEST_F(HatchTest, TilesCoverTheBoundsFromTheOrigin) {
  const int32_t id = addHatch();
  struct Case {
    float origin;
    double first;  // lower left corner of the first tile
  };
  for (Case c : {Case{0, 0}, {1, -1}}) {
    SCOPED_TRACE(c.origin);
    gpEraseRect(&box_);
    geoSetMapping(-3.5, 12.5, 7.5);  // world -3.5 .. 12.5 across the port
    FillDescriptor f = hatchFill(id, c.origin, c.origin);
    const WorldRect bounds{0, 0, 10, 10};
    rndFillPattern(window(), &f, &bounds);
    objClearFill(&f);
    // Six columns and six rows; the tile centres lie on the diagonals.
    for (int j = -1; j <= 6; ++j)
      for (int i = -1; i <= 6; ++i) {
        const bool inside = i >= 0 && i < 6 && j >= 0 && j < 6;
        const double x = c.first + 2 * i + 1, y = c.first + 2 * j + 1;
        if (x < -3 || x > 12 || y < -3 || y > 12) continue;
        EXPECT_EQ(inkNear(x, y), inside) << i << "," << j;
      }
    EXPECT_EQ(appGetFlags(), 0u);
  }
  expectScene("hatch", [&] {
    FillDescriptor f = hatchFill(id, 1, 1);
    const WorldRect bounds{0, 0, 10, 10};
    rndFillPattern(window(), &f, &bounds);
    objClearFill(&f);
  });
}

TEST_F(HatchTest, TinyTilesAndMissingHatchesDrawNothingAndKeepTheTables) {
  const int32_t id = addHatch();
  AttributeTableSet* t = docTablesOf(window());
  const Handle pens = t->pens;
  HatchEntry tiny{};
  tblCopyHatch(t, &tiny, id);
  const Point3 a{0, 0, 0}, b{0.0009f, 0.0009f, 0};
  objSetStartPoint(tiny.tileObjects, &a, 0);
  static_cast<PointElement*>(objGetElement(tiny.tileObjects, 0))->point = b;
  objUpdateBounds(tiny.tileObjects);
  for (int32_t which : {id, id + 1}) {
    FillDescriptor f = hatchFill(which, 0, 0);
    const WorldRect bounds{0, 0, 10, 10};
    rndFillPattern(window(), &f, &bounds);
    objClearFill(&f);
  }
  EXPECT_EQ(ink(), 0);
  EXPECT_EQ(t->pens, pens);
  EXPECT_NE(t->hatches, nullptr);
}

TEST_F(HatchTest, ATileThatCannotBeCopiedLeavesTheDocumentItsOwnTables) {
  const int32_t id = addHatch();
  AttributeTableSet* t = docTablesOf(window());
  const AttributeTableSet before = *t;
  HatchEntry h{};
  tblCopyHatch(t, &h, id);
  objRecord(h.tileObjects)->state = kObjStateDeleted;  // duplicates to nothing
  FillDescriptor f = hatchFill(id, 0, 0);
  const WorldRect bounds{0, 0, 10, 10};
  rndFillPattern(window(), &f, &bounds);
  objClearFill(&f);
  objRecord(h.tileObjects)->state = 0;
  EXPECT_EQ(ink(), 0);
  EXPECT_EQ(t->pens, before.pens);
  EXPECT_EQ(t->lineStyles, before.lineStyles);
  EXPECT_EQ(t->dashes, before.dashes);
  EXPECT_EQ(t->colours, before.colours);
  EXPECT_EQ(t->hatches, before.hatches);
  EXPECT_EQ(t->patterns, before.patterns);
}

// Raster objects and pattern fills on a 96 dpi device at 2 pixels per
// millimetre.
class RasterTest : public RenderTest {
 protected:
  void SetUp() override {
    geoSetResolution(96);
    RenderTest::SetUp();
  }
  void TearDown() override {
    for (Handle& h : rasters_) objDelete(&h, false, false, false);
    RenderTest::TearDown();
  }
  static uint8_t* row(PixMap pm, int32_t y) {
    return imgGetPixMapBuffer(pm) + static_cast<size_t>(y) * imgGetPixMapRowBytes(pm);
  }
  // A 32-bit map of 0xRRGGBB pixels given row by row.
  static PixMap direct(int32_t h, int32_t w, std::initializer_list<uint32_t> pixels) {
    PixMap pm = nullptr;
    const DeviceRect b{0, 0, h, w};
    EXPECT_EQ(imgNewPixMap(&pm, PixDirect32, &b, nullptr), 0);
    int32_t i = 0;
    for (uint32_t c : pixels) {
      uint8_t* p = row(pm, i / w) + 4 * (i % w);
      p[0] = 0, p[1] = uint8_t(c >> 16), p[2] = uint8_t(c >> 8), p[3] = uint8_t(c);
      ++i;
    }
    return pm;
  }
  // A one-bit map with the pixels for which `set` holds.
  template <class Set>
  static PixMap mono(int32_t h, int32_t w, Set&& set) {
    PixMap pm = nullptr;
    const DeviceRect b{0, 0, h, w};
    EXPECT_EQ(imgNewPixMap(&pm, PixMono1, &b, nullptr), 0);
    for (int32_t y = 0; y < h; ++y) {
      std::memset(row(pm, y), 0, static_cast<size_t>(imgGetPixMapRowBytes(pm)));
      for (int32_t x = 0; x < w; ++x)
        if (set(x, y)) row(pm, y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return pm;
  }
  // A raster object whose frame lies elsewhere: it is drawn at its position.
  Handle raster(PixMap main, PixMap second, Point3 position, float width, float height, double dpi = 72) {
    const WorldRect frame{100, 200, 100 + height, 200 + width};
    Handle h = objNewRaster(&position, &frame, dpi, dpi, 0, 0, 0);
    objAs<RasterObject>(h)->pixMap = main;
    objAs<RasterObject>(h)->secondPixMap = second;
    objUpdateBounds(h);
    rasters_.push_back(h);
    return h;
  }
  void showFills(bool shown) {
    DocRenderFlags flags{static_cast<uint8_t>(shown ? kDisplayFills : 0), 0, 0, 0};
    docSetRenderFlags(window(), &flags);
  }
  // A pattern whose tile is a raster object with the map at `dpi`.
  int32_t addPattern(PixMap tile, double dpi) {
    AttributeTableSet* t = docTablesOf(window());
    PatternEntry e{};
    e.id = tblFreePatternId(t);
    const Point3 origin{0, 0, 0};
    e.tile = {0, 0, 10, 10};
    e.tileObjects = objNewRaster(&origin, &e.tile, dpi, dpi, 0, 0, 0);
    objAs<RasterObject>(e.tileObjects)->pixMap = tile;
    objUpdateBounds(e.tileObjects);
    EXPECT_TRUE(tblAppendPattern(t, &e));
    return e.id;
  }
  static ColourDescriptor cmyk(std::initializer_list<float> c) {
    ColourDescriptor d{};
    d.model = kColourModelCmyk;
    std::copy(c.begin(), c.end(), d.components);
    d.tint = 1;
    return d;
  }
  static ColourDescriptor model(int32_t m) {
    ColourDescriptor d{};
    d.model = m;
    return d;
  }
  static FillDescriptor patternFill(int32_t id, float ox, float oy, const ColourDescriptor& a,
                                    const ColourDescriptor& b) {
    FillDescriptor f;
    objInitFill(&f);
    FillPattern p{id, nullptr, {}};
    objSetFillKind(&f, kFillPattern, &p);
    const Point3 origin{ox, oy, 0};
    EXPECT_TRUE(objFillSetPoints(&f, &origin, &origin));
    EXPECT_TRUE(objFillSetColourA(&f, &a));
    EXPECT_TRUE(objFillSetColourB(&f, &b));
    return f;
  }
  // The device pixels where consecutive runs of `colour` start along a row.
  std::vector<int> runStarts(int y, uint32_t colour) const {
    std::vector<int> starts;
    for (int x = 0; x < kSize; ++x)
      if (pixel(x, y) == colour && (x == 0 || pixel(x - 1, y) != colour)) starts.push_back(x);
    return starts;
  }

  std::vector<Handle> rasters_;
};

constexpr uint32_t kGreen = 0x00FF00, kYellow = 0xFFFF00;

// A 3 x 2 image, each corner its own colour, on a 15 x 10 mm frame: every
// image pixel is 10 x 10 device pixels, upright on the screen and through the
// printer's road.
TEST_F(RasterTest, ARasterLandsUprightOnItsPosition) {
  for (uint32_t flags : {0u, kAppFlagPrinting}) {
    SCOPED_TRACE(flags);
    gpEraseRect(&box_);
    appSetFlags(flags);
    Handle h = raster(direct(2, 3, {kRed, kGreen, kGreen, kBlue, kBlue, kBlack}), nullptr, {10, 20, 0}, 15, 10);
    rndDrawObject(window(), h, nullptr);
    appSetFlags(0);
    // World x 10..25 and y 20..30: device x 20..50, y 60..80.
    EXPECT_EQ(pixel(25, 65), kRed);
    EXPECT_EQ(pixel(45, 65), kGreen);
    EXPECT_EQ(pixel(25, 75), kBlue);
    EXPECT_EQ(pixel(45, 75), kBlack);
    EXPECT_EQ(pixel(20, 60), kRed);
    EXPECT_EQ(pixel(49, 79), kBlack);
    EXPECT_EQ(pixel(19, 65), kWhite);
    EXPECT_EQ(pixel(50, 65), kWhite);
    EXPECT_EQ(pixel(25, 59), kWhite);
    EXPECT_EQ(pixel(25, 80), kWhite);
  }
  // A position between pixels: the rectangle grows outwards to whole pixels.
  gpEraseRect(&box_);
  Handle h = raster(direct(2, 3, {kRed, kGreen, kGreen, kBlue, kBlue, kBlack}), nullptr, {10.2f, 20.2f, 0}, 15, 10);
  rndDrawObject(window(), h, nullptr);
  // Device x 20.4..50.4 and y 59.6..79.6.
  EXPECT_EQ(pixel(20, 59), kRed);
  EXPECT_EQ(pixel(50, 59), kGreen);
  EXPECT_EQ(pixel(20, 79), kBlue);
  EXPECT_EQ(pixel(51, 59), kWhite);
  EXPECT_EQ(pixel(20, 58), kWhite);
  EXPECT_EQ(pixel(19, 79), kWhite);
  EXPECT_EQ(pixel(20, 80), kWhite);
}

TEST_F(RasterTest, OneBitImagesAreBlackWhateverTheForeground) {
  gpSetForeColorRGB(255, 0, 0);
  Handle h = raster(mono(2, 2, [](int x, int y) { return x == y; }), nullptr, {0, 0, 0}, 10, 10);
  rndDrawObject(window(), h, nullptr);
  // Each image pixel is 10 x 10 device pixels from (0, 100) to (20, 120).
  EXPECT_EQ(pixel(5, 105), kBlack);
  EXPECT_EQ(pixel(15, 115), kBlack);
  EXPECT_EQ(pixel(15, 105), kWhite);
  EXPECT_EQ(pixel(5, 115), kWhite);
  RGBColor16 fore;
  gpGetForeColor(&fore);
  EXPECT_EQ(fore.red, 255);
}

// The reduced map stands in while fills are hidden, on the screen only.
TEST_F(RasterTest, WithFillsHiddenTheReducedMapIsDrawn) {
  struct Case {
    bool fills, reduced;
    uint32_t flags, expected;
  };
  for (const Case c : {Case{true, true, 0, kRed}, {false, true, 0, kBlue}, {false, false, 0, kRed},
                       {false, true, kAppFlagPrinting, kRed}}) {
    SCOPED_TRACE(testing::Message() << c.fills << c.reduced << c.flags);
    gpEraseRect(&box_);
    showFills(c.fills);
    appSetFlags(c.flags);
    Handle h = raster(direct(2, 2, {kRed, kRed, kRed, kRed}), c.reduced ? direct(1, 1, {kBlue}) : nullptr,
                      {10, 10, 0}, 10, 10);
    rndDrawObject(window(), h, nullptr);
    appSetFlags(0);
    EXPECT_EQ(pixel(30, 90), c.expected);
    EXPECT_EQ(pixel(39, 81), c.expected);
    EXPECT_EQ(pixel(41, 90), kWhite);
  }
}

TEST_F(RasterTest, TheBackgroundLayersRastersAreLeftToTheView) {
  ASSERT_TRUE(layCreateDefaultLayers(window()));
  Handle background = layFindBackgroundLayer(window());
  ASSERT_NE(background, nullptr);
  Handle h = raster(direct(1, 1, {kRed}), nullptr, {10, 10, 0}, 10, 10);
  rndDrawObject(window(), h, nullptr);
  EXPECT_EQ(pixel(30, 90), kRed);  // a raster in no layer is in the current one
  gpEraseRect(&box_);
  rasters_.pop_back();  // the layer takes it over
  layAddObject(window(), h, background);
  rndDrawObject(window(), h, nullptr);
  rndDrawDocument(window());
  EXPECT_EQ(ink(), 0);
  layAddObject(window(), raster(direct(1, 1, {kBlue}), nullptr, {40, 10, 0}, 10, 10), layGetCurrent(window()));
  rasters_.pop_back();
  rndDrawDocument(window());
  EXPECT_EQ(pixel(90, 90), kBlue);
  EXPECT_EQ(pixel(30, 90), kWhite);
  // The view's background pass draws the background layer's rasters alone,
  // those inside its groups too, and nothing of a hidden background layer.
  gpEraseRect(&box_);
  Handle inGroup = raster(direct(1, 1, {kGreen}), nullptr, {10, 30, 0}, 5, 5);
  rasters_.pop_back();
  Handle group = objNewGroup();
  ASSERT_NE(group, nullptr);
  objRecord(group)->firstChild = inGroup;
  objRecord(inGroup)->parent = group;
  objUpdateBounds(group);
  layAddObject(window(), group, background);
  rndDrawBackgroundRasters(window());
  EXPECT_EQ(pixel(30, 90), kRed);
  EXPECT_EQ(pixel(25, 55), kGreen);  // world (12.5, 32.5)
  EXPECT_EQ(pixel(90, 90), kWhite);
  gpEraseRect(&box_);
  objAs<LayerObject>(background)->visible = 0;
  rndDrawBackgroundRasters(window());
  EXPECT_EQ(ink(), 0);
}

// An L-shaped 4 x 4 tile (no two rows or columns alike) in red on blue,
// filled into a rectangle: inside, every device pixel is the tile's pixel
// counted from the origin's device point; the outline cuts the tiles.
TEST_F(RasterTest, PatternTilesRunFromTheOriginCutByTheOutline) {
  auto L = [](int x, int y) { return (y == 0 && x < 3) || (x == 0 && y < 2); };
  const int32_t id = addPattern(mono(4, 4, L), 72);
  Handle rect = filledRect(5.25f, 5.25f, 50.25f, 50.25f, {0, 0, 0, 1});
  FillDescriptor f = patternFill(id, 10.5f, 30.5f, cmyk({0, 1, 1, 0}), cmyk({1, 1, 0, 0}));
  objSetFill(rect, &f);
  objUpdateBounds(rect);
  rndDrawObject(window(), rect, nullptr);
  const int ox = geoWorldToDeviceX(10.5), oy = geoWorldToDeviceY(30.5);  // (21, 59)
  int checked = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const bool inside = x > 11 && x < 100 && y > 20 && y < 109, outside = x < 9 || x > 102 || y < 18 || y > 111;
      if (!inside && !outside) continue;
      const int tx = ((x - ox) % 4 + 4) % 4, ty = ((y - oy) % 4 + 4) % 4;
      const uint32_t want = outside ? kWhite : L(tx, ty) ? kRed : kBlue;
      if (pixel(x, y) != want) ADD_FAILURE() << x << "," << y << ": " << std::hex << pixel(x, y);
      if (pixel(x, y) != want && ++checked > 5) return;
    }
  EXPECT_EQ(appGetFlags(), 0u);
}

// Without colour A the tile's own entry 1 (or black) paints; colour B -3
// leaves what was there between the set pixels, -2 the port's background.
TEST_F(RasterTest, PatternColoursComeFromTheFillTheTileOrThePort) {
  struct Case {
    const char* name;
    bool ownTable;
    ColourDescriptor a, b;
    uint32_t set, clear;
  };
  const ColourDescriptor red = cmyk({0, 1, 1, 0}), blue = cmyk({1, 1, 0, 0});
  for (const Case& c : {Case{"given", false, red, blue, kRed, kBlue},
                        {"transparent", false, red, model(-3), kRed, kGreen},
                        {"port background", false, red, model(kColourModelFillColour), kRed, kYellow},
                        {"black tile", false, model(kColourModelFillColour), blue, kBlack, kBlue},
                        {"tile's own colour", true, model(kColourModelFillColour), model(-3), kBlue, kGreen}}) {
    SCOPED_TRACE(c.name);
    PixMap tile = mono(2, 2, [](int x, int y) { return x == 0 && y == 0; });
    if (c.ownTable) {
      ColorTable t = nullptr;
      ASSERT_EQ(imgNewColorTable(&t, kEntryBgrx, 2), 0);
      imgSetColorTableEntry(t, 0, ColorQuad{255, 255, 255, 0});
      imgSetColorTableEntry(t, 1, ColorQuad{255, 0, 0, 0});  // blue
      imgSetPixMapColorTable(tile, t);
    }
    const int32_t id = addPattern(tile, 72);
    gpSetForeColorRGB(0, 255, 0);
    gpPaintRect(&box_);
    gpSetBackColorRGB(255, 255, 0);
    FillDescriptor f = patternFill(id, 0, 0, c.a, c.b);
    const WorldRect bounds{10, 10, 30, 30};
    rndFillPattern(window(), &f, &bounds);
    objClearFill(&f);
    gpSetBackColorRGB(255, 255, 255);
    // The origin is device (0, 120): tiles start on even pixels.
    EXPECT_EQ(pixel(30, 70), c.set);
    EXPECT_EQ(pixel(31, 70), c.clear);
    EXPECT_EQ(pixel(30, 71), c.clear);
    EXPECT_EQ(pixel(31, 71), c.clear);
    EXPECT_EQ(pixel(5, 5), kGreen);  // beyond the bounds' tiles
    RGBColor16 fore;
    gpGetForeColor(&fore);
    EXPECT_EQ(fore.green, 255);
  }
}

// A tile finer than the device shrinks to the device's resolution; a coarser
// one keeps a device pixel per tile pixel.
TEST_F(RasterTest, PatternTilesShrinkToTheDeviceButNeverGrow) {
  const int32_t id = addPattern(mono(30, 30, [](int x, int) { return x < 15; }), 300);
  struct Case {
    int16_t dpi;
    int period;
  };
  for (const Case c : {Case{96, 9}, {299, 29}, {300, 30}, {600, 30}}) {
    SCOPED_TRACE(c.dpi);
    geoSetResolution(c.dpi);
    setScale(2.0);
    gpEraseRect(&box_);
    FillDescriptor f = patternFill(id, 0, 0, cmyk({0, 1, 1, 0}), cmyk({1, 1, 0, 0}));
    const WorldRect bounds{0, 0, 60, 60};
    rndFillPattern(window(), &f, &bounds);
    objClearFill(&f);
    const std::vector<int> starts = runStarts(60, kRed);
    ASSERT_GE(starts.size(), 3u);
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], c.period) << i;
    EXPECT_EQ(starts[0], 0);
  }
  geoSetResolution(96);
}

TEST_F(RasterTest, MissingPatternsAndEmptyTilesPaintNothing) {
  const WorldRect bounds{0, 0, 60, 60};
  const ColourDescriptor red = cmyk({0, 1, 1, 0});
  // An id that is not in the table, and a tile without pixels.
  const int32_t empty = addPattern(nullptr, 72);
  for (int32_t id : {empty + 1, empty}) {
    FillDescriptor f = patternFill(id, 0, 0, red, red);
    rndFillPattern(window(), &f, &bounds);
    objClearFill(&f);
  }
  // A tile of 300 dpi and 3 pixels is less than one pixel at 96 dpi.
  const int32_t tiny = addPattern(mono(3, 3, [](int, int) { return true; }), 300);
  FillDescriptor f = patternFill(tiny, 0, 0, red, red);
  rndFillPattern(window(), &f, &bounds);
  objClearFill(&f);
  EXPECT_EQ(ink(), 0);
  EXPECT_EQ(appGetFlags(), 0u);
  // Without a pattern table nothing is looked up.
  AttributeTableSet* t = docTablesOf(window());
  const Handle patterns = t->patterns;
  t->patterns = nullptr;
  FillDescriptor g = patternFill(empty, 0, 0, red, red);
  rndFillPattern(window(), &g, &bounds);
  objClearFill(&g);
  t->patterns = patterns;
  EXPECT_EQ(ink(), 0);
}

TEST(Zoom, StepsAndCommandsStayWithinTheLimits) {
  const double base = 2.83;
  rndSetZoomLimits(0, 64 * base);
  struct Case {
    double scale;
    int16_t mode;
    uint32_t command;
    double expected;  // times base
  };
  for (Case c : {Case{40, kZoomStep, 0, 64}, {32, kZoomStep, 0, 64}, {31, kZoomStep, 0, 62}, {64, kZoomStep, 0, 64},
                 {1, kZoomStep, 0x200, 0.5}, {1.0 / 64, kZoomStep, 0x200, 1.0 / 64}, {7, kZoomCommand, 581, 1},
                 {7, kZoomCommand, 577, 0.0625}, {7, kZoomCommand, 587, 64}, {7, kZoomCommand, 588, 1},
                 {7, kZoomCommand, 576 - 2, 1}}) {
    SCOPED_TRACE(c.scale);
    EXPECT_NEAR(rndZoomScale(c.scale * base, base, c.mode, c.command, 0), c.expected * base, 1e-9);
  }
  // From 40 x base a step gives 80 x base before the viewer's maximum applies.
  rndSetZoomLimits(base / 64, 100 * base);
  EXPECT_NEAR(rndZoomScale(40 * base, base, kZoomStep, 0, 0), 80 * base, 1e-9);
  EXPECT_NEAR(rndZoomScale(64 * base, base, kZoomStep, 0, 0), 64 * base, 1e-9);
  EXPECT_NEAR(rndZoomScale(base, base, kZoomGiven, 0, 1000 * base), 64 * base, 1e-9);
  rndSetZoomLimits(base, 2 * base);
  EXPECT_NEAR(rndZoomScale(base, base, kZoomStep, 0x200, 0), base, 1e-9);
  rndSetZoomLimits(0, 0);
  // Below the smallest step (a view fitted to a huge drawing) a step out
  // stays, a step in doubles until the limit is reached.
  const double fitted = base / 1000;
  EXPECT_NEAR(rndZoomScale(fitted, base, kZoomStep, 0x200, 0), fitted, 1e-12);
  EXPECT_NEAR(rndZoomScale(fitted, base, kZoomStep, 0, 0), 2 * fitted, 1e-12);
  EXPECT_NEAR(rndZoomScale(base / 200, base, kZoomStep, 0, 0), base / 100, 1e-12);  // still below 1 / 64
  EXPECT_NEAR(rndZoomScale(base / 100, base, kZoomStep, 0, 0), base / 50, 1e-12);   // above it
}

// Fitting the contents shows the whole drawing, also one of millions of
// millimetres, whose scale lies far below the smallest zoom step.
TEST_F(RenderTest, FittingTheContentsShowsEvenAHugeDrawingWhole) {
  const double dpi = geoGetResolution();
  geoSetResolution(96);
  for (const float half : {2.7e6f, 50.0f}) {
    SCOPED_TRACE(half);
    Handle a = line(-half, -half / 2, half, half / 2, black_);
    objUpdateBounds(a);
    Handle layer = objAllocate(ObjKindLayer, 0);
    objects_.push_back(layer);
    objAs<LayerObject>(layer)->visible = 1;
    objRecord(layer)->firstChild = a;
    objRecord(a)->parent = layer;
    objUpdateBounds(layer);
    Handle old = nullptr;
    docGetLayerList(window(), &old);
    docSetLayerList(window(), layer);
    const DeviceRect client{0, 0, 600, 800};
    rndZoomToRect(window(), kZoomCommand, 575, nullptr, 0, &client);
    ViewRecord v{};
    ASSERT_TRUE(docGetViewRect(window(), &v));
    // Both ends on columns of the client rectangle (0 .. 799) inside the
    // margin, the drawing filling its width up to the margin at each side.
    for (const float x : {-half, half}) {
      const double px = (x - v.originX) * v.scale;
      EXPECT_GE(px, kFitMargin - 0.5);
      EXPECT_LE(px, 800 - kFitMargin + 0.5);
    }
    EXPECT_GT(2.0 * half * v.scale, 800.0 - 2 * kFitMargin - 3);
    objRecord(layer)->firstChild = nullptr;
    docSetLayerList(window(), old);
  }
  geoSetResolution(static_cast<int16_t>(dpi));
}

TEST_F(RenderTest, SelectionMarksAreSquaresAtThePoints) {
  Handle a = line(10, 10, 40, 10, black_);  // device (20, 100) .. (80, 100)
  rndSelectObject(window(), a, 1, true);
  EXPECT_EQ(docGetSelectedCount(window()), 1);
  // The mark of (x, y) covers x - 2 .. x + 2 and y - 2 .. y + 2, filled.
  for (int x : {18, 20, 22}) EXPECT_EQ(pixel(x, 100), kBlack);
  EXPECT_EQ(pixel(17, 100), kWhite);
  EXPECT_EQ(pixel(23, 100), kWhite);
  EXPECT_EQ(pixel(80, 98), kBlack);
  EXPECT_EQ(pixel(80, 103), kWhite);
  EXPECT_EQ(ink(), 50);
  rndSelectObject(window(), a, -1, false);  // toggles off without drawing
  EXPECT_EQ(docGetSelectedCount(window()), 0);
  EXPECT_EQ(objRecord(a)->selection, 0u);
}

TEST_F(RenderTest, GroupMembersShowHollowMarksAndEnterTheirGroup) {
  Handle group = objNewGroup();
  objects_.push_back(group);
  Handle a = line(10, 10, 40, 10, black_);
  Handle b = line(10, 30, 40, 30, black_);
  link({a, b});
  objRecord(group)->firstChild = a;
  objRecord(a)->parent = objRecord(b)->parent = group;
  rndSelectObject(window(), a, 1, true);
  rndSelectObject(window(), b, 1, false);
  EXPECT_EQ(pixel(20, 100), kWhite);  // the centre of a hollow mark
  EXPECT_EQ(pixel(18, 100), kBlack);
  EXPECT_TRUE(objRecord(group)->selection & kSelDescendant);
  rndSelectObject(window(), a, -1, false);
  EXPECT_TRUE(objRecord(group)->selection & kSelDescendant);  // b is still selected
  rndSelectObject(window(), b, 0, false);
  EXPECT_FALSE(objRecord(group)->selection & kSelDescendant);
  objRecord(group)->firstChild = nullptr;
}

// Hotspots with regions: one identity per object, flags and region records.
class HotspotTest : public RenderTest {
 protected:
  void TearDown() override {
    docSetLayerList(window(), nullptr);
    for (Handle h : objects_) {
      objFreeIdentity(objRecord(h)->identity);
      objRecord(h)->identity = nullptr;
      objRecord(h)->firstChild = nullptr;
    }
    RenderTest::TearDown();
  }
  static void makeHotspot(Handle h, uint32_t flags, uint32_t kind, std::vector<WorldPoint> points) {
    Handle id = nullptr;
    ASSERT_EQ(objNewIdentityBlock(&id), 0);
    objIdentityRecord(id)->flags = flags;
    if (kind) {
      Handle regions = nullptr;
      ASSERT_EQ(objNewDataRecord(&regions, kind, static_cast<uint32_t>(points.size()), points.data()), 0);
      objIdentityRecord(id)->region = regions;
    }
    objRecord(h)->identity = id;
  }
  Handle layerOf(std::initializer_list<Handle> children) {
    Handle layer = objAllocate(ObjKindLayer, 0);
    objects_.push_back(layer);
    objAs<LayerObject>(layer)->visible = 1;
    link(children);
    for (Handle c : children) objRecord(c)->parent = layer;
    objRecord(layer)->firstChild = *children.begin();
    docSetLayerList(window(), layer);
    return layer;
  }
};

TEST_F(HotspotTest, AFilledGroupRegionKeepsTheMembersFillsButNotTheirStrokes) {
  Handle group = objNewGroup();
  objects_.push_back(group);
  Handle filled = filledRect(10, 10, 40, 40, {0, 1, 1, 0});
  Handle stroke = line(5, 45, 55, 45, black_);
  link({filled, stroke});
  objRecord(group)->firstChild = filled;
  objRecord(filled)->parent = objRecord(stroke)->parent = group;
  const RGBColor16 hot{0, 0, 255};
  rndSetHotspotStyle(&hot, nullptr, 0.35);
  makeHotspot(group, kHotspot | kHotspotFilled, kRegionBox, {{50, 5}, {58, 12}});
  rndDrawObject(window(), group, nullptr);
  EXPECT_EQ(pixel(50, 50), kWhite);   // the member's fill is suppressed
  EXPECT_EQ(pixel(50, 30), kBlack);   // its stroke is not
  EXPECT_EQ(pixel(108, 104), kBlue);  // the region, world (54, 8)
  gpEraseRect(&box_);
  objIdentityRecord(objRecord(group)->identity)->flags = kHotspot | kHotspotOutline;
  rndDrawObject(window(), group, nullptr);
  EXPECT_EQ(pixel(50, 50), kRed);  // an outlined region leaves the fills alone
  expectScene("group-hotspot", [&] { rndDrawObject(window(), group, nullptr); });
}

TEST_F(HotspotTest, OverlappingHotspotsCycleAndEnd) {
  Handle a = filledRect(10, 10, 30, 30, {0, 1, 1, 0});
  Handle b = filledRect(20, 20, 40, 40, {0, 1, 1, 0});
  makeHotspot(a, kHotspot, kRegionBox, {{10, 10}, {30, 30}});
  makeHotspot(b, kHotspot, kRegionPolygon, {{20, 20}, {40, 20}, {40, 40}, {20, 40}});
  layerOf({a, b});
  const WorldPoint both{25, 25};
  HRGN region = nullptr;
  Handle first = rndHitTestHotspots(window(), &both, nullptr, &region, true);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(region, nullptr);
  DeleteObject(region);
  Handle second = rndHitTestHotspots(window(), &both, first, nullptr, true);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(rndHitTestHotspots(window(), &both, second, nullptr, true), nullptr);
  const WorldPoint outside{45, 45};
  EXPECT_EQ(rndHitTestHotspots(window(), &outside, nullptr, nullptr, true), nullptr);
}

TEST_F(HotspotTest, RegionKindsOneThreeAndFourHitAndTwoNever) {
  struct Case {
    uint32_t kind;
    std::vector<WorldPoint> points;
    bool hits;
  };
  const std::vector<Case> cases = {
      {kRegionBox, {{10, 10}, {30, 30}}, true},
      {2, {{20, 20}, {10, 10}}, false},
      {kRegionPolygon, {{10, 10}, {30, 10}, {20, 30}}, true},
      {kRegionBezierChain, {{10, 10}, {10, 10}, {30, 10}, {30, 10}, {30, 30}, {30, 30}, {30, 30}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Handle h = filledRect(10, 10, 30, 30, {0, 1, 1, 0});
    makeHotspot(h, kHotspot, c.kind, c.points);
    layerOf({h});
    const WorldPoint at{20, 15};
    EXPECT_EQ(rndHitTestHotspots(window(), &at, nullptr, nullptr, true) == h, c.hits);
    EXPECT_EQ(rndHotspotRegionsToRgn(objIdentityRecord(objRecord(h)->identity)->region) != nullptr, c.hits);
  }
}

TEST_F(HotspotTest, TheXorHighlightDrawnTwiceRestoresEveryPixel) {
  Handle a = filledRect(10, 10, 40, 40, {0, 1, 1, 0});
  rndDrawObject(window(), a, nullptr);
  std::vector<uint32_t> before;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) before.push_back(pixel(x, y));
  makeHotspot(a, kHotspot | kHotspotFilled | kHotspotHighlighted, kRegionBox, {{20, 20}, {50, 50}});
  layerOf({a});
  rndDrawHotspots(window());
  int changed = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) changed += pixel(x, y) != before[y * kSize + x];
  EXPECT_GT(changed, 0);
  rndDrawHotspots(window());
  int differ = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) differ += pixel(x, y) != before[y * kSize + x];
  EXPECT_EQ(differ, 0);
}

// Presses on hotspots through injected input, read in a requester window
// that is never shown (so injection reaches no window procedure).
HWND gRequester = nullptr;
std::vector<Handle> gReported;

class PressTest : public HotspotTest {
 protected:
  void SetUp() override {
    HotspotTest::SetUp();
    static const bool registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = DefWindowProcA;
      wc.lpszClassName = "HotspotRequester";
      return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    gRequester = CreateWindowExA(0, "HotspotRequester", "requester", WS_POPUP, 30, 40, kSize, kSize, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(gRequester, nullptr);
    gReported.clear();
    rndSetHotspotPressHooks({[] { return gRequester; }, [](Handle h) { gReported.push_back(h); }});
    rndSetHotspotTracking(true, 1);
  }
  void TearDown() override {
    usrInjectMouseButton(UsrMouseButton::Left, false, 0, 0);
    if (gRequester && IsWindow(gRequester)) DestroyWindow(gRequester);
    gRequester = nullptr;
    rndSetHotspotPressHooks({});
    rndSetHotspotTracking(false, 1);
    HotspotTest::TearDown();
  }
  // The screen point of a world point as the requester's window shows it.
  static POINT screen(const WorldPoint& w) {
    DevicePoint d;
    geoWorldToDevicePoint(&w, &d);
    POINT p{d.x, d.y};
    ClientToScreen(gRequester, &p);
    return p;
  }
  // Presses the left button at the first point and, while the press is
  // tracked, moves through the rest and releases at the last.
  bool press(const std::vector<WorldPoint>& path) {
    const POINT start = screen(path.front());
    usrInjectMouseMove(start.x, start.y);
    usrInjectMouseButton(UsrMouseButton::Left, true, start.x, start.y);
    std::vector<POINT> moves;
    for (const WorldPoint& w : path) moves.push_back(screen(w));
    std::thread hand([&] {
      for (const POINT& p : moves) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        usrInjectMouseMove(p.x, p.y);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      usrInjectMouseButton(UsrMouseButton::Left, false, moves.back().x, moves.back().y);
    });
    const WorldPoint at = path.front();
    const bool reported = rndTrackHotspot(window(), &at);
    hand.join();
    return reported;
  }
  std::vector<uint32_t> pixels() const {
    std::vector<uint32_t> all;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) all.push_back(pixel(x, y));
    return all;
  }
};

TEST_F(PressTest, APressReleasedInsideReportsTheHotspotAndOneReleasedOutsideNothing) {
  Handle a = filledRect(10, 10, 30, 30, {0, 1, 1, 0});
  makeHotspot(a, kHotspot, kRegionBox, {{10, 10}, {30, 30}});
  layerOf({a});
  rndDrawObject(window(), a, nullptr);
  const std::vector<uint32_t> before = pixels();
  EXPECT_TRUE(press({{20, 20}, {25, 25}}));
  ASSERT_EQ(gReported.size(), 1u);
  EXPECT_EQ(gReported[0], a);
  EXPECT_EQ(pixels(), before);  // the XOR feedback and the flash are undone
  gReported.clear();
  // Out of the region, back in and out again: released outside.
  EXPECT_FALSE(press({{20, 20}, {45, 45}, {20, 20}, {50, 50}}));
  EXPECT_TRUE(gReported.empty());
  EXPECT_EQ(pixels(), before);
}

TEST_F(PressTest, NoPressWithoutTrackingAButtonOrAHit) {
  Handle a = filledRect(10, 10, 30, 30, {0, 1, 1, 0});
  makeHotspot(a, kHotspot, kRegionBox, {{10, 10}, {30, 30}});
  layerOf({a});
  const WorldPoint inside{20, 20}, outside{45, 45};
  EXPECT_FALSE(rndTrackHotspot(window(), &inside));  // no button down
  EXPECT_FALSE(press({outside, outside}));
  rndSetHotspotTracking(false, 1);
  EXPECT_FALSE(press({inside, inside}));
  EXPECT_TRUE(gReported.empty());
}

TEST_F(PressTest, TrackingEndsWhenTheRequestersWindowGoes) {
  Handle a = filledRect(10, 10, 30, 30, {0, 1, 1, 0});
  makeHotspot(a, kHotspot, kRegionBox, {{10, 10}, {30, 30}});
  layerOf({a});
  rndDrawObject(window(), a, nullptr);
  const std::vector<uint32_t> before = pixels();
  // The requester's window belongs to another thread, which ends it mid-press.
  DestroyWindow(gRequester);
  std::atomic<HWND> made{nullptr};
  std::atomic<bool> pressed{false};
  std::thread requester([&] {
    HWND w = CreateWindowExA(0, "HotspotRequester", "requester", WS_POPUP, 30, 40, kSize, kSize, nullptr, nullptr,
                             nullptr, nullptr);
    made = w;
    while (!pressed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    DestroyWindow(w);
  });
  while (!made) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  gRequester = made;
  const POINT p = screen({20, 20});
  usrInjectMouseMove(p.x, p.y);
  usrInjectMouseButton(UsrMouseButton::Left, true, p.x, p.y);
  pressed = true;
  const WorldPoint at{20, 20};
  EXPECT_FALSE(rndTrackHotspot(window(), &at));  // returns with the button still down
  requester.join();
  EXPECT_FALSE(IsWindow(gRequester));
  EXPECT_TRUE(gReported.empty());
  EXPECT_EQ(pixels(), before);
}

TEST_F(PressTest, AtLevelTwoAnIdentifiedObjectIsFlashedAndReported) {
  Handle a = filledRect(10, 10, 30, 30, {0, 1, 1, 0});
  makeHotspot(a, 0, 0, {});  // identified, not marked as a hotspot
  layerOf({a});
  rndDrawObject(window(), a, nullptr);
  const std::vector<uint32_t> before = pixels();
  EXPECT_FALSE(press({{20, 20}, {20, 20}}));
  rndSetHotspotTracking(true, 2);
  EXPECT_TRUE(press({{20, 20}, {20, 20}}));
  ASSERT_EQ(gReported.size(), 1u);
  EXPECT_EQ(gReported[0], a);
  EXPECT_EQ(pixels(), before);
  EXPECT_EQ(objIdentityRecord(objRecord(a)->identity)->flags, 0u);  // the flash put the flags back
}

int32_t gBandPen = 0;

TEST_F(RenderTest, ThreadLinesEndOnHostileSpacings) {
  gBandPen = black_;
  mdlNeighbours().txtSelectBandPens = [](double, int32_t* a, int32_t* b) { *a = *b = gBandPen; };
  mdlNeighbours().redPickGradedValue = [](HWND, double, int16_t, double v) { return v; };
  const Point3 centre{30, 30, 0};
  Handle h = objNewInternalThread(nullptr, &centre, 20, 30, 0, 0, 360, 1, -256);
  ASSERT_NE(h, nullptr);
  objects_.push_back(h);
  for (int32_t i = 0; i < objRecord(h)->elementCount; ++i)
    static_cast<ArcElement*>(objGetElement(h, i))->stroke.penId = black_;
  auto* trailer = static_cast<ThreadTrailer*>(objGetTrailer(h));
  auto inkWith = [&](float spacing) {
    gpEraseRect(&box_);
    trailer->second = spacing;
    rndDrawObject(window(), h, nullptr);
    return ink();
  };
  const int ellipseOnly = inkWith(0);
  EXPECT_GT(ellipseOnly, 0);
  EXPECT_GT(inkWith(2), ellipseOnly);  // the stacked arcs
  for (float hostile : {-1.0f, std::nanf(""), 1e-9f}) EXPECT_EQ(inkWith(hostile), ellipseOnly) << hostile;
  mdlResetNeighbours();
  docInstallModelNeighbours();
  rndInstallModelNeighbours();
}

// Played by another process: what `draw` draws at the port's scale,
// recorded into a metafile of the port's frame, drawn into a square of
// `side` pixels.
std::vector<uint32_t> recordAndPlay(const DeviceRect& frame, int side, const char* name,
                                    const std::function<void()>& draw) {
  GraphicsPort recorder = nullptr;
  EXPECT_EQ(gpNewMetafilePort(&recorder, &frame), 0);
  if (!recorder) return {};
  GraphicsPort previous = gpGetPort();
  gpSetPort(recorder);
  appSetFlags(kAppFlagPrinting | kAppFlagMetafile);
  draw();
  appSetFlags(0);
  gpReleasePort(recorder);
  if (previous) gpSetPort(previous);
  HENHMETAFILE recorded = gpCloseMetafilePort(recorder);
  EXPECT_NE(recorded, nullptr);
  const std::string file = ::testing::TempDir() + name + ".emf", out = ::testing::TempDir() + name + ".px";
  HENHMETAFILE saved = CopyEnhMetaFileA(recorded, file.c_str());
  EXPECT_NE(saved, nullptr);
  DeleteEnhMetaFile(saved);
  DeleteEnhMetaFile(recorded);
  const std::string edge = std::to_string(side);
  const char* argv[] = {PLAYER, file.c_str(), edge.c_str(), edge.c_str(), out.c_str(), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, PLAYER, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<uint32_t> played(size_t(side) * side);
  std::ifstream in(out, std::ios::binary);
  in.read(reinterpret_cast<char*>(played.data()), static_cast<std::streamsize>(played.size() * 4));
  EXPECT_TRUE(in.good());
  return played;
}

std::vector<uint32_t> recordAndPlay(HWND document, Handle first, const DeviceRect& frame, int side,
                                    const char* name) {
  return recordAndPlay(frame, side, name, [&] { rndDrawObjectList(document, first, nullptr); });
}

// A circle drawn half with a thin pen and half with a thick one: in a
// metafile the step at each width change gets a tapered band in the
// previous pen's colour, which a second process plays back; the screen and
// a document that turns the joins off keep the plain step.
TEST_F(RenderTest, WidthJoinsOfAnArcReachTheMetafileOnly) {
  const int32_t thick = addPen(6.0f, {0, 1, 1, 0});  // red, 12 px at 2 px/mm
  const Point3 centre{30, 30, 0};
  Handle circle = objNewEllipse(nullptr, &centre, 20, 90, 0, 0, 360, 1, -256);
  ASSERT_NE(circle, nullptr);
  objects_.push_back(circle);
  int changes = 0;
  for (int32_t i = 0; i < objRecord(circle)->elementCount; ++i) {
    auto* e = static_cast<ArcElement*>(objGetElement(circle, i));
    e->stroke.penId = e->startAngle < 180 ? black_ : thick;
    changes += i > 0 && e->startAngle == 180;
  }
  objUpdateBounds(circle);
  ASSERT_EQ(changes, 1);  // one change inside, one at the full turn

  const auto blackInk = [](const uint32_t* px, int n) {
    int k = 0;
    for (int i = 0; i < n; ++i) k += (px[i] & 0xFFFFFF) == 0;
    return k;
  };
  rndDrawObject(window(), circle, nullptr);
  GdiFlush();
  const int screen = blackInk(static_cast<const uint32_t*>(gpRecord(port_)->bits), kSize * kSize);
  EXPECT_GT(screen, 0);
  const std::vector<uint32_t> joined = recordAndPlay(window(), circle, box_, kSize, "width_joins");
  ASSERT_FALSE(joined.empty());
  // Two bands of up to 45 degrees each, up to 12 px wide, in the thin pen's black.
  const int withJoins = blackInk(joined.data(), kSize * kSize);
  EXPECT_GT(withJoins, screen + 100);

  DocRenderFlags off{kDisplayFills, 0, 1, 0};
  docSetRenderFlags(window(), &off);
  const std::vector<uint32_t> plain = recordAndPlay(window(), circle, box_, kSize, "no_width_joins");
  ASSERT_FALSE(plain.empty());
  EXPECT_LT(blackInk(plain.data(), kSize * kSize), screen + 20);
}

TEST_F(RenderTest, AMetafileRecordingPlaysBackLikeTheDirectDrawing) {
  Handle rect = filledRect(10, 10, 30, 25, {0, 1, 1, 0});
  Handle stroke = line(5, 50, 55, 40, black_);
  const Point3 centre{40, 25, 0};
  Handle ellipse = objNewEllipse(nullptr, &centre, 12, 90, 0, 0, 360, 1, -256);
  objects_.push_back(ellipse);
  for (int32_t i = 0; i < objRecord(ellipse)->elementCount; ++i)
    static_cast<ArcElement*>(objGetElement(ellipse, i))->stroke.penId = black_;
  objUpdateBounds(ellipse);
  link({rect, stroke, ellipse});

  // Recorded at 2 px/mm into a 120 x 120 frame with the metafile flags set,
  // saved to a file and played by another process into a port twice the size.
  const std::vector<uint32_t> played = recordAndPlay(window(), rect, box_, 2 * kSize, "render_scene");
  ASSERT_EQ(played.size(), size_t(4 * kSize * kSize));

  // Drawn directly at twice the scale.
  const DeviceRect big{0, 0, 2 * kSize, 2 * kSize};
  GraphicsPort b = nullptr;
  ASSERT_EQ(gpNewOffscreenPort(&b, &big, 50), 0);
  gpSetPort(b);
  gpSetBackColorRGB(255, 255, 255);
  gpEraseRect(&big);
  geoSetMapping(0.0, 2 * kSize / 4.0, 4.0);
  rndDrawObjectList(window(), rect, nullptr);
  gpReleasePort(b);
  GdiFlush();
  const uint32_t* pa = played.data();
  const auto* pb = static_cast<const uint32_t*>(gpRecord(b)->bits);
  int inkA = 0, differ = 0;
  for (int i = 0; i < 4 * kSize * kSize; ++i) {
    inkA += (pa[i] & 0xFFFFFF) != kWhite;
    differ += (pa[i] & 0xFFFFFF) != (pb[i] & 0xFFFFFF);
  }
  EXPECT_GT(inkA, 2000);
  // Strokes recorded one pixel wide grow to two; flattening and rounding move edges.
  EXPECT_LT(differ, inkA / 5);
  gpDisposeOffscreenPort(b);
}

TEST_F(RenderTest, TextObjectsDrawThroughTheTextEngine) {
  ASSERT_EQ(fntBuildFontList(), 0);
  Handle object = nullptr;
  memNewHandleClear(&object, sizeof(TextObject));
  objects_.push_back(object);
  auto* t = objAs<TextObject>(object);
  t->base.kind = ObjKindText;
  t->position = Point3{10, 40, 0};
  geoIdentityMatrix3(&t->transform.m3);
  TextAttributes a{};
  txtInitTextAttributes(&a);
  a.styleId = kUnsetId;
  a.format.fontId = fntGetFontId(u"Liberation Sans");
  a.format.size = 30;
  TextBox none{0, 0, 0, 0};
  TextRecord* text = nullptr;
  ASSERT_EQ(txtNewTextFromString(&text, &none, txtTextObjectHook, &a, nullptr), resOk);
  ASSERT_EQ(txtAppendCharacters(text, u"Hi", 2, &a), resOk);
  ASSERT_EQ(txtLayoutText(text), resOk);
  t->text = text->handle;
  TextObjectFields f{};
  f.vAnchor = 1;
  f.boxFitsText = 1;
  f.backgroundColour.model = kColourModelUnset;
  f.frameWidth = -256.0f;
  txtSetObjectFields(object, &f);
  txtStoreTextBox(text, object);
  objUpdateBounds(object);
  rndDrawObject(window(), object, nullptr);
  EXPECT_GT(ink(), 30);
  t->text = nullptr;
  txtDisposeTextNodes(&text);
  fntDisposeFontList();
}

TEST_F(HotspotTest, LinksAreFollowedOnlyThroughTheShellsFollower) {
  NamedAttribute link{};
  std::copy_n(u"linkuri", 8, link.name);
  link.type = kAttrLink;
  EXPECT_EQ(rndFollowHotspotLink(window(), &link), nullptr);  // no follower yet: not followed
  static const NamedAttribute* seen = nullptr;
  rndSetHotspotLinkFollower([](HWND w, const NamedAttribute* e) {
    seen = e;
    return w;
  });
  EXPECT_EQ(rndFollowHotspotLink(window(), &link), window());
  EXPECT_EQ(seen, &link);
  EXPECT_EQ(rndFollowHotspotLink(window(), nullptr), nullptr);
  rndSetHotspotLinkFollower(nullptr);
}

TEST_F(HotspotTest, EmphasisPaintsAHotspotInItsBaseColour) {
  Handle a = filledRect(10, 10, 40, 40, {0, 1, 1, 0});
  makeHotspot(a, kHotspot | kHotspotFilled, 0, {});  // a hotspot without regions
  DrawParams p;
  rndInitDrawParams(&p);
  p.baseColour = {0, 0, 255};
  rndDrawObject(window(), a, &p);
  EXPECT_EQ(pixel(50, 50), kBlue);
  gpEraseRect(&box_);
  objIdentityRecord(objRecord(a)->identity)->flags = kHotspot;
  rndDrawObject(window(), a, &p);
  EXPECT_EQ(pixel(50, 50), kRed);
}

TEST_F(RenderTest, FilledAreaHitsAndOutlineRegionsUseTheRenderersOutlines) {
  ColourDescriptor red{};
  red.model = kColourModelCmyk;
  red.components[1] = red.components[2] = 1;
  red.tint = 1;
  auto filled = [&](Handle h) {
    objects_.push_back(h);
    objSetSolidFill(&objRecord(h)->fill, &red);
    objUpdateBounds(h);
    return h;
  };
  const Point3 c{30, 30, 0};
  const Point3 p0{10, 10, 0}, p1{50, 10, 0}, p2{50, 50, 0}, p3{10, 50, 0};
  const StrokeAttributes s{black_, 1, -256};
  Handle path = objNewBezierPath(&p0, &p0, &p1, &p1, &s, 0, 0);
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(objAppendPathSegment(path, -1, &p1, &p2, &p2, &s, 0), 0);
  ASSERT_EQ(objAppendPathSegment(path, -1, &p2, &p3, &p3, &s, 0), 0);
  const Handle shapes[] = {filled(objNewRectangle(&p0, &p1, &p2, &p3, 1, -256)),
                           filled(objNewEllipse(nullptr, &c, 20, 90, 0, 0, 360, 1, -256)), filled(path)};
  appSetHitTestOption(1);
  for (Handle h : shapes) {
    SCOPED_TRACE(objKindOf(h));
    WorldPoint cursor{30, 28};
    int32_t index = 0;
    double position = 0;
    EXPECT_EQ(objHitTest(h, &cursor, &index, &position, 0, 0), 1);  // inside the fill, far from the stroke
    cursor = {56, 56};
    EXPECT_EQ(objHitTest(h, &cursor, &index, &position, 0, 0), 0);
    HRGN region = objOutlineRegion(h);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(PtInRegion(region, 60, 64));                          // world (30, 28)
    EXPECT_FALSE(PtInRegion(region, 112, 8));                         // world (56, 56)
    DeleteObject(region);
  }
  appSetHitTestOption(0);
}

TEST_F(RenderTest, ThreeDimensionalDocumentsAreDrawnToo) {
  Handle layer = objAllocate(ObjKindLayer, 0);
  objects_.push_back(layer);
  objAs<LayerObject>(layer)->visible = 1;
  Handle r = filledRect(10, 10, 40, 40, {0, 1, 1, 0});
  objRecord(layer)->firstChild = r;
  docSetLayerList(window(), layer);
  DocRenderFlags flags{kDisplayFills, 0, 0, 1};  // the 3-D flag
  docSetRenderFlags(window(), &flags);
  rndDrawDocument(window());
  EXPECT_EQ(pixel(50, 50), kRed);
  objRecord(layer)->firstChild = nullptr;
  docSetLayerList(window(), nullptr);
}

TEST(CurveLength, StraightCubicsMeasureTheirLength) {
  const CurveCoefficients line{0, {0, 0}, {0, 0}, {3, 4}};
  EXPECT_DOUBLE_EQ(rndCurveLength(&line, 0, 1), 5.0);
  EXPECT_DOUBLE_EQ(rndCurveLength(&line, 0.5, 1), 2.5);
  // x = 2t^3 - 3t^2 + t goes out to 0.0962, back to -0.0962 and home again.
  const CurveCoefficients back{0, {2, 0}, {-3, 0}, {1, 0}};
  EXPECT_NEAR(rndCurveLength(&back, 0, 1), 4 * 0.096225, 0.0001);
}

}  // namespace
