// The natives of com/orvik/quorvel/FieldDefinition over a CFieldDefinition:
// the name, flags, index kind, initial value and value interpretation of one
// field of a catalog.
#include "application/java/natives/core_natives.h"
#include "platform/qcore/field_table.h"

using namespace corenatives;

namespace {
using Def = CFieldDefinition;
}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_FieldDefinition_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<Def>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_FieldDefinition_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<Def>(env, self);
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_FieldDefinition_getAllowUserToEdit__(JNIEnv* env, jobject self) {
  return flagResult<Def>(env, self, [](Def* d, long* v) { return d->getFlag(qcore::kFieldEditable, v); });
}
CORE_NATIVE(void) Java_com_orvik_quorvel_FieldDefinition_setAllowUserToEdit__Z(JNIEnv* env, jobject self, jboolean on) {
  callOnPeerVoid<Def>(env, self, [&](Def* d) { return d->setFlag(qcore::kFieldEditable, on ? 1 : 0); });
}
CORE_NATIVE(jboolean) Java_com_orvik_quorvel_FieldDefinition_getLinkWhenAdding__(JNIEnv* env, jobject self) {
  return flagResult<Def>(env, self, [](Def* d, long* v) { return d->getFlag(qcore::kFieldLinkWhenAdding, v); });
}
CORE_NATIVE(void) Java_com_orvik_quorvel_FieldDefinition_setLinkWhenAdding__Z(JNIEnv* env, jobject self, jboolean on) {
  callOnPeerVoid<Def>(env, self, [&](Def* d) { return d->setFlag(qcore::kFieldLinkWhenAdding, on ? 1 : 0); });
}
CORE_NATIVE(jboolean) Java_com_orvik_quorvel_FieldDefinition_getLinkWhenSavingToAsset__(JNIEnv* env, jobject self) {
  return flagResult<Def>(env, self, [](Def* d, long* v) { return d->getFlag(qcore::kFieldLinkWhenSaving, v); });
}
CORE_NATIVE(void) Java_com_orvik_quorvel_FieldDefinition_setLinkWhenSavingToAsset__Z(JNIEnv* env, jobject self, jboolean on) {
  callOnPeerVoid<Def>(env, self, [&](Def* d) { return d->setFlag(qcore::kFieldLinkWhenSaving, on ? 1 : 0); });
}
CORE_NATIVE(jboolean) Java_com_orvik_quorvel_FieldDefinition_getLinkWhenUpdating__(JNIEnv* env, jobject self) {
  return flagResult<Def>(env, self, [](Def* d, long* v) { return d->getFlag(qcore::kFieldLinkWhenUpdating, v); });
}
CORE_NATIVE(void) Java_com_orvik_quorvel_FieldDefinition_setLinkWhenUpdating__Z(JNIEnv* env, jobject self, jboolean on) {
  callOnPeerVoid<Def>(env, self, [&](Def* d) { return d->setFlag(qcore::kFieldLinkWhenUpdating, on ? 1 : 0); });
}
CORE_NATIVE(jboolean) Java_com_orvik_quorvel_FieldDefinition_getReadAllWhenAdding__(JNIEnv* env, jobject self) {
  return flagResult<Def>(env, self, [](Def* d, long* v) { return d->getFlag(qcore::kFieldReadAllWhenAdding, v); });
}
CORE_NATIVE(void) Java_com_orvik_quorvel_FieldDefinition_setReadAllWhenAdding__Z(JNIEnv* env, jobject self, jboolean on) {
  callOnPeerVoid<Def>(env, self, [&](Def* d) { return d->setFlag(qcore::kFieldReadAllWhenAdding, on ? 1 : 0); });
}
CORE_NATIVE(jint) Java_com_orvik_quorvel_FieldDefinition_getIndexKind__(JNIEnv* env, jobject self) {
  return intResult<Def>(env, self, [](Def* d, long* v) { return d->getIndexKind(v); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_FieldDefinition_setIndexKind__I(JNIEnv* env, jobject self, jint kind) {
  callOnPeerVoid<Def>(env, self, [&](Def* d) { return d->setIndexKind(kind); });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_FieldDefinition_getInitialValue__(JNIEnv* env, jobject self) {
  return textResult<Def>(env, self, [](Def* d, std::string* t) { return d->getInitialValue(t); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_FieldDefinition_setInitialValue__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring text) {
  callOnPeerVoid<Def>(env, self, [&](Def* d) {
    std::string s;
    return textOf(env, text, &s) && d->setInitialValue(s);
  });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_FieldDefinition_getName__I(JNIEnv* env, jobject self, jint language) {
  return textResult<Def>(env, self, [&](Def* d, std::string* t) { return d->getName(static_cast<uint8_t>(language & 0xFF), t); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_FieldDefinition_setName__ILjava_lang_String_2(JNIEnv* env, jobject self, jint language,
                                                                                     jstring name) {
  callOnPeerVoid<Def>(env, self, [&](Def* d) {
    std::string s;
    return textOf(env, name, &s) && d->setName(static_cast<uint8_t>(language & 0xFF), s);
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_FieldDefinition_getUseInitialValue__(JNIEnv* env, jobject self) {
  return flagResult<Def>(env, self, [](Def* d, long* v) { return d->getUseInitialValue(v); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_FieldDefinition_setUseInitialValue__Z(JNIEnv* env, jobject self, jboolean on) {
  callOnPeerVoid<Def>(env, self, [&](Def* d) { return d->setUseInitialValue(on ? 1 : 0); });
}

CORE_NATIVE(jboolean)
Java_com_orvik_quorvel_FieldDefinition_isEqual__Lcom_orvik_quorvel_FieldDefinition_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<Def>(env, self, other);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_FieldDefinition_hashCode__(JNIEnv* env, jobject self) { return peerHash<Def>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_FieldDefinition_getParent__(JNIEnv* env, jobject self) {
  return callOnPeer<Def, jobject>(env, self, nullptr, [&](Def* d, jobject& out) { return parentToJava(env, d->getParent(), &out); });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_FieldDefinition_getValueInterpretation__(JNIEnv* env, jobject self) {
  return intResult<Def>(env, self, [](Def* d, long* v) { return d->getValueInterpretation(v); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_FieldDefinition_setValueInterpretation__I(JNIEnv* env, jobject self, jint v) {
  callOnPeerVoid<Def>(env, self, [&](Def* d) { return d->setValueInterpretation(v); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_FieldDefinition_getStringEnumList__(JNIEnv* env, jobject self) {
  return optionalResult<Def, CStringEnumList>(env, self, "StringEnumList",
                                                [](Def* d, CStringEnumList** out) { return d->getStringEnumList(out); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_FieldDefinition_getLinkToAllMatchingFields__(JNIEnv* env, jobject self) {
  return flagResult<Def>(env, self, [](Def* d, long* v) { return d->getLinkToAllMatchingField(v); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_FieldDefinition_setLinkToAllMatchingFields__Z(JNIEnv* env, jobject self, jboolean on) {
  callOnPeerVoid<Def>(env, self, [&](Def* d) { return d->setLinkToAllMatchingField(on ? 1 : 0); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_FieldDefinition_getLinkedFieldList__(JNIEnv* env, jobject self) {
  return objectResult<Def, CFieldList>(env, self, "FieldList", [](Def* d, CFieldList** out) { return d->getLinkedFieldList(out); });
}
