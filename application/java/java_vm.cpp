#include "application/java/java_vm.h"
#include "platform/orvik/ui/ui_native_menus.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "application/java/native_table.h"
#include "application/java/natives/core_natives.h"
#include "application/java/quorvel_application.h"
#include "application/java/select_jre.h"
#include "platform/orvik/app_folders.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/startup.h"
#include "platform/orvik/ui/ui_menu.h"

namespace fs = std::filesystem;

namespace {

using CreateJavaVM = jint(JNICALL*)(JavaVM**, void**, void*);

std::atomic<bool> g_javaStarted{false};

// The one library handle of the process: loaded once, never unloaded.
void* g_runtime = nullptr;

std::string withSlashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

void startLog(const std::string& line) { std::fprintf(stderr, "Quorvel: Java: %s\n", line.c_str()); }

// Runs a batch of actions in one local frame, so that the references they
// leave go with it (a batch is short: its references are not held for long);
// a Java exception an action left is printed and cleared before the next runs.
struct BatchFrame {
  JNIEnv* env = nullptr;
  const CThreadAction* running = nullptr;
};
thread_local BatchFrame t_batch;

void runInFrame(JNIEnv* env, CThreadAction* const* actions, size_t count) {
  const bool framed = env && env->PushLocalFrame(32) == JNI_OK;
  if (env && !framed) javaDescribeAndClear(env);  // no room for a frame: the actions run without one
  BatchFrame& batch = t_batch;
  batch.env = framed ? env : nullptr;
  for (size_t i = 0; i < count; ++i) {
    batch.running = actions[i];
    CThreadAction::runAction(actions[i]);
    if (env) javaDescribeAndClear(env);
  }
  batch = BatchFrame{};
  if (framed) env->PopLocalFrame(nullptr);
}

// The VM whose creation is under way: a runtime that gives up at its start
// (a heap too small for it, say) ends the process after calling the abort
// hook; the hook ends the start instead and holds the thread.
std::atomic<CJavaVM*> g_creating{nullptr};

}  // namespace

JNIEnv* queueFrameEnvironment(const CThreadAction* action) {
  const BatchFrame& batch = t_batch;
  return batch.running == action ? batch.env : nullptr;
}

bool javaStarted() { return g_javaStarted.load(); }
void setJavaStarted() { g_javaStarted = true; }

const char* javaStartOutcomeText(JavaStartOutcome outcome) {
  switch (outcome) {
    case JavaStartOutcome::kPending: return "the start has not ended";
    case JavaStartOutcome::kStarted: return "started";
    case JavaStartOutcome::kNoRuntime: return "no Java runtime could be loaded";
    case JavaStartOutcome::kBadConfig: return "JVMConfig.xml cannot be used";
    case JavaStartOutcome::kVMCreation: return "the Java VM could not be created";
    case JavaStartOutcome::kRegistration: return "a native method did not register";
    case JavaStartOutcome::kInitialization: return "the Java application object did not initialise";
    case JavaStartOutcome::kStartMethod: return "the start method failed";
  }
  return "";
}

CJavaVM::CJavaVM() : CCthThread(nullptr) {}

CJavaVM::~CJavaVM() {
  stop();
  join(m_abandoned ? 0 : 30000);
  if (m_zab && !m_zab->join(0)) {
    // A plug-in's call has not returned: its thread is left to the end of the
    // process (it deletes itself should the call return), so quitting ends.
    startLog("a plug-in call has not returned; the client quits without waiting for it");
    m_zab->setAutoDelete(true);
    m_zab = nullptr;
  }
  delete m_zab;
}

void CJavaVM::fail(JavaStartOutcome outcome, std::string why) {
  m_failure = std::move(why);
  m_outcome = outcome;
  startLog(std::string(javaStartOutcomeText(outcome)) + (m_failure.empty() ? "" : ": " + m_failure));
}

