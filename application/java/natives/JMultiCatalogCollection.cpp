// The natives of com/orvik/quorvel/MultiCatalogCollection, and the natives
// of the session and the server that make one. A Java MultiCatalogCollection
// stands for one of two kinds of collection: a catalog window's
// (CRecordCollection, record_collection.h, the peer itself), or a window-less
// one (CMultiCatalogCollection of the core). Each native finds which kind
// its peer is and calls the operation of the same name.
//
// Changes of a window-less collection run on the user-interface thread
// through a CMultiCatalogCollectionAction, which brings the operation's
// result and its report back: the native fails when the operation failed.
// A window's collection hands its work over itself.
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "application/java/natives/core_natives.h"
#include "application/java/natives/java_listener.h"
#include "application/java/natives/native_call.h"
#include "application/java/record_collection.h"
#include "application/java/sparse_array.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/thread_action.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/multi_catalog_collection.h"
#include "platform/qcore/server.h"
#include "platform/qcore/session.h"

using namespace corenatives;

namespace {

// Names the source in the error reports of this code, next to the line number.
constexpr const char* kSource = "JMultiCatalogCollection";
using CatalogMap = std::vector<std::pair<int32_t, std::vector<int32_t>>>;

// The peer of a Java MultiCatalogCollection: a window's collection first,
// else a window-less one; neither when it has no peer.
struct Peer {
  // At most one of the two is set by peerOf, so code may test window first and take core
  // otherwise.
  CRecordCollection* window = nullptr;
  CMultiCatalogCollection* core = nullptr;
  explicit operator bool() const { return window || core; }
};

// Tries the window kind first and the core kind second. A null object or one with neither peer
// gives an empty Peer, which tests false. The caller gets no reference to release: finalizeNative
// is the one place that releases what it finds here, after it has detached it.
Peer peerOf(JNIEnv* env, jobject object) {
  Peer p;
  if (!object) return p;
  if (getNativeObject(env, object, &p.window, 0) && p.window) return p;
  // Cleared again because the failed lookup may have left something in it, and a window that is
  // set would win over core.
  p.window = nullptr;
  if (!getNativeObject(env, object, &p.core, 0)) p.core = nullptr;
  return p;
}

// One native: work(peer, result) with the window's or the core's collection.
template <class R, class Window, class Core>
R onEither(JNIEnv* env, jobject self, R empty, Window&& window, Core&& core) {
  // The order matters: the frame opens first, so that reports of the lookup and the work fall
  // inside it, and ends before the result goes back. The work returns success as a long and writes
  // its value to result, which keeps "failed" apart from a value such as 0 or false.
  CNativeCall frame(env);
  const Peer p = peerOf(env, self);
  R result = empty;
  // An object without a peer runs neither function and fails with 0.
  const long ok = p.window ? window(p.window, result) : p.core ? core(p.core, result) : 0;
  frame.end(ok);
  // A work that wrote its result and then failed still yields empty, so no half-made value reaches
  // Java.
  return ok ? result : empty;
}

// The same where both kinds have the operation under one name.
template <class R, class Work>
R onAny(JNIEnv* env, jobject self, R empty, Work&& work) {
  // The same generic lambda is passed twice and compiled once for each collection type, so its
  // body may use just what both types offer under one name and with fitting arguments. Where they
  // differ, onEither is called with two lambdas.
  return onEither<R>(env, self, empty, work, work);
}

template <class Work>
void onAnyVoid(JNIEnv* env, jobject self, Work&& work) {
  // The int is a dummy result for onAny; success or failure travels through the returned long
  // alone.
  onAny<int>(env, self, 0, [&](auto* c, int&) -> long { return work(c); });
}

// A change of a window-less collection on the user-interface thread. The
// opcodes are those of the window's record collection actions.
class CMultiCatalogCollectionAction final : public CThreadAction {
 public:
  // A new operation needs its opcode in three places: here, in the list of doAction and in the
  // switch of run. Missing from doAction, it would count as not run although run had done the
  // work.
  enum Opcode : long {
    kSetSorting = 0,
    kAddCatalogCollection = 4,
    kFind = 6,
    kFindAll = 7,
    kFindCategories = 8,
    kFindAllCategories = 9,
    kRemoveCatalogCollection = 10,
    kRemoveCatalogCollectionByID = 11,
    kFindMatchingRecords = 13,
    kClone = 18,
    kSave = 19,
    kSetFreesorted = 20,
    kSetPreferredSorting = 21,
    kSetSortDirection = 22,
    kSetPreferredSortDirection = 23,
    kMoveRecord = 24,
  };
  CMultiCatalogCollectionAction(long opcode, CMultiCatalogCollection* collection, const GUID& field = GUID{})
      : CThreadAction(1, 0), m_opcode(opcode), m_collection(collection), m_guid(field) {}
  // Not copyable, as the object holds the operation's results and borrowed pointers and is filled
  // in by one run.
  CMultiCatalogCollectionAction(const CMultiCatalogCollectionAction&) = delete;
  CMultiCatalogCollectionAction& operator=(const CMultiCatalogCollectionAction&) = delete;

  // Stores the catalog collection for the add and remove opcodes, in a pointer that holds it until
  // the action is gone.
  void setCatalogCollection(CCatalogCollection* catalog) { m_catalog = CInterfacePtr<CCatalogCollection>(catalog); }
  // Carries the sort direction for the two direction opcodes. It is set from a uint32_t and turned
  // back into an unsigned long in run.
  long m_integer = 0;
  // The query for the two text searches, or the path for kSave.
  std::string m_text;
  unsigned long m_flags = 0;
  // Filled in by the three searches that count; the caller reads it after runOnMainThread has
  // returned success.
  long m_count = 0;
  int32_t m_catalogId = 0;
  // Borrowed from the caller, like m_key. That works because runOnMainThread waits: the caller's
  // map and key live until the operation is done. A null m_key means that no key was given; m_map
  // must be set for kFindMatchingRecords, as run dereferences it.
  const CatalogMap* m_map = nullptr;
  const int32_t* m_key = nullptr;
  // Output of kClone, a raw pointer whose reference the caller has to pass on, as
  // cloneMultiCatalogCollection does with giveCollection.
  CMultiCatalogCollection* m_clone = nullptr;
  unsigned long m_from = 0, m_to = 0;

  // The return value says whether the opcode is a known one, not whether the operation succeeded;
  // that is in m_result. A findAll that fails thus returns 1 here with m_result 0.
  long doAction() override {
    // Errors are collected around run so that they can be carried to the thread that waits for the
    // action. Begin and end must stay paired on this thread.
    uerBeginCollectingErrors();
    m_result = run();
    m_errors = uerEndCollectingErrors(false);
    switch (m_opcode) {
      case kSetSorting: case kAddCatalogCollection: case kFind: case kFindAll: case kFindCategories:
      case kFindAllCategories: case kRemoveCatalogCollection: case kRemoveCatalogCollectionByID:
      case kFindMatchingRecords: case kClone: case kSave: case kSetFreesorted: case kSetPreferredSorting:
      case kSetSortDirection: case kSetPreferredSortDirection: case kMoveRecord:
        return 1;
      default:
        return 0;
    }
  }

