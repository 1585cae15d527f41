// Collection files of catalog windows on the headless window layer: Save As
// and reopening with the layout, sort, columns and open tree nodes; the
// registry copy per file; failed saves that keep the window modified; the
// kept collection of the program; automatic saves; damaged files; the quick
// search against plain SQL; the last-catalogs menu.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "application/catalog/catalog_login.h"
#include "application/catalog/catalog_print_view.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/collection_files.h"
#include "application/catalog/preferences_dialog.h"
#include "application/catalog/quick_search.h"
#include "application/catalog/record_list.h"
#include "application/catalog/status_item.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_tab.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "application/shell/application.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ui/ui_dialog_items.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/time_utils.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/thread_action.h"
#include "platform/orvik/widgets/wdg_combo_popup.h"
#include "platform/orvik/widgets/wdg_controls.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_printer.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/category_tree.h"
#include "platform/qcore/collection_file.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/user_store.h"
#include "platform/qcore/view_sets.h"
#include "platform/win32/registry/registry.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/resource_api.h"
#include "platform/win32/kernel/module.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Drives real catalog windows without a display, so each check goes through the same commands,
// popups and dialogs a user reaches. One application object and one private folder serve the whole
// suite, so preferences, the registry and the last-catalogs list carry over from test to test, and
// a test that needs a known start sets it itself. A test makes a catalog file first, opens it in a
// window, acts on the window and then reads the result from the window, the written file or the
// registry. Modal dialogs are answered by hooks or by an idler installed beforehand, because
// nobody else could end them.
class CollectionFiles : public ::testing::Test {
 protected:
  // Runs once before the first test. The environment is changed before the application object
  // exists, so the window layer finds headless mode and no display when it starts. A failed start
  // is not asserted here but kept in `ready`, which the tests check in their first line.
  static void SetUpTestSuite() {
    setenv("QUORVEL_HEADLESS", "1", 1);
    unsetenv("DISPLAY");
    dir = new fs::path(quorvel::test::freshDir("collection_files"));
    ursAddStringsFolder(CLIENT_RESOURCES);
    app = new CApplication(CLIENT_RESOURCES, nullptr);
    ready = app->initialize() && app->Initialize();
  }
  // The windows go first because closeAll reaches them through `app`, which must still be alive
  // then.
  static void TearDownTestSuite() {
    closeAll();
    delete app;
    app = nullptr;
  }
  // A test that stops at a failed ASSERT leaves its file-dialog hook and its windows behind.
  // Clearing both here keeps the hook from answering a dialog of the next test and lets that test
  // start with an empty window list.
  void TearDown() override {
    CP_FileDialogWindow::SetOpenedHook(nullptr);
    closeAll();
  }
  // Deleting a window takes it out of the list, and the loop depends on that to end. The last
  // element is fetched anew each round, so no iterator outlives the change of the list.
  static void closeAll() {
    while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
  }
  // Runs the application's turns until the message queue is empty. The peek leaves the message in
  // the queue, so ProcessOneTurn is the one that takes it. The limit of 200 turns ends the loop
  // even when handling a message keeps posting new ones.
  static void settle() {
    for (int i = 0; i < 200; ++i) {
      MSG m;
      if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) break;
      app->ProcessOneTurn(false);
    }
  }
  // A catalog with `count` records and the categories Photos (Summer, Winter) and Videos.
  static std::string makeCatalog(const std::string& name, int count) {
    const std::string path = (*dir / (name + ".ccf")).string();
    // The folder is shared by the suite, so a file of the same name from an earlier call would
    // otherwise be in the way.
    fs::remove(path);
    EXPECT_EQ(cattest::makeCatalog(path, name, count), "");
    // The categories are added through a direct connection that closes when `c` leaves scope at
    // the return, before a window opens the file.
    std::unique_ptr<qcore::Catalog> c;
    EXPECT_TRUE(qcore::Catalog::open(path, {}, &c).isOk());
    int32_t photos = 0, id = 0;
    // The first argument is the parent and 0 means the top level. The ID stored in `photos` is
    // needed as the parent of Summer and Winter, while `id` is just overwritten and not read.
    EXPECT_TRUE(c->categories().create(0, "Photos", 0, &photos).isOk());
    EXPECT_TRUE(c->categories().create(photos, "Summer", 0, &id).isOk());
    EXPECT_TRUE(c->categories().create(photos, "Winter", 0, &id).isOk());
    EXPECT_TRUE(c->categories().create(0, "Videos", 0, &id).isOk());
    return path;
  }
  // With `into` null the catalog gets a window of its own; with a window given it joins that
  // window's catalogs and the same window comes back. A failed opening is recorded without
  // stopping the test, and the pointer may then be null, so callers that go on to use it should
  // assert it first.
  static CCatalogView* open(const std::string& path, CCatalogView* into = nullptr) {
    CCatalogView* window = nullptr;
    EXPECT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), into, &window), 1);
    return window;
  }
  // Returns null when the file is refused, which the tests of damaged files and cancelled logins
  // rely on. Otherwise the list must have grown by exactly one, which is what makes its last
  // element the window just opened.
  static CCatalogView* openCollection(const std::string& path) {
    const size_t before = app->catalogWindows().list().size();
    if (!app->catalogWindows().openCollectionFile(CXString::fromUTF8(path).getUChars())) return nullptr;
    EXPECT_EQ(app->catalogWindows().list().size(), before + 1);
    return app->catalogWindows().list().back();
  }
  // Save As through the file dialog into `folder` under `name`.
  static long saveAs(CCatalogView* w, const fs::path& folder, const std::string& name) {
    // The hook runs once the dialog is open and plays the user: it picks the folder, types the
    // name and accepts. It captures by value, so it holds its own copies of both arguments. It has
    // to be installed before saveCollection, which does not return until the dialog has ended.
    CP_FileDialogWindow::SetOpenedHook([=](CP_FileDialogWindow& d) {
      d.Chooser().SetFolder(CP_FileSpec(folder.string()));
      d.GetNameField()->SetText(CXString::fromUTF8(name));
      d.Accept();
    });
    CCollectionSpec spec;
    // The spec is filled from the window first, and saveCollection then writes that spec. The 1
    // passed to saveCollection brings up the file dialog; the test of failed saves passes 0 to
    // write straight to the window's present file.
    EXPECT_EQ(w->collectionFile().saveColumnWidths(spec, 1), 1);
    const long saved = w->collectionFile().saveCollection(spec, 1, nullptr, nullptr);
    CP_FileDialogWindow::SetOpenedHook(nullptr);
    return saved;
  }
  static CCategoryWrapper* model(CCatalogView* w) {
    return w->getCategoryPane()->getCategoryTabManager().getMainModel();
  }
  static std::vector<std::string> treeRows(CCatalogView* w) {
    std::vector<std::string> names;
    CCategoryWrapper* m = model(w);
    for (long r = 0; r < m->countRows(); ++r) {
      CXString n;
      m->getRowName(r, n);
      names.push_back(n.getUTF8());
    }
    return names;
  }
  // Gives the first row with that name, or -1 when there is none. In a window with two catalogs
  // made by makeCatalog both have a Photos, and the upper one is meant.
  static long rowOf(CCatalogView* w, const std::string& name) {
    const auto rows = treeRows(w);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == name) return static_cast<long>(i);
    return -1;
  }
  static std::vector<long> columnWidths(CCatalogView* w) {
    std::vector<long> widths;
    for (long i = 0; i < w->getRecordList()->CountColumns(); ++i) {
      CUI_LV_Column c;
      w->getRecordList()->GetColumnInfo(i, c);
      widths.push_back(c.width);
    }
    return widths;
  }
  // Presses Return in the next modal dialog (its default, first answer).
  struct ReturnPresser : CP_M_Idler {
    long turns = 0;
    long pressed = 0;
    void OnIdleSelf(CP_Event*) override {
      // `turns` counts only idle calls during which a dialog is visible, because the && skips the
      // increment otherwise. The key goes in at the second such call. Setting -1000 then means
      // 1002 more calls with a dialog open before another press, so one dialog gets one Return and
      // `pressed` can be compared with 1.
      if (dlgIsVisible() && ++turns == 2) {
        usrInjectKey(VK_RETURN, true, 13);
        usrInjectKey(VK_RETURN, false);
        ++pressed;
        turns = -1000;
      }
    }
  };

  static CApplication* app;
  static bool ready;
  static fs::path* dir;
};
CApplication* CollectionFiles::app = nullptr;
bool CollectionFiles::ready = false;
fs::path* CollectionFiles::dir = nullptr;

