// Opening files through the opener with the start-up's format table: one
// real file of each format the viewer reads becomes a document window with
// objects; unknown content and unreadable versions leave no window. The
// model's start-up loads the generated hatch library the same way.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/user/user.h"
#include "tests/viewer/docfile/old_document_builder.h"
#include "tests/viewer/requests/request_builder.h"
#include "viewer/app/command_line.h"
#include "viewer/app/document_windows.h"
#include "viewer/app/global_state.h"
#include "viewer/app/model_startup.h"
#include "viewer/app/open_document.h"
#include "viewer/app/resources.h"
#include "viewer/app/window_procs.h"
#include "viewer/appstate/window_globals.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/base/globals.h"
#include "viewer/base/sysutil.h"
#include "viewer/base/winpath.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/document.h"
#include "viewer/doc/patterns.h"
#include "viewer/doc/settings.h"
#include "viewer/import/cgm/interpret.h"
#include "viewer/import/cgm/reader.h"
#include "viewer/docfile/document_file.h"
#include "viewer/docfile/formats.h"
#include "viewer/docfile/insert.h"
#include "viewer/docfile/old_tables.h"
#include "viewer/docfile/body_v768.h"
#include "viewer/docfile/opener.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/fill.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/model/snap.h"
#include "viewer/port/fontlist.h"
#include "viewer/port/port.h"
#include "viewer/raster/pixcopy.h"
#include "viewer/render/render.h"
#include "viewer/requests/api_view.h"
#include "viewer/raster/pixmap.h"
#include "viewer/text/text_objects.h"
#include "tests/support/corpus.h"
#include "tests/support/test_env.h"

namespace {

const std::string kCorpus = quorvel::test::corpusDir().string();

int32_t countObjects(Handle list) {
  int32_t n = 0;
  for (Handle h = list; h; h = objNext(h)) n += 1 + countObjects(objRecord(h)->firstChild);
  return n;
}

// A chunk document of two lines; from version 610 inside a layer, with a
// group of a third line.
old_doc::Bytes chunkDocument(uint32_t version) {
  old_doc::ChunkDocument d(version);
  if (version >= 610) {
    d.tag("LYST");
    d.common(0);
    d.raw(old_doc::Bytes{'W', 'a', 'l', 'l', 's'});
    d.raw(old_doc::Bytes(27 + 6 + 6 + 4 + 4, 0));
  }
  d.line(11, 1, 0);
  d.line(12, 2, 5);
  if (version >= 610) {
    d.tag("GRST");
    d.line(13, 1, 9);
    d.tag("GEND");
    d.tag("LYND");
  }
  d.tag("FEND");
  return d.build();
}

class Opener : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BaseServices services;
    services.loadString = vwLoadString;  // the log lines' texts
    sysInstallServices(services);
    appClearGlobals();
    tblInitDefaultTables();
    gpInitSharedFonts();
    fntBuildFontList();
    geoSetResolution(96);
    vwClearWindowGlobals();
    ASSERT_TRUE(vwRegisterWindowClasses(nullptr));
    WindowGlobals* g = vwGetWindowGlobals();
    g->frame = CreateWindowExA(0, kFrameClassName, "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
    CLIENTCREATESTRUCT create{nullptr, 1};
    g->mdiClient = CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, g->frame,
                                   nullptr, nullptr, &create);
    docInstallModelNeighbours();
    txtInstallModelNeighbours();
    vwInstallDocumentWindows();
    vwRegisterFileFormats();
  }
  static void TearDownTestSuite() {
    while (HWND w = vwFirstWindowOfKind(kWindowDocument)) appCloseDocumentView(w, 0);
    dfileClearFormats();
    DestroyWindow(vwGetWindowGlobals()->frame);
  }
  void TearDown() override {
    while (HWND w = vwFirstWindowOfKind(kWindowDocument)) appCloseDocumentView(w, 0);
  }

  // Opens the file through the opener: its result, the window and its objects.
  Result open(const std::string& path, HWND* window, int32_t* objects) {
    FileStream* s = nullptr;
    EXPECT_EQ(fsNewStream(&s, pathFromUtf8(path).c_str()), resOk);
    const Result r = dfileOpenFile(s, true, 0, window);
    fsDisposeStream(s);
    Handle layers = nullptr;
    *objects = *window && docGetLayerList(*window, &layers) ? countObjects(layers) - layCountLayers(*window) : 0;
    return r;
  }

  int16_t sniff(const std::string& path) {
    FileStream* s = nullptr;
    EXPECT_EQ(fsNewStream(&s, pathFromUtf8(path).c_str()), resOk);
    int16_t code = 0;
    EXPECT_EQ(dfileSniffFile(s, &code), resOk) << path;
    fsDisposeStream(s);
    return code;
  }

  static std::string temp(const char* name) { return testing::TempDir() + name; }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
  }
};

TEST_F(Opener, OneFileOfEachFormatBecomesADocument) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  struct Case {
    const char* file;
    int16_t code;
    bool drawn = true;  // the CGM decoder reads the file; no interpretation draws it yet
  };
  const Case cases[] = {
      {"/cgm/twenzel-CGM/aandl-clipart/1STPRIZE.CGM", kFormatCgm, false},
      {"/cgm/gnu-plotutils/plot2cgm_d08b196.cgm", kFormatCgm, false},
      {"/tiff/libtiff/palette-1c-8b.tiff", kFormatTiff},
      // Bytes 34-37 of these read 513, an old native version; their own
      // magic says TIFF, and TIFF they open as.
      {"/tiff/libtiff/test_two_ifds.tif", kFormatTiff},
      {"/tiff/libtiff/test_ifd_loop_to_first.tif", kFormatTiff},
      {"/jpeg/libjpeg-turbo/testorig.jpg", kFormatJpeg},
      {"/png/pngsuite/basn2c08.png", kFormatPng},
      {"/pcx/kryptan-pcx-refs/cga__CGA_BW.PCX", kFormatPcx},
      {"/bmp/pillow-bmpsuite/bmp__g__rgb24.bmp", kFormatBmp},
      {"/dwg/libredwg-test-data/example_2000.dwg", kFormatDwg},
      {"/dxf/qcad/flange.dxf", kFormatDxf},
  };
  for (const Case& c : cases) {
    // A copy: the importers write their logs beside the file.
    const std::string path = temp(std::filesystem::path(c.file).filename().c_str());
    copyFile(kCorpus + c.file, path);
    SCOPED_TRACE(c.file);
    EXPECT_EQ(sniff(path), c.code);
    HWND w = nullptr;
    int32_t objects = 0;
    ASSERT_EQ(open(path, &w, &objects), resOk);
    ASSERT_NE(w, nullptr);
    if (c.drawn) {
      EXPECT_GT(objects, 0);
    }
    FileStream* kept = nullptr;
    EXPECT_TRUE(docGetFileStream(w, &kept) && kept);
  }
}

