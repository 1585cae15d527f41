// The catalog window's commands on its selection of records: removing them
// from the window, deleting them from their catalogs, selecting, scrolling.
// Every operation that changes a catalog asks for the right of each record's
// catalog and tells the user which records it left alone.

#include "application/catalog/window_commands.h"

#include "application/catalog/catalog_view.h"
#include "application/base/java_events.h"
#include "application/base/report_status.h"
#include "application/catalog/catalog_login.h"
#include "application/catalog/catalog_windows.h"
#include "application/catalog/record_list.h"
#include "application/catalog/quick_search.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/related_records.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/error_state.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/time_utils.h"
#include "platform/orvik/app_folders.h"
#include "platform/qcore/asset_actions.h"
#include "platform/qcore/query_text.h"
#include "platform/qcore/preferences.h"
#include "application/catalog/preferences_dialog.h"
#include "application/find/query_store.h"
#include "platform/orvik/ui/ui_application.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/qcore/content_provider.h"
#include "platform/win32/user/user.h"
#include "application/base/start_state.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/record_export.h"
#include "platform/qcore/selection_helper.h"
#include "platform/qcore/session.h"

namespace {
// Above this many records the window takes them out in one step.
constexpr long kBulkRemoval = 300;

enum : long {
  kCmdOpen = 4,
  kCmdDelete = 14,
  kCmdReveal = 93,
  kCmdNewWindowFromSelection = 284,
  kCmdNewWindowFromCollection = 285,
  kCmdSelectAll = 15,
  kCmdClose = 41,
  kCmdDeselectAll = 55,
  kCmdShowAll = 129,
  kCmdRemove = 130,
  kCmdScrollTop = 307,
  kCmdScrollBottom = 310,
};

// Drawing of the list is off while more than one row changes.
struct DrawingOff {
  CRecordList* list;
  bool off;
  DrawingOff(CRecordList* l, long rows) : list(l), off(l && rows > 1) {
    if (off) list->EnableDrawing(false);
  }
  ~DrawingOff() {
    if (off) list->EnableDrawing(true);
  }
};
}  // namespace

bool CCatalogCommands::runSelectionCommand(long command) {
  switch (command) {
    case kCmdDelete:
      deleteSelectedRecords();
      return true;
    case kCmdRemove:
      removeSelectedFromWindow();
      return true;
    case kCmdSelectAll:
    case kCmdDeselectAll:
      if (m_window.m_recordList) {
        if (command == kCmdSelectAll) m_window.m_recordList->ExternalFastSelectAll();
        else m_window.m_recordList->DeselectAll();
        m_window.m_recordList->BroadcastSelectionChanged();
      }
      return true;
    case kCmdClose:
      m_window.DoClose();  // the window may be gone now
      return true;
    case kCmdOpen:
      openSelectedWithApplication(nullptr);
      return true;
    case kCmdReveal:
      openOrRevealSelectedAssets(true);
      return true;
    case 98:
      mailSelectedAssets();
      return true;
    case 96:
    case 97:
      copyOrMoveSelectedAssets(command == 97);
      return true;
    case 99:
      convertSelectedAssets();
      return true;
    case 287:
      if (CApplicationHost* host = getApplicationHost()) host->runSlideShow(&m_window);
      return true;
    case kCmdNewWindowFromSelection:
    case kCmdNewWindowFromCollection:
      newWindowFromSelection(command == kCmdNewWindowFromCollection);
      return true;
    case kCmdRelatedRecords:
    case kCmdRelatedRecords2:
      openRelatedRecords(command == kCmdRelatedRecords2);
      return true;
    case kCmdShowAll:
      if (m_window.m_collection && m_window.m_collection->findAllRecords()) m_window.refillRecordList();
      return true;
    case 518:
      importRecords(nullptr);
      return true;
    case 519:
      importCategories(nullptr);
      return true;
    case 523:
    case 524:
      exportSelectedCategories(command == 523);
      return true;
    case 521:
    case 522:
      exportSelectedRecords(command == 522 ? 1 : 0);
      return true;
    case 354:
    case 355:
    case 356:
    case 357:
    case 358: {
      // Rotate 90, 270, 180, flip horizontally, vertically.
      static constexpr long kOperations[] = {5, 7, 6, 1, 2};
      transformSelectedJPEGs(kOperations[command - 354]);
      return true;
    }
    case 5:
    case 8:
      openSelectedWithOtherApplication(command == 8);
      return true;
    case 7:
      printSelectedWithApplication(nullptr);
      return true;
    case 35:
    case 36:
      updateSelectedRecords(command == 36 ? 1 : 0);
      return true;
    case 57:
      optimizeSelectedThumbnails();
      return true;
    case 77:
      updateAssetReferences();
      return true;
    case 100:
      checkOutSelectedAssets();
      return true;
    case 101:
      undoCheckOutSelectedAssets();
      return true;
    case 102:
      checkInSelectedAssets();
      return true;
    case 103:
      showHistoryOfSelectedAssets();
      return true;
    case 303:
      closeChosenCatalog();
      return true;
    case 514:
    case 515:
    case 516: {
      // A quarter turn clockwise, one counter-clockwise, half a turn.
      static constexpr long kTurns[] = {1, 3, 2};
      rotateSelectedThumbnails(kTurns[command - 514]);
      return true;
    }
    default:
      if (command >= kCmdScrollTop && command <= kCmdScrollBottom) {
        scrollRecords(command);
        return true;
      }
      if (command >= 1100 && command <= 1109) {
        openSelectedWithListedApplication(command);
        return true;
      }
      if (command >= 1110 && command <= 1119) {
        printSelectedWithListedApplication(command);
        return true;
      }
      if (command >= 1120 && command <= 1219) {
        runAssetAction(command);
        return true;
      }
      if (command >= 1220 && command <= 1619) {
        runQueryMenuCommand(command);
        return true;
      }
      return false;
  }
}

