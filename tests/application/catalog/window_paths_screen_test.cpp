// Paths of the catalog window a user reaches under Xvfb with xdotool: a double
// click and Return open the asset with the program the desktop names for its
// type (a desktop entry in this test's private XDG folders that records what
// it was given), Records > Open With lists that program and runs it; View >
// Redraw draws the window again; the toolbar's Thumbnails button shows the
// thumbnails; File > Open Catalog adds a catalog to the window in front;
// palette mode turns the list command off; cataloging into a sorted window
// keeps the sort, which the status popup names; an edited record's row shows
// its new value. Screenshots are kept in artifacts/.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "application/catalog/catalog_view.h"
#include "application/catalog/record_list.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/widgets/wdg_combo_popup.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_list_header.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/orvik/widgets/wdg_toolbar.h"
#include "application/categories/related_records.h"
#include "platform/qcore/asset_xref.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/record_interfaces.h"
#include "platform/qcore/server.h"
#include "platform/qcore/server_store.h"
#include "platform/qcore/standard_fields.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/platform/qcore/test_filter.h"
#include "tests/support/corpus.h"
#include "tests/support/screen.h"
#include "tests/support/test_env.h"
#include "tests/support/screen_test.h"

namespace {

namespace fs = std::filesystem;

using quorvel::test::run;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

long g_thumbnailsDrawn = 0;
long countedThumbnail(long row, CP_Rect& r, long selected, long draw, void* user) {
  if (draw && CCatalogRows::drawThumbnailItem(row, r, selected, draw, user)) ++g_thumbnailsDrawn;
  return 1;
}

// The folder of the corpus's files, or empty when it is not there.
fs::path corpusFolder() {
  const fs::path folder = quorvel::test::corpusDir();
  return quorvel::test::corpusHas(folder / "png") ? folder : fs::path();
}

class WindowPathsScreenTest : public quorvel::test::ScreenTest {
 protected:
  static void SetUpTestSuite() {
    if (!startScreen("1024x768x24")->running()) return;
    unsetenv("XDG_CURRENT_DESKTOP");  // the generic desktop: xdg-open asks xdg-mime
    ursAddStringsFolder(CLIENT_RESOURCES);
    qcore::test::registerTestFilter();
  }
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    if (run("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
    corpus = corpusFolder();
    if (corpus.empty()) GTEST_SKIP() << "the corpus folder " << quorvel::test::corpusDir().string() << " is missing";
    dir = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    app = std::make_unique<CApplication>(CLIENT_RESOURCES, nullptr);
    ASSERT_TRUE(app->initialize() && app->Initialize());
  }
  void TearDown() override {
    if (!app) return;
    while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
    app.reset();
  }
  void pump(int turns = 50) { ScreenTest::pump(*app, turns); }
  template <class Done>
  bool pumpUntil(Done done, int ms = quorvel::test::kScreenDeadlineMs) {
    return quorvel::test::turnUntil([this] { pump(20); }, done, ms);
  }
  void xdotool(const std::string& args) { xdotoolSteps({args}); }
  void xdotoolSteps(const std::vector<std::string>& steps) {
    EXPECT_TRUE(quorvel::test::xdotoolSteps([this] { pump(20); }, steps));
    pump(100);
  }
  static std::string screenPoint(CP_Pane* pane, CP_Point local) {
    POINT p = pane->LocalToPort(local).ToPOINT();
    ClientToScreen(pane->GetPortWindow(), &p);
    return quorvel::test::xy(p.x, p.y);
  }
  void screenshot(const std::string& name) { EXPECT_TRUE(shot(name)); }
  // A window on a new catalog holding copies of the corpus files `names`,
  // cataloged through the window as a user does.
  CCatalogView* catalogedWindow(const std::string& name, const std::vector<std::string>& files) {
    const std::string path = (dir / (name + ".ccf")).string();
    EXPECT_EQ(cattest::makeCatalog(path, name, 0), "");
    CCatalogView* w = nullptr;
    EXPECT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &w), 1);
    if (!w) return nullptr;
    catalogInto(w, files);
    return w;
  }
  void catalogInto(CCatalogView* w, const std::vector<std::string>& files) {
    const fs::path folder = dir / "assets";
    fs::create_directories(folder);
    std::vector<std::string> assets;
    for (const std::string& f : files) {
      const fs::path to = folder / f.substr(f.find('=') + 1);
      fs::copy_file(corpus / f.substr(0, f.find('=')), to, fs::copy_options::overwrite_existing);
      assets.push_back(to.string());
    }
    const long before = w->getCollection()->getCount();
    ASSERT_EQ(w->startCataloging(&assets, nullptr, -1, -1, -1), 1);
    ASSERT_TRUE(pumpUntil([&] {
      return w->countCatalogingThreads() == 0 && w->getCollection()->getCount() == before + long(files.size());
    }));
  }
  std::string rowFile(CCatalogView* w, long row) {
    CInterfacePtr<qcore::IAssetTag> tag;
    RecordKey key;
    if (!w->getCollection()->getIndAssetTag(row, &key)) return "";
    tag.attach(w->getCollection()->getAssetTag(key.catalogId, key.recordId));
    CInterfacePtr<qcore::IAssetInformation> info;
    if (!tag || FAILED(tag.queryInterface(qcore::IID_IAssetInformation, info))) return "";
    WCHAR* name = nullptr;
    if (FAILED(info->GetString(qcore::kFieldRecordName, &name)) || !name) return "";
    const std::string text = CXString(name).getUTF8();
    uStringDispose(name);
    return (dir / "assets" / text).string();
  }
  std::string cell(CCatalogView* w, long row, long column) {
    CXString text;
    if (!CCatalogRows::getItemInfo(row, column, nullptr, text, nullptr, 0, w)) return "<none>";
    return text.getUTF8();
  }