TEST_F(Opener, NativeDocumentsAndUnreadableFiles) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  // A document written by the viewer opens again with its objects.
  HWND source = rndOpenDocumentWindow(nullptr);
  ASSERT_NE(source, nullptr);
  const Point3 a{0, 0, 0}, b{10, 10, 0};
  const StrokeAttributes stroke{1, 1, -256};
  layAddObjectToCurrent(source, objNewLine(&a, &b, &stroke));
  const std::string native = temp("drawing.dyo");
  FileStream* s = nullptr;
  ASSERT_EQ(fsNewStream(&s, pathFromUtf8(native).c_str()), resOk);
  ASSERT_EQ(fsOpen(s, kOpenWrite, true), resOk);
  ASSERT_EQ(dfileWriteObjectTree(s, source, nullptr), resOk);
  fsClose(s);
  fsDisposeStream(s);
  HWND w = nullptr;
  int32_t objects = 0;
  ASSERT_EQ(open(native, &w, &objects), resOk);
  EXPECT_EQ(objects, 1);
  EXPECT_EQ(sniff(native), kFormatNative1536);

  const int32_t windows = vwCountWindowsOfKind(kWindowDocument);
  // Unknown content: 142 and no window left behind.
  const std::string text = temp("notes.dyo");
  std::ofstream(text) << "plain words, no drawing";
  EXPECT_EQ(open(text, &w, &objects), resNoFormat);
  EXPECT_EQ(w, nullptr);
  // Version 1300 is no version of the format: 140, and no other reader is asked.
  std::string bytes(72, '\0');
  bytes.replace(0, 4, "DYOF");
  bytes[6] = 0x05, bytes[7] = 0x14;  // 1300
  const std::string odd = temp("odd.dyo");
  std::ofstream(odd, std::ios::binary) << bytes;
  EXPECT_EQ(open(odd, &w, &objects), resHeaderMismatch);
  // A native file cut short fails and takes its window with it.
  std::ifstream whole(native, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(whole)), {});
  const std::string cut = temp("cut.dyo");
  std::ofstream(cut, std::ios::binary) << content.substr(0, content.size() - 5);
  EXPECT_EQ(open(cut, &w, &objects), resReadError);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(vwCountWindowsOfKind(kWindowDocument), windows);
  // A PNG named like a native document opens as a raster image.
  const std::string png = temp("picture.dyo");
  copyFile(kCorpus + "/png/pngsuite/basn2c08.png", png);
  ASSERT_EQ(open(png, &w, &objects), resOk);
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  Handle current = layGetCurrent(w);
  ASSERT_NE(current, nullptr);
  ASSERT_NE(objRecord(current)->firstChild, nullptr);
  EXPECT_EQ(objRecord(objRecord(current)->firstChild)->kind, ObjKindRaster);
}

TEST_F(Opener, CgmOfEveryEncodingGoesToTheCgmImport) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  // A clear-text file of 200 bytes: shorter than the sniffer's first read.
  std::string small = "BEGMF 'short';\nMFVERSION 1;\nMFELEMLIST 'DRAWINGPLUS';\nBEGPIC 'p';\nBEGPICBODY;\n"
                      "LINE 0,0 100,100;\nENDPIC;\nENDMF;\n";
  small.insert(small.size() - 7, 200 - small.size(), ' ');
  ASSERT_EQ(small.size(), 200u);
  const std::string shortFile = temp("short.cgm");
  std::ofstream(shortFile, std::ios::binary) << small;
  const std::string encoded = temp("encoded.cgm");
  copyFile(kCorpus + "/cgm/imagemagick/character-encoding_input.cgm", encoded);
  const std::string binary = temp("binary.cgm"), clear = temp("clear.cgm");
  copyFile(kCorpus + "/cgm/twenzel-CGM/aandl-clipart/1STPRIZE.CGM", binary);
  copyFile(kCorpus + "/cgm/gnu-plotutils/plot2cgm_d08b196.cgm", clear);
  const struct {
    std::string file;
    Result result;
  } cases[] = {
      {binary, resOk},
      {clear, resOk},
      {shortFile, resOk},
      {encoded, resCgmCharacterEncoded},  // sent to the CGM import, which refuses it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(sniff(c.file), kFormatCgm);
    HWND w = nullptr;
    int32_t objects = 0;
    EXPECT_EQ(open(c.file, &w, &objects), c.result);
    EXPECT_EQ(w != nullptr, c.result == resOk);
  }
  EXPECT_EQ(objLastNotedError(), resCgmCharacterEncoded);
}

// The drawing importer's log beside the file: none for a clean drawing (an
// old one is removed), a line per entity left out, the kit's read error for
// a cut DXF (the kit keeps what it read) and the failed-open line for a
// drawing the kit cannot open, whose error the opener reports.
TEST_F(Opener, DrawingsLogWhatTheyLeaveOutAndADamagedDrawingIsReported) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  std::string cutDwg = slurp(kCorpus + "/dwg/libredwg-test-data/example_2000.dwg");
  ASSERT_GT(cutDwg.size(), 4000u);
  cutDwg.resize(4000);
  const struct {
    const char* corpus;  // copied, or null for the bytes
    std::string bytes;
    const char* name;
    Result result;
    const char* logged;  // null: no log is left
  } cases[] = {
      {"/dxf/libredwg-test-data/2007__Arc.dxf", "", "clean.dxf", resOk, nullptr},
      {"/dxf/libredwg-test-data/2000__Leader.dxf", "", "leader.dxf", resOk, "Unknown element, name: Image, Nr. 9"},
      // Cut before any entity: refused with the kit's read error, not opened empty.
      {nullptr, "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nSECTION\n", "cut.dxf", -1,
       "File not imported"},
      {nullptr, cutDwg, "cut.dwg", -1, "File not imported; errorcode is"},
      // Pairs that open a section but never name one: no drawing.
      {nullptr, "  0\nSECTION\n  0\nEOF\n", "nosection.dxf", -1, "Not a DXF file"},
      {nullptr, "  0\nSECTION\n 12\n#\x01garbage\n  0\nSECTION\n", "garbage.dxf", -1, "File not imported"},
      // A version after the kit's last: its version message, not "not recognised".
      {nullptr, "AC1035" + std::string(400, '\0'), "future.dwg", -1, "DWG version AC1035 is not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = temp(c.name);
    std::ofstream(file + ".LOG") << "an old log";
    if (c.corpus) copyFile(kCorpus + c.corpus, file);
    else std::ofstream(file, std::ios::binary) << c.bytes;
    HWND w = nullptr;
    int32_t objects = 0;
    const Result r = open(file, &w, &objects);
    if (c.result == resOk) {
      EXPECT_EQ(r, resOk);
      EXPECT_NE(w, nullptr);
    } else {
      EXPECT_NE(r, resOk);
      EXPECT_EQ(w, nullptr);
      EXPECT_EQ(objLastNotedError(), r);
    }
    if (c.logged) {
      EXPECT_NE(slurp(file + ".LOG").find(c.logged), std::string::npos) << slurp(file + ".LOG");
    } else {
      EXPECT_FALSE(std::filesystem::exists(file + ".LOG"));
    }
  }
}

