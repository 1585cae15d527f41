// Cataloging through the filter as the client does it, in two processes: the
// client's component registry finds TAVRO_Filter in the filter category and
// makes it, the client's format list picks it by extension, and the filter
// has the viewer program render each native document. The thumbnails are
// compared with the pictures the viewer's own renderer makes of the files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/com/com.h"
#include "platform/orvik/orvik_com.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/orvik/pixmap.h"
#include "platform/qcore/asset_formats.h"
#include "platform/qcore/asset_objects.h"
#include "platform/qcore/filter_record.h"
#include "platform/qcore/standard_fields.h"
#include "plugins/filter/filter_tables.h"
#include "tests/plugins/filter/filter_fixtures.h"
#include "tests/plugins/filter/picture_compare.h"
#include "tests/support/corpus.h"
#include "tests/support/test_env.h"
#include "tests/viewer/doc/doc_fixture.h"
#include "tests/viewer/docfile/sample_tree.h"
#include "viewer/base/winpath.h"
#include "viewer/doc/document.h"
#include "viewer/docfile/document_file.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/layers.h"
#include "viewer/model/dispose.h"
#include "viewer/model/fill.h"
#include "viewer/model/list.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/base/geometry/matrix.h"
#include "viewer/port/fontlist.h"
#include "viewer/port/port.h"
#include "viewer/raster/pixmap.h"
#include "viewer/text/text.h"
#include "viewer/text/text_objects.h"

namespace fs = std::filesystem;
using namespace filter_test;

