// The administration commands of a catalog window: rebuild, check and
// repair, clean-up, open again in a new window, compact, database check,
// backup, and the change of the server password.

#include "application/catalog/catalog_admin.h"

#include <new>

#include "application/catalog/catalog_view.h"
#include "application/base/report_status.h"
#include "application/categories/category_pane.h"
#include "application/catalog/catalog_windows.h"
#include "application/catalog/server_dialogs.h"
#include "application/base/start_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/orvik_com.h"
#include "platform/orvik/progress.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_check.h"
#include "platform/qcore/catalog_maintenance.h"
#include "platform/qcore/catalog_object.h"
#include "platform/qcore/asset_xref.h"
#include "platform/qcore/server.h"
#include "platform/qcore/server_databases.h"
#include "platform/qcore/session.h"
#include "platform/orvik/ustring.h"

namespace {

struct AdminCommand {
  long command;
  long kind;
  long records;     // the catalogs offered need the record permission
  long categories;  // ... and the category permission
  long question;    // confirmation asked by the command routine (0: none or in the work)
  long parameter;   // the question's parameter text
};

constexpr long kStrPasswordNotChanged = 46066;
constexpr long kStrChooseCatalog = 46070;
constexpr long kStrReregistering = 46075;
constexpr long kStrServerRefusedRegistration = 46076;
constexpr long kStrPasswordNotSaved = 46067;
constexpr long kStrBackupFailed = 46083;

constexpr AdminCommand kAdminCommands[] = {
    {kCmdAdminRebuild, 4, 1, 1, 41480, 41481},      {kCmdAdminCheck, 5, 1, 0, 41477, 41476},
    {kCmdAdminRemoveUnused, 6, 1, 0, 41482, 42011}, {kCmdAdminOpenAgain, 7, 0, 0, 0, 0},
    {kCmdAdminCompact, 8, 0, 0, 0, 0},              {kCmdAdminDatabaseCheck, 9, 0, 0, 0, 0},
    {kCmdAdminBackup, 10, 0, 0, 0, 0},              {kCmdAdminReregister, 11, 0, 0, 0, 0},
};

const AdminCommand* findCommand(long command) {
  for (const AdminCommand& c : kAdminCommands)
    if (c.command == command) return &c;
  return nullptr;
}

CXString text(long number) {
  CXString t;
  if (!t.loadRsrc("Strings", number, 0)) t.Format("%ld", number);
  return t;
}

CXString catalogName(qcore::ICatalog* catalog) {
  WCHAR* name = nullptr;
  CXString out;
  if (SUCCEEDED(catalog->GetName(&name)) && name) out = CXString(reinterpret_cast<const char16_t*>(name));
  uStringDispose(reinterpret_cast<uString>(name));
  return out;
}

bool ask(long kind, const CXString& message) { return dlgShowDialog(kind, message, 1, 2) == 1; }

IProgress* newProgress() {
  IProgress* progress = nullptr;
  COrvikCOM* framework = comGetFramework();
  if (!framework || FAILED(framework->CoCreateInstance(CLSID_Progress, IID_IProgress, reinterpret_cast<void**>(&progress))))
    return nullptr;
  return progress;
}

// Switches drawing of every window's record list and the windows' idle work
// off for the life of the scope.
class SuspendWindows {
 public:
  explicit SuspendWindows(long redraw) {
    if ((m_windows = CCatalogWindows::ofApplication())) {
      m_windows->enableRecordListDrawingAll(0, redraw);
      m_windows->setCatalogIdleEnabled(0);
    }
  }
  ~SuspendWindows() {
    if (m_windows) {
      m_windows->setCatalogIdleEnabled(1);
      m_windows->enableRecordListDrawingAll(1, 0);
    }
  }

 private:
  CCatalogWindows* m_windows = nullptr;
};

}  // namespace

long CCatalogAdministration::chooseAdministeredCatalog(long kind, long* index) {
  const AdminCommand* admin = nullptr;
  for (const AdminCommand& c : kAdminCommands)
    if (c.kind == kind) admin = &c;
  const long n = m_window.m_collection && admin ? m_window.m_collection->countCatalogs() : 0;
  // Only the catalogs the user may administer this way are offered; a single
  // one is taken without asking, after the same test.
  std::vector<long> offered;
  std::vector<CXString> names;
  for (long i = 0; i < n; ++i) {
    CCatalogCollection* c = m_window.m_collection->getIndCatalog(i);
    if (!c || !CCatalogPermissions::canAdministerCatalog(&m_window, c->getCatalogID(), admin->records, admin->categories, kind)) continue;
    offered.push_back(i);
    qcore::ICatalog* catalog = c->peekICatalog();
    names.push_back(catalog ? catalogName(catalog) : CXString());
  }
  if (offered.empty()) return 0;
  if (offered.size() == 1) {
    *index = offered.front();
    return 1;
  }
  std::vector<long> chosen{0};
  if (!askForChoices(text(kStrChooseCatalog), names, &chosen)) return 0;
  *index = offered[static_cast<size_t>(chosen.front())];
  return 1;
}

