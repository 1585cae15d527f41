// The natives of com/orvik/quorvel/Asset over a CAsset: its file properties,
// its streams, the assets inside it, its versions and check-in information.
#include <optional>
#include <vector>

#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/qcore/asset_model.h"
#include "platform/qcore/data_stream_object.h"
#include "platform/qcore/native_modules.h"

using namespace corenatives;

namespace {

// Fixes the peer type to CAsset, so that each text getter below supplies only the step that fills
// the string.
template <class Work>
jstring assetText(JNIEnv* env, jobject self, Work&& work) {
  return textResult<CAsset>(env, self, work);
}

// One of the asset's two dates.
jobject assetDate(JNIEnv* env, jobject self, bool created) {
  // The asset gives both dates in one call and the flag picks one: true converts the creation
  // date, false the modification date.
  return callOnPeer<CAsset, jobject>(env, self, nullptr, [&](CAsset* a, jobject& out) {
    uint32_t made = 0, changed = 0;
    return a->getAssetDates(&made, &changed) && to_jdate(env, created ? made : changed, &out);
  });
}

// The two flags choose among four streams. A data value of 1 means the data stream and 0 the
// resource stream; a write value of 1 makes the Java result an OutputDataStream and 0 an
// InputDataStream. So 0, 1 opens the resource stream for writing.
jobject assetStream(JNIEnv* env, jobject self, long data, long write) {
  return objectResult<CAsset, CDataStream>(env, self, write ? "OutputDataStream" : "InputDataStream",
                                           [&](CAsset* a, CDataStream** out) { return a->openStream(data, write, out); });
}

// A check-in value that may be absent: null with success then.
template <class T, class Work, class ToJava>
jobject checkinValue(JNIEnv* env, jobject self, Work&& work, ToJava&& toJava) {
  // The work answers twice: its return value says whether the query succeeded, and present says
  // whether there is a value. An asset without a check-in comment, for example, returns 1 with
  // present 0, and Java gets null without a failure. The value is converted only when both are
  // nonzero.
  return callOnPeer<CAsset, jobject>(env, self, nullptr, [&](CAsset* a, jobject& out) -> long {
    long present = 0;
    T value{};
    if (!work(a, &present, &value)) return 0;
    if (!present) return 1;
    return toJava(value, &out);
  });
}

}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_Asset_initNativeFromString__Lcom_orvik_quorvel_QuorvelSession_2Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jobject jsession, jstring reference, jstring name) {
  // The object is only now getting its peer, so the call frame is run here and not by callOnPeer.
  CNativeCall frame(env);
  CQuorvelSession* session = argumentPeer<CQuorvelSession>(env, jsession, "session");
  CXString xml;
  std::string text;
  // The conversions stop at the first failure, and then no asset is created.
  long ok = session && to_xml_CXString(env, reference, &xml) && textOf(env, name, &text);
  CInterfacePtr<CAsset> asset;
  if (ok) ok = CAsset::createFromXML(session, xml.getUTF8(), text, asset.put());
  // Clearing ok keeps the detach below from running, so an asset that could not be tied to the
  // Java object stays with the smart pointer.
  if (ok && !setNativeObject(env, self, asset.get())) ok = 0;
  if (ok) asset.detach();  // the Java object's now
  frame.end(ok);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Asset_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<CAsset>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Asset_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CAsset>(env, self);
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_Asset_getAsFilePath__(JNIEnv* env, jobject self) {
  return assetText(env, self, [](CAsset* a, std::string* t) { return a->getFilePath(t); });
}
CORE_NATIVE(jstring) Java_com_orvik_quorvel_Asset_getFileNameExtension__(JNIEnv* env, jobject self) {
  return assetText(env, self, [](CAsset* a, std::string* t) { return a->getFileNameExtension(t); });
}
CORE_NATIVE(jstring) Java_com_orvik_quorvel_Asset_getMacFileType__(JNIEnv* env, jobject self) {
  // The asset hands out type and creator together, so the one not asked for goes into a local and
  // is dropped.
  return assetText(env, self, [](CAsset* a, std::string* t) {
    std::string creator;
    return a->getMacFileInfo(t, &creator);
  });
}
CORE_NATIVE(jstring) Java_com_orvik_quorvel_Asset_getMacFileCreator__(JNIEnv* env, jobject self) {
  return assetText(env, self, [](CAsset* a, std::string* t) {
    std::string type;
    return a->getMacFileInfo(&type, t);
  });
}
CORE_NATIVE(jstring) Java_com_orvik_quorvel_Asset_getNameInContainer__(JNIEnv* env, jobject self) {
  return assetText(env, self, [](CAsset* a, std::string* t) { return a->getNameInContainer(t); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Asset_getCreationDate__(JNIEnv* env, jobject self) {
  return assetDate(env, self, true);
}
CORE_NATIVE(jobject) Java_com_orvik_quorvel_Asset_getModificationDate__(JNIEnv* env, jobject self) {
  return assetDate(env, self, false);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Asset_getContainer__(JNIEnv* env, jobject self) {
  return callOnPeer<CAsset, jobject>(env, self, nullptr, [&](CAsset* a, jobject& out) -> long {
    CAsset* folder = nullptr;
    if (!a->getContainer(&folder)) return 0;
    // No container is a valid answer: the expression is then true, out stays null and the call
    // succeeds. Only a failed query or a failed conversion gives 0.
    return !folder || giveJava(env, "Asset", folder, &out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Asset_openInputDataStream__(JNIEnv* env, jobject self) {
  return assetStream(env, self, 1, 0);
}
CORE_NATIVE(jobject) Java_com_orvik_quorvel_Asset_openInputRsrcStream__(JNIEnv* env, jobject self) {
  return assetStream(env, self, 0, 0);
}
CORE_NATIVE(jobject) Java_com_orvik_quorvel_Asset_openOutputDataStream__(JNIEnv* env, jobject self) {
  return assetStream(env, self, 1, 1);
}
CORE_NATIVE(jobject) Java_com_orvik_quorvel_Asset_openOutputRsrcStream__(JNIEnv* env, jobject self) {
  return assetStream(env, self, 0, 1);
}

// The name, type, creator and a fourth text; the creation and modification
// dates; the data and resource streams. Files here have no type, creator or
// resource stream: those must be absent or empty.
CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Asset_createSubAsset__Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2Ljava_util_Date_2Ljava_util_Date_2Ljava_io_InputStream_2Ljava_io_InputStream_2(
    JNIEnv* env, jobject self, jstring s1, jstring s2, jstring s3, jstring s4, jobject d1, jobject d2, jobject in1,
    jobject in2) {
  return callOnPeer<CAsset, jobject>(env, self, nullptr, [&](CAsset* a, jobject& out) -> long {
    // The optionals keep a Java null apart from an empty string. Null leaves the entry unset and
    // is later passed on as a null pointer, while "" gives an entry holding empty text.
    std::optional<std::string> texts[4];
    const jstring given[4] = {s1, s2, s3, s4};
    for (int i = 0; i < 4; ++i) {
      if (!given[i]) continue;
      texts[i].emplace();
      if (!textOf(env, given[i], &*texts[i])) return 0;
    }
    // Dates are treated like the texts: null stays unset, and a date that cannot be converted ends
    // the call.
    std::optional<uint32_t> dates[2];
    const jobject givenDates[2] = {d1, d2};
    for (int i = 0; i < 2; ++i) {
      if (!givenDates[i]) continue;
      dates[i].emplace();
      if (!to_date(env, givenDates[i], &*dates[i])) return 0;
    }
    // A null or empty type or creator passes, so a caller may give "" for both; a type of "TEXT"
    // is refused. A resource stream is refused whenever one is given, even if it has no bytes,
    // because it is not read here. The check comes before the asset is asked to create anything.
    if ((texts[1] && !texts[1]->empty()) || (texts[2] && !texts[2]->empty()) || in2) {
      uerNoModuleErr_func(kErrCatalogModel + 8, "", "files of this computer have no type, creator or resource stream",
                          0, 0, "", "JAsset", __LINE__);
      return 0;
    }
    CInterfacePtr<IDataStream> data;
    if (in1) data.attach(newJavaInputStream(env, in1));
    // An empty pointer has two meanings here. Without in1 it means that no contents were given,
    // which createSubAsset receives as null; with in1 it means that the wrapper could not be made,
    // which is a failure.
    if (in1 && !data) return 0;
    CAsset* made = nullptr;
    // Of the converted values, the name, the modification date and the data stream go on to the
    // new asset.
    const long ok = a->createSubAsset(texts[0] ? &*texts[0] : nullptr, dates[1] ? &*dates[1] : nullptr, data.get(), &made);
    // The stream is let go before the result is tested, so a failed creation does not hold on to
    // it.
    data.release();
    if (!ok) return 0;
    // Success without a new asset gives Java null.
    return !made || giveJava(env, "Asset", made, &out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Asset_createSubAssetFromAsset__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self,
                                                                                                    jobject source) {
  return callOnPeer<CAsset, jobject>(env, self, nullptr, [&](CAsset* a, jobject& out) -> long {
    CAsset* from = argumentPeer<CAsset>(env, source, "asset");
    CAsset* made = nullptr;
    // Each step needs the one before: a source without a peer stops the call before anything is
    // created, and a failed creation stops it before the conversion to Java.
    return from && a->createSubAsset(from, &made) && giveJava(env, "Asset", made, &out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Asset_getSubAssets__(JNIEnv* env, jobject self) {
  return objectResult<CAsset, CAssetEnumeration>(env, self, "AssetEnumeration",
                                                 [](CAsset* a, CAssetEnumeration** out) { return a->getSubAssets(out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Asset_getSubAsset__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  return callOnPeer<CAsset, jobject>(env, self, nullptr, [&](CAsset* a, jobject& out) -> long {
    std::string text;
    CAsset* found = nullptr;
    if (!textOf(env, name, &text) || !a->getSubAssetByName(text, &found)) return 0;
    // A name that is not found is no failure: found stays null and so does the Java result. A name
    // that cannot be converted, or a failed search, gives 0 above.
    return !found || giveJava(env, "Asset", found, &out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Asset_deleteAsset__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CAsset>(env, self, [](CAsset* a) { return a->deleteAsset(); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Asset_hasDataStream__(JNIEnv* env, jobject self) {
  return flagResult<CAsset>(env, self, [](CAsset* a, long* v) { return a->hasDataStream(v); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Asset_copyFrom__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self, jobject other) {
  callOnPeerVoid<CAsset>(env, self, [&](CAsset* a) {
    CAsset* from = argumentPeer<CAsset>(env, other, "asset");
    // A source that yields no peer ends the call before the asset is touched.
    return from && a->copyFrom(from);
  });
}

CORE_NATIVE(jintArray) Java_com_orvik_quorvel_Asset_getVersionNumbers__(JNIEnv* env, jobject self) {
  return callOnPeer<CAsset, jintArray>(env, self, nullptr, [&](CAsset* a, jintArray& out) -> long {
    std::vector<int32_t> versions;
    if (!a->getVersionNumbers(&versions)) return 0;
    // An asset without version numbers gives Java null and not an array of length 0, so Java
    // callers have to test for null.
    if (versions.empty()) return 1;
    out = env->NewIntArray(static_cast<jsize>(versions.size()));
    if (!out) {
      // The pending Java exception is replaced by the program's own out-of-memory error, which is
      // set after it has been cleared.
      env->ExceptionClear();
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JAsset", __LINE__);
      return 0;
    }
    // Copies the numbers into the Java array, so the vector may go when the lambda returns.
    env->SetIntArrayRegion(out, 0, static_cast<jsize>(versions.size()), versions.data());
    return 1;
  });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Asset_useVersion__I(JNIEnv* env, jobject self, jint version) {
  return intResult<CAsset>(env, self, [&](CAsset* a, long* v) {
    // The asset tells separately whether the version was found and what the result is. With found
    // 1 and result 3 Java gets 3; with found 0 it gets 0, whatever result holds. A failed call is
    // kept apart by the return value.
    long found = 0, result = 0;
    if (!a->useVersion(version, &found, &result)) return 0L;
    *v = found ? result : 0;
    return 1L;
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Asset_getCheckinDate__(JNIEnv* env, jobject self) {
  // An asset without a check-in date gives null here, not a Date made from zero.
  return checkinValue<uint32_t>(
      env, self, [](CAsset* a, long* present, uint32_t* date) { return a->getCheckinDate(present, date); },
      [&](uint32_t date, jobject* out) { return to_jdate(env, date, out); });
}
CORE_NATIVE(jstring) Java_com_orvik_quorvel_Asset_getCheckinUser__(JNIEnv* env, jobject self) {
  // checkinValue deals in jobject, so the result is cast back. The cast holds because the
  // conversion below stores either a string or null.
  return static_cast<jstring>(checkinValue<std::string>(
      env, self, [](CAsset* a, long* present, std::string* t) { return a->getCheckinUser(present, t); },
      [&](const std::string& t, jobject* out) {
        // toJava fills a jstring, and a pointer to jobject cannot stand in for a pointer to
        // jstring, so the string goes through a local of the right type.
        jstring s = nullptr;
        const long ok = toJava(env, t, &s);
        *out = s;
        return ok;
      }));
}
CORE_NATIVE(jstring) Java_com_orvik_quorvel_Asset_getCheckinComment__(JNIEnv* env, jobject self) {
  // The same path as for the check-in user, with the same difference between an absent comment,
  // which gives null, and a failed query.
  return static_cast<jstring>(checkinValue<std::string>(
      env, self, [](CAsset* a, long* present, std::string* t) { return a->getCheckinComment(present, t); },
      [&](const std::string& t, jobject* out) {
        jstring s = nullptr;
        const long ok = toJava(env, t, &s);
        *out = s;
        return ok;
      }));
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Asset_close__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CAsset>(env, self, [](CAsset* a) {
    // Only the CAsset is reset. Nothing here unties it from the Java object; letting the peer go
    // is left to finalizeNative.
    a->reset();
    return 1L;
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Asset_isEqual__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self, jobject other) {
  return callOnPeer<CAsset, jboolean>(env, self, JNI_FALSE, [&](CAsset* a, jboolean& out) -> long {
    jclass mine = env->GetObjectClass(self);
    // JNI counts null as an instance of every class, so null has to be ruled out first. An object
    // of an unrelated class is simply unequal: out stays false and the call succeeds.
    const bool same = other && env->IsInstanceOf(other, mine);
    env->DeleteLocalRef(mine);
    if (!same) return 1;
    CAsset* that = argumentPeer<CAsset>(env, other, "asset");
    // An object of the right class that yields no peer is a failure, not an unequal asset.
    if (!that) return 0;
    out = a->isSameAsset(that) ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Asset_hashCode__(JNIEnv* env, jobject self) {
  return callOnPeer<CAsset, jint>(env, self, 0, [](CAsset* a, jint& out) {
    // Java's hash collections need equal objects to have equal hash codes, so a change to what
    // isSameAsset compares has to be matched in hashCode.
    out = a->hashCode();
    return 1L;
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Asset_getParent__(JNIEnv* env, jobject self) {
  return callOnPeer<CAsset, jobject>(env, self, nullptr, [&](CAsset* a, jobject& out) -> long {
    CModelObject* parent = a->getParent();
    // An asset at the top has no parent object, and its session is returned in its place. Java
    // callers therefore have to expect different classes from this method.
    if (!parent) return lendJava(env, "QuorvelSession", a->getQuorvelSession(), &out);
    // The parent's runtime type decides which Java class wraps it, and the first cast that fits
    // wins. A new case for a class derived from one of these has to stand before its base.
    if (auto* asset = dynamic_cast<CAsset*>(parent)) return giveJava(env, "Asset", asset, &out);
    if (auto* ref = dynamic_cast<CAssetReference*>(parent)) return giveJava(env, "AssetReference", ref, &out);
    if (auto* module = dynamic_cast<CNativeModule*>(parent)) return giveJava(env, "modules/NativeModule", module, &out);
    if (auto* list = dynamic_cast<CAssetEnumeration*>(parent)) return giveJava(env, "AssetEnumeration", list, &out);
    // Kinds of parent not handled above go to the shared conversion.
    return parentToJava(env, parent, &out);
  });
}

// The natives of com/orvik/quorvel/Asset that make another asset of one: its
// conversion by a module's asset action, and its redirection into another
// storage (which the storages here refuse, saying why).
CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Asset_convert__Lcom_orvik_quorvel_Asset_2Ljava_lang_String_2Lcom_orvik_quorvel_GUID_2(
    JNIEnv* env, jobject self, jobject target, jstring text, jobject module) {
  return objectResult<CAsset, CAsset>(env, self, "Asset", [&](CAsset* a, CAsset** out) -> long {
    CAsset* folder = nullptr;
    // The target folder is optional: a null target passes a null folder to convert, while a target
    // that yields no peer is a failure.
    if (target && !(folder = argumentPeer<CAsset>(env, target, "target asset"))) return 0;
    std::string parameters;
    GUID id{};
    // Both arguments are converted before the asset is asked for anything, so a bad text or GUID
    // leaves it untouched.
    if (!textOf(env, text, &parameters) || !to_GUID(env, module, &id)) return 0;
    return a->convert(folder, parameters, id, out);
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Asset_redirect__Ljava_lang_String_2Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self, jstring text,
                                                                                    jobject storage) {
  return objectResult<CAsset, CAsset>(env, self, "Asset", [&](CAsset* a, CAsset** out) -> long {
    std::string what;
    GUID id{};
    // As in convert, a text or GUID that cannot be converted ends the call before redirect is
    // reached.
    if (!textOf(env, text, &what) || !to_GUID(env, storage, &id)) return 0;
    return a->redirect(what, id, out);
  });
}