  // Runs on the user-interface thread and waits; the operation's result,
  // its report put on the calling thread.
  long runOnMainThread() {
    // Blocks until the action has run, so m_errors, m_result and the output fields are complete
    // when the lines below read them.
    const long ran = executeInMainThreadInternal(nullptr, 0);
    // Repeats each collected error on the calling thread, where the native's frame is open. An
    // error with code 0 is given kErrComponent, so that it still counts as an error.
    for (const uerError& e : m_errors)
      uerNoModuleErr_func(e.code ? e.code : kErrComponent, "", e.text.getUTF8().c_str(), 0, 0, "", kSource, __LINE__);
    // If the action did not run and left no error either, this general report keeps the failure
    // from being silent.
    if (!ran && m_errors.empty()) uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__);
    // Success needs both: the action ran and its operation returned nonzero.
    return ran && m_result;
  }

 private:
  // Calls the operation for the opcode with the fields the caller has set. Outputs go to m_count
  // and m_clone, the success value to the caller. The fields an opcode does not use are ignored.
  long run() {
    CMultiCatalogCollection* c = m_collection.get();
    switch (m_opcode) {
      case kSetSorting: return c->setSorting(m_guid);
      case kAddCatalogCollection: return c->addCatalogCollection(m_catalog.get());
      case kFind: return c->find(m_text, m_flags, &m_count);
      case kFindAll: return c->findAll();
      case kFindCategories: return c->findCategories(m_text, m_flags, &m_count);
      case kFindAllCategories: return c->findAllCategories();
      case kRemoveCatalogCollection: return c->removeCatalogCollection(m_catalog.get());
      case kRemoveCatalogCollectionByID: return c->removeCatalogCollectionByCatalogID(m_catalogId);
      // m_map is dereferenced without a test; findMatching, which makes this action, sets it
      // first.
      case kFindMatchingRecords: return c->findMatchingRecords(*m_map, m_flags, m_key, &m_count);
      case kClone: return c->clone(&m_clone);
      case kSave: return c->save(m_text);
      case kSetFreesorted: return c->setFreesorted();
      case kSetPreferredSorting: return c->setPreferredSorting(m_guid);
      case kSetSortDirection: return c->setSortDirection(static_cast<unsigned long>(m_integer));
      case kSetPreferredSortDirection: return c->setPreferredSortDirection(static_cast<unsigned long>(m_integer));
      case kMoveRecord: return c->moveRecord(m_from, m_to);
      default: return 0;
    }
  }

  // Declared before m_collection, m_catalog and m_guid; the constructor's initializer list follows
  // the same order, which is the order members are initialized in.
  long m_opcode;
  // References of the action's own, held while it waits for its turn.
  CInterfacePtr<CMultiCatalogCollection> m_collection;
  // Empty except for the opcodes that add or remove a catalog collection.
  CInterfacePtr<CCatalogCollection> m_catalog;
  GUID m_guid;
  long m_result = 0;
  std::vector<uerError> m_errors;
};

// Runs an opcode with what `set` puts into the action; `after` reads it.
template <class Set>
long onMainThreadWith(CMultiCatalogCollection* c, long opcode, Set&& set, const GUID& field = GUID{}) {
  // The action can live on the stack because the call below waits for it. Once this function
  // returns, its output fields are gone, so operations with an output (the searches that count,
  // and clone) make their action themselves and read it afterwards.
  CMultiCatalogCollectionAction action(opcode, c, field);
  set(action);
  return action.runOnMainThread();
}

// For operations that need no more than a field GUID or nothing at all, such as findAll and
// setFreesorted.
long onMainThread(CMultiCatalogCollection* c, long opcode, const GUID& field = GUID{}) {
  return onMainThreadWith(c, opcode, [](CMultiCatalogCollectionAction&) {}, field);
}

std::string utf8(const CXString& s) { return s.getUTF8(); }

// Converts a Java string to UTF-8. It needs the caller's env, so the natives call it before any
// work moves to the user-interface thread.
long textArgument(JNIEnv* env, jstring text, std::string* out) { return textOf(env, text, out); }

// An empty vector gives a Java array of length 0, so a null result means that the array could not
// be made, and getCatalogIDs treats it as a failure.
jintArray intArray(JNIEnv* env, const std::vector<int32_t>& values) {
  jintArray out = env->NewIntArray(static_cast<jsize>(values.size()));
  // A failed NewIntArray leaves a Java exception pending, which has to be described and cleared
  // before more JNI calls are made.
  if (!out) return javaDescribeAndClear(env), nullptr;
  if (!values.empty()) env->SetIntArrayRegion(out, 0, static_cast<jsize>(values.size()), values.data());
  return out;
}

// Builds the whole String array before handing it over: out stays null unless each element was
// converted and stored.
long stringArray(JNIEnv* env, const std::vector<std::string>& texts, jobjectArray* out) {
  *out = nullptr;
  jclass stringClass = env->FindClass("java/lang/String");
  // Without the String class no array is made; the loop is then skipped and the failure is handled
  // once, after it.
  jobjectArray array = stringClass ? env->NewObjectArray(static_cast<jsize>(texts.size()), stringClass, nullptr) : nullptr;
  if (stringClass) env->DeleteLocalRef(stringClass);
  for (size_t i = 0; array && i < texts.size(); ++i) {
    jstring text = nullptr;
    if (!toJava(env, texts[i], &text)) return 0;
    env->SetObjectArrayElement(array, static_cast<jsize>(i), text);
    // Frees each local reference within the loop, so their number does not grow with the list. The
    // array keeps its own reference to the string.
    env->DeleteLocalRef(text);
  }
  if (!array) return javaDescribeAndClear(env), 0;
  *out = array;
  return 1;
}

// The catalog collection of a Java CatalogCollection argument, reported when none.
CCatalogCollection* catalogArgument(JNIEnv* env, jobject catalog) {
  return argumentPeer<CCatalogCollection>(env, catalog, "catalog collection");
}

// Reports the text and returns 0, so that callers can write it as their return statement. They
// pass their own line, so the report points at the step that failed and not at this helper.
long conversionFailed(const std::string& what, long line) {
  uerNoModuleErr_func(kErrConversion, "", what.c_str(), 0, 0, "", kSource, line);
  return 0;
}

