// The client's main window under Xvfb with a reparenting window manager
// (twm), as a user drives it with xdotool: moved by the manager, its menus
// still open at the bar, by a click on a title and by Alt+letter; maximised,
// it fits the screen; a catalog window whose MDI client is flooded with
// paints and invalidations while a sound is cataloged leaves the program
// answering its keys; Save Query opens above the find window; typing lands
// in a file dialog's name at once and its folder label is redrawn; the
// Print dialog takes the mouse; a tooltip goes when the pointer leaves.
// Skips without Xvfb or twm.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cmath>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "application/catalog/catalog_view.h"
#include "application/catalog/record_list.h"
#include "application/find/find_controls.h"
#include "application/find/find_window.h"
#include "application/shell/application.h"
#include "platform/orvik/widgets/wdg_controls.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_popups.h"
#include "platform/orvik/widgets/wdg_toolbar.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/dialog_api.h"
#include "platform/win32/controls/menu_api.h"
#include "platform/win32/user/paint_api.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/support/screen.h"
#include "tests/support/test_env.h"
#include "tests/support/window_manager.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace {

using quorvel::test::run;

// What the frame saw of the menu loop.
std::mutex g_seenLock;
RECT g_seen{};
std::atomic<bool> g_menuUp{false};
WNDPROC g_frameProc = nullptr;

std::string output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

std::vector<HWND> openMenus();
// Called from inside the menu loop: the menu that is open, once.
void lookForMenu() {
  if (g_menuUp) return;
  const std::vector<HWND> menus = openMenus();
  if (menus.empty()) return;
  std::lock_guard g(g_seenLock);
  GetWindowRect(menus.back(), &g_seen);
  g_menuUp = true;
}

// The window manager, started on the test's display; ended with the process.
pid_t startManager() { return quorvel::test::startWindowManager(); }

// Where the server has an X window: its upper left corner on the root and its size.
struct XGeometry {
  long x = -1, y = -1, width = 0, height = 0;
};
XGeometry xGeometry(const std::string& xid) {
  XGeometry g;
  const std::string info = output("xwininfo -id " + xid + " 2>/dev/null");
  auto field = [&](const std::string& name) {
    const size_t at = info.find(name);
    return at == std::string::npos ? -1L : std::strtol(info.c_str() + at + name.size(), nullptr, 10);
  };
  g.x = field("Absolute upper-left X:");
  g.y = field("Absolute upper-left Y:");
  g.width = field("Width:");
  g.height = field("Height:");
  return g;
}

