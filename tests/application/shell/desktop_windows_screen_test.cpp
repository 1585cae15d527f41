// The client's windows under Xvfb with a reparenting window manager (twm),
// driven with xdotool as a user works them: the cataloging progress window
// names and counts each file as a run goes (screenshots of its name and count
// lines change); an information window too large for the main window opens
// inside the MDI client, and one document caption draws as active at a time;
// the thumbnail view has a scroll bar that scrolls by a drag, clicks, the
// wheel and the keys; the window's sort survives Find, a saved query and Show All
// Records. Skips without Xvfb, twm or xdotool.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "application/catalog/catalog_rows.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/cataloging.h"
#include "application/catalog/column_layout.h"
#include "application/catalog/record_list.h"
#include "application/find/find_controls.h"
#include "application/find/find_window.h"
#include "application/find/query_store.h"
#include "application/info/info_window.h"
#include "application/shell/application.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/orvik/widgets/wdg_list_header.h"
#include "platform/orvik/widgets/wdg_popups.h"
#include "platform/qcore/super_collection.h"
#include "platform/win32/controls/menu_api.h"
#include "platform/win32/controls/scroll_api.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/application/find/find_fixture.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_env.h"
#include "tests/support/window_manager.h"

namespace {

namespace fs = std::filesystem;
using quorvel::test::run;
using quorvel::test::xy;

// The screen as the X server shows it, read with xwd and ImageMagick.
struct Grab {
  long width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(long x, long y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFF000000u;
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
  }
  // The pixels of a screen rectangle, row by row.
  std::vector<uint32_t> area(const RECT& r) const {
    std::vector<uint32_t> out;
    for (long y = r.top; y < r.bottom; ++y)
      for (long x = r.left; x < r.right; ++x) out.push_back(at(x, y));
    return out;
  }
};
Grab grabScreen(const std::string& display) {
  Grab g;
  g.width = GetSystemMetrics(SM_CXSCREEN);
  g.height = GetSystemMetrics(SM_CYSCREEN);
  const std::string command = "xwd -root -silent -display " + display + " | convert xwd:- -depth 8 rgb:-";
  if (FILE* p = popen(command.c_str(), "r")) {
    g.rgb.resize(size_t(g.width) * size_t(g.height) * 3);
    const size_t n = fread(g.rgb.data(), 1, g.rgb.size(), p);
    pclose(p);
    if (n != g.rgb.size()) g.rgb.clear(), g.width = g.height = 0;
  }
  return g;
}

uint32_t rgbOf(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

// The screen rectangle of a pane.
RECT screenRect(CP_Pane* pane) {
  const CP_Rect r = pane->GetPortBoundsRect();
  POINT a{static_cast<LONG>(r.left), static_cast<LONG>(r.top)}, b{static_cast<LONG>(r.right), static_cast<LONG>(r.bottom)};
  ClientToScreen(pane->GetPortWindow(), &a);
  ClientToScreen(pane->GetPortWindow(), &b);
  return RECT{a.x, a.y, b.x, b.y};
}
std::string centre(const RECT& r) { return xy((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The visible MDI children of the main window's client, top first.
std::vector<HWND> documents(HWND client) {
  std::vector<HWND> out;
  for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindowVisible(w) && (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_MDICHILD)) out.push_back(w);
  return out;
}

// The menu of the main window's bar that holds `command`, and its position there.
HMENU menuHolding(HWND frame, UINT command, int* position) {
  HMENU bar = GetMenu(frame);
  for (int i = 0; bar && i < GetMenuItemCount(bar); ++i)
    if (HMENU sub = GetSubMenu(bar, i))
      for (int k = 0; k < GetMenuItemCount(sub); ++k)
        if (GetMenuItemID(sub, k) == command) {
          if (position) *position = k;
          return sub;
        }
  return nullptr;
}

// Waits until the open popup `menu` shows item `position`, then clicks it
// (on a typist's thread while the menu loop runs); false when it never showed.
bool clickMenuItem(HMENU menu, int position) {
  RECT r{};
  if (!quorvel::test::waitUntil([&] { return GetMenuItemRect(nullptr, menu, UINT(position), &r) && r.right > r.left; }, 10000))
    return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  GetMenuItemRect(nullptr, menu, UINT(position), &r);
  return run("xdotool mousemove " + centre(r) + " sleep 0.3 click 1") == 0;
}

class DesktopWindowsScreenTest : public quorvel::test::ScreenTest {
 protected:
  static void SetUpTestSuite() {
    if (!startScreen("1280x1024x24")->running()) return;
    manager_ = quorvel::test::startWindowManager();
    // The image filter, registered as the program registers the modules beside it.
    HMODULE module = LoadLibraryA(IMAGE_FILTER_PLUGIN);
    auto reg = module ? reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DllRegisterServer")))
                      : nullptr;
    filterRegistered_ = reg && reg() == S_OK;
  }
  static void TearDownTestSuite() { quorvel::test::stopWindowManager(manager_); }
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    if (manager_ <= 0) GTEST_SKIP() << "twm could not be started";
    if (run("command -v xdotool > /dev/null && command -v xwd > /dev/null && command -v convert > /dev/null") != 0)
      GTEST_SKIP() << "xdotool, xwd or ImageMagick is not installed";
    ursAddStringsFolder(CLIENT_RESOURCES);
    uilAddLayoutFolder(CLIENT_RESOURCES);
    dir = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    app = std::make_unique<CApplication>(CLIENT_RESOURCES, nullptr);
    ASSERT_TRUE(app->initialize() && app->Initialize());
    // What the program says is kept, not shown in a modal box: a key that
    // went astray under load fails its step instead of holding the test.
    uerSetPresenter([this](const CXString&, const CXString& message) { said.push_back(message.getUTF8()); });
    frame = app->GetMainFrameWindow();
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(frame) != FALSE; }));
  }
  void TearDown() override {
    if (app) pump(50);
    app.reset();
  }

