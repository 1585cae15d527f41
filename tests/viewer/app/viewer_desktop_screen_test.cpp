// The viewer as a person uses it, on its own Xvfb with twm (skips without
// them): files opened through File > Open and its dialog show in windows
// titled with their names, drawn as DvQuorvelRender draws them, listed in the
// Window menu; the zoom keys, the wheel and Ctrl+wheel; a hotspot pressed and
// released; Export PostScript, printing to a file through the Print dialog
// (and the menus after it) and Save As. xdotool plays the
// user from a second thread while this one runs the viewer's message loop.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/comdlg/commdlg.h"
#include "platform/win32/controls/controls.h"
#include "platform/win32/user/user.h"
#include "tests/support/corpus.h"
#include "tests/support/ghostscript_pages.h"
#include "tests/support/test_env.h"
#include "tests/support/screen_test.h"
#include "tests/viewer/ink/ink.h"
#include "platform/win32/kernel/kernel.h"
#include "viewer/app/document_windows.h"
#include "viewer/app/global_state.h"
#include "viewer/app/link_follow.h"
#include "viewer/app/menu_commands.h"
#include "viewer/app/startup.h"
#include "viewer/appstate/app_callbacks.h"
#include "viewer/appstate/window_globals.h"
#include "viewer/base/winpath.h"
#include "viewer/doc/document.h"
#include "viewer/docfile/document_file.h"
#include "viewer/links/links.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/fill.h"
#include "viewer/model/identity.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/render/hotspots.h"
#include "viewer/render/render.h"
#include "viewer/render/views.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = quorvel::test::corpusDir();
constexpr int kDeadlineMs = 60000;

// A program of the test's own (the window manager), ended by its id.
struct Spawned {
  pid_t pid = -1;
  explicit Spawned(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
  }
  ~Spawned() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

std::string gDisplay;

int shell(const std::string& command) { return std::system(("DISPLAY=" + gDisplay + " " + command).c_str()); }
int xdo(const std::string& args) { return shell("xdotool " + args + " >/dev/null 2>&1"); }
std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Polls a condition with a deadline (the other thread's X requests, our loop
// and the X server each take their time on a loaded machine).
bool waitFor(const std::function<bool()>& done, int ms = kDeadlineMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool windowNamed(const std::string& name) { return shell("xdotool search --name " + quoted("^" + name + "$") + " >/dev/null 2>&1") == 0; }

// Whether a window of that name is shown (a dialog takes the keys the server
// sends the program as soon as it shows).
bool focusIn(const std::string& name) {
  return shell("xdotool search --onlyvisible --name " + quoted("^" + name + "$") + " >/dev/null 2>&1") == 0;
}

// The viewer's loop, as WinMain runs it, until `done` holds or the deadline passes.
bool runLoopUntil(const std::function<bool()>& done, int ms = kDeadlineMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (vwTranslateLoopMessage(&m)) continue;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The user's steps on the other thread while this one runs the loop; false
// when a step's wait ran out.
bool play(const std::function<bool()>& steps, const std::function<bool()>& thenDone = [] { return true; }) {
  std::atomic<int> result{-1};
  std::thread user([&] {
    const bool ok = steps();
    // A menu or dialog left open by a step that failed would hold the loop.
    if (!ok)
      for (int i = 0; i < 3; ++i) xdo("key Escape");
    result = ok ? 1 : 0;
  });
  const bool looped = runLoopUntil([&] { return result >= 0 && thenDone(); });
  if (!looped) {
    // What the screen showed, for the one who reads the failure.
    static int failures = 0;
    const fs::path shot = quorvel::test::testRoot() / ("failure-" + std::to_string(++failures) + ".png");
    shell("xwd -root -silent | convert xwd:- " + quoted(shot.string()));
    ADD_FAILURE() << "the screen when the wait ran out: " << shot << " (the user's steps " << (result == 1 ? "done" : result == 0 ? "failed" : "still running") << ")";
    xdo("key Escape");  // a menu or dialog left open would hold the loop
  }
  runLoopUntil([&] { return result >= 0; }, 5000);
  user.join();
  return looped && result == 1;
}

// Menus seen opening, and menu loops seen ending (the frame watched from outside).
std::atomic<int> gPopups{0};
std::atomic<int> gMenuLoopsEnded{0};
WNDPROC gFrameProc = nullptr;
LRESULT watchFrame(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT r = CallWindowProcA(gFrameProc, w, msg, wParam, lParam);
  if (msg == WM_INITMENUPOPUP) ++gPopups;
  if (msg == WM_EXITMENULOOP) ++gMenuLoopsEnded;
  return r;
}

// The links the hyperlink code received from hotspots.
std::vector<std::u16string> gLinks;
HWND recordLink(HWND window, const NamedAttribute* entry) {
  const auto* p = memHandleAs<char16_t>(entry->value.handle);
  gLinks.emplace_back(p ? p : u"");
  return linkFollowHotspotLink(window, entry);
}

int32_t countObjects(Handle list) {
  int32_t n = 0;
  for (Handle h = list; h; h = objNext(h))
    n += (objKindOf(h) == ObjKindLayer ? 0 : 1) + countObjects(objRecord(h)->firstChild);
  return n;
}

int32_t objectsOf(HWND w) {
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  return countObjects(layers);
}

class ViewerDesktop : public quorvel::test::ScreenTest {
 protected:
  static void SetUpTestSuite() {
    if (!startScreen("1024x768x24")->running()) return;
    gDisplay = display();
    manager_ = new Spawned({"twm"});
    dir_ = quorvel::test::freshDir("desktop");
    // A printer whose jobs can go to files.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::create_directories(fs::path(config) / "Orvik");
    std::ofstream(fs::path(config) / "Orvik" / "printer") << "name=Test Printer\npaper=A4\ndpi=300\n";

    vwInstallCallbacks();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    started_ = vwInitApplication(instance, nullptr, "", SW_SHOWNORMAL);
    if (!started_) return;
    vwLoadProgramAccelerators(instance);
    appInitGlobals();
    vwInitEnvironment();
    started_ = appGetCallbacks()->startUp() == resOk;
    HWND frame = vwGetFrameWindow();
    gFrameProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watchFrame)));
    rndSetHotspotLinkFollower(recordLink);
    // Until the window manager has placed the frame.
    runLoopUntil([] { return windowNamed("DvQuorvel"); });
  }
  static void TearDownTestSuite() {
    if (started_) {
      while (HWND w = vwFirstWindowOfKind(kWindowDocument)) appCloseDocumentView(w, 0);
      if (HWND frame = vwGetFrameWindow()) DestroyWindow(frame);
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
      vwExitApplication();
    }
    delete manager_;
  }
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    if (manager_->pid <= 0) GTEST_SKIP() << "twm could not be started";
    ASSERT_TRUE(started_) << "the viewer did not start";
    // Every test starts without documents, the frame holding the keys (the
    // focus does not yet go back by itself when the window that had it goes).
    while (HWND w = vwFirstWindowOfKind(kWindowDocument)) appCloseDocumentView(w, 0);
    SetFocus(vwGetFrameWindow());
  }

