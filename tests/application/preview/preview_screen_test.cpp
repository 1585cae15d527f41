// The preview pane of a catalog window as a user reaches it under Xvfb with
// xdotool: View > Preview Pane (Ctrl+7) shows the selected record's picture;
// at 100 % the screen's pixels are the decoder's; Page Down and End step
// through the records; zoom in and out, 100 % and fit; a quarter turn; the
// next page of a multi-page TIFF; an unreadable asset shows its name and the
// error. Screenshots are kept in artifacts/.

#include <gtest/gtest.h>
#include <unistd.h>
#include <lcms2.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "application/catalog/catalog_view.h"
#include "application/catalog/record_list.h"
#include "application/preview/asset_version_dialog.h"
#include "application/preview/preview_media_view.h"
#include "application/preview/preview_view.h"
#include "application/preview/preview_window.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "application/shell/application.h"
#include "platform/media/media_engine.h"
#include "platform/orvik/prefs.h"
#include "platform/qcore/audio_field.h"
#include "platform/qcore/super_collection_object.h"
#include "platform/qcore/view_sets.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/widgets/wdg_toolbar.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_printer.h"
#include "platform/win32/comdlg/commdlg.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/dialog_api.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/qcore/content_provider.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/session.h"
#include "application/data/profile_description.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/support/corpus.h"
#include "tests/support/ghostscript_pages.h"
#include "tests/support/test_env.h"
#include "tests/platform/media/media_clips.h"
#include "tests/support/versions/version_store.h"
#include "tests/support/screen_test.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

// Puts a display profile on the root window (empty bytes remove it); false
// when the display cannot be opened (root_profile.cpp).
bool setRootProfile(const std::string& display, const std::vector<uint8_t>& bytes);

namespace {

int run(const std::string& command) { return std::system(command.c_str()); }

std::string captureOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

fs::path corpusFolder() {
  const fs::path folder = quorvel::test::corpusDir();
  std::error_code ec;
  return fs::is_directory(folder / "png", ec) ? folder : fs::path();
}

std::vector<uint8_t> fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The screen as rows of 0xRRGGBB, read with xwd and ImageMagick.
struct Screen {
  long width = 0, height = 0;
  std::vector<uint32_t> pixels;
  // A point off the grabbed screen (or of a grab that failed) reads as a
  // colour no pixel has, so that the comparison fails rather than the test.
  uint32_t at(long x, long y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || pixels.size() != size_t(width) * size_t(height)) return 0xFF000000u;
    return pixels[size_t(y) * size_t(width) + size_t(x)];
  }
};

bool grabScreen(const std::string& display, const std::string& keep, Screen& out) {
  // The root window of the test's server is 1024 x 768. The raw grab is the
  // process's own: test runs that share the folder do not read each other's.
  const std::string raw = keep + "." + std::to_string(::getpid()) + ".rgb";
  out = Screen{};
  if (run("xwd -root -silent -display " + display + " | convert xwd:- -depth 8 'rgb:" + raw + "' && convert -size 1024x768 -depth 8 'rgb:" + raw + "' '" + keep + ".png'") != 0)
    return false;
  const std::vector<uint8_t> bytes = fileBytes(raw);
  fs::remove(raw);
  if (bytes.size() != size_t(1024) * 768 * 3) return false;
  out.width = 1024, out.height = 768;
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint8_t* p = bytes.data() + i * 3;
    out.pixels[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  return true;
}

class PreviewScreenTest : public quorvel::test::ScreenTest {
 protected:
  static void SetUpTestSuite() {
    if (!startScreen("1024x768x24")->running()) return;
    ursAddStringsFolder(CLIENT_RESOURCES);
    uilAddLayoutFolder(CLIENT_RESOURCES);  // the dialogs' layouts, found beside the program when installed
  }
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    if (run("command -v xdotool >/dev/null && command -v convert >/dev/null") != 0)
      GTEST_SKIP() << "xdotool or ImageMagick is not installed";
    corpus = corpusFolder();
    if (corpus.empty()) GTEST_SKIP() << "third-party test files missing: " << quorvel::test::corpusDir("png").string()
                                      << " (set QUORVEL_CORPUS_DIR to the corpus folder)";
    dir = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Without a window manager the keys go to the window under the pointer:
    // over the main window, wherever an earlier test left it.
    run("xdotool mousemove 400 300");
    app = std::make_unique<CApplication>(CLIENT_RESOURCES, nullptr);
    ASSERT_TRUE(app->initialize() && app->Initialize());
  }
  void TearDown() override {
    if (!app) return;
    while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
    app.reset();
  }
  void pump(int turns = 50) { ScreenTest::pump(*app, turns); }
  template <class Done>
  bool pumpUntil(Done done, int ms = 60000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      pump(20);
    }
    return true;
  }
  // A key stroke from another thread while this one turns the loop, then
  // the loop until `done` holds.
  template <class Done>
  bool key(const std::string& keys, Done done) {
    std::atomic<bool> sent{false};
    std::thread typist([&] {
      run("xdotool key --clearmodifiers " + keys);
      sent = true;
    });
    const bool typed = pumpUntil([&] { return sent.load(); });
    typist.join();
    return typed && pumpUntil(done);
  }
  void screenshot(const std::string& name, Screen* screen = nullptr) {
    fs::create_directories(ARTIFACT_DIR);
    Screen s;
    EXPECT_TRUE(grabScreen(quorvel::test::ScreenTest::display(), std::string(ARTIFACT_DIR) + "/" + name, screen ? *screen : s));
  }
  // A window on a new catalog holding copies of corpus files (source=name),
  // cataloged through the window.
  CCatalogView* catalogedWindow(const std::vector<std::pair<fs::path, std::string>>& files) {
    const std::string path = (dir / "previews.ccf").string();
    EXPECT_EQ(cattest::makeCatalog(path, "previews", 0), "");
    CCatalogView* w = nullptr;
    EXPECT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &w), 1);
    if (!w) return nullptr;
    const fs::path folder = dir / "assets";
    fs::create_directories(folder);
    std::vector<std::string> assets;
    for (const auto& [from, name] : files) {
      fs::copy_file(from, folder / name, fs::copy_options::overwrite_existing);
      assets.push_back((folder / name).string());
    }
    const long before = w->getCollection()->getCount();
    EXPECT_EQ(w->startCataloging(&assets, nullptr, -1, -1, -1), 1);
    EXPECT_TRUE(pumpUntil([&] {
      return w->countCatalogingThreads() == 0 && w->getCollection()->getCount() == before + long(files.size());
    }));
    return w;
  }
  // The window in front, its rows in name order, the first selected and the
  // list the command target.
  void frontWithFirstRow(CCatalogView* w, bool sorted = true) {
    w->Select();
    if (sorted) w->DoMenuCommand(kCmdSortFieldFirst);
    pump(100);
    w->getRecordList()->SelectOne(0);
    w->getRecordList()->SetTargetSelf();
    pump(100);
  }
  // Return on the first record opens its preview window (the double-click
  // preference 1), which fits pictures and, with `enlarge`, enlarges small ones.
  CPreviewWindow* openFirstInWindow(CCatalogView* w, bool enlarge) {
    CApplicationPreferences* prefs =
        w->getCollection()->peekQuorvelSession()->getPreferences()->getApplicationPreferences();
    EXPECT_TRUE(prefs->setDoubleClickOnRecord(1));
    tPreviewPreferencesRec fit;
    initPreviewPreferencesRec(&fit);
    fit.words[3] = enlarge ? 1 : 0;
    EXPECT_TRUE(prefs->setPreviewViewPreferences(fit, 1));
    frontWithFirstRow(w);
    pump(50);
    if (!key("Return", [&] { return w->previewWindows().size() == 1; })) return nullptr;
    CPreviewWindow* window = w->previewWindows().front();
    return pumpUntil([&] { return !window->container()->loadPending(); }) ? window : nullptr;
  }
  std::string shownName(COrvikPreviewView* pane) {
    const std::string status = pane->getStatusText().getUTF8();
    return status.substr(0, status.find(' '));
  }

  std::unique_ptr<CApplication> app;
  fs::path dir, corpus;
};