// The catalog map of a Java Map from catalog IDs (Integer) to record IDs
// (int[]), for the collection's catalogs, in catalog ID order: a catalog the
// map has no value for gets no list. Any failed step fails the whole map.
long catalogMapOf(JNIEnv* env, jobject map, const std::vector<int32_t>& ids, CatalogMap* out) {
  // Cleared at the start, so a failed conversion leaves an empty map and not a former one.
  out->clear();
  // Collects the lists by catalog ID; the entries are copied to out at the end, after each catalog
  // has been read without failure.
  CSparseArray<int32_t, std::vector<int32_t>> catalogs({0, {}});
  if (!map) return conversionFailed("no map of catalog IDs to record IDs given", __LINE__);
  // The method stays valid as long as the class, which the VM never unloads.
  static jmethodID get = nullptr;
  // Driven by the collection's catalog IDs, not by the map's keys: with catalogs 1 and 2 and a map
  // holding keys 1 and 9, the map is asked for 1 and 2, and the entry for 9 is not looked at.
  for (int32_t id : ids) {
    // The key must be a java.lang.Integer, because Map.get compares with equals and a Long of the
    // same value would not match.
    jobject key = nullptr;
    if (!createJavaObject(&key, env, "java/lang/Integer", "(I)V", static_cast<jint>(id)) || !key)
      return javaDescribeAndClear(env), conversionFailed("no Integer for catalog " + std::to_string(id), __LINE__);
    jclass mapClass = env->FindClass("java/util/Map");
    if (mapClass && !get) get = env->GetMethodID(mapClass, "get", "(Ljava/lang/Object;)Ljava/lang/Object;");
    jobject value = mapClass && get ? env->CallObjectMethod(map, get, key) : nullptr;
    // A Java map may throw from get. The exception is cleared here, before the class lookups that
    // follow, and remembered in threw, so that it is not mistaken for a missing entry.
    const bool threw = javaDescribeAndClear(env);
    if (mapClass) env->DeleteLocalRef(mapClass);
    env->DeleteLocalRef(key);
    if (threw || !get) {
      if (value) env->DeleteLocalRef(value);
      return conversionFailed("the map could not be read for catalog " + std::to_string(id), __LINE__);
    }
    // Null without an exception means that the map has nothing for this catalog. That is no
    // failure, and the loop goes on with the next ID.
    if (!value) {
      catalogs.set(id, {});
      continue;
    }
    // The type is checked before the cast below, since a Map can hold any object and the JNI array
    // functions require a real int array.
    jclass intArrayClass = env->FindClass("[I");
    const bool isIntArray = intArrayClass && env->IsInstanceOf(value, intArrayClass);
    if (intArrayClass) env->DeleteLocalRef(intArrayClass);
    if (!isIntArray) {
      env->DeleteLocalRef(value);
      return conversionFailed("the record IDs of catalog " + std::to_string(id) + " are no int[]", __LINE__);
    }
    auto array = static_cast<jintArray>(value);
    std::vector<int32_t> records(static_cast<size_t>(env->GetArrayLength(array)));
    // Copies the values into the vector, so nothing of the Java array is needed later, when
    // another thread may read the map. An array of length 0 skips the copy.
    if (!records.empty()) env->GetIntArrayRegion(array, 0, static_cast<jsize>(records.size()), records.data());
    // Each local reference of the round is deleted by its end, so a collection of many catalogs
    // does not fill the local reference table.
    env->DeleteLocalRef(value);
    catalogs.set(id, std::move(records));
  }
  // Reached only when each catalog could be read. For catalogs 1 and 2 with {1: [5, 7], 2: [8]}
  // out becomes (1, [5, 7]), (2, [8]).
  for (const auto& entry : catalogs.entries()) out->emplace_back(entry.key, entry.value);
  return 1;
}

// Shared by both findMatchingRecords natives. A null key means a search without one. The steps
// common to both kinds sit in run; the search itself is passed in as find, as one kind is called
// directly and the other through an action.
jint findMatching(JNIEnv* env, jobject self, jobject map, jint flags, const int32_t* key) {
  auto run = [&](auto* c, jint& out, auto&& find) -> long {
    std::vector<int32_t> ids;
    CatalogMap catalogs;
    long count = 0;
    // The order is fixed: the IDs decide which map entries are read, and the map must be complete
    // before the search starts. The && chain stops at the first failure, so a bad map starts no
    // search.
    if (!c->getCatalogIDs(&ids) || !catalogMapOf(env, map, ids, &catalogs) || !find(catalogs, &count)) return 0;
    out = static_cast<jint>(count);
    return 1;
  };
  // Goes through uint32_t so that a negative jint is not sign-extended where long has 64 bits:
  // flags of -1 become 0xFFFFFFFF and not a value with the upper 32 bits set.
  const auto mode = static_cast<unsigned long>(static_cast<uint32_t>(flags));
  return onEither<jint>(
      env, self, 0,
      [&](CRecordCollection* c, jint& out) {
        return run(c, out, [&](const CatalogMap& m, long* n) { return c->findMatchingRecords(m, mode, key, n); });
      },
      [&](CMultiCatalogCollection* c, jint& out) {
        return run(c, out, [&](const CatalogMap& m, long* n) {
          // Only the search moves to the user-interface thread. The Java map was already read by
          // run on the calling thread, which it has to be, because a JNIEnv is valid only on its
          // own thread.
          CMultiCatalogCollectionAction action(CMultiCatalogCollectionAction::kFindMatchingRecords, c);
          action.m_map = &m;
          action.m_flags = mode;
          action.m_key = key;
          const long ok = action.runOnMainThread();
          *n = action.m_count;
          // The count is copied even after a failure, but run then returns 0 before using it.
          return ok;
        });
      });
}

// A core collection given to a new Java MultiCatalogCollection (its reference passes).
long giveCollection(JNIEnv* env, CMultiCatalogCollection* made, jobject* out) {
  return giveJava(env, "MultiCatalogCollection", made, out);
}

}  // namespace

// Gives back the Java object's reference to its collection. A later call finds no peer, releases
// nothing and ends its frame with 0.
CORE_NATIVE(void) Java_com_orvik_quorvel_MultiCatalogCollection_finalizeNative__(JNIEnv* env, jobject self) {
  static std::once_flag made;
  static std::timed_mutex* lock = nullptr;
  // One lock serves the finalizers of all these objects. It is made once, on first use, and not
  // deleted, so it stays usable for as long as finalizers may run.
  std::call_once(made, [] { lock = new (std::nothrow) std::timed_mutex; });
  // Without a lock the native returns before it touches the peer, which then stays attached.
  if (!lock) return;
  CNativeCall frame(env);
  Peer p;
  {
    // Taken and detached under the lock; released after it, as the last count
    // on a window's collection waits for the user-interface thread.
    std::lock_guard<std::timed_mutex> g(*lock);
    // Lookup and detaching form one step under the lock. Two calls at once for the same object
    // cannot both get the pointer, which would release it twice.
    p = peerOf(env, self);
    if (p.window) setNativeObject<CRecordCollection>(env, self, nullptr);
    else if (p.core) setNativeObject<CMultiCatalogCollection>(env, self, nullptr);
  }
  if (p.window) p.window->Release();
  else if (p.core) p.core->Release();
  // p is used here just as a flag that a peer was found; its pointer may be dead after Release and
  // must not be followed.
  frame.end(p ? 1 : 0);
}

// The session goes out through lendJava, whereas catalogs, records lists and servers go through
// giveJava, which takes over the reference. Keep each getter with its own call, or the reference
// counts go wrong.
CORE_NATIVE(jobject) Java_com_orvik_quorvel_MultiCatalogCollection_getQuorvelSession__(JNIEnv* env, jobject self) {
  return onAny<jobject>(env, self, nullptr, [&](auto* c, jobject& out) -> long {
    CQuorvelSession* session = nullptr;
    return c->getQuorvelSession(&session) && lendJava(env, "QuorvelSession", session, &out);
  });
}

