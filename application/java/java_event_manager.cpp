/*
 * Turns the application's events into actions for the Java side and carries calls to the Java
 * plug-in manager. Queued events are filled in on the heap through queue and belong to the VM
 * thread once it accepts them; events whose poster needs the outcome live on its stack while it
 * waits. Two bit sets of command numbers decide whether offerCommand queues a command, and two
 * flags end thumbnail and asset events early when no plug-in wants them. A ZAB call travels in a
 * CZABCall shared by the waiting caller and the action on the ZAB thread, its lock guarding the
 * answer. Nothing can be queued until initialize has supplied a VM.
 */
#include "application/java/java_event_manager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

#include "application/java/java_event_action.h"
#include "application/java/java_vm.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/java_bridge.h"

long g_defaultActionRunning = 0;

namespace {

constexpr const char* kSource = "JavaEventManager";

// Gives 0 in every case, so that a caller can report the failure and return its own failure result
// in one statement.
long outOfMemory(int line) {
  uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, line);
  return 0;
}

// Keeps negative numbers away from the casts to size_t below, where they would become huge byte
// indexes.
bool inRange(long command) { return command >= kJavaCommandFirst && command <= kJavaCommandLast; }

}  // namespace

long CJavaCommandSet::set(long command, bool in) {
  if (!inRange(command)) return 0;
  std::lock_guard<std::mutex> g(m_lock);
  // Bytes needed to reach the number: command 7 needs 1, command 8 needs 2, and the last one,
  // 65535, needs 8192. Clearing a number beyond the present bytes grows the set as well.
  const size_t needed = static_cast<size_t>(command) / 8 + 1;
  try {
    if (m_bits.size() < needed) m_bits.resize(needed, 0);
  } catch (const std::bad_alloc&) {
    // A failed resize leaves the vector as it was, so the numbers already in the set survive.
    return 0;
  }
  // Command 10 lies in byte 1 as bit 2, so the mask is 0x04; test has to split the number in the
  // same way.
  const uint8_t bit = static_cast<uint8_t>(1u << (command % 8));
  if (in)
    m_bits[static_cast<size_t>(command) / 8] |= bit;
  else
    m_bits[static_cast<size_t>(command) / 8] &= static_cast<uint8_t>(~bit);
  return 1;
}

long CJavaCommandSet::test(long command, long* in) const {
  if (!inRange(command)) return 0;
  std::lock_guard<std::mutex> g(m_lock);
  // The set may be shorter than the number asks for, so the size is checked before the byte is
  // read; a number beyond the end counts as not in the set.
  const size_t byte = static_cast<size_t>(command) / 8;
  *in = byte < m_bits.size() && (m_bits[byte] >> (command % 8) & 1) ? 1 : 0;
  return 1;
}

size_t CJavaCommandSet::byteCount() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_bits.size();
}

long CJavaEventManager::initialize(CJavaVM* vm) {
  // A null VM is stored too and makes queue, sendCatalogClosed and callZAB return 0 from then on.
  m_vm = vm;
  return vm ? 1 : 0;
}

long CJavaEventManager::Release() {
  // The new count is kept in a local because the object may be gone by the time it is returned. A
  // new manager starts at 0, so its owner must call AddRef before anyone pairs an AddRef with a
  // Release.
  const long count = --m_refCount;
  if (count == 0) delete this;
  return count;
}

long CJavaEventManager::hasListener(long command, long* answer) const {
  long menu = 0, button = 0;
  // Both sets accept the same range, so this fails only for a number outside it, and *answer is
  // then left untouched.
  if (!hasMenuItemListener(command, &menu) || !hasToolbarButtonListener(command, &button)) return 0;
  if (answer) *answer = menu || button ? 1 : 0;
  return 1;
}

long CJavaEventManager::setUseCustomShowThumbnailHandler(void*, long flag) {
  // One flag serves the whole manager; the collection passed in is ignored, so clearing the flag
  // for one collection clears it for all.
  m_showThumbnailHandler = flag;
  return 1;
}