  std::unique_ptr<CApplication> app;
  fs::path dir, corpus;
};

TEST_F(WindowPathsScreenTest, DoubleClickReturnAndOpenWithRunTheDesktopsProgramForTheType) {
  // A desktop entry that records the files it is given, the default for PNG.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(dataHome && configHome) << "the test's private XDG folders";
  const fs::path log = dir / "opened.log";
  const fs::path recorder = dir / "record-files";
  std::ofstream(recorder) << "#!/bin/sh\nfor f in \"$@\"; do printf '%s\\n' \"$f\" >> '" << log.string() << "'; done\n";
  fs::permissions(recorder, fs::perms::owner_all);
  fs::create_directories(fs::path(dataHome) / "applications");
  std::ofstream(fs::path(dataHome) / "applications" / "quorvel-test-recorder.desktop")
      << "[Desktop Entry]\nType=Application\nName=Picture Recorder\nExec=" << recorder.string()
      << " %F\nMimeType=image/png;\n";  // xdg-mime takes an entry whose program it finds
  fs::create_directories(configHome);
  std::ofstream(fs::path(configHome) / "mimeapps.list")
      << "[Default Applications]\nimage/png=quorvel-test-recorder.desktop\n";

  CCatalogView* w = catalogedWindow("Opened", {"png/pngsuite/basn2c08.png=harbour one.png",
                                               "png/pngsuite/basn0g08.png=harbour two.png"});
  ASSERT_NE(w, nullptr);
  CRecordList* list = w->getRecordList();
  pump(200);
  auto logged = [&] { return fileText(log); };

  // A double click on the first row opens its file.
  const CP_Rect first = list->GetCellRect(0, 0);
  xdotool("mousemove " + screenPoint(list, {first.left + 20, (first.top + first.bottom) / 2}) +
          " click --repeat 2 --delay 60 1");
  ASSERT_TRUE(pumpUntil([&] { return !logged().empty(); }));
  EXPECT_EQ(logged(), rowFile(w, 0) + "\n");

  // Return on the second row opens that one.
  const CP_Rect second = list->GetCellRect(1, 0);
  xdotool("mousemove " + screenPoint(list, {second.left + 20, (second.top + second.bottom) / 2}) + " click 1");
  ASSERT_TRUE(pumpUntil([&] { return list->GetSelectedRows() == std::vector<long>{1}; }));
  xdotool("key Return");
  ASSERT_TRUE(pumpUntil([&] { return logged() == rowFile(w, 0) + "\n" + rowFile(w, 1) + "\n"; }));

  // Records > Open With lists the desktop's program for PNG first (the
  // submenu opens with it chosen); Return gives it the selected file.
  fs::remove(log);
  xdotoolSteps({"key alt+r", "key h", "key Return"});
  ASSERT_FALSE(w->commands().desktopPrograms().empty());
  EXPECT_EQ(w->commands().desktopPrograms().front().name, "Picture Recorder");
  ASSERT_TRUE(pumpUntil([&] { return !logged().empty(); }));
  EXPECT_EQ(logged(), rowFile(w, 1) + "\n");
  screenshot("open-with");
}