namespace {

using RegisterFunc = HRESULT (*)();

constexpr LONG kThumbnailSide = 400;
// Of the pictures reduced to 32 x 32 cells of 12.5 pixels: the mean and the
// largest channel difference of a cell (a pixel-wide line across a cell
// moves it by about 20).
constexpr double kMeanTolerance = 6;
constexpr double kCellTolerance = 100;

enum class Content {
  tree,   // the tree of every kind the object stream stores
  sheet,  // a sheet of lines, frames and circles
  kinds,  // a text, a raster and a thread; in a 3-D document a mesh besides
};
struct Document {
  const char* name;
  bool threeD;
  uint32_t version;  // 0: the document's own
  Content content;
};
constexpr Document kDocuments[] = {
    {"drawing-2d.dyo", false, 0, Content::tree},
    {"drawing-3d.dyo", true, 0, Content::tree},
    {"drawing-1280.dyo", false, 1280, Content::tree},
    {"sheet.dyo", false, 0, Content::sheet},
    {"kinds-2d.dyo", false, 0, Content::kinds},
    {"kinds-3d.dyo", true, 0, Content::kinds},
};

// Rows of short lines, frames and circles over a 200 x 100 sheet.
Handle sheetLayer() {
  Handle layer = layNew(nullptr, u"Sheet");
  const StrokeAttributes stroke{1, 1, -256};
  Handle objects = nullptr;
  for (int i = 0; i < 200; ++i) {
    const float x = (i % 20) * 10.0f, y = (i / 20) * 10.0f;
    const Point3 a{x, y, 0}, b{x + 9, y + (i % 5) * 2.0f, 0};
    objListPushFront(objNewLine(&a, &b, &stroke), &objects);
    const Point3 p1{x + 1, y + 1, 0}, p2{x + 6, y + 1, 0}, p3{x + 6, y + 6, 0}, p4{x + 1, y + 6, 0}, c{x + 5, y + 5, 0};
    if (i % 3 == 0) objListPushFront(objNewRectangle(&p1, &p2, &p3, &p4, 1, -256), &objects);
    if (i % 4 == 1) objListPushFront(objNewEllipse(nullptr, &c, 3, 90, 0, 0, 360, 1, -256), &objects);
  }
  objListInsertChildren(objects, layer, true);
  return layer;
}

// A text, a raster of four coloured quarters and a thread over 100 x 60;
// with `mesh` a two-face mesh besides (which the renderer draws nothing of,
// but which counts in the drawing's bounds). A text's transformation is a
// 3 x 3 matrix.
Handle kindsLayer(bool mesh) {
  Handle layer = layNew(nullptr, u"Kinds");
  Handle objects = nullptr;

  Handle text = objAllocate(ObjKindText, 0);
  auto* t = objAs<TextObject>(text);
  t->position = {5, 45, 0};
  geoIdentityMatrix3(&t->transform.m3);
  TextRecord* record = nullptr;
  const TextBox box{0, 0, 0, 100};
  txtNewTextRecord(&record, &box, txtTextObjectHook);
  TextNode *paragraph = nullptr, *format = nullptr, *run = nullptr;
  txtNewParagraph(&paragraph, nullptr);
  txtNewFormatNode(&format, 0, nullptr);
  const CharFormat chars{fntGetFontId(u"Liberation Sans"), 0, 36.0f, kAutoLeading, 0, 0, 0};
  txtNewRun(&run, u"Kinds", 5, &chars);
  txtAppendParagraph(record, paragraph);
  txtAppendChild(paragraph, format);
  txtAppendChild(paragraph, run);
  t->text = record->handle;
  const ColourDescriptor black{{0, 0, 0, 1}, kColourModelCmyk, 1};
  objSetSolidFill(&t->base.fill, &black);  // the glyphs' colour
  txtUpdateTextObject(text);
  objListPushFront(text, &objects);

  const WorldRect frame{60, 5, 95, 40};
  const Point3 corner{60, 5, 0};
  Handle raster = objNewRaster(&corner, &frame, 72, 72, 2, 2, PixDirect32);
  if (raster) {
    PixMap pixels = objAs<RasterObject>(raster)->pixMap;
    uint8_t* px = imgLockPixMap(pixels);
    const int32_t row = imgGetPixMapRowBytes(pixels);
    const uint8_t quarters[4][3] = {{255, 0, 0}, {0, 160, 0}, {0, 0, 255}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
      uint8_t* p = px + (i / 2) * row + (i % 2) * 4;
      p[0] = 0, p[1] = quarters[i][0], p[2] = quarters[i][1], p[3] = quarters[i][2];
    }
    imgUnlockPixMap(pixels);
    objUpdateBounds(raster);
    objListPushFront(raster, &objects);
  }

  const Point3 centre{25, 20, 0};
  Handle thread = objNewInternalThread(nullptr, &centre, 15, 90, 0, 0, 360, 1, -256);
  if (thread) {
    for (int32_t i = 0; i < objRecord(thread)->elementCount; ++i)
      static_cast<ArcElement*>(objGetElement(thread, i))->stroke.penId = 1;
    objUpdateBounds(thread);
    objListPushFront(thread, &objects);
  }

  if (mesh) {
    const StrokeAttributes stroke{1, 1, -256};
    Handle m = objNewMesh(4, 2, &stroke);
    auto* o = objAs<MeshObject>(m);
    Point3* v = memHandleAs<Point3>(o->vertices);
    v[0] = {45, 45, 0}, v[1] = {95, 45, 0}, v[2] = {95, 58, 5}, v[3] = {45, 58, 5};
    MeshFace* f = memHandleAs<MeshFace>(o->faces);
    const int32_t corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int i = 0; i < 2; ++i)
      for (int k = 0; k < 3; ++k) {
        f[i].vertex[k] = corners[i][k];
        f[i].edgeFlags[k] = 1;
      }
    objUpdateBounds(m);
    objListPushFront(m, &objects);
  }
  objListInsertChildren(objects, layer, true);
  return layer;
}

const Document* documentNamed(const std::string& name) {
  for (const Document& d : kDocuments)
    if (name == d.name) return &d;
  return nullptr;
}