TEST_F(CollectionFiles, SaveAsAndReopenGiveBackTheWindow) {
  ASSERT_TRUE(ready);
  const std::string a = makeCatalog("Alpha", 40), b = makeCatalog("Beta", 25);
  CCatalogView* w = open(a);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(open(b, w), w);
  ASSERT_EQ(w->getCollection()->countCatalogs(), 2);
  ASSERT_TRUE(w->getCollection()->findAllRecords().isOk());
  ASSERT_EQ(w->getCollection()->getCount(), 65);
  // Catalog IDs are handed out while the program runs and are not a property of the file. They are
  // noted here so that the reopened window can be shown to work with different ones.
  const std::vector<int32_t> idsBefore = {w->getCollection()->getIndCatalog(0)->getCatalogID(),
                                          w->getCollection()->getIndCatalog(1)->getCatalogID()};

  // The layout the user makes: column widths, a sort, thumbnails, open nodes.
  w->getRecordList()->SetColumnWidth(0, 222);
  w->getRecordList()->SetColumnWidth(2, 61);
  ASSERT_EQ(w->sorting().sortByField(qcore::kFieldFileSize), 1);
  w->sorting().sortRecords(1);
  w->DoMenuCommand(kCmdThumbnailsSmall);
  ASSERT_GE(rowOf(w, "Photos"), 0);
  // The row is looked up again for each call, since opening Photos moves the rows below it, Beta
  // among them. One opened and one closed node make the saved tree differ from a fresh one in both
  // directions.
  ASSERT_EQ(model(w)->expandRow(rowOf(w, "Photos")), 1);
  ASSERT_EQ(model(w)->collapseRow(rowOf(w, "Beta")), 1);
  const std::vector<std::string> tree = treeRows(w);
  const std::vector<long> widths = columnWidths(w);
  std::vector<RecordKey> rows;
  // The order of the rows is taken before the save, as the window is closed before the reopened
  // one can be compared with it.
  for (long r = 0; r < w->getCollection()->getCount(); ++r) {
    RecordKey k;
    w->getCollection()->getIndAssetTag(r, &k);
    rows.push_back(k);
  }

  ASSERT_EQ(saveAs(w, *dir, "Projects"), 1);
  const fs::path file = *dir / "Projects.cfe";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(w->GetTitle().getUTF8(), "Projects");
  EXPECT_EQ(w->collectionFile().getFileMode(), CCatalogCollectionFile::kFileModeChosen);
  EXPECT_EQ(w->isModified(), 0);
  EXPECT_TRUE(w->DoClose()) << "nothing changed since the save: no question";

  // Another catalog opened first gives the two catalogs other IDs.
  CCatalogView* other = open(makeCatalog("Gamma", 3));
  ASSERT_NE(other, nullptr);
  CCatalogView* again = openCollection(file.string());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetTitle().getUTF8(), "Projects");
  ASSERT_EQ(again->getCollection()->countCatalogs(), 2);
  const std::vector<int32_t> idsAfter = {again->getCollection()->getIndCatalog(0)->getCatalogID(),
                                         again->getCollection()->getIndCatalog(1)->getCatalogID()};
  // This is the condition that gives the checks below their weight: had the IDs come out the same,
  // a file that stored them directly would pass as well.
  EXPECT_NE(idsAfter, idsBefore);
  EXPECT_EQ(columnWidths(again), widths);
  EXPECT_EQ(again->sorting().getSortDirection(), 1);
  GUID field{};
  long direction = 0;
  ASSERT_EQ(again->getCollection()->getCurrentSort(&field, &direction), 1);
  EXPECT_EQ(field, qcore::kFieldFileSize);
  EXPECT_NE(again->getViewMode(), 0);
  EXPECT_EQ(again->getLastViewCommand(), kCmdThumbnailsSmall);
  EXPECT_EQ(treeRows(again), tree);
  ASSERT_EQ(again->getCollection()->getCount(), static_cast<long>(rows.size()));
  // The largest size comes first again (only Alpha has it).
  RecordKey top;
  again->getCollection()->getIndAssetTag(0, &top);
  // A record ID belongs to the catalog file and is the same after reopening, but the catalog half
  // of the key must be compared with the new IDs. Comparing whole keys with rows[0] would fail by
  // design.
  EXPECT_EQ(top.recordId, rows[0].recordId);
  EXPECT_EQ(top.catalogId, idsAfter[0]);
  EXPECT_EQ(again->isModified(), 0);
}

TEST_F(CollectionFiles, TheChosenCategoryTabComesBack) {
  ASSERT_TRUE(ready);
  const std::string path = makeCatalog("Tabbed", 4);
  {
    // The inner scope closes this connection before the window opens the same file.
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(path, {}, &c).isOk());
    int32_t id = 0;
    ASSERT_TRUE(c->categories().create(0, "Clients", qcore::kCategoryEnterprise, &id).isOk());
  }
  CCatalogView* w = open(path);
  CCategoryTab* tab = w->getCategoryPane()->getCategoryTab();
  const CCategoryTabProperty* clients = tab->findTabByName(CXString("Clients"));
  ASSERT_NE(clients, nullptr) << "an enterprise category has its tab";
  // The tab found by name gives its tree's ID, and findTabByTree turns that into what selectTab
  // expects. The messages this posts are handled by settle before the selection is read.
  tab->selectTab(tab->findTabByTree(clients->tabID), true);
  settle();
  ASSERT_EQ(tab->getSelectedTabProperty()->name.getUTF8(), "Clients");
  ASSERT_EQ(saveAs(w, *dir, "Tabbed"), 1);
  // Deleting the window directly skips DoClose and with it any question about saving, so what
  // comes back below is what the Save As wrote.
  delete w;
  CCatalogView* again = openCollection((*dir / "Tabbed.cfe").string());
  ASSERT_NE(again, nullptr);
  settle();
  EXPECT_EQ(again->getCategoryPane()->getCategoryTab()->getSelectedTabProperty()->name.getUTF8(), "Clients");
}

TEST_F(CollectionFiles, RegistryStateIsKeptPerFileAndADamagedPackIsNotTaken) {
  ASSERT_TRUE(ready);
  const std::string a = makeCatalog("Same", 5);
  fs::create_directories(*dir / "one");
  fs::create_directories(*dir / "two");
  CCatalogView* first = open(a);
  first->getRecordList()->SetColumnWidth(0, 150);
  // Both windows save under the name Projects but in different folders, so their titles are equal.
  // State stored by title would let the second save overwrite the first and give 90 for both
  // widths; stored by full path, 150 and 90 stay apart.
  ASSERT_EQ(saveAs(first, *dir / "one", "Projects"), 1);
  CCatalogView* second = open(a);
  second->getRecordList()->SetColumnWidth(0, 90);
  ASSERT_EQ(saveAs(second, *dir / "two", "Projects"), 1);
  ASSERT_EQ(first->GetTitle().getUTF8(), second->GetTitle().getUTF8());

  CCollectionSpec one, two;
  ASSERT_TRUE(first->collectionFile().loadStateFromRegistry(one));
  ASSERT_TRUE(second->collectionFile().loadStateFromRegistry(two));
  ASSERT_FALSE(one.columnWidths.empty());
  EXPECT_EQ(one.columnWidths[0], 150);
  EXPECT_EQ(two.columnWidths[0], 90);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, collectionStateRegistryKey().c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  const std::string name = first->collectionFile().stateValueName();
  // The value's name is the absolute path of the collection file. The junk below is written under
  // this very name, so it replaces the state of the first window and not that of the second.
  EXPECT_EQ(name, fs::absolute(*dir / "one" / "Projects.cfe").string());
  const BYTE junk[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_BINARY, junk, sizeof junk), ERROR_SUCCESS);
  RegCloseKey(key);
  CCollectionSpec damaged;
  // A marker to show that a refused pack leaves the caller's spec alone: loading must fail as a
  // whole and not after filling some members.
  damaged.viewSetName = "kept";
  EXPECT_FALSE(first->collectionFile().loadStateFromRegistry(damaged));
  EXPECT_EQ(damaged.viewSetName, "kept");
}

TEST_F(CollectionFiles, AFailedSaveKeepsTheWindowModifiedAndClosingAsks) {
  ASSERT_TRUE(ready);
  CCatalogView* w = open(makeCatalog("Stuck", 4));
  ASSERT_EQ(saveAs(w, *dir, "Stuck"), 1);
  const fs::path file = *dir / "Stuck.cfe";
  const auto good = fs::file_size(file);
  // The file's folder turns into something no file can be written in.
  const fs::path blocked = *dir / "blocked";
  fs::create_directories(blocked);
  // This Save As succeeds and makes blocked/Stuck.cfe the window's file. Once the folder is
  // replaced by a plain file of the same name, that path can no longer be created, whatever rights
  // the test runs with.
  ASSERT_EQ(saveAs(w, blocked, "Stuck"), 1);
  fs::remove_all(blocked);
  std::ofstream(blocked) << "a file where the folder was";
  // Cleared so that the 1 expected after the failed save can only come from that save.
  w->setModified(0);
  CCollectionSpec spec;
  ASSERT_EQ(w->collectionFile().saveColumnWidths(spec, 1), 1);
  // With 0 no dialog appears and the save goes to the blocked path, so it must return 0.
  EXPECT_EQ(w->collectionFile().saveCollection(spec, 0, nullptr, nullptr), 0);
  EXPECT_EQ(w->isModified(), 1) << "a plain save that failed keeps the window modified";

  ReturnPresser presser;
  // The idler has to be running before DoClose, because the question is modal and DoClose returns
  // only after it is answered. Return picks the default answer, which tries the save once more.
  presser.StartIdling();
  EXPECT_FALSE(w->DoClose()) << "closing asks, the save fails again, the window stays";
  presser.StopIdling();
  EXPECT_EQ(presser.pressed, 1);
  EXPECT_EQ(app->catalogWindows().list().size(), 1u);
  EXPECT_EQ(fs::file_size(file), good) << "the other file is untouched";

  // A Save As whose file cannot be written (its temporary file's name is
  // taken by a folder) fails with a message and keeps the window's file.
  const std::string before = w->collectionFile().getCollectionFile()->Path();
  fs::create_directories(*dir / "Elsewhere.cfe.tmp");
  std::vector<std::string> shown;
  // The presenter collects messages in a local vector instead of showing them. It must be taken
  // away before the vector goes out of scope, which is why it is reset right after the save.
  uerSetPresenter([&](const CXString&, const CXString& message) { shown.push_back(message.getUTF8()); });
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& d) {
    d.Chooser().SetFolder(CP_FileSpec(dir->string()));
    d.GetNameField()->SetText(CXString("Elsewhere"));
    d.Accept();
  });
  EXPECT_EQ(w->collectionFile().saveCollection(spec, 1, nullptr, nullptr), 0);
  CP_FileDialogWindow::SetOpenedHook(nullptr);
  uerSetPresenter(nullptr);
  EXPECT_EQ(shown.size(), 1u);
  // The window's file is still blocked/Stuck.cfe, and so is the title that follows from it: a Save
  // As may switch the window to the new file only after that file has been written.
  EXPECT_EQ(w->collectionFile().getCollectionFile()->Path(), before);
  EXPECT_EQ(w->GetTitle().getUTF8(), "Stuck");
  EXPECT_FALSE(fs::exists(*dir / "Elsewhere.cfe"));
}

