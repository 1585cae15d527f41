#pragma once
// The Java VM thread and the ZAB thread.
//
// CJavaVM loads the Java runtime, creates the VM from the settings of
// "JVMConfig.xml", registers the natives, initialises the Java application
// object (com/orvik/quorvel/ui/Application.initialize), calls the configured
// start method and then serves its queue of thread actions until the
// application stops it; then it calls the stop method. The VM is never
// destroyed, and the application does not wait for Java's own threads.
//
// CCallZABThread serves the calls of the Java plug-in manager
// (com/orvik/quorvel/zab/ZABManager.callZAB) with the same queue discipline.

#include <jni.h>

#include <atomic>
#include <string>
#include <vector>

#include "application/java/action_queue.h"
#include "application/java/jvm_config.h"
#include "platform/orvik/locks.h"
#include "platform/orvik/thread.h"

class CQuorvelApplication;
class CCallZABThread;

// How the start of Java went.
enum class JavaStartOutcome {
  kPending,        // the VM thread has not finished its start
  kStarted,        // the start method ran
  kNoRuntime,      // no runtime library could be loaded
  kBadConfig,      // "JVMConfig.xml" missing or wrong
  kVMCreation,     // the runtime did not create a VM
  kRegistration,   // a native method did not register
  kInitialization, // the Java application object did not initialise
  kStartMethod,    // the start class or method is missing or threw
};
const char* javaStartOutcomeText(JavaStartOutcome outcome);

class CJavaVM : public CCthThread {
 public:
  CJavaVM();
  ~CJavaVM() override;

  // Language, folders, the file and the options; 1 when they are ready (the
  // reason is kept otherwise).
  long prepare(CQuorvelApplication* application);
  // After prepare: whether the configuration gives the VM plug-ins to run.
  bool hasPlugIns() const { return javaPlugInsInstalled(m_settings, m_folders); }
  long readConfig();
  long buildOptions();
  // Stops the ZAB thread, then this one; returns 1.
  long stop();
  // Joins this thread, then the ZAB thread, each with the timeout.
  long join(long milliseconds);

  // Queues an action for the VM thread (see action_queue.h); a waiting one
  // first waits for the VM's start and is refused when it did not start.
  long postAction(CThreadAction* action);
  // A waiting action posted by the user-interface thread: while it waits, the
  // thread goes on running the main-thread actions that Java hands it, so a
  // Java handler that calls back into the user interface returns.
  long postActionServingMainThread(CThreadAction* action);
  // The ZAB thread's queue: 0 without the thread. A waiting action from the
  // user-interface thread is waited for as postActionServingMainThread does.
  long postZABAction(CThreadAction* action);

  JavaVM* javaVM() const { return m_vm; }
  JNIEnv* environment() const { return m_env; }
  // The outcome of the start, and why it failed.
  JavaStartOutcome outcome() const { return m_outcome; }
  const std::string& failure() const { return m_failure; }
  // The runtime library that was loaded.
  const std::string& runtimePath() const { return m_settings.runtimePath; }
  const CJavaVMSettings& settings() const { return m_settings; }
  const CJavaVMFolders& folders() const { return m_folders; }
  // Native classes registered.
  size_t registeredClasses() const { return m_registeredClasses; }
  // The runtime gave up at its start: the VM thread is held for good, and
  // the object is left to the end of the process rather than deleted.
  bool abandoned() const { return m_abandoned; }

  long loadJavaVM();
  long initApplication();
  long callStartMethod();
  long callStopMethod();

 protected:
  long run() override;

 private:
  bool loadLibrary(const std::string& path);
  bool chooseRuntime(std::string& path);
  void fail(JavaStartOutcome outcome, std::string why);
  void endStart(bool started);
  static void abortedAtStart();

  CQuorvelApplication* m_application = nullptr;
  CJavaVMFolders m_folders;
  CJavaVMSettings m_settings;
  std::vector<std::string> m_optionTexts;
  std::vector<JavaVMOption> m_options;
  JavaVMInitArgs m_args{};
  std::atomic<bool> m_stop{false};
  CJavaActionQueue m_queue;
  CCthEvent m_ready{false};  // set once, when the start phase ended
  std::atomic<bool> m_started{false};
  std::atomic<JavaStartOutcome> m_outcome{JavaStartOutcome::kPending};
  std::string m_failure;
  JavaVM* m_vm = nullptr;
  JNIEnv* m_env = nullptr;
  CCallZABThread* m_zab = nullptr;
  bool m_cleanedZABItems = false;
  size_t m_registeredClasses = 0;
  std::atomic<bool> m_abandoned{false};
};

// How long quitting waits for the ZAB thread's running call to return.
inline constexpr long kZABQuitMilliseconds = 2000;

class CCallZABThread : public CCthThread {
 public:
  explicit CCallZABThread(CJavaVM* vm) : m_vm(vm) {}
  ~CCallZABThread() override;
  long postAction(CThreadAction* action, bool wait = true) { return m_queue.post(action, wait); }
  long stop();
  CJavaVM* vm() const { return m_vm; }

 protected:
  long run() override;

 private:
  CJavaVM* m_vm;
  std::atomic<bool> m_stop{false};
  CJavaActionQueue m_queue;
};

// On the VM thread while its queue runs `action` itself (not an action that
// one runs meanwhile): the thread's environment, with a local frame around
// the batch that takes the references the action leaves, and what Java threw
// is printed and cleared after the action; null elsewhere.
JNIEnv* queueFrameEnvironment(const CThreadAction* action);

// Set once when the Java host came up or gave up; never cleared.
bool javaStarted();
void setJavaStarted();
