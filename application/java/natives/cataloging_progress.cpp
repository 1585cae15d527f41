// The cataloging from Java into a com/orvik/quorvel/CatalogCollection (its
// natives in JCatalogCollection.cpp): the run of a cataloging native, whose
// reports reach the calling Java object at once, on the calling thread, and
// JCatalogingProgress, the sink that forwards a collection's cataloging
// reports to the fire methods of the Java object that registered it, each
// as an action queued on the Java VM thread.
//
// A Java exception that a fire method throws is printed and cleared after the
// call, so the run goes on with no exception pending.
//
// References: the sink holds a global reference to the Java object, given
// back when the sink goes (when it is unregistered, replaced, or its
// collection closes); every queued action holds a reference on the sink, so
// the global reference outlives the actions that use it.
#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "application/java/java_event_manager.h"
#include "application/java/java_vm.h"
#include "application/java/natives/core_natives.h"
#include "application/java/natives/java_listener.h"
#include "platform/qcore/asset_model.h"
#include "platform/qcore/cataloging_progress.h"
#include "platform/qcore/utf16.h"

using namespace corenatives;

namespace {

constexpr const char* kSource = "JavaEventManager";

// Calls one fire method of a Java CatalogCollection: kind 1 added, 2 updated
// (name, number), 3 ignored (name), 4 failed (name, message). A Java
// exception is printed and cleared; false when the method could not be called.
bool fireCataloging(JNIEnv* env, jobject collection, long kind, const std::string& name, long number,
                    const std::string& message) {
  static const struct {
    const char* method;
    const char* signature;
  } kMethods[] = {{"fireCatalogingEventAssetAdded", "(Ljava/lang/String;I)V"},
                  {"fireCatalogingEventAssetUpdated", "(Ljava/lang/String;I)V"},
                  {"fireCatalogingEventAssetIgnored", "(Ljava/lang/String;)V"},
                  {"fireCatalogingEventAssetFailed", "(Ljava/lang/String;Ljava/lang/String;)V"}};
  if (kind < 1 || kind > 4 || !collection) return false;
  jclass c = env->FindClass("com/orvik/quorvel/CatalogCollection");
  jmethodID m = c ? env->GetMethodID(c, kMethods[kind - 1].method, kMethods[kind - 1].signature) : nullptr;
  jstring jname = nullptr, jmessage = nullptr;
  bool called = false;
  if (m && toJava(env, name, &jname) && (kind != 4 || toJava(env, message, &jmessage))) {
    switch (kind) {
      case 1:
      case 2: env->CallVoidMethod(collection, m, jname, static_cast<jint>(number)); break;
      case 3: env->CallVoidMethod(collection, m, jname); break;
      case 4: env->CallVoidMethod(collection, m, jname, jmessage); break;
    }
    called = true;
  }
  javaDescribeAndClear(env);
  if (jmessage) env->DeleteLocalRef(jmessage);
  if (jname) env->DeleteLocalRef(jname);
  if (c) env->DeleteLocalRef(c);
  return called;
}

// The sinks now alive; CJavaListener::live counts them among all the listeners.
std::atomic<long> g_sinks{0};

class JCatalogingProgress final : public CJavaListenerOf<ICatalogingProgress, IID_ICatalogingProgress> {
 public:
  JCatalogingProgress() { ++g_sinks; }

  HRESULT STDMETHODCALLTYPE AssetAdded(const WCHAR* name, LONG record) override { return post(1, name, record, nullptr); }
  HRESULT STDMETHODCALLTYPE AssetUpdated(const WCHAR* name, LONG record) override { return post(2, name, record, nullptr); }
  HRESULT STDMETHODCALLTYPE AssetSkipped(const WCHAR* name) override { return post(3, name, 0, nullptr); }
  HRESULT STDMETHODCALLTYPE AssetFailed(const WCHAR* name, const WCHAR* error) override { return post(4, name, 0, error); }

  static long live() { return g_sinks; }

 private:
  ~JCatalogingProgress() override { --g_sinks; }

  // Queues the report for the VM thread: S_OK when it was queued or there is
  // no Java event manager to hear it; E_FAIL when the queue refused it.
  HRESULT post(long kind, const WCHAR* name, long number, const WCHAR* message);
};

// One report on its way to the VM thread.
class CAssetReportAction final : public CJavaListenerAction {
 public:
  CAssetReportAction(CJavaEventManager* manager, JCatalogingProgress* sink, long kind, std::string name, long number,
                     std::string message)
      : CJavaListenerAction(manager, sink), m_kind(kind), m_name(std::move(name)), m_number(number),
        m_message(std::move(message)) {}
  long doAction() override {
    if (JNIEnv* env = vmEnv()) fireCataloging(env, object(), m_kind, m_name, m_number, m_message);
    return 1;
  }

 private:
  long m_kind;
  std::string m_name;
  long m_number;
  std::string m_message;
};

std::string utf8Of(const WCHAR* text) {
  return text ? qcore::utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text))) : std::string();
}

HRESULT JCatalogingProgress::post(long kind, const WCHAR* name, long number, const WCHAR* message) {
  CJavaEventManager* manager = javaEventManager();
  if (!manager) return S_OK;  // no plug-ins run: nobody to tell
  return queue(manager, new (std::nothrow) CAssetReportAction(manager, this, kind, utf8Of(name), number, utf8Of(message)),
               kSource);
}

// The context of a cataloging native: the calling thread and Java object.
struct CatalogingContext {
  JNIEnv* env;
  jobject collection;
};

void notifyCatalogingProgress(long kind, const std::string& name, long number, const std::string& message, void* context) {
  const auto* c = static_cast<const CatalogingContext*>(context);
  fireCataloging(c->env, c->collection, kind, name, number, message);
}

}  // namespace

long corenatives::catalogAssetPaths(JNIEnv* env, jobject self, CCatalogCollection* collection,
                                    const std::vector<std::string>& paths, jstring handlingSet) {
  std::string set;
  if (!textOf(env, handlingSet, &set)) return 0;
  CatalogingContext context{env, self};
  return collection->catalogAssets(paths, set, notifyCatalogingProgress, &context);
}

ICatalogingProgress* corenatives::newCatalogingSink(JNIEnv* env, jobject self) {
  return newJavaListener<JCatalogingProgress>(env, self, "JCatalogCollection");
}

long corenatives::liveCatalogingSinks() { return JCatalogingProgress::live(); }