long CJavaVM::prepare(CQuorvelApplication* application) {
  m_application = application;
  CXString language = uiuLanguageIDToString(oiuGetModuleDefaultLanguage());
  m_folders.language = language.isEmpty() ? std::string("en") : language.getUTF8().substr(0, 10);
  m_folders.programHome = withSlashes(ospGetProgramDir());
  m_folders.appDataHome = withSlashes(ospGetAppDataDir());
  m_folders.logsHome = withSlashes(ospGetLogsDir());
  return readConfig() && buildOptions() ? 1 : 0;
}

long CJavaVM::readConfig() {
  m_settings = CJavaVMSettings{};
  // The user's copy of the configuration, else the program's own.
  std::error_code ec;
  fs::path path = fs::path(m_folders.appDataHome) / "conf/java" / kJavaConfigFile;
  if (!fs::exists(path, ec)) path = fs::path(ospGetConfDir()) / "java" / kJavaConfigFile;
  std::string why;
  if (!readJavaVMConfig(path.string(), m_settings, &why)) {
    fail(JavaStartOutcome::kBadConfig, why);
    return 0;
  }
  return 1;
}

long CJavaVM::buildOptions() {
  // The logs folder the options may name; it may fail to exist.
  std::error_code ec;
  fs::create_directories(m_folders.logsHome, ec);
  m_optionTexts = buildJavaVMOptions(m_settings, m_folders);
  m_options.clear();
  for (std::string& text : m_optionTexts) m_options.push_back(JavaVMOption{text.data(), nullptr});
  m_args.version = m_settings.version;
  m_args.nOptions = static_cast<jint>(m_options.size());
  m_args.options = m_options.data();
  m_args.ignoreUnrecognized = m_settings.ignoreUnrecognized ? JNI_TRUE : JNI_FALSE;
  return 1;
}

bool CJavaVM::loadLibrary(const std::string& path) {
  if (path.empty()) return false;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    startLog(std::string("cannot load ") + path + ": " + dlerror());
    return false;
  }
  g_runtime = library;
  m_settings.runtimePath = path;
  return true;
}

bool CJavaVM::chooseRuntime(std::string& path) {
  CSelectJRE select(path, systemJavaVMFolder());
  if (!select.executeInMainThreadInternal(nullptr, 0) || select.path().empty()) return false;
  path = select.path();
  return true;
}

long CJavaVM::loadJavaVM() {
  bool loaded = false;
  std::string tried = m_settings.runtimePath;
  if (!tried.empty()) {
    loaded = loadLibrary(tried);
  } else {
    for (const std::string& candidate : defaultJavaRuntimePaths(m_folders.programHome, systemJavaVMFolder())) {
      std::error_code ec;
      if (fs::is_regular_file(candidate, ec) && (loaded = loadLibrary(candidate))) break;
      if (tried.empty()) tried = candidate;
    }
  }
  if (!loaded) {
    const std::string preferred = CPrefs::getPrefString(kJavaVMPathPreference).getUTF8();
    if (!preferred.empty()) {
      loaded = loadLibrary(preferred);
      tried = preferred;
    }
  }
  if (!loaded) {
    // The user's choice is kept before it is tried, so the next start offers it again.
    std::string chosen = tried;
    if (chooseRuntime(chosen)) {
      CPrefs::setPrefString(kJavaVMPathPreference, CXString::fromUTF8(chosen));
      loaded = loadLibrary(chosen);
    }
  }
  if (!loaded) {
    fail(JavaStartOutcome::kNoRuntime, tried);
    return 0;
  }
  auto create = reinterpret_cast<CreateJavaVM>(dlsym(g_runtime, "JNI_CreateJavaVM"));
  if (!create) {
    fail(JavaStartOutcome::kVMCreation, m_settings.runtimePath + " has no JNI_CreateJavaVM");
    return 0;
  }
  // The runtime calls "abort" before it ends the process when it cannot
  // start: the client goes on without Java.
  m_options.push_back(JavaVMOption{const_cast<char*>("abort"), reinterpret_cast<void*>(&CJavaVM::abortedAtStart)});
  m_args.nOptions = static_cast<jint>(m_options.size());
  m_args.options = m_options.data();
  g_creating = this;
  jint result = create(&m_vm, reinterpret_cast<void**>(&m_env), &m_args);
  if (result != JNI_OK) {
    m_args.version = kJniVersion12;
    result = create(&m_vm, reinterpret_cast<void**>(&m_env), &m_args);
  }
  g_creating = nullptr;
  m_options.pop_back();
  m_args.nOptions = static_cast<jint>(m_options.size());
  if (result != JNI_OK) {
    m_vm = nullptr;
    m_env = nullptr;
    fail(JavaStartOutcome::kVMCreation, "JNI_CreateJavaVM answered " + std::to_string(result));
    return 0;
  }
  return 1;
}