// The world rectangle x 5-40, y 37-45 of a kinds document, in pixels of the
// render program's picture of it, `width` pixels wide: the contents (x 5-95,
// y 5-45, up to 58 with the mesh) with a margin of 2 % of their larger side.
// Only the upper half of the text's capitals lies there.
struct PictureBand {
  long left, top, right, bottom;
};
PictureBand textBand(const Document& d, long width) {
  const double top = d.threeD ? 58 : 45, margin = 0.02 * 90, scale = width / (90 + 2 * margin);
  const auto px = [&](double x) { return std::lround((x - (5 - margin)) * scale); };
  const auto py = [&](double y) { return std::lround((top + margin - y) * scale); };
  return {px(5), py(45), px(40), py(37)};
}
// Glyphs 36 points high put several hundred dark pixels into the band; a
// stray line across it fewer than this.
constexpr long kTextDarkPixels = 300;
long darkPixels(const RgbImage& image, const PictureBand& band, long dx, long dy) {
  long n = 0;
  for (long y = std::max(0L, band.top + dy); y < std::min(image.height, band.bottom + dy); ++y)
    for (long x = std::max(0L, band.left + dx); x < std::min(image.width, band.right + dx); ++x) {
      const uint8_t* p = &image.rgb[3 * (y * image.width + x)];
      n += p[0] < 100 && p[1] < 100 && p[2] < 100;
    }
  return n;
}

// Writes the sample documents with the viewer's document writer.
class DocumentWriter : public doc_test::DocTest {
 public:
  void TestBody() override {}
  void write(const fs::path& folder) {
    SetUp();
    // Real pixel maps and laid-out texts, as the viewer makes them; the
    // fixture's own come back before it frees its tables.
    const ModelNeighbours fixture = mdlNeighbours();
    gpInitSharedFonts();
    ASSERT_EQ(fntBuildFontList(), 0);
    txtInstallModelNeighbours();
    const DeviceRect box{0, 0, 64, 64};
    GraphicsPort port = nullptr;  // texts are laid out in a port
    ASSERT_EQ(gpNewOffscreenPort(&port, &box, 50), 0);
    gpSetPort(port);
    mdlNeighbours().imgNewPixMap = [](int32_t w, int32_t h, int16_t type) -> Handle {
      PixMap pm = nullptr;
      const DeviceRect bounds{0, 0, h, w};
      return imgNewPixMap(&pm, static_cast<PixelType>(type), &bounds, nullptr) == resOk ? pm : nullptr;
    };
    mdlNeighbours().imgDisposePixMap = [](Handle h) { imgDisposePixMap(&h); };
    int n = 0;
    for (const Document& d : kDocuments) {
      HWND w = openDocument(++n);
      DocumentSettings s{};
      docGetSettings(w, &s);
      s.view.formatVariant = d.threeD ? 1 : 0;
      docSetSettings(w, &s);
      Handle layers = d.content == Content::sheet   ? sheetLayer()
                      : d.content == Content::kinds ? kindsLayer(d.threeD)
                                                    : sample_tree::buildDocument(d.threeD);
      objListBounds(tables(w), layers, kBoundsPlain);
      docSetLayerList(w, layers);
      FileStream* stream = nullptr;
      ASSERT_EQ(fsNewStream(&stream, pathFromUtf8((folder / d.name).string()).c_str()), resOk);
      ASSERT_EQ(fsOpen(stream, kOpenWrite, true), resOk);
      EXPECT_EQ(dfileWriteObjectTree(stream, w, nullptr, d.version), resOk);
      fsClose(stream);
      fsDisposeStream(stream);
      if (d.content == Content::kinds) {
        docSetLayerList(w, nullptr);
        objDelete(&layers, false, false, false);
      }
    }
    mdlNeighbours() = fixture;
    while (gpGetPort()) gpReleasePort(gpGetPort());
    gpDisposeOffscreenPort(port);
    TearDown();
  }
};

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<fs::path> metafilesIn(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".emf" || e.path().extension() == ".EMF") found.push_back(e.path());
  return found;
}

