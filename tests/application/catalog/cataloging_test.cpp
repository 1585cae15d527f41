// Cataloging from a catalog window on the headless window layer: corpus files
// cataloged on a worker thread with rows appearing and one error list, a
// second run without duplicates, closing during a run, folder auto-sync with
// its watch, and the window's permission tests.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include "application/catalog/auto_sync.h"
#include "application/catalog/catalog_chooser.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/cataloging.h"
#include "application/catalog/cataloging_options.h"
#include "application/catalog/record_list.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_wrapper.h"
#include "application/catalog/record_clipboard.h"
#include "application/base/drag_blocks.h"
#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/kernel/memory.h"
#include "application/catalog/drag_formats.h"
#include "platform/orvik/widgets/wdg_drag.h"
#include "platform/win32/user/x11_exchange_text.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_list_control.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "application/shell/application.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/time_utils.h"
#include "platform/qcore/asset_refs.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_interfaces.h"
#include "platform/qcore/jpeg_transform.h"
#include "platform/qcore/asset_xref.h"
#include "platform/qcore/server_store.h"
#include "platform/qcore/server.h"
#include "platform/qcore/selection_helper.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/user_store.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/platform/qcore/test_filter.h"
#include "tests/support/screen.h"
#include "tests/support/test_env.h"
#include "platform/orvik/widgets/wdg_listview.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/asset_formats.h"
#include "tests/support/corpus.h"
#include <cstdio>
#include <utility>
#include <mutex>
#include "application/base/java_events.h"

namespace {

namespace fs = std::filesystem;
using qcore::DateValue;
using qcore::FieldType;
using qcore::TableKind;

// Reads the catalog file through a read-only SQLite connection of its own, so the answer is what
// stands on disk and not what a window holds in memory. The first column of the first row is
// returned. A file that cannot be opened, a statement that does not compile and a query without a
// row all leave n at -1, so a failed lookup cannot pass for a real count of 0.
long sqlCount(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  long n = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      n = sqlite3_column_int(s, 0);
    else
      ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
    // The statement is null when preparing failed, which sqlite3_finalize accepts, so one call
    // serves both branches. It has to come before the close: sqlite3_close refuses a connection
    // that still has statements.
    sqlite3_finalize(s);
  }
  // This runs after a failed open too, because SQLite usually hands back a handle that must still
  // be released. Closing a null handle does nothing.
  sqlite3_close(db);
  return n;
}

// The text counterpart of sqlCount. A NULL result counts as a failure and returns an empty string:
// group_concat over no rows gives NULL, so a comparison of two catalogs cannot quietly succeed
// because both had nothing to join.
std::string sqlText(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // The column pointer belongs to the statement and dies with it, so the text is copied into out
    // before the finalize below.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_text(st, 0))
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    else
      ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// Paths below the corpus folder. assetFolder copies them side by side under their bare file names,
// so two entries must not share a name: the second copy would throw. The tests take their expected
// record counts from the size of this array, seven at present, so an added file must be one that
// can be cataloged.
const char* const kCorpusFiles[] = {
    "png/pngsuite/basi0g01.png",  "png/pngsuite/basi2c08.png",        "jpeg/libjpeg-turbo/monkey12.jpg",
    "tiff/libtiff/32bpp-None.tiff", "bmp/libjpeg-turbo/shira_bird8.bmp", "cgm/gnu-plotutils/plot2cgm_d08b196.cgm",
    "dxf/ezdxf/examples_dxf__3dface.dxf",
};

// The fixture shares one application between the suites derived from it and gives each test its
// own catalog files. Runs work on other threads while the test thread turns the application's loop
// by hand, so the usual course is openNew, assetFolder, startCataloging and then pumpUntil until
// no cataloging thread is counted. Messages meant for the user end up in shown.
class CatalogingTest : public ::testing::Test {
 protected:
  // One application for all suites of this program (see AppEnvironment).
  static void SetUpTestSuite() {
    // GoogleTest calls this once for each suite, and the derived fixtures inherit it. The test
    // keeps the first application and its folder, where a second pass would build another
    // application beside the living one.
    if (app) return;
    // Both environment changes come before the application is constructed, so that its start
    // already sees them. Without DISPLAY an X client finds no default server to connect to.
    setenv("QUORVEL_HEADLESS", "1", 1);
    unsetenv("DISPLAY");
    dir = new fs::path(quorvel::test::freshDir("cataloging"));
    ursAddStringsFolder(CLIENT_RESOURCES);
    // Registered before the application starts. The options tests later press the setup button of
    // a format and count the calls that reach this filter.
    qcore::test::registerTestFilter();
    app = new CApplication(CLIENT_RESOURCES, nullptr);
    // These are two different methods whose names differ in the first letter's case. The second is
    // called only when the first has succeeded.
    ASSERT_TRUE(app->initialize() && app->Initialize());
  }

 public:
  // Called from the global environment and not at the end of a suite, since the next suite still
  // uses the same application. Clearing the pointer makes a second call harmless.
  static void deleteApplication() {
    delete app;
    app = nullptr;
  }

 protected:
  void SetUp() override {
    // The list is static, so messages of the previous test would still be in it and would upset
    // the tests that expect exactly one.
    shown.clear();
    // Replaces the display of messages: the first argument is dropped and the message text is
    // kept, one entry for each call. A size of 1 therefore means one report, however many files it
    // names.
    uerSetPresenter([](const CXString&, const CXString& message) { shown.push_back(message.getUTF8()); });
  }
  // Closes the windows a test left open. The loop ends because deleting a window takes it off the
  // list that is being read. The presenter is withdrawn afterwards, so a message raised while
  // closing still goes to shown.
  void TearDown() override {
    while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
    uerSetPresenter(nullptr);
  }
  // Turns the application's loop on the test thread until done() holds, sleeping a millisecond per
  // turn so that the workers get time. Merely sleeping would not do, because what a worker hands
  // to the main thread waits for a turn. The result says whether the condition was met, so callers
  // should assert it before they look at the outcome.
  template <class Done>
  static bool pumpUntil(Done done) {
    return quorvel::test::turnUntil(
        [] {
          app->ProcessOneTurn(false);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        done);
  }
  // A window on a new, empty catalog.
  CCatalogView* openNew(const std::string& name) {
    // Sets path and catalogId, on which records(), the locks and the startCataloging calls depend.
    // A second call in the same test points both at the newer catalog. Since a function with a
    // result cannot use ASSERT, failures are recorded and a null window is returned, which the
    // caller has to check.
    path = (*dir / (name + ".ccf")).string();
    fs::remove(path);
    // An empty string from makeCatalog means success; otherwise the failed comparison prints the
    // text it returned.
    EXPECT_EQ(cattest::makeCatalog(path, name, 0), "");
    CCatalogView* window = nullptr;
    EXPECT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &window), 1);
    if (window) catalogId = window->getCollection()->getIndCatalog(0)->getCatalogID();
    return window;
  }
  // The corpus files copied into a folder, and one entry that cannot be read.
  fs::path assetFolder(const std::string& name) {
    // Starts from an empty folder each time, because copy_file throws when its target is already
    // there. The result holds the seven corpus files and the broken entry; tests that want no
    // failing asset remove broken.png afterwards.
    fs::path folder = *dir / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* file : kCorpusFiles)
      fs::copy_file(quorvel::test::corpusDir() / file, folder / fs::path(file).filename());
    // A link to a file that does not exist is listed in the folder yet cannot be opened. Unlike a
    // file with its permissions removed, it also fails for a superuser.
    fs::create_symlink(*dir / "nowhere.png", folder / "broken.png");
    return folder;
  }
  // Counts the records stored in the file, which may differ from the count in a window's
  // collection: removing records from a window lowers the latter alone.
  long records() { return sqlCount(path, "SELECT count(*) FROM AssetRecords"); }

  static CApplication* app;
  static fs::path* dir;
  static std::vector<std::string> shown;
  std::string path;
  // Stays 0 until openNew has opened a window. Tests that open their catalogs in another way must
  // take the ID from their own collection.
  int32_t catalogId = 0;
};
CApplication* CatalogingTest::app = nullptr;
fs::path* CatalogingTest::dir = nullptr;
std::vector<std::string> CatalogingTest::shown;

// Records what a window enables, disables, checks and renames.
struct RecordingEnabler : CP_M_MenuEnabler {
  // Holds three states: true, false, and no entry for a command that was never touched. Reading
  // with [] inserts false for a missing command, so a test that must tell "disabled" from "left
  // alone" has to use count() first.
  std::map<long, bool> enabled;
  std::map<long, bool> checked;
  std::map<long, std::string> text;
  void EnableItem(long command) override { enabled[command] = true; }
  void DisableItem(long command) override { enabled[command] = false; }
  // Marks of another kind are dropped, so that they cannot overwrite the check state of the same
  // command.
  void MarkItem(long command, long kind, bool on) override {
    if (kind == kCP_MarkCheck) checked[command] = on;
  }
  void SetItemText(long command, const CXString& t) override { text[command] = t.getUTF8(); }
};

// GoogleTest tears global environments down after the last test of the last suite, which is the
// first moment when no fixture needs the shared application.
struct AppEnvironment : ::testing::Environment {
  void TearDown() override { CatalogingTest::deleteApplication(); }
};
// The initializer runs before main and so before the tests start, as registration requires.
// GoogleTest takes ownership of the environment; the constant is there just to have somewhere to
// make the call.
const auto* const kAppEnvironment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Runs the same folder three times. The first run must add seven records and report the broken
// entry, the second must find them again in the same window, and the third, in a window opened
// afresh, must recognize them from what was stored in the file.
TEST_F(CatalogingTest, CorpusFilesBecomeRowsOnAWorkerWithOneErrorListAndASecondRunAddsNothing) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  CCatalogView* w = openNew("corpus");
  ASSERT_NE(w, nullptr);
  const std::vector<std::string> assets{assetFolder("assets").string()};
  const long readable = std::size(kCorpusFiles);

  // A result of 1 says that the run has started, not that it is done. Records and messages are
  // therefore looked at after the pump below.
  ASSERT_EQ(w->startCataloging(&assets, nullptr, catalogId, -1, -1), 1);
  EXPECT_EQ(w->countCatalogingThreads(), 1);
  ASSERT_TRUE(pumpUntil([&] { return w->countCatalogingThreads() == 0; }));
  EXPECT_EQ(w->getCollection()->getCount(), readable);
  ASSERT_EQ(shown.size(), 1u);  // one list, naming the bad file
  EXPECT_NE(shown[0].find("broken.png"), std::string::npos) << shown[0];

  // The folder is unchanged, so the count must stay at seven and not go to fourteen. The broken
  // entry is met again here, which is why the number of messages is checked before this run and
  // not after it.
  ASSERT_EQ(w->startCataloging(&assets, nullptr, catalogId, -1, -1), 1);
  ASSERT_TRUE(pumpUntil([&] { return w->countCatalogingThreads() == 0; }));
  EXPECT_EQ(w->getCollection()->getCount(), readable);
  // The window goes before the database is read directly, so that the SQL checks see the file as
  // the window left it.
  delete w;
  EXPECT_EQ(records(), readable);
  // Every record has its file fields and the folder's category; the size is
  // in the catalog's own size field, the one the Size column shows.
  EXPECT_EQ(sqlCount(path, "SELECT count(DISTINCT v.record_id) FROM RecordValues v JOIN FieldNames n ON "
                           "n.short_id = v.field_id WHERE n.name = 'Size'"),
            readable);
  // A field of this name would mean that the size had been put into a field of its own, beside the
  // one the column reads.
  EXPECT_EQ(sqlCount(path, "SELECT count(*) FROM FieldNames WHERE name = 'File Size'"), 0);
  EXPECT_EQ(sqlCount(path, "SELECT count(*) FROM Categories WHERE name = 'assets'"), 1);

  // Catalog ID -1 with one catalog (and one set) needs no dialog.
  CCatalogView* again = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &again), 1);
  ASSERT_EQ(again->startCataloging(&assets, nullptr, -1, -1, -1), 1);
  ASSERT_TRUE(pumpUntil([&] { return again->countCatalogingThreads() == 0; }));
  delete again;
  EXPECT_EQ(records(), readable);
}

