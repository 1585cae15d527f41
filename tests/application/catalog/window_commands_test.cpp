// The catalog window's commands on its selection, headless: programs chosen
// in the file dialog and taken from the open-with menus, asset actions and
// their menu and preferences page, check-out, check-in and history, turned
// thumbnails, and one catalog of several closed.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "application/catalog/catalog_chooser.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/preferences_dialog.h"
#include "application/catalog/record_list.h"
#include "application/shell/application.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_list_control.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/qcore/asset_actions.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/check_outs.h"
#include "platform/qcore/preferences.h"
#include "platform/orvik/error_state.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/support/test_env.h"
#include "tests/support/versions/version_store.h"

namespace {

namespace fs = std::filesystem;

// A program that writes its arguments, each ended by a zero byte, into `out`.
std::string argumentWriter(const fs::path& dir, const std::string& name, const fs::path& out) {
  const fs::path program = dir / name;
  std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" << out.string()
                         << ".part'\nmv '" << out.string() << ".part' '" << out.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);
  return program.string();
}

std::vector<std::string> writtenArguments(const fs::path& out) {
  for (int i = 0; i < 2000 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::ifstream in(out, std::ios::binary);
  std::vector<std::string> args;
  std::string a;
  while (std::getline(in, a, '\0')) args.push_back(a);
  return args;
}

// A catalog of `count` records, each with a name and a thumbnail (the file
// fields come with the first cataloging, as they do for users' catalogs).
std::string makeCatalog(const fs::path& path, const std::string& name, int count) {
  std::unique_ptr<qcore::Catalog> c;
  if (qcore::Status st = qcore::Catalog::create(path.string(), name, &c); !st) return st.message();
  const int32_t nameField = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName)->shortId;
  const int32_t thumbnail = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldThumbnail)->shortId;
  return c->batch([&]() -> qcore::Status {
            for (int i = 0; i < count; ++i) {
              int32_t id = 0;
              QCORE_TRY(c->records().create(&id));
              QCORE_TRY(c->records().setValues(qcore::TableKind::Records, id,
                                               std::vector<qcore::FieldAssignment>{
                                                   {nameField, "Asset " + std::to_string(i)},
                                                   {thumbnail, cattest::thumbnailPNG(i)}}));
            }
            return qcore::Status::ok();
          })
      .message();
}

std::vector<std::string> itemNames(const CUI_Menu& menu) {
  std::vector<std::string> out;
  for (long i = 0; i < menu.countMenuItems(); ++i)
    out.push_back(menu.getMenuItem(i)->isSeparator() ? "-" : menu.getMenuItem(i)->getName().getUTF8());
  return out;
}

class WindowCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QUORVEL_HEADLESS", "1", 1);
    unsetenv("DISPLAY");
    dir = new fs::path(quorvel::test::freshDir("window_commands"));
    ursAddStringsFolder(CLIENT_RESOURCES);
    app = new CApplication(CLIENT_RESOURCES, nullptr);
    ready = app->initialize() && app->Initialize();
  }
  static void TearDownTestSuite() {
    while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
    delete app;
  }
  void SetUp() override { ASSERT_TRUE(ready); }
  void TearDown() override {
    CP_FileDialogWindow::SetOpenedHook(nullptr);
    CChooseCatalogDialogFromSC::SetShownHook(nullptr);
    while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
  }
  // A window on a new catalog whose records name files of awkward names.
  CCatalogView* windowWithFiles(const std::string& name, int count) {
    const fs::path path = *dir / (name + ".ccf");
    fs::remove(path);
    EXPECT_EQ(makeCatalog(path, name, count), "");
    CCatalogView* w = nullptr;
    EXPECT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path.string()).getUChars(), nullptr, &w), 1);
    if (!w) return nullptr;
    fs::create_directories(*dir / (name + " files"));
    for (long row = 0; row < w->getCollection()->getCount(); ++row) {
      RecordKey k;
      w->getCollection()->getIndAssetTag(row, &k);
      const fs::path file = *dir / (name + " files") / ("file \"" + std::to_string(row) + "\" of it's own.txt");
      std::ofstream(file) << "row " << row;
      qcore::Catalog* c = qcore::CatalogHub::instance().catalog(k.catalogId);
      qcore::CatalogLock lock(k.catalogId);
      EXPECT_TRUE(c->assetRefs().set(k.recordId, qcore::assetRefForFile(file.string())).isOk());
    }
    return w;
  }
  static std::string fileOf(CCatalogView* w, long row) {
    RecordKey k;
    w->getCollection()->getIndAssetTag(row, &k);
    qcore::AssetRef ref;
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(k.catalogId);
    qcore::CatalogLock lock(k.catalogId);
    EXPECT_TRUE(c->assetRefs().get(k.recordId, &ref).isOk());
    return qcore::assetRefFilePath(ref);
  }
  static void select(CCatalogView* w, std::initializer_list<long> rows) {
    w->getRecordList()->DeselectAll();
    for (long r : rows) w->getRecordList()->SetSelectItem(r, true);
  }

  static CApplication* app;
  static bool ready;
  static fs::path* dir;
};
CApplication* WindowCommandsTest::app = nullptr;
bool WindowCommandsTest::ready = false;
fs::path* WindowCommandsTest::dir = nullptr;