long CCatalogCommands::removeSelectedFromWindow() {
  if (!m_window.m_recordList || !m_window.m_collection) return 0;
  const std::vector<long> rows = m_window.m_recordList->GetSelectedRows();
  const long n = static_cast<long>(rows.size());
  if (n == 0) return 0;
  long removed = 0;
  {
    DrawingOff drawing(m_window.m_recordList, n);
    if (n > kBulkRemoval) {
      std::vector<RecordKey> records;
      records.reserve(rows.size());
      for (long row : rows) {
        RecordKey key;
        if (m_window.m_collection->getIndAssetTag(row, &key)) records.push_back(key);
      }
      removed = m_window.m_collection->removeAssetTags(records);
      m_bulkRemovals++;
    } else {
      // From the last row up, so that the rows still to go keep their numbers.
      for (auto it = rows.rbegin(); it != rows.rend(); ++it) removed += m_window.m_collection->removeAssetTag(*it);
    }
  }
  m_window.m_recordList->DeselectAll();
  m_window.setModified(1);
  return removed;
}

long CCatalogCommands::deleteSelectedRecords() {
  if (!m_window.m_recordList || !m_window.m_collection) return 0;
  const std::vector<long> rows = m_window.m_recordList->GetSelectedRows();
  if (rows.empty()) return 0;
  long deleted = 0;
  std::vector<uerError> kept;
  {
    DrawingOff drawing(m_window.m_recordList, static_cast<long>(rows.size()));
    CSelectionHelper helper(m_window.m_collection->peekQuorvelSession(), m_window.m_collection, &rows, 1);
    // The records leave their catalogs; their files stay where they are.
    deleted = helper.RemoveSelectedAssetTags();
    kept = helper.getErrors();
  }
  if (!kept.empty()) uerShowErrors(kept);
  return deleted;
}

void CCatalogCommands::scrollRecords(long command) {
  if (!m_window.m_recordList) return;
  const long first = m_window.m_recordList->GetFirstVisibleRow();
  const long page = std::max(1L, m_window.m_recordList->GetVisibleRowCount());
  long to = 0;
  switch (command) {
    case 307: to = 0; break;
    case 308: to = std::max(0L, first - page); break;
    case 309: to = first + page; break;
    default: to = m_window.m_recordList->GetItemCount(); break;
  }
  m_window.m_recordList->VScrollTo(to);
}

long CCatalogCommands::openOrRevealSelectedAssets(bool reveal) {
  if (!m_window.m_recordList || !m_window.m_collection) return 0;
  const std::vector<long> rows = m_window.m_recordList->GetSelectedRows();
  if (rows.empty()) return 0;
  CSelectionHelper helper(m_window.m_collection->peekQuorvelSession(), m_window.m_collection, &rows, 1);
  const long done = reveal ? helper.RevealSelectedAssets() : helper.OpenSelectedAssets();
  if (!helper.getErrors().empty()) uerShowErrors(helper.getErrors());
  return done;
}

CCatalogView* CCatalogCommands::newWindowFromSelection(bool wholeCollection) {
  if (!m_window.m_collection) return nullptr;
  std::vector<RecordKey> records;
  if (!wholeCollection && m_window.m_recordList)
    for (long row : m_window.m_recordList->GetSelectedRows()) {
      RecordKey key;
      if (m_window.m_collection->getIndAssetTag(row, &key)) records.push_back(key);
    }
  // Nothing selected: the whole collection.
  CSuperCollection* clone = records.empty()
                                ? m_window.m_collection->cloneSuperCollection()
                                : m_window.m_collection->cloneSuperCollection(records.data(), static_cast<long>(records.size()));
  if (!clone) return nullptr;
  if (!records.empty() && clone->getCount() == 0) {
    clone->Release();
    return nullptr;
  }
  CCatalogWindows* windows = CCatalogWindows::ofApplication();
  if (!windows) {
    clone->Release();
    return nullptr;
  }
  CCatalogView* window = windows->openWindow(clone, nullptr, m_window.m_serverConnection);
  if (!window) return nullptr;
  window->setModified(1);
  return window;
}

namespace {
// The login to a server without a saved one: the user is asked.
bool askServerLogin(const std::string& server, std::string* login, std::string* password) {
  CXString user = CXString::fromUTF8(*login), secret;
  if (!CCatalogLoginDialog::ask(CXString::fromUTF8(server), user, secret)) return false;
  *login = user.getUTF8();
  *password = secret.getUTF8();
  return true;
}
}  // namespace

long CCatalogCommands::openRelatedRecords(bool secondField) {
  if (!m_window.m_recordList || !m_window.m_collection) return 0;
  std::vector<RecordKey> selection;
  for (long row : m_window.m_recordList->GetSelectedRows())
    if (RecordKey key; m_window.m_collection->getIndAssetTag(row, &key)) selection.push_back(key);
  if (selection.empty()) return 0;
  CRelatedRecords related;
  bool nothing = false;
  const qcore::Status st = showRelatedRecords(m_window.m_collection, selection, secondField, askServerLogin, &related, &nothing);
  if (nothing) {
    CXString none;
    if (!none.loadRsrc("Strings", kTextNoRelatedRecords, 0)) none = CXString("No related records.");
    dlgShowDialog(1, none, 1);
    return 0;
  }
  return openRelatedWindow(st, related);
}

