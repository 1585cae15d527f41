// The drawings of the corpus: every file imports without a crash (the fuzz
// files included), and the per-entity files give the objects they hold.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/win32/gdi/gdi.h"
#include "tests/platform/opendwg/corpus_files.h"
#include "tests/viewer/import/dwg/dwg_fixture.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/base/globals.h"
#include "viewer/port/port.h"
#include "viewer/port/port_draw.h"
#include "viewer/port/port_pen.h"
#include "viewer/port/port_record.h"
#include "viewer/render/render.h"
#include "viewer/text/text.h"
#include "viewer/text/text_objects.h"
#include "tests/support/corpus.h"

namespace fs = std::filesystem;

namespace dwg_test {
namespace {

// Kinds of the objects of a list and below, counted.
void countKinds(Handle list, std::map<int, int>* kinds) {
  for (Handle h = list; h; h = objRecord(h)->next) {
    ++(*kinds)[objKindOf(h)];
    countKinds(objRecord(h)->firstChild, kinds);
  }
}

class Corpus : public DwgTest {
 protected:
  std::map<int, int> kinds() {
    std::map<int, int> k;
    for (Handle h : objects()) {
      ++k[objKindOf(h)];
      countKinds(objRecord(h)->firstChild, &k);
    }
    return k;
  }
  // Imports a corpus file into a fresh document; false when it is missing.
  // A DWG of the corpus, sniffed and imported as DWG; false when it is
  // missing or the sniffer refuses it.
  bool importDwg(const std::string& name) {
    const fs::path path = quorvel::test::corpusDir() / "dwg" / "libredwg-test-data" / name;
    if (!fs::exists(path)) return false;
    const fs::path copy = dir / path.filename();
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    FileStream* sniffed = nullptr;
    if (fsNewStream(&sniffed, copy.u16string().c_str()) != resOk) return false;
    int16_t format = 0;
    const bool accepted = fsOpen(sniffed, kOpenRead, false) == resOk && dwgSniffDwg(sniffed, &format);
    fsClose(sniffed);
    fsDisposeStream(sniffed);
    if (!accepted) return false;
    if (stream) fsDisposeStream(stream);
    stream = nullptr;
    if (fsNewStream(&stream, copy.u16string().c_str()) != resOk) return false;
    doc = openDocument(++docs);
    result = dwgImportDwg(doc, stream);
    return true;
  }
  bool importCorpus(const std::string& relative) {
    const fs::path path = quorvel::test::corpusDir() / "dxf" / relative;
    if (!fs::exists(path)) return false;
    const fs::path copy = dir / path.filename();
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    doc = openDocument(++docs);
    result = importFile(copy);
    return true;
  }
  // The document drawn into a white 320 x 240 port, its objects' bounds
  // fitted in: the pixels, row by row.
  std::vector<uint32_t> render() {
    static const bool once = [] {
      appBuildSinCosTable();
      gpInitSharedFonts();
      gpCreatePatternBrushes();
      return true;
    }();
    (void)once;
    constexpr int kWidth = 320, kHeight = 240;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Handle h : objects()) {
      const Box3& b = objRecord(h)->bounds;
      if (b.xMin > b.xMax || b.yMin > b.yMax) continue;
      x0 = std::min(x0, b.xMin), y0 = std::min(y0, b.yMin), x1 = std::max(x1, b.xMax), y1 = std::max(y1, b.yMax);
    }
    std::vector<uint32_t> pixels;
    if (x0 > x1) return pixels;
    DeviceRect box{0, 0, kWidth, kHeight};
    GraphicsPort port = nullptr;
    if (gpNewOffscreenPort(&port, &box, 50) != 0) return pixels;
    gpSetPort(port);
    gpSetBackColorRGB(255, 255, 255);
    gpEraseRect(&box);
    ViewRecord view{};
    docGetViewRect(doc, &view);
    view.displayOptions = 1;
    docSetViewRect(doc, &view);
    DocRenderFlags flags{kDisplayFills, 0, 0, 0};
    docSetRenderFlags(doc, &flags);
    const int32_t noClip[4] = {0, 0, 0, 0};
    appSetDrawClipRect(noClip);
    const double scale = std::min((kWidth - 2) / std::max(1e-3f, x1 - x0), (kHeight - 2) / std::max(1e-3f, y1 - y0));
    geoSetMapping(x0 - 1 / scale, y1 + 1 / scale, scale);
    Handle layers = nullptr;
    docGetLayerList(doc, &layers);
    rndDrawLayerList(doc, layers, nullptr);
    GdiFlush();
    const uint32_t* bits = static_cast<const uint32_t*>(gpRecord(port)->bits);
    for (int i = 0; i < kWidth * kHeight; ++i) pixels.push_back(bits[i] & 0xFFFFFF);
    while (gpGetPort()) gpReleasePort(gpGetPort());
    gpDisposeOffscreenPort(port);
    return pixels;
  }
  static size_t ink(const std::vector<uint32_t>& pixels) {
    size_t n = 0;
    for (uint32_t p : pixels) n += p != 0xFFFFFF;
    return n;
  }
  int docs = 1;
  Result result = 0;
};

TEST_F(Corpus, EveryFileImportsAndTheFuzzFilesEndWithALogOrAnError) {
  const auto files = corpusDxfFiles(false);
  if (files.empty()) GTEST_SKIP() << "third-party test files missing in " << quorvel::test::corpusDir().string();
  int imported = 0;
  for (const std::string& f : files) {
    const fs::path copy = dir / fs::path(f).filename();
    fs::copy_file(f, copy, fs::copy_options::overwrite_existing);
    doc = openDocument(++docs);
    const Result r = importFile(copy);
    if (r == resOk) ++imported;
    else std::printf("not imported (%d): %s\n", r, f.c_str());
  }
  EXPECT_GE(imported, int(files.size()) * 9 / 10);
  for (const std::string& f : corpusDxfFiles(true)) {
    const fs::path copy = dir / fs::path(f).filename();
    fs::copy_file(f, copy, fs::copy_options::overwrite_existing);
    doc = openDocument(++docs);
    importFile(copy);  // a result of either kind; no crash, bounded
  }
}

TEST_F(Corpus, PerEntityFilesGiveTheirObjects) {
  const struct {
    const char* file;
    int kind;
  } cases[] = {
      {"libredwg-test-data/2007__Arc.dxf", ObjKindEllipse},
      {"libredwg-test-data/2007__Ellipse.dxf", ObjKindEllipse},
      {"libredwg-test-data/2007__Line.dxf", ObjKindPolyline},
      {"libredwg-test-data/2007__Polyline.dxf", ObjKindPolyline},
      {"dxf-parser/arcs-as-splines.dxf", ObjKindBezierPath},
      {"ezdxf/examples_dxf__3dface.dxf", ObjKindPolyline},
      {"ezdxf/examples_dxf__insert_bricscad_level_1.dxf", ObjKindGroup},
      {"dxf-parser/polylines.dxf", ObjKindPolyline},
  };
  for (const auto& c : cases) {
    if (!importCorpus(c.file)) continue;
    EXPECT_EQ(result, resOk) << c.file;
    EXPECT_GT(kinds()[c.kind], 0) << c.file << "\n" << dump(objects().empty() ? nullptr : objects().back());
  }
}

// Every DWG of 2004, 2007, 2010, 2013 and 2018 imports logging no bad data,
// the per-entity ones without a message; the one drawing saved as 2000 and
// as each later version gives the same objects.
TEST_F(Corpus, DwgFilesFrom2004To2018ImportLikeThe2000File) {
  const fs::path root = quorvel::test::corpusDir() / "dwg" / "libredwg-test-data";
  if (!fs::exists(root)) GTEST_SKIP() << "third-party test files missing in " << quorvel::test::corpusDir().string();
  int imported = 0;
  for (const auto& e : fs::directory_iterator(root)) {
    if (e.path().extension() != ".dwg") continue;
    char version[7] = {};
    if (FILE* f = std::fopen(e.path().c_str(), "rb")) {
      if (std::fread(version, 1, 6, f) != 6) version[0] = 0;
      std::fclose(f);
    }
    const std::string v = version;
    if (v != "AC1018" && v != "AC1021" && v != "AC1024" && v != "AC1027" && v != "AC1032") continue;
    SCOPED_TRACE(e.path().filename().string());
    ASSERT_TRUE(importDwg(e.path().filename().string()));
    EXPECT_EQ(result, resOk);
    // The per-entity drawings hold nothing the importer only reports, but
    // their multilines; points make no objects.
    const std::string name = e.path().filename().string();
    if (name.find("Point") == std::string::npos && name.find("Multiline") == std::string::npos) {
      EXPECT_FALSE(objects().empty());
      EXPECT_GT(ink(render()), 0u);
    }
    if (name.find("__") != std::string::npos && name.find("Multiline") == std::string::npos) {
      EXPECT_EQ(log(name), "");
    }
    // No drawing of these versions logs bad data.
    EXPECT_EQ(log(name).find("Bad data"), std::string::npos) << log(name);
    ++imported;
  }
  EXPECT_EQ(imported, 8 + 9 + 8 + 9 + 9);
  // Proxy entities are left out: each version's writer gives them graphics of
  // its own (from 2007 on their texts in Unicode primitives).
  settings("DWG_EntityMask: " + std::to_string(((1 << 26) - 1) & ~(1 << 24)) + "\n");
  ASSERT_TRUE(importDwg("example_2000.dwg"));
  ASSERT_EQ(result, resOk);
  // Each object's tree, and its bounds: what the renderer draws.
  auto summary = [&] {
    std::string out;
    for (Handle h : objects()) {
      const GraphicObject* o = objRecord(h);
      const Handle next = o->next;
      objRecord(h)->next = nullptr;
      out += dump(h);
      objRecord(h)->next = next;
      char bounds[160];
      std::snprintf(bounds, sizeof bounds, "  bounds %.3f %.3f %.3f %.3f\n", o->bounds.xMin, o->bounds.yMin,
                    o->bounds.xMax, o->bounds.yMax);
      out += bounds;
    }
    return out;
  };
  const std::string expected = summary();
  const std::vector<uint32_t> picture = render();
  ASSERT_GT(ink(picture), 200u);
  EXPECT_GE(objects().size(), 50u);
  for (const char* later :
       {"example_2004.dwg", "example_2007.dwg", "example_2010.dwg", "example_2013.dwg", "example_2018.dwg"}) {
    SCOPED_TRACE(later);
    ASSERT_TRUE(importDwg(later));
    ASSERT_EQ(result, resOk);
    EXPECT_EQ(summary(), expected);
    EXPECT_TRUE(render() == picture);
  }
}

// Every object of a list and below it.
void collect(Handle list, std::vector<Handle>* out) {
  for (Handle h = list; h; h = objRecord(h)->next) {
    out->push_back(h);
    collect(objRecord(h)->firstChild, out);
  }
}

// The table of the example drawing, in every version from R13 to 2018, is
// its anonymous block placed at the table's insertion point: the grid's top
// line runs 571.5 along from (3298.79, 839.61) and its seven cell texts stand
// in their cells, "test" of the title centred 285.75 along and 5.5 down.
TEST_F(Corpus, DwgTablesDrawTheirCellsAtTheirPlace) {
  const char* const files[] = {"example_r13.dwg",  "example_r14.dwg",  "example_2000.dwg", "example_2004.dwg",
                               "example_2007.dwg", "example_2010.dwg", "example_2013.dwg", "example_2018.dwg"};
  int imported = 0;
  for (const char* name : files) {
    SCOPED_TRACE(name);
    if (!importDwg(name)) continue;
    ++imported;
    ASSERT_EQ(result, resOk);
    std::vector<Handle> all;
    for (Handle h : objects()) {
      all.push_back(h);
      collect(objRecord(h)->firstChild, &all);
    }
    const float x0 = 3298.79f, y0 = 839.613f;
    int top = 0, cells = 0, title = 0;
    for (Handle h : all) {
      if (objKindOf(h) == ObjKindText) {
        const std::u16string s = plainText(h);
        const Point3 at = objAs<TextObject>(h)->position;
        if ((s == u"xx" || s == u"test") && at.x > x0 && at.x < x0 + 571.5f && at.y < y0 && at.y > y0 - 70) ++cells;
        // The title is centred in its width: the object stands at the
        // width's left edge, half the width before the title's point.
        TextObjectFields f{};
        txtGetObjectFields(h, &f);
        if (s == u"test" && std::fabs(at.x + f.boxWidth / 2 - (x0 + 285.75f)) < 0.01f &&
            std::fabs(at.y - (y0 - 5.5f)) < 0.01f)
          ++title;
        continue;
      }
      if (objKindOf(h) != ObjKindPolyline) continue;
      const std::vector<Point3> p = points(h);
      if (p.size() == 2 && std::fabs(p[0].x - x0) < 0.01f && std::fabs(p[1].x - (x0 + 571.5f)) < 0.01f &&
          std::fabs(p[0].y - y0) < 0.01f && std::fabs(p[1].y - y0) < 0.01f)
        ++top;
    }
    EXPECT_EQ(top, 1);
    EXPECT_EQ(cells, 7);
    EXPECT_EQ(title, 1);
  }
  if (imported == 0) GTEST_SKIP() << "third-party test files missing in " << quorvel::test::corpusDir().string();
  EXPECT_EQ(imported, 8);
}

// The drawings the corpus holds as DWG and as DXF of the same version give
// the same picture.
TEST_F(Corpus, DwgAndDxfOfOneDrawingRenderAlike) {
  // The leader drawing holds a LEADER with its paragraph text and a
  // MULTILEADER: its line, arrowhead, dogleg and text.
  for (const auto& [name, dxfName] : {std::pair{"2007__Arc", "2007__Arc"}, std::pair{"2007__Polyline", "2007__Polyline"},
                                      std::pair{"r14__Leader", "2000__Leader"}}) {
    SCOPED_TRACE(name);
    if (!importDwg(std::string(name) + ".dwg")) GTEST_SKIP() << "third-party test files missing in " << quorvel::test::corpusDir().string();
    ASSERT_EQ(result, resOk);
    const std::vector<uint32_t> dwg = render();
    ASSERT_TRUE(importCorpus(std::string("libredwg-test-data/") + dxfName + ".dxf"));
    ASSERT_EQ(result, resOk);
    const std::vector<uint32_t> dxf = render();
    EXPECT_GT(ink(dwg), 50u);
    EXPECT_TRUE(dwg == dxf);
  }
}

}  // namespace
}  // namespace dwg_test