TEST_F(WindowPathsScreenTest, RedrawThumbnailsButtonPaletteRuleAndOpenCatalogIntoTheWindow) {
  CCatalogView* w = catalogedWindow("Harbour", {"png/pngsuite/basn2c08.png=quay.png", "png/pngsuite/basn0g08.png=pier.png"});
  ASSERT_NE(w, nullptr);
  CRecordList* list = w->getRecordList();
  pump(200);

  // The toolbar's Thumbnails button shows the thumbnails (command 304).
  ASSERT_NE(app->toolbar(), nullptr);
  CUI_Toolbar* bar = app->toolbar();
  const CP_Rect bounds = bar->GetTotalButtonBounds();
  CP_Point at{-1, -1};
  for (long x = bounds.left; x < bounds.right && at.h < 0; x += 2)
    if (CUI_ToolbarButton* b = bar->GetButtonAt({x, (bounds.top + bounds.bottom) / 2}); b && b->command == 304)
      at = {x + 4, (bounds.top + bounds.bottom) / 2};
  ASSERT_GE(at.h, 0) << "the toolbar has a button for command 304";
  // The user works in the window: a click on its first row.
  const CP_Rect row = list->GetCellRect(0, 0);
  xdotool("mousemove " + screenPoint(list, {row.left + 20, (row.top + row.bottom) / 2}) + " click 1");
  ASSERT_TRUE(pumpUntil([&] { return list->GetSelectedRows() == std::vector<long>{0}; }));
  bar->UpdateButtonStates();
  EXPECT_TRUE(bar->getButtonByID(304)->isEnabled()) << "in list mode too";
  xdotool("mousemove " + screenPoint(bar, at) + " click 1");
  ASSERT_TRUE(pumpUntil([&] { return list->GetViewMode() == 1; }));
  EXPECT_EQ(w->getLastViewCommand(), kCmdThumbnails);

  // View > Redraw draws the whole window again.
  CUI_LV_Callbacks callbacks = list->GetCallbacks();
  callbacks.thumbnail = countedThumbnail;
  list->SetCallbacks(callbacks);
  InvalidateRect(w->GetFrameWindow(), nullptr, FALSE);
  ASSERT_TRUE(pumpUntil([&] { return g_thumbnailsDrawn > 0; }));
  pump(300);
  const long drawn = g_thumbnailsDrawn;
  xdotoolSteps({"key alt+v", "key r"});
  ASSERT_TRUE(pumpUntil([&] { return g_thumbnailsDrawn >= drawn + 2; }));

  // In palette mode the list command (65) is off; back out of it, on.
  CP_MenuStatus status;
  w->UpdateMenuStatus(kCmdRows, &status);
  EXPECT_TRUE(status.enabled);
  xdotoolSteps({"key alt+v", "key p"});
  ASSERT_TRUE(pumpUntil([&] { return app->IsPaletteMode(); }));
  status = CP_MenuStatus{};
  w->UpdateMenuStatus(kCmdRows, &status);
  EXPECT_FALSE(status.enabled);
  app->DoMenuCommand(kCmdPaletteMode);
  ASSERT_FALSE(app->IsPaletteMode());

  // File > Open Catalog (Ctrl+O) with the window in front adds the catalog to it.
  const std::string other = (dir / "Press.ccf").string();
  ASSERT_EQ(cattest::makeCatalog(other, "Press", 3), "");
  std::atomic<bool> asked{false};
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& dialog) {
    dialog.Chooser().SetFolder(CP_FileSpec(dir.string()));
    dialog.GetNameField()->SetTargetSelf();
    asked = true;
  });
  std::thread typist([&asked] {
    run("xdotool key ctrl+o");
    // Typed once the dialog is up with its name field taking the keys.
    quorvel::test::waitUntil([&] { return asked.load(); });
    quorvel::test::waitForWindow("Open or New Catalog");
    run("xdotool type --delay 20 Press.ccf; xdotool key Return");
  });
  ASSERT_TRUE(pumpUntil([&] { return w->getCollection()->countCatalogs() == 2; }));
  typist.join();
  CP_FileDialogWindow::SetOpenedHook(nullptr);
  EXPECT_TRUE(asked);
  EXPECT_EQ(app->catalogWindows().list().size(), 1u);
  EXPECT_EQ(w->GetTitle().getUTF8(), "Harbour, Press");
  pump(300);
  screenshot("two-catalogs");
}

