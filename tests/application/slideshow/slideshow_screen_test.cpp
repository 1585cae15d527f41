// A slide show as a user runs it under Xvfb: three red, green and blue JPEG
// records selected in a catalog window, Records > Slide Show > Slide Show...
// chosen by keyboard, the settings typed and clicked into the dialog (2 s a
// slide, 160 x 120, the custom transition set to a cross-fade in its own
// dialog), the window that plays the movie (title, first frame, space,
// full screen and Escape, loop), the movie read back with ffprobe, the movie saved
// under a name typed into the save dialog, the movie mailed through a stub mail program, and
// a cancelled dialog that opens no window, and the progress the build showed. Screenshots are kept in artifacts/.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "application/catalog/catalog_view.h"
#include "application/catalog/record_list.h"
#include "application/preview/quicktime_view.h"
#include "application/shell/application.h"
#include "application/slideshow/slideshow_dialogs.h"
#include "application/slideshow/slideshow_movie.h"
#include "application/slideshow/slideshow_prefs.h"
#include "application/slideshow/slideshow_view.h"
#include "platform/media/media_engine.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/progress.h"
#include "platform/orvik/ui/ui_presenters.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/qcore/asset_refs.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/content_provider.h"
#include "platform/qcore/picture_ops.h"
#include "platform/qcore/standard_fields.h"
#include "platform/win32/user/user.h"
#include "tests/platform/media/media_clips.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/test_env.h"
#include "tests/support/screen_test.h"

namespace {

namespace fs = std::filesystem;
const auto capture = quorvel::test::commandOutput;
int run(const std::string& command) { return std::system(command.c_str()); }

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

std::string probe(const std::string& path, const std::string& stream, const std::string& entries) {
  return trimmed(capture("ffprobe -v error -select_streams " + stream + " -count_frames -show_entries stream=" + entries +
                         " -of default=noprint_wrappers=1:nokey=1 '" + path + "'"));
}

unsigned frameColour(const std::string& path, double seconds, int w, int h, int x, int y) {
  char ss[32];
  std::snprintf(ss, sizeof ss, "%.3f", seconds);
  const std::string raw =
      capture("ffmpeg -v error -ss " + std::string(ss) + " -i '" + path + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
  if (raw.size() != static_cast<size_t>(w) * h * 3) return 0xFFFFFFFF;
  const size_t i = (static_cast<size_t>(y) * w + x) * 3;
  return (static_cast<unsigned char>(raw[i]) << 16) | (static_cast<unsigned char>(raw[i + 1]) << 8) |
         static_cast<unsigned char>(raw[i + 2]);
}

bool near(unsigned a, unsigned b, int tolerance = 40) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

POINT screenPoint(CP_Pane* pane, const CP_Point& local) {
  POINT at = pane->LocalToPort(local).ToPOINT();
  ClientToScreen(pane->GetPortWindow(), &at);
  return at;
}

// The dialog that opened last (set on the user-interface thread, read by the typist).
std::atomic<CUI_Dialog*> g_dialog{nullptr};
std::atomic<int> g_dialogs{0};
// The states of the progress component, as a presenter sees them (main thread).
std::vector<ProgressState> g_progress;

template <class F>
bool waitFor(F done, int seconds = 30) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return done();
}

bool clickIn(CUI_Dialog* dialog, long id);

// What the open save dialog's name field shows, copied on the user-interface
// thread by a timer of the dialog's window, for the typist to read.
CP_FileDialogWindow* g_saveDialog = nullptr;
std::mutex g_nameLock;
std::string g_nameShown;
void copyNameShown(HWND, UINT, UINT_PTR, DWORD) {
  const std::string text = g_saveDialog->GetNameField()->GetText().getUTF8();
  std::lock_guard g(g_nameLock);
  g_nameShown = text;
}
std::string nameShown() {
  std::lock_guard g(g_nameLock);
  return g_nameShown;
}

// Waits for the n-th dialog to show, then clicks its item in the middle.
bool clickItem(int n, long id) {
  if (!waitFor([&] { return g_dialogs.load() >= n && g_dialog.load() && IsWindowVisible(g_dialog.load()->GetFrameWindow()); }))
    return false;
  return clickIn(g_dialog.load(), id);
}

// Clicks an item of a dialog that is showing.
bool clickIn(CUI_Dialog* dialog, long id) {
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let it draw before it is clicked
  CP_Pane* item = dialog->GetItemPaneByID(id);
  if (!item) return false;
  const CP_Size size = item->GetFrameSize();
  const POINT at = screenPoint(item, {size.width / 2, size.height / 2});
  return run("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1") == 0;
}

// Clicks into an edit item of the n-th dialog and types a number in place of its text.
bool typeInto(int n, long id, const std::string& text) {
  return clickItem(n, id) && run("xdotool key End key --repeat 8 BackSpace type " + text) == 0;
}

// The picture of the EXIF-turned fixtures as it is seen: 96 x 64, red at the
// top left, green at the top right, blue at the bottom left, yellow at the
// bottom right.
constexpr int kSeenW = 96, kSeenH = 64;
constexpr uint32_t kQuarters[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
uint32_t seenPixel(int x, int y) { return kQuarters[(y >= kSeenH / 2 ? 2 : 0) + (x >= kSeenW / 2 ? 1 : 0)]; }

// The picture stored so that the EXIF orientation `o` shows it as seen: the
// stored pixel each seen pixel comes from, as the EXIF orientations define it.
qcore::Picture storedFor(int o) {
  const bool turned = o >= 5;
  qcore::Picture p;
  p.width = turned ? kSeenH : kSeenW;
  p.height = turned ? kSeenW : kSeenH;
  p.pixels.resize(size_t(kSeenW) * kSeenH);
  for (int y = 0; y < kSeenH; ++y)
    for (int x = 0; x < kSeenW; ++x) {
      int sx = x, sy = y;
      switch (o) {
        case 2: sx = kSeenW - 1 - x; break;
        case 3: sx = kSeenW - 1 - x, sy = kSeenH - 1 - y; break;
        case 4: sy = kSeenH - 1 - y; break;
        case 5: sx = y, sy = x; break;
        case 6: sx = y, sy = kSeenW - 1 - x; break;
        case 7: sx = kSeenH - 1 - y, sy = kSeenW - 1 - x; break;
        case 8: sx = kSeenH - 1 - y, sy = x; break;
        default: break;
      }
      p.pixels[size_t(sy) * size_t(p.width) + size_t(sx)] = seenPixel(x, y);
    }
  return p;
}

// Rows of `w` x `h` RGB pixels of the screen from (x, y), as xwd takes them.
std::string screenArea(const std::string& display, long x, long y, long w, long h) {
  return capture("xwd -root -silent -display " + display + " | convert xwd:- -crop " + std::to_string(w) + "x" +
                 std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y) + " +repage -depth 8 rgb:-");
}
unsigned rgbAt(const std::string& raw, long w, long x, long y) {
  const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
  if (i + 2 >= raw.size()) return 0xFFFFFFFF;
  return (static_cast<unsigned char>(raw[i]) << 16) | (static_cast<unsigned char>(raw[i + 1]) << 8) |
         static_cast<unsigned char>(raw[i + 2]);
}

// A screen point where the window's frame answers `hit` (a caption button).
bool screenPointHitting(HWND w, LRESULT hit, POINT* out) {
  RECT r{};
  GetWindowRect(w, &r);
  for (LONG y = r.top; y < r.bottom; y += 2)
    for (LONG x = r.right - 1; x >= r.left; x -= 2)
      if (SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit) {
        *out = {x, y};
        return true;
      }
  return false;
}

class SlideShowScreenTest : public quorvel::test::ScreenTest {
 public:
  static void SetUpTestSuite() {
    startScreen();
    managed = startWindowManager();
  }

