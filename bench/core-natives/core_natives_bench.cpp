// The name field of 100 000 records: read by Java code through the Records,
// Fields and Field natives (a VM of this program's own, the client's natives
// registered), against the same reads through the core's CRecords, CFields
// and CField in C++, in the same run.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "application/java/native_table.h"
#include "platform/orvik/java_bridge.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecords = 100000;

struct Host {
  JNIEnv* env = nullptr;
  jclass reader = nullptr;
  jmethodID readNames = nullptr;
  jobject javaCollection = nullptr;     // a Java CatalogCollection
  CCatalogCollection* collection = nullptr;  // the same catalog for the C++ reads
};

Host& host() {
  static Host h = [] {
    Host made;
    const fs::path root = fs::temp_directory_path() / ("quorvel-core-natives-bench-" + std::to_string(getpid()));
    fs::create_directories(root);
    static const fs::path folder = root;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(folder, ec);
    });
    const std::string path = (root / "names.ccf").string();
    {
      std::unique_ptr<qcore::Catalog> c;
      if (!qcore::Catalog::create(path, "Names", &c)) return made;
      const int32_t name = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName)->shortId;
      auto st = c->batch([&]() -> qcore::Status {
        for (int n = 0; n < kRecords; ++n) {
          int32_t id = 0;
          QCORE_TRY(c->records().create(&id));
          QCORE_TRY(c->records().setValue(qcore::TableKind::Records, id, name, std::string("Asset ") + std::to_string(n)));
        }
        return qcore::Status::ok();
      });
      if (!st) return made;
    }
    void* library = dlopen(JAVA_HOME_17 "/lib/server/libjvm.so", RTLD_NOW | RTLD_LOCAL);
    auto create = library ? reinterpret_cast<jint(JNICALL*)(JavaVM**, void**, void*)>(dlsym(library, "JNI_CreateJavaVM"))
                          : nullptr;
    std::string classPath = std::string("-Djava.class.path=") + QUORVEL_JAR + ":" + NAME_READER_JAR;
    JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
    JavaVMInitArgs args{JNI_VERSION_1_4, 2, options, JNI_FALSE};
    JavaVM* vm = nullptr;
    if (!create || create(&vm, reinterpret_cast<void**>(&made.env), &args) != JNI_OK) return made;
    publishNativeTables();
    if (!registerNativeMethods(made.env)) return made;
    JNIEnv* env = made.env;
    made.reader = static_cast<jclass>(env->NewGlobalRef(env->FindClass("com/orvik/quorvel/bench/NameReader")));
    made.readNames = env->GetStaticMethodID(made.reader, "readNames", "(Lcom/orvik/quorvel/CatalogCollection;)J");
    env->CallStaticVoidMethod(made.reader, env->GetStaticMethodID(made.reader, "start", "()V"));
    if (env->ExceptionCheck()) {
      env->ExceptionDescribe();
      env->ExceptionClear();
      return made;
    }
    // One session and collection for both sides; Java gets its own object on it.
    auto* session = new CQuorvelSession;
    if (!session->initialize(0, nullptr, nullptr) || !session->newCatalogCollection(path, &made.collection)) return made;
    jobject out = nullptr;
    made.collection->AddRef();
    if (!to_jobject(env, "CatalogCollection", made.collection, &out)) return made;
    made.javaCollection = env->NewGlobalRef(out);
    session->Release();
    return made;
  }();
  return h;
}

long javaReads() {
  JNIEnv* env = host().env;
  const jlong chars = env->CallStaticLongMethod(host().reader, host().readNames, host().javaCollection);
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
    return -1;
  }
  return static_cast<long>(chars);
}

long coreReads() {
  CRecords* records = nullptr;
  if (!host().collection->getRecords(&records)) return -1;
  long count = 0, chars = 0;
  records->countRecord(&count);
  for (long i = 0; i < count; ++i) {
    CRecord* r = nullptr;
    CFields* fields = nullptr;
    CField* name = nullptr;
    qcore::Value v;
    if (records->getRecord(i, &r) && r->getFields(&fields) && fields->getField("Name", &name) && name->getValue(&v))
      chars += static_cast<long>(std::get<std::string>(v).size());
    if (name) name->Release();
    if (fields) fields->Release();
    if (r) r->Release();
  }
  records->Release();
  return chars;
}

void BM_NamesThroughTheNatives(benchmark::State& state) {
  if (!host().javaCollection) {
    state.SkipWithError("the Java VM or the catalog could not be set up");
    return;
  }
  long chars = 0;
  for (auto _ : state) chars = javaReads();
  state.counters["chars"] = static_cast<double>(chars);
  using clock = std::chrono::steady_clock;
  const auto t0 = clock::now();
  const long viaJava = javaReads();
  const auto t1 = clock::now();
  const long viaCore = coreReads();
  const auto t2 = clock::now();
  if (viaJava != viaCore) state.SkipWithError("the two sides read different names");
  state.counters["vs_core_api"] =
      std::chrono::duration<double>(t1 - t0).count() / std::chrono::duration<double>(t2 - t1).count();
}
BENCHMARK(BM_NamesThroughTheNatives)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_NamesThroughTheCoreAPI(benchmark::State& state) {
  if (!host().collection) {
    state.SkipWithError("the catalog could not be set up");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(coreReads());
}
BENCHMARK(BM_NamesThroughTheCoreAPI)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
