// The Java event manager on a VM of this test program's own, started by the
// client's VM thread from a test "JVMConfig.xml": the command sets and their
// bounds; menu commands offered to plug-ins only when one took them; a
// cataloging run's end reaches Java and the run completes also with no
// listener; user-management events reach their Java object, a changed field
// its field method.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "application/java/java_event_action.h"
#include "application/java/java_vm.h"
#include "application/java/category_collection.h"
#include "application/java/java_wrapper.h"
#include "application/java/record_collection.h"
#include "platform/orvik/app_folders.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/ui/ui_commander.h"
#include "application/base/java_events.h"
#include "application/java/natives/core_natives.h"
#include "application/java/natives/java_listener.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/multi_catalog_collection.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

CJavaVM* g_vm = nullptr;
CJavaEventManager* g_manager = nullptr;

class JavaEvents : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path conf = fs::path(ospGetAppDataDir()) / "conf/java";
    fs::create_directories(conf);
    std::ofstream(conf / "JVMConfig.xml")
        << "<JVMConfig xmlns=\"http://www.orvik.com/ns/ServerConfig/1.0\"><JVMPath>" << JAVA_HOME_17
        << "/lib/server/libjvm.so</JVMPath><Classpath><Path>" << QUORVEL_JAR << "</Path><Path>" << EVENTS_JAR
        << "</Path></Classpath><Args><Arg>-Xcheck:jni</Arg><Arg>-Xrs</Arg></Args>"
        << "<Class>com/orvik/quorvel/test/EventProbe</Class><StartMethod>start</StartMethod><StopMethod>stop</StopMethod>"
        << "</JVMConfig>";
    g_vm = new CJavaVM;
    if (!g_vm->prepare(nullptr) || !g_vm->start()) return;
    const auto end = std::chrono::steady_clock::now() + 120s;
    while (g_vm->outcome() == JavaStartOutcome::kPending && std::chrono::steady_clock::now() < end) {
      cthRunPendingActions();
      std::this_thread::sleep_for(10ms);
    }
    g_manager = new CJavaEventManager;
    g_manager->AddRef();
    g_manager->initialize(g_vm);
  }
  static void TearDownTestSuite() {
    if (g_vm) {
      g_vm->stop();
      g_vm->join(30000);
    }
    // The VM stays: it is never destroyed.
  }
  void SetUp() override {
    if (!g_vm || g_vm->outcome() != JavaStartOutcome::kStarted) GTEST_SKIP() << "the VM did not start: " << (g_vm ? g_vm->failure() : "");
  }

  static JNIEnv* env() {
    JNIEnv* e = nullptr;
    g_vm->javaVM()->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr);
    return e;
  }
  // What the probe heard, once the queue ran everything posted before.
  static std::string heard() {
    class Nothing : public CThreadAction {
     public:
      Nothing() : CThreadAction(1, 0) {}
      long doAction() override { return 1; }
    } barrier;
    EXPECT_EQ(g_vm->postAction(&barrier), 1);
    JNIEnv* e = env();
    jclass c = e->FindClass("com/orvik/quorvel/test/EventProbe");
    auto text = static_cast<jstring>(e->CallStaticObjectMethod(c, e->GetStaticMethodID(c, "take", "()Ljava/lang/String;")));
    EXPECT_FALSE(javaDescribeAndClear(e));
    CXString out;
    to_CXString(e, text, &out);
    e->DeleteLocalRef(text);
    e->DeleteLocalRef(c);
    return out.getUTF8();
  }
};