namespace {

// Queues a new action of the kind after `fill` set its fields.
template <class Fill>
long queue(CJavaEventManager* manager, long kind, Fill&& fill) {
  // Returns before fill has run. postCatalogingFinished depends on this: its completion is then
  // still its own to run.
  if (!manager->vm()) return 0;
  auto* action = new (std::nothrow) CJavaEventAction(kind, manager, false);
  if (!action) return outOfMemory(__LINE__);
  // The fields must be complete before the hand-over, because the VM thread may run and delete the
  // action as soon as postAction accepts it. Nothing here may touch the action after that.
  fill(*action);
  if (manager->vm()->postAction(action)) return 1;
  delete action;  // refused: still the poster's
  return 0;
}

// Runs an action on the main thread: at once there, else handed over and waited for.
long onMainThread(CJavaEventAction& action, bool always) {
  // On the main thread the action runs in place and the answer is 1 whatever the delivery
  // returned. With always set, even the main thread goes through the hand-over call.
  if (!always && cthIsMainThread()) return action.execute(), 1;
  return action.executeInMainThreadInternal(nullptr, 0);
}

}  // namespace

long CJavaEventManager::postFrontCollectionChanged() {
  return queue(this, JE_FRONT_COLLECTION_CHANGED, [](CJavaEventAction&) {});
}

long CJavaEventManager::postCatalogOpened(CJavaSuperCollection* superCollection, CCategoryWrapper* model, long catalogID) {
  return queue(this, JE_CATALOG_OPENED, [&](CJavaEventAction& a) {
    a.setSuperCollection(superCollection);
    a.setModel(model);
    a.first = catalogID;
  });
}

long CJavaEventManager::sendCatalogClosed(CJavaSuperCollection* superCollection, CCategoryWrapper* model, long catalogID) {
  if (!m_vm) return 0;
  // The action can live on the stack because the call below returns only after the wait; a queued
  // action would be deleted by the VM thread.
  CJavaEventAction action(JE_CATALOG_CLOSED, this, true);
  action.setSuperCollection(superCollection);
  action.setModel(model);
  action.first = catalogID;
  // The listeners see the catalog before it goes; one that calls back into the
  // user interface is served while the window waits.
  return m_vm->postActionServingMainThread(&action);
}

long CJavaEventManager::postCatalogClosedSync(CJavaSuperCollection* superCollection, CCategoryWrapper* model,
                                              long catalogID) {
  return queue(this, JE_CATALOG_CLOSED_SYNC, [&](CJavaEventAction& a) {
    a.setSuperCollection(superCollection);
    a.setModel(model);
    a.first = catalogID;
  });
}

long CJavaEventManager::postCatalogClosedOver(long catalogID, long windowSerial) {
  CJavaEventAction action(JE_CATALOG_CLOSED_OVER, this, true);
  action.first = catalogID;
  // Only numbers are carried, no window or model pointer, so the delivery has nothing that could
  // dangle if the window goes first.
  action.windowSerial = windowSerial;
  return onMainThread(action, true);
}

long CJavaEventManager::postRecordSelectionChanged(CJavaSuperCollection* superCollection, CCategoryWrapper* model) {
  return queue(this, JE_RECORD_SELECTION_CHANGED, [&](CJavaEventAction& a) {
    a.setSuperCollection(superCollection);
    a.setModel(model);
  });
}

long CJavaEventManager::postCategorySelectionChanged(CJavaSuperCollection* superCollection, CCategoryWrapper* model) {
  return queue(this, JE_CATEGORY_SELECTION_CHANGED, [&](CJavaEventAction& a) {
    a.setSuperCollection(superCollection);
    a.setModel(model);
  });
}

long CJavaEventManager::postCatalogingStarted(long runID, CCatalogCollection* catalogCollection) {
  return queue(this, JE_CATALOGING_STARTED, [&](CJavaEventAction& a) {
    a.first = runID;
    a.setCatalogCollection(catalogCollection);
  });
}

