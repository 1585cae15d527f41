// Under Xvfb, with and without a window manager (twm): the peer program's
// windows as the desktop sees them (xprop, xwininfo, xdotool), the work area,
// its keyboard
// through XKB with dead keys, its caption dragged, its close by the
// manager's WM_DELETE_WINDOW, and a window sized right after it was shown
// keeping that size once the manager framed it. Each test starts its own Xvfb and skips when
// Xvfb or twm cannot be started.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// A program started with the display; ended when the object goes.
struct Process {
  pid_t pid = -1;
  Process(const std::vector<std::string>& args, const std::string& display, bool quiet = false) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("QUORVEL_HEADLESS=", 0) != 0) env.push_back(v);
    }
    env.push_back("DISPLAY=" + display);
    std::vector<char*> envp, argv;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Process() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  // The exit code, or -1 when it did not end within `limit`.
  int waitForExit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }
};

// What a command prints, run with the display.
std::string output(const std::string& display, const std::string& command) {
  std::string out;
  if (FILE* p = popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

template <class Ready>
bool waitFor(Ready ready, std::chrono::milliseconds limit = 20s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

std::vector<std::string> logLines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool logHas(const std::string& path, const std::string& line) {
  for (const auto& l : logLines(path))
    if (l == line) return true;
  return false;
}

// The numbers after the first log line that starts with `key`.
std::vector<long> logNumbers(const std::string& path, const std::string& key) {
  for (const auto& l : logLines(path))
    if (l.rfind(key + " ", 0) == 0) {
      std::istringstream in(l.substr(key.size()));
      std::vector<long> v;
      for (long n; in >> n;) v.push_back(n);
      return v;
    }
  return {};
}

// A number that xwininfo prints after `label`.
long xwininfoValue(const std::string& info, const std::string& label) {
  const size_t at = info.find(label);
  return at == std::string::npos ? -99999 : std::stol(info.substr(at + label.size()));
}

// The peer's windows on a private X server, with or without a window manager.
struct Desktop : ::testing::Test {
  std::unique_ptr<quorvel::test::Xvfb> x;
  std::unique_ptr<Process> manager, peer;
  std::string log;
  unsigned long mainId = 0;
  Display* holder = nullptr;
  std::string workArea;  // _NET_WORKAREA of the root, as xprop writes it ("x, y, width, height"), or none

  void TearDown() override {
    peer.reset();
    manager.reset();
    if (holder) XCloseDisplay(holder);
  }

  // `extra`: what the peer is asked to show besides its usual windows.
  void start(bool withManager, const std::string& extra = "") {
    x = std::make_unique<quorvel::test::Xvfb>("800x600x24");
    if (!x->running()) GTEST_SKIP() << "Xvfb could not be started";
    // A connection held for the test: the server resets (and forgets the
    // layout) whenever its last client goes.
    holder = XOpenDisplay(x->display().c_str());
    ASSERT_NE(holder, nullptr);
    // A layout with dead keys: ' and " of the US international layout.
    ASSERT_EQ(std::system(("DISPLAY=" + x->display() + " setxkbmap -layout us -variant intl").c_str()), 0);
    if (!workArea.empty()) {
      ASSERT_EQ(std::system(("DISPLAY=" + x->display() + " xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '" +
                             workArea + "'").c_str()),
                0);
    }
    if (withManager) {
      manager = std::make_unique<Process>(std::vector<std::string>{"twm"}, x->display(), true);
      if (manager->pid < 0) GTEST_SKIP() << "twm could not be started";
      ASSERT_TRUE(waitFor([&] { return !output(x->display(), "xdotool search --name 'TWM Icon Manager'").empty(); }));
    }
    log = (quorvel::test::freshDir("x11-manager") / "peer.log").string();
    std::vector<std::string> args{X11_WM_HELPER, log};
    if (!extra.empty()) args.push_back(extra);
    peer = std::make_unique<Process>(args, x->display());
    ASSERT_GT(peer->pid, 0);
    ASSERT_TRUE(waitFor([&] { return logHas(log, "ready"); })) << "the peer did not show its windows";
    mainId = windowNamed("^Peer");
    ASSERT_NE(mainId, 0u);
  }

  unsigned long windowNamed(const std::string& pattern) {
    unsigned long id = 0;
    waitFor([&] {
      const std::string found =
          output(x->display(), "xdotool search --all --pid " + std::to_string(peer->pid) + " --name '" + pattern + "'");
      id = found.empty() ? 0 : std::stoul(found);
      return id != 0;
    });
    return id;
  }
  // The properties the desktop reads, the icon as numbers.
  std::string xprop(unsigned long id) {
    return output(x->display(), "xprop -id " + std::to_string(id) +
                                    " -f _NET_WM_ICON 32c WM_CLASS _NET_WM_NAME WM_NAME _NET_WM_PID WM_CLIENT_MACHINE"
                                    " _NET_WM_WINDOW_TYPE WM_PROTOCOLS _NET_WM_ICON WM_TRANSIENT_FOR _NET_WM_STATE");
  }
  std::string xwininfo(unsigned long id) { return output(x->display(), "xwininfo -id " + std::to_string(id)); }

  // The manager's close: WM_DELETE_WINDOW in a WM_PROTOCOLS client message.
  void sendDeleteWindow(unsigned long id) {
    Display* dpy = XOpenDisplay(x->display().c_str());
    ASSERT_NE(dpy, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = id;
    e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, id, False, NoEventMask, &e);
    XCloseDisplay(dpy);
  }

  // What the main window's edit holds, and the order of the close: the
  // system command, WM_CLOSE, then the window's end and the program's (0).
  void closeByManager(const std::string& expectedEditText) {
    sendDeleteWindow(mainId);
    EXPECT_EQ(peer->waitForExit(20s), 0) << "the program did not end with its main window";
    std::vector<std::string> tail;
    for (const auto& l : logLines(log))
      if (l == "syscommand F060" || l == "close" || l.rfind("edit ", 0) == 0 || l == "destroy") tail.push_back(l);
    EXPECT_EQ(tail, (std::vector<std::string>{"syscommand F060", "close", "edit " + expectedEditText, "destroy"}));
  }
};

TEST_F(Desktop, UnderAWindowManagerWindowsCarryTheirPropertiesAndPopupsAreOverrideRedirect) {
  start(true);
  if (IsSkipped()) return;
  char host[256] = {};
  gethostname(host, sizeof host - 1);

  const std::string main = xprop(mainId);
  EXPECT_NE(main.find("WM_CLASS(STRING) = \"user_x11_wm_peer\", \"User_x11_wm_peer\""), std::string::npos) << main;
  EXPECT_NE(main.find("_NET_WM_NAME(UTF8_STRING) = \"Peer \xE2\x80\x93 \xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9\""),
            std::string::npos) << main;
  EXPECT_NE(main.find("WM_NAME(STRING) = \"Peer ? \xC3\x9Cn"), std::string::npos) << main;
  EXPECT_NE(main.find("_NET_WM_PID(CARDINAL) = " + std::to_string(peer->pid) + "\n"), std::string::npos);
  EXPECT_NE(main.find("WM_CLIENT_MACHINE(STRING) = \"" + std::string(host) + "\""), std::string::npos);
  EXPECT_NE(main.find("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL"), std::string::npos);
  EXPECT_NE(main.find("WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW"), std::string::npos);
  // The class icon, 32 and 16 pixels square, opaque red.
  EXPECT_NE(main.find("_NET_WM_ICON(CARDINAL) = 32, 32, 4294901760, "), std::string::npos) << main.substr(0, 2000);
  EXPECT_NE(main.find(", 16, 16, 4294901760, "), std::string::npos);

  const unsigned long ownedId = windowNamed("^Owned$");
  const std::string owned = xprop(ownedId);
  EXPECT_NE(owned.find("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << owned;
  char transient[64];
  std::snprintf(transient, sizeof transient, "WM_TRANSIENT_FOR(WINDOW): window id # 0x%lx\n", mainId);
  EXPECT_NE(owned.find(transient), std::string::npos) << owned;
  EXPECT_NE(owned.find("_NET_WM_STATE(ATOM) = _NET_WM_STATE_ABOVE\n"), std::string::npos) << owned;

  // Asked larger than the screen, the window starts inside the work area (twm
  // publishes none: the screen less 16 pixels a side); maximised it fills it.
  EXPECT_EQ(logNumbers(log, "big"), (std::vector<long>{16, 16, 784, 584}));
  EXPECT_EQ(logNumbers(log, "maximized"), (std::vector<long>{16, 16, 784, 584}));
  const std::string big = xprop(windowNamed("^Big$"));
  EXPECT_NE(big.find("_NET_WM_STATE(ATOM) = _NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ\n"),
            std::string::npos) << big;

  // Framed by the manager (reparented), not override-redirect.
  const std::string mainInfo = xwininfo(mainId);
  const std::vector<long> client = logNumbers(log, "client");
  ASSERT_EQ(client.size(), 2u);
  EXPECT_NE(mainInfo.find("Override Redirect State: no"), std::string::npos);
  const std::string tree = output(x->display(), "xwininfo -tree -id " + std::to_string(mainId));
  const size_t parent = tree.find("Parent window id:");
  ASSERT_NE(parent, std::string::npos);
  EXPECT_EQ(tree.substr(parent, tree.find('\n', parent) - parent).find("(the root window)"), std::string::npos)
      << "not framed: " << tree;

  // The popup is the program's alone: not framed, exactly where it was put.
  std::string popupInfo;
  {
    std::istringstream ids(output(x->display(), "xdotool search --pid " + std::to_string(peer->pid) + " ''"));
    for (unsigned long id; ids >> id;) {
      const std::string info = xwininfo(id);
      if (info.find("Override Redirect State: yes") != std::string::npos) popupInfo = info;
    }
  }
  ASSERT_FALSE(popupInfo.empty()) << "no override-redirect window";
  EXPECT_EQ(xwininfoValue(popupInfo, "Absolute upper-left X:"), 120);
  EXPECT_EQ(xwininfoValue(popupInfo, "Absolute upper-left Y:"), 400);

  // xdotool finds the program's windows by its process.
  std::istringstream found(output(x->display(), "xdotool search --all --pid " + std::to_string(peer->pid) + " --name ."));
  int windows = 0;
  for (unsigned long id; found >> id;) ++windows;
  EXPECT_GE(windows, 3);

  // The keyboard: a dead key and the next letter type one character into the
  // edit; F10 and Alt+letter go to the menu bar (SC_KEYMENU).
  const std::string edit = std::to_string(client[0] + 50) + " " + std::to_string(client[1] + 20);
  output(x->display(), "xdotool mousemove " + edit + " click 1 sleep 0.2 key dead_acute e a dead_diaeresis u");
  output(x->display(), "xdotool key F10 sleep 0.2 key alt+f");
  EXPECT_TRUE(waitFor([&] {
    int menus = 0;
    for (const auto& l : logLines(log)) menus += l == "syscommand F100";
    return menus >= 2;
  })) << "F10 and Alt+F did not reach the menu bar";
  // No caption of ours: the X window starts at the client area, wherever the
  // manager put it (the program's own idea of it, asked at the close).
  const std::string lastInfo = xwininfo(mainId);
  closeByManager("\xC3\xA9" "a\xC3\xBC");
  const std::vector<long> last = logNumbers(log, "client-at-close");
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(xwininfoValue(lastInfo, "Absolute upper-left X:"), last[0]);
  EXPECT_EQ(xwininfoValue(lastInfo, "Absolute upper-left Y:"), last[1]);
}

TEST_F(Desktop, WithoutAWindowManagerOurCaptionIsDrawnAndMovesTheWindow) {
  workArea = "10, 20, 700, 500";
  start(false);
  if (IsSkipped()) return;
  // A published work area holds: the window asked larger starts as large as it.
  EXPECT_EQ(logNumbers(log, "big"), (std::vector<long>{10, 20, 710, 520}));
  // The X window is the whole window, our caption and frame with it.
  const std::vector<long> main = logNumbers(log, "main");
  ASSERT_EQ(main.size(), 4u);
  std::string info = xwininfo(mainId);
  EXPECT_EQ(xwininfoValue(info, "Absolute upper-left X:"), main[0]);
  EXPECT_EQ(xwininfoValue(info, "Absolute upper-left Y:"), main[1]);
  EXPECT_EQ(xwininfoValue(info, "Width:"), main[2] - main[0]);
  const std::vector<long> client = logNumbers(log, "client");
  ASSERT_EQ(client.size(), 2u);
  EXPECT_GT(client[1] - main[1], 19) << "the caption is inside the window";

  // Dragging the caption moves the window, and the X window with it.
  const long cx = main[0] + 80, cy = main[1] + 12;
  output(x->display(), "xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) +
                           " mousedown 1 mousemove " + std::to_string(cx + 60) + " " + std::to_string(cy + 40) +
                           " mousemove " + std::to_string(cx + 100) + " " + std::to_string(cy + 50) + " mouseup 1");
  const std::string moved = "moved " + std::to_string(main[0] + 100) + " " + std::to_string(main[1] + 50);
  EXPECT_TRUE(waitFor([&] { return logHas(log, moved); })) << "expected \"" << moved << "\"";
  EXPECT_TRUE(waitFor([&] {
    info = xwininfo(mainId);
    return xwininfoValue(info, "Absolute upper-left X:") == main[0] + 100 &&
           xwininfoValue(info, "Absolute upper-left Y:") == main[1] + 50;
  })) << info;

  // A double click on the caption maximises.
  output(x->display(), "xdotool mousemove " + std::to_string(cx + 100) + " " + std::to_string(cy + 50) +
                           " click --repeat 2 --delay 80 1");
  EXPECT_TRUE(waitFor([&] { return logHas(log, "syscommand F030"); }));
  closeByManager("");
}

TEST_F(Desktop, AWindowSizedRightAfterItWasShownKeepsThatSizeOnceTheManagerFramedIt) {
  start(true, "--shown-then-sized");
  if (IsSkipped()) return;
  // The peer sized the window once what the display makes of the manager's
  // framing waited for the window's thread: it gets there after the size.
  EXPECT_EQ(logNumbers(log, "sized-waited"), (std::vector<long>{1}));
  const unsigned long sizedId = windowNamed("^Sized$");
  ASSERT_NE(sizedId, 0u);
  // The manager's frame (the window's parent) is the whole window: it takes
  // the size asked for, not the one the window was framed at.
  auto frameSize = [&] {
    const std::string tree = output(x->display(), "xwininfo -tree -id " + std::to_string(sizedId));
    const std::string label = "Parent window id: ";
    const size_t at = tree.find(label);
    if (at == std::string::npos) return std::string("no parent");
    const std::string frame = xwininfo(std::stoul(tree.substr(at + label.size()), nullptr, 16));
    const long border = xwininfoValue(frame, "Border width:");
    return std::to_string(xwininfoValue(frame, "Width:") + 2 * border) + "x" +
           std::to_string(xwininfoValue(frame, "Height:") + 2 * border);
  };
  std::string frame;
  EXPECT_TRUE(waitFor([&] { return (frame = frameSize()) == "420x260"; })) << frame;
  closeByManager("");
  // And so does the program's own idea of it, asked at the close.
  const std::vector<long> sized = logNumbers(log, "sized-at-close");
  ASSERT_EQ(sized.size(), 4u);
  EXPECT_EQ(sized[2] - sized[0], 420);
  EXPECT_EQ(sized[3] - sized[1], 260);
}

}  // namespace
