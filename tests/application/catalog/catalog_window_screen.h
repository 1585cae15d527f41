#pragma once
// What the screen tests of the client's catalog window share: the client on
// its own resources with a catalog window on a file, its loop turned while
// xdotool acts from another thread (a menu, a drag and a dialog run loops of
// their own), the screen points of the category tree's and the record list's
// rows, a tree row's context menu, message dialogs answered from the
// keyboard, and the catalog files read back with sqlite3. A test's fixture
// derives from CatalogWindowScreenTest, writes its catalog files in `dir`
// and opens them with startClient and openWindow.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "application/catalog/catalog_view.h"
#include "application/catalog/catalog_windows.h"
#include "application/catalog/record_list.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/super_collection.h"
#include "platform/win32/user/user.h"
#include "tests/support/screen.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_env.h"

namespace cattest {

// What sqlite3 prints for `sql` on the file, opened read-only.
inline std::string sqlite(const std::string& file, const std::string& sql) {
  const std::string command = "sqlite3 -readonly '" + file + "' \"" + sql + "\"";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

// The categories of a catalog file as "name<parent" lines in name order (the
// special ones left out), and its assignments as "record:category" lines.
inline std::string categoriesOf(const std::string& file) {
  return sqlite(file, "SELECT c.name || '<' || IFNULL(p.name, '') FROM Categories c LEFT JOIN Categories p "
                      "ON p.id = c.parent_id WHERE c.name NOT LIKE '$%' AND c.name NOT LIKE '!%' ORDER BY c.name");
}
inline std::string assignmentsOf(const std::string& file) {
  return sqlite(file, "SELECT r.record_id || ':' || c.name FROM RecordCategoryRelations r JOIN Categories c "
                      "ON c.id = r.category_id ORDER BY r.record_id, c.name");
}

// The text of every row `sql` gives on the catalog of `window` (through the
// window's own connection: it holds the file, locked for others), one a line.
inline std::string heldRows(CCatalogView* window, const std::string& sql) {
  qcore::Catalog* held = window->getCollection()->getIndCatalog(0)->getCatalog();
  qcore::Status st;
  auto q = held ? held->db().prepareOnce(sql, &st) : nullptr;
  std::string out;
  while (q && q->step()) out += q->getText(0) + "\n";
  return out;
}

// A local point of a pane as xdotool's screen position, and the pane's middle.
inline std::string screenPoint(CP_Pane* pane, const CP_Point& local) {
  POINT p = pane->LocalToPort(local).ToPOINT();
  ClientToScreen(pane->GetPortWindow(), &p);
  return quorvel::test::xy(p.x, p.y);
}
inline std::string middleOf(CP_Pane* pane) {
  const CP_Rect r = pane->GetPortBoundsRect();
  POINT p{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
  ClientToScreen(pane->GetPortWindow(), &p);
  return quorvel::test::xy(p.x, p.y);
}

// Answers each message dialog with Return, from the keyboard, once it is
// shown, and counts them. A dialog still shown once the last key went out
// gets another one (one dialog may follow another at once, in the same turn).
class DialogAnswerer : public CP_M_Idler {
 public:
  ~DialogAnswerer() override {
    StopIdling();
    if (m_keys.joinable()) m_keys.join();
  }
  void OnIdleSelf(CP_Event*) override {
    if (!dlgIsVisible() || m_typing) return;
    if (m_keys.joinable()) m_keys.join();
    m_typing = true;
    ++m_answered;
    m_keys = std::thread([this] {
      quorvel::test::run("xdotool key Return");
      m_typing = false;
    });
  }
  long answered() const { return m_answered; }

 private:
  std::atomic<bool> m_typing{false};
  long m_answered = 0;
  std::thread m_keys;
};

class CatalogWindowScreenTest : public quorvel::test::ScreenTest {
 protected:
  // The programs a test needs beside the X server; without one it skips.
  virtual std::vector<std::string> tools() const { return {"xdotool", "sqlite3"}; }

  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    for (const std::string& tool : tools())
      if (quorvel::test::run("command -v " + tool + " > /dev/null") != 0) GTEST_SKIP() << tool << " is not installed";
    dir = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    if (!app) return;
    while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
    app.reset();
  }

  // The client on its resources; false when it does not start.
  bool startClient() {
    ursAddStringsFolder(CLIENT_RESOURCES);
    uilAddLayoutFolder(CLIENT_RESOURCES);
    app = std::make_unique<CApplication>(CLIENT_RESOURCES, nullptr);
    return app->initialize() && app->Initialize();
  }
  // A catalog window on `file` (started with the client when there is none
  // yet), its tree and the tree's model; false when it did not open.
  bool openWindow(const std::string& file) {
    if (!app && !startClient()) return false;
    if (app->catalogWindows().openCatalogFile(CXString::fromUTF8(file).getUChars(), nullptr, &window) != 1) return false;
    pump(200);
    tree = window->getCategoryPane()->getMainTree();
    model = static_cast<CCategoryWrapper*>(tree->getModel());
    return model != nullptr;
  }

  void pump(int turns = 20) { ScreenTest::pump(*app, turns); }
  template <class Done>
  bool pumpUntil(Done done, int ms = quorvel::test::kScreenDeadlineMs) {
    return quorvel::test::turnUntil([this] { pump(); }, done, ms);
  }
  // xdotool from another thread while this one turns the loop; `during`
  // runs on this thread every 50 ms, also inside a drag's own loop (its
  // timer messages are dispatched there).
  bool user(const std::string& xdotool, const std::function<void()>& during = nullptr) {
    std::atomic<bool> done{false};
    std::atomic<int> status{-1};
    std::thread typist([&] {
      status = quorvel::test::run("xdotool " + xdotool);
      done = true;
    });
    static std::function<void()> s_during;
    s_during = during;
    const UINT_PTR timer = during ? SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
      if (s_during) s_during();
    }) : 0;
    const bool ended = pumpUntil([&] { return done.load(); });
    if (timer) KillTimer(nullptr, timer);
    s_during = nullptr;
    typist.join();
    pump(100);
    return ended && status == 0;
  }
  // A mouse drag from one screen point to another, as a hand moves.
  bool drag(const std::string& from, const std::string& to, const std::function<void()>& during = nullptr) {
    return user(quorvel::test::dragCommand(from, to, GetDoubleClickTime()), during);
  }

