// The catalog window's side of cataloging: choosing the catalog and the asset
// handling set, starting runs, taking their progress and their end.

#include <algorithm>
#include <filesystem>

#include "application/catalog/auto_sync.h"
#include "application/catalog/catalog_chooser.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/cataloging.h"
#include "application/catalog/record_list.h"
#include "application/base/start_state.h"
#include "application/catalog/catalog_windows.h"
#include "platform/orvik/strings_file.h"
#include "platform/win32/user/x11_exchange_text.h"
#include "platform/orvik/ustring.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_interfaces.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection_object.h"

namespace {
constexpr long kUsageCatalogAssets = 1;
constexpr long kStringPickAssets = 44110;

CCatalogView* windowBySerial(long serial) {
  CCatalogView* window = CCatalogWindows::findBySerial(serial);
  if (!window) return nullptr;
  return window;
}

std::string catalogName(int32_t catalogId) {
  const qcore::Catalog* catalog = qcore::CatalogHub::instance().catalog(catalogId);
  return catalog ? catalog->name() : std::string();
}
}  // namespace

long CCatalogView::countCatalogs() const { return m_collection ? m_collection->countCatalogs() : 0; }

long CCatalogView::countSelected() const {
  return m_recordList ? m_recordList->GetSelection().CountSelected() : 0;
}

long CCatalogView::countRecords() const {
  LONG count = 0;
  if (!m_collectionInterface || FAILED(m_collectionInterface->GetRecordCount(&count))) return 0;
  return count;
}

void CCatalogView::selectRecord(long row) {
  if (m_recordList) m_recordList->SelectOne(row);
}

long CCatalogView::getCatalogHandlingSet(int32_t catalogId, CXString* handlingSet) {
  if (!m_collection || !handlingSet) return 0;
  const long sets = m_collection->AH_GetCount();
  std::string name;
  if (sets > 1) {
    long ask = 0;
    const CXString catalog = CXString::fromUTF8(catalogName(catalogId));
    if (m_collection->AH_GetAskState(catalogName(catalogId).c_str(), &ask) && ask)
      return chooseAssetHandlingSet(1, 0, 16, nullptr, handlingSet, &catalog);
    if (!m_collection->AH_GetDefaultSet(1, &name)) return 0;
  } else if (sets == 1) {
    if (!m_collection->AH_GetIndSet(0, &name)) return 0;
  } else if (!m_collection->AH_GetDefaultSet(1, &name)) {
    return 0;
  }
  *handlingSet = CXString::fromUTF8(name);
  return 1;
}

