// The worker side of a cataloging run. (The window's side, and the actions
// that reach it, are in cataloging_runs.cpp.)

#include "application/catalog/cataloging.h"

#include "application/base/java_events.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/cataloger.h"
#include "platform/qcore/cataloger_manager.h"
#include "platform/qcore/server.h"
#include "platform/qcore/super_collection.h"

namespace {

// Hands an action to the main thread; the poster keeps (and deletes) one that
// was not handed over.
void post(CThreadAction* action) {
  // Takes the result of a nothrow new as it is: a null from a failed allocation is dropped here,
  // so callers need no check of their own.
  if (!action) return;
  if (!action->executeInMainThreadInternal() && !action->wasHandedOver()) delete action;
}

// What the static callback needs to know of its run, passed through the cataloger as a void
// pointer. It lives on the stack of run(), so whatever outlasts the call, such as a posted action,
// has to copy its values.
struct RunContext {
  long windowSerial;
  int32_t catalogId;
  long runID;  // the plug-ins' name of the run
  CCatalogCollection* collection;  // the catalog's collection in the window (the plug-ins' events carry it), or null
};

}  // namespace

// An empty `runFailure` stands for a run that went through and adds nothing. With a failure text
// and two asset errors the list has three entries, the run's own first; with neither it is empty,
// which finishRun() takes as nothing to show.
std::vector<uerError> catalogingErrorList(const std::vector<uerError>& assetErrors, const std::string& runFailure) {
  std::vector<uerError> list;
  if (!runFailure.empty()) {
    uerError whole;
    whole.code = kErrComponent;
    whole.source = "CatalogView";
    whole.text = CXString::fromUTF8(runFailure);
    list.push_back(std::move(whole));
  }
  list.insert(list.end(), assetErrors.begin(), assetErrors.end());
  return list;
}

CCatalogAssetsLocalThread::CCatalogAssetsLocalThread(long windowSerial, CSuperCollection* collection, CAppEnv* env,
                                                     int32_t catalogId, long categoryId,
                                                     std::vector<std::string> assets, long autoSyncCategoryId)
    : m_windowSerial(windowSerial),
      m_collection(collection),
      m_env(env),
      m_catalogId(catalogId),
      m_categoryId(categoryId),
      m_assets(std::move(assets)),
      m_autoSyncCategoryId(autoSyncCategoryId) {
  // Balanced by the Release() in the destructor, so the worker can use the collection even after
  // the window has let go of it.
  if (m_collection) m_collection->AddRef();
  m_dialog.setCatalogingProgress(&m_progress);
  // The listener holds a bare `this`, which is why the destructor has to end the run before any
  // member goes.
  m_progress.setAssetListener([this] { postAssetNotice(); });
}

// The exchange lets one notice through at a time. When assets 4, 5 and 6 begin before the main
// thread gets to the notice posted for 4, no second one is posted, and takeAssetNotice() then
// reads asset 6. Each way out that leaves no notice on its way must clear the flag, or the
// progress window would hear of no further asset.
void CCatalogAssetsLocalThread::postAssetNotice() {
  if (m_noticePending.exchange(true)) return;
  auto* notice = new (std::nothrow) CCatalogingNoticeAction(m_windowSerial, this);
  if (!notice) {
    m_noticePending = false;
    return;
  }
  if (!notice->executeInMainThreadInternal()) {
    // An action that was handed over belongs to the receiver even when the call reports failure;
    // deleting it here as well would free it twice.
    if (!notice->wasHandedOver()) delete notice;
    m_noticePending = false;
  }
}

std::string CCatalogAssetsLocalThread::takeAssetNotice(long* number) {
  // Cleared before the asset is read. An asset that begins in between then posts a notice of its
  // own, at worst showing the same asset twice; in the reverse order it would find the flag still
  // set and go unannounced.
  m_noticePending = false;
  return m_progress.currentAsset(number);
}

// Cancel comes before join, so that the wait lasts no longer than the work in hand rather than the
// whole list. The dialog, the progress and the collection are let go only after the worker has
// ended, since it uses them until then.
CCatalogAssetsLocalThread::~CCatalogAssetsLocalThread() {
  m_progress.cancel();
  join(-1);
  m_dialog.setCatalogingProgress(nullptr);
  if (m_collection) m_collection->Release();
}

// The callback of local and remote runs alike. It touches no window: the outcome goes out as an
// action carrying the window's serial number and, when there is Java, as an event to the plug-ins.
// An asset with nothing done to it is reported to neither.
void CCatalogAssetsLocalThread::onLocalAssetProcessed(CCatalogCollection* prepared, assetProcessingMethod method,
                                                      const char* path, int32_t recordId, long done, long total,
                                                      void* context) {
  const auto* run = static_cast<const RunContext*>(context);
  if (method == kAssetNothing) return;
  post(new (std::nothrow) CCatalogingProgressAction(run->windowSerial, method, run->catalogId, path ? path : "",
                                                    recordId, "", done, total));
  // Whatever is not added, updated or skipped counts as failed, so a new processing method needs a
  // branch here.
  const long kind = method == kAssetAdded     ? JE_ASSET_ADDED
                    : method == kAssetUpdated ? JE_ASSET_UPDATED
                    : method == kAssetSkipped ? JE_ASSET_IGNORED
                                              : JE_ASSET_FAILED;
  // The collection handed to the callback goes first; the one found at the start of the run stands
  // in when it is null.
  if (CJavaEvents* java = javaEvents())
    java->postCatalogingAsset(kind, run->runID, prepared ? prepared : run->collection, path, recordId, "");
}

