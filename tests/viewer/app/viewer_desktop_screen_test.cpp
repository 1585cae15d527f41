// The viewer as a person uses it, on its own Xvfb with twm (skips without
// them): files opened through File > Open and its dialog show in windows
// titled with their names, drawn as DvQuorvelRender draws them, listed in the
// Window menu; the zoom keys, the wheel and Ctrl+wheel; a hotspot pressed and
// released; View > Show Hotspots marking every hotspot; Export PostScript, printing to a file through the Print dialog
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
#include "viewer/app/open_document.h"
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
#include "viewer/requests/view_drawing.h"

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
  static double agreementWith(HWND w, const fs::path& picture, const std::string& name, double enough = 0.95) {
    ink_test::Ink theirs;
    if (!ink_test::readInk(picture, &theirs, ink_test::InkRule::DarkChannel)) return 0;
    double best = 0;
    runLoopUntil([&] {
      ink_test::Ink ours;
      if (!ink_test::readInk(shoot(w, name), &ours, ink_test::InkRule::DarkChannel)) return false;
      best = std::max(best, ink_test::agreement(ours, theirs));
      return best >= enough;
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
  // The frame's title names the active document.
  auto frameTitle = [] {
    char text[256] = {};
    GetWindowTextA(vwGetFrameWindow(), text, sizeof text);
    return std::string(text);
  };
  EXPECT_EQ(frameTitle(), "DvQuorvel - right.dyo");
  EXPECT_TRUE(waitFor([] { return windowNamed("DvQuorvel - right.dyo"); }, 10000)) << "as the window manager shows it";
  RECT inLeft{};
  GetWindowRect(left, &inLeft);
  const POINT middle{(inLeft.left + inLeft.right) / 2, (inLeft.top + inLeft.bottom) / 2};
  EXPECT_TRUE(play([&] { return xdo("mousemove " + at(middle) + " click 1") == 0; },
                   [&] { return activeDocument() == left; }));
  EXPECT_EQ(frameTitle(), "DvQuorvel - left.dyo");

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

// The drawing's bounds in the window's client pixels.
RECT drawnPixels(HWND w) {
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  Box3 box{};
  objGetListBoundingBox(layers, &box, nullptr, false);
  ViewRecord v{};
  docGetViewRect(w, &v);
  return RECT{static_cast<LONG>(std::floor((box.xMin - v.originX) * v.scale)), static_cast<LONG>(std::floor((v.originY - box.yMax) * v.scale)),
              static_cast<LONG>(std::ceil((box.xMax - v.originX) * v.scale)), static_cast<LONG>(std::ceil((v.originY - box.yMin) * v.scale))};
}

bool showsWhole(HWND w) {
  DeviceRect client{};
  rndGetViewClientRect(w, false, &client);
  const RECT d = drawnPixels(w);
  return client.right > 0 && d.left >= 0 && d.top >= 0 && d.right <= client.right && d.bottom <= client.bottom;
}

// Window > Tile of four documents: each shows its whole drawing inside its
// scroll bars. Cascade (a resize) keeps the middle of a zoomed view where it
// was; the arrow and page keys scroll; View > Global View shows the whole
// drawing with the view's part framed.
TEST_F(ViewerDesktop, TiledViewsShowTheirWholeDrawingsResizesKeepTheCentreAndTheKeysScroll) {
  std::vector<HWND> windows;
  for (int i = 0; i < 4; ++i) {
    HWND w = openThroughMenu(saveDrawing(dir_ / ("tile-" + std::to_string(i) + ".dyo")));
    ASSERT_NE(w, nullptr);
    windows.push_back(w);
  }
  HWND client = GetParent(windows[0]);
  auto tiled = [&] {
    for (size_t i = 0; i < windows.size(); ++i)
      for (size_t k = i + 1; k < windows.size(); ++k) {
        RECT a{}, b{}, both{};
        GetWindowRect(windows[i], &a);
        GetWindowRect(windows[k], &b);
        if (IntersectRect(&both, &a, &b)) return false;
      }
    return true;
  };
  ASSERT_TRUE(play([] { return pickFromMenu(2, "t", ""); }, tiled));
  runLoopUntil([&] {
    for (HWND w : windows)
      if (GetUpdateRect(w, nullptr, FALSE)) return false;
    return !GetUpdateRect(client, nullptr, FALSE);
  });
  keepScreen("four-tiled-documents");
  const fs::path picture = render(dir_ / "tile-0.dyo", 400);
  for (HWND w : windows) {
    SCOPED_TRACE(GetWindowLongPtrA(w, GWLP_ID));
    EXPECT_TRUE(showsWhole(w));
    // The screen agrees: the same picture as the render program's, not a blank window.
    EXPECT_GE(agreementWith(w, picture, "tiled", 0.9), 0.9);
  }

  // A zoomed view keeps its middle through Cascade, which sizes every window anew.
  HWND w = windows.back();
  ASSERT_TRUE(play([&] {
    POINT inside{40, 40};
    ClientToScreen(w, &inside);
    return xdo("mousemove " + at(inside) + " click 1") == 0;
  }));
  runLoopUntil([] { return false; }, 300);
  ViewRecord before{};
  docGetViewRect(w, &before);
  ASSERT_TRUE(play([&] { return xdo("key ctrl+KP_Add") == 0; }, [&] {
    ViewRecord v{};
    docGetViewRect(w, &v);
    return v.scale > 1.5 * before.scale;
  }));
  const WorldPoint middle = vwViewCentre(w);
  RECT sizeBefore{};
  GetClientRect(w, &sizeBefore);
  ASSERT_TRUE(play([] { return pickFromMenu(2, "c", ""); }, [&] {
    RECT now{};
    GetClientRect(w, &now);
    return now.right != sizeBefore.right || now.bottom != sizeBefore.bottom;
  }));
  runLoopUntil([] { return false; }, 300);
  ViewRecord v{};
  docGetViewRect(w, &v);
  EXPECT_NEAR(vwViewCentre(w).x, middle.x, 1.5 / v.scale);
  EXPECT_NEAR(vwViewCentre(w).y, middle.y, 1.5 / v.scale);
  // A fitted view stays fitted: the others still show their whole drawings.
  for (HWND other : windows)
    if (other != w) {
      EXPECT_TRUE(showsWhole(other));
    }

  // The view keys, in the active document.
  ASSERT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), w);
  ASSERT_TRUE(play([&] {
    POINT inside{60, 60};
    ClientToScreen(w, &inside);
    return xdo("mousemove " + at(inside) + " click 1") == 0;
  }));
  runLoopUntil([] { return false; }, 300);
  DeviceRect view{};
  rndGetViewClientRect(w, false, &view);
  const struct {
    const char* key;
    double dx, dy;  // pixels the drawing moves under the view, right and down
  } keys[] = {{"Down", 0, 16}, {"Up", 0, -16}, {"Right", 16, 0}, {"Left", -16, 0},
              {"Next", 0, static_cast<double>(view.bottom - view.top - 16)}, {"Prior", 0, -static_cast<double>(view.bottom - view.top - 16)}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    ViewRecord a{};
    docGetViewRect(w, &a);
    ASSERT_TRUE(play([&] { return xdo(std::string("key ") + k.key) == 0; }, [&] {
      ViewRecord b{};
      docGetViewRect(w, &b);
      return b.originX != a.originX || b.originY != a.originY;
    }));
    ViewRecord b{};
    docGetViewRect(w, &b);
    EXPECT_NEAR((b.originX - a.originX) * a.scale, k.dx, 0.5);
    EXPECT_NEAR((a.originY - b.originY) * a.scale, k.dy, 0.5);
  }

  // Global View: the whole drawing on the screen, though the view is zoomed
  // in (the frame of the view's part over it costs a few per cent).
  ASSERT_FALSE(showsWhole(w));
  DeviceRect area{};
  rndGetViewClientRect(w, false, &area);
  const fs::path whole = render(dir_ / "tile-0.dyo", area.right);
  const double zoomed = agreementWith(w, whole, "zoomed-view", 0);
  ASSERT_TRUE(play([] { return pickFromMenu(1, "g", ""); }, [&] {
    ViewRecord g{};
    docGetViewRect(w, &g);
    return (g.displayOptions & kViewGlobalFlag) != 0;
  }));
  const double global = agreementWith(w, whole, "global-view", 0.85);
  EXPECT_GE(global, 0.85);
  EXPECT_GT(global, zoomed + 0.2) << "the zoomed view agrees at " << zoomed;
  ASSERT_TRUE(play([] { return pickFromMenu(1, "g", ""); }, [&] {
    ViewRecord g{};
    docGetViewRect(w, &g);
    return (g.displayOptions & kViewGlobalFlag) == 0;
  }));
}

// Past nine documents the Window menu ends in "More Windows...", whose
// dialog lists every document; the one chosen becomes the active one.
TEST_F(ViewerDesktop, MoreWindowsListsEveryDocumentPastNineAndActivatesTheChosenOne) {
  const fs::path drawing = saveDrawing(dir_ / "many-0.dyo");
  ASSERT_FALSE(drawing.empty());
  std::vector<HWND> windows;
  for (int i = 0; i < 10; ++i) {
    const fs::path copy = dir_ / ("many-" + std::to_string(i) + ".dyo");
    if (i > 0) fs::copy_file(drawing, copy, fs::copy_options::overwrite_existing);
    const Result r = vwOpenNamedFile(pathFromUtf8(copy.string()));
    ASSERT_EQ(r, resOk);
    windows.push_back(vwGetFrontDocumentWindow());
  }
  HWND client = GetParent(windows[0]);
  auto active = [&] { return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)); };
  ASSERT_EQ(active(), windows.back());
  // Nine are listed; the menu ends in "More Windows...".
  ASSERT_TRUE(play([] { return pickFromMenu(2, "Escape Escape", ""); }));
  HMENU menu = GetSubMenu(GetMenu(vwGetFrameWindow()), 2);
  int listed = 0;
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    listed += GetMenuItemID(menu, i) >= kCmdWindowFirst && GetMenuItemID(menu, i) < kCmdWindowFirst + kWindowMenuDocuments;
  EXPECT_EQ(listed, kWindowMenuDocuments);
  EXPECT_EQ(GetMenuItemID(menu, GetMenuItemCount(menu) - 1), UINT{kCmdMoreWindows});
  // The dialog lists all ten; Home and Return choose the first opened.
  LRESULT count = 0;
  ASSERT_TRUE(play([&] {
    if (!pickFromMenu(2, "m", "Select Window")) return false;
    HWND dialog = FindWindowA(nullptr, "Select Window");
    count = dialog ? SendDlgItemMessageA(dialog, kMoreWindowsList, LB_GETCOUNT, 0, 0) : 0;
    return xdo("key Home Return") == 0 && waitFor([] { return !windowNamed("Select Window"); });
  }, [&] { return active() == windows.front(); }));
  EXPECT_EQ(count, 10);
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