TEST_F(WindowCommandsTest, AChosenProgramOpensTheSelectionAndTopsBothMenus) {
  CCatalogView* w = windowWithFiles("open with", 4);
  ASSERT_NE(w, nullptr);
  select(w, {3, 1});
  const fs::path out = *dir / "opened";
  const std::string program = argumentWriter(*dir, "my viewer", out);
  long asked = 0;
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& dialog) {
    ++asked;
    dialog.GetNameField()->SetText(CXString::fromUTF8(program));
    dialog.Accept();
  });
  EXPECT_EQ(w->DoMenuCommand(5), 0);
  EXPECT_EQ(asked, 1);
  const std::vector<std::string> expected = {fileOf(w, 1), fileOf(w, 3)};  // in row order
  EXPECT_EQ(writtenArguments(out), expected);

  // The program now heads the open-with and the print-with menu.
  CUI_Menu openWith, printWith;
  openWith.initialize(94, CXString("Open With"));
  printWith.initialize(95, CXString("Print With"));
  CCatalogCommands::fillOpenWithMenu(&openWith, w);
  CCatalogCommands::fillPrintWithMenu(&printWith, w);
  ASSERT_GE(openWith.countMenuItems(), 1);
  EXPECT_EQ(openWith.getMenuItem(0)->getName().getUTF8(), "my viewer");
  EXPECT_EQ(openWith.getMenuItem(0)->getCommand(), 1100);
  ASSERT_GE(printWith.countMenuItems(), 1);
  EXPECT_EQ(printWith.getMenuItem(0)->getCommand(), 1110);

  // The listed program needs no dialog.
  fs::remove(out);
  select(w, {0});
  EXPECT_EQ(w->DoMenuCommand(1100), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(writtenArguments(out), std::vector<std::string>{fileOf(w, 0)});
  fs::remove(out);
  EXPECT_EQ(w->DoMenuCommand(1110), 0);
  EXPECT_EQ(writtenArguments(out), std::vector<std::string>{fileOf(w, 0)});

  // A cancelled chooser starts nothing.
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& dialog) { dialog.Cancel(); });
  fs::remove(out);
  EXPECT_EQ(w->commands().openSelectedWithOtherApplication(false), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(WindowCommandsTest, AssetActionsFillTheirMenuByNameAndRunFromIt) {
  CCatalogView* w = windowWithFiles("actions", 3);
  ASSERT_NE(w, nullptr);
  CQuorvelSession* session = w->getCollection()->peekQuorvelSession();
  ASSERT_NE(session, nullptr);
  CAssetActions* actions = session->getPreferences()->getAssetActions();
  const fs::path out = *dir / "acted";
  ASSERT_EQ(actions->add({"Zip them", "/bin/true", {}}), 1);
  ASSERT_EQ(actions->add({"archive", argumentWriter(*dir, "archiver", out), {"-v", "%f"}}), 1);

  // The preferences page changes and adds actions.
  {
    CPreferencesDialog page(w, "ASSET_ACTIONS", "", "");
    ASSERT_TRUE(page.CreateDialogUI());
    ASSERT_EQ(page.actions().size(), 2u);
    const long added = CPreferencesDialog::kItemActionFirst + 4 * 2;
    page.SetItemText(added, CXString("Mail"));
    EXPECT_FALSE(page.apply()) << "an action without a program is refused";
    page.SetItemText(added + 1, CXString("/bin/echo"));
    page.SetItemText(added + 2, CXString("\"two words\" %f"));
    page.SetCheckValue(CPreferencesDialog::kItemActionFirst + 4 * 0 + 3, 1);  // "Zip them" goes
    EXPECT_TRUE(page.apply());
  }
  AssetActionEntry mail;
  ASSERT_EQ(actions->getByName("Mail", &mail), 1);
  EXPECT_EQ(mail.arguments, (std::vector<std::string>{"two words", "%f"}));
  EXPECT_EQ(actions->getByName("Zip them", &mail), 0);

  CUI_Menu menu;
  menu.initialize(346, CXString("Asset Actions"));
  CCatalogCommands::fillAssetActionMenu(&menu, w);
  const std::vector<std::string> names = itemNames(menu);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], "archive");
  EXPECT_EQ(names[1], "Mail");
  EXPECT_EQ(names[2], "-");
  EXPECT_EQ(menu.getMenuItem(3)->getCommand(), 1120);
  // The menu bar's items carry the names the commands run by.
  CUI_MenuBar* bar = CUI_MenuBar::Instance();
  ASSERT_NE(bar, nullptr);
  CUI_Menu* shown = bar->getMenuAndSubMenuByID(346);
  ASSERT_NE(shown, nullptr) << "the records menu holds the asset actions";
  CCatalogCommands::fillAssetActionMenu(shown, w);
  const long archive = shown->getMenuItem(0)->getCommand();
  select(w, {2, 0});
  EXPECT_EQ(w->DoMenuCommand(archive), 0);
  EXPECT_EQ(writtenArguments(out), (std::vector<std::string>{"-v", fileOf(w, 0), fileOf(w, 2)}));
  actions->remove("archive");
  actions->remove("Mail");
}