// What a run tells the plug-ins, as the Java host would hear it.
class HeardEvents : public CJavaEvents {
 public:
  // Guarded by m_lock: events of a run may arrive on its worker while the test thread collects the
  // lines. Go through note() and taken() rather than touching it directly.
  std::vector<std::string> lines;
  long postCatalogingStarted(long runID, CCatalogCollection*) override {
    note("started " + std::to_string(runID));
    return 1;
  }
  // The listener receives the completion action and has to pass it on to the main thread. It is
  // deleted here just when the call reports 0 and the action was not handed over; in the other
  // cases somebody else has it, and a delete would free it twice. The line is noted first, so
  // whatever the action sets off finds it in the list.
  long postCatalogingFinished(long runID, CCatalogCollection*, CThreadAction* completion) override {
    note("finished " + std::to_string(runID));
    if (!completion->executeInMainThreadInternal(nullptr, 0) && !completion->wasHandedOver()) delete completion;
    return 1;
  }
  // Builds "kind run name flag", where the flag is 1 when the event carried a record ID above 0.
  // The folder is cut off the name so that the expected lines do not depend on where the test
  // files live. An asset of run 7 that failed ends in " 7 broken.png 0".
  long postCatalogingAsset(long kind, long runID, CCatalogCollection*, const char* name, int32_t recordId,
                           const char*) override {
    note(std::to_string(kind) + " " + std::to_string(runID) + " " + fs::path(name).filename().string() + " " +
         std::to_string(recordId > 0));
    return 1;
  }
  // The events from here to categoryEvent are swallowed. A line from one of them would land
  // between the start and the end of a run and break the exact comparison of the asset lines.
  void catalogOpened(CCatalogView*, int32_t) override {}
  void catalogClosing(CCatalogView*, int32_t) override {}
  void windowClosing(CCatalogView*) override {}
  void recordEvent(CCatalogView*, long, int32_t, int32_t) override {}
  void recordSelectionChanged(CCatalogView*) override {}
  void categorySelectionChanged(CCatalogView*) override {}
  void categoryEvent(CCategoryWrapper*, long, int32_t, int32_t) override {}
  // Takes the lines and leaves an empty list in one step under the lock, so nothing can be added
  // between copying and clearing, and the second run starts without the first one's lines.
  std::vector<std::string> taken() {
    std::lock_guard<std::mutex> hold(m_lock);
    return std::exchange(lines, {});
  }

 private:
  void note(const std::string& line) {
    std::lock_guard<std::mutex> hold(m_lock);
    lines.push_back(line);
  }
  std::mutex m_lock;
};

// Each asset of a run is told to the plug-ins with the run's number, between
// its start and its end: added with its record, or failed; a second run of
// the same files updates their records.
TEST_F(CatalogingTest, EveryAssetOfARunIsToldToThePlugInsBetweenItsStartAndEnd) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  HeardEvents heard;
  // The application now holds a pointer to a local object, which must be withdrawn before the test
  // returns.
  setJavaEvents(&heard);
  CCatalogView* w = openNew("heard");
  ASSERT_NE(w, nullptr);
  const std::vector<std::string> assets{assetFolder("heard-assets").string()};
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    ASSERT_EQ(w->startCataloging(&assets, nullptr, catalogId, -1, -1), 1);
    ASSERT_TRUE(pumpUntil([&] { return w->countCatalogingThreads() == 0; }));
    const std::vector<std::string> lines = heard.taken();
    // At least the start and the end are needed here: the iterators begin() + 1 and end() - 1
    // below would cross with a single line.
    ASSERT_GE(lines.size(), 2u);
    // The run's number is not known in advance, so it is read from the first line and then
    // demanded in the remaining ones.
    long runID = 0;
    ASSERT_EQ(std::sscanf(lines.front().c_str(), "started %ld", &runID), 1) << lines.front();
    EXPECT_EQ(lines.back(), "finished " + std::to_string(runID));
    // Assets may be reported in any order, so order is ignored, but a multiset still notices one
    // that is reported twice. Eight lines are expected in each run: seven files and the broken
    // entry.
    std::multiset<std::string> assetLines(lines.begin() + 1, lines.end() - 1), expected;
    const std::string prefix = " " + std::to_string(runID) + " ";
    for (const char* file : kCorpusFiles) {
      const std::string name = fs::path(file).filename().string();
      // The flag is 1 in both rounds: an updated asset is reported with its record as well. Just
      // the kind changes, from added in round 0 to updated in round 1.
      expected.insert(std::to_string(run == 0 ? JE_ASSET_ADDED : JE_ASSET_UPDATED) + prefix + name + " 1");
    }
    // The broken entry never gets a record, so the second run has nothing to update and reports
    // the same failure again.
    expected.insert(std::to_string(JE_ASSET_FAILED) + prefix + "broken.png 0");
    EXPECT_EQ(assetLines, expected);
  }
  // The window is deleted while the listener is still alive and registered, so that events raised
  // by closing reach a valid object. After that the pointer is withdrawn.
  delete w;
  setJavaEvents(nullptr);
}

TEST_F(CatalogingTest, CommandSeventyFiveLetsTheUserPickTheAssetsThenCatalogsThem) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  CCatalogView* w = openNew("picked");
  ASSERT_NE(w, nullptr);
  const fs::path folder = assetFolder("picked");
  // Removes the link itself, not its target, and leaves the folder with readable files alone.
  fs::remove(folder / "broken.png");
  // Counts dialogs. The hook plays the user inside the menu command, so it must be set before the
  // command is issued, and the count can be checked as soon as the command returns.
  long opened = 0;
  // A full path typed goes to its folder; the folder selected there is chosen.
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& dialog) {
    ++opened;
    dialog.GetNameField()->SetText(CXString::fromUTF8(folder.parent_path().string()));
    dialog.Accept();
    CUI_ListControl* list = dialog.GetList();
    // Folders are listed with a trailing slash. Comparing with "picked/" finds the folder and not
    // the catalog file picked.ccf, which lies in the same directory.
    for (long r = 0; r < list->CountItems(); ++r)
      if (list->GetItemText(r, 0).getUTF8() == "picked/") list->SetSelectItem(r, true);
    dialog.Accept();
  });
  RecordingEnabler enabler;
  w->UpdateMenuStatus(kCmdCatalogAssets, &enabler);
  EXPECT_TRUE(enabler.enabled[kCmdCatalogAssets]);
  EXPECT_EQ(w->DoMenuCommand(kCmdCatalogAssets), 0);
  // The hook refers to locals of this test by reference, so it must not stay installed when they
  // are gone.
  CP_FileDialogWindow::SetOpenedHook(nullptr);
  EXPECT_EQ(opened, 1);
  ASSERT_TRUE(pumpUntil([&] { return w->countCatalogingThreads() == 0; }));
  EXPECT_EQ(w->getCollection()->getCount(), static_cast<long>(std::size(kCorpusFiles)));
}

TEST_F(CatalogingTest, FilesAndFileLinksDroppedOnTheRecordListAreCataloged) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  CCatalogView* w = openNew("dropped");
  ASSERT_NE(w, nullptr);
  const fs::path folder = assetFolder("dropped");
  CRecordList* list = w->getRecordList();
  // The drag data is built by hand in the format a file manager would offer: one block naming the
  // folder, from which the run finds the files inside.
  CP_DragData files;
  files.Add(15, xexWriteHDrop({folder.string()}));  // CF_HDROP
  CDropTarget drop;
  drop.SetDataSource(nullptr, &files);
  // Follows the order of a real drag: the list is asked while the pointer is over it, which sets
  // its drop mode, and then receives the drop. Both must answer "copy".
  EXPECT_EQ(list->OnDragOver(drop, CP_Point(5, 5)), kCP_DropCopy);
  EXPECT_EQ(list->dropMode(), 1);
  // The drop returns once the run is started, so its records are counted after pumping.
  EXPECT_EQ(list->ItemWasDropped(-1, drop), kCP_DropCopy);
  ASSERT_TRUE(pumpUntil([&] { return w->countCatalogingThreads() == 0; }));
  EXPECT_EQ(w->getCollection()->getCount(), static_cast<long>(std::size(kCorpusFiles)));

  // A link to a local file; a web link names nothing to catalog.
  fs::copy_file(folder / "basi0g01.png", *dir / "linked.png", fs::copy_options::overwrite_existing);
  // The linked file has the same bytes as basi0g01.png but lies at another path, outside the
  // dropped folder. It gets a record of its own, and the count goes from 7 to 8.
  const std::string url = "file://" + (*dir / "linked.png").string();
  CP_DragData link;
  link.Add(registerClipboardFormats().url, std::vector<uint8_t>(url.begin(), url.end() + 1));
  drop.SetDataSource(nullptr, &link);
  EXPECT_EQ(list->ItemWasDropped(-1, drop), kCP_DropCopy);
  ASSERT_TRUE(pumpUntil([&] { return w->countCatalogingThreads() == 0; }));
  EXPECT_EQ(w->getCollection()->getCount(), static_cast<long>(std::size(kCorpusFiles)) + 1);
  const std::string web = "https://example.org/a.png";
  CP_DragData webLink;
  webLink.Add(registerClipboardFormats().url, std::vector<uint8_t>(web.begin(), web.end() + 1));
  drop.SetDataSource(nullptr, &webLink);
  // The web link is refused twice, while hovering and at the drop itself, so a drop that arrives
  // without a hover is covered as well.
  EXPECT_EQ(list->OnDragOver(drop, CP_Point(5, 5)), kCP_DropNone);
  EXPECT_EQ(list->ItemWasDropped(-1, drop), kCP_DropNone);

  // A drag of records offers their files (made when asked), for other programs.
  list->DeselectAll();
  w->selectRecord(0);
  CP_DragData out;
  // Only announces the format. Has() is true while Find() gives no bytes, and the block is built
  // when OnGetData asks for it.
  list->OnAddDragData(out);
  EXPECT_TRUE(out.Has(15));
  EXPECT_EQ(out.Find(15), nullptr) << "promised, not made";
  std::vector<uint8_t> hdrop;
  ASSERT_TRUE(list->OnGetData(15, hdrop));
  const std::vector<std::string> paths = xexReadHDrop(hdrop.data(), hdrop.size());
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_TRUE(fs::exists(paths[0])) << paths[0];
  list->DeselectAll();
  // The selection is read when the data is requested, not when the drag began. With nothing
  // selected there are no files to name, and the request fails.
  EXPECT_FALSE(list->OnGetData(15, hdrop));
}