std::string shownTextHolding(const std::string& needle, HWND* window = nullptr);

// A CGM cut short opens with what it holds, and an alert says once that the
// file ends early: a clear-text file cut inside an element, and (with the
// corpus) a binary one cut in half.
TEST_F(ViewerDesktop, ACgmCutShortOpensWhatItHoldsAndSaysOnceThatItEndsEarly) {
  struct Case {
    std::string name;
    std::string bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"cut-clear.cgm", "BEGMF 'cut';\nMFVERSION 1;\nBEGPIC 'p';\nVDCEXT (0,0) (200,100);\nBEGPICBODY;\n"
                                    "LINE (0,0) (200,100);\nLINE (0,100) (200,0);\nLINE (0,50) (20"});
  const fs::path binary = kCorpus / "cgm/twenzel-CGM/aandl-clipart/1STPRIZE.CGM";
  if (fs::exists(binary)) {
    std::ifstream in(binary, std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), {});
    cases.push_back({"cut-binary.cgm", whole.substr(0, whole.size() / 2)});
  } else {
    std::printf("the corpus is missing (%s): the binary case is left out\n", binary.string().c_str());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / c.name;
    std::ofstream(file, std::ios::binary) << c.bytes;
    const int before = vwCountWindowsOfKind(kWindowDocument);
    int alerts = 0;
    std::string said;
    ASSERT_TRUE(play([&] {
      if (!pickFromMenu(0, "o", "Open") || !answerFileDialog("Open", file.string())) return false;
      HWND alert = nullptr;
      if (!waitFor([&] { return !(said = shownTextHolding("ends early", &alert)).empty(); })) return false;
      ++alerts;
      if (xdo("key Return") != 0 || !waitFor([&] { return !IsWindow(alert) || !IsWindowVisible(alert); })) return false;
      // No second alert follows.
      if (waitFor([&] { return !shownTextHolding("ends early").empty(); }, 1000)) ++alerts;
      return true;
    }, [&] { return vwCountWindowsOfKind(kWindowDocument) > before; }));
    EXPECT_EQ(alerts, 1);
    EXPECT_NE(said.find(c.name), std::string::npos) << said;
    HWND w = vwGetFrontDocumentWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_GT(objectsOf(w), 0) << "what it holds is shown";
  }
}