TEST_F(WindowCommandsTest, CheckOutCheckInAndTheHistoryThroughTheWindow) {
  CCatalogView* w = windowWithFiles("check out", 3);
  ASSERT_NE(w, nullptr);
  select(w, {1});
  CP_MenuStatus status;
  w->UpdateMenuStatus(100, &status);
  EXPECT_TRUE(status.enabled);
  EXPECT_EQ(w->DoMenuCommand(100), 0);
  RecordKey k;
  w->getCollection()->getIndAssetTag(1, &k);
  qcore::Catalog* c = qcore::CatalogHub::instance().catalog(k.catalogId);
  std::optional<qcore::CheckOut> held;
  {
    qcore::CatalogLock lock(k.catalogId);
    ASSERT_TRUE(qcore::CheckOuts(*c).holder(k.recordId, &held).isOk());
  }
  ASSERT_TRUE(held.has_value());
  std::ofstream(fileOf(w, 1), std::ios::app) << " changed while out";
  EXPECT_EQ(w->commands().checkInSelectedAssets(), 1);
  EXPECT_EQ(w->commands().checkOutSelectedAssets(), 1);
  EXPECT_EQ(w->commands().undoCheckOutSelectedAssets(), 1);
  const std::string text = w->commands().historyText().getUTF8();
  EXPECT_NE(text.find("checked out"), std::string::npos) << text;
  EXPECT_NE(text.find("checked in"), std::string::npos) << text;
  EXPECT_NE(text.find("check-out undone"), std::string::npos) << text;
  EXPECT_LT(text.find("checked in"), text.find("check-out undone")) << "oldest first";
  select(w, {0});
  EXPECT_NE(w->commands().historyText().getUTF8().find("no check-outs"), std::string::npos);
}

// With a store that keeps versions, each check-in through the window is one:
// what the file held then, by the window's user.
TEST_F(WindowCommandsTest, ACheckInThroughTheWindowIsKeptByAStoreWithVersions) {
  ASSERT_TRUE(quorvel::test::registerVersionStore(std::filesystem::canonical("/proc/self/exe").string()));
  CCatalogView* w = windowWithFiles("versions", 2);
  ASSERT_NE(w, nullptr);
  select(w, {1});
  const std::string file = fileOf(w, 1);
  for (const char* change : {" first change", " second change"}) {
    ASSERT_EQ(w->DoMenuCommand(100), 0);
    std::ofstream(file, std::ios::app) << change;
    EXPECT_EQ(w->commands().checkInSelectedAssets(), 1);
  }
  const auto kept = quorvel::test::keptVersions(file);
  ASSERT_EQ(kept.size(), 2u);
  std::ifstream in(file, std::ios::binary);
  const std::string now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(std::string(kept[1].bytes.begin(), kept[1].bytes.end()), now);
  EXPECT_EQ(std::string(kept[0].bytes.begin(), kept[0].bytes.end()), now.substr(0, now.size() - 14));
  EXPECT_EQ(kept[0].number, 1);
  EXPECT_EQ(kept[1].number, 2);
  EXPECT_FALSE(kept[1].user.empty());
  EXPECT_GT(kept[1].date, 0u);
  EXPECT_TRUE(quorvel::test::keptVersions(fileOf(w, 0)).empty()) << "the record not checked in";
  quorvel::test::unregisterVersionStore();
}