// The pixel size a raster file declares in its own header (PNG, BMP, PCX)
// or in its reference decoding beside it (a PNM file): 0 x 0 when unknown.
struct PixelSize {
  int32_t width = 0, height = 0;
};
PixelSize declaredSize(const std::string& path, const std::string& bytes) {
  auto u16 = [&](size_t at) { return int32_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
  auto u32be = [&](size_t at) {
    return int32_t(uint32_t(uint8_t(bytes[at])) << 24 | uint8_t(bytes[at + 1]) << 16 | uint8_t(bytes[at + 2]) << 8 |
                   uint8_t(bytes[at + 3]));
  };
  const std::string ext = std::filesystem::path(path).extension().string();
  if (ext == ".png" && bytes.size() > 24) return {u32be(16), u32be(20)};
  if (ext == ".bmp" && bytes.size() > 26) {
    if (u16(14) == 12) return {u16(18), u16(20)};
    const int32_t h = int32_t(uint32_t(u16(22)) | uint32_t(u16(24)) << 16);
    return {int32_t(uint32_t(u16(18)) | uint32_t(u16(20)) << 16), h < 0 ? -h : h};
  }
  if ((ext == ".pcx" || ext == ".PCX") && bytes.size() > 12) return {u16(8) - u16(4) + 1, u16(10) - u16(6) + 1};
  for (const char* pnm : {".ppm", ".pgm", ".pbm"}) {
    std::ifstream in(std::filesystem::path(path).replace_extension(pnm));
    std::string magic;
    PixelSize size;
    if (in >> magic >> size.width >> size.height) return size;
  }
  return {};
}

// Every raster file of the corpus within the readers' coverage opens as one
// raster object whose frame is its pixel size at its resolution.
TEST_F(Opener, EveryValidRasterFileOpensAtItsPhysicalSize) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(kCorpus + "/png/pngsuite"))
    if (e.path().extension() == ".png" && e.path().filename().string()[0] != 'x') files.push_back(e.path());
  for (const auto& e : fs::directory_iterator(kCorpus + "/bmp/pillow-bmpsuite")) {
    const std::string name = e.path().filename().string();
    if (name.rfind("bmp__g__", 0) == 0 && e.path().extension() == ".bmp") files.push_back(e.path());
  }
  for (const auto& e : fs::directory_iterator(kCorpus + "/pcx/kryptan-pcx-refs"))
    if (e.path().extension() == ".PCX" || e.path().extension() == ".pcx") files.push_back(e.path());
  for (const auto& e : fs::directory_iterator(kCorpus + "/tiff/libtiff"))
    if (e.path().extension() == ".tiff" || e.path().extension() == ".tif") files.push_back(e.path());
  files.push_back(kCorpus + "/jpeg/libjpeg-turbo/testorig.jpg");
  std::sort(files.begin(), files.end());
  int32_t opened = 0;
  std::string refused;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const PixelSize size = declaredSize(file, slurp(file));
    const std::string copy = temp(fs::path(file).filename().c_str());
    copyFile(file, copy);
    HWND w = nullptr;
    int32_t objects = 0;
    const Result r = open(copy, &w, &objects);
    if (r != resOk) {
      refused += " " + fs::path(file).filename().string() + "(" + std::to_string(r) + ")";
      continue;
    }
    ++opened;
    Handle current = layGetCurrent(w);
    ASSERT_NE(current, nullptr);
    const Handle object = objRecord(current)->firstChild;
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(objRecord(object)->kind, ObjKindRaster);
    const RasterObject* raster = objAs<RasterObject>(object);
    // The frame in millimetres is the pixel size at the file's resolution.
    const double width = (raster->frame.xMax - raster->frame.xMin) / 25.4 * raster->xResolution;
    const double height = (raster->frame.yMax - raster->frame.yMin) / 25.4 * raster->yResolution;
    if (size.width > 0) {
      EXPECT_NEAR(width, size.width, 1e-3 * size.width);
      EXPECT_NEAR(height, size.height, 1e-3 * size.height);
    }
    if (fs::path(file).extension() == ".png") {
      EXPECT_EQ(raster->xResolution, 72.0f);
    }
  }
  // Outside the readers' coverage: 16-bit and bit-field BMPs, V4 and V5
  // headers, and TIFF compressions the reader does not decode.
  std::printf("refused:%s\n", refused.c_str());
  EXPECT_GE(opened, 200);
}