long CCatalogCommands::openRecordsFromPack(const CRecordIDGroups& pack) {
  CRelatedRecords related;
  const qcore::Status st = ::openRecordsFromPack(pack, askServerLogin, &related);
  return openRelatedWindow(st, related);
}

long CCatalogCommands::openRelatedWindow(const qcore::Status& opened, CRelatedRecords& related) {
  if (!opened) {
    reportStatus(opened, "CatalogView", __LINE__, kErrComponent);
    return 0;
  }
  CCatalogWindows* windows = CCatalogWindows::ofApplication();
  if (!windows) return 0;
  CCatalogView* window = windows->openWindow(std::exchange(related.collection, nullptr), related.server);
  if (!window) return 0;
  window->m_ownSession = std::move(related.session);
  return 1;
}

long CCatalogCommands::transformSelectedJPEGs(long operation) {
  if (!m_window.m_recordList || !m_window.m_collection) return 0;
  const std::vector<long> rows = m_window.m_recordList->GetSelectedRows();
  if (rows.empty()) return 0;
  CQuorvelSession* session = m_window.m_collection->peekQuorvelSession();
  CSelectionHelper helper(session, m_window.m_collection, &rows, 1);
  const long done = helper.TransformSelectedOriginalJPEGs(operation);
  // The records follow their files: size, picture and the rest.
  CInterfacePtr<CAppEnv> env;
  if (done && session && session->getAppEnv("", env.put(), 0) && env) helper.UpdateSelectedAssetTags(env.get());
  if (!helper.getErrors().empty()) uerShowErrors(helper.getErrors());
  m_window.invalidateRecordCache(0, 0);
  return done;
}

namespace {
CXString numbered(long id, const char* fallback) {
  return CXString(ursLoadString("Strings", id, 0).value_or(CXString::fromUTF8(fallback).getUChars()));
}

// The export file to import: the given one, else one chosen in the open
// dialog (its title and file-type texts by number); false when none is.
bool importFile(const std::string* given, long title, const char* titleText, const char* extension, long types,
                const char* typesText, std::string* path) {
  if (given) {
    *path = *given;
    return true;
  }
  CP_SelectFile_Dialog dialog;
  if (!dialog.AskForFile(numbered(title, titleText), nullptr, -1, false, nullptr, CXString(extension), kSF_MustExist,
                         numbered(types, typesText)))
    return false;
  *path = dialog.GetNthFileSpec(0).Path();
  return true;
}
}  // namespace

long CCatalogCommands::exportRecordsToFile(const std::string& path, long variant) {
  if (!m_window.m_recordList || !m_window.m_collection) return 0;
  std::vector<qcore::ExportedRecord> records;
  std::vector<int32_t> catalogs;
  for (long row : m_window.m_recordList->GetSelectedRows()) {
    RecordKey key;
    if (!m_window.m_collection->getIndAssetTag(row, &key)) continue;
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(key.catalogId);
    if (!c) continue;
    records.push_back({c, key.recordId});
    if (std::find(catalogs.begin(), catalogs.end(), key.catalogId) == catalogs.end()) catalogs.push_back(key.catalogId);
  }
  if (records.empty()) return 0;
  std::sort(catalogs.begin(), catalogs.end());  // one order of locking
  std::vector<std::unique_ptr<qcore::CatalogLock>> locks;
  for (int32_t id : catalogs) locks.push_back(std::make_unique<qcore::CatalogLock>(id));
  const qcore::Status st = qcore::qcExportRecords(records, variant, path);
  reportStatus(st, "CatalogView", __LINE__, kErrComponent);
  return st ? 1 : 0;
}

long CCatalogCommands::exportSelectedRecords(long variant) {
  if (m_window.countSelected() == 0) return 0;
  CP_FileSaveAs_Dialog dialog;
  if (!dialog.AskForFileName(numbered(variant ? 44107 : 44108, "Export Records"),
                             numbered(46035, "Records.cre"), nullptr, CXString("cre")))
    return 0;
  return exportRecordsToFile(dialog.GetFileSpec().Path(), variant);
}

long CCatalogCommands::importRecords(const std::string* given) {
  if (!m_window.m_collection) return 0;
  long index = -1;
  if (!m_window.chooseAssetHandlingSet(1, 0, 2, &index, nullptr, nullptr)) return 0;
  const CCatalogCollection* target = m_window.m_collection->getIndCatalog(index);
  if (!target) return 0;
  std::string path;
  if (!importFile(given, 44103, "Import Records", "cre", 46032, "Record exports", &path)) return 0;
  const int32_t id = target->getCatalogID();
  qcore::Catalog* catalog = qcore::CatalogHub::instance().catalog(id);
  if (!catalog) return 0;
  std::vector<int32_t> made;
  qcore::Status st;
  {
    qcore::CatalogLock lock(id);
    st = qcore::qcImportRecords(path, *catalog, &made);
  }
  if (!st) {
    reportStatus(st, "CatalogView", __LINE__, kErrComponent);
    return 0;
  }
  DrawingOff drawing(m_window.m_recordList, static_cast<long>(made.size()));
  for (int32_t record : made)
    if (m_window.m_collection->getAssetTagPosition(id, record) < 0) m_window.m_collection->addAssetTagByID(id, record);
  return static_cast<long>(made.size());
}