TEST_F(WindowCommandsTest, ThumbnailCommandsTurnTheSelectedRecordsOnly) {
  CCatalogView* w = windowWithFiles("turns", 3);
  ASSERT_NE(w, nullptr);
  auto size = [&](long row) {
    RecordKey k;
    w->getCollection()->getIndAssetTag(row, &k);
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(k.catalogId);
    qcore::CatalogLock lock(k.catalogId);
    qcore::Value v;
    EXPECT_TRUE(c->records()
                    .getValue(qcore::TableKind::Records, k.recordId,
                              c->fields().byUid(qcore::TableKind::Records, qcore::kFieldThumbnail)->shortId, &v)
                    .isOk());
    const auto& png = std::get<qcore::Bytes>(v);
    IPixmap* p = opmPixmapFromPNG(png.data(), png.size());
    LONG depth = 0, width = 0, height = 0;
    p->GetInfo(&depth, &width, &height);
    p->Release();
    return std::pair<long, long>(width, height);
  };
  // Make the first thumbnail wider than high, so that a quarter turn shows.
  {
    RecordKey k;
    w->getCollection()->getIndAssetTag(0, &k);
    std::vector<uint32_t> pixels(6 * 2, 0x336699);
    IPixmap* p = opmNewPixmap(pixels.data(), 6, 2);
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(k.catalogId);
    qcore::CatalogLock lock(k.catalogId);
    ASSERT_TRUE(c->records()
                    .setValue(qcore::TableKind::Records, k.recordId,
                              c->fields().byUid(qcore::TableKind::Records, qcore::kFieldThumbnail)->shortId,
                              qcore::Value(opmPixmapToPNG(p)))
                    .isOk());
    p->Release();
  }
  const auto second = size(1);
  select(w, {0});
  EXPECT_EQ(w->DoMenuCommand(514), 0);
  EXPECT_EQ(size(0), (std::pair<long, long>(2, 6)));
  EXPECT_EQ(w->DoMenuCommand(516), 0);
  EXPECT_EQ(size(0), (std::pair<long, long>(2, 6)));
  EXPECT_EQ(w->DoMenuCommand(515), 0);
  EXPECT_EQ(size(0), (std::pair<long, long>(6, 2)));
  EXPECT_EQ(size(1), second);
}

TEST_F(WindowCommandsTest, ClosingOneCatalogLeavesTheOthersAndTheFileAlone) {
  CCatalogView* w = windowWithFiles("first of two", 3);
  ASSERT_NE(w, nullptr);
  const fs::path second = *dir / "second of two.ccf";
  fs::remove(second);
  ASSERT_EQ(makeCatalog(second, "second of two", 2), "");
  CCatalogView* same = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(second.string()).getUChars(), w, &same), 1);
  ASSERT_EQ(w->countCatalogs(), 2);
  EXPECT_EQ(w->DoMenuCommand(129), 0);  // every record of both
  ASSERT_EQ(w->getCollection()->getCount(), 5);
  CP_MenuStatus status;
  w->UpdateMenuStatus(303, &status);
  EXPECT_TRUE(status.enabled);
  // Cancelled: nothing changes.
  CChooseCatalogDialogFromSC::SetShownHook([&](CChooseCatalogDialogFromSC& dialog) { dialog.EndDialog(2); });
  EXPECT_EQ(w->commands().closeChosenCatalog(), 0);
  EXPECT_EQ(w->countCatalogs(), 2);
  // The user picks the second catalog.
  long shown = 0;
  CChooseCatalogDialogFromSC::SetShownHook([&](CChooseCatalogDialogFromSC& dialog) {
    ++shown;
    for (long i = 0; i < dialog.catalogList()->GetItemCount(); ++i)
      if (dialog.catalogList()->GetItemText(i, 0).getUTF8() == "second of two") dialog.catalogList()->SelectOne(i);
    dialog.EnableButtons();
    dialog.EndDialog(1);
  });
  w->clearModified();
  EXPECT_EQ(w->DoMenuCommand(303), 0);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(w->countCatalogs(), 1);
  EXPECT_EQ(w->getCollection()->getCount(), 3);
  EXPECT_EQ(w->getCollection()->getIndCatalog(0)->getCatalogID(),
            qcore::CatalogHub::instance().idOfPath((*dir / "first of two.ccf").string()));
  EXPECT_TRUE(w->isModified());
  // The last catalog stays: the command is for windows of several.
  EXPECT_EQ(w->commands().closeChosenCatalog(), 0);
  EXPECT_EQ(w->countCatalogs(), 1);
  // The closed catalog keeps its records.
  std::unique_ptr<qcore::Catalog> reopened;
  ASSERT_TRUE(qcore::Catalog::open(second.string(), {}, &reopened).isOk());
  EXPECT_EQ(reopened->records().count(), 2);
}