  static POINT menuTitle(int index) {
    // The titles of the bar, laid out from the left: File, View, Window, Help.
    static const int kX[] = {15, 48, 92, 136};
    // A few pixels to one side and then the other: two clicks in a row on
    // a title are never a double click, however quickly the steps between
    // them (a dialog typed into and closed) go by.
    static std::atomic<int> turn{0};
    const int aside = turn++ % 2 ? 3 : -3;
    RECT frame{};
    GetWindowRect(vwGetFrameWindow(), &frame);
    POINT client{0, 0};
    ClientToScreen(vwGetFrameWindow(), &client);
    return {frame.left + kX[index] + aside + (client.x - frame.left), client.y - GetSystemMetrics(SM_CYMENU) / 2};
  }
  static std::string at(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

  // Opens a menu of the bar with the mouse and picks an item by its mnemonic
  // until the dialog of that title has the keyboard (a key that comes before
  // the menu holds the keyboard goes to the frame: the menu is tried again).
  static bool pickFromMenu(int menu, const std::string& mnemonic, const std::string& dialog) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      const int before = gPopups;
      if (xdo("mousemove " + at(menuTitle(menu)) + " click 1") != 0) return false;
      if (!waitFor([&] { return gPopups > before; }, 10000)) continue;
      if (xdo("key " + mnemonic) != 0) return false;
      if (dialog.empty() || waitFor([&] { return focusIn(dialog); }, 10000)) return true;
      xdo("key Escape");
    }
    return false;
  }

  // In the Print dialog that is up: the pointer goes into it (the window
  // manager gives the keyboard to the window under the pointer), Alt+L ticks
  // "Print to file" and puts the keyboard in the file name box, where the
  // name is typed; Return prints.
  static bool printToFile(const std::string& path) {
    HWND dialog = nullptr;
    if (!waitFor([&] { return (dialog = FindWindowA(nullptr, "Print")) != nullptr; })) return false;
    HWND name = GetDlgItem(dialog, kPrintDlgFileName);
    if (!name) return false;
    if (xdo("search --onlyvisible --name '^Print$' mousemove --window %1 200 130") != 0) return false;
    for (int attempt = 0; attempt < 5 && !IsWindowEnabled(name); ++attempt) {
      if (xdo("key alt+l") != 0) return false;
      waitFor([&] { return IsWindowEnabled(name); }, 5000);
    }
    if (!IsWindowEnabled(name)) return false;
    if (xdo("type --delay 2 " + quoted(path)) != 0) return false;
    if (!waitFor([&] { return GetWindowTextLengthA(name) == static_cast<int>(path.size()); }, 10000)) return false;
    if (xdo("key Return") != 0) return false;
    return waitFor([] { return !windowNamed("Print"); });
  }

  // Types a path into the file dialog that has the keyboard and confirms it.
  static bool answerFileDialog(const std::string& title, const std::string& path) {
    if (!waitFor([&] { return focusIn(title); })) return false;
    if (xdo("type --delay 2 " + quoted(path)) != 0 || xdo("key Return") != 0) return false;
    return waitFor([&] { return !windowNamed(title); });
  }

  // File > Open of one file; the window it opened in, or null.
  static HWND openThroughMenu(const fs::path& file) {
    const int before = vwCountWindowsOfKind(kWindowDocument);
    const bool ok = play([&] { return pickFromMenu(0, "o", "Open") && answerFileDialog("Open", file.string()); },
                         [&] { return vwCountWindowsOfKind(kWindowDocument) > before; });
    return ok ? vwGetFrontDocumentWindow() : nullptr;
  }

  // The view of the window as the screen shows it, as a PNG.
  static fs::path shoot(HWND w, const std::string& name) {
    DeviceRect client{};
    rndGetViewClientRect(w, false, &client);
    POINT o{0, 0};
    ClientToScreen(w, &o);
    const fs::path png = dir_ / (name + ".png");
    const std::string crop = std::to_string(client.right) + "x" + std::to_string(client.bottom) + "+" +
                             std::to_string(o.x) + "+" + std::to_string(o.y);
    shell("xwd -root -silent | convert xwd:- -crop " + crop + " +repage " + quoted(png.string()));
    return png;
  }

  static fs::path render(const fs::path& file, int width) {
    const fs::path out = dir_ / "render";
    fs::create_directories(out);
    const std::string command = std::string(QUORVEL_RENDER) + " -w " + std::to_string(width) + " -o " +
                                quoted(out.string()) + " " + quoted(file.string()) + " > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return out / (file.filename().string() + ".png");
  }

  // How far the screen agrees with a picture; polled, as the server shows
  // what was drawn once it has taken the requests.
  static double agreementWith(HWND w, const fs::path& picture, const std::string& name) {
    ink_test::Ink theirs;
    if (!ink_test::readInk(picture, &theirs, ink_test::InkRule::DarkChannel)) return 0;
    double best = 0;
    runLoopUntil([&] {
      ink_test::Ink ours;
      if (!ink_test::readInk(shoot(w, name), &ours, ink_test::InkRule::DarkChannel)) return false;
      best = std::max(best, ink_test::agreement(ours, theirs));
      return best >= 0.95;
    }, 20000);
    return best;
  }

  static inline Spawned* manager_ = nullptr;
  static inline fs::path dir_;
  static inline bool started_ = false;
};

