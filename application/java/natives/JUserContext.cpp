// The natives of com/orvik/quorvel/UserContext: who the session's user is and
// what the user may do in its catalogs. The peer is the session's own context;
// a Java object of it holds a reference on the session.
#include <cstdarg>

#include "application/java/natives/core_natives.h"
#include "platform/qcore/user_conversions.h"
#include "platform/qcore/user_fields.h"

using namespace corenatives;

CORE_NATIVE(void) Java_com_orvik_quorvel_UserContext_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CUserContext>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_UserContext_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CUserContext>(env, self);
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_UserContext_getLoginName__(JNIEnv* env, jobject self) {
  return textResult<CUserContext>(env, self, [](CUserContext* u, std::string* t) {
    *t = u->getLoginName();
    return 1L;
  });
}

// The answer is the result: the call succeeds whether the user holds the
// permission or not. Without a catalog, every catalog the user works with counts.
CORE_NATIVE(jboolean) Java_com_orvik_quorvel_UserContext_hasPermission__Ljava_lang_String_2Lcom_orvik_quorvel_Catalog_2(
    JNIEnv* env, jobject self, jstring name, jobject catalog) {
  return callOnPeer<CUserContext, jboolean>(env, self, JNI_FALSE, [&](CUserContext* u, jboolean& out) -> long {
    std::string permission;
    if (!textOf(env, name, &permission)) return 0;
    int32_t catalogId = 0;
    if (catalog) {
      CCatalog* c = argumentPeer<CCatalog>(env, catalog, "catalog");
      if (!c) return 0;
      catalogId = c->catalogID();
    }
    out = boolOf(u->hasPermission(permission.c_str(), catalogId));
    return 1;
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_UserContext_isGuestN__(JNIEnv* env, jobject self) {
  return flagResult<CUserContext>(env, self, [](CUserContext* u, long* v) {
    *v = u->isGuest();
    return 1L;
  });
}

// The natives of com/orvik/quorvel/UserContext that read the user's fields:
// by name to UID, a field's name and type, and its value as a Java object
// by its type (user_fields.h).
namespace {

jobject boxed(JNIEnv* env, const char* className, const char* signature, ...) {
  jclass c = env->FindClass(className);
  jmethodID init = c ? env->GetMethodID(c, "<init>", signature) : nullptr;
  jobject out = nullptr;
  if (init) {
    va_list args;
    va_start(args, signature);
    out = env->NewObjectV(c, init, args);
    va_end(args);
  }
  if (c) env->DeleteLocalRef(c);
  if (!out) {
    env->ExceptionClear();
    uerNoError_func(kErrConversion, 0, 0, 0, "JUserContext", __LINE__);
  }
  return out;
}

template <class Work>
long withField(JNIEnv* env, CUserContext* u, jobject uid, Work&& work) {
  GUID id{};
  UserFieldValue field;
  return to_GUID(env, uid, &id) && ucGetField(u, id, &field) && work(id, field);
}

}  // namespace

CORE_NATIVE(jobject) Java_com_orvik_quorvel_UserContext_findFieldByName__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  return callOnPeer<CUserContext, jobject>(env, self, nullptr, [&](CUserContext* u, jobject& out) -> long {
    std::string text;
    GUID uid{};
    return textOf(env, name, &text) && ucFindFieldByName(u, text, &uid) && to_jGUID(env, uid, &out);
  });
}

// Names of user fields are one text in every language.
CORE_NATIVE(jstring) Java_com_orvik_quorvel_UserContext_getFieldName__Lcom_orvik_quorvel_GUID_2I(JNIEnv* env, jobject self,
                                                                                              jobject uid, jint) {
  return callOnPeer<CUserContext, jstring>(env, self, nullptr, [&](CUserContext* u, jstring& out) -> long {
    return withField(env, u, uid, [&](const GUID&, const UserFieldValue& f) { return toJava(env, f.name, &out); });
  });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_UserContext_getFieldType__Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self, jobject uid) {
  return callOnPeer<CUserContext, jint>(env, self, 0, [&](CUserContext* u, jint& out) -> long {
    return withField(env, u, uid, [&](const GUID&, const UserFieldValue& f) {
      out = static_cast<jint>(f.type);
      return 1L;
    });
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_UserContext_getFieldValue__Lcom_orvik_quorvel_GUID_2I(JNIEnv* env, jobject self,
                                                                                               jobject uid, jint language) {
  return callOnPeer<CUserContext, jobject>(env, self, nullptr, [&](CUserContext* u, jobject& out) -> long {
    return withField(env, u, uid, [&](const GUID& id, const UserFieldValue& f) -> long {
      switch (f.type) {
        case 0: {
          jstring s = nullptr;
          const long ok = toJava(env, f.text, &s);
          out = s;
          return ok;
        }
        case 1: return (out = boxed(env, "java/lang/Boolean", "(Z)V", f.number ? JNI_TRUE : JNI_FALSE)) != nullptr;
        case 2: return (out = boxed(env, "java/lang/Integer", "(I)V", static_cast<jint>(f.number))) != nullptr;
        case 3: return (out = boxed(env, "java/lang/Double", "(D)V", f.real)) != nullptr;
        case 4: return to_jdate(env, static_cast<uint32_t>(f.number), &out);
        case 7: {
          const uint8_t lang = static_cast<uint8_t>(language & 0xFF);
          if (lang == 0) return (out = boxed(env, "java/lang/Integer", "(I)V", static_cast<jint>(f.number))) != nullptr;
          std::string text;
          jstring s = nullptr;
          const long ok = ucGetFieldEntryText(u, id, lang, &text) && toJava(env, text, &s);
          out = s;
          return ok;
        }
        default: return 1;  // binary kinds: no value for Java
      }
    });
  });
}

// The natives of com/orvik/quorvel/UserContext that list the user's
// conversions: in general, or in a catalog (the catalog's own first).
namespace {

// The catalog of an optional Java Catalog: 0 for none; false when one is
// given without a peer.
bool catalogOf(JNIEnv* env, jobject catalog, int32_t* id) {
  *id = 0;
  if (!catalog) return true;
  CCatalog* c = argumentPeer<CCatalog>(env, catalog, "catalog");
  if (!c) return false;
  *id = c->catalogID();
  return true;
}

// One field of a conversion: 0 the name, 1 the module, 2 the parameter.
jstring conversionText(JNIEnv* env, jobject self, jint index, jobject catalog, int field) {
  return textResult<CUserContext>(env, self, [&](CUserContext* u, std::string* text) -> long {
    int32_t id = 0;
    if (!catalogOf(env, catalog, &id)) return 0;
    return ucGetIndConversion(u, index, field == 0 ? text : nullptr, field == 1 ? text : nullptr,
                              field == 2 ? text : nullptr, id);
  });
}

}  // namespace

CORE_NATIVE(jint) Java_com_orvik_quorvel_UserContext_countConversions__Lcom_orvik_quorvel_Catalog_2(JNIEnv* env, jobject self,
                                                                                                 jobject catalog) {
  return intResult<CUserContext>(env, self, [&](CUserContext* u, long* count) -> long {
    int32_t id = 0;
    return catalogOf(env, catalog, &id) && ucCountConversions(u, id, count);
  });
}

CORE_NATIVE(jstring)
Java_com_orvik_quorvel_UserContext_getIndConversionName__ILcom_orvik_quorvel_Catalog_2(JNIEnv* env, jobject self, jint index,
                                                                                      jobject catalog) {
  return conversionText(env, self, index, catalog, 0);
}

CORE_NATIVE(jstring)
Java_com_orvik_quorvel_UserContext_getIndConversionModule__ILcom_orvik_quorvel_Catalog_2(JNIEnv* env, jobject self, jint index,
                                                                                        jobject catalog) {
  return conversionText(env, self, index, catalog, 1);
}

CORE_NATIVE(jstring)
Java_com_orvik_quorvel_UserContext_getIndConversionParameter__ILcom_orvik_quorvel_Catalog_2(JNIEnv* env, jobject self,
                                                                                           jint index, jobject catalog) {
  return conversionText(env, self, index, catalog, 2);
}