// The collection counts in long and Java takes an int, so the value is narrowed. A failure returns
// 0 as well; the frame's end tells it from an empty collection.
CORE_NATIVE(jint) Java_com_orvik_quorvel_MultiCatalogCollection_countCatalogs__(JNIEnv* env, jobject self) {
  return onAny<jint>(env, self, 0, [&](auto* c, jint& out) -> long {
    long n = 0;
    if (!c->countCatalogs(&n)) return 0;
    out = static_cast<jint>(n);
    return 1;
  });
}

// The chain runs left to right: giveJava sees the catalog only after getCatalog has succeeded.
CORE_NATIVE(jobject) Java_com_orvik_quorvel_MultiCatalogCollection_getCatalog__I(JNIEnv* env, jobject self, jint index) {
  return onAny<jobject>(env, self, nullptr, [&](auto* c, jobject& out) -> long {
    CCatalog* catalog = nullptr;
    return c->getCatalog(index, &catalog) && giveJava(env, "Catalog", catalog, &out);
  });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_MultiCatalogCollection_countRecords__(JNIEnv* env, jobject self) {
  return onAny<jint>(env, self, 0, [&](auto* c, jint& out) -> long {
    long n = 0;
    if (!c->countRecords(&n)) return 0;
    out = static_cast<jint>(n);
    return 1;
  });
}

// Finds the record by its position in the collection; getRecord1 below finds it by catalog ID and
// record ID.
CORE_NATIVE(jobject) Java_com_orvik_quorvel_MultiCatalogCollection_getRecord__I(JNIEnv* env, jobject self, jint index) {
  return onAny<jobject>(env, self, nullptr, [&](auto* c, jobject& out) -> long {
    CRecord* record = nullptr;
    return c->getRecord(static_cast<long>(index), &record) && newJavaRecord(env, record, &out);
  });
}

// The two kinds name the lookup by IDs differently (getRecordByID and an overload of getRecord),
// so onAny cannot be used.
CORE_NATIVE(jobject)
Java_com_orvik_quorvel_MultiCatalogCollection_getRecord1__II(JNIEnv* env, jobject self, jint catalogID, jint recordID) {
  return onEither<jobject>(
      env, self, nullptr,
      [&](CRecordCollection* c, jobject& out) -> long {
        CRecord* record = nullptr;
        return c->getRecordByID(catalogID, recordID, &record) && newJavaRecord(env, record, &out);
      },
      [&](CMultiCatalogCollection* c, jobject& out) -> long {
        CRecord* record = nullptr;
        return c->getRecord(static_cast<int32_t>(catalogID), static_cast<int32_t>(recordID), &record) &&
               newJavaRecord(env, record, &out);
      });
}

// The answer comes back in flag and the return value tells whether it could be found out. "Not
// contained" is thus a success with flag 0, while a failed query ends the frame with 0.
CORE_NATIVE(jboolean)
Java_com_orvik_quorvel_MultiCatalogCollection_containsRecordByID__II(JNIEnv* env, jobject self, jint catalogID,
                                                                      jint recordID) {
  return onAny<jboolean>(env, self, JNI_FALSE, [&](auto* c, jboolean& out) -> long {
    long flag = 0;
    if (!c->containsRecordByID(catalogID, recordID, &flag)) return 0;
    out = boolOf(flag);
    return 1;
  });
}

namespace {

// Opens no frame of its own: its callers, indexOf and moveRecord2, have one open already. A return
// of 1 with index -1 means that the search worked but the record is not there, so callers must
// look at both.
long indexOfRecord(JNIEnv* env, jobject self, jobject record, long* index) {
  *index = -1;
  const Peer p = peerOf(env, self);
  CRecord* r = argumentPeer<CRecord>(env, record, "record");
  if (!p || !r) return 0;
  // The branch picks the differing names, indexOfRecord for a window and indexOf for the core; p
  // is known to hold one of them here.
  return p.window ? p.window->indexOfRecord(r, index) : p.core->indexOf(r, index);
}

// Shared by both moveRecord natives and, like indexOfRecord, run within the caller's frame. A
// window's collection is called directly, the core's through an action.
long moveRecord(JNIEnv* env, jobject self, long from, long to) {
  const Peer p = peerOf(env, self);
  if (!p) return 0;
  // Tested while the positions are still signed: after the cast below, -1 would be the largest
  // unsigned long and look like a position.
  if (from < 0 || to < 0) {
    uerNoModuleErr_func(kErrCatalogModel + 8, "", "a position is never negative", 0, 0, "", kSource, __LINE__);
    return 0;
  }
  const auto f = static_cast<unsigned long>(from), t = static_cast<unsigned long>(to);
  if (p.window) return p.window->moveRecord(f, t);
  return onMainThreadWith(p.core, CMultiCatalogCollectionAction::kMoveRecord, [&](CMultiCatalogCollectionAction& a) {
    a.m_from = f;
    a.m_to = t;
  });
}

}  // namespace

CORE_NATIVE(jint)
Java_com_orvik_quorvel_MultiCatalogCollection_indexOf__Lcom_orvik_quorvel_Record_2(JNIEnv* env, jobject self,
                                                                                    jobject record) {
  // Returns -1 when the record is not in the collection and also when there is no peer or no
  // record; the frame ends with ok 0 in the second case but not in the first.
  CNativeCall frame(env);
  long index = -1;
  const long ok = indexOfRecord(env, self, record, &index);
  frame.end(ok);
  return static_cast<jint>(index);
}

// Called directly for both kinds, on the calling thread; there is no opcode for adding or removing
// a single record.
CORE_NATIVE(void)
Java_com_orvik_quorvel_MultiCatalogCollection_addRecord__II(JNIEnv* env, jobject self, jint catalogID, jint recordID) {
  onAnyVoid(env, self, [&](auto* c) { return c->addRecord(catalogID, recordID); });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_MultiCatalogCollection_removeRecord__II(JNIEnv* env, jobject self, jint catalogID, jint recordID) {
  onAnyVoid(env, self, [&](auto* c) { return c->removeRecord(catalogID, recordID); });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_MultiCatalogCollection_getRecordCatalogID__I(JNIEnv* env, jobject self, jint index) {
  return onAny<jint>(env, self, 0, [&](auto* c, jint& out) -> long {
    int32_t id = 0;
    if (!c->getRecordCatalogID(index, &id)) return 0;
    out = id;
    return 1;
  });
}

// The catalog argument is resolved inside each lambda, so an object without a peer fails before
// its argument is looked at, and a bad argument is reported within the open frame.
CORE_NATIVE(void)
Java_com_orvik_quorvel_MultiCatalogCollection_addCatalogCollection__Lcom_orvik_quorvel_CatalogCollection_2(JNIEnv* env,
                                                                                                            jobject self,
                                                                                                            jobject catalog) {
  onEither<int>(
      env, self, 0,
      [&](CRecordCollection* c, int&) -> long {
        CCatalogCollection* cc = catalogArgument(env, catalog);
        return cc && c->addCatalogCollection(cc);
      },
      [&](CMultiCatalogCollection* c, int&) -> long {
        CCatalogCollection* cc = catalogArgument(env, catalog);
        // The && keeps a null catalog from reaching the action. setCatalogCollection stores it
        // before the action is run.
        return cc && onMainThreadWith(c, CMultiCatalogCollectionAction::kAddCatalogCollection,
                                  [&](CMultiCatalogCollectionAction& a) { a.setCatalogCollection(cc); });
      });
}

// By position among the collection's catalog collections; the next native takes a catalog ID
// instead.
CORE_NATIVE(jobject)
Java_com_orvik_quorvel_MultiCatalogCollection_getCatalogCollection__I(JNIEnv* env, jobject self, jint index) {
  return onAny<jobject>(env, self, nullptr, [&](auto* c, jobject& out) -> long {
    CCatalogCollection* cc = nullptr;
    return c->getCatalogCollection(index, &cc) && giveJava(env, "CatalogCollection", cc, &out);
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_MultiCatalogCollection_getCatalogCollectionByCatalogID__I(JNIEnv* env, jobject self, jint id) {
  return onAny<jobject>(env, self, nullptr, [&](auto* c, jobject& out) -> long {
    CCatalogCollection* cc = nullptr;
    return c->getCatalogCollectionByCatalogID(id, &cc) && giveJava(env, "CatalogCollection", cc, &out);
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_MultiCatalogCollection_getRecordsByCatalogID__I(JNIEnv* env, jobject self, jint id) {
  return onAny<jobject>(env, self, nullptr, [&](auto* c, jobject& out) -> long {
    CRecords* records = nullptr;
    return c->getRecordsByCatalogID(id, &records) && giveJava(env, "Records", records, &out);
  });
}

// The index goes to getRecordsOfRecord for a window and to getRecords for the core. Both results
// become a Java Records object in the same way.
CORE_NATIVE(jobject) Java_com_orvik_quorvel_MultiCatalogCollection_getRecords__I(JNIEnv* env, jobject self, jint index) {
  return onEither<jobject>(
      env, self, nullptr,
      [&](CRecordCollection* c, jobject& out) -> long {
        CRecords* records = nullptr;
        return c->getRecordsOfRecord(index, &records) && giveJava(env, "Records", records, &out);
      },
      [&](CMultiCatalogCollection* c, jobject& out) -> long {
        CRecords* records = nullptr;
        return c->getRecords(index, &records) && giveJava(env, "Records", records, &out);
      });
}

CORE_NATIVE(jintArray) Java_com_orvik_quorvel_MultiCatalogCollection_getCatalogIDs__(JNIEnv* env, jobject self) {
  return onAny<jintArray>(env, self, nullptr, [&](auto* c, jintArray& out) -> long {
    std::vector<int32_t> ids;
    // The assignment is part of the test: a Java array that could not be made turns the call into
    // a failure although the IDs were found.
    return c->getCatalogIDs(&ids) && (out = intArray(env, ids)) != nullptr;
  });
}

// A window's names come as CXString and are turned into UTF-8 first; the core's already are UTF-8
// strings. From there stringArray builds the result for both.
CORE_NATIVE(jobjectArray) Java_com_orvik_quorvel_MultiCatalogCollection_getCatalogNames__(JNIEnv* env, jobject self) {
  return onEither<jobjectArray>(
      env, self, nullptr,
      [&](CRecordCollection* c, jobjectArray& out) -> long {
        std::vector<CXString> names;
        if (!c->getCatalogNames(&names)) return 0;
        std::vector<std::string> texts;
        for (const CXString& n : names) texts.push_back(utf8(n));
        return stringArray(env, texts, &out);
      },
      [&](CMultiCatalogCollection* c, jobjectArray& out) -> long {
        std::vector<std::string> names;
        return c->getCatalogNames(&names) && stringArray(env, names, &out);
      });
}

// getID returns the ID itself and no success value, so with a peer this native succeeds.
CORE_NATIVE(jint) Java_com_orvik_quorvel_MultiCatalogCollection_getID__(JNIEnv* env, jobject self) {
  return onAny<jint>(env, self, 0, [&](auto* c, jint& out) -> long {
    out = static_cast<jint>(c->getID());
    return 1;
  });
}

// Compares two collections of the same kind. A window's and a core collection are unequal, which
// is an answer and no failure; ok is 0 only if one of the two objects has no peer, a null other
// included.
CORE_NATIVE(jboolean)
Java_com_orvik_quorvel_MultiCatalogCollection_isEqual__Lcom_orvik_quorvel_MultiCatalogCollection_2(JNIEnv* env,
                                                                                                    jobject self,
                                                                                                    jobject other) {
  CNativeCall frame(env);
  const Peer a = peerOf(env, self), b = peerOf(env, other);
  const long ok = a && b;
  bool equal = false;
  if (ok && a.window && b.window) equal = a.window->isEqual(b.window) != 0;
  else if (ok && a.core && b.core) equal = a.core->equals(b.core);
  frame.end(ok);
  return equal ? JNI_TRUE : JNI_FALSE;
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_MultiCatalogCollection_hashCode__(JNIEnv* env, jobject self) {
  return onAny<jint>(env, self, 0, [&](auto* c, jint& out) -> long {
    out = static_cast<jint>(c->hashCode());
    return 1;
  });
}

// The parent is a server if there is one, else the session. With neither, the native succeeds and
// returns null.
CORE_NATIVE(jobject) Java_com_orvik_quorvel_MultiCatalogCollection_getParent__(JNIEnv* env, jobject self) {
  return onAny<jobject>(env, self, nullptr, [&](auto* c, jobject& out) -> long {
    CServer* server = nullptr;
    CQuorvelSession* session = nullptr;
    if (!c->getParent(&server, &session)) return 0;
    if (server) return giveJava(env, "Server", server, &out);
    // !session makes "no parent" a success with out still null; otherwise lendJava decides.
    return !session || lendJava(env, "QuorvelSession", session, &out);
  });
}

// A collection without a server gives null as a success; the failure case is getServer itself, or
// the Java object.
CORE_NATIVE(jobject) Java_com_orvik_quorvel_MultiCatalogCollection_getServer__(JNIEnv* env, jobject self) {
  return onAny<jobject>(env, self, nullptr, [&](auto* c, jobject& out) -> long {
    CServer* server = nullptr;
    return c->getServer(&server) && (!server || giveJava(env, "Server", server, &out));
  });
}

namespace {

// setSorting and setPreferredSorting: a null field frees the sorting.
void setSortingNative(JNIEnv* env, jobject self, jobject field, bool preferred) {
  // Declared outside the lambdas because both fill it; just one of them runs in a call.
  GUID guid{};
  onEither<int>(
      env, self, 0,
      [&](CRecordCollection* c, int&) -> long {
        // Tested before preferred, so a null field has the same effect in both natives: the
        // sorting is removed and no preferred field is set.
        if (!field) return c->setSorting(nullptr);
        if (!to_GUID(env, field, &guid)) return 0;
        return preferred ? c->setPreferredSorting(guid) : c->setSorting(&guid);
      },
      [&](CMultiCatalogCollection* c, int&) -> long {
        // The core's setSorting takes a GUID by value or reference and has no null, so removing
        // the sorting has an opcode of its own.
        if (!field) return onMainThread(c, CMultiCatalogCollectionAction::kSetFreesorted);
        // The Java GUID is converted here, on the calling thread; the action gets the finished
        // value.
        if (!to_GUID(env, field, &guid)) return 0;
        return onMainThread(c,
                            preferred ? CMultiCatalogCollectionAction::kSetPreferredSorting
                                      : CMultiCatalogCollectionAction::kSetSorting,
                            guid);
      });
}

// Sets the current or the preferred direction. The value is passed on as given; no range is
// checked here.
void setDirectionNative(JNIEnv* env, jobject self, jint direction, bool preferred) {
  onEither<int>(
      env, self, 0,
      [&](CRecordCollection* c, int&) -> long {
        return preferred ? c->setPreferredSortDirection(static_cast<uint32_t>(direction)) : c->setSortDirection(direction);
      },
      [&](CMultiCatalogCollection* c, int&) -> long {
        // The direction passes through uint32_t: -1 becomes 4294967295. Where long has 32 bits,
        // m_integer holds it as -1, and the cast to unsigned long in run restores 4294967295.
        return onMainThreadWith(c,
                            preferred ? CMultiCatalogCollectionAction::kSetPreferredSortDirection
                                      : CMultiCatalogCollectionAction::kSetSortDirection,
                            [&](CMultiCatalogCollectionAction& a) { a.m_integer = static_cast<uint32_t>(direction); });
      });
}

// find and findCategories: the number found.
jint findNative(JNIEnv* env, jobject self, jstring query, jint flags, bool categories) {
  // The UTF-8 query, filled in by whichever lambda runs. A query that cannot be converted fails
  // before any search.
  std::string text;
  return onEither<jint>(
      env, self, 0,
      [&](CRecordCollection* c, jint& out) -> long {
        long n = 0;
        if (!textArgument(env, query, &text)) return 0;
        const CXString q = CXString::fromUTF8(text);
        // A failed search leaves out untouched, so a 0 from a failure and a 0 for "nothing found"
        // differ in ok alone.
        if (!(categories ? c->findCategories(q, flags, &n) : c->find(q, flags, &n))) return 0;
        out = static_cast<jint>(n);
        return 1;
      },
      [&](CMultiCatalogCollection* c, jint& out) -> long {
        if (!textArgument(env, query, &text)) return 0;
        // The action is made here and not by onMainThreadWith, since its m_count is needed after
        // the run.
        CMultiCatalogCollectionAction action(
            categories ? CMultiCatalogCollectionAction::kFindCategories : CMultiCatalogCollectionAction::kFind, c);
        action.m_text = text;
        action.m_flags = static_cast<uint32_t>(flags);
        if (!action.runOnMainThread()) return 0;
        out = static_cast<jint>(action.m_count);
        return 1;
      });
}

}  // namespace

CORE_NATIVE(void)
Java_com_orvik_quorvel_MultiCatalogCollection_setSorting__Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self,
                                                                                     jobject field) {
  setSortingNative(env, self, field, false);
}

// A window tells in a separate value whether it is sorted at all. If not, its field is ignored and
// an empty GUID is returned; the core's field is returned as it is.
CORE_NATIVE(jobject) Java_com_orvik_quorvel_MultiCatalogCollection_getSorting__(JNIEnv* env, jobject self) {
  return onEither<jobject>(
      env, self, nullptr,
      [&](CRecordCollection* c, jobject& out) -> long {
        GUID field{};
        long sorted = 0;
        return c->getSorting(&field, &sorted) && to_jGUID(env, sorted ? field : GUID{}, &out);
      },
      [&](CMultiCatalogCollection* c, jobject& out) -> long {
        GUID field{};
        return c->getSorting(&field) && to_jGUID(env, field, &out);
      });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_MultiCatalogCollection_setPreferredSorting__Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self,
                                                                                              jobject field) {
  setSortingNative(env, self, field, true);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_MultiCatalogCollection_setSortDirection__I(JNIEnv* env, jobject self, jint d) {
  setDirectionNative(env, self, d, false);
}

// Returns the direction as the collection gives it, narrowed to int; 0 also comes back on failure.
CORE_NATIVE(jint) Java_com_orvik_quorvel_MultiCatalogCollection_getSortDirection__(JNIEnv* env, jobject self) {
  return onAny<jint>(env, self, 0, [&](auto* c, jint& out) -> long {
    long d = 0;
    if (!c->getSortDirection(&d)) return 0;
    out = static_cast<jint>(d);
    return 1;
  });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_MultiCatalogCollection_setPreferredSortDirection__I(JNIEnv* env, jobject self, jint d) {
  setDirectionNative(env, self, d, true);
}

CORE_NATIVE(jint)
Java_com_orvik_quorvel_MultiCatalogCollection_find__Ljava_lang_String_2I(JNIEnv* env, jobject self, jstring query,
                                                                          jint flags) {
  return findNative(env, self, query, flags, false);
}

// Reports no count, unlike find, so the core's side needs just the plain onMainThread.
CORE_NATIVE(void) Java_com_orvik_quorvel_MultiCatalogCollection_findAll__(JNIEnv* env, jobject self) {
  onEither<int>(
      env, self, 0, [&](CRecordCollection* c, int&) -> long { return c->findAll(); },
      [&](CMultiCatalogCollection* c, int&) -> long { return onMainThread(c, CMultiCatalogCollectionAction::kFindAll); });
}

CORE_NATIVE(jint)
Java_com_orvik_quorvel_MultiCatalogCollection_findMatchingRecords__Ljava_util_Map_2I(JNIEnv* env, jobject self,
                                                                                      jobject map, jint flags) {
  return findMatching(env, self, map, flags, nullptr);
}

CORE_NATIVE(jint)
Java_com_orvik_quorvel_MultiCatalogCollection_findMatchingRecords2__Ljava_util_Map_2II(JNIEnv* env, jobject self,
                                                                                        jobject map, jint flags,
                                                                                        jint key) {
  // Doubles a key that is not 0 and maps 0 to 1: 5 becomes 10, 0 becomes 1. A doubled value is
  // even, so the 1 cannot be mistaken for one. The product is computed unsigned, where overflow
  // wraps by definition: 0x40000001 gives 0x80000002. The search gets a pointer to this local,
  // which outlives the waiting call.
  const int32_t value = key == 0 ? 1 : static_cast<int32_t>(static_cast<uint32_t>(key) * 2u);
  return findMatching(env, self, map, flags, &value);
}

CORE_NATIVE(jint)
Java_com_orvik_quorvel_MultiCatalogCollection_findCategories__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                    jstring query, jint flags) {
  return findNative(env, self, query, flags, true);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_MultiCatalogCollection_findAllCategories__(JNIEnv* env, jobject self) {
  onEither<int>(
      env, self, 0, [&](CRecordCollection* c, int&) -> long { return c->findAllCategories(); },
      [&](CMultiCatalogCollection* c, int&) -> long {
        return onMainThread(c, CMultiCatalogCollectionAction::kFindAllCategories);
      });
}

// Mirrors addCatalogCollection: the same argument check, then a direct call for a window and an
// action for the core.
CORE_NATIVE(void)
Java_com_orvik_quorvel_MultiCatalogCollection_removeCatalogCollection__Lcom_orvik_quorvel_CatalogCollection_2(
    JNIEnv* env, jobject self, jobject catalog) {
  onEither<int>(
      env, self, 0,
      [&](CRecordCollection* c, int&) -> long {
        CCatalogCollection* cc = catalogArgument(env, catalog);
        return cc && c->removeCatalogCollection(cc);
      },
      [&](CMultiCatalogCollection* c, int&) -> long {
        CCatalogCollection* cc = catalogArgument(env, catalog);
        return cc && onMainThreadWith(c, CMultiCatalogCollectionAction::kRemoveCatalogCollection,
                                  [&](CMultiCatalogCollectionAction& a) { a.setCatalogCollection(cc); });
      });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_MultiCatalogCollection_removeCatalogCollectionByCatalogID__I(JNIEnv* env, jobject self, jint id) {
  // The ID alone names the catalog collection, so no Java object has to be resolved and the action
  // carries just m_catalogId.
  onEither<int>(
      env, self, 0, [&](CRecordCollection* c, int&) -> long { return c->removeCatalogCollectionByCatalogID(id); },
      [&](CMultiCatalogCollection* c, int&) -> long {
        return onMainThreadWith(c, CMultiCatalogCollectionAction::kRemoveCatalogCollectionByID,
                            [&](CMultiCatalogCollectionAction& a) { a.m_catalogId = id; });
      });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_MultiCatalogCollection_removeAllRecords__(JNIEnv* env, jobject self) {
  onAnyVoid(env, self, [](auto* c) { return c->removeAllRecords(); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_MultiCatalogCollection_close__(JNIEnv* env, jobject self) {
  onAnyVoid(env, self, [](auto* c) { return c->close(); });
}

// Makes a listener for this Java object, asks it for the interface the collection wants and
// registers that. Each step runs only if the one before succeeded.
CORE_NATIVE(void) Java_com_orvik_quorvel_MultiCatalogCollection_registerCollectionListener__(JNIEnv* env, jobject self) {
  onAnyVoid(env, self, [&](auto* c) -> long {
    // The collection holds the only reference once this native is done.
    CInterfacePtr<INotifySuperCollectionRecords> listener, sink;
    // attach takes over the reference newCollectionListener returns, without adding one; assigning
    // it in a way that adds a reference would keep the listener alive for good.
    listener.attach(newCollectionListener(env, self));
    if (!listener) return 0;
    long ok = SUCCEEDED(listener.queryInterface(IID_INotifySuperCollectionRecords, sink));
    // The two kinds name the setter differently. The branch is chosen at compile time, so the
    // lambda compiles for each type although that type lacks the other name; a plain if would not
    // compile.
    if constexpr (std::is_same_v<std::remove_pointer_t<decltype(c)>, CRecordCollection>) {
      if (ok) ok = c->setCollectionListener(sink.get());
    } else {
      if (ok) ok = c->setRecordListener(sink.get());
    }
    return ok;
  });
}

// A null listener is how a registration is taken back, with the same two setters as in
// registerCollectionListener.
CORE_NATIVE(void) Java_com_orvik_quorvel_MultiCatalogCollection_unregisterCollectionListener__(JNIEnv* env, jobject self) {
  onEither<int>(
      env, self, 0, [](CRecordCollection* c, int&) -> long { return c->setCollectionListener(nullptr); },
      [](CMultiCatalogCollection* c, int&) -> long { return c->setRecordListener(nullptr); });
}

// Works as registerCollectionListener does, with the interface for closing. Both kinds call the
// setter setCatalogListener, so no compile-time branch is needed.
CORE_NATIVE(void) Java_com_orvik_quorvel_MultiCatalogCollection_registerCatalogListener__(JNIEnv* env, jobject self) {
  onAnyVoid(env, self, [&](auto* c) -> long {
    CInterfacePtr<INotifyClosingSC> listener, sink;
    listener.attach(newCatalogListener(env, self));
    if (!listener) return 0;
    long ok = SUCCEEDED(listener.queryInterface(IID_INotifyClosingSC, sink));
    if (ok) ok = c->setCatalogListener(sink.get());
    return ok;
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_MultiCatalogCollection_unregisterCatalogListener__(JNIEnv* env, jobject self) {
  onAnyVoid(env, self, [](auto* c) { return c->setCatalogListener(nullptr); });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_MultiCatalogCollection_exportRecordsToPath__Ljava_lang_String_2Z(JNIEnv* env, jobject self,
                                                                                         jstring path, jboolean flag) {
  // The path as UTF-8; a window gets it as CXString, the core as it is. If the conversion fails,
  // the && skips the export.
  std::string file;
  onEither<int>(
      env, self, 0,
      [&](CRecordCollection* c, int&) -> long {
        return textArgument(env, path, &file) && c->exportRecordsToPath(CXString::fromUTF8(file), flag != JNI_FALSE);
      },
      [&](CMultiCatalogCollection* c, int&) -> long {
        return textArgument(env, path, &file) && c->exportRecords(file, flag ? 1 : 0);
      });
}

// Imports into the catalog with the given ID.
CORE_NATIVE(void)
Java_com_orvik_quorvel_MultiCatalogCollection_importRecordsFromPath__ILjava_lang_String_2(JNIEnv* env, jobject self,
                                                                                           jint catalogID, jstring path) {
  std::string file;
  onEither<int>(
      env, self, 0,
      [&](CRecordCollection* c, int&) -> long {
        // A window's import wants a place for its count. The Java method returns nothing, so the
        // number is dropped.
        long count = 0;
        return textArgument(env, path, &file) && c->importRecordsFromPath(catalogID, CXString::fromUTF8(file), &count);
      },
      [&](CMultiCatalogCollection* c, int&) -> long {
        return textArgument(env, path, &file) && c->importRecords(catalogID, file);
      });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_MultiCatalogCollection_exportCategoriesToPath__Ljava_lang_String_2Z(JNIEnv* env, jobject self,
                                                                                            jstring path, jboolean flag) {
  // The same steps as exportRecordsToPath, for categories.
  std::string file;
  onEither<int>(
      env, self, 0,
      [&](CRecordCollection* c, int&) -> long {
        return textArgument(env, path, &file) && c->exportCategoriesToPath(CXString::fromUTF8(file), flag != JNI_FALSE);
      },
      [&](CMultiCatalogCollection* c, int&) -> long {
        return textArgument(env, path, &file) && c->exportCategories(file, flag ? 1 : 0);
      });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_MultiCatalogCollection_importCategoriesFromPath__ILjava_lang_String_2(JNIEnv* env, jobject self,
                                                                                              jint catalogID,
                                                                                              jstring path) {
  // Unlike the import of records, neither kind's import of categories takes a count.
  std::string file;
  onEither<int>(
      env, self, 0,
      [&](CRecordCollection* c, int&) -> long {
        return textArgument(env, path, &file) && c->importCategoriesFromPath(catalogID, CXString::fromUTF8(file));
      },
      [&](CMultiCatalogCollection* c, int&) -> long {
        return textArgument(env, path, &file) && c->importCategories(catalogID, file);
      });
}

// The copy is of the same kind as the original: a window's collection clones itself directly, the
// core's goes through an action.
CORE_NATIVE(jobject)
Java_com_orvik_quorvel_MultiCatalogCollection_cloneMultiCatalogCollection__(JNIEnv* env, jobject self) {
  return onEither<jobject>(
      env, self, nullptr,
      [&](CRecordCollection* c, jobject& out) -> long {
        CInterfacePtr<CRecordCollection> copy;
        if (!c->clone(copy.put()) || !to_jobject(env, "MultiCatalogCollection", copy.get(), &out)) return 0;
        // Detached only after the Java object exists. Up to then copy owns the reference and
        // releases it on the failing return above; without the detach, the object's peer would be
        // released when copy goes out of scope.
        copy.detach();  // the Java object's now
        return 1;
      },
      [&](CMultiCatalogCollection* c, jobject& out) -> long {
        CMultiCatalogCollectionAction action(CMultiCatalogCollectionAction::kClone, c);
        // m_clone is meaningful only after a successful run, so it is read below this test.
        if (!action.runOnMainThread()) return 0;
        return giveCollection(env, action.m_clone, &out);
      });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_MultiCatalogCollection_isSortedByField1__(JNIEnv* env, jobject self) {
  return onAny<jboolean>(env, self, JNI_FALSE, [&](auto* c, jboolean& out) -> long {
    long type = 0;
    if (!c->getSortingType(&type)) return 0;
    // Only sorting type 1 counts as sorted by a field; each other type gives false.
    out = type == 1 ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

// The path is converted on the calling thread. For the core it is copied into the action's m_text,
// which kSave reads.
CORE_NATIVE(void) Java_com_orvik_quorvel_MultiCatalogCollection_saveN__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                         jstring path) {
  std::string file;
  onEither<int>(
      env, self, 0,
      [&](CRecordCollection* c, int&) -> long {
        return textArgument(env, path, &file) && c->save(CXString::fromUTF8(file));
      },
      [&](CMultiCatalogCollection* c, int&) -> long {
        return textArgument(env, path, &file) &&
               onMainThreadWith(c, CMultiCatalogCollectionAction::kSave, [&](CMultiCatalogCollectionAction& a) { a.m_text = file; });
      });
}

// Takes positions, not IDs. Checks and dispatch are in the shared helper, and this native adds the
// frame around it.
CORE_NATIVE(void) Java_com_orvik_quorvel_MultiCatalogCollection_moveRecord1__II(JNIEnv* env, jobject self, jint from,
                                                                              jint to) {
  CNativeCall frame(env);
  frame.end(moveRecord(env, self, from, to));
}

// Finds the record's position and then moves by position: a record found at 4 with to 0 becomes
// moveRecord(4, 0).
CORE_NATIVE(void)
Java_com_orvik_quorvel_MultiCatalogCollection_moveRecord2__Lcom_orvik_quorvel_Record_2I(JNIEnv* env, jobject self,
                                                                                         jobject record, jint to) {
  CNativeCall frame(env);
  long from = -1;
  long ok = indexOfRecord(env, self, record, &from);
  // A search that worked but found nothing gives ok with -1. It is turned into a failure with its
  // own message here; otherwise the helper would complain of a negative position, which the Java
  // caller never passed.
  if (ok && from < 0)
    ok = (uerNoModuleErr_func(kErrCatalogModel + 8, "", "the record is not in the collection", 0, 0, "", kSource, __LINE__), 0);
  if (ok) ok = moveRecord(env, self, from, to);
  frame.end(ok);
}

// Takes an array of field GUIDs and returns their values as one Java pack. All fields are
// converted before the collection is asked, so one bad element fails the call as a whole.
CORE_NATIVE(jobject)
Java_com_orvik_quorvel_MultiCatalogCollection_getRecordFieldValues1___3Lcom_orvik_quorvel_GUID_2(JNIEnv* env,
                                                                                                  jobject self,
                                                                                                  jobjectArray guids) {
  return onAny<jobject>(env, self, nullptr, [&](auto* c, jobject& out) -> long {
    if (!guids) return conversionFailed("no fields given", __LINE__);
    const jsize n = env->GetArrayLength(guids);
    std::vector<GUID> fields(static_cast<size_t>(n));
    for (jsize i = 0; i < n; ++i) {
      jobject element = env->GetObjectArrayElement(guids, i);
      // A null element is caught before to_GUID and fails like one that is no GUID; the report
      // names its index, counted from 0.
      const long converted = element && to_GUID(env, element, &fields[static_cast<size_t>(i)]);
      // Deleted before the test below, so the failing return leaves no local reference behind
      // either.
      if (element) env->DeleteLocalRef(element);
      if (!converted) return conversionFailed("field " + std::to_string(i) + " is no GUID", __LINE__);
    }
    CPack values;
    if (!c->getRecordFieldValues(fields.data(), static_cast<long>(fields.size()), &values)) return 0;
    CInterfacePtr<COrvikPackage> pack;
    // The values are wrapped in a package for to_JPack. The pointer owns it and gives up its
    // reference at the end, whether or not the Java pack could be made.
    pack.attach(COrvikPackage::create(values));
    if (!pack) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), 0;
    return to_JPack(env, pack.get(), &out);
  });
}

// The array is flat, with catalog ID and record ID in turn: [3, 10, 3, 11] becomes the records {3,
// 10} and {3, 11}.
CORE_NATIVE(void) Java_com_orvik_quorvel_MultiCatalogCollection_removeRecords1___3I(JNIEnv* env, jobject self,
                                                                                   jintArray pairs) {
  onAnyVoid(env, self, [&](auto* c) -> long {
    if (!pairs) return conversionFailed("no records given", __LINE__);
    const jsize n = env->GetArrayLength(pairs);
    // Tested before the loop, which reads elements i and i + 1: with an odd length the last step
    // would read past the end of ids.
    if (n % 2 != 0) return 0;  // pairs of catalog and record IDs only
    std::vector<int32_t> ids(static_cast<size_t>(n));
    // Skipped for an empty array; the collection is then called with a count of 0.
    if (n) env->GetIntArrayRegion(pairs, 0, n, ids.data());
    std::vector<tRecordRec> records;
    for (jsize i = 0; i < n; i += 2) records.push_back({ids[static_cast<size_t>(i)], ids[static_cast<size_t>(i) + 1]});
    // Hands over all pairs in one call, in the order of the array. Duplicates are not filtered out
    // here.
    return c->removeRecords(records.data(), static_cast<long>(records.size()));
  });
}