// The share of a picture's drawn pixels that are tinted blue (as a stroke
// drawn in a placeholder colour would be).
double blueShare(const fs::path& png) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  if (!ink_test::readPixels(png, &w, &h, &rgba)) return 1;
  size_t drawn = 0, blue = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
    if (r > 230 && g > 230 && b > 230) continue;
    ++drawn;
    blue += b > r + 60 && b > g + 60;
  }
  return drawn ? double(blue) / drawn : 0;
}

TEST_F(ViewerDesktop, ZoomKeysStepTheScaleTheWheelScrollsAndCtrlWheelZoomsAboutThePointer) {
  const fs::path file = kCorpus / "dxf/qcad/flange.dxf";
  if (!fs::exists(file)) GTEST_SKIP() << "the corpus is missing: " << file;
  HWND w = openThroughMenu(file);
  ASSERT_NE(w, nullptr);
  auto view = [&] {
    ViewRecord v{};
    docGetViewRect(w, &v);
    return v;
  };
  // A click in the window gives it the keys (as a user does after a dialog).
  POINT inside{200, 150};
  ClientToScreen(w, &inside);
  ASSERT_TRUE(play([&] { return xdo("mousemove " + at(inside) + " click 1") == 0; }));
  runLoopUntil([] { return false; }, 300);  // what the click brings
  // Fitted to the window as it stands now.
  const double opened = view().scale;
  ASSERT_TRUE(play([&] { return xdo("key ctrl+KP_Add") == 0; }, [&] { return view().scale > 1.5 * opened; }));
  ASSERT_TRUE(play([&] { return xdo("key ctrl+0") == 0; }, [&] { return view().scale < 1.5 * opened; }));
  const double fitted = view().scale;
  const struct {
    const char* keys;
    double factor;  // of the fitted scale
  } steps[] = {{"ctrl+KP_Add", 2}, {"ctrl+KP_Add", 4}, {"ctrl+KP_Subtract", 2}, {"ctrl+0", 1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.keys);
    const double want = fitted * s.factor;
    ASSERT_TRUE(play([&] { return xdo("key " + std::string(s.keys)) == 0; },
                     [&] { return std::fabs(view().scale - want) < 1e-3 * want; }));
  }
  // The zoom keys keep the middle of the view where it was.
  const WorldPoint middle = vwViewCentre(w);
  ASSERT_TRUE(play([&] { return xdo("key ctrl+KP_Add") == 0; }, [&] { return view().scale > 1.5 * fitted; }));
  EXPECT_NEAR(vwViewCentre(w).x, middle.x, 2 / view().scale);
  EXPECT_NEAR(vwViewCentre(w).y, middle.y, 2 / view().scale);

  // A notch of the wheel scrolls 48 pixels, down or (with shift) to the right.
  const ViewRecord before = view();
  ASSERT_TRUE(play([&] { return xdo("mousemove " + at(inside) + " click 5") == 0; },
                   [&] { return view().originY != before.originY; }));
  EXPECT_NEAR(before.originY - view().originY, 48 / before.scale, 1e-3);
  EXPECT_EQ(view().originX, before.originX);
  const ViewRecord down = view();
  ASSERT_TRUE(play([&] { return xdo("keydown shift click 5 keyup shift") == 0; },
                   [&] { return view().originX != down.originX; }));
  EXPECT_NEAR(view().originX - down.originX, 48 / down.scale, 1e-3);

  // Ctrl+wheel: one step in about the pointer, the point under it stays there.
  const ViewRecord z = view();
  const double wx = z.originX + 200 / z.scale, wy = z.originY - 150 / z.scale;
  ASSERT_TRUE(play([&] { return xdo("keydown ctrl click 4 keyup ctrl") == 0; },
                   [&] { return view().scale > 1.5 * z.scale; }));
  EXPECT_NEAR(view().scale, 2 * z.scale, 1e-3 * z.scale);
  EXPECT_NEAR(view().originX + 200 / view().scale, wx, 1 / view().scale);
  EXPECT_NEAR(view().originY - 150 / view().scale, wy, 1 / view().scale);
  ASSERT_TRUE(play([&] { return xdo("keydown ctrl click 5 keyup ctrl") == 0; },
                   [&] { return view().scale < 0.75 * (2 * z.scale); }));
  EXPECT_NEAR(view().scale, z.scale, 1e-3 * z.scale);
}

