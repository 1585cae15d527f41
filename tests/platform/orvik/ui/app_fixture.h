#pragma once
// A small application built from the framework's classes, over the headless
// window layer, with its layouts in a folder of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/orvik/ui/ui_application.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "tests/support/test_env.h"

namespace uitest {

constexpr long kCmdAppOnly = 777;   // the application handles and checks it
constexpr long kCmdRenamed = 778;   // a document window enables and renames it
constexpr long kCmdNobody = 779;    // nobody: stays disabled
constexpr long kCmdShortcut = 780;  // Ctrl+E, handled by the application

inline const char* kMenuBar = R"(<?xml version="1.0" encoding="UTF-8"?>
<menubar>
  <menu id="1" title="&amp;Test">
    <item id="777" title="App &amp;Only"/>
    <item id="778" title="Original"/>
    <item id="779" title="Nobody"/>
    <separator/>
    <item id="780" title="Shortcut" key="E" modifiers="ctrl"/>
  </menu>
  <menu id="2" title="&amp;Window">
    <item id="790" title="Tile"/>
  </menu>
</menubar>
)";

class TestApp : public CUI_Application {
 public:
  explicit TestApp(const std::string& program) : CUI_Application(program.c_str(), nullptr) { SetMenuBarFile("MBar Test"); }
  long DoMenuCommand(long command) override {
    handled.push_back(command);
    if (command == kCmdAppOnly || command == kCmdShortcut) return 0;
    return CUI_Application::DoMenuCommand(command);
  }
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override {
    if (command == kCmdAppOnly || command == kCmdShortcut) {
      enabler->EnableItem(command);
      if (command == kCmdAppOnly) enabler->MarkItem(command, kCP_MarkCheck, true);
      return;
    }
    CUI_Application::UpdateMenuStatus(command, enabler);
  }
  std::vector<long> handled;
};

class DocumentWindow : public CP_Window {
 public:
  DocumentWindow(CP_M_Commander* super, long left, const char* title)
      : CP_Window(super, property(left), title) {}
  long DoMenuCommand(long command) override {
    seen.push_back(command);
    return CP_Window::DoMenuCommand(command);
  }
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override {
    if (command == kCmdRenamed) {
      enabler->EnableItem(command);
      enabler->SetItemText(command, GetTitle());
      return;
    }
    CP_Window::UpdateMenuStatus(command, enabler);
  }
  void OnDrawSelf() override {
    if (CP_Canvas* c = GetCanvas()) c->FillRect(CalcLocalFrameRect(), CP_RGB_BLUE_COLOR);
  }
  std::vector<long> seen;

 private:
  static CP_S_WindowProperty property(long left) {
    CP_S_PaneInfo pane;
    pane.left = left, pane.top = 10, pane.width = 200, pane.height = 150;
    return CP_S_WindowProperty(pane, kCP_WindowDocument);
  }
};

// An idler that runs a function on each turn.
class FunctionIdler : public CP_M_Idler {
 public:
  explicit FunctionIdler(std::function<void(FunctionIdler&)> f) : m_f(std::move(f)) {}
  void OnIdleSelf(CP_Event*) override {
    ++turns;
    m_f(*this);
  }
  int turns = 0;

 private:
  std::function<void(FunctionIdler&)> m_f;
};

struct AppFixture : ::testing::Test {
  static void SetUpTestSuite() {
    unsetenv("DISPLAY");
    setenv("QUORVEL_HEADLESS", "1", 1);
  }
  void SetUp() override {
    dir = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    write("MBar Test.xml", kMenuBar);
    program = (dir / "TestProgram").string();
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  // Runs loop turns until `done` holds (at most `turns` turns).
  static bool turnUntil(CUI_Application& app, const std::function<bool()>& done, int turns = 500) {
    for (int i = 0; i < turns && !done(); ++i) app.ProcessOneTurn(false);
    return done();
  }
  std::filesystem::path dir;
  std::string program;
};

}  // namespace uitest
