// The natives of com/orvik/quorvel/ui/RecordCollection over the window's
// records, catalogs, selection, finds, sorting, record exports and imports
// (record_collection.h). Each operation runs on the user-interface thread and
// its own result decides the native's, alike on every thread; a window that
// closed fails with error 3003. Core objects (records, catalogs, catalog
// collections, sessions) go out as the core natives make them.
#include <new>
#include <vector>

#include "application/base/start_state.h"
#include "application/java/category_collection.h"
#include "application/java/java_event_manager.h"
#include "application/java/java_wrapper.h"
#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "application/java/natives/ui/wrapper_natives.h"
#include "application/java/quorvel_application.h"
#include "application/java/record_collection.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/qcore/server.h"

namespace {

// Passed as the source name to uerNoError_func, next to __LINE__, so that a reported error points
// back to this file.
constexpr const char* kSource = "JRecordCollection";

// Gives null when the Java object has no collection behind it any more, so each caller tests the
// result before it uses it.
CRecordCollection* collectionOf(JNIEnv* env, jobject o) { return wrappedObject<JRecordCollection, CRecordCollection>(env, o); }

// Runs a void operation. The work is a callable that takes the collection and returns nonzero on
// success, and that result becomes the outcome of the native.
template <class Change>
void change(JNIEnv* env, jobject self, Change&& work) {
  // The frame opens before the lookup and ends once after the work. The other natives with a frame
  // keep this order, so a failed lookup counts as a failed call too.
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  // The && keeps the work from running on a null collection, so the callables passed in may use
  // their pointer without a test of their own.
  frame.end(c && work(c));
}

// Runs an operation that gives its value through a long* and its success through the return value.
// The yes/no natives use it as well and turn the number into a jboolean themselves.
template <class Read>
jint number(JNIEnv* env, jobject self, Read&& read) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  long value = 0;
  const long ok = c && read(c, &value);
  frame.end(ok);
  // A failed read returns 0 even if the callable had already written something. With a success and
  // a value of 12 Java gets 12; with a failure and the same 12 it gets 0. Java therefore can't
  // tell a failure from a true 0 by the number alone.
  return ok ? static_cast<jint>(value) : 0;
}

// Copies the values into a new Java int[]. An empty vector gives an array of length 0, not null,
// so callers can take null to mean failure.
jintArray intArray(JNIEnv* env, const std::vector<int32_t>& values) {
  jintArray out = env->NewIntArray(static_cast<jsize>(values.size()));
  // NewIntArray leaves a Java exception pending when it fails. It is cleared here, because most
  // JNI calls are not allowed while one is pending, and null then tells the caller to fail the
  // native.
  if (!out) return javaDescribeAndClear(env), nullptr;
  if (!values.empty()) env->SetIntArrayRegion(out, 0, static_cast<jsize>(values.size()), values.data());
  return out;
}

// Builds a String[] in the order of the vector. It is all or nothing: one text that can't be
// converted makes the whole result null, so Java doesn't see an array with gaps.
jobjectArray stringArray(JNIEnv* env, const std::vector<CXString>& texts) {
  jclass stringClass = env->FindClass("java/lang/String");
  // The elements start as null and are filled below. A class that wasn't found gives a null array,
  // which skips the loop and ends in the cleanup at the bottom.
  jobjectArray out = stringClass ? env->NewObjectArray(static_cast<jsize>(texts.size()), stringClass, nullptr) : nullptr;
  for (size_t i = 0; out && i < texts.size(); ++i) {
    jstring text = nullptr;
    // Leaving the loop with out set to null takes the same way out as a failed allocation, so the
    // pending exception is cleared in one place.
    if (!to_jstring(env, texts[i], &text)) {
      out = nullptr;
      break;
    }
    env->SetObjectArrayElement(out, static_cast<jsize>(i), text);
    // The array now keeps the string reachable, so the local reference can go. Without this a list
    // of 1000 names would hold 1000 local references until the native returns, and the table for
    // them is limited.
    env->DeleteLocalRef(text);
  }
  // DeleteLocalRef is one of the JNI calls allowed with an exception pending, so it may come
  // before the clearing below.
  if (stringClass) env->DeleteLocalRef(stringClass);
  if (!out) javaDescribeAndClear(env);
  return out;
}

