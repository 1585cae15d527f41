// The record information of a catalog window under Xvfb, driven by xdotool
// like a user: View > Information (Ctrl+I) shows the selected record's
// fields in place of the list; typed texts, a clicked check box, a date, a
// real, a date and time and a string-list entry are saved with Ctrl+S and
// read back with SQLite after the catalog was closed; a text that is no
// number stops the save and writes nothing; a long text edited at its end is
// saved whole (typing stops at the editor's limit); switching back to the list with edits pending asks, and
// "Don't Save" restores the values; a sound recorded from the media layer's
// test source through the recording dialog plays into its test sink and is
// saved, a cancelled recording keeps the record's sound, and a deleted one
// goes with the save; a record's relation row lists its related assets by
// name and a double click opens the one clicked; a change saved in another
// window while the pane holds edits asks, and each answer does what it says.
// Screenshots are kept in artifacts/.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "application/catalog/catalog_view.h"
#include "application/catalog/catalog_windows.h"
#include "application/catalog/record_list.h"
#include "application/catalog/preferences_dialog.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_tab.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "application/info/info_contents.h"
#include "application/info/info_item.h"
#include "application/info/info_picture.h"
#include "application/info/info_view.h"
#include "application/info/info_window.h"
#include "application/preview/print_view.h"
#include "application/shell/application.h"
#include "platform/media/media_engine.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/pack.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/time_utils.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/widgets/wdg_combo_popup.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/widgets/wdg_printer.h"
#include "platform/orvik/widgets/wdg_toolbar.h"
#include "platform/win32/comdlg/commdlg.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/dialog_api.h"
#include "platform/win32/controls/resource_api.h"
#include "platform/win32/kernel/module.h"
#include "platform/win32/user/user.h"
#include "platform/qcore/asset_xref.h"
#include "platform/qcore/audio_field.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/record_table.h"
#include "platform/qcore/content_provider.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/server.h"
#include "platform/qcore/server_store.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"
#include "platform/qcore/view_sets.h"
#include "tests/application/info/info_catalog.h"
#include "tests/support/ghostscript_pages.h"
#include "tests/support/screen.h"
#include "tests/support/test_env.h"
#include "tests/support/screen_test.h"

namespace {

namespace fs = std::filesystem;
using infotest::Record;

int run(const std::string& command) { return std::system(command.c_str()); }

class InfoScreenTest : public quorvel::test::ScreenTest {
 protected:
  static void SetUpTestSuite() {
    if (!startScreen("1024x768x24")->running()) return;
    ursAddStringsFolder(CLIENT_RESOURCES);
    uilAddLayoutFolder(CLIENT_RESOURCES);  // the dialogs' layouts, beside the program when installed
  }
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    if (run("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
    dir = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    app = std::make_unique<CApplication>(CLIENT_RESOURCES, nullptr);
    ASSERT_TRUE(app->initialize() && app->Initialize());
  }
  void TearDown() override {
    if (!app) return;
    closeWindows();
    app.reset();
  }
  void closeWindows() {
    while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
  }
  void pump(int turns = 50) { ScreenTest::pump(*app, turns); }
  template <class Done>
  bool pumpUntil(Done done, int ms = quorvel::test::kScreenDeadlineMs) {
    return ScreenTest::pumpUntil(*app, done, ms);
  }
  // xdotool from another thread while this one turns the loop (a dialog or a
  // menu runs its own loop until it is done).
  void xdotool(const std::string& args) { xdotoolSteps({args}); }
  // Several steps one after the other (a menu runs its own loop, so the
  // keys that answer it must come from the same thread).
  void xdotoolSteps(const std::vector<std::string>& steps) {
    quorvel::test::xdotoolSteps([this] { pump(20); }, steps);
    pump(60);
  }
  static std::string screenPoint(CP_Pane* pane, CP_Point local) {
    POINT p = pane->LocalToPort(local).ToPOINT();
    ClientToScreen(pane->GetPortWindow(), &p);
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }
  void clickAt(CP_Pane* pane, CP_Point local = {6, 6}) {
    xdotool("mousemove " + screenPoint(pane, local) + " click 1");
  }
  void screenshot(const std::string& name) { EXPECT_TRUE(shot(name)); }
  // A window on a new catalog of `records`, the first row clicked and the
  // information pane shown with Ctrl+I.
  CInfoView* openPane(const std::vector<Record>& records, const std::string& file = "Harbour", bool picture = false) {
    path = (dir / (file + ".ccf")).string();
    EXPECT_EQ(infotest::makeInfoCatalog(path, records, picture), "");
    return reopenPane();
  }
  // The same on the catalog made before.
  // A window on the catalog at `path` with its first row clicked; false
  // when either did not come.
  bool openOnFirstRow() {
    window = nullptr;
    if (app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &window) != 1 || !window)
      return false;
    pump(200);
    CRecordList* list = window->getRecordList();
    const CP_Rect first = list->GetCellRect(0, 0);
    clickAt(list, {first.left + 20, (first.top + first.bottom) / 2});
    return pumpUntil([&] { return list->GetSelectedRows() == std::vector<long>{0}; });
  }
  CInfoView* reopenPane() {
    EXPECT_TRUE(openOnFirstRow());
    if (!window) return nullptr;
    xdotool("key ctrl+i");
    EXPECT_TRUE(pumpUntil([&] { return window->isInfoPaneVisible(); }));
    auto* view = dynamic_cast<CInfoView*>(window->getInfoPane());
    EXPECT_NE(view, nullptr);
    if (view) pumpUntil([&] { return !view->contents()->records().empty(); });
    pump(100);
    return view;
  }
  // A window on `path` (or the one open, with `open` false) with all its
  // `count` records selected (the first row clicked, then Ctrl+A) and the
  // information pane shown with Ctrl+I; null when any step did not come.
  CInfoView* paneOnAll(size_t count, bool open = true) {
    if (open) {
      window = nullptr;
      if (app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &window) != 1 || !window)
        return nullptr;
      pump(200);
    }
    CRecordList* list = window->getRecordList();
    const CP_Rect first = list->GetCellRect(0, 0);
    clickAt(list, {first.left + 20, (first.top + first.bottom) / 2});
    xdotool("key ctrl+a");
    if (!pumpUntil([&] { return size_t(list->CountSelected()) == count; })) return nullptr;
    xdotool("key ctrl+i");
    if (!pumpUntil([&] { return window->isInfoPaneVisible(); })) return nullptr;
    auto* view = dynamic_cast<CInfoView*>(window->getInfoPane());
    if (!view || !pumpUntil([&] { return view->contents()->records().size() == count; })) return nullptr;
    return view;
  }
  // The row of the window's category tree that shows `name`, -1 when none
  // comes within the deadline.
  long treeRow(const std::string& name) {
    CTreeView* tree = window->getCategoryPane()->getMainTree();
    long row = -1;
    pumpUntil([&] {
      for (long r = 0; r < tree->getRowCount() && row < 0; ++r) {
        CXString n;
        if (tree->getModel()->getRowName(r, n) && n.getUTF8() == name) row = r;
      }
      return row >= 0;
    });
    return row;
  }
  // Clicks tree row `row`, then drags it with the mouse to the screen point
  // `to`, in steps as a hand moves (the press later than a double click).
  void dragTreeRow(long row, const std::string& to) {
    CTreeView* tree = window->getCategoryPane()->getMainTree();
    CXString name;
    tree->getModel()->getRowName(row, name);
    const CP_Rect r = tree->nameRect(row, tree->getModel()->getRowLevel(row), name);
    const std::string from = screenPoint(tree, {r.left + 4, (r.top + r.bottom) / 2});
    const std::string pause = std::to_string(GetDoubleClickTime() / 1000.0 + 0.2);
    xdotool("mousemove " + from + " click 1");
    xdotool("mousemove " + from + " sleep " + pause + " mousedown 1 sleep 0.2 mousemove_relative 8 8 sleep 0.2 "
            "mousemove_relative 8 8 sleep 0.2 mousemove " + to + " sleep 0.3 mousemove_relative 1 1 sleep 0.3 mouseup 1");
  }
  // The record the first row shows.
  std::string firstRecordName() {
    auto* view = dynamic_cast<CInfoView*>(window->getInfoPane());
    return view && view->contents()->findRow(qcore::kFieldRecordName)
               ? view->contents()->findRow(qcore::kFieldRecordName)->shownText().getUTF8()
               : "";
  }
  // Clicks into a row's text field, selects all of it and types `text`.
  void retype(CInfoItem* row, const std::string& text) {
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->textField(), nullptr);
    clickAt(row->textField());
    ASSERT_TRUE(pumpUntil([&] { return row->textField()->IsTarget(); }));
    // Ctrl+A again should the first press not have reached the field yet.
    auto allSelected = [&] {
      long start = 0, end = 0;
      row->textField()->GetSelection(start, end);
      return start == 0 && end == static_cast<long>(row->textField()->GetText().length());
    };
    for (int attempt = 0; attempt < 3 && !allSelected(); ++attempt) {
      xdotool("key ctrl+a");
      pumpUntil(allSelected, 5000);
    }
    ASSERT_TRUE(allSelected()) << "Ctrl+A did not select the field's text";
    // xdotool takes a leading minus for an option of its own.
    if (!text.empty() && text[0] == '-') xdotool("key minus");
    const std::string rest = !text.empty() && text[0] == '-' ? text.substr(1) : text;
    if (!rest.empty()) xdotool("type --delay 15 '" + rest + "'");
    ASSERT_TRUE(pumpUntil([&] { return row->textField()->GetText().getUTF8() == text; }, 20000))
        << row->textField()->GetText().getUTF8();
  }
  std::string stored(const std::string& record, const GUID& uid) { return infotest::storedValue(path, record, uid); }
  // Clicks the title bar of a window inside the program's frame, which
  // makes it the active one.
  void activate(CP_Window* w) {
    RECT r{};
    GetWindowRect(w->GetPortWindow(), &r);
    xdotool("mousemove " + std::to_string(r.left + 60) + " " + std::to_string(r.top + 8) + " click 1");
    pumpUntil([&] { return w->IsActive(); }, 10000);
  }
  // Presses `trigger` while another thread waits for the framework's
  // question dialog ("Question") and answers it: with the keys `answerKeys`,
  // or a click on the button `button` where the framework put it (the loop
  // waits in the dialog meanwhile). True when the dialog came.
  bool answerQuestion(const std::string& trigger, const std::string& answerKeys, long button = 0) {
    std::atomic<bool> found{false}, done{false};
    std::thread typist([&] {
      run("xdotool key " + trigger);
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!found && std::chrono::steady_clock::now() < end) {
        if (run("xdotool search --onlyvisible --name '^Question$' >/dev/null 2>&1") == 0) found = true;
        else std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (found && button) {
        std::string where;
        for (CP_Window* w : CP_Window::AllWindows())
          if (CP_Pane* b = w->GetTitle().getUTF8() == "Question" ? w->FindPaneByID(button) : nullptr)
            where = screenPoint(b, {20, 10});
        if (!where.empty()) run("xdotool mousemove " + where + " click 1");
      } else if (found) {
        run("xdotool key " + answerKeys);
      }
      done = true;
    });
    pumpUntil([&] { return done.load(); });
    typist.join();
    pump(60);
    return found;
  }

  // Clicks `pane` while another thread waits for the dialog titled `title`;
  // once it shows, the button `button` is clicked (0: the dialog is left to
  // end by itself, and nothing waits for it). True when the dialog came.
  bool clickIntoDialog(CP_Pane* pane, const std::string& title, long button) {
    std::atomic<bool> found{false}, done{false};
    const std::string where = screenPoint(pane, {6, 6});
    std::thread typist([&] {
      run("xdotool mousemove " + where + " click 1");
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (button && !found && std::chrono::steady_clock::now() < end) {
        if (run("xdotool search --onlyvisible --name '^" + title + "$' >/dev/null 2>&1") == 0) found = true;
        else std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      if (found && button) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::string at;
        for (CP_Window* w : CP_Window::AllWindows())
          if (CP_Pane* b = w->GetTitle().getUTF8() == title ? w->FindPaneByID(button) : nullptr) at = screenPoint(b, {20, 10});
        if (!at.empty()) run("xdotool mousemove " + at + " click 1");
      }
      done = true;
    });
    pumpUntil([&] { return done.load(); });
    typist.join();
    pumpUntil([&] {
      for (CP_Window* w : CP_Window::AllWindows())
        if (w->GetTitle().getUTF8() == title && w->IsVisible()) return false;
      return true;
    });
    pump(60);
    return found;
  }

  // Clicks into the first row's editor and presses Tab until `row` has the
  // keyboard; the rows scroll to show it.
  bool tabTo(CInfoItem* row) {
    CInfoContents* contents = dynamic_cast<CInfoContents*>(row->GetSuperView());
    if (!contents || contents->rows().empty() || !contents->rows().front()->textField()) return false;
    clickAt(contents->rows().front()->textField());
    if (!pumpUntil([&] { return contents->rows().front()->isCommandTarget(); }, 20000)) return false;
    for (size_t turn = 0; !row->isCommandTarget() && turn < contents->rows().size(); ++turn) xdotool("key Tab");
    const CP_Rect f = row->GetFrame();
    return row->isCommandTarget() && f.top >= 0 && f.bottom <= contents->GetFrameSize().height;
  }

  std::unique_ptr<CApplication> app;
  fs::path dir;
  std::string path;
  CCatalogView* window = nullptr;
  // A window on the catalog at `path`, its first row clicked and Records >
  // Record Information... chosen; the information window's view once it
  // shows that record, else null.
  CInfoView* openInfoWindow() {
    if (!openOnFirstRow()) return nullptr;
    xdotoolSteps({"key alt+r", "key d"});
    if (!pumpUntil([&] { return window->infoWindows().size() == 1; }, 20000)) return nullptr;
    auto* view = static_cast<CInfoView*>(window->infoWindows().front()->infoPane());
    return pumpUntil([&] { return view->contents()->records().size() == 1; }) ? view : nullptr;
  }
  // Clicks `pane` (a popup or a button with a menu) and, once its menu is
  // open, picks item `item` (from 1) with the keyboard; false when the menu
  // did not open and close again.
  bool chooseFromMenu(CP_Pane* pane, long item) {
    std::string keys;
    for (long i = 0; i < item; ++i) keys += " Down";
    const std::string at = screenPoint(pane, {pane->GetFrameSize().width / 2, pane->GetFrameSize().height / 2});
    std::atomic<bool> done{false}, opened{false};
    std::thread hand([&] {
      // A click lost under load is given again.
      const int shown = quorvel::test::shownWindows();
      for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        run("xdotool mousemove " + at + " click 1");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (!CUI_MDIMainWindow::IsMenuOpen() && std::chrono::steady_clock::now() < end)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        opened = CUI_MDIMainWindow::IsMenuOpen();
      }
      // The menu's window shows a moment after the flag.
      quorvel::test::waitUntil([&] { return quorvel::test::shownWindows() > shown; }, 5000);
      run("xdotool key --delay 60" + keys + " sleep 0.2 key Return");
      const auto closeBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (CUI_MDIMainWindow::IsMenuOpen() && std::chrono::steady_clock::now() < closeBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (CUI_MDIMainWindow::IsMenuOpen()) run("xdotool key Escape");
      done = true;
    });
    pumpUntil([&] { return done.load(); }, 40000);
    hand.join();
    pump(60);
    return opened;
  }
};

const std::vector<Record> kTwo = {{"Quay", "Old notes", false, 20240101, 7, 1.5, 1700000000u, 0},
                                  {"Pier", "Other notes", true, 20230505, 9, 4.25, 1710000000u, 1}};

