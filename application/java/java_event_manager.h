#pragma once
// CJavaEventManager: the application's events for the Java plug-ins, in 35
// kinds. A posting operation fills one CJavaEventAction and hands it on: queued
// on the Java VM thread, waited for there, or run on the main thread; the
// action's execute delivers it into the Java fire methods
// (java_event_action.cpp). The manager also keeps the menu and toolbar
// commands that plug-ins handle themselves (bit sets of command numbers 0 to
// 65535; other numbers are refused), and two flags: a plug-in supplies
// thumbnails, a plug-in listens to cataloging runs. Its count belongs to the
// application object. It also carries the calls of other programs to the Java
// plug-in manager (the ZAB thread).

#include "application/base/java_events.h"
#include <jni.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/com/guid.h"
#include "platform/orvik/thread_action.h"
#include "platform/orvik/xstring.h"

class CJavaVM;
class CCatalogView;
class CCategoryWrapper;
class CCatalogCollection;
namespace qcore {
struct IAssetTagSuperCollection;
}
using CJavaSuperCollection = qcore::IAssetTagSuperCollection;


// The command numbers a set holds; plug-ins give them, so others are refused.
inline constexpr long kJavaCommandFirst = 0;
inline constexpr long kJavaCommandLast = 65535;

// 1 while the application runs a command for a plug-in's default action (main thread only).
extern long g_defaultActionRunning;

// A set of command numbers: one bit per number, bytes added as numbers need
// them, never shrinking.
class CJavaCommandSet {
 public:
  // 0 for a number outside 0-65535 or when the set cannot grow.
  long set(long command, bool in);
  // 0 for a number outside the range (the answer then untouched); else 1 with
  // the answer (0 for a number beyond the bytes).
  long test(long command, long* in) const;
  size_t byteCount() const;

 private:
  mutable std::mutex m_lock;
  std::vector<uint8_t> m_bits;
};

class CJavaEventManager final : public CJavaEvents {
 public:
  CJavaEventManager() = default;
  long initialize(CJavaVM* vm);
  long AddRef() { return ++m_refCount; }
  // Destroys the manager when the count drops to 0; the new count.
  long Release();
  CJavaVM* vm() const { return m_vm; }

  // The commands plug-ins handle.
  long setMenuItemListener(long command, long flag) { return m_menuItems.set(command, flag != 0); }
  long setToolbarButtonListener(long command, long flag) { return m_toolbarButtons.set(command, flag != 0); }
  long hasMenuItemListener(long command, long* in) const { return m_menuItems.test(command, in); }
  long hasToolbarButtonListener(long command, long* in) const { return m_toolbarButtons.test(command, in); }
  // Whether a plug-in handles the command, as a menu item or a toolbar button (in *answer).
  long hasListener(long command, long* answer) const;
  const CJavaCommandSet& menuItems() const { return m_menuItems; }
  long setUseCustomShowThumbnailHandler(void* recordCollection, long flag);
  void setUseCustomCatalogingListener(long flag) { m_catalogingListener = flag; }
  long showThumbnailHandler() const { return m_showThumbnailHandler; }
  long catalogingListener() const { return m_catalogingListener; }