// A native document with a raster in its background layer, drawn by
// DvQuorvelRender: the raster shows, under the standard layer's square.
TEST_F(Opener, DvQuorvelRenderDrawsTheBackgroundLayersRasterUnderTheDrawing) {
  namespace fs = std::filesystem;
  HWND source = rndOpenDocumentWindow(nullptr);
  ASSERT_NE(source, nullptr);
  Handle background = layFindBackgroundLayer(source);
  ASSERT_NE(background, nullptr);
  const ModelNeighbours kept = mdlNeighbours();
  mdlNeighbours().imgNewPixMap = [](int32_t w, int32_t h, int16_t type) -> Handle {
    PixMap pm = nullptr;
    const DeviceRect bounds{0, 0, h, w};
    return imgNewPixMap(&pm, static_cast<PixelType>(type), &bounds, nullptr) == resOk ? pm : nullptr;
  };
  mdlNeighbours().imgDisposePixMap = [](Handle h) { imgDisposePixMap(&h); };
  const WorldRect frame{0, 0, 40, 40};
  const Point3 corner{0, 0, 0};
  Handle raster = objNewRaster(&corner, &frame, 72, 72, 1, 1, PixDirect32);
  ASSERT_NE(raster, nullptr);
  uint8_t* px = imgLockPixMap(objAs<RasterObject>(raster)->pixMap);
  px[0] = 0, px[1] = 255, px[2] = 0, px[3] = 0;  // red
  imgUnlockPixMap(objAs<RasterObject>(raster)->pixMap);
  objUpdateBounds(raster);
  layAddObject(source, raster, background);
  const Point3 p[4] = {{10, 10, 0}, {30, 10, 0}, {30, 30, 0}, {10, 30, 0}};
  Handle square = objNewRectangle(&p[0], &p[1], &p[2], &p[3], 1, -256);
  ColourDescriptor black{{0, 0, 0, 1}, kColourModelCmyk, 1};
  objSetSolidFill(&objRecord(square)->fill, &black);
  objUpdateBounds(square);
  layAddObjectToCurrent(source, square);
  const std::string native = temp("background.dyo");
  FileStream* s = nullptr;
  ASSERT_EQ(fsNewStream(&s, pathFromUtf8(native).c_str()), resOk);
  ASSERT_EQ(fsOpen(s, kOpenWrite, true), resOk);
  ASSERT_EQ(dfileWriteObjectTree(s, source, nullptr), resOk);
  fsClose(s);
  fsDisposeStream(s);
  mdlNeighbours() = kept;

  const fs::path out = fs::path(temp("background-render"));
  fs::remove_all(out);
  fs::create_directories(out);
  const std::string command = "'" + (fs::path(QUORVEL_BIN_DIR) / "DvQuorvelRender").string() + "' -w 100 -o '" +
                              out.string() + "' '" + native + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  HWND picture = nullptr;
  int32_t objects = 0;
  ASSERT_EQ(open((out / "background.dyo.png").string(), &picture, &objects), resOk);
  Handle image = objRecord(layGetCurrent(picture))->firstChild;
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(objRecord(image)->kind, ObjKindRaster);
  PixMap pm = objAs<RasterObject>(image)->pixMap;
  DeviceRect bounds{};
  ASSERT_EQ(imgGetPixMapBounds(pm, &bounds), resOk);
  const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  ASSERT_EQ(width, 100);
  const int32_t bytes = imgGetPixMapRowBytes(pm) / width;
  ASSERT_GE(bytes, 3);
  const uint8_t* data = imgLockPixMap(pm);
  auto rgb = [&](double fx, double fy) {
    const uint8_t* q = data + static_cast<size_t>(fy * height) * imgGetPixMapRowBytes(pm) +
                       static_cast<size_t>(fx * width) * bytes + (bytes == 4 ? 1 : 0);
    return static_cast<uint32_t>(q[0]) << 16 | q[1] << 8 | q[2];
  };
  EXPECT_EQ(rgb(0.5, 0.5), 0x000000u);  // the square on top
  EXPECT_EQ(rgb(0.15, 0.15), 0xFF0000u);  // the raster around it
  EXPECT_EQ(rgb(0.85, 0.85), 0xFF0000u);
  imgUnlockPixMap(pm);
}

// Lineweights are paper millimetres: a drawing 20 units wide and one 20000
// units wide, each with a vertical line of 1 mm, give lines of the same
// width in DvQuorvelRender's pictures of one size (the drawing laid on the
// A2 page: 1 mm is 1236 / (594 x 1.04), 2 pixels), never a slab.
TEST_F(Opener, LineweightsKeepTheirPaperWidthAtEveryDrawingSize) {
  namespace fs = std::filesystem;
  const fs::path out = fs::path(temp("lineweights"));
  fs::remove_all(out);
  fs::create_directories(out);
  std::vector<int> widths;
  for (const int size : {20, 20000}) {
    SCOPED_TRACE(size);
    const auto line = [](double x0, double y0, double x1, double y1) {
      return "0\nLINE\n8\n0\n370\n100\n10\n" + std::to_string(x0) + "\n20\n" + std::to_string(y0) + "\n11\n" +
             std::to_string(x1) + "\n21\n" + std::to_string(y1) + "\n";
    };
    const std::string name = "weights-" + std::to_string(size) + ".dxf";
    std::ofstream((out / name).string()) << "0\nSECTION\n2\nENTITIES\n"
                                         << line(0, 0, size, 0) << line(size / 2.0, 0, size / 2.0, size / 2.0)
                                         << "0\nENDSEC\n0\nEOF\n";
    const std::string command = "'" + (fs::path(QUORVEL_BIN_DIR) / "DvQuorvelRender").string() + "' -w 1236 -o '" +
                                out.string() + "' '" + (out / name).string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    HWND picture = nullptr;
    int32_t objects = 0;
    ASSERT_EQ(open((out / (name + ".png")).string(), &picture, &objects), resOk);
    PixMap pm = objAs<RasterObject>(objRecord(layGetCurrent(picture))->firstChild)->pixMap;
    DeviceRect bounds{};
    ASSERT_EQ(imgGetPixMapBounds(pm, &bounds), resOk);
    const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    const int32_t bytes = imgGetPixMapRowBytes(pm) / width;
    const uint8_t* row = imgLockPixMap(pm) + static_cast<size_t>(height / 2) * imgGetPixMapRowBytes(pm);
    int dark = 0;
    for (int32_t x = 0; x < width; ++x) dark += row[x * bytes + (bytes == 4 ? 1 : 0)] < 128;
    imgUnlockPixMap(pm);
    widths.push_back(dark);
  }
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_GE(widths[0], 1);
  EXPECT_LE(widths[0], 3);
  EXPECT_LE(std::abs(widths[0] - widths[1]), 1);
}