TEST_F(WindowCommandsTest, QueryFilesAndSavedQueriesFillMenu351AndRunOnTheWindow) {
  CCatalogView* w = windowWithFiles("queries", 12);
  ASSERT_NE(w, nullptr);
  const fs::path folder = queryFolderPath();
  for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
  std::ofstream(folder / "ones.cqe") << "(Name ^ \"Asset 1\")";  // Asset 1, 10, 11
  std::ofstream(folder / "rows.cqe") << "Name\t^\tAsset";        // condition rows: the find window's
  CQuorvelSession* session = w->getCollection()->peekQuorvelSession();
  CNamedSets named = session->getPreferences()->getNamedSets(kNamedSetRecordQueries);
  CPack settings = CPack::record();
  settings.putUString(fourCC("QryS"), u"(Name == \"Asset 7\") || (Name == \"Asset 8\")");
  ASSERT_EQ(named.add("Seven or eight", false, settings), 1);

  CUI_MenuBar* bar = CUI_MenuBar::Instance();
  CUI_Menu* menu = bar ? bar->getMenuAndSubMenuByID(351) : nullptr;
  ASSERT_NE(menu, nullptr);
  while (menu->countMenuItems() > 0) menu->removeMenuItemAt(0);
  CP_MenuStatus status;
  w->UpdateMenuStatus(351, &status);
  EXPECT_TRUE(status.enabled) << "an empty menu is filled before its state is decided";
  EXPECT_EQ(itemNames(*menu), (std::vector<std::string>{"Seven or eight", "-", "ones.cqe", "rows.cqe"}));
  EXPECT_EQ(menu->getMenuItem(0)->getCommand(), 1420);
  EXPECT_EQ(menu->getMenuItem(2)->getCommand(), 1519);

  EXPECT_EQ(w->DoMenuCommand(1519), 0);
  EXPECT_EQ(w->getCollection()->getCount(), 3);
  EXPECT_EQ(w->DoMenuCommand(1420), 0);
  EXPECT_EQ(w->getCollection()->getCount(), 2);
  // Rows are refused with a message and leave the records shown.
  std::vector<std::string> shown;
  uerSetPresenter([&](const CXString&, const CXString& message) { shown.push_back(message.getUTF8()); });
  EXPECT_EQ(w->DoMenuCommand(1520), 0);
  EXPECT_EQ(w->commands().runQueryFromFile("../queries.ccf", false), 0) << "only files of the query folder";
  uerSetPresenter(nullptr);
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(w->getCollection()->getCount(), 2);
  named.remove("Seven or eight");
}