TEST_F(CatalogingTest, ARunIntoAServerCatalogGoesThroughTheServersCatalogerManager) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::string folder = (*dir / "server").string();
  fs::remove_all(folder);
  // The server has to exist in its folder before its location is stored under the name "Depot",
  // and connecting then goes by that name. Reordering these calls would leave the connection
  // nothing to find.
  ASSERT_TRUE(qcore::LocalFolderServer::create(folder, "admin", "Serv3r-Secret").isOk());
  ASSERT_EQ(CServer::setServerLocation("Depot", folder.c_str()), 1);
  CServer* server = nullptr;
  ASSERT_TRUE(CServer::connectToServer("Depot", "admin", "Serv3r-Secret", &server).isOk());
  ASSERT_TRUE(server->newServerCatalog("Shared").isOk());
  {
    // The session outlives the window that uses it: the window is deleted at the end of this
    // block, and the server is released after both.
    CQuorvelSession session;
    session.initialize(0, server, "admin");
    CSuperCollection* collection = server->getEmptySuperCollection(&session);
    int32_t id = 0;
    ASSERT_TRUE(server->openServerCatalog("Shared", collection, &id).isOk());
    // Its database is the server's catalog of the number the server gives it.
    {
      const CServerCatalogs catalogs = server->getServerCatalogs();
      ASSERT_NE(catalogs.getServerCatalog("Shared"), nullptr);
      // GetDatabase and QueryInterface each return a reference that the caller owns, so both
      // pointers are released below, before the window takes up the same collection.
      qcore::IDatabase* database = nullptr;
      ASSERT_TRUE(SUCCEEDED(collection->getCatalogByID(id)->peekICatalog()->GetDatabase(&database)));
      qcore::IRemoteDatabase* remote = nullptr;
      ASSERT_TRUE(SUCCEEDED(database->QueryInterface(qcore::IID_IRemoteDatabase, reinterpret_cast<void**>(&remote))));
      LONG number = 0, available = 0;
      EXPECT_TRUE(SUCCEEDED(remote->GetCatalogNumber(&number)));
      // Ties the two views of the catalog together: the number told by the opened database must be
      // the ID under which the server lists "Shared".
      EXPECT_EQ(number, catalogs.getServerCatalog("Shared")->getID());
      EXPECT_TRUE(SUCCEEDED(remote->IsAvailable(&available)));
      EXPECT_EQ(available, 1);
      EXPECT_TRUE(SUCCEEDED(remote->Prepare(0, 0)));
      remote->Release();
      database->Release();
    }
    // Builds the window in the order windowOf keeps too: create it, give it the collection, then
    // build its contents.
    CCatalogView* w = CCatalogView::openCatalogWindow(1);
    w->setCollection(collection);
    ASSERT_EQ(w->buildWindow(nullptr, 0, 0), 1);
    const std::vector<std::string> assets{assetFolder("remote").string()};
    // Uses the ID returned by openServerCatalog. The fixture's catalogId is set by openNew, which
    // this test does not call.
    ASSERT_EQ(w->startCataloging(&assets, nullptr, id, -1, -1), 1);
    ASSERT_TRUE(pumpUntil([&] { return w->countCatalogingThreads() == 0; }));
    EXPECT_EQ(w->getCollection()->getCount(), static_cast<long>(std::size(kCorpusFiles)));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("broken.png"), std::string::npos);
    // The server's administrator changes no password from the window.
    EXPECT_EQ(w->permissions().canChangePassword(), 0);
    // Its database operation (kind 9) goes by the remote side: while the server has it open.
    EXPECT_EQ(CCatalogPermissions::canAdministerCatalog(w, id, 0, 0, 9), 1);
    delete w;
  }
  server->Release();
  (void)qcore::qcForgetServerLogin("Depot");
}

// Goes through the clipboard in four situations: nothing selected, two of three records, a block
// that claims another process, and a list of files. The first must change nothing, the third must
// be refused, and the others add records to the target.
TEST_F(CatalogingTest, CopiedRecordsArePastedIntoAnotherWindowsCatalogWithTheirCategories) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::string a = (*dir / "copy-a.ccf").string(), b = (*dir / "copy-b.ccf").string();
  fs::remove(a);
  fs::remove(b);
  ASSERT_EQ(cattest::makeCatalog(a, "Copy A", 3), "");
  ASSERT_EQ(cattest::makeCatalog(b, "Copy B", 0), "");
  {
    // Every record of A in a category of its own.
    std::unique_ptr<qcore::Catalog> c;
    // The catalog is opened directly and closed again at the end of this block, before a window
    // opens the same file.
    ASSERT_TRUE(qcore::Catalog::open(a, {}, &c).isOk());
    int n = 0;
    for (int32_t record : {1, 2, 3}) {
      int32_t category = 0;
      // Records 1, 2 and 3 get "Harbour 1", "Harbour 2" and "Harbour 3". With a different category
      // on each, the number that arrives in the other catalog shows whether just the copied
      // records brought theirs.
      ASSERT_TRUE(c->categories().create(0, "Harbour " + std::to_string(++n), 0, &category).isOk());
      ASSERT_TRUE(c->categories().assign(record, category).isOk());
    }
  }
  CCatalogView* from = nullptr;
  CCatalogView* to = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(a).getUChars(), nullptr, &from), 1);
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(b).getUChars(), nullptr, &to), 1);
  ASSERT_EQ(from->getCollection()->getCount(), 3);
  CRecordList* source = from->getRecordList();
  CRecordList* target = to->getRecordList();
  // Asks the target window with a fresh recorder each time, so an answer from an earlier call
  // cannot linger. A command the window leaves untouched reads as false.
  auto pasteEnabled = [&] {
    RecordingEnabler enabler;
    target->UpdateMenuStatus(13, &enabler);
    return enabler.enabled[13];
  };
  // Nothing selected: the clipboard stays as it was.
  ASSERT_TRUE(OpenClipboard(nullptr) && EmptyClipboard() && CloseClipboard());
  // The clipboard has just been emptied, so an enabled paste after this copy could come from
  // nowhere but the empty selection.
  source->DeselectAll();
  source->DoMenuCommand(12);
  EXPECT_FALSE(pasteEnabled());
  // SelectOne drops the previous selection and SetSelectItem adds to it, which leaves rows 0 and
  // 2. Two records out of three, and not neighbours, show that neither the whole list nor a closed
  // range is copied.
  source->SelectOne(0);
  source->SetSelectItem(2, true);
  source->DoMenuCommand(12);
  EXPECT_TRUE(pasteEnabled());
  EXPECT_EQ(target->DoMenuCommand(13), 0);
  EXPECT_EQ(to->getCollection()->getCount(), 2);
  delete to;
  delete from;
  EXPECT_EQ(sqlCount(b, "SELECT count(*) FROM AssetRecords"), 2);
  EXPECT_EQ(sqlCount(a, "SELECT count(*) FROM AssetRecords"), 3);
  // The categories went with them: one each, by name.
  EXPECT_EQ(sqlCount(b, "SELECT count(*) FROM RecordCategoryRelations"), 2);
  // Two and not three: the category of the record that was not selected stays behind.
  EXPECT_EQ(sqlCount(b, "SELECT count(*) FROM Categories WHERE name LIKE 'Harbour %'"), 2);

  // A block of another process is refused; files on the clipboard are cataloged.
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(b).getUChars(), nullptr, &to), 1);
  // The token marks the process that made the block, and adding one makes it a stranger's. Serial
  // and record are plausible ones, so the refusal must come from the token.
  const std::vector<uint8_t> foreign = makeRecordIdBlock(dragBlockToken() + 1, to->getSerial(), {{1, 1}});
  // Puts one block on the clipboard as another program would. SetClipboardData wants movable
  // global memory and owns it afterwards, so it is not freed here. Emptying the clipboard first
  // removes the formats of the previous step, which could otherwise be pasted instead.
  auto put = [](UINT format, const std::vector<uint8_t>& bytes) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(format, memory);
    CloseClipboard();
  };
  put(app->recordIDClipboardFormat(), foreign);
  to->getRecordList()->DoMenuCommand(13);
  EXPECT_EQ(to->getCollection()->getCount(), 2);
  const fs::path folder = assetFolder("pasted");
  fs::remove(folder / "broken.png");
  put(CF_HDROP, xexWriteHDrop({folder.string()}));
  to->getRecordList()->DoMenuCommand(13);
  ASSERT_TRUE(pumpUntil([&] { return to->countCatalogingThreads() == 0; }));
  // Two pasted records are still there and seven files come in, nine in all.
  EXPECT_EQ(to->getCollection()->getCount(), 2 + static_cast<long>(std::size(kCorpusFiles)));
}

TEST_F(CatalogingTest, RemovingFromTheWindowTakesOneStepAbove300RecordsAndLeavesTheCatalog) {
  path = (*dir / "remove.ccf").string();
  fs::remove(path);
  ASSERT_EQ(cattest::makeCatalog(path, "remove", 301), "");
  // Takes both sides of the limit: 300 records must be removed without a bulk step, 301 with
  // exactly one. The same file serves twice because removing from the window leaves the catalog at
  // 301 records.
  for (long selected : {300L, 301L}) {
    SCOPED_TRACE(selected);
    CCatalogView* w = nullptr;
    ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &w), 1);
    ASSERT_EQ(w->getCollection()->getCount(), 301);
    // The list gives out its selection as const. The cast lets the test mark a whole range in one
    // call; both ends are included, so 0 to selected - 1 marks exactly that many rows.
    CUI_RowSelection& rows = const_cast<CUI_RowSelection&>(w->getRecordList()->GetSelection());
    rows.Clear();
    rows.SetRangeSelected(0, selected - 1, true);
    RecordingEnabler enabler;
    w->UpdateMenuStatus(130, &enabler);
    EXPECT_TRUE(enabler.enabled[130]);
    EXPECT_EQ(w->DoMenuCommand(130), 0);
    // Leaves one record in the first round and none in the second, so emptying the window
    // completely is covered too.
    EXPECT_EQ(w->getCollection()->getCount(), 301 - selected);
    EXPECT_EQ(w->commands().bulkRemovals(), selected > 300 ? 1 : 0);
    EXPECT_EQ(w->getRecordList()->GetItemCount(), 301 - selected);
    delete w;
    // Read from the file after the window is gone: removed records have left the view, not the
    // catalog.
    EXPECT_EQ(records(), 301);
  }
}