long CCatalogCommands::exportSelectedCategories(bool selectionOnly) {
  CCategoryWrapper* model = m_window.m_categoryPane ? m_window.m_categoryPane->getCurrentCategoryModel() : nullptr;
  if (!m_window.m_collection) return 0;
  // The catalog of the first selected category, else the window's first.
  int32_t catalogId = m_window.m_collection->countCatalogs() ? m_window.m_collection->getIndCatalog(0)->getCatalogID() : 0;
  std::vector<int32_t> categories;
  if (selectionOnly) {
    if (!model || model->selection().empty()) return 0;
    catalogId = model->selection().front().catalogID;
    for (const tCategoryPair& p : model->selection())
      if (p.catalogID == catalogId && p.categoryID > 0) categories.push_back(p.categoryID);
    if (categories.empty()) return 0;  // only catalog rows
  }
  qcore::Catalog* catalog = qcore::CatalogHub::instance().catalog(catalogId);
  if (!catalog) return 0;
  CP_FileSaveAs_Dialog dialog;
  if (!dialog.AskForFileName(numbered(selectionOnly ? 44106 : 44105, "Export Categories"),
                             numbered(46036, "Categories.cce"), nullptr, CXString("cce")))
    return 0;
  qcore::Status st;
  {
    qcore::CatalogLock lock(catalogId);
    st = qcore::qcExportCategories(*catalog, categories, dialog.GetFileSpec().Path());
  }
  reportStatus(st, "CatalogView", __LINE__, kErrComponent);
  return st ? 1 : 0;
}

long CCatalogCommands::importCategories(const std::string* given) {
  if (!m_window.m_collection) return 0;
  long index = -1;
  if (!m_window.chooseAssetHandlingSet(1, 0, 3, &index, nullptr, nullptr)) return 0;
  const CCatalogCollection* target = m_window.m_collection->getIndCatalog(index);
  if (!target) return 0;
  std::string path;
  if (!importFile(given, 44102, "Import Categories", "cce", 46033, "Category exports", &path)) return 0;
  qcore::Catalog* catalog = qcore::CatalogHub::instance().catalog(target->getCatalogID());
  if (!catalog) return 0;
  long count = 0;
  qcore::Status st;
  {
    qcore::CatalogLock lock(target->getCatalogID());
    st = qcore::qcImportCategories(path, *catalog, &count);
  }
  if (!st) {
    reportStatus(st, "CatalogView", __LINE__, kErrComponent);
    return 0;
  }
  return count;
}

long CCatalogCommands::mailSelectedAssets() {
  if (!m_window.m_recordList || !m_window.m_collection) return 0;
  const std::vector<long> rows = m_window.m_recordList->GetSelectedRows();
  if (rows.empty()) return 0;
  CSelectionHelper helper(m_window.m_collection->peekQuorvelSession(), m_window.m_collection, &rows, 1);
  const long done = helper.MailSelectedAssets();
  if (!helper.getErrors().empty()) uerShowErrors(helper.getErrors());
  return done;
}

long CCatalogCommands::copyOrMoveSelectedAssets(bool move) {
  if (!m_window.m_recordList || !m_window.m_collection) return 0;
  const std::vector<long> rows = m_window.m_recordList->GetSelectedRows();
  if (rows.empty()) return 0;
  CP_SelectDirectory_Dialog dialog;
  CP_FileSpec folder;
  if (!dialog.SelectDirectory(CXString(move ? "Move the Files to" : "Copy the Files to"), nullptr, folder)) return 0;
  CUI_Application* app = CUI_Application::gUIApplication;
  if (app) app->DisableMainframe();
  CSelectionHelper helper(m_window.m_collection->peekQuorvelSession(), m_window.m_collection, &rows, 1);
  const long done = move ? helper.MoveSelectedAssets(folder.Path()) : helper.CopySelectedAssets(folder.Path());
  if (app) app->EnableMainframe();
  if (!helper.getErrors().empty()) uerShowErrors(helper.getErrors());
  if (move) m_window.invalidateRecordCache(0, 0);
  return done;
}

long CCatalogCommands::convertSelectedAssets() {
  if (!m_window.m_recordList || !m_window.m_collection) return 0;
  const std::vector<long> rows = m_window.m_recordList->GetSelectedRows();
  if (rows.empty()) return 0;
  // The format from a menu of the three (its items' commands are the kinds).
  CUI_Menu* formats = loadMenuFromXML("Menu Convert Formats", applicationResourceModule());
  if (!formats || !gCP_ContextMenuRunner) {
    if (formats) formats->Release();
    return 0;
  }
  POINT at{0, 0};
  GetCursorPos(&at);
  const long kind = gCP_ContextMenuRunner(formats, m_window.GetFrameWindow(), CP_Point(at.x, at.y));
  formats->Release();
  if (kind != qcore::kPicturePNG && kind != qcore::kPictureJPEG && kind != qcore::kPictureTIFF) return 0;
  CP_SelectDirectory_Dialog dialog;
  CP_FileSpec folder;
  if (!dialog.SelectDirectory(CXString("Convert the Pictures to"), nullptr, folder)) return 0;
  CUI_Application* app = CUI_Application::gUIApplication;
  if (app) app->DisableMainframe();
  CSelectionHelper helper(m_window.m_collection->peekQuorvelSession(), m_window.m_collection, &rows, 1);
  const long done = helper.ConvertSelectedAssets(folder.Path(), int(kind));
  if (app) app->EnableMainframe();
  if (!helper.getErrors().empty()) uerShowErrors(helper.getErrors());
  return done;
}