// The links the hyperlink code was handed, nothing followed further.
std::vector<std::u16string> gHandedLinks;
HWND recordLinkOnly(HWND, const NamedAttribute* entry) {
  const auto* p = memHandleAs<char16_t>(entry->value.handle);
  gHandedLinks.emplace_back(p ? p : u"");
  return nullptr;
}

// The hotspots of a WebCGM file of the test's own, one of each kind the CGM
// import makes: a region box, a region polygon (each over nothing drawn) and
// a whole object (a filled polygon with a link). Over each the pointer is a
// hand, a press highlights it on the screen, the release on it follows its
// link; a press released elsewhere follows nothing and leaves the screen as
// it was.
TEST_F(ViewerDesktop, EveryKindOfWebCgmHotspotShowsAHandHighlightsOnPressAndFollowsOnRelease) {
  const fs::path file = dir_ / "hotspots.cgm";
  std::ofstream(file) << "BEGMF 'hotspots';\nMFVERSION 4;\nMFDESC 'ProfileId:WebCGM ProfileEd:1.0';\n"
                         "BEGPIC 'p';\nSCALEMODE METRIC 1.0;\nVDCEXT (0,0) (300,200);\nBEGPICBODY;\n"
                         "LINE (0,0) (300,0) (300,200) (0,200) (0,0);\n"
                         "BEGAPS 'box' 'grobject' STLIST;\nAPSATTR 'region' \"11 1 1 16 4 20 120 80 180\";\n"
                         "APSATTR 'linkuri' \"14 3 '#box' ' ' '_self'\";\nBEGAPSBODY;\nENDAPS;\n"
                         "BEGAPS 'poly' 'grobject' STLIST;\nAPSATTR 'region' \"11 1 3 16 6 120 120 200 120 160 190\";\n"
                         "APSATTR 'linkuri' \"14 3 '#poly' ' ' '_self'\";\nBEGAPSBODY;\nENDAPS;\n"
                         "BEGAPS 'shape' 'grobject' STLIST;\nAPSATTR 'linkuri' \"14 3 '#shape' ' ' '_self'\";\n"
                         "BEGAPSBODY;\nINTSTYLE SOLID;\nFILLCOLR 0 0 0;\nPOLYGON (200,20) (280,20) (280,80) (200,80);\nENDAPS;\n"
                         "BEGAPS 'web' 'grobject' STLIST;\nAPSATTR 'region' \"11 1 1 16 4 20 20 80 80\";\n"
                         "APSATTR 'linkuri' \"14 3 'http://example.invalid/page' ' ' '_self'\";\nBEGAPSBODY;\nENDAPS;\n"
                         "ENDPIC;\nENDMF;\n";
  HWND w = openThroughMenu(file);
  ASSERT_NE(w, nullptr);
  rndSetHotspotLinkFollower(recordLinkOnly);
  struct Restore {
    ~Restore() { rndSetHotspotLinkFollower(recordLink); }
  } restore;
  // Millimetres of the drawing (one VDC unit each) on the screen.
  auto screenOf = [&](double x, double y) {
    ViewRecord v{};
    docGetViewRect(w, &v);
    Handle layers = nullptr;
    docGetLayerList(w, &layers);
    Box3 box{};
    objGetListBoundingBox(layers, &box, nullptr, false);
    const double mx = box.xMin + (box.xMax - box.xMin) * x / 300, my = box.yMin + (box.yMax - box.yMin) * y / 200;
    POINT s{static_cast<LONG>(std::lround((mx - v.originX) * v.scale)), static_cast<LONG>(std::lround((v.originY - my) * v.scale))};
    ClientToScreen(w, &s);
    return s;
  };
  auto pixelsAt = [&](POINT a, POINT b, const std::string& name) {
    // The screen's pixels of the hotspot's bounds, and a few more about them.
    const fs::path png = dir_ / (name + ".png");
    const LONG x0 = std::min(a.x, b.x) - 4, y0 = std::min(a.y, b.y) - 4;
    const LONG x1 = std::max(a.x, b.x) + 4, y1 = std::max(a.y, b.y) + 4;
    shell("xwd -root -silent | convert xwd:- -crop " + std::to_string(x1 - x0) + "x" + std::to_string(y1 - y0) + "+" +
          std::to_string(x0) + "+" + std::to_string(y0) + " +repage " + quoted(png.string()));
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    ink_test::readPixels(png, &width, &height, &rgba);
    return rgba;
  };
  const HCURSOR hand = LoadCursorA(nullptr, IDC_HAND), arrow = LoadCursorA(nullptr, IDC_ARROW);
  const POINT nowhere = screenOf(150, 40);
  const struct {
    const char* kind;
    double x, y;            // inside the hotspot
    double bounds[4];       // its bounds
    const char16_t* link;
  } hotspots[] = {{"region box", 50, 150, {20, 120, 80, 180}, u"#box"},
                  {"region polygon", 160, 140, {120, 120, 200, 190}, u"#poly"},
                  {"whole object", 240, 50, {200, 20, 280, 80}, u"#shape"}};
  for (const auto& h : hotspots) {
    SCOPED_TRACE(h.kind);
    const POINT on = screenOf(h.x, h.y);
    const POINT corner = screenOf(h.bounds[0], h.bounds[1]), opposite = screenOf(h.bounds[2], h.bounds[3]);
    // Over it the pointer is a hand; off it again the arrow.
    ASSERT_TRUE(play([&] { return xdo("mousemove " + at(nowhere)) == 0; }, [&] { return GetCursor() == arrow; }));
    EXPECT_TRUE(play([&] { return xdo("mousemove " + at(on)) == 0; }, [&] { return GetCursor() == hand; }));
    const std::vector<uint8_t> before = pixelsAt(corner, opposite, "before");
    gHandedLinks.clear();
    // Pressed: highlighted while held; released off it: nothing, the screen as before.
    std::vector<uint8_t> pressed;
    ASSERT_TRUE(play([&] {
      if (xdo("mousedown 1") != 0) return false;
      const bool changed = waitFor([&] { return GetCapture() == w && (pressed = pixelsAt(corner, opposite, "pressed")) != before; }, 10000);
      return xdo("mousemove " + at(nowhere) + " mouseup 1") == 0 && changed;
    }, [&] { return GetCapture() == nullptr; }));
    EXPECT_NE(pressed, before) << "the press highlights the hotspot";
    runLoopUntil([] { return false; }, 300);
    EXPECT_TRUE(gHandedLinks.empty());
    EXPECT_TRUE(waitFor([&] { return pixelsAt(corner, opposite, "after") == before; }, 5000)) << "the highlight is gone";
    // Pressed and released on it: its link.
    ASSERT_TRUE(play([&] { return xdo("mousemove " + at(on) + " mousedown 1 mouseup 1") == 0; },
                     [&] { return !gHandedLinks.empty(); }));
    ASSERT_EQ(gHandedLinks.size(), 1u);
    EXPECT_EQ(gHandedLinks[0].substr(0, std::u16string(h.link).size()), h.link);
  }

  // A web address the desktop's opener cannot open: an alert says why.
  rndSetHotspotLinkFollower(linkFollowHotspotLink);
  const fs::path bin = dir_ / "failing-opener";
  fs::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 3\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  std::string said;
  const POINT web = screenOf(50, 50);
  const bool alerted = play([&] {
    if (xdo("mousemove " + at(web) + " mousedown 1 mouseup 1") != 0) return false;
    HWND alert = nullptr;
    if (!waitFor([&] { return !(said = shownTextHolding("cannot be followed", &alert)).empty(); })) return false;
    return xdo("key Return") == 0 && waitFor([&] { return !IsWindow(alert) || !IsWindowVisible(alert); });
  });
  setenv("PATH", path.c_str(), 1);
  ASSERT_TRUE(alerted);
  EXPECT_NE(said.find("http://example.invalid/page"), std::string::npos) << said;
  EXPECT_NE(said.find("no program of the desktop opens it (xdg-open ended with code 3)"), std::string::npos) << said;
}

