// The client's shell under Xvfb: the splash shows while the program starts
// and goes; the toolbar is on the main window; palette mode puts the frame
// above other windows (_NET_WM_STATE_ABOVE, read back with xprop), narrow at
// the right edge of the work area, and switching back restores it. The
// connect command refuses a wrong password and says so, and connects to a
// PostgreSQL server typed into its dialog; the open command
// takes a catalog typed in the file dialog; typed quick searches fill the
// history popup. Screenshots of the splash, the window, the toolbar and the
// palette are kept as artifacts.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <vector>
#include <string>
#include <thread>

#include "application/shell/application.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/quick_search_history.h"
#include "application/shell/main_window_state.h"
#include "application/shell/splash_screen.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/qcore/catalog.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/widgets/wdg_toolbar.h"
#include "application/catalog/server_dialogs.h"
#include "platform/qcore/asset_xref.h"
#include "platform/qcore/pg/pg_server_store.h"
#include "platform/qcore/server.h"
#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/user/user.h"
#include "tests/support/test_env.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/screen_test.h"

namespace {

int run(const std::string& command) { return std::system(command.c_str()); }

std::string output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class ShellScreenTest : public quorvel::test::ScreenTest {
 protected:
  static std::string shot(const std::string& name, const std::string& crop = "") {
    std::filesystem::create_directories(ARTIFACT_DIR);
    const std::string png = std::string(ARTIFACT_DIR) + "/" + name + ".png";
    const std::string cut = crop.empty() ? "" : " -crop " + crop + " +repage";
    EXPECT_EQ(run("xwd -root -silent -display " + quorvel::test::ScreenTest::display() + " | convert xwd:-" + cut + " png:'" + png + "'"), 0);
    return png;
  }
  // The X window of the main frame, found by its title.
  static std::string frameXid(HWND frame) {
    WCHAR title[256] = {};
    GetWindowTextW(frame, title, 255);
    const std::string name = CXString(reinterpret_cast<const char16_t*>(title)).getUTF8();
    std::string id = output("xdotool search --name '^" + name + "$' 2>/dev/null | head -1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
  }
};

TEST_F(ShellScreenTest, SplashToolbarAndPaletteModeOnTheScreen) {
  ursAddStringsFolder(CLIENT_RESOURCES);
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  app.StartIdling();
  // The splash is up until the first idle turns after the (absent) Java host gave up.
  CSplashScreen* splash = app.splashScreen();
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->pictureWidth(), 470) << "Splashscreen.jpg decoded";
  ASSERT_TRUE(splash->isShown());
  // The picture reaches the screen while the program does not turn its loop
  // (as while it starts): the screen's pixels there are the splash's own.
  {
    RECT r{};
    GetWindowRect(splash->window(), &r);
    const std::string geometry = std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
                                 std::to_string(r.left) + "+" + std::to_string(r.top);
    long differ = -1;
    shot("splash-whole");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (differ != 0 && std::chrono::steady_clock::now() < end) {
      const std::string png = shot("splash", geometry);
      const std::string ppm = png + ".ppm";
      if (run("convert '" + png + "' -strip -depth 8 ppm:'" + ppm + "'") != 0) break;
      FILE* f = std::fopen(ppm.c_str(), "rb");
      if (!f) break;
      int w = 0, h = 0, maxval = 0;
      if (std::fscanf(f, "P6 %d %d %d", &w, &h, &maxval) == 3 && std::fgetc(f) != EOF) {
        std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
        if (std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size()) {
          differ = 0;
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
              if (usrWindowPixel(splash->window(), x, y) != (DWORD(p[0]) << 16 | DWORD(p[1]) << 8 | p[2])) ++differ;
            }
        }
      }
      std::fclose(f);
      std::filesystem::remove(ppm);
    }
    EXPECT_EQ(differ, 0) << "the splash on the screen is not what it drew";
    // And it drew its picture: more than a few colours.
    std::set<DWORD> colours;
    for (int y = 0; y < r.bottom - r.top; y += 7)
      for (int x = 0; x < r.right - r.left; x += 7) colours.insert(usrWindowPixel(splash->window(), x, y));
    EXPECT_GT(colours.size(), 50u);
  }
  for (int i = 0; i < 2000 && splash->isShown(); ++i) pump(app, 1);
  EXPECT_FALSE(splash->isShown());
  EXPECT_TRUE(app.startupDone() || (pump(app, 50), app.startupDone()));

