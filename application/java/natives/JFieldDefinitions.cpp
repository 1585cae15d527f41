// The natives of com/orvik/quorvel/FieldDefinitions over a CFieldDefinitions:
// the field definitions of one table of a catalog, looked up, added, removed.
#include "application/java/natives/core_natives.h"
#include "platform/orvik/interface_ptr.h"

using namespace corenatives;

namespace {

using Defs = CFieldDefinitions;

// Answers Java calls on the field definitions of a table by running each as a small lambda on the
// native peer. Java strings and GUIDs are converted inside the lambda, and the peer is asked only
// once the conversion has succeeded. Lookups that hand a definition back to Java go through this
// helper, which fixes the peer type, the result type and the function that makes the Java object.
// Removals by name or UID first find the definition and then remove it by its short ID, so they
// end in the same peer call as a removal by ID.
template <class Work>
jobject definitionResult(JNIEnv* env, jobject self, Work&& work) {
  return madeResult<Defs, CFieldDefinition>(env, self, &newJavaFieldDefinition, work);
}

// The short ID of the definition of a UID; 0 (reported) for none.
int32_t shortIdOf(JNIEnv* env, Defs* d, jobject uid) {
  GUID g{};
  CInterfacePtr<CFieldDefinition> def;
  // The order matters: the GUID must be converted before it can be looked up, and def is tested
  // last because it is filled by the lookup. The test of def also covers a lookup that reports
  // success but yields no object, which would otherwise be dereferenced below.
  if (!to_GUID(env, uid, &g) || !d->getFieldDefinitionByID(g, def.put()) || !def) return 0;
  // The ID is copied to a local while def still holds the definition. Since 0 stands for no
  // definition, callers must test the result before using it as an ID.
  const int32_t id = def->getShortID();
  return id;
}

}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_FieldDefinitions_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<Defs>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_FieldDefinitions_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<Defs>(env, self);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_FieldDefinitions_countFieldDefinitions__(JNIEnv* env, jobject self) {
  return intResult<Defs>(env, self, [](Defs* d, long* n) { return d->countFieldDefinition(n); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_FieldDefinitions_getFieldDefinition__I(JNIEnv* env, jobject self, jint index) {
  // The index is passed on as it comes from Java; its range is left to the peer.
  return definitionResult(env, self, [&](Defs* d, CFieldDefinition** out) { return d->getFieldDefinition(index, out); });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_FieldDefinitions_getFieldDefinition1__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  return definitionResult(env, self, [&](Defs* d, CFieldDefinition** out) {
    std::string text;
    // A name that cannot be converted ends the call here, before the peer is asked, and out stays
    // unset.
    return textOf(env, name, &text) && d->getFieldDefinition(text, out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_FieldDefinitions_getFieldDefinitionByID__I(JNIEnv* env, jobject self, jint id) {
  return definitionResult(env, self, [&](Defs* d, CFieldDefinition** out) { return d->getFieldDefinitionByID(id, out); });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_FieldDefinitions_getFieldDefinitionByID1__Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self, jobject uid) {
  return definitionResult(env, self, [&](Defs* d, CFieldDefinition** out) {
    GUID g{};
    // This picks the lookup overload for a GUID, while the native above uses the one for a short
    // ID.
    return to_GUID(env, uid, &g) && d->getFieldDefinitionByID(g, out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_FieldDefinitions_removeFieldDefinition__I(JNIEnv* env, jobject self, jint index) {
  callOnPeerVoid<Defs>(env, self, [&](Defs* d) { return d->removeFieldDefinition(index); });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_FieldDefinitions_removeFieldDefinition1__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  // The return type is spelled out because the body has two kinds of return, a plain 0 and the
  // peer's own result. Without it the compiler would need both to have the same type.
  callOnPeerVoid<Defs>(env, self, [&](Defs* d) -> long {
    std::string text;
    CInterfacePtr<CFieldDefinition> def;
    if (!textOf(env, name, &text) || !d->getFieldDefinition(text, def.put())) return 0;
    // The name serves only to find the definition; the removal itself goes by short ID.
    const int32_t id = def->getShortID();
    return d->removeFieldDefinitionByID(id);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_FieldDefinitions_removeFieldDefinitionByID__I(JNIEnv* env, jobject self, jint id) {
  callOnPeerVoid<Defs>(env, self, [&](Defs* d) { return d->removeFieldDefinitionByID(id); });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_FieldDefinitions_removeFieldDefinitionByID1__Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self, jobject uid) {
  callOnPeerVoid<Defs>(env, self, [&](Defs* d) -> long {
    const int32_t id = shortIdOf(env, d, uid);
    // An ID of 0 means the UID led to no definition, so nothing is removed and the result is 0.
    // With an ID of 7 the removal runs, and the && turns any nonzero result of it into 1.
    return id && d->removeFieldDefinitionByID(id);
  });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_FieldDefinitions_addFieldDefinition__Lcom_orvik_quorvel_GUID_2ILjava_lang_String_2(JNIEnv* env, jobject self,
                                                                                                        jobject uid, jint type,
                                                                                                        jstring name) {
  callOnPeerVoid<Defs>(env, self, [&](Defs* d) -> long {
    GUID g{};
    std::string text;
    CInterfacePtr<CFieldDefinition> def;
    // Both arguments are converted before the peer is changed, so a bad UID or name adds nothing.
    // The 0 takes the place of the string list ID that addFieldDefinition1 passes. The new
    // definition lands in def only for the length of the call, as the Java method returns nothing.
    if (!to_GUID(env, uid, &g) || !textOf(env, name, &text) || !d->addFieldDefinition(g, type, text, 0, def.put())) return 0;
    return 1;
  });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_FieldDefinitions_addFieldDefinition1__Lcom_orvik_quorvel_GUID_2ILjava_lang_String_2Lcom_orvik_quorvel_StringEnumList_2(
    JNIEnv* env, jobject self, jobject uid, jint type, jstring name, jobject list) {
  callOnPeerVoid<Defs>(env, self, [&](Defs* d) -> long {
    GUID g{};
    std::string text;
    CInterfacePtr<CFieldDefinition> def;
    // The list is resolved first; without a native peer for it the call ends before the UID and
    // name are converted.
    CStringEnumList* entries = argumentPeer<CStringEnumList>(env, list, "string list");
    if (!entries || !to_GUID(env, uid, &g) || !textOf(env, name, &text)) return 0;
    // The list is handed on below by its ID alone, not as an object, so it must belong to this
    // catalog. List 3 of another catalog would otherwise be taken for whatever has ID 3 here.
    if (entries->catalogID() != d->catalogID())
      return qcReportStatus(qcore::fail(qcore::Error::InvalidArgument, "the string list is of another catalog"), "JFieldDefinitions",
                            __LINE__);
    if (!d->addFieldDefinition(g, type, text, entries->getID(), def.put())) return 0;
    return 1;
  });
}

CORE_NATIVE(jboolean)
Java_com_orvik_quorvel_FieldDefinitions_isEqual__Lcom_orvik_quorvel_FieldDefinitions_2(JNIEnv* env, jobject self, jobject other) {
  // Equality and hashCode both work on the peers. Java requires equal objects to have equal
  // hashes, so a change to one of the two helpers has to be matched in the other.
  return peersEqual<Defs>(env, self, other);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_FieldDefinitions_hashCode__(JNIEnv* env, jobject self) { return peerHash<Defs>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_FieldDefinitions_getParent__(JNIEnv* env, jobject self) {
  return callOnPeer<Defs, jobject>(env, self, nullptr, [&](Defs* d, jobject& out) { return parentToJava(env, d->getParent(), &out); });
}
