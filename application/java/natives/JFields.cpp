// The natives of com/orvik/quorvel/Fields over a CFields: the fields of a
// record or a category by position, name, short ID or UID.
#include "application/java/natives/core_natives.h"

using namespace corenatives;

// Gives Java read access to a collection of fields: it can count them, fetch one and reach the
// parent, but no native here adds or removes a field. A field is found by position, name, short ID
// or UID, and each way is a lambda run through objectResult. Names and UIDs are converted from
// their Java form first, and a failed conversion ends the call before the collection is asked.
CORE_NATIVE(void) Java_com_orvik_quorvel_Fields_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<CFields>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Fields_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CFields>(env, self);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Fields_countFields__(JNIEnv* env, jobject self) {
  return intResult<CFields>(env, self, [](CFields* f, long* n) { return f->countField(n); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Fields_getField__I(JNIEnv* env, jobject self, jint index) {
  // Here the number is a position among the fields, not an ID, and its range is left to the
  // collection.
  return objectResult<CFields, CField>(env, self, "Field", [&](CFields* f, CField** out) { return f->getField(index, out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Fields_getField1__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  return objectResult<CFields, CField>(env, self, "Field", [&](CFields* f, CField** out) {
    std::string text;
    return textOf(env, name, &text) && f->getField(text, out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Fields_getFieldByID__I(JNIEnv* env, jobject self, jint id) {
  // This number is a short ID. It has the same Java type as the position in getField, so mixing up
  // the two compiles but can fetch a different field.
  return objectResult<CFields, CField>(env, self, "Field", [&](CFields* f, CField** out) { return f->getFieldByID(id, out); });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Fields_getFieldByID1__Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self, jobject uid) {
  return objectResult<CFields, CField>(env, self, "Field", [&](CFields* f, CField** out) {
    GUID g{};
    // The && guards the lookup: g is still all zero when the conversion fails and must not be
    // searched for.
    return to_GUID(env, uid, &g) && f->getFieldByID(g, out);
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Fields_isEqual__Lcom_orvik_quorvel_Fields_2(JNIEnv* env, jobject self, jobject other) {
  // Compares the native peers, as hashCode hashes the peer; Java needs the two to agree.
  return peersEqual<CFields>(env, self, other);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Fields_hashCode__(JNIEnv* env, jobject self) { return peerHash<CFields>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Fields_getParent__(JNIEnv* env, jobject self) {
  return callOnPeer<CFields, jobject>(env, self, nullptr, [&](CFields* f, jobject& out) { return parentToJava(env, f->getParent(), &out); });
}
