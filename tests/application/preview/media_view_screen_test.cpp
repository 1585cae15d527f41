// The media preview on a real X server, used as a person uses it: generated
// Ogg and WebM clips of one known colour and a WAV are opened; the space bar
// (xdotool) plays, the slider advances, the video rectangle on the screen has
// the clip's colour, 200 % doubles it, and a click on the stop button returns
// to the start. The WAV's samples reach the test sink; a JPEG is never opened.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "application/preview/preview_media_view.h"
#include "application/preview/quicktime_view.h"
#include "platform/media/media_engine.h"
#include "platform/media/media_types.h"
#include "platform/orvik/ui/ui_application.h"
#include "platform/orvik/ui/ui_window.h"
#include "platform/orvik/widgets/wdg_controls.h"
#include "platform/qcore/asset_objects.h"
#include "platform/win32/user/user.h"
#include "tests/platform/media/media_clips.h"
#include "tests/support/test_env.h"
#include "tests/support/screen_test.h"

namespace {

const auto capture = quorvel::test::commandOutput;

namespace fs = std::filesystem;
int run(const std::string& command) { return std::system(command.c_str()); }

class TestApp : public CUI_Application {
 public:
  explicit TestApp(const std::string& program) : CUI_Application(program.c_str(), nullptr) { SetMenuBarFile("MBar Media"); }
};

class HostWindow : public CP_Window {
 public:
  HostWindow(CP_M_Commander* super, long width, long height) : CP_Window(super, property(width, height), "Media Host") {}

 private:
  static CP_S_WindowProperty property(long width, long height) {
    CP_S_PaneInfo pane;
    pane.left = 40, pane.top = 40, pane.width = width, pane.height = height;
    return CP_S_WindowProperty(pane, kCP_WindowDocument);
  }
};

// The RGB of a screen pixel, from a screenshot of the whole screen.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  unsigned at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
  }
};

bool near(unsigned a, unsigned b, int tolerance = 40) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