TEST_F(ViewerDesktop, FilesOpenedThroughTheMenuShowAsTheRenderProgramDrawsThem) {
  // The DWG sample opens titled and fitted whole (its first view lies below
  // the smallest zoom step: the renderer's fitting test holds that); its
  // text, half a million points high, is measured into its bounds as well.
  const char* const cases[] = {
      "cgm/twenzel-CGM/ata-grexchange/nav1.cgm",
      "dxf/qcad/flange.dxf",
      "dwg/libredwg-test-data/example_2000.dwg",
      "tiff/libtiff/minisblack-1c-8b.tiff",
  };
  std::vector<std::string> titles;
  for (const char* c : cases) {
    const fs::path file = kCorpus / c;
    SCOPED_TRACE(c);
    if (!fs::exists(file)) GTEST_SKIP() << "the corpus is missing: " << file;
    HWND w = openThroughMenu(file);
    ASSERT_NE(w, nullptr) << "File > Open did not open it";
    char title[256] = {};
    GetWindowTextA(w, title, sizeof title);
    EXPECT_EQ(std::string(title), file.filename().string());
    titles.push_back(title);
    // The whole drawing in view, fitted: the same picture as the render program's.
    DeviceRect client{};
    rndGetViewClientRect(w, false, &client);
    const fs::path picture = render(file, client.right);
    const double agreement = agreementWith(w, picture, file.filename().string());
    EXPECT_GE(agreement, 0.95);
    EXPECT_NEAR(blueShare(dir_ / (file.filename().string() + ".png")), blueShare(picture), 0.02);
  }
  // The Window menu lists the documents by name, the active one checked.
  ASSERT_TRUE(play([] { return pickFromMenu(2, "Escape Escape", ""); }));
  HMENU window = GetSubMenu(GetMenu(vwGetFrameWindow()), 2);
  std::vector<std::string> listed;
  for (int i = 0; i < GetMenuItemCount(window); ++i) {
    const UINT id = GetMenuItemID(window, i);
    if (id < kCmdWindowFirst || id >= kCmdWindowFirst + kWindowMenuDocuments) continue;
    char text[256] = {};
    GetMenuStringA(window, i, text, sizeof text, MF_BYPOSITION);
    listed.push_back(std::string(text).substr(std::string(text).find(' ') + 1));
  }
  EXPECT_EQ(listed, titles);
}

