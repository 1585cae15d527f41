// The image filter in the running client under Xvfb: the filter module is
// registered as the program registers its plug-ins; Ctrl+K catalogs a folder
// of JPEG, PNG, TIFF, BMP and GIF files, a damaged PNG, a JPEG cut short and
// a JPEG with garbled data. In the catalog file each picture has its format
// and a thumbnail that equals the library's own decoding shrunk alike; the
// damaged ones have their format and no thumbnail (not one of made-up
// pixels), and the run's error list names each of them. Records > Turn JPEG Right
// on the cataloged JPEG turns the file as jpegtran turns it, and the record
// follows. A screenshot of the thumbnails is kept in artifacts/.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "application/catalog/catalog_view.h"
#include "application/catalog/record_list.h"
#include "application/shell/application.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_list_control.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/standard_fields.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/plugins/imagefilter/image_references.h"
#include "tests/support/corpus.h"
#include "tests/support/test_env.h"
#include "tests/support/screen_test.h"

namespace {

namespace fs = std::filesystem;
using namespace imagefilter_test;

int run(const std::string& command) { return std::system(command.c_str()); }

// What the catalog file holds of each record, by name.
struct Stored {
  std::string format;
  Bytes thumbnail;
  double width = -1;
};
std::map<std::string, Stored> storedRecords(const fs::path& catalog) {
  std::map<std::string, Stored> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(catalog.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
  const char* sql =
      "SELECT n.value, f.uid, v.value FROM RecordValues v JOIN FieldDefinitions f ON f.short_id = v.field_id "
      "JOIN RecordValues n ON n.record_id = v.record_id "
      "JOIN FieldDefinitions nf ON nf.short_id = n.field_id AND nf.uid = ?1";
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
    const auto name = qcore::guidToBytes(qcore::kFieldRecordName);
    sqlite3_bind_blob(s, 1, name.data(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) {
      Stored& r = out[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))];
      const auto* uid = static_cast<const uint8_t*>(sqlite3_column_blob(s, 1));
      auto is = [&](const GUID& g) {
        const auto bytes = qcore::guidToBytes(g);
        return sqlite3_column_bytes(s, 1) == int(bytes.size()) && std::equal(bytes.begin(), bytes.end(), uid);
      };
      if (is(qcore::kFieldFormat)) {
        r.format = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
      } else if (is(qcore::kFieldThumbnail)) {
        const auto* b = static_cast<const uint8_t*>(sqlite3_column_blob(s, 2));
        r.thumbnail.assign(b, b + sqlite3_column_bytes(s, 2));
      } else if (is(qcore::kFieldImageWidth)) {
        r.width = sqlite3_column_double(s, 2);
      }
    }
  } else {
    ADD_FAILURE() << sqlite3_errmsg(db);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// The same, as the running program's catalog holds it (the file stays
// locked while the catalog is open).
std::map<std::string, Stored> heldRecords(CCatalogView* w) {
  std::map<std::string, Stored> out;
  for (long row = 0; row < w->getCollection()->getCount(); ++row) {
    RecordKey key;
    if (!w->getCollection()->getIndAssetTag(row, &key)) continue;
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(key.catalogId);
    if (!c) continue;
    qcore::CatalogLock lock(key.catalogId);
    auto value = [&](const GUID& uid) {
      qcore::Value v;
      if (const qcore::FieldDef* f = c->fields().byUid(qcore::TableKind::Records, uid)) {
        EXPECT_TRUE(c->records().getValue(qcore::TableKind::Records, key.recordId, f->shortId, &v).isOk());
      }
      return v;
    };
    const qcore::Value name = value(qcore::kFieldRecordName), format = value(qcore::kFieldFormat),
                       thumbnail = value(qcore::kFieldThumbnail), width = value(qcore::kFieldImageWidth);
    if (!std::holds_alternative<std::string>(name)) continue;
    Stored& r = out[std::get<std::string>(name)];
    if (std::holds_alternative<std::string>(format)) r.format = std::get<std::string>(format);
    if (std::holds_alternative<qcore::Bytes>(thumbnail)) r.thumbnail = std::get<qcore::Bytes>(thumbnail);
    if (std::holds_alternative<double>(width)) r.width = std::get<double>(width);
  }
  return out;
}

// A JPEG file's pixels by libjpeg-turbo.
Rgb decodedJpeg(const fs::path& path) {
  const Bytes b = fileBytes(path);
  Rgb r;
  tjhandle tj = tjInitDecompress();
  int w = 0, h = 0, sub = 0, space = 0;
  if (tj && tjDecompressHeader3(tj, b.data(), b.size(), &w, &h, &sub, &space) == 0) {
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 3);
    if (tjDecompress2(tj, b.data(), b.size(), rows.data(), w, 0, h, TJPF_RGB, 0) == 0) {
      r.width = w;
      r.height = h;
      for (size_t i = 0; i < rows.size(); i += 3) r.pixels.push_back(uint32_t(rows[i]) << 16 | uint32_t(rows[i + 1]) << 8 | rows[i + 2]);
    }
  }
  if (tj) tjDestroy(tj);
  return r;
}

class ImageCatalogingScreenTest : public quorvel::test::ScreenTest {
 protected:
  static void SetUpTestSuite() {
    if (!startScreen("1024x768x24")->running()) return;
    ursAddStringsFolder(CLIENT_RESOURCES);
    // As the program registers the modules beside it.
    HMODULE module = LoadLibraryA(IMAGE_FILTER_PLUGIN);
    auto reg = module ? reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DllRegisterServer")))
                      : nullptr;
    registered = reg && reg() == S_OK;
  }
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    if (run("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(registered) << "the image filter module did not register";
  }
  static void pump(CApplication& app, int turns = 50) { ScreenTest::pump(app, turns); }
  // Keys from another thread while this one turns the loop (a menu runs its
  // own loop); each stroke once the one before had its effect.
  void keys(CApplication& app, const std::vector<std::string>& steps) {
    quorvel::test::xdotoolSteps([&] { pump(app, 20); }, steps);
    pump(app, 100);
  }
  static std::string screenPoint(CP_Pane* pane, CP_Point local) {
    POINT p = pane->LocalToPort(local).ToPOINT();
    ClientToScreen(pane->GetPortWindow(), &p);
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }
  static inline bool registered = false;
};

TEST_F(ImageCatalogingScreenTest, CatalogingPicturesGivesFormatsAndThumbnailsAndTurningAJpegTurnsItsFile) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir("tiff/libtiff"));
  const fs::path dir = quorvel::test::freshDir("image_cataloging_screen");
  const fs::path folder = dir / "pictures";
  fs::create_directories(folder);
  // The pictures and their references: each library's own reading.
  struct Picture {
    const char* source;  // in the corpus; null: written here
    const char* name;
    const char* format;
    Rgb (*reference)(const fs::path&);
    const char* referenceFile;  // null: the file itself
    double meanTolerance;
  };
  const Picture pictures[] = {
      {"jpeg/libjpeg-turbo/testorig.jpg", "photo.jpg", "JPEG", readNetpbm, "jpeg/libjpeg-turbo/testorig.ppm", 3.0},
      {"png/libjpeg-turbo/vgl_5674_0098.png", "drawing.png", "PNG", readPngWithLibpng, nullptr, 0.5},
      {"tiff/libtiff/rgb-3c-8b.tiff", "scan.tiff", "TIFF", readNetpbm, "tiff/libtiff/rgb-3c-8b.ppm", 0.5},
      {"bmp/libjpeg-turbo/shira_bird8.bmp", "bird.bmp", "BMP", readBmpWithTurbojpeg, nullptr, 0.5},
      {nullptr, "frame.gif", "GIF", nullptr, nullptr, 0},
  };
  for (const Picture& p : pictures)
    if (p.source) fs::copy_file(quorvel::test::corpusDir(p.source), folder / p.name);
  ASSERT_TRUE(writeGif(folder / "frame.gif", 0, 0, 40, 30, true));
  fs::copy_file(quorvel::test::corpusDir("png/pngsuite/xcsn0g01.png"), folder / "damaged.png");
  // The JPEGs libjpeg decodes with only a warning: grey below the cut, noise
  // where the data is garbled.
  const Bytes jpeg = fileBytes(quorvel::test::corpusDir("jpeg/libjpeg-turbo/testorig.jpg"));
  writeBytes(folder / "cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)));
  Bytes garbled = jpeg;
  uint32_t noise = 12345;
  for (size_t i = garbled.size() * 3 / 5; i < garbled.size() * 3 / 5 + 200; ++i) {
    noise = noise * 1103515245u + 12345u;
    const uint8_t v = uint8_t(noise >> 16);
    garbled[i] = v == 0xFF ? 0x7F : v;  // no marker
  }
  writeBytes(folder / "garbled.jpg", garbled);
  const std::set<std::string> damagedNames = {"damaged.png", "cut.jpg", "garbled.jpg"};

  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  // What the program would show in its message box.
  std::vector<std::string> shown;
  uerSetPresenter([&](const CXString&, const CXString& message) { shown.push_back(message.getUTF8()); });
  const fs::path catalog = dir / "pictures.ccf";
  ASSERT_EQ(cattest::makeCatalog(catalog.string(), "Pictures", 0), "");
  CCatalogView* w = nullptr;
  ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(catalog.string()).getUChars(), nullptr, &w), 1);
  pump(app, 200);

  // Ctrl+K: the folder is chosen in the file dialog.
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& dialog) {
    dialog.GetNameField()->SetText(CXString::fromUTF8(dir.string()));
    dialog.Accept();
    CUI_ListControl* names = dialog.GetList();
    for (long r = 0; r < names->CountItems(); ++r)
      if (names->GetItemText(r, 0).getUTF8() == "pictures/") names->SetSelectItem(r, true);
    dialog.Accept();
  });
  keys(app, {"key ctrl+k"});
  ASSERT_TRUE(pumpUntil(app, [&] { return w->countCatalogingThreads() == 0 && w->getCollection()->getCount() == 8; }));
  CP_FileDialogWindow::SetOpenedHook(nullptr);
  // The run's error list names each damaged file, on a line of its own.
  ASSERT_TRUE(pumpUntil(app, [&] { return !shown.empty(); }));
  const std::string& errors = shown.front();
  for (const std::string& name : damagedNames) {
    const size_t at = errors.find("\"" + (folder / name).string() + "\"");
    ASSERT_NE(at, std::string::npos) << name << " in " << errors;
    const size_t end = errors.find('\n', at);
    const std::string line = errors.substr(at, end == std::string::npos ? std::string::npos : end - at);
    EXPECT_NE(line.find(name.ends_with(".png") ? "PNG" : "JPEG data is broken"), std::string::npos) << line;
  }
  EXPECT_EQ(errors.find("photo.jpg"), std::string::npos) << errors;

  std::map<std::string, Stored> stored = heldRecords(w);
  ASSERT_EQ(stored.size(), 8u);
  EXPECT_EQ(stored["damaged.png"].format, "PNG");
  for (const std::string& name : damagedNames) EXPECT_TRUE(stored[name].thumbnail.empty()) << name;
  EXPECT_EQ(stored["cut.jpg"].format, "JPEG");
  EXPECT_EQ(stored["garbled.jpg"].format, "JPEG");
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    const Stored& s = stored[p.name];
    EXPECT_EQ(s.format, p.format);
    const Rgb thumbnail = rgbOfPng(s.thumbnail);
    ASSERT_GT(thumbnail.width, 0);
    if (!p.reference) {
      // The GIF fits the thumbnail as it is: its own colours, pixel for pixel.
      ASSERT_EQ(thumbnail.width, 40);
      long wrong = 0;
      for (long y = 0; y < 30; ++y)
        for (long x = 0; x < 40; ++x) {
          const int index = int((x / 3 + y / 2) % 4);
          wrong += thumbnail.at(x, y) != (index == 3 ? 0xFFFFFFu : gifColour(index));
        }
      EXPECT_EQ(wrong, 0);
      continue;
    }
    const Rgb reference = p.reference(quorvel::test::corpusDir(p.referenceFile ? p.referenceFile : p.source));
    ASSERT_GT(reference.width, 0);
    EXPECT_EQ(std::max(thumbnail.width, thumbnail.height), std::min(128L, std::max(reference.width, reference.height)));
    const Difference d = difference(thumbnail, shrunk(reference, thumbnail.width, thumbnail.height));
    EXPECT_LE(d.mean, p.meanTolerance);
  }
  EXPECT_NEAR(stored["photo.jpg"].width, 227 / 72.0, 1e-9);

  // Records > Turn JPEG Right on the photo's row.
  const fs::path photo = folder / "photo.jpg";
  const Bytes before = fileBytes(photo);
  const fs::path expected = dir / "expected.jpg";
  ASSERT_EQ(run("jpegtran -copy all -rotate 90 '" + photo.string() + "' > '" + expected.string() + "'"), 0);
  long row = -1;
  for (long r = 0; r < w->getCollection()->getCount(); ++r) {
    CXString text;
    if (CCatalogRows::getItemInfo(r, 0, nullptr, text, nullptr, 0, w) && text.getUTF8() == "photo.jpg") row = r;
  }
  ASSERT_GE(row, 0);
  const CP_Rect cell = w->getRecordList()->GetCellRect(row, 0);
  keys(app, {"mousemove " + screenPoint(w->getRecordList(), {cell.left + 20, (cell.top + cell.bottom) / 2}) + " click 1"});
  ASSERT_TRUE(pumpUntil(app, [&] { return w->getRecordList()->GetSelectedRows() == std::vector<long>{row}; }));
  keys(app, {"key alt+r", "key j"});
  ASSERT_TRUE(pumpUntil(app, [&] { return fileBytes(photo) != before; }));
  const Rgb turned = decodedJpeg(photo), want = decodedJpeg(expected);
  ASSERT_EQ(turned.width, 149);
  ASSERT_EQ(turned.height, 227);
  EXPECT_TRUE(turned.pixels == want.pixels);
  // The record follows its file: the sides exchanged, the thumbnail upright.
  ASSERT_TRUE(pumpUntil(app, [&] { return std::abs(heldRecords(w)["photo.jpg"].width - 149 / 72.0) < 1e-9; }));

  // View > As Thumbnails, large: the photos as the window shows them.
  keys(app, {"key alt+v", "key t"});
  keys(app, {"key alt+v", "key a"});
  pump(app, 300);
  EXPECT_TRUE(quorvel::test::ScreenTest::shot("cataloged-pictures"));
  uerSetPresenter(nullptr);
  delete w;
  pump(app);

  // In the catalog file: every record with its format, a thumbnail for each
  // picture but the damaged one, and the turned photo's new sides.
  const std::map<std::string, Stored> inFile = storedRecords(catalog);
  ASSERT_EQ(inFile.size(), 8u);
  for (const auto& [name, s] : inFile) {
    SCOPED_TRACE(name);
    EXPECT_EQ(s.format, stored[name].format);
    EXPECT_EQ(s.thumbnail.empty(), damagedNames.count(name) == 1);
  }
  EXPECT_NEAR(inFile.at("photo.jpg").width, 149 / 72.0, 1e-9);
  const Rgb thumbnail = rgbOfPng(inFile.at("photo.jpg").thumbnail);
  EXPECT_EQ(thumbnail.width, std::lround(149 * 128.0 / 227));
  EXPECT_EQ(thumbnail.height, 128);
}

}  // namespace
