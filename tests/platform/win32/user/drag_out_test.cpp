// Drags of files out of this process, under an Xvfb of this test (skipped
// without one): a second X client taking drops (XDND) gets the files as
// text/uri-list when it accepts them, nothing when it refuses, and our own
// windows are never spoken to over X.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/user/drag_out.h"
#include "platform/win32/user/user.h"
#include "platform/win32/user/x11_exchange_text.h"
#include "tests/support/xvfb.h"

namespace {

quorvel::test::Xvfb* g_server = nullptr;

struct DragOut : ::testing::Test {
  static void SetUpTestSuite() {
    unsetenv("QUORVEL_HEADLESS");
    g_server = quorvel::test::Xvfb::forProcess("640x480x24");
    if (g_server->running()) setenv("DISPLAY", g_server->display().c_str(), 1);
  }
  void SetUp() override {
    if (!g_server || !g_server->running()) GTEST_SKIP() << "Xvfb could not be started";
  }
};

// The target peer at (10, 10), 200 x 150; its output once it ended.
struct Target {
  explicit Target(const char* mode) {
    pipe = popen((std::string("exec ") + TARGET + " " + mode + " 10 10 200 150").c_str(), "r");
    char line[16] = {};
    ready = pipe && std::fgets(line, sizeof line, pipe) && std::string(line) == "ready\n";
  }
  int finish(std::string* out) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out->append(buf, n);
    const int rc = pclose(pipe);
    pipe = nullptr;
    return WEXITSTATUS(rc);
  }
  ~Target() {
    if (pipe) pclose(pipe);
  }
  FILE* pipe = nullptr;
  bool ready = false;
};

// Moves over the point until the target answers yes (or a while passed).
int overUntilTaken(int x, int y, const std::vector<std::string>& files) {
  int answer = 0;
  for (int i = 0; i < 200 && (answer = usrDragOutOver(x, y, files)) != 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return answer;
}

TEST_F(DragOut, AnAcceptingProgramGetsTheFilesAsAUriList) {
  const std::vector<std::string> files = {"/tmp/drag out/a b.png", "/tmp/ü.cgm"};
  Target target("accept");
  ASSERT_TRUE(target.ready);
  EXPECT_EQ(overUntilTaken(60, 50, files), 2);
  EXPECT_TRUE(usrDragOutDrop());
  std::string got;
  EXPECT_EQ(target.finish(&got), 0);
  EXPECT_EQ(xexReadUriList(got), files);
}

TEST_F(DragOut, ARefusingProgramGetsNothingAndIsLeft) {
  Target target("refuse");
  ASSERT_TRUE(target.ready);
  EXPECT_EQ(usrDragOutOver(60, 50, {"/tmp/x.png"}), 1);
  EXPECT_FALSE(usrDragOutDrop());
  std::string got;
  EXPECT_EQ(target.finish(&got), 2) << "told that the drag left";
  EXPECT_TRUE(got.empty());
}

TEST_F(DragOut, OurOwnWindowsAndEmptyPlacesAreNotOtherPrograms) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "QuorvelDragOutTest";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "QuorvelDragOutTest", "ours", WS_POPUP, 300, 200, 120, 90, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_TRUE(h);
  ShowWindow(h, SW_SHOWNORMAL);
  UpdateWindow(h);
  int answer = -1;
  for (int i = 0; i < 50; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    answer = usrDragOutOver(340, 240, {"/tmp/x.png"});
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(usrDragOutOver(600, 450, {"/tmp/x.png"}), 0) << "the bare root window";
  EXPECT_EQ(usrDragOutOver(340, 240, {}), 0) << "no files: nothing leaves";
  EXPECT_FALSE(usrDragOutDrop());
  DestroyWindow(h);
}

}  // namespace