 protected:
  static inline bool managed = false;

  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    if (run("for t in xdotool xprop xwd convert ffprobe ffmpeg; do command -v $t >/dev/null || exit 1; done") != 0)
      GTEST_SKIP() << "xdotool, xprop, xwd, convert, ffprobe or ffmpeg is missing";
    if (!managed) GTEST_SKIP() << "twm could not be started";
    if (!media::mdaStartEngine() || !media::mdaMovieServicesAvailable())
      GTEST_SKIP() << "the movie elements of the media engine are not installed";
    dir = quorvel::test::freshDir("slideshow_screen");
    setenv("HOME", dir.c_str(), 1);  // where the save dialog starts
    ursAddStringsFolder(CLIENT_RESOURCES);
    catalogPath = makeColourCatalog();
    setSlideShowDialogOpenedHook([](CUI_Dialog& d) {
      g_dialog = &d;
      ++g_dialogs;
    });
  }
  void TearDown() override {
    setSlideShowDialogOpenedHook(nullptr);
    CP_FileDialogWindow::SetOpenedHook(nullptr);
  }

  // A record of the name that names the file.
  static void addRecord(qcore::Catalog& c, const std::string& name, const std::string& file) {
    const int32_t nameField = c.fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName)->shortId;
    EXPECT_TRUE(c.batch([&]() -> qcore::Status {
                   int32_t id = 0;
                   QCORE_TRY(c.records().create(&id));
                   const std::vector<qcore::FieldAssignment> values = {{nameField, name}};
                   QCORE_TRY(c.records().setValues(qcore::TableKind::Records, id, values));
                   return c.assetRefs().set(id, qcore::assetRefForFile(file));
                 }).isOk());
  }

  // Records named "Red", "Green" and "Blue" (then "Red 2" and on), each
  // naming a JPEG of its colour; three unless asked for more.
  std::string makeColourCatalog(int count = 3, const std::string& name = "Colours") {
    const std::string path = (dir / (name + ".ccf")).string();
    std::unique_ptr<qcore::Catalog> c;
    EXPECT_TRUE(qcore::Catalog::create(path, name, &c).isOk());
    const struct {
      const char* name;
      uint32_t rgb;
    } colours[] = {{"Red", 0xFF0000}, {"Green", 0x00FF00}, {"Blue", 0x0000FF}};
    for (int i = 0; i < count; ++i) {
      const auto& colour = colours[i % 3];
      const std::string record = std::string(colour.name) + (i < 3 ? "" : " " + std::to_string(i / 3 + 1));
      const std::string file = (dir / (record + ".jpg")).string();
      std::string error;
      EXPECT_TRUE(qcore::encodePicture(std::vector<uint32_t>(64 * 48, colour.rgb), 64, 48, qcore::kPictureJPEG, file, error))
          << error;
      addRecord(*c, record, file);
    }
    return path;
  }

  // Records "Turned 1" to "Turned 8", each a JPEG of the fixture picture
  // stored for that EXIF orientation; ImageMagick's -auto-orient shows each
  // as seen (the fixtures are checked by another program first).
  std::string makeTurnedCatalog() {
    const std::string path = (dir / "Turned.ccf").string();
    std::unique_ptr<qcore::Catalog> c;
    EXPECT_TRUE(qcore::Catalog::create(path, "Turned", &c).isOk());
    for (int o = 1; o <= 8; ++o) {
      const qcore::Picture stored = storedFor(o);
      const std::string record = "Turned " + std::to_string(o), file = (dir / (record + ".jpg")).string();
      std::string error;
      EXPECT_TRUE(qcore::encodePicture(stored.pixels, stored.width, stored.height, qcore::kPictureJPEG, file, error)) << error;
      std::ifstream in(file, std::ios::binary);
      const std::vector<uint8_t> plain{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      in.close();
      const std::vector<uint8_t> turned = quorvel::test::jpegWithOrientation(plain, static_cast<uint16_t>(o));
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(turned.data()), std::streamsize(turned.size()));
      const std::string seen = capture("convert '" + file + "' -auto-orient -depth 8 rgb:-");
      EXPECT_EQ(seen.size(), size_t(kSeenW) * kSeenH * 3) << record << ": ImageMagick sees it " << kSeenW << " x " << kSeenH;
      for (const auto& [x, y] : {std::pair{12, 8}, {84, 8}, {12, 56}, {84, 56}})
        EXPECT_TRUE(near(rgbAt(seen, kSeenW, x, y), seenPixel(x, y))) << record << " at " << x << "," << y;
      addRecord(*c, record, file);
    }
    return path;
  }

  template <class F>
  bool pumpUntil(CApplication& app, F done, int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
      app.ProcessOneTurn(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  // Runs xdotool steps on a thread of their own while the program turns.
  template <class Steps>
  bool userSteps(CApplication& app, Steps steps) {
    std::atomic<bool> done{false}, ok{false};
    std::thread typist([&] {
      ok = steps();
      done = true;
    });
    pumpUntil(app, [&] { return done.load(); }, 120);
    typist.join();
    return ok;
  }
  // Opens the catalog's window with its `count` records; the user clicks the
  // first row (its screen point in `firstRow`) and selects all with Ctrl+A.
  void openAndSelectAll(CApplication& app, const std::string& path, size_t count, CCatalogView** window, POINT* firstRow) {
    CCatalogView* w = nullptr;
    ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &w), 1);
    *window = w;
    ASSERT_TRUE(w->getCollection()->findAllRecords().isOk());
    pumpUntil(app, [&] { return w->getCollection()->getCount() == static_cast<long>(count); });
    CRecordList* list = w->getRecordList();
    const CP_Rect row = list->GetCellRect(0, 0);
    const POINT first = screenPoint(list, {row.left + 20, (row.top + row.bottom) / 2});
    *firstRow = first;
    ASSERT_TRUE(userSteps(app, [&] {
      return keys("mousemove " + std::to_string(first.x) + " " + std::to_string(first.y) + " click 1") && keys("key ctrl+a");
    }));
    ASSERT_TRUE(pumpUntil(app, [&] { return list->GetSelectedRows().size() == count; }));
  }
  void screenshot(const std::string& name) { shot(name); }
  static bool keys(const std::string& k) { return run("xdotool " + k) == 0; }

  fs::path dir;
  std::string catalogPath;
};