TEST(JavaCommandSets, NumbersFrom0To65535AreHeldAndOthersRefused) {
  CJavaCommandSet set;
  long in = 7;
  EXPECT_EQ(set.test(0, &in), 1);
  EXPECT_EQ(in, 0) << "a number beyond the bytes is not in the set";
  EXPECT_EQ(set.byteCount(), 0u) << "and the test does not grow it";
  ASSERT_EQ(set.set(0, true), 1);
  EXPECT_EQ(set.byteCount(), 1u);
  ASSERT_EQ(set.set(8, true), 1);
  EXPECT_EQ(set.byteCount(), 2u);
  EXPECT_EQ(set.test(9, &in), 1);
  EXPECT_EQ(in, 0) << "the new byte starts cleared";
  ASSERT_EQ(set.set(100, false), 1) << "taking out beyond the bytes grows the set first";
  EXPECT_EQ(set.byteCount(), 13u);
  EXPECT_EQ(set.test(100, &in), 1);
  EXPECT_EQ(in, 0);
  set.set(0, false);
  set.set(8, false);
  EXPECT_EQ(set.byteCount(), 13u) << "a set never shrinks";
  struct Case {
    long command;
    long result;
  } cases[] = {{-1, 0}, {0, 1}, {65535, 1}, {65536, 0}, {2147483647, 0}, {-2147483647 - 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    long answer = 5;
    EXPECT_EQ(set.set(c.command, true), c.result);
    EXPECT_EQ(set.test(c.command, &answer), c.result);
    EXPECT_EQ(answer, c.result ? 1 : 5) << "a refused number leaves the answer untouched";
  }
  EXPECT_EQ(set.byteCount(), 8192u) << "65535 is the last bit: no more than 8 KB";
}

TEST_F(JavaEvents, AMenuCommandIsOfferedOnlyWhenAPlugInTookIt) {
  long taken = 9;
  EXPECT_EQ(g_manager->postMenuItemAction(38, &taken), 1);
  EXPECT_EQ(taken, 0) << "the application's own command";
  long answer = 0;
  ASSERT_EQ(g_manager->setMenuItemListener(38, 1), 1);
  EXPECT_EQ(g_manager->hasListener(38, &answer), 1);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(g_manager->postMenuItemAction(38, &taken), 1);
  EXPECT_EQ(taken, 1) << "the plug-in's: the application leaves it";
  g_defaultActionRunning = 1;
  EXPECT_EQ(g_manager->postMenuItemAction(38, &taken), 1);
  EXPECT_EQ(taken, 0) << "a command run for a plug-in's default action is not offered again";
  g_defaultActionRunning = 0;
  taken = 4;
  EXPECT_EQ(g_manager->postMenuItemAction(-1, &taken), 0) << "a refused number";
  EXPECT_EQ(taken, 4);
  g_manager->setMenuItemListener(38, 0);
  EXPECT_EQ(g_manager->hasListener(38, &answer), 1);
  EXPECT_EQ(answer, 0);
}

class Completion : public CThreadAction {
 public:
  explicit Completion(std::atomic<int>& runs) : CThreadAction(0, 1), m_runs(runs) {}
  long doAction() override {
    ++m_runs;
    return 1;
  }

 private:
  std::atomic<int>& m_runs;
};

bool waitRunning(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    cthRunPendingActions();
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST_F(JavaEvents, ACatalogingRunCompletesWithAndWithoutAListeningPlugIn) {
  std::atomic<int> runs{0};
  g_manager->setUseCustomCatalogingListener(0);
  ASSERT_EQ(g_manager->postCatalogingFinished(7, nullptr, new Completion(runs)), 1);
  ASSERT_TRUE(waitRunning([&] { return runs == 1; })) << "no plug-in listens: the run completes all the same";
  EXPECT_EQ(heard(), "");
  g_manager->setUseCustomCatalogingListener(1);
  ASSERT_EQ(g_manager->postCatalogingFinished(8, nullptr, new Completion(runs)), 1);
  ASSERT_TRUE(waitRunning([&] { return runs == 2; }));
  EXPECT_EQ(heard(), "finished 8\n");
  g_manager->setUseCustomCatalogingListener(0);
}

// A new catalog of `records` records in the test's data folder, opened in a
// new collection over catalogs with all its records as rows; its catalog ID.
CMultiCatalogCollection* collectionOver(const std::string& name, int records, int32_t* catalog) {
  const fs::path dir = fs::path(ospGetAppDataDir()) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / (name + ".ccf")).string();
  {
    std::unique_ptr<qcore::Catalog> c;
    if (!qcore::Catalog::create(path, name, &c)) return nullptr;
    if (!c->batch([&]() -> qcore::Status {
          for (int i = 0; i < records; ++i) {
            int32_t id = 0;
            QCORE_TRY(c->records().create(&id));
          }
          return qcore::Status::ok();
        }))
      return nullptr;
  }
  auto* session = new CQuorvelSession;
  if (!session->initialize(0, nullptr, nullptr)) return nullptr;
  CMultiCatalogCollection* multi = CMultiCatalogCollection::create(session, nullptr);
  session->Release();  // the collection holds it
  if (!multi || !multi->superCollection()->addDirectCatalog(path, "", "", catalog) || !multi->findAll()) return nullptr;
  return multi;
}

// The asset events of a run reach the run's cataloging process with the
// catalog collection the assets went into: the listener asks it for its
// catalog and finds the asset's record in it, also one that is no row of it
// (in it for the time of the call only).
TEST_F(JavaEvents, TheAssetsOfARunReachItsCatalogingProcessWithItsCatalogCollectionOnlyWhileAPlugInFollowsRuns) {
  std::atomic<int> runs{0};
  int32_t catalog = 0;
  CMultiCatalogCollection* multi = collectionOver("cataloged", 3, &catalog);
  ASSERT_NE(multi, nullptr);
  CCatalogCollection* collection = multi->superCollection()->getCatalogByID(catalog);
  ASSERT_NE(collection, nullptr);
  ASSERT_TRUE(collection->removeRecordByID(1));  // record 1 is no row
  g_manager->setUseCustomCatalogingListener(0);
  EXPECT_EQ(g_manager->postCatalogingAsset(JE_ASSET_ADDED, 11, collection, "left.png", 1, ""), 0) << "nobody follows runs";
  g_manager->setUseCustomCatalogingListener(1);
  ASSERT_EQ(g_manager->postCatalogingStarted(12, collection), 1);
  const struct {
    long kind;
    const char* name;
    int32_t record;
    const char* error;
  } assets[] = {{JE_ASSET_ADDED, "a.png", 1, ""},
                {JE_ASSET_UPDATED, "b.tiff", 2, ""},
                {JE_ASSET_IGNORED, "c.txt", 0, ""},
                {JE_ASSET_FAILED, "d.png", 0, "no picture in it"}};
  for (const auto& a : assets) EXPECT_EQ(g_manager->postCatalogingAsset(a.kind, 12, collection, a.name, a.record, a.error), 1);
  // Kinds beside the four are no asset event.
  EXPECT_EQ(g_manager->postCatalogingEvent(JE_ASSET_ADDED - 1, 12, collection, CXString("x"), 0, CXString()), 0);
  EXPECT_EQ(g_manager->postCatalogingEvent(JE_ASSET_FAILED + 1, 12, collection, CXString("x"), 0, CXString()), 0);
  ASSERT_EQ(g_manager->postCatalogingFinished(12, collection, new Completion(runs)), 1);
  ASSERT_TRUE(waitRunning([&] { return runs == 1; }));
  const std::string in = "catalog " + std::to_string(catalog);
  EXPECT_EQ(heard(), "started 12\nadded a.png 1 " + in + " holds true\nupdated b.tiff 2 " + in + " holds true\nignored c.txt " + in +
                         "\nfailed d.png: no picture in it " + in + "\nfinished 12\n");
  long held = 1;
  ASSERT_TRUE(collection->containsRecordByID(1, &held));
  EXPECT_EQ(held, 0) << "the record that was no row is none again";
  ASSERT_TRUE(collection->containsRecordByID(2, &held));
  EXPECT_EQ(held, 1) << "and a row stays one";
  // Without a collection the listener hears none.
  ASSERT_EQ(g_manager->postCatalogingStarted(13, nullptr), 1);
  EXPECT_EQ(g_manager->postCatalogingAsset(JE_ASSET_ADDED, 13, nullptr, "e.png", 7, ""), 1);
  ASSERT_EQ(g_manager->postCatalogingFinished(13, nullptr, new Completion(runs)), 1);
  ASSERT_TRUE(waitRunning([&] { return runs == 2; }));
  EXPECT_EQ(heard(), "started 13\nadded e.png 7 none\nfinished 13\n");
  g_manager->setUseCustomCatalogingListener(0);
  multi->Release();
}

TEST_F(JavaEvents, UserManagementEventsReachTheirObjectAndAChangedFieldItsFieldMethod) {
  JNIEnv* e = env();
  jobject manager = nullptr;
  ASSERT_TRUE(createJavaObject(&manager, e, "com/orvik/quorvel/usermanagement/AuthenticationManager", "(I)V", 0));
  jclass probe = e->FindClass("com/orvik/quorvel/test/EventProbe");
  e->CallStaticVoidMethod(probe, e->GetStaticMethodID(probe, "listenTo",
                                                      "(Lcom/orvik/quorvel/usermanagement/AuthenticationManager;)V"),
                          manager);
  ASSERT_FALSE(javaDescribeAndClear(e));
  jobject listener = e->NewGlobalRef(manager);
  const GUID field{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
  const CXString ann("Ann"), old("Editors"), renamed("Writers");
  EXPECT_EQ(g_manager->postFieldAdded(listener, &field), 1);
  EXPECT_EQ(g_manager->postFieldUpdated(listener, &field), 1);
  EXPECT_EQ(g_manager->postFieldDeleted(listener, &field), 1);
  EXPECT_EQ(g_manager->postUserAdded(listener, &ann), 1);
  EXPECT_EQ(g_manager->postUserUpdated(listener, &ann), 1);
  EXPECT_EQ(g_manager->postUserDeleted(listener, &ann), 1);
  EXPECT_EQ(g_manager->postRoleAdded(listener, &old), 1);
  EXPECT_EQ(g_manager->postRoleUpdated(listener, &old), 1);
  EXPECT_EQ(g_manager->postRoleRenamed(listener, &old, &renamed), 1);
  EXPECT_EQ(g_manager->postRoleDeleted(listener, &renamed), 1);
  EXPECT_EQ(heard(),
            "fieldAdded 01020304-0506-0708-090A-0B0C0D0E0F10\n"
            "fieldUpdated 01020304-0506-0708-090A-0B0C0D0E0F10\n"
            "fieldDeleted 01020304-0506-0708-090A-0B0C0D0E0F10\n"
            "userAdded Ann\nuserUpdated Ann\nuserDeleted Ann\n"
            "roleAdded Editors\nroleUpdated Editors\nroleRenamed Editors Writers\nroleDeleted Writers\n");
  e->DeleteGlobalRef(listener);
  e->DeleteLocalRef(manager);
  e->DeleteLocalRef(probe);
}

TEST_F(JavaEvents, ARecordCollectionWhoseWindowWentFailsWith3003) {
  JNIEnv* e = env();
  ASSERT_EQ(e->PushLocalFrame(8), JNI_OK);
  jobject rc = nullptr;
  jclass c = nullptr;
  ASSERT_EQ(newJavaRecordCollection(e, 4242, &rc, &c), 1) << "made for a window that is not open";
  e->CallIntMethod(rc, e->GetMethodID(c, "countCatalogs", "()I"));
  jthrowable thrown = e->ExceptionOccurred();
  ASSERT_TRUE(thrown);
  e->ExceptionClear();
  jclass q = e->FindClass("com/orvik/quorvel/QuorvelException");
  ASSERT_TRUE(e->IsInstanceOf(thrown, q));
  EXPECT_EQ(e->CallIntMethod(thrown, e->GetMethodID(q, "getErrorNumber", "()I")), 3003);
  EXPECT_FALSE(javaDescribeAndClear(e));
  // Two objects of one window are equal, with one hash code.
  jobject other = nullptr;
  ASSERT_EQ(newJavaRecordCollection(e, 4242, &other, &c), 1);
  const jmethodID isEqual = e->GetMethodID(c, "isEqual", "(Lcom/orvik/quorvel/ui/RecordCollection;)Z");
  const jmethodID hash = e->GetMethodID(c, "hashCode", "()I");
  EXPECT_TRUE(e->CallBooleanMethod(rc, isEqual, other));
  EXPECT_FALSE(javaDescribeAndClear(e));
  const jint first = e->CallIntMethod(rc, hash);
  EXPECT_FALSE(javaDescribeAndClear(e));
  EXPECT_EQ(e->CallIntMethod(other, hash), first);
  EXPECT_FALSE(javaDescribeAndClear(e));
  e->PopLocalFrame(nullptr);
}

// Record and category events reach the listeners of every collection of
// their class in the order posted, each with a new collection object that has
// its native object; what a listener throws is printed and cleared, and the
// next event is heard.
TEST_F(JavaEvents, CollectionEventsReachTheirListenersInOrderAndAThrowingListenerStopsNothing) {
  JNIEnv* e = env();
  jclass probe = e->FindClass("com/orvik/quorvel/test/EventProbe");
  const jmethodID listen = e->GetStaticMethodID(probe, "listenToCollections", "(Z)V");
  e->CallStaticVoidMethod(probe, listen, JNI_TRUE);
  ASSERT_FALSE(javaDescribeAndClear(e));
  const size_t handles = javaHandles().liveCount();
  const struct {
    long kind;
    long id;
  } events[] = {{JE_RECORD_ADDED, 5},      {JE_RECORD_ADDED, -7},      {JE_RECORD_MODIFIED, 6}, {JE_RECORD_DELETED, 8},
                {JE_CATEGORY_ADDED, 15},   {JE_CATEGORY_ADDED, -17},   {JE_CATEGORY_MODIFIED, 16},
                {JE_CATEGORY_DELETED, 18}, {JE_RECORD_ADDED, 9}};
  testing::internal::CaptureStderr();
  for (const auto& event : events) {
    auto* action = new CJavaEventAction(event.kind, g_manager, false);
    action->first = event.id;
    action->second = 3;
    action->windowSerial = 1;
    ASSERT_EQ(g_vm->postAction(action), 1);
  }
  const std::string lines = heard();
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines,
            "record added 5 3 true\nrecord added -7 3 true\nrecord modified 6 3 true\nrecord deleted 8 3 true\n"
            "category added 15 3 true\ncategory added -17 3 true\ncategory modified 16 3 true\n"
            "category deleted 18 3 true\nrecord added 9 3 true\n");
  EXPECT_NE(printed.find("java.lang.IllegalStateException: refused record -7"), std::string::npos) << printed;
  EXPECT_NE(printed.find("java.lang.IllegalStateException: refused category -17"), std::string::npos) << printed;
  EXPECT_GE(javaHandles().liveCount(), handles + std::size(events)) << "each object holds its own peer until it is collected";
  e->CallStaticVoidMethod(probe, listen, JNI_FALSE);
  ASSERT_FALSE(javaDescribeAndClear(e));
  e->DeleteLocalRef(probe);
}

// A plug-in's listeners on a collection over catalogs: each record that
// joins, changes in or leaves the rows is heard once (catalog ID first),
// also after a second registration replaced the first; a catalog that leaves
// is heard; once unregistered nothing more arrives and the listeners, with
// their global references, are gone.
TEST_F(JavaEvents, ACollectionsListenersHearEachChangeOnceAndNothingOnceUnregistered) {
  setJavaEvents(g_manager);
  int32_t catalog = 0;
  CMultiCatalogCollection* multi = collectionOver("heard", 3, &catalog);
  ASSERT_NE(multi, nullptr);
  JNIEnv* e = env();
  e->PushLocalFrame(16);
  jobject object = nullptr;
  ASSERT_TRUE(to_jobject(e, "MultiCatalogCollection", multi, &object));
  jclass probe = e->FindClass("com/orvik/quorvel/test/EventProbe");
  e->CallStaticVoidMethod(probe, e->GetStaticMethodID(probe, "listenTo", "(Lcom/orvik/quorvel/MultiCatalogCollection;)V"),
                          object);
  ASSERT_FALSE(javaDescribeAndClear(e));
  jclass c = e->GetObjectClass(object);
  auto call = [&](const char* method) {
    e->CallVoidMethod(object, e->GetMethodID(c, method, "()V"));
    EXPECT_FALSE(javaDescribeAndClear(e)) << method;
  };
  const long before = corenatives::CJavaListener::live();
  call("registerCollectionListener");
  call("registerCollectionListener");  // replaces the first
  call("registerCatalogListener");
  EXPECT_EQ(corenatives::CJavaListener::live(), before + 2) << "the replaced listener went";
  heard();

  const std::string id = std::to_string(catalog);
  ASSERT_TRUE(multi->removeRecord(catalog, 2));
  ASSERT_TRUE(multi->addRecord(catalog, 2));
  {
    qcore::Catalog* open = qcore::CatalogHub::instance().catalog(catalog);
    ASSERT_NE(open, nullptr);
    qcore::CatalogLock lock(catalog);
    const int32_t name = open->fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName)->shortId;
    const std::vector<qcore::FieldAssignment> values = {{name, std::string("Renamed")}};
    ASSERT_TRUE(open->batch([&] { return open->records().setValues(qcore::TableKind::Records, 1, values); }));
    ASSERT_TRUE(open->batch([&] { return open->records().remove(3); }));
  }
  ASSERT_TRUE(multi->removeAllRecords());
  EXPECT_EQ(heard(), "deleted " + id + " 2\nadded " + id + " 2\nmodified " + id + " 1\ndeleted " + id + " 3\nchanged 0\n");

  call("unregisterCollectionListener");
  EXPECT_EQ(corenatives::CJavaListener::live(), before + 1);
  ASSERT_TRUE(multi->findAll());
  ASSERT_TRUE(multi->removeRecord(catalog, 1));
  EXPECT_EQ(heard(), "") << "nothing once unregistered";
  ASSERT_TRUE(multi->removeCatalogCollectionByCatalogID(catalog));
  EXPECT_EQ(heard(), "closed " + id + "\n");
  call("unregisterCatalogListener");
  EXPECT_EQ(corenatives::CJavaListener::live(), before) << "both listeners and their global references went";
  call("finalizeNative");
  EXPECT_EQ(CMultiCatalogCollection::liveObjects(), 0);
  e->PopLocalFrame(nullptr);
  setJavaEvents(nullptr);
}