long CCatalogView::chooseAssetHandlingSet(long option1, long option2, long usage, long* catalogIndex,
                                          CXString* handlingSet, const CXString* preselect) {
  if (!m_collection) return 0;
  const long n = countCatalogs();
  long records = 0, categories = 0, kind = 0;
  CChooseCatalogDialogFromSC::usageRights(usage, &records, &categories, &kind);
  // A catalog taken without the dialog passes the same test the dialog
  // applies to the catalogs it offers.
  auto passes = [&](long index) {
    const CCatalogCollection* c = index >= 0 ? m_collection->getIndCatalog(index) : nullptr;
    return c && CCatalogPermissions::canAdministerCatalog(this, c->getCatalogID(), records, categories, kind);
  };
  auto give = [&](long index, const std::string& set) {
    if (!passes(index)) return 0L;
    if (catalogIndex) *catalogIndex = index;
    if (handlingSet) *handlingSet = CXString::fromUTF8(set);
    return 1L;
  };
  CXString name = preselect ? *preselect : CXString();
  std::string set;
  bool setFixed = false;
  if (!CChooseCatalogDialogFromSC::UseSet(usage)) {
    if (n <= 1) return give(0, std::string());
    setFixed = true;
  } else {
    long state = 0;
    if (!m_collection->AH_GetState(&state)) return 0;
    const long sets = m_collection->AH_GetCount();
    auto defaultSet = [&](long flag) { return m_collection->AH_GetDefaultSet(flag, &set) != 0; };
    auto onlyOrDefault = [&] { return sets == 1 ? m_collection->AH_GetIndSet(0, &set) != 0 : defaultSet(1); };
    if (n == 1) {
      if (sets < 2) return onlyOrDefault() ? give(0, set) : 0;
      const std::string first = catalogName(m_collection->getIndCatalog(0)->getCatalogID());
      long ask = 0;
      if (!m_collection->AH_GetAskState(state ? first.c_str() : "", &ask)) return 0;
      if (!ask) return defaultSet(1) ? give(0, set) : 0;
      if (usage == 1) usage = 16;
      if (name.isEmpty()) name = CXString::fromUTF8(first);
    } else if (sets >= 2 && state) {
      if (!name.isEmpty()) {
        long ask = 0;
        if (!m_collection->AH_GetAskState(name.getUTF8().c_str(), &ask)) return 0;
        if (!ask) {
          if (!defaultSet(usage == 1 || usage == 16 || usage == 17 ? 1 : 0)) return 0;
          for (long i = 0; i < n; ++i) {
            const CCatalogCollection* c = m_collection->getIndCatalog(i);
            if (!c) return 0;
            if (catalogName(c->getCatalogID()) == name.getUTF8()) return give(i, set);
          }
          return 0;  // no catalog of that name
        }
      }
    } else if (sets >= 2) {
      long ask = 0;
      if (!m_collection->AH_GetAskState("", &ask)) return 0;
      if (usage == 1 && !ask) {
        // The default set; the dialog only chooses the catalog.
        if (!defaultSet(1)) return 0;
        setFixed = true;
      }
    } else if (usage == 1) {
      if (!onlyOrDefault()) return 0;
      setFixed = true;
    }
  }
  t_CatalogDialogParam param;
  param.window = this;
  param.collection = m_collection;
  param.option1 = option1;
  param.option2 = option2;
  param.usage = usage;
  param.catalogName = name;
  param.filter = &CCatalogPermissions::canAdministerCatalog;
  param.setFixed = setFixed;
  CChooseCatalogDialogFromSC chooser(param, applicationResourceModule());
  if (chooser.DoModalDialog() != 1) return 0;
  if (!setFixed) set = chooser.GetSelectedHandlingSet().getUTF8();
  return give(chooser.GetSelectedCatalogIndex(), set);
}

