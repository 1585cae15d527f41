/*
 * Carries out what the Java side asks of the running application: finding the front window's
 * records, opening files and server collections in windows, and switching application-wide
 * settings. A counted CQuorvelApplication is bound to the host by initialize, and without a host
 * the operations that need one return 0. Opening requests arrive through
 * CQuorvelApplicationAction, whose doAction picks the method by opcode. The windows they yield end
 * in collectionOf, which hands the caller a counted record collection.
 */
#include "application/java/quorvel_application.h"

#include <new>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "application/catalog/catalog_view.h"
#include "application/java/java_event_manager.h"
#include "application/java/record_collection.h"
#include "application/java/ui_thread.h"
#include "application/java/natives/ui/wrapper_natives.h"
#include "application/catalog/catalog_windows.h"
#include "application/base/start_state.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/server.h"
#include "platform/qcore/super_collection.h"

namespace {
// A number of each application object, the same for every object bound to it.
uint32_t applicationNumber(CApplicationHost* application) {
  static std::mutex lock;
  static std::map<CApplicationHost*, uint32_t> numbers;
  std::lock_guard<std::mutex> g(lock);
  // emplace leaves a known host's entry alone, and the size is read before the insertion. The
  // first host gets 1, a second gets 2, and asking for the first again still gives 1. No entry is
  // removed, so numbers do not repeat, and 0 stays free for an object without a host.
  auto [it, added] = numbers.emplace(application, static_cast<uint32_t>(numbers.size() + 1));
  return it->second;
}
}  // namespace

long CQuorvelApplication::initialize(CApplicationHost* application) {
  m_application = application;
  m_applicationHandle = application ? applicationNumber(application) : 0;
  return 1;
}

CQuorvelApplication::~CQuorvelApplication() = default;

long CQuorvelApplication::Release() {
  // The new count is kept in a local because the object, and m_count with it, is gone after the
  // delete.
  const long count = --m_count;
  if (count == 0) delete this;
  return count;
}

long CQuorvelApplication::equals(const CQuorvelApplication* other) const {
  // Compares the hosts, not the objects, so two separately made objects for one host are equal, in
  // step with hashCode. Two objects without a host are equal too.
  return other && other->m_application == m_application ? 1 : 0;
}

namespace {

constexpr long kErrNoFrontWindow = 51107;

// A new record collection of the window, with one count for the caller.
long collectionOf(CCatalogView* window, CRecordCollection** out) {
  *out = nullptr;
  if (!window) return 0;
  auto* made = new (std::nothrow) CRecordCollection;
  if (!made) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, "QuorvelApplication", __LINE__), 0;
  CInterfacePtr<CRecordCollection> collection(made);
  // The collection is given the window's serial number, not its pointer. If this fails, the smart
  // pointer drops the only count and out stays null.
  if (!collection->initialize(window->getSerial(), 0, 0)) return 0;
  *out = collection.detach();  // the caller's count
  return 1;
}

}  // namespace

long CQuorvelApplication::getCurrentRecordCollection(CRecordCollection** out) {
  *out = nullptr;
  CApplicationHost* app = m_application;
  if (!app) return 0;
  // The active window is found and used within one hand-over, so it cannot change between the two.
  // A window that has no collection counts as no window.
  const long found = onUIThread([&] {
    CCatalogView* window = app->catalogWindows().activeCatalogWindow();
    return window && window->getCollection() ? collectionOf(window, out) : 0L;
  });
  if (!found) {
    uerNoModuleErr_func(kErrNoFrontWindow, getStringsResourceName(), nullptr, 0, 0,
                        CXString::getProductName().getUTF8().c_str(), "QuorvelApplication", __LINE__);
  }
  return found;
}

long CQuorvelApplication::getRecordCollections(CRecordCollections** out) {
  *out = new (std::nothrow) CRecordCollections;
  if (!*out) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, "QuorvelApplication", __LINE__), 0;
  (*out)->AddRef();
  // The count was added before this call, so the caller owns the object even when 0 is returned.
  return (*out)->setApplication(m_application, hashCode());
}