class Cataloging : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QUORVEL_HEADLESS", "1", 1);
    folder_ = quorvel::test::freshDir("catalog");
    pictures_ = quorvel::test::freshDir("pictures");
    DocumentWriter().write(folder_);
    std::ofstream(folder_ / "notes.dyo") << "Not a drawing at all, only a text that ends in .dyo\n";
    // A header whose preview would lie past the end of the file.
    Bytes lying = currentDocument(1536, rgbTiff(4, 4, [](uint32_t, uint32_t) { return 0x808080u; }));
    putBE32(lying, 400, static_cast<uint32_t>(lying.size()));
    std::ofstream(folder_ / "lying.dyo", std::ios::binary)
        .write(reinterpret_cast<const char*>(lying.data()), static_cast<std::streamsize>(lying.size()));

    ASSERT_GE(comInit(), 0);
    HMODULE plugin = LoadLibraryA(FILTER_PLUGIN);
    ASSERT_NE(plugin, nullptr);
    auto reg = reinterpret_cast<RegisterFunc>(reinterpret_cast<void (*)()>(GetProcAddress(plugin, "DllRegisterServer")));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
  }
  static void TearDownTestSuite() { comExit(); }

  // The viewer's own pictures of the documents, fitted to the thumbnail's width.
  static void renderPictures() {
    std::string command = std::string("'") + RENDER_PROGRAM + "' -o '" + pictures_.string() + "' -w " +
                          std::to_string(kThumbnailSide);
    for (const Document& d : kDocuments) command += " '" + (folder_ / d.name).string() + "'";
    // Line widths at their screen size, as the viewer draws a view.
    ASSERT_EQ(run(command + " -s > /dev/null"), 0);
  }

  static inline fs::path folder_, pictures_;
};

TEST_F(Cataloging, EveryNativeDocumentGetsItsFormatAndTheViewersPictureAsThumbnail) {
  renderPictures();
  char temporary[MAX_PATH];
  const DWORD n = GetTempPathA(sizeof temporary, temporary);
  const fs::path tmp(std::string(temporary, n));
  const size_t metafilesBefore = metafilesIn(tmp).size();
  {
    // The client's list of formats, from the filters of the component registry.
    qcore::CAssetFormats formats = qcore::CAssetFormats::fromRegistry(0);
    const std::vector<const qcore::CAssetFormat*> native = formats.formatsForExtension("dyo");
    ASSERT_EQ(native.size(), 1u);
    qcore::IFilter* filter = formats.filterOf(*native[0]);
    ASSERT_NE(filter, nullptr);
    qcore::IPlugInModule* module = nullptr;
    ASSERT_EQ(filter->QueryInterface(qcore::IID_IPlugInModule, reinterpret_cast<void**>(&module)), S_OK);
    Options options(0, kThumbnailSide);
    ASSERT_EQ(module->Init(nullptr, &options), S_OK);
    module->Release();

    std::map<std::string, RgbImage> expectedOf, thumbnailOf;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder_)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    int documents = 0;
    for (const fs::path& file : files) {
      SCOPED_TRACE(file.filename().string());
      qcore::IAssetAccess* asset = qcore::qcNewFileAccess(file.string());
      Record record;
      const HRESULT hr = filter->FillFilterRecord(asset, native[0]->getFormatIndexInFilter(), &record);
      asset->Release();
      if (file.filename() == "notes.dyo") {
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_EQ(record.fieldsSet, 0);
        continue;
      }
      if (file.filename() == "lying.dyo") {
        // Recognised by its header, but neither the viewer nor the preview
        // gives a picture of it.
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(record.format, u"DyoDraw Format");
        EXPECT_FALSE(record.hasThumbnail);
        continue;
      }
      ++documents;
      ASSERT_EQ(hr, S_OK);
      EXPECT_EQ(record.format, u"DyoDraw Format");
      ASSERT_TRUE(record.hasThumbnail);
      EXPECT_EQ(record.thumbnail.depth, 24);
      EXPECT_EQ(record.thumbnail.width, kThumbnailSide);
      EXPECT_EQ(record.thumbnail.height, kThumbnailSide);
      EXPECT_TRUE(record.badCopiesRefused);

      std::ifstream in(pictures_ / (file.filename().string() + ".png"), std::ios::binary);
      const Bytes png(std::istreambuf_iterator<char>(in), {});
      IPixmap* picture = opmPixmapFromPNG(png.data(), png.size());
      ASSERT_NE(picture, nullptr);
      LONG depth = 0, width = 0, height = 0;
      picture->GetInfo(&depth, &width, &height);
      const uint32_t* pixels = nullptr;
      picture->GetNativePixels(&pixels);
      const RgbImage expected = imageOfPixels(pixels, width, height);
      picture->Release();
      const RgbImage got = imageOfRows(record.thumbnail.rows.data(), record.thumbnail.width, record.thumbnail.height);
      expectedOf[file.filename().string()] = expected;
      thumbnailOf[file.filename().string()] = got;
      const PictureDifference d = comparePictures(expected, got);
      EXPECT_TRUE(d.bothDrawn) << "one of the pictures is blank";
      SCOPED_TRACE(testing::Message() << "the viewer's picture laid at " << d.offsetX << ", " << d.offsetY);
      EXPECT_LT(d.meanDifference, kMeanTolerance) << "the drawings differ";
      EXPECT_LT(d.worstCell, kCellTolerance) << "a part of the drawings differs";
      if (const Document* kinds = documentNamed(file.filename().string()); kinds && kinds->content == Content::kinds) {
        // The text's upper half, where nothing else lies: drawn in both.
        const PictureBand band = textBand(*kinds, expected.width);
        EXPECT_GT(darkPixels(expected, band, 0, 0), kTextDarkPixels) << "the render program draws no text";
        EXPECT_GT(darkPixels(got, band, d.offsetX, d.offsetY), kTextDarkPixels) << "the thumbnail has no text";
      }
    }
    EXPECT_EQ(documents, static_cast<int>(std::size(kDocuments)));
    // The tolerance tells drawings apart: the sheet is not the tree.
    if (expectedOf.count("sheet.dyo") && thumbnailOf.count("drawing-2d.dyo")) {
      const PictureDifference other = comparePictures(expectedOf["sheet.dyo"], thumbnailOf["drawing-2d.dyo"]);
      EXPECT_TRUE(other.meanDifference >= kMeanTolerance || other.worstCell >= kCellTolerance);
    }
  }
  // Every metafile the viewer made for the filter was played and deleted.
  EXPECT_EQ(metafilesIn(tmp).size(), metafilesBefore);
}

