// The natives of com/orvik/quorvel/FieldList over a CFieldList: the fields
// modules offer, or the module fields a catalog field is linked to; entries
// added, listed, moved and taken out by position.
#include "application/java/natives/core_natives.h"

using namespace corenatives;

// Lets Java build and rearrange a list of module fields. An entry is added from a pair of GUIDs,
// the module first and the field second, and from then on it is counted, fetched, moved and
// removed by position. Natives that give back an entry share madeResult with
// newJavaFieldListEntry, while the others only report how the peer call went. After a move or
// removal, a position the caller has kept may stand for another entry.
CORE_NATIVE(void) Java_com_orvik_quorvel_FieldList_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<CFieldList>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_FieldList_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CFieldList>(env, self);
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_FieldList_addFieldListEntry__Lcom_orvik_quorvel_GUID_2Lcom_orvik_quorvel_GUID_2I(JNIEnv* env, jobject self,
                                                                                                      jobject module, jobject field,
                                                                                                      jint flags) {
  return madeResult<CFieldList, CFieldListEntry>(env, self, newJavaFieldListEntry, [&](CFieldList* l, CFieldListEntry** out) {
    // Both GUIDs are converted before the list is called, so if either one fails no entry is
    // added. They have the same type, so the compiler would not notice if module and field were
    // swapped.
    GUID m{}, f{};
    return to_GUID(env, module, &m) && to_GUID(env, field, &f) && l->addFieldListEntry(m, f, flags, out);
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_FieldList_addFieldListEntry1__Lcom_orvik_quorvel_GUID_2Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self,
                                                                                                      jobject module, jobject field) {
  return madeResult<CFieldList, CFieldListEntry>(env, self, newJavaFieldListEntry, [&](CFieldList* l, CFieldListEntry** out) {
    GUID m{}, f{};
    // This calls the overload without flags, which leaves the choice of flags to the list instead
    // of passing a 0 from here.
    return to_GUID(env, module, &m) && to_GUID(env, field, &f) && l->addFieldListEntry(m, f, out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_FieldList_addAllMatchingModuleFields__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CFieldList>(env, self, [](CFieldList* l) { return l->addAllMatchingModuleFields(); });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_FieldList_countFieldListEntries__(JNIEnv* env, jobject self) {
  return intResult<CFieldList>(env, self, [](CFieldList* l, long* n) { return l->countFieldListEntry(n); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_FieldList_getFieldListEntry__I(JNIEnv* env, jobject self, jint index) {
  // The position is handed to the list unchecked; the list decides what happens for one that is
  // out of range.
  return madeResult<CFieldList, CFieldListEntry>(env, self, newJavaFieldListEntry,
                                                 [&](CFieldList* l, CFieldListEntry** out) { return l->getFieldListEntry(index, out); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_FieldList_moveFieldListEntry__II(JNIEnv* env, jobject self, jint from, jint to) {
  // The order is source, then target. Both are plain integers, so swapping them would compile and
  // move the wrong entry.
  callOnPeerVoid<CFieldList>(env, self, [&](CFieldList* l) { return l->moveFieldListEntry(from, to); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_FieldList_removeFieldListEntry__I(JNIEnv* env, jobject self, jint index) {
  callOnPeerVoid<CFieldList>(env, self, [&](CFieldList* l) { return l->removeFieldListEntry(index); });
}
