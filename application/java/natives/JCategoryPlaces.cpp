// The natives of com/orvik/quorvel/Categories that make and find categories
// of places (numbered folders and URLs) and nameless new ones, and those of
// com/orvik/quorvel/CatalogCollection that hand out its category tree and
// the root above it.
#include <vector>

#include "application/java/natives/core_natives.h"

using namespace corenatives;

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Categories_newCategory__(JNIEnv* env, jobject self) {
  return categoryResult(env, self, [](CCategories* c, CCategory** out) { return c->newCategory(out); });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Categories_newMacOSDirectoryCategory__Ljava_lang_String_2II(JNIEnv* env, jobject self, jstring name,
                                                                                  jint volume, jint folder) {
  return categoryResult(env, self, [&](CCategories* c, CCategory** out) {
    std::string text;
    return textOf(env, name, &text) && c->newMacOSDirectoryCategory(text, volume, folder, out);
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Categories_newURLDirectoryCategory__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                                jstring url, jstring name) {
  return categoryResult(env, self, [&](CCategories* c, CCategory** out) {
    std::string u, n;
    return textOf(env, url, &u) && textOf(env, name, &n) && c->newURLDirectoryCategory(u, n, out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Categories_findMacOSDirectoryCategory__II(JNIEnv* env, jobject self, jint volume,
                                                                                    jint folder) {
  return categoryResult(env, self, [&](CCategories* c, CCategory** out) { return c->findMacOSDirectoryCategory(volume, folder, out); });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Categories_findURLDirectoryCategory__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring url) {
  return categoryResult(env, self, [&](CCategories* c, CCategory** out) {
    std::string u;
    return textOf(env, url, &u) && c->findURLDirectoryCategory(u, out);
  });
}

CORE_NATIVE(jintArray)
Java_com_orvik_quorvel_Categories_findURLSubCategoryIDs__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring url) {
  return onPeer<CCategories, jintArray>(env, self, nullptr, [&](CCategories* c, jintArray& out) -> long {
    std::string u;
    std::vector<int32_t> ids;
    return textOf(env, url, &u) && c->findURLSubCategoryIDs(u, &ids) && idsToJava(env, ids, &out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_CatalogCollection_getCategoryTree__(JNIEnv* env, jobject self) {
  return objectResult<CCatalogCollection, CCategories>(env, self, "Categories",
                                                       [](CCatalogCollection* c, CCategories** out) { return c->getCategoryTree(out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_CatalogCollection_getCatalogRootCategory__(JNIEnv* env, jobject self) {
  return madeResult<CCatalogCollection, CCategory>(
      env, self, &newJavaCategory, [](CCatalogCollection* c, CCategory** out) { return c->getCatalogRootCategory(out); });
}