TEST_F(CatalogingTest, NewWindowsShowTheSelectionOrTheCollectionAndAssetsOpenWithTheDesktop) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  CCatalogView* w = openNew("windows");
  ASSERT_NE(w, nullptr);
  // The blanks and quotes in the folder's name run through the rest of the test. A path pasted
  // into a command line without care would fall apart at the mail step.
  const fs::path folder = assetFolder("new \"windows\" here");
  fs::remove(folder / "broken.png");
  const std::vector<std::string> assets{folder.string()};
  ASSERT_EQ(w->startCataloging(&assets, nullptr, catalogId, -1, -1), 1);
  ASSERT_TRUE(pumpUntil([&] { return w->countCatalogingThreads() == 0; }));
  const long all = static_cast<long>(std::size(kCorpusFiles));
  ASSERT_EQ(w->getCollection()->getCount(), all);
  CRecordList* list = w->getRecordList();
  // Command 284 shows the selection, or the whole collection when nothing is selected; 285 shows
  // the collection whatever is selected. Two marked rows thus give 2, no marked row gives 7, and
  // one marked row with 285 still gives 7.
  struct Case {
    long command;
    std::vector<long> selected;
    long expected;
  } cases[] = {{284, {1, 3}, 2}, {284, {}, all}, {285, {0}, all}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    list->DeselectAll();
    for (long row : c.selected) list->SetSelectItem(row, true);
    const size_t before = app->catalogWindows().list().size();
    EXPECT_EQ(w->DoMenuCommand(c.command), 0);
    ASSERT_EQ(app->catalogWindows().list().size(), before + 1);
    // A new window is appended to the list, so the last entry is the one just made. Deleting it
    // after its checks brings the list back to its old length for the next case.
    CCatalogView* made = app->catalogWindows().list().back();
    EXPECT_EQ(made->getCollection()->getCount(), c.expected);
    // A shared collection would let changes in one window show through in the other, so the new
    // window must have an object of its own.
    EXPECT_NE(made->getCollection(), w->getCollection());
    delete made;
  }
  // Open (4) hands the files to the desktop; reveal (93) their folders.
  std::vector<std::string> launched;
  CSelectionHelper::setLauncher([&](const std::string& p) {
    launched.push_back(p);
    return true;
  });
  // Rows 0 and 2 are used for opening, revealing and mailing alike, so that the results can be
  // compared with each other.
  list->DeselectAll();
  list->SetSelectItem(0, true);
  list->SetSelectItem(2, true);
  EXPECT_EQ(w->DoMenuCommand(4), 0);
  ASSERT_EQ(launched.size(), 2u);
  for (const std::string& p : launched) EXPECT_EQ(fs::path(p).parent_path(), folder);
  launched.clear();
  EXPECT_EQ(w->DoMenuCommand(93), 0);
  // The folder appears twice: revealing launches it for each selected record, even when two
  // records lie in the same folder.
  EXPECT_EQ(launched, (std::vector<std::string>{folder.string(), folder.string()}));
  CSelectionHelper::setLauncher(nullptr);

  // Mail (98): an xdg-email on the PATH gets each file after --attach, as
  // separate arguments (a name with blanks and quotes stays one).
  const fs::path bin = *dir / "bin";
  fs::create_directories(bin);
  const fs::path args = *dir / "mail-args";
  {
    std::ofstream stub(bin / "xdg-email");
    // The stub appends each argument it receives as a line of its own, so a path split at its
    // blanks would show up as extra lines. The stream closes at the end of this block, since a
    // script still open for writing cannot be started.
    stub << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << args.string() << "'; done\n";
  }
  // The right to execute is needed for the stub to be found and started through the PATH.
  fs::permissions(bin / "xdg-email", fs::perms::owner_all);
  // The stub's folder goes in front of the old PATH and so wins over an installed xdg-email. The
  // old value is kept and put back at the end, because the environment is shared with the tests
  // that follow.
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  list->DeselectAll();
  list->SetSelectItem(0, true);
  list->SetSelectItem(2, true);
  EXPECT_EQ(w->DoMenuCommand(98), 0);
  // The file is read without pumping. The test depends on the stub having finished by the time the
  // menu command returns.
  std::ifstream got(args);
  std::vector<std::string> lines;
  for (std::string line; std::getline(got, line);) lines.push_back(line);
  // Two files give two pairs of "--attach" and a path, so the paths stand at positions 1 and 3.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "--attach");
  EXPECT_EQ(lines[2], "--attach");
  std::vector<std::string> mailed{lines[1], lines[3]};
  // Opens the same selection once more to obtain the paths the application itself uses. Comparing
  // the two lists as they are also checks that mail keeps the order of the selection.
  CSelectionHelper::setLauncher([&](const std::string& p) {
    launched.push_back(p);
    return true;
  });
  launched.clear();
  w->DoMenuCommand(4);
  CSelectionHelper::setLauncher(nullptr);
  EXPECT_EQ(mailed, launched);

  // Copy (96) into a chosen folder: the files are there, the records stay.
  const fs::path copies = *dir / "copies";
  fs::remove_all(copies);
  fs::create_directories(copies);
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& dialog) {
    dialog.GetNameField()->SetText(CXString::fromUTF8(copies.string()));
    dialog.Accept();  // goes there
    dialog.Accept();  // and takes it
  });
  EXPECT_EQ(w->DoMenuCommand(96), 0);
  CP_FileDialogWindow::SetOpenedHook(nullptr);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(copies)) names.push_back(e.path().filename().string());
  // A directory iterator gives its entries in no fixed order, so both lists are sorted before the
  // comparison.
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected{fs::path(mailed[0]).filename().string(), fs::path(mailed[1]).filename().string()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  // The first original must still be there, or the command would have moved the file and not
  // copied it.
  EXPECT_TRUE(fs::exists(mailed[0]));
  setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(CatalogingTest, TheJpegCommandsTurnTheSelectedFilesLosslesslyAndLeaveOtherFilesAlone) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  CCatalogView* w = openNew("jpegs");
  ASSERT_NE(w, nullptr);
  const fs::path folder = *dir / "jpegs";
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(quorvel::test::corpusDir() / "jpeg/libjpeg-turbo/testorig.jpg", folder / "a.jpg");
  fs::copy_file(quorvel::test::corpusDir() / "png/pngsuite/basi0g01.png", folder / "b.png");
  // Reads in binary mode, since the comparisons below are byte for byte.
  auto bytes = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // The contents are taken before anything touches the files. The JPEG serves as the input of the
  // reference transform, the PNG as proof that it was left alone.
  const std::string jpeg = bytes(folder / "a.jpg"), png = bytes(folder / "b.png");
  const std::vector<std::string> assets{folder.string()};
  ASSERT_EQ(w->startCataloging(&assets, nullptr, catalogId, -1, -1), 1);
  ASSERT_TRUE(pumpUntil([&] { return w->countCatalogingThreads() == 0; }));
  ASSERT_EQ(w->getCollection()->getCount(), 2);
  w->getRecordList()->ExternalFastSelectAll();
  EXPECT_EQ(w->DoMenuCommand(354), 0);  // a quarter turn to the right
  std::string expected;
  // The expected file is made with the library's own transform from the original bytes. The test
  // therefore shows which transform the command applies and that it writes the result back
  // unchanged, not that the transform itself turns the picture correctly.
  ASSERT_TRUE(qcore::qcTransformJpeg(jpeg, qcore::JpegTransform::Rotate90, &expected).isOk());
  EXPECT_EQ(bytes(folder / "a.jpg"), expected);
  EXPECT_EQ(bytes(folder / "b.png"), png);
  ASSERT_EQ(shown.size(), 1u);  // the PNG is named
  EXPECT_NE(shown[0].find("b.png"), std::string::npos);
  // Rewriting a file in place must not bring it in as a new asset.
  EXPECT_EQ(w->getCollection()->getCount(), 2);
}

TEST_F(CatalogingTest, CutRecordsMoveToAnotherCatalogAndAnUnpastedCutStaysInTheDataFolder) {
  const std::string a = (*dir / "cut-a.ccf").string(), b = (*dir / "cut-b.ccf").string();
  fs::remove(a);
  fs::remove(b);
  ASSERT_EQ(cattest::makeCatalog(a, "Cut A", 4), "");
  ASSERT_EQ(cattest::makeCatalog(b, "Cut B", 0), "");
  // Joins the thumbnails of a catalog into one text. Hex makes binary values comparable, and
  // ordering by the value itself keeps the result independent of record IDs, which may differ
  // after a move.
  const std::string pictures = "SELECT group_concat(hex(v.value), ',') FROM (SELECT value FROM RecordValues v JOIN "
                               "FieldNames n ON n.short_id = v.field_id WHERE n.name = 'Thumbnail' ORDER BY 1) v";
  const std::string before = sqlText(a, pictures);
  ASSERT_FALSE(before.empty());
  CCatalogView* from = nullptr;
  CCatalogView* to = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(a).getUChars(), nullptr, &from), 1);
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(b).getUChars(), nullptr, &to), 1);
  // The folder of cuts is shared by the tests, so it is cleared first; the counts of 1 and 0 below
  // would otherwise include older cuts.
  fs::remove_all(cutRecordsFolder());
  from->getRecordList()->ExternalFastSelectAll();
  RecordingEnabler enabler;
  from->getRecordList()->UpdateMenuStatus(11, &enabler);
  ASSERT_TRUE(enabler.enabled[11]);
  EXPECT_EQ(from->getRecordList()->DoMenuCommand(11), 0);
  EXPECT_EQ(from->getCollection()->getCount(), 0);
  // The distance from a directory iterator to the default one is the number of entries: four cut
  // records make one file.
  ASSERT_EQ(std::distance(fs::directory_iterator(cutRecordsFolder()), fs::directory_iterator()), 1);
  EXPECT_EQ(to->getRecordList()->DoMenuCommand(13), 0);
  EXPECT_EQ(to->getCollection()->getCount(), 4);
  // Pasting uses the cut up: its file is gone once the records are in the other catalog.
  EXPECT_EQ(std::distance(fs::directory_iterator(cutRecordsFolder()), fs::directory_iterator()), 0);
  delete to;
  delete from;
  EXPECT_EQ(sqlCount(a, "SELECT count(*) FROM AssetRecords"), 0);
  EXPECT_EQ(sqlCount(b, "SELECT count(*) FROM AssetRecords"), 4);
  EXPECT_EQ(sqlText(b, pictures), before);  // the pictures byte for byte

  // A cut nobody pastes stays.
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(b).getUChars(), nullptr, &to), 1);
  // The target holds four records, and one of them is cut again. With the window deleted and
  // nothing pasted, its file remains and three records are left in the catalog.
  to->getRecordList()->SelectOne(0);
  EXPECT_EQ(to->getRecordList()->DoMenuCommand(11), 0);
  delete to;
  EXPECT_EQ(std::distance(fs::directory_iterator(cutRecordsFolder()), fs::directory_iterator()), 1);
  EXPECT_EQ(sqlCount(b, "SELECT count(*) FROM AssetRecords"), 3);
}

// A cut whose export cannot be written (a file stands where the folder of
// cuts belongs) reports it and leaves every record in the catalog.
TEST_F(CatalogingTest, ACutWhoseExportFailsKeepsTheRecords) {
  const std::string a = (*dir / "cut-fails.ccf").string();
  fs::remove(a);
  ASSERT_EQ(cattest::makeCatalog(a, "Cut fails", 3), "");
  // Clears the path first so that a plain file can take it. A directory cannot be created where a
  // file of that name stands, which makes the export fail whatever the user's rights.
  fs::remove_all(cutRecordsFolder());
  { std::ofstream(cutRecordsFolder()) << "in the way"; }
  // Paste must be off at the end because of the failed cut, so contents left by an earlier test
  // are removed beforehand.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  CCatalogView* from = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(a).getUChars(), nullptr, &from), 1);
  from->getRecordList()->ExternalFastSelectAll();
  // The command returns 0 here just as after a successful cut. The failure shows in the message
  // and in the unchanged count, not in the result.
  EXPECT_EQ(from->getRecordList()->DoMenuCommand(11), 0);
  EXPECT_EQ(from->getCollection()->getCount(), 3);
  EXPECT_FALSE(shown.empty()) << "the failed cut says why";
  // Nothing of the failed cut is offered for pasting.
  RecordingEnabler enabler;
  from->getRecordList()->UpdateMenuStatus(13, &enabler);
  EXPECT_FALSE(enabler.enabled[13]);
  delete from;
  // The file has to go, or the cuts of later tests would meet the same obstacle.
  fs::remove(cutRecordsFolder());
  EXPECT_EQ(sqlCount(a, "SELECT count(*) FROM AssetRecords"), 3);
}

TEST_F(CatalogingTest, ExportedRecordsAreImportedIntoAnEmptyCatalog) {
  const std::string a = (*dir / "export-a.ccf").string(), b = (*dir / "export-b.ccf").string();
  fs::remove(a);
  fs::remove(b);
  ASSERT_EQ(cattest::makeCatalog(a, "Export A", 5), "");
  ASSERT_EQ(cattest::makeCatalog(b, "Export B", 0), "");
  const std::string file = (*dir / "five.cre").string();
  fs::remove(file);
  CCatalogView* from = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(a).getUChars(), nullptr, &from), 1);
  from->getRecordList()->ExternalFastSelectAll();
  // The save dialog is given the file's name.
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& dialog) {
    // One hook serves both dialogs: the path typed to save the export is typed again to open it
    // for the import. It therefore stays installed until the second command is done.
    dialog.GetNameField()->SetText(CXString::fromUTF8(file));
    dialog.Accept();
  });
  EXPECT_EQ(from->DoMenuCommand(522), 0);
  ASSERT_TRUE(fs::exists(file));
  CCatalogView* to = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(b).getUChars(), nullptr, &to), 1);
  EXPECT_EQ(to->DoMenuCommand(518), 0);
  CP_FileDialogWindow::SetOpenedHook(nullptr);
  EXPECT_EQ(to->getCollection()->getCount(), 5);
  delete to;
  delete from;
  EXPECT_EQ(sqlCount(b, "SELECT count(*) FROM AssetRecords"), 5);
  // Every value byte for byte (variant 1 carries the pictures).
  const std::string values = "SELECT group_concat(h, ',') FROM (SELECT hex(value) h FROM RecordValues ORDER BY 1)";
  // The inner query sorts the hex texts, so the comparison does not depend on the order in which
  // the values were written.
  EXPECT_EQ(sqlText(b, values), sqlText(a, values));
  EXPECT_FALSE(sqlText(a, values).empty());
}