// The open drop-down menus (the popups of the menu loop), topmost first.
std::vector<HWND> openMenus() {
  std::vector<HWND> out;
  EnumWindows(
      [](HWND w, LPARAM p) {
        char cls[32] = {};
        GetClassNameA(w, cls, sizeof cls);
        if (std::string(cls) == "#32768" && IsWindowVisible(w)) reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

class DesktopScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = quorvel::test::Xvfb::forProcess("1280x1024x24");
    if (!server_->running()) return;
    setenv("DISPLAY", server_->display().c_str(), 1);
    unsetenv("QUORVEL_HEADLESS");
    manager_ = startManager();
    // A printer whose jobs can go to files.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::create_directories(std::filesystem::path(config) / "Orvik");
    std::ofstream(std::filesystem::path(config) / "Orvik" / "printer") << "name=Test Printer\npaper=A4\ndpi=300\n";
  }
  static void TearDownTestSuite() {
    quorvel::test::stopWindowManager(manager_);
  }
  void SetUp() override {
    if (!server_->running()) GTEST_SKIP() << "Xvfb could not be started";
    if (manager_ <= 0) GTEST_SKIP() << "twm could not be started";
    ursAddStringsFolder(CLIENT_RESOURCES);
    uilAddLayoutFolder(CLIENT_RESOURCES);
  }

  static void pump(CApplication& app, int turns = 20) {
    for (int i = 0; i < turns; ++i) {
      app.ProcessOneTurn(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  template <class Done>
  static bool pumpUntil(CApplication& app, Done done, int ms = quorvel::test::kScreenDeadlineMs) {
    return quorvel::test::turnUntil([&] { pump(app); }, done, ms);
  }
  static std::string xidOf(HWND w) {
    WCHAR title[256] = {};
    GetWindowTextW(w, title, 255);
    std::string name;
    for (const WCHAR* c = title; *c; ++c) {
      const bool plain = *c < 128 && *c != '\'';
      if (plain && std::strchr("\\^$.|?*+()[]{}", static_cast<char>(*c))) name += '\\';
      name += plain ? static_cast<char>(*c) : '.';
    }
    std::string id = output("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null | head -1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
  }
  // Until the manager has framed the window (its X window is no longer a
  // child of the root).
  static bool framedByManager(CApplication& app, const std::string& xid) {
    return pumpUntil(app, [&] {
      const std::string tree = output("xwininfo -children -id " + xid);
      const size_t parent = tree.find("Parent window id:");
      return parent != std::string::npos && tree.compare(tree.find('(', parent), 17, "(the root window)") != 0;
    });
  }
  // The drop-down menu `xdotool` opens, as the server places it (a popup is
  // where the program put it); the menu is closed again with Escape. The
  // menu runs its own loop: the frame, told that the loop idles, looks.
  static RECT openMenuBy(CApplication& app, const std::string& xdotool) {
    {
      std::lock_guard g(g_seenLock);
      g_seen = RECT{-1000, -1000, -1000, -1000};
      g_menuUp = false;
    }
    const bool ok = quorvel::test::xdotoolSteps(
        [&] { pump(app, 5); },
        std::vector<quorvel::test::ScreenStep>{{xdotool, nullptr}, {"key Escape key Escape", [] { return g_menuUp.load(); }}});
    EXPECT_TRUE(ok) << "no menu opened by " << xdotool;
    pumpUntil(app, [] { return openMenus().empty(); }, 10000);
    std::lock_guard g(g_seenLock);
    return g_seen;
  }
  static LRESULT watchFrame(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ENTERIDLE && wParam == MSGF_MENU) lookForMenu();
    return CallWindowProcW(g_frameProc, w, msg, wParam, lParam);
  }
  static void watch(HWND frame) {
    g_frameProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watchFrame)));
  }
  // The screen point in the middle of a pane.
  static std::string at(CP_Pane* pane) {
    const CP_Rect r = pane->GetPortBoundsRect();
    POINT p{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
    ClientToScreen(pane->GetPortWindow(), &p);
    return quorvel::test::xy(p.x, p.y);
  }
  static void shot(const std::string& name) { quorvel::test::screenshot(server_->display(), ARTIFACT_DIR, name); }

  static quorvel::test::Xvfb* server_;
  static pid_t manager_;
};
quorvel::test::Xvfb* DesktopScreenTest::server_ = nullptr;
pid_t DesktopScreenTest::manager_ = -1;

TEST_F(DesktopScreenTest, AfterTheManagerMovesTheWindowItsMenusOpenAtTheBar) {
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  HWND frame = app.GetMainFrameWindow();
  watch(frame);
  std::string xid;
  ASSERT_TRUE(pumpUntil(app, [&] { return !(xid = xidOf(frame)).empty(); }));
  ASSERT_TRUE(framedByManager(app, xid));
  pump(app, 200);
  HMENU bar = GetMenu(frame);
  ASSERT_NE(bar, nullptr);
  const int titles = GetMenuItemCount(bar);
  ASSERT_GE(titles, 4);

  // Where each title lies in the X window (the window and the server agree
  // before any move).
  const XGeometry before = xGeometry(xid);
  ASSERT_GE(before.x, 0);
  std::vector<RECT> titleIn(static_cast<size_t>(titles));
  for (int i = 0; i < titles; ++i) {
    ASSERT_TRUE(GetMenuItemRect(frame, bar, static_cast<UINT>(i), &titleIn[static_cast<size_t>(i)]));
    OffsetRect(&titleIn[static_cast<size_t>(i)], -before.x, -before.y);
  }

  // The manager moves the window as asked (twm moves its frame and tells
  // the window with a synthetic ConfigureNotify), then its frame is moved
  // (as twm does when the user drags its title bar).
  ASSERT_EQ(run("xdotool windowmove " + xid + " 260 190"), 0);
  XGeometry moved;
  ASSERT_TRUE(pumpUntil(app, [&] {
    moved = xGeometry(xid);
    return moved.x != before.x || moved.y != before.y;
  }));
  // And by twm's own keyboard-less move: the frame moved again from outside.
  const std::string frameId = output("xwininfo -children -id " + xid + " | sed -n 's/^  Parent window id: \\(0x[0-9a-f]*\\).*/\\1/p'");
  ASSERT_FALSE(frameId.empty());
  ASSERT_EQ(run("xdotool windowmove " + frameId.substr(0, frameId.find('\n')) + " 120 300"), 0);
  XGeometry after;
  ASSERT_TRUE(pumpUntil(app, [&] {
    after = xGeometry(xid);
    return after.x != moved.x || after.y != moved.y;
  })) << "the frame did not move";
  pump(app, 100);
  // Each title by a click and by Alt and its letter: its menu opens just
  // below the title, where the server has the window now.
  for (int i = 0; i < titles; ++i) {
    const RECT t = titleIn[static_cast<size_t>(i)];
    const long cx = after.x + (t.left + t.right) / 2, cy = after.y + (t.top + t.bottom) / 2;
    WCHAR text[64] = {};
    GetMenuStringW(bar, static_cast<UINT>(i), text, 63, MF_BYPOSITION);
    char letter = 0;
    for (const WCHAR* c = text; *c && c[1]; ++c)
      if (*c == u'&') letter = static_cast<char>(std::tolower(static_cast<int>(c[1])));
    ASSERT_NE(letter, 0) << "title " << i;
    for (const std::string& how : {"mousemove " + quorvel::test::xy(cx, cy) + " click 1",
                                   std::string("mousemove ") + quorvel::test::xy(after.x + after.width / 2, after.y + after.height / 2) +
                                       " key alt+" + letter}) {
      const RECT opened = openMenuBy(app, how);
      // Below the title, or, too long for the room below, moved up until
      // its bottom is the screen's.
      if (opened.bottom < GetSystemMetrics(SM_CYSCREEN) || opened.top > after.y + t.bottom + 1) {
        EXPECT_NEAR(opened.top, after.y + t.bottom + 1, 2) << how;
      }
      EXPECT_NEAR(opened.left, after.x + t.left, 2) << how;
      if (i == 0) shot("menu-after-move-" + std::to_string(how.size()));
    }
  }
}

TEST_F(DesktopScreenTest, MaximisedTheWindowAndItsFrameFitTheScreen) {
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  HWND frame = app.GetMainFrameWindow();
  std::string xid;
  ASSERT_TRUE(pumpUntil(app, [&] { return !(xid = xidOf(frame)).empty(); }));
  ASSERT_TRUE(framedByManager(app, xid));
  pump(app, 100);
  // As a double click on a caption asks it.
  PostMessageW(frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  XGeometry g;
  const long sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  pumpUntil(app, [&] {
    g = xGeometry(xid);
    return IsZoomed(frame) && g.width > sw / 2 && g.height > sh / 2;
  }, 20000);
  pump(app, 200);
  g = xGeometry(xid);
  shot("maximised");
  RECT wr{};
  GetWindowRect(frame, &wr);
  EXPECT_TRUE(IsZoomed(frame));
  EXPECT_GE(wr.left, 0);
  EXPECT_GE(wr.top, 0);
  EXPECT_LE(wr.right, sw);
  EXPECT_LE(wr.bottom, sh);
  EXPECT_GE(g.x, 0);
  EXPECT_GE(g.y, 0);
  EXPECT_LE(g.x + g.width, sw);
  EXPECT_LE(g.y + g.height, sh);
  // The status bar at the bottom of the client area is on the screen.
  RECT client{};
  GetClientRect(frame, &client);
  POINT bottom{0, client.bottom};
  ClientToScreen(frame, &bottom);
  EXPECT_LE(bottom.y, sh);
}

// A second of a 440 Hz tone as a 16-bit mono WAV.
void writeToneWav(const std::filesystem::path& path) {
  const uint32_t rate = 8000, samples = rate, bytes = samples * 2;
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate))));
}

