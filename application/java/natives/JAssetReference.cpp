// The natives of com/orvik/quorvel/AssetReference over a CAssetReference: the
// parts of a reference, its XML text and stored data, and the asset it leads to.
#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/qcore/asset_model.h"

using namespace corenatives;

namespace {

template <class Find>
jobject partResult(JNIEnv* env, jobject self, Find&& find) {
  return callOnPeer<CAssetReference, jobject>(env, self, nullptr, [&](CAssetReference* r, jobject& out) -> long {
    CAssetReferencePart* part = nullptr;
    if (!find(r, &part)) return 0;
    return !part || giveJava(env, "AssetReferencePart", part, &out);
  });
}

// Binds a new reference to `self`; the new reference goes when that fails.
template <class Make>
void bindReference(JNIEnv* env, jobject self, jobject jsession, Make&& make) {
  CNativeCall frame(env);
  CQuorvelSession* session = argumentPeer<CQuorvelSession>(env, jsession, "session");
  CInterfacePtr<CAssetReference> ref;
  long ok = session && make(session, ref.put());
  if (ok && !setNativeObject(env, self, ref.get())) ok = 0;
  if (ok) ref.detach();  // the Java object's now
  frame.end(ok);
}

}  // namespace

CORE_NATIVE(void)
Java_com_orvik_quorvel_AssetReference_initNativeFromString__Lcom_orvik_quorvel_QuorvelSession_2Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jobject jsession, jstring xml, jstring name) {
  bindReference(env, self, jsession, [&](CQuorvelSession* session, CAssetReference** out) -> long {
    CXString text;
    std::string n;
    return to_xml_CXString(env, xml, &text) && textOf(env, name, &n) &&
           CAssetReference::createFromXML(session, text.getUTF8(), n, out);
  });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_AssetReference_initNativeFromAsset__Lcom_orvik_quorvel_QuorvelSession_2Lcom_orvik_quorvel_Asset_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jobject jsession, jobject asset, jstring name) {
  bindReference(env, self, jsession, [&](CQuorvelSession* session, CAssetReference** out) -> long {
    CAsset* a = argumentPeer<CAsset>(env, asset, "asset");
    std::string n;
    return a && textOf(env, name, &n) && CAssetReference::createFromAsset(session, a, n, out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_AssetReference_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CAssetReference>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_AssetReference_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CAssetReference>(env, self);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_AssetReference_countParts__(JNIEnv* env, jobject self) {
  return intResult<CAssetReference>(env, self, [](CAssetReference* r, long* v) { return r->countParts(v); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_AssetReference_getPart__I(JNIEnv* env, jobject self, jint index) {
  return partResult(env, self, [&](CAssetReference* r, CAssetReferencePart** p) { return r->getPart(static_cast<long>(index), p); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_AssetReference_getPartByName__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  return partResult(env, self, [&](CAssetReference* r, CAssetReferencePart** p) {
    std::string n;
    return textOf(env, name, &n) && r->getPart(n, p);
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_AssetReference_getPartByAssetStorageUID__Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self, jobject uid) {
  return partResult(env, self, [&](CAssetReference* r, CAssetReferencePart** p) {
    GUID storage{};
    return to_GUID(env, uid, &storage) && r->getPart(storage, p);
  });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_AssetReference_getAsXML__(JNIEnv* env, jobject self) {
  return callOnPeer<CAssetReference, jstring>(env, self, nullptr, [&](CAssetReference* r, jstring& out) -> long {
    std::string xml;
    return r->getAsXML(&xml) && to_xml_jstring(env, CXString::fromUTF8(xml), &out);
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_AssetReference_getAsset__ZLcom_orvik_quorvel_Catalog_2(JNIEnv* env, jobject self, jboolean flag, jobject catalog) {
  return callOnPeer<CAssetReference, jobject>(env, self, nullptr, [&](CAssetReference* r, jobject& out) -> long {
    CCatalog* c = nullptr;
    if (catalog && !(c = argumentPeer<CCatalog>(env, catalog, "catalog"))) return 0;
    CAsset* asset = nullptr;
    return r->getAsset(flag ? 1 : 0, c, &asset) && giveJava(env, "Asset", asset, &out);
  });
}

CORE_NATIVE(jbyteArray) Java_com_orvik_quorvel_AssetReference_getData__(JNIEnv* env, jobject self) {
  return callOnPeer<CAssetReference, jbyteArray>(env, self, nullptr, [&](CAssetReference* r, jbyteArray& out) -> long {
    qcore::Bytes bytes;
    if (!r->getData(&bytes)) return 0;
    return bytes.empty() || bytesToJava(env, bytes, &out, "JAssetReference");  // no data: null
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_AssetReference_isEqual__Lcom_orvik_quorvel_AssetReference_2(JNIEnv* env, jobject self,
                                                                                                        jobject other) {
  return callOnPeer<CAssetReference, jboolean>(env, self, JNI_FALSE, [&](CAssetReference* r, jboolean& out) -> long {
    CAssetReference* that = argumentPeer<CAssetReference>(env, other, "asset reference");
    if (!that) return 0;
    out = r->equals(that) ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_AssetReference_hashCode__(JNIEnv* env, jobject self) {
  return callOnPeer<CAssetReference, jint>(env, self, 0, [](CAssetReference* r, jint& out) {
    out = r->hashCode();
    return 1L;
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_AssetReference_getParent__(JNIEnv* env, jobject self) {
  // A reference of the session has it as its parent; one of a record, none here.
  return callOnPeer<CAssetReference, jobject>(env, self, nullptr, [&](CAssetReference* r, jobject& out) -> long {
    CInterfacePtr<CModelObject> parent;
    parent.attach(r->getParent());
    if (parent) return 1;
    return lendJava(env, "QuorvelSession", r->getQuorvelSession(), &out);
  });
}