  void pump(int turns = 20) { ScreenTest::pump(*app, turns); }
  template <class Done>
  bool pumpUntil(Done done, int ms = quorvel::test::kScreenDeadlineMs) {
    return quorvel::test::turnUntil([this] { pump(20); }, done, ms);
  }
  bool steps(const std::vector<quorvel::test::ScreenStep>& list) {
    const bool ok = quorvel::test::xdotoolSteps([this] { pump(5); }, list);
    pump(100);
    return ok;
  }
  bool steps(const std::vector<std::string>& list) {
    std::vector<quorvel::test::ScreenStep> s;
    for (const std::string& c : list) s.push_back({c, nullptr});
    return steps(s);
  }
  // Runs `command` from the main window's menu bar as a user does: Alt and
  // the menu's letter open it, a click on the item chooses it.
  bool menuCommand(UINT command) {
    int position = -1;
    HMENU menu = menuHolding(frame, command, &position);
    if (!menu) return false;
    HMENU bar = GetMenu(frame);
    char letter = 0;
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
      if (GetSubMenu(bar, i) == menu) {
        WCHAR text[64] = {};
        GetMenuStringW(bar, UINT(i), text, 63, MF_BYPOSITION);
        for (const WCHAR* c = text; *c && c[1]; ++c)
          if (*c == u'&') letter = static_cast<char>(std::tolower(static_cast<int>(c[1])));
      }
    if (!letter) return false;
    std::atomic<bool> done{false}, clicked{false};
    std::thread user([&] {
      run(std::string("xdotool key alt+") + letter);
      clicked = clickMenuItem(menu, position);
      if (!clicked) run("xdotool key Escape key Escape");
      done = true;
    });
    pumpUntil([&] { return done.load(); });
    user.join();
    pump(100);
    return clicked;
  }
  // A catalog of `count` records ("Asset <n>", sizes 1000 + n, in a
  // scrambled order) in a window in front.
  CCatalogView* openCatalog(const std::string& name, int count) {
    const std::string path = (dir / (name + ".ccf")).string();
    EXPECT_EQ(cattest::makeCatalog(path, name, count), "");
    CCatalogView* w = nullptr;
    EXPECT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &w), 1);
    if (w) pumpUntil([&] { return w->getCollection()->getCount() == count; });
    pump(100);
    return w;
  }
  static std::string cell(CCatalogView* w, long row, long column) {
    CXString text;
    if (!CCatalogRows::getItemInfo(row, column, nullptr, text, nullptr, 0, w)) return "<none>";
    return text.getUTF8();
  }

  static pid_t manager_;
  static bool filterRegistered_;
  std::unique_ptr<CApplication> app;
  HWND frame = nullptr;
  std::vector<std::string> said;  // what the program said while the test ran
  fs::path dir;
};
pid_t DesktopWindowsScreenTest::manager_ = -1;
bool DesktopWindowsScreenTest::filterRegistered_ = false;