long CQuorvelApplication::setUseCustomCatalogingListener(long flag) {
  // Without a host or an event manager the flag is dropped, and the call still reports success.
  if (CJavaEventManager* manager = m_application ? javaEventManager() : nullptr)
    manager->setUseCustomCatalogingListener(flag);
  return 1;
}

long CQuorvelApplication::setModal(long flag) {
  CApplicationHost* app = m_application;
  return app && onUIThread([&] {
    app->enableMainframe(flag);
    return 1L;
  });
}

long CQuorvelApplication::openCollectionFile(const CXString& path, CRecordCollection** out) {
  *out = nullptr;
  CCatalogView* window = nullptr;
  // A plug-in hears the failure from the result; no dialog of ours waits on it.
  CErrorModeScope quiet(kErrModeSilent, "JQuorvelApplication", __LINE__);
  if (!m_application || !m_application->catalogWindows().openCatalogFile(path.str16(), nullptr, &window) || !window) return 0;
  return collectionOf(window, out);
}

long CQuorvelApplication::openSavedCollection(const CXString& path, CRecordCollection** out) {
  *out = nullptr;
  if (!m_application) return 0;
  // The collection opens in a new window: the one that was not there before.
  const std::vector<CCatalogView*> before = m_application->catalogWindows().list();
  // The list must be copied before this call, since the new window is recognised only by its
  // absence from the copy. With A and B before and A, B and C after, C is returned. If no window
  // was added, the result is 0 although the file opened.
  if (!m_application->catalogWindows().openCollectionFile(path.str16())) return 0;
  for (CCatalogView* window : m_application->catalogWindows().list())
    if (std::find(before.begin(), before.end(), window) == before.end()) return collectionOf(window, out);
  return 0;
}

long CQuorvelApplication::openServerCollection(CServer* server, CCatalogCollection* records, CRecordCollection** out) {
  *out = nullptr;
  if (!m_application || !server || !records) return 0;
  // The window's collection is one of the server's, in its session.
  CSuperCollection* collection = server->getEmptySuperCollection(server->getQuorvelSession());
  if (!collection) {
    uerNoModuleErr_func(kErrComponent, nullptr, "the server has no session for a window", 0, 0,
                        CXString::getProductName().getUTF8().c_str(), "QuorvelApplication", __LINE__);
    return 0;
  }
  CCatalogView* window = m_application->catalogWindows().openWindow(collection, server, 1);
  if (!window) return 0;
  // The records go in before the caller's collection is made. If either step fails, the window
  // just opened is deleted, so no half-filled window stays on screen.
  if (!window->commands().addServerCatalogs(records) || !collectionOf(window, out)) {
    delete window;
    return 0;
  }
  return 1;
}

long CQuorvelApplicationAction::doAction() {
  if (!m_application) return 0;
  // Opcode 1 and unknown ones return 0. Opcode 2 needs the constructor that takes a server:
  // through the other one m_server stays null, and openServerCollection refuses it.
  switch (m_opcode) {
    case 0: return m_application->openCollectionFile(m_path, m_result);
    case 2: return m_application->openServerCollection(m_server, m_records, m_result);
    case 3: return m_application->openSavedCollection(m_path, m_result);
    default: return 0;
  }
}

jobject newJavaApplicationObject(JNIEnv* env) {
  auto* made = new (std::nothrow) CQuorvelApplication;
  if (!made) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, "QuorvelApplication", __LINE__), nullptr;
  // Holds the object only for this function. The wrapper made by newJavaPeer has its own count, so
  // on success the object outlives this one, and on failure it is destroyed here.
  const CInterfacePtr<CQuorvelApplication> application(made);
  application->initialize(getApplicationHost());
  return newJavaPeer<JQuorvelApplication>(env, "ui/Application", application.get());
}