TEST_F(CatalogingTest, ExportedCategoriesAreImportedIntoAnotherCatalog) {
  const std::string a = (*dir / "cats-a.ccf").string(), b = (*dir / "cats-b.ccf").string();
  fs::remove(a);
  fs::remove(b);
  ASSERT_EQ(cattest::makeCatalog(a, "Cats A", 0), "");
  ASSERT_EQ(cattest::makeCatalog(b, "Cats B", 0), "");
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(a, {}, &c).isOk());
    // The slashes separate levels: the last check looks for a category called "Quay 1" and not for
    // one carrying the whole path.
    int32_t id = 0;
    for (const char* p : {"Ports/North/Quay 1", "Ports/South", "Ships"})
      ASSERT_TRUE(c->categories().createPath(p, 0, &id).isOk());
  }
  const std::string file = (*dir / "cats.cce").string();
  fs::remove(file);
  // Serves the export and the import with the same path, so it is withdrawn after the second
  // command.
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& dialog) {
    dialog.GetNameField()->SetText(CXString::fromUTF8(file));
    dialog.Accept();
  });
  CCatalogView* from = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(a).getUChars(), nullptr, &from), 1);
  EXPECT_EQ(from->DoMenuCommand(524), 0);  // all of them
  ASSERT_TRUE(fs::exists(file));
  CCatalogView* to = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(b).getUChars(), nullptr, &to), 1);
  EXPECT_EQ(to->DoMenuCommand(519), 0);
  CP_FileDialogWindow::SetOpenedHook(nullptr);
  delete to;
  delete from;
  // Compares the sorted names of the two catalogs. It shows that no category was lost, added or
  // renamed, but says nothing about which stands under which.
  const std::string names = "SELECT group_concat(name, ',') FROM (SELECT name FROM Categories ORDER BY name)";
  EXPECT_EQ(sqlText(b, names), sqlText(a, names));
  EXPECT_EQ(sqlCount(b, "SELECT count(*) FROM Categories WHERE name = 'Quay 1'"), 1);
}

TEST_F(CatalogingTest, AWindowClosedDuringARunStaysUntilTheRunEndsThenCloses) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  CCatalogView* w = openNew("closing");
  ASSERT_NE(w, nullptr);
  // The window deletes itself later, so the test must not follow its pointer then. The serial
  // number can still be looked up safely after the object is gone.
  const long serial = w->getSerial();
  const std::vector<std::string> assets{assetFolder("closing").string()};
  {
    // The run cannot write while the catalog is held here.
    qcore::CatalogLock hold(catalogId);
    // With the lock held, the run cannot finish between its start and the attempt to close, which
    // makes the outcome independent of the machine's speed.
    ASSERT_EQ(w->startCataloging(&assets, nullptr, catalogId, -1, -1), 1);
    // Closing is refused for the moment and carried out later, so the window must still be found
    // by its serial.
    EXPECT_FALSE(w->DoClose());
    CCatalogView* found = nullptr;
    EXPECT_EQ(app->catalogWindows().findCatalogWindowBySerial(serial, &found), 1);
  }
  CCatalogView* found = nullptr;
  // The lock was released at the end of the block above. The run can now finish, and the window
  // disappears without a second request to close.
  EXPECT_TRUE(pumpUntil([&] { return app->catalogWindows().findCatalogWindowBySerial(serial, &found) == 0; }));
  // All seven files are in the catalog: asking to close lets the run complete, unlike deleting the
  // window, which stops it.
  EXPECT_EQ(records(), static_cast<long>(std::size(kCorpusFiles)));
  // A window that ends with runs still going stops them; their late actions find no window.
  CCatalogView* second = openNew("deleted");
  // catalogId belongs to the catalog "deleted" by now, because openNew has replaced it.
  ASSERT_EQ(second->startCataloging(&assets, nullptr, catalogId, -1, -1), 1);
  delete second;
  // Gives actions of the stopped run fifty turns to arrive. Nothing is compared; the step passes
  // when they cope with the missing window.
  for (int i = 0; i < 50; ++i) app->ProcessOneTurn(false);
}

TEST(AutoSyncNextStart, MovesByWholePeriodsToTheFirstTimeNotEarlierThanNow) {
  // Times are in seconds and the period in milliseconds. A next start at or after now is kept; an
  // earlier one moves on by whole steps until it is no longer in the past.
  struct Case {
    uint32_t next, now;
    int64_t periodMs;
    uint32_t expected;
  } cases[] = {
      {1000, 1000, 60000, 1000},  // due exactly now: unchanged
      {2000, 1000, 60000, 2000},  // in the future: unchanged
      {999, 1000, 60000, 1059},   // one second late: one period
      {1000, 1120, 60000, 1120},  // two whole periods late
      {1000, 1121, 60000, 1180},  // just past two periods: three
      {1000, 5000, 500, 5000},    // under a second: steps of one second, no endless loop
      {1000, 5000, 0, 5000},
      {1000, 5000, 999, 5000},
      {1000, 5001, 1000, 5001},
      {1000, 5000, 1999, 5000},
      {1000, 5001, 2000, 5002},
      {1000, 5002, 2000, 5002},
      {1000, 5003, 2000, 5004},
      {0xFFFFFF00u, 0xFFFFFFFFu, 1000000, 0xFFFFFFFFu},  // never wraps
  };
  // With 60-second steps from 1000 and now at 1121, the 121 seconds need three steps, which gives
  // 1180. With 2-second steps and now at 5003, 4003 seconds need 2002 steps, which gives 5004. In
  // the last row one step of 1000 seconds would pass the 32-bit range, so the largest value is
  // kept.
  for (const Case& c : cases)
    EXPECT_EQ(advanceAutoSyncNextStart(c.next, c.now, c.periodMs), c.expected)
        << c.next << " " << c.now << " " << c.periodMs;
}

// Adds categories prepared for auto-sync to the basic fixture. They are written into the catalog
// the window has open, so openNew must come first, then folderCategory, and setNextStart last,
// since it needs the field numbers folderCategory looked up.
class AutoSyncTest : public CatalogingTest {
 protected:
  // A folder category of the catalog set up for auto-sync.
  int32_t folderCategory(const fs::path& folder, long typeBits) {
    // Asks the hub for the catalog that is already open, so the window's auto-sync sees the values
    // without reopening the file.
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(catalogId);
    qcore::CatalogLock lock(catalogId);
    // Fields are found by their GUID, because the short ID used for storing is looked up per
    // catalog. A missing field is reported and gives 0.
    auto field = [&](const GUID& uid) {
      const qcore::FieldDef* f = c->fields().byUid(TableKind::Categories, uid);
      EXPECT_NE(f, nullptr);
      return f ? f->shortId : 0;
    };
    fields.on = field(qcore::kFieldAutoSyncOn);
    fields.user = field(qcore::kFieldAutoSyncUser);
    fields.next = field(qcore::kFieldAutoSyncNextStart);
    fields.period = field(qcore::kFieldAutoSyncPeriod);
    fields.reference = field(qcore::kFieldFolderReference);
    int32_t id = 0;
    EXPECT_TRUE(c->categories().create(0, "Synced", static_cast<uint32_t>(typeBits), &id).isOk());
    // The category is assigned to the user of the local session, the one under whom the checks of
    // these tests run.
    const std::string login = app->catalogWindows().localSession()->getUserContext()->getLoginName();
    auto set = [&](int32_t field, const qcore::Value& v) {
      EXPECT_TRUE(c->records().setValue(TableKind::Categories, id, field, v).isOk());
    };
    set(fields.on, true);
    set(fields.user, login);
    set(fields.period, int32_t{500});
    set(fields.reference, qcore::assetRefEncode(qcore::assetRefForFile(folder.string())));
    // The next start has not been set yet; each test chooses it with setNextStart, in the past or
    // in the future.
    return id;
  }
  void setNextStart(int32_t category, uint32_t seconds) {
    qcore::CatalogLock lock(catalogId);
    EXPECT_TRUE(qcore::CatalogHub::instance()
                    .catalog(catalogId)
                    ->records()
                    .setValue(TableKind::Categories, category, fields.next, DateValue{seconds})
                    .isOk());
  }
  // Reads the stored time back in seconds. A value that is not a date gives 0, which is earlier
  // than any start the tests expect and so makes their comparison fail.
  uint32_t nextStart(int32_t category) {
    qcore::CatalogLock lock(catalogId);
    qcore::Value v;
    EXPECT_TRUE(qcore::CatalogHub::instance()
                    .catalog(catalogId)
                    ->records()
                    .getValue(TableKind::Categories, category, fields.next, &v)
                    .isOk());
    return std::holds_alternative<DateValue>(v) ? std::get<DateValue>(v).seconds : 0;
  }
  struct {
    int32_t on = 0, user = 0, next = 0, period = 0, reference = 0;
  } fields;
};

TEST_F(AutoSyncTest, ADueFolderIsCatalogedOnceAnUnchangedOneOnlyMovesItsNextStartAndANewFileIsCataloged) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  CCatalogView* w = openNew("autosync");
  ASSERT_NE(w, nullptr);
  CFolderAutoSync* sync = w->getAutoSync();
  ASSERT_NE(sync, nullptr);
  const fs::path folder = assetFolder("synced");
  fs::remove(folder / "broken.png");
  const int32_t category = folderCategory(folder, autosync::kFolderTypeBits);
  const long files = std::size(kCorpusFiles);

  // Due exactly now: not yet (strictly later only).
  const uint32_t now = oiuCurrentTime();
  // The start lies an hour ahead, so the check succeeds with 1 without starting a thread. The
  // value 1 tells that the catalog was checked, not that something was due.
  setNextStart(category, now + 3600);
  EXPECT_EQ(sync->checkCatalog(catalogId), 1);
  EXPECT_EQ(w->countCatalogingThreads(), 0);

  // Past: the first run catalogs in full; found twice while running, it runs once.
  setNextStart(category, now - 3600);
  // The second check comes before the first run has ended. The folder is already pending then, so
  // there is still one thread and one pending entry.
  EXPECT_EQ(sync->checkCatalog(catalogId), 1);
  EXPECT_EQ(sync->checkCatalog(catalogId), 1);
  EXPECT_EQ(w->countCatalogingThreads(), 1);
  EXPECT_EQ(sync->countPending(), 1);
  ASSERT_TRUE(pumpUntil([&] { return w->countCatalogingThreads() == 0; }));
  EXPECT_EQ(sync->countPending(), 0);
  EXPECT_EQ(w->getCollection()->getCount(), files);
  // A period of 500 ms moved it in steps of a second to now (no endless loop).
  EXPECT_GE(nextStart(category), now);
  // The old start was an hour in the past. Moved by one-second steps, it must land between the
  // time noted at the beginning of the test and the present.
  EXPECT_LE(nextStart(category), oiuCurrentTime());

  // Due again with the folder unchanged: no run, the next start moves.
  setNextStart(category, now - 100);
  // The folder holds what the last run saw, so no thread starts and the skip is counted. The start
  // moves all the same; otherwise the folder would stay due at each check.
  EXPECT_EQ(sync->checkCatalog(catalogId), 1);
  EXPECT_EQ(w->countCatalogingThreads(), 0);
  EXPECT_EQ(sync->skippedUnchanged(), 1);
  EXPECT_GE(nextStart(category), now);

  // A file added: cataloged at the next check.
  fs::copy_file(folder / "basi0g01.png", folder / "added.png");
  // The copy has known bytes but a new name, which is enough for the folder to count as changed.
  // It becomes the eighth record, and the number of skips stays at 1.
  setNextStart(category, now - 100);
  EXPECT_EQ(sync->checkCatalog(catalogId), 1);
  EXPECT_EQ(w->countCatalogingThreads(), 1);
  ASSERT_TRUE(pumpUntil([&] { return w->countCatalogingThreads() == 0; }));
  EXPECT_EQ(w->getCollection()->getCount(), files + 1);
  EXPECT_EQ(sync->skippedUnchanged(), 1);
  EXPECT_TRUE(shown.empty());
}