TEST_F(PreviewScreenTest, ThePreviewPaneShowsStepsZoomsTurnsAndPagesTheRecords) {
  // A two-page TIFF of two corpus pictures, and a broken PNG of PngSuite.
  const fs::path pages = dir / "pages.tif";
  ASSERT_EQ(run("convert '" + (corpus / "png/pngsuite/basn2c08.png").string() + "' '" +
                (corpus / "png/pngsuite/basn0g08.png").string() + "' '" + pages.string() + "'"),
            0);
  CCatalogView* w = catalogedWindow({{corpus / "png/pngsuite/basn2c08.png", "a-colours.png"},
                                     {corpus / "jpeg/libjpeg-turbo/testorig.jpg", "b-photo.jpg"},
                                     {pages, "c-pages.tif"},
                                     {corpus / "bmp/pillow-bmpsuite/bmp__g__rgb24.bmp", "d-bitmap.bmp"},
                                     {corpus / "png/pngsuite/xcsn0g01.png", "e-broken.png"}});
  ASSERT_TRUE(w);
  frontWithFirstRow(w);

  // View > Preview Pane by its key.
  COrvikPreviewView* pane = w->getPreviewPane();
  ASSERT_TRUE(pane);
  ASSERT_TRUE(key("ctrl+7", [&] { return pane->IsVisible() && pane->getPixmapView()->isLoaded(); }));
  EXPECT_FALSE(w->getRecordList()->IsVisible());
  EXPECT_TRUE(CP_M_Commander::QueryStatus(305).checked);
  EXPECT_EQ(shownName(pane), "a-colours.png");
  CPreviewPixmapView* view = pane->getPixmapView();
  // In a catalog window's pane the context menus have no item 297.
  ASSERT_TRUE(pane->getContextMenu() && pane->getFullScreenContextMenu());
  EXPECT_FALSE(pane->getContextMenu()->getMenuItemByID(297));
  EXPECT_FALSE(pane->getFullScreenContextMenu()->getMenuItemByID(297));
  EXPECT_TRUE(pane->getContextMenu()->getMenuItemByID(316));

  // 100 %: the picture's pixels on the screen are the decoder's.
  ASSERT_TRUE(key("ctrl+shift+a", [&] { return view->getZoom() == 1.0; }));
  pump(200);
  Screen screen;
  screenshot("preview-actual-size", &screen);
  {
    const std::vector<uint8_t> bytes = fileBytes(corpus / "png/pngsuite/basn2c08.png");
    qcore::DecodedPicture picture;
    std::string error;
    ASSERT_TRUE(qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, picture, error)) << error;
    const std::vector<uint32_t> rgb = qcore::pictureRGB(picture);
    const CP_Point origin = view->getImageOrigin();
    POINT p = view->LocalToPort(origin).ToPOINT();
    ClientToScreen(view->GetPortWindow(), &p);
    ASSERT_GE(p.x, 0);
    ASSERT_LE(p.x + picture.width, screen.width);
    long different = 0;
    for (long y = 0; y < picture.height; ++y)
      for (long x = 0; x < picture.width; ++x)
        if (screen.at(p.x + x, p.y + y) != rgb[size_t(y) * size_t(picture.width) + size_t(x)]) ++different;
    EXPECT_EQ(different, 0) << "of " << picture.width * picture.height << " pixels at " << p.x << "," << p.y;
    // Around the picture: the background.
    EXPECT_EQ(screen.at(p.x - 1, p.y + 1), 0xFFFFFFu);
  }

  // Zoom in, zoom out, 100 %, fit.
  ASSERT_TRUE(key("ctrl+shift+i", [&] { return view->getZoom() == 1.5; }));
  EXPECT_EQ(view->GetImageSize().width, 48);
  ASSERT_TRUE(key("ctrl+shift+o", [&] { return std::abs(view->getZoom() - 1.0) < 1e-9; }));
  ASSERT_TRUE(key("ctrl+shift+f", [&] { return view->getZoom() > 1.5; }));
  // Fitting the whole 32 x 32 picture: its larger zoomed side fills the view's shorter side.
  const CP_Size frame = view->GetFrameSize();
  EXPECT_EQ(std::max(view->GetImageSize().width, view->GetImageSize().height) / 2 * 2,
            std::min(frame.width, frame.height) / 2 * 2);
  screenshot("preview-fit");

  // Page Down: the next record, loaded at the next idle time.
  ASSERT_TRUE(key("Next", [&] { return shownName(pane) == "b-photo.jpg" && !pane->loadPending(); }));
  EXPECT_EQ(pane->getPosition(), 1);
  EXPECT_EQ(w->getRecordList()->GetSelectedRows(), std::vector<long>{1});
  // A quarter turn swaps the displayed sides.
  const CP_Size stored = view->storedSize();
  ASSERT_TRUE(key("ctrl+shift+r", [&] { return view->getRotation() == 1; }));
  EXPECT_EQ(view->displaySize().width, stored.height);
  EXPECT_EQ(view->displaySize().height, stored.width);
  screenshot("preview-turned");

  // The two-page TIFF: the next page.
  ASSERT_TRUE(key("Next", [&] { return shownName(pane) == "c-pages.tif"; }));
  EXPECT_EQ(view->getPageCount(), 2u);
  EXPECT_FALSE(CP_M_Commander::QueryStatus(313).enabled);
  ASSERT_TRUE(key("ctrl+shift+n", [&] { return view->getPageIndex() == 1; }));
  EXPECT_NE(pane->getStatusText().getUTF8().find("(2/2)"), std::string::npos) << pane->getStatusText().getUTF8();
  EXPECT_FALSE(CP_M_Commander::QueryStatus(314).enabled);
  screenshot("preview-second-page");

  // End: the last record, whose picture is broken: its name and the error.
  ASSERT_TRUE(key("End", [&] { return pane->getPosition() == 4 && !pane->loadPending(); }));
  const std::string message = view->messageText().getUTF8();
  EXPECT_EQ(message.rfind("e-broken.png : ", 0), 0u) << message;
  EXPECT_NE(message.find("broken"), std::string::npos) << message;
  EXPECT_FALSE(CP_M_Commander::QueryStatus(310).enabled);
  screenshot("preview-broken");

  // Ctrl+7 again: the record list is back.
  ASSERT_TRUE(key("ctrl+7", [&] { return !pane->IsVisible() && w->getRecordList()->IsVisible(); }));
}

// A record whose asset a store keeps in two versions: each load asks in the
// version dialog which one to show (its rows are the store's versions), the
// user picks with the keys and closes it with Return or Escape; a record of
// one version loads it without asking.
TEST_F(PreviewScreenTest, APreviewOfAVersionedAssetAsksForTheVersionAtEachLoad) {
  ASSERT_TRUE(quorvel::test::registerVersionStore(fs::canonical("/proc/self/exe").string()));
  const fs::path grey = corpus / "png/pngsuite/basn0g08.png", colours = corpus / "png/pngsuite/basn2c08.png";
  CCatalogView* w = catalogedWindow({{colours, "a-versioned.png"}, {corpus / "jpeg/libjpeg-turbo/testorig.jpg", "b-once.jpg"}});
  ASSERT_TRUE(w);
  const fs::path versioned = dir / "assets" / "a-versioned.png";
  quorvel::test::keepVersion(versioned.string(), fileBytes(grey), 1700000000, "ann", "the grey draft");
  quorvel::test::keepVersion(versioned.string(), fileBytes(colours), 1700086400, "bob", "in colour");
  quorvel::test::keepVersion((dir / "assets" / "b-once.jpg").string(), fileBytes(dir / "assets" / "b-once.jpg"), 1700000000,
                             "ann", "only one");
  frontWithFirstRow(w);
  COrvikPreviewView* pane = w->getPreviewPane();
  ASSERT_TRUE(pane);
  CPreviewPixmapView* view = pane->getPixmapView();

  // Each dialog as it shows: its title and rows; then the keys `answer` holds.
  std::atomic<int> dialogs{0};
  std::string title;
  std::vector<std::vector<std::string>> rows;
  CAssetVersionDlg::SetShownHook([&](CAssetVersionDlg& dialog) {
    title = dialog.GetTitle().getUTF8();
    rows.clear();
    for (long r = 0; dialog.list() && r < dialog.list()->GetItemCount(); ++r) {
      rows.emplace_back();
      for (long c = 0; c < 4; ++c) rows.back().push_back(dialog.list()->GetItemText(r, c).getUTF8());
    }
    ++dialogs;
  });
  // Answers the next dialog with `keys` once it is up; the loop turns meanwhile.
  auto answering = [&](const std::string& keys) {
    const int before = dialogs.load();
    return std::thread([&dialogs, before, keys] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      std::string id;
      while (std::chrono::steady_clock::now() < end && id.empty()) {
        if (dialogs.load() > before) id = captureOutput("xdotool search --name '^Versions of a-versioned.png$' 2>/dev/null | head -1");
        if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!id.empty()) run("xdotool windowfocus --sync " + id + " key --clearmodifiers --delay 100 " + keys);
    });
  };
  // The picture on the screen at 100 % against the decoder's pixels of `file`.
  auto differentPixels = [&](const fs::path& file, const std::string& shot) {
    if (!key("ctrl+shift+a", [&] { return view->getZoom() == 1.0; })) return -1L;
    pump(200);
    Screen screen;
    screenshot(shot, &screen);
    const std::vector<uint8_t> bytes = fileBytes(file);
    qcore::DecodedPicture picture;
    std::string error;
    if (!qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, picture, error)) return -1L;
    const std::vector<uint32_t> rgb = qcore::pictureRGB(picture);
    POINT p = view->LocalToPort(view->getImageOrigin()).ToPOINT();
    ClientToScreen(view->GetPortWindow(), &p);
    if (p.x < 0 || p.y < 0 || p.x + picture.width > screen.width || p.y + picture.height > screen.height) return -1L;
    long different = 0;
    for (long y = 0; y < picture.height; ++y)
      for (long x = 0; x < picture.width; ++x)
        if (screen.at(p.x + x, p.y + y) != rgb[size_t(y) * size_t(picture.width) + size_t(x)]) ++different;
    return different;
  };

  // View > Preview Pane by its key: the dialog offers both versions, the
  // newest selected; Up and Return take the first.
  std::thread user = answering("Up Return");
  const bool loaded = key("ctrl+7", [&] { return pane->IsVisible() && view->isLoaded() && !pane->loadPending(); });
  user.join();
  ASSERT_TRUE(loaded) << dialogs.load() << " dialogs; " << view->messageText().getUTF8();
  EXPECT_EQ(dialogs.load(), 1);
  EXPECT_EQ(title, "Versions of a-versioned.png");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "1");
  EXPECT_EQ(rows[1][0], "2");
  EXPECT_EQ((std::vector<std::string>{rows[0][2], rows[0][3], rows[1][2], rows[1][3]}),
            (std::vector<std::string>{"ann", "the grey draft", "bob", "in colour"}));
  EXPECT_FALSE(rows[0][1].empty()) << "the check-in's date";
  EXPECT_EQ(differentPixels(grey, "versions-first"), 0) << "the first version shows";
  EXPECT_EQ(shownName(pane), "a-versioned.png");

  // Page Down: a record of one version loads without a dialog.
  ASSERT_TRUE(key("Next", [&] { return shownName(pane) == "b-once.jpg" && !pane->loadPending(); }))
      << "the keys reach the pane after the dialog: " << pane->getStatusText().getUTF8();
  EXPECT_EQ(dialogs.load(), 1);

  // Page Up: the dialog again; Escape cancels it, and the load fails with the record's name.
  user = answering("Escape");
  const bool back = key("Prior", [&] { return pane->getPosition() == 0 && !pane->loadPending(); });
  user.join();
  ASSERT_TRUE(back);
  EXPECT_EQ(dialogs.load(), 2);
  const std::string message = view->messageText().getUTF8();
  EXPECT_EQ(message.rfind("a-versioned.png : ", 0), 0u) << message;
  EXPECT_NE(message.find("no version"), std::string::npos) << message;
  screenshot("versions-cancelled");

  // Down and up again; Return takes the newest, which is what the file holds.
  ASSERT_TRUE(key("Next", [&] { return shownName(pane) == "b-once.jpg" && !pane->loadPending(); }));
  user = answering("Return");
  const bool newest = key("Prior", [&] { return shownName(pane) == "a-versioned.png" && !pane->loadPending(); });
  user.join();
  ASSERT_TRUE(newest);
  EXPECT_EQ(dialogs.load(), 3);
  EXPECT_TRUE(view->messageText().isEmpty()) << view->messageText().getUTF8();
  EXPECT_EQ(differentPixels(colours, "versions-newest"), 0) << "the newest version shows";
  CAssetVersionDlg::SetShownHook(nullptr);
  quorvel::test::unregisterVersionStore();
}

