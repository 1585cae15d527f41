// The filter's thumbnails in this process: the pixmap object and its rows,
// the document header reader and its preview, the format sniffers, and the
// thumbnail modes against a scripted viewer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <filesystem>

#include "platform/qcore/asset_objects.h"
#include "plugins/filter/document_reader.h"
#include "plugins/filter/filter_engine.h"
#include "plugins/filter/filter_module.h"
#include "plugins/filter/filter_pixmap.h"
#include "plugins/filter/filter_sniff.h"
#include "plugins/filter/filter_tables.h"
#include "plugins/filter/filter_thumbnail.h"
#include "plugins/filter/viewer_protocol.h"
#include "tests/plugins/filter/fake_viewer.h"
#include "tests/plugins/filter/filter_fixtures.h"
#include "viewer/base/memory.h"

using namespace filter_test;

namespace {

uint32_t gradient(uint32_t x, uint32_t y) { return ((x * 20) & 0xFF) << 16 | ((y * 30) & 0xFF) << 8 | 0x40; }

IDataStream* memoryStream(const Bytes& bytes) {
  IDataStream* s = dstNewMemoryStream();
  ULONGLONG done = 0;
  if (!bytes.empty()) s->write(bytes.data(), bytes.size(), &done);
  s->setPos(0);
  return s;
}

// A pixel map of the type whose bytes are `fill(byte index)`.
PixMap pixelMap(PixelType type, int32_t width, int32_t height, uint8_t (*fill)(size_t)) {
  PixMap pm = nullptr;
  const DeviceRect bounds{0, 0, height, width};
  EXPECT_EQ(imgNewPixMap(&pm, type, &bounds, nullptr), resOk);
  uint8_t* base = imgLockPixMap(pm);
  const size_t n = static_cast<size_t>(imgGetPixMapRowBytes(pm)) * static_cast<size_t>(height);
  for (size_t i = 0; i < n; ++i) base[i] = fill(i);
  imgUnlockPixMap(pm);
  return pm;
}

IDyoDrawPixmap* pixmapOf(PixMap pm) {
  IUnknown* out = nullptr;
  EXPECT_TRUE(makeThumbnailPixmap(pm, &out));
  return static_cast<IDyoDrawPixmap*>(static_cast<void*>(out));
}

class EngineHeld : public ::testing::Test {
 protected:
  void SetUp() override { filterHoldEngine(); }
  void TearDown() override { filterReleaseEngine(); }
};

using ThumbnailPixmap = EngineHeld;

TEST_F(ThumbnailPixmap, ThirtyTwoBitMapsGiveThreeBytesPerPixelFromTheirLastThree) {
  IDyoDrawPixmap* p = pixmapOf(pixelMap(PixDirect32, 10, 2, [](size_t i) { return static_cast<uint8_t>(i); }));
  LONG depth = 0, width = 0, height = 0;
  ASSERT_EQ(p->GetInfo(&depth, &width, &height), S_OK);
  EXPECT_EQ(depth, 24);
  EXPECT_EQ(width, 10);
  EXPECT_EQ(height, 2);
  uint8_t buffer[61];
  std::memset(buffer, 0xAB, sizeof buffer);
  ASSERT_EQ(p->CopyRows(0, 0, 10, 2, 60, buffer), S_OK);
  // Row 1 starts 30 bytes in, with the source's second row (row bytes 40).
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(buffer[2], 3);
  EXPECT_EQ(buffer[3], 5);
  EXPECT_EQ(buffer[30], 41);
  EXPECT_EQ(buffer[59], 79);
  EXPECT_EQ(buffer[60], 0xAB);  // nothing past the given size
  LONG value = 0;
  EXPECT_EQ(p->GetValue(&value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(p->SetValue(7), S_OK);
  p->GetValue(&value);
  EXPECT_EQ(value, 7);
  p->Release();
}

TEST_F(ThumbnailPixmap, DepthsBelowEightStartAtPixelX0) {
  // Row bytes 0b10110011 0b10001111 ...: pixels 3-10 of the 1-bit map are
  // 1 0 0 1 1 1 0 0 -> 0x9C, then pixels 11-13 (0 1 1) -> 0x60, the set
  // pixels 14 and 15 left out.
  IDyoDrawPixmap* mono = pixmapOf(pixelMap(PixMono1, 32, 1, [](size_t i) {
    return static_cast<uint8_t>(i % 4 == 0 ? 0xB3 : i % 4 == 1 ? 0x8F : 0);
  }));
  uint8_t out[2] = {0xFF, 0xFF};
  ASSERT_EQ(mono->CopyRows(3, 0, 14, 1, sizeof out, out), S_OK);
  EXPECT_EQ(out[0], 0x9C);
  EXPECT_EQ(out[1], 0x60);  // the bits past x1 are clear
  mono->Release();

  // 8 bits: byte for byte from x0.
  IDyoDrawPixmap* grey = pixmapOf(pixelMap(PixGray8, 8, 2, [](size_t i) { return static_cast<uint8_t>(i); }));
  uint8_t g[4];
  ASSERT_EQ(grey->CopyRows(3, 1, 5, 2, sizeof g, g), S_OK);
  EXPECT_EQ(g[0], 8 + 3);
  EXPECT_EQ(g[1], 8 + 4);
  EXPECT_EQ(g[2], 0);  // the rest of the buffer is cleared
  grey->Release();
}

TEST_F(ThumbnailPixmap, RectanglesOutsideTheMapAndShortBuffersAreRefused) {
  IDyoDrawPixmap* p = pixmapOf(pixelMap(PixDirect32, 10, 4, [](size_t) { return uint8_t{9}; }));
  uint8_t buffer[200];
  struct Case {
    LONG x0, y0, x1, y1;
    ULONGLONG size;
    HRESULT expected;
  };
  const Case cases[] = {
      {0, 0, 10, 4, 120, S_OK},          // the whole map, the exact size
      {0, 0, 10, 4, 119, E_INVALIDARG},  // one byte short
      {0, 0, 11, 4, 200, E_INVALIDARG},  // past the right edge
      {0, 0, 10, 5, 200, E_INVALIDARG},  // past the bottom
      {-1, 0, 10, 4, 200, E_INVALIDARG},
      {0, -1, 10, 4, 200, E_INVALIDARG},
      {5, 0, 4, 4, 200, E_INVALIDARG},   // x1 before x0
      {0, 3, 10, 2, 200, E_INVALIDARG},  // y1 before y0
      {9, 3, 10, 4, 3, S_OK},            // the last pixel
      {0, 2, 10, 2, 1, S_OK},            // no rows: nothing copied
      {0, 0, 10, 4, 0, E_FAIL},          // no size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << "," << c.x1 << "," << c.y1 << " size " << c.size);
    EXPECT_EQ(p->CopyRows(c.x0, c.y0, c.x1, c.y1, c.size, buffer), c.expected);
  }
  EXPECT_EQ(p->CopyRows(0, 0, 1, 1, 3, nullptr), E_FAIL);
  p->Release();

  // A pixmap without a pixel map answers nothing.
  auto* empty = new CDyoDrawPixmap;
  IDyoDrawPixmap* e = nullptr;
  ASSERT_EQ(empty->ExternalQueryInterface(&IID_IPixmap, reinterpret_cast<void**>(&e)), S_OK);
  empty->ExternalRelease();
  LONG d = 0, w = 0, h = 0;
  EXPECT_EQ(e->GetInfo(&d, &w, &h), E_NOTIMPL);
  EXPECT_EQ(e->CopyRows(0, 0, 1, 1, 3, buffer), E_FAIL);
  e->Release();
}

TEST(FilterEngine, IsFreedOnlyAfterTheLastFilterObjectAndPixmap) {
  ASSERT_EQ(filterEngineHolders(), 0);
  auto* first = new CDyoDraw_Filter;
  auto* second = new CDyoDraw_Filter;
  PixMap pm = pixelMap(PixDirect32, 4, 4, [](size_t) { return uint8_t{0x55}; });
  IDyoDrawPixmap* p = pixmapOf(pm);
  first->ExternalRelease();
  second->ExternalRelease();
  // The pixmap outlives the filter objects: its pixels are still there.
  EXPECT_EQ(filterEngineHolders(), 1);
  EXPECT_GT(memPoolCount(), 0);
  uint8_t rgb[48];
  ASSERT_EQ(p->CopyRows(0, 0, 4, 4, sizeof rgb, rgb), S_OK);
  EXPECT_EQ(rgb[47], 0x55);
  p->Release();
  EXPECT_EQ(filterEngineHolders(), 0);
  EXPECT_EQ(memPoolCount(), 0);
}

TEST(DocumentHeader, LayoutsVersionsAndPreviewLocations) {
  const Bytes tiff = rgbTiff(6, 5, gradient);
  struct Case {
    const char* name;
    Bytes file;
    bool recognised;
    int versionCode;
    bool preview;
  };
  Bytes lyingLength = currentDocument(1536, tiff);
  putBE32(lyingLength, 400, static_cast<uint32_t>(lyingLength.size() - 404 + 1));  // one byte past the end
  Bytes exactLength = currentDocument(1536, tiff);
  putBE32(exactLength, 400, static_cast<uint32_t>(exactLength.size() - 404));
  Bytes offsetPast = currentDocument(1280, {});
  putBE32(offsetPast, 108, static_cast<uint32_t>(offsetPast.size() - 3));  // its length word is cut
  Bytes middleLying = middleDocument(1024, tiff);
  putBE32(middleLying, 316, static_cast<uint32_t>(tiff.size() + 1));
  Bytes shortCurrent(200, 0);
  putBE32(shortCurrent, 0, kDyoDrawMagic);
  putBE32(shortCurrent, 4, 1536);  // too short for 296 bytes: read by the middle layout
  const Case cases[] = {
      {"1280 without preview", currentDocument(1280, {}), true, kVersionCode1280, false},
      {"1536 with preview", currentDocument(1536, tiff), true, kVersionCode1536, true},
      {"1536 preview to the last byte", exactLength, true, kVersionCode1536, true},
      {"1536 preview one byte past the end", lyingLength, true, kVersionCode1536, false},
      {"1280 preview offset past the end", offsetPast, true, kVersionCode1280, false},
      {"1024 with preview", middleDocument(1024, tiff), true, kVersionCode1024, true},
      {"1024 preview length past the end", middleLying, true, kVersionCode1024, false},
      {"900", middleDocument(900, {}), true, kVersionCode768, false},
      {"767", middleDocument(767, {}), false, kVersionCodeNone, false},
      {"short 1536", shortCurrent, true, kVersionCode1536, false},
      {"oldest 600", oldestDocument(600, 512), false, kVersionCodeNone, false},
      {"oldest 512, word 256", oldestDocument(512, 256), true, kVersionCodeOld, false},
      {"oldest 612, word 1792", oldestDocument(612, 1792), true, kVersionCodeOld, false},
      {"oldest 512, word 255", oldestDocument(512, 255), false, kVersionCodeNone, false},
      {"oldest 512, word 1793", oldestDocument(512, 1793), false, kVersionCodeNone, false},
      {"empty", Bytes{}, false, kVersionCodeNone, false},
  };
  filterHoldEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDataStream* s = memoryStream(c.file);
    DocumentHeaderRecord header{};
    EXPECT_EQ(readDocumentHeader(s, &header), c.recognised);
    EXPECT_EQ(documentVersionCode(header), c.versionCode);
    DocumentReader reader;
    reader.stream = s;  // the reader releases it
    EXPECT_EQ(readDocumentPreview(reader), c.preview);
    if (c.preview) {
      DeviceRect bounds{};
      imgGetPixMapBounds(reader.preview, &bounds);
      EXPECT_EQ(bounds.right - bounds.left, 6);
      EXPECT_EQ(bounds.bottom - bounds.top, 5);
    }
  }
  filterReleaseEngine();
}

TEST(FormatSniffers, TheRulesOfEachFormat) {
  auto text = [](const std::string& s, size_t size = 0) {
    Bytes b(s.begin(), s.end());
    if (size > b.size()) b.resize(size, ' ');
    return b;
  };
  Bytes comments;
  for (int i = 0; i < 3; ++i) {
    const std::string pair = "999\r\nnote " + std::to_string(i) + "\r\n";
    comments.insert(comments.end(), pair.begin(), pair.end());
  }
  Bytes dxf = comments;
  for (char c : std::string("  0\r\nSECTION\r\n  2\r\nHEADER\r\n")) dxf.push_back(static_cast<uint8_t>(c));
  Bytes dxfLower = comments;
  for (char c : std::string("0\nsection\n")) dxfLower.push_back(static_cast<uint8_t>(c));
  struct Case {
    const char* name;
    Bytes file;
    long format;
    bool recognised;
  };
  const Case cases[] = {
      {"binary BEGIN METAFILE of 2 bytes", {0x00, 0x22}, kFormatCgm, true},
      {"binary BEGIN METAFILE, long form", {0x00, 0x3F, 0x00, 0x05}, kFormatCgm, true},
      {"binary other element", {0x00, 0x42}, kFormatCgm, false},
      {"clear text of 1023 bytes", text(" \r\n\tBEG_MF 'x';", 1023), kFormatCgm, true},
      {"clear text of 1022 bytes", text("BEGMF 'x';", 1022), kFormatCgm, false},
      {"clear text, lower case", text("begmf;", 1023), kFormatCgm, true},
      {"clear text, sixth letter", text("BEGMFX", 1023), kFormatCgm, true},
      {"clear text, four letters", text("BEGM ", 1023), kFormatCgm, false},
      {"clear text, digit after", text("BEGMF1", 1023), kFormatCgm, false},
      {"DXF after comments", dxf, kFormatDxf, true},
      {"DXF lower-case section", dxfLower, kFormatDxf, false},
      {"DXF code not a number", text("x\nSECTION\n"), kFormatDxf, false},
      {"DXF only comments", comments, kFormatDxf, false},
      {"DWG AC1015 lower case", text("ac1015 rest"), kFormatDwg, true},
      {"DWG AC1500", text("AC1500"), kFormatDwg, true},
      {"DWG AC1018", text("AC1018"), kFormatDwg, false},
      {"DWG 5 bytes", text("AC101"), kFormatDwg, false},
      {"native for format 4", currentDocument(1536, {}), 4, false},
      {"native for format -1", currentDocument(1536, {}), -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDataStream* s = memoryStream(c.file);
    EXPECT_EQ(sniffStream(s, c.format), c.recognised);
    s->Release();
  }
}

// The thumbnail modes with a scripted viewer that draws one colour.
class Thumbnails : public ::testing::Test {
 protected:
  void SetUp() override {
    viewer_.preferences = {
        {u"default_toolset", u"63"},          {u"default_toolflags", u"2164260864"},
        {u"redlining_fontname", u"Arial"},    {u"redlining_fontsize", u"12"},
        {u"redlining_linewidth", u"0.5"},     {u"redlining_linecolor", u"255,0,0"},
        {u"redlining_annotation_age", u"-1"}, {u"use_default_printer", u"1"},
        {u"object_behavior", u"0"},           {u"anti_aliasing", u"0"},
    };
    viewer_.drawOnRender = true;
    viewer_.renderColour = 0x0000FF;  // red as a COLORREF
    filter_ = new CDyoDraw_Filter;
  }
  void TearDown() override { filter_->ExternalRelease(); }

  HRESULT fill(const std::string& file, long format, Options* options, Record* record) {
    qcore::IAssetAccess* asset = qcore::qcNewFileAccess(file);
    const HRESULT hr = FillFilterRecord(filter_->viewerLink(), options, asset, format, record);
    asset->Release();
    return hr;
  }

  FakeViewer viewer_;
  CDyoDraw_Filter* filter_ = nullptr;
};

TEST_F(Thumbnails, EachSourceModeFallsBackInItsOrder) {
  const std::string small = writeFile("small.dyo", currentDocument(1536, rgbTiff(100, 90, gradient)));
  const std::string plain = writeFile("plain.dyo", currentDocument(1536, {}));
  struct Case {
    const char* name;
    const std::string& file;
    LONG source, size;
    LONG width, height;
    bool fromViewer;
  };
  const Case cases[] = {
      {"mode 0 renders", small, 0, 64, 64, 64, true},
      {"mode 1 takes the preview", small, 1, 64, 100, 90, false},
      {"mode 2, preview large enough", small, 2, 100, 100, 90, false},
      {"mode 2, preview too small", small, 2, 128, 128, 128, true},
      {"mode 1 without preview renders", plain, 1, 50, 50, 50, true},
      {"mode 0 with size 0 renders at 800", small, 0, 0, 800, 800, true},
      {"mode 0 with size 4096 renders at 4096", plain, 0, 4096, 4096, 4096, true},
      {"mode 0 with size 4097 renders at 4096", plain, 0, 4097, 4096, 4096, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options options(c.source, c.size);
    Record record;
    ASSERT_EQ(fill(c.file, kFormatDyoDraw, &options, &record), S_OK);
    EXPECT_EQ(record.format, u"DyoDraw Format");
    ASSERT_TRUE(record.hasThumbnail);
    EXPECT_EQ(record.thumbnail.depth, 24);
    EXPECT_EQ(record.thumbnail.width, c.width);
    EXPECT_EQ(record.thumbnail.height, c.height);
    const uint32_t centre = record.thumbnail.rgb(c.width / 2, c.height / 2);
    EXPECT_EQ(centre, c.fromViewer ? 0xFF0000u : gradient(c.width / 2, c.height / 2));
  }
}

TEST_F(Thumbnails, WithoutViewerThePreviewStillServesAndOtherModesGiveNone) {
  const std::string small = writeFile("alone.dyo", currentDocument(1024, {}));
  const std::string withPreview = writeFile("alone-preview.dyo", middleDocument(1024, rgbTiff(20, 10, gradient)));
  viewer_.openedView = 0;  // the viewer cannot open the files
  struct Case {
    const std::string& file;
    LONG source;
    bool thumbnail;
  };
  for (const Case& c : {Case{small, 0, false}, Case{withPreview, 0, true}, Case{withPreview, 1, true},
                        Case{withPreview, 7, false}}) {
    SCOPED_TRACE(c.file + " mode " + std::to_string(c.source));
    Options options(c.source, 64);
    Record record;
    ASSERT_EQ(fill(c.file, kFormatDyoDraw, &options, &record), S_OK);
    EXPECT_EQ(record.hasThumbnail, c.thumbnail);
    if (c.thumbnail) {
      EXPECT_EQ(record.thumbnail.rgb(3, 4), gradient(3, 4));
    }
  }
  // Without options there is no thumbnail, only the format.
  Record record;
  ASSERT_EQ(fill(withPreview, kFormatDyoDraw, nullptr, &record), S_OK);
  EXPECT_FALSE(record.hasThumbnail);
  EXPECT_EQ(record.fieldsSet, 1);
}

TEST_F(Thumbnails, AFileOfAnotherFormatFailsAndTouchesNoField) {
  const std::string text = writeFile("notes.dyo", Bytes{'h', 'e', 'l', 'l', 'o'});
  Options options(0, 64);
  Record record;
  EXPECT_EQ(fill(text, kFormatDyoDraw, &options, &record), E_FAIL);
  EXPECT_EQ(record.fieldsSet, 0);
  EXPECT_EQ(viewer_.count(REQ_API_COMMAND, CMD_OPEN_DOCUMENT), 0);
}

TEST_F(Thumbnails, ThreadsSharingOneFilterEachGetTheirOwnDocumentsPicture) {
  const std::string files[2] = {writeFile("first.dyo", currentDocument(1536, {})),
                                writeFile("second.dyo", currentDocument(1536, {}))};
  const uint32_t colours[2] = {0x00FF00, 0xFF0000};  // green and blue as COLORREF
  for (int i = 0; i < 2; ++i) viewer_.colourOfPath[std::u16string(files[i].begin(), files[i].end())] = colours[i];
  std::atomic<int> wrong{0}, done{0};
  auto work = [&](int which) {
    Options options(0, 40);
    for (int n = 0; n < 8; ++n) {
      Record record;
      if (fill(files[which], kFormatDyoDraw, &options, &record) != S_OK || !record.hasThumbnail) {
        ++wrong;
        continue;
      }
      // COLORREF 0x00BBGGRR as 0xRRGGBB.
      const uint32_t c = colours[which];
      const uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
      if (record.thumbnail.rgb(20, 20) != rgb) ++wrong;
      ++done;
    }
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  EXPECT_EQ(done, 16);
  EXPECT_EQ(wrong, 0);
}

TEST_F(Thumbnails, GetFilterThumbnailRendersAndClosesTheDocument) {
  const std::string file = writeFile("asked.dyo", currentDocument(1536, rgbTiff(8, 8, gradient)));
  qcore::IAssetAccess* asset = qcore::qcNewFileAccess(file);
  IUnknown* out = nullptr;
  EXPECT_EQ(GetFilterThumbnail(filter_->viewerLink(), asset, kFormatDyoDraw, IID_IUnknown, 10, 10, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(GetFilterThumbnail(filter_->viewerLink(), asset, kFormatDyoDraw, IID_IPixmap, 0, 0, &out), S_OK);
  Picture picture;
  ASSERT_TRUE(readPicture(out, &picture));
  out->Release();
  EXPECT_EQ(picture.width, 800);
  EXPECT_EQ(picture.height, 800);
  EXPECT_EQ(picture.rgb(400, 400), 0xFF0000u);
  // The view of the document is reset once the call is over.
  EXPECT_EQ(viewer_.count(REQ_RESET_VIEW), 1);
  // Without a rendering the preview serves.
  viewer_.drawOnRender = false;
  viewer_.metafilePath.clear();
  ASSERT_EQ(GetFilterThumbnail(filter_->viewerLink(), asset, kFormatDyoDraw, IID_IPixmap, 10, 10, &out), S_OK);
  ASSERT_TRUE(readPicture(out, &picture));
  out->Release();
  EXPECT_EQ(picture.width, 8);
  EXPECT_EQ(picture.rgb(2, 5), gradient(2, 5));
  asset->Release();
}

// A landscape and a portrait thumbnail: each keeps its width and height, and
// the viewer's drawing covers it to its far corner.
TEST_F(Thumbnails, LandscapeAndPortraitThumbnailsKeepTheirShape) {
  const std::string file = writeFile("shapes.dyo", currentDocument(1536, {}));
  qcore::IAssetAccess* asset = qcore::qcNewFileAccess(file);
  for (const auto& [width, height] : {std::pair<LONG, LONG>{120, 40}, {40, 120}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    IUnknown* out = nullptr;
    ASSERT_EQ(GetFilterThumbnail(filter_->viewerLink(), asset, kFormatDyoDraw, IID_IPixmap, width, height, &out), S_OK);
    Picture picture;
    ASSERT_TRUE(readPicture(out, &picture));
    out->Release();
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, height);
    EXPECT_EQ(picture.rgb(width - 1, height - 1), 0xFF0000u);
    EXPECT_EQ(picture.rgb(width - 1, 0), 0xFF0000u);
    EXPECT_EQ(picture.rgb(0, height - 1), 0xFF0000u);
    // The view the viewer draws is as high and as wide as the thumbnail.
    const std::vector<uint8_t>* rect = nullptr;
    const auto all = viewer_.received();
    for (const auto& r : all)
      if (r.code == REQ_API_COMMAND && r.record.size() >= kCommandRecordSize &&
          reqGetWord(r.record.data(), kCmdOffSubCommand) == CMD_SET_VIEW_RECT)
        rect = &r.record;
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(reqGetWord(rect->data(), kReqOffRect + 8), static_cast<uint32_t>(height));
    EXPECT_EQ(reqGetWord(rect->data(), kReqOffRect + 12), static_cast<uint32_t>(width));
  }
  asset->Release();
}

}  // namespace
