// The natives of com/orvik/quorvel/Categories over a CCategories: the
// categories of a collection's catalog, below a category or of a record.
#include <vector>

#include "application/java/natives/core_natives.h"

using namespace corenatives;

namespace {

using Cats = CCategories;

}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_Categories_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<Cats>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Categories_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<Cats>(env, self);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Categories_countCategories__(JNIEnv* env, jobject self) {
  return intResult<Cats>(env, self, [](Cats* c, long* n) { return c->countCategory(n); });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Categories_addCategory__Lcom_orvik_quorvel_Category_2(JNIEnv* env, jobject self, jobject category) {
  return categoryResult(env, self, [&](Cats* c, CCategory** out) -> long {
    CCategory* given = argumentPeer<CCategory>(env, category, "category");
    return given && c->addCategory(given, out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Categories_addRecordCategory__I(JNIEnv* env, jobject self, jint id) {
  callOnPeerVoid<Cats>(env, self, [&](Cats* c) { return c->addRecordCategory(id); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Categories_getCategory__I(JNIEnv* env, jobject self, jint index) {
  return categoryResult(env, self, [&](Cats* c, CCategory** out) { return c->getCategory(index, out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Categories_getCategory1__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  return categoryResult(env, self, [&](Cats* c, CCategory** out) {
    std::string text;
    return textOf(env, name, &text) && c->getCategory(text, out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Categories_getCategoryByID__I(JNIEnv* env, jobject self, jint id) {
  return categoryResult(env, self, [&](Cats* c, CCategory** out) { return c->getCategoryByID(id, out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Categories_newCategory1__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  return categoryResult(env, self, [&](Cats* c, CCategory** out) {
    std::string text;
    return textOf(env, name, &text) && c->newCategory(text, out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Categories_removeCategory__I(JNIEnv* env, jobject self, jint index) {
  callOnPeerVoid<Cats>(env, self, [&](Cats* c) { return c->removeCategory(static_cast<long>(index)); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Categories_removeCategory1__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  callOnPeerVoid<Cats>(env, self, [&](Cats* c) {
    std::string text;
    return textOf(env, name, &text) && c->removeCategory(text);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Categories_removeCategoryByID__I(JNIEnv* env, jobject self, jint id) {
  callOnPeerVoid<Cats>(env, self, [&](Cats* c) { return c->removeCategoryByID(id); });
}

CORE_NATIVE(jboolean)
Java_com_orvik_quorvel_Categories_isEqual__Lcom_orvik_quorvel_Categories_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<Cats>(env, self, other);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Categories_hashCode__(JNIEnv* env, jobject self) { return peerHash<Cats>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Categories_getParent__(JNIEnv* env, jobject self) {
  return callOnPeer<Cats, jobject>(env, self, nullptr, [&](Cats* c, jobject& out) -> long {
    if (CModelObject* parent = c->getParent()) return parentToJava(env, parent, &out);
    // The categories of a collection belong to it.
    CCatalogCollection* collection = c->collection();
    collection->AddRef();
    return giveJava(env, "CatalogCollection", collection, &out);
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Categories_newRelatedCategoryN__Ljava_lang_String_2Lcom_orvik_quorvel_Category_2(JNIEnv* env, jobject self,
                                                                                                      jstring name, jobject origin) {
  return categoryResult(env, self, [&](Cats* c, CCategory** out) -> long {
    std::string text;
    CCategory* given = textOf(env, name, &text) ? argumentPeer<CCategory>(env, origin, "category") : nullptr;
    return given && c->newRelatedCategory(text, given, out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Categories_exportCategories__Ljava_lang_String_2Z(JNIEnv* env, jobject self, jstring path,
                                                                                          jboolean) {
  callOnPeerVoid<Cats>(env, self, [&](Cats* c) {
    std::string text;
    return textOf(env, path, &text) && c->exportCategories(text);
  });
}

// A "Windows directory" is a folder path here: the two texts are the path and the name.
CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Categories_newWindowsDirectoryCategory__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                                    jstring path, jstring name) {
  return categoryResult(env, self, [&](Cats* c, CCategory** out) {
    std::string p, n;
    return textOf(env, path, &p) && textOf(env, name, &n) && c->newDirectoryCategory(p, n, out);
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Categories_findWindowsDirectoryCategory__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring path) {
  return categoryResult(env, self, [&](Cats* c, CCategory** out) {
    std::string p;
    return textOf(env, path, &p) && c->findDirectoryCategory(p, out);
  });
}

// The natives of com/orvik/quorvel/Categories that make and find categories
// of places (numbered folders and URLs) and nameless new ones, and those of
// com/orvik/quorvel/CatalogCollection that hand out its category tree and
// the root above it.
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
  return callOnPeer<CCategories, jintArray>(env, self, nullptr, [&](CCategories* c, jintArray& out) -> long {
    std::string u;
    std::vector<int32_t> ids;
    return textOf(env, url, &u) && c->findURLSubCategoryIDs(u, &ids) && idsToJava(env, ids, &out);
  });
}