long CCatalogAdministration::administerCatalog(long command) {
  const AdminCommand* admin = findCommand(command);
  long index = -1;
  if (!admin || !chooseAdministeredCatalog(admin->kind, &index)) return 0;
  CCatalogCollection* chosen = m_window.m_collection->getIndCatalog(index);
  qcore::ICatalog* catalog = chosen ? chosen->peekICatalog() : nullptr;
  if (!catalog) return 0;
  if (admin->question) {
    CXString question;
    question.Format(text(admin->question), catalogName(catalog));
    question.append(CXString("\n\n")).append(text(admin->parameter));
    if (!ask(3, question)) return 0;
  }
  switch (admin->kind) {
    case 4:
    case 5:
    case 6:
      return runCatalogMaintenance(admin->kind, 0, catalog);
    case 7:
      return openCatalogInNewWindow(catalog);
    case 8:
      return compactCatalog(catalog, 1);
    case 9:
      return checkCatalogDatabase(catalog, 1);
    case 10:
      return backupCatalog(catalog, nullptr);
    case 11:
      return reregisterCatalog(chosen);
    default:
      return 0;
  }
}

long CCatalogAdministration::runCatalogMaintenance(long kind, long noProgress, qcore::ICatalog* catalog) {
  if (!catalog || kind < 4 || kind > 6) return 0;
  // A catalog on a server keeps its guarded state across the work.
  LONG server = 0, guarded = 0;
  catalog->IsServerCatalog(&server);
  if (server && kind != 6 && FAILED(catalog->GetState(&guarded))) return 0;
  CInterfacePtr<IProgress> progress;
  if (!noProgress) {
    progress.attach(newProgress());
    if (!progress) return 0;
  }
  HRESULT hr;
  {
    SuspendWindows suspended(kind == 6 ? 0 : 1);
    hr = catalog->Maintain(kind, progress.get());
    if (kind == 4) {
      // The trees are rebuilt whatever the outcome: the categories may have moved.
      if (CCategoryPane* pane = m_window.getCategoryPane()) pane->getCategoryTabManager().rebuildTrees();
      m_window.reapplyViewCommand(0);
    }
  }
  long result = SUCCEEDED(hr) ? 1 : 0;
  if (server && guarded && kind != 6 && FAILED(catalog->Reestablish())) result = 0;
  m_lastRepairs = qcore::qcMaintenanceRepairs(catalog);
  if (kind == 5 && result && !m_lastRepairs.empty() && !m_quietAdministration) {
    CXString report;
    for (const std::string& line : m_lastRepairs) report.append(CXString::fromUTF8(line)).append(CXString("\n"));
    dlgShowDialog(1, report, 1);
  }
  if (kind == 5 && result) m_window.reapplyViewCommand(0);
  return result;
}

long CCatalogAdministration::compactCatalog(qcore::ICatalog* catalog, long confirm) {
  LONG server = 0;
  catalog->IsServerCatalog(&server);
  if (confirm) {
    CXString question;
    question.Format(text(server ? 46062 : 46061), catalogName(catalog));
    if (!ask(3, question)) return 0;
  }
  CInterfacePtr<qcore::IDatabase> database;
  if (FAILED(catalog->GetDatabase(database.put()))) return 0;
  CP_Cursor::SetWatch();
  const HRESULT hr = database->Compress();
  CP_Cursor::SetArrow();
  return SUCCEEDED(hr) ? 1 : 0;
}

long CCatalogAdministration::checkCatalogDatabase(qcore::ICatalog* catalog, long confirm) {
  CInterfacePtr<qcore::IDatabase> database;
  if (FAILED(catalog->GetDatabase(database.put()))) return 0;
  // A local database: the full check of its file (pages, tables, indexes).
  CXString question;
  question.Format(text(46064), catalogName(catalog));
  if (confirm && !ask(3, question)) return 1;
  CP_Cursor::SetWatch();
  const HRESULT hr = database->Maintain(1);
  CP_Cursor::SetArrow();
  return SUCCEEDED(hr) ? 1 : 0;
}