  pump(app, 300);
  HWND frame = app.GetMainFrameWindow();
  RECT r{};
  GetWindowRect(frame, &r);
  shot("window");
  ASSERT_NE(app.toolbar(), nullptr);
  EXPECT_TRUE(app.toolbar()->IsShown());
  shot("toolbar", std::to_string(r.right - r.left) + "x80+" + std::to_string(r.left) + "+" + std::to_string(r.top));

  const std::string xid = frameXid(frame);
  ASSERT_FALSE(xid.empty());
  EXPECT_EQ(output("xprop -id " + xid + " _NET_WM_STATE").find("_NET_WM_STATE_ABOVE"), std::string::npos);

  ASSERT_EQ(app.DoMenuCommand(kCmdPaletteMode), 0);
  pump(app, 300);
  EXPECT_NE(output("xprop -id " + xid + " _NET_WM_STATE").find("_NET_WM_STATE_ABOVE"), std::string::npos);
  RECT palette{};
  GetWindowRect(frame, &palette);
  EXPECT_EQ(palette.right, 1024) << "at the right edge of the work area";
  EXPECT_EQ(palette.right - palette.left, 150 + GetSystemMetrics(SM_CYHSCROLL) + 2 * GetSystemMetrics(SM_CXFRAME));
  const std::string geometry = output("xwininfo -id " + xid);
  EXPECT_NE(geometry.find("Width: " + std::to_string(palette.right - palette.left)), std::string::npos) << geometry;
  shot("palette");

  ASSERT_EQ(app.DoMenuCommand(kCmdPaletteMode), 0);
  pump(app, 300);
  EXPECT_EQ(output("xprop -id " + xid + " _NET_WM_STATE").find("_NET_WM_STATE_ABOVE"), std::string::npos);
  RECT back{};
  GetWindowRect(frame, &back);
  EXPECT_EQ(back.left, r.left);
  EXPECT_EQ(back.right, r.right);
  app.StopIdling();
}

