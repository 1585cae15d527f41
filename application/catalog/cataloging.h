#pragma once
// Cataloging runs of a catalog window. Each run catalogs a list of assets
// into one catalog on a worker thread of its own. The worker holds what it
// needs by reference (the collection, the environment) and knows its window
// only by serial number: progress, new rows, the error list and the end of
// the run reach the window as thread actions on the main thread, which finds
// the window again (or not, once it closed). The window owns its threads; a
// finished thread is joined and deleted on the main thread.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/thread.h"
#include "platform/orvik/thread_action.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/qcore/cataloging_progress.h"
#include "platform/qcore/status.h"

class CAppEnv;
class CCatalogView;
class CSuperCollection;

// The progress window of a run ("Dlg CatalogingProgress", modeless): the
// asset the run works on and its number of how many; Stop cancels the run
// after that asset. Shown while the run goes, on the main thread only.
class CCatalogingProgressDialog : public CUI_Dialog {
 public:
  CCatalogingProgressDialog();
  void setCatalogingProgress(CCatalogingProgress* progress) { m_progress = progress; }
  // 1: the run started, the window shows; 0: it ended, the window goes.
  void SetThread(long running);
  // Shows the file of `assetPath` and "number of total", painted at once.
  void update(const std::string& assetPath, long number, long total);
  void Stop();
  void ListenForMessage(const CP_Message& message) override;
  const std::string& assetName() const { return m_assetName; }
  long done() const { return m_done; }
  long total() const { return m_total; }
  long isRunning() const { return m_running; }
  bool stopRequested() const { return m_stopped; }

 private:
  CCatalogingProgress* m_progress = nullptr;
  std::string m_assetName;
  long m_done = 0, m_total = 0, m_running = 0;
  bool m_stopped = false;
};

class CCatalogAssetsLocalThread : public CCthThread {
 public:
  // Holds a reference to the collection and the environment.
  CCatalogAssetsLocalThread(long windowSerial, CSuperCollection* collection, CAppEnv* env, int32_t catalogId,
                            long categoryId, std::vector<std::string> assets, long autoSyncCategoryId);
  ~CCatalogAssetsLocalThread() override;

  CCatalogingProgress& progress() { return m_progress; }
  CCatalogingProgressDialog& dialog() { return m_dialog; }
  int32_t catalogId() const { return m_catalogId; }
  long autoSyncCategoryId() const { return m_autoSyncCategoryId; }
  // Set on the main thread when the run's end reached the window.
  bool isFinished() const { return m_finished; }
  void markFinished() { m_finished = true; }
  // On the main thread: the asset the run began on last and its number;
  // the worker may post its next notice from now on.
  std::string takeAssetNotice(long* number);

 protected:
  long run() override;
  static void onLocalAssetProcessed(class CCatalogCollection* collection, assetProcessingMethod method,
                                    const char* path, int32_t recordId, long done, long total, void* context);
  // Posts the run's errors (a failure of the whole run first) and its end.
  void finishRun(const std::vector<uerError>& assetErrors, const qcore::Status& status);
  // On the worker, as the run begins on an asset: tells the window unless a
  // notice is still on its way (the window then takes the latest asset).
  void postAssetNotice();

  long m_windowSerial;
  CSuperCollection* m_collection;
  CInterfacePtr<CAppEnv> m_env;
  int32_t m_catalogId;
  long m_categoryId;
  std::vector<std::string> m_assets;
  long m_autoSyncCategoryId;
  CCatalogingProgress m_progress;
  CCatalogingProgressDialog m_dialog;
  bool m_finished = false;
  std::atomic<bool> m_noticePending{false};
};

// A run into a catalog of a server: the server's cataloger manager does the
// work (the assets travel as text); progress, rows and errors reach the
// window as in a local run.
class CCatalogAssetsRemoteThread : public CCatalogAssetsLocalThread {
 public:
  // Holds a reference to the server. The catalog is named on the server by
  // its number there (its database's IRemoteDatabase gives it).
  CCatalogAssetsRemoteThread(long windowSerial, CSuperCollection* collection, CAppEnv* env, int32_t catalogId,
                             long categoryId, class CServer* server, int32_t serverCatalogNumber,
                             const std::vector<std::string>& assets, std::string handlingSet, long autoSyncCategoryId);
  ~CCatalogAssetsRemoteThread() override;
  // The assets could be written as text (a path holding a line end cannot).
  bool hasAssetsText() const { return m_textMade; }