// View > Show Hotspots marks every hotspot of a WebCGM file of the test's own
// (a region box, a region polygon, a region ellipse, each over nothing drawn,
// and a whole object): the pixels it changes lie over the hotspots, each
// hotspot gets some, and turning it off gives the picture back. The same
// after the document is saved in the viewer's own format and opened again.
TEST_F(ViewerDesktop, ShowHotspotsMarksEveryHotspotAndTurnedOffGivesThePictureBack) {
  const fs::path file = dir_ / "marked-hotspots.cgm";
  std::ofstream(file) << "BEGMF 'marked';\nMFVERSION 4;\nMFDESC 'ProfileId:WebCGM ProfileEd:1.0';\n"
                         "BEGPIC 'p';\nSCALEMODE METRIC 1.0;\nVDCEXT (0,0) (300,200);\nBEGPICBODY;\n"
                         "LINE (0,0) (300,0) (300,200) (0,200) (0,0);\n"
                         "BEGAPS 'box' 'grobject' STLIST;\nAPSATTR 'region' \"11 1 1 16 4 20 120 80 180\";\n"
                         "APSATTR 'linkuri' \"14 3 '#box' ' ' '_self'\";\nBEGAPSBODY;\nENDAPS;\n"
                         "BEGAPS 'poly' 'grobject' STLIST;\nAPSATTR 'region' \"11 1 3 16 6 120 120 200 120 160 190\";\n"
                         "APSATTR 'linkuri' \"14 3 '#poly' ' ' '_self'\";\nBEGAPSBODY;\nENDAPS;\n"
                         "BEGAPS 'oval' 'grobject' STLIST;\nAPSATTR 'region' \"11 1 2 16 6 120 70 140 70 120 85\";\n"
                         "APSATTR 'linkuri' \"14 3 '#oval' ' ' '_self'\";\nBEGAPSBODY;\nENDAPS;\n"
                         "BEGAPS 'shape' 'grobject' STLIST;\nAPSATTR 'linkuri' \"14 3 '#shape' ' ' '_self'\";\n"
                         "BEGAPSBODY;\nINTSTYLE SOLID;\nFILLCOLR 0 0 0;\nPOLYGON (200,20) (280,20) (280,80) (200,80);\nENDAPS;\n"
                         "ENDPIC;\nENDMF;\n";
  struct Spot {
    const char* kind;
    double bounds[4];  // x0 y0 x1 y1 in the file's units
  };
  const Spot spots[] = {{"region box", {20, 120, 80, 180}},
                        {"region polygon", {120, 120, 200, 190}},
                        {"region ellipse", {100, 55, 140, 85}},
                        {"whole object", {200, 20, 280, 80}}};
  auto check = [&](HWND w, const std::string& name) {
    // Where a point of the file lies in the view's client area.
    auto viewOf = [&](double x, double y) {
      ViewRecord v{};
      docGetViewRect(w, &v);
      Handle layers = nullptr;
      docGetLayerList(w, &layers);
      Box3 box{};
      objGetListBoundingBox(layers, &box, nullptr, false);
      const double mx = box.xMin + (box.xMax - box.xMin) * x / 300, my = box.yMin + (box.yMax - box.yMin) * y / 200;
      return POINT{static_cast<LONG>(std::lround((mx - v.originX) * v.scale)),
                   static_cast<LONG>(std::lround((v.originY - my) * v.scale))};
    };
    auto pixels = [&](const std::string& shot, int* width) {
      int height = 0;
      std::vector<uint8_t> rgba;
      ink_test::readPixels(shoot(w, name + "-" + shot), width, &height, &rgba);
      return rgba;
    };
    int width = 0;
    std::vector<uint8_t> plain;
    runLoopUntil([&] { return !(plain = pixels("plain", &width)).empty(); }, 5000);
    ASSERT_FALSE(plain.empty());
    // A mark's pen reaches a few pixels past the hotspot's outline.
    const int grow = 4;
    std::vector<int> inSpot(std::size(spots));
    size_t outside = 0;
    std::vector<uint8_t> marked;
    EXPECT_TRUE(play([&] { return pickFromMenu(1, "s", ""); }, [&] {
      marked = pixels("marked", &width);
      if (marked.size() != plain.size() || marked == plain) return false;
      std::fill(inSpot.begin(), inSpot.end(), 0);
      outside = 0;
      for (size_t i = 0; i + 3 < marked.size(); i += 4) {
        if (std::memcmp(&marked[i], &plain[i], 3) == 0) continue;
        const LONG x = static_cast<LONG>(i / 4 % width), y = static_cast<LONG>(i / 4 / width);
        bool in = false;
        for (size_t s = 0; s < std::size(spots); ++s) {
          const POINT a = viewOf(spots[s].bounds[0], spots[s].bounds[1]), b = viewOf(spots[s].bounds[2], spots[s].bounds[3]);
          if (x >= std::min(a.x, b.x) - grow && x <= std::max(a.x, b.x) + grow && y >= std::min(a.y, b.y) - grow &&
              y <= std::max(a.y, b.y) + grow) {
            ++inSpot[s];
            in = true;
          }
        }
        outside += !in;
      }
      return std::all_of(inSpot.begin(), inSpot.end(), [](int n) { return n > 0; });
    }));
    for (size_t s = 0; s < std::size(spots); ++s) EXPECT_GT(inSpot[s], 0) << spots[s].kind << " is marked";
    EXPECT_EQ(outside, 0u) << "pixels changed away from every hotspot";
    // Turned off: the picture as it was.
    EXPECT_TRUE(play([&] { return pickFromMenu(1, "s", ""); }, [&] { return pixels("unmarked", &width) == plain; }));
  };
  HWND w = openThroughMenu(file);
  ASSERT_NE(w, nullptr);
  {
    SCOPED_TRACE("the WebCGM file");
    check(w, "cgm");
  }
  const fs::path saved = dir_ / "marked-hotspots.dyo";
  ASSERT_TRUE(play([&] { return pickFromMenu(0, "a", "Save As") && answerFileDialog("Save As", saved.string()); },
                   [&] { return fs::exists(saved); }));
  appCloseDocumentView(w, 0);
  HWND again = openThroughMenu(saved);
  ASSERT_NE(again, nullptr);
  SCOPED_TRACE("saved and opened again");
  check(again, "dyo");
}