long CCatalogAdministration::backupCatalog(qcore::ICatalog* catalog, const char* path) {
  std::string target = path ? path : "";
  if (target.empty()) {
    CP_FileSaveAs_Dialog saveAs;
    CXString name = catalogName(catalog);
    name.append(CXString(" Backup.ccf"));
    CXString prompt;
    prompt.Format(text(46065), catalogName(catalog));
    if (!saveAs.AskForFileName(prompt, name, nullptr, CXString("ccf"))) return 0;
    target = saveAs.GetFileSpec().Path();
  }
  CInterfacePtr<qcore::IDatabase> database;
  if (FAILED(catalog->GetDatabase(database.put()))) return 0;
  // A catalog file of this window is copied here, so that the user hears
  // why a copy failed (a full disk, a folder without write access); the
  // database's own backup serves the others. A failed copy leaves no file.
  qcore::Catalog* file = nullptr;
  for (long i = 0; m_window.m_collection && i < m_window.m_collection->countCatalogs(); ++i)
    if (CCatalogCollection* c = m_window.m_collection->getIndCatalog(i); c && c->peekICatalog() == catalog)
      file = c->getCatalog();
  SuspendWindows suspended(0);
  qcore::Status done;
  if (file && file->db().raw()) {
    done = qcore::catBackup(*file, target);
  } else if (FAILED(database->Backup(target.c_str()))) {
    done = qcore::fail(qcore::Error::Storage, "the backup to \"" + target + "\" failed");
  }
  if (done) return 1;
  CXString said;
  said.Format(text(kStrBackupFailed), CXString::fromUTF8(done.message()));
  reportText(said.getUTF8(), "CatalogAdmin", __LINE__, kStrBackupFailed);
  return 0;
}

long CCatalogAdministration::reregisterCatalog(CCatalogCollection* catalog) {
  // Only a catalog of the window's server connection is registered there.
  if (!catalog || !m_window.m_server || catalog->getServerCatalogName().empty()) return 0;
  const CServerCatalogs listed = m_window.m_server->getServerCatalogs();
  const CServerCatalog* entry = listed.getServerCatalog(catalog->getServerCatalogName());
  if (!entry) return 0;
  CInterfacePtr<IProgress> progress;
  progress.attach(newProgress());
  if (progress) {
    progress->start(text(kStrReregistering), 1, 0);
    progress->setMaximum(1);
  }
  const qcore::Status done = IServerDatabases(m_window.m_server).reregisterDatabase(entry->getID());
  if (progress) {
    progress->setPosition(1);
    progress->stop();
  }
  reportStatus(done, "CatalogAdmin", __LINE__, kStrServerRefusedRegistration);
  return done ? 1 : 0;
}

long CCatalogAdministration::openCatalogInNewWindow(qcore::ICatalog* catalog) {
  WCHAR* file = nullptr;
  if (FAILED(catalog->GetFileName(&file)) || !file) return 0;
  const std::string path = CXString(reinterpret_cast<const char16_t*>(file)).getUTF8();
  uStringDispose(reinterpret_cast<uString>(file));
  CCatalogWindows* windows = CCatalogWindows::ofApplication();
  CCatalogView* window = nullptr;
  // The new window's collection shares this process's open catalog file.
  return windows && windows->openCatalogFile(CXString::fromUTF8(path).str16(), nullptr, &window) ? 1 : 0;
}

long CCatalogAdministration::changePassword() {
  // Only a window with a server connection has a password to change.
  if (!m_window.m_server) return 0;
  tPasswordRec record;
  record.server = CXString::fromUTF8(m_window.m_server->getName());
  record.user = CXString::fromUTF8(m_window.m_server->getLoginName());
  if (CDlgSetPassword::DoDlgSetPassword(&record) != 1) return 0;
  return applyPasswordChange(record.oldPassword.getUTF8(), record.newPassword.getUTF8());
}

long CCatalogAdministration::applyPasswordChange(const std::string& oldPassword, const std::string& newPassword) {
  if (!m_window.m_server) return 0;
  const qcore::Status changed = m_window.m_server->changePassword(oldPassword, newPassword);
  if (!changed) {
    // The refusal is said; the saved login stays as it was.
    reportStatus(changed, "CatalogAdmin", __LINE__, kStrPasswordNotChanged);
    return 0;
  }
  // Windows keep server and user only and take the password from the saved
  // login when they connect: updating it serves every window of the connection.
  const std::optional<qcore::SavedServerLogin> saved = qcore::qcSavedServerLogin(m_window.m_server->getName());
  if (saved && saved->login == m_window.m_server->getLoginName()) {
    reportStatus(qcore::qcSaveServerLogin(m_window.m_server->getName(), saved->login, newPassword), "CatalogAdmin", __LINE__,
                 kStrPasswordNotSaved);
  }
  return 1;
}

void CCatalogView::setServerConnection(CServer* server) {
  if (server) server->AddRef();
  if (m_server) m_server->Release();
  m_server = server;
}
