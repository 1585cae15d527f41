// Record-added events into a Java listener: posted one by one through the VM
// thread's queue (each builds its record collection object with its native
// peer and tells it of the event, as the delivery does), against two plain
// loops of JNI calls of the same fire method: on one object, and on a new
// object of the collection's class per event, made by JNI (NewObject and the
// call, no native peer). The events_heard counter is the listener's count per
// run of the queue.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "application/java/java_event_action.h"
#include "application/java/java_vm.h"
#include "platform/orvik/app_folders.h"
#include "platform/orvik/java_bridge.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEvents = 100000;

struct Host {
  CJavaVM* vm = nullptr;
  CJavaEventManager* manager = nullptr;
  JNIEnv* env = nullptr;
  jclass listener = nullptr;
  jmethodID heard = nullptr;
};

Host& host() {
  static Host h = [] {
    Host made;
    // A folder of the benchmark's own for the user's data.
    const fs::path root = fs::temp_directory_path() / ("quorvel-java-events-bench-" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    const fs::path conf = fs::path(ospGetAppDataDir()) / "conf/java";
    fs::create_directories(conf);
    std::ofstream(conf / "JVMConfig.xml")
        << "<JVMConfig xmlns=\"http://www.orvik.com/ns/ServerConfig/1.0\"><JVMPath>" << JAVA_HOME_17
        << "/lib/server/libjvm.so</JVMPath><Classpath><Path>" << QUORVEL_JAR << "</Path><Path>" << LISTENER_JAR
        << "</Path></Classpath><Args><Arg>-Xrs</Arg></Args><Class>com/orvik/quorvel/bench/CountingListener</Class>"
        << "<StartMethod>start</StartMethod><StopMethod>stop</StopMethod></JVMConfig>";
    made.vm = new CJavaVM;
    if (!made.vm->prepare(nullptr) || !made.vm->start()) return made;
    while (made.vm->outcome() == JavaStartOutcome::kPending) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (made.vm->outcome() != JavaStartOutcome::kStarted) return made;
    made.manager = new CJavaEventManager;
    made.manager->AddRef();
    made.manager->initialize(made.vm);
    made.vm->javaVM()->AttachCurrentThread(reinterpret_cast<void**>(&made.env), nullptr);
    made.listener = static_cast<jclass>(made.env->NewGlobalRef(made.env->FindClass("com/orvik/quorvel/bench/CountingListener")));
    made.heard = made.env->GetStaticMethodID(made.listener, "heard", "()J");
    fs::remove_all(root);
    return made;
  }();
  return h;
}

jlong heard() { return host().env->CallStaticLongMethod(host().listener, host().heard); }

// Waits until the queue ran everything posted before.
void drain() {
  class Nothing : public CThreadAction {
   public:
    Nothing() : CThreadAction(1, 0) {}
    long doAction() override { return 1; }
  } barrier;
  host().vm->postAction(&barrier);
}

void queued() {
  for (int i = 0; i < kEvents; ++i) {
    auto* action = new CJavaEventAction(JE_RECORD_ADDED, host().manager, false);
    action->first = i;
    action->second = 1;
    action->windowSerial = 1;  // the record collection needs no open window until it is used
    if (!host().vm->postAction(action)) delete action;
  }
  drain();
}

void plain() {
  JNIEnv* env = host().env;
  env->PushLocalFrame(8);
  jobject rc = nullptr;
  jclass c = nullptr;
  newJavaRecordCollection(env, 1, &rc, &c);
  jmethodID fire = env->GetMethodID(c, "fireRecordAdded", "(II)V");
  for (int i = 0; i < kEvents; ++i) env->CallVoidMethod(rc, fire, i, 1);
  env->PopLocalFrame(nullptr);
}

// One new record collection object per event, made by its constructor through
// JNI, then the call: two crossings into Java per event, no queue, no peer.
void plainWithObjects() {
  JNIEnv* env = host().env;
  jclass c = env->FindClass("com/orvik/quorvel/ui/RecordCollection");
  jmethodID made = env->GetMethodID(c, "<init>", "(I)V");
  jmethodID fire = env->GetMethodID(c, "fireRecordAdded", "(II)V");
  for (int i = 0; i < kEvents; ++i) {
    jobject rc = env->NewObject(c, made, 0);
    env->CallVoidMethod(rc, fire, i, 1);
    env->DeleteLocalRef(rc);
  }
  env->DeleteLocalRef(c);
}

// Milliseconds of one run of `work`.
template <class Work>
double timed(Work&& work) {
  using clock = std::chrono::steady_clock;
  const auto t0 = clock::now();
  work();
  return std::chrono::duration<double, std::milli>(clock::now() - t0).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The queue and the two plain loops in turn, five times (after one round
// that warms them up): the ratios are those of the medians, so a collection
// that falls into one run does not decide them.
void BM_RecordAddedThroughTheQueue(benchmark::State& state) {
  if (!host().manager) {
    state.SkipWithError("the Java VM did not start");
    return;
  }
  constexpr int kRounds = 5;
  jlong heardByQueue = 0;
  long runs = 0;
  std::vector<double> ours, plainLoop, withObjects;
  for (auto _ : state) {
    queued();
    plain();
    plainWithObjects();
    for (int round = 0; round < kRounds; ++round) {
      const jlong before = heard();
      ours.push_back(timed(queued));
      heardByQueue += heard() - before;
      plainLoop.push_back(timed(plain));
      withObjects.push_back(timed(plainWithObjects));
      ++runs;
    }
  }
  state.counters["events_heard"] = static_cast<double>(heardByQueue) / static_cast<double>(runs);
  state.counters["queue_ms"] = median(ours);
  state.counters["plain_jni_ms"] = median(plainLoop);
  state.counters["object_per_event_ms"] = median(withObjects);
  state.counters["vs_plain_jni"] = median(ours) / median(plainLoop);
  state.counters["vs_plain_jni_object_per_event"] = median(ours) / median(withObjects);
}
BENCHMARK(BM_RecordAddedThroughTheQueue)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlainJniCalls(benchmark::State& state) {
  if (!host().manager) {
    state.SkipWithError("the Java VM did not start");
    return;
  }
  for (auto _ : state) plain();
}
BENCHMARK(BM_PlainJniCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainJniCallsWithAnObjectPerEvent(benchmark::State& state) {
  if (!host().manager) {
    state.SkipWithError("the Java VM did not start");
    return;
  }
  for (auto _ : state) plainWithObjects();
}
BENCHMARK(BM_PlainJniCallsWithAnObjectPerEvent)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