void CJavaVM::abortedAtStart() {
  CJavaVM* vm = g_creating.load();
  if (!vm) return;  // a runtime that fails later ends as it will
  vm->fail(JavaStartOutcome::kVMCreation,
           "the Java runtime " + vm->m_settings.runtimePath + " gave up at its start (see its message above); the client runs without Java");
  vm->m_vm = nullptr;
  vm->m_env = nullptr;
  vm->endStart(false);
  vm->m_queue.end(false);
  vm->m_abandoned = true;
  // The runtime would end the process on return: this thread stays here
  // until the process ends.
  for (;;) ::pause();
}

long CJavaVM::initApplication() {
  jclass application = m_env->FindClass("com/orvik/quorvel/ui/Application");
  jmethodID initialize = application ? m_env->GetStaticMethodID(application, "initialize", "(I)V") : nullptr;
  if (!initialize) {
    if (application) m_env->DeleteLocalRef(application);
    return 0;  // the lookup's exception stays pending
  }
  CQuorvelApplication* object = m_application;
  // Without an application object the Java one has no peer.
  JQuorvelApplication* wrapper = object ? JQuorvelApplication::create(object) : nullptr;
  jint handle = 0;
  if (object && !wrapper) {
    if (!uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JavaVM", __LINE__)) {
      m_env->DeleteLocalRef(application);
      return 0;
    }
  } else {
    handle = static_cast<jint>(javaHandles().add(wrapper));
  }
  m_env->CallStaticVoidMethod(application, initialize, handle);
  m_env->DeleteLocalRef(application);
  return m_env->ExceptionCheck() ? 0 : 1;
}

namespace {
long callStatic(JNIEnv* env, const std::string& className, const std::string& method) {
  if (!env || className.empty() || method.empty()) return 0;
  jclass c = env->FindClass(className.c_str());
  jmethodID m = c ? env->GetStaticMethodID(c, method.c_str(), "()V") : nullptr;
  if (m) env->CallStaticVoidMethod(c, m);
  if (c) env->DeleteLocalRef(c);
  return m && !env->ExceptionCheck() ? 1 : 0;
}
}  // namespace

long CJavaVM::callStartMethod() { return callStatic(m_env, m_settings.startClass, m_settings.startMethod); }

long CJavaVM::callStopMethod() {
  if (!m_env) return 0;
  return callStatic(m_env, m_settings.startClass, m_settings.stopMethod);
}

void CJavaVM::endStart(bool started) {
  m_started = started;
  m_ready.set();
  setJavaStarted();
}

namespace {

class CCleanPlugInItemsAction : public CThreadAction {
 public:
  CCleanPlugInItemsAction() : CThreadAction(0, 1) {}
  long doAction() override {
    if (CUI_MenuBar* bar = CUI_MenuBar::Instance()) {
      bar->cleanZABItems();
      // The frame's menus show what is left.
      cpRefreshNativeMenuBar();
    }
    return 1;
  }
};

}  // namespace