TEST_F(CollectionFiles, KeptCollectionsSaveThemselvesAndComeBack) {
  ASSERT_TRUE(ready);
  CP_FileSpec folder;
  ASSERT_EQ(getCollectionsFolder(folder), 1);
  // Windows of other tests may have left files in this folder, and the check that Kept.cfe does
  // not exist yet needs it empty.
  for (const auto& e : fs::directory_iterator(folder.Path())) fs::remove(e.path());
  CCatalogView* w = open(makeCatalog("Kept", 6));
  ASSERT_EQ(w->collectionFile().getFileMode(), CCatalogCollectionFile::kFileModeKept);
  w->setModified(0);
  // Exactly 60 seconds after the last automatic save is not yet more than 60.
  const double last = w->collectionFile().lastAutoSave();
  // The time is passed in, so the limit is tested without waiting: at last + 60.0 nothing is
  // written, at last + 60.001 the file appears. The modified flag was cleared before, so the timed
  // save does not depend on it.
  w->collectionFile().autoSaveCollectionAt(last + 60.0);
  EXPECT_FALSE(fs::exists(fs::path(folder.Path()) / "Kept.cfe"));
  w->collectionFile().autoSaveCollectionAt(last + 60.001);
  ASSERT_TRUE(fs::exists(fs::path(folder.Path()) / "Kept.cfe"));
  EXPECT_EQ(w->isModified(), 0);
  EXPECT_EQ(w->collectionFile().getCollectionFile()->Path(), (fs::path(folder.Path()) / "Kept.cfe").string());

  // Maximized and closed: saved again without a question.
  w->getRecordList()->SetColumnWidth(0, 177);
  // The show command 3 maximizes the window and 1, further down, brings it back to normal size.
  // The assertion after it makes sure there is a maximized state to save at all.
  CCatalogView::restoreWindowPlacementOf(w->GetFrameWindow(), 3, nullptr);
  ASSERT_TRUE(w->IsWindowMaximized());
  // With the flag cleared DoClose has no reason to ask, yet the new width of 177 must reach the
  // file. A kept collection is therefore written at closing whatever the flag says.
  w->setModified(0);
  EXPECT_TRUE(w->DoClose());
  CCatalogView* back = openCollection((fs::path(folder.Path()) / "Kept.cfe").string());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->collectionFile().getFileMode(), CCatalogCollectionFile::kFileModeKept);
  EXPECT_EQ(columnWidths(back)[0], 177);
  EXPECT_TRUE(back->IsWindowMaximized()) << "the saved state comes back";
  CCatalogView::restoreWindowPlacementOf(back->GetFrameWindow(), 1, nullptr);
  EXPECT_FALSE(back->IsWindowMaximized());
  EXPECT_EQ(back->GetTitle().getUTF8(), "Kept");
  // A kept collection opened again is saved by the program at its next close.
  EXPECT_EQ(back->isModified(), 1);
}

TEST_F(CollectionFiles, DamagedFilesOpenNothing) {
  ASSERT_TRUE(ready);
  CCatalogView* w = open(makeCatalog("Whole", 3));
  ASSERT_EQ(saveAs(w, *dir, "Whole"), 1);
  delete w;
  std::ifstream in(*dir / "Whole.cfe", std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Ensures that the bytes at 20 and 21 exist before they are changed.
  ASSERT_GT(bytes.size(), 40u);
  const fs::path cut = *dir / "Cut.cfe", flipped = *dir / "Flipped.cfe";
  // The file is one byte short, the smallest truncation there is, so a reader that just checks the
  // beginning would not notice it.
  std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() - 1));
  std::vector<char> changed = bytes;
  // Two neighbouring bytes are changed with the same mask. The change is certain, as XOR with a
  // nonzero value alters a byte, and it would cancel out in a plain XOR sum over the bytes, so a
  // check that weak would let the file through.
  changed[20] ^= 0x5A;
  changed[21] ^= 0x5A;
  std::ofstream(flipped, std::ios::binary).write(changed.data(), std::streamsize(changed.size()));
  std::vector<std::string> shown;
  uerSetPresenter([&](const CXString&, const CXString& message) { shown.push_back(message.getUTF8()); });
  for (const fs::path& p : {cut, flipped}) {
    // Refusing the file must leave no half-built window behind, so the window list is checked as
    // well as the null result. Each of the two files must give one message, which makes the 2
    // counted below.
    EXPECT_EQ(openCollection(p.string()), nullptr) << p;
    EXPECT_TRUE(app->catalogWindows().list().empty()) << p;
  }
  uerSetPresenter(nullptr);
  ASSERT_EQ(shown.size(), 2u);
  for (const std::string& m : shown) EXPECT_NE(m.find("damaged"), std::string::npos) << m;
}

TEST_F(CollectionFiles, AKilledSaveLeavesThePreviousFileReadable) {
  ASSERT_TRUE(ready);
  const std::string path = makeCatalog("Killed", 2000);
  CCatalogView* w = open(path);
  ASSERT_EQ(saveAs(w, *dir, "Killed"), 1);
  const fs::path file = *dir / "Killed.cfe";
  CCollectionSpec spec;
  ASSERT_EQ(w->collectionFile().saveColumnWidths(spec, 1), 1);
  // 8 << 20 is 8,388,608 bytes, all with the same value.
  spec.selection.assign(8 << 20, 0x42);  // a big file: the child is killed while it writes
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The child gets a copy of the whole process, window and spec included, and saves in an
    // endless loop. It leaves that loop only by being killed and so never returns into the test
    // framework, where it would run the remaining tests a second time.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Killed in the middle of a save: what a save reports is never seen.
      for (;;) static_cast<void>(CCollectionFile::SaveUnicode(file.string(), *w->getCollection(), spec));
    }
    // Waits 30, 70 and 110 milliseconds in the three attempts, so the kills fall at different
    // points of the save.
    std::this_thread::sleep_for(std::chrono::milliseconds(30 + 40 * attempt));
    kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child makes sure it is gone before the file is read; otherwise a last write
    // could still be under way.
    waitpid(child, &status, 0);
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CPack pack;
    CCollectionSpec read;
    // Either the former file or a completely written new one is accepted. What must not be found
    // is a mixture or a part, which Parse would reject.
    EXPECT_TRUE(CCollectionFile::Parse(bytes, &pack, &read).isOk()) << attempt;
  }
}

// ---- quick search

// The records of a catalog whose name or keywords contain every word, by a
// query of our own over the values (instr over lower-cased ASCII text).
std::set<int32_t> sqlQuickSearch(const std::string& path, const std::vector<std::string>& words) {
  // Builds a subquery for the IDs of the two searched fields. The outer quotes are written here
  // and the separator inside the lambda closes one literal and opens the next, giving IN
  // ('AA..','BB..').
  std::string fields = "(SELECT short_id FROM FieldDefinitions WHERE hex(uid) IN ('" +
                       [] {
                         std::string out;
                         for (const GUID& g : {qcore::kFieldRecordName, qcore::kFieldKeywords}) {
                           if (!out.empty()) out += "','";
                           char two[3];
                           // The bytes are taken in the order the catalog stores them and printed
                           // as upper-case pairs, because SQLite's hex() returns upper case and IN
                           // compares exactly. The buffer holds two digits and the terminating
                           // zero.
                           for (uint8_t b : qcore::guidToBytes(g)) {
                             snprintf(two, sizeof two, "%02X", b);
                             out += two;
                           }
                         }
                         return out;
                       }() +
                       "'))";
  // WHERE 1 lets each word add its own AND, and with no words the query returns all records. Each
  // word has an EXISTS of its own, so one may be found in the name and another in the keywords.
  // Word 0 becomes parameter ?1, word 1 becomes ?2.
  std::string sql = "SELECT r.id FROM AssetRecords r WHERE 1";
  for (size_t i = 0; i < words.size(); ++i)
    sql += " AND EXISTS (SELECT 1 FROM RecordValues v WHERE v.record_id = r.id AND v.field_id IN " + fields +
           " AND instr(lower(v.value), lower(?" + std::to_string(i + 1) + ")) > 0)";
  sqlite3* db = nullptr;
  std::set<int32_t> ids;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  // The words are bound rather than pasted into the SQL, so quotes and backslashes need no
  // escaping. As instr compares plain text, % and _ match just themselves, which LIKE would not
  // do.
  for (size_t i = 0; i < words.size(); ++i)
    sqlite3_bind_text(s, int(i + 1), words[i].c_str(), -1, SQLITE_TRANSIENT);
  while (s && sqlite3_step(s) == SQLITE_ROW) ids.insert(sqlite3_column_int(s, 0));
  // `s` is null when preparing failed; the loop above checks for that, and sqlite3_finalize does
  // nothing with a null pointer.
  sqlite3_finalize(s);
  sqlite3_close(db);
  return ids;
}