 protected:
  long run() override;

 private:
  class CServer* m_server;
  int32_t m_serverCatalogNumber;
  std::string m_assetsText, m_handlingSet;
  bool m_textMade = false;
};

// One processed asset, handed to the window on the main thread.
class CCatalogingProgressAction : public CThreadAction {
 public:
  CCatalogingProgressAction(long windowSerial, long method, int32_t catalogId, std::string assetName,
                            int32_t recordId, std::string errorText, long done, long total)
      : CThreadAction(0, 1),
        m_windowSerial(windowSerial),
        m_method(method),
        m_catalogId(catalogId),
        m_assetName(std::move(assetName)),
        m_recordId(recordId),
        m_errorText(std::move(errorText)),
        m_done(done),
        m_total(total) {}
  long doAction() override;

 private:
  long m_windowSerial;
  long m_method;
  int32_t m_catalogId;
  std::string m_assetName;
  int32_t m_recordId;
  std::string m_errorText;
  long m_done, m_total;
};

// An action about one run of a window, which it finds again by its serial
// number (or not, once it closed).
class CCatalogingRunAction : public CThreadAction {
 public:
  CCatalogingRunAction(long windowSerial, CCatalogAssetsLocalThread* thread)
      : CThreadAction(0, 1), m_windowSerial(windowSerial), m_thread(thread) {}

 protected:
  long m_windowSerial;
  CCatalogAssetsLocalThread* m_thread;
};

// The asset a run began on, for its progress window: the window finds the
// thread again (or not, once the run ended) and asks it.
class CCatalogingNoticeAction : public CCatalogingRunAction {
 public:
  using CCatalogingRunAction::CCatalogingRunAction;
  long doAction() override;
};

// The errors a worker collected, shown on the main thread as one list.
class CShowErrorListLaterAction : public CThreadAction {
 public:
  explicit CShowErrorListLaterAction(std::vector<uerError> errors) : CThreadAction(0, 1), m_errors(std::move(errors)) {}
  long doAction() override;

 private:
  std::vector<uerError> m_errors;
};

// The end of a run: the window takes its thread back.
class CCatalogingDoneAction : public CCatalogingRunAction {
 public:
  using CCatalogingRunAction::CCatalogingRunAction;
  long doAction() override;
};

// The error list of a run: each asset that failed, and a failure of the run
// as a whole ahead of them.
std::vector<uerError> catalogingErrorList(const std::vector<uerError>& assetErrors, const std::string& runFailure);

// Dropped or pasted assets cataloged on the main thread: the window (found
// again by its serial number) starts a run with them.
class CCatalogAssetsAction : public CThreadAction {
 public:
  CCatalogAssetsAction(long windowSerial, std::vector<std::string> assets, std::string handlingSet, long catalogId,
                       long categoryId)
      : CThreadAction(0, 1),
        m_windowSerial(windowSerial),
        m_assets(std::move(assets)),
        m_handlingSet(std::move(handlingSet)),
        m_catalogId(catalogId),
        m_categoryId(categoryId) {}
  long doAction() override;

 private:
  long m_windowSerial;
  std::vector<std::string> m_assets;
  std::string m_handlingSet;
  long m_catalogId, m_categoryId;
};

// Hands the assets to the window's cataloging on the main thread; 1 when posted.
long postCatalogAssets(long windowSerial, std::vector<std::string> assets, const std::string& handlingSet,
                       long catalogId, long categoryId);

// The files a drop or paste offers: a CF_HDROP block, or a link
// ("UniformResourceLocator", 8-bit, ended by NUL) to a local file. Other links
// name nothing that can be cataloged here.
std::vector<std::string> droppedAssetPaths(const std::vector<uint8_t>* hdrop, const std::vector<uint8_t>* url);