// The picture's samples through LittleCMS from its profile to `display`,
// checked against `printer` with the alarm colour when one is given; rows
// of 0xRRGGBB.
std::vector<uint32_t> lcmsPixels(const qcore::DecodedPicture& picture, cmsHPROFILE display, cmsHPROFILE printer,
                                 uint32_t alarm) {
  cmsHPROFILE source = cmsOpenProfileFromMem(picture.profile.data(), cmsUInt32Number(picture.profile.size()));
  const cmsUInt32Number format = picture.space == qcore::kColourSpaceCMYK ? TYPE_CMYK_8
                                 : picture.space == qcore::kColourSpaceGrey ? TYPE_GRAY_8
                                                                            : TYPE_RGB_8;
  cmsHTRANSFORM t = cmsCreateTransform(source, format, display, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  std::vector<uint8_t> rgb(size_t(picture.width) * size_t(picture.height) * 3);
  const cmsUInt32Number count = cmsUInt32Number(picture.width * picture.height);
  if (t) cmsDoTransform(t, picture.samples.data(), rgb.data(), count);
  if (t) cmsDeleteTransform(t);
  if (printer) {
    // LittleCMS's own gamut check: its proofing transform paints the alarm
    // colour where the printer cannot reproduce a colour.
    const cmsUInt16Number codes[cmsMAXCHANNELS] = {cmsUInt16Number((alarm >> 16 & 255) * 257),
                                                   cmsUInt16Number((alarm >> 8 & 255) * 257),
                                                   cmsUInt16Number((alarm & 255) * 257)};
    cmsSetAlarmCodes(codes);
    cmsHTRANSFORM proof = cmsCreateProofingTransform(source, format, display, TYPE_RGB_8, printer, INTENT_PERCEPTUAL,
                                                     INTENT_RELATIVE_COLORIMETRIC,
                                                     cmsFLAGS_GAMUTCHECK | cmsFLAGS_NOOPTIMIZE);
    std::vector<uint8_t> proofed(rgb.size());
    if (proof) cmsDoTransform(proof, picture.samples.data(), proofed.data(), count);
    if (proof) cmsDeleteTransform(proof);
    for (size_t i = 0; i < count; ++i)
      if (proofed[i * 3] == (alarm >> 16 & 255) && proofed[i * 3 + 1] == (alarm >> 8 & 255) &&
          proofed[i * 3 + 2] == (alarm & 255))
        rgb[i * 3] = uint8_t(alarm >> 16), rgb[i * 3 + 1] = uint8_t(alarm >> 8), rgb[i * 3 + 2] = uint8_t(alarm);
  }
  cmsCloseProfile(source);
  std::vector<uint32_t> out(size_t(picture.width) * size_t(picture.height));
  for (size_t i = 0; i < out.size(); ++i) out[i] = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
  return out;
}

// The largest difference of one channel between the picture on the screen
// and `expected`; -1 when the picture does not lie on the screen.
int screenDifference(const Screen& screen, CPreviewPixmapView* view, long width, long height,
                     const std::vector<uint32_t>& expected) {
  POINT p = view->LocalToPort(view->getImageOrigin()).ToPOINT();
  ClientToScreen(view->GetPortWindow(), &p);
  if (p.x < 0 || p.y < 0 || p.x + width > screen.width || p.y + height > screen.height) return -1;
  int worst = 0;
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x) {
      const uint32_t a = screen.at(p.x + x, p.y + y), b = expected[size_t(y) * size_t(width) + size_t(x)];
      for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
    }
  return worst;
}

TEST_F(PreviewScreenTest, ColoursFollowTheEmbeddedTheDisplayAndThePrinterProfiles) {
  const fs::path srgb = "/usr/share/color/icc/sRGB.icc", wide = "/usr/share/color/icc/colord/AdobeRGB1998.icc",
                 monitor = "/usr/share/color/icc/colord/AppleRGB.icc",
                 printer = "/usr/share/color/icc/ghostscript/default_cmyk.icc",
                 abstract = "/usr/share/color/icc/CineLogCurve.icc";
  for (const fs::path& p : {srgb, wide, monitor, printer, abstract})
    if (!fs::exists(p)) GTEST_SKIP() << p << " is missing (icc-profiles-free, colord-data, ghostscript)";
  // A JPEG with an embedded wide-gamut profile, and a CMYK one of pure red.
  const fs::path photo = dir / "wide.jpg", red = dir / "red.jpg";
  ASSERT_EQ(run("convert '" + (corpus / "jpeg/libjpeg-turbo/testorig.jpg").string() + "' -profile '" + srgb.string() +
                "' -profile '" + wide.string() + "' '" + photo.string() + "'"),
            0);
  ASSERT_EQ(run("convert -size 40x30 xc:red -profile '" + srgb.string() + "' -profile '" + printer.string() + "' '" +
                red.string() + "'"),
            0);
  CCatalogView* w = catalogedWindow({{photo, "a-wide.jpg"}, {red, "b-red.jpg"}});
  ASSERT_TRUE(w);
  CApplicationPreferences* prefs = w->getCollection()->peekQuorvelSession()->getPreferences()->getApplicationPreferences();
  ASSERT_TRUE(prefs->setPreviewDisplay(kPreviewManaged));
  frontWithFirstRow(w);
  COrvikPreviewView* pane = w->getPreviewPane();
  ASSERT_TRUE(key("ctrl+7", [&] { return pane->IsVisible() && pane->getPixmapView()->isLoaded(); }));
  CPreviewPixmapView* view = pane->getPixmapView();
  ASSERT_TRUE(key("ctrl+shift+a", [&] { return view->getZoom() == 1.0; }));
  const std::vector<uint8_t> bytes = fileBytes(photo);
  qcore::DecodedPicture picture;
  std::string error;
  ASSERT_TRUE(qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, picture, error)) << error;
  ASSERT_FALSE(picture.profile.empty());

  // Without a display profile on the root window: sRGB.
  cmsHPROFILE srgbProfile = cmsCreate_sRGBProfile();
  pump(200);
  Screen screen;
  screenshot("colour-srgb-display", &screen);
  EXPECT_EQ(view->getColourMode(), kPreviewManaged);
  EXPECT_LE(screenDifference(screen, view, picture.width, picture.height, lcmsPixels(picture, srgbProfile, nullptr, 0)), 1);
  EXPECT_GE(screenDifference(screen, view, picture.width, picture.height, lcmsPixels(picture, srgbProfile, nullptr, 0)), 0);

  // The root window's profile: the picture follows it.
  const std::vector<uint8_t> monitorBytes = fileBytes(monitor);
  ASSERT_TRUE(setRootProfile(quorvel::test::ScreenTest::display(), monitorBytes));
  cmsHPROFILE monitorProfile = cmsOpenProfileFromFile(monitor.c_str(), "r");
  InvalidateRect(w->GetFrameWindow(), nullptr, FALSE);
  pump(300);
  screenshot("colour-root-profile", &screen);
  const std::vector<uint32_t> onMonitor = lcmsPixels(picture, monitorProfile, nullptr, 0);
  EXPECT_LE(screenDifference(screen, view, picture.width, picture.height, onMonitor), 1);
  EXPECT_GT(screenDifference(screen, view, picture.width, picture.height, lcmsPixels(picture, srgbProfile, nullptr, 0)), 1)
      << "the two display profiles give other colours";
  // A display profile no transform can end in (an abstract Lab profile): the
  // picture still shows, as its plain colours.
  ASSERT_TRUE(setRootProfile(quorvel::test::ScreenTest::display(), fileBytes(abstract)));
  InvalidateRect(w->GetFrameWindow(), nullptr, FALSE);
  pump(300);
  screenshot("colour-no-display-transform", &screen);
  EXPECT_EQ(screenDifference(screen, view, picture.width, picture.height, qcore::pictureRGB(picture)), 0);
  EXPECT_TRUE(setRootProfile(quorvel::test::ScreenTest::display(), {}));

  // Mode 2 with Ghostscript's CMYK printer profile, which the installed
  // printer profiles list: out-of-gamut pixels in the alarm colour (green).
  CXString description;
  {
    cmsHPROFILE p = cmsOpenProfileFromFile(printer.c_str(), "r");
    const cmsInt32Number size = cmsReadRawTag(p, cmsSigProfileDescriptionTag, nullptr, 0);
    std::vector<uint8_t> raw(size_t(std::max(0, size)));
    cmsReadRawTag(p, cmsSigProfileDescriptionTag, raw.data(), cmsUInt32Number(raw.size()));
    cmsCloseProfile(p);
    ASSERT_EQ(readProfileDescription(raw.data(), uint32_t(raw.size()), description), 1);
  }
  const std::vector<std::string> printers = icmEnumProfiles(CLASS_PRINTER);
  EXPECT_NE(std::find(printers.begin(), printers.end(), printer.string()), printers.end());
  std::string found;
  ASSERT_TRUE(CPreviewPixmapView::findPrinterProfilePath(description, &found));
  EXPECT_EQ(found, printer.string());
  ASSERT_TRUE(prefs->setPreviewDisplay(kPreviewGamutWarning));
  ASSERT_TRUE(prefs->setPrinterProfile(description.getUTF8()));
  ASSERT_TRUE(prefs->setAlarmColor(0x00FF00));
  pane->moveTo(-1, 0);  // the record again, with the new preferences
  ASSERT_TRUE(pumpUntil([&] { return !pane->loadPending(); }));
  ASSERT_TRUE(key("ctrl+shift+a", [&] { return view->getZoom() == 1.0; }));
  pump(300);
  screenshot("colour-gamut-warning", &screen);
  EXPECT_EQ(view->getColourMode(), kPreviewGamutWarning);
  cmsHPROFILE printerProfile = cmsOpenProfileFromFile(printer.c_str(), "r");
  const std::vector<uint32_t> proofed = lcmsPixels(picture, srgbProfile, printerProfile, 0x00FF00);
  EXPECT_LE(screenDifference(screen, view, picture.width, picture.height, proofed), 1);
  EXPECT_GT(std::count(proofed.begin(), proofed.end(), 0x00FF00u), 0) << "the photo has colours a press cannot print";

  // A printer profile that is not installed: managed colours from then on
  // (the pane shown again, which opens the printer profile anew).
  ASSERT_TRUE(prefs->setPrinterProfile("No Such Printer"));
  ASSERT_TRUE(key("ctrl+7", [&] { return !pane->IsVisible(); }));
  ASSERT_TRUE(key("ctrl+7", [&] { return pane->IsVisible() && view->isLoaded(); }));
  pump(200);
  EXPECT_EQ(view->getColourMode(), kPreviewManaged);

  // The CMYK picture: red stays red.
  ASSERT_TRUE(key("Next", [&] { return shownName(pane) == "b-red.jpg" && !pane->loadPending(); }));
  ASSERT_TRUE(key("ctrl+shift+a", [&] { return view->getZoom() == 1.0; }));
  pump(200);
  screenshot("colour-cmyk-red", &screen);
  const std::vector<uint8_t> redBytes = fileBytes(red);
  qcore::DecodedPicture redPicture;
  ASSERT_TRUE(qcore::decodePicture(redBytes.data(), redBytes.size(), 0, 0, 0, redPicture, error)) << error;
  ASSERT_EQ(redPicture.space, qcore::kColourSpaceCMYK);
  const std::vector<uint32_t> redPixels = lcmsPixels(redPicture, srgbProfile, nullptr, 0);
  EXPECT_LE(screenDifference(screen, view, redPicture.width, redPicture.height, redPixels), 1);
  const uint32_t centre = redPixels[size_t(15 * 40 + 20)];
  EXPECT_GT(centre >> 16 & 255, 180u);
  EXPECT_LT(centre & 255, 90u);
  cmsCloseProfile(srgbProfile);
  cmsCloseProfile(monitorProfile);
  cmsCloseProfile(printerProfile);
}

