// The record commands of a catalog window on a read-only catalog, under Xvfb
// with xdotool, each by the key or the mouse a user takes: cut, delete (its
// key and the context menu), paste, turning the thumbnails, a name edited and
// saved in the information pane, and files dropped from another program onto
// the record list. On the read-only catalog each
// command's menu item is greyed, nothing asks or says anything, the dropped
// file makes no record, and sqlite3 reads the catalog file as it was; on a writable
// catalog the same steps change it. (Category assignments by a drop onto a
// record are the category tree's read-only test.)

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "application/catalog/record_clipboard.h"
#include "application/info/info_contents.h"
#include "application/info/info_item.h"
#include "application/info/info_view.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/standard_fields.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/application/catalog/catalog_window_screen.h"
#include "tests/platform/qcore/test_filter.h"

namespace {

using cattest::DialogAnswerer;
using quorvel::test::run;

constexpr int kRecords = 8;

class ReadOnlyCommandsScreenTest : public cattest::CatalogWindowScreenTest {
 protected:
  struct Command {
    const char* name;
    long id;  // its menu command: greyed on the read-only catalog (0: a drop)
    std::function<bool(ReadOnlyCommandsScreenTest&)> run;
  };

  // The window on a catalog of kRecords records, read-only or not.
  void openCatalog(bool readOnly) {
    file = (dir / "harbour.ccf").string();
    ASSERT_EQ(cattest::makeCatalog(file, "Harbour", kRecords), "");
    if (readOnly) {
      std::unique_ptr<qcore::Catalog> c;
      ASSERT_TRUE(qcore::Catalog::open(file, {}, &c));
      ASSERT_TRUE(c->setSetting(qcore::kSettingReadOnly, "1"));
    }
    // A second window, below, whose records are copied for the paste.
    const std::string river = (dir / "river.ccf").string();
    ASSERT_EQ(cattest::makeCatalog(river, "River", 2), "");
    qcore::test::registerTestFilter();
    ASSERT_TRUE(openWindow(river));
    source = window;
    ASSERT_TRUE(openWindow(file));
    ASSERT_TRUE(pumpUntil([&] { return window->getCollection()->getCount() == kRecords; }));
  }
  // Every record with every value: through the window's own connection while
  // it holds the file (locked for others), with sqlite3 once it is closed.
  static constexpr const char* kRecordsSql =
      "SELECT a.id || ':' || IFNULL(v.field_id, '') || '=' || IFNULL(quote(v.value), '') "
      "FROM AssetRecords a LEFT JOIN RecordValues v ON v.record_id = a.id ORDER BY 1";
  std::string records() { return window ? cattest::heldRows(window, kRecordsSql) : cattest::sqlite(file, kRecordsSql); }
  // Rows 1 and 2 of the list selected with the mouse, the list the target.
  bool selectTwo() {
    CRecordList* list = window->getRecordList();
    return user("mousemove " + record(1) + " click 1 mousemove " + record(2) + " keydown shift click 1 keyup shift") &&
           pumpUntil([&] { return list->CountSelected() == 2; });
  }
  // A PNG file dragged by another program onto the list; the drop tool's
  // exit status (0 taken, 2 refused, 1 and 3 not delivered).
  int dropFile() {
    const std::string png = (dir / "dropped.png").string();
    const std::vector<uint8_t>& bytes = cattest::thumbnailPNG(3);
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string drag = std::string(XDND_SOURCE) + " " + record(0) + " '" + png + "'";
    int status = run(drag);
    // 1: no window takes drops there yet.
    for (int i = 0; i < 20 && WEXITSTATUS(status) == 1; ++i) {
      pump(100);
      status = run(drag);
    }
    pump(100);
    lastDrop = WEXITSTATUS(status);
    return lastDrop;
  }

  // The list's context menu on the two rows, its item run by its mnemonic; a
  // greyed item leaves the menu open, and Escape closes it then.
  bool contextMenu(const char* mnemonic) {
    if (!selectTwo()) return false;
    std::atomic<bool> done{false}, opened{false};
    std::thread hand([&] {
      run("xdotool click 3");
      opened = quorvel::test::waitUntil([] { return CUI_MDIMainWindow::IsMenuOpen(); }, 10000);
      if (opened) run(std::string("xdotool key ") + mnemonic);
      if (!quorvel::test::waitUntil([] { return !CUI_MDIMainWindow::IsMenuOpen(); }, 2000)) run("xdotool key Escape");
      done = true;
    });
    const bool ended = pumpUntil([&] { return done.load(); });
    hand.join();
    pump(100);
    return ended && opened;
  }