// Where a point of the window answers `hit` to WM_NCHITTEST, on screen; false
// when none does.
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

// A document minimised by its caption button lies along the bottom of the
// client; a horizontal scroll bar that then shows (another document pushed
// past the right edge) leaves its title above it, and the minimised title's
// restore button restores it.
TEST_F(ViewerDesktop, AMinimisedDocumentStaysAboveTheScrollBarAndItsRestoreButtonRestoresIt) {
  const fs::path file = saveDrawing(dir_ / "minimised.dyo");
  ASSERT_FALSE(file.empty());
  HWND other = openThroughMenu(file);
  ASSERT_NE(other, nullptr);
  HWND w = openThroughMenu(file);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w, other);
  HWND client = GetParent(w);
  POINT button{};
  ASSERT_TRUE(screenPointHitting(w, HTMINBUTTON, &button));
  ASSERT_TRUE(play([&] { return xdo("mousemove " + at(button) + " click 1") == 0; }, [&] { return IsIconic(w) != FALSE; }));
  // The other document pushed half past the right edge: the client's bar shows.
  RECT area{};
  GetClientRect(client, &area);
  SetWindowPos(other, nullptr, area.right / 2, 0, area.right, area.bottom / 2, SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(runLoopUntil([&] { return (GetWindowLongPtrA(client, GWL_STYLE) & WS_HSCROLL) != 0; }, 10000));
  RECT icon{};
  GetWindowRect(w, &icon);
  GetClientRect(client, &area);
  MapWindowPoints(client, nullptr, reinterpret_cast<POINT*>(&area), 2);
  EXPECT_LE(icon.bottom, area.bottom) << "the minimised title is above the scroll bar";
  EXPECT_GE(icon.top, area.top);
  POINT restore{};
  ASSERT_TRUE(screenPointHitting(w, HTMINBUTTON, &restore));
  EXPECT_EQ(WindowFromPoint(restore), w) << "nothing covers the restore button";
  ASSERT_TRUE(play([&] { return xdo("mousemove " + at(restore) + " click 1") == 0; }, [&] { return !IsIconic(w); }));
  EXPECT_FALSE(IsIconic(w));
  EXPECT_TRUE(IsWindowVisible(w));
}