// An Escape waiting when a draw of many tiles begins stops it: the tiles after
// the first are only erased, and the next paint draws the picture whole. In
// full screen the Escape asks the window to leave full screen at the next
// idle time, not inside its paint.
TEST_F(PreviewScreenTest, EscapeStopsATiledDrawAndTheNextPaintDrawsThePictureWhole) {
  const fs::path big = dir / "big.jpg";
  ASSERT_EQ(run("convert '" + (corpus / "jpeg/libjpeg-turbo/testorig.jpg").string() + "' -resize 3000x2000! '" +
                big.string() + "'"),
            0);
  CCatalogView* w = catalogedWindow({{big, "big.jpg"}});
  ASSERT_TRUE(w);
  frontWithFirstRow(w, false);
  COrvikPreviewView* pane = w->getPreviewPane();
  ASSERT_TRUE(key("ctrl+7", [&] { return pane->IsVisible() && pane->getPixmapView()->isLoaded(); }));
  CPreviewPixmapView* view = pane->getPixmapView();
  ASSERT_TRUE(key("ctrl+shift+f", [&] { return view->getZoom() < 0.2; }));
  pump(200);
  Screen whole, stopped, again;
  screenshot("escape-before", &whole);
  // The picture's part of the screen.
  POINT p = view->LocalToPort(view->getImageOrigin()).ToPOINT();
  ClientToScreen(view->GetPortWindow(), &p);
  const CP_Size size = view->GetImageSize();
  auto same = [&](const Screen& a, const Screen& b) {
    long equal = 0;
    for (long y = p.y; y < p.y + size.height; ++y)
      for (long x = p.x; x < p.x + size.width; ++x) equal += a.at(x, y) == b.at(x, y);
    return equal;
  };
  const HWND window = view->GetPortWindow();
  PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  EXPECT_TRUE(view->escapePressed());
  screenshot("escape-stopped", &stopped);
  const long area = size.width * size.height;
  EXPECT_LT(same(whole, stopped), area / 2) << "most tiles were erased, not drawn";
  // The next draw request (the window uncovered) redraws the whole view.
  pump(100);
  EXPECT_TRUE(view->escapePressed()) << "nothing asked for a draw yet";
  InvalidateRect(window, nullptr, FALSE);
  ASSERT_TRUE(pumpUntil([&] { return !view->escapePressed(); }));
  pump(300);
  screenshot("escape-after", &again);
  EXPECT_EQ(same(whole, again), area);

  // Full screen: the window is asked to leave it at the next idle time.
  bool left = false;
  view->setFullScreen(true, nullptr, [&] { left = true; });
  PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  EXPECT_TRUE(view->leaveFullScreenPending());
  EXPECT_FALSE(left) << "not inside the paint";
  ASSERT_TRUE(pumpUntil([&] { return left; }));
  view->setFullScreen(false, nullptr, {});
}

// The zoom limits at their edges: the smaller side may not fall below 16
// display pixels, the larger may not pass 20 000; a zoom outside is ignored.
TEST_F(PreviewScreenTest, ZoomsOutsideThePicturesLimitsAreIgnored) {
  struct Picture {
    const char* name;
    const char* size;
  };
  const Picture pictures[] = {{"a-16.png", "16x16"}, {"b-15.png", "15x15"}, {"c-13333.png", "13333x20"},
                              {"d-13334.png", "13334x20"}};
  std::vector<std::pair<fs::path, std::string>> files;
  for (const Picture& p : pictures) {
    const fs::path file = dir / p.name;
    ASSERT_EQ(run(std::string("convert -size ") + p.size + " gradient:red-blue '" + file.string() + "'"), 0);
    files.push_back({file, p.name});
  }
  CCatalogView* w = catalogedWindow(files);
  ASSERT_TRUE(w);
  frontWithFirstRow(w);
  COrvikPreviewView* pane = w->getPreviewPane();
  ASSERT_TRUE(key("ctrl+7", [&] { return pane->IsVisible() && pane->getPixmapView()->isLoaded(); }));
  CPreviewPixmapView* view = pane->getPixmapView();
  // A key whose effect shows, after one that may be ignored: keys run in order.
  auto thenTurn = [&](const std::string& keys) {
    const long turns = view->getRotation();
    return key(keys + " ctrl+shift+r", [&] { return view->getRotation() == (turns + 1) % 4; });
  };
  struct Case {
    const char* name;
    const char* keys;
    double zoom;  // after the keys
  };
  const Case cases[] = {
      {"a-16.png", "ctrl+shift+a", 1.0},    // 16 / 16: 100 % is the smallest zoom
      {"b-15.png", "ctrl+shift+a", -1},     // 16 / 15 > 1: 100 % is ignored, the zoom stays
      {"c-13333.png", "ctrl+shift+a ctrl+shift+i", 1.5},  // 20000 / 13333 >= 1.5
      {"d-13334.png", "ctrl+shift+a ctrl+shift+i", 1.0},  // 20000 / 13334 < 1.5: ignored
  };
  for (const Case& c : cases) {
    if (shownName(pane) != c.name) {
      ASSERT_TRUE(key("Next", [&] { return shownName(pane) == c.name && !pane->loadPending(); }));
    }
    const double before = view->getZoom();
    ASSERT_TRUE(thenTurn(c.keys)) << c.name;
    EXPECT_DOUBLE_EQ(view->getZoom(), c.zoom < 0 ? before : c.zoom) << c.name;
  }
}

// Records > Convert Pictures To (command 99, sent along the command chain as
// its menu item sends it): the format from its menu (whose answer stands in
// for the user's pick), the folder from the folder dialog (with Return); the selected pictures are written there and
// decode as the originals.
TEST_F(PreviewScreenTest, ConvertPicturesToWritesTheSelectedPicturesInTheChosenFormat) {
  CCatalogView* w = catalogedWindow({{corpus / "png/pngsuite/basn2c08.png", "a-colours.png"},
                                     {corpus / "bmp/pillow-bmpsuite/bmp__g__rgb24.bmp", "b-bitmap.bmp"}});
  ASSERT_TRUE(w);
  frontWithFirstRow(w);
  w->getRecordList()->SetSelectItem(1, true);
  EXPECT_TRUE(CP_M_Commander::QueryStatus(99).enabled);
  const fs::path out = dir / "out";
  fs::create_directories(out);
  std::atomic<bool> asked{false};
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& dialog) {
    dialog.Chooser().SetFolder(CP_FileSpec(out.string()));
    dialog.GetNameField()->SetTargetSelf();
    asked = true;
  });
  struct Format {
    const char* key;
    const char* extension;
  };
  // The format menu answers as the user's pick (its items as the file names
  // them); the Records menu and the folder dialog are the user's.
  static std::string wanted;
  static std::vector<std::string> offered;
  auto* const savedRunner = gCP_ContextMenuRunner;
  gCP_ContextMenuRunner = [](CUI_Menu* menu, HWND, const CP_Point&) -> long {
    offered.clear();
    long command = 0;
    for (long i = 0; i < menu->countMenuItems(); ++i) {
      const std::string title = menu->getMenuItem(i)->getName().getUTF8();
      offered.push_back(title);
      if (title.find(wanted) != std::string::npos) command = menu->getMenuItem(i)->getCommand();
    }
    return command;
  };
  for (const Format& f : {Format{"TIFF", "tif"}, Format{"PNG", "png"}}) {
    asked = false;
    wanted = f.key;
    std::atomic<bool> sent{false};
    // The folder dialog runs its own loop: this thread types Return once the
    // dialog is up.
    std::thread typist([&] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!asked.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      run("xdotool key Return");
      sent = true;
    });
    // The command as the Records menu's item sends it, from the list.
    w->getRecordList()->SetTargetSelf();
    CP_M_Commander::DispatchCommand(99);
    const bool written =
        pumpUntil([&] { return sent.load() && fs::exists(out / (std::string("b-bitmap.") + f.extension)); });
    typist.join();
    ASSERT_TRUE(written) << f.extension;
    pump(100);
    for (const char* name : {"a-colours", "b-bitmap"}) {
      const fs::path written = out / (std::string(name) + "." + f.extension);
      const fs::path original = dir / "assets" / (std::string(name) + (name[0] == 'a' ? ".png" : ".bmp"));
      const std::vector<uint8_t> a = fileBytes(written), b = fileBytes(original);
      qcore::DecodedPicture pa, pb;
      std::string error;
      ASSERT_TRUE(qcore::decodePicture(a.data(), a.size(), 0, 0, 0, pa, error)) << written << ": " << error;
      ASSERT_TRUE(qcore::decodePicture(b.data(), b.size(), 0, 0, 0, pb, error)) << error;
      EXPECT_EQ(qcore::pictureRGB(pa), qcore::pictureRGB(pb)) << written;
    }
  }
  gCP_ContextMenuRunner = savedRunner;
  EXPECT_EQ(offered, (std::vector<std::string>{"&PNG", "&JPEG", "&TIFF"}));
  CP_FileDialogWindow::SetOpenedHook(nullptr);
}


TEST_F(PreviewScreenTest, ThePreviewPanePlaysAClipOfARecordOnSpace) {
  if (!app->mediaAvailable()) GTEST_SKIP() << "the media engine did not start";
  std::string why;
  const std::string clip = quorvel::test::makeColourClip(dir, "ogg", 0x00C000, 160, 120, 4.0, &why);
  if (clip.empty()) GTEST_SKIP() << why;
  CCatalogView* w = catalogedWindow({{clip, "a-clip.ogg"}, {corpus / "png/pngsuite/basn2c08.png", "b-colours.png"}});
  ASSERT_TRUE(w);
  frontWithFirstRow(w);

  // View > Preview Pane: the clip's record opens in the media sub-view, ready at its start.
  COrvikPreviewView* pane = w->getPreviewPane();
  ASSERT_TRUE(pane && pane->getDirectShowView());
  auto* media = static_cast<CPreviewDirectShowView*>(pane->getDirectShowView()->pane());
  ASSERT_TRUE(key("ctrl+7", [&] { return pane->IsVisible() && media->IsVisible() && !pane->loadPending(); }));
  EXPECT_FALSE(pane->stillImageActive());
  EXPECT_NE(media->playState(), 2);
  EXPECT_EQ(media->sliderValue(), 0);
  EXPECT_EQ(shownName(pane), "a-clip.ogg");
  EXPECT_EQ(pane->getPreferredSize().height, media->GetImageSize().height + CPreviewDirectShowView::kStripHeight + 28)
      << "the toolbar, the strip and the video";

  // Space plays: the slider moves and the clip's colour is in the video rectangle.
  ASSERT_TRUE(key("space", [&] { return media->playState() == 2 && media->sliderValue() > 0; }));
  pump(200);
  Screen screen;
  screenshot("preview-pane-clip", &screen);
  const CP_Rect video = media->videoRect();
  POINT mid = media->LocalToPort(CP_Point{(video.left + video.right) / 2, (video.top + video.bottom) / 2}).ToPOINT();
  ClientToScreen(media->GetPortWindow(), &mid);
  const uint32_t seen = screen.at(mid.x, mid.y);
  EXPECT_LT(std::abs(int(seen >> 8 & 0xFF) - 0xC0), 40) << std::hex << seen;
  EXPECT_LT(int(seen >> 16 & 0xFF) + int(seen & 0xFF), 80) << std::hex << seen;

  // Page Down seeks on in the clip; View > Preview Pane again hides the pane, which pauses the clip.
  const long before = media->sliderValue();
  ASSERT_TRUE(key("Next", [&] { return media->sliderValue() >= before + 500; }));
  ASSERT_TRUE(key("ctrl+7", [&] { return !pane->IsVisible() && w->getRecordList()->IsVisible(); }));
  EXPECT_EQ(media->playState(), 1);
}