TEST_F(CollectionFiles, QuickSearchFindsWhatPlainSqlFindsAlsoForTheLanguagesOwnTokens) {
  ASSERT_TRUE(ready);
  const std::string path = (*dir / "Search.ccf").string();
  fs::remove(path);
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::create(path, "Search", &c).isOk());
    const int32_t name = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName)->shortId;
    const char* parts[] = {"a&&b", "(x)", "say \"hi\"", "back\\slash", "Plain", "50%", "under_score", "x || y"};
    ASSERT_TRUE(c->batch([&]() -> qcore::Status {
                   // The first part changes with each record and the second after eight, so the 64
                   // pairs all occur within 400 records. Record 13 has parts 5 and 1 and is named
                   // "50% (x) n13".
                   for (int i = 0; i < 400; ++i) {
                     int32_t id = 0;
                     QCORE_TRY(c->records().create(&id));
                     const std::string value = std::string(parts[i % 8]) + " " + parts[(i / 8) % 8] + " n" +
                                               std::to_string(i);
                     const std::vector<qcore::FieldAssignment> values = {{name, value}};
                     QCORE_TRY(c->records().setValues(qcore::TableKind::Records, id, values));
                   }
                   return qcore::Status::ok();
                 }).isOk());
  }
  // The parts hold characters that a search language could take as operators, quotes, escapes or
  // wildcards. "n1" must match inside words: n1, n10 to n19 and n100 to n199 make 111 records.
  // "plain" with "(x)" needs both words in either order and ignores case, which gives 13.
  const std::vector<std::vector<std::string>> cases = {
      {"a&&b"}, {"&&"}, {"(x)"}, {"("}, {")"}, {"\"hi\""}, {"\""}, {"back\\slash"}, {"\\"},
      {"plain", "(x)"}, {"50%"}, {"%"}, {"_"}, {"||"}, {"n1"}, {"nothing-like-this"}};
  // The expected sets, read while no window holds the file.
  std::vector<std::set<int32_t>> expected;
  for (const auto& words : cases) expected.push_back(sqlQuickSearch(path, words));
  // The last case has to be the empty one, because the count of 0 after the loop depends on it.
  // The check on case 0 shows that the SQL finds something at all, so two empty sets cannot agree
  // by accident.
  EXPECT_TRUE(expected.back().empty());
  EXPECT_GT(expected[0].size(), 0u);
  CCatalogView* w = open(path);
  ASSERT_NE(w, nullptr);
  for (size_t n = 0; n < cases.size(); ++n) {
    const auto& words = cases[n];
    std::string typed;
    // Words are joined with two spaces, so a splitter that made an empty word out of the gap would
    // show up here.
    for (const std::string& word : words) typed += (typed.empty() ? "" : "  ") + word;
    ASSERT_EQ(runQuickSearch(w, CXString::fromUTF8(typed)), 1) << typed;
    std::set<int32_t> found;
    // The rows are gathered into a set, since the search promises which records are shown and not
    // their order.
    for (long r = 0; r < w->getCollection()->getCount(); ++r) {
      RecordKey k;
      w->getCollection()->getIndAssetTag(r, &k);
      found.insert(k.recordId);
    }
    EXPECT_EQ(found, expected[n]) << typed;
  }
  EXPECT_EQ(w->getCollection()->getCount(), 0) << "the last text finds nothing";
  ASSERT_EQ(runQuickSearch(w, CXString()), 1);
  EXPECT_EQ(w->getCollection()->getCount(), 400) << "an empty text shows all records";

  // The history keeps the texts, the last one newest, each once.
  runQuickSearch(w, CXString("a&&b"));
  std::vector<uint8_t> stored;
  ASSERT_EQ(w->getCollection()->getBinaryLRU("com.orvik.application.quorvel",
                                             "com.orvik.quorvel.find.window.quicksearch_value", &stored),
            1);
  CPack history;
  ASSERT_TRUE(history.unflatten(stored.data(), stored.size()));
  // Sixteen different texts were typed and ten remain. "a&&b" was the first of them and is typed
  // again as the last, so it must stand at the end, which is the newest place, at index 9.
  ASSERT_EQ(history.count(), 10u);
  const PackItem* newest = history.at(history.count() - 1);
  EXPECT_EQ(std::string(newest->data.begin(), newest->data.end()), "a&&b");
}

TEST_F(CollectionFiles, LastCatalogsMenuReopensAtMostTenAndClears) {
  ASSERT_TRUE(ready);
  CUI_Menu* menu = CUI_MenuBar::Instance()->getMenuAndSubMenuByID(kMenuLastCatalogs);
  ASSERT_NE(menu, nullptr);
  // The clearing command comes right after the commands of the present entries: with n entries it
  // is the first command plus n. Earlier tests have left entries in the list, so n is asked for
  // rather than assumed.
  app->catalogWindows().openLastCatalog(kCmdLastCatalogFirst + static_cast<long>(lastCatalogNames().size()));  // clear
  EXPECT_TRUE(lastCatalogNames().empty());
  ASSERT_EQ(menu->countMenuItems(), 1);
  EXPECT_FALSE(menu->getMenuItem(0L)->isEnabled());

  std::vector<std::string> paths;
  for (int i = 0; i < 12; ++i) paths.push_back(makeCatalog("Recent" + std::to_string(i), 1));
  // Opening a catalog enters it in the list, and closing its window at once leaves the entry
  // there.
  for (const std::string& p : paths) delete open(p);
  std::vector<CXString> names = lastCatalogNames();
  ASSERT_EQ(names.size(), 10u);
  // Twelve were opened and ten are kept, newest first: Recent11 down to Recent2, with Recent0 and
  // Recent1 pushed out.
  EXPECT_EQ(names.front().getUTF8(), "Recent11");
  EXPECT_EQ(names.back().getUTF8(), "Recent2");
  ASSERT_EQ(menu->countMenuItems(), 12);  // ten, a line, the clearing item
  EXPECT_EQ(menu->getMenuItem(0L)->getCommand(), kCmdLastCatalogFirst);
  // The item at index 11 has the command first + 10, not first + 11, because the dividing line at
  // index 10 uses up a place in the menu but no command.
  EXPECT_EQ(menu->getMenuItem(11L)->getCommand(), kCmdLastCatalogFirst + 10);
  EXPECT_TRUE(menu->getMenuItem(11L)->isEnabled());

  // The same name from another place is another entry; the same catalog moves to the front.
  const fs::path elsewhere = *dir / "elsewhere";
  fs::create_directories(elsewhere);
  // The copy has the same name and content and differs just in its path. Opening it adds an entry
  // and pushes out Recent2. Opening the first Recent5 afterwards moves its old entry up, so the
  // count stays at ten and the two stand side by side at the front.
  fs::copy_file(paths[5], elsewhere / "Recent5.ccf", fs::copy_options::overwrite_existing);
  delete open((elsewhere / "Recent5.ccf").string());
  delete open(paths[5]);
  names = lastCatalogNames();
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[0].getUTF8(), "Recent5");
  EXPECT_EQ(names[1].getUTF8(), "Recent5");
  EXPECT_EQ(names[2].getUTF8(), "Recent11");

  // Reopening the third entry opens it in a new window and moves it to the front.
  ASSERT_TRUE(app->catalogWindows().list().empty());
  // Index 2 is Recent11, as checked just before. The command is an offset into the present order,
  // so it means another catalog as soon as the list changes.
  ASSERT_EQ(app->catalogWindows().openLastCatalog(kCmdLastCatalogFirst + 2), 1);
  ASSERT_EQ(app->catalogWindows().list().size(), 1u);
  EXPECT_EQ(app->catalogWindows().list().back()->GetTitle().getUTF8(), "Recent11");
  EXPECT_EQ(lastCatalogNames().front().getUTF8(), "Recent11");

  // The list comes back from the preferences; clearing empties it there too.
  releaseLastCatalogs();
  // The list in memory was released just before, so the ten names can come only from what was
  // stored.
  buildLastCatalogsMenu();
  EXPECT_EQ(lastCatalogNames().size(), 10u);
  ASSERT_EQ(app->catalogWindows().openLastCatalog(kCmdLastCatalogFirst + 10), 1);
  releaseLastCatalogs();
  EXPECT_TRUE(lastCatalogNames().empty());
  ASSERT_EQ(menu->countMenuItems(), 1);
}

}  // namespace

// ---- printing

namespace {

// The pages Ghostscript renders; `inked` counts those whose ink reaches the
// top tenth of an A4 sheet (the column titles).
long countPostScriptPages(const fs::path& ps, long* inked) {
  // Ghostscript's bbox device draws nothing and reports one bounding box for each page. It writes
  // them to the error output, so that is redirected into the pipe.
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + ps.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char line[256];
  long pages = 0;
  *inked = 0;
  while (fgets(line, sizeof line, pipe)) {
    const std::string l(line);
    // Accepts just lines that begin with this text. The device also prints a %%HiResBoundingBox
    // line for the same page, which would otherwise count it twice.
    if (l.rfind("%%BoundingBox: ", 0) != 0) continue;
    ++pages;
    // PostScript measures from the lower left corner in points, and an A4 sheet is 842 high. A
    // page counts as inked when its box reaches up to 757 or more and also starts below 84, so it
    // needs ink in the top tenth and in the bottom tenth.
    long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (std::sscanf(l.c_str(), "%%%%BoundingBox: %ld %ld %ld %ld", &x0, &y0, &x1, &y1) == 4 && y1 >= 842 * 9 / 10 &&
        y0 < 842 / 10)
      ++*inked;
  }
  pclose(pipe);
  return pages;
}

}  // namespace