// The host's own options reach the filter when the format list is made, so a
// record of the cataloger gets a thumbnail of the size the catalog asks for,
// stored as PNG bytes; a record that wants no thumbnail gets none.
TEST_F(Cataloging, TheCatalogersRecordStoresTheThumbnailAtTheCatalogsSize) {
  qcore::CAssetFormats formats = qcore::CAssetFormats::fromRegistry(0);
  const std::vector<const qcore::CAssetFormat*> native = formats.formatsForExtension("dyo");
  ASSERT_EQ(native.size(), 1u);
  qcore::IFilter* filter = formats.filterOf(*native[0]);
  ASSERT_NE(filter, nullptr);
  for (const bool wanted : {true, false}) {
    SCOPED_TRACE(wanted ? "thumbnail wanted" : "no thumbnail wanted");
    qcore::IAssetAccess* asset = qcore::qcNewFileAccess((folder_ / "sheet.dyo").string());
    qcore::CFilterRecord* record = qcore::CFilterRecord::create(wanted);
    HRESULT hr;
    {
      qcore::FilterThumbnailSize side(96);
      hr = filter->FillFilterRecord(asset, native[0]->getFormatIndexInFilter(), record);
    }
    asset->Release();
    ASSERT_EQ(hr, S_OK);
    const auto values = record->takeValues();
    record->Release();
    const auto thumbnail = std::find_if(values.begin(), values.end(),
                                        [](const auto& v) { return v.first == qcore::kFieldThumbnail; });
    if (!wanted) {
      EXPECT_EQ(thumbnail, values.end());
      continue;
    }
    ASSERT_NE(thumbnail, values.end());
    const auto* png = std::get_if<qcore::Bytes>(&thumbnail->second);
    ASSERT_NE(png, nullptr);
    IPixmap* picture = opmPixmapFromPNG(png->data(), png->size());
    ASSERT_NE(picture, nullptr) << "the thumbnail is stored as PNG";
    LONG depth = 0, width = 0, height = 0;
    picture->GetInfo(&depth, &width, &height);
    EXPECT_EQ(width, 96);
    EXPECT_EQ(height, 96);
    const uint32_t* pixels = nullptr;
    picture->GetNativePixels(&pixels);
    EXPECT_TRUE(std::any_of(pixels, pixels + width * height, [](uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; }))
        << "the sheet is drawn";
    picture->Release();
  }
}