// Texts the collection reads, as a Java String[].
template <class Read>
jobjectArray names(JNIEnv* env, jobject self, Read&& read) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  std::vector<CXString> texts;
  // The condition groups as (c && read(...)), so the array is built after a successful read.
  // Success is then judged by the array itself: a read that worked but whose texts couldn't be
  // converted still fails the native.
  jobjectArray out = c && read(c, &texts) ? stringArray(env, texts) : nullptr;
  frame.end(out != nullptr);
  return out;
}

// An object the collection makes (a record collection, or a category
// collection of a tab), as its new Java object.
template <class Wrapper, class T, class Make>
jobject newObject(JNIEnv* env, jobject self, const char* className, Make&& make) {
  // Wrapper, T and the class name have to belong together: Wrapper is the native peer type of the
  // named Java class and T is the object it wraps. Make is deduced from the callable, so callers
  // spell out just the first two.
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  // A holder instead of a raw pointer, so that the new object is kept while the Java peer is built
  // around it and no exit has to release it by hand.
  CInterfacePtr<T> made;
  jobject out = c && make(c, made.put()) ? newJavaPeer<Wrapper>(env, className, made.get()) : nullptr;
  // Judged by the Java object, so a collection that was made but got no peer counts as a failure.
  frame.end(out != nullptr);
  return out;
}

// Fixes the three matching arguments of newObject for record collections, so that the natives
// below can't pair the wrong wrapper with the class name.
template <class Make>
jobject newCollection(JNIEnv* env, jobject self, Make&& make) {
  return newObject<JRecordCollection, CRecordCollection>(env, self, "ui/RecordCollection", make);
}

// The same for category collections. The two helpers differ in the wrapper, the wrapped type and
// the class name, and these change together.
template <class Make>
jobject newCategories(JNIEnv* env, jobject self, Make&& make) {
  return newObject<JCategoryCollection, CCategoryCollection>(env, self, "ui/CategoryCollection", make);
}