// ---- programs

void CCatalogCommands::redrawChangedRecords() {
  // The cached information of the rows is older than their records now.
  m_window.m_rows.forgetCurrentRecord();
  m_window.m_rows.clearRecordCache();
  if (m_window.m_recordList) m_window.m_recordList->DoRefresh();
}

namespace {

// The rows of the selection, with the helper's errors shown after the call.
template <class Run>
long onSelection(CRecordList* list, CSuperCollection* collection, Run run) {
  if (!list || !collection) return 0;
  const std::vector<long> rows = list->GetSelectedRows();
  if (rows.empty()) return 0;
  CSelectionHelper helper(collection->peekQuorvelSession(), collection, &rows, 1);
  const long done = run(helper, static_cast<long>(rows.size()));
  if (!helper.getErrors().empty()) uerShowErrors(helper.getErrors());
  return done;
}

}  // namespace

long CCatalogCommands::openSelectedWithApplication(const std::string* program) {
  return onSelection(m_window.m_recordList, m_window.m_collection,
                     [&](CSelectionHelper& h, long) { return h.OpenSelectedAssetsWithApp(program); });
}

long CCatalogCommands::printSelectedWithApplication(const std::string* program) {
  return onSelection(m_window.m_recordList, m_window.m_collection,
                     [&](CSelectionHelper& h, long) { return h.PrintSelectedAssetsWithApp(program); });
}

long CCatalogCommands::openSelectedWithOtherApplication(bool print) {
  if (m_window.countSelected() == 0) return 0;
  // Both commands keep the program in the open-with list; the lists share one preference.
  return m_openWithList.runWithOtherApplication([&](const std::string& program) {
    return print ? printSelectedWithApplication(&program) : openSelectedWithApplication(&program);
  });
}

long CCatalogCommands::openSelectedWithListedApplication(long command) {
  if (m_desktopFirst && command >= m_desktopFirst &&
      command - m_desktopFirst < static_cast<long>(m_desktopPrograms.size())) {
    const std::string exec = m_desktopPrograms[static_cast<size_t>(command - m_desktopFirst)].exec;
    return onSelection(m_window.m_recordList, m_window.m_collection, [&](CSelectionHelper& h, long) {
      return h.OpenSelectedAssetsWithCommands(
          [&](const std::vector<std::string>& files) { return desktopCommandLines(exec, files); });
    });
  }
  return m_openWithList.runWithListedApplication(command - m_openWithList.firstCommand(), [&](const std::string& p) {
    return openSelectedWithApplication(&p);
  });
}

long CCatalogCommands::printSelectedWithListedApplication(long command) {
  return m_printWithList.runWithListedApplication(command - m_printWithList.firstCommand(), [&](const std::string& p) {
    return printSelectedWithApplication(&p);
  });
}

void CCatalogCommands::fillOpenWithMenu(CUI_Menu* menu, void* window) {
  auto* self = static_cast<CCatalogView*>(window);
  if (!self || !menu) return;
  CApplicationList& list = self->m_commands.m_openWithList;
  list.buildMenu(menu);
  self->m_commands.m_desktopPrograms.clear();
  self->m_commands.m_desktopFirst = 0;
  const long listed = std::min(static_cast<long>(list.paths().size()), list.maximum());
  const long first = list.firstCommand() + listed;
  if (first > list.lastCommand() || !self->m_recordList || !self->m_collection) return;
  const std::vector<long> rows = self->m_recordList->GetSelectedRows();
  if (rows.empty()) return;
  const std::vector<long> one{rows.front()};
  CSelectionHelper helper(self->m_collection->peekQuorvelSession(), self->m_collection, &one, 1);
  const std::vector<std::string> files = helper.SelectedAssetFiles();
  if (files.empty()) return;
  self->m_commands.m_desktopPrograms =
      desktopProgramsFor(desktopMimeTypeOf(files.front()), static_cast<size_t>(list.lastCommand() - first + 1));
  self->m_commands.m_desktopFirst = first;
  for (size_t i = 0; i < self->m_commands.m_desktopPrograms.size(); ++i) {
    auto* item = new (std::nothrow) CUI_MenuItem;
    if (!item) break;
    const long command = first + static_cast<long>(i);
    item->initialize(command, CXString::fromUTF8(self->m_commands.m_desktopPrograms[i].name));
    item->setCommand(command);
    menu->addMenuItem(-1, item);
    item->Release();
  }
}

void CCatalogCommands::fillPrintWithMenu(CUI_Menu* menu, void* window) {
  if (auto* self = static_cast<CCatalogView*>(window)) self->m_commands.m_printWithList.buildMenu(menu);
}

// ---- updates, check-out and check-in