TEST_F(ShellScreenTest, PaletteModeAndTheBarsSurviveARestart) {
  ursAddStringsFolder(CLIENT_RESOURCES);
  {
    CApplication app(CLIENT_RESOURCES, nullptr);
    ASSERT_TRUE(app.initialize() && app.Initialize());
    pump(app, 100);
    ASSERT_FALSE(app.IsPaletteMode());
    app.DoMenuCommand(kCmdPaletteMode);
    app.DoMenuCommand(kCmdToolbar);  // the palette's toolbar on
    pump(app, 100);
  }
  EXPECT_EQ(CPrefs::getPrefInteger(kPrefPaletteMode, -1), 1);
  EXPECT_EQ(CPrefs::getPrefInteger(kPrefBarsVisible, -1), 1 | 2 | 8);
  CApplication again(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(again.initialize() && again.Initialize());
  pump(again, 200);
  EXPECT_TRUE(again.IsPaletteMode());
  RECT r{};
  GetWindowRect(again.GetMainFrameWindow(), &r);
  EXPECT_EQ(r.right, 1024);
  EXPECT_EQ(r.right - r.left, 150 + GetSystemMetrics(SM_CYHSCROLL) + 2 * GetSystemMetrics(SM_CXFRAME));
  ASSERT_EQ(CUI_MenuBar::Instance()->countMenus(), 1) << "the folded menu bar";
  ASSERT_NE(again.toolbar(), nullptr);
  EXPECT_TRUE(again.toolbar()->IsShown());
  again.DoMenuCommand(kCmdPaletteMode);
  EXPECT_GE(CUI_MenuBar::Instance()->countMenus(), 4);
}

// Drags the main window by its caption from where it is by (dx, dy), as the
// user does with the mouse; true once the window is there.
bool dragCaption(CApplication& app, HWND frame, int dx, int dy) {
  RECT r{};
  GetWindowRect(frame, &r);
  const int x = r.left + 200, y = r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2;
  const RECT wanted{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  const std::string move = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1 mousemove " +
                           std::to_string(x + dx) + " " + std::to_string(y + dy) + " mouseup 1";
  if (run(move) != 0) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  do {
    for (int i = 0; i < 20; ++i) {
      app.ProcessOneTurn(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    GetWindowRect(frame, &r);
  } while ((r.left != wanted.left || r.top != wanted.top) && std::chrono::steady_clock::now() < end);
  if (r.left != wanted.left || r.top != wanted.top)
    ADD_FAILURE() << "at " << r.left << "," << r.top << " not " << wanted.left << "," << wanted.top << " after " << move;
  return r.left == wanted.left && r.top == wanted.top;
}

TEST_F(ShellScreenTest, TheMainWindowComesBackWhereTheUserLeftItAndWithinTheScreen) {
  ursAddStringsFolder(CLIENT_RESOURCES);
  RECT left{};
  {
    CApplication app(CLIENT_RESOURCES, nullptr);
    ASSERT_TRUE(app.initialize() && app.Initialize());
    pump(app, 100);
    HWND frame = app.GetMainFrameWindow();
    ASSERT_TRUE(dragCaption(app, frame, 60, 40));
    GetWindowRect(frame, &left);
    // A click on the caption's close button quits.
    const int cap = GetSystemMetrics(SM_CYCAPTION);
    POINT origin{0, 0};
    ClientToScreen(frame, &origin);
    RECT client{};
    GetClientRect(frame, &client);
    const int closeX = origin.x + client.right - cap / 2, closeY = left.top + GetSystemMetrics(SM_CYFRAME) + cap / 2;
    ASSERT_EQ(SendMessageA(frame, WM_NCHITTEST, 0, MAKELPARAM(closeX, closeY)), HTCLOSE);
    ASSERT_EQ(run("xdotool mousemove " + std::to_string(closeX) + " " + std::to_string(closeY) + " click 1"), 0);
    const auto quitEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (app.ProcessOneTurn(false) && std::chrono::steady_clock::now() < quitEnd)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The quit message it posted is this thread's, not the next program's.
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  {
    CApplication again(CLIENT_RESOURCES, nullptr);
    ASSERT_TRUE(again.initialize() && again.Initialize());
    pump(again, 100);
    RECT r{};
    GetWindowRect(again.GetMainFrameWindow(), &r);
    EXPECT_EQ(r.left, left.left);
    EXPECT_EQ(r.top, left.top);
    EXPECT_EQ(r.right, left.right);
    EXPECT_EQ(r.bottom, left.bottom);
    // Left partly beyond the screen's right edge...
    ASSERT_TRUE(dragCaption(again, again.GetMainFrameWindow(), work.right - r.right + 100, 0));
  }
  // ... it comes back inside the work area, its size kept.
  CApplication third(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(third.initialize() && third.Initialize());
  pump(third, 100);
  RECT r{};
  GetWindowRect(third.GetMainFrameWindow(), &r);
  EXPECT_EQ(r.right, work.right);
  EXPECT_EQ(r.right - r.left, left.right - left.left);
  EXPECT_EQ(r.top, left.top);
}

TEST_F(ShellScreenTest, TheConnectCommandRefusesAWrongPasswordAndSaysSo) {
  const std::string folder = (quorvel::test::freshDir("shell_screen_server") / "server").string();
  ASSERT_TRUE(qcore::LocalFolderServer::create(folder, "admin", "Right-Pass-7").isOk());
  ASSERT_EQ(CServer::setServerLocation("Studio", folder.c_str()), 1);
  ursAddStringsFolder(CLIENT_RESOURCES);
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  pump(app, 300);
  // The user types into the connect dialog; the refusal is a message of its own.
  std::thread typist([] {
    quorvel::test::waitForWindow("Connect to Server");
    run("xdotool type --delay 20 Studio; xdotool key Tab; xdotool type --delay 20 admin; xdotool key Tab; "
        "xdotool type --delay 20 wrong; xdotool key Return");
  });
  uerBeginCollectingErrors();
  EXPECT_EQ(app.openServerCatalog(nullptr, 1), 0);
  const std::vector<uerError> errors = uerEndCollectingErrors(false);
  typist.join();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, 46071);
  EXPECT_TRUE(app.catalogWindows().list().empty());
  EXPECT_EQ(CPrefs::getPrefString("LastServerName").getUTF8(), "") << "a refused login is not remembered";
}

// The xdotool command that types `text` (which holds no quote).
std::string typed(const std::string& text) { return "xdotool type --delay 10 -- '" + text + "'"; }

// A new database of the test cluster made a server, with its first administrator.
void makePgServer(quorvel::test::PgCluster& cluster, const std::string& database, const std::string& admin,
                  const std::string& password, qcore::PgServerSettings* settings) {
  settings->host = cluster.socketDir();
  settings->port = cluster.port();
  settings->database = database;
  settings->sslmode = "disable";
  const qcore::PgLogin owner{cluster.superuser(), cluster.superPassword(), "quorvel-test"};
  qcore::PgConnection db;
  qcore::PgServerSettings postgres = *settings;
  postgres.database = "postgres";
  ASSERT_TRUE(db.connect(postgres, owner));
  ASSERT_TRUE(db.exec("CREATE DATABASE " + database));
  ASSERT_TRUE(qcore::PgServerStore::setUp(*settings, owner, admin, password));
}

// The dialog running now (the one whose field or window has the typing).
CUI_Dialog* runningDialog() {
  for (CP_M_Commander* c = CP_M_Commander::gCurrentTarget; c; c = c->GetSuperCommander())
    if (auto* dialog = dynamic_cast<CUI_Dialog*>(c); dialog && dialog->IsRunning()) return dialog;
  return nullptr;
}

// Calls `turn` on every idle turn of the program's loop (modal dialogs' loops too).
class TurnIdler : public CP_M_Idler {
 public:
  explicit TurnIdler(std::function<void()> turn) : turn_(std::move(turn)) {}
  void OnIdleSelf(CP_Event*) override { turn_(); }

 private:
  std::function<void()> turn_;
};

// A user connects to a PostgreSQL server by typing its name, the login and
// the server's settings into the connect dialog (Tab between the fields, a
// click on "PostgreSQL server"), picks the published catalog and gets its
// window; the name keeps the settings and the login is kept.
TEST_F(ShellScreenTest, TheConnectDialogTakesAPostgreSqlServerTypedByTheUser) {
  QUORVEL_PG_CLUSTER_OR_SKIP(cluster);
  qcore::PgServerSettings settings;
  ASSERT_NO_FATAL_FAILURE(makePgServer(*cluster, "quorvel_shell_connect", "shchief", "Chief-Pass-1", &settings));
  {
    qcore::PgServerStore store(settings);
    ASSERT_TRUE(store.login("shchief", "Chief-Pass-1", nullptr));
    std::string path;
    ASSERT_TRUE(store.createCatalog("Press", &path));
    ASSERT_TRUE(store.setCatalogFlags("Press", qcore::kServerCatalogShared | qcore::kServerCatalogPublished));
    ASSERT_TRUE(store.addUser("shgus", "Gus-Pass-1", false));
  }
  qcore::PgServerSettings none;
  ASSERT_FALSE(CServer::getPgServer("Pg Press", &none)) << "the name is new to this client";
  ursAddStringsFolder(CLIENT_RESOURCES);
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  pump(app, 100);
  const std::string port = std::to_string(cluster->port());
  int stage = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  TurnIdler typist([&] {
    CUI_Dialog* dialog = runningDialog();
    if (std::chrono::steady_clock::now() > end) {
      if (dialog) dialog->EndDialog(2);  // keeps a broken run from hanging
      return;
    }
    if (!dialog) return;
    // Typing waits for the dialog's window to be on the screen.
    if (output("xdotool search --onlyvisible --name '^" + dialog->GetTitle().getUTF8() + "$' 2>/dev/null").empty()) return;
    if (stage == 0 && dialog->GetLayoutName() == "Dlg ConnectToServer") {
      stage = 1;
      const CP_Rect r = dialog->GetItemPaneByID(kItemPgServer)->GetPortBoundsRect();
      const CP_Point box = dialog->PortToGlobal(CP_Point(r.left + 6, (r.top + r.bottom) / 2));
      // The box (the pointer stays over the dialog); server, user and
      // password; then Tab on to host, port, database and sslmode.
      run("xdotool mousemove " + std::to_string(box.h) + " " + std::to_string(box.v) + " click 1; " +
          typed("Pg Press") + "; xdotool key Tab; " + typed("shgus") + "; xdotool key Tab; " + typed("Gus-Pass-1") +
          "; xdotool key Tab; " + typed(cluster->socketDir()) + "; xdotool key Tab; " + typed(port) +
          "; xdotool key Tab; " + typed("quorvel_shell_connect") + "; xdotool key Tab; " + typed("disable") +
          "; xdotool key Return");
    } else if (stage == 1 && dialog->GetLayoutName() != "Dlg ConnectToServer") {
      stage = 2;
      run("xdotool key Return");  // the catalog chooser: the first catalog is ticked
    }
  });
  typist.StartIdling();
  uerBeginCollectingErrors();
  const long opened = app.openServerCatalog(nullptr, 1);
  const std::vector<uerError> errors = uerEndCollectingErrors(false);
  typist.StopIdling();
  for (const uerError& e : errors) ADD_FAILURE() << e.code << " " << e.source << ":" << e.line << " " << e.text.getUTF8();
  EXPECT_EQ(stage, 2);
  ASSERT_EQ(opened, 1);
  ASSERT_EQ(app.catalogWindows().list().size(), 1u);
  CCatalogView* view = app.catalogWindows().list().front();
  ASSERT_NE(view->getServerConnection(), nullptr);
  EXPECT_EQ(view->getServerConnection()->getLoginName(), "shgus");
  ASSERT_EQ(view->getCollection()->countCatalogs(), 1);
  EXPECT_EQ(view->getCollection()->getIndCatalog(0)->getServerCatalogName(), "Press");
  qcore::PgServerSettings kept;
  ASSERT_TRUE(CServer::getPgServer("Pg Press", &kept)) << "the typed settings belong to the name";
  EXPECT_EQ(kept.host, cluster->socketDir());
  EXPECT_EQ(kept.port, cluster->port());
  EXPECT_EQ(kept.database, "quorvel_shell_connect");
  EXPECT_EQ(kept.sslmode, "disable");
  const std::optional<qcore::SavedServerLogin> login = qcore::qcSavedServerLogin("Pg Press");
  ASSERT_TRUE(login.has_value());
  EXPECT_EQ(login->login, "shgus");
  EXPECT_EQ(CPrefs::getPrefString("LastServerName").getUTF8(), "Pg Press");
}

// With no catalog open the window's Cut, Copy, Paste and Select All are off;
// their shortcuts typed into the connect dialog still reach its fields:
// Ctrl+A, Ctrl+C and Ctrl+V twice double the server name, Ctrl+X takes it
// away and Ctrl+V puts it into the user field. A password is never copied.
TEST_F(ShellScreenTest, EditingShortcutsActOnADialogsFieldsWhileTheWindowsEditCommandsAreOff) {
  ursAddStringsFolder(CLIENT_RESOURCES);
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  pump(app, 100);
  EXPECT_EQ(CUI_AcceleratorTable::getAcceleratorTable().findCommand('A', kUI_ModControl), 15) << "Select All's Ctrl+A";
  ASSERT_TRUE(clipSetText(nullptr, u"stale"));
  enum { kTyping, kDoubled, kCut, kPasted, kSecret, kDone };
  int stage = kTyping;
  std::vector<long> enabledCommands;
  std::string seen;
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  TurnIdler typist([&] {
    CUI_Dialog* dialog = runningDialog();
    if (!dialog || dialog->GetLayoutName() != "Dlg ConnectToServer") return;
    if (stage == kDone || std::chrono::steady_clock::now() > end) {
      dialog->EndDialog(2);
      return;
    }
    if (output("xdotool search --onlyvisible --name '^" + dialog->GetTitle().getUTF8() + "$' 2>/dev/null").empty()) return;
    const std::string server = dialog->GetItemText(kItemServer).getUTF8();
    const std::string user = dialog->GetItemText(kItemUser).getUTF8();
    std::u16string board;
    clipGetText(nullptr, &board);
    seen = server + "|" + user + "|" + CXString(board).getUTF8();
    switch (stage) {
      case kTyping:
        for (long command : {11L, 12L, 13L, 15L})
          if (CP_M_Commander::QueryStatus(command).enabled) enabledCommands.push_back(command);
        stage = kDoubled;
        // The field may hold the last server's name: selected and typed over.
        run("xdotool key ctrl+a; " + typed("north") + "; xdotool key ctrl+a ctrl+c ctrl+v ctrl+v");
        break;
      case kDoubled:
        if (server != "northnorth") break;
        stage = kCut;
        run("xdotool key ctrl+a ctrl+x");
        break;
      case kCut:
        if (!server.empty() || board != u"northnorth") break;
        stage = kPasted;
        run("xdotool key Tab ctrl+v");
        break;
      case kPasted:
        if (user != "northnorth") break;
        stage = kSecret;
        run("xdotool key Tab; " + typed("hidden") + "; xdotool key ctrl+a ctrl+c ctrl+x");
        break;
      case kSecret:
        if (dialog->GetItemText(kItemPassword).getUTF8() != "hidden") break;
        shot("dialog-editing-keys");
        stage = kDone;
        break;
    }
  });
  typist.StartIdling();
  app.openServerCatalog(nullptr, 1);
  typist.StopIdling();
  EXPECT_TRUE(enabledCommands.empty()) << "an edit command of the window was on: " << enabledCommands.front();
  EXPECT_EQ(stage, kDone) << "server|user|clipboard: " << seen;
  std::u16string board;
  ASSERT_TRUE(clipGetText(nullptr, &board));
  EXPECT_EQ(CXString(board).getUTF8(), "northnorth") << "the password was neither copied nor cut";
}

int64_t countInFile(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  int64_t n = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
      n = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return n;
}

// The administrator of a PostgreSQL server backs a server catalog up from
// the window's administration menu, naming the file in the save dialog; the
// file opens in sqlite3 with the rows the catalog had.
TEST_F(ShellScreenTest, TheAdministrationMenuBacksAServerCatalogUpIntoACatalogFile) {
  QUORVEL_PG_CLUSTER_OR_SKIP(cluster);
  const std::filesystem::path dir = quorvel::test::freshDir("shell_screen_backup");
  qcore::PgServerSettings settings;
  ASSERT_NO_FATAL_FAILURE(makePgServer(*cluster, "quorvel_shell_backup", "bkchief", "Chief-Pass-2", &settings));
  const std::string source = (dir / "source.ccf").string();
  ASSERT_EQ(cattest::makeCatalog(source, "Archive", 40), "");
  {
    qcore::PgServerStore store(settings);
    ASSERT_TRUE(store.login("bkchief", "Chief-Pass-2", nullptr));
    std::string path;
    ASSERT_TRUE(store.addCatalogFile(source, "Archive", &path));
  }
  ASSERT_EQ(CServer::setPgServer("Pg Archive", settings), 1);
  ursAddStringsFolder(CLIENT_RESOURCES);
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  CServer* server = nullptr;
  ASSERT_TRUE(CServer::connectToServer("Pg Archive", "bkchief", "Chief-Pass-2", &server));
  ASSERT_EQ(app.openServerCatalogs(server, server->getServerCatalogs(), {0}, nullptr), 1);
  server->Release();
  ASSERT_EQ(app.catalogWindows().list().size(), 1u);
  CCatalogView* window = app.catalogWindows().list().front();
  pump(app, 100);
  // The dialog starts in the test's folder; the user types the file's name
  // once its window is on the screen (the dialog runs a loop of its own).
  std::atomic<bool> asked{false};
  std::mutex titleLock;
  std::string title;
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& dialog) {
    {
      std::lock_guard g(titleLock);
      title = dialog.GetTitle().getUTF8();
    }
    asked = true;
    dialog.Chooser().SetFolder(CP_FileSpec(dir.string()));
    dialog.GetNameField()->SetTargetSelf();
  });
  std::thread typist([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < end) {
      if (asked) {
        std::string name;
        {
          std::lock_guard g(titleLock);
          name = title;
        }
        if (!output("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null").empty()) {
          run("xdotool key ctrl+a; xdotool type --delay 10 -- 'Archive copy.ccf'; xdotool key Return");
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    run("xdotool key Escape");  // keeps a broken run from hanging
  });
  window->DoMenuCommand(kCmdAdminBackup);
  typist.join();
  CP_FileDialogWindow::SetOpenedHook(nullptr);
  EXPECT_TRUE(asked) << "the backup asked for its file";
  const std::string copy = (dir / "Archive copy.ccf").string();
  ASSERT_TRUE(std::filesystem::exists(copy));
  for (const char* sql : {"SELECT count(*) FROM AssetRecords", "SELECT count(*) FROM RecordValues",
                          "SELECT count(*) FROM FieldDefinitions", "SELECT count(*) FROM Categories"})
    EXPECT_EQ(countInFile(copy, sql), countInFile(source, sql)) << sql;
  EXPECT_EQ(countInFile(copy, "SELECT count(*) FROM AssetRecords"), 40);
  while (!app.catalogWindows().list().empty()) delete app.catalogWindows().list().back();
}

TEST(ConnectDialogFields, APostgreSqlServerTakesAPortFromOneTo65535AndAKnownSslMode) {
  struct Case {
    const char *host, *port, *database, *sslmode;
    long why;
  } cases[] = {
      {"/run/pg", "1", "quorvel", "disable", 0},
      {"db.example", "65535", "assets", "verify-full", 0},
      {"/run/pg", "0", "quorvel", "prefer", kStrPgPortWrong},
      {"/run/pg", "65536", "quorvel", "prefer", kStrPgPortWrong},
      {"/run/pg", "", "quorvel", "prefer", kStrPgPortWrong},
      {"/run/pg", "54x", "quorvel", "prefer", kStrPgPortWrong},
      {"/run/pg", "-5", "quorvel", "prefer", kStrPgPortWrong},
      {"", "5432", "quorvel", "prefer", kStrPgServerIncomplete},
      {"/run/pg", "5432", "", "prefer", kStrPgServerIncomplete},
      {"/run/pg", "5432", "quorvel", "Require", kStrPgSslModeWrong},
      {"/run/pg", "5432", "quorvel", "", kStrPgSslModeWrong},
  };
  for (const Case& c : cases) {
    qcore::PgServerSettings out;
    EXPECT_EQ(CConnectToServerDialog::checkPgServer(CXString(c.host), CXString(c.port), CXString(c.database),
                                                    CXString(c.sslmode), &out),
              c.why)
        << c.host << " " << c.port << " " << c.database << " " << c.sslmode;
    if (c.why == 0) {
      EXPECT_EQ(out.host, c.host);
      EXPECT_EQ(out.port, std::atoi(c.port));
      EXPECT_EQ(out.database, c.database);
      EXPECT_EQ(out.sslmode, c.sslmode);
    }
  }
}

TEST_F(ShellScreenTest, CommandOpenCatalogTakesTheFileTypedInTheFileDialog) {
  const std::filesystem::path dir = quorvel::test::freshDir("shell_screen_open");
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::create((dir / "typed.ccf").string(), "Typed Catalog", &c).isOk());
  }
  ursAddStringsFolder(CLIENT_RESOURCES);
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  pump(app, 200);
  // The dialog starts in the catalog's folder; the user types the name.
  std::atomic<bool> opened{false};
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& window) {
    window.Chooser().SetFolder(CP_FileSpec(dir.string()));
    window.GetNameField()->SetTargetSelf();
    opened = true;
  });
  std::thread typist([&opened] {
    quorvel::test::waitUntil([&] { return opened.load(); });
    quorvel::test::waitForWindow("Open or New Catalog");
    run("xdotool type --delay 20 typed.ccf; xdotool key Return");
  });
  EXPECT_EQ(app.DoMenuCommand(kCmdOpenLocalCatalog), 0);
  typist.join();
  CP_FileDialogWindow::SetOpenedHook(nullptr);
  EXPECT_TRUE(opened);
  ASSERT_EQ(app.catalogWindows().list().size(), 1u);
  EXPECT_EQ(app.catalogWindows().list().front()->GetTitle().getUTF8(), "Typed Catalog");
  pump(app, 100);
  shot("opened-catalog");
  while (!app.catalogWindows().list().empty()) delete app.catalogWindows().list().back();
}

TEST_F(ShellScreenTest, TypedQuickSearchesFillTheHistoryAndItsPopupPutsOneBack) {
  const std::string path = (quorvel::test::freshDir("shell_screen_quick") / "quick.ccf").string();
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::create(path, "Quick", &c).isOk());
  }
  ursAddStringsFolder(CLIENT_RESOURCES);
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  CCatalogView* window = nullptr;
  ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(path).str16(), nullptr, &window), 1);
  clearQuickSearchHistory(kQuickSearchHistoryKey, window->getCollection());
  // The idle work (as the start routine runs it) keeps the toolbar's states.
  app.StartIdling();
  pump(app, 300);
  ASSERT_EQ(app.catalogWindows().activeCatalogWindow(), window);
  CUI_ToolbarButton* field = app.toolbar()->getButtonByID(kCmdQuickSearchField);
  ASSERT_TRUE(field && field->pane);
  const CP_Rect frame = field->pane->GetFrame();
  POINT at = app.toolbar()->LocalToPort({frame.left + 20, frame.top + frame.Height() / 2}).ToPOINT();
  ClientToScreen(app.toolbar()->GetPortWindow(), &at);
  for (const char* word : {"harbour", "tiger"}) {
    ASSERT_EQ(run("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1"), 0);
    pump(app, 100);
    ASSERT_EQ(run(std::string("xdotool key ctrl+a BackSpace type --delay 20 ") + word), 0);
    pump(app, 200);
    ASSERT_EQ(run("xdotool key Return"), 0);
    pump(app, 200);
  }
  EXPECT_EQ(app.quickSearchFieldText().getUTF8(), "tiger");
  shot("quick-search");
  CUI_Menu* popup = app.quickSearchPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->countMenuItems(), 4) << "two searches, a separator and the clearing item";
  EXPECT_EQ(popup->getMenuItem(0)->getName().getUTF8(), "tiger");
  EXPECT_EQ(popup->getMenuItem(1)->getName().getUTF8(), "harbour");
  // The older search is picked from the popup of button 348, which opens
  // below the button: its second item.
  CUI_ToolbarButton* history = app.toolbar()->getButtonByID(kCmdQuickSearchHistory);
  ASSERT_TRUE(history && history->pane);
  const CP_Rect button = history->pane->GetPortBoundsRect();
  POINT below{static_cast<LONG>(button.left + 20), static_cast<LONG>(button.bottom)};
  ClientToScreen(app.toolbar()->GetPortWindow(), &below);
  const int shownBefore = quorvel::test::shownWindows();
  std::thread picker([below, shownBefore] {
    // Clicked once the popup is shown.
    quorvel::test::waitUntil([&] { return quorvel::test::shownWindows() > shownBefore; });
    shot("history-popup");
    run("xdotool mousemove " + std::to_string(below.x) + " " + std::to_string(below.y + 30) + " click 1");
    // Should the menu still be open, Escape ends it.
    if (!quorvel::test::waitUntil([&] { return quorvel::test::shownWindows() <= shownBefore; }, 5000))
      run("xdotool key Escape");
  });
  app.toolbar()->OnHandleToolbarCommand(kCmdQuickSearchHistory);
  picker.join();
  pump(app, 200);
  EXPECT_EQ(app.quickSearchFieldText().getUTF8(), "harbour");
  app.StopIdling();
}

}  // namespace