TEST_F(WindowPathsScreenTest, CatalogingIntoASortedWindowKeepsTheSortAndEditedRowsShowTheirValues) {
  CCatalogView* w = catalogedWindow("Sorted", {"png/pngsuite/basn2c08.png=b.png", "png/pngsuite/basn0g08.png=d.png"});
  ASSERT_NE(w, nullptr);
  pump(200);
  // Two clicks on the name column's header: by name, descending.
  const CP_Rect name = w->getRecordList()->GetCellRect(0, 0);
  const std::string header = screenPoint(w->getHeader(), {name.left + 10, 8});
  xdotool("mousemove " + header + " click 1");
  ASSERT_TRUE(pumpUntil([&] { return w->getHeader()->GetUnderlinedColumn() == 1; }));
  xdotool("mousemove " + header + " click 1");
  ASSERT_TRUE(pumpUntil([&] { return w->sorting().getSortDirection() == 1; }));
  catalogInto(w, {"png/pngsuite/basn3p04.png=c.png", "png/pngsuite/basn6a08.png=a.png", "png/pngsuite/basn0g16.png=e.png"});
  std::vector<std::string> names;
  for (long row = 0; row < 5; ++row) names.push_back(cell(w, row, 0));
  EXPECT_EQ(names, (std::vector<std::string>{"e.png", "d.png", "c.png", "b.png", "a.png"}));
  CP_ComboPopupMenu* popup = w->getSortPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetItemText(popup->GetControlVal()).getUTF8(), "Name");

  // A record changed elsewhere: its row shows the new value without a refresh.
  EXPECT_EQ(cell(w, 2, 0), "c.png");
  RecordKey key;
  ASSERT_TRUE(w->getCollection()->getIndAssetTag(2, &key));
  CInterfacePtr<qcore::IAssetTag> tag;
  tag.attach(w->getCollection()->getAssetTag(key.catalogId, key.recordId));
  ASSERT_TRUE(tag);
  CInterfacePtr<qcore::IAssetInformation> info;
  ASSERT_TRUE(SUCCEEDED(tag.queryInterface(qcore::IID_IAssetInformation, info)));
  const long redraws = w->rowRedraws();
  ASSERT_TRUE(SUCCEEDED(info->SetString(qcore::kFieldRecordName, reinterpret_cast<const WCHAR*>(u"c renamed.png"))));
  ASSERT_TRUE(SUCCEEDED(tag->Save()));
  ASSERT_TRUE(pumpUntil([&] { return w->rowRedraws() > redraws; }));
  EXPECT_EQ(cell(w, 2, 0), "c renamed.png");
  screenshot("sorted-after-cataloging");
}