TEST_F(AutoSyncTest, ACategoryThatIsNotAFolderIsNeverSyncedAndTheMenuCommandSaysSo) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  CCatalogView* w = openNew("notfolder");
  ASSERT_NE(w, nullptr);
  const fs::path folder = assetFolder("plain");
  for (long bits : {8L, 16L}) {
    SCOPED_TRACE(bits);
    const int32_t category = folderCategory(folder, bits);
    // The category is due and its auto-sync fields are filled in, so the type bits are what keeps
    // it from being synced.
    setNextStart(category, oiuCurrentTime() - 100);
    shown.clear();
    EXPECT_EQ(w->getAutoSync()->checkCatalog(catalogId), 1);
    EXPECT_EQ(w->countCatalogingThreads(), 0);
    EXPECT_TRUE(shown.empty());  // the automatic check reports nothing
    // The same category asked for by hand is refused with 0 and one message, where the automatic
    // check above stays silent.
    EXPECT_EQ(w->getAutoSync()->syncSelectedCategory(catalogId, category), 0);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(w->getAutoSync()->countPending(), 0);
    // The second round gets a window and a catalog of its own, and with them a new catalogId, so
    // the category of the first round cannot influence it. The window opened after the last round
    // is closed by TearDown.
    delete w;
    w = openNew(bits == 8 ? "notfolder2" : "notfolder3");
  }
}

// Opens catalogs under a user with chosen rights. guardedCatalog prepares the files and windowOf
// logs in to them with a session of its own, separate from the application's local one.
class PermissionTest : public CatalogingTest {
 protected:
  // A catalog of `count` records whose user "pat" has a role with the rights.
  std::string guardedCatalog(const std::string& name, int count, std::set<std::string> rights, bool admin,
                             bool readOnly = false) {
    // Opens the file directly to set up role and user, then closes it on return, so that windowOf
    // finds an ordinary catalog on disk.
    const std::string file = (*dir / (name + ".ccf")).string();
    fs::remove(file);
    EXPECT_EQ(cattest::makeCatalog(file, name, count), "");
    std::unique_ptr<qcore::Catalog> c;
    EXPECT_TRUE(qcore::Catalog::open(file, {}, &c).isOk());
    int32_t role = 0;
    EXPECT_TRUE(c->users().addRole("Role", &role).isOk());
    qcore::Role r;
    EXPECT_TRUE(c->users().getRole(role, &r).isOk());
    // The right to open is added to whatever the test asks for. Without it a role with an empty
    // set could not even log in, and the test would fail before reaching the commands.
    rights.insert(qcore::kPermissionOpenCatalog);
    r.rights = rights;
    EXPECT_TRUE(c->users().saveRole(r).isOk());
    EXPECT_TRUE(c->users().addUser("pat", "secret", role, admin, nullptr).isOk());
    // Set last, when role and user are already stored.
    if (readOnly) {
      EXPECT_TRUE(c->setSetting(qcore::kSettingReadOnly, "1").isOk());
    }
    return file;
  }
  // A window of the catalogs, logged in as "pat", with its own session.
  CCatalogView* windowOf(const std::vector<std::string>& files) {
    // The session is a member because the window goes on using it after this function returns. A
    // second call replaces it, so a test must delete its earlier window first.
    session = std::make_unique<CQuorvelSession>();
    session->initialize(0, nullptr, "pat");
    CSuperCollection* collection = session->newCatalogCollection();
    for (const std::string& file : files) {
      int32_t id = 0;
      // Catalogs are added in the order given, and that order becomes their index in the window.
      // The chooser test depends on it.
      EXPECT_TRUE(collection->addDirectCatalog(file, "pat", "secret", &id).isOk()) << file;
    }
    // The new collection is filled before the window is built, so the record list starts out with
    // the records of the catalogs.
    EXPECT_TRUE(collection->findAllRecords().isOk());
    CCatalogView* w = CCatalogView::openCatalogWindow(0);
    w->setCollection(collection);
    EXPECT_EQ(w->buildWindow(nullptr, 0, 0), 1);
    return w;
  }
  void TearDown() override {
    // Windows go first, then the session they use.
    CatalogingTest::TearDown();
    session.reset();
  }
  std::unique_ptr<CQuorvelSession> session;
};

TEST_F(PermissionTest, UsersAndRightsDriveTheRecordCommandsAndTheChooser) {
  const std::set<std::string> editing{"$CreateRecords", "$ModifyRecords", "$DeleteRecords"};
  const std::set<std::string> everything(std::begin(qcore::kPermissionNames), std::end(qcore::kPermissionNames));
  // A row names just the commands that matter for its user, with one exception: 75 must be present
  // in each, because the chooser check below reads it with at(), which throws for a missing
  // command.
  struct Row {
    const char* user;
    std::set<std::string> rights;
    bool admin, readOnly, select;
    // 4 view, 35 modify, 14 delete, 74 new record, 75 catalog assets,
    // 85 open for administration (kind 7), 81 backup (kind 10), 130 remove, 522 records
    std::map<long, bool> expected;
  } rows[] = {
      {"editor", editing, false, false, true,
       {{4, true}, {35, true}, {14, true}, {74, true}, {75, true}, {85, false}, {81, false}, {130, true}, {522, true},
        {1120, false}}},
      {"reader", {}, false, false, true,
       {{4, true}, {35, false}, {14, false}, {74, false}, {75, false}, {85, false}, {81, false}, {130, true}}},
      {"admin", everything, true, false, true,
       {{4, true}, {35, true}, {14, true}, {75, true}, {85, true}, {81, true}, {1120, true}}},
      {"nothing selected", editing, false, false, false,
       {{4, false}, {35, false}, {14, false}, {130, false}, {75, true}, {522, true}}},
      {"read-only catalog", everything, true, true, true,
       {{4, true}, {74, false}, {75, false}, {303, false}, {85, true}}},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.user);
    // The counter gives each row a file of its own, so rights stored for one user cannot carry
    // over to the next.
    const std::string file = guardedCatalog("perm" + std::to_string(n++), 3, row.rights, row.admin, row.readOnly);
    CCatalogView* w = windowOf({file});
    ASSERT_EQ(w->getCollection()->getCount(), 3);
    if (row.select) w->getRecordList()->SelectOne(0);
    else w->getRecordList()->DeselectAll();
    for (const auto& [command, on] : row.expected) {
      RecordingEnabler enabler;
      w->UpdateMenuStatus(command, &enabler);
      EXPECT_EQ(enabler.enabled[command], on) << "command " << command;
    }
    // The chooser offers the one catalog only when it may be cataloged into.
    long index = -1;
    CXString set;
    // The chooser must agree with the menu: it returns 1 exactly where command 75 was expected to
    // be enabled.
    EXPECT_EQ(w->chooseAssetHandlingSet(1, 0, 1, &index, &set, nullptr), row.expected.at(75) ? 1 : 0);
    // Separates two reasons for a disabled command: the menu turns deleting off because nothing is
    // selected, while the permission itself still says yes.
    if (!row.select) {
      EXPECT_EQ(w->permissions().canDeleteRecords(), 1) << "nothing selected forbids nothing";
    }
    // The permission is asked again before a run starts.
    const std::vector<std::string> none{};
    if (!row.expected.at(75)) {
      // The catalog is given by its ID, so no choice is needed and the 0 must come from the
      // missing permission.
      const int32_t target = w->getCollection()->getIndCatalog(0)->getCatalogID();
      EXPECT_EQ(w->startCataloging(&none, nullptr, target, -1, -1), 0);
    }
    delete w;
  }
}

TEST_F(PermissionTest, TheChooserOffersOnlyTheCatalogsThatMayBeCatalogedInto) {
  const std::string open = guardedCatalog("chooser-open", 2, {"$CreateRecords"}, false);
  const std::string closed = guardedCatalog("chooser-closed", 2, {}, false);
  const std::string other = guardedCatalog("chooser-other", 2, {"$CreateRecords"}, false);
  // The forbidden catalog is put first on purpose for the count: rows of the chooser and indexes
  // of the window then differ by one, so mixing them up would show.
  CCatalogView* w = windowOf({closed, open, other});
  ASSERT_EQ(w->countCatalogs(), 3);
  std::vector<std::string> offered;
  // Counts the dialogs and hides the fixture's message list of the same name for the rest of this
  // test.
  long shown = 0;
  // The hook acts as the user while the dialog is open: it notes the offered names, checks that
  // button 1 waits for a choice, chooses the second row and ends the dialog with 1.
  CChooseCatalogDialogFromSC::SetShownHook([&](CChooseCatalogDialogFromSC& dialog) {
    ++shown;
    for (long i = 0; i < dialog.catalogList()->GetItemCount(); ++i)
      offered.push_back(dialog.catalogList()->GetItemText(i, 0).getUTF8());
    EXPECT_FALSE(dialog.IsItemEnabled(1));  // nothing chosen yet
    dialog.catalogList()->SelectOne(1);
    dialog.EnableButtons();
    EXPECT_TRUE(dialog.IsItemEnabled(1));
    dialog.EndDialog(1);
  });
  long index = -1;
  CXString set;
  EXPECT_EQ(w->chooseAssetHandlingSet(1, 0, 1, &index, &set, nullptr), 1);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(offered, (std::vector<std::string>{"chooser-open", "chooser-other"}));
  // Row 1 of the chooser is translated back to the catalog's place in the window: rows 0 and 1
  // stand for catalogs 1 and 2, as catalog 0 was left out.
  EXPECT_EQ(index, 2);  // "chooser-other", the third catalog of the window
  EXPECT_FALSE(set.isEmpty());
  // Cancelled: nothing is chosen and no run starts.
  CChooseCatalogDialogFromSC::SetShownHook([&](CChooseCatalogDialogFromSC& dialog) { dialog.EndDialog(2); });
  // Reset so that the check below can tell an untouched index from the 2 of the first call.
  index = -1;
  EXPECT_EQ(w->chooseAssetHandlingSet(1, 0, 1, &index, &set, nullptr), 0);
  EXPECT_EQ(index, -1);
  const std::vector<std::string> none;
  // Catalog ID -1 leaves the choice to the dialog when several catalogs qualify. The hook still
  // cancels it, so the run is not started.
  EXPECT_EQ(w->startCataloging(&none, nullptr, -1, -1, -1), 0);
  CChooseCatalogDialogFromSC::SetShownHook(nullptr);
  delete w;
}