long CJavaEventManager::postCatalogingFinished(long runID, CCatalogCollection* catalogCollection, CThreadAction* completion) {
  // The lambda captures the completion parameter by reference, so that after the call its value
  // tells who owns it: null when the action took it, unchanged when queue returned before filling
  // one.
  const long posted = queue(this, JE_CATALOGING_FINISHED, [&](CJavaEventAction& a) {
    a.first = runID;
    a.setCatalogCollection(catalogCollection);
    a.completion = completion;
    // Marks the completion as the action's. Without this it would also be run below, although the
    // action ends the run itself.
    completion = nullptr;
  });
  // Not posted: the run still ends.
  if (completion && !completion->executeInMainThreadInternal(nullptr, 0) && !completion->wasHandedOver()) delete completion;
  // Tells only whether Java will hear of the end; the completion's own outcome is not reported.
  return posted;
}

long CJavaEventManager::sendShowThumbnail(CJavaSuperCollection* superCollection, CCategoryWrapper* model, long recordID,
                                          IPixmap* pixmap, IPixmap** replacement) {
  *replacement = nullptr;
  // No plug-in supplies thumbnails: the window draws its own, with no call.
  if (!m_showThumbnailHandler) return 1;
  CJavaEventAction action(JE_SHOW_THUMBNAIL, this, true);
  action.setSuperCollection(superCollection);
  action.setModel(model);
  action.first = recordID;
  action.setPixmap(pixmap);
  // The delivery writes the picture through this pointer into the caller's variable, which works
  // because the caller waits until the action has run.
  action.pixmapResult = replacement;
  // The result is dropped on purpose of the contract that this operation gives 1: without a
  // delivery *replacement simply stays null and the window has no substitute picture.
  onMainThread(action, false);
  return 1;
}

long CJavaEventManager::postThumbnailClicked(CJavaSuperCollection* superCollection, CCategoryWrapper* model, long number) {
  return queue(this, JE_THUMBNAIL_CLICKED, [&](CJavaEventAction& a) {
    a.setSuperCollection(superCollection);
    a.setModel(model);
    a.first = number;
  });
}

long CJavaEventManager::offerCommand(long kind, const CJavaCommandSet& set, long command, long* taken) {
  if (g_defaultActionRunning) {
    // A command the application runs for a plug-in is not offered again.
    *taken = 0;
    return 1;
  }
  // The test writes its answer straight into *taken; for a number outside the range it returns 0
  // and leaves *taken alone.
  if (!set.test(command, taken)) return 0;
  // No plug-in handles the command. That is a success with *taken 0, which leaves the command to
  // the caller.
  if (!*taken) return 1;
  // The return value says whether the event was queued, while *taken says whether a plug-in claims
  // the command; callers have to look at both.
  return queue(this, kind, [&](CJavaEventAction& a) { a.first = command; });
}

long CJavaEventManager::postMenuItemAction(long command, long* taken) {
  return offerCommand(JE_MENU_ITEM_ACTION, m_menuItems, command, taken);
}

long CJavaEventManager::postToolbarButtonAction(long command, long* taken) {
  return offerCommand(JE_TOOLBAR_BUTTON_ACTION, m_toolbarButtons, command, taken);
}

long CJavaEventManager::runMenuItemDefaultAction(long command) {
  CJavaEventAction action(JE_MENU_ITEM_DEFAULT_ACTION, this, true);
  action.first = command;
  return onMainThread(action, false);
}

long CJavaEventManager::runToolbarButtonDefaultAction(long command) {
  CJavaEventAction action(JE_TOOLBAR_BUTTON_DEFAULT_ACTION, this, true);
  action.first = command;
  return onMainThread(action, false);
}

namespace {
// Record and category events share one layout: first is the item's number and second its
// catalog's. A delivery that reads them the other way round would name the wrong item.
long queueItem(CJavaEventManager* m, long kind, long id, long catalogID, CJavaSuperCollection* sc, CCategoryWrapper* model) {
  return queue(m, kind, [&](CJavaEventAction& a) {
    a.first = id;
    a.second = catalogID;
    a.setSuperCollection(sc);
    a.setModel(model);
  });
}
}  // namespace