TEST_F(CollectionFiles, TheRecordListPrintsAcrossAndDownAndThePreviewPages) {
  ASSERT_TRUE(ready);
  CCatalogView* w = open(makeCatalog("Printed", 130));
  ASSERT_NE(w, nullptr);
  CRecordList* list = w->getRecordList();
  ASSERT_EQ(list->CountColumns(), 5);
  // Two columns of 400 pixels do not fit on one A4 page: five pages across.
  for (long c = 0; c < 5; ++c) list->SetColumnWidth(c, 400);
  CP_Printer& printer = CP_Printer::Instance();
  CP_Printer::SetDialogPresenter(nullptr);
  // The printer object is shared by the program, so it is set back to defaults before the output
  // file is chosen. With no dialog presenter the print goes ahead without asking.
  printer.Settings() = CP_PrintSettings{};
  const fs::path ps = *dir / "records.ps";
  fs::remove(ps);
  printer.Settings().outputFile = ps.string();
  ASSERT_TRUE(printer.IsPrinterAvailable());

  // Works out the expected page count apart from the printing code. The height of the print area
  // is converted from device units to points, 72 to the inch.
  const long areaPoints = printer.GetPrintAreaRect().Height() * 72 / printer.GetResolution();
  // Three of the row's pixels are taken over as points and the rest is scaled from 96 to 72 per
  // inch. A row of 19 pixels would give 16 * 72 / 96 + 3 = 15 points.
  const long cellPoints = (list->GetRowHeight() - 3) * 72 / 96 + 3;
  const long rowsPerPage = (areaPoints - 17 - 20) / cellPoints;
  // Rounds up, so a last page that is partly filled still counts. With 45 rows to a page, (130 +
  // 44) / 45 gives 3.
  const long down = (130 + rowsPerPage - 1) / rowsPerPage;
  ASSERT_GT(down, 1);
  ASSERT_EQ(printRecords(w, 0, 0), 1);
  long inked = 0;
  // A column of 400 pixels is 400 * 72 / 96 = 300 points wide, so two need 600 and an A4 sheet has
  // 595. Each of the five columns therefore takes a page across, for each page down.
  EXPECT_EQ(countPostScriptPages(ps, &inked), 5 * down);
  EXPECT_EQ(inked, 5 * down) << "every page has its column titles at the top and its footer at the bottom";
  // The first two pages across are kept as pictures.
  fs::create_directories(ARTIFACT_DIR);
  // Ghostscript replaces %d with the page number, which gives one picture for each of the two
  // pages.
  const std::string render = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r60 -dFirstPage=1 -dLastPage=2 -o '" +
                             std::string(ARTIFACT_DIR) + "/records-page%d.png' '" + ps.string() + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(render.c_str()), 0);
  fs::copy_file(ps, fs::path(ARTIFACT_DIR) / "records.ps", fs::copy_options::overwrite_existing);

  // The preview: one page at a time, paged with the keys.
  CPrintPreviewWindow* preview = nullptr;
  // The second argument asks for a preview instead of a print, and the window comes back through
  // the last one. The catalog window lists its open previews until they are deleted.
  ASSERT_EQ(printRecords(w, 1, 0, &preview), 1);
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(w->printPreviews().size(), 1u);
  EXPECT_EQ(preview->pageCount(), 5 * down);
  EXPECT_EQ(preview->GetTitle().getUTF8(), "Printed");
  const HWND frame = preview->GetFrameWindow();
  // SendMessageW returns after the key has been handled, so the page number can be read at once
  // without running the message loop.
  auto key = [&](WPARAM vk) {
    SendMessageW(frame, WM_KEYDOWN, vk, 0);
    return preview->currentPage();
  };
  EXPECT_EQ(key(VK_PRIOR), 1) << "no page before the first";
  EXPECT_EQ(key(VK_NEXT), 2);
  EXPECT_EQ(key(VK_DOWN), 3);
  EXPECT_EQ(key(VK_END), 5 * down);
  EXPECT_EQ(key(VK_NEXT), 5 * down) << "no page after the last";
  EXPECT_EQ(key(VK_UP), 5 * down - 1);
  EXPECT_EQ(key(VK_HOME), 1);
  SendMessageW(frame, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(preview->currentPage(), 5 * down);
  // UpdateWindow paints the invalidated frame immediately. Without it the preview would be deleted
  // before its last page had been drawn.
  InvalidateRect(frame, nullptr, FALSE);
  UpdateWindow(frame);
  delete preview;
  EXPECT_TRUE(w->printPreviews().empty());

  // Only the selection: three rows on one page down.
  list->SelectOne(0);
  list->SetSelectItem(1, true);
  list->SetSelectItem(2, true);
  ASSERT_EQ(list->CountSelected(), 3);
  // The former output is removed, so a print that wrote nothing cannot pass with the pages of the
  // one before.
  fs::remove(ps);
  ASSERT_EQ(printRecords(w, 0, 1), 1);
  EXPECT_EQ(countPostScriptPages(ps, &inked), 5);

  // Thumbnails print as a grid of cells: as many pages as the grid needs.
  w->DoMenuCommand(kCmdThumbnailsMedium);
  list->DeselectAll();
  fs::remove(ps);
  // This view is used for its layout alone. prepare has to come first, as the cells per row and
  // rows per page read below are settled there. The grid is one page across, so the real print
  // must have exactly downCells pages.
  CCatalogPrintView probe(w, CXString("probe"), false, false);
  probe.prepare(false);
  long across = 0, downCells = 0;
  probe.CountTiles(probe.getPrintAreaRect(), &across, &downCells);
  EXPECT_EQ(across, 1);
  EXPECT_GT(probe.recordsPerRow(), 1);
  EXPECT_EQ(downCells, countPagesDown(130, probe.recordsPerRow(), probe.rowsPerPage()));
  ASSERT_EQ(printRecords(w, 0, 0), 1);
  EXPECT_EQ(countPostScriptPages(ps, &inked), downCells);
  const std::string cells = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r60 -dFirstPage=1 -dLastPage=1 -o '" +
                            std::string(ARTIFACT_DIR) + "/records-cells.png' '" + ps.string() + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(cells.c_str()), 0);
}

// ---- status items and view sets

TEST_F(CollectionFiles, StatusItemsShowTheCountsAndTheirControlsSortAndSwitch) {
  ASSERT_TRUE(ready);
  CCatalogView* w = open(makeCatalog("Counted", 40));
  ASSERT_NE(w, nullptr);
  CStatusItem* records = w->getRecordsStatusItem();
  CStatusItem* categories = w->getCategoryStatusItem();
  ASSERT_NE(records, nullptr);
  ASSERT_NE(categories, nullptr);
  EXPECT_TRUE(records->IsVisible());
  EXPECT_TRUE(categories->IsVisible());
  EXPECT_EQ(records->GetFrameSize().height, kStatusItemHeight);
  EXPECT_EQ(records->GetFrame().bottom, w->GetFrameSize().height);
  // The record side gives up one pixel more than the height of the status item; the category side
  // below gives up just the height.
  EXPECT_EQ(w->getRecordList()->GetSuperView()->GetFrame().bottom + kStatusItemHeight + 1, w->GetFrameSize().height)
      << "the record side gives up 23 pixels";
  EXPECT_EQ(w->getCategoryPane()->GetFrame().bottom + kStatusItemHeight, w->GetFrameSize().height);
  EXPECT_EQ(records->getText().getUTF8(), "40 of 40 records");
  w->getRecordList()->SelectOne(3);
  w->getRecordList()->SetSelectItem(4, true);
  settle();
  EXPECT_EQ(records->getText().getUTF8(), "40 of 40 records (2 selected)");
  EXPECT_EQ(w->getSearchOptionsButton()->GetShownPictureID(), 278) << "the default search flags 16 and 4";
  // Every picture the buttons show is among the program's resources.
  for (long id : {101L, 102L, 255L, 256L, 259L, 271L, 273L, 274L, 275L, 276L, 277L, 278L, 279L, 280L})
    EXPECT_NE(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id)), nullptr) << id;

  // The sort popup: "Unsorted" first, then the sortable fields; a choice sorts.
  CP_ComboPopupMenu* sort = w->getSortPopup();
  // The popup counts its items from 1, with "Unsorted" as item 1, so a real field must have an
  // index above 1.
  ASSERT_GT(sort->CountMenuItems(), 2);
  EXPECT_EQ(sort->GetItemText(1).getUTF8(), "Unsorted");
  const long size = sort->FindMenuItem_Unicode(u"Size");
  ASSERT_GT(size, 1);
  // Setting the value acts like a choice by the user: the popup tells the window, which sorts.
  // Nothing else in this test calls the sorting directly.
  sort->SetValue(size);
  GUID field{};
  long direction = 0;
  ASSERT_EQ(w->getCollection()->getCurrentSort(&field, &direction), 1);
  EXPECT_EQ(field, qcore::kFieldFileSize);
  RecordKey first, last;
  w->getCollection()->getIndAssetTag(0, &first);
  // The button flips the direction, and back.
  w->getSortButton()->OnControlClicked();
  EXPECT_EQ(w->sorting().getSortDirection(), 1);
  EXPECT_EQ(w->getSortButton()->GetShownPictureID(), 102);
  // Of 40 records the last has row 39. After the flip the record that was first must stand there,
  // which shows that the rows were turned round and not just the picture on the button.
  w->getCollection()->getIndAssetTag(39, &last);
  EXPECT_EQ(last.recordId, first.recordId);
  w->getSortButton()->OnControlClicked();
  EXPECT_EQ(w->sorting().getSortDirection(), 0);
  EXPECT_EQ(w->getSortButton()->GetShownPictureID(), 101);

  // Hidden, the panes take their height back.
  const long listBottom = w->getRecordList()->GetSuperView()->GetFrame().bottom;
  w->showStatusItems(0);
  EXPECT_FALSE(records->IsVisible());
  EXPECT_EQ(w->getRecordList()->GetSuperView()->GetFrame().bottom, listBottom + kStatusItemHeight + 1);
  w->showStatusItems(1);
  EXPECT_EQ(w->getRecordList()->GetSuperView()->GetFrame().bottom, listBottom);
}