// The administration commands of a catalog window as its menu offers them
// (81 backup, 83 compact, 84 database check, 85 open again, 86 check, 87
// rebuild): a user who holds every right of the catalog but does not
// administer it finds each disabled but the backup, which $BackupAdmin
// opens; issued anyway, they do nothing: no second window, no file dialog,
// and the category the check would mend stays broken. Its administrator is
// offered each, and each command's own test takes the catalog for it.
TEST_F(PermissionTest, TheAdministrationCommandsAreTheAdministratorsAlone) {
  const std::set<std::string> everything(std::begin(qcore::kPermissionNames), std::end(qcore::kPermissionNames));
  // Everything but the right to back up. The first row differs from the second in this single
  // right, so the backup command must follow it alone.
  std::set<std::string> noBackup = everything;
  noBackup.erase("$BackupAdmin");
  const long commands[] = {81, 83, 84, 85, 86, 87};
  struct Row {
    const char* user;
    std::set<std::string> rights;
    bool admin;
    std::set<long> offered;
  } rows[] = {
      {"user", noBackup, false, {}},
      {"user who backs up", everything, false, {81}},
      {"administrator", everything, true, {81, 83, 84, 85, 86, 87}},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.user);
    const std::string file = guardedCatalog("administered" + std::to_string(n++), 3, row.rights, row.admin);
    // Kept outside the block below, because the IDs are needed for breaking the tree and for
    // reading it back later.
    int32_t top = 0, leaf = 0;
    {
      std::unique_ptr<qcore::Catalog> c;
      ASSERT_TRUE(qcore::Catalog::open(file, {}, &c).isOk());
      ASSERT_TRUE(c->categories().create(0, "Top", 0, &top).isOk());
      ASSERT_TRUE(c->categories().create(top, "Leaf", 0, &leaf).isOk());
    }
    // A category level broken past the library: its own ancestor, which the check mends.
    const std::string loop = "UPDATE Categories SET parent_id = " + std::to_string(leaf) + " WHERE id = " + std::to_string(top);
    // Top becomes a child of Leaf, which is itself a child of Top. It is written by plain SQLite
    // after the library's own handle is closed and before the window opens the file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, loop.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    CCatalogView* w = windowOf({file});
    for (long command : commands) {
      RecordingEnabler enabler;
      w->UpdateMenuStatus(command, &enabler);
      EXPECT_EQ(enabler.enabled[command], row.offered.count(command) == 1) << "command " << command;
    }
    // Noted after the window was opened, so one more window after the commands could come only
    // from the command that opens the catalog again.
    const size_t windows = app->catalogWindows().list().size();
    if (!row.admin) {
      int fileDialogs = 0;
      // Counts a file dialog and cancels it at once, so that an unexpected one fails the test and
      // does not leave it waiting for input.
      CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& d) {
        ++fileDialogs;
        d.Cancel();
      });
      for (long command : commands)
        if (!row.offered.count(command)) w->DoMenuCommand(command);
      CP_FileDialogWindow::SetOpenedHook(nullptr);
      EXPECT_EQ(fileDialogs, 0) << "no backup was asked for";
      EXPECT_EQ(app->catalogWindows().list().size(), windows) << "no window was opened again";
      qcore::Status st;
      // Asks the catalog the window has open. The parent of Top must still be Leaf: had a check or
      // rebuild run, the loop would have been mended.
      auto q = w->getCollection()->getIndCatalog(0)->getCatalog()->db().prepareOnce(
          ("SELECT parent_id FROM Categories WHERE id = " + std::to_string(top)).c_str(), &st);
      ASSERT_TRUE(q && q->step());
      EXPECT_EQ(q->getInt(0), leaf) << "the level the check mends is as it was";
    }
    // The command's own test before it runs: the catalog is taken for the administrator alone.
    const std::map<long, long> kinds = {{81, 10}, {83, 8}, {84, 9}, {85, 7}, {86, 5}, {87, 4}};
    // Maps each menu command to the kind of administration its own test asks for. The answers must
    // match the menu row by row, so a command reached without the menu meets the same limits.
    for (const auto& [command, kind] : kinds) {
      long index = -1;
      EXPECT_EQ(w->administration().chooseAdministeredCatalog(kind, &index), row.offered.count(command) == 1 ? 1 : 0)
          << "command " << command;
    }
    while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
  }
}

TEST_F(PermissionTest, OverFiftySelectedRecordsOfSeveralCatalogsAreNotAskedAboutAtFifty) {
  const std::string open = guardedCatalog("open", 30, {"$ModifyRecords"}, false);
  const std::string closed = guardedCatalog("closed", 30, {}, false);
  CCatalogView* w = windowOf({open, closed});
  // The records stand in the order of the catalogs: rows 0 to 29 may be modified, rows 30 to 59
  // may not. The ranges below build on that.
  ASSERT_EQ(w->getCollection()->getCount(), 60);
  CUI_RowSelection& selection = const_cast<CUI_RowSelection&>(w->getRecordList()->GetSelection());
  auto modifyEnabled = [&] {
    RecordingEnabler enabler;
    w->UpdateMenuStatus(35, &enabler);
    return enabler.enabled[35];
  };
  selection.Clear();
  // The ranges add up: 30 selected rows here, 20 more make 50 with some forbidden ones, and one
  // more makes 51. Up to 50 the records are asked about, above that the menu command is enabled
  // without asking.
  selection.SetRangeSelected(0, 29, true);  // 30 of the open catalog
  EXPECT_TRUE(modifyEnabled());
  selection.SetRangeSelected(30, 49, true);  // 50, some of the closed one: asked, refused
  EXPECT_FALSE(modifyEnabled());
  selection.SetRangeSelected(50, 50, true);  // 51: enabled without asking
  EXPECT_TRUE(modifyEnabled());
  EXPECT_EQ(w->permissions().canCreateRecords(w->getCollection()->getIndCatalog(1)->getCatalogID(), 0), 0)
      << "an operation on a catalog still asks";
  RecordingEnabler enabler;
  w->UpdateMenuStatus(303, &enabler);
  EXPECT_TRUE(enabler.enabled[303]);
  delete w;
}

TEST_F(CatalogingTest, TheProgressWindowShowsWhileARunGoesAndStopEndsItAfterTheCurrentAsset) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  CCatalogView* w = openNew("stopped");
  ASSERT_NE(w, nullptr);
  const std::vector<std::string> assets{assetFolder("stopped").string()};
  {
    // The run cannot write while the lock is held, so it is certain to be still going when the
    // progress window is examined and stopped.
    qcore::CatalogLock hold(catalogId);
    ASSERT_EQ(w->startCataloging(&assets, nullptr, catalogId, -1, -1), 1);
    CCatalogingProgressDialog* progress = w->currentProgressDialog();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->IsVisible());
    EXPECT_TRUE(progress->IsItemEnabled(2));
    // Stop returns at once and switches button 2 off, so it cannot be pressed twice. The run ends
    // later, when the lock is released and its current asset is done.
    progress->Stop();
    EXPECT_FALSE(progress->IsItemEnabled(2));
  }
  ASSERT_TRUE(pumpUntil([&] { return w->countCatalogingThreads() == 0; }));
  EXPECT_EQ(w->currentProgressDialog(), nullptr);
  // Compared with "less than" because the asset in hand may still be finished, so the exact number
  // is not fixed.
  EXPECT_LT(w->getCollection()->getCount(), static_cast<long>(std::size(kCorpusFiles)));
}

// One row per command and window state: enabled (and explicitly disabled),
// check mark, text.
TEST_F(CatalogingTest, TheWindowsMenuStatusFollowsItsPanesSelectionAndViewMode) {
  path = (*dir / "menus.ccf").string();
  fs::remove(path);
  // Five hundred records do not fit on a page, which the scroll commands 307 to 309 need in order
  // to have somewhere to go.
  ASSERT_EQ(cattest::makeCatalog(path, "menus", 500), "");
  CCatalogView* w = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &w), 1);
  CRecordList* list = w->getRecordList();
  ASSERT_NE(list, nullptr);
  enum class Mark { Any, On, Off };
  struct Row {
    long command;
    bool thumbnails, selection;
    int enabled;  // 1 enabled, 0 left alone, -1 explicitly disabled
    Mark check;
    const char* text;
  } rows[] = {
      {4, false, true, 1, Mark::Any, nullptr},
      {4, false, false, 0, Mark::Any, nullptr},
      {56, false, true, 1, Mark::Any, "Modify Records..."},
      {62, false, true, 0, Mark::Off, "Large Thumbnails"},
      {63, true, true, 1, Mark::On, "Medium Thumbnails"},
      {64, true, true, 1, Mark::Off, "Small Thumbnails"},
      {65, false, true, 1, Mark::On, nullptr},
      {65, true, true, 1, Mark::Off, nullptr},
      {304, true, true, 1, Mark::On, nullptr},
      {304, false, true, 1, Mark::Off, nullptr},
      {307, false, true, -1, Mark::Any, "Scroll to Top"},  // first page: disabled even when enabled before
      {308, false, true, -1, Mark::Any, "Page Up"},
      {309, false, true, 1, Mark::Any, "Page Down"},
      {337, true, true, 0, Mark::Off, nullptr},  // never enabled by the window
      {511, false, true, 1, Mark::On, nullptr},
      {512, false, true, 1, Mark::Off, nullptr},
      {121, false, true, 0, Mark::Any, nullptr},  // no collection file
      {136, false, true, app->quickTimeAvailable() ? 1 : 0, Mark::Any, nullptr},  // with the movie services
      {349, false, true, 0, Mark::Any, nullptr},  // not a server window
      {522, false, false, 1, Mark::Any, nullptr},
      {1000, false, false, 1, Mark::Any, nullptr},
      {1100, false, true, 1, Mark::Any, nullptr},
      {1100, false, false, 0, Mark::Any, nullptr},
      {1220, false, false, 1, Mark::Any, nullptr},
      {60, false, true, 1, Mark::On, nullptr},     // category pane shown: checked
      {111, false, true, 1, Mark::Any, nullptr},
      {105, false, true, 0, Mark::Any, nullptr},  // no category selected
      {524, false, true, 1, Mark::Any, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    // View mode, selection and scroll position last from one row to the next, so each is set anew
    // for every row. The scroll goes back to the top last, because selecting a record may move it.
    w->DoMenuCommand(row.thumbnails ? kCmdThumbnailsMedium : kCmdRows);
    if (row.selection) w->selectRecord(0);
    else list->DeselectAll();
    list->VScrollTo(0);
    RecordingEnabler enabler;
    // Starting from true separates the two ways of being off: an explicit disable turns it false,
    // and a command left alone keeps it true.
    enabler.enabled[row.command] = true;  // as another commander left it
    w->UpdateMenuStatus(row.command, &enabler);
    if (row.enabled == 1) {
      EXPECT_TRUE(enabler.enabled[row.command]);
    } else if (row.enabled == -1) {
      EXPECT_FALSE(enabler.enabled[row.command]);
    }
    // For a command left alone the preset value proves nothing, so a fresh recorder is asked as
    // well. The command must not be enabled there, whether it is missing or false.
    if (row.enabled == 0) {
      RecordingEnabler fresh;
      w->UpdateMenuStatus(row.command, &fresh);
      EXPECT_EQ(fresh.enabled.count(row.command) ? fresh.enabled[row.command] : false, false);
    }
    if (row.check != Mark::Any) {
      ASSERT_TRUE(enabler.checked.count(row.command));
      EXPECT_EQ(enabler.checked[row.command], row.check == Mark::On);
    }
    if (row.text) {
      EXPECT_EQ(enabler.text[row.command], row.text);
    }
  }
  // Scrolled down one row: 307 is enabled; at the end 309 is disabled.
  w->DoMenuCommand(kCmdRows);
  list->VScrollTo(1);
  RecordingEnabler scrolled;
  w->UpdateMenuStatus(307, &scrolled);
  EXPECT_TRUE(scrolled.enabled[307]);
  // The last row is 499, so this aims past the end and leaves the list at its bottom, where paging
  // down has nothing left.
  list->VScrollTo(500);
  RecordingEnabler end;
  end.enabled[309] = true;
  w->UpdateMenuStatus(309, &end);
  EXPECT_FALSE(end.enabled[309]);
  // Select all while not all are selected; deselect all while any is.
  auto listEnables = [&](long command) {
    RecordingEnabler e;
    list->UpdateMenuStatus(command, &e);
    return e.enabled[command];
  };
  list->DeselectAll();
  // With no row selected just "select all" is on, with all 500 selected just "deselect all"; the
  // commands themselves are then used to get from one state to the other.
  EXPECT_TRUE(listEnables(15));
  EXPECT_FALSE(listEnables(55));
  w->DoMenuCommand(15);
  EXPECT_EQ(list->CountSelected(), 500);
  EXPECT_FALSE(listEnables(15));
  EXPECT_TRUE(listEnables(55));
  w->DoMenuCommand(55);
  EXPECT_EQ(list->CountSelected(), 0);
  // A busy window answers nothing at all.
  w->setMenuBusy(1);
  // The map must be empty, not filled with false: a busy window neither enables nor disables, so
  // what another commander has set stays.
  RecordingEnabler busy;
  w->UpdateMenuStatus(4, &busy);
  EXPECT_TRUE(busy.enabled.empty());
  w->setMenuBusy(0);
  delete w;
}