class MediaViewScreenTest : public quorvel::test::ScreenTest {
 protected:
  static void SetUpTestSuite() { startScreen("800x600x24"); }  // one server for both suites
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    if (run("command -v xdotool >/dev/null && command -v xwd >/dev/null && command -v convert >/dev/null") != 0)
      GTEST_SKIP() << "xdotool, xwd or convert is missing";
    if (!media::mdaStartEngine()) GTEST_SKIP() << "the media engine is not installed";
    media::mdaRegisterMediaTypes();
    media::mdaSetAudioSink("fakesink");
    dir = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::ofstream(dir / "MBar Media.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menubar><menu id=\"1\" title=\"File\"><item id=\"700\" title=\"Nothing\"/></menu></menubar>\n";
    // One program and window for all the tests, as a person keeps one open.
    if (!app) {
      app = std::make_unique<TestApp>((dir / "TestProgram").string());
      ASSERT_TRUE(app->Initialize());
      window = new HostWindow(app.get(), 480, 360);
      CP_S_PaneInfo info;
      info.width = 480, info.height = 360;
      info.bindings = {true, true, true, true};
      view = new CPreviewDirectShowView(window, window, info);
      view->SetBackgroundColor(CP_RGBColor(0x2000, 0x2000, 0x2000));
      view->createControls();
      window->Show();
      window->Select();
    }
    view->Show();
    view->setZoom(1, 1);
    view->SetTargetSelf();
  }
  void TearDown() override { media::mdaSetAudioSink(""); }
  static void TearDownTestSuite() {
    delete window;
    window = nullptr;
    view = nullptr;
    app.reset();
  }
  // Turns the loop until the condition holds or 30 s passed.
  template <class F>
  bool pumpUntil(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < end) {
      app->ProcessOneTurn(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  void pumpFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      app->ProcessOneTurn(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  long open(const std::string& path) {
    qcore::IAssetAccess* access = qcore::qcNewFileAccess(path);
    PreviewRecordRef ref{1, 7};
    const long ok = view->OpenDirectShowPreview(&ref, access);
    access->Release();
    return ok;
  }
  POINT screenPoint(CP_Pane* pane, const CP_Point& local) {
    POINT pt = pane->LocalToPort(local).ToPOINT();
    ClientToScreen(pane->GetPortWindow(), &pt);
    return pt;
  }
  void key(const std::string& name) {
    const POINT p = screenPoint(view, {200, 200});
    // A click in the view first, as a person would, makes its window the active one.
    ASSERT_EQ(run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1"), 0);
    pumpFor(std::chrono::milliseconds(100));
    ASSERT_EQ(run("xdotool key " + name), 0);
  }
  void click(CP_Pane* pane, const CP_Point& local) {
    const POINT p = screenPoint(pane, local);
    ASSERT_EQ(run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1"), 0);
  }
  Screenshot shot(const std::string& name) {
    fs::create_directories(ARTIFACT_DIR);
    const std::string png = std::string(ARTIFACT_DIR) + "/" + name + ".png";
    // The pixels are read from this test's own copy; the PNG is the kept artifact.
    const std::string xwd = (dir / (name + ".xwd")).string(), ppm = (dir / (name + ".ppm")).string();
    EXPECT_EQ(run("xwd -root -silent -display " + quorvel::test::ScreenTest::display() + " > '" + xwd + "'"), 0);
    EXPECT_EQ(run("convert xwd:'" + xwd + "' -strip -depth 8 ppm:'" + ppm + "'"), 0);
    run("convert xwd:'" + xwd + "' png:'" + png + "'");
    Screenshot s;
    FILE* f = std::fopen(ppm.c_str(), "rb");
    if (!f) return s;
    int maxval = 0;
    if (std::fscanf(f, "P6 %d %d %d", &s.width, &s.height, &maxval) == 3) {
      std::fgetc(f);
      s.rgb.resize(static_cast<size_t>(s.width) * s.height * 3);
      if (std::fread(s.rgb.data(), 1, s.rgb.size(), f) != s.rgb.size()) s.rgb.clear();
    }
    std::fclose(f);
    return s;
  }
  // The colour at the middle of the view's video rectangle on the screen.
  unsigned videoColour(const std::string& name, CP_Rect* onScreen = nullptr) {
    const CP_Rect v = view->videoRect();
    const POINT tl = screenPoint(view, v.TopLeft());
    if (onScreen) *onScreen = CP_Rect(CP_Point{tl.x, tl.y}, v.Size());
    const Screenshot s = shot(name);
    if (s.rgb.empty()) return 0xFFFFFFFF;
    return s.at(tl.x + v.Size().width / 2, tl.y + v.Size().height / 2);
  }

  fs::path dir;
  static inline std::unique_ptr<TestApp> app;
  static inline HostWindow* window = nullptr;
  static inline CPreviewDirectShowView* view = nullptr;
};

class MediaViewClipTest : public MediaViewScreenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MediaViewClipTest, SpacePlaysTheSliderAdvancesZoomDoublesAndStopReturns) {
  std::string why;
  const std::string clip = quorvel::test::makeColourClip(dir, GetParam(), 0x00C000, 160, 120, 4.0, &why);
  if (clip.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(open(clip), 1);
  EXPECT_EQ(view->videoWidth(), 160);
  EXPECT_EQ(view->videoHeight(), 120);
  EXPECT_EQ(view->playState(), 0) << "an open does not play";
  ASSERT_TRUE(pumpUntil([&] { return view->graph()->frameSerial() > 0; }));
  pumpFor(std::chrono::milliseconds(100));

  key("space");
  ASSERT_TRUE(pumpUntil([&] { return view->playState() == 2 && view->sliderValue() > 0; })) << "space plays";
  const long early = view->sliderValue();
  ASSERT_TRUE(pumpUntil([&] { return view->sliderValue() > early; })) << "the slider advances";
  EXPECT_TRUE(near(videoColour(std::string("media-") + GetParam() + "-playing"), 0x00C000));

  // 200 %: the video rectangle doubles.
  CP_M_Commander::DispatchCommand(316);  // 100 % -> 200 %
  EXPECT_EQ(view->getZoomText().getUTF8(), "200%");
  EXPECT_EQ(view->videoRect().Size().width, 320);
  EXPECT_EQ(view->videoRect().Size().height, 240);
  pumpFor(std::chrono::milliseconds(200));
  CP_Rect big;
  EXPECT_TRUE(near(videoColour(std::string("media-") + GetParam() + "-200", &big), 0x00C000));
  {
    const Screenshot s = shot(std::string("media-") + GetParam() + "-200-edges");
    ASSERT_FALSE(s.rgb.empty());
    EXPECT_TRUE(near(s.at(big.left + 2, big.top + 2), 0x00C000));
    EXPECT_TRUE(near(s.at(big.right - 3, big.bottom - 3), 0x00C000));
    EXPECT_FALSE(near(s.at(big.left - 3, big.top + 10), 0x00C000)) << "the background beside it";
  }

  // The stop button, clicked: back to the start, stopped.
  click(view->stopButton(), {12, 12});
  ASSERT_TRUE(pumpUntil([&] { return view->playState() == 0; })) << "stop";
  EXPECT_EQ(view->sliderValue(), 0);
  long long pos = -1;
  ASSERT_TRUE(view->graph()->getCurrentPosition(&pos));
  EXPECT_LT(pos, 1'000'000);

  // The play button plays too; hidden, the view pauses and lets go of the asset.
  click(view->playButton(), {12, 12});
  ASSERT_TRUE(pumpUntil([&] { return view->playState() == 2; }));
  view->Hide();
  EXPECT_EQ(view->playState(), 1);
  CXString status;
  view->getStatusText(&status);
  EXPECT_TRUE(status.getUTF8().empty());
}

INSTANTIATE_TEST_SUITE_P(Containers, MediaViewClipTest, ::testing::Values("ogv", "webm"));

TEST_F(MediaViewScreenTest, AWavPlaysIntoTheTestSinkAndAJpegIsNeverOpened) {
  std::string why;
  const std::string wav = quorvel::test::makeToneWav(dir, 1.0, 8000, &why);
  if (wav.empty()) GTEST_SKIP() << why;
  // A sink that takes the samples at the pace of the clock, as a sound card does.
  media::mdaSetAudioSink("fakesink sync=true");
  ASSERT_EQ(open(wav), 1);
  EXPECT_EQ(view->videoWidth(), 0);
  CP_Size preferred;
  view->getPreferredSize(&preferred);
  EXPECT_EQ(preferred.height, CPreviewDirectShowView::kStripHeight) << "sound only: the strip";
  CXString status;
  view->getStatusText(&status);
  EXPECT_EQ(status.getUTF8(), "tone.wav (0:01) 100%");
  key("space");
  ASSERT_TRUE(pumpUntil([&] { return view->playState() == 2; }));
  EXPECT_EQ(view->playButton()->GetShownPictureID(), 528) << "the pause picture while it plays";
  // The end of the sound: back at the start, the play picture again.
  ASSERT_TRUE(pumpUntil([&] { return view->playState() == 0; }));
  EXPECT_EQ(view->playButton()->GetShownPictureID(), 502);
  EXPECT_EQ(view->sliderValue(), 0);

  // Into a file sink: the samples arrive there.
  media::mdaSetAudioSink("audioconvert ! audio/x-raw,format=S16LE,channels=1,rate=8000 ! multifilesink next-file=buffer location=" +
                         (dir / "heard-%05d.raw").string());
  ASSERT_EQ(open(wav), 1);
  key("space");
  ASSERT_TRUE(pumpUntil([&] { return !quorvel::test::readHeardSamples(dir, "heard-").empty() && view->playState() == 0; }));

  // A JPEG, even one whose bytes match a media type, is left to the still view.
  const fs::path jpeg = dir / "picture.JPG";
  fs::copy_file(wav, jpeg);
  EXPECT_EQ(open(jpeg.string()), 0);
  EXPECT_EQ(view->graph(), nullptr);
  // The graph of the sound is gone now, and its sink has written what it took.
  EXPECT_EQ(quorvel::test::readHeardSamples(dir, "heard-").size(), 8000u) << "the samples reached the sink";
  // The same bytes without the extension are found by their check bytes.
  const fs::path unnamed = dir / "sound.dat";
  fs::copy_file(wav, unnamed);
  EXPECT_EQ(open(unnamed.string()), 1);
}

}  // namespace

namespace {

TEST_F(MediaViewScreenTest, ZoomStepsAndTheirTexts) {
  struct Case {
    unsigned long n, d;
    const char* text;
    unsigned long inN, inD, outN, outD;  // zoom in and zoom out from there
  } const cases[] = {
      {1, 4, "25%", 1, 2, 1, 4},      // zoom out at 1/4 stays
      {3, 4, "3/4", 1, 1, 1, 2},
      {1, 1, "100%", 2, 1, 3, 4},
      {4, 1, "400%", 4, 1, 2, 1},     // zoom in at 4/1 changes nothing
      {1, 8, "12%", 1, 4, 1, 4},      // from a fitted 1/8: out goes to 1/4
      {5, 4, "125%", 2, 1, 1, 1},
      {1, 3, "33%", 1, 2, 1, 4},
  };
  for (const Case& c : cases) {
    view->setZoom(c.n, c.d);
    EXPECT_EQ(view->getZoomText().getUTF8(), c.text);
    view->zoomIn();
    EXPECT_EQ(view->zoomNumerator() * c.inD, c.inN * view->zoomDenominator()) << c.text << " in";
    view->setZoom(c.n, c.d);
    view->zoomOut();
    EXPECT_EQ(view->zoomNumerator() * c.outD, c.outN * view->zoomDenominator()) << c.text << " out";
  }
  view->setZoom(3, 0);
  EXPECT_EQ(view->getZoomText().getUTF8(), "300%") << "a denominator of 0 counts as 1";
}

}  // namespace

namespace {

TEST_F(MediaViewScreenTest, AFullScreenWindowCarriesTheStateOnTheScreen) {
  if (capture("command -v xprop").empty()) GTEST_SKIP() << "xprop is missing";
  // A top-level window of its own, as the full-screen movie window is.
  HWND frame = CreateWindowExA(WS_EX_TOPMOST, "CP_Window", "SlideShow", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  std::string xid;
  pumpUntil([&] {
    xid = capture("xdotool search --name '^SlideShow$' 2>/dev/null | head -1");
    return !xid.empty();
  });
  while (!xid.empty() && (xid.back() == '\n' || xid.back() == ' ')) xid.pop_back();
  ASSERT_FALSE(xid.empty());
  auto state = [&] { return capture("xprop -id " + xid + " _NET_WM_STATE"); };
  EXPECT_EQ(state().find("_NET_WM_STATE_FULLSCREEN"), std::string::npos);
  ASSERT_TRUE(usrSetWindowFullScreen(frame, TRUE));
  EXPECT_TRUE(usrIsWindowFullScreen(frame));
  EXPECT_TRUE(pumpUntil([&] { return state().find("_NET_WM_STATE_FULLSCREEN") != std::string::npos; })) << state();
  ASSERT_TRUE(usrSetWindowFullScreen(frame, FALSE));
  EXPECT_FALSE(usrIsWindowFullScreen(frame));
  EXPECT_TRUE(pumpUntil([&] { return state().find("_NET_WM_STATE_FULLSCREEN") == std::string::npos; })) << state();
  DestroyWindow(frame);
  EXPECT_FALSE(usrSetWindowFullScreen(nullptr, TRUE));
}

}  // namespace

namespace {

// The movie view in a second window: a generated movie of one colour plays by
// the space bar, loops, goes full screen (the state read back with xprop) and
// comes back with Escape.
class MovieViewScreenTest : public MediaViewScreenTest {
 protected:
  void SetUp() override {
    MediaViewScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!movieWindow) {
      movieWindow = new HostWindow(app.get(), 320, 280);
      CP_S_PaneInfo info;
      info.width = 320, info.height = 280;
      movieView = new CPreviewQuickTimeView(movieWindow, movieWindow, info);
      movieView->SetBackgroundColor(CP_RGBColor(0x2000, 0x2000, 0x2000));
      movieWindow->Show();
    }
    movieWindow->Select();
    movieView->SetTargetSelf();
  }
  static void TearDownTestSuite() {
    delete movieWindow;
    movieWindow = nullptr;
    movieView = nullptr;
    MediaViewScreenTest::TearDownTestSuite();
  }
  void movieKey(const std::string& name) {
    const CP_Rect m = movieView->movieRect();
    const POINT p = screenPoint(movieView, {(m.left + m.right) / 2, (m.top + m.bottom) / 2});
    ASSERT_EQ(run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1"), 0);
    pumpFor(std::chrono::milliseconds(100));
    ASSERT_EQ(run("xdotool key " + name), 0);
  }
  static inline HostWindow* movieWindow = nullptr;
  static inline CPreviewQuickTimeView* movieView = nullptr;
};

TEST_F(MovieViewScreenTest, AMoviePlaysLoopsAndGoesFullScreen) {
  if (!media::mdaMovieServicesAvailable() || capture("command -v xprop").empty())
    GTEST_SKIP() << "the movie elements or xprop are missing";
  const std::string mov = (dir / "blue.mov").string();
  ASSERT_TRUE(quorvel::test::runLaunch("videotestsrc pattern=solid-color foreground-color=0xFF0000C0 num-buffers=10 ! "
                                       "video/x-raw,width=96,height=64,framerate=10/1 ! videoconvert ! jpegenc ! qtmux ! "
                                       "filesink location=" + mov));
  qcore::IAssetAccess* text = qcore::qcNewFileAccess((dir / "MBar Media.xml").string());
  EXPECT_EQ(movieView->OpenQuickTimePreview(nullptr, text, 0), 0) << "not a movie";
  text->Release();
  qcore::IAssetAccess* access = qcore::qcNewFileAccess(mov);
  PreviewRecordRef ref{1, 9};
  ASSERT_EQ(movieView->OpenQuickTimePreview(&ref, access, 0), 1);
  access->Release();
  EXPECT_EQ(movieView->naturalWidth(), 96);
  CXString status;
  movieView->getStatusText(&status);
  EXPECT_EQ(status.getUTF8(), "blue.mov 100%");
  EXPECT_EQ(movieView->barRect().top, movieView->movieRect().bottom) << "the bar below the picture";

  CP_M_Commander::DispatchCommand(298);  // loop on
  EXPECT_EQ(movieView->isLooping(), 1);
  movieKey("space");
  ASSERT_TRUE(pumpUntil([&] { return movieView->playState() == 2; })) << "space plays";
  // Looping: the position comes back to the start and it goes on playing.
  long long last = 0, pos = 0;
  bool wrapped = false;
  ASSERT_TRUE(pumpUntil([&] {
    if (movieView->graph()->getCurrentPosition(&pos)) {
      wrapped = wrapped || pos + 2'000'000 < last;
      last = pos;
    }
    return wrapped;
  }));
  EXPECT_EQ(movieView->playState(), 2);
  pumpFor(std::chrono::milliseconds(100));
  const CP_Rect m = movieView->movieRect();
  const POINT mid = screenPoint(movieView, {(m.left + m.right) / 2, (m.top + m.bottom) / 2});
  {
    const Screenshot s = shot("movie-view");
    ASSERT_FALSE(s.rgb.empty());
    EXPECT_TRUE(near(s.at(mid.x, mid.y), 0x0000C0)) << std::hex << s.at(mid.x, mid.y);
  }

  // Full screen: a "SlideShow" window with the state; Escape leaves.
  movieView->SetTargetSelf();
  CP_M_Commander::DispatchCommand(297);
  HWND full = movieView->fullScreenWindow();
  ASSERT_NE(full, nullptr);
  std::string xid;
  ASSERT_TRUE(pumpUntil([&] {
    xid = capture("xdotool search --name '^SlideShow$' 2>/dev/null | head -1");
    while (!xid.empty() && (xid.back() == '\n' || xid.back() == ' ')) xid.pop_back();
    return !xid.empty() && capture("xprop -id " + xid + " _NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
  }));
  pumpFor(std::chrono::milliseconds(200));
  {
    const Screenshot s = shot("movie-full-screen");
    ASSERT_FALSE(s.rgb.empty());
    EXPECT_TRUE(near(s.at(s.width / 2, s.height / 2), 0x0000C0)) << "the movie fills the screen";
    EXPECT_TRUE(near(s.at(10, 10), 0x0000C0));
  }
  ASSERT_EQ(run("xdotool key Escape"), 0);  // the active full-screen window has the keyboard
  ASSERT_TRUE(pumpUntil([&] { return movieView->fullScreenWindow() == nullptr; })) << "Escape leaves full screen";
  EXPECT_FALSE(IsWindow(full));
  // Destroyed from outside, the window leaves no stale handle behind.
  CP_M_Commander::DispatchCommand(297);
  full = movieView->fullScreenWindow();
  ASSERT_NE(full, nullptr);
  DestroyWindow(full);
  EXPECT_EQ(movieView->fullScreenWindow(), nullptr);
  CP_M_Commander::DispatchCommand(297);
  ASSERT_NE(movieView->fullScreenWindow(), nullptr);
  CP_M_Commander::DispatchCommand(297);  // and off again by the command
  EXPECT_EQ(movieView->fullScreenWindow(), nullptr);

  // Hidden, the view holds no movie.
  movieView->Hide();
  EXPECT_FALSE(movieView->hasMovie());
  movieView->getStatusText(&status);
  EXPECT_TRUE(status.getUTF8().empty());
  movieView->Show();
}

TEST_F(MovieViewScreenTest, MovieZoomStepsAndTheirCommands) {
  struct Case {
    unsigned long n, d;
    const char* text;
    unsigned long inN, inD, outN, outD;
    bool canIn, canOut;
  } const cases[] = {
      {3, 4, "3/4", 1, 1, 1, 2, true, true},
      {1, 1, "100%", 2, 1, 3, 4, true, true},
      {1, 3, "33%", 1, 2, 1, 4, true, true},
      {1, 4, "25%", 1, 2, 1, 4, true, false},  // zoom out is disabled at 1/4
      {4, 1, "400%", 4, 1, 2, 1, false, true},  // zoom in at 4/1
  };
  for (const Case& c : cases) {
    movieView->setZoom(c.n, c.d);
    EXPECT_EQ(movieView->getZoomText().getUTF8(), c.text);
    const CP_MenuStatus in = CP_M_Commander::QueryStatus(316), out = CP_M_Commander::QueryStatus(317);
    EXPECT_EQ(in.enabled, c.canIn) << c.text;
    EXPECT_EQ(out.enabled, c.canOut) << c.text;
    CP_M_Commander::DispatchCommand(316);
    EXPECT_EQ(movieView->zoom().numerator * c.inD, c.inN * movieView->zoom().denominator) << c.text << " in";
    movieView->setZoom(c.n, c.d);
    CP_M_Commander::DispatchCommand(317);
    EXPECT_EQ(movieView->zoom().numerator * c.outD, c.outN * movieView->zoom().denominator) << c.text << " out";
  }
}

}  // namespace