// The thumbnail of a CGM made through the filter is the render program's
// picture of it: the ATA sample's black strokes and dashed leaders, not the
// light blue or crossing lines the viewer's windows once drew.
TEST_F(Cataloging, TheThumbnailOfACgmIsTheRenderProgramsPicture) {
  const fs::path nav = quorvel::test::corpusDir() / "cgm/twenzel-CGM/ata-grexchange/nav1.cgm";
  if (!fs::exists(nav)) GTEST_SKIP() << "third-party test files missing in " << quorvel::test::corpusDir().string();
  const fs::path own = quorvel::test::freshDir("cgm-thumbnail");
  fs::copy_file(nav, own / "nav1.cgm", fs::copy_options::overwrite_existing);
  const auto renderAt = [&](long width) {
    EXPECT_EQ(run(std::string("'") + RENDER_PROGRAM + "' -o '" + own.string() + "' -w " + std::to_string(width) + " '" +
                  (own / "nav1.cgm").string() + "' -s > /dev/null"),
              0);
    std::ifstream in(own / "nav1.cgm.png", std::ios::binary);
    const Bytes png(std::istreambuf_iterator<char>(in), {});
    IPixmap* picture = opmPixmapFromPNG(png.data(), png.size());
    RgbImage image;
    if (!picture) return image;
    LONG depth = 0, w = 0, h = 0;
    picture->GetInfo(&depth, &w, &h);
    const uint32_t* pixels = nullptr;
    picture->GetNativePixels(&pixels);
    image = imageOfPixels(pixels, w, h);
    picture->Release();
    return image;
  };
  // The thumbnail fits the drawing into its square: a drawing taller than
  // wide is drawn at the width that makes it as tall as the square.
  RgbImage expected = renderAt(kThumbnailSide);
  ASSERT_GT(expected.height, 0);
  if (expected.height > kThumbnailSide) expected = renderAt(kThumbnailSide * kThumbnailSide / expected.height);
  qcore::CAssetFormats formats = qcore::CAssetFormats::fromRegistry(0);
  const std::vector<const qcore::CAssetFormat*> cgm = formats.formatsForExtension("cgm");
  ASSERT_FALSE(cgm.empty());
  qcore::IFilter* filter = formats.filterOf(*cgm[0]);
  ASSERT_NE(filter, nullptr);
  qcore::IPlugInModule* module = nullptr;
  ASSERT_EQ(filter->QueryInterface(qcore::IID_IPlugInModule, reinterpret_cast<void**>(&module)), S_OK);
  Options options(0, kThumbnailSide);
  ASSERT_EQ(module->Init(nullptr, &options), S_OK);
  module->Release();
  qcore::IAssetAccess* asset = qcore::qcNewFileAccess((own / "nav1.cgm").string());
  Record record;
  const HRESULT hr = filter->FillFilterRecord(asset, cgm[0]->getFormatIndexInFilter(), &record);
  asset->Release();
  ASSERT_EQ(hr, S_OK);
  ASSERT_TRUE(record.hasThumbnail);
  const RgbImage got = imageOfRows(record.thumbnail.rows.data(), record.thumbnail.width, record.thumbnail.height);
  const PictureDifference d = comparePictures(expected, got);
  EXPECT_TRUE(d.bothDrawn) << "one of the pictures is blank";
  EXPECT_LT(d.meanDifference, kMeanTolerance) << "the drawings differ";
  EXPECT_LT(d.worstCell, kCellTolerance) << "a part of the drawings differs";
  // The strokes are dark, not the light blue of a lost stroke colour.
  const std::vector<uint8_t>& rows = record.thumbnail.rows;
  size_t lightBlue = 0, dark = 0;
  for (size_t i = 0; i + 2 < rows.size(); i += 3) {
    const int r = rows[i], g = rows[i + 1], b = rows[i + 2];
    lightBlue += b > 200 && r > 100 && r < 170 && g > 100 && g < 170;
    dark += r < 80 && g < 80 && b < 80;
  }
  EXPECT_GT(dark, 50 * lightBlue + 100);
}

}  // namespace