TEST_F(CollectionFiles, AViewSetChosenInThePopupGivesTheWindowItsColumns) {
  ASSERT_TRUE(ready);
  qcore::CRecordViewSets sets;
  // Wide takes over the default rows, five columns, and Narrow has a single column of 300. The
  // counts 5 and 1 tell below which set a window is using.
  ASSERT_NE(sets.setViewFields("Wide", qcore::kRecordListViewKeys[0], qcore::defaultRecordViewSet().rows), 0);
  ASSERT_NE(sets.setViewFields("Narrow", qcore::kRecordListViewKeys[0], {{qcore::kFieldRecordName, "Name", 2, 300}}), 0);
  const std::string path = makeCatalog("Sets", 10);
  CCatalogView* a = open(path);
  CCatalogView* b = open(path);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  long narrow = 0, wide = 0;
  // With a view-set right the popup keeps the sets' order and ends with the
  // edit item; without one it is sorted and has none.
  const bool mayEdit = a->permissions().hasUserPermission("$ViewSharedRecordViewSet") || a->permissions().hasUserPermission("$ManageUserRecordViewSet");
  for (CCatalogView* w : {a, b}) {
    CP_ComboPopupMenu* popup = w->getViewSetPopup();
    std::vector<std::string> items;
    for (long i = 1; i <= popup->CountMenuItems(); ++i) items.push_back(popup->GetItemText(i).getUTF8());
    ASSERT_FALSE(items.empty());
    // Compares two truth values, so an edit item that is missing for a user with the right fails
    // just like one that appears without it.
    EXPECT_EQ(items.back() == "Edit View Sets...", mayEdit);
    if (!mayEdit) {
      EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
    }
    // The positions found in the last round, in window b, are used for both windows. That holds
    // because both popups list the same sets in the same order.
    narrow = popup->FindMenuItem_Unicode(u"Narrow");
    wide = popup->FindMenuItem_Unicode(u"Wide");
    ASSERT_GT(narrow, 0);
    ASSERT_GT(wide, 0);
  }
  ASSERT_TRUE(mayEdit) << "a catalog without users is its owner's, with every right";
  {
    // The edit item opens the view-set preferences (OK at once) and leaves the current set.
    const std::string current = a->viewSettings().currentViewSet();
    ReturnPresser presser;
    presser.StartIdling();
    // The edit item is the last one. SetValue does not return until the preferences dialog has
    // closed, so the idler that presses Return was started before it.
    a->getViewSetPopup()->SetValue(a->getViewSetPopup()->CountMenuItems());
    presser.StopIdling();
    EXPECT_EQ(presser.pressed, 1);
    EXPECT_EQ(a->viewSettings().currentViewSet(), current);
    EXPECT_EQ(a->getViewSetPopup()->GetText().getUTF8(), current);
  }
  const std::string before = a->viewSettings().currentViewSet();
  a->getViewSetPopup()->SetValue(narrow);
  EXPECT_EQ(a->viewSettings().currentViewSet(), "Narrow");
  EXPECT_EQ(a->getRecordList()->CountColumns(), 1);
  EXPECT_EQ(columnWidths(a)[0], 300);
  EXPECT_EQ(a->isModified(), 1);
  EXPECT_EQ(b->viewSettings().currentViewSet(), before) << "the other window keeps its set";
  b->getViewSetPopup()->SetValue(narrow);
  EXPECT_EQ(b->getRecordList()->CountColumns(), 1);
  a->getViewSetPopup()->SetValue(wide);
  EXPECT_EQ(a->getRecordList()->CountColumns(), 5);
  EXPECT_EQ(a->getViewSetPopup()->GetText().getUTF8(), "Wide");

  // Asked for on another thread, the switch runs on the main thread.
  a->StopListening();  // the choice is only shown, not yet taken
  a->getViewSetPopup()->SetControlVal(narrow);
  a->StartListening();
  ASSERT_EQ(a->getRecordList()->CountColumns(), 5);
  // The thread has been joined when the next check runs, so the five columns still there show that
  // the switch was queued rather than carried out on the thread. cthRunPendingActions then runs it
  // here, on the main thread.
  std::thread([a] { a->switchViewSettings(nullptr); }).join();
  EXPECT_EQ(a->getRecordList()->CountColumns(), 5) << "not yet: it waits for the main thread";
  cthRunPendingActions();
  settle();
  EXPECT_EQ(a->viewSettings().currentViewSet(), "Narrow");
  EXPECT_EQ(a->getRecordList()->CountColumns(), 1);

  // The category view sets too: from another thread the trees are marked
  // to read their sets again on the main thread.
  settle();
  ASSERT_TRUE(b->categoryTreesCurrent());
  // Three states are passed in turn: still current after the thread has ended, marked as outdated
  // once the queued action has run, and current again after the idle turns rebuild the trees.
  std::thread([b] { b->updateCategoryViewSettings(); }).join();
  EXPECT_TRUE(b->categoryTreesCurrent());
  cthRunPendingActions();
  EXPECT_FALSE(b->categoryTreesCurrent());
  settle();
  EXPECT_TRUE(b->categoryTreesCurrent()) << "rebuilt at the next idle turn";
}