long CCatalogCommands::runWithCatalogEnvironments(long purpose,
                                              const std::function<long(CSelectionHelper&, CAppEnv*, long)>& run) {
  if (!m_window.m_collection || !m_window.m_recordList || m_window.countSelected() == 0) return 0;
  CQuorvelSession* session = m_window.m_collection->peekQuorvelSession();
  if (!session) return 0;
  const std::vector<long> rows = m_window.m_recordList->GetSelectedRows();
  std::vector<RecordKey> selection;
  std::vector<long> selectedRows;  // the rows of `selection`, in its order
  for (long row : rows)
    if (RecordKey key; m_window.m_collection->getIndAssetTag(row, &key)) {
      selection.push_back(key);
      selectedRows.push_back(row);
    }
  std::vector<int32_t> catalogs;
  long ask = 0;
  if (!getSelectionCatalogs(m_window.m_collection, selection, &catalogs, &ask) || catalogs.empty()) return 0;
  // The set the user picks, for the window's first catalog, serves them all.
  CXString set;
  if (ask) {
    const CCatalogCollection* first = m_window.m_collection->getIndCatalog(0);
    qcore::Catalog* catalog = first ? first->getCatalog() : nullptr;
    const CXString name = CXString::fromUTF8(catalog ? catalog->name() : std::string());
    long index = -1;
    if (!m_window.chooseAssetHandlingSet(1, 0, purpose, &index, &set, &name)) return 0;
  }
  // Every catalog's environment first: when one cannot be had, nothing is updated.
  std::vector<std::pair<int32_t, CInterfacePtr<CAppEnv>>> environments;
  for (int32_t id : catalogs) {
    CInterfacePtr<CAppEnv> env;
    const long got = set.isEmpty() ? session->getDefaultAppEnvByICatalog(id, env.put(), 0, 1)
                                   : session->getAppEnv(set.getUTF8().c_str(), env.put(), 0);
    if (!got || !env) return 0;
    environments.emplace_back(id, std::move(env));
  }
  long done = 0;
  std::vector<uerError> errors;
  {
    DrawingOff drawing(m_window.m_recordList, static_cast<long>(rows.size()));
    for (auto& [id, env] : environments) {
      std::vector<long> ofCatalog;
      for (size_t i = 0; i < selection.size(); ++i)
        if (selection[i].catalogId == id) ofCatalog.push_back(selectedRows[i]);
      CSelectionHelper helper(session, m_window.m_collection, &ofCatalog, 1);
      done += run(helper, env.get(), static_cast<long>(ofCatalog.size()));
      errors.insert(errors.end(), helper.getErrors().begin(), helper.getErrors().end());
    }
  }
  environments.clear();
  if (!errors.empty()) uerShowErrors(errors);
  if (done) redrawChangedRecords();
  return done;
}

long CCatalogCommands::updateSelectedRecords(long mode) {
  return runWithCatalogEnvironments(17, [mode](CSelectionHelper& h, CAppEnv* env, long) {
    return h.UpdateSelectedAssetTags(env, mode);
  });
}

long CCatalogCommands::checkOutSelectedAssets() {
  return onSelection(m_window.m_recordList, m_window.m_collection, [](CSelectionHelper& h, long) { return h.CheckOutSelectedAssets(); });
}

long CCatalogCommands::undoCheckOutSelectedAssets() {
  return onSelection(m_window.m_recordList, m_window.m_collection,
                     [](CSelectionHelper& h, long) { return h.UndoCheckOutSelectedAssets(); });
}

long CCatalogCommands::checkInSelectedAssets() {
  return runWithCatalogEnvironments(17, [](CSelectionHelper& h, CAppEnv* env, long) {
    return h.CheckInSelectedAssets(env);
  });
}

CXString CCatalogCommands::historyText() {
  std::string text;
  onSelection(m_window.m_recordList, m_window.m_collection, [&](CSelectionHelper& h, long) {
    std::vector<CSelectionHelper::RecordHistory> all;
    h.GetHistoryOfSelectedAssets(&all);
    for (const auto& record : all) {
      text += (record.name.empty() ? "record " + std::to_string(record.key.recordId) : record.name) + ":\n";
      if (record.events.empty()) text += "  no check-outs\n";
      for (const qcore::HistoryEntry& e : record.events) {
        const CXString when = oiuTimeToStr(static_cast<DWORD>(e.time));
        text += "  " + when.getUTF8() + "  " + qcore::historyEventName(e.event) + "  " + e.login + "\n";
      }
    }
    return static_cast<long>(all.size());
  });
  return CXString::fromUTF8(text);
}

long CCatalogCommands::showHistoryOfSelectedAssets() {
  const CXString text = historyText();
  if (text.isEmpty()) return 0;
  dlgShowDialog(1, text, 1);
  return 1;
}

// ---- thumbnails and references

long CCatalogCommands::optimizeSelectedThumbnails() {
  const long done = onSelection(m_window.m_recordList, m_window.m_collection, [&](CSelectionHelper& h, long rows) {
    DrawingOff drawing(m_window.m_recordList, rows);
    return h.OptimizeSelectedThumbnails();
  });
  if (done) redrawChangedRecords();
  return done;
}

long CCatalogCommands::rotateSelectedThumbnails(long turn) {
  const long done = onSelection(m_window.m_recordList, m_window.m_collection, [&](CSelectionHelper& h, long rows) {
    DrawingOff drawing(m_window.m_recordList, rows);
    return h.RotateSelectedThumbnails(turn);
  });
  if (done) redrawChangedRecords();
  return done;
}

