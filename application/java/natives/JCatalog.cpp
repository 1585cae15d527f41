// The natives of com/orvik/quorvel/Catalog over a CCatalog: its name and
// settings, maintenance, field definitions by way of its collections, and its
// properties as a pack (set on the user-interface thread).
#include <memory>
#include <vector>

#include "application/java/natives/core_natives.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/thread_action.h"
#include "platform/qcore/asset_model.h"
#include "platform/qcore/permission_model.h"

using namespace corenatives;

namespace {

// The properties set on the user-interface thread; the poster waits and owns it.
class CSetCatalogPropertiesAction : public CThreadAction {
 public:
  // Only the two pointers are kept, not copies, so the catalog and the pack must both stay alive
  // until doAction has returned. setPropertiesPack meets this by keeping the pack on its own stack
  // while it waits.
  CSetCatalogPropertiesAction(CCatalog* catalog, const CPack* properties)
      : CThreadAction(1, 0), m_catalog(catalog), m_properties(properties) {}
  // Runs on the user-interface thread. The status of setProperties, nonzero for success, becomes
  // the result of the action.
  long doAction() override { return m_catalog->setProperties(*m_properties); }

 private:
  // Borrowed, as the pack below is; the action frees neither.
  CCatalog* m_catalog;
  const CPack* m_properties;
};

template <class Work>
jboolean catalogFlag(JNIEnv* env, jobject self, Work&& work) {
  // Two values come out of the work: the long it returns says whether the call succeeded, and the
  // long it fills is the flag itself. A flag that is off is therefore not a failure.
  return flagResult<CCatalog>(env, self, work);
}

template <class Set>
void setCatalog(JNIEnv* env, jobject self, Set&& set) {
  // The work returns nonzero for success and 0 for failure. There is no value for Java, so the
  // setters and the maintenance calls can share this form.
  callOnPeerVoid<CCatalog>(env, self, set);
}

// An unsigned 32-bit value of the catalog as a Java int.
template <class Work>
jint catalogNumber(JNIEnv* env, jobject self, Work&& work) {
  // The 0 is what Java gets when the work leaves `out` alone, which is the case when the getter
  // fails.
  return callOnPeer<CCatalog, jint>(env, self, 0, [&](CCatalog* c, jint& out) {
    uint32_t v = 0;
    if (!work(c, &v)) return 0L;
    // The cast keeps the bits and changes only how the top one is read: 4294967295 becomes -1 in
    // Java, and a setter that casts -1 back gives 4294967295 again. A negative number is thus a
    // large value and not an error mark.
    out = static_cast<jint>(v);
    return 1L;
  });
}

}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_Catalog_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<CCatalog>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Catalog_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CCatalog>(env, self);
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Catalog_getAllowSharing__(JNIEnv* env, jobject self) {
  return catalogFlag(env, self, [](CCatalog* c, long* v) { return c->getAllowSharing(v); });
}
CORE_NATIVE(void) Java_com_orvik_quorvel_Catalog_setAllowSharing__Z(JNIEnv* env, jobject self, jboolean on) {
  // A jboolean is an unsigned byte, so the value is brought to exactly 1 or 0 before the core sees
  // it; a 2 would arrive as 1.
  setCatalog(env, self, [&](CCatalog* c) { return c->setAllowSharing(on ? 1 : 0); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Catalog_backup__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring path) {
  setCatalog(env, self, [&](CCatalog* c) {
    std::string text;
    // The && stops at the first failure, so a path that cannot be converted does not reach backup.
    // The other natives that take text follow the same order: convert first, then call.
    return textOf(env, path, &text) && c->backup(text);
  });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_Catalog_getCatalogServer__(JNIEnv* env, jobject self) {
  return textResult<CCatalog>(env, self, [](CCatalog* c, std::string* t) { return c->getCatalogServer(t); });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Catalog_getCentralAssetLocationUsage__(JNIEnv* env, jobject self) {
  return catalogNumber(env, self, [](CCatalog* c, uint32_t* v) { return c->getCentralAssetLocationUsage(v); });
}
CORE_NATIVE(void) Java_com_orvik_quorvel_Catalog_setCentralAssetLocationUsage__I(JNIEnv* env, jobject self, jint v) {
  // The reverse of the cast in catalogNumber, so a value read by the getter can be set again
  // unchanged even when Java shows it as negative.
  setCatalog(env, self, [&](CCatalog* c) { return c->setCentralAssetLocationUsage(static_cast<uint32_t>(v)); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Catalog_compress__(JNIEnv* env, jobject self) {
  setCatalog(env, self, [](CCatalog* c) { return c->compress(); });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_Catalog_getFullName__(JNIEnv* env, jobject self) {
  return textResult<CCatalog>(env, self, [](CCatalog* c, std::string* t) { return c->getFullName(t); });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Catalog_getID__(JNIEnv* env, jobject self) {
  // The core gives the ID as a signed long, so this goes through intResult and not through
  // catalogNumber, which is for unsigned 32-bit values.
  return intResult<CCatalog>(env, self, [](CCatalog* c, long* v) { return c->getID(v); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Catalog_getIsReadOnly__(JNIEnv* env, jobject self) {
  return catalogFlag(env, self, [](CCatalog* c, long* v) { return c->getIsReadOnly(v); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Catalog_getIsRemoteCatalog__(JNIEnv* env, jobject self) {
  return catalogFlag(env, self, [](CCatalog* c, long* v) { return c->getIsRemoteCatalog(v); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Catalog_getKeepCategoryNamesUnique__(JNIEnv* env, jobject self) {
  return catalogFlag(env, self, [](CCatalog* c, long* v) { return c->getKeepCategoryNamesUnique(v); });
}
CORE_NATIVE(void) Java_com_orvik_quorvel_Catalog_setKeepCategoryNamesUnique__Z(JNIEnv* env, jobject self, jboolean on) {
  setCatalog(env, self, [&](CCatalog* c) { return c->setKeepCategoryNamesUnique(on ? 1 : 0); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Catalog_getKeepDeleted__(JNIEnv* env, jobject self) {
  return catalogFlag(env, self, [](CCatalog* c, long* v) { return c->getKeepDeleted(v); });
}
CORE_NATIVE(void) Java_com_orvik_quorvel_Catalog_setKeepDeleted__Z(JNIEnv* env, jobject self, jboolean on) {
  setCatalog(env, self, [&](CCatalog* c) { return c->setKeepDeleted(on ? 1 : 0); });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_Catalog_getName__(JNIEnv* env, jobject self) {
  return textResult<CCatalog>(env, self, [](CCatalog* c, std::string* t) { return c->getName(t); });
}
CORE_NATIVE(void) Java_com_orvik_quorvel_Catalog_setName__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  setCatalog(env, self, [&](CCatalog* c) {
    std::string text;
    return textOf(env, name, &text) && c->setName(text);
  });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Catalog_getNativeThumbnailSize__(JNIEnv* env, jobject self) {
  return catalogNumber(env, self, [](CCatalog* c, uint32_t* v) { return c->getNativeThumbnailSize(v); });
}
CORE_NATIVE(void) Java_com_orvik_quorvel_Catalog_setNativeThumbnailSize__I(JNIEnv* env, jobject self, jint v) {
  setCatalog(env, self, [&](CCatalog* c) { return c->setNativeThumbnailSize(static_cast<uint32_t>(v)); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Catalog_newEmptyCopy1__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring path) {
  return callOnPeer<CCatalog, jobject>(env, self, nullptr, [&](CCatalog* c, jobject& out) {
    std::string text;
    CCatalogCollection* copy = nullptr;
    // Each step needs the one before it: the path must convert, the core must fill `copy`, and
    // only then is it wrapped for Java. If an earlier step fails, `out` stays null and giveJava
    // does not see the null pointer `copy` starts with.
    return textOf(env, path, &text) && c->newEmptyCopy(text, &copy) && giveJava(env, "CatalogCollection", copy, &out);
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Catalog_getPublishToWWW__(JNIEnv* env, jobject self) {
  return catalogFlag(env, self, [](CCatalog* c, long* v) { return c->getPublishToWWW(v); });
}
CORE_NATIVE(void) Java_com_orvik_quorvel_Catalog_setPublishToWWW__Z(JNIEnv* env, jobject self, jboolean on) {
  setCatalog(env, self, [&](CCatalog* c) { return c->setPublishToWWW(on ? 1 : 0); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Catalog_rebuild__(JNIEnv* env, jobject self) {
  setCatalog(env, self, [](CCatalog* c) { return c->rebuild(); });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Catalog_getWriteMetadataToAssets__(JNIEnv* env, jobject self) {
  return catalogNumber(env, self, [](CCatalog* c, uint32_t* v) { return c->getWriteMetadataToAssets(v); });
}
CORE_NATIVE(void) Java_com_orvik_quorvel_Catalog_setWriteMetadataToAssets__I(JNIEnv* env, jobject self, jint v) {
  setCatalog(env, self, [&](CCatalog* c) { return c->setWriteMetadataToAssets(static_cast<uint32_t>(v)); });
}

// The pack crosses to Java in three forms: the core fills a CPack, flatten turns it into bytes,
// and a JPack is constructed from a Java array of those bytes. setPropertiesPack takes the same
// kind of bytes back.
CORE_NATIVE(jobject) Java_com_orvik_quorvel_Catalog_getPropertiesPack__(JNIEnv* env, jobject self) {
  return callOnPeer<CCatalog, jobject>(env, self, nullptr, [&](CCatalog* c, jobject& out) {
    CPack properties;
    if (!c->getProperties(&properties)) return 0L;
    const std::vector<uint8_t> bytes = properties.flatten();
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    if (!array) {
      // A failed NewByteArray leaves a Java exception pending. It is cleared first, because few
      // JNI calls are allowed while one is pending, and the failure is then reported as an error
      // of this library.
      env->ExceptionClear();
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JCatalog", __LINE__);
      return 0L;
    }
    // Java bytes are signed, so the copy keeps the bits and not the reading: a byte of 200 shows
    // as -56 in Java and is 200 again when it comes back through setPropertiesPack.
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    // The signature names the constructor that takes one byte array; if that constructor changes
    // in the Java class, this string must change with it.
    const long made = createJavaObject(&out, env, "com/orvik/quorvel/utils/JPack", "([B)V", array);
    // Only the local reference goes. An array that the new JPack refers to stays alive through
    // that object. The status is saved before this, so the reference is dropped whether or not the
    // construction worked.
    env->DeleteLocalRef(array);
    return made;
  });
}

// Null and empty are different here: a null array is an error, while an array of length 0 is
// accepted as an empty pack.
CORE_NATIVE(void) Java_com_orvik_quorvel_Catalog_setPropertiesPack___3B(JNIEnv* env, jobject self, jbyteArray data) {
  callOnPeerVoid<CCatalog>(env, self, [&](CCatalog* c) {
    if (!data) {
      uerNoModuleErr_func(kErrCatalogModel + 8, "", "no properties given", 0, 0, "", "JCatalog", __LINE__);
      return 0L;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(env->GetArrayLength(data)));
    env->GetByteArrayRegion(data, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
    // No bytes are an empty pack: nothing changes.
    CPack properties;
    // The test for empty comes first, so unflatten is not asked to read zero bytes, which would
    // otherwise have to count as a valid pack.
    if (!bytes.empty() && !properties.unflatten(bytes.data(), bytes.size())) {
      // Two errors are raised for the same failure: the general conversion error, then one whose
      // text tells the caller what was wrong with the argument.
      uerNoError_func(kErrConversion, 0, 0, 0, "JCatalog", __LINE__);
      uerNoModuleErr_func(kErrCatalogModel + 8, "", "the bytes are not a pack", 0, 0, "", "JCatalog", __LINE__);
      return 0L;
    }
    // Both the action and the pack it points to are on this stack frame. This works only because
    // the post below waits; a post that returned at once would leave doAction with dangling
    // pointers.
    CSetCatalogPropertiesAction action(c, &properties);
    return action.executeInMainThreadInternal(nullptr, 0);
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Catalog_isEqual__Lcom_orvik_quorvel_Catalog_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<CCatalog>(env, self, other);
}

// Has to agree with isEqual: Java's hash tables need objects that compare equal to give the same
// hash, so a change to one of the two calls for a look at the other.
CORE_NATIVE(jint) Java_com_orvik_quorvel_Catalog_hashCode__(JNIEnv* env, jobject self) { return peerHash<CCatalog>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Catalog_getParent__(JNIEnv* env, jobject self) {
  // A local catalog's parent is its session.
  return sessionOf<CCatalog>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Catalog_getRecordLayout1__(JNIEnv* env, jobject self) {
  // The text is the name of the Java class that wraps the result, and it must fit the C++ type in
  // the template arguments, here CLayout.
  return objectResult<CCatalog, CLayout>(env, self, "Layout", [](CCatalog* c, CLayout** out) { return c->getRecordLayout(out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Catalog_getCategoryLayout1__(JNIEnv* env, jobject self) {
  return objectResult<CCatalog, CLayout>(env, self, "Layout", [](CCatalog* c, CLayout** out) { return c->getCategoryLayout(out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Catalog_getUserPermissions__(JNIEnv* env, jobject self) {
  return objectResult<CCatalog, CUserPermissions>(env, self, "UserPermissions", [](CCatalog* c, CUserPermissions** out) {
    *out = CUserPermissions::create(c);
    // create answers with a pointer alone, so null is turned into the failing status that
    // objectResult expects.
    return *out ? 1L : 0L;
  });
}

// The natives of com/orvik/quorvel/Catalog that copy and convert the catalog,
// name it by a reference pack, keep its central asset location, count and
// recover deleted records, and send messages to its server.
namespace {

// Gives nonzero and a filled `out` on success. A null guid is refused with an error text that
// speaks of a database engine, which suits convertTo and newEmptyCopy; another use would need its
// own text. `out` is all zero in that case.
long guidOf(JNIEnv* env, jobject guid, GUID* out) {
  *out = GUID{};
  if (!guid) {
    uerNoModuleErr_func(kErrCatalogModel + 8, "", "no database engine given", 0, 0, "", "JCatalog", __LINE__);
    return 0;
  }
  return to_GUID(env, guid, out);
}

}  // namespace

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Catalog_getCatalogReference__(JNIEnv* env, jobject self) {
  return callOnPeer<CCatalog, jobject>(env, self, nullptr, [&](CCatalog* c, jobject& out) -> long {
    // This pack lives only for the call. Java is given a COrvikPackage created from it, since the
    // wrapped object must outlast this function.
    CPack reference;
    if (!c->getCatalogReference(&reference)) return 0;
    COrvikPackage* pack = COrvikPackage::create(reference);
    if (!pack) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JCatalog", __LINE__);
      return 0;
    }
    return giveJava(env, "Pack", pack, &out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Catalog_getCentralAssetLocation__(JNIEnv* env, jobject self) {
  return callOnPeer<CCatalog, jobject>(env, self, nullptr, [&](CCatalog* c, jobject& out) -> long {
    CAssetReference* ref = nullptr;
    if (!c->getCentralAssetLocation(&ref)) return 0;
    // With no location set, the left side is true, giveJava is skipped and `out` stays null. Java
    // can tell this from a failure only by the lack of an error.
    return !ref || giveJava(env, "AssetReference", ref, &out);  // none: null with success
  });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_Catalog_setCentralAssetLocation__Lcom_orvik_quorvel_AssetReference_2(JNIEnv* env, jobject self,
                                                                                           jobject reference) {
  callOnPeerVoid<CCatalog>(env, self, [&](CCatalog* c) -> long {
    CAssetReference* ref = nullptr;
    // A null reference is allowed and goes on to the core as a null pointer. Only a reference that
    // is given but has no usable peer stops the call, so a bad argument is not mistaken for no
    // location.
    if (reference && !(ref = argumentPeer<CAssetReference>(env, reference, "asset reference"))) return 0;
    return c->setCentralAssetLocation(ref);
  });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_Catalog_convertTo__Ljava_lang_String_2Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self, jstring target,
                                                                                      jobject engine) {
  callOnPeerVoid<CCatalog>(env, self, [&](CCatalog* c) -> long {
    std::string text;
    GUID uid{};
    // The target is converted before the engine, so when both are bad the error is about the
    // target. The core starts converting only once both are good.
    return textOf(env, target, &text) && guidOf(env, engine, &uid) && c->convertTo(text, uid);
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Catalog_newEmptyCopy__Ljava_lang_String_2Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self,
                                                                                         jstring target, jobject engine) {
  return callOnPeer<CCatalog, jobject>(env, self, nullptr, [&](CCatalog* c, jobject& out) -> long {
    std::string text;
    GUID uid{};
    CCatalogCollection* copy = nullptr;
    // Like newEmptyCopy1, but the caller also names the database engine, which must be given:
    // guidOf refuses null.
    return textOf(env, target, &text) && guidOf(env, engine, &uid) && c->newEmptyCopy(text, uid, &copy) &&
           giveJava(env, "CatalogCollection", copy, &out);
  });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Catalog_getRecordsDeleted__(JNIEnv* env, jobject self) {
  return intResult<CCatalog>(env, self, [](CCatalog* c, long* n) { return c->getRecordsDeleted(n); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Catalog_recoverDeletedRecords__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CCatalog>(env, self, [](CCatalog* c) { return c->recoverDeletedRecords(); });
}

CORE_NATIVE(jstring)
Java_com_orvik_quorvel_Catalog_sendMessage__Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                                    jstring message,
                                                                                                    jstring parameter,
                                                                                                    jstring item) {
  return callOnPeer<CCatalog, jstring>(env, self, nullptr, [&](CCatalog* c, jstring& out) -> long {
    std::string m, p, i, reply;
    // All three texts must convert before anything is sent. The reply is converted last, so a
    // failure there comes after the message has already gone.
    return textOf(env, message, &m) && textOf(env, parameter, &p) && textOf(env, item, &i) &&
           c->sendMessage(m, p, i, &reply) && toJava(env, reply, &out);
  });
}

// A null data block sends nothing and gives null.
CORE_NATIVE(jbyteArray) Java_com_orvik_quorvel_Catalog_sendMessage1__Ljava_lang_String_2_3B(JNIEnv* env, jobject self,
                                                                                            jstring message, jbyteArray data) {
  return callOnPeer<CCatalog, jbyteArray>(env, self, nullptr, [&](CCatalog* c, jbyteArray& out) -> long {
    std::string text;
    // Converted before the test for null data, so a message that cannot be converted fails even
    // when there would be nothing to send.
    if (!textOf(env, message, &text)) return 0;
    // Success with `out` still null.
    if (!data) return 1;
    // The VM may lend its own storage or a copy, and either way the bytes must be given back by
    // the release below, on every path past this point.
    jbyte* bytes = env->GetByteArrayElements(data, nullptr);
    if (!bytes) {
      env->ExceptionClear();
      return 1;
    }
    std::vector<uint8_t> reply;
    const long sent = c->sendMessage(text, reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(env->GetArrayLength(data)),
                                     &reply);
    // JNI_ABORT frees the buffer without copying it back, which fits because the core takes the
    // bytes as const. It stands before the test of `sent` so that a failed send releases the
    // buffer too.
    env->ReleaseByteArrayElements(data, bytes, JNI_ABORT);
    if (!sent) return 0;
    // An empty reply still makes an array, of length 0, so it differs from the null given for a
    // null data block.
    out = env->NewByteArray(static_cast<jsize>(reply.size()));
    if (!out) {
      env->ExceptionClear();
      return 1;  // the reply is lost, the message went
    }
    env->SetByteArrayRegion(out, 0, static_cast<jsize>(reply.size()), reinterpret_cast<const jbyte*>(reply.data()));
    return 1;
  });
}