// The MDI client flooded: its frame painting makes the frame due again, its
// WM_PAINT invalidates it again, and every paint asks another.
WNDPROC g_clientProc = nullptr;
std::atomic<long> g_clientPaints{0};
LRESULT floodedClient(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT r = CallWindowProcW(g_clientProc, w, msg, wParam, lParam);
  lookForMenu();  // the menu loop, never idle in the flood, dispatches these
  if (msg == WM_NCPAINT) {
    ++g_clientPaints;
    RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
    DefWindowProcW(w, WM_NCACTIVATE, TRUE, 0);
  }
  if (msg == WM_PAINT) {
    ++g_clientPaints;
    InvalidateRect(w, nullptr, TRUE);
  }
  return r;
}

TEST_F(DesktopScreenTest, AFloodOfPaintsInTheMaximisedCatalogWindowLeavesTheProgramAnswering) {
  const std::filesystem::path dir = quorvel::test::freshDir("flood");
  const std::filesystem::path wav = dir / "tone.wav";
  writeToneWav(wav);
  const std::string catalog = (dir / "sounds.ccf").string();
  ASSERT_EQ(cattest::makeCatalog(catalog, "Sounds", 0), "");
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  HWND frame = app.GetMainFrameWindow();
  watch(frame);
  CCatalogView* view = nullptr;
  ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(catalog).getUChars(), nullptr, &view), 1);
  pump(app, 100);
  HWND child = view->GetFrameWindow();
  HWND client = GetParent(child);
  ASSERT_NE(client, nullptr);
  PostMessageW(child, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ASSERT_TRUE(pumpUntil(app, [&] { return IsZoomed(child) != FALSE; }));
  g_clientProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(floodedClient)));
  RedrawWindow(client, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
  // And from another thread, invalidations as fast as they come.
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    while (!stop) {
      InvalidateRect(client, nullptr, FALSE);
      RedrawWindow(client, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  const std::vector<std::string> assets{wav.string()};
  const long started = view->startCataloging(&assets, nullptr, view->getCollection()->getIndCatalog(0)->getCatalogID(), -1, -1);
  EXPECT_EQ(started, 1);
  // The sound is cataloged while the flood goes on, and the keyboard is
  // still served: Alt+F opens the File menu.
  EXPECT_TRUE(pumpUntil(app, [&] { return view->countCatalogingThreads() == 0 && view->getCollection()->getCount() == 1; }));
  const RECT menu = openMenuBy(app, "mousemove " + quorvel::test::xy(400, 400) + " key alt+f");
  EXPECT_GT(menu.bottom, menu.top) << "the File menu did not open";
  EXPECT_GT(g_clientPaints.load(), 10) << "the client was not flooded";
  stop = true;
  flood.join();
  SetWindowLongPtrW(client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_clientProc));
  shot("flooded");
}

// Where an X window's top-level (a frame of twm's, or itself) is in the
// stacking order of the root's children: higher is above; -1 when not there.
long stackingIndex(const std::string& xid) {
  const std::string tree = output("xwininfo -root -tree");
  const long wanted = std::strtol(xid.c_str(), nullptr, 0);
  long index = -1, top = -1;
  size_t at = 0;
  while ((at = tree.find('\n', at)) != std::string::npos) {
    ++at;
    const size_t indent = tree.find_first_not_of(' ', at);
    if (indent == std::string::npos || tree.compare(indent, 2, "0x") != 0) continue;
    if (indent - at == 5) ++top;  // a child of the root
    if (std::strtol(tree.c_str() + indent, nullptr, 16) == wanted) index = top;
  }
  // xwininfo lists the children top first.
  return index < 0 ? -1 : top - index;
}

TEST_F(DesktopScreenTest, SaveQueryOpensAboveTheFindWindow) {
  const std::filesystem::path dir = quorvel::test::freshDir("save_query");
  const std::string catalog = (dir / "queries.ccf").string();
  ASSERT_EQ(cattest::makeCatalog(catalog, "Queries", 20), "");
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  CCatalogView* view = nullptr;
  ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(catalog).getUChars(), nullptr, &view), 1);
  pump(app, 100);
  ASSERT_TRUE(quorvel::test::xdotoolSteps([&] { pump(app, 5); }, {"mousemove " + at(view->getRecordList()) + " click 1", "key ctrl+f"}));
  ASSERT_TRUE(pumpUntil(app, [&] { return view->getFindWindow(0) != nullptr; }));
  auto* find = static_cast<CFindWindow*>(view->getFindWindow(0));
  ASSERT_TRUE(pumpUntil(app, [&] { return find->IsVisible(); }));
  std::string findXid;
  ASSERT_TRUE(pumpUntil(app, [&] { return !(findXid = xidOf(find->GetFrameWindow())).empty(); }));
  // The query button's menu, its first item: Save Query...
  CP_Pane* button = find->queryButton();
  ASSERT_NE(button, nullptr);
  const CP_Rect f = button->GetPortBoundsRect();
  POINT p{static_cast<LONG>((f.left + f.right) / 2), static_cast<LONG>((f.top + f.bottom) / 2)};
  ClientToScreen(button->GetPortWindow(), &p);
  // The click runs the dialog's own loop: the dialog is looked at from there.
  long dialogAbove = -2, findBelow = -2;
  std::atomic<bool> looked{false};
  std::thread typist([&] {
    run("xdotool mousemove " + quorvel::test::xy(p.x, p.y) + " click 1 sleep 1 key Down sleep 0.3 key Return");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string dialogXid;
    while (std::chrono::steady_clock::now() < end) {
      dialogXid = output("xdotool search --onlyvisible --name '^Save Query$' 2>/dev/null | head -1");
      if (!dialogXid.empty()) {
        // Until the manager has framed and stacked it.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        dialogAbove = stackingIndex(dialogXid.substr(0, dialogXid.find('\n')));
        findBelow = stackingIndex(findXid);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    quorvel::test::screenshot(server_->display(), ARTIFACT_DIR, "save-query");
    run("xdotool search --onlyvisible --name '^Save Query$' mousemove --window %1 30 30 sleep 0.3 key Escape");
    looked = true;
  });
  pumpUntil(app, [&] { return looked.load(); });
  typist.join();
  pump(app, 50);
  EXPECT_GE(findBelow, 0);
  EXPECT_GT(dialogAbove, findBelow) << "Save Query is behind the find window";
}

// The rightmost column of a pane that is not its background colour (-1:
// none), as the window's surface has it.
long rightmostInk(CP_Pane* pane) {
  const CP_Rect r = pane->GetPortBoundsRect();
  RECT wr{};
  HWND w = pane->GetPortWindow();
  GetWindowRect(w, &wr);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  const long dx = origin.x - wr.left, dy = origin.y - wr.top;
  const DWORD paper = usrWindowPixel(w, static_cast<int>(dx + r.right - 1), static_cast<int>(dy + r.top + 1));
  for (long x = r.right - 1; x >= r.left; --x)
    for (long y = r.top; y < r.bottom; ++y)
      if (usrWindowPixel(w, static_cast<int>(dx + x), static_cast<int>(dy + y)) != paper) return x - r.left;
  return -1;
}

TEST_F(DesktopScreenTest, TypingInAFileDialogGoesToItsNameAndTheFolderLabelIsRedrawn) {
  const std::filesystem::path deep = quorvel::test::freshDir("file_dialog") / "a-folder-with-a-rather-long-name-to-leave";
  std::filesystem::create_directories(deep);
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  HWND frame = app.GetMainFrameWindow();
  ASSERT_TRUE(pumpUntil(app, [&] { return !xidOf(frame).empty(); }));
  pump(app, 100);
  std::atomic<CP_FileDialogWindow*> dialog{nullptr};
  // The dialog goes when it closes; its window's handle can be asked after.
  std::atomic<HWND> dialogFrame{nullptr};
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& d) {
    dialogFrame = d.GetFrameWindow();
    dialog = &d;
  });
  // Read on the typist's thread while the dialog waits for keys.
  std::string typed, folderThere, folderUp;
  long inkThere = -1, inkUp = -1;
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(800)); };
  RECT r{};
  GetWindowRect(frame, &r);
  std::thread typist([&] {
    run("xdotool mousemove " + quorvel::test::xy((r.left + r.right) / 2, (r.top + r.bottom) / 2) + " sleep 0.3 key ctrl+o");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!dialog && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!dialog) return;
    // Right after it opened: the typing lands in the name.
    run("xdotool type --delay 20 'abc'");
    settle();
    typed = dialog.load()->GetNameField()->GetText().getUTF8();
    run("xdotool key ctrl+a type --delay 5 '" + deep.string() + "'");
    run("xdotool key Return");
    settle();
    folderThere = dialog.load()->GetFolderText()->GetText().getUTF8();
    inkThere = rightmostInk(dialog.load()->GetFolderText());
    // Tab to the list, Backspace: the folder above, its shorter path alone.
    run("xdotool key Tab sleep 0.3 key BackSpace");
    settle();
    folderUp = dialog.load()->GetFolderText()->GetText().getUTF8();
    inkUp = rightmostInk(dialog.load()->GetFolderText());
    shot("file-dialog-up");
    run("xdotool key Escape");
  });
  pumpUntil(app, [&] { return dialogFrame && !IsWindowVisible(dialogFrame); }, 40000);
  typist.join();
  pump(app, 50);
  CP_FileDialogWindow::SetOpenedHook(nullptr);
  ASSERT_NE(dialog.load(), nullptr) << "Ctrl+O opened no file dialog";
  EXPECT_EQ(typed, "abc");
  EXPECT_EQ(folderThere.rfind("a-folder-with"), folderThere.size() - std::strlen("a-folder-with-a-rather-long-name-to-leave")) << folderThere;
  EXPECT_EQ(folderUp, deep.parent_path().string());
  EXPECT_GT(inkThere, 0);
  EXPECT_LT(inkUp, inkThere - 100) << "the longer path still shows after the shorter one";
}