TEST_F(DesktopWindowsScreenTest, TheProgressWindowNamesAndCountsEachFileAsTheRunGoes) {
  ASSERT_TRUE(filterRegistered_) << "the image filter module did not register";
  // 200 large pictures (one PNG, linked under 200 names): each takes a while to read.
  constexpr int kFiles = 200;
  const fs::path folder = dir / "pictures";
  fs::create_directories(folder);
  const fs::path first = folder / "picture-000.png";
  ASSERT_EQ(run("convert -size 800x800 gradient:navy-gold '" + first.string() + "'"), 0);
  std::set<std::string> names{first.filename().string()};
  for (int i = 1; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "picture-%03d.png", i);
    fs::create_hard_link(first, folder / name);
    names.insert(name);
  }
  CCatalogView* w = openCatalog("Progress", 0);
  ASSERT_NE(w, nullptr);
  const std::vector<std::string> assets{folder.string()};
  ASSERT_EQ(w->startCataloging(&assets, nullptr, w->getCollection()->getIndCatalog(0)->getCatalogID(), -1, -1), 1);
  CCatalogingProgressDialog* dialog = w->currentProgressDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return w->currentProgressDialog() != dialog || (dialog->IsVisible() && dialog->done() > 0); }));
  ASSERT_EQ(w->currentProgressDialog(), dialog) << "the run ended before the window showed a file";
  // The name and count lines on the screen.
  RECT lines = screenRect(dialog->GetItemByID(3));
  const RECT count = screenRect(dialog->GetItemByID(4));
  lines.bottom = count.bottom;
  const uint32_t paper = rgbOf(GetSysColor(COLOR_BTNFACE));

  // Grabs of the screen while the run goes; the texts of the lines as the
  // window has them, looked at between the turns of the loop.
  std::mutex grabsLock;
  std::vector<std::vector<uint32_t>> grabs;
  std::atomic<bool> over{false};
  std::thread camera([&] {
    while (!over) {
      Grab g = grabScreen(display());
      if (!g.rgb.empty()) {
        std::lock_guard l(grabsLock);
        grabs.push_back(g.area(lines));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  });
  struct Seen {
    std::string name, count;
  };
  std::vector<Seen> seen;
  const bool ended = pumpUntil([&] {
    if (CCatalogingProgressDialog* d = w->currentProgressDialog()) {
      const Seen now{d->GetItemText(3).getUTF8(), d->GetItemText(4).getUTF8()};
      if (seen.empty() || seen.back().name != now.name || seen.back().count != now.count) seen.push_back(now);
    }
    return w->countCatalogingThreads() == 0;
  });
  over = true;
  camera.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(w->getCollection()->getCount(), kFiles);

  // Each text: a file of the folder and its number of all, the numbers rising.
  ASSERT_GE(seen.size(), 3u);
  long last = 0;
  for (const Seen& s : seen) {
    EXPECT_TRUE(names.count(s.name)) << s.name;
    const long number = std::atol(s.count.c_str());
    EXPECT_EQ(s.count, std::to_string(number) + " of " + std::to_string(kFiles));
    EXPECT_GT(number, last) << s.count;
    EXPECT_LE(number, kFiles);
    last = number;
  }
  // And on the screen: the lines are written, and change as the run goes.
  std::set<std::vector<uint32_t>> different;
  long inked = 0;
  for (const auto& g : grabs) {
    different.insert(g);
    inked += std::any_of(g.begin(), g.end(), [&](uint32_t p) { return p != paper && (p & 0xFFFFFF) < 0x808080; });
  }
  EXPECT_GE(different.size(), 3u) << "of " << grabs.size() << " screenshots of the name and count lines";
  EXPECT_GE(inked, long(grabs.size()) - 2) << "screenshots without text in the lines";
}

TEST_F(DesktopWindowsScreenTest, TheSortSurvivesFindASavedQueryAndShowAllRecords) {
  // Records "Asset i", "asset i" and "Photo i" with a count of (37 i mod 1000) - 200,
  // every field indexed; a kept query of the records counting below zero.
  constexpr int kRecords = 120;
  const std::string path = (dir / "sorted.ccf").string();
  findtest::FieldIds ids;
  ASSERT_EQ(findtest::makeFindCatalog(path, kRecords, &ids), "");
  long belowZero = 0;
  for (int i = 0; i < kRecords; ++i) belowZero += (i * 37) % 1000 < 200;
  ASSERT_TRUE(writeQueryFile(getQueryFolderPath(0) + "/small ones.cqe", "(Count < 0)"));
  CCatalogView* w = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &w), 1);
  ASSERT_TRUE(pumpUntil([&] { return w->getCollection()->getCount() == kRecords; }));
  pump(100);
  // Two clicks on the name column's header: by name, descending.
  CRecordList* list = w->getRecordList();
  const CP_Rect nameColumn = list->GetCellRect(0, 0);
  const RECT header = screenRect(w->getHeader());
  const std::string onName = xy(header.left + nameColumn.left + 10, (header.top + header.bottom) / 2);
  ASSERT_TRUE(steps({"mousemove " + onName + " click 1"}));
  ASSERT_TRUE(pumpUntil([&] { return w->getHeader()->GetUnderlinedColumn() == 1; }));
  ASSERT_TRUE(steps({"mousemove " + onName + " sleep 0.8 click 1"}));
  ASSERT_TRUE(pumpUntil([&] { return w->sorting().getSortDirection() == 1; }));
  CP_ComboPopupMenu* popup = w->getSortPopup();
  ASSERT_NE(popup, nullptr);
  // The rows are in the order the sort popup names, by name descending as
  // the frameworks's comparison has it.
  auto sortedAsThePopupSays = [&](long wanted) {
    EXPECT_EQ(popup->GetItemText(popup->GetControlVal()).getUTF8(), "Name");
    EXPECT_EQ(w->getCollection()->getCount(), wanted);
    std::vector<CXString> names;
    for (long row = 0; row < w->getCollection()->getCount(); ++row) names.push_back(CXString::fromUTF8(cell(w, row, 0)));
    for (size_t i = 1; i < names.size(); ++i)
      if (names[i - 1].compareTo(names[i], 1) < 0) {
        ADD_FAILURE() << "row " << i << " \"" << names[i].getUTF8() << "\" after \"" << names[i - 1].getUTF8() << "\"";
        return false;
      }
    return names.size() == size_t(wanted);
  };
  EXPECT_TRUE(sortedAsThePopupSays(kRecords));

  // Find: Ctrl+F, "contains 1" in the first row's value, Return.
  ASSERT_TRUE(steps({"mousemove " + centre(screenRect(list)) + " click 1", "key ctrl+f"}));
  ASSERT_TRUE(pumpUntil([&] { return w->getFindWindow(0) && w->getFindWindow(0)->IsVisible(); }));
  auto* find = static_cast<CFindWindow*>(w->getFindWindow(0));
  ASSERT_FALSE(find->rows().empty());
  CFindCondition* row = find->rows().front();
  ASSERT_EQ(row->fieldBox()->GetItemText(row->fieldBox()->GetControlVal()).getUTF8(), "Name");
  long withOne = 0;
  for (int n = 0; n < kRecords; ++n) withOne += std::to_string(n).find('1') != std::string::npos;
  // "contains" from the operator box: a click opens its menu, Down moves to the item.
  CFindComboBox* op = row->operatorBox();
  long contains = 0;
  for (long k = 1; k <= op->CountMenuItems(); ++k)
    if (op->GetItemText(k).getUTF8() == "contains") contains = k;
  ASSERT_GT(contains, 0);
  for (int attempt = 0; attempt < 3 && op->GetControlVal() != contains; ++attempt) {
    std::string downs;
    for (long i = 0; i < contains; ++i) downs += " Down";
    std::atomic<bool> picked{false};
    std::thread user([&] {
      const int shown = quorvel::test::shownWindows();
      run("xdotool mousemove " + centre(screenRect(op)) + " click 1");
      quorvel::test::waitUntil([&] { return CUI_MDIMainWindow::IsMenuOpen() && quorvel::test::shownWindows() > shown; }, 10000);
      run("xdotool key --delay 60" + downs + " sleep 0.2 key Return");
      if (!quorvel::test::waitUntil([] { return !CUI_MDIMainWindow::IsMenuOpen(); }, 10000)) run("xdotool key Escape");
      picked = true;
    });
    pumpUntil([&] { return picked && op->GetControlVal() == contains; }, 30000);
    user.join();
    pump(100);
  }
  if (op->GetControlVal() != contains) shot("operator-box");
  ASSERT_EQ(op->GetControlVal(), contains);
  ASSERT_TRUE(steps({"mousemove " + centre(screenRect(row->valueEdit())) + " click 1", "type --delay 20 1",
                     "sleep 0.3 key Return"}));
  ASSERT_TRUE(pumpUntil([&] { return w->getCollection()->getCount() == withOne; }, 20000))
      << w->getCollection()->getCount() << " records, not " << withOne << "; the value is \""
      << row->valueEdit()->GetText().getUTF8() << "\"";
  pump(100);
  EXPECT_TRUE(sortedAsThePopupSays(withOne)) << "after Find";
  find->DoClose();
  pump(100);

  // The kept query from Records > Saved Queries.
  int position = -1;
  HMENU records = menuHolding(frame, 129, &position);
  ASSERT_NE(records, nullptr);
  int queriesAt = -1;
  for (int k = 0; k < GetMenuItemCount(records); ++k) {
    WCHAR text[64] = {};
    GetMenuStringW(records, UINT(k), text, 63, MF_BYPOSITION);
    if (CXString(reinterpret_cast<const char16_t*>(text)).getUTF8() == "Saved &Queries") queriesAt = k;
  }
  ASSERT_GE(queriesAt, 0);
  ASSERT_TRUE(steps({"mousemove " + centre(screenRect(list)) + " click 1"}));
  std::atomic<bool> done{false}, chosen{false};
  std::thread user([&] {
    run("xdotool key alt+r");
    if (clickMenuItem(records, queriesAt)) {
      HMENU queries = GetSubMenu(records, queriesAt);
      int at = -1;
      quorvel::test::waitUntil([&] {
        for (int k = 0; queries && k < GetMenuItemCount(queries); ++k) {
          WCHAR text[64] = {};
          GetMenuStringW(queries, UINT(k), text, 63, MF_BYPOSITION);
          if (CXString(reinterpret_cast<const char16_t*>(text)).getUTF8().find("small ones") != std::string::npos) at = k;
        }
        return at >= 0;
      }, 10000);
      chosen = at >= 0 && clickMenuItem(queries, at);
    }
    if (!chosen) run("xdotool key Escape key Escape key Escape");
    done = true;
  });
  pumpUntil([&] { return done.load(); });
  user.join();
  ASSERT_TRUE(chosen) << "the kept query was not in Records > Saved Queries";
  ASSERT_TRUE(pumpUntil([&] { return w->getCollection()->getCount() == belowZero; }));
  pump(100);
  EXPECT_TRUE(sortedAsThePopupSays(belowZero)) << "after the saved query";

  // Records > Show All Records.
  ASSERT_TRUE(menuCommand(129));
  ASSERT_TRUE(pumpUntil([&] { return w->getCollection()->getCount() == kRecords; }));
  pump(100);
  EXPECT_TRUE(sortedAsThePopupSays(kRecords)) << "after Show All Records";
  shot("sorted-after-show-all");
}

