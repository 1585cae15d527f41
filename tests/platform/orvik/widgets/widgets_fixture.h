#pragma once
// An application over the headless window layer with one document window to
// put widgets in, and input injected at points of a pane.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/orvik/ui/ui_application.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/orvik/ui/ui_window.h"
#include "platform/win32/user/user.h"
#include "tests/support/test_env.h"

namespace wdgtest {

inline const char* kMenuBar = R"(<?xml version="1.0" encoding="UTF-8"?>
<menubar><menu id="1" title="File"><item id="700" title="Nothing"/></menu></menubar>
)";

class TestApp : public CUI_Application {
 public:
  explicit TestApp(const std::string& program) : CUI_Application(program.c_str(), nullptr) { SetMenuBarFile("MBar Widgets"); }
};

class HostWindow : public CP_Window {
 public:
  HostWindow(CP_M_Commander* super, long width, long height) : CP_Window(super, property(width, height), "Host") {}

 private:
  static CP_S_WindowProperty property(long width, long height) {
    CP_S_PaneInfo pane;
    pane.left = 0, pane.top = 0, pane.width = width, pane.height = height;
    return CP_S_WindowProperty(pane, kCP_WindowDocument);
  }
};

struct WidgetFixture : ::testing::Test {
  static void SetUpTestSuite() {
    unsetenv("DISPLAY");
    setenv("QUORVEL_HEADLESS", "1", 1);
  }
  void SetUp() override {
    dir = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::ofstream(dir / "MBar Widgets.xml") << kMenuBar;
    app = std::make_unique<TestApp>((dir / "TestProgram").string());
    ASSERT_TRUE(app->Initialize());
    window = new HostWindow(app.get(), 600, 400);
    window->Select();
  }
  void TearDown() override {
    delete window;
    app.reset();
  }
  // The screen point of local point `p` of `pane`.
  static POINT screenPoint(CP_Pane* pane, const CP_Point& local) {
    POINT pt = pane->LocalToPort(local).ToPOINT();
    ClientToScreen(pane->GetPortWindow(), &pt);
    return pt;
  }
  static void press(CP_Pane* pane, const CP_Point& local, int modifierKey = 0) {
    const POINT pt = screenPoint(pane, local);
    if (modifierKey) usrInjectKey(modifierKey, true);
    usrInjectMouseMove(pt.x, pt.y);
    usrInjectMouseButton(UsrMouseButton::Left, true, pt.x, pt.y);
    usrInjectMouseButton(UsrMouseButton::Left, false, pt.x, pt.y);
    if (modifierKey) usrInjectKey(modifierKey, false);
  }
  // Runs the loop until its queue is empty.
  void settle() {
    for (int i = 0; i < 50; ++i) {
      MSG m;
      if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) break;
      app->ProcessOneTurn(false);
    }
  }
  void paint() {
    InvalidateRect(window->GetFrameWindow(), nullptr, FALSE);
    UpdateWindow(window->GetFrameWindow());
  }
  std::filesystem::path dir;
  std::unique_ptr<TestApp> app;
  HostWindow* window = nullptr;
};

}  // namespace wdgtest