// The current target of the tests: each menu command it is asked to run,
// whether that was on the main thread, and whether it ran for a plug-in.
class CommandRecorder : public CP_M_Commander {
 public:
  struct Run {
    long command;
    bool onMainThread;
    long forPlugIn;
    bool operator==(const Run&) const = default;
  };
  long DoMenuCommand(long command) override {
    runs.push_back({command, cthIsMainThread(), g_defaultActionRunning});
    return 1;
  }
  std::vector<Run> runs;
};

// The events that draw or change windows (a custom thumbnail, 8; a plug-in's
// default menu and toolbar commands, 11 and 12; a catalog a plug-in is done
// with, 33) run on the main thread: asked for on another thread they are
// handed over and waited for, and such an action run anywhere else does nothing.
TEST_F(JavaEvents, ThumbnailsDefaultCommandsAndClosedCatalogsRunOnlyOnTheMainThread) {
  CommandRecorder recorder;
  CP_M_Commander* const target = CP_M_Commander::gCurrentTarget;
  CP_M_Commander::gCurrentTarget = &recorder;
  std::atomic<bool> done{false};
  long menu = 0, toolbar = 0, closedOver = 0;
  std::thread poster([&] {
    menu = g_manager->runMenuItemDefaultAction(501);
    toolbar = g_manager->runToolbarButtonDefaultAction(502);
    closedOver = g_manager->postCatalogClosedOver(77, 4242);  // no such window: nothing to drop
    done = true;
  });
  EXPECT_TRUE(waitRunning([&] { return done.load(); }));
  poster.join();
  EXPECT_EQ(menu, 1);
  EXPECT_EQ(toolbar, 1);
  EXPECT_EQ(closedOver, 1) << "it ran, on the main thread";
  EXPECT_EQ(g_manager->runMenuItemDefaultAction(503), 1) << "on the main thread it runs at once";
  const std::vector<CommandRecorder::Run> expected = {{501, true, 1}, {502, true, 1}, {503, true, 1}};
  EXPECT_EQ(recorder.runs, expected);
  EXPECT_EQ(g_defaultActionRunning, 0);
  for (long kind : {JE_SHOW_THUMBNAIL, JE_MENU_ITEM_DEFAULT_ACTION, JE_TOOLBAR_BUTTON_DEFAULT_ACTION, JE_CATALOG_CLOSED_OVER}) {
    SCOPED_TRACE(kind);
    long result = -1;
    std::thread elsewhere([&] {
      CJavaEventAction action(kind, g_manager, true);
      action.first = 504;
      result = action.execute();
    });
    elsewhere.join();
    EXPECT_EQ(result, 0) << "not on the main thread";
  }
  EXPECT_EQ(recorder.runs.size(), 3u) << "nothing ran off the main thread";
  CP_M_Commander::gCurrentTarget = target;
}

