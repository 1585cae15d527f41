// The preview pane of a catalog window as a user reaches it under Xvfb with
// xdotool: View > Preview Pane (Ctrl+7) shows the selected record's picture;
// at 100 % the screen's pixels are the decoder's; Page Down and End step
// through the records; zoom in and out, 100 % and fit; a quarter turn; the
// next page of a multi-page TIFF; an unreadable asset shows its name and the
// error. Screenshots are kept in artifacts/.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
#include "application/preview/preview_view.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/qcore/content_provider.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/support/test_env.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;

quorvel::test::Xvfb* g_server = nullptr;

int run(const std::string& command) { return std::system(command.c_str()); }

fs::path corpusFolder() {
  const char* dir = std::getenv("QUORVEL_CORPUS_DIR");
  const fs::path folder = dir && *dir ? fs::path(dir) : fs::path(QUORVEL_CORPUS);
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
  uint32_t at(long x, long y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

bool grabScreen(const std::string& display, const std::string& keep, Screen& out) {
  // The root window of the test's server is 1024 x 768.
  const std::string raw = keep + ".rgb";
  if (run("xwd -root -silent -display " + display + " | convert xwd:- -depth 8 'rgb:" + raw + "' && convert -size 1024x768 -depth 8 'rgb:" + raw + "' '" + keep + ".png'") != 0)
    return false;
  const std::vector<uint8_t> bytes = fileBytes(raw);
  fs::remove(raw);
  out.width = 1024, out.height = 768;
  if (bytes.size() != size_t(out.width) * size_t(out.height) * 3) return false;
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint8_t* p = bytes.data() + i * 3;
    out.pixels[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  return true;
}

class PreviewScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_server = new quorvel::test::Xvfb("1024x768x24");
    std::atexit([] { delete g_server; });
    if (!g_server->running()) return;
    setenv("DISPLAY", g_server->display().c_str(), 1);
    unsetenv("QUORVEL_HEADLESS");
    ursAddStringsFolder(CLIENT_RESOURCES);
  }
  void SetUp() override {
    if (!g_server->running()) GTEST_SKIP() << "Xvfb could not be started";
    if (run("command -v xdotool >/dev/null && command -v convert >/dev/null") != 0)
      GTEST_SKIP() << "xdotool or ImageMagick is not installed";
    corpus = corpusFolder();
    if (corpus.empty()) GTEST_SKIP() << "the corpus folder " << QUORVEL_CORPUS << " is missing";
    dir = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    app = std::make_unique<CApplication>(CLIENT_RESOURCES, nullptr);
    ASSERT_TRUE(app->initialize() && app->Initialize());
  }
  void TearDown() override {
    if (!app) return;
    while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
    app.reset();
  }
  void pump(int turns = 50) {
    for (int i = 0; i < turns; ++i) {
      app->ProcessOneTurn(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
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
    EXPECT_TRUE(grabScreen(g_server->display(), std::string(ARTIFACT_DIR) + "/" + name, screen ? *screen : s));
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
  w->Select();
  // The rows in name order, the first selected.
  w->DoMenuCommand(kCmdSortFieldFirst);
  pump(100);
  w->getRecordList()->SelectOne(0);
  w->getRecordList()->SetTargetSelf();
  pump(100);

  // View > Preview Pane by its key.
  COrvikPreviewView* pane = w->getPreviewPane();
  ASSERT_TRUE(pane);
  ASSERT_TRUE(key("ctrl+7", [&] { return pane->IsVisible() && pane->getPixmapView()->isLoaded(); }));
  EXPECT_FALSE(w->getRecordList()->IsVisible());
  EXPECT_TRUE(CP_M_Commander::QueryStatus(305).checked);
  EXPECT_EQ(shownName(pane), "a-colours.png");
  CPreviewPixmapView* view = pane->getPixmapView();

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

}  // namespace