  // Posting (each 1 when handed on, else 0; see java_event_action.h).
  long postFrontCollectionChanged();
  long postCatalogOpened(CJavaSuperCollection* superCollection, CCategoryWrapper* model, long catalogID);
  long sendCatalogClosed(CJavaSuperCollection* superCollection, CCategoryWrapper* model, long catalogID);
  long postCatalogClosedSync(CJavaSuperCollection* superCollection, CCategoryWrapper* model, long catalogID);
  // The window by its serial number: found again on the user-interface thread.
  long postCatalogClosedOver(long catalogID, long windowSerial);
  long postRecordSelectionChanged(CJavaSuperCollection* superCollection, CCategoryWrapper* model);
  long postCategorySelectionChanged(CJavaSuperCollection* superCollection, CCategoryWrapper* model);
  long postCatalogingStarted(long runID, CCatalogCollection* catalogCollection) override;
  // `completion` ends the run (run on the main thread after Java heard the
  // end); it is the manager's from here on, whatever the result.
  long postCatalogingFinished(long runID, CCatalogCollection* catalogCollection, CThreadAction* completion) override;
  // Only while a plug-in follows cataloging runs, as their start and end.
  long postCatalogingAsset(long kind, long runID, CCatalogCollection* catalogCollection, const char* name,
                           int32_t recordId, const char* error) override;
  // The events of catalog windows (catalog_events.cpp).
  void catalogOpened(CCatalogView* window, int32_t catalogId) override;
  void catalogClosing(CCatalogView* window, int32_t catalogId) override;
  void windowClosing(CCatalogView* window) override;
  void recordEvent(CCatalogView* window, long kind, int32_t recordId, int32_t catalogId) override;
  void recordSelectionChanged(CCatalogView* window) override;
  void categorySelectionChanged(CCatalogView* window) override;
  void categoryEvent(CCategoryWrapper* model, long kind, int32_t categoryId, int32_t catalogId) override;
  long showThumbnail(CCatalogView* window, int32_t recordId, IPixmap* pixmap, IPixmap** replacement) override;
  long postThumbnailClicked(CJavaSuperCollection* superCollection, CCategoryWrapper* model, long number);
  // Kind 8 on the main thread (handed over from another one): the plug-ins'
  // picture for the record in *replacement (one reference), or null. Always 1.
  long sendShowThumbnail(CJavaSuperCollection* superCollection, CCategoryWrapper* model, long recordID, IPixmap* pixmap,
                         IPixmap** replacement);
  long postMenuItemAction(long command, long* taken);
  long postToolbarButtonAction(long command, long* taken);
  long runMenuItemDefaultAction(long command);
  long runToolbarButtonDefaultAction(long command);
  long postRecordAdded(long recordID, long catalogID, CJavaSuperCollection* superCollection, CCategoryWrapper* model);
  long postRecordModified(long recordID, long catalogID, CJavaSuperCollection* superCollection, CCategoryWrapper* model);
  long postRecordDeleted(long recordID, long catalogID, CJavaSuperCollection* superCollection, CCategoryWrapper* model);
  long postCategoryAdded(long categoryID, long catalogID, CJavaSuperCollection* superCollection, CCategoryWrapper* model);
  long postCategoryModified(long categoryID, long catalogID, CJavaSuperCollection* superCollection, CCategoryWrapper* model);
  long postCategoryDeleted(long categoryID, long catalogID, CJavaSuperCollection* superCollection, CCategoryWrapper* model);
  long postCatalogingEvent(long kind, long runID, CCatalogCollection* catalogCollection, const CXString& text1, long number,
                           const CXString& text3);
  long postFieldAdded(jobject javaListener, const GUID* field);
  long postFieldDeleted(jobject javaListener, const GUID* field);
  long postFieldUpdated(jobject javaListener, const GUID* field);
  long postUserAdded(jobject javaListener, const CXString* name);
  long postUserDeleted(jobject javaListener, const CXString* name);
  long postUserUpdated(jobject javaListener, const CXString* name);
  long postRoleAdded(jobject javaListener, const CXString* name);
  long postRoleDeleted(jobject javaListener, const CXString* name);
  long postRoleUpdated(jobject javaListener, const CXString* name);
  long postRoleRenamed(jobject javaListener, const CXString* firstName, const CXString* secondName);

  // A call of the plug-in manager on the ZAB thread: the four values are
  // handles (javaHandles) of the two texts in and the result and error texts
  // out. 1 when the call was made (the Java side's failure is in the error
  // text), 0 when there is no VM or ZAB thread, or a handle is not a text's.
  long callZAB(long first, long second, long result, long error);
  long callZAB(const CXString& first, const CXString& second, CXString* result, CXString* error);

 private:
  friend class CJavaEventAction;
  ~CJavaEventManager() = default;
  long offerCommand(long kind, const CJavaCommandSet& set, long command, long* taken);

  CJavaVM* m_vm = nullptr;
  CJavaCommandSet m_menuItems;
  CJavaCommandSet m_toolbarButtons;
  std::atomic<long> m_showThumbnailHandler{0};
  std::atomic<long> m_catalogingListener{0};
  std::atomic<long> m_refCount{0};
};

// How long a caller waits for a plug-in's answer before it is told that the
// plug-in does not answer; the call goes on running on the ZAB thread. A
// setting: QUORVEL_PLUGIN_ANSWER_SECONDS in the environment, else a minute.
inline constexpr long kZABAnswerMilliseconds = 60000;
long zabAnswerMilliseconds();

// One call of the plug-in manager: its texts and, once it ran, its answer.
// Shared by the caller and the action, so that a caller that stops waiting
// leaves nothing the action still writes to.
struct CZABCall {
  CXString first;
  CXString second;
  CXString result;
  CXString error;
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
};

// A call of the plug-in manager, run on the ZAB thread and deleted there
// after it ran; it holds the manager until then.
class CCallZABAction : public CThreadAction {
 public:
  CCallZABAction(CJavaEventManager* manager, std::shared_ptr<CZABCall> call);
  ~CCallZABAction() override;
  long doAction() override;

 private:
  CJavaEventManager* m_manager;
  std::shared_ptr<CZABCall> m_call;
};

// The application's event manager while it serves Java plug-ins, or null.
inline CJavaEventManager* javaEventManager() { return static_cast<CJavaEventManager*>(javaEvents()); }