TEST(JavaEventsWithoutVM, EveryQueuedPostReturns0AndLeavesNothingBehind) {
  auto* manager = new CJavaEventManager;
  manager->AddRef();
  EXPECT_EQ(manager->initialize(nullptr), 0);
  const CXString name("x");
  const GUID g{};
  EXPECT_EQ(manager->postFrontCollectionChanged(), 0);
  EXPECT_EQ(manager->postRecordAdded(1, 2, nullptr, nullptr), 0);
  EXPECT_EQ(manager->postUserAdded(nullptr, &name), 0);
  EXPECT_EQ(manager->postFieldAdded(nullptr, &g), 0);
  EXPECT_EQ(manager->sendCatalogClosed(nullptr, nullptr, 1), 0);
  std::atomic<int> runs{0};
  EXPECT_EQ(manager->postCatalogingFinished(1, nullptr, new Completion(runs)), 0);
  ASSERT_TRUE(waitRunning([&] { return runs == 1; })) << "the run's end does not wait for a VM";
  EXPECT_EQ(manager->Release(), 0);
}

}  // namespace

namespace {

// Runs the collector until `done` holds or 60 s went. The finalizers run on
// Java's own thread meanwhile, and what they hand this (the main) thread is
// run here: a release may close a catalog on the main thread and wait for it,
// so this thread never blocks on them (System.runFinalization would).
template <class Done>
bool collectUntil(JNIEnv* e, Done&& done) {
  jclass system = e->FindClass("java/lang/System");
  const jmethodID gc = e->GetStaticMethodID(system, "gc", "()V");
  const auto end = std::chrono::steady_clock::now() + 60s;
  bool met = done();
  while (!met && std::chrono::steady_clock::now() < end) {
    e->CallStaticVoidMethod(system, gc);
    if (javaDescribeAndClear(e)) break;
    for (int i = 0; i < 10 && !met; ++i) {
      cthRunPendingActions();
      met = done();
      if (!met) std::this_thread::sleep_for(10ms);
    }
  }
  e->DeleteLocalRef(system);
  return met;
}

// The count a core object holds now.
long countOf(CMultiCatalogCollection* object) {
  object->AddRef();
  return object->Release();
}

}  // namespace