TEST_F(WindowPathsScreenTest, RelatedRecordsOpenOneNewWindowWithExactlyTheReferencedRecords) {
  // A local-folder server with two catalogs; the user's login is saved.
  constexpr char kPassword[] = "Rel4ted-Secret";
  const std::string folder = (dir / "server").string();
  ASSERT_TRUE(qcore::LocalFolderServer::create(folder, "admin", kPassword).isOk());
  ASSERT_EQ(CServer::setServerLocation("Harbour Server", folder.c_str()), 1);
  ASSERT_TRUE(qcore::qcSaveServerLogin("Harbour Server", "admin", kPassword).isOk());
  CServer* server = nullptr;
  ASSERT_TRUE(CServer::connectToServer("Harbour Server", "admin", kPassword, &server).isOk());
  ASSERT_TRUE(server->newServerCatalog("Archive").isOk());
  ASSERT_TRUE(server->newServerCatalog("Press").isOk());
  const CServerCatalogs catalogs = server->getServerCatalogs();
  ASSERT_EQ(app->openServerCatalogs(server, catalogs, {0, 1}, nullptr), 1);
  CCatalogView* w = app->catalogWindows().list().back();
  CSuperCollection* collection = w->getCollection();
  ASSERT_EQ(collection->countCatalogs(), 2);
  const int32_t archive = collection->getIndCatalog(0)->getCatalogID();
  const int32_t press = collection->getIndCatalog(1)->getCatalogID();
  auto addRecord = [&](int32_t catalog) {
    int32_t id = 0;
    qcore::CatalogLock lock(catalog);
    EXPECT_TRUE(qcore::CatalogHub::instance().catalog(catalog)->records().create(&id).isOk());
    return id;
  };
  const int32_t a1 = addRecord(archive), a2 = addRecord(archive), p1 = addRecord(press), source = addRecord(archive);
  (void)a1;
  // The source record names a2 (twice) and p1 in its first cross-reference field.
  CAssetXRefField related;
  const long asset = related.addAsset("Archive and press");
  related.addReference(asset, qcore::duMakeCatalogReference("Harbour Server", catalogs.getServerCatalog("Archive")->getID()), a2);
  related.addReference(asset, qcore::duMakeCatalogReference("Harbour Server", catalogs.getServerCatalog("Press")->getID()), p1);
  related.addReference(related.addAsset("Archive again"),
                       qcore::duMakeCatalogReference("Harbour Server", catalogs.getServerCatalog("Archive")->getID()), a2);
  {
    qcore::CatalogLock lock(archive);
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(archive);
    const qcore::FieldDef* def = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldRelatedAssetsA);
    ASSERT_NE(def, nullptr);
    ASSERT_TRUE(c->records().setValue(qcore::TableKind::Records, source, def->shortId, qcore::Bytes(related.toData())).isOk());
  }
  ASSERT_TRUE(collection->findAllRecords());
  w->refillRecordList();
  const long row = collection->getAssetTagPosition(archive, source);
  ASSERT_GE(row, 0);
  CRecordList* list = w->getRecordList();
  list->MakeVisible(row);
  pump(200);
  // The user clicks the source record and chooses Records > Open Related Records.
  const CP_Rect cellRect = list->GetCellRect(row, 0);
  xdotool("mousemove " + screenPoint(list, {cellRect.left + 20, (cellRect.top + cellRect.bottom) / 2}) + " click 1");
  ASSERT_TRUE(pumpUntil([&] { return list->GetSelectedRows() == std::vector<long>{row}; }));
  // Records > Open Related Records.
  xdotoolSteps({"key alt+r", "key t"});
  ASSERT_TRUE(pumpUntil([&] { return app->catalogWindows().list().size() == 2; }));
  CCatalogView* opened = app->catalogWindows().list().back();
  ASSERT_NE(opened, w);
  std::set<std::pair<std::string, int32_t>> shown;
  for (long r = 0; r < opened->getCollection()->getCount(); ++r) {
    RecordKey key;
    ASSERT_TRUE(opened->getCollection()->getIndAssetTag(r, &key));
    shown.insert({opened->getCollection()->getCatalogByID(key.catalogId)->getCatalog()->name(), key.recordId});
  }
  EXPECT_EQ(shown, (std::set<std::pair<std::string, int32_t>>{{"Archive", a2}, {"Press", p1}}));
  EXPECT_EQ(opened->getCollection()->getCount(), 2);
  pump(200);
  screenshot("related-records");
  delete opened;
  pump(50);
  server->Release();
  (void)qcore::qcForgetServerLogin("Harbour Server");
}

}  // namespace