long CCatalogView::startCataloging(const std::vector<std::string>* assets, const CXString* handlingSet,
                                   long catalogId, long categoryId, long autoSyncCategoryId) {
  if (!m_collection) return 0;
  CXString set;
  int32_t target = 0;
  if (catalogId == -1) {
    long index = -1;
    if (!chooseAssetHandlingSet(1, 0, kUsageCatalogAssets, &index, &set, nullptr)) return 0;
    const CCatalogCollection* c = index >= 0 ? m_collection->getIndCatalog(index) : nullptr;
    if (!c) return 0;
    target = c->getCatalogID();
  } else {
    target = static_cast<int32_t>(catalogId);
    if (!m_collection->getCatalogByID(target)) return 0;
    if (handlingSet && !handlingSet->isEmpty()) set = *handlingSet;
    else if (!getCatalogHandlingSet(target, &set)) return 0;
  }
  // The run itself adds records: the right is asked before it starts.
  if (!m_permissions.canCreateRecords(target, 1)) {
    uerNoError_func(kErrComponent, 0, 0, 0, "CatalogView", __LINE__);
    return 0;
  }
  CQuorvelSession* session = m_collection->peekQuorvelSession();
  CInterfacePtr<CAppEnv> env;
  if (!session || !session->getAppEnv(set.getUTF8().c_str(), env.put(), 0) || !env) return 0;

  std::vector<std::string> picked;
  if (!assets) {
    const std::u16string title = ursLoadString("Strings", kStringPickAssets, 0).value_or(u"Catalog Assets");
    CP_SelectFile_Dialog dialog;
    if (!dialog.AskForFile(CXString(title), nullptr, -1, true, nullptr, CXString(), kSF_MustExist | kSF_FoldersToo,
                           CXString()))
      return 0;
    for (long i = 0; i < dialog.GetFileCount(); ++i) picked.push_back(dialog.GetNthFileSpec(i).Path());
    if (picked.empty()) return 0;
  } else {
    picked = *assets;
  }

  // A catalog of a server is cataloged by the server's cataloger manager,
  // which its database's remote side names by number.
  LONG serverNumber = 0;
  bool remoteCatalog = false;
  if (qcore::ICatalog* catalog = m_collection->getCatalogByID(target)->peekICatalog()) {
    CInterfacePtr<qcore::IDatabase> database;
    CInterfacePtr<qcore::IRemoteDatabase> remoteDatabase;
    if (SUCCEEDED(catalog->GetDatabase(database.put())) && database &&
        SUCCEEDED(database->QueryInterface(qcore::IID_IRemoteDatabase, reinterpret_cast<void**>(remoteDatabase.put()))))
      remoteCatalog = SUCCEEDED(remoteDatabase->GetCatalogNumber(&serverNumber));
  }
  std::unique_ptr<CCatalogAssetsLocalThread> thread;
  if (remoteCatalog && session->getServer()) {
    auto* remote = new (std::nothrow) CCatalogAssetsRemoteThread(
        m_serial, m_collection, env.get(), target, categoryId, session->getServer(), static_cast<int32_t>(serverNumber),
        picked, set.getUTF8(), autoSyncCategoryId);
    thread.reset(remote);
    // Only assets that could be written as text are handed to the server.
    if (remote && !remote->hasAssetsText()) {
      uerNoError_func(kErrComponent, 0, 0, 0, "CatalogView", __LINE__);
      return 0;
    }
  } else {
    thread.reset(new (std::nothrow) CCatalogAssetsLocalThread(m_serial, m_collection, env.get(), target, categoryId,
                                                              std::move(picked), autoSyncCategoryId));
  }
  env.release();
  if (!thread) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogView", __LINE__);
    return 0;
  }
  thread->dialog().SetThread(1);
  CCatalogAssetsLocalThread* raw = thread.get();
  m_catalogingThreads.push_back(std::move(thread));
  if (!raw->start()) {
    m_catalogingThreads.pop_back();
    if (autoSyncCategoryId != -1 && m_autoSync) m_autoSync->removePending(target, autoSyncCategoryId);
    return 0;
  }
  return 1;
}

long CCatalogView::notifyCatalogingProgress(long method, int32_t catalogId, const std::string& name,
                                            int32_t recordId, const std::string& /*error*/, long done, long total) {
  if (method == kAssetNothing || !cthIsMainThread()) return 0;
  if ((method == kAssetAdded || method == kAssetUpdated) && recordId > 0 && m_collection &&
      m_collection->getCatalogByID(catalogId))
    m_collection->addAssetTagByID(catalogId, recordId);
  (void)name, (void)done, (void)total;  // the progress window follows the run's own notices
  return 1;
}

void CCatalogView::showCatalogingNotice(CCatalogAssetsLocalThread* thread) {
  const auto it = std::find_if(m_catalogingThreads.begin(), m_catalogingThreads.end(),
                               [&](const auto& t) { return t.get() == thread; });
  if (it == m_catalogingThreads.end() || thread->isFinished()) return;
  long number = 0;
  const std::string path = thread->takeAssetNotice(&number);
  if (number > 0) thread->dialog().update(path, number, thread->progress().getTotal());
}

CCatalogingProgressDialog* CCatalogView::currentProgressDialog() const {
  for (auto it = m_catalogingThreads.rbegin(); it != m_catalogingThreads.rend(); ++it)
    if (!(*it)->isFinished()) return &(*it)->dialog();
  return nullptr;
}

void CCatalogView::catalogingThreadDone(CCatalogAssetsLocalThread* thread) {
  auto it = std::find_if(m_catalogingThreads.begin(), m_catalogingThreads.end(),
                         [&](const auto& t) { return t.get() == thread; });
  if (it == m_catalogingThreads.end()) return;
  const int32_t catalogId = thread->catalogId();
  const long autoSyncCategory = thread->autoSyncCategoryId();
  thread->markFinished();
  thread->dialog().SetThread(0);
  m_catalogingThreads.erase(it);  // joins: run has posted its last action
  if (autoSyncCategory != -1 && m_autoSync) m_autoSync->categoryDone(catalogId, autoSyncCategory);
  // The new records joined at the end: a sorted window sorts again, keeping
  // its field and direction.
  GUID field{};
  long direction = 0;
  if (m_collection && m_collection->getCurrentSort(&field, &direction)) m_sorting.sortByField(field);
  if (m_closeWhenCatalogingEnds && m_catalogingThreads.empty()) {
    m_closeWhenCatalogingEnds = 0;
    DoClose();  // deletes the window
  }
}