fs::path saveDrawing(const fs::path& path);

// The menu popup on the screen now (menus that closed stay as hidden windows), or null.
HWND shownPopup() {
  for (HWND p = FindWindowExA(nullptr, nullptr, "#32768", nullptr); p; p = FindWindowExA(nullptr, p, "#32768", nullptr))
    if (IsWindowVisible(p)) return p;
  return nullptr;
}

// The whole screen as a PNG kept with the test's output, for the eye.
fs::path keepScreen(const std::string& name) {
  const fs::path png = fs::path(ARTIFACT_DIR) / (name + ".png");
  fs::create_directories(png.parent_path());
  shell("xwd -root -silent | convert xwd:- " + quoted(png.string()));
  return png;
}

// Window > Tile lays two documents side by side over the whole MDI client,
// neither over the other; the File menu then opens over them. Both screens
// are kept (tiled-documents.png, file-menu-open.png).
TEST_F(ViewerDesktop, TwoTiledDocumentsShareTheClientAndTheFileMenuOpensOverThem) {
  HWND left = openThroughMenu(saveDrawing(dir_ / "left.dyo"));
  ASSERT_NE(left, nullptr);
  HWND right = openThroughMenu(saveDrawing(dir_ / "right.dyo"));
  ASSERT_NE(right, nullptr);
  HWND client = GetParent(left);
  ASSERT_EQ(GetParent(right), client);
  auto inClient = [&](HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(client, &a);
    ScreenToClient(client, &b);
    return RECT{a.x, a.y, b.x, b.y};
  };
  RECT area{};
  GetClientRect(client, &area);
  const long whole = static_cast<long>(area.right) * area.bottom;
  auto tiled = [&] {
    const RECT a = inClient(left), b = inClient(right);
    RECT both{};
    const long covered = static_cast<long>(a.right - a.left) * (a.bottom - a.top) + static_cast<long>(b.right - b.left) * (b.bottom - b.top);
    return !IntersectRect(&both, &a, &b) && covered == whole;
  };
  ASSERT_FALSE(tiled()) << "documents open cascaded";
  ASSERT_TRUE(play([] { return pickFromMenu(2, "t", ""); }, tiled));
  // Shot once the frame and both documents have drawn what they must.
  runLoopUntil([&] {
    for (HWND w : {vwGetFrameWindow(), client, left, right})
      if (GetUpdateRect(w, nullptr, FALSE)) return false;
    return true;
  });
  keepScreen("tiled-documents");
  for (HWND w : {left, right}) {
    const RECT r = inClient(w);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= area.right && r.bottom <= area.bottom) << "inside the client";
  }
  // A click inside the other document's drawing makes it the active one,
  // as a click on its caption does.
  auto activeDocument = [&] { return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)); };
  ASSERT_EQ(activeDocument(), right);
  RECT inLeft{};
  GetWindowRect(left, &inLeft);
  const POINT middle{(inLeft.left + inLeft.right) / 2, (inLeft.top + inLeft.bottom) / 2};
  EXPECT_TRUE(play([&] { return xdo("mousemove " + at(middle) + " click 1") == 0; },
                   [&] { return activeDocument() == left; }));

  // The File menu opened with the mouse, shot while it is up.
  bool shown = false;
  ASSERT_TRUE(play([&] {
    const int before = gPopups;
    if (xdo("mousemove " + at(menuTitle(0)) + " click 1") != 0 || !waitFor([&] { return gPopups > before; })) return false;
    if (waitFor([] { HWND popup = shownPopup(); return popup && !GetUpdateRect(popup, nullptr, FALSE); }, 10000)) {
      keepScreen("file-menu-open");
      shown = true;
    }
    for (int attempt = 0; attempt < 5; ++attempt)
      if (xdo("key Escape Escape") == 0 && waitFor([] { return shownPopup() == nullptr; }, 3000)) return true;
    return false;
  }));
  EXPECT_TRUE(shown);
  // Opened many times now, the menu holds the last files between single
  // separators: Print, a separator, the files (these two first), a
  // separator, Exit.
  HMENU file = GetSubMenu(GetMenu(vwGetFrameWindow()), 0);
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(file); ++i) ids.push_back(GetMenuItemID(file, i));
  const auto print = std::find(ids.begin(), ids.end(), UINT{kCmdPrint});
  ASSERT_NE(print, ids.end());
  std::vector<UINT> expected = {kCmdPrint, 0};
  const long files = std::count_if(ids.begin(), ids.end(), [](UINT id) { return id >= kCmdRecentFirst && id < kCmdRecentFirst + kRecentFiles; });
  EXPECT_GE(files, 2);
  for (long i = 0; i < files; ++i) expected.push_back(kCmdRecentFirst + static_cast<UINT>(i));
  expected.insert(expected.end(), {0u, UINT{kCmdExit}});
  EXPECT_EQ(std::vector<UINT>(print, ids.end()), expected);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 3) << "separators";
  char name[512] = {};
  GetMenuStringA(file, kCmdRecentFirst, name, sizeof name, MF_BYCOMMAND);
  EXPECT_EQ(fs::path(std::string(name).substr(std::string(name).find(' ') + 1)).filename(), "right.dyo") << "the last opened first";
}