long CJavaEventManager::postRecordAdded(long recordID, long catalogID, CJavaSuperCollection* sc, CCategoryWrapper* model) {
  return queueItem(this, JE_RECORD_ADDED, recordID, catalogID, sc, model);
}
long CJavaEventManager::postRecordModified(long recordID, long catalogID, CJavaSuperCollection* sc, CCategoryWrapper* model) {
  return queueItem(this, JE_RECORD_MODIFIED, recordID, catalogID, sc, model);
}
long CJavaEventManager::postRecordDeleted(long recordID, long catalogID, CJavaSuperCollection* sc, CCategoryWrapper* model) {
  return queueItem(this, JE_RECORD_DELETED, recordID, catalogID, sc, model);
}
long CJavaEventManager::postCategoryAdded(long categoryID, long catalogID, CJavaSuperCollection* sc, CCategoryWrapper* model) {
  return queueItem(this, JE_CATEGORY_ADDED, categoryID, catalogID, sc, model);
}
long CJavaEventManager::postCategoryModified(long categoryID, long catalogID, CJavaSuperCollection* sc,
                                             CCategoryWrapper* model) {
  return queueItem(this, JE_CATEGORY_MODIFIED, categoryID, catalogID, sc, model);
}
long CJavaEventManager::postCategoryDeleted(long categoryID, long catalogID, CJavaSuperCollection* sc, CCategoryWrapper* model) {
  return queueItem(this, JE_CATEGORY_DELETED, categoryID, catalogID, sc, model);
}

long CJavaEventManager::postCatalogingAsset(long kind, long runID, CCatalogCollection* catalogCollection,
                                            const char* name, int32_t recordId, const char* error) {
  // Checked before the texts are converted, so a run that no plug-in follows costs one flag read
  // per asset.
  if (!m_catalogingListener) return 0;
  // The name becomes text1, the record number second and the error text3, while text2 stays empty.
  // Null names and errors are sent as empty texts.
  return postCatalogingEvent(kind, runID, catalogCollection, CXString::fromUTF8(name ? name : ""), recordId,
                             CXString::fromUTF8(error ? error : ""));
}

long CJavaEventManager::postCatalogingEvent(long kind, long runID, CCatalogCollection* catalogCollection,
                                            const CXString& text1, long number, const CXString& text3) {
  // Relies on the asset kinds being numbered without gaps from JE_ASSET_ADDED to JE_ASSET_FAILED;
  // a new asset kind has to fall between them.
  if (kind < JE_ASSET_ADDED || kind > JE_ASSET_FAILED) return 0;
  return queue(this, kind, [&](CJavaEventAction& a) {
    a.first = runID;
    a.setCatalogCollection(catalogCollection);
    a.text1 = text1;
    a.second = number;
    a.text3 = text3;
  });
}

namespace {
long queueField(CJavaEventManager* m, long kind, jobject listener, const GUID* field) {
  if (!field) return 0;
  return queue(m, kind, [&](CJavaEventAction& a) {
    a.javaListener = listener;
    // The GUID is copied, so the caller's may go before the VM thread delivers the event. The
    // listener is not: its global reference must outlive the queued action.
    a.fieldID = *field;
  });
}
long queueName(CJavaEventManager* m, long kind, jobject listener, const CXString* name, const CXString* second = nullptr) {
  if (!name) return 0;
  return queue(m, kind, [&](CJavaEventAction& a) {
    a.javaListener = listener;
    a.text1 = *name;
    // Only a role's renaming gives a second name; for the other events text2 stays empty.
    if (second) a.text2 = *second;
  });
}
}  // namespace

long CJavaEventManager::postFieldAdded(jobject l, const GUID* f) { return queueField(this, JE_FIELD_ADDED, l, f); }
long CJavaEventManager::postFieldDeleted(jobject l, const GUID* f) { return queueField(this, JE_FIELD_DELETED, l, f); }
long CJavaEventManager::postFieldUpdated(jobject l, const GUID* f) { return queueField(this, JE_FIELD_UPDATED, l, f); }
long CJavaEventManager::postUserAdded(jobject l, const CXString* n) { return queueName(this, JE_USER_ADDED, l, n); }
long CJavaEventManager::postUserDeleted(jobject l, const CXString* n) { return queueName(this, JE_USER_DELETED, l, n); }
long CJavaEventManager::postUserUpdated(jobject l, const CXString* n) { return queueName(this, JE_USER_UPDATED, l, n); }
long CJavaEventManager::postRoleAdded(jobject l, const CXString* n) { return queueName(this, JE_ROLE_ADDED, l, n); }
long CJavaEventManager::postRoleDeleted(jobject l, const CXString* n) { return queueName(this, JE_ROLE_DELETED, l, n); }
long CJavaEventManager::postRoleUpdated(jobject l, const CXString* n) { return queueName(this, JE_ROLE_UPDATED, l, n); }
long CJavaEventManager::postRoleRenamed(jobject l, const CXString* a, const CXString* b) {
  // queueName treats its second name as optional, so a missing one has to be refused here or the
  // renaming would be posted with an empty name.
  if (!b) return 0;
  return queueName(this, JE_ROLE_RENAMED, l, a, b);
}