  // The row of the tree that shows `name` (the one after `skip` others of
  // that name); -1 when none does.
  long rowOf(const std::string& name, int skip = 0) {
    for (long r = 0; r < tree->getRowCount(); ++r) {
      CXString n;
      if (model->getRowName(r, n) && n.getUTF8() == name && skip-- == 0) return r;
    }
    return -1;
  }
  // The screen point of a tree row's name, and of a record list row.
  std::string at(long row) {
    CXString name;
    model->getRowName(row, name);
    const CP_Rect r = tree->nameRect(row, model->getRowLevel(row), name);
    return screenPoint(tree, CP_Point(r.left + 4, (r.top + r.bottom) / 2));
  }
  std::string record(long row) {
    CRecordList* list = window->getRecordList();
    const CP_Rect r = list->GetItemRect(row);
    return screenPoint(list, CP_Point(40, (r.top + r.bottom) / 2));
  }
  // A click on the row named `name`, which alone is selected then.
  bool select(const std::string& name) {
    const long row = rowOf(name);
    return row >= 0 && user("mousemove " + at(row) + " click 1") &&
           pumpUntil([&] { return model->countSelected() == 1 && model->isRowSelected(row); });
  }
  // Runs the context menu's item by its mnemonic on the row `name`, selected
  // first; a disabled item leaves the menu open, and Escape closes it then.
  bool contextCommand(const std::string& name, const char* mnemonic) {
    if (!select(name)) return false;
    std::atomic<bool> done{false}, opened{false};
    std::thread hand([&] {
      quorvel::test::run("xdotool click 3");
      opened = quorvel::test::waitUntil([] { return CUI_MDIMainWindow::IsMenuOpen(); }, 10000);
      if (opened) quorvel::test::run(std::string("xdotool key ") + mnemonic);
      if (!quorvel::test::waitUntil([] { return !CUI_MDIMainWindow::IsMenuOpen(); }, 2000))
        quorvel::test::run("xdotool key Escape");
      done = true;
    });
    const bool ended = pumpUntil([&] { return done.load(); });
    hand.join();
    pump(100);
    return ended && opened && pumpUntil([] { return !CUI_MDIMainWindow::IsMenuOpen(); });
  }

  std::filesystem::path dir;
  std::unique_ptr<CApplication> app;
  CCatalogView* window = nullptr;
  CTreeView* tree = nullptr;
  CCategoryWrapper* model = nullptr;
};

}  // namespace cattest