// A PNG that cannot be written is a write error that names the folder, not a
// file that cannot be read.
TEST_F(Opener, DvQuorvelRenderReportsAPictureItCannotWriteByItsFolder) {
  namespace fs = std::filesystem;
  HWND source = rndOpenDocumentWindow(nullptr);
  ASSERT_NE(source, nullptr);
  const Point3 a{0, 0, 0}, b{30, 20, 0};
  const StrokeAttributes pen{1, 1, -256};
  layAddObjectToCurrent(source, objNewLine(&a, &b, &pen));
  const std::string native = temp("line.dyo");
  FileStream* s = nullptr;
  ASSERT_EQ(fsNewStream(&s, pathFromUtf8(native).c_str()), resOk);
  ASSERT_EQ(fsOpen(s, kOpenWrite, true), resOk);
  ASSERT_EQ(dfileWriteObjectTree(s, source, nullptr), resOk);
  fsClose(s);
  fsDisposeStream(s);
  appCloseDocumentView(source, 0);
  const struct {
    std::string folder;
    int exit;
    std::string message;
  } cases[] = {
      {temp("render-out"), 0, "opened"},
      {temp("no-such-folder"), 1, "cannot be written into " + temp("no-such-folder")},
  };
  fs::create_directories(cases[0].folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string command = "'" + (fs::path(QUORVEL_BIN_DIR) / "DvQuorvelRender").string() + "' -w 50 -o '" +
                                c.folder + "' '" + native + "' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, p) != nullptr;
    const int status = pclose(p);
    ASSERT_TRUE(read);
    EXPECT_EQ(WEXITSTATUS(status), c.exit);
    std::string fields(line);
    // name, result, message, objects, milliseconds
    const size_t m = fields.find('\t', fields.find('\t') + 1) + 1;
    EXPECT_EQ(fields.substr(m, fields.find('\t', m) - m), c.message);
  }
}

// A document of version 768 or 1024 whose table directory does not match
// the layout is refused: no empty window that a save would write over the
// file with, and the file stays as it was.
TEST_F(Opener, AnOldDocumentWithADamagedDirectoryRefusesToOpen) {
  for (const uint32_t version : {768u, 1024u}) {
    SCOPED_TRACE(version);
    old_doc::Document d(version, false);
    d.setWord(kOldDirReserved, 1);
    d.objects(old_doc::marker(kOldListEnd));
    const std::string path = temp("damaged.dyo");
    const old_doc::Bytes bytes = d.build();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const int32_t windows = vwCountWindowsOfKind(kWindowDocument);
    HWND w = nullptr;
    int32_t objects = 0;
    EXPECT_EQ(open(path, &w, &objects), resHeaderMismatch);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(vwCountWindowsOfKind(kWindowDocument), windows);
    EXPECT_EQ(slurp(path), std::string(bytes.begin(), bytes.end()));
    // The same file with a sound directory opens, as a 3-D document too.
    for (const bool threeD : {false, true}) {
      old_doc::Document sound(version, threeD);
      sound.objects(old_doc::marker(kOldListEnd));
      const old_doc::Bytes bytes = sound.build();
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      EXPECT_EQ(open(path, &w, &objects), resOk) << threeD;
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(docGetFormatVariant(w) != 0, threeD);
    }
  }
}

// The chunk documents before version 768, as a user opens them: through the
// opener, into a window of their own with their objects.
TEST_F(Opener, ChunkDocumentsOfVersions258And610OpenAsDocuments) {
  struct Case {
    uint32_t version;
    int32_t objects;
  };
  for (const Case c : {Case{258, 2}, {610, 3}}) {
    SCOPED_TRACE(c.version);
    const std::string path = temp("chunks.dyo");
    const old_doc::Bytes bytes = chunkDocument(c.version);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_EQ(sniff(path), kFormatNativeOld);
    const int32_t windows = vwCountWindowsOfKind(kWindowDocument);
    HWND w = nullptr;
    int32_t objects = 0;
    ASSERT_EQ(open(path, &w, &objects), resOk);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(vwCountWindowsOfKind(kWindowDocument), windows + 1);
    // The layer of 610 is one of the layers the count leaves out; its group is an object.
    EXPECT_EQ(objects, c.objects + (c.version >= 610 ? 1 : 0));
    appCloseDocumentView(w, 0);
  }
}

TEST_F(Opener, AMissingFileOpensNothing) {
  FileStream* s = nullptr;
  ASSERT_EQ(fsNewStream(&s, pathFromUtf8(temp("absent.dyo")).c_str()), resOk);
  const int32_t windows = vwCountWindowsOfKind(kWindowDocument);
  EXPECT_EQ(appOpenDocumentFile(s, 0), resOk);
  EXPECT_EQ(vwCountWindowsOfKind(kWindowDocument), windows);
  fsDisposeStream(s);
}

}  // namespace

namespace {

TEST_F(Opener, TheGeneratedLibraryGivesHatches1To19AndWithoutItTheModelStillStarts) {
  namespace fs = std::filesystem;
  const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "DefaultHatchings.dyo";
  fs::copy_file(fs::path(QUORVEL_BIN_DIR) / "DefaultHatchings.dyo", beside, fs::copy_options::overwrite_existing);
  const int32_t windows = vwCountWindowsOfKind(kWindowDocument);
  ASSERT_EQ(docInitModelTables(), resOk);
  EXPECT_EQ(appHatchLibraryResult(), resOk);
  AttributeTableSet set{};
  set.hatches = appGetDefaultTables()->hatches;
  for (int32_t n = 1; n <= 19; ++n) EXPECT_GT(tblFindHatchByObjectId(&set, n), 0) << "hatch " << n;
  EXPECT_EQ(vwCountWindowsOfKind(kWindowDocument), windows);  // the library's window is closed again

  fs::remove(beside);
  testing::internal::CaptureStderr();
  EXPECT_EQ(docInitModelTables(), resOk);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(appHatchLibraryResult(), resOk);
  EXPECT_NE(said.find("DefaultHatchings.dyo"), std::string::npos) << said;
}

// The model's start-up clears what an earlier insertion or drawing left
// behind and sets the snapping box and the draw options to their start values.
TEST_F(Opener, ModelStartUpResetsInsertionSnapBoxAndDrawOptions) {
  appGetInsertState()->threeD = true;
  appGetDrawOptions()->first = 7;
  appGetDrawOptions()->words[2] = 9;
  testing::internal::CaptureStderr();
  ASSERT_EQ(docInitModelTables(), resOk);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(appGetInsertState()->threeD);
  EXPECT_EQ(appGetDrawOptions()->first, 1);
  EXPECT_EQ(appGetDrawOptions()->second, 16);
  EXPECT_EQ(appGetDrawOptions()->words[2], 0u);
  const WorldRect* box = objGetSnapBounds();
  EXPECT_EQ(box->xMin, -1e6f);
  EXPECT_EQ(box->yMin, -1e6f);
  EXPECT_EQ(box->xMax, 1e6f);
  EXPECT_EQ(box->yMax, 1e6f);
}

}  // namespace