long CCatalogCommands::updateAssetReferences() {
  // The folders of the selected folder categories, where moved files are looked for.
  std::vector<std::string> folders;
  if (CCategoryWrapper* model = m_window.m_categoryPane ? m_window.m_categoryPane->getCurrentCategoryModel() : nullptr)
    for (const tCategoryPair& p : model->selection()) {
      qcore::Catalog* c = p.categoryID > 0 ? qcore::CatalogHub::instance().catalog(p.catalogID) : nullptr;
      if (!c) continue;
      qcore::CatalogLock lock(p.catalogID);
      qcore::Category category;
      if (c->categories().get(p.categoryID, &category) && category.kind == qcore::CategoryKind::Folder &&
          !category.directory.empty())
        folders.push_back(category.directory);
    }
  const long done = onSelection(m_window.m_recordList, m_window.m_collection,
                                [&](CSelectionHelper& h, long) { return h.UpdateSelectedAssetReferences(folders); });
  if (done) redrawChangedRecords();
  return done;
}

// ---- asset actions

long CCatalogCommands::runAssetAction(long command) {
  if (command == 1120) return showPreferences(&m_window, "ASSET_ACTIONS", "", "");
  CUI_MenuBar* bar = CUI_MenuBar::Instance();
  CUI_MenuItem* item = bar ? bar->getMenuItemByCommand(command) : nullptr;
  if (!item && m_window.m_contextMenu) item = m_window.m_contextMenu->getMenuItemByCommand(command);
  if (!item || item->getName().isEmpty()) return 0;
  const std::string name = item->getName().getUTF8();
  return onSelection(m_window.m_recordList, m_window.m_collection,
                     [&](CSelectionHelper& h, long) { return h.AssetActionForSelectedAssets(name); });
}

void CCatalogCommands::fillAssetActionMenu(CUI_Menu* menu, void* window) {
  auto* self = static_cast<CCatalogView*>(window);
  if (!menu || !self) return;
  while (menu->countMenuItems() > 0) menu->removeMenuItemAt(0);
  CQuorvelSession* session = self->m_collection ? self->m_collection->peekQuorvelSession() : nullptr;
  if (session && session->getPreferences()) {
    CAssetActions* actions = session->getPreferences()->getAssetActions();
    long command = 1121;
    for (long i = 0, n = actions->count(); i < n && command <= 1219; ++i, ++command) {
      std::string name;
      if (!actions->getName(i, &name)) break;
      const CXString text = CXString::fromUTF8(name);
      auto* item = new (std::nothrow) CUI_MenuItem;
      if (!item) {
        uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogView", __LINE__);
        break;
      }
      item->initialize(CUI_MenuItem::getNextMenuItemID(), text);
      item->setCommand(command);
      // In name order: before the first item whose text sorts after it.
      long at = 0;
      while (at < menu->countMenuItems() && menu->getMenuItem(at)->getName().compareTo(text, 1) <= 0) ++at;
      menu->addMenuItem(at, item);
      item->Release();
    }
  }
  if (menu->countMenuItems() > 0) menu->addSeparator(-1);
  auto* manage = new (std::nothrow) CUI_MenuItem;
  if (!manage) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogView", __LINE__);
    return;
  }
  // The framework's text, not the client's (its 32999 is another).
  manage->initialize(CUI_MenuItem::getNextMenuItemID(),
                     CXString(ursLoadString("OrvikLib", 32999, 0).value_or(u"Manage Asset Actions...")));
  manage->setCommand(1120);
  manage->setEnabled(self->permissions().hasUserPermission("$ManageUserAssetActions") ||
                     self->permissions().hasUserPermission("$ViewSharedAssetAction"));
  menu->addMenuItem(-1, manage);
  manage->Release();
}

// ---- catalogs of the window

long CCatalogCommands::closeChosenCatalog() {
  // One of several: a window keeps its last catalog (menu status 303 says so too).
  if (!m_window.m_collection || m_window.m_collection->countCatalogs() < 2) return 0;
  long index = -1;
  if (!m_window.chooseAssetHandlingSet(1, 0, 12, &index, nullptr, nullptr)) return 0;
  const CCatalogCollection* chosen = m_window.m_collection->getIndCatalog(index);
  if (!chosen || !removeCatalog(chosen->getCatalogID())) return 0;
  m_window.setModified(1);
  return 1;
}

long CCatalogCommands::removeCatalog(int32_t catalogId) {
  if (!m_window.m_collection || m_window.m_collection->getCatalogIndex(catalogId) < 0) return 0;
  // The plug-ins hear it while the catalog is still there.
  javaCatalogClosing(&m_window, catalogId);
  m_window.m_rows.forgetCurrentRecord();
  m_window.m_rows.clearRecordCache();
  // The closing notice reaches the category trees and the counts.
  if (!m_window.m_collection->removeCatalogByID(catalogId)) return 0;
  if (m_window.m_recordList) m_window.m_recordList->DeselectAll();
  m_window.reloadLayouts(0, 1);
  m_window.refillRecordList();
  m_window.updateTitle();
  return 1;
}