long CJavaEventManager::callZAB(long first, long second, long result, long error) {
  CXString *a = nullptr, *b = nullptr, *r = nullptr, *e = nullptr;
  CHandleTable& handles = javaHandles();
  // All four handles must resolve before anything is called, so a bad one leaves the result and
  // error texts unchanged.
  if (!handles.find(static_cast<uint32_t>(first), &a) || !handles.find(static_cast<uint32_t>(second), &b) ||
      !handles.find(static_cast<uint32_t>(result), &r) || !handles.find(static_cast<uint32_t>(error), &e))
    return 0;
  return callZAB(*a, *b, r, e);
}

long zabAnswerMilliseconds() {
  // Worked out on the first call and then kept, so later changes of the environment have no
  // effect. Whole seconds from 1 to 86400 count: "30" gives 30000, while "0", "30s" and "90000"
  // fall back to the default of 60000.
  static const long value = [] {
    const char* text = std::getenv("QUORVEL_PLUGIN_ANSWER_SECONDS");
    char* end = nullptr;
    const long seconds = text && *text ? std::strtol(text, &end, 10) : 0;
    return seconds > 0 && seconds <= 86400 && end && !*end ? seconds * 1000 : kZABAnswerMilliseconds;
  }();
  return value;
}

long CJavaEventManager::callZAB(const CXString& first, const CXString& second, CXString* result, CXString* error) {
  if (!m_vm) return 0;
  auto call = std::make_shared<CZABCall>();
  call->first = first;
  call->second = second;
  auto* action = new (std::nothrow) CCallZABAction(this, call);
  if (!action) return 0;
  if (!m_vm->postZABAction(action)) {
    // The refused action is still the caller's. Its destructor marks the call finished, which does
    // no harm as nobody waits for it yet.
    delete action;
    return 0;
  }
  // The caller waits with a deadline: a plug-in whose call never returns
  // holds the ZAB thread, never the caller (the user-interface thread, for a
  // call of another program). That thread runs meanwhile what Java hands it,
  // so that a plug-in calling back into the user interface returns.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(zabAnswerMilliseconds());
  // Only the main thread may run pending actions. It wakes every 2 ms to do so, other threads
  // every 100 ms to look at the deadline; a finished call wakes either one sooner.
  const bool serving = cthIsMainThread();
  std::unique_lock<std::mutex> g(call->lock);
  // The flag is tested under the lock that guards its setting, so an answer arriving just before
  // the wait is not missed. The deadline is looked at only between steps, so a long pending action
  // can delay the time-out.
  while (!call->finished && std::chrono::steady_clock::now() < deadline) {
    call->done.wait_for(g, std::chrono::milliseconds(serving ? 2 : 100));
    if (serving && !call->finished) {
      // The lock is released while pending actions run; otherwise the ZAB thread could not store
      // its answer, and the plug-in may be waiting for one of these very actions.
      g.unlock();
      cthRunPendingActions();
      g.lock();
    }
  }
  if (!call->finished) {
    const std::string name = first.getUTF8();
    std::fprintf(stderr, "Quorvel: Java: the plug-in \"%s\" does not answer; its call is left running\n", name.c_str());
    if (error) *error = CXString::fromUTF8("the plug-in \"" + name + "\" does not answer");
    // The call was made, so the result is 1 and the time-out shows only in the error text; *result
    // is not written. A late answer goes into the shared CZABCall, not into the caller's
    // variables.
    return 1;
  }
  // Copied with the lock still held from the loop, as the action writes these texts under the same
  // lock.
  if (result) *result = call->result;
  if (error) *error = call->error;
  return 1;
}