// Each delivered record or category event makes a collection object for
// Java; once Java dropped it, the collector gives its wrapper, its collection
// and its handle back, so the handle table never fills up with events long gone.
TEST_F(JavaEvents, TheObjectsOfDeliveredEventsAreReleasedOnceJavaDroppedThem) {
  JNIEnv* e = env();
  const struct {
    long kind;
    const char* heap;
  } kinds[] = {{JE_RECORD_ADDED, kJRecordCollection}, {JE_CATEGORY_ADDED, kJCategoryCollection}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.heap);
    int rounds = 0;
    collectUntil(e, [&] { return ++rounds > 3; });  // what the tests before left to the collector
    const long wrappers = CObjectHeap::liveObjects(k.heap);
    const size_t handles = javaHandles().liveCount();
    constexpr int kEvents = 20000;
    for (int i = 0; i < kEvents; ++i) {
      auto* action = new CJavaEventAction(k.kind, g_manager, false);
      action->first = i;
      action->second = 1;
      action->windowSerial = 1;
      if (!g_vm->postAction(action)) delete action;
    }
    heard();
    EXPECT_TRUE(collectUntil(e, [&] { return CObjectHeap::liveObjects(k.heap) <= wrappers; }))
        << CObjectHeap::liveObjects(k.heap) - wrappers << " of " << kEvents << " event objects left";
    EXPECT_EQ(CObjectHeap::liveObjects(k.heap), wrappers);
    EXPECT_LE(javaHandles().liveCount(), handles) << "their handles went with them";
  }
}