TEST_F(ViewerDesktop, AHotspotReleasedOnItFollowsItsLinkAndReleasedElsewhereNothing) {
  // A document with a filled hotspot square whose link names the document's view "Detail".
  const fs::path path = dir_ / "hot.dyo";
  HWND w = rndOpenDocumentWindow(nullptr);
  ASSERT_NE(w, nullptr);
  const Point3 p[4] = {{10, 10, 0}, {40, 10, 0}, {40, 40, 0}, {10, 40, 0}};
  Handle square = objNewRectangle(&p[0], &p[1], &p[2], &p[3], 1, -256);
  ColourDescriptor yellow{{0, 0, 1, 0}, kColourModelCmyk, 1};
  objSetSolidFill(&objRecord(square)->fill, &yellow);  // a press inside it hits it
  objUpdateBounds(square);
  Handle identity = nullptr;
  ASSERT_EQ(objNewIdentityBlock(&identity), resOk);
  objIdentityRecord(identity)->flags = kHotspot;
  const std::u16string link = u"hot.dyo#dyovp_1";
  NamedAttribute entry{};
  std::memcpy(entry.name, u"linkuri", 16);
  entry.type = kAttrLink;
  ASSERT_EQ(memNewHandle(&entry.value.handle, static_cast<uint32_t>((link.size() + 1) * 2)), resOk);
  std::memcpy(memHandleData(entry.value.handle), link.c_str(), (link.size() + 1) * 2);
  ASSERT_EQ(objAddNamedAttribute(identity, &entry), resOk);
  objRecord(square)->identity = identity;
  layAddObjectToCurrent(w, square);
  const Point3 a{0, 0, 0}, b{200, 150, 0};
  const StrokeAttributes pen{1, 1, -256};
  layAddObjectToCurrent(w, objNewLine(&a, &b, &pen));
  uint8_t record[kViewRecordFixed] = {};
  const uint32_t length = kViewRecordFixed;
  std::memcpy(record, &length, 4);
  std::memcpy(record + kViewNameOffset, u"Detail", 14);
  const float rect[4] = {150, 120, 190, 100};
  std::memcpy(record + kViewRectOffset, rect, sizeof rect);
  ASSERT_EQ(linkAddNamedView(w, record), resOk);
  {
    FileStream* f = nullptr;
    ASSERT_EQ(fsNewStream(&f, pathFromUtf8(path.string()).c_str()), resOk);
    ASSERT_EQ(fsOpen(f, kOpenWrite, true), resOk);
    ASSERT_EQ(dfileWriteObjectTree(f, w, nullptr), resOk);
    fsClose(f);
    fsDisposeStream(f);
  }
  appCloseDocumentView(w, 0);
  w = openThroughMenu(path);
  ASSERT_NE(w, nullptr);

  // Where the square shows: its middle, and a place well off it.
  auto screenOf = [&](double x, double y) {
    ViewRecord v{};
    docGetViewRect(w, &v);
    POINT s{static_cast<LONG>(std::lround((x - v.originX) * v.scale)), static_cast<LONG>(std::lround((v.originY - y) * v.scale))};
    ClientToScreen(w, &s);
    return s;
  };
  const POINT on = screenOf(25, 25), off = screenOf(120, 100);
  gLinks.clear();
  const float scale = [&] {
    ViewRecord v{};
    docGetViewRect(w, &v);
    return v.scale;
  }();
  // Pressed on it and released off it: nothing is followed.
  ASSERT_TRUE(play([&] { return xdo("mousemove " + at(on) + " mousedown 1") == 0; }, [&] { return GetCapture() == w; }))
      << "the press on the hotspot holds the pointer";
  ASSERT_TRUE(play([&] { return xdo("mousemove " + at(off) + " mouseup 1") == 0; },
                   [&] { return GetCapture() == nullptr; }));
  runLoopUntil([] { return false; }, 300);  // what else the release brings
  EXPECT_TRUE(gLinks.empty());
  ViewRecord v{};
  docGetViewRect(w, &v);
  EXPECT_EQ(v.scale, scale);

  // Pressed and released on it: the hyperlink code gets its link and shows the view.
  ASSERT_TRUE(play([&] { return xdo("mousemove " + at(on) + " mousedown 1 mouseup 1") == 0; },
                   [&] { return !gLinks.empty(); }));
  ASSERT_EQ(gLinks.size(), 1u);
  EXPECT_EQ(gLinks[0], link);
  docGetViewRect(w, &v);
  DeviceRect client{};
  rndGetViewClientRect(w, false, &client);
  const double want = std::min(client.right / 40.0, client.bottom / 20.0);
  EXPECT_NEAR(v.scale, want, 1e-3 * want) << "the named view is shown";
}