// The catalog collection a Java CatalogCollection stands for, or null.
CCatalogCollection* catalogOf(JNIEnv* env, jobject catalog) {
  // The null test comes first, so peerOf isn't called with a null reference. Both callers treat a
  // null result as a failed operation.
  return catalog ? corenatives::peerOf<CCatalogCollection>(env, catalog) : nullptr;
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollection_countRecords__(JNIEnv* env, jobject self) {
  return number(env, self, [](CRecordCollection* c, long* n) { return c->countRecords(n); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getRecordCatalogID__I(JNIEnv* env,
                                                                                                 jobject self,
                                                                                                 jint index) {
  return number(env, self, [&](CRecordCollection* c, long* n) {
    // The collection writes an int32_t while number hands in a long*. Where long has 64 bits,
    // passing n straight through would fill just half of it, so the value goes through a variable
    // of the right size.
    int32_t id = 0;
    const long ok = c->getRecordCatalogID(index, &id);
    *n = id;
    // The id is copied even after a failure, which does no harm: number drops the value when the
    // result is 0.
    return ok;
  });
}

extern "C" JNIEXPORT jintArray JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getCatalogIDs__(JNIEnv* env,
                                                                                                jobject self) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  std::vector<int32_t> ids;
  // A collection without catalogs gives an empty array and a success. Null comes from a closed
  // window, a failed read or an array that couldn't be made, and each of these fails the native.
  jintArray out = c && c->getCatalogIDs(&ids) ? intArray(env, ids) : nullptr;
  frame.end(out != nullptr);
  return out;
}

extern "C" JNIEXPORT jobjectArray JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getCatalogNames__(JNIEnv* env,
                                                                                                     jobject self) {
  return names(env, self, [](CRecordCollection* c, std::vector<CXString>* n) { return c->getCatalogNames(n); });
}

// getID returns the id itself instead of a success flag, so this native doesn't fit number, which
// expects a flag and an output value.
extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getID__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  // 0 once the window closed, without a failure.
  frame.end(c != nullptr);
  return c ? static_cast<jint>(c->getID()) : 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getContextMenu__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  CInterfacePtr<CUI_Menu> menu;
  // Success and the presence of a menu are separate answers. If the call succeeds without giving a
  // menu, Java gets null and the native still succeeds.
  long ok = c && c->getContextMenu(menu.put());
  jobject out = nullptr;
  // The result is replaced by whether the peer was made, so a menu that exists but can't be
  // wrapped turns the earlier success into a failure.
  if (ok && menu) ok = (out = newJavaPeer<JQuorvelMenu>(env, "ui/Menu", menu.get())) != nullptr;
  frame.end(ok);
  return out;
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_selectRecord__I(JNIEnv* env, jobject self,
                                                                                           jint row) {
  // The row goes on as Java gave it, with no range test here. The result of selectRecord decides
  // whether it was acceptable.
  change(env, self, [&](CRecordCollection* c) { return c->selectRecord(row); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_deselectRecord__I(JNIEnv* env, jobject self,
                                                                                             jint row) {
  change(env, self, [&](CRecordCollection* c) { return c->deselectRecord(row); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_selectAll__(JNIEnv* env, jobject self) {
  change(env, self, [](CRecordCollection* c) { return c->selectAll(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_deselectAll__(JNIEnv* env, jobject self) {
  change(env, self, [](CRecordCollection* c) { return c->deselectAll(); });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_RecordCollection_isRecordSelected__I(JNIEnv* env,
                                                                                                   jobject self,
                                                                                                   jint row) {
  // Any nonzero value becomes exactly JNI_TRUE. A plain cast to the 8-bit jboolean would turn a
  // value such as 256 into 0. A failed call gives JNI_FALSE, the same as a record that isn't
  // selected.
  return number(env, self, [&](CRecordCollection* c, long* a) { return c->isRecordSelected(row, a); }) ? JNI_TRUE
                                                                                                       : JNI_FALSE;
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollection_find__Ljava_lang_String_2I(JNIEnv* env,
                                                                                                      jobject self,
                                                                                                      jstring query,
                                                                                                      jint flags) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  CXString text;
  long count = 0;
  // A null query is allowed: the conversion is skipped and find runs with text as it was
  // constructed. A query that is there but can't be converted stops the chain, so no search is
  // started with a half-read text.
  const long ok = c && (!query || to_CXString(env, query, &text)) && c->find(text, flags, &count);
  frame.end(ok);
  return ok ? static_cast<jint>(count) : 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_findAll__(JNIEnv* env, jobject self) {
  change(env, self, [](CRecordCollection* c) { return c->findAll(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_setSorting__Lcom_orvik_quorvel_GUID_2(
    JNIEnv* env, jobject self, jobject field) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  // Filled in when a field was given. The test and the conversion stand before setSorting in one
  // && chain, so a field that can't be converted fails the native and leaves the sorting as it
  // was.
  GUID guid{};
  // Null: the user's own order.
  const long ok = c && (!field || to_GUID(env, field, &guid)) && c->setSorting(field ? &guid : nullptr);
  frame.end(ok);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getSorting__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  GUID field{};
  long sorted = 0;
  // sorted tells whether field holds an answer. It has to be looked at apart from ok, since the
  // zeroed field alone doesn't say that there is no sort field.
  long ok = c && c->getSorting(&field, &sorted);
  jobject out = nullptr;
  // With sorted at 0 the call ends in success and returns null, which mirrors the null that
  // setSorting accepts. With a sort field, the conversion to a Java GUID decides the outcome.
  if (ok && sorted) ok = to_jGUID(env, field, &out);
  frame.end(ok);
  return out;
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_setSortDirection__I(JNIEnv* env, jobject self,
                                                                                               jint direction) {
  // The direction isn't checked or translated, so Java's constants have to match the values
  // setSortDirection takes. The getter below passes them back just as plainly.
  change(env, self, [&](CRecordCollection* c) { return c->setSortDirection(direction); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getSortDirection__(JNIEnv* env, jobject self) {
  return number(env, self, [](CRecordCollection* c, long* d) { return c->getSortDirection(d); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_exportRecordsToPath__Ljava_lang_String_2Z(
    JNIEnv* env, jobject self, jstring path, jboolean withPictures) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  CXString text;
  // Unlike the query of find, a null path is a failure, and the export isn't started. Comparing
  // with JNI_FALSE makes any nonzero jboolean count as true.
  frame.end(c && path && to_CXString(env, path, &text) && c->exportRecordsToPath(text, withPictures != JNI_FALSE));
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_importRecordsFromPath__ILjava_lang_String_2(
    JNIEnv* env, jobject self, jint catalogID, jstring path) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  CXString text;
  // importRecordsFromPath requires a place for its count. The Java method is void, so the number
  // stays here and just success or failure goes out.
  long count = 0;
  frame.end(c && path && to_CXString(env, path, &text) && c->importRecordsFromPath(catalogID, text, &count));
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_useCustomShowThumbnailHandler__Z(
    JNIEnv* env, jobject self, jboolean flag) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  // The flag is the application's, whatever collection it is set through.
  if (CJavaEventManager* manager = getApplicationHost() ? javaEventManager() : nullptr)
    manager->setUseCustomShowThumbnailHandler(c, flag ? 1 : 0);
  // The collection alone decides the outcome. Without an application host there is no manager to
  // tell, and the native still succeeds.
  frame.end(c != nullptr);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getParent__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  jobject out = nullptr;
  // The collection is looked up just to see that the window is still open. The list itself comes
  // from the application, not from this collection.
  if (collectionOf(env, self)) {
    // The list as the application object hands it out (its hash code included).
    auto* made = new (std::nothrow) CQuorvelApplication;
    // The nothrow form gives null instead of throwing, as a C++ exception must not travel through
    // a JNI function into the virtual machine.
    if (!made) {
      // No operation has run that could have reported an error, so this branch reports one itself,
      // before the frame ends with a failure.
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
    } else {
      // Takes over the raw pointer, so the temporary application object is let go when the block
      // ends, whether or not the list could be fetched.
      const CInterfacePtr<CQuorvelApplication> application(made);
      // Has to come before getRecordCollections: a freshly constructed application object hasn't
      // been given its host yet.
      application->initialize(getApplicationHost());
      CInterfacePtr<CRecordCollections> list;
      if (application->getRecordCollections(list.put()))
        out = newJavaPeer<JRecordCollections>(env, "ui/RecordCollections", list.get());
    }
  }
  frame.end(out != nullptr);
  return out;
}

namespace {

// A core object the collection hands out, given to its new Java object.
template <class T, class Get>
jobject coreObject(JNIEnv* env, jobject self, const char* className, Get&& get) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  // A plain pointer, not a holder: nothing here releases the object, and it passes on to giveJava.
  // Wrapping it in a CInterfacePtr would add a release that this path doesn't expect.
  T* object = nullptr;
  jobject out = nullptr;
  // The three steps run in order and stop at the first that fails, so giveJava isn't reached with
  // an object from a failed getter.
  const long ok = c && get(c, &object) && corenatives::giveJava(env, className, object, &out);
  frame.end(ok);
  return out;
}

// Records go through newJavaRecord, which takes no class name, so they can't share coreObject. The
// flow is otherwise the same.
template <class Get>
jobject recordObject(JNIEnv* env, jobject self, Get&& get) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  CRecord* record = nullptr;
  jobject out = nullptr;
  const long ok = c && get(c, &record) && corenatives::newJavaRecord(env, record, &out);
  frame.end(ok);
  return out;
}

}  // namespace

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getQuorvelSession__(JNIEnv* env,
                                                                                                  jobject self) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  CQuorvelSession* session = nullptr;
  jobject out = nullptr;
  // The session is lent with lendJava rather than given with giveJava as catalogs are, which is
  // why coreObject isn't used. Swapping the two calls would change who accounts for the reference.
  const long ok = c && c->getQuorvelSession(&session) && corenatives::lendJava(env, "QuorvelSession", session, &out);
  frame.end(ok);
  return out;
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getCatalog__I(JNIEnv* env, jobject self,
                                                                                            jint index) {
  // T is written out because it can't be deduced from the lambda, and it has to match the class
  // name beside it.
  return coreObject<CCatalog>(env, self, "Catalog", [&](CRecordCollection* c, CCatalog** o) { return c->getCatalog(index, o); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getRecord__I(JNIEnv* env, jobject self,
                                                                                           jint index) {
  return recordObject(env, self, [&](CRecordCollection* c, CRecord** o) { return c->getRecord(index, o); });
}

// The 1 belongs to the Java method name. It isn't a JNI escape, which would need an underscore
// before the digit.
extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getRecord1__II(JNIEnv* env, jobject self,
                                                                                             jint catalogID,
                                                                                             jint recordID) {
  // Looks the record up by a pair of ids, not by its position as getRecord does. The order is
  // catalog first, then record; both are plain ints, so the compiler wouldn't notice a swap.
  return recordObject(env, self,
                      [&](CRecordCollection* c, CRecord** o) { return c->getRecordByID(catalogID, recordID, o); });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_RecordCollection_containsRecordByID__II(JNIEnv* env,
                                                                                                      jobject self,
                                                                                                      jint catalogID,
                                                                                                      jint recordID) {
  // A failed lookup and a record that isn't there both return JNI_FALSE; the outcome given to the
  // frame is what tells them apart.
  return number(env, self, [&](CRecordCollection* c, long* f) { return c->containsRecordByID(catalogID, recordID, f); })
             ? JNI_TRUE
             : JNI_FALSE;
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_addRecord__II(JNIEnv* env, jobject self,
                                                                                         jint catalogID, jint recordID) {
  // Takes the same pair of ids, in the same order, as removeRecord and containsRecordByID.
  change(env, self, [&](CRecordCollection* c) { return c->addRecord(catalogID, recordID); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_removeRecord__II(JNIEnv* env, jobject self,
                                                                                            jint catalogID, jint recordID) {
  change(env, self, [&](CRecordCollection* c) { return c->removeRecord(catalogID, recordID); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getCatalogCollection__I(JNIEnv* env,
                                                                                                      jobject self,
                                                                                                      jint index) {
  // The int is the position of a record in the collection. The next native reaches a catalog
  // collection by catalog id instead, and the two kinds of number must not be mixed up.
  return coreObject<CCatalogCollection>(env, self, "CatalogCollection", [&](CRecordCollection* c, CCatalogCollection** o) {
    return c->getCatalogCollectionOfRecord(index, o);
  });
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_orvik_quorvel_ui_RecordCollection_getCatalogCollectionByCatalogID__I(JNIEnv* env, jobject self, jint catalogID) {
  return coreObject<CCatalogCollection>(env, self, "CatalogCollection", [&](CRecordCollection* c, CCatalogCollection** o) {
    return c->getCatalogCollectionByCatalogID(catalogID, o);
  });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getRecordsByCatalogID__I(JNIEnv* env,
                                                                                                       jobject self,
                                                                                                       jint catalogID) {
  return coreObject<CRecords>(env, self, "Records",
                              [&](CRecordCollection* c, CRecords** o) { return c->getRecordsByCatalogID(catalogID, o); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getRecords__I(JNIEnv* env, jobject self,
                                                                                            jint index) {
  // Goes by a record's position, where getRecordsByCatalogID goes by the catalog id. Both end in a
  // Java Records object.
  return coreObject<CRecords>(env, self, "Records",
                              [&](CRecordCollection* c, CRecords** o) { return c->getRecordsOfRecord(index, o); });
}

extern "C" JNIEXPORT jintArray JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getSelectedRecordsCatalogIDsN__(
    JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  std::vector<int32_t> ids;
  // Works like getCatalogIDs: if the call succeeds with no ids, Java gets an empty array rather
  // than null.
  jintArray out = c && c->getSelectedRecordsCatalogIDs(&ids) ? intArray(env, ids) : nullptr;
  frame.end(out != nullptr);
  return out;
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_saveN__Ljava_lang_String_2(JNIEnv* env,
                                                                                                      jobject self,
                                                                                                      jstring path) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  CXString text;
  // Each step guards the next: window open, path given, path converted, then the save. A null path
  // fails before anything is written.
  frame.end(c && path && to_CXString(env, path, &text) && c->save(text));
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getSelectedRecords__(JNIEnv* env,
                                                                                                   jobject self) {
  // The callable fills a CRecordCollection** with the selected records, and newCollection wraps
  // them as a further RecordCollection, so Java can use the same methods on the selection.
  return newCollection(env, self, [](CRecordCollection* c, CRecordCollection** o) { return c->getSelectedRecords(o); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollection_cloneRecordCollection__(JNIEnv* env,
                                                                                                      jobject self) {
  // Java receives a new object with its own peer, which is finalized separately from the one it
  // was cloned from.
  return newCollection(env, self, [](CRecordCollection* c, CRecordCollection** o) { return c->clone(o); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getServer__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  CServer* server = nullptr;
  // A window of catalog files has none: null, with success.
  long ok = c && c->getServer(&server);
  jobject out = nullptr;
  // Skipped when there is no server, so giveJava doesn't get a null object and ok keeps the
  // success of getServer.
  if (ok && server) ok = corenatives::giveJava(env, "Server", server, &out);
  frame.end(ok);
  return out;
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollection_countCategoryCollections__(JNIEnv* env,
                                                                                                      jobject self) {
  return number(env, self, [](CRecordCollection* c, long* n) { return c->countCategoryCollections(n); });
}

extern "C" JNIEXPORT jobjectArray JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getCategoryCollectionNames__(
    JNIEnv* env, jobject self) {
  return names(env, self, [](CRecordCollection* c, std::vector<CXString>* n) { return c->getCategoryCollectionNames(n); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getCategoryCollection1__I(JNIEnv* env,
                                                                                                        jobject self,
                                                                                                        jint index) {
  return newCategories(env, self,
                       [&](CRecordCollection* c, CCategoryCollection** o) { return c->getCategoryCollection(index, o); });
}

extern "C" JNIEXPORT jobject JNICALL
Java_com_orvik_quorvel_ui_RecordCollection_getCategoryCollection2__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                     jstring name) {
  // Declared outside the lambda, which captures it by reference, so it lives through the whole
  // newCategories call. The conversion stays inside, where it runs after the window was found
  // open.
  CXString text;
  return newCategories(env, self, [&](CRecordCollection* c, CCategoryCollection** o) {
    // A null name is a failure, as no collection can be looked up by it.
    return name && to_CXString(env, name, &text) && c->getCategoryCollectionByName(text, o);
  });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_showCategories__Z(JNIEnv* env, jobject self,
                                                                                              jboolean show) {
  change(env, self, [&](CRecordCollection* c) { return c->showCategories(show != JNI_FALSE); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollection_findCategories__Ljava_lang_String_2I(
    JNIEnv* env, jobject self, jstring query, jint flags) {
  CXString text;
  return number(env, self, [&](CRecordCollection* c, long* n) {
    // Handles a null query as find does: the search runs with text as constructed. The conversion
    // sits inside the callable, so its failure becomes the outcome of the native and the count
    // returned is 0.
    return (!query || to_CXString(env, query, &text)) && c->findCategories(text, flags, n);
  });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_findAllCategories__(JNIEnv* env, jobject self) {
  change(env, self, [](CRecordCollection* c) { return c->findAllCategories(); });
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvik_quorvel_ui_RecordCollection_addCatalogCollection__Lcom_orvik_quorvel_CatalogCollection_2(JNIEnv* env,
                                                                                                      jobject self,
                                                                                                      jobject catalog) {
  change(env, self, [&](CRecordCollection* c) {
    CCatalogCollection* added = catalogOf(env, catalog);
    // A null Java argument, or one without a peer, fails here and the collection stays as it was.
    return added && c->addCatalogCollection(added);
  });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_addCatalogCollection1__Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring path) {
  CXString text;
  // Adds by file path instead of by object. A missing or unreadable path string stops before
  // addCatalogFile.
  change(env, self, [&](CRecordCollection* c) { return path && to_CXString(env, path, &text) && c->addCatalogFile(text); });
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvik_quorvel_ui_RecordCollection_removeCatalogCollection__Lcom_orvik_quorvel_CatalogCollection_2(
    JNIEnv* env, jobject self, jobject catalog) {
  change(env, self, [&](CRecordCollection* c) {
    CCatalogCollection* removed = catalogOf(env, catalog);
    // The mirror of addCatalogCollection, with the same test for a missing catalog before the
    // collection is touched.
    return removed && c->removeCatalogCollection(removed);
  });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_removeCatalogCollectionByCatalogID__I(
    JNIEnv* env, jobject self, jint catalogID) {
  change(env, self, [&](CRecordCollection* c) { return c->removeCatalogCollectionByCatalogID(catalogID); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getMultiCatalogCollection__(JNIEnv* env,
                                                                                                          jobject self) {
  CNativeCall frame(env);
  CRecordCollection* c = collectionOf(env, self);
  jobject out = nullptr;
  // The same collection, seen as a multi-catalog collection: its peer is this
  // object itself, with a count of its own.
  const long ok = c && corenatives::lendJava(env, "MultiCatalogCollection", c, &out);
  frame.end(ok);
  return out;
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_finalizeNative__(JNIEnv* env, jobject self) {
  // Names the same wrapper type that wrappedObject and newJavaPeer use for this class. They have
  // to agree, since the Java object keeps just a plain handle that is read back as this type.
  finalizeWrapperPeer<JRecordCollection, true>(env, self);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_releaseCollected___3II(JNIEnv* env, jclass,
                                                                                             jintArray handles, jint count) {
  releaseCollectedWrapperPeers<JRecordCollection>(env, handles, count);
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollection_countCatalogs__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  CRecordCollection* collection = collectionOf(env, self);
  long count = 0;
  // The same steps as number, written out: the count is used when the call succeeded, and 0 is
  // returned otherwise.
  const long ok = collection && collection->countCatalogs(&count);
  frame.end(ok);
  return ok ? static_cast<jint>(count) : 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvik_quorvel_ui_RecordCollection_isEqual__Lcom_orvik_quorvel_ui_RecordCollection_2(JNIEnv* env, jobject self,
                                                                                          jobject other) {
  // The comparison with 0 turns the number isEqual returns into the bool the helper works with.
  // Both Java objects are unwrapped as the same pair of types, so the lambda deals in collections
  // alone.
  return peersEqual<JRecordCollection, CRecordCollection>(
      env, self, other, [](CRecordCollection* a, CRecordCollection* b) { return a->isEqual(b) != 0; });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollection_hashCode__(JNIEnv* env, jobject self) {
  // Java requires equal objects to have equal hash codes, so a change to what isEqual accepts has
  // to be checked against this value too.
  return peerHashCode<JRecordCollection, CRecordCollection>(env, self);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollection_getCurrentCategoryCollection__(JNIEnv* env,
                                                                                                             jobject self) {
  CNativeCall frame(env);
  // From here on the flow is that of newCategories: the holder keeps the category collection while
  // its peer is made, and a missing peer fails the native.
  CRecordCollection* records = wrappedObject<JRecordCollection, CRecordCollection>(env, self);
  CInterfacePtr<CCategoryCollection> categories;
  jobject out = records && records->getCurrentCategoryCollection(categories.put())
                    ? newJavaPeer<JCategoryCollection>(env, "ui/CategoryCollection", categories.get())
                    : nullptr;
  frame.end(out != nullptr);
  return out;
}