// A plug-in that gave an object back itself gets no second release from the
// collector, and a second finalizeNative fails and releases nothing; an
// object it never gave back is released by the collector, once.
TEST_F(JavaEvents, AnObjectGivenBackByAPlugInIsReleasedOnceAndADroppedOneByTheCollector) {
  int32_t catalog = 0;
  CMultiCatalogCollection* multi = collectionOver("released", 1, &catalog);
  ASSERT_NE(multi, nullptr);
  JNIEnv* e = env();
  const size_t handles = javaHandles().liveCount();
  ASSERT_EQ(e->PushLocalFrame(8), JNI_OK);
  jobject given = nullptr;
  jobject dropped = nullptr;
  ASSERT_TRUE(corenatives::lendJava(e, "MultiCatalogCollection", multi, &given));
  ASSERT_TRUE(corenatives::lendJava(e, "MultiCatalogCollection", multi, &dropped));
  EXPECT_EQ(countOf(multi), 3) << "ours and one for each Java object";
  jclass c = e->GetObjectClass(given);
  const jmethodID finalize = e->GetMethodID(c, "finalizeNative", "()V");
  e->CallVoidMethod(given, finalize);
  EXPECT_FALSE(javaDescribeAndClear(e));
  EXPECT_EQ(countOf(multi), 2);
  e->CallVoidMethod(given, finalize);
  jthrowable thrown = e->ExceptionOccurred();
  EXPECT_TRUE(thrown) << "no peer left to give back";
  e->ExceptionClear();
  EXPECT_EQ(countOf(multi), 2) << "and nothing released";
  e->PopLocalFrame(nullptr);  // both objects unreachable now

  EXPECT_TRUE(collectUntil(e, [&] { return countOf(multi) == 1; })) << "the dropped object's reference came back";
  // A few more rounds: the object given back already is not released again.
  int rounds = 0;
  collectUntil(e, [&] { return ++rounds > 5; });
  EXPECT_EQ(countOf(multi), 1);
  EXPECT_EQ(javaHandles().liveCount(), handles);
  multi->Release();
  EXPECT_EQ(CMultiCatalogCollection::liveObjects(), 0);
}