// The category rows of the menu status follow the current tree's selection:
// 114 for a closed row with sub-categories, 116 for an open one, 107 and 126
// for one category, none of them for the catalog row.
TEST_F(CatalogingTest, TheCategoryCommandsFollowTheSelectedRows) {
  CCatalogView* w = openNew("category-menus");
  ASSERT_NE(w, nullptr);
  // The categories are created in the catalog behind the window's back. That is why the loop is
  // turned a few times and the model rebuilt before its rows are read.
  qcore::Catalog* catalog = qcore::CatalogHub::instance().catalog(catalogId);
  int32_t parent = 0, child = 0;
  ASSERT_TRUE(catalog->categories().create(0, "Parent", 0, &parent).isOk());
  ASSERT_TRUE(catalog->categories().create(parent, "Child", 0, &child).isOk());
  for (int i = 0; i < 20; ++i) app->ProcessOneTurn(false);
  CCategoryWrapper* model = w->getCategoryPane()->getCurrentCategoryModel();
  ASSERT_NE(model, nullptr);
  model->rebuild(1, 1);
  // The row is searched by name, as its position depends on what else the tree shows. A missing
  // name gives -1, and the check below also rules out 0, which is the row of the catalog itself.
  const long row = [&] {
    for (long r = 0; r < model->countRows(); ++r) {
      CXString name;
      model->getRowName(r, name);
      if (name.getUTF8() == "Parent") return r;
    }
    return -1L;
  }();
  ASSERT_GE(row, 1);
  // Looks for an entry before reading it, so a command the window does not touch counts as not
  // enabled.
  auto enabled = [&](long command) {
    RecordingEnabler e;
    w->UpdateMenuStatus(command, &e);
    return e.enabled.count(command) && e.enabled[command];
  };
  model->deselectAll();
  model->selectRow(row);
  // "Parent" is still closed and has a sub-category, so 114 is on and 116 off. Expanding the row
  // swaps the two.
  EXPECT_TRUE(enabled(114));
  EXPECT_FALSE(enabled(116));
  EXPECT_TRUE(enabled(107));
  EXPECT_TRUE(enabled(126));
  model->expandRow(row);
  EXPECT_FALSE(enabled(114));
  EXPECT_TRUE(enabled(116));
  model->deselectAll();
  model->selectRow(0);  // the catalog row
  EXPECT_FALSE(enabled(126));
  EXPECT_FALSE(enabled(107)) << "a catalog row is locked: no new category under it";
  model->deselectAll();
  for (long command : {107L, 114L, 116L, 126L}) EXPECT_FALSE(enabled(command)) << command;
  delete w;
}

TEST_F(PermissionTest, DeletingOverTwoCatalogsDeletesOnlyWhereAllowedAndNamesTheRecordsKept) {
  const std::string open = guardedCatalog("delete-open", 30, {"$DeleteRecords"}, false);
  const std::string closed = guardedCatalog("delete-closed", 30, {}, false);
  CCatalogView* w = windowOf({open, closed});
  ASSERT_EQ(w->getCollection()->getCount(), 60);
  CUI_RowSelection& rows = const_cast<CUI_RowSelection&>(w->getRecordList()->GetSelection());
  rows.Clear();
  // Rows 0 to 29 are in the catalog that allows deleting, 30 to 59 in the one that does not. The
  // menu lets the command through, and the decision is made record by record when it runs.
  rows.SetRangeSelected(0, 59, true);  // over 50: the menu does not ask
  RecordingEnabler enabler;
  w->UpdateMenuStatus(14, &enabler);
  ASSERT_TRUE(enabler.enabled[14]);
  shown.clear();
  EXPECT_EQ(w->DoMenuCommand(14), 0);
  ASSERT_EQ(shown.size(), 1u);  // one list of the records kept
  // The message has to name the right that was missing, so that the user can tell why records were
  // kept.
  EXPECT_NE(shown[0].find("$DeleteRecords"), std::string::npos);
  delete w;
  // The session is dropped with the window, before the two files are read directly. TearDown
  // resets it again, which does nothing to an empty pointer.
  session.reset();
  EXPECT_EQ(sqlCount(open, "SELECT count(*) FROM AssetRecords"), 0);
  EXPECT_EQ(sqlCount(closed, "SELECT count(*) FROM AssetRecords"), 30);
}

TEST_F(CatalogingTest, TheOptionsDialogSwitchesAFormatOffAndItsRowSaysSo) {
  CCatalogView* w = openNew("options");
  ASSERT_NE(w, nullptr);
  // The dialog is created but not run, so its buttons are pressed by ID from the test and its
  // state can be read between the steps.
  CCatalogingOptionsDialog dialog(w->getCollection(), CLIENT_RESOURCES);
  ASSERT_TRUE(dialog.CreateDialogUI());
  EXPECT_EQ(dialog.selectedTab(), 3);
  CUI_Listview* list = dialog.formatsList();
  ASSERT_NE(list, nullptr);
  ASSERT_GE(list->GetItemCount(), 1);
  // Column 0 joins the state and the position in the list: "(a) 1" is the first format, available.
  // The same row reads "(i) 1" once it is switched off.
  EXPECT_EQ(list->GetItemText(0, 0).getUTF8(), "(a) 1");
  EXPECT_EQ(list->GetItemText(0, 2).getUTF8(), "png");
  // Without exactly one selected format every format button is off.
  dialog.EnableButtons();
  EXPECT_FALSE(dialog.IsItemEnabled(16));
  list->SelectOne(0);
  dialog.EnableButtons();
  EXPECT_TRUE(dialog.IsItemEnabled(16));
  EXPECT_FALSE(dialog.IsItemEnabled(15));
  EXPECT_FALSE(dialog.IsItemEnabled(17));  // an available format cannot be removed
  EXPECT_TRUE(dialog.IsItemEnabled(3));
  // After pressing a button the dialog updates row and buttons itself; no call to EnableButtons is
  // needed here, in contrast to the selection made above.
  dialog.pressButton(16);
  EXPECT_EQ(list->GetItemText(0, 0).getUTF8(), "(i) 1");
  EXPECT_TRUE(dialog.IsItemEnabled(15));
  EXPECT_FALSE(dialog.IsItemEnabled(16));
  // The session's formats changed: cataloging no longer uses it.
  CAppEnv* env = nullptr;
  // Fetches the environment of the local session, whose formats the dialog edits. The reference
  // belongs to the caller and is released below.
  ASSERT_EQ(app->catalogWindows().localSession()->getAppEnv("", &env, 0), 1);
  // A switched-off format no longer answers for its extension, although it remains in the list.
  // Button 15 brings it back, and the extension finds exactly one format again.
  EXPECT_TRUE(env->getAssetFormats().formatsForExtension("png").empty());
  dialog.pressButton(15);
  EXPECT_EQ(list->GetItemText(0, 0).getUTF8(), "(a) 1");
  EXPECT_EQ(env->getAssetFormats().formatsForExtension("png").size(), 1u);
  env->Release();
  // The storage tab: its buttons are off.
  dialog.selectTab(2);
  EXPECT_EQ(dialog.selectedTab(), 2);
  EXPECT_FALSE(dialog.IsItemEnabled(16));
  EXPECT_FALSE(dialog.IsItemEnabled(12));
}

// Setting up a format runs its filter's setup and refills the list; a format
// whose filter is not installed shows "(n/a) " and can only be removed; the
// add button brings back the installed filters' formats the list lacks.
TEST_F(CatalogingTest, TheOptionsDialogSetsUpRemovesAndAddsFormats) {
  CCatalogView* w = openNew("formats");
  ASSERT_NE(w, nullptr);
  {
    // A local catalog's database has no server side.
    qcore::IDatabase* database = nullptr;
    ASSERT_TRUE(SUCCEEDED(w->getCollection()->getIndCatalog(0)->peekICatalog()->GetDatabase(&database)));
    void* remote = nullptr;
    // A refused interface must also leave the pointer null, so that a caller cannot take it for a
    // usable object.
    EXPECT_EQ(database->QueryInterface(qcore::IID_IRemoteDatabase, &remote), E_NOINTERFACE);
    EXPECT_EQ(remote, nullptr);
    database->Release();
  }
  CAppEnv* env = nullptr;
  ASSERT_EQ(app->catalogWindows().localSession()->getAppEnv("", &env, 0), 1);
  qcore::CAssetFormats& formats = env->getAssetFormats();
  // The count of formats at the start is the base for the rest of the test, which adds one,
  // removes it, removes another and brings that one back.
  const long installed = formats.countAssetFormat();
  ASSERT_GE(installed, 2);
  // An ID used nowhere else in the test, so no filter answers to it.
  const GUID missingFilter = {0x0BADF00D, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  qcore::CAssetFormat gone(missingFilter, 0, "Gone Format", "gon", "GONE");
  gone.setIsActive(false);
  // Added before the dialog is created, so that the dialog's first filling of the list already
  // contains it, as the last row.
  formats.addAssetFormat(gone);

  CCatalogingOptionsDialog dialog(w->getCollection(), CLIENT_RESOURCES);
  ASSERT_TRUE(dialog.CreateDialogUI());
  CUI_Listview* list = dialog.formatsList();
  ASSERT_EQ(list->GetItemCount(), installed + 1);
  // Rows count from 0 and the shown number from 1: with two installed formats the missing one is
  // in row 2 and reads "(n/a) 3".
  EXPECT_EQ(list->GetItemText(installed, 0).getUTF8(), "(n/a) " + std::to_string(installed + 1));
  EXPECT_TRUE(dialog.IsItemEnabled(14));

  // The test filter has a setup that reports a change.
  list->SelectOne(0);
  dialog.EnableButtons();
  EXPECT_TRUE(dialog.IsItemEnabled(9));
  // The counter is static and may have been raised by another test, so the increase is compared
  // and not the value.
  const long setups = qcore::test::TestImageFilter::setups;
  dialog.pressButton(9);
  EXPECT_EQ(qcore::test::TestImageFilter::setups, setups + 1);
  // The list is filled again after the setup. The same number of rows shows that none was lost or
  // doubled.
  EXPECT_EQ(list->GetItemCount(), installed + 1);

  // The missing filter's format: only removal.
  list->SelectOne(installed);
  dialog.EnableButtons();
  for (long id : {8L, 9L, 15L, 16L}) EXPECT_FALSE(dialog.IsItemEnabled(id)) << id;
  EXPECT_TRUE(dialog.IsItemEnabled(17));
  // Removes the format from the session as well as from the list, which is why both counts are
  // checked.
  dialog.pressButton(17);
  EXPECT_EQ(list->GetItemCount(), installed);
  EXPECT_EQ(formats.countAssetFormat(), installed);

  // A removed installed format comes back at the end.
  const std::string first = formats.getAssetFormat(0)->getName();
  ASSERT_EQ(formats.removeAssetFormat(0), 1);
  // One format is gone, so the valid indexes end at installed - 2. This one was valid a line
  // earlier and must now be refused with 0.
  EXPECT_EQ(formats.removeAssetFormat(installed - 1), 0);  // past the end
  dialog.pressButton(14);
  ASSERT_EQ(list->GetItemCount(), installed);
  // The format taken from the front returns in the last row, so adding appends and does not
  // restore the old order. Column 4 shows the name.
  EXPECT_EQ(list->GetItemText(installed - 1, 4).getUTF8(), first);
  EXPECT_EQ(formats.addNewAssetFormat(), 0) << "every installed format is listed";
  env->Release();
}

}  // namespace