TEST_F(InfoScreenTest, ThePaneShowsTheSelectedRecordAndSavesEveryEditedValue) {
  CInfoView* view = openPane(kTwo);
  ASSERT_NE(view, nullptr);
  CInfoContents* contents = view->contents();
  const std::string name = firstRecordName();
  ASSERT_TRUE(name == "Quay" || name == "Pier") << name;
  const Record& shown = name == "Quay" ? kTwo[0] : kTwo[1];
  // The rows show what the catalog holds.
  EXPECT_EQ(contents->findRow(infotest::kNotes)->shownText().getUTF8(), shown.notes);
  EXPECT_EQ(contents->findRow(infotest::kApproved)->checkValue(), shown.approved ? 1 : 0);
  EXPECT_EQ(contents->findRow(infotest::kCount)->shownText().getUTF8(), std::to_string(shown.count));
  EXPECT_EQ(contents->findRow(infotest::kPlace)->shownText().getUTF8(), infotest::places()[size_t(shown.place)]);
  CP_MenuStatus save = CP_M_Commander::QueryStatus(kCmdSaveInformation);
  EXPECT_FALSE(save.enabled) << "nothing to save yet";
  CP_MenuStatus pane = CP_M_Commander::QueryStatus(kCmdInformationPane);
  EXPECT_TRUE(pane.checked);
  screenshot("info-pane-loaded");

  // A second line typed at the end of the three-line notes.
  CInfoItem* notes = contents->findRow(infotest::kNotes);
  clickAt(notes->textField(), {notes->textField()->GetFrameSize().width - 8, 8});
  ASSERT_TRUE(pumpUntil([&] { return notes->textField()->IsTarget(); }));
  xdotool("key End");
  xdotool("key Return");
  xdotool("type --delay 15 'second line'");
  const std::string notesText = shown.notes + "\nsecond line";
  ASSERT_TRUE(pumpUntil([&] { return notes->textField()->GetText().getUTF8() == notesText; }));
  // The check box, clicked.
  CInfoItem* approved = contents->findRow(infotest::kApproved);
  clickAt(approved->checkBox());
  ASSERT_TRUE(pumpUntil([&] { return approved->checkValue() == (shown.approved ? 0 : 1); }));
  retype(contents->findRow(infotest::kTaken), "2024-02-29");
  retype(contents->findRow(infotest::kRating), "2.75");
  retype(contents->findRow(infotest::kShot), "2025-06-30 14:05:00");
  retype(contents->findRow(infotest::kCount), "-2147483648");
  // The place popup: the entry two below the shown one.
  CInfoItem* place = contents->findRow(infotest::kPlace);
  xdotoolSteps({"mousemove " + screenPoint(place->popup(), {6, 6}) + " click 1", "key Down", "key Down", "key Return"});
  ASSERT_TRUE(pumpUntil([&] { return place->popup()->GetControlVal() != shown.place + 1; }));
  const std::string chosen = place->shownText().getUTF8();
  EXPECT_TRUE(CP_M_Commander::QueryStatus(kCmdSaveInformation).enabled);
  screenshot("info-pane-edited");

  xdotool("key ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !contents->hasUnsavedChanges(); }));
  closeWindows();
  pump(50);
  DWORD shot = 0;
  ASSERT_TRUE(oiuStrToTime(CXString::fromUTF8("2025-06-30 14:05:00"), &shot));
  EXPECT_EQ(stored(name, infotest::kNotes), notesText);
  EXPECT_EQ(stored(name, infotest::kApproved), shown.approved ? "0" : "1");
  EXPECT_EQ(stored(name, infotest::kTaken), "20240229");
  EXPECT_EQ(stored(name, infotest::kRating), "2.75");
  EXPECT_EQ(stored(name, infotest::kShot), std::to_string(shot));
  EXPECT_EQ(stored(name, infotest::kCount), "-2147483648");
  EXPECT_EQ(stored(name, infotest::kPlace), chosen);
  // The other record kept its values.
  const Record& other = name == "Quay" ? kTwo[1] : kTwo[0];
  EXPECT_EQ(stored(other.name, infotest::kNotes), other.notes);
  EXPECT_EQ(stored(other.name, infotest::kCount), std::to_string(other.count));
}

TEST_F(InfoScreenTest, AValueItsFieldCannotTakeStopsTheSaveAndNothingIsWritten) {
  struct Case {
    GUID field;
    const char* typed;
  };
  // The first that passes and the first that fails, by field.
  const Case refused[] = {{infotest::kCount, "12a"},
                          {infotest::kCount, "2147483648"},
                          {infotest::kRating, "2,5x"},
                          {infotest::kTaken, "2023-02-29"},
                          {infotest::kShot, "tomorrow"}};
  int n = 0;
  for (const Case& c : refused) {
    SCOPED_TRACE(c.typed);
    CInfoView* view = openPane(kTwo, "Refused" + std::to_string(n++));
    ASSERT_NE(view, nullptr);
    CInfoContents* contents = view->contents();
    const std::string name = firstRecordName();
    const Record& shown = name == "Quay" ? kTwo[0] : kTwo[1];
    // A good edit beside the bad one: it is not written either.
    retype(contents->findRow(infotest::kNotes), "kept back");
    retype(contents->findRow(c.field), c.typed);
    EXPECT_TRUE(answerQuestion("ctrl+s", "Return")) << "a message names the field";
    EXPECT_TRUE(contents->hasUnsavedChanges()) << "the edits stay";
    EXPECT_TRUE(contents->findRow(c.field)->textField()->IsTarget()) << "the refused field takes the focus";
    if (n == 1) screenshot("info-refused");
    closeWindows();
    pump(20);
    EXPECT_EQ(stored(name, infotest::kNotes), shown.notes);
    EXPECT_EQ(stored(name, infotest::kCount), std::to_string(shown.count));
  }
  // The last values that fit are saved.
  CInfoView* view = openPane(kTwo, "Fitting");
  ASSERT_NE(view, nullptr);
  CInfoContents* contents = view->contents();
  const std::string name = firstRecordName();
  retype(contents->findRow(infotest::kCount), "2147483647");
  xdotool("key ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !contents->hasUnsavedChanges(); }));
  closeWindows();
  pump(20);
  EXPECT_EQ(stored(name, infotest::kCount), "2147483647");
}

TEST_F(InfoScreenTest, ALongTextEditedAtItsEndIsSavedWhole) {
  std::string text;
  for (int i = 0; text.size() < 100000; ++i) text += "word" + std::to_string(i % 10) + " ";
  text.resize(100000);
  CInfoView* view = openPane({{"Long", text, false, 20240101, 1, 1.0, 1700000000u, 0}});
  ASSERT_NE(view, nullptr);
  CInfoItem* notes = view->contents()->findRow(infotest::kNotes);
  ASSERT_EQ(notes->textField()->GetText().length(), 100000u) << "the editor holds the whole text";
  clickAt(notes->textField(), {20, 8});
  ASSERT_TRUE(pumpUntil([&] { return notes->textField()->IsTarget(); }));
  // Typing stops at the editor's limit; the end of the text is edited by
  // taking characters away.
  xdotool("key ctrl+End");
  xdotool("type --delay 20 'more'");
  pump(100);
  EXPECT_EQ(notes->textField()->GetText().length(), 100000u);
  xdotool("key BackSpace BackSpace BackSpace");
  ASSERT_TRUE(pumpUntil([&] { return notes->textField()->GetText().length() == 99997u; }, 20000));
  xdotool("key ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !view->contents()->hasUnsavedChanges(); }));
  closeWindows();
  pump(20);
  EXPECT_EQ(stored("Long", infotest::kNotes), text.substr(0, 99997));
}

TEST_F(InfoScreenTest, LeavingThePaneWithEditsAsksAndDontSaveRestoresTheValues) {
  CInfoView* view = openPane(kTwo);
  ASSERT_NE(view, nullptr);
  CInfoContents* contents = view->contents();
  const std::string name = firstRecordName();
  const Record& shown = name == "Quay" ? kTwo[0] : kTwo[1];
  retype(contents->findRow(infotest::kCount), "41");
  // View > As List (Ctrl+1) asks; another process waits for the question
  // and presses its button (Escape for Cancel, a click on Don't Save).
  auto answer = [&](long button) {
    EXPECT_TRUE(answerQuestion("ctrl+1", "Escape", button == 2 ? 0 : button)) << "the question came";
  };
  answer(2);
  EXPECT_TRUE(window->isInfoPaneVisible());
  EXPECT_EQ(contents->findRow(infotest::kCount)->shownText().getUTF8(), "41");
  // Back in the window, as a user clicks into it.
  clickAt(contents->findRow(infotest::kCount)->textField());
  ASSERT_TRUE(pumpUntil([&] { return contents->findRow(infotest::kCount)->textField()->IsTarget(); }, 20000));
  answer(4);
  ASSERT_TRUE(pumpUntil([&] { return window->getRecordList()->IsVisible(); }));
  EXPECT_FALSE(window->isInfoPaneVisible());
  EXPECT_EQ(contents->findRow(infotest::kCount)->shownText().getUTF8(), std::to_string(shown.count));
  closeWindows();
  pump(20);
  EXPECT_EQ(stored(name, infotest::kCount), std::to_string(shown.count));
}

bool haveSoundElements() {
  return media::mdaStartEngine() && media::mdaHasElement("audiotestsrc") && media::mdaHasElement("appsink") &&
         media::mdaHasElement("filesink");
}

// The recording settings of the record information: only the rate is set,
// the rest keeps its defaults.
void setRecordingRate(uint32_t hertz) {
  CPack pack = CPack::record();
  pack.putInt32(fourCC("SplR"), static_cast<int32_t>(hertz << 16));
  ASSERT_TRUE(qcore::prefSetPack("/MoPr/audio-field-settings-0", pack));
}

TEST_F(InfoScreenTest, ASoundRecordedFromTheSourceEndsTheDialogPlaysAndIsSaved) {
  if (!haveSoundElements()) GTEST_SKIP() << "the media engine or its test elements are not installed";
  if (!app->mediaAvailable()) GTEST_SKIP() << "the media engine did not start";
  CInfoView* view = openPane(kTwo, "Sound");
  ASSERT_NE(view, nullptr);
  const std::string name = firstRecordName();
  CInfoItem* voice = view->contents()->findRow(infotest::kVoice);
  ASSERT_NE(voice, nullptr);
  EXPECT_FALSE(voice->hasSound());
  EXPECT_TRUE(voice->recordButton()->IsEnabled());
  EXPECT_FALSE(voice->playButton()->IsEnabled()) << "nothing to play yet";
  EXPECT_FALSE(voice->deleteButton()->IsEnabled());

  ASSERT_TRUE(tabTo(voice));
  // A source that ends by itself after half a second: the dialog closes and
  // the recording stays (it may close before another process sees it).
  setRecordingRate(8000);
  media::mdaSetAudioSource("audiotestsrc volume=0.5 samplesperbuffer=800 num-buffers=5");
  clickIntoDialog(voice->recordButton(), "Record Sound", 0);
  media::mdaSetAudioSource("");
  ASSERT_TRUE(voice->hasSound());
  EXPECT_TRUE(voice->hasUnsavedChanges());
  tAudioFieldInfo info;
  ASSERT_EQ(voice->audioField().getInfo(&info), 1);
  EXPECT_EQ(info.sampleRate >> 16, 8000u) << "the stored rate";
  EXPECT_EQ(info.sampleSize, 16) << "the default sample size";
  EXPECT_EQ(info.channels, 1);
  EXPECT_TRUE(voice->playButton()->IsEnabled());
  EXPECT_TRUE(voice->deleteButton()->IsEnabled());
  screenshot("info-sound-recorded");

  // Play: the test sink hears every sample.
  const fs::path heard = dir / "heard.raw";
  media::mdaSetAudioSink("audio/x-raw,format=S16LE,channels=1,rate=8000 ! filesink location=" + heard.string());
  clickAt(voice->playButton());
  ASSERT_TRUE(pumpUntil([&] {
    std::error_code ec;
    return !voice->isPlaying() && fs::file_size(heard, ec) == voice->audioField().getSampleDataSize();
  })) << "the sink heard " << (fs::exists(heard) ? fs::file_size(heard) : 0) << " bytes";
  media::mdaSetAudioSink("");
  EXPECT_FALSE(voice->stopButton()->IsEnabled()) << "stop goes once the sound ended";

  const auto* bytes = static_cast<const uint8_t*>(voice->audioField().lockData());
  const std::vector<uint8_t> recorded(bytes, bytes + voice->audioField().getDataSize());
  voice->audioField().unlockData();
  xdotool("key ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !view->contents()->hasUnsavedChanges(); }));
  closeWindows();
  pump(20);
  EXPECT_EQ(infotest::storedBytes(path, name, infotest::kVoice), recorded);
  EXPECT_EQ(infotest::storedBytes(path, name == "Quay" ? "Pier" : "Quay", infotest::kVoice), std::vector<uint8_t>())
      << "the other record has none";
}

TEST_F(InfoScreenTest, ACancelledRecordingKeepsTheSoundAndADeletedOneGoesWithTheSave) {
  if (!haveSoundElements()) GTEST_SKIP() << "the media engine or its test elements are not installed";
  if (!app->mediaAvailable()) GTEST_SKIP() << "the media engine did not start";
  const std::vector<uint8_t> earlier = CAudioField::makeWav(std::vector<uint8_t>(400, 0x80).data(), 400, 8000, 8, 1);
  std::vector<Record> records = kTwo;
  for (Record& r : records) r.voice = earlier;
  CInfoView* view = openPane(records, "Voices");
  ASSERT_NE(view, nullptr);
  const std::string name = firstRecordName();
  CInfoContents* contents = view->contents();
  CInfoItem* voice = contents->findRow(infotest::kVoice);
  ASSERT_NE(voice, nullptr);
  ASSERT_TRUE(voice->hasSound());
  EXPECT_EQ(voice->audioField().getDataSize(), earlier.size());

  ASSERT_TRUE(tabTo(voice));
  // A live source never ends: Cancel drops the recording.
  setRecordingRate(8000);
  media::mdaSetAudioSource("audiotestsrc is-live=true samplesperbuffer=400");
  EXPECT_TRUE(clickIntoDialog(voice->recordButton(), "Record Sound", 2));
  media::mdaSetAudioSource("");
  EXPECT_TRUE(voice->hasSound());
  EXPECT_EQ(voice->audioField().getDataSize(), earlier.size()) << "the record's sound stays";
  EXPECT_FALSE(contents->hasUnsavedChanges());

  // Delete is an edit that the save writes.
  clickAt(voice->deleteButton());
  ASSERT_TRUE(pumpUntil([&] { return !voice->hasSound(); }));
  EXPECT_TRUE(contents->hasUnsavedChanges());
  xdotool("key ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !contents->hasUnsavedChanges(); }));
  closeWindows();
  pump(20);
  EXPECT_EQ(infotest::storedBytes(path, name, infotest::kVoice), std::vector<uint8_t>());
  EXPECT_EQ(infotest::storedBytes(path, name == "Quay" ? "Pier" : "Quay", infotest::kVoice), earlier);
}

}  // namespace

namespace {

TEST_F(InfoScreenTest, AnInformationWindowAsksBeforeClosingAndReopensWhereItWasAfterARestart) {
  path = (dir / "Windows.ccf").string();
  ASSERT_EQ(infotest::makeInfoCatalog(path, kTwo), "");
  CInfoView* view = openInfoWindow();
  ASSERT_NE(view, nullptr);
  CInfoWindow* info = view->ownerWindow();
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(view->contents()->records().size(), 1u);
  EXPECT_NE(info->GetTitle().getUTF8().find(firstRecordName().empty() ? "" : view->contents()->findRow(qcore::kFieldRecordName)->shownText().getUTF8()), std::string::npos);
  info->SetLocation({130, 70});
  pump(50);
  const CP_Rect placed = info->GetSavableLocation();

  // An edit, then Escape: the question; Escape again answers Cancel and the window stays.
  retype(view->contents()->findRow(infotest::kCount), "55");
  const bool found = answerQuestion("Escape", "Escape");
  EXPECT_TRUE(found) << "closing with an edit asks";
  ASSERT_EQ(window->infoWindows().size(), 1u) << "Cancel keeps the window";
  EXPECT_EQ(view->contents()->findRow(infotest::kCount)->shownText().getUTF8(), "55");
  // Without edits Escape closes it, and its placement is kept.
  view->contents()->revertChanges();
  clickAt(view->contents()->findRow(infotest::kCount)->textField());
  xdotool("key Escape");
  ASSERT_TRUE(pumpUntil([&] { return window->infoWindows().empty(); }, 20000));
  std::vector<uint8_t> stored(20);
  ASSERT_EQ(CPrefs::getPrefBinary(kRecordInfoPlacementPref, stored.data(), stored.size()), 1);
  InfoWindowPlacement placement;
  ASSERT_TRUE(unpackInfoWindowPlacement(stored, &placement));
  EXPECT_EQ(placement.state, 1);
  EXPECT_EQ(placement.left, placed.left);
  EXPECT_EQ(placement.top, placed.top);

  // After a restart the next information window opens there.
  closeWindows();
  app.reset();
  app = std::make_unique<CApplication>(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app->initialize() && app->Initialize());
  view = openInfoWindow();
  ASSERT_NE(view, nullptr);
  const CP_Rect again = view->ownerWindow()->GetSavableLocation();
  EXPECT_EQ(again.left, placed.left);
  EXPECT_EQ(again.top, placed.top);
  screenshot("info-window");
}

}  // namespace

namespace {

TEST_F(InfoScreenTest, ARecordChangedElsewhereAfterAnOwnSaveIsShown) {
  CInfoView* view = openPane(kTwo, "Outside");
  ASSERT_NE(view, nullptr);
  CInfoContents* contents = view->contents();
  retype(contents->findRow(infotest::kNotes), "own save");
  xdotool("key ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !contents->hasUnsavedChanges(); }));
  EXPECT_EQ(contents->findRow(infotest::kNotes)->shownText().getUTF8(), "own save");
  // Another window of the program changes the record and saves it.
  const tInfoItemRec& shown = contents->records().front();
  CInterfacePtr<qcore::IAssetTag> tag;
  tag.attach(window->getCollection()->getAssetTag(shown.catalogId, shown.itemId));
  ASSERT_TRUE(tag);
  CInterfacePtr<qcore::IAssetInformation> info;
  ASSERT_TRUE(SUCCEEDED(tag.queryInterface(qcore::IID_IAssetInformation, info)));
  ASSERT_TRUE(SUCCEEDED(info->SetString(infotest::kNotes, reinterpret_cast<const WCHAR*>(u"changed elsewhere"))));
  ASSERT_TRUE(SUCCEEDED(tag->Save()));
  EXPECT_TRUE(pumpUntil([&] { return contents->findRow(infotest::kNotes)->shownText().getUTF8() == "changed elsewhere"; },
                        20000))
      << "the change after the own save is not taken for its echo";
}

}  // namespace

namespace {

HWND waitForDialog(const char* title) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", title); w; w = FindWindowExA(nullptr, w, "#32770", title))
      if (IsWindowVisible(w)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

TEST_F(InfoScreenTest, PrintingTheInformationPutsARowTallerThanAPageOnAPageOfItsOwn) {
  // Notes of 300 lines: taller than a page.
  std::string notes;
  for (int i = 0; i < 300; ++i) notes += "line " + std::to_string(i) + "\n";
  CInfoView* view = openPane({{"Tall", notes, true, 20240101, 3, 1.0, 1700000000u, 2}}, "Printed");
  ASSERT_NE(view, nullptr);
  const std::string file = (dir / "information.ps").string();
  std::filesystem::remove(file);
  std::thread print([&] {
    HWND dialog = waitForDialog("Print");
    if (!dialog) return;
    SendMessageA(GetDlgItem(dialog, kPrintDlgToFile), BM_CLICK, 0, 0);
    SetDlgItemTextA(dialog, kPrintDlgFileName, file.c_str());
    PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  });
  // File > Print (Ctrl+P) while a row of the pane has the keyboard.
  clickAt(view->contents()->findRow(infotest::kCount)->textField());
  std::thread typist([] { run("xdotool key ctrl+p"); });
  EXPECT_TRUE(pumpUntil([&] { return std::filesystem::exists(file) && quorvel::test::ghostscriptPages(file) > 0; }));
  print.join();
  typist.join();
  // The name on page 1; the notes alone on page 2, cut at its end; the other rows on page 3.
  EXPECT_EQ(quorvel::test::ghostscriptPages(file), 3);
  CP_Printer::Instance().Settings() = CP_PrintSettings{};

  // An information window's Preview button shows the same three pages.
  closeWindows();
  CInfoView* inWindow = openInfoWindow();
  ASSERT_NE(inWindow, nullptr);
  CUI_ToolbarButton* preview = inWindow->toolbar() ? inWindow->toolbar()->getButtonByID(255) : nullptr;
  ASSERT_TRUE(preview && preview->pane);
  ASSERT_TRUE(pumpUntil([&] { return preview->isEnabled(); }));
  clickAt(preview->pane, {preview->pane->GetFrameSize().width / 2, preview->pane->GetFrameSize().height / 2});
  ASSERT_TRUE(pumpUntil([&] { return window->printPreviews().size() == 1; }, 20000)) << "the print preview opened";
  EXPECT_EQ(window->printPreviews().front()->pageCount(), 3);
  screenshot("info-print-preview");
  window->closePrintPreviews();
}

}  // namespace

namespace {

TEST_F(InfoScreenTest, SeveralRecordsWithDifferentValuesShowThePlaceholderAndTakeTheNewValueAll) {
  const std::vector<Record> three = {{"One", "first", false, 20240101, 1, 1.0, 1700000000u, 0},
                                     {"Two", "second", true, 20240101, 1, 2.0, 1700000000u, 1},
                                     {"Three", "third", false, 20240101, 1, 3.0, 1700000000u, 2}};
  path = (dir / "Three.ccf").string();
  ASSERT_EQ(infotest::makeInfoCatalog(path, three), "");
  CInfoView* view = paneOnAll(3);
  ASSERT_NE(view, nullptr);
  CInfoContents* contents = view->contents();
  CInfoItem* notes = contents->findRow(infotest::kNotes);
  EXPECT_TRUE(notes->valuesDiffer());
  EXPECT_TRUE(notes->shownText().isEmpty()) << "differing texts show the placeholder over an empty editor";
  EXPECT_EQ(contents->findRow(infotest::kApproved)->checkValue(), 2) << "differing booleans are mixed";
  EXPECT_FALSE(contents->findRow(infotest::kCount)->valuesDiffer()) << "the same count in all three";
  EXPECT_EQ(contents->findRow(infotest::kCount)->shownText().getUTF8(), "1");
  CInfoItem* voice = contents->findRow(infotest::kVoice);
  ASSERT_NE(voice, nullptr);
  EXPECT_FALSE(voice->hasSound()) << "several records show no sound";
  EXPECT_TRUE(voice->recordButton()->IsEnabled());
  EXPECT_FALSE(voice->playButton()->IsEnabled());
  EXPECT_FALSE(voice->deleteButton()->IsEnabled());
  screenshot("info-three-records");
  // Saving a text over differing texts asks where it goes: a cancel keeps
  // the edit and writes nothing; then after, before and in place of each
  // record's text, each read back after the window closed.
  struct Step {
    const char* typed;
    std::vector<long> answers;
    std::function<std::string(const Record&)> expected;
  };
  const Step steps[] = {
      {"common", {2, kAnswerTextAfter}, [](const Record& r) { return r.notes + "\rcommon"; }},
      {"front", {kAnswerTextBefore}, [](const Record& r) { return "front\r" + r.notes + "\rcommon"; }},
      {"common", {kAnswerTextReplace}, [](const Record&) { return std::string("common"); }},
  };
  for (const Step& step : steps) {
    if (&step != &steps[0]) {
      view = paneOnAll(3);
      ASSERT_NE(view, nullptr);
      contents = view->contents();
      notes = contents->findRow(infotest::kNotes);
    }
    retype(notes, step.typed);
    for (long answer : step.answers) {
      ASSERT_TRUE(notes->valuesDiffer());
      // Back in the window, as a user clicks into it after a dialog.
      clickAt(notes->textField());
      ASSERT_TRUE(pumpUntil([&] { return notes->textField()->IsTarget(); }));
      ASSERT_TRUE(answerQuestion("ctrl+s", "", answer)) << "the question for " << answer;
      ASSERT_TRUE(pumpUntil([&] { return contents->hasUnsavedChanges() == (answer == 2); })) << answer;
    }
    const bool common = step.answers.back() == kAnswerTextReplace;
    EXPECT_EQ(notes->valuesDiffer(), !common) << "the row shows the text only when all records agree";
    closeWindows();
    pump(20);
    for (const Record& r : three) {
      EXPECT_EQ(stored(r.name, infotest::kNotes), step.expected(r)) << r.name << " " << step.answers.back();
      EXPECT_EQ(stored(r.name, infotest::kApproved), r.approved ? "1" : "0") << "a mixed check box is not written";
    }
  }
}

// One record asks nothing: its text is simply replaced.
TEST_F(InfoScreenTest, SavingTheTextOfOneRecordAsksNoQuestion) {
  CInfoView* view = openPane(kTwo);
  ASSERT_NE(view, nullptr);
  CInfoItem* notes = view->contents()->findRow(infotest::kNotes);
  const std::string name = firstRecordName();
  retype(notes, "only");
  EXPECT_FALSE(answerQuestion("ctrl+s", "Escape")) << "no question for one record";
  ASSERT_TRUE(pumpUntil([&] { return !view->contents()->hasUnsavedChanges(); }));
  closeWindows();
  pump(20);
  EXPECT_EQ(stored(name, infotest::kNotes), "only");
}

// The colour at (x, y) of PNG bytes and their size; 0xFFFFFFFF when they are no picture.
struct PngPixels {
  long width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(long x, long y) const { return pixels.empty() ? 0xFFFFFFFFu : pixels[size_t(y * width + x)] & 0xFFFFFF; }
};
PngPixels readPng(const std::vector<uint8_t>& png) {
  PngPixels out;
  CInterfacePtr<IPixmap> p;
  p.attach(opmPixmapFromPNG(png.data(), png.size()));
  LONG depth = 0, w = 0, h = 0;
  const uint32_t* px = nullptr;
  if (!p || FAILED(p->GetInfo(&depth, &w, &h)) || FAILED(p->GetNativePixels(&px)) || !px) return out;
  out.width = w, out.height = h;
  out.pixels.assign(px, px + size_t(w) * size_t(h));
  return out;
}
PngPixels wellPixels(CInfoItem* row) {
  IPixmap* p = row->pictureWell()->pixmap();
  std::vector<uint8_t> png = p ? opmPixmapToPNG(p) : std::vector<uint8_t>{};
  return readPng(png);
}

// 40 x 20: red on the left half, blue on the right.
std::vector<uint32_t> redBlueHalves() {
  std::vector<uint32_t> rgb(40 * 20);
  for (long y = 0; y < 20; ++y)
    for (long x = 0; x < 40; ++x) rgb[size_t(y * 40 + x)] = x < 20 ? 0xFF0000 : 0x0000FF;
  return rgb;
}

// Another program that offers a picture as PNG on the X clipboard until it
// loses it (or this ends it).
struct ClipboardOffer {
  ClipboardOffer(const fs::path& png, const std::vector<uint32_t>& rgb, long width, long height) {
    std::string error;
    if (!qcore::encodePicture(rgb, width, height, qcore::kPicturePNG, png.string(), error)) return;
    pipe = popen(("exec " + std::string(PEER) + " own image/png '" + png.string() + "'").c_str(), "r");
    char line[32] = {};
    ready = pipe && std::fgets(line, sizeof line, pipe) && std::sscanf(line, "ready %d", &pid) == 1;
  }
  ~ClipboardOffer() {
    if (pid > 0) kill(pid, SIGTERM);  // the peer this test started
    if (pipe) pclose(pipe);
  }
  FILE* pipe = nullptr;
  int pid = 0;
  bool ready = false;
};

// A picture another program put on the X clipboard, pasted into a
// picture field with Ctrl+V and turned with Ctrl+Shift+R, is saved turned with
// the rotation beside it reset; turned twice more it stores the sum of the
// turns; Ctrl+C hands it to other programs as PNG; Backspace and a save
// delete it.
TEST_F(InfoScreenTest, APicturePastedFromAnotherProgramIsTurnedCopiedAndSaved) {
  const Record one{"Quay", "notes", false, 20240101, 7, 1.5, 1700000000u, 0};
  CInfoView* view = openPane({one}, "Pictures", true);
  ASSERT_NE(view, nullptr);
  CInfoItem* photo = view->contents()->findRow(infotest::kPhoto);
  ASSERT_NE(photo, nullptr);
  ASSERT_NE(photo->pictureWell(), nullptr);
  EXPECT_EQ(photo->pictureWell()->pixmap(), nullptr) << "the record has no picture yet";
  const ClipboardOffer offer(dir / "offer.png", redBlueHalves(), 40, 20);
  ASSERT_TRUE(offer.ready);

  clickAt(photo->pictureWell(), {20, 20});
  ASSERT_TRUE(pumpUntil([&] { return photo->isCommandTarget(); }));
  EXPECT_TRUE(CP_M_Commander::QueryStatus(13).enabled) << "paste is offered";
  xdotool("key ctrl+v");
  ASSERT_TRUE(pumpUntil([&] { return wellPixels(photo).width == 40; })) << "the picture was pasted";
  EXPECT_EQ(wellPixels(photo).at(5, 10), 0xFF0000u);
  xdotool("key ctrl+shift+r");
  ASSERT_TRUE(pumpUntil([&] { return wellPixels(photo).width == 20; })) << "turned a quarter to the right";
  EXPECT_EQ(wellPixels(photo).at(10, 5), 0xFF0000u) << "the left half is on top";
  EXPECT_EQ(wellPixels(photo).at(10, 35), 0x0000FFu);
  screenshot("info-picture-pasted");
  xdotool("key ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !view->contents()->hasUnsavedChanges(); }));
  closeWindows();
  pump(20);
  PngPixels saved = readPng(infotest::storedBytes(path, "Quay", infotest::kPhoto));
  ASSERT_EQ(saved.width, 20);
  ASSERT_EQ(saved.height, 40);
  EXPECT_EQ(saved.at(10, 5), 0xFF0000u);
  EXPECT_EQ(stored("Quay", qcore::kPropertyRotation), "0") << "a replaced picture starts unturned";

  // Two quarter turns of the stored picture add to the stored rotation.
  view = reopenPane();
  ASSERT_NE(view, nullptr);
  photo = view->contents()->findRow(infotest::kPhoto);
  ASSERT_EQ(wellPixels(photo).width, 20) << "the saved picture is shown";
  clickAt(photo->pictureWell(), {20, 20});
  ASSERT_TRUE(pumpUntil([&] { return photo->isCommandTarget(); }));
  xdotool("key ctrl+shift+r");
  xdotool("key ctrl+shift+r");
  ASSERT_TRUE(pumpUntil([&] { return photo->rotationCount() == 2; }));
  EXPECT_EQ(wellPixels(photo).at(10, 5), 0x0000FFu) << "half a turn puts blue on top";
  // Copied, another program reads it as PNG; the row stays unchanged by it.
  xdotool("key ctrl+c");
  std::vector<uint8_t> copied;
  ASSERT_TRUE(pumpUntil([&] {
    FILE* get = popen(("'" + std::string(PEER) + "' get image/png").c_str(), "r");
    copied.clear();
    char buf[4096];
    for (size_t n; get && (n = std::fread(buf, 1, sizeof buf, get)) > 0;) copied.insert(copied.end(), buf, buf + n);
    if (get) pclose(get);
    return readPng(copied).width == 20;
  }, 20000)) << "the copy reached the X clipboard";
  EXPECT_EQ(readPng(copied).at(10, 5), 0x0000FFu);
  xdotool("key ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !view->contents()->hasUnsavedChanges(); }));
  closeWindows();
  pump(20);
  saved = readPng(infotest::storedBytes(path, "Quay", infotest::kPhoto));
  EXPECT_EQ(saved.at(10, 5), 0x0000FFu);
  EXPECT_EQ(stored("Quay", qcore::kPropertyRotation), "2");

  // Backspace clears the well; the save deletes the picture.
  view = reopenPane();
  ASSERT_NE(view, nullptr);
  photo = view->contents()->findRow(infotest::kPhoto);
  clickAt(photo->pictureWell(), {20, 20});
  ASSERT_TRUE(pumpUntil([&] { return photo->isCommandTarget(); }));
  xdotool("key BackSpace");
  ASSERT_TRUE(pumpUntil([&] { return photo->pictureWell()->pixmap() == nullptr; }));
  xdotool("key ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !view->contents()->hasUnsavedChanges(); }));
  closeWindows();
  pump(20);
  EXPECT_TRUE(infotest::storedBytes(path, "Quay", infotest::kPhoto).empty());
}

// With two records shown the well is empty; a pasted picture goes into both,
// and each of them starts unturned.
TEST_F(InfoScreenTest, APicturePastedForTwoRecordsIsSavedUnturnedInBoth) {
  const std::vector<Record> two = {{"Quay", "a", false, 20240101, 7, 1.5, 1700000000u, 0},
                                   {"Pier", "b", true, 20230505, 9, 4.25, 1710000000u, 1}};
  path = (dir / "TwoPictures.ccf").string();
  ASSERT_EQ(infotest::makeInfoCatalog(path, two, true), "");
  CInfoView* view = paneOnAll(2);
  ASSERT_NE(view, nullptr);
  CInfoItem* photo = view->contents()->findRow(infotest::kPhoto);
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->pictureWell()->pixmap(), nullptr) << "several records show no picture";
  const ClipboardOffer offer(dir / "offer.png", std::vector<uint32_t>(8 * 6, 0x00FF00), 8, 6);
  ASSERT_TRUE(offer.ready);
  clickAt(photo->pictureWell(), {20, 20});
  ASSERT_TRUE(pumpUntil([&] { return photo->isCommandTarget(); }));
  xdotool("key ctrl+v");
  ASSERT_TRUE(pumpUntil([&] { return wellPixels(photo).width == 8; }));
  xdotool("key ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !view->contents()->hasUnsavedChanges(); }));
  closeWindows();
  pump(20);
  for (const Record& r : two) {
    const PngPixels saved = readPng(infotest::storedBytes(path, r.name, infotest::kPhoto));
    EXPECT_EQ(saved.width, 8) << r.name;
    EXPECT_EQ(saved.at(1, 1), 0x00FF00u) << r.name;
    EXPECT_EQ(stored(r.name, qcore::kPropertyRotation), "0") << r.name << " starts unturned";
  }
}

// The Categories row lists what every shown record has; Backspace takes the
// selected category from the record at once, "Don't Save" puts it back, and a
// save writes the removal.
TEST_F(InfoScreenTest, ACategoryRemovedFromTheListIsAnEditTheSaveWritesAndRevertUndoes) {
  std::vector<Record> two = {{"Quay", "a", false, 20240101, 7, 1.5, 1700000000u, 0},
                             {"Pier", "b", true, 20230505, 9, 4.25, 1710000000u, 1}};
  two[0].categories = {"Boats", "Harbour"};
  two[1].categories = {"Harbour", "Nets"};
  path = (dir / "Categories.ccf").string();
  ASSERT_EQ(infotest::makeInfoCatalog(path, two), "");
  CInfoView* view = paneOnAll(2);
  ASSERT_NE(view, nullptr);
  CInfoContents* contents = view->contents();
  CInfoItem* categories = contents->findRow(qcore::kFieldCategories);
  ASSERT_NE(categories, nullptr);
  ASSERT_NE(categories->categoryList(), nullptr);
  CInfoCategoryList* shown = categories->categoryList();
  ASSERT_EQ(shown->CountItems(), 1) << "only the category both records have";
  EXPECT_EQ(shown->GetItemText(0, 0).getUTF8(), "Harbour");
  screenshot("info-categories");

  // Removed, then "Don't Save" when leaving the pane: both keep it.
  const std::string row0 = screenPoint(shown, {20, shown->GetItemRect(0).top + 4});
  xdotoolSteps({"mousemove " + row0 + " click 1", "key BackSpace"});
  ASSERT_TRUE(pumpUntil([&] { return shown->CountItems() == 0; })) << "the list loses it at once";
  EXPECT_TRUE(contents->hasUnsavedChanges());
  ASSERT_TRUE(answerQuestion("ctrl+1", "", 4)) << "leaving asks";
  ASSERT_TRUE(pumpUntil([&] { return !window->isInfoPaneVisible(); }));
  // Back in the list, as a user clicks into it after a dialog.
  view = paneOnAll(2, false);
  ASSERT_NE(view, nullptr);
  contents = view->contents();
  shown = contents->findRow(qcore::kFieldCategories)->categoryList();
  ASSERT_TRUE(pumpUntil([&] { return shown->CountItems() == 1; })) << "the category is back";

  // Removed and saved: gone from both records, the others stay.
  const std::string again = screenPoint(shown, {20, shown->GetItemRect(0).top + 4});
  xdotoolSteps({"mousemove " + again + " click 1", "key BackSpace"});
  ASSERT_TRUE(pumpUntil([&] { return shown->CountItems() == 0; }));
  xdotool("key ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !contents->hasUnsavedChanges(); }));
  closeWindows();
  pump(20);
  EXPECT_EQ(infotest::storedCategories(path, "Quay"), (std::vector<std::string>{"Boats"}));
  EXPECT_EQ(infotest::storedCategories(path, "Pier"), (std::vector<std::string>{"Nets"}));

  // A category dragged from the window's tree onto the list of the one shown
  // record is given to it; the save writes it.
  view = reopenPane();
  ASSERT_NE(view, nullptr);
  const std::string name = firstRecordName();
  shown = view->contents()->findRow(qcore::kFieldCategories)->categoryList();
  ASSERT_TRUE(pumpUntil([&] { return shown->CountItems() == 1; }));
  const std::string dropped = name == "Quay" ? "Nets" : "Boats";  // the one it lacks
  const long nets = treeRow(dropped);  // the dragged category's row
  ASSERT_GE(nets, 0) << "the tree shows the category";
  CTreeBase* model = window->getCategoryPane()->getMainTree()->getModel();
  dragTreeRow(nets, screenPoint(shown, {30, 20}));
  ASSERT_TRUE(pumpUntil([&] { return shown->CountItems() == 2; })) << "the dropped category is listed";
  const long droppedRow = shown->FindItem(CXString::fromUTF8(dropped));
  ASSERT_GE(droppedRow, 0);
  screenshot("info-category-dropped");
  // A double click on it selects it in the tree.
  model->deselectRow(nets);  // the drag had selected it
  pump(20);
  ASSERT_FALSE(model->isRowSelected(nets));
  const std::string dropRow = screenPoint(shown, {20, shown->GetItemRect(droppedRow).top + 4});
  xdotool("mousemove " + dropRow + " click --repeat 2 --delay 80 1");
  ASSERT_TRUE(pumpUntil([&] { return model->isRowSelected(nets); })) << "the tree selects the category";
  // Back in the list to save.
  const std::string item = screenPoint(shown, {20, shown->GetItemRect(0).top + 4});
  xdotoolSteps({"mousemove " + item + " click 1", "key ctrl+s"});
  ASSERT_TRUE(pumpUntil([&] { return !view->contents()->hasUnsavedChanges(); }));
  closeWindows();
  pump(20);
  EXPECT_EQ(infotest::storedCategories(path, name), (std::vector<std::string>{"Boats", "Nets"})) << name;
}

// A PNG file another program drags onto the picture well becomes the
// record's picture; a file that is no picture is refused with a warning and
// the well keeps what it had.
TEST_F(InfoScreenTest, APictureFileDroppedFromAnotherProgramIsTakenAndABrokenOneRefused) {
  const Record one{"Quay", "notes", false, 20240101, 7, 1.5, 1700000000u, 0};
  CInfoView* view = openPane({one}, "DroppedPictures", true);
  ASSERT_NE(view, nullptr);
  CInfoItem* photo = view->contents()->findRow(infotest::kPhoto);
  ASSERT_NE(photo, nullptr);
  const fs::path png = dir / "dropped.png", broken = dir / "broken.png";
  std::string error;
  ASSERT_TRUE(qcore::encodePicture(std::vector<uint32_t>(12 * 9, 0x0000FF), 12, 9, qcore::kPicturePNG, png.string(), error));
  std::ofstream(broken) << "no picture at all";
  const std::string at = screenPoint(photo->pictureWell(), {20, 20});
  // The other program drags while this one turns its loop; 1 means no window
  // took drops there yet.
  auto dragFile = [&](const fs::path& file) {
    std::atomic<int> status{-1};
    for (int attempt = 0; attempt < 20 && (status == -1 || WEXITSTATUS(status.load()) == 1); ++attempt) {
      std::atomic<bool> done{false};
      std::thread source([&] {
        status = run(std::string(XDND_SOURCE) + " " + at + " '" + file.string() + "'");
        done = true;
      });
      pumpUntil([&] { return done.load(); });
      source.join();
    }
    return WEXITSTATUS(status.load());
  };
  EXPECT_EQ(dragFile(png), 0) << "the well took the drop";
  ASSERT_TRUE(pumpUntil([&] { return wellPixels(photo).width == 12; }));
  EXPECT_EQ(wellPixels(photo).at(3, 3), 0x0000FFu);
  // The broken file: the warning is answered, the picture stays.
  std::atomic<bool> warned{false};
  std::thread answer([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!warned && std::chrono::steady_clock::now() < end) {
      if (run("xdotool search --onlyvisible --name '^Warning$' >/dev/null 2>&1") == 0) warned = true;
      else std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (warned) run("xdotool key Return");
  });
  dragFile(broken);
  pumpUntil([&] { return warned.load(); }, 30000);
  answer.join();
  pump(60);
  EXPECT_TRUE(warned) << "a file that is no picture is refused with a warning";
  EXPECT_EQ(wellPixels(photo).width, 12) << "the well keeps the picture it had";
  clickAt(photo->pictureWell(), {20, 20});
  ASSERT_TRUE(pumpUntil([&] { return photo->isCommandTarget(); }));
  xdotool("key ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !view->contents()->hasUnsavedChanges(); }));
  closeWindows();
  pump(20);
  EXPECT_EQ(readPng(infotest::storedBytes(path, "Quay", infotest::kPhoto)).width, 12);
}

// An information window follows its record: a category dropped from the
// tree onto the record's row in the catalog window shows in its list.
TEST_F(InfoScreenTest, AnInformationWindowShowsACategoryGivenToItsRecordElsewhere) {
  std::vector<Record> two = kTwo;
  two[0].categories = {"Boats"};
  two[1].categories = {"Nets"};
  path = (dir / "Follow.ccf").string();
  ASSERT_EQ(infotest::makeInfoCatalog(path, two), "");
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &window), 1);
  pump(200);
  CRecordList* list = window->getRecordList();
  const CP_Rect first = list->GetCellRect(0, 0);
  clickAt(list, {first.left + 20, (first.top + first.bottom) / 2});
  ASSERT_TRUE(pumpUntil([&] { return list->GetSelectedRows() == std::vector<long>{0}; }));
  // Records > Record Information..., moved out of the way of the tree and the list.
  xdotoolSteps({"key alt+r", "key d"});
  ASSERT_TRUE(pumpUntil([&] { return window->infoWindows().size() == 1; }, 20000));
  auto* view = static_cast<CInfoView*>(window->infoWindows().front()->infoPane());
  view->ownerWindow()->SetLocation({640, 420});
  pump(50);
  CInfoCategoryList* shown = view->contents()->findRow(qcore::kFieldCategories)->categoryList();
  ASSERT_TRUE(pumpUntil([&] { return shown->CountItems() == 1; }));
  const std::string own = shown->GetItemText(0, 0).getUTF8(), other = own == "Boats" ? "Nets" : "Boats";
  const long row = treeRow(other);
  ASSERT_GE(row, 0);
  dragTreeRow(row, screenPoint(list, {first.left + 20, (first.top + first.bottom) / 2}));
  ASSERT_TRUE(pumpUntil([&] { return shown->CountItems() == 2; })) << "the window shows the category given elsewhere";
  EXPECT_GE(shown->FindItem(CXString::fromUTF8(other)), 0);
  EXPECT_FALSE(view->contents()->hasUnsavedChanges()) << "a change made elsewhere is no edit of the window";
}

}  // namespace

namespace {

// A picture dragged out of the well onto another program's drop window
// reaches it as PNG, turned as the well shows it; the clipboard, which
// another program filled before, still holds that program's picture.
TEST_F(InfoScreenTest, APictureDraggedOutReachesAnotherProgramAndLeavesTheClipboardAlone) {
  const Record one{"Quay", "notes", false, 20240101, 7, 1.5, 1700000000u, 0};
  CInfoView* view = openPane({one}, "DraggedPictures", true);
  ASSERT_NE(view, nullptr);
  CInfoItem* photo = view->contents()->findRow(infotest::kPhoto);
  ASSERT_NE(photo, nullptr);
  // The halves picture, pasted, then turned.
  const ClipboardOffer offer(dir / "offer.png", redBlueHalves(), 40, 20);
  ASSERT_TRUE(offer.ready);
  clickAt(photo->pictureWell(), {20, 20});
  ASSERT_TRUE(pumpUntil([&] { return photo->isCommandTarget(); }));
  xdotool("key ctrl+v");
  ASSERT_TRUE(pumpUntil([&] { return wellPixels(photo).width == 40; })) << "the picture was pasted";
  xdotool("key ctrl+shift+r");
  ASSERT_TRUE(pumpUntil([&] { return wellPixels(photo).width == 20; })) << "turned a quarter to the right";

  // The other program's drop window, away from the catalog window's rows.
  FILE* target = popen(("exec '" + std::string(XDND_TARGET) + "' accept 800 560 200 150 image/png").c_str(), "r");
  ASSERT_NE(target, nullptr);
  char line[16] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, target) && std::string(line) == "ready\n");
  xdotool(quorvel::test::dragCommand(screenPoint(photo->pictureWell(), {20, 20}), "900 635", GetDoubleClickTime()));
  std::vector<uint8_t> dropped;
  std::atomic<bool> read{false};
  std::thread reader([&] {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, target)) > 0;) dropped.insert(dropped.end(), buf, buf + n);
    read = true;
  });
  pumpUntil([&] { return read.load(); }, 30000);
  reader.join();
  EXPECT_EQ(WEXITSTATUS(pclose(target)), 0) << "the other program took the drop";
  const PngPixels got = readPng(dropped);
  ASSERT_EQ(got.width, 20) << dropped.size() << " bytes came";
  ASSERT_EQ(got.height, 40);
  EXPECT_EQ(got.at(10, 5), 0xFF0000u) << "the picture as the well shows it";
  EXPECT_EQ(got.at(10, 35), 0x0000FFu);

  // The clipboard still holds the other program's unturned picture.
  std::vector<uint8_t> clip;
  FILE* get = popen(("'" + std::string(PEER) + "' get image/png").c_str(), "r");
  ASSERT_NE(get, nullptr);
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, get)) > 0;) clip.insert(clip.end(), buf, buf + n);
  pclose(get);
  EXPECT_EQ(readPng(clip).width, 40) << "the drag left the clipboard alone";
  EXPECT_EQ(readPng(clip).at(5, 10), 0xFF0000u);
  EXPECT_FALSE(view->contents()->findRow(infotest::kPhoto)->pictureWell()->pixmap() == nullptr)
      << "the well keeps its picture";
}

}  // namespace

namespace {

// An information window has the toolbar "InfoToolbar": its buttons switch
// the records (the first and previous ones off at the first record), its
// popup switches the window's view set, and its template button lists the
// metadata templates and puts the chosen one into the rows as an edit that
// the save writes.
TEST_F(InfoScreenTest, AnInformationWindowsToolbarSwitchesRecordsViewSetsAndAppliesTemplates) {
  path = (dir / "Toolbar.ccf").string();
  ASSERT_EQ(infotest::makeInfoCatalog(path, kTwo), "");
  // A second view set whose window shows two fields.
  {
    qcore::CRecordViewSets sets;
    ASSERT_TRUE(sets.setViewFields("Short", qcore::kInfoWindowKey,
                                   {{qcore::kFieldRecordName, "Name", 1, 64}, {infotest::kNotes, "Notes", 1, 64}}));
  }
  CInfoView* view = openInfoWindow();
  ASSERT_NE(view, nullptr);
  // Wholly inside the main window, wherever the last one was left.
  view->ownerWindow()->SetLocation({20, 20});
  pump(50);
  // Two templates: the first adds to the notes and sets the count.
  CQuorvelSession* session = window->getCollection()->peekQuorvelSession();
  ASSERT_TRUE(session && session->getPreferences());
  MetadataTemplate stamp{"Stamp", {{infotest::kNotes, qcore::FieldType::Text, qcore::Value(std::string("checked")), 1},
                                   {infotest::kCount, qcore::FieldType::Integer, qcore::Value(int32_t(42)), 0},
                                   {infotest::kRating, qcore::FieldType::Text, qcore::Value(std::string("x")), 0}}};
  MetadataTemplate other{"Other", {{infotest::kNotes, qcore::FieldType::Text, qcore::Value(std::string("other")), 0}}};
  ASSERT_EQ(session->getPreferences()->getMetadataTemplates()->replaceAll({stamp, other}), 1);

  ASSERT_NE(view->toolbar(), nullptr);
  ASSERT_NE(view->viewSetPopup(), nullptr);
  ASSERT_NE(view->templateButton(), nullptr);
  EXPECT_NE(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(view->templateButton()->GetShownPictureID())), nullptr)
      << "the template button's picture is among the program's";
  CInfoContents* contents = view->contents();
  const std::string firstName = contents->findRow(qcore::kFieldRecordName)->shownText().getUTF8();

  // Record switching: at the first record only next and last are on.
  auto enabled = [&](long command) {
    CUI_ToolbarButton* b = view->toolbar()->getButtonByID(command);
    return b && b->isEnabled();
  };
  ASSERT_TRUE(pumpUntil([&] { return enabled(309) && enabled(310); }));
  EXPECT_FALSE(enabled(307));
  EXPECT_FALSE(enabled(308));
  CUI_ToolbarButton* next = view->toolbar()->getButtonByID(309);
  ASSERT_NE(next->pane, nullptr);
  clickAt(next->pane, {next->pane->GetFrameSize().width / 2, next->pane->GetFrameSize().height / 2});
  ASSERT_TRUE(pumpUntil([&] { return contents->currentIndex() == 1; }));
  ASSERT_TRUE(pumpUntil([&] {
    return contents->findRow(qcore::kFieldRecordName) &&
           contents->findRow(qcore::kFieldRecordName)->shownText().getUTF8() != firstName;
  }));
  EXPECT_TRUE(pumpUntil([&] { return enabled(307) && enabled(308) && !enabled(309) && !enabled(310); }))
      << "at the last record only first and previous are on";
  const std::string secondName = contents->findRow(qcore::kFieldRecordName)->shownText().getUTF8();

  // The template button: the templates, a separator and the manage item.
  view->templateButton()->fillMenu();
  CUI_Menu* menu = view->templateButton()->menu();
  ASSERT_EQ(menu->countMenuItems(), 4);
  EXPECT_EQ(menu->getMenuItem(0)->getName().getUTF8(), "Stamp");
  EXPECT_EQ(menu->getMenuItem(1)->getName().getUTF8(), "Other");
  EXPECT_TRUE(menu->getMenuItem(2)->isSeparator());
  EXPECT_EQ(menu->getMenuItem(3)->getCommand(), CTemplateButton::kManageTemplatesItem);
  EXPECT_EQ(menu->getMenuItem(3)->isEnabled(), window->permissions().hasUserPermission("$ManageUserMetadataTemplates") ||
                                                   window->permissions().hasUserPermission("$ViewSharedMetadataTemplate"));
  ASSERT_TRUE(chooseFromMenu(view->templateButton(), 1));
  CInfoItem* notes = contents->findRow(infotest::kNotes);
  ASSERT_TRUE(pumpUntil([&] { return notes->shownText().getUTF8() == "Other notes checked"; }))
      << notes->shownText().getUTF8();
  EXPECT_EQ(contents->findRow(infotest::kCount)->shownText().getUTF8(), "42");
  EXPECT_EQ(contents->findRow(infotest::kRating)->shownText().getUTF8(), "4.25") << "a value of another type is left";
  EXPECT_TRUE(contents->hasUnsavedChanges());
  clickAt(notes->textField());
  xdotool("key ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !contents->hasUnsavedChanges(); }));

  // The view-set popup lists the sets; "Short" leaves two rows.
  CInfoPopup* sets = view->viewSetPopup();
  const long shortItem = sets->FindMenuItem_Unicode(u"Short");
  ASSERT_GT(shortItem, 0);
  const size_t rowsBefore = contents->rows().size();
  ASSERT_GT(rowsBefore, 2u);
  ASSERT_TRUE(chooseFromMenu(sets, shortItem));
  EXPECT_TRUE(pumpUntil([&] { return view->contents()->rows().size() == 2; }))
      << view->contents()->rows().size() << " rows; the popup at " << sets->GetControlVal() << " of "
      << sets->CountMenuItems() << ", Short at " << shortItem;
  EXPECT_EQ(window->viewSettings().currentViewSet(), "Short");
  screenshot("info-window-toolbar");
  // And back: the rows of the standard set again.
  ASSERT_TRUE(chooseFromMenu(sets, sets->FindMenuItem_Unicode(u"Standard")));
  EXPECT_TRUE(pumpUntil([&] { return view->contents()->rows().size() == rowsBefore; }))
      << view->contents()->rows().size() << " rows; the popup at " << sets->GetControlVal() << " of "
      << sets->CountMenuItems() << "; edits " << view->contents()->hasUnsavedChanges();
  EXPECT_EQ(window->viewSettings().currentViewSet(), "Standard");
  closeWindows();
  pump(20);
  EXPECT_EQ(stored(secondName, infotest::kNotes), "Other notes checked");
  EXPECT_EQ(stored(secondName, infotest::kCount), "42");
  EXPECT_EQ(stored(firstName, infotest::kNotes), "Old notes") << "the other record is untouched";
}

}  // namespace

namespace {

// The asset-reference row shows a tab per part of the record's reference,
// titled with its name, its page the part's location; a part of the native
// file store is chosen unless the user chose a tab of the same title before.
// Several records, or none with a reference, show no tabs.
TEST_F(InfoScreenTest, TheAssetReferenceRowShowsATabPerPartAndKeepsTheChosenOne) {
  path = (dir / "References.ccf").string();
  ASSERT_EQ(infotest::makeInfoCatalog(path, kTwo), "");
  auto part = [](const GUID& storage, const std::string& name, const std::string& data) {
    return qcore::AssetRefPart{storage, 0, name, qcore::Bytes(data.begin(), data.end())};
  };
  const GUID archive = {0x1234ABCD, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(path, {}, &c).isOk());
    const std::vector<int32_t> ids = c->records().all();
    ASSERT_EQ(ids.size(), 2u);
    // Quay: an archive part, then the file; Pier: the file, then the archive.
    ASSERT_TRUE(c->assetRefs().set(ids[0], {{part(archive, "Archive", "\x01\xAB"),
                                             part(qcore::kNativeFileStorage, "quay.png", "/pictures/quay.png")}}).isOk());
    ASSERT_TRUE(c->assetRefs().set(ids[1], {{part(qcore::kNativeFileStorage, "pier.png", "/pictures/pier.png"),
                                             part(archive, "Archive", "\xCD")}}).isOk());
    qcore::CRecordViewSets sets;
    for (const char* key : {qcore::kInfoWindowKey, qcore::kInfoViewKey})
      ASSERT_TRUE(sets.setViewFields(qcore::kDefaultRecordViewSetName, key,
                                     {{qcore::kFieldRecordName, "Name", 1, 64}, {qcore::kFieldAssetReference, "Asset", 1, 64}}));
  }
  CInfoView* view = openInfoWindow();
  ASSERT_NE(view, nullptr);
  view->ownerWindow()->SetLocation({20, 20});
  pump(50);
  CInfoItem* asset = view->contents()->findRow(qcore::kFieldAssetReference);
  ASSERT_NE(asset, nullptr);
  ASSERT_NE(asset->assetTabs(), nullptr);
  const std::string firstName = view->contents()->findRow(qcore::kFieldRecordName)->shownText().getUTF8();
  CP_TabbedView* tabs = asset->assetTabs();
  ASSERT_TRUE(pumpUntil([&] { return tabs->CountTabs() == 2; }));
  const bool quayFirst = firstName == "Quay";
  const long archiveTab = quayFirst ? 0 : 1, fileTab = 1 - archiveTab;
  EXPECT_EQ(tabs->GetTabText(archiveTab).getUTF8(), "Archive");
  EXPECT_EQ(tabs->GetTabText(fileTab).getUTF8(), quayFirst ? "quay.png" : "pier.png");
  EXPECT_EQ(asset->assetTabLocation(fileTab).getUTF8(), quayFirst ? "/pictures/quay.png" : "/pictures/pier.png");
  EXPECT_EQ(asset->assetTabLocation(archiveTab).getUTF8(), quayFirst ? "01AB" : "CD");
  EXPECT_EQ(tabs->GetSelectedTab(), fileTab) << "the native file store's part is chosen";
  EXPECT_TRUE(tabs->IsVisible());

  // The user chooses the archive's tab; the other record shows it chosen too.
  const CP_Rect tab = tabs->GetTabRect(archiveTab);
  clickAt(tabs, {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
  ASSERT_TRUE(pumpUntil([&] { return tabs->GetSelectedTab() == archiveTab; }));
  screenshot("info-asset-reference");
  CUI_ToolbarButton* next = view->toolbar()->getButtonByID(309);
  ASSERT_TRUE(next && next->pane);
  clickAt(next->pane, {next->pane->GetFrameSize().width / 2, next->pane->GetFrameSize().height / 2});
  ASSERT_TRUE(pumpUntil([&] {
    return view->contents()->findRow(qcore::kFieldRecordName)->shownText().getUTF8() != firstName;
  }));
  asset = view->contents()->findRow(qcore::kFieldAssetReference);
  ASSERT_TRUE(pumpUntil([&] { return asset->assetTabs()->CountTabs() == 2; }));
  EXPECT_EQ(asset->assetTabs()->GetTabText(asset->assetTabs()->GetSelectedTab()).getUTF8(), "Archive")
      << "the tab of the title chosen before, though a file part is there";

  // Both records in the catalog window's pane: no tabs.
  closeWindows();
  view = paneOnAll(2);
  ASSERT_NE(view, nullptr);
  asset = view->contents()->findRow(qcore::kFieldAssetReference);
  ASSERT_NE(asset, nullptr);
  EXPECT_TRUE(pumpUntil([&] { return asset->assetTabs()->CountTabs() == 0 && !asset->assetTabs()->IsVisible(); }));
}

}  // namespace

namespace {

// The Categories row has a tab per category tab of the catalog window: the
// tab of all categories lists what both records have, an enterprise tab only
// what lies under its category; a double click shows the listed category in
// the window's tab of the same index, selected.
TEST_F(InfoScreenTest, TheCategoriesRowsTabsListTheCategoriesUnderTheirRootsAndADoubleClickShowsThemInTheWindowsTab) {
  std::vector<Record> two = kTwo;
  two[0].categories = {"Boats", "Brand/Logo", "Brand/Sail", "Crew/Mate"};
  two[1].categories = {"Boats", "Brand/Logo", "Nets", "Crew/Mate"};
  path = (dir / "CategoryTabs.ccf").string();
  ASSERT_EQ(infotest::makeInfoCatalog(path, two, false, {"Brand", "Crew"}), "");
  CInfoView* view = paneOnAll(2);
  ASSERT_NE(view, nullptr);
  CCategoryTab* windowTabs = window->getCategoryPane()->getCategoryTab();
  ASSERT_EQ(windowTabs->getNumberTabs(), 3) << "all categories and the two enterprise categories";
  CInfoItem* row = view->contents()->findRow(qcore::kFieldCategories);
  ASSERT_NE(row, nullptr);
  CP_TabbedView* strip = row->categoryTabs();
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->CountTabs(), windowTabs->getNumberTabs());
  long brand = -1;
  for (long i = 0; i < strip->CountTabs(); ++i) {
    CXString title;
    CCategoryTab::getTabTitle(*windowTabs->getTabProperty(i + 1), title);
    EXPECT_EQ(strip->GetTabText(i).getUTF8(), title.getUTF8()) << "tab " << i;
    if (title.getUTF8() == "Brand") brand = i;
  }
  ASSERT_GE(brand, 0);
  EXPECT_EQ(strip->GetSelectedTab(), 0);
  CInfoCategoryList* list = row->categoryList();
  auto listed = [&] {
    std::vector<std::string> names;
    for (long i = 0; i < list->CountItems(); ++i) names.push_back(list->GetItemText(i, 0).getUTF8());
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(listed(), (std::vector<std::string>{"Boats", "Logo", "Mate"})) << "what both records have, under any root";

  // The enterprise tab, clicked: only the shared category under it.
  const CP_Rect tab = strip->GetTabRect(brand);
  clickAt(strip, {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
  ASSERT_TRUE(pumpUntil([&] { return strip->GetSelectedTab() == brand; }));
  ASSERT_TRUE(pumpUntil([&] { return listed() == std::vector<std::string>{"Logo"}; })) << listed().size();
  screenshot("info-category-tabs");

  // A double click: the window shows the enterprise tab with Logo selected.
  ASSERT_EQ(windowTabs->GetSelectedTab(), 0);
  const int32_t logo = static_cast<int32_t>(list->GetItemData(0));
  const std::string at = screenPoint(list, {20, list->GetItemRect(0).top + 4});
  xdotool("mousemove " + at + " click --repeat 2 --delay 80 1");
  ASSERT_TRUE(pumpUntil([&] { return windowTabs->GetSelectedTab() == brand; })) << "the window's tab of the same index";
  ASSERT_TRUE(pumpUntil([&] {
    CCategoryWrapper* model = window->getCategoryPane()->getCurrentCategoryModel();
    return model && model->selection().size() == 1 && model->selection().front().categoryID == logo;
  })) << "the category is selected in that tab's tree";
  EXPECT_NE(window->getCategoryPane()->getCurrentCategoryTree(), window->getCategoryPane()->getMainTree());

  // Back to all categories: every shared one again.
  const CP_Rect all = strip->GetTabRect(0);
  clickAt(strip, {(all.left + all.right) / 2, (all.top + all.bottom) / 2});
  ASSERT_TRUE(pumpUntil([&] { return listed() == std::vector<std::string>{"Boats", "Logo", "Mate"}; }));

  // The row's last tab chosen, the window back on its first; then Crew stops
  // being an enterprise category elsewhere, and the window has a tab less
  // than the row: a double click shows the window's last tab.
  const long crew = strip->CountTabs() - 1;
  ASSERT_NE(crew, brand);
  const CP_Rect last = strip->GetTabRect(crew);
  clickAt(strip, {(last.left + last.right) / 2, (last.top + last.bottom) / 2});
  ASSERT_TRUE(pumpUntil([&] { return listed() == std::vector<std::string>{"Mate"}; }));
  windowTabs->selectTab(1, true);
  ASSERT_TRUE(pumpUntil([&] { return windowTabs->GetSelectedTab() == 0; }));
  int32_t crewId = 0;
  qcore::Catalog* catalog = qcore::CatalogHub::instance().catalog(view->contents()->records().front().catalogId);
  ASSERT_NE(catalog, nullptr);
  ASSERT_TRUE(catalog->categories().findChild(0, "Crew", &crewId).isOk());
  ASSERT_TRUE(catalog->categories().setFlags(crewId, 0).isOk());
  ASSERT_TRUE(pumpUntil([&] { return windowTabs->getNumberTabs() == 2; }));
  ASSERT_EQ(strip->CountTabs(), 3) << "the row keeps its tabs until it is built again";
  ASSERT_TRUE(pumpUntil([&] { return list->CountItems() > 0; }));
  const std::string again = screenPoint(list, {20, list->GetItemRect(0).top + 4});
  xdotool("mousemove " + again + " click --repeat 2 --delay 80 1");
  EXPECT_TRUE(pumpUntil([&] { return windowTabs->GetSelectedTab() == windowTabs->getNumberTabs() - 1; }))
      << "the window's last tab; it shows " << windowTabs->GetSelectedTab();
}

// The category information follows the category view set of the window's
// tab: with none stored it shows the category's name; a field checked on
// the category view sets' page (reached from the record view sets' page of
// the window's view-set popup) is a row of the open window at once, with
// the category's value.
TEST_F(InfoScreenTest, ACategoryViewSetEditedInThePreferencesChangesTheRowsOfAnOpenCategoryInformationWindow) {
  std::vector<Record> two = kTwo;
  two[0].categories = {"Boats"};
  two[1].categories = {"Nets"};
  path = (dir / "CategorySets.ccf").string();
  ASSERT_EQ(infotest::makeInfoCatalog(path, two), "");
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(path, {}, &c).isOk());
    int32_t boats = 0;
    ASSERT_TRUE(c->categories().findChild(0, "Boats", &boats).isOk());
    const qcore::FieldDef* user = c->fields().byUid(qcore::TableKind::Categories, qcore::kFieldAutoSyncUser);
    ASSERT_NE(user, nullptr);
    ASSERT_TRUE(c->records()
                    .setValue(qcore::TableKind::Categories, boats, user->shortId, qcore::Value(std::string("harbourmaster")))
                    .isOk());
  }
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &window), 1);
  pump(200);
  // Boats clicked in the tree, then Categories > Category Information...
  const long boats = treeRow("Boats");
  ASSERT_GE(boats, 0);
  CTreeView* tree = window->getCategoryPane()->getMainTree();
  CXString name;
  tree->getModel()->getRowName(boats, name);
  const CP_Rect r = tree->nameRect(boats, tree->getModel()->getRowLevel(boats), name);
  clickAt(tree, {r.left + 4, (r.top + r.bottom) / 2});
  ASSERT_TRUE(pumpUntil([&] { return tree->getModel()->isRowSelected(boats); }));
  std::string downs;
  for (int i = 0; i < 8; ++i) downs += " Down";  // its eighth item
  xdotoolSteps({"key alt+t", "key --delay 60" + downs + " Return"});
  ASSERT_TRUE(pumpUntil([&] { return window->infoWindows().size() == 1; }, 20000));
  auto* view = static_cast<CInfoView*>(window->infoWindows().front()->infoPane());
  ASSERT_FALSE(view->showsRecordInformation());
  view->ownerWindow()->SetLocation({640, 420});
  CInfoContents* contents = view->contents();
  ASSERT_TRUE(pumpUntil([&] { return contents->records().size() == 1; }));
  ASSERT_EQ(contents->rows().size(), 1u) << "a set that names no fields: the category's name";
  EXPECT_EQ(contents->rows()[0]->shownText().getUTF8(), "Boats");
  EXPECT_TRUE(contents->rows()[0]->isReadOnly()) << "category information writes nothing";

  // A record information window beside it, whose view-set popup ends with
  // the item that edits the view sets.
  CRecordList* list = window->getRecordList();
  const CP_Rect first = list->GetCellRect(0, 0);
  clickAt(list, {first.left + 20, (first.top + first.bottom) / 2});
  ASSERT_TRUE(pumpUntil([&] { return list->GetSelectedRows() == std::vector<long>{0}; }));
  xdotoolSteps({"key alt+r", "key d"});
  ASSERT_TRUE(pumpUntil([&] { return window->infoWindows().size() == 2; }, 20000));
  CInfoView* records = nullptr;
  for (CInfoViewLink* w : window->infoWindows())
    if (w->showsRecordInformation()) records = static_cast<CInfoView*>(w->infoPane());
  ASSERT_NE(records, nullptr);
  ASSERT_NE(records->viewSetPopup(), nullptr);
  records->ownerWindow()->SetLocation({20, 20});
  pump(50);

  // The hand: the record view sets' page, its button to the category view
  // sets, the AutoSync User field checked and OK there; the record page is
  // cancelled.
  auto findDialog = [](const std::string& title) -> CPreferencesDialog* {
    for (CP_Window* w : CP_Window::AllWindows())
      if (w->GetTitle().getUTF8() == title && w->IsVisible())
        if (auto* d = dynamic_cast<CPreferencesDialog*>(w)) return d;
    return nullptr;
  };
  auto waitFor = [&](const std::string& title, bool shown) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((findDialog(title) != nullptr) != shown && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return findDialog(title);
  };
  auto clickItem = [&](CPreferencesDialog* d, long item) {
    if (CP_Pane* pane = d ? d->GetItemPaneByID(item) : nullptr) run("xdotool mousemove " + screenPoint(pane, {8, 8}) + " click 1");
  };
  std::atomic<bool> done{false}, offered{false};
  std::thread hand([&] {
    clickItem(waitFor("Record View Sets", true), CPreferencesDialog::kItemCategorySets);
    if (CPreferencesDialog* categories = waitFor("Category View Sets", true)) {
      const std::vector<GUID>& uids = categories->fieldUids();
      const auto at = std::find(uids.begin(), uids.end(), qcore::kFieldAutoSyncUser);
      offered = at != uids.end();
      if (offered) clickItem(categories, CPreferencesDialog::kItemFieldFirst + static_cast<long>(at - uids.begin()));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      clickItem(categories, 1);
      waitFor("Category View Sets", false);
    }
    // Escape cancels the record page (its buttons may lie below the screen).
    if (waitFor("Record View Sets", true)) run("xdotool key Escape");
    waitFor("Record View Sets", false);
    done = true;
  });
  CInfoPopup* sets = records->viewSetPopup();
  EXPECT_EQ(sets->GetItemText(sets->CountMenuItems()).getUTF8(), "Edit View Sets...");
  EXPECT_TRUE(chooseFromMenu(sets, sets->CountMenuItems())) << "the edit item";
  pumpUntil([&] { return done.load(); });
  hand.join();
  ASSERT_TRUE(offered) << "the category view sets' page offers the category table's fields";
  ASSERT_TRUE(pumpUntil([&] { return contents->findRow(qcore::kFieldAutoSyncUser) != nullptr; }))
      << "the open window's rows follow the set";
  ASSERT_EQ(contents->rows().size(), 2u);
  EXPECT_EQ(contents->findRow(qcore::kFieldCategoryName)->shownText().getUTF8(), "Boats");
  EXPECT_EQ(contents->findRow(qcore::kFieldAutoSyncUser)->shownText().getUTF8(), "harbourmaster");
  screenshot("info-category-view-set");
  // Kept among the category view sets, apart from the record view sets.
  std::vector<qcore::ViewSetField> stored;
  ASSERT_TRUE(qcore::CCategoryViewSets().getViewFields("$All", qcore::kCategoryInfoViewKey, &stored));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].uid, qcore::kFieldCategoryName);
  EXPECT_EQ(stored[1].uid, qcore::kFieldAutoSyncUser);
  EXPECT_FALSE(qcore::CRecordViewSets().has("$All"));
}