TEST_F(PreviewScreenTest, ReturnOpensACascadeOfPreviewWindowsSizedByTheirMode) {
  CCatalogView* w = catalogedWindow({{corpus / "jpeg/libjpeg-turbo/testorig.jpg", "a-photo.jpg"},
                                     {corpus / "png/pngsuite/basn2c08.png", "b-colours.png"},
                                     {corpus / "bmp/pillow-bmpsuite/bmp__g__rgb24.bmp", "c-bitmap.bmp"}});
  ASSERT_TRUE(w);
  CApplicationPreferences* prefs = w->getCollection()->peekQuorvelSession()->getPreferences()->getApplicationPreferences();
  ASSERT_TRUE(prefs->setDoubleClickOnRecord(1));
  tPreviewPreferencesRec rec;
  initPreviewPreferencesRec(&rec);
  ASSERT_TRUE(prefs->getPreviewPreferences(&rec));
  rec.words[2] = 0;  // the content's preferred size
  ASSERT_TRUE(prefs->setPreviewPreferences(rec));
  frontWithFirstRow(w);
  for (long row : {1L, 2L}) w->getRecordList()->SetSelectItem(row, true);
  pump(50);

  // Records > Preview is there for a selection.
  EXPECT_TRUE(CP_M_Commander::QueryStatus(92).enabled);
  // Return on three records: three windows, each a stagger step below and right of the one before.
  ASSERT_TRUE(key("Return", [&] { return w->previewWindows().size() == 3; }));
  pump(200);
  screenshot("preview-windows-cascade");
  const long step = CP_Desktop::Instance().GetStaggerOffset();
  const std::vector<CPreviewWindow*> windows = w->previewWindows();
  const CP_Rect first = windows[0]->GetSavableLocation();
  for (size_t i = 1; i < windows.size(); ++i) {
    const CP_Rect before = windows[i - 1]->GetSavableLocation(), at = windows[i]->GetSavableLocation();
    EXPECT_EQ(at.left - before.left, step) << i;
    EXPECT_EQ(at.top - before.top, step) << i;
  }
  std::vector<std::string> names;
  for (CPreviewWindow* window : windows) {
    names.push_back(shownName(window->container()));
    // Still pictures are never taken by the media or movie views.
    EXPECT_TRUE(window->container()->stillImageActive()) << names.back();
    EXPECT_EQ(window->GetTitle().getUTF8(), window->container()->getStatusText().getUTF8());
    // Mode 0: the content's preferred size, within the window's least size.
    const CP_Size preferred = window->container()->getPreferredSize(), size = window->GetFrameSize();
    EXPECT_EQ(size.width, std::max(preferred.width, CPreviewWindow::kMinWidth)) << names.back();
    EXPECT_EQ(size.height, std::max(preferred.height, CPreviewWindow::kMinHeight)) << names.back();
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a-photo.jpg", "b-colours.png", "c-bitmap.bmp"}));

  // Asking again for the first record brings its window to the front; no second one opens.
  w->Select();
  w->getRecordList()->SelectOne(0);
  w->getRecordList()->SetTargetSelf();
  pump(100);
  ASSERT_TRUE(key("Return", [&] { return CP_Desktop::Instance().GetTopRegularWindow() == windows[0]; }));
  EXPECT_EQ(w->previewWindows().size(), 3u);

  // Mode 2 starts a square of the preset size and then fits the content.
  // Page Down in the window steps its own record; its title follows, and the
  // catalog window's selection stays.
  ASSERT_TRUE(key("Next", [&] {
    return shownName(windows[0]->container()) == "b-colours.png" && !windows[0]->container()->loadPending();
  }));
  EXPECT_EQ(windows[0]->GetTitle().getUTF8(), windows[0]->container()->getStatusText().getUTF8());
  EXPECT_EQ(w->getRecordList()->GetSelectedRows(), std::vector<long>{0});

  // A window that goes leaves the list.
  delete windows[1];
  EXPECT_EQ(w->previewWindows(), (std::vector<CPreviewWindow*>{windows[0], windows[2]}));
  while (!w->previewWindows().empty()) delete w->previewWindows().back();
  rec.words[2] = 2;
  rec.words[9] = 500;
  ASSERT_TRUE(prefs->setPreviewPreferences(rec));
  w->Select();
  w->getRecordList()->SelectOne(1);
  w->getRecordList()->SetTargetSelf();
  pump(100);
  ASSERT_TRUE(key("Return", [&] { return w->previewWindows().size() == 1; }));
  pump(200);
  screenshot("preview-window-mode-2");
  CPreviewWindow* one = w->previewWindows().front();
  const CP_Size preferred = one->container()->getPreferredSize();
  EXPECT_EQ(one->GetFrameSize().width, std::max(preferred.width, CPreviewWindow::kMinWidth));
  // One record, and the first of a batch: at the origin.
  EXPECT_EQ(one->GetSavableLocation().left, first.left);
  EXPECT_EQ(one->GetSavableLocation().top, first.top);
}

}  // namespace


// The picture drawn at a whole zoom: the centre of every stored pixel's block
// on the screen has the decoder's colour; the count of those that differ.
// Blocks under `covered` (the full-screen toolbar) are left out.
long blocksDifferent(const Screen& screen, const CP_Point& origin, long zoom, const qcore::DecodedPicture& picture,
                     const RECT& covered) {
  const std::vector<uint32_t> rgb = qcore::pictureRGB(picture);
  long different = 0;
  for (long y = 0; y < picture.height; ++y)
    for (long x = 0; x < picture.width; ++x) {
      const long sx = origin.h + x * zoom + zoom / 2, sy = origin.v + y * zoom + zoom / 2;
      if (sx >= covered.left && sx < covered.right && sy >= covered.top && sy < covered.bottom) continue;
      if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height ||
          screen.at(sx, sy) != rgb[size_t(y) * size_t(picture.width) + size_t(x)])
        ++different;
    }
  return different;
}

std::atomic<DWORD> g_loopNow{1000};
DWORD testLoopClock() { return g_loopNow.load(); }

TEST_F(PreviewScreenTest, ViewFullScreenCoversTheScreenStepsRecordsAndEscapeLeavesIt) {
  if (run("command -v xprop >/dev/null") != 0) GTEST_SKIP() << "xprop is missing";
  CCatalogView* w = catalogedWindow({{corpus / "png/pngsuite/basn2c08.png", "b-colours.png"},
                                     {corpus / "bmp/pillow-bmpsuite/bmp__g__rgb24.bmp", "c-bitmap.bmp"}});
  ASSERT_TRUE(w);
  CPreviewWindow* window = openFirstInWindow(w, true);
  ASSERT_TRUE(window);
  EXPECT_EQ(shownName(window->container()), "b-colours.png");
  EXPECT_TRUE(CP_M_Commander::QueryStatus(297).enabled);

  // View > Preview > Full Screen, typed at once: the menu runs its own loop.
  ASSERT_TRUE(key("--delay 300 alt+v w u", [&] { return window->fullScreenWindow() != nullptr; }));
  EXPECT_TRUE(window->inFullScreen());
  std::string xid;
  ASSERT_TRUE(pumpUntil([&] {
    xid = captureOutput("xdotool search --name '^Full-Screen-Preview$' 2>/dev/null | head -1");
    return !xid.empty();
  }));
  auto state = [&](const std::string& id) { return captureOutput("xprop -id " + id + " _NET_WM_STATE"); };
  EXPECT_TRUE(pumpUntil([&] { return state(xid).find("_NET_WM_STATE_FULLSCREEN") != std::string::npos; })) << state(xid);
  RECT r{};
  GetWindowRect(window->fullScreenWindow(), &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYSCREEN));

  // The picture fills the screen's height (32 x 32 at 24 times on 1024 x 768),
  // centred, in the decoder's colours; around it the background.
  CPreviewPixmapView* view = window->container()->getPixmapView();
  ASSERT_TRUE(pumpUntil([&] { return !window->container()->loadPending() && view->isLoaded(); }));
  EXPECT_DOUBLE_EQ(view->getZoom(), 24.0);
  pump(200);
  Screen screen;
  screenshot("full-screen-picture", &screen);
  {
    const std::vector<uint8_t> bytes = fileBytes(corpus / "png/pngsuite/basn2c08.png");
    qcore::DecodedPicture picture;
    std::string error;
    ASSERT_TRUE(qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, picture, error)) << error;
    const CP_Point origin = view->getImageOrigin();
    EXPECT_EQ(origin.h, (1024 - 768) / 2);
    EXPECT_EQ(origin.v, 0);
    RECT toolbar{};
    ASSERT_TRUE(window->fullScreenToolbarWindow());
    GetWindowRect(window->fullScreenToolbarWindow()->GetFrameWindow(), &toolbar);
    EXPECT_EQ(blocksDifferent(screen, origin, 24, picture, toolbar), 0);
    EXPECT_EQ(screen.at(origin.h - 1, 384), 0xFFFFFFu);
    EXPECT_EQ(screen.at(origin.h + 768, 384), 0xFFFFFFu);
  }

  // Its floating toolbar keeps above the full-screen window.
  ASSERT_TRUE(window->fullScreenToolbarWindow());
  std::string toolbarId;
  ASSERT_TRUE(pumpUntil([&] {
    toolbarId = captureOutput("xdotool search --name '^PreviewToolbarFullScreen$' 2>/dev/null | head -1");
    return !toolbarId.empty();
  }));
  EXPECT_TRUE(pumpUntil([&] { return state(toolbarId).find("_NET_WM_STATE_ABOVE") != std::string::npos; }))
      << state(toolbarId);

  // Page Down steps the records in full screen; the next one is fitted too.
  EXPECT_TRUE(key("Next", [&] {
    return shownName(window->container()) == "c-bitmap.bmp" && !window->container()->loadPending();
  }));
  pump(200);
  screenshot("full-screen-next", &screen);
  {
    const std::vector<uint8_t> bytes = fileBytes(corpus / "bmp/pillow-bmpsuite/bmp__g__rgb24.bmp");
    qcore::DecodedPicture picture;
    std::string error;
    ASSERT_TRUE(qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, picture, error)) << error;
    const double zoom = view->getZoom();
    EXPECT_DOUBLE_EQ(zoom, std::min(1024.0 / picture.width, 768.0 / picture.height));
    RECT toolbar{};
    GetWindowRect(window->fullScreenToolbarWindow()->GetFrameWindow(), &toolbar);
    if (zoom == std::floor(zoom)) {
      EXPECT_EQ(blocksDifferent(screen, view->getImageOrigin(), long(zoom), picture, toolbar), 0);
    }
  }
  // Escape leaves; the window stays.
  ASSERT_TRUE(key("Escape", [&] { return window->fullScreenWindow() == nullptr; }));
  EXPECT_FALSE(window->inFullScreen());
  EXPECT_EQ(window->fullScreenToolbarWindow(), nullptr);
  EXPECT_TRUE(pumpUntil([&] {
    return captureOutput("xdotool search --name '^Full-Screen-Preview$' 2>/dev/null").empty() &&
           captureOutput("xdotool search --name '^PreviewToolbarFullScreen$' 2>/dev/null").empty();
  }));
  EXPECT_EQ(w->previewWindows().size(), 1u);

  // Its window destroyed from outside: the preview window lets go of it and
  // is back in its normal layout.
  window->DoMenuCommand(297);
  ASSERT_NE(window->fullScreenWindow(), nullptr);
  DestroyWindow(window->fullScreenWindow());
  EXPECT_EQ(window->fullScreenWindow(), nullptr);
  EXPECT_FALSE(window->inFullScreen());
  EXPECT_EQ(window->fullScreenToolbar(), nullptr);
  EXPECT_FALSE(view->isFullScreen());
  window->DoMenuCommand(297);  // enters again, not leaves
  EXPECT_NE(window->fullScreenWindow(), nullptr);
  window->DoMenuCommand(297);
  EXPECT_EQ(window->fullScreenWindow(), nullptr);

  // Opened to close after full screen: Escape closes the window too.
  window->enterFullScreen(1);
  ASSERT_NE(window->fullScreenWindow(), nullptr);
  pump(50);
  EXPECT_TRUE(key("Escape", [&] { return w->previewWindows().empty(); }));
}