namespace {

// A new Java object of a collection class of events around a new wrapper of a
// new collection, as a delivery makes it (a local reference).
template <class Wrapper, class Collection>
jobject newEventObject(JNIEnv* e, const char* className) {
  CInterfacePtr<Collection> collection(new Collection);
  CInterfacePtr<Wrapper> wrapper;
  wrapper.attach(Wrapper::create(collection.get()));
  jobject out = nullptr;
  if (wrapper && to_jobject(e, className, wrapper.get(), &out)) wrapper.detach();
  return out;
}

struct EventClass {
  const char* className;
  const char* heap;
  jobject (*make)(JNIEnv*, const char*);
  const void* kind;
};

}  // namespace

// The collections of events are given back by the collector through their
// handles: one a plug-in gave back itself is not released again, even after
// its handle's number would have come round again, and an object it never
// gave back is released once; the handles of both end with their objects.
TEST_F(JavaEvents, EventCollectionsGivenBackByAPlugInAreNotReleasedAgainAndDroppedOnesOnce) {
  const EventClass classes[] = {
      {"ui/RecordCollection", kJRecordCollection, newEventObject<JRecordCollection, CRecordCollection>,
       handleKindOf<JRecordCollection>()},
      {"ui/CategoryCollection", kJCategoryCollection, newEventObject<JCategoryCollection, CCategoryCollection>,
       handleKindOf<JCategoryCollection>()},
  };
  JNIEnv* e = env();
  for (const EventClass& c : classes) {
    SCOPED_TRACE(c.className);
    int rounds = 0;
    collectUntil(e, [&] { return ++rounds > 3; });  // what the tests before left to the collector
    const long wrappers = CObjectHeap::liveObjects(c.heap);
    const size_t handles = javaHandles().liveCount();
    ASSERT_EQ(e->PushLocalFrame(8), JNI_OK);
    jobject given = c.make(e, c.className);
    ASSERT_TRUE(given);
    const jint givenHandle = getNativeHandle(e, given);
    jclass javaClass = e->GetObjectClass(given);
    const jmethodID finalize = e->GetMethodID(javaClass, "finalizeNative", "()V");
    e->CallVoidMethod(given, finalize);
    EXPECT_FALSE(javaDescribeAndClear(e));
    EXPECT_EQ(CObjectHeap::liveObjects(c.heap), wrappers) << "given back at once";
    EXPECT_EQ(getNativeHandle(e, given), 0);
    e->CallVoidMethod(given, finalize);
    EXPECT_TRUE(javaDescribeAndClear(e)) << "no peer left to give back";
    EXPECT_EQ(CObjectHeap::liveObjects(c.heap), wrappers) << "and nothing released";
    EXPECT_EQ(javaHandles().liveCount(), handles + 1) << "the given-back handle stays taken until its object goes";
    // Handles of the kind come and go 255 times: had the number been freed, the
    // next object's handle would be the same number again.
    int dummy = 0;
    for (int i = 0; i < 255; ++i) {
      const uint32_t h = javaHandles().add(&dummy, c.kind);
      ASSERT_NE(h, 0u);
      ASSERT_NE(h, static_cast<uint32_t>(givenHandle));
      ASSERT_TRUE(javaHandles().remove(h, c.kind));
    }
    jobject kept = c.make(e, c.className);
    ASSERT_TRUE(kept);
    EXPECT_NE(getNativeHandle(e, kept), givenHandle);
    jobject keptGlobal = e->NewGlobalRef(kept);
    EXPECT_EQ(CObjectHeap::liveObjects(c.heap), wrappers + 1);
    e->PopLocalFrame(nullptr);  // `given` unreachable now; `kept` held by its global reference
    EXPECT_TRUE(collectUntil(e, [&] { return javaHandles().liveCount() == handles + 1; }))
        << "the collected object's handle ended";
    EXPECT_EQ(CObjectHeap::liveObjects(c.heap), wrappers + 1) << "the kept object's peer was not released for it";
    void* peer = nullptr;
    EXPECT_TRUE(getNativeObjectOfKind(e, keptGlobal, c.kind, &peer, 0) && peer) << "and it still has its peer";
    e->DeleteGlobalRef(keptGlobal);  // dropped without a release of its own
    EXPECT_TRUE(collectUntil(e, [&] { return CObjectHeap::liveObjects(c.heap) == wrappers; }))
        << "the collector released the dropped object";
    rounds = 0;
    collectUntil(e, [&] { return ++rounds > 3; });
    EXPECT_EQ(CObjectHeap::liveObjects(c.heap), wrappers) << "once";
    EXPECT_EQ(javaHandles().liveCount(), handles);
  }
}
