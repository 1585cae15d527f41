// The natives of com/orvik/quorvel/Category over a CCategory: its name,
// place in the tree, kind, fields and collection.
#include "application/java/natives/core_natives.h"
#include "platform/orvik/interface_ptr.h"

using namespace corenatives;

namespace {
using Cat = CCategory;
}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_Category_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<Cat>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Category_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<Cat>(env, self);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Category_getCollectionIndex__(JNIEnv* env, jobject self) {
  return intResult<Cat>(env, self, [](Cat* c, long* v) { return c->getCollectionIndex(v); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Category_getFields__(JNIEnv* env, jobject self) {
  return objectResult<Cat, CFields>(env, self, "Fields", [](Cat* c, CFields** out) { return c->getFields(out); });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Category_getType__(JNIEnv* env, jobject self) {
  return intResult<Cat>(env, self, [](Cat* c, long* v) { return c->getType(v); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Category_getIsReadOnly__(JNIEnv* env, jobject self) {
  return flagResult<Cat>(env, self, [](Cat* c, long* v) { return c->getIsReadOnly(v); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Category_isDisabled__(JNIEnv* env, jobject self) {
  return flagResult<Cat>(env, self, [](Cat* c, long* v) { return c->isDisabled(v); });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Category_getLevel__(JNIEnv* env, jobject self) {
  return intResult<Cat>(env, self, [](Cat* c, long* v) { return c->getLevel(v); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Category_getOriginalCategory__(JNIEnv* env, jobject self) {
  return madeResult<Cat, Cat>(env, self, &newJavaCategory, [](Cat* c, Cat** out) { return c->getOriginalCategory(out); });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_Category_setOriginalCategory__Lcom_orvik_quorvel_Category_2(JNIEnv* env, jobject self, jobject origin) {
  callOnPeerVoid<Cat>(env, self, [&](Cat* c) -> long {
    Cat* given = argumentPeer<Cat>(env, origin, "category");
    return given && c->setOriginalCategory(given);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Category_getParentCategory__(JNIEnv* env, jobject self) {
  return madeResult<Cat, Cat>(env, self, &newJavaCategory, [](Cat* c, Cat** out) { return c->getParentCategory(out); });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_Category_setParentCategory__Lcom_orvik_quorvel_Category_2(JNIEnv* env, jobject self, jobject parent) {
  callOnPeerVoid<Cat>(env, self, [&](Cat* c) -> long {
    Cat* given = argumentPeer<Cat>(env, parent, "category");
    return given && c->setParentCategory(given);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Category_getSubCategories__(JNIEnv* env, jobject self) {
  return objectResult<Cat, CCategories>(env, self, "Categories", [](Cat* c, CCategories** out) { return c->getSubCategories(out); });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_Category_getName__(JNIEnv* env, jobject self) {
  return textResult<Cat>(env, self, [](Cat* c, std::string* t) { return c->getName(t); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Category_isEqual__Lcom_orvik_quorvel_Category_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<Cat>(env, self, other);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Category_hashCode__(JNIEnv* env, jobject self) { return peerHash<Cat>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Category_getParent__(JNIEnv* env, jobject self) {
  return callOnPeer<Cat, jobject>(env, self, nullptr, [&](Cat* c, jobject& out) -> long {
    CInterfacePtr<CModelObject> parent;
    parent.attach(c->getParent());
    if (dynamic_cast<CCategories*>(parent.get())) return parentToJava(env, parent.detach(), &out);
    return 1;  // a category made on its own has no set for a parent
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Category_getCatalogCollection__(JNIEnv* env, jobject self) {
  return objectResult<Cat, CCatalogCollection>(env, self, "CatalogCollection",
                                               [](Cat* c, CCatalogCollection** out) { return c->getCatalogCollection(out); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Category_exportCategory__Ljava_lang_String_2Z(JNIEnv* env, jobject self, jstring path,
                                                                                      jboolean) {
  callOnPeerVoid<Cat>(env, self, [&](Cat* c) {
    std::string text;
    return textOf(env, path, &text) && c->exportCategory(text);
  });
}