namespace {

// A JFIF density gives the pixels their shape up to 4:1; beyond that the
// ratio is a fault of the writer: it is ignored, the larger density taken
// both ways, and the import's log says so.
TEST_F(Opener, AJpegDensityRatioOverFourToOneIsIgnoredAndLogged) {
  QUORVEL_SKIP_WITHOUT_CORPUS(kCorpus + "/jpeg/libjpeg-turbo/testorig.jpg");
  const std::string original = slurp(kCorpus + "/jpeg/libjpeg-turbo/testorig.jpg");
  ASSERT_GT(original.size(), 20u);
  ASSERT_EQ(original.compare(6, 5, std::string("JFIF\0", 5)), 0);
  const struct {
    uint16_t x, y;
    float xDpi, yDpi;
    bool logged;
  } cases[] = {{72, 18, 72, 18, false}, {73, 18, 73, 73, true}, {18, 72, 18, 72, false}, {18, 73, 73, 73, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " x " + std::to_string(c.y));
    std::string bytes = original;
    bytes[13] = 1;  // dots per inch
    bytes[14] = static_cast<char>(c.x >> 8), bytes[15] = static_cast<char>(c.x);
    bytes[16] = static_cast<char>(c.y >> 8), bytes[17] = static_cast<char>(c.y);
    const std::string file = temp("density.jpg");
    std::filesystem::remove(file + ".LOG");
    std::ofstream(file, std::ios::binary) << bytes;
    HWND w = nullptr;
    int32_t objects = 0;
    ASSERT_EQ(open(file, &w, &objects), resOk);
    const Handle object = objRecord(layGetCurrent(w))->firstChild;
    ASSERT_NE(object, nullptr);
    const RasterObject* raster = objAs<RasterObject>(object);
    EXPECT_FLOAT_EQ(raster->xResolution, c.xDpi);
    EXPECT_FLOAT_EQ(raster->yResolution, c.yDpi);
    const std::string log = std::filesystem::exists(file + ".LOG") ? slurp(file + ".LOG") : "";
    EXPECT_EQ(log.find("aspect ratio over 4:1 ignored") != std::string::npos, c.logged) << log;
  }
}

}  // namespace