  // The first row's name in the information pane (Ctrl+I) with a letter
  // typed at its end, saved with Ctrl+S, and the list shown again (Ctrl+1).
  bool renameInInformation() {
    CRecordList* list = window->getRecordList();
    if (!user("mousemove " + record(1) + " click 1") || !pumpUntil([&] { return list->CountSelected() == 1; }) ||
        !user("key ctrl+i") || !pumpUntil([&] { return window->isInfoPaneVisible(); }))
      return false;
    auto* view = dynamic_cast<CInfoView*>(window->getInfoPane());
    if (!view || !pumpUntil([&] { return !view->contents()->records().empty(); })) return false;
    CInfoItem* name = view->contents()->findRow(qcore::kFieldRecordName);
    if (!name || !name->textField()) return false;
    const CP_Size size = name->textField()->GetFrameSize();
    return user("mousemove " + cattest::screenPoint(name->textField(), {size.width - 8, size.height / 2}) +
                " click 1 sleep 0.3 key End type --delay 20 Q") &&
           user("key ctrl+s") && user("key ctrl+1") && pumpUntil([&] { return !window->isInfoPaneVisible(); });
  }

  static std::vector<Command> commands() {
    auto keys = [](const char* k) {
      return [k](ReadOnlyCommandsScreenTest& t) { return t.selectTwo() && t.user(k); };
    };
    return {
        {"Cut (Ctrl+X)", 11, keys("key ctrl+x")},
        {"Delete (Ctrl+Delete)", 14, keys("key ctrl+Delete")},
        {"Delete from the context menu", 14, [](ReadOnlyCommandsScreenTest& t) { return t.contextMenu("d"); }},
        {"Paste (Ctrl+V) of records copied in another window", 13,
         [](ReadOnlyCommandsScreenTest& t) {
           t.source->getRecordList()->SelectOne(0);
           return copyRecords(t.source) && t.selectTwo() && t.user("key ctrl+v");
         }},
        {"Rotate Thumbnails Right (Ctrl+Shift+R)", 514, keys("key ctrl+shift+r")},
        {"A name typed in the information pane and saved (Ctrl+I, Ctrl+S)", 0,
         [](ReadOnlyCommandsScreenTest& t) { return t.renameInInformation(); }},
        // The X server's side of the drop takes any file; the list is what refuses.
        {"Files dropped on the list", 0,
         [](ReadOnlyCommandsScreenTest& t) {
           const int delivered = t.dropFile();
           return delivered == 0 || delivered == 2;
         }},
    };
  }

  std::string file;
  CCatalogView* source = nullptr;
  int lastDrop = -1;
};

TEST_F(ReadOnlyCommandsScreenTest, OnAReadOnlyCatalogEveryRecordCommandIsRefusedAndChangesNothing) {
  openCatalog(true);
  if (HasFatalFailure()) return;
  const std::string before = records();
  ASSERT_NE(before.find("8:"), std::string::npos) << before;
  for (const Command& c : commands()) {
    SCOPED_TRACE(c.name);
    DialogAnswerer answer;
    answer.StartIdling();
    if (c.id) {
      ASSERT_TRUE(selectTwo());
      EXPECT_FALSE(CP_M_Commander::QueryStatus(c.id).enabled) << "the menu offers it";
    }
      EXPECT_TRUE(c.run(*this)) << "the user's steps did not run (" << lastDrop << ")";
    pump(200);
    EXPECT_EQ(answer.answered(), 0) << "a question or message came up";
    EXPECT_EQ(window->getCollection()->getCount(), kRecords);
    EXPECT_EQ(records(), before);
  }
  delete source;
  delete window;
  window = nullptr;
  pump();
  EXPECT_EQ(records(), before);
}

TEST_F(ReadOnlyCommandsScreenTest, OnAWritableCatalogTheSameStepsChangeIt) {
  openCatalog(false);
  if (HasFatalFailure()) return;
  for (const Command& c : commands()) {
    SCOPED_TRACE(c.name);
    const std::string before = records();
    DialogAnswerer answer;  // a question is answered yes
    answer.StartIdling();
    if (c.id) {
      ASSERT_TRUE(selectTwo());
      EXPECT_TRUE(CP_M_Commander::QueryStatus(c.id).enabled) << "the menu does not offer it";
    }
    EXPECT_TRUE(c.run(*this)) << "the user's steps did not run (" << lastDrop << ")";
    EXPECT_TRUE(pumpUntil([&] { return records() != before; }, 20000)) << "the catalog stayed as it was";
    pump(200);
  }
  const std::string last = records();
  delete source;
  delete window;
  window = nullptr;
  pump();
  EXPECT_EQ(cattest::sqlite(file, kRecordsSql), last);
}

}  // namespace