long CJavaVM::run() {
  m_queue.setServer(cthGetCurrentThreadID());
  if (!loadJavaVM()) {
    endStart(false);
    m_queue.end(false);
    return 0;
  }
  publishNativeTables();
  std::string failure;
  bool ok = registerNativeMethods(m_env, &failure) != 0;
  if (!ok) {
    fail(JavaStartOutcome::kRegistration, failure);
  } else {
    m_registeredClasses = nativeClasses().size();
    startLog(std::to_string(m_registeredClasses) + " classes registered from " + m_settings.runtimePath + "; " +
             std::to_string(kNativeRowCount) + " natives");
    ok = initApplication() != 0;
    if (!ok) {
      javaDescribeAndClear(m_env);
      fail(JavaStartOutcome::kInitialization, "com/orvik/quorvel/ui/Application.initialize(I)V");
    }
  }
  m_started = ok;
  m_ready.set();
  if (ok && !callStartMethod()) {
    javaDescribeAndClear(m_env);
    fail(JavaStartOutcome::kStartMethod, m_settings.startClass + "." + m_settings.startMethod + "()V");
    ok = false;
  }
  if (ok) m_outcome = JavaStartOutcome::kStarted;
  setJavaStarted();
  if (!ok) {
    // Nobody will serve the queue: posts from now on are refused.
    m_queue.end(false);
    return 0;
  }
  // The items plug-ins left unhandled go, on the user-interface thread, which
  // owns the menus; not waited for, as that thread may be quitting by now.
  // Handed over before any call of another program can reach a plug-in.
  if (auto* clean = new (std::nothrow) CCleanPlugInItemsAction;
      clean && !clean->executeInMainThreadInternal(nullptr, 0) && !clean->wasHandedOver())
    delete clean;
  m_zab = new (std::nothrow) CCallZABThread(this);
  if (!m_zab) {
    if (!uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JavaVM", __LINE__)) return 0;
  } else if (!m_zab->start()) {
    delete m_zab;
    m_zab = nullptr;
  }
  m_queue.serve(m_stop, [this](CThreadAction* const* actions, size_t count) { runInFrame(m_env, actions, count); });
  if (!callStopMethod()) javaDescribeAndClear(m_env);
  // Plug-ins have stopped: their preference notifiers hear nothing more.
  static_cast<void>(corenatives::resetPreferenceNotifiers());
  return 1;
}

long CJavaVM::stop() {
  if (m_zab) m_zab->stop();
  m_stop = true;
  CCthThread::stop();
  m_queue.wake();
  return 1;
}

long CJavaVM::join(long milliseconds) {
  const long result = CCthThread::join(milliseconds);
  // The ZAB thread ends once its call returned: a call that a plug-in never
  // ends is not waited for long.
  if (m_zab) m_zab->join(milliseconds < 0 || milliseconds > kZABQuitMilliseconds ? kZABQuitMilliseconds : milliseconds);
  return result;
}

long CJavaVM::postAction(CThreadAction* action) {
  if (action && action->getWaitFinished() && !action->getDeleteWhenDone()) {
    if (cthGetCurrentThreadID() != getThreadID()) {
      // Until the start phase ended; the event stays set for every later poster.
      m_ready.wait(-1);
      m_ready.set();
    }
    if (!m_started) return 0;
  }
  return m_queue.post(action);
}

namespace {
// The user-interface thread waits for an action it queued, running meanwhile
// what other threads hand it.
long waitServingMainThread(CThreadAction* action) {
  while (!action->waitFinishedFor(2)) cthRunPendingActions();
  return 1;
}
bool waitsOnMainThread(CThreadAction* action) {
  return action && action->getWaitFinished() && !action->getDeleteWhenDone() && cthIsMainThread();
}
}  // namespace

long CJavaVM::postActionServingMainThread(CThreadAction* action) {
  if (!waitsOnMainThread(action)) return postAction(action);
  m_ready.wait(-1);
  if (!m_started || !m_queue.post(action, false)) return 0;
  return waitServingMainThread(action);
}

long CJavaVM::postZABAction(CThreadAction* action) {
  if (!m_zab) return 0;
  if (!waitsOnMainThread(action)) return m_zab->postAction(action);
  return m_zab->postAction(action, false) ? waitServingMainThread(action) : 0;
}

CCallZABThread::~CCallZABThread() {
  stop();
  join(kZABQuitMilliseconds);
}

long CCallZABThread::stop() {
  m_stop = true;
  CCthThread::stop();
  m_queue.wake();
  return 1;
}

long CCallZABThread::run() {
  m_queue.serve(m_stop);
  return 1;
}