// A record of a server catalog related to two others: its relation row
// lists their names sorted, not in the stored order; a double click opens
// the record of the entry clicked in a new window; the row takes no edit;
// with two records shown the list is empty.
TEST_F(InfoScreenTest, ARelationListShowsTheNamesSortedAndADoubleClickOpensTheOneClicked) {
  constexpr char kServer[] = "Quay Server", kPassword[] = "Qu4y-Relations";
  const std::string folder = (dir / "server").string();
  ASSERT_TRUE(qcore::LocalFolderServer::create(folder, "admin", kPassword).isOk());
  ASSERT_EQ(CServer::setServerLocation(kServer, folder.c_str()), 1);
  ASSERT_TRUE(qcore::qcSaveServerLogin(kServer, "admin", kPassword).isOk());
  CServer* server = nullptr;
  ASSERT_TRUE(CServer::connectToServer(kServer, "admin", kPassword, &server).isOk());
  ASSERT_TRUE(server->newServerCatalog("Archive").isOk());
  const CServerCatalogs catalogs = server->getServerCatalogs();
  // The information shows the name and the first relation field.
  qcore::CRecordViewSets sets;
  const std::vector<qcore::ViewSetField> shown = {{qcore::kFieldRecordName, "Name", 1, 64},
                                                  {qcore::kFieldRelatedAssetsA, "Related", 3, 64}};
  ASSERT_TRUE(sets.setViewFields(qcore::kDefaultRecordViewSetName, qcore::kInfoViewKey, shown));
  ASSERT_EQ(app->openServerCatalogs(server, catalogs, {0}, nullptr), 1);
  window = app->catalogWindows().list().back();
  CSuperCollection* collection = window->getCollection();
  const int32_t archive = collection->getIndCatalog(0)->getCatalogID();
  qcore::Catalog* catalog = qcore::CatalogHub::instance().catalog(archive);
  ASSERT_NE(catalog, nullptr);
  auto addRecord = [&](const std::string& name) {
    int32_t id = 0;
    qcore::CatalogLock lock(archive);
    EXPECT_TRUE(catalog->records().create(&id).isOk());
    const int32_t nameField = catalog->fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName)->shortId;
    EXPECT_TRUE(catalog->records().setValue(qcore::TableKind::Records, id, nameField, name).isOk());
    return id;
  };
  const int32_t zephyr = addRecord("Zephyr"), anchor = addRecord("Anchor"), source = addRecord("Lighthouse");
  // Stored: Zephyr first, then Anchor.
  CAssetXRefField related;
  const std::vector<uint8_t> archiveRef = qcore::duMakeCatalogReference(kServer, catalogs.getServerCatalog("Archive")->getID());
  related.addReference(related.addAsset("Zephyr"), archiveRef, zephyr);
  related.addReference(related.addAsset("Anchor"), archiveRef, anchor);
  const std::vector<uint8_t> value = related.toData();
  {
    qcore::CatalogLock lock(archive);
    const qcore::FieldDef* def = catalog->fields().byUid(qcore::TableKind::Records, qcore::kFieldRelatedAssetsA);
    ASSERT_NE(def, nullptr);
    ASSERT_TRUE(catalog->records().setValue(qcore::TableKind::Records, source, def->shortId, qcore::Bytes(value)).isOk());
  }
  ASSERT_TRUE(collection->findAllRecords());
  window->refillRecordList();
  pump(200);
  CRecordList* records = window->getRecordList();
  auto clickRecord = [&](int32_t id, const std::string& modifiers) {
    const long row = collection->getAssetTagPosition(archive, id);
    ASSERT_GE(row, 0);
    records->MakeVisible(row);
    pump(50);
    const CP_Rect cell = records->GetCellRect(row, 0);
    const std::string at = screenPoint(records, {cell.left + 20, (cell.top + cell.bottom) / 2});
    xdotool("mousemove " + at + (modifiers.empty() ? "" : " keydown " + modifiers) + " click 1" +
            (modifiers.empty() ? "" : " keyup " + modifiers));
  };
  clickRecord(source, "");
  ASSERT_TRUE(pumpUntil([&] { return records->CountSelected() == 1; }));
  xdotool("key ctrl+i");
  ASSERT_TRUE(pumpUntil([&] { return window->isInfoPaneVisible(); }));
  auto* view = dynamic_cast<CInfoView*>(window->getInfoPane());
  ASSERT_NE(view, nullptr);
  CInfoContents* contents = view->contents();
  ASSERT_TRUE(pumpUntil([&] { return contents->records().size() == 1 && contents->records().front().itemId == source; }));
  CInfoItem* row = contents->findRow(qcore::kFieldRelatedAssetsA);
  ASSERT_NE(row, nullptr);
  CInfoItemList* list = row->relationList();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return list->CountItems() == 2; }));
  EXPECT_EQ(list->GetItemText(0, 0).getUTF8(), "Anchor");
  EXPECT_EQ(list->GetItemText(1, 0).getUTF8(), "Zephyr");
  EXPECT_EQ(row->shownText().getUTF8(), "Anchor\nZephyr");
  screenshot("relation-list");

  // Read-only: Backspace and Delete on a chosen entry take nothing away,
  // neither from the list nor, passed on, the record from the window.
  EXPECT_TRUE(row->isReadOnly());
  const CP_Rect zephyrCell = list->GetCellRect(1, 0);
  xdotool("mousemove " + screenPoint(list, {zephyrCell.left + 10, (zephyrCell.top + zephyrCell.bottom) / 2}) + " click 1");
  ASSERT_TRUE(pumpUntil([&] { return list->GetSelectedRows() == std::vector<long>{1}; }));
  for (const char* key : {"BackSpace", "Delete"}) {
    xdotool(std::string("key ") + key);
    EXPECT_EQ(list->CountItems(), 2) << key;
    EXPECT_EQ(contents->records().size(), 1u) << key;
    EXPECT_EQ(collection->getCount(), 3) << key;
  }
  EXPECT_FALSE(contents->hasUnsavedChanges());
  {
    qcore::CatalogLock lock(archive);
    qcore::Value stored;
    const qcore::FieldDef* def = catalog->fields().byUid(qcore::TableKind::Records, qcore::kFieldRelatedAssetsA);
    ASSERT_TRUE(catalog->records().getValue(qcore::TableKind::Records, source, def->shortId, &stored).isOk());
    const auto* bytes = std::get_if<qcore::Bytes>(&stored);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(*bytes, qcore::Bytes(value));
  }

  // A double click on Anchor, the first entry shown but the second stored,
  // opens a window on Anchor's record alone.
  const CP_Rect anchorCell = list->GetCellRect(0, 0);
  xdotool("mousemove " + screenPoint(list, {anchorCell.left + 10, (anchorCell.top + anchorCell.bottom) / 2}) +
          " click --repeat 2 --delay 80 1");
  ASSERT_TRUE(pumpUntil([&] { return app->catalogWindows().list().size() == 2; }));
  CCatalogView* opened = app->catalogWindows().list().back();
  ASSERT_NE(opened, window);
  ASSERT_TRUE(pumpUntil([&] { return opened->getCollection()->getCount() == 1; }));
  RecordKey key;
  ASSERT_TRUE(opened->getCollection()->getIndAssetTag(0, &key));
  EXPECT_EQ(key.recordId, anchor);
  EXPECT_EQ(opened->getCollection()->getCatalogByID(key.catalogId)->getCatalog()->name(), "Archive");
  pump(100);
  screenshot("relation-opened");
  delete opened;
  pump(50);

  // Two records shown: no relations listed.
  xdotool("key ctrl+1");
  ASSERT_TRUE(pumpUntil([&] { return records->IsVisible(); }));
  clickRecord(source, "");
  ASSERT_TRUE(pumpUntil([&] { return records->CountSelected() == 1; }));
  clickRecord(zephyr, "ctrl");
  ASSERT_TRUE(pumpUntil([&] { return records->CountSelected() == 2; }));
  xdotool("key ctrl+i");
  ASSERT_TRUE(pumpUntil([&] { return window->isInfoPaneVisible() && contents->records().size() == 2; }));
  row = contents->findRow(qcore::kFieldRelatedAssetsA);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->relationList()->CountItems(), 0);
  server->Release();
  (void)qcore::qcForgetServerLogin(kServer);
}

}  // namespace