// Ghostscript's picture of the first page of a PostScript file (an EPS cut
// to its bounding box).
fs::path ghostscript(const fs::path& ps, const fs::path& png) {
  const std::string pages = png.string() + "-%d.png";
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r100 -o " +
                              quoted(pages) + " " + quoted(ps.string()) + " > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::error_code e;
  fs::rename(png.string() + "-1.png", png, e);
  return png;
}

// What `file` says a file is.
std::string fileType(const fs::path& path) {
  std::string said;
  if (FILE* p = popen(("file -b " + quoted(path.string())).c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) said += buffer;
    pclose(p);
  }
  return said;
}

std::string firstLine(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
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

// File > Export PostScript of a drawing and of a picture, as EPS and as
// PostScript (the type picked in the dialog's type list, which changes the
// name's extension): `file` and Ghostscript read what other programs read,
// a bounding box or a page holding the screen's picture.
TEST_F(ViewerDesktop, ExportPostScriptWritesEpsAndPostScriptThatOtherProgramsRead) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript is missing";
  if (std::system("file --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "file is missing";
  const fs::path drawing = saveDrawing(dir_ / "exported.dyo");
  ASSERT_FALSE(drawing.empty());
  // A picture of the test's own: a black bar and a grey square on white.
  const fs::path picture = dir_ / "exported.tif";
  ASSERT_EQ(std::system(("convert -size 240x160 xc:white -fill black -draw 'rectangle 20,20 140,60' -fill gray40 "
                         "-draw 'rectangle 150,80 220,140' -type Grayscale -depth 8 -compress None " +
                         quoted(picture.string())).c_str()), 0);
  const struct {
    const char* document;
    fs::path file;
    double ink[4];  // where the ink lies, as shares of the width and height
  } documents[] = {{"vector", drawing, {0, 0, 1, 1}},
                   {"raster", picture, {20 / 240.0, 20 / 160.0, 221 / 240.0, 141 / 160.0}}};
  for (const auto& d : documents) {
    HWND w = openThroughMenu(d.file);
    ASSERT_NE(w, nullptr) << d.document;
    ink_test::Ink shown;
    const std::string screen = std::string("export-screen-") + d.document;
    runLoopUntil([&] { return ink_test::readInk(shoot(w, screen), &shown, ink_test::InkRule::DarkChannel) && shown.count() > 1000; }, 20000);
    ASSERT_GT(shown.count(), 1000u) << d.document;
    for (const bool eps : {true, false}) {
      SCOPED_TRACE(std::string(d.document) + (eps ? " as EPS" : " as PostScript"));
      // The name typed with ".eps"; choosing PostScript makes it ".ps".
      const std::string stem = (dir_ / (std::string("export-") + d.document)).string();
      const fs::path out = stem + (eps ? ".eps" : ".ps");
      fs::remove(out);
      ASSERT_TRUE(play([&] {
        if (!pickFromMenu(0, "e", "Export PostScript") || !waitFor([] { return focusIn("Export PostScript"); })) return false;
        HWND dialog = FindWindowA(nullptr, "Export PostScript");
        HWND name = dialog ? GetDlgItem(dialog, kFileDlgName) : nullptr;
        HWND types = dialog ? GetDlgItem(dialog, kFileDlgTypes) : nullptr;
        if (!name || !types) return false;
        if (xdo("type --delay 2 " + quoted(stem + ".eps")) != 0) return false;
        if (!waitFor([&] { return GetWindowTextLengthA(name) == static_cast<int>(stem.size() + 4); }, 10000)) return false;
        if (!eps) {
          // A click opens the type list, a click on the second type picks it.
          RECT box{};
          GetWindowRect(types, &box);
          for (int attempt = 0; attempt < 6 && SendMessageA(types, CB_GETCURSEL, 0, 0) != 1; ++attempt) {
            if (!SendMessageA(types, CB_GETDROPPEDSTATE, 0, 0) &&
                xdo("mousemove " + at(POINT{box.right - 6, (box.top + box.bottom) / 2}) + " click 1") != 0)
              return false;
            if (!waitFor([&] { return SendMessageA(types, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 5000)) continue;
            // The list is on the screen once it has drawn itself.
            HWND shown = nullptr;
            waitFor([&] {
              for (HWND h = FindWindowExA(nullptr, nullptr, "ComboLBox", nullptr); h; h = FindWindowExA(nullptr, h, "ComboLBox", nullptr))
                if (IsWindowVisible(h)) shown = h;
              return shown && !GetUpdateRect(shown, nullptr, FALSE);
            }, 5000);
            RECT list{};
            SendMessageA(types, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
            const LONG item = static_cast<LONG>(SendMessageA(types, CB_GETITEMHEIGHT, 0, 0));
            const LONG top = std::max(list.top, box.bottom);
            if (xdo("mousemove " + at(POINT{(box.left + box.right) / 2, top + item + item / 2}) + " click 1") != 0)
              return false;
            waitFor([&] { return SendMessageA(types, CB_GETCURSEL, 0, 0) == 1; }, 5000);
          }
          if (SendMessageA(types, CB_GETCURSEL, 0, 0) != 1) return false;
          char text[1024] = {};
          if (!waitFor([&] { GetWindowTextA(name, text, sizeof text); return text == stem + ".ps"; }, 10000)) return false;
        }
        return xdo("key Return") == 0 && waitFor([] { return !windowNamed("Export PostScript"); });
      }, [&] { return fs::exists(out); }));
      const std::string type = fileType(out);
      if (eps) {
        EXPECT_EQ(firstLine(out), "%!PS-Adobe-3.0 EPSF-3.0");
        EXPECT_NE(type.find("EPS"), std::string::npos) << type;
      } else {
        EXPECT_EQ(firstLine(out), "%!PS-Adobe-3.0");
        EXPECT_NE(type.find("PostScript document"), std::string::npos) << type;
        EXPECT_EQ(type.find("EPS"), std::string::npos) << type;
        EXPECT_EQ(quorvel::test::ghostscriptPages(out.string()), 1);
      }
      // Ghostscript's picture (the bounding box of the EPS, the page of the
      // PostScript) holds the screen's: compared by the edges of lines and
      // areas, at least 97 % of each picture's edges lie within 3 pixels of
      // the other's once both are cut to what they draw.
      const fs::path png = dir_ / (out.filename().string() + ".png");
      ink_test::Ink exported, exportedEdges, shownEdges;
      ASSERT_TRUE(ink_test::readInk(ghostscript(out, png), &exported, ink_test::InkRule::DarkChannel));
      EXPECT_GT(exported.count(), 100u);
      ASSERT_TRUE(ink_test::readInk(png, &exportedEdges, ink_test::InkRule::Edges));
      ASSERT_TRUE(ink_test::readInk(dir_ / (screen + ".png"), &shownEdges, ink_test::InkRule::Edges));
      const double agreement = ink_test::agreement(exportedEdges, shownEdges);
      EXPECT_GE(agreement, 0.97);
      RecordProperty(out.filename().string() + "_agreement", std::to_string(agreement));
      if (agreement < 0.97) {  // kept for the one who reads the failure
        fs::create_directories(ARTIFACT_DIR);
        fs::copy_file(out, fs::path(ARTIFACT_DIR) / out.filename(), fs::copy_options::overwrite_existing);
      }
      if (eps) {
        // The bounding box is the document's: the ink lies where it lies in
        // the drawing (its border lines on the box's sides) or in the
        // picture (the bar and the square inside its white margin).
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(ink_test::readPixels(png, &width, &height, &rgba));
        const ink_test::InkBox box = ink_test::inkBox(exported);
        EXPECT_NEAR(box.x0, d.ink[0] * width, 4);
        EXPECT_NEAR(box.y0, d.ink[1] * height, 4);
        EXPECT_NEAR(box.x1, d.ink[2] * width, 4);
        EXPECT_NEAR(box.y1, d.ink[3] * height, 4);
      }
    }
    appCloseDocumentView(w, 0);
  }
}

// File > Save As: a native document that opens with the same objects.
TEST_F(ViewerDesktop, SaveAsWritesADocumentThatOpensWithTheSameObjects) {
  const fs::path file = saveDrawing(dir_ / "drawing.dyo");
  ASSERT_FALSE(file.empty());
  HWND w = openThroughMenu(file);
  ASSERT_NE(w, nullptr);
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

// The text of a shown top-level window's child that holds `needle`, or empty.
std::string shownTextHolding(const std::string& needle, HWND* window) {
  for (HWND top = FindWindowExA(nullptr, nullptr, nullptr, nullptr); top; top = FindWindowExA(nullptr, top, nullptr, nullptr)) {
    if (!IsWindowVisible(top)) continue;
    for (HWND c = GetWindow(top, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char text[1024] = {};
      GetWindowTextA(c, text, sizeof text);
      if (std::strstr(text, needle.c_str())) {
        if (window) *window = top;
        return text;
      }
    }
  }
  return {};
}

// File > Page Setup opens the page set-up dialog (not the Print dialog); a
// print that no print server takes says in words that no printer is set up.
TEST_F(ViewerDesktop, PageSetupOpensThePageSetUpDialogAndAPrintWithoutAPrinterSaysSo) {
  const fs::path file = saveDrawing(dir_ / "setup.dyo");
  ASSERT_FALSE(file.empty());
  HWND w = openThroughMenu(file);
  ASSERT_NE(w, nullptr);
  // The dialog is modal: what it shows is read while it is up.
  bool print = true, paper = false, orientation = false;
  ASSERT_TRUE(play([&] {
    if (!pickFromMenu(0, "u", "Page Setup")) return false;
    print = windowNamed("Print");
    HWND setup = FindWindowA(nullptr, "Page Setup");
    paper = setup && GetDlgItem(setup, kPageSetupPaper);
    orientation = setup && GetDlgItem(setup, kPageSetupLandscape);
    return xdo("search --onlyvisible --name '^Page Setup$' mousemove --window %1 100 60") == 0 && xdo("key Escape") == 0 &&
           waitFor([] { return !windowNamed("Page Setup"); });
  }));
  EXPECT_FALSE(print);
  EXPECT_TRUE(paper) << "the paper sizes";
  EXPECT_TRUE(orientation) << "the orientation";

  // No print server: the spooler's programs answer as they do without one.
  const fs::path bin = dir_ / "no-print-server";
  fs::create_directories(bin);
  std::ofstream(bin / "lp") << "#!/bin/sh\necho 'lp: Error - Scheduler not responding.' >&2\nexit 1\n";
  std::ofstream(bin / "lpstat") << "#!/bin/sh\necho 'lpstat: Scheduler not responding.' >&2\nexit 1\n";
  for (const char* n : {"lp", "lpstat"}) fs::permissions(bin / n, fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  std::string said;
  const bool alerted = play([&] {
    if (!pickFromMenu(0, "p", "Print")) return false;
    if (xdo("search --onlyvisible --name '^Print$' mousemove --window %1 200 130") != 0 || xdo("key Return") != 0) return false;
    HWND alert = nullptr;
    if (!waitFor([&] { return !(said = shownTextHolding("printed", &alert)).empty(); })) return false;
    // The alert shows its text and its button before it takes the key.
    if (!waitFor([&] { return !GetUpdateRect(alert, nullptr, FALSE); }, 10000)) return false;
    return xdo("key Return") == 0 && waitFor([&] { return !IsWindow(alert) || !IsWindowVisible(alert); });
  });
  setenv("PATH", path.c_str(), 1);
  ASSERT_TRUE(alerted);
  EXPECT_NE(said.find("setup.dyo"), std::string::npos) << said;
  EXPECT_NE(said.find(" was not printed: no printer is set up."), std::string::npos) << said;
  EXPECT_EQ(said.find("code"), std::string::npos) << said;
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
