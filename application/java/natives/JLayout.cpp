// The natives of com/orvik/quorvel/Layout over a CLayout: the record or
// category layout of a catalog, its field definitions and string lists.
#include "application/java/natives/core_natives.h"

using namespace corenatives;

// Opens the layout of a catalog to Java: its field definitions, the fields available to it, and
// its string lists, which are created and removed by name. Calls that give back a native object go
// through objectResult with the peer type and result type spelled out. A new field UID is a plain
// value rather than an object with a peer, so it is converted to a Java GUID directly.
CORE_NATIVE(void) Java_com_orvik_quorvel_Layout_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<CLayout>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Layout_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CLayout>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Layout_createStringEnumList__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  return objectResult<CLayout, CStringEnumList>(env, self, "StringEnumList", [&](CLayout* l, CStringEnumList** out) {
    std::string text;
    // The list is created only under a name that was converted; otherwise the layout is not
    // touched.
    return textOf(env, name, &text) && l->createStringEnumList(text, out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Layout_removeStringEnumList__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  callOnPeerVoid<CLayout>(env, self, [&](CLayout* l) {
    std::string text;
    // The list to remove is named by its text, the same key createStringEnumList takes.
    return textOf(env, name, &text) && l->removeStringEnumList(text);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Layout_getFieldDefinitions1__(JNIEnv* env, jobject self) {
  return objectResult<CLayout, CFieldDefinitions>(env, self, "FieldDefinitions",
                                                  [](CLayout* l, CFieldDefinitions** out) { return l->getFieldDefinitions(out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Layout_createNewFieldUID__(JNIEnv* env, jobject self) {
  return callOnPeer<CLayout, jobject>(env, self, nullptr, [&](CLayout* l, jobject& out) {
    GUID uid{};
    // The layout makes the UID first, and only then is a Java GUID built from it. If either step
    // fails the whole call counts as failed.
    return l->createNewFieldUID(&uid) && to_jGUID(env, uid, &out);
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Layout_isEqual__Lcom_orvik_quorvel_Layout_2(JNIEnv* env, jobject self, jobject other) {
  // Compares the native peers, so it has to stay in step with peerHash in hashCode below.
  return peersEqual<CLayout>(env, self, other);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Layout_hashCode__(JNIEnv* env, jobject self) { return peerHash<CLayout>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Layout_getParent__(JNIEnv* env, jobject self) {
  // The helper writes the parent's Java object straight into out, and its result becomes the
  // result of the call.
  return callOnPeer<CLayout, jobject>(env, self, nullptr, [&](CLayout* l, jobject& out) { return parentToJava(env, l->getParent(), &out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Layout_getAvailableFields__(JNIEnv* env, jobject self) {
  return objectResult<CLayout, CFieldList>(env, self, "FieldList", [](CLayout* l, CFieldList** out) { return l->getAvailableFields(out); });
}
