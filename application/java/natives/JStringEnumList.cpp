// The natives of com/orvik/quorvel/StringEnumList over a CStringEnumList: a
// string list of a catalog and its entries.
#include "application/java/natives/core_natives.h"

using namespace corenatives;

namespace {
using List = CStringEnumList;
}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_StringEnumList_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<List>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_StringEnumList_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<List>(env, self);
}

// The integer is the language of the text; the result is the new entry's ID.
CORE_NATIVE(jint) Java_com_orvik_quorvel_StringEnumList_addString__Ljava_lang_String_2I(JNIEnv* env, jobject self, jstring text,
                                                                                      jint language) {
  return intResult<List>(env, self, [&](List* l, long* id) {
    std::string s;
    return textOf(env, text, &s) && l->addString(s, languageOf(language), id);
  });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_StringEnumList_addString1__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring text) {
  return intResult<List>(env, self, [&](List* l, long* id) {
    std::string s;
    return textOf(env, text, &s) && l->addString(s, 0, id);
  });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_StringEnumList_countStrings__(JNIEnv* env, jobject self) {
  return intResult<List>(env, self, [](List* l, long* n) { return l->countString(n); });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_StringEnumList_getID__(JNIEnv* env, jobject self) {
  return intResult<List>(env, self, [](List* l, long* id) {
    *id = l->getID();
    return 1L;
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_StringEnumList_getString__II(JNIEnv* env, jobject self, jint index, jint language) {
  return madeResult<List, CStringEnum>(env, self, &newJavaStringEnum,
                                       [&](List* l, CStringEnum** out) { return l->getString(index, languageOf(language), out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_StringEnumList_getStringByID__II(JNIEnv* env, jobject self, jint id, jint language) {
  return madeResult<List, CStringEnum>(env, self, &newJavaStringEnum,
                                       [&](List* l, CStringEnum** out) { return l->getStringByID(id, languageOf(language), out); });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_StringEnumList_getName__(JNIEnv* env, jobject self) {
  return textResult<List>(env, self, [](List* l, std::string* t) { return l->getName(t); });
}

// An entry goes with its texts in every language: the second integer, the
// language the caller reads the list in, does not narrow it.
CORE_NATIVE(void) Java_com_orvik_quorvel_StringEnumList_removeString__II(JNIEnv* env, jobject self, jint index, jint) {
  callOnPeerVoid<List>(env, self, [&](List* l) { return l->removeString(index); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_StringEnumList_removeStringByID__II(JNIEnv* env, jobject self, jint id, jint) {
  callOnPeerVoid<List>(env, self, [&](List* l) { return l->removeStringByID(id); });
}