// The loop in full screen: space starts it, a step comes once more than the
// interval passed on the calendar clock (the test's), after the last record
// the first; the interval typed into the toolbar's field (digits only)
// counts from the next start and is kept as "LoopInterval".
TEST_F(PreviewScreenTest, TheFullScreenLoopStepsThroughTheRecordsAtItsInterval) {
  CCatalogView* w = catalogedWindow({{corpus / "png/pngsuite/basn2c08.png", "a-colours.png"},
                                     {corpus / "png/pngsuite/basn0g08.png", "b-grey.png"},
                                     {corpus / "bmp/pillow-bmpsuite/bmp__g__rgb24.bmp", "c-bitmap.bmp"}});
  ASSERT_TRUE(w);
  CPrefs::setPrefInteger("LoopInterval", 5);
  setPreviewLoopClock(&testLoopClock);
  struct Restore {
    ~Restore() { setPreviewLoopClock(nullptr); }
  } restore;
  CPreviewWindow* window = openFirstInWindow(w, false);
  ASSERT_TRUE(window);
  COrvikPreviewView* container = window->container();
  ASSERT_TRUE(key("--delay 300 alt+v w u", [&] { return window->fullScreenWindow() != nullptr; }));
  ASSERT_TRUE(pumpUntil([&] { return !container->loadPending(); }));
  EXPECT_EQ(window->loopInterval(), 5);

  g_loopNow = 1000;
  ASSERT_TRUE(key("space", [&] { return window->looping(); }));
  EXPECT_TRUE(CP_M_Commander::QueryStatus(298).checked);
  // At the interval itself: no step yet; one second later: the next record.
  g_loopNow = 1005;
  pump(100);
  EXPECT_EQ(container->getPosition(), 0);
  g_loopNow = 1006;
  ASSERT_TRUE(pumpUntil([&] { return container->getPosition() == 1 && !container->loadPending(); }));
  g_loopNow = 1012;
  ASSERT_TRUE(pumpUntil([&] { return container->getPosition() == 2 && !container->loadPending(); }));
  g_loopNow = 1018;  // after the last, the first
  ASSERT_TRUE(pumpUntil([&] { return container->getPosition() == 0 && !container->loadPending(); }));
  // Space again stops it.
  ASSERT_TRUE(key("space", [&] { return !window->looping(); }));
  g_loopNow = 1100;
  pump(100);
  EXPECT_EQ(container->getPosition(), 0);

  // The interval field: a click, Backspace, then "x3": the letter is refused.
  CP_TextField_SingleLine* field = window->intervalField();
  ASSERT_TRUE(field);
  EXPECT_EQ(field->GetText().getUTF8(), "5");
  auto clickAt = [&](CP_Pane* pane) {
    const CP_Rect frame = pane->GetPortBoundsRect();
    POINT p{LONG((frame.left + frame.right) / 2), LONG((frame.top + frame.bottom) / 2)};
    ClientToScreen(pane->GetPortWindow(), &p);
    return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1";
  };
  ASSERT_TRUE(key("End", [] { return true; }));  // the last record, where a loop step wraps
  ASSERT_TRUE(pumpUntil([&] { return container->getPosition() == 2 && !container->loadPending(); }));
  std::atomic<bool> typed{false};
  std::thread typist([&] {
    run("xdotool " + clickAt(field) + " sleep 0.3 key --clearmodifiers End BackSpace x 3");
    typed = true;
  });
  ASSERT_TRUE(pumpUntil([&] { return typed.load(); }));
  typist.join();
  ASSERT_TRUE(pumpUntil([&] { return field->GetText().getUTF8() == "3"; })) << field->GetText().getUTF8();
  // The toolbar's Loop button starts the loop with the new interval.
  CFullScreenToolbar* toolbar = window->fullScreenToolbar();
  ASSERT_TRUE(toolbar);
  CUI_ToolbarButton* loop = toolbar->getButtonByID(298);
  ASSERT_TRUE(loop && loop->pane);
  g_loopNow = 2000;
  std::thread clicker([&] { run("xdotool " + clickAt(loop->pane)); });
  const bool started = pumpUntil([&] { return window->looping(); });
  clicker.join();
  ASSERT_TRUE(started);
  EXPECT_EQ(window->loopInterval(), 3);
  EXPECT_EQ(loop->title.getUTF8(), "Pause");
  g_loopNow = 2003;
  pump(100);
  EXPECT_EQ(container->getPosition(), 2);
  g_loopNow = 2004;
  ASSERT_TRUE(pumpUntil([&] { return container->getPosition() == 0; }));
  screenshot("full-screen-loop");

  // Leaving full screen stops the loop; the interval outlives the window.
  window->DoMenuCommand(297);
  EXPECT_FALSE(window->looping());
  delete window;
  EXPECT_EQ(CPrefs::getPrefInteger("LoopInterval", 0), 3);
}

// A marquee dragged over the picture at 100 % and copied with Ctrl+C: another
// X program reads a PNG of the selection's size and pixels. A drag past the
// right and top edges ends there; Select All at zoom 2 copies twice the
// picture's size; Clear empties the selection.
TEST_F(PreviewScreenTest, AMarqueeDraggedAndCopiedReachesOtherProgramsAsAPng) {
  CCatalogView* w = catalogedWindow({{corpus / "png/pngsuite/basn2c08.png", "a-colours.png"}});
  ASSERT_TRUE(w);
  frontWithFirstRow(w);
  COrvikPreviewView* pane = w->getPreviewPane();
  ASSERT_TRUE(key("ctrl+7", [&] { return pane->IsVisible() && pane->getPixmapView()->isLoaded(); }));
  CPreviewPixmapView* view = pane->getPixmapView();
  ASSERT_TRUE(key("ctrl+shift+a", [&] { return view->getZoom() == 1.0; }));
  pump(200);
  const std::vector<uint8_t> bytes = fileBytes(corpus / "png/pngsuite/basn2c08.png");
  qcore::DecodedPicture picture;
  std::string error;
  ASSERT_TRUE(qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, picture, error)) << error;
  const std::vector<uint32_t> rgb = qcore::pictureRGB(picture);
  POINT p = view->LocalToPort(view->getImageOrigin()).ToPOINT();
  ClientToScreen(view->GetPortWindow(), &p);
  auto drag = [&](long x0, long y0, long x1, long y1) {
    std::atomic<bool> done{false};
    std::thread mouse([&] {
      auto at = [&](long x, long y) { return std::to_string(p.x + x) + " " + std::to_string(p.y + y); };
      run("xdotool mousemove " + at(x0, y0) + " mousedown 1 mousemove " + at((x0 + x1) / 2, (y0 + y1) / 2) +
          " sleep 0.1 mousemove " + at(x1, y1) + " sleep 0.1 mouseup 1");
      done = true;
    });
    const bool ok = pumpUntil([&] { return done.load(); });
    mouse.join();
    pump(50);
    return ok;
  };
  // The clipboard's image as another program reads it: its size and pixels.
  auto pasted = [&](const std::string& name, long* width, long* height, std::vector<uint32_t>* pixels) {
    const fs::path png = dir / (name + ".png");
    std::atomic<int> status{-1};
    std::thread peer([&] { status = run(std::string(CLIPBOARD_PEER) + " get image/png > '" + png.string() + "'"); });
    const bool ok = pumpUntil([&] { return status.load() != -1; });
    peer.join();
    if (!ok || status != 0) return false;
    fs::copy_file(png, fs::path(ARTIFACT_DIR) / ("copied-" + name + ".png"), fs::copy_options::overwrite_existing);
    const std::string size = captureOutput("identify -format '%w %h' '" + png.string() + "'");
    if (std::sscanf(size.c_str(), "%ld %ld", width, height) != 2) return false;
    const fs::path raw = dir / (name + ".rgb");
    if (run("convert '" + png.string() + "' -depth 8 'rgb:" + raw.string() + "'") != 0) return false;
    const std::vector<uint8_t> b = fileBytes(raw);
    if (b.size() != size_t(*width) * size_t(*height) * 3) return false;
    pixels->resize(size_t(*width) * size_t(*height));
    for (size_t i = 0; i < pixels->size(); ++i)
      (*pixels)[i] = uint32_t(b[i * 3]) << 16 | uint32_t(b[i * 3 + 1]) << 8 | b[i * 3 + 2];
    return true;
  };

  // A drag from (4, 6) to (20, 18) of the picture: a 16 x 12 selection.
  ASSERT_TRUE(drag(4, 6, 20, 18));
  EXPECT_EQ(view->selection(), CP_Rect(6, 4, 18, 20));
  EXPECT_TRUE(CP_M_Commander::QueryStatus(55).enabled);
  Screen screen;
  screenshot("marquee", &screen);
  // The marching ants on the selection's edge; drawn again, they are gone.
  auto edgeChanged = [&](const Screen& s) {
    long changed = 0;
    for (long x = 4; x < 20; ++x) changed += s.at(p.x + x, p.y + 6) != rgb[size_t(6 * picture.width + x)];
    return changed;
  };
  EXPECT_GT(edgeChanged(screen), 0);
  ASSERT_TRUE(key("ctrl+c", [] { return true; }));
  long width = 0, height = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(pasted("selection", &width, &height, &pixels));
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 12);
  long different = 0;
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x)
      different += pixels[size_t(y * width + x)] != rgb[size_t((y + 6) * picture.width + x + 4)];
  EXPECT_EQ(different, 0);

  // Past the right edge and above the top: the selection ends at the edges.
  ASSERT_TRUE(drag(10, 20, 60, -15));
  EXPECT_EQ(view->selection(), CP_Rect(0, 10, 20, 32));
  // A click alone leaves no selection; Clear then has nothing to do.
  ASSERT_TRUE(drag(8, 8, 8, 8));
  EXPECT_TRUE(view->selection().IsEmpty());
  screenshot("marquee-gone", &screen);
  EXPECT_EQ(edgeChanged(screen), 0);
  EXPECT_FALSE(CP_M_Commander::QueryStatus(55).enabled);

  // Select All at zoom 2, copied: twice the picture in each direction.
  ASSERT_TRUE(view->setZoom(2.0, true));
  pump(100);
  ASSERT_TRUE(key("--delay 300 alt+e a", [&] { return !view->selection().IsEmpty(); }));
  EXPECT_EQ(view->selection(), CP_Rect(0, 0, 64, 64));
  ASSERT_TRUE(key("ctrl+c", [] { return true; }));
  ASSERT_TRUE(pasted("all", &width, &height, &pixels));
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 64);
  different = 0;
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x)
      different += pixels[size_t(y * width + x)] != rgb[size_t((y / 2) * picture.width + x / 2)];
  EXPECT_EQ(different, 0);
  // Edit > Clear.
  ASSERT_TRUE(key("--delay 300 alt+e e", [&] { return view->selection().IsEmpty(); }));
}