namespace {
enum : long { kProgressStop = 2, kProgressAsset = 3, kProgressCount = 4 };
}

CCatalogingProgressDialog::CCatalogingProgressDialog()
    : CUI_Dialog(nullptr, "Dlg CatalogingProgress", applicationResourceModule(),
                 nullptr, nullptr, 0) {}

void CCatalogingProgressDialog::SetThread(long running) {
  m_running = running;
  if (running) {
    if (CreateDialogUI()) Show();
  } else if (IsVisible()) {
    Hide();
  }
}

void CCatalogingProgressDialog::update(const std::string& assetPath, long number, long total) {
  std::string name = std::filesystem::path(assetPath).filename().string();
  if (name.empty()) name = assetPath;
  m_assetName = name;
  m_done = number;
  m_total = total;
  if (!GetItemByID(kProgressAsset)) return;
  SetItemText(kProgressAsset, CXString::fromUTF8(name));
  SetItemText(kProgressCount, CXString::fromUTF8(std::to_string(number) + " of " + std::to_string(total)));
  // Now, not when the loop next idles: the notices come while the run goes.
  Flush();
}

void CCatalogingProgressDialog::Stop() {
  m_stopped = true;
  if (m_progress) m_progress->cancel();
  if (GetItemByID(kProgressStop)) EnableItem(kProgressStop, false);
}

void CCatalogingProgressDialog::ListenForMessage(const CP_Message& message) {
  if (message.code == kCP_MsgClicked && MessageItemID(message) == kProgressStop) {
    Stop();
    return;
  }
  CUI_Dialog::ListenForMessage(message);
}

long CCatalogingProgressAction::doAction() {
  if (CCatalogView* window = windowBySerial(m_windowSerial))
    window->notifyCatalogingProgress(m_method, m_catalogId, m_assetName, m_recordId, m_errorText, m_done, m_total);
  return 1;
}

long CCatalogingNoticeAction::doAction() {
  if (CCatalogView* window = windowBySerial(m_windowSerial)) window->showCatalogingNotice(m_thread);
  return 1;
}

long CShowErrorListLaterAction::doAction() {
  uerShowErrors(m_errors);
  return 1;
}

long CCatalogingDoneAction::doAction() {
  // A closed window joined and deleted its threads already.
  if (CCatalogView* window = windowBySerial(m_windowSerial)) window->catalogingThreadDone(m_thread);
  return 1;
}

long CCatalogAssetsAction::doAction() {
  CCatalogView* window = windowBySerial(m_windowSerial);
  if (!window) return 1;
  const CXString set = CXString::fromUTF8(m_handlingSet);
  window->startCataloging(&m_assets, m_handlingSet.empty() ? nullptr : &set, m_catalogId, m_categoryId, -1);
  return 1;
}

long postCatalogAssets(long windowSerial, std::vector<std::string> assets, const std::string& handlingSet,
                       long catalogId, long categoryId) {
  auto* action = new (std::nothrow)
      CCatalogAssetsAction(windowSerial, std::move(assets), handlingSet, catalogId, categoryId);
  if (!action) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogView", __LINE__);
    return 0;
  }
  if (action->executeInMainThreadInternal()) return 1;
  if (!action->wasHandedOver()) delete action;
  return 0;
}

std::vector<std::string> droppedAssetPaths(const std::vector<uint8_t>* hdrop, const std::vector<uint8_t>* url) {
  if (hdrop && !hdrop->empty()) return xexReadHDrop(hdrop->data(), hdrop->size());
  if (url && !url->empty()) {
    const auto end = std::find(url->begin(), url->end(), uint8_t{0});
    return xexReadUriList(std::string_view(reinterpret_cast<const char*>(url->data()),
                                           static_cast<size_t>(end - url->begin())));
  }
  return {};
}