// The screen centre of a dialog's control.
std::string controlAt(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  return quorvel::test::xy((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST_F(DesktopScreenTest, ThePrintDialogTakesTheMouseOnPrintToFileAndOk) {
  const std::filesystem::path dir = quorvel::test::freshDir("print_dialog");
  const std::string catalog = (dir / "printed.ccf").string();
  ASSERT_EQ(cattest::makeCatalog(catalog, "Printed", 3), "");
  const std::filesystem::path out = dir / "records.ps";
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  CCatalogView* view = nullptr;
  ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(catalog).getUChars(), nullptr, &view), 1);
  pump(app, 100);
  bool checked = false, nameEnabled = false;
  std::atomic<bool> done{false};
  std::thread typist([&] {
    run("xdotool mousemove " + at(view->getRecordList()) + " click 1 sleep 0.5 key ctrl+p");
    HWND dialog = nullptr;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(dialog = FindWindowA(nullptr, "Print")) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (dialog) {
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      run("xdotool mousemove " + controlAt(dialog, 1040) + " click 1");  // "Print to file"
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      checked = IsDlgButtonChecked(dialog, 1040) == BST_CHECKED;
      nameEnabled = IsWindowEnabled(GetDlgItem(dialog, 1155)) != FALSE;
      run("xdotool mousemove " + controlAt(dialog, 1155) + " click 1 sleep 0.3 type --delay 5 '" + out.string() + "'");
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      run("xdotool mousemove " + controlAt(dialog, 1) + " click 1");  // OK
      const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (FindWindowA(nullptr, "Print") && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (FindWindowA(nullptr, "Print")) run("xdotool key Escape");
    }
    done = true;
  });
  pumpUntil(app, [&] { return done.load(); });
  typist.join();
  EXPECT_TRUE(checked) << "the click on Print to file did not tick it";
  EXPECT_TRUE(nameEnabled);
  EXPECT_TRUE(pumpUntil(app, [&] { return std::filesystem::exists(out) && std::filesystem::file_size(out) > 0; }, 30000))
      << "the click on OK printed nothing to " << out;
}

TEST_F(DesktopScreenTest, ATooltipGoesWhenThePointerLeavesTheWindow) {
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  HWND frame = app.GetMainFrameWindow();
  ASSERT_TRUE(pumpUntil(app, [&] { return !xidOf(frame).empty(); }));
  pump(app, 100);
  ASSERT_NE(app.toolbar(), nullptr);
  CP_Pane* button = nullptr;
  for (long i = 0; i < app.toolbar()->countButtons() && !button; ++i)
    if (CUI_ToolbarButton* b = app.toolbar()->getButton(i); b && !b->isSeparator() && b->pane && !b->getTooltip().isEmpty())
      button = b->pane;
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(run("xdotool mousemove " + at(button)), 0);
  CP_ToolTipsManager& tips = CP_ToolTipsManager::Instance();
  ASSERT_TRUE(pumpUntil(app, [&] { return tips.IsShowing(); }, 20000)) << "no tooltip came";
  // Out of the window, onto the bare screen beside it.
  RECT r{};
  GetWindowRect(frame, &r);
  const long sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  POINT out{-1, -1};
  if (r.bottom + 4 < sh) out = {(r.left + r.right) / 2, r.bottom + 4};
  else if (r.right + 4 < sw) out = {r.right + 4, (r.top + r.bottom) / 2};
  else if (r.left > 4) out = {r.left - 4, (r.top + r.bottom) / 2};
  else if (r.top > 4) out = {(r.left + r.right) / 2, r.top - 4};
  ASSERT_GE(out.x, 0) << "the window covers the screen";
  ASSERT_EQ(run("xdotool mousemove " + quorvel::test::xy(out.x, out.y)), 0);
  EXPECT_TRUE(pumpUntil(app, [&] { return !tips.IsShowing(); }, 20000)) << "the tooltip stayed after the pointer left";
}

}  // namespace