long CCatalogCommands::addServerCatalogs(CCatalogCollection* records) {
  if (!m_window.m_collection || !records || records->isClosed()) return 0;
  const int32_t catalogId = records->getID();
  const bool added = m_window.m_collection->getCatalogIndex(catalogId) < 0;
  if (added) {
    const qcore::Status st = m_window.m_collection->addCatalogByID(catalogId);
    if (!st) return reportStatus(st, "CatalogView", __LINE__, kErrComponent), 0;
  }
  for (int32_t record : records->recordIDs())
    if (m_window.m_collection->getAssetTagPosition(catalogId, record) < 0)
      m_window.m_collection->addAssetTagByID_DontSendCollectionChanged(catalogId, record);
  m_window.reloadLayouts(0, 1);
  // The new rows are sorted in where the window is sorted.
  GUID field{};
  long direction = 0;
  if (m_window.m_collection->getCurrentSort(&field, &direction)) m_window.m_sorting.sortByField(field);
  m_window.refillRecordList();
  m_window.setModified(1);
  m_window.updateCounts();
  if (added) {
    if (m_window.m_categoryPane) m_window.m_categoryPane->getCategoryTabManager().rebuildTrees();
    m_window.updateTitle();
    rememberLastCatalogs(&m_window);
    javaCatalogOpened(&m_window, catalogId);
  }
  return 1;
}

// ---- saved queries and query files (menus 350 and 351)

namespace {

// Each range: named queries from its first command, query files from its middle.
constexpr long kEnterpriseQueriesFirst = 1220, kEnterpriseFilesFirst = 1319, kEnterpriseQueriesLast = 1419;
constexpr long kQueriesFirst = 1420, kFilesFirst = 1519, kQueriesLast = 1619;

}  // namespace

std::string queryFolderPath() { return getQueryFolderPath(0); }

void CCatalogCommands::fillQueryMenu(CUI_Menu* menu, bool enterprise) {
  if (!menu) return;
  while (menu->countMenuItems() > 0) menu->removeMenuItemAt(0);
  const long first = enterprise ? kEnterpriseQueriesFirst : kQueriesFirst;
  const long filesFirst = enterprise ? kEnterpriseFilesFirst : kFilesFirst;
  const long last = enterprise ? kEnterpriseQueriesLast : kQueriesLast;
  // The named queries of the preferences, then every file of the query folder.
  CQuorvelSession* session = m_window.m_collection ? m_window.m_collection->peekQuorvelSession() : nullptr;
  long next = first;
  fillSavedQueriesMenu(menu, session, 0, first, &next, filesFirst - 1);
  fillQueryFilesMenu(menu, 0, menu->countMenuItems() > 0, filesFirst, last);
}

void CCatalogCommands::fillEnterpriseQueryMenu(CUI_Menu* menu, void* window) {
  if (auto* self = static_cast<CCatalogView*>(window)) self->m_commands.fillQueryMenu(menu, true);
}

void CCatalogCommands::fillStandardQueryMenu(CUI_Menu* menu, void* window) {
  if (auto* self = static_cast<CCatalogView*>(window)) self->m_commands.fillQueryMenu(menu, false);
}

long CCatalogCommands::runQueryMenuCommand(long command) {
  const bool enterprise = command <= kEnterpriseQueriesLast;
  CUI_MenuBar* bar = CUI_MenuBar::Instance();
  CUI_Menu* menu = bar ? bar->getMenuAndSubMenuByID(enterprise ? 350 : 351) : nullptr;
  CUI_MenuItem* item = menu ? menu->getMenuItemByCommand(command) : nullptr;
  if (!item || item->getName().isEmpty()) return 0;
  const long kind = queryItemKind(menu, command);
  if (!kind) return 0;
  return runQueryFromFile(item->getName().getUTF8(), kind == static_cast<long>(QueryItemKind::NamedQuery));
}

long CCatalogCommands::runQueryFromFile(const std::string& name, bool named) {
  if (!m_window.m_collection) return 0;
  auto report = [](const std::string& text, int line) {
    reportText(text, "CatalogView", line, kErrComponent);
    return 0L;
  };
  std::string text;
  if (named) {
    if (qcore::Status st = readNamedQuery(name, m_window.m_collection->peekQuorvelSession(), 0, &text, nullptr); !st)
      return report(st.message(), __LINE__);
  } else {
    // Only a file of the query folder itself, by its plain name.
    if (name.find('/') != std::string::npos || name == "." || name == "..")
      return report("\"" + name + "\" is no query file", __LINE__);
    if (qcore::Status st = readQueryFile(queryFolderPath() + "/" + name, &text, nullptr, nullptr); !st)
      return report(st.message(), __LINE__);
  }
  // Condition rows are run through their query-language form.
  std::string query;
  if (qcore::Status st = keptQueryToQueryLanguage(text, &query); !st)
    return report("the query \"" + name + "\" cannot be read: " + st.message(), __LINE__);
  std::vector<const qcore::Catalog*> catalogs;
  for (long i = 0; i < m_window.m_collection->countCatalogs(); ++i)
    if (const qcore::Catalog* c = m_window.m_collection->getIndCatalog(i)->getCatalog()) catalogs.push_back(c);
  std::vector<qcore::Query> queries;
  if (qcore::Status st = qcore::quQueryListFromString(query, 0, catalogs, qcore::TableKind::Records, &queries); !st) {
    reportStatus(st, "CatalogView", __LINE__, kErrComponent);
    return 0;
  }
  return findRecords(queries);
}

long CCatalogCommands::findRecords(const std::vector<qcore::Query>& queries) {
  if (!m_window.m_collection) return 0;
  m_window.m_rows.clearRecordCache();
  if (qcore::Status st = m_window.m_collection->findRecords(queries, qcore::SearchMethod::NewSet); !st) {
    reportStatus(st, "CatalogView", __LINE__, kErrComponent);
    return 0;
  }
  m_window.refillRecordList();
  return 1;
}