TEST_F(DesktopWindowsScreenTest, AnInformationWindowTooLargeOpensInsideTheMainWindowAndOneCaptionIsActive) {
  // The last information window was left larger than this screen.
  InfoWindowPlacement placement;
  placement.left = 300, placement.top = 200, placement.width = 2400, placement.height = 1800;
  const auto packed = packInfoWindowPlacement(placement);
  ASSERT_EQ(CPrefs::setPrefBinary(kRecordInfoPlacementPref, packed.data(), packed.size()), 1);
  CCatalogView* w = openCatalog("Documents", 12);
  ASSERT_NE(w, nullptr);
  HWND client = GetParent(w->GetFrameWindow());
  ASSERT_TRUE(steps({"mousemove " + centre(screenRect(w->getRecordList())) + " click 1"}));
  ASSERT_TRUE(menuCommand(90)) << "Records > Record Information";
  ASSERT_TRUE(pumpUntil([&] { return documents(client).size() == 2; }));
  pump(200);
  HWND info = documents(client).front();
  ASSERT_NE(info, w->GetFrameWindow());
  // Inside the MDI client, all of it.
  RECT area{}, r{};
  GetClientRect(client, &area);
  MapWindowPoints(client, nullptr, reinterpret_cast<POINT*>(&area), 2);
  GetWindowRect(info, &r);
  EXPECT_GE(r.left, area.left);
  EXPECT_GE(r.top, area.top);
  EXPECT_LE(r.right, area.right);
  EXPECT_LE(r.bottom, area.bottom);
  shot("information-inside");
  // The two documents side by side, each caption in view.
  RECT inClient{};
  GetClientRect(client, &inClient);
  MoveWindow(w->GetFrameWindow(), 0, 0, inClient.right / 2, inClient.bottom, TRUE);
  MoveWindow(info, inClient.right / 2, 0, inClient.right / 2, inClient.bottom, TRUE);
  pump(100);

  // Which captions draw as active, as the screen shows them.
  const uint32_t active = rgbOf(GetSysColor(COLOR_ACTIVECAPTION));
  const uint32_t inactive = rgbOf(GetSysColor(COLOR_INACTIVECAPTION));
  ASSERT_NE(active, inactive);
  auto captionPoint = [](HWND doc) {
    RECT wr{};
    GetWindowRect(doc, &wr);
    // Left of the caption's three buttons, past its text.
    const int frameWidth = GetSystemMetrics(SM_CXFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    return POINT{wr.right - frameWidth - 3 * caption - 6, wr.top + GetSystemMetrics(SM_CYFRAME) + caption / 2};
  };
  auto activeCaptions = [&](std::vector<HWND>* which) {
    pump(100);
    const Grab g = grabScreen(display());
    long n = 0;
    for (HWND doc : documents(client)) {
      const POINT p = captionPoint(doc);
      const uint32_t c = g.at(p.x, p.y);
      EXPECT_TRUE(c == active || c == inactive) << std::hex << c << " at " << p.x << "," << p.y;
      if (c == active) {
        ++n;
        if (which) which->push_back(doc);
      }
    }
    return n;
  };
  std::vector<HWND> which;
  EXPECT_EQ(activeCaptions(&which), 1);
  EXPECT_EQ(which, std::vector<HWND>{info});
  // A click on each caption in turn: that one alone draws as active.
  for (HWND doc : {w->GetFrameWindow(), info, w->GetFrameWindow()}) {
    const POINT p = captionPoint(doc);
    ASSERT_TRUE(steps({"mousemove " + xy(p.x, p.y) + " click 1"}));
    ASSERT_TRUE(pumpUntil([&] { return reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) == doc; }));
    which.clear();
    EXPECT_EQ(activeCaptions(&which), 1);
    EXPECT_EQ(which, std::vector<HWND>{doc});
  }
  // A window of its own in front (the find window): no document caption is active.
  ASSERT_TRUE(steps({"mousemove " + centre(screenRect(w->getRecordList())) + " click 1", "key ctrl+f"}));
  ASSERT_TRUE(pumpUntil([&] { return w->getFindWindow(0) && w->getFindWindow(0)->IsVisible() &&
                                     GetActiveWindow() == w->getFindWindow(0)->GetFrameWindow(); }));
  // Out of the way of the captions, below the main window, and back where
  // it opened (where it opens next) once they were looked at.
  RECT main{}, opened{};
  GetWindowRect(frame, &main);
  HWND findFrame = w->getFindWindow(0)->GetFrameWindow();
  GetWindowRect(findFrame, &opened);
  SetWindowPos(findFrame, nullptr, main.left, main.bottom + 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump(200);
  EXPECT_EQ(activeCaptions(nullptr), 0);
  shot("captions-behind-find");
  SetWindowPos(findFrame, nullptr, opened.left, opened.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump(100);
  // Back to the main window: the active document's caption again.
  w->getFindWindow(0)->DoClose();
  ASSERT_TRUE(pumpUntil([&] { return GetActiveWindow() == frame; }));
  which.clear();
  EXPECT_EQ(activeCaptions(&which), 1);
  EXPECT_EQ(which, std::vector<HWND>{w->GetFrameWindow()});
}

TEST_F(DesktopWindowsScreenTest, TheThumbnailViewHasAScrollBarThatScrollsByDragClickWheelAndKeys) {
  CCatalogView* w = openCatalog("Thumbnails", 300);
  ASSERT_NE(w, nullptr);
  CRecordList* list = w->getRecordList();
  // View > As Thumbnails by its key.
  ASSERT_TRUE(steps({"mousemove " + centre(screenRect(list)) + " click 1", "key ctrl+2"}));
  ASSERT_TRUE(pumpUntil([&] { return list->GetViewMode() != kLV_ViewRows; }));
  pump(200);
  ASSERT_TRUE(list->IsScrollBarShown());
  HWND bar = list->GetScrollBarWindow();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(IsWindowVisible(bar));
  // At the right edge of the list, as tall as it.
  const RECT shown = screenRect(list);
  RECT r{};
  GetWindowRect(bar, &r);
  EXPECT_EQ(r.right, shown.right);
  EXPECT_EQ(r.top, shown.top);
  EXPECT_EQ(r.bottom, shown.bottom);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXVSCROLL));
  // No cell under it.
  EXPECT_LE(list->GetCellsPerLine() * list->GetCellSize().width, shown.right - shown.left - GetSystemMetrics(SM_CXVSCROLL));
  const std::string where = centre(shown);
  shot("thumbnail-scroll-bar");
  {
    // Drawn on the screen: the bar is not the list's white.
    const Grab g = grabScreen(display());
    long drawn = 0;
    for (long y = r.top; y < r.bottom; ++y) drawn += g.at((r.left + r.right) / 2, y) != 0xFFFFFFu;
    EXPECT_GT(drawn, (r.bottom - r.top) / 2);
  }
  auto position = [&] {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS | SIF_RANGE | SIF_PAGE;
    GetScrollInfo(bar, SB_VERT, &info);
    return info;
  };
  auto top = [&] { return list->GetScrolledAmt().v; };
  const long x = (r.left + r.right) / 2, arrow = GetSystemMetrics(SM_CYVSCROLL);
  const long line = list->GetCellSize().height, page = shown.bottom - shown.top;
  ASSERT_TRUE(steps({"key Home"}));
  ASSERT_TRUE(pumpUntil([&] { return top() == 0; }, 20000)) << top();

  // The down arrow: a line of cells; the bar follows.
  ASSERT_TRUE(steps({"mousemove " + xy(x, r.bottom - arrow / 2) + " click 1"}));
  ASSERT_TRUE(pumpUntil([&] { return top() == line; }, 20000)) << top();
  EXPECT_EQ(position().nPos, line);
  // Below the thumb: a page.
  ASSERT_TRUE(steps({"mousemove " + xy(x, r.bottom - arrow - 3) + " click 1"}));
  ASSERT_TRUE(pumpUntil([&] { return top() == line + std::max(line, page - line); }, 20000)) << top();
  // The wheel over the cells, up: back by lines.
  const long before = top();
  ASSERT_TRUE(steps({"mousemove " + where + " click 4"}));
  ASSERT_TRUE(pumpUntil([&] { return top() < before; }, 20000));
  EXPECT_EQ(position().nPos, top());
  // Home: the first cell, the bar at its top; End: the last cell in view, the bar at its end.
  ASSERT_TRUE(steps({"key Home"}));
  ASSERT_TRUE(pumpUntil([&] { return top() == 0; }, 20000));
  EXPECT_EQ(position().nPos, 0);
  ASSERT_TRUE(steps({"key End"}));
  const SCROLLINFO range = position();
  ASSERT_TRUE(pumpUntil([&] { return top() == range.nMax + 1 - long(range.nPage); }, 20000)) << top();
  EXPECT_EQ(position().nPos, top());
  ASSERT_TRUE(steps({"key Home"}));
  ASSERT_TRUE(pumpUntil([&] { return top() == 0; }, 20000));
  // The thumb dragged to the bottom: the last lines.
  ASSERT_TRUE(steps({quorvel::test::dragCommand(xy(x, r.top + arrow + 4), xy(x, r.bottom - 2), GetDoubleClickTime())}));
  ASSERT_TRUE(pumpUntil([&] { return top() == range.nMax + 1 - long(range.nPage); }, 20000)) << top();
  EXPECT_EQ(position().nPos, top());
  shot("thumbnail-scrolled");
  // As rows the list has its bar too; hidden with the list.
  ASSERT_TRUE(steps({"key ctrl+1"}));
  ASSERT_TRUE(pumpUntil([&] { return list->GetViewMode() == kLV_ViewRows; }));
  EXPECT_TRUE(list->IsScrollBarShown());
  list->Hide();
  EXPECT_FALSE(IsWindowVisible(bar));
  list->Show();
  EXPECT_TRUE(IsWindowVisible(bar));
}

}  // namespace