namespace {

// A JPEG whose EXIF block says it is to be seen turned a quarter clockwise
// opens turned: its raster is as tall as the stored image is wide, and the
// stored top row is its right column.
TEST_F(Opener, AJpegOpensTurnedAsItsExifOrientationSays) {
  QUORVEL_SKIP_WITHOUT_CORPUS(kCorpus + "/jpeg/libjpeg-turbo/testorig.jpg");
  const std::string original = slurp(kCorpus + "/jpeg/libjpeg-turbo/testorig.jpg");
  ASSERT_GT(original.size(), 20u);
  // APP1 "Exif": a big-endian TIFF header, one entry: orientation 6.
  const std::string block = std::string("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 32);
  std::string segment = "\xFF\xE1";
  segment += static_cast<char>((block.size() + 2) >> 8);
  segment += static_cast<char>(block.size() + 2);
  const std::string turnedBytes = original.substr(0, 2) + segment + block + original.substr(2);
  PixMap maps[2] = {nullptr, nullptr};
  const std::string files[2] = {temp("stored.jpg"), temp("turned.jpg")};
  std::ofstream(files[0], std::ios::binary) << original;
  std::ofstream(files[1], std::ios::binary) << turnedBytes;
  for (int i = 0; i < 2; ++i) {
    HWND w = nullptr;
    int32_t objects = 0;
    ASSERT_EQ(open(files[i], &w, &objects), resOk);
    const Handle object = objRecord(layGetCurrent(w))->firstChild;
    ASSERT_NE(object, nullptr);
    maps[i] = objAs<RasterObject>(object)->pixMap;
  }
  DeviceRect s{}, t{};
  imgGetPixMapBounds(maps[0], &s);
  imgGetPixMapBounds(maps[1], &t);
  ASSERT_EQ(t.right, s.bottom);
  ASSERT_EQ(t.bottom, s.right);
  int wrong = 0;
  for (int32_t y = 0; y < s.bottom; y += 7)
    for (int32_t x = 0; x < s.right; x += 5) {
      ColorQuad a, b;
      imgGetPixelColor(maps[0], DevicePoint{x, y}, &a);
      imgGetPixelColor(maps[1], DevicePoint{s.bottom - 1 - y, x}, &b);
      wrong += a.red != b.red || a.green != b.green || a.blue != b.blue;
    }
  EXPECT_EQ(wrong, 0);
}

}  // namespace

namespace {

// What a document holds, object by object in reading order: kind and
// element count, so that an object built from part of its record shows.
using Shape = std::vector<std::pair<int16_t, int32_t>>;
void shapeOf(Handle list, Shape* out) {
  for (Handle h = list; h; h = objNext(h)) {
    out->emplace_back(objKindOf(h), objRecord(h)->elementCount);
    shapeOf(objRecord(h)->firstChild, out);
  }
}
// Whether every object of `part` is one of `whole`'s, each taken once.
bool isPartOf(Shape part, Shape whole) {
  std::sort(part.begin(), part.end());
  std::sort(whole.begin(), whole.end());
  return std::includes(whole.begin(), whole.end(), part.begin(), part.end());
}

struct Sample {
  const char* name;
  old_doc::Bytes bytes;
  bool cutsFail;  // the format's end is known: every cut is an error
};

// Documents of every version the viewer reads, each with a few objects
// (and child lists where the version has them).
std::vector<Sample> samplesOfEveryVersion() {
  std::vector<Sample> samples;
  // 1536 and 1280, and the 3-D variant (1616), by the viewer's writer.
  const struct {
    const char* name;
    uint32_t version;
    bool threeD;
  } current[] = {{"1536", 0, false}, {"1616", 0, true}, {"1280", 1280, false}};
  for (const auto& c : current) {
    HWND w = rndOpenDocumentWindow(nullptr);
    if (!w) return {};
    DocumentSettings s{};
    docGetSettings(w, &s);
    s.view.formatVariant = c.threeD ? 1 : 0;
    docSetSettings(w, &s);
    const StrokeAttributes stroke{1, 1, -256};
    const Point3 a{0, 0, 0}, b{10, 10, 0}, c1{20, 0, 0}, c2{30, 0, 0}, c3{30, 10, 0}, c4{20, 10, 0}, m{50, 5, 0};
    layAddObjectToCurrent(w, objNewLine(&a, &b, &stroke));
    layAddObjectToCurrent(w, objNewRectangle(&c1, &c2, &c3, &c4, 1, -256));
    layAddObjectToCurrent(w, objNewEllipse(nullptr, &m, 4, 90, 0, 0, 360, 1, -256));
    Handle group = objNewGroup();
    Handle members = nullptr;
    objListPushFront(objNewLine(&b, &c1, &stroke), &members);
    objListPushFront(objNewLine(&c3, &m, &stroke), &members);
    objListInsertChildren(members, group, true);
    objUpdateBounds(group);
    layAddObjectToCurrent(w, group);
    const std::string path = testing::TempDir() + "sample.dyo";
    FileStream* f = nullptr;
    fsNewStream(&f, pathFromUtf8(path).c_str());
    const bool written = f && fsOpen(f, kOpenWrite, true) == resOk && dfileWriteObjectTree(f, w, nullptr, c.version) == resOk;
    if (f) {
      fsClose(f);
      fsDisposeStream(f);
    }
    appCloseDocumentView(w, 0);
    if (!written) return {};
    std::ifstream in(path, std::ios::binary);
    samples.push_back({c.name, old_doc::Bytes(std::istreambuf_iterator<char>(in), {}), true});
  }
  // 768 and 1024 (2-D and 3-D): a layer with a child list, records after it.
  const auto sizeFor = [](int16_t kind, int32_t n) { return objRecordSize(kind, n) - 8; };
  const auto polyline = [&](int n, bool threeD) {
    std::vector<std::vector<float>> points;
    for (int i = 0; i <= n; ++i) points.push_back({float(i), float(i * 2), float(i * 3)});
    return old_doc::record(ObjKindPolyline, 0,
                           old_doc::pointData(old_doc::Common{}, threeD, points, std::vector<old_doc::Ids>(n), nullptr),
                           sizeFor(ObjKindPolyline, n));
  };
  const struct {
    const char* name;
    uint32_t version;
    bool threeD;
  } old[] = {{"768", 768, false}, {"1024", 1024, false}, {"1024 3-D", 1024, true}};
  for (const auto& o : old) {
    old_doc::Document d(o.version, o.threeD);
    d.block(kOldDirPens, old_doc::penBlock({old_doc::Pen{6, "Thin"}}));
    old_doc::Bytes list =
        old_doc::record(ObjKindLayer, 0, old_doc::layerData(3, "L", 0, 0, 0), sizeFor(ObjKindLayer, 0));
    for (const old_doc::Bytes& part : {old_doc::marker(kOldChildList), polyline(2, o.threeD), polyline(3, o.threeD),
                                       old_doc::marker(kOldListEnd), polyline(1, o.threeD), old_doc::marker(kOldListEnd)})
      list.insert(list.end(), part.begin(), part.end());
    d.objects(list);
    samples.push_back({o.name, d.build(), false});
  }
  // The chunk streams: without a common object header (258), with 8 bytes
  // of it (595) and with 12 and layers and groups (610).
  for (const uint32_t version : {258u, 595u, 610u}) {
    samples.push_back({version == 258 ? "258" : version == 595 ? "595" : "610", chunkDocument(version), false});
  }
  return samples;
}

}  // namespace

// A native file cut short at any offset, of any version, never crashes and
// never leaves a window behind when it fails. A file whose layout knows its
// end (1280 and later) fails at every cut but the one that drops only the
// stream's last end tag; the older layouts read up to the cut and keep the
// whole records before it, never an object built from part of a record.
TEST_F(Opener, ANativeFileCutAtAnyOffsetFailsOrKeepsOnlyWholeRecords) {
  const std::vector<Sample> samples = samplesOfEveryVersion();
  ASSERT_EQ(samples.size(), 9u);
  const std::string path = temp("cut.dyo");
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.name);
    const auto write = [&](size_t n) {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(sample.bytes.data()), static_cast<std::streamsize>(n));
      out.close();
      return !out.fail();
    };
    ASSERT_TRUE(write(sample.bytes.size()));
    HWND w = nullptr;
    int32_t objects = 0;
    ASSERT_EQ(open(path, &w, &objects), resOk);
    ASSERT_NE(w, nullptr);
    Shape whole;
    Handle layers = nullptr;
    docGetLayerList(w, &layers);
    shapeOf(layers, &whole);
    ASSERT_GE(objects, 2);
    appCloseDocumentView(w, 0);
    const int32_t windows = vwCountWindowsOfKind(kWindowDocument);
    int opened = 0;
    for (size_t n = 0; n < sample.bytes.size(); ++n) {
      ASSERT_TRUE(write(n));
      w = nullptr;
      const Result r = open(path, &w, &objects);
      if (r != resOk) {
        EXPECT_EQ(w, nullptr) << "cut at " << n;
        EXPECT_EQ(vwCountWindowsOfKind(kWindowDocument), windows) << "cut at " << n;
        continue;
      }
      ++opened;
      ASSERT_NE(w, nullptr) << "cut at " << n;
      const bool lastEndTag = n == sample.bytes.size() - 2;
      if (sample.cutsFail) {
        EXPECT_TRUE(lastEndTag) << "cut at " << n << " opened";
      }
      Shape part;
      docGetLayerList(w, &layers);
      shapeOf(layers, &part);
      EXPECT_TRUE(isPartOf(part, whole)) << "cut at " << n << ": an object the whole file does not hold";
      appCloseDocumentView(w, 0);
    }
    // The older layouts do open their cut files (with what was read).
    if (!sample.cutsFail) {
      EXPECT_GT(opened, 0);
    }
  }
}

namespace {

// What a command prints.
std::string output(const std::string& command) {
  std::string said;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) said += buffer;
    pclose(p);
  }
  while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
  return said;
}

}  // namespace