namespace {

// The pane holds an edit of the record's count while an information window
// on the same record saves new notes: the pane asks. Cancel keeps the edit
// and what the pane shows; Don't Save drops the edit and shows the new
// notes; Save writes the count and keeps the other window's notes. The
// information window shows what the pane saved.
TEST_F(InfoScreenTest, ARecordChangedInAnotherWindowWhileEditsArePendingAsks) {
  CInfoView* pane = openPane(kTwo, "Pending");
  ASSERT_NE(pane, nullptr);
  CInfoContents* mine = pane->contents();
  const std::string name = firstRecordName();
  const Record& shown = name == "Quay" ? kTwo[0] : kTwo[1];
  // Records > Record Information... on the same record, moved below the
  // catalog window.
  xdotoolSteps({"key alt+r", "key d"});
  ASSERT_TRUE(pumpUntil([&] { return window->infoWindows().size() == 1; }, 20000));
  auto* other = static_cast<CInfoView*>(window->infoWindows().front()->infoPane());
  ASSERT_TRUE(pumpUntil([&] { return other->contents()->records().size() == 1; }));
  ASSERT_EQ(other->contents()->records().front().itemId, mine->records().front().itemId);
  other->ownerWindow()->SetLocation({10, 336});
  pump(50);
  CInfoItem* myCount = mine->findRow(infotest::kCount);
  CInfoItem* myNotes = mine->findRow(infotest::kNotes);
  CInfoItem* theirNotes = other->contents()->findRow(infotest::kNotes);

  // What the catalog holds now (the window keeps it open).
  const tInfoItemRec shownRecord = mine->records().front();
  auto storedNow = [&](const GUID& uid) {
    qcore::CatalogLock lock(shownRecord.catalogId);
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(shownRecord.catalogId);
    const qcore::FieldDef* def = c ? c->fields().byUid(qcore::TableKind::Records, uid) : nullptr;
    qcore::Value v;
    if (!def || !c->records().getValue(qcore::TableKind::Records, shownRecord.itemId, def->shortId, &v).isOk())
      return std::string("<unreadable>");
    if (const auto* text = std::get_if<std::string>(&v)) return *text;
    if (const auto* number = std::get_if<int32_t>(&v)) return std::to_string(*number);
    return std::string("<other>");
  };
  struct Step {
    const char* answer;   // how the question is answered
    long button;          // the button clicked, 0 for the keys
    const char* keys;
    const char* count;    // typed into the pane
    const char* notes;    // saved by the information window
    const char* paneNotes, *paneCount;  // what the pane shows afterwards
    bool stillEdited;
    const char* storedCount;
  };
  const std::string before = std::to_string(shown.count);
  const Step steps[] = {
      {"Cancel", 0, "Escape", "41", "first outside", shown.notes.c_str(), "41", true, before.c_str()},
      {"Don't Save", 4, "", nullptr, "second outside", "second outside", before.c_str(), false, before.c_str()},
      {"Save", 3, "", "43", "third outside", "third outside", "43", false, "43"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.answer);
    if (step.count) {
      activate(window);
      retype(myCount, step.count);
    }
    ASSERT_TRUE(mine->hasUnsavedChanges());
    activate(other->ownerWindow());
    retype(theirNotes, step.notes);
    // Ctrl+S in the information window; the pane's question is answered.
    EXPECT_TRUE(answerQuestion("ctrl+s", step.keys, step.button)) << "the pane asks";
    ASSERT_TRUE(pumpUntil([&] { return !other->contents()->hasUnsavedChanges(); }));
    EXPECT_EQ(myNotes->shownText().getUTF8(), step.paneNotes);
    EXPECT_EQ(myCount->shownText().getUTF8(), step.paneCount);
    EXPECT_EQ(mine->hasUnsavedChanges(), step.stillEdited);
    EXPECT_EQ(storedNow(infotest::kNotes), step.notes);
    EXPECT_EQ(storedNow(infotest::kCount), step.storedCount);
  }
  // The window shows the count the pane saved while its own save ran.
  EXPECT_EQ(other->contents()->findRow(infotest::kCount)->shownText().getUTF8(), "43");
  screenshot("pending-edits-asked");
  // After closing, SQLite reads both.
  closeWindows();
  pump(20);
  EXPECT_EQ(stored(name, infotest::kNotes), "third outside");
  EXPECT_EQ(stored(name, infotest::kCount), "43");
}

}  // namespace