TEST_F(WindowCommandsTest, UpdatingRecordsOfTwoCatalogsTakesEachFromItsFile) {
  CCatalogView* w = windowWithFiles("update one", 2);
  ASSERT_NE(w, nullptr);
  const fs::path second = *dir / "update two.ccf";
  fs::remove(second);
  ASSERT_EQ(makeCatalog(second, "update two", 2), "");
  CCatalogView* same = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(second.string()).getUChars(), w, &same), 1);
  ASSERT_EQ(w->DoMenuCommand(129), 0);
  ASSERT_EQ(w->getCollection()->getCount(), 4);
  // The second catalog's records name files too.
  fs::create_directories(*dir / "update two files");
  for (long row = 0; row < 4; ++row) {
    RecordKey k;
    w->getCollection()->getIndAssetTag(row, &k);
    if (!fileOf(w, row).empty()) continue;
    const fs::path file = *dir / "update two files" / ("second " + std::to_string(row) + ".txt");
    std::ofstream(file) << "second " << row;
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(k.catalogId);
    qcore::CatalogLock lock(k.catalogId);
    ASSERT_TRUE(c->assetRefs().set(k.recordId, qcore::assetRefForFile(file.string())).isOk());
  }
  auto recordName = [&](long row) {
    RecordKey k;
    w->getCollection()->getIndAssetTag(row, &k);
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(k.catalogId);
    qcore::CatalogLock lock(k.catalogId);
    qcore::Value v;
    EXPECT_TRUE(c->records()
                    .getValue(qcore::TableKind::Records, k.recordId,
                              c->fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName)->shortId, &v)
                    .isOk());
    return std::get<std::string>(v);
  };
  w->DoMenuCommand(15);
  EXPECT_EQ(w->DoMenuCommand(36), 0);
  for (long row = 0; row < 4; ++row) EXPECT_EQ(recordName(row), fs::path(fileOf(w, row)).filename().string()) << row;
  // Only a changed file is read again.
  std::ofstream(fileOf(w, 3), std::ios::app) << " and more";
  EXPECT_EQ(w->commands().updateSelectedRecords(0), 1);
  EXPECT_EQ(w->commands().updateSelectedRecords(1), 4);
}

}  // namespace

// A catalog's fields are more than one column holds: the view-set page puts
// them into columns, and every check box and the buttons lie inside a page
// that fits a 768-pixel screen.
TEST_F(WindowCommandsTest, TheViewSetPageOfManyFieldsFitsTheScreenInColumns) {
  const fs::path path = *dir / "many fields.ccf";
  fs::remove(path);
  ASSERT_EQ(makeCatalog(path, "many fields", 1), "");
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(path.string(), {}, &c).isOk());
    for (uint32_t i = 0; i < 20; ++i) {
      const GUID uid{0x5A17F1E0u + i, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
      ASSERT_GT(cattest::addField(*c, uid, qcore::FieldType::Text, ("Field " + std::to_string(i)).c_str()), 0);
    }
  }
  CCatalogView* w = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path.string()).getUChars(), nullptr, &w), 1);
  ASSERT_NE(w, nullptr);
  CPreferencesDialog page(w, "RECORD_VIEW_SETS", "", "$All");
  ASSERT_TRUE(page.CreateDialogUI());
  long fields = 0;
  while (page.GetItemByID(CPreferencesDialog::kItemFieldFirst + fields)) ++fields;
  ASSERT_GT(fields, long(CPreferencesDialog::kFieldsPerColumn)) << "the catalog has too few fields to need columns";
  const CP_Size size = page.GetFrameSize();
  EXPECT_LE(size.height, 700);
  auto inside = [&](long id) {
    const CP_Rect r = page.GetItemByID(id)->GetFrame();
    return r.left >= 0 && r.top >= 0 && r.right <= size.width && r.bottom <= size.height;
  };
  for (long i = 0; i < fields; ++i) EXPECT_TRUE(inside(CPreferencesDialog::kItemFieldFirst + i)) << "field " << i;
  EXPECT_TRUE(inside(1)) << "OK";
  EXPECT_TRUE(inside(2)) << "Cancel";
  // The last field of the first column and the first of the second: one
  // column further right, at the top again.
  const long perColumn = CPreferencesDialog::kFieldsPerColumn;
  const CP_Rect last = page.GetItemByID(CPreferencesDialog::kItemFieldFirst + perColumn - 1)->GetFrame();
  const CP_Rect next = page.GetItemByID(CPreferencesDialog::kItemFieldFirst + perColumn)->GetFrame();
  const CP_Rect first = page.GetItemByID(CPreferencesDialog::kItemFieldFirst)->GetFrame();
  EXPECT_EQ(next.top, first.top);
  EXPECT_EQ(next.left - first.left, long(CPreferencesDialog::kFieldColumnWidth));
  EXPECT_GT(last.top, first.top);
}
