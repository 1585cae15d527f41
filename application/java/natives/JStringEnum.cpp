// The natives of com/orvik/quorvel/StringEnum over a CStringEnum: one entry
// of a string list, its text in the language it was asked for in.
#include "application/java/natives/core_natives.h"

using namespace corenatives;

CORE_NATIVE(void) Java_com_orvik_quorvel_StringEnum_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<CStringEnum>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_StringEnum_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CStringEnum>(env, self);
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_StringEnum_getString__(JNIEnv* env, jobject self) {
  return textResult<CStringEnum>(env, self, [](CStringEnum* e, std::string* t) { return e->getString(t); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_StringEnum_setString__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring text) {
  callOnPeerVoid<CStringEnum>(env, self, [&](CStringEnum* e) {
    std::string s;
    return textOf(env, text, &s) && e->setString(s);
  });
}