namespace {

// The information window takes a category from the record and saves while
// the pane holds an edit; the pane's question is answered with Save: the
// pane's edit is written, and the category stays taken away.
TEST_F(InfoScreenTest, SavingInAnswerToAChangeElsewhereKeepsTheCategoryTheOtherWindowTookAway) {
  std::vector<Record> two = kTwo;
  for (Record& r : two) r.categories = {"Boats", "Nets"};
  CInfoView* pane = openPane(two, "PendingCategories");
  ASSERT_NE(pane, nullptr);
  CInfoContents* mine = pane->contents();
  const std::string name = firstRecordName();
  // The information window over the right of the catalog window, clear of
  // the pane's editors.
  xdotoolSteps({"key alt+r", "key d"});
  ASSERT_TRUE(pumpUntil([&] { return window->infoWindows().size() == 1; }, 20000));
  auto* other = static_cast<CInfoView*>(window->infoWindows().front()->infoPane());
  ASSERT_TRUE(pumpUntil([&] { return other->contents()->records().size() == 1; }));
  other->ownerWindow()->SetLocation({400, 0});
  other->ownerWindow()->SetSize({370, 480});
  pump(50);
  activate(window);
  retype(mine->findRow(infotest::kCount), "44");
  ASSERT_TRUE(mine->hasUnsavedChanges());
  // In the information window: Nets chosen, Backspace, then Ctrl+S.
  activate(other->ownerWindow());
  CInfoCategoryList* theirs = other->contents()->findRow(qcore::kFieldCategories)->categoryList();
  ASSERT_TRUE(pumpUntil([&] { return theirs->CountItems() == 2; }));
  const long nets = theirs->FindItem(CXString("Nets"));
  ASSERT_GE(nets, 0);
  const CP_Rect cell = theirs->GetCellRect(nets, 0);
  xdotool("mousemove " + screenPoint(theirs, {cell.left + 10, (cell.top + cell.bottom) / 2}) + " click 1");
  ASSERT_TRUE(pumpUntil([&] { return theirs->GetSelectedRows() == std::vector<long>{nets}; }));
  xdotool("key BackSpace");
  ASSERT_TRUE(pumpUntil([&] { return theirs->CountItems() == 1; }));
  EXPECT_TRUE(answerQuestion("ctrl+s", "", 3)) << "the pane asks";
  ASSERT_TRUE(pumpUntil([&] { return !mine->hasUnsavedChanges() && !other->contents()->hasUnsavedChanges(); }));
  CInfoCategoryList* shown = mine->findRow(qcore::kFieldCategories)->categoryList();
  EXPECT_TRUE(pumpUntil([&] { return shown->CountItems() == 1; }, 20000)) << "the pane shows Nets gone";
  screenshot("pending-categories");
  closeWindows();
  pump(20);
  EXPECT_EQ(infotest::storedCategories(path, name), std::vector<std::string>{"Boats"});
  EXPECT_EQ(stored(name, infotest::kCount), "44");
}

// A save of several records in which one cannot be written (the catalog
// refuses every change to it) says so in a warning; the records saved before
// it keep the new value, it and those after it keep the old one, and the
// pane shows the records as they are stored.
TEST_F(InfoScreenTest, ASaveOfSeveralRecordsInWhichOneFailsSaysSoAndKeepsTheRest) {
  const std::vector<Record> three = {{"One", "first", false, 20240101, 1, 1.0, 1700000000u, 0},
                                     {"Two", "second", false, 20240101, 1, 2.0, 1700000000u, 1},
                                     {"Three", "third", false, 20240101, 1, 3.0, 1700000000u, 2}};
  path = (dir / "Refusing.ccf").string();
  ASSERT_EQ(infotest::makeInfoCatalog(path, three), "");
  // The order the pane saves in: that of its records.
  CInfoView* view = paneOnAll(3);
  ASSERT_NE(view, nullptr);
  std::vector<int32_t> order;
  for (const tInfoItemRec& r : view->contents()->records()) order.push_back(r.itemId);
  ASSERT_EQ(order.size(), 3u);
  closeWindows();
  pump(20);
  // The second one saved is refused by the catalog itself.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string id = std::to_string(order[1]);
    std::string sql;
    for (const char* change : {"INSERT", "UPDATE", "DELETE"})
      sql += std::string("CREATE TRIGGER refuse_") + change + " BEFORE " + change + " ON RecordValues WHEN " +
             (std::string(change) == "INSERT" ? "NEW" : "OLD") + ".record_id = " + id +
             " BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // Records are made in order, with the ids 1, 2, 3.
  std::vector<int32_t> byId = order;
  std::sort(byId.begin(), byId.end());
  ASSERT_EQ(byId, (std::vector<int32_t>{1, 2, 3}));
  view = paneOnAll(3);
  ASSERT_NE(view, nullptr);
  CInfoContents* contents = view->contents();
  retype(contents->findRow(infotest::kCount), "5");
  // The warning comes, titled so, and is answered with Return.
  std::atomic<bool> found{false}, done{false};
  std::thread hand([&] {
    run("xdotool key ctrl+s");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!found && std::chrono::steady_clock::now() < end) {
      if (run("xdotool search --onlyvisible --name '^Warning$' >/dev/null 2>&1") == 0) found = true;
      else std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (found) run("xdotool key Return");
    done = true;
  });
  pumpUntil([&] { return done.load(); });
  hand.join();
  pump(60);
  EXPECT_TRUE(found) << "a failed save says so";
  // The pane shows what the records now hold: the new value in some, the
  // old one in the others, and no edit that a later close would drop unasked.
  EXPECT_FALSE(contents->hasUnsavedChanges());
  EXPECT_TRUE(contents->findRow(infotest::kCount)->valuesDiffer());
  closeWindows();
  pump(20);
  const std::string names[] = {three[order[0] - 1].name, three[order[1] - 1].name, three[order[2] - 1].name};
  EXPECT_EQ(stored(names[0], infotest::kCount), "5") << "saved before the refused one";
  EXPECT_EQ(stored(names[1], infotest::kCount), "1") << "the refused one";
  EXPECT_EQ(stored(names[2], infotest::kCount), "1") << "the save stops at the refused one";
}

}  // namespace