TEST_F(CollectionFiles, AMailedCollectionStaysUntilTheProgramEnds) {
  ASSERT_TRUE(ready);
  CCatalogView* w = open(makeCatalog("Mailed", 3));
  ASSERT_NE(w, nullptr);
  // A mail program of our own: it notes its arguments and ends at once, as
  // xdg-email does once it has handed the mail on.
  const fs::path program = *dir / "fake-mail", noted = *dir / "mail-arguments";
  fs::remove(noted);
  // The script writes to a .part file and renames it at the end. The rename shows the name in one
  // step, so once the waiting loop sees the file it holds both arguments complete.
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << noted.string() << ".part'\nmv '" << noted.string()
                         << ".part' '" << noted.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);
  setenv("QUORVEL_MAIL_PROGRAM", program.c_str(), 1);
  ASSERT_EQ(w->collectionFile().mailCollection(), 1);
  // Waits at most 500 times 10 milliseconds, five seconds in all, as the mail program runs on its
  // own and its end is not reported here.
  for (int i = 0; i < 500 && !fs::exists(noted); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  unsetenv("QUORVEL_MAIL_PROGRAM");
  std::ifstream in(noted);
  std::string option, attachment;
  std::getline(in, option);
  std::getline(in, attachment);
  EXPECT_EQ(option, "--attach");
  ASSERT_FALSE(attachment.empty());
  // Gives a clean-up tied to the end of the mail program time to happen, so that the file's
  // presence afterwards means something.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::exists(attachment)) << "the mail program may read it later";
  EXPECT_EQ(fs::path(attachment).filename(), "Mailed.cfe");
  // The attachment lies in a folder that its owner alone may enter, so other users of the machine
  // cannot read the collection while it waits there.
  EXPECT_EQ(fs::status(fs::path(attachment).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  std::ifstream file(attachment, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  CPack pack;
  CCollectionSpec spec;
  EXPECT_TRUE(CCollectionFile::Parse(bytes, &pack, &spec).isOk());
  EXPECT_EQ(w->collectionFile().getCollectionFile(), nullptr) << "mailing gives the window no file";
}

TEST_F(CollectionFiles, ThePreferencesDialogMakesViewSetsAndSetsTheQuickSearch) {
  ASSERT_TRUE(ready);
  CCatalogView* w = open(makeCatalog("Prefs", 12));
  ASSERT_NE(w, nullptr);
  // The view sets' page for the rows: a new set with the name and size fields.
  {
    CPreferencesDialog dialog(w, "RECORD_VIEW_SETS", "DETAILS_VIEW", "Compact");
    ASSERT_TRUE(dialog.CreateDialogUI());
    ASSERT_TRUE(dialog.mayEdit());
    const auto& uids = dialog.fieldUids();
    ASSERT_GE(uids.size(), 3u);
    for (size_t i = 0; i < uids.size(); ++i) {
      const bool wanted = uids[i] == qcore::kFieldRecordName || uids[i] == qcore::kFieldFileSize;
      // The check box at position i stands for the field at position i of fieldUids, so both must
      // be walked with the same index.
      dialog.SetCheckValue(CPreferencesDialog::kItemFieldFirst + long(i), wanted ? 1 : 0);
    }
    // The limits are tried on both sides: 0 and 201 are refused, 200 is taken. A refused apply
    // leaves the dialog open with its texts, and the test goes on with the same object.
    dialog.SetItemText(CPreferencesDialog::kItemFontSize, CXString("0"));
    EXPECT_FALSE(dialog.apply()) << "0 points is no size";
    dialog.SetItemText(CPreferencesDialog::kItemFontSize, CXString("201"));
    EXPECT_FALSE(dialog.apply()) << "nor is 201";
    dialog.SetItemText(CPreferencesDialog::kItemFontName, CXString("DejaVu Serif"));
    dialog.SetItemText(CPreferencesDialog::kItemFontSize, CXString("200"));
    dialog.SetItemText(CPreferencesDialog::kItemBackground, CXString("FFFFE0"));
    // These are a value of seven digits, a sign, a leading space and a word. A lenient number
    // parser would accept the sign and the space, so they show that the text itself is checked.
    // Lower-case digits are allowed, as 00007f below shows.
    for (const char* bad : {"1000000", "-1", " 1", "blue"}) {
      dialog.SetItemText(CPreferencesDialog::kItemTextColour, CXString(bad));
      EXPECT_FALSE(dialog.apply()) << bad << " is no colour";
    }
    dialog.SetItemText(CPreferencesDialog::kItemTextColour, CXString("FFFFFF"));
    ASSERT_TRUE(dialog.apply());
    dialog.SetItemText(CPreferencesDialog::kItemTextColour, CXString("00007f"));
    ASSERT_TRUE(dialog.apply());
    dialog.SetItemText(CPreferencesDialog::kItemFontSize, CXString("11"));
    ASSERT_TRUE(dialog.apply());
  }
  qcore::ViewSetLook look;
  ASSERT_TRUE(qcore::CRecordViewSets().getViewLook("Compact", qcore::kRecordListViewKeys[0], &look));
  EXPECT_EQ(look.fontName, "DejaVu Serif");
  // The dialog was applied three times, and the last one, with 11 points, is the one that stays.
  EXPECT_EQ(look.fontSize, 11);
  EXPECT_EQ(look.background, 0xFFFFE0u);
  EXPECT_EQ(look.textColour, 0x00007Fu);
  std::vector<qcore::ViewSetField> fields;
  ASSERT_TRUE(qcore::CRecordViewSets().getViewFields("Compact", qcore::kRecordListViewKeys[0], &fields));
  ASSERT_EQ(fields.size(), 2u);
  settle();
  const long compact = w->getViewSetPopup()->FindMenuItem_Unicode(u"Compact");
  ASSERT_GT(compact, 0) << "the window heard of the new set";
  // A second window: the set chosen in either popup gives that window its
  // columns, font and background.
  CCatalogView* other = open(makeCatalog("Prefs2", 3));
  ASSERT_NE(other, nullptr);
  for (CCatalogView* x : {w, other}) {
    // The set was made for the view with rows, so the window is switched to that view before its
    // columns and look are read.
    x->DoMenuCommand(kCmdRows);
    x->getViewSetPopup()->SetValue(x->getViewSetPopup()->FindMenuItem_Unicode(u"Compact"));
    EXPECT_EQ(x->getRecordList()->CountColumns(), 2);
    // The list's colours have 16 bits per component and the set's have 8, and each byte is
    // repeated: E0 becomes E0E0 and 7F becomes 7F7F, so FF reaches the full FFFF.
    EXPECT_EQ(x->getRecordList()->GetBackgroundColor(), (CP_RGBColor{0xFFFF, 0xFFFF, 0xE0E0}));
    EXPECT_EQ(x->getRecordList()->GetFont().GetName().getUTF8(), "DejaVu Serif");
    EXPECT_EQ(x->getRecordList()->GetFont().GetPointSize(), 11);
    EXPECT_EQ(x->getRecordList()->GetTextColor(), (CP_RGBColor{0, 0, 0x7F7F}));
  }

  // The search page: only the format field, option bits 2 and 8.
  {
    CPreferencesDialog dialog(w, "USER_SETTINGS", "TAB_SEARCH", "");
    ASSERT_TRUE(dialog.CreateDialogUI());
    const auto& uids = dialog.fieldUids();
    for (size_t i = 0; i < uids.size(); ++i)
      dialog.SetCheckValue(CPreferencesDialog::kItemFieldFirst + long(i), uids[i] == qcore::kFieldFormat ? 1 : 0);
    for (long b = 0; b < 4; ++b)
      dialog.SetCheckValue(CPreferencesDialog::kItemBitFirst + b, CPreferencesDialog::kOptionBits[b] & (2 | 8) ? 1 : 0);
    ASSERT_TRUE(dialog.apply());
  }
  auto* prefs = app->catalogWindows().localSession()->getPreferences()->getApplicationPreferences();
  EXPECT_EQ(prefs->getSearchFieldList(), std::vector<GUID>{qcore::kFieldFormat});
  // The mask keeps the four bits that the page offers and leaves other flags out of the
  // comparison. Of these, 2 and 8 must be set and 16 and 4 cleared, so the result is 10.
  EXPECT_EQ(prefs->getSearchFlags() & (16 | 2 | 4 | 8), 2 | 8);
  ASSERT_EQ(runQuickSearch(w, CXString("TIFF")), 1);
  EXPECT_EQ(w->getCollection()->getCount(), 6) << "every other record is a TIFF";
  ASSERT_EQ(runQuickSearch(w, CXString("asset")), 1);
  EXPECT_EQ(w->getCollection()->getCount(), 0) << "names are no longer searched";
  w->updateSearchOptionsButton();
  EXPECT_EQ(w->getSearchOptionsButton()->GetShownPictureID(), 274);
  // The preferences belong to the session that the suite shares, so the fields and flags are put
  // back for the tests that follow. 0x14 is 16 + 4, the default named in the status item test.
  prefs->setSearchFieldList({qcore::kFieldRecordName, qcore::kFieldKeywords});
  prefs->setSearchFlags(0x14);
  // The information and preview sub-pages edit their own views, whose new
  // fields start as small text.
  for (const auto& [page, key] : {std::pair<const char*, const char*>{"INFO_VIEW", "com.orvik.recordviewsets.views.InfoView"},
                                  {"PREVIEW_WINDOW", "com.orvik.recordviewsets.views.PreviewWindow"}}) {
    CPreferencesDialog dialog(w, "RECORD_VIEW_SETS", page, "Compact");
    ASSERT_TRUE(dialog.CreateDialogUI());
    EXPECT_EQ(dialog.viewKey(), key);
    const auto& uids = dialog.fieldUids();
    for (size_t i = 0; i < uids.size(); ++i)
      dialog.SetCheckValue(CPreferencesDialog::kItemFieldFirst + long(i), uids[i] == qcore::kFieldFormat ? 1 : 0);
    ASSERT_TRUE(dialog.apply());
    std::vector<qcore::ViewSetField> shown;
    ASSERT_TRUE(qcore::CRecordViewSets().getViewFields("Compact", key, &shown));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].uid, qcore::kFieldFormat);
    EXPECT_EQ(shown[0].displayKind, 1);
    EXPECT_EQ(shown[0].size, 64);
  }
  EXPECT_FALSE(qcore::CRecordViewSets().getViewFields("Compact", qcore::kRecordListViewKeys[1], &fields))
      << "the thumbnails were left alone";
  // The first flag outranks the other two and the number. With the first one clear, the second or
  // the third decides, and the same 65 leads to DETAILS_VIEW only when no flag is set. Without
  // flags the number alone picks the page.
  EXPECT_EQ(viewSetsSubPage(true, true, true, 65), "PALETTE_MODE");
  EXPECT_EQ(viewSetsSubPage(false, true, false, 65), "INFO_WINDOW");
  EXPECT_EQ(viewSetsSubPage(false, false, true, 65), "PREVIEW_WINDOW");
  EXPECT_EQ(viewSetsSubPage(false, false, false, 65), "DETAILS_VIEW");
  EXPECT_EQ(viewSetsSubPage(false, false, false, 305), "PREVIEW_VIEW");
  EXPECT_EQ(viewSetsSubPage(false, false, false, 306), "INFO_VIEW");
  EXPECT_EQ(viewSetsSubPage(false, false, false, 63), "THUMBNAIL_VIEW");
}

TEST_F(CollectionFiles, TheTemplatesPageRenamesAndRemovesTemplatesInOneWrite) {
  ASSERT_TRUE(ready);
  CCatalogView* w = open(makeCatalog("Templates", 2));
  ASSERT_NE(w, nullptr);
  CMetadataTemplates* templates = app->catalogWindows().localSession()->getPreferences()->getMetadataTemplates();
  MetadataTemplateValue credit;
  credit.field = qcore::kFieldRecordName;
  credit.value = std::string("Studio");
  ASSERT_TRUE(templates->add({"Press", {credit}}));
  ASSERT_TRUE(templates->add({"Archive", {}}));
  ASSERT_TRUE(templates->add({"Web", {}}));
  CPreferencesDialog dialog(w, "METADATA_TEMPLATES", "", "");
  ASSERT_TRUE(dialog.CreateDialogUI());
  ASSERT_EQ(dialog.templateNames(), (std::vector<std::string>{"Press", "Archive", "Web"}));
  // Each template takes two items in the dialog, its name and then its check box for removal.
  // Template 2 has its name at first + 4 and its box at first + 5.
  auto nameItem = [](long i) { return CPreferencesDialog::kItemTemplateFirst + 2 * i; };
  // Refused, and nothing changes: an empty name, or two templates of one name.
  dialog.SetItemText(nameItem(0), CXString(""));
  EXPECT_FALSE(dialog.apply());
  dialog.SetItemText(nameItem(0), CXString("Web"));
  EXPECT_FALSE(dialog.apply());
  EXPECT_EQ(templates->count(), 3);
  // Press takes the name Web gives up; Web goes; Archive stays as it was.
  dialog.SetCheckValue(nameItem(2) + 1, 1);
  ASSERT_TRUE(dialog.apply());
  ASSERT_EQ(templates->count(), 2);
  MetadataTemplate t;
  ASSERT_TRUE(templates->get(0, &t));
  EXPECT_EQ(t.name, "Web");
  ASSERT_EQ(t.values.size(), 1u) << "the renamed template keeps its values";
  EXPECT_EQ(t.values[0].value, qcore::Value(std::string("Studio")));
  ASSERT_TRUE(templates->get(1, &t));
  EXPECT_EQ(t.name, "Archive");
  // The templates live in the shared session, so the two that are left are removed again.
  templates->remove("Web");
  templates->remove("Archive");
}

// Last: it logs the shared local session in as a user of a guarded catalog.
TEST_F(CollectionFiles, NoPasswordIsKeptOutsideTheSecretStore) {
  ASSERT_TRUE(ready);
  const std::string guarded = (*dir / "Guarded.ccf").string();
  fs::remove(guarded);
  const std::string password = "S3cret-pw-4711";
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::create(guarded, "Guarded", &c).isOk());
    int32_t role = 0, user = 0;
    ASSERT_TRUE(c->users().addRole("Readers", &role).isOk());
    qcore::Role r;
    ASSERT_TRUE(c->users().getRole(role, &r).isOk());
    r.rights = {qcore::kPermissionOpenCatalog, "$ModifyRecords"};
    ASSERT_TRUE(c->users().saveRole(r).isOk());
    ASSERT_TRUE(c->users().addUser("reader", password, role, false, &user).isOk());
  }
  auto* collection = new CSuperCollection(app->catalogWindows().localSession());
  // The login is passed in directly, so no dialog is involved in making the collection that is
  // saved.
  ASSERT_TRUE(collection->addDirectCatalog(guarded, "reader", password, nullptr).isOk());
  ASSERT_TRUE(collection->findAllRecords().isOk());
  CCatalogView* w = CCatalogView::openCatalogWindow(0);
  w->setCollection(collection);
  ASSERT_EQ(w->buildWindow(nullptr, 1, 0), 1);
  ASSERT_EQ(saveAs(w, *dir, "Guarded"), 1);
  delete w;

  // Nothing the program wrote holds the password: the file, the
  // preferences, the registry (the test's private folders hold them all).
  std::vector<std::string> roots = {dir->string()};
  for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
    if (const char* v = std::getenv(var)) roots.push_back(v);
  long files = 0;
  for (const std::string& root : roots)
    for (const auto& e : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied)) {
      // Catalog files are left out, since they hold the user accounts themselves. Everything else
      // under the folders is searched for the password as plain bytes.
      if (!e.is_regular_file() || e.path().extension() == ".ccf") continue;
      std::ifstream in(e.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(bytes.find(password), std::string::npos) << e.path();
      ++files;
    }
  // Guards against a search that passes because it found nothing to read: at least three files
  // must have been opened.
  EXPECT_GT(files, 2);

  // Without a saved password the user is asked for the file's login:
  // cancelled, the collection does not open; answered, it does; with a
  // saved password nobody is asked.
  long asks = 0;
  std::string answer;
  // The hook stands in for the user. An empty answer ends the dialog with 2, the cancelling
  // result, and any other text is typed in and confirmed with 1. `asks` counts the dialogs, so a
  // login that was not asked for shows up too.
  CCatalogLoginDialog::SetShownHook([&](CCatalogLoginDialog& dialog) {
    ++asks;
    EXPECT_EQ(dialog.GetItemText(CCatalogLoginDialog::kItemUser).getUTF8(), "reader");
    EXPECT_FALSE(dialog.IsItemEnabled(CCatalogLoginDialog::kItemUser)) << "the file names the user";
    auto* secret = dynamic_cast<CUI_DialogEditText*>(dialog.GetItemByID(CCatalogLoginDialog::kItemPassword));
    ASSERT_NE(secret, nullptr);
    EXPECT_TRUE(secret->IsSecret()) << "the password is drawn hidden";
    EXPECT_FALSE(dynamic_cast<CUI_DialogEditText*>(dialog.GetItemByID(CCatalogLoginDialog::kItemUser))->IsSecret());
    dialog.SetItemText(CCatalogLoginDialog::kItemPassword, CXString::fromUTF8(answer));
    dialog.EndDialog(answer.empty() ? 2 : 1);
  });
  std::vector<std::string> shown;
  uerSetPresenter([&](const CXString&, const CXString& message) { shown.push_back(message.getUTF8()); });
  // The answer is still empty here, so the login is cancelled. For a collection file that gives
  // one message, unlike the last-catalogs entry further down, where cancelling stays silent.
  EXPECT_EQ(openCollection((*dir / "Guarded.cfe").string()), nullptr);
  uerSetPresenter(nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(asks, 1);
  answer = password;
  CCatalogView* answered = openCollection((*dir / "Guarded.cfe").string());
  ASSERT_NE(answered, nullptr);
  EXPECT_EQ(asks, 2);
  delete answered;
  // From here on the password is in the secret store, so the next opening must leave `asks` at 2.
  // The first case of the table below relies on this stored password as well.
  ASSERT_TRUE(saveCatalogLoginPassword(guarded, "reader", password));
  CCatalogView* again = openCollection((*dir / "Guarded.cfe").string());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetTitle().getUTF8(), "Guarded");
  EXPECT_EQ(asks, 2);
  delete again;
  CCatalogLoginDialog::SetShownHook(nullptr);

  // The last-catalogs entry: 'RmPw' set (the user let the password be
  // remembered) reopens with the secret store's password; clear, the login
  // dialog asks, again after a refused login, and cancelling opens nothing.
  std::vector<std::string> answers;
  std::vector<std::string> asked;
  CCatalogLoginDialog::SetShownHook([&](CCatalogLoginDialog& dialog) {
    asked.push_back(dialog.GetItemText(CCatalogLoginDialog::kItemCatalog).getUTF8() + "/" +
                    dialog.GetItemText(CCatalogLoginDialog::kItemUser).getUTF8());
    // Each dialog uses up one prepared answer, and with none left it cancels. This also ends the
    // repeated asking after a refused login, which would otherwise go on for ever.
    if (answers.empty()) {
      dialog.EndDialog(2);
      return;
    }
    dialog.SetItemText(CCatalogLoginDialog::kItemPassword, CXString::fromUTF8(answers.front()));
    answers.erase(answers.begin());
    dialog.EndDialog(1);
  });
  struct Case {
    bool remember;
    std::vector<std::string> answers;
    size_t asks;
    bool opens;
  };
  // With the password remembered there are no questions. With one wrong answer the second dialog
  // finds none left and cancels, so it was asked twice and nothing opened. With a wrong and then
  // the right answer it was also asked twice, but the window opens.
  for (const Case& k : {Case{true, {}, 0, true}, Case{false, {"wrong"}, 2, false}, Case{false, {"wrong", password}, 2, true}}) {
    SCOPED_TRACE(testing::Message() << k.remember << " " << k.answers.size());
    // Set before the window is built and closed, because that is when the entry for Guarded is
    // made.
    CPrefs::setPrefBool("RememberPassword", k.remember ? TRUE : FALSE);
    auto* c = new CSuperCollection(app->catalogWindows().localSession());
    ASSERT_TRUE(c->addDirectCatalog(guarded, "reader", password, nullptr).isOk());
    ASSERT_TRUE(c->findAllRecords().isOk());
    CCatalogView* v = CCatalogView::openCatalogWindow(0);
    v->setCollection(c);
    ASSERT_EQ(v->buildWindow(nullptr, 1, 0), 1);
    delete v;
    ASSERT_EQ(lastCatalogNames().front().getUTF8(), "Guarded");
    std::vector<std::string> refused;
    uerSetPresenter([&](const CXString&, const CXString& message) { refused.push_back(message.getUTF8()); });
    // Counted right before the entry is opened, so a cancelled login can be shown to add no window
    // and an accepted one exactly one.
    const size_t windows = app->catalogWindows().list().size();
    answers = k.answers;
    asked.clear();
    EXPECT_EQ(app->catalogWindows().openLastCatalog(kCmdLastCatalogFirst), k.opens ? 1 : 0);
    uerSetPresenter(nullptr);
    EXPECT_EQ(app->catalogWindows().list().size(), windows + (k.opens ? 1 : 0));
    EXPECT_TRUE(refused.empty()) << "a cancelled login is no error";
    // Compares the number of dialogs and their content in one step: as many entries as questions
    // expected, each naming the same catalog and user.
    EXPECT_EQ(asked, std::vector<std::string>(k.asks, "Guarded/reader"));
    closeAll();
  }
  // The hook refers to local variables of this test, so it must be gone before they are.
  CCatalogLoginDialog::SetShownHook(nullptr);
  CPrefs::setPrefBool("RememberPassword", FALSE);
}
