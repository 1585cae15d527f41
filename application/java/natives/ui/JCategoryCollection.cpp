// The natives of com/orvik/quorvel/ui/CategoryCollection over a
// CCategoryCollection (category_collection.h). Each operation runs on the
// user-interface thread; its own result decides the native's, alike on every
// thread. Core category objects go out as the core natives make them.
#include <vector>

#include "application/java/category_collection.h"
#include "application/java/java_wrapper.h"
#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "application/java/natives/ui/wrapper_natives.h"
#include "application/java/record_collection.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/ui/ui_menu.h"

namespace {

CCategoryCollection* collectionOf(JNIEnv* env, jobject o) {
  return wrappedObject<JCategoryCollection, CCategoryCollection>(env, o);
}

// A change of the tree: the operation decides.
template <class Change>
void change(JNIEnv* env, jobject self, Change&& work) {
  CNativeCall frame(env);
  CCategoryCollection* c = collectionOf(env, self);
  frame.end(c && work(c));
}

// A question about a row.
template <class Ask>
jboolean ask(JNIEnv* env, jobject self, Ask&& work) {
  CNativeCall frame(env);
  CCategoryCollection* c = collectionOf(env, self);
  long answer = 0;
  const long ok = c && work(c, &answer);
  frame.end(ok);
  return ok && answer ? JNI_TRUE : JNI_FALSE;
}

jobject wrapMenu(JNIEnv* env, jobject self, bool forSelection) {
  CNativeCall frame(env);
  CCategoryCollection* c = collectionOf(env, self);
  CInterfacePtr<CUI_Menu> menu;
  long ok = c && c->getContextMenu(forSelection, menu.put());
  jobject out = nullptr;
  // A tree without such a menu gives null.
  if (ok && menu) ok = (out = newJavaPeer<JQuorvelMenu>(env, "ui/Menu", menu.get())) != nullptr;
  frame.end(ok);
  return out;
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_finalizeNative__(JNIEnv* env, jobject self) {
  finalizeWrapperPeer<JCategoryCollection, true>(env, self);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_releaseCollected___3II(JNIEnv* env, jclass,
                                                                                             jintArray handles, jint count) {
  releaseCollectedWrapperPeers<JCategoryCollection>(env, handles, count);
}

extern "C" JNIEXPORT jintArray JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_getCatalogIDs__(JNIEnv* env,
                                                                                                  jobject self) {
  CNativeCall frame(env);
  CCategoryCollection* c = collectionOf(env, self);
  std::vector<int32_t> ids;
  jintArray out = nullptr;
  // An array the VM cannot make fails the native (out of memory).
  const long ok = c && c->getCatalogIDs(&ids) && corenatives::idsToJava(env, ids, &out);
  frame.end(ok);
  return out;
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_countSelectedCategories__(JNIEnv* env,
                                                                                                       jobject self) {
  CNativeCall frame(env);
  CCategoryCollection* c = collectionOf(env, self);
  long count = 0;
  const long ok = c && c->countSelectedCategories(&count);
  frame.end(ok);
  return static_cast<jint>(count);
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_getID__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  CCategoryCollection* c = collectionOf(env, self);
  // 0 once the tree went, without a failure.
  frame.end(c != nullptr);
  return c ? static_cast<jint>(c->getID()) : 0;
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_getContextMenu__(JNIEnv* env,
                                                                                                 jobject self) {
  return wrapMenu(env, self, false);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_getSelectionContextMenu__(JNIEnv* env,
                                                                                                          jobject self) {
  return wrapMenu(env, self, true);
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvik_quorvel_ui_CategoryCollection_isEqual__Lcom_orvik_quorvel_ui_CategoryCollection_2(JNIEnv* env,
                                                                                              jobject self,
                                                                                              jobject other) {
  return peersEqual<JCategoryCollection, CCategoryCollection>(
      env, self, other, [](CCategoryCollection* a, CCategoryCollection* b) { return a->isEqual(b) != 0; });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_hashCode__(JNIEnv* env, jobject self) {
  return peerHashCode<JCategoryCollection, CCategoryCollection>(env, self);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_getParent__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  CCategoryCollection* c = collectionOf(env, self);
  CRecordCollection* owner = c ? c->owner() : nullptr;
  jobject out = owner ? newJavaPeer<JRecordCollection>(env, "ui/RecordCollection", owner) : nullptr;
  // One made for an event has no owner: null.
  frame.end(c && (!owner || out));
  return out;
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvik_quorvel_ui_CategoryCollection_exportCategoriesToPath__Ljava_lang_String_2ZZ(JNIEnv* env, jobject self,
                                                                                          jstring path,
                                                                                          jboolean selectionOnly,
                                                                                          jboolean) {
  CNativeCall frame(env);
  CCategoryCollection* c = collectionOf(env, self);
  CXString text;
  frame.end(c && path && to_CXString(env, path, &text) && c->exportCategoriesToPath(text, selectionOnly != JNI_FALSE));
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvik_quorvel_ui_CategoryCollection_importCategoriesFromPath__ILjava_lang_String_2(JNIEnv* env, jobject self,
                                                                                           jint catalogID, jstring path) {
  CNativeCall frame(env);
  CCategoryCollection* c = collectionOf(env, self);
  CXString text;
  long count = 0;
  frame.end(c && path && to_CXString(env, path, &text) && c->importCategoriesFromPath(catalogID, text, &count));
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_selectCategory__I(JNIEnv* env, jobject self,
                                                                                               jint row) {
  change(env, self, [&](CCategoryCollection* c) { return c->selectCategory(row); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_deselectCategory__I(JNIEnv* env,
                                                                                                 jobject self, jint row) {
  change(env, self, [&](CCategoryCollection* c) { return c->deselectCategory(row); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_selectAll__(JNIEnv* env, jobject self) {
  change(env, self, [](CCategoryCollection* c) { return c->selectAll(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_deselectAll__(JNIEnv* env, jobject self) {
  change(env, self, [](CCategoryCollection* c) { return c->deselectAll(); });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_isCategorySelected__I(JNIEnv* env,
                                                                                                       jobject self,
                                                                                                       jint row) {
  return ask(env, self, [&](CCategoryCollection* c, long* a) { return c->isCategorySelected(row, a); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_expandAll__(JNIEnv* env, jobject self) {
  change(env, self, [](CCategoryCollection* c) { return c->expandAll(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_collapseAll__(JNIEnv* env, jobject self) {
  change(env, self, [](CCategoryCollection* c) { return c->collapseAll(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_expand__I(JNIEnv* env, jobject self, jint row) {
  change(env, self, [&](CCategoryCollection* c) { return c->expand(row); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_collapse__I(JNIEnv* env, jobject self,
                                                                                         jint row) {
  change(env, self, [&](CCategoryCollection* c) { return c->collapse(row); });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_isExpanded__I(JNIEnv* env, jobject self,
                                                                                               jint row) {
  return ask(env, self, [&](CCategoryCollection* c, long* a) { return c->isExpanded(row, a); });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_isCollapsed__I(JNIEnv* env,
                                                                                                jobject self, jint row) {
  return ask(env, self, [&](CCategoryCollection* c, long* a) { return c->isCollapsed(row, a); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_getCategoryIndex__II(JNIEnv* env,
                                                                                                   jobject self,
                                                                                                   jint catalogID,
                                                                                                   jint categoryID) {
  CNativeCall frame(env);
  CCategoryCollection* c = collectionOf(env, self);
  long row = -1;
  const long ok = c && c->getCategoryIndex(catalogID, categoryID, &row);
  frame.end(ok);
  return static_cast<jint>(row);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_getCategoriesByCatalogID__I(JNIEnv* env,
                                                                                                            jobject self,
                                                                                                            jint catalogID) {
  CNativeCall frame(env);
  CCategoryCollection* c = collectionOf(env, self);
  CCategories* categories = nullptr;
  jobject out = nullptr;
  const long ok = c && c->getCategoriesByCatalogID(catalogID, &categories) &&
                  corenatives::giveJava(env, "Categories", categories, &out);
  frame.end(ok);
  return out;
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_getSelectedCategory__I(JNIEnv* env,
                                                                                                       jobject self,
                                                                                                       jint index) {
  CNativeCall frame(env);
  CCategoryCollection* c = collectionOf(env, self);
  CCategory* category = nullptr;
  jobject out = nullptr;
  const long ok = c && c->getSelectedCategory(index, &category) && corenatives::newJavaCategory(env, category, &out);
  frame.end(ok);
  return out;
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_addCategory__II(JNIEnv* env, jobject self,
                                                                                             jint catalogID,
                                                                                             jint parentID) {
  change(env, self, [&](CCategoryCollection* c) { return c->addCategory(catalogID, parentID); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_CategoryCollection_removeCategory__II(JNIEnv* env, jobject self,
                                                                                                jint catalogID,
                                                                                                jint categoryID) {
  change(env, self, [&](CCategoryCollection* c) { return c->removeCategory(catalogID, categoryID); });
}