namespace {

// The menu popup on the screen now (menus that closed stay as hidden windows), or null.
HWND shownPopup() {
  for (HWND p = FindWindowExA(nullptr, nullptr, "#32768", nullptr); p; p = FindWindowExA(nullptr, p, "#32768", nullptr))
    if (IsWindowVisible(p)) return p;
  return nullptr;
}

// From a thread of the test's while the main one turns the loop.
template <class Done>
bool pollFor(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

HWND waitForPrintDialog() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", "Print"); w; w = FindWindowExA(nullptr, w, "#32770", "Print"))
      if (IsWindowVisible(w)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

}  // namespace

// File > Print (Ctrl+P) on the preview pane: one page that Ghostscript
// renders with the picture (three times as wide as high) fitted to the
// page's width in its colour; the context menu's Print Preview opens the
// preview window.
TEST_F(PreviewScreenTest, PrintingThePictureGivesOnePageWithThePictureFitted) {
  if (run("command -v gs >/dev/null") != 0) GTEST_SKIP() << "Ghostscript is missing";
  const fs::path wide = dir / "wide.png";
  ASSERT_EQ(run("convert -size 300x100 'xc:#3366cc' '" + wide.string() + "'"), 0);
  CCatalogView* w = catalogedWindow({{wide, "a-wide.png"}});
  ASSERT_TRUE(w);
  frontWithFirstRow(w);
  COrvikPreviewView* pane = w->getPreviewPane();
  ASSERT_TRUE(key("ctrl+7", [&] { return pane->IsVisible() && pane->getPixmapView()->isLoaded(); }));
  CPreviewPixmapView* view = pane->getPixmapView();
  pump(100);
  const std::string file = (dir / "picture.ps").string();
  std::thread print([&] {
    HWND dialog = waitForPrintDialog();
    if (!dialog) return;
    SendMessageA(GetDlgItem(dialog, kPrintDlgToFile), BM_CLICK, 0, 0);
    SetDlgItemTextA(dialog, kPrintDlgFileName, file.c_str());
    PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  });
  std::thread typist([] { run("xdotool key --clearmodifiers ctrl+p"); });
  EXPECT_TRUE(pumpUntil([&] { return fs::exists(file) && quorvel::test::ghostscriptPages(file) > 0; }));
  print.join();
  typist.join();
  ASSERT_EQ(quorvel::test::ghostscriptPages(file), 1);
  fs::copy_file(file, fs::path(ARTIFACT_DIR) / "printed-picture.ps", fs::copy_options::overwrite_existing);
  // The page at 72 dpi: the picture's box spans the printable width, a third as high.
  const fs::path page = dir / "page.png";
  ASSERT_EQ(run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sOutputFile='" + page.string() + "' '" + file +
                "'"),
            0);
  fs::copy_file(page, fs::path(ARTIFACT_DIR) / "printed-picture.png", fs::copy_options::overwrite_existing);
  const std::string box = captureOutput("convert '" + page.string() + "' -fill white -fuzz 10% +opaque '#3366cc' "
                                        "-fuzz 10% -trim -format '%w %h %X %Y' info:");
  long bw = 0, bh = 0;
  ASSERT_EQ(std::sscanf(box.c_str(), "%ld %ld", &bw, &bh), 2) << box;
  const CP_Rect area = CP_Printer::Instance().GetPrintAreaRect();
  const std::string size = captureOutput("identify -format '%w' '" + page.string() + "'");
  const long pageWidth = std::atol(size.c_str());
  EXPECT_GT(bw, pageWidth * 8 / 10) << box << " on a page " << pageWidth << " wide; print area " << area.Width();
  EXPECT_NEAR(double(bw) / double(bh), 3.0, 0.1) << box;
  // The print dialog gone, the main window holds the keyboard again: Alt+F
  // opens the File menu, Escape closes it and a second one leaves the menu
  // bar (while the dialog handed the activation to no window, these keys
  // went nowhere).
  EXPECT_EQ(GetActiveWindow(), app->GetMainFrameWindow());
  std::atomic<int> reached{0};  // 1: the menu showed; 2: it closed again
  std::thread user([&] {
    run("xdotool key --clearmodifiers alt+f");
    if (!pollFor([] { return shownPopup() != nullptr; })) return;
    reached = 1;
    run("xdotool key Escape Escape");
    if (pollFor([] { return shownPopup() == nullptr; })) reached = 2;
  });
  pumpUntil([&] { return reached == 2; }, 20000);
  user.join();
  EXPECT_EQ(reached, 2) << (reached == 0 ? "the File menu did not open" : "the File menu did not close");
  // Print Preview... of the picture's context menu: the preview window of
  // the picture's page.
  POINT at = view->LocalToPort(view->getImageOrigin()).ToPOINT();
  ClientToScreen(view->GetPortWindow(), &at);
  std::atomic<bool> chosen{false};
  std::thread menu([&] {
    run("xdotool mousemove " + std::to_string(at.x + 5) + " " + std::to_string(at.y + 5) + " click 3 sleep 0.5 key v");
    chosen = true;
  });
  const bool opened = pumpUntil([&] { return chosen.load() && !w->printPreviews().empty(); });
  menu.join();
  ASSERT_TRUE(opened);
  EXPECT_EQ(w->printPreviews().front()->pageCount(), 1);
  screenshot("print-preview");
  w->closePrintPreviews();
  CP_Printer::Instance().Settings() = CP_PrintSettings{};
}

// The preview's context menu offers the zoom, fit and turn commands exactly
// as its toolbar does, by the same handlers, and an item chosen does what
// the toolbar's button does.
TEST_F(PreviewScreenTest, ThePreviewsContextMenuZoomsFitsAndTurnsAsItsToolbarDoes) {
  CCatalogView* w = catalogedWindow({{corpus / "png/pngsuite/basn2c08.png", "a-colours.png"}});
  ASSERT_TRUE(w);
  frontWithFirstRow(w);
  COrvikPreviewView* pane = w->getPreviewPane();
  ASSERT_TRUE(pane);
  ASSERT_TRUE(key("ctrl+7", [&] { return pane->IsVisible() && pane->getPixmapView()->isLoaded(); }));
  CPreviewPixmapView* view = pane->getPixmapView();
  CUI_Toolbar* toolbar = pane->getToolbar();
  ASSERT_TRUE(toolbar);
  ASSERT_TRUE(key("ctrl+shift+a", [&] { return view->getZoom() == 1.0; }));
  // The toolbar's "+" by the mouse.
  CUI_ToolbarButton* plus = toolbar->getButtonByID(316);
  ASSERT_TRUE(plus && plus->pane);
  const CP_Rect b = plus->pane->GetPortBoundsRect();
  POINT p{static_cast<LONG>((b.left + b.right) / 2), static_cast<LONG>((b.top + b.bottom) / 2)};
  ClientToScreen(plus->pane->GetPortWindow(), &p);
  ASSERT_EQ(run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1"), 0);
  ASSERT_TRUE(pumpUntil([&] { return view->getZoom() == 1.5; }, 20000)) << "the toolbar's + did not zoom";
  const double toolbarZoom = view->getZoom();
  ASSERT_TRUE(key("ctrl+shift+a", [&] { return view->getZoom() == 1.0; }));

  // A right click on the picture, then an item by its letter.
  auto choose = [&](const std::string& letter) {
    POINT at = view->LocalToPort(view->getImageOrigin()).ToPOINT();
    ClientToScreen(view->GetPortWindow(), &at);
    std::atomic<bool> done{false};
    std::thread user([&] {
      run("xdotool mousemove " + std::to_string(at.x + 5) + " " + std::to_string(at.y + 5) + " click 3");
      if (pollFor([] { return shownPopup() != nullptr; })) run("xdotool sleep 0.3 key " + letter);
      if (!pollFor([] { return shownPopup() == nullptr; })) run("xdotool key Escape Escape");
      done = true;
    });
    pumpUntil([&] { return done.load(); }, 30000);
    user.join();
    pump(100);
  };
  choose("Escape");
  // Each item as enabled as the toolbar's button of its command, as the
  // still-image view (the toolbar's and the menu's handler) has it.
  CUI_Menu* menu = pane->getContextMenu();
  for (long command : {316L, 317L, 342L, 71L, 344L, 345L, 514L, 515L, 516L}) {
    CUI_MenuItem* item = menu->getMenuItemByID(command);
    ASSERT_TRUE(item) << command;
    CP_MenuStatus status;
    view->UpdateMenuStatus(command, &status);
    EXPECT_TRUE(status.enabled) << command;
    EXPECT_EQ(item->isEnabled(), status.enabled) << command;
    if (CUI_ToolbarButton* button = toolbar->getButtonByID(command)) {
      EXPECT_EQ(button->isEnabled(), item->isEnabled()) << command;
    }
  }
  // Zoom In as the toolbar's +, Rotate Right as its Turn, Fit in Window as its Fit.
  choose("i");
  EXPECT_TRUE(pumpUntil([&] { return view->getZoom() == toolbarZoom; }, 20000)) << view->getZoom();
  choose("r");
  EXPECT_TRUE(pumpUntil([&] { return view->getRotation() == 1; }, 20000));
  choose("f");
  EXPECT_TRUE(pumpUntil([&] {
    const CP_Size frame = view->GetFrameSize();
    return std::max(view->GetImageSize().width, view->GetImageSize().height) / 2 * 2 == std::min(frame.width, frame.height) / 2 * 2;
  }, 20000)) << view->getZoom();
  screenshot("preview-context-fit");
}

// With the preference on, showing a record in the preview pane plays its
// sound field: the test sink hears every sample; with it off nothing plays.
TEST_F(PreviewScreenTest, ThePreviewPlaysTheRecordsFirstAudioFieldWhenThePreferenceIsOn) {
  if (!media::mdaStartEngine() || !media::mdaHasElement("filesink")) GTEST_SKIP() << "the media engine is missing";
  if (!app->mediaAvailable()) GTEST_SKIP() << "the media engine did not start";
  CCatalogView* w = catalogedWindow({{corpus / "png/pngsuite/basn2c08.png", "a-colours.png"},
                                     {corpus / "png/pngsuite/basn0g08.png", "b-grey.png"}});
  ASSERT_TRUE(w);
  // Both records get a sound: 0.1 s of a ramp at 8000 Hz.
  std::vector<uint8_t> samples(1600);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 7);
  const std::vector<uint8_t> wav = CAudioField::makeWav(samples.data(), samples.size(), 8000, 16, 1);
  qcore::IAssetTagSuperCollection* collection = w->getCollectionInterface();
  for (LONG row = 0; row < 2; ++row) {
    LONG catalogId = 0, recordId = 0;
    CInterfacePtr<qcore::IAssetTag> tag;
    CInterfacePtr<qcore::IAssetInformation> info;
    ASSERT_TRUE(SUCCEEDED(collection->GetRecordAt(row, &catalogId, &recordId)));
    ASSERT_TRUE(SUCCEEDED(collection->GetRecordByIDs(catalogId, recordId, 0, tag.put())) && tag);
    ASSERT_TRUE(SUCCEEDED(tag->QueryInterface(qcore::IID_IAssetInformation, info.putVoid())) && info);
    ASSERT_TRUE(SUCCEEDED(info->SetBinary(qcore::kFieldSound, wav.data(), wav.size())));
    ASSERT_TRUE(SUCCEEDED(tag->Save()));
  }
  ASSERT_TRUE(qcore::prefSetInt("/MoPr/play-first-audio-4", 1));
  const fs::path heard = dir / "heard.raw";
  media::mdaSetAudioSink("audio/x-raw,format=S16LE,channels=1,rate=8000 ! filesink location=" + heard.string());
  struct Restore {
    ~Restore() {
      media::mdaSetAudioSink("");
      qcore::prefSetInt("/MoPr/play-first-audio-4", 0);
    }
  } restore;
  frontWithFirstRow(w);
  COrvikPreviewView* pane = w->getPreviewPane();
  ASSERT_TRUE(key("ctrl+7", [&] { return pane->IsVisible() && pane->getPixmapView()->isLoaded(); }));
  EXPECT_TRUE(pane->audioPlaying());
  ASSERT_TRUE(pumpUntil([&] {
    std::error_code ec;
    return !pane->audioField().isBusy() && fs::file_size(heard, ec) == samples.size();
  })) << "the sink heard " << (fs::exists(heard) ? fs::file_size(heard) : 0) << " bytes";
  // The preference off: the next record shows without a sound.
  ASSERT_TRUE(qcore::prefSetInt("/MoPr/play-first-audio-4", 0));
  fs::remove(heard);
  ASSERT_TRUE(key("Next", [&] { return shownName(pane) == "b-grey.png" && !pane->loadPending(); }));
  EXPECT_FALSE(pane->audioPlaying());
  pump(200);
  EXPECT_FALSE(fs::exists(heard));
}

// Full-screen captions: the "PreviewWindow" view of the record view set names
// the record's name and a field the catalog lacks; the name shows as a
// labelled line under the picture, the missing field takes no room, and the
// picture fits the screen above the block.
TEST_F(PreviewScreenTest, FullScreenCaptionsShowTheViewSetsFieldValuesUnderThePicture) {
  CCatalogView* w = catalogedWindow({{corpus / "png/pngsuite/basn2c08.png", "b-colours.png"}});
  ASSERT_TRUE(w);
  constexpr GUID kMissing = {0x1234ABCD, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
  ASSERT_TRUE(qcore::CRecordViewSets().setViewFields(
      w->previewViewSetName(), "com.orvik.recordviewsets.views.PreviewWindow",
      {{qcore::kFieldRecordName, "Name", 1, 64}, {kMissing, "Missing", 1, 64}}));
  CPreviewWindow* window = openFirstInWindow(w, true);
  ASSERT_TRUE(window);
  ASSERT_TRUE(key("--delay 300 alt+v w u", [&] { return window->fullScreenWindow() != nullptr; }));
  CPreviewPixmapView* view = window->container()->getPixmapView();
  ASSERT_TRUE(pumpUntil([&] { return !window->container()->loadPending() && view->isLoaded(); }));
  const std::vector<CXString> lines = view->captionLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].getUTF8(), "Name: b-colours.png");
  const long h = view->getCaptionHeight();
  CP_Font small;
  Init_SmallSystem_CP_Font(small);
  EXPECT_EQ(h, small.Height() + 1) << "one line: the missing field takes none";
  EXPECT_DOUBLE_EQ(view->getZoom(), double(768 - h) / 32.0);
  pump(200);
  Screen screen;
  screenshot("full-screen-captions", &screen);
  const CP_Point origin = view->getImageOrigin();
  EXPECT_EQ(origin.v, 0);
  long ink = 0;
  for (long y = 768 - h; y < 768; ++y)
    for (long x = 0; x < 300; ++x) ink += (screen.at(x, y) & 0xFF) < 0x80;
  EXPECT_GT(ink, 20) << "the caption's text in the bottom strip";
  // Above the strip, left of the picture: background only.
  long stray = 0;
  for (long y = 0; y < 768 - h; ++y)
    for (long x = 0; x < origin.h; ++x) stray += screen.at(x, y) != 0xFFFFFFu;
  EXPECT_EQ(stray, 0);
  ASSERT_TRUE(key("Escape", [&] { return window->fullScreenWindow() == nullptr; }));
}

