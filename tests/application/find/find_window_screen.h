#pragma once
// The screen tests of the find window share the catalog window's fixture
// and add to it: the find window opened with Ctrl+F in the record list and
// set beside the catalog window, a combo box's item chosen with the mouse
// and the keys, a search started with Return in a row's value, and the
// records the catalog window shows.

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "application/find/find_condition.h"
#include "application/find/find_controls.h"
#include "application/find/find_window.h"
#include "platform/qcore/super_collection.h"
#include "tests/application/catalog/catalog_window_screen.h"

namespace findtest {

using cattest::middleOf;

class FindWindowScreenTest : public cattest::CatalogWindowScreenTest {
 protected:
  static void SetUpTestSuite() { startScreen("1280x1024x24"); }

  // The find window of the catalog window, opened with Ctrl+F in its record
  // list; null when it did not come.
  CFindWindow* openFindWindow() {
    if (!user("mousemove " + middleOf(window->getRecordList()) + " click 1 sleep 0.3 key ctrl+f") ||
        !pumpUntil([&] { return window->getFindWindow(0) != nullptr; }, 20000))
      return nullptr;
    auto* find = static_cast<CFindWindow*>(window->getFindWindow(0));
    return pumpUntil([&] { return find->IsVisible(); }) ? find : nullptr;
  }
  // The find window moved beside the catalog window, at the screen's right.
  void moveAside(CFindWindow* find) {
    RECT frame{};
    GetWindowRect(find->GetFrameWindow(), &frame);
    SetWindowPos(find->GetFrameWindow(), nullptr, 1280 - (frame.right - frame.left), 600, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    pump(100);
  }
  // A click on a combo box opens its menu; once it is open, Down picks item
  // after item and Return takes the one labelled `label`.
  bool choose(CFindComboBox* box, const std::string& label) {
    long item = 0;
    for (long k = 1; k <= box->CountMenuItems(); ++k)
      if (box->GetItemText(k).getUTF8() == label) item = k;
    if (item < 1) return false;
    if (box->GetControlVal() == item) return true;
    std::string keys;
    for (long i = 0; i < item; ++i) keys += " Down";
    std::atomic<bool> done{false};
    std::thread hand([&] {
      const int shown = quorvel::test::shownWindows();
      quorvel::test::run("xdotool mousemove " + middleOf(box) + " click 1");
      quorvel::test::waitUntil([] { return CUI_MDIMainWindow::IsMenuOpen(); }, 20000);
      // The menu's window shows a moment after the flag.
      quorvel::test::waitUntil([&] { return quorvel::test::shownWindows() > shown; }, 5000);
      quorvel::test::run("xdotool key --delay 60" + keys + " sleep 0.2 key Return");
      if (!quorvel::test::waitUntil([] { return !CUI_MDIMainWindow::IsMenuOpen(); }, 10000))
        quorvel::test::run("xdotool key Escape");
      done = true;
    });
    const bool chosen = pumpUntil([&] { return done && box->GetControlVal() == item; }, 30000);
    hand.join();
    return chosen;
  }
  // Return in the row's value runs the search into the catalog window.
  bool search(CFindCondition* row) {
    return user("mousemove " + middleOf(row->valueEdit()) + " click 1") &&
           pumpUntil([&] { return row->valueEdit()->IsTarget(); }) && user("key Return");
  }
  // The records the catalog window shows, as {catalog ID, record ID}.
  std::set<std::pair<int32_t, int32_t>> shownKeys() {
    std::set<std::pair<int32_t, int32_t>> keys;
    CSuperCollection* c = window->getCollection();
    for (long row = 0; c && row < c->getCount(); ++row)
      if (RecordKey key; c->getIndAssetTag(row, &key)) keys.insert({key.catalogId, key.recordId});
    return keys;
  }
};

}  // namespace findtest