// Ghostscript's picture of the first page of a PostScript file. An exported
// document comes enclosed for embedding ("%%BeginDocument:" first): the EPS
// inside it is drawn, cut to its bounding box.
fs::path ghostscript(const fs::path& ps, const fs::path& png) {
  std::ifstream in(ps, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  fs::path drawn = ps;
  if (text.rfind("%%BeginDocument:", 0) == 0) {
    drawn = ps.string() + ".inner.eps";
    std::ofstream(drawn, std::ios::binary) << text.substr(text.find('\n') + 1);
  }
  const std::string pages = png.string() + "-%d.png";
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r100 -o " +
                              quoted(pages) + " " + quoted(drawn.string()) + " -c showpage > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::error_code e;
  fs::rename(png.string() + "-1.png", png, e);
  return png;
}

// A drawing of lines, a filled square and a circle of its own, saved as a native document.
fs::path saveDrawing(const fs::path& path) {
  HWND w = rndOpenDocumentWindow(nullptr);
  if (!w) return {};
  const StrokeAttributes pen{1, 1, -256};
  for (auto [a, b] : {std::pair{Point3{0, 0, 0}, Point3{160, 0, 0}}, std::pair{Point3{160, 0, 0}, Point3{160, 100, 0}},
                      std::pair{Point3{0, 100, 0}, Point3{160, 0, 0}}, std::pair{Point3{0, 0, 0}, Point3{0, 100, 0}}}) {
    Handle line = objNewLine(&a, &b, &pen);
    objUpdateBounds(line);
    layAddObjectToCurrent(w, line);
  }
  const Point3 p[4] = {{20, 60, 0}, {60, 60, 0}, {60, 90, 0}, {20, 90, 0}};
  Handle square = objNewRectangle(&p[0], &p[1], &p[2], &p[3], 1, -256);
  ColourDescriptor black{{0, 0, 0, 1}, kColourModelCmyk, 1};
  objSetSolidFill(&objRecord(square)->fill, &black);
  objUpdateBounds(square);
  layAddObjectToCurrent(w, square);
  FileStream* f = nullptr;
  bool ok = fsNewStream(&f, pathFromUtf8(path.string()).c_str()) == resOk && fsOpen(f, kOpenWrite, true) == resOk &&
            dfileWriteObjectTree(f, w, nullptr) == resOk;
  if (f) {
    fsClose(f);
    fsDisposeStream(f);
  }
  appCloseDocumentView(w, 0);
  return ok ? path : fs::path();
}

TEST_F(ViewerDesktop, ExportPostScriptAndSaveAsWriteTheDocument) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript is missing";
  const fs::path file = saveDrawing(dir_ / "drawing.dyo");
  ASSERT_FALSE(file.empty());
  HWND w = openThroughMenu(file);
  ASSERT_NE(w, nullptr);
  // What the screen shows once the server has drawn it.
  ink_test::Ink shown;
  runLoopUntil([&] { return ink_test::readInk(shoot(w, "screen"), &shown, ink_test::InkRule::DarkChannel) && shown.count() > 1000; }, 20000);
  ASSERT_GT(shown.count(), 1000u);

  // File > Export PostScript.
  const fs::path eps = dir_ / "drawing.eps";
  ASSERT_TRUE(play([&] { return pickFromMenu(0, "e", "Export PostScript") && answerFileDialog("Export PostScript", eps.string()); },
                   [&] { return fs::exists(eps); }));
  // Ghostscript draws it on its bounding box: the screen's picture, the
  // drawing neither off the page nor upside down. Compared by the edges of
  // lines and areas, at least 97 % of each picture's edges lie within 3
  // pixels of the other's (a window that put the drawing's right border one
  // past its last column agreed at about 0.85).
  ink_test::Ink exported;
  ASSERT_TRUE(ink_test::readInk(ghostscript(eps, dir_ / "eps.png"), &exported, ink_test::InkRule::DarkChannel));
  EXPECT_GT(exported.count(), 100u);
  ink_test::Ink exportedEdges, shownEdges;
  ASSERT_TRUE(ink_test::readInk(dir_ / "eps.png", &exportedEdges, ink_test::InkRule::Edges));
  ASSERT_TRUE(ink_test::readInk(dir_ / "screen.png", &shownEdges, ink_test::InkRule::Edges));
  const double agreement = ink_test::agreement(exportedEdges, shownEdges);
  EXPECT_GE(agreement, 0.97);
  RecordProperty("eps_agreement", std::to_string(agreement));

  // File > Save As: a native document that opens with the same objects.
  const int32_t objects = objectsOf(w);
  const fs::path saved = dir_ / "drawing-saved.dyo";
  ASSERT_TRUE(play([&] { return pickFromMenu(0, "a", "Save As") && answerFileDialog("Save As", saved.string()); },
                   [&] { return fs::exists(saved); }));
  char title[256] = {};
  GetWindowTextA(w, title, sizeof title);
  EXPECT_STREQ(title, "drawing-saved.dyo");
  appCloseDocumentView(w, 0);
  HWND again = openThroughMenu(saved);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(objectsOf(again), objects);
  EXPECT_GT(objects, 0);
}