namespace {

// The toolbar's quick-search field (an edit control of its own) holds the
// keyboard after a click and some typing; a click in the pane's Notes field
// takes it over: the typing goes into the notes, which are saved, and the
// quick search keeps its text.
TEST_F(InfoScreenTest, AClickInAnInformationFieldTakesTheTypingFromTheQuickSearchField) {
  CInfoView* view = openPane(kTwo, "QuickSearchFirst");
  ASSERT_NE(view, nullptr);
  const std::string name = firstRecordName();
  CUI_ToolbarButton* search = app->toolbar() ? app->toolbar()->getButtonByID(kCmdQuickSearchField) : nullptr;
  ASSERT_NE(search, nullptr);
  ASSERT_NE(search->fieldWindow, nullptr);
  RECT r{};
  GetWindowRect(search->fieldWindow, &r);
  xdotool("mousemove " + quorvel::test::xy((r.left + r.right) / 2, (r.top + r.bottom) / 2) + " click 1");
  ASSERT_TRUE(pumpUntil([&] { return GetFocus() == search->fieldWindow; }));
  xdotool("type --delay 15 'harbour'");
  ASSERT_TRUE(pumpUntil([&] { return app->quickSearchFieldText().getUTF8().ends_with("harbour"); }));
  const std::string searched = app->quickSearchFieldText().getUTF8();

  CInfoItem* notes = view->contents()->findRow(infotest::kNotes);
  ASSERT_NE(notes, nullptr);
  const std::string before = notes->textField()->GetText().getUTF8();
  clickAt(notes->textField());
  ASSERT_TRUE(pumpUntil([&] { return notes->textField()->IsTarget(); }));
  xdotool("type --delay 15 'Zq'");
  EXPECT_TRUE(pumpUntil([&] { return notes->textField()->GetText().getUTF8().size() == before.size() + 2; }, 20000))
      << "the notes show \"" << notes->textField()->GetText().getUTF8() << "\"";
  EXPECT_EQ(app->quickSearchFieldText().getUTF8(), searched) << "the quick search took none of it";
  const std::string typed = notes->textField()->GetText().getUTF8();
  EXPECT_NE(typed.find("Zq"), std::string::npos);
  xdotool("key ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !view->contents()->hasUnsavedChanges(); }));
  closeWindows();
  pump(20);
  EXPECT_EQ(stored(name, infotest::kNotes), typed);
}

// Another program's picture on the X clipboard, offered as PNG by xclip.
struct XclipOffer {
  explicit XclipOffer(const fs::path& png) {
    if (run("command -v xclip >/dev/null") != 0) return;
    pid = fork();
    if (pid == 0) {
      freopen("/dev/null", "w", stdout);  // its notes on the requests it serves
      execlp("xclip", "xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    ready = pid > 0 && quorvel::test::waitUntil([] {
      return quorvel::test::shellOutput("xclip -o -selection clipboard -t TARGETS 2>/dev/null").find("image/png") !=
             std::string::npos;
    });
  }
  ~XclipOffer() {
    if (pid > 0) {
      kill(pid, SIGTERM);  // the xclip this test started
      waitpid(pid, nullptr, 0);
    }
  }
  pid_t pid = -1;
  bool ready = false;
};

// The PNG bytes the X clipboard holds now, as xclip reads them.
std::vector<uint8_t> clipboardPng() {
  const std::string out = quorvel::test::shellOutput("xclip -o -selection clipboard -t image/png 2>/dev/null | base64 -w0");
  std::vector<uint8_t> bytes;
  static const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  uint32_t bits = 0;
  int n = 0;
  for (char c : out) {
    const size_t v = abc.find(c);
    if (v == std::string::npos) continue;
    bits = (bits << 6) | uint32_t(v), n += 6;
    if (n >= 8) n -= 8, bytes.push_back(uint8_t(bits >> n));
  }
  return bytes;
}

// The Edit menu on a focused picture well, opened with Alt+E: Paste takes the
// PNG that xclip offers, and the save stores it; Cut puts the picture on the
// X clipboard (xclip reads it back as PNG) and empties the well; Paste takes
// the client's own copy back; Clear empties the well, and the save deletes
// the picture. Each item is enabled while the well has the keyboard.
TEST_F(InfoScreenTest, TheEditMenuPastesAPictureXclipOffersAndCutsAndClearsTheWell) {
  if (run("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "xclip is not installed";
  const Record one{"Quay", "notes", false, 20240101, 7, 1.5, 1700000000u, 0};
  CInfoView* view = openPane({one}, "Xclip", true);
  ASSERT_NE(view, nullptr);
  CInfoItem* photo = view->contents()->findRow(infotest::kPhoto);
  ASSERT_NE(photo, nullptr);
  const fs::path png = dir / "offered.png";
  std::string error;
  ASSERT_TRUE(qcore::encodePicture(redBlueHalves(), 40, 20, qcore::kPicturePNG, png.string(), error)) << error;
  auto menuItem = [&](const std::string& key, const std::function<bool()>& done) {
    xdotoolSteps({"key alt+e", "key " + key});
    const bool ok = pumpUntil(done, 20000);
    if (CUI_MDIMainWindow::IsMenuOpen()) xdotool("key Escape Escape");  // a grey item leaves the menu open
    return ok;
  };
  {
    const XclipOffer offer(png);
    ASSERT_TRUE(offer.ready) << "xclip offers no PNG";
    clickAt(photo->pictureWell(), {20, 20});
    ASSERT_TRUE(pumpUntil([&] { return photo->isCommandTarget(); }));
    EXPECT_TRUE(CP_M_Commander::QueryStatus(kCmdPaste).enabled) << "an empty well takes a paste";
    EXPECT_FALSE(CP_M_Commander::QueryStatus(kCmdClear).enabled) << "an empty well has nothing to clear";
    ASSERT_TRUE(menuItem("p", [&] { return wellPixels(photo).width == 40; })) << "Edit > Paste took the PNG";
    EXPECT_EQ(wellPixels(photo).at(5, 10), 0xFF0000u);
    xdotool("key ctrl+s");
    ASSERT_TRUE(pumpUntil([&] { return !view->contents()->hasUnsavedChanges(); }));
  }
  closeWindows();
  pump(20);
  PngPixels saved = readPng(infotest::storedBytes(path, "Quay", infotest::kPhoto));
  EXPECT_EQ(saved.width, 40);
  EXPECT_EQ(saved.at(30, 10), 0x0000FFu);

  view = reopenPane();
  ASSERT_NE(view, nullptr);
  photo = view->contents()->findRow(infotest::kPhoto);
  ASSERT_EQ(wellPixels(photo).width, 40) << "the saved picture is shown";
  clickAt(photo->pictureWell(), {20, 20});
  ASSERT_TRUE(pumpUntil([&] { return photo->isCommandTarget(); }));
  for (long command : {kCmdCut, kCmdCopy, kCmdPaste, kCmdClear}) EXPECT_TRUE(CP_M_Commander::QueryStatus(command).enabled) << command;
  ASSERT_TRUE(menuItem("t", [&] { return photo->pictureWell()->pixmap() == nullptr; })) << "Edit > Cut emptied the well";
  std::vector<uint8_t> cut;
  ASSERT_TRUE(pumpUntil([&] { return readPng(cut = clipboardPng()).width == 40; }, 20000)) << "xclip reads the cut picture";
  EXPECT_EQ(readPng(cut).at(5, 10), 0xFF0000u);
  ASSERT_TRUE(menuItem("p", [&] { return wellPixels(photo).width == 40; })) << "Edit > Paste took the client's own copy";
  ASSERT_TRUE(menuItem("e", [&] { return photo->pictureWell()->pixmap() == nullptr; })) << "Edit > Clear emptied the well";
  screenshot("edit-menu-well");
  xdotool("key ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !view->contents()->hasUnsavedChanges(); }));
  closeWindows();
  pump(20);
  EXPECT_TRUE(infotest::storedBytes(path, "Quay", infotest::kPhoto).empty());
}

// Two catalog windows on one catalog (Records > New Window from Selection),
// each with an information window on the same record. The first holds an
// unsaved edit of the notes when the second saves its own notes: the first
// asks. Cancel keeps its edit and writes nothing of it; Don't Save takes the
// other window's notes; Save writes its own notes over them. sqlite3 reads
// each outcome from the catalog file once the windows are closed.
TEST_F(InfoScreenTest, TwoInformationWindowsOnOneRecordAskBeforeASaveMeetsAnUnsavedEdit) {
  path = (dir / "TwoWindows.ccf").string();
  ASSERT_EQ(infotest::makeInfoCatalog(path, kTwo), "");
  struct Step {
    const char* answer;
    long button;        // clicked, 0: the keys
    const char* keys;
    const char* typed;  // into the first window
    const char* saved;  // by the second window
    const char* shown;  // in the first window afterwards
    bool stillEdited;
    const char* stored;  // what sqlite3 reads afterwards
  };
  const Step steps[] = {
      {"Cancel", 0, "Escape", "mine one", "theirs one", "mine one", true, "theirs one"},
      {"Don't Save", 4, "", "mine two", "theirs two", "theirs two", false, "theirs two"},
      {"Save", 3, "", "mine three", "theirs three", "mine three", false, "mine three"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.answer);
    CInfoView* first = openInfoWindow();
    ASSERT_NE(first, nullptr);
    const std::string name = first->contents()->findRow(qcore::kFieldRecordName)->shownText().getUTF8();
    const size_t before = app->catalogWindows().list().size();
    window->DoMenuCommand(284);  // Records > New Window from Selection
    ASSERT_TRUE(pumpUntil([&] { return app->catalogWindows().list().size() == before + 1; }));
    window = app->catalogWindows().list().back();
    pump(200);
    CRecordList* list = window->getRecordList();
    const CP_Rect cell = list->GetCellRect(0, 0);
    clickAt(list, {cell.left + 20, (cell.top + cell.bottom) / 2});
    ASSERT_TRUE(pumpUntil([&] { return list->GetSelectedRows() == std::vector<long>{0}; }));
    xdotoolSteps({"key alt+r", "key d"});
    ASSERT_TRUE(pumpUntil([&] { return window->infoWindows().size() == 1; }, 20000));
    auto* second = static_cast<CInfoView*>(window->infoWindows().front()->infoPane());
    ASSERT_TRUE(pumpUntil([&] { return second->contents()->records().size() == 1; }));
    ASSERT_EQ(second->contents()->records().front().itemId, first->contents()->records().front().itemId);
    first->ownerWindow()->SetLocation({0, 0});
    first->ownerWindow()->SetSize({380, 560});
    second->ownerWindow()->SetLocation({400, 0});
    second->ownerWindow()->SetSize({380, 560});
    pump(50);
    CInfoItem* mine = first->contents()->findRow(infotest::kNotes);
    CInfoItem* theirs = second->contents()->findRow(infotest::kNotes);
    activate(first->ownerWindow());
    retype(mine, step.typed);
    ASSERT_TRUE(first->contents()->hasUnsavedChanges());
    activate(second->ownerWindow());
    retype(theirs, step.saved);
    EXPECT_TRUE(answerQuestion("ctrl+s", step.keys, step.button)) << "the first window asks";
    ASSERT_TRUE(pumpUntil([&] { return !second->contents()->hasUnsavedChanges(); }));
    EXPECT_EQ(mine->shownText().getUTF8(), step.shown);
    EXPECT_EQ(first->contents()->hasUnsavedChanges(), step.stillEdited);
    EXPECT_TRUE(first->ownerWindow()->IsVisible()) << "the first window stays open";
    screenshot(std::string("two-information-windows-") + (step.button ? std::to_string(step.button) : "cancel"));
    closeWindows();
    pump(20);
    EXPECT_EQ(stored(name, infotest::kNotes), step.stored);
  }
}

}  // namespace

namespace {

// The colour the X server shows at screen point (x, y), as ImageMagick reads
// it from a picture of the whole screen; 0xFFFFFFFF when none could be read.
// What ImageMagick prints for a picture of the whole screen given `operations`.
std::string fromScreen(const std::string& operations) {
  return quorvel::test::shellOutput("xwd -root -silent -display " + quorvel::test::ScreenTest::display() +
                                    " | convert xwd:- " + operations + " 2>/dev/null");
}

uint32_t screenPixel(long x, long y) {
  const std::string out =
      fromScreen("-crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) + " -depth 8 txt:- | tail -1");
  const size_t hash = out.find('#');
  if (hash == std::string::npos || out.size() < hash + 7) return 0xFFFFFFFFu;
  return uint32_t(std::stoul(out.substr(hash + 1, 6), nullptr, 16));
}

// The pane's picture well shows a red picture; an information window lies
// over it. Redrawing the well (and the catalog window's whole redraw) paints
// the window it lies in and nothing of the window above it: the X server
// still shows the information window there.
TEST_F(InfoScreenTest, APictureWellDrawsNothingOverTheWindowAboveIt) {
  const Record one{"Quay", "notes", false, 20240101, 7, 1.5, 1700000000u, 0};
  CInfoView* view = openPane({one}, "Covered", true);
  ASSERT_NE(view, nullptr);
  CInfoItem* photo = view->contents()->findRow(infotest::kPhoto);
  ASSERT_NE(photo, nullptr);
  const ClipboardOffer offer(dir / "red.png", std::vector<uint32_t>(40 * 40, 0xFF0000), 40, 40);
  ASSERT_TRUE(offer.ready);
  clickAt(photo->pictureWell(), {20, 20});
  ASSERT_TRUE(pumpUntil([&] { return photo->isCommandTarget(); }));
  xdotool("key ctrl+v");
  ASSERT_TRUE(pumpUntil([&] { return wellPixels(photo).width == 40; }));
  xdotool("key ctrl+s");
  ASSERT_TRUE(pumpUntil([&] { return !view->contents()->hasUnsavedChanges(); }));
  pump(100);
  CP_Pane* well = photo->pictureWell();
  const CP_Size size = well->GetFrameSize();
  POINT middle = well->LocalToPort({size.width / 2, size.height / 2}).ToPOINT();
  ClientToScreen(well->GetPortWindow(), &middle);
  ASSERT_TRUE(pumpUntil([&] { return screenPixel(middle.x, middle.y) == 0xFF0000u; }, 20000)) << "the well shows red";

  // Records > Record Information..., moved over the well.
  xdotoolSteps({"key alt+r", "key d"});
  ASSERT_TRUE(pumpUntil([&] { return window->infoWindows().size() == 1; }, 20000));
  CP_Window* cover = window->infoWindows().front()->infoWindow();
  ASSERT_NE(cover, nullptr);
  POINT at{middle.x - 150, middle.y - 150};
  ScreenToClient(GetParent(cover->GetFrameWindow()), &at);
  SetWindowPos(cover->GetFrameWindow(), HWND_TOP, at.x, at.y, 300, 300, SWP_SHOWWINDOW);
  ASSERT_TRUE(pumpUntil([&] { return screenPixel(middle.x, middle.y) != 0xFF0000u; }, 20000))
      << "the information window covers the well";
  const uint32_t covered = screenPixel(middle.x, middle.y);

  // The well redraws behind it.
  photo->pictureWell()->DoRefresh();
  InvalidateRect(window->GetFrameWindow(), nullptr, TRUE);
  pump(200);
  UpdateWindow(window->GetFrameWindow());
  pump(100);
  screenshot("well-under-window");
  EXPECT_EQ(screenPixel(middle.x, middle.y), covered) << "the well painted through the window above it";

  // The other way round: the information window's own well, showing the
  // record's picture, under the catalog window.
  auto* info = static_cast<CInfoView*>(window->infoWindows().front()->infoPane());
  CInfoItem* infoPhoto = info->contents()->findRow(infotest::kPhoto);
  ASSERT_NE(infoPhoto, nullptr);
  HWND infoFrame = cover->GetFrameWindow();
  SetWindowPos(infoFrame, HWND_TOP, 0, 0, 440, 420, SWP_SHOWWINDOW);
  ASSERT_TRUE(pumpUntil([&] { return wellPixels(infoPhoto).width == 40; }, 20000));
  CP_Pane* infoWell = infoPhoto->pictureWell();
  POINT inside = infoWell->LocalToPort({infoWell->GetFrameSize().width / 2, infoWell->GetFrameSize().height / 2}).ToPOINT();
  ClientToScreen(infoWell->GetPortWindow(), &inside);
  ASSERT_TRUE(pumpUntil([&] { return screenPixel(inside.x, inside.y) == 0xFF0000u; }, 20000))
      << "the information window's well shows red";
  // The catalog window brought above it, its corner over the well's middle.
  POINT corner{inside.x - 20, inside.y - 20};
  ScreenToClient(GetParent(window->GetFrameWindow()), &corner);
  SetWindowPos(window->GetFrameWindow(), HWND_TOP, corner.x, corner.y, 300, 300, SWP_SHOWWINDOW);
  ASSERT_TRUE(pumpUntil([&] { return screenPixel(inside.x, inside.y) != 0xFF0000u; }, 20000))
      << "the catalog window covers the information window's well";
  const uint32_t catalogShown = screenPixel(inside.x, inside.y);
  infoWell->DoRefresh();
  InvalidateRect(infoFrame, nullptr, TRUE);
  pump(200);
  UpdateWindow(infoFrame);
  infoPhoto->pictureWell()->DoRefresh();
  pump(100);
  screenshot("info-well-under-catalog-window");
  EXPECT_EQ(screenPixel(inside.x, inside.y), catalogShown) << "the information window's well painted through the catalog window";
}

}  // namespace

namespace {

// How many pixels of the screen's rectangle (x, y, w, h) are dark (text), as
// ImageMagick reads them from a picture of the whole screen; -1 when none
// could be read.
long darkPixels(long x, long y, long w, long h) {
  if (w <= 0 || h <= 0) return 0;
  const std::string out = fromScreen("-crop " + std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) +
                                     "+" + std::to_string(y) +
                                     " +repage -colorspace gray -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:");
  try {
    return std::stol(out);
  } catch (const std::exception&) {
    return -1;
  }
}

// An information window made 300x300: its value column still shows the
// record's values, read back from the screen, and so it does when made wider
// and narrow again.
TEST_F(InfoScreenTest, AnInformationWindowOf300By300ShowsItsValues) {
  path = (dir / "Small.ccf").string();
  ASSERT_EQ(infotest::makeInfoCatalog(path, kTwo), "");
  CInfoView* view = openInfoWindow();
  ASSERT_NE(view, nullptr);
  CInfoItem* notes = view->contents()->findRow(infotest::kNotes);
  ASSERT_NE(notes, nullptr);
  ASSERT_NE(notes->textField(), nullptr);
  HWND frame = window->infoWindows().front()->infoWindow()->GetFrameWindow();
  // The value's text, inside the field's border, as the screen shows it.
  auto valueInk = [&] {
    CP_Pane* field = notes->textField();
    const CP_Size size = field->GetFrameSize();
    POINT at = field->LocalToPort({0, 0}).ToPOINT();
    ClientToScreen(field->GetPortWindow(), &at);
    RECT shown{};
    GetWindowRect(frame, &shown);
    const long right = std::min<long>(at.x + size.width, shown.right) - 3;
    return darkPixels(at.x + 3, at.y + 3, right - at.x - 3, std::min<long>(size.height, 20) - 6);
  };
  ASSERT_TRUE(pumpUntil([&] { return valueInk() > 20; }, 20000)) << "the value shows at the window's first size";

  // Narrower, wider again, then narrower once more: each size is laid out once.
  for (const SIZE size : {SIZE{300, 300}, SIZE{440, 380}, SIZE{300, 300}}) {
    SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
    SetWindowPos(frame, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(pumpUntil([&] {
      RECT r{};
      GetWindowRect(frame, &r);
      return r.right - r.left == size.cx && r.bottom - r.top == size.cy;
    }, 20000));
    pump(200);
    screenshot("info-window-" + std::to_string(size.cx) + "x" + std::to_string(size.cy));
    EXPECT_EQ(notes->GetFrameSize().width, view->contents()->GetFrameSize().width) << "the row is as wide as the contents";
    EXPECT_GT(notes->textField()->GetFrameSize().width, 100) << "the value column keeps its width";
    EXPECT_TRUE(pumpUntil([&] { return valueInk() > 20; }, 10000)) << "the value column draws its value";
  }
}

}  // namespace