// An asset no decoder reads (a text file) shows its record's stored
// thumbnail: at 100 % the screen has the thumbnail's pixels.
TEST_F(PreviewScreenTest, AnAssetNoDecoderReadsShowsItsStoredThumbnail) {
  const fs::path text = dir / "notes.txt";
  { std::ofstream(text) << "plain words, no picture\n"; }
  CCatalogView* w = catalogedWindow({{text, "a-notes.txt"}});
  ASSERT_TRUE(w);
  const std::vector<uint8_t> png = fileBytes(corpus / "png/pngsuite/basn2c08.png");
  qcore::IAssetTagSuperCollection* collection = w->getCollectionInterface();
  LONG catalogId = 0, recordId = 0;
  CInterfacePtr<qcore::IAssetTag> tag;
  CInterfacePtr<qcore::IAssetInformation> info;
  ASSERT_TRUE(SUCCEEDED(collection->GetRecordAt(0, &catalogId, &recordId)));
  ASSERT_TRUE(SUCCEEDED(collection->GetRecordByIDs(catalogId, recordId, 0, tag.put())) && tag);
  ASSERT_TRUE(SUCCEEDED(tag->QueryInterface(qcore::IID_IAssetInformation, info.putVoid())) && info);
  ASSERT_TRUE(SUCCEEDED(info->SetPixmapData(qcore::kFieldThumbnail, png.data(), png.size())));
  ASSERT_TRUE(SUCCEEDED(tag->Save()));
  frontWithFirstRow(w);
  COrvikPreviewView* pane = w->getPreviewPane();
  ASSERT_TRUE(key("ctrl+7", [&] { return pane->IsVisible() && !pane->loadPending(); }));
  CPreviewPixmapView* view = pane->getPixmapView();
  ASSERT_TRUE(view->isLoaded()) << view->messageText().getUTF8();
  EXPECT_TRUE(view->messageText().isEmpty());
  EXPECT_EQ(view->storedSize(), (CP_Size{32, 32}));
  ASSERT_TRUE(key("ctrl+shift+a", [&] { return view->getZoom() == 1.0; }));
  pump(200);
  Screen screen;
  screenshot("preview-thumbnail", &screen);
  // The thumbnail's own pixels, as the record gives them.
  CInterfacePtr<IPixmap> stored;
  stored.attach(opmPixmapFromPNG(png.data(), png.size()));
  ASSERT_TRUE(stored);
  std::vector<uint8_t> rgb(32 * 32 * 3);
  ASSERT_TRUE(SUCCEEDED(stored->CopyRect(0, 0, 32, 32, rgb.size(), rgb.data())));
  std::vector<uint32_t> expected(32 * 32);
  for (size_t i = 0; i < expected.size(); ++i)
    expected[i] = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
  EXPECT_EQ(screenDifference(screen, view, 32, 32, expected), 0);
}

// With the preference that hides the full-screen toolbar, no toolbar shows
// but the keys still work; an Escape that a draw of the full-screen window
// meets stops it and ends full screen at the next idle time, not inside the
// paint.
TEST_F(PreviewScreenTest, FullScreenWithoutToolbarKeepsItsKeysAndEscapeInAPaintLeavesAfterIt) {
  CCatalogView* w = catalogedWindow({{corpus / "png/pngsuite/basn2c08.png", "a-colours.png"}});
  ASSERT_TRUE(w);
  CApplicationPreferences* prefs = w->getCollection()->peekQuorvelSession()->getPreferences()->getApplicationPreferences();
  tPreviewPreferencesRec hidden;
  initPreviewPreferencesRec(&hidden);
  hidden.words[10] = 1;
  ASSERT_TRUE(prefs->setPreviewPreferences(hidden));
  CPreviewWindow* window = openFirstInWindow(w, true);
  ASSERT_TRUE(window);
  ASSERT_TRUE(key("--delay 300 alt+v w u", [&] { return window->fullScreenWindow() != nullptr; }));
  ASSERT_TRUE(window->fullScreenToolbarWindow());
  EXPECT_FALSE(IsWindowVisible(window->fullScreenToolbarWindow()->GetFrameWindow()));
  EXPECT_TRUE(key("space", [&] { return window->looping(); }));
  EXPECT_TRUE(key("space", [&] { return !window->looping(); }));
  ASSERT_TRUE(pumpUntil([&] { return !window->container()->loadPending(); }));
  pump(100);
  // The Escape waits while the full-screen window paints.
  HWND full = window->fullScreenWindow();
  PostMessageA(full, WM_KEYDOWN, VK_ESCAPE, 0);
  InvalidateRect(full, nullptr, FALSE);
  UpdateWindow(full);
  EXPECT_EQ(window->fullScreenWindow(), full) << "not left inside the paint";
  EXPECT_TRUE(window->container()->getPixmapView()->leaveFullScreenPending());
  ASSERT_TRUE(pumpUntil([&] { return window->fullScreenWindow() == nullptr; }));
  EXPECT_FALSE(window->inFullScreen());
  EXPECT_EQ(w->previewWindows().size(), 1u);
}