// The thread's ID names the run in the started, asset and finished events, so all three must use
// the same value.
long CCatalogAssetsLocalThread::run() {
  if (CJavaEvents* java = javaEvents()) java->postCatalogingStarted(static_cast<long>(getThreadID()), nullptr);
  CCataloger cataloger(m_env.get(), m_catalogId);
  RunContext context{m_windowSerial, m_catalogId, static_cast<long>(getThreadID()),
                     m_collection ? m_collection->getCatalogByID(m_catalogId) : nullptr};
  // Any negative category becomes -1: -5 gives -1, while 12 stays 12.
  const int32_t category = m_categoryId < 0 ? -1 : static_cast<int32_t>(m_categoryId);
  cataloger.CatalogAssets(nullptr, m_assets, onLocalAssetProcessed, &context, category, 0, &m_progress);
  finishRun(cataloger.getErrors(), cataloger.getStatus());
  // The window may already be handling the end of the run here. The object still exists, because
  // its destructor joins this function first.
  return cataloger.getStatus() ? 1 : 0;
}

// Both kinds of run end here. The errors are posted ahead of the end, and a successful status
// gives an empty failure text, so that only the asset errors are listed.
void CCatalogAssetsLocalThread::finishRun(const std::vector<uerError>& assetErrors, const qcore::Status& status) {
  const std::string failure = status ? std::string() : status.message();
  std::vector<uerError> errors = catalogingErrorList(assetErrors, failure);
  if (!errors.empty()) post(new (std::nothrow) CShowErrorListLaterAction(std::move(errors)));
  // Last: once the window has this, it may join and delete the thread. With
  // Java the event manager ends the run once the plug-ins heard its end.
  auto* done = new (std::nothrow) CCatalogingDoneAction(m_windowSerial, this);
  if (CJavaEvents* java = javaEvents(); java && done)
    java->postCatalogingFinished(static_cast<long>(getThreadID()), nullptr, done);
  else
    post(done);
}

// The base gets an empty asset list, since a remote run sends its assets as one text made here.
// run() does not look at whether that text could be made, so hasAssetsText() has to be asked
// before the thread is started.
CCatalogAssetsRemoteThread::CCatalogAssetsRemoteThread(long windowSerial, CSuperCollection* collection, CAppEnv* env,
                                                       int32_t catalogId, long categoryId, CServer* server,
                                                       int32_t serverCatalogNumber,
                                                       const std::vector<std::string>& assets,
                                                       std::string handlingSet, long autoSyncCategoryId)
    : CCatalogAssetsLocalThread(windowSerial, collection, env, catalogId, categoryId, {}, autoSyncCategoryId),
      m_server(server),
      m_serverCatalogNumber(serverCatalogNumber),
      m_handlingSet(std::move(handlingSet)) {
  if (m_server) m_server->AddRef();
  m_textMade = CCatalogerManager::assetAccessCollectionToString(assets, &m_assetsText);
}

CCatalogAssetsRemoteThread::~CCatalogAssetsRemoteThread() {
  // The run uses this object's members: it ends before they go.
  progress().cancel();
  join(-1);
  if (m_server) m_server->Release();
}

long CCatalogAssetsRemoteThread::run() {
  if (CJavaEvents* java = javaEvents()) java->postCatalogingStarted(static_cast<long>(getThreadID()), nullptr);
  RunContext context{m_windowSerial, m_catalogId, static_cast<long>(getThreadID()),
                     m_collection ? m_collection->getCatalogByID(m_catalogId) : nullptr};
  const int32_t category = m_categoryId < 0 ? -1 : static_cast<int32_t>(m_categoryId);
  std::vector<uerError> errors;
  qcore::Status status;
  CQuorvelSession* session = m_collection ? m_collection->peekQuorvelSession() : nullptr;
  // The server's catalog of that number, by the name it has there now.
  const CServerCatalogs catalogs = m_server->getServerCatalogs();
  const CServerCatalog* serverCatalog = catalogs.getServerCatalogByID1(m_serverCatalogNumber);
  // A catalog gone from the server fails the run without calling the manager. For number 7 the
  // error list then holds the single entry "the server has no catalog number 7 any more", and the
  // window still gets the end of the run.
  if (!serverCatalog)
    status = qcore::fail(qcore::Error::NotFound,
                         "the server has no catalog number " + std::to_string(m_serverCatalogNumber) + " any more");
  else
    CCatalogerManager::catalogAsset(m_server, session, serverCatalog->getName(), m_assetsText, m_handlingSet,
                                    onLocalAssetProcessed, &context, category, &m_progress, &errors, &status);
  finishRun(errors, status);
  return status ? 1 : 0;
}