// The font names of a CGM's FONT LIST, PostScript's and the CGM's own, each
// find the installed family that fontconfig itself ranks first for the
// name's family (or its metric twin, second): a serif for Times, a sans for
// Helvetica, a fixed pitch for Courier, never a face of another kind.
TEST_F(Opener, CgmFontNamesMapToTheFamiliesFontconfigGivesThem) {
  if (std::system("fc-match --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "fontconfig's fc-match is missing";
  const struct {
    const char* name;
    const char* family;  // what fontconfig is asked
    uint16_t style;
  } cases[] = {
      {"Times-Roman", "Times", 0},         {"Times-Bold", "Times", 1},
      {"Times-BoldItalic", "Times", 3},    {"TIMES_ROMAN", "Times", 0},
      {"Helvetica", "Helvetica", 0},       {"Helvetica-Oblique", "Helvetica", 2},
      {"Courier", "Courier", 0},           {"Courier-Bold", "Courier", 1},
      {"Palatino-Roman", "Palatino", 0},   {"NewCenturySchlbk-Roman", "NewCenturySchlbk", 0},
      {"Bookman-Light", "Bookman", 0},     {"AvantGarde-Book", "AvantGarde", 0},
  };
  std::string list = "FONTLIST";
  for (const auto& c : cases) list += std::string(" '") + c.name + "'";
  const std::string text = "BEGMF 'fonts';\nMFVERSION 1;\nMFDESC 'fonts';\n" + list + ";\nBEGPIC 'p';\nBEGPICBODY;\nLINE 0,0 100,100;\nENDPIC;\nENDMF;\n";
  cgmInstallInterpretation();  // as the import entry does
  CgmReader* r = nullptr;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  ASSERT_EQ(cgmNewReader(&r, static_cast<uint16_t>(cgmDetectEncoding(bytes, text.size()))), resOk);
  r->window = rndOpenDocumentWindow(nullptr);
  cgmSetReaderData(r, bytes, text.size());
  ASSERT_EQ(cgmRunImport(r), resOk);
  ASSERT_EQ(r->textFormats.size(), std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k) {
    const auto& c = cases[k];
    SCOPED_TRACE(c.name);
    char16_t face[kFontNameLength] = {};
    ASSERT_TRUE(fntGetFontName(r->textFormats[k].fontId, face));
    const std::string ours = pathUtf8(face);
    // The family that draws our face, and fontconfig's ranking for the name's.
    const std::string drawn = output("fc-match -f '%{family[0]}' '" + ours + "'");
    const std::string ranked = output("fc-match -s -f '%{family[0]}\\n' '" + std::string(c.family) + "'");
    std::vector<std::string> first;
    for (size_t at = 0; at < ranked.size() && first.size() < 2;) {
      const size_t end = std::min(ranked.find('\n', at), ranked.size());
      const std::string family = ranked.substr(at, end - at);
      if (std::find(first.begin(), first.end(), family) == first.end()) first.push_back(family);
      at = end + 1;
    }
    EXPECT_NE(std::find(first.begin(), first.end(), drawn), first.end())
        << c.name << " is drawn in " << drawn << " (face " << ours << "); fontconfig ranks first " << ranked.substr(0, 80);
    EXPECT_EQ(r->textFormats[k].style, c.style);
  }
  cgmFreeReader(r);
}

namespace {

std::vector<std::pair<std::u16string, std::u16string>> g_cannotOpen;

void noteCannotOpen(const std::u16string& name, const std::u16string& reason) { g_cannotOpen.emplace_back(name, reason); }

// Runs `open` while a watchdog stands by: a call still waiting after ten
// seconds (an opener reading a named pipe that has no writer) is freed by
// opening and closing the pipe's other end, and reported as hung.
bool returnsInTime(const std::string& path, const std::function<void()>& open) {
  std::atomic<bool> done{false}, hung{false};
  std::thread watchdog([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done) return;
    hung = true;
    // Each open of the other end frees one wait; its close ends a read.
    while (!done) {
      const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (fd >= 0) ::close(fd);
    }
  });
  open();
  done = true;
  watchdog.join();
  return !hung;
}

}  // namespace

// A file that cannot be opened, given on the command line, chosen from the
// Open menu or named by a client's request: nothing opens, the user is told
// once with the file's name and the reason, the request is answered with a
// failure; none of them waits on a named pipe in the file's place.
TEST_F(Opener, EveryOpenerSaysAMissingFolderPipeOrEmptyFileCannotBeOpened) {
  const std::filesystem::path dir = quorvel::test::freshDir("viewer-cannot-open");
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    std::u16string reason;  // the opener's own reason (the Open menu and a handed-over name)
    int32_t requestResult;
  };
  const Case cases[] = {
      {"missing.cgm", [](const std::string&) {}, u"it does not exist", resFileMissing},
      {"folder.cgm", [](const std::string& p) { std::filesystem::create_directory(p); },
       u"it is a folder, pipe or device, not a file", resNotAFile},
      {"pipe.cgm", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       u"it is a folder, pipe or device, not a file", resNotAFile},
      {"empty.cgm", [](const std::string& p) { std::ofstream{p}; }, u"its format is not recognised", -resNoFormat},
  };
  vwSetFileArgReporter(noteCannotOpen);
  vwSetFileArgOpener([](const std::u16string& name) { vwOpenNamedFile(name); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    c.make(path);
    const std::u16string path16 = pathFromUtf8(path);

    // The Open menu's path.
    g_cannotOpen.clear();
    Result menu = resOk;
    EXPECT_TRUE(returnsInTime(path, [&] { menu = vwOpenNamedFile(path16); }));
    EXPECT_NE(menu, resOk);
    ASSERT_EQ(g_cannotOpen.size(), 1u);
    EXPECT_EQ(g_cannotOpen[0].first, path16);
    EXPECT_EQ(g_cannotOpen[0].second, c.reason);

    // The command line: checked before any opener, or refused by it.
    g_cannotOpen.clear();
    const std::string line = "\"" + path + "\"";
    EXPECT_TRUE(returnsInTime(path, [&] { vwParseCommandLine(line.c_str()); }));
    ASSERT_EQ(g_cannotOpen.size(), 1u);
    EXPECT_EQ(g_cannotOpen[0].first, path16);
    EXPECT_FALSE(g_cannotOpen[0].second.empty());

    // A client's request to open it into a view.
    std::vector<uint8_t> record = reqtest::command(CMD_OPEN_DOCUMENT, u"");
    std::memcpy(record.data() + kCmdOffPath, path16.data(), path16.size() * 2);
    int32_t answer = 1;
    EXPECT_TRUE(returnsInTime(path, [&] { answer = reqOpenDocumentCommand(record.data()); }));
    EXPECT_EQ(answer, c.requestResult);
    EXPECT_EQ(vwCountWindowsOfKind(kWindowDocument), 0);
  }
  vwSetFileArgOpener(nullptr);
  vwSetFileArgReporter(nullptr);
  g_cannotOpen.clear();
}