TEST_F(ViewerDesktop, PrintingToAFileAfterAnExportDrawsTheScreensPictureAndTheMenusStillClose) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript is missing";
  const fs::path file = saveDrawing(dir_ / "printed.dyo");
  ASSERT_FALSE(file.empty());
  HWND w = openThroughMenu(file);
  ASSERT_NE(w, nullptr);
  ink_test::Ink shown;
  runLoopUntil([&] { return ink_test::readInk(shoot(w, "print-screen"), &shown, ink_test::InkRule::DarkChannel) && shown.count() > 1000; }, 20000);
  ASSERT_GT(shown.count(), 1000u);

  // File > Export PostScript, then File > Print: the program stays.
  const fs::path eps = dir_ / "printed.eps";
  ASSERT_TRUE(play([&] { return pickFromMenu(0, "e", "Export PostScript") && answerFileDialog("Export PostScript", eps.string()); },
                   [&] { return fs::exists(eps); }));
  const fs::path ps = dir_ / "printed.ps";
  ASSERT_TRUE(play([&] {
    return pickFromMenu(0, "p", "Print") && printToFile(ps.string());
  }, [&] { return fs::exists(ps); }));
  ASSERT_TRUE(IsWindow(w));
  // One page, on which Ghostscript draws the screen's picture, compared by
  // the edges of lines and areas as the export is: at least 97 % of each
  // picture's edges lie within 3 pixels of the other's (about 0.84 while the
  // window put the right border line one past its last column).
  EXPECT_EQ(quorvel::test::ghostscriptPages(ps.string()), 1);
  ink_test::Ink printed, printedEdges, shownEdges;
  ASSERT_TRUE(ink_test::readInk(ghostscript(ps, dir_ / "printed.png"), &printed, ink_test::InkRule::DarkChannel));
  EXPECT_GT(printed.count(), 100u);
  ASSERT_TRUE(ink_test::readInk(dir_ / "printed.png", &printedEdges, ink_test::InkRule::Edges));
  ASSERT_TRUE(ink_test::readInk(dir_ / "print-screen.png", &shownEdges, ink_test::InkRule::Edges));
  const double agreement = ink_test::agreement(printedEdges, shownEdges);
  EXPECT_GE(agreement, 0.97);
  RecordProperty("print_agreement", std::to_string(agreement));
  // The screen fills the square as the page does: the inks themselves agree.
  const double filled = ink_test::agreement(printed, shown);
  RecordProperty("print_ink_agreement", std::to_string(filled));
  EXPECT_GE(filled, 0.95) << "a window that shows the square's outline only agrees at about 0.4";

  // The menus after the job, as the user goes on. With the dialog gone the
  // frame holds the keyboard again: Alt+F opens the File menu, Escape closes
  // it and a second one leaves the menu bar (while the dialog handed the
  // activation to no window, these keys went nowhere).
  for (const auto& [opening, closing] : {std::pair{"keys", "keys"}, {"mouse", "click outside"}, {"mouse", "keys"}}) {
    SCOPED_TRACE(std::string(opening) + ", closed by " + closing);
    ASSERT_TRUE(play([&] {
      const int opened = gPopups, ended = gMenuLoopsEnded;
      const std::string open = std::string(opening) == "keys" ? "key alt+f" : "mousemove " + at(menuTitle(1)) + " click 1";
      if (xdo(open) != 0 || !waitFor([&] { return gPopups > opened && shownPopup(); }, 10000)) return false;
      if (std::string(closing) == "keys") {
        if (xdo("key Escape") != 0 || !waitFor([] { return shownPopup() == nullptr; }, 10000)) return false;
        if (xdo("key Escape") != 0) return false;
      } else {
        // Low in the document window, away from the menu and the bar.
        RECT r{};
        GetWindowRect(w, &r);
        if (xdo("mousemove " + at(POINT{r.right - 40, r.bottom - 40}) + " click 1") != 0) return false;
      }
      return waitFor([&] { return gMenuLoopsEnded > ended && shownPopup() == nullptr; }, 10000);
    }));
    EXPECT_EQ(GetActiveWindow(), vwGetFrameWindow());
  }
}

}  // namespace