CCallZABAction::CCallZABAction(CJavaEventManager* manager, std::shared_ptr<CZABCall> call)
    : CThreadAction(0, 1), m_manager(manager), m_call(std::move(call)) {
  // Keeps the manager, and with it the VM pointer that doAction reads, alive even when the caller
  // has stopped waiting.
  if (m_manager) m_manager->AddRef();
}

CCallZABAction::~CCallZABAction() {
  {
    // An action that never ran (the thread ended first) ends its call too.
    std::lock_guard<std::mutex> g(m_call->lock);
    // After a normal run this repeats what doAction did. It matters for the early returns of
    // doAction, where the caller would otherwise wait until the deadline; it then gets two empty
    // texts.
    m_call->finished = true;
  }
  m_call->done.notify_all();
  // May destroy the manager if this was the last reference, so it comes last.
  if (m_manager) m_manager->Release();
}

namespace {
// The plug-in manager's class and method, kept once found.
std::mutex g_zabLock;
jclass g_zabClass = nullptr;
jmethodID g_callZAB = nullptr;
}  // namespace

long CCallZABAction::doAction() {
  if (!m_manager || !m_manager->vm() || !m_manager->vm()->javaVM()) return 1;
  JavaVM* vm = m_manager->vm()->javaVM();
  JNIEnv* env = nullptr;
  // Attaching a thread that is already attached only fetches its environment, so this can be done
  // for each call.
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK || !env) return 1;
  // The frame collects the local references made below. The thread stays attached between calls,
  // so without it they would pile up.
  if (env->PushLocalFrame(16) != JNI_OK) {
    javaDescribeAndClear(env);
    return 1;
  }
  {
    // The class and method are set once and never reset, so they can be read after this block
    // without the lock. A failed lookup keeps nothing and is tried again at the next call.
    std::lock_guard<std::mutex> g(g_zabLock);
    if (!g_callZAB) {
      if (jclass c = env->FindClass("com/orvik/quorvel/zab/ZABManager")) {
        jmethodID m = env->GetStaticMethodID(c, "callZAB", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
        if (m) {
          // The local reference ends with the frame; the global one also keeps the class loaded,
          // which the method ID needs to stay valid.
          g_zabClass = static_cast<jclass>(env->NewGlobalRef(c));
          g_callZAB = m;
        }
      }
    }
  }
  jstring first = nullptr, second = nullptr;
  jobject answer = nullptr;
  CXString resultText, errorText;
  // A failed lookup or conversion skips the call. What the lookup threw is still pending and
  // becomes the error text below.
  if (g_callZAB && to_jstring(env, m_call->first, &first) && to_jstring(env, m_call->second, &second))
    answer = env->CallStaticObjectMethod(g_zabClass, g_callZAB, first, second);
  if (jthrowable thrown = env->ExceptionOccurred()) {
    env->ExceptionDescribe();
    // Must come before the calls that follow, since JNI does not allow them while an exception is
    // pending.
    env->ExceptionClear();
    jclass c = env->GetObjectClass(thrown);
    jmethodID getMessage = env->GetMethodID(c, "getMessage", "()Ljava/lang/String;");
    auto message = getMessage ? static_cast<jstring>(env->CallObjectMethod(thrown, getMessage)) : nullptr;
    // Clears what getMessage itself may have thrown. An exception without a message gives null,
    // and the fixed text then takes its place, so that a failure is never reported with a null
    // message.
    javaDescribeAndClear(env);
    if (!message || !to_CXString(env, message, &errorText)) errorText = CXString("the plug-in call failed");
  } else if (answer) {
    to_CXString(env, static_cast<jstring>(answer), &resultText);
  }
  // Comes after the texts have been read, because answer and message are local references of this
  // frame.
  env->PopLocalFrame(nullptr);
  {
    // The lock is taken only now, not during the Java call, so the caller can keep checking its
    // deadline. Texts and flag change together, so a waiter that sees finished also sees the whole
    // answer.
    std::lock_guard<std::mutex> g(m_call->lock);
    m_call->result = resultText;
    m_call->error = errorText;
    m_call->finished = true;
  }
  m_call->done.notify_all();
  return 1;
}