TEST_F(SlideShowScreenTest, ShowBuiltFromTheSelectionPlaysAndMails) {
  // A stub mail program records the arguments it was started with.
  const fs::path mailLog = dir / "mail.log";
  const fs::path stub = dir / "mail-stub";
  std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << mailLog.string() << ".part'\nmv '"
                      << mailLog.string() << ".part' '" << mailLog.string() << "'\n";
  fs::permissions(stub, fs::perms::owner_all);
  setenv("QUORVEL_MAIL_PROGRAM", stub.c_str(), 1);

  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  CCatalogView* w = nullptr;
  POINT first{};
  ASSERT_NO_FATAL_FAILURE(openAndSelectAll(app, catalogPath, 3, &w, &first));

  // Cancelled, after scrolling was turned on in the caption text dialog: no
  // window, and the settings stay as they were.
  const int before = g_dialogs;
  ASSERT_TRUE(userSteps(app, [&] {
    if (!keys("key alt+r") || !keys("key e") || !keys("key s")) return false;
    if (!waitFor([&] { return g_dialogs.load() >= before + 1; })) return false;
    CUI_Dialog* settings = g_dialog;
    if (!clickItem(before + 1, 25)) return false;  // the caption text
    if (!clickItem(before + 2, 14) || !clickItem(before + 2, 1)) return false;  // scroll in, OK
    return clickIn(settings, 2);
  }));
  EXPECT_TRUE(slideShowWindows().empty()) << "a cancelled dialog opens no window";
  {
    CSlideShowPrefs stored;
    ASSERT_EQ(stored.load(), 1);
    uint32_t flags = 0;
    stored.getCaptionFlags(&flags);
    EXPECT_EQ(flags & kCaptionScrollIn, 0u) << "the cancelled settings were not saved";
  }

  // Records > Slide Show > Slide Show...: the settings typed and clicked in;
  // what the build tells the progress component is kept.
  g_progress.clear();
  progSetPresenter([](const ProgressState& state) { g_progress.push_back(state); });
  const int n = g_dialogs;
  ASSERT_TRUE(userSteps(app, [&] {
    // Back in the catalog window first, as a user clicks into it.
    if (!keys("mousemove " + std::to_string(first.x) + " " + std::to_string(first.y + 2) + " click 1") || !keys("key ctrl+a"))
      return false;
    if (!keys("key alt+r") || !keys("key e") || !keys("key s")) return false;
    if (!typeInto(n + 1, 4, "2")) return false;
    CUI_Dialog* settings = g_dialog;
    if (!typeInto(n + 1, 10, "160") || !typeInto(n + 1, 11, "120")) return false;
    if (!clickItem(n + 1, 19)) return false;  // the custom transition opens its dialog
    if (!clickItem(n + 2, 4)) return false;
    if (!clickItem(n + 2, 1)) return false;  // cross-fade, OK
    // The caption text: the next font and the next size.
    if (!clickIn(settings, 25) || !clickItem(n + 3, 8) || !clickItem(n + 3, 10) || !clickItem(n + 3, 1)) return false;
    return clickIn(settings, 1);
  }));
  {
    CSlideShowPrefs stored;
    ASSERT_EQ(stored.load(), 1);
    const SlideShowTextStyle style = stored.getCaptionStyle();
    EXPECT_EQ(style.size, 14) << "12 stepped once";
    EXPECT_EQ(slsFamilyForFontNumber(style.font), "Monospace") << "the font after the default sans";
  }
  ASSERT_TRUE(pumpUntil(app, [&] { return !slideShowWindows().empty(); }));
  // The build showed its progress, a step a slide, and closed it.
  progSetPresenter(nullptr);
  cpInstallPresenters();
  ASSERT_FALSE(g_progress.empty());
  EXPECT_EQ(g_progress.front().title.getUTF8(), "Building the Slide Show");
  EXPECT_TRUE(g_progress.front().shown && g_progress.front().cancellable);
  const ProgressState& lastShown = g_progress[g_progress.size() - 2];
  EXPECT_EQ(lastShown.maximum, 3);
  EXPECT_EQ(lastShown.position, 3);
  EXPECT_EQ(lastShown.stepText.getUTF8(), "3");
  EXPECT_FALSE(g_progress.back().open);
  CSlideShowView* show = slideShowWindows().back();
  CQuickTimeView* movie = show->movieView();
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(show->GetTitle().getUTF8(), "Slide Show  -  " + w->GetTitle().getUTF8());
  const std::string file = show->movieFile();
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(probe(file, "v:0", "codec_name"), "mjpeg");
  EXPECT_EQ(probe(file, "v:0", "nb_read_frames"), "64") << "2 stills for slide 1, 30 for each cross-fade, 1 each after";
  EXPECT_NEAR(std::atof(capture("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + file + "'").c_str()), 8.0,
              0.05);
  const int width = std::atoi(probe(file, "v:0", "width").c_str()), height = std::atoi(probe(file, "v:0", "height").c_str());
  ASSERT_EQ(width, 160);
  ASSERT_EQ(height, 120) << "the caption band is inside the asked size";
  // The window opened at the movie's size with the controller bar below it.
  RECT client{};
  GetClientRect(show->GetFrameWindow(), &client);
  EXPECT_EQ(client.right, 160);
  EXPECT_EQ(client.bottom, 120 + CQuickTimeView::kBarHeight);
  EXPECT_EQ(movie->GetFrameSize(), CP_Size(160, 120 + CQuickTimeView::kBarHeight)) << "the movie fills the window";
  EXPECT_TRUE(near(frameColour(file, 0.5, width, height, 80, 60), 0xFF0000));
  EXPECT_TRUE(near(frameColour(file, 2.5, width, height, 80, 60), 0x808000, 60)) << "the cross-fade's middle";
  EXPECT_TRUE(near(frameColour(file, 3.5, width, height, 80, 60), 0x00FF00));

  // The first frame on the screen; the show plays at once, its position moving on.
  pumpUntil(app, [&] { return movie->graph() && movie->graph()->frameSerial() > 0; });
  screenshot("slide-show-window");
  EXPECT_EQ(movie->playState(), 2) << "the show plays as soon as it is shown";
  long long position = 0;
  EXPECT_TRUE(pumpUntil(app, [&] { return movie->graph()->getCurrentPosition(&position) && position > 2'000'000; }))
      << "the position moves on without Play";
  // Space pauses and plays again.
  const CP_Rect picture = movie->movieRect();
  const POINT mid = screenPoint(movie, {(picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2});
  ASSERT_TRUE(userSteps(app, [&] {
    return keys("mousemove " + std::to_string(mid.x) + " " + std::to_string(mid.y) + " click 1") && keys("key space");
  }));
  EXPECT_TRUE(pumpUntil(app, [&] { return movie->playState() == 1; })) << "space pauses";
  ASSERT_TRUE(userSteps(app, [&] { return keys("key space"); }));
  EXPECT_TRUE(pumpUntil(app, [&] { return movie->playState() == 2; })) << "space plays";

  // Full screen from the menu; Escape leaves.
  ASSERT_TRUE(userSteps(app, [&] { return keys("key alt+r") && keys("key e") && keys("key f"); }));
  ASSERT_TRUE(pumpUntil(app, [&] { return movie->fullScreenWindow() != nullptr; }));
  std::string xid;
  EXPECT_TRUE(pumpUntil(app, [&] {
    xid = trimmed(capture("xdotool search --name '^SlideShow$' 2>/dev/null | head -1"));
    return !xid.empty() && capture("xprop -id " + xid + " _NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
  }));
  screenshot("slide-show-full-screen");
  // The window the program made active has the keyboard: Escape at once, no click first.
  ASSERT_TRUE(userSteps(app, [&] { return keys("key Escape"); }));
  EXPECT_TRUE(pumpUntil(app, [&] { return movie->fullScreenWindow() == nullptr; })) << "Escape leaves full screen";

  // Loop from the menu.
  const long looping = movie->isLooping();
  ASSERT_TRUE(userSteps(app, [&] { return keys("key alt+r") && keys("key e") && keys("key l"); }));
  EXPECT_EQ(movie->isLooping(), looping ? 0 : 1);

  // Save Movie As: the name typed into the save dialog once it is on the
  // screen with the keyboard, as a user sees it; typed again should it not
  // show in the name field. A dialog that never takes the keys is cancelled
  // and named in the failure, not left holding the loop.
  std::atomic<CP_FileDialogWindow*> asked{nullptr};
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& d) {
    {
      std::lock_guard g(g_nameLock);
      g_nameShown.clear();
    }
    g_saveDialog = &d;
    SetTimer(d.GetFrameWindow(), 1, 20, copyNameShown);  // ends with the window
    asked = &d;
  });
  const fs::path saved = dir / "Saved show.mov";
  std::string saveProblem;
  const bool nameTyped = userSteps(app, [&] {
    if (!keys("key alt+r") || !keys("key e") || !keys("key m")) return false;
    if (!quorvel::test::waitUntil([&] { return asked.load() != nullptr; })) {
      saveProblem = "no save dialog opened";
      return false;
    }
    CP_FileDialogWindow* dialog = asked;
    const std::string title = dialog->GetTitle().getUTF8();
    std::string xid, focus;
    const bool focused = quorvel::test::waitUntil([&] {
      xid = trimmed(capture("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -1"));
      focus = trimmed(capture("xdotool getwindowfocus 2>/dev/null"));
      return !xid.empty() && focus == xid;
    });
    bool shown = false;
    for (int attempt = 0; focused && attempt < 3 && !shown; ++attempt) {
      keys("key ctrl+a type --delay 10 '" + saved.string() + "'");
      shown = quorvel::test::waitUntil([&] { return nameShown() == saved.string(); }, 5000);
    }
    if (focused && shown) return keys("key Return");
    saveProblem = !focused ? "the save dialog \"" + title + "\" (window " + (xid.empty() ? "not shown" : xid) +
                                 ") never took the keyboard focus (on window " + focus + ")"
                           : "the name typed never showed in the save dialog's name field (it shows \"" +
                                 nameShown() + "\")";
    PostMessageA(dialog->GetFrameWindow(), WM_KEYDOWN, VK_ESCAPE, 0);  // cancelled, whatever has the keys
    return false;
  });
  ASSERT_TRUE(nameTyped) << saveProblem;
  CP_FileDialogWindow::SetOpenedHook(nullptr);
  ASSERT_TRUE(pumpUntil(app, [&] { return fs::exists(saved); })) << "no movie at " << saved;
  EXPECT_EQ(probe(saved.string(), "v:0", "codec_name"), "mjpeg");
  EXPECT_EQ(probe(saved.string(), "v:0", "nb_read_frames"), "64");

  // Mail: the stub gets the subject and a movie file that stays readable.
  ASSERT_TRUE(userSteps(app, [&] { return keys("key alt+r") && keys("key e") && keys("key i"); }));
  ASSERT_TRUE(pumpUntil(app, [&] { return fs::exists(mailLog); }));
  std::ifstream in(mailLog);
  std::vector<std::string> args;
  for (std::string line; std::getline(in, line);) args.push_back(line);
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[0], "--subject");
  EXPECT_EQ(args[1], w->GetTitle().getUTF8());
  EXPECT_EQ(args[2], "--attach");
  EXPECT_EQ(fs::path(args[3]).extension(), ".mov");
  EXPECT_NE(args[3], file);
  EXPECT_EQ(probe(args[3], "v:0", "nb_read_frames"), "64") << "the mailed movie is kept for the mail program";
  struct stat st{};
  ASSERT_EQ(::stat(fs::path(args[3]).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "in the private temporary folder";

  // Closing the window deletes its movie.
  show->DoMenuCommand(41);
  pumpUntil(app, [&] { return slideShowWindows().empty(); });
  EXPECT_TRUE(slideShowWindows().empty());
  EXPECT_FALSE(fs::exists(file));
  unsetenv("QUORVEL_MAIL_PROGRAM");
}

// Twelve slides: the user presses Cancel in the progress window as soon as it
// shows. The build ends after the slide it is adding, the window closes and
// the show plays the slides added so far.
TEST_F(SlideShowScreenTest, TheProgressWindowsCancelEndsTheBuildAfterTheSlideBeingAdded) {
  const std::string twelve = makeColourCatalog(12, "Twelve");
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  CCatalogView* w = nullptr;
  POINT first{};
  ASSERT_NO_FATAL_FAILURE(openAndSelectAll(app, twelve, 12, &w, &first));
  const char* const kTitle = "Building the Slide Show";
  const int n = g_dialogs;
  bool pressed = false;
  const auto steps = [&] {
    if (!keys("key alt+r") || !keys("key e") || !keys("key s")) return false;
    if (!typeInto(n + 1, 4, "2") || !typeInto(n + 1, 10, "640") || !typeInto(n + 1, 11, "480")) return false;
    CUI_Dialog* settings = g_dialog;
    // The transition's settings: a cross-fade.
    if (!clickItem(n + 1, 20) || !clickItem(n + 2, 4) || !clickItem(n + 2, 1)) return false;
    if (!clickIn(settings, 1)) return false;
    // The progress window with its Cancel button at the right of the bar.
    HWND progress = nullptr;
    if (!waitFor([&] { return (progress = FindWindowA(nullptr, kTitle)) && IsWindowVisible(progress); })) return false;
    RECT client{};
    GetClientRect(progress, &client);
    POINT cancel{client.right - 50, 46};
    ClientToScreen(progress, &cancel);
    screenshot("slide-show-progress");
    pressed = keys("mousemove " + std::to_string(cancel.x) + " " + std::to_string(cancel.y) + " click 1");
    return pressed;
  };
  ASSERT_TRUE(userSteps(app, [&] {
    if (steps()) return true;
    for (int i = 0; i < 3; ++i) keys("key Escape");  // a dialog left open would hold the loop
    return false;
  }));
  ASSERT_TRUE(pressed);
  ASSERT_TRUE(pumpUntil(app, [&] { return !slideShowWindows().empty(); }));
  EXPECT_EQ(FindWindowA(nullptr, kTitle), nullptr) << "the progress window closed with the build";
  CQuickTimeView* movie = slideShowWindows().back()->movieView();
  ASSERT_NE(movie, nullptr);
  const std::string file = slideShowWindows().back()->movieFile();
  const double seconds =
      std::atof(capture("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + file + "'").c_str());
  // The first slide stands 2 s, each after it 3 s with its cross-fade; the
  // last slide asks for no cancel, so at most eleven are in.
  EXPECT_GE(seconds, 1.95) << "the first slide is in";
  EXPECT_LE(seconds, 2.0 + 10 * 3.0 + 0.05) << "the build went on to the end";
  EXPECT_LT(std::fmod(seconds + 1.0 + 0.05, 3.0), 0.1) << seconds << " s is no whole number of slides";
  slideShowWindows().back()->DoMenuCommand(41);
  pumpUntil(app, [&] { return slideShowWindows().empty(); });
}

// A show of eight JPEGs turned by the EXIF orientations 1 to 8, from a
// maximised catalog window, at 320 x 240 without transitions: the settings
// dialog's choices of one draw and act as radio buttons; the window opens
// maximised among maximised documents and plays at once; each slide, sought
// on the controller bar, shows upright on the screen (its four coloured
// quarters where they belong), and ffmpeg's frames of the movie, exactly
// 320 x 240 with its caption band, are upright too; restoring the window
// gives the movie's size.
TEST_F(SlideShowScreenTest, ExifTurnedPicturesAreUprightOnScreenAndInTheMovieAtTheAskedSize) {
  const std::string turned = makeTurnedCatalog();
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  CCatalogView* w = nullptr;
  POINT first{};
  ASSERT_NO_FATAL_FAILURE(openAndSelectAll(app, turned, 8, &w, &first));
  HWND catalogWindow = w->GetFrameWindow();
  POINT maximise{};
  ASSERT_TRUE(screenPointHitting(catalogWindow, HTMAXBUTTON, &maximise));
  ASSERT_TRUE(userSteps(app, [&] { return keys("mousemove " + std::to_string(maximise.x) + " " + std::to_string(maximise.y) + " click 1"); }));
  ASSERT_TRUE(pumpUntil(app, [&] { return IsZoomed(catalogWindow) != FALSE; }));

  // The radio buttons of a group: drawn round (the corner of the box is the
  // dialog's face, the middle of one that is on is its dot), one on at a
  // time, and one that is on stays on when clicked again.
  struct Drawn {
    unsigned corner = 0, middle = 0;
  };
  auto drawn = [&](CUI_Dialog* d, long id) {
    CP_Pane* item = d->GetItemPaneByID(id);
    const POINT at = screenPoint(item, {0, (item->GetFrameSize().height - 13) / 2});
    const std::string raw = screenArea(display(), at.x, at.y, 13, 13);
    return Drawn{rgbAt(raw, 13, 0, 0), rgbAt(raw, 13, 6, 6)};
  };
  const int n = g_dialogs;
  Drawn on, off;
  long afterFirst[3] = {}, afterAgain[3] = {};
  ASSERT_TRUE(userSteps(app, [&] {
    if (!keys("key alt+r") || !keys("key e") || !keys("key s")) return false;
    if (!typeInto(n + 1, 4, "1") || !typeInto(n + 1, 10, "320") || !typeInto(n + 1, 11, "240")) return false;
    CUI_Dialog* settings = g_dialog;
    if (!clickIn(settings, 17)) return false;  // no transitions
    for (long k = 0; k < 3; ++k) afterFirst[k] = settings->GetCheckValue(17 + k);
    if (!clickIn(settings, 17)) return false;  // again: stays on
    for (long k = 0; k < 3; ++k) afterAgain[k] = settings->GetCheckValue(17 + k);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // drawn
    on = drawn(settings, 17);
    off = drawn(settings, 18);
    screenshot("slide-show-settings");
    return clickIn(settings, 1);
  }));
  EXPECT_EQ(afterFirst[0], 1);
  EXPECT_EQ(afterFirst[1] + afterFirst[2], 0) << "the others of the group go off";
  EXPECT_EQ(afterAgain[0], 1) << "a radio button that is on stays on";
  const unsigned face = 0xECE9D8;
  EXPECT_TRUE(near(on.corner, face, 8)) << std::hex << on.corner << ": a round box leaves its corner to the face";
  EXPECT_TRUE(near(off.corner, face, 8)) << std::hex << off.corner;
  EXPECT_TRUE(near(on.middle, 0x000000, 40)) << std::hex << on.middle << ": the dot of the one that is on";
  EXPECT_TRUE(near(off.middle, 0xFFFFFF, 40)) << std::hex << off.middle;

  ASSERT_TRUE(pumpUntil(app, [&] { return !slideShowWindows().empty(); }));
  CSlideShowView* show = slideShowWindows().back();
  CQuickTimeView* movie = show->movieView();
  ASSERT_NE(movie, nullptr);
  HWND window = show->GetFrameWindow();
  EXPECT_TRUE(IsZoomed(window)) << "opened maximised among maximised documents";
  RECT maximised{};
  GetClientRect(window, &maximised);
  EXPECT_EQ(movie->GetFrameSize(), CP_Size(maximised.right, maximised.bottom)) << "the movie fills the maximised window";
  EXPECT_EQ(movie->playState(), 2) << "the show plays as soon as it is shown";

  // The movie: exactly the asked size, its frames (one a slide, from its
  // start) upright.
  const std::string file = show->movieFile();
  EXPECT_EQ(probe(file, "v:0", "width") + "x" + probe(file, "v:0", "height"), "320x240");
  CSlideShowPrefs stored;
  ASSERT_EQ(stored.load(), 1);
  long lines = 1;
  stored.getCaptionLines(&lines);
  const long pictureH = 240 - slsCaptionBandHeight(stored.getCaptionStyle(), lines);
  const SlideRect place = fitSlideImage(kSeenW, kSeenH, 320, pictureH, 2);
  // The middles of the four quarters, in the movie's picture.
  const std::pair<long, long> quarters[4] = {{place.left + place.width / 4, place.top + place.height / 4},
                                             {place.left + place.width * 3 / 4, place.top + place.height / 4},
                                             {place.left + place.width / 4, place.top + place.height * 3 / 4},
                                             {place.left + place.width * 3 / 4, place.top + place.height * 3 / 4}};
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    for (int q = 0; q < 4; ++q)
      EXPECT_TRUE(near(frameColour(file, o - 1.0, 320, 240, int(quarters[q].first), int(quarters[q].second)), kQuarters[q]))
          << "quarter " << q << ": " << std::hex << frameColour(file, o - 1.0, 320, 240, int(quarters[q].first), int(quarters[q].second));
  }

  // The screen: paused with space, each slide sought on the controller bar.
  ASSERT_TRUE(userSteps(app, [&] { return keys("key space"); }));
  ASSERT_TRUE(pumpUntil(app, [&] { return movie->playState() == 1; }));
  const CP_Rect bar = movie->barRect(), picture = movie->movieRect();
  ASSERT_EQ(picture.right - picture.left, 320);
  ASSERT_EQ(picture.bottom - picture.top, 240);
  const long trackLeft = bar.left + 18, trackRight = bar.right - 42;
  const POINT origin = screenPoint(movie, {picture.left, picture.top});
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE("orientation " + std::to_string(o) + " on the screen");
    const long x = trackLeft + (trackRight - trackLeft) * (2 * o - 1) / 16;
    const POINT at = screenPoint(movie, {x, (bar.top + bar.bottom) / 2});
    const unsigned long long before = movie->graph()->frameSerial();
    ASSERT_TRUE(userSteps(app, [&] { return keys("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1"); }));
    long long position = 0;
    ASSERT_TRUE(pumpUntil(app, [&] {
      return movie->graph()->frameSerial() != before && movie->graph()->getCurrentPosition(&position) &&
             position / 10'000'000 == o - 1;
    })) << "at " << position;
    // Until the slide is painted, with a deadline: a wrong turn never matches.
    std::string raw;
    auto upright = [&] {
      raw = screenArea(display(), origin.x, origin.y, 320, 240);
      for (int q = 0; q < 4; ++q)
        if (!near(rgbAt(raw, 320, quarters[q].first, quarters[q].second), kQuarters[q])) return false;
      return true;
    };
    EXPECT_TRUE(pumpUntil(app, upright, 20)) << std::hex << rgbAt(raw, 320, quarters[0].first, quarters[0].second) << " "
                                             << rgbAt(raw, 320, quarters[1].first, quarters[1].second) << " "
                                             << rgbAt(raw, 320, quarters[2].first, quarters[2].second) << " "
                                             << rgbAt(raw, 320, quarters[3].first, quarters[3].second);
    if (o == 6) screenshot("slide-show-turned-6");
  }

  // Restored by its caption button: the movie's size with the bar.
  POINT restore{};
  ASSERT_TRUE(screenPointHitting(window, HTMAXBUTTON, &restore));
  ASSERT_TRUE(userSteps(app, [&] { return keys("mousemove " + std::to_string(restore.x) + " " + std::to_string(restore.y) + " click 1"); }));
  ASSERT_TRUE(pumpUntil(app, [&] { return !IsZoomed(window); }));
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 240 + CQuickTimeView::kBarHeight);
  EXPECT_EQ(movie->GetFrameSize(), CP_Size(320, 240 + CQuickTimeView::kBarHeight)) << "the movie fills the window";
  screenshot("slide-show-restored");
  show->DoMenuCommand(41);
  pumpUntil(app, [&] { return slideShowWindows().empty(); });
}

}  // namespace
