// The natives of com/orvik/quorvel/usermanagement/AuthenticationManager over
// CAuthenticationManager: users, roles, field definitions and the server's
// settings cross as the serialised bytes of their packs (an empty pack as
// null), client groups as utils/JPack objects. Names have no length limit
// of their own here. A save given no bytes is refused and saves nothing.
//
// JAuthenticatorListener hands each change to the client's Java event
// manager, which calls the registering Java object's fire method on the VM
// thread in queue order; in a VM of a program of its own (no client), it
// calls it on the thread the manager tells it on, attached to the VM for the
// call. Its global reference goes with it, after the events queued before
// (a second registration replaces the first).
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "application/base/start_state.h"
#include "application/java/java_event_manager.h"
#include "application/java/java_vm.h"
#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/pack.h"
#include "platform/orvik/thread_action.h"
#include "platform/qcore/authentication_manager.h"
#include "platform/qcore/server.h"

using namespace corenatives;

namespace {

constexpr const char* kSource = "JAuthenticationManager";
constexpr const char* kClass = "usermanagement/AuthenticationManager";

long report(const qcore::Status& st) { return qcReportStatus(st, kSource, __LINE__); }

long refused(const char* text) {
  uerNoModuleErr_func(kErrCatalogModel + 8, "", text, 0, 0, "", kSource, 0);
  return 0;
}

// One pack as a Java byte array; an empty pack gives null.
long packBytes(JNIEnv* env, const CPack& pack, jbyteArray* out) {
  *out = nullptr;
  if (pack.count() == 0) return 1;
  const std::vector<uint8_t> flat = pack.flatten();
  *out = env->NewByteArray(static_cast<jsize>(flat.size()));
  if (!*out) {
    env->ExceptionClear();
    return 1;  // no array: null, as the result of a pack that cannot cross
  }
  env->SetByteArrayRegion(*out, 0, static_cast<jsize>(flat.size()), reinterpret_cast<const jbyte*>(flat.data()));
  return 1;
}

// The packs of a list (by position) or a record (by key) as an array of byte arrays.
long packListBytes(JNIEnv* env, const CPack& list, jobjectArray* out) {
  jclass object = env->FindClass("java/lang/Object");
  if (!object) return 0;
  *out = env->NewObjectArray(static_cast<jsize>(list.count()), object, nullptr);
  env->DeleteLocalRef(object);
  if (!*out) {
    env->ExceptionClear();
    return 0;
  }
  for (size_t i = 0; i < list.count(); ++i) {
    const PackItem* item = list.at(i);
    const CPack* one = item ? item->pack.get() : nullptr;
    if (!one) return refused("an item of the list is no pack");
    jbyteArray bytes = nullptr;
    if (!packBytes(env, *one, &bytes)) return 0;
    env->SetObjectArrayElement(*out, static_cast<jsize>(i), bytes);
    if (bytes) env->DeleteLocalRef(bytes);
  }
  return 1;
}

// A list of 16-bit texts as a Java String array, each item read whole.
long nameList(JNIEnv* env, const CPack& list, jobjectArray* out) {
  jclass string = env->FindClass("java/lang/String");
  if (!string) return 0;
  *out = env->NewObjectArray(static_cast<jsize>(list.count()), string, nullptr);
  env->DeleteLocalRef(string);
  if (!*out) {
    env->ExceptionClear();
    return 0;
  }
  for (size_t i = 0; i < list.count(); ++i) {
    const PackItem* item = list.at(i);
    if (!item || item->type != kPackTypeUChr || item->data.size() % 2) return refused("a name of the list is no text");
    std::u16string text(item->data.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), item->data.data(), item->data.size());
    jstring name = nullptr;
    if (!to_jstring(env, CXString(std::move(text)), &name)) return 0;
    env->SetObjectArrayElement(*out, static_cast<jsize>(i), name);
    env->DeleteLocalRef(name);
  }
  return 1;
}

// A Java byte array loaded as a pack; no array gives no pack (*given false).
long loadBytes(JNIEnv* env, jbyteArray array, CPack* out, bool* given) {
  *given = array != nullptr;
  if (!array) return 1;
  std::vector<uint8_t> bytes(static_cast<size_t>(env->GetArrayLength(array)));
  if (!bytes.empty())
    env->GetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return refused("the pack's bytes could not be read");
  }
  return out->unflatten(bytes.data(), bytes.size()) ? 1 : refused("the bytes are no pack");
}

long toJPack(JNIEnv* env, const CPack& pack, jobject* out) {
  CInterfacePtr<COrvikPackage> made;
  made.attach(COrvikPackage::create(pack));
  if (!made) return refused("no memory for a pack");
  return to_JPack(env, made.get(), out);
}

long name(JNIEnv* env, jstring text, std::string* out) {
  CXString x;
  if (!to_CXString(env, text, &x)) return 0;
  *out = x.getUTF8();
  return 1;
}

// A native whose result is one pack of the core as bytes.
template <class Work>
jbyteArray bytesResult(JNIEnv* env, jobject self, Work&& work) {
  return callOnPeer<CAuthenticationManager, jbyteArray>(env, self, nullptr, [&](CAuthenticationManager* m, jbyteArray& out) {
    CPack pack;
    return report(work(m, &pack)) && packBytes(env, pack, &out);
  });
}

template <class Work>
jobjectArray listResult(JNIEnv* env, jobject self, Work&& work) {
  return callOnPeer<CAuthenticationManager, jobjectArray>(env, self, nullptr,
                                                      [&](CAuthenticationManager* m, jobjectArray& out) {
                                                        CPack pack;
                                                        return report(work(m, &pack)) && packListBytes(env, pack, &out);
                                                      });
}

template <class Work>
jobjectArray namesResult(JNIEnv* env, jobject self, Work&& work) {
  return callOnPeer<CAuthenticationManager, jobjectArray>(env, self, nullptr,
                                                      [&](CAuthenticationManager* m, jobjectArray& out) {
                                                        CPack pack;
                                                        return report(work(m, &pack)) && nameList(env, pack, &out);
                                                      });
}

template <class Work>
jobject jpackResult(JNIEnv* env, jobject self, Work&& work) {
  return callOnPeer<CAuthenticationManager, jobject>(env, self, nullptr, [&](CAuthenticationManager* m, jobject& out) {
    CPack pack;
    return report(work(m, &pack)) && toJPack(env, pack, &out);
  });
}

template <class Work>
void voidResult(JNIEnv* env, jobject self, Work&& work) {
  callOnPeerVoid<CAuthenticationManager>(env, self, [&](CAuthenticationManager* m) { return report(work(m)); });
}

// A name argument and a save of bytes loaded for it.
template <class Save>
void saveBytes(JNIEnv* env, jobject self, jstring text, jbyteArray bytes, Save&& save) {
  callOnPeerVoid<CAuthenticationManager>(env, self, [&](CAuthenticationManager* m) {
    std::string n;
    CPack pack;
    bool given = false;
    if (!name(env, text, &n) || !loadBytes(env, bytes, &pack, &given)) return 0L;
    return report(save(m, n, given ? &pack : nullptr));
  });
}

CJavaEventManager* eventManager() { return getApplicationHost() ? javaEventManager() : nullptr; }

// Deletes a global reference on the VM thread, after the events queued before it.
class CDeleteListenerReference : public CThreadAction {
 public:
  CDeleteListenerReference(JavaVM* vm, jobject reference) : CThreadAction(false, true), vm_(vm), reference_(reference) {}
  long doAction() override {
    withAttachedEnv(vm_, [&](JNIEnv* env) { env->DeleteGlobalRef(reference_); });
    return 1;
  }

 private:
  JavaVM* vm_;
  jobject reference_;
};

class JAuthenticatorListener : public INotifyAuthenticator {
 public:
  JAuthenticatorListener(JavaVM* vm, jobject manager) : vm_(vm), manager_(manager) {}
  ~JAuthenticatorListener() override {
    CJavaEventManager* events = eventManager();
    if (events && events->vm()) {
      auto* later = new (std::nothrow) CDeleteListenerReference(vm_, manager_);
      if (later && events->vm()->postAction(later)) return;
      delete later;
    }
    withAttachedEnv(vm_, [&](JNIEnv* env) { env->DeleteGlobalRef(manager_); });
  }
  void fieldAdded(const GUID& f) override {
    if (CJavaEventManager* m = eventManager()) return static_cast<void>(m->postFieldAdded(manager_, &f));
    fireGuid("fireFieldAdded", f);
  }
  // Field updates reach Java's fireUserUpdated of a GUID, which hands them to the field listeners.
  void fieldUpdated(const GUID& f) override {
    if (CJavaEventManager* m = eventManager()) return static_cast<void>(m->postFieldUpdated(manager_, &f));
    fireGuid("fireUserUpdated", f);
  }
  void fieldDeleted(const GUID& f) override {
    if (CJavaEventManager* m = eventManager()) return static_cast<void>(m->postFieldDeleted(manager_, &f));
    fireGuid("fireFieldDeleted", f);
  }
  void userAdded(const std::string& n) override { name(&CJavaEventManager::postUserAdded, "fireUserAdded", n); }
  void userUpdated(const std::string& n) override { name(&CJavaEventManager::postUserUpdated, "fireUserUpdated", n); }
  void userDeleted(const std::string& n) override { name(&CJavaEventManager::postUserDeleted, "fireUserDeleted", n); }
  void roleAdded(const std::string& n) override { name(&CJavaEventManager::postRoleAdded, "fireRoleAdded", n); }
  void roleUpdated(const std::string& n) override { name(&CJavaEventManager::postRoleUpdated, "fireRoleUpdated", n); }
  void roleDeleted(const std::string& n) override { name(&CJavaEventManager::postRoleDeleted, "fireRoleDeleted", n); }
  void roleRenamed(const std::string& from, const std::string& to) override {
    if (CJavaEventManager* m = eventManager()) {
      const CXString a = CXString::fromUTF8(from), b = CXString::fromUTF8(to);
      static_cast<void>(m->postRoleRenamed(manager_, &a, &b));
      return;
    }
    fireNames("fireRoleRenamed", from, &to);
  }

 private:
  using Post = long (CJavaEventManager::*)(jobject, const CXString*);
  void name(Post post, const char* method, const std::string& text) {
    if (CJavaEventManager* m = eventManager()) {
      const CXString x = CXString::fromUTF8(text);
      static_cast<void>((m->*post)(manager_, &x));
      return;
    }
    fireNames(method, text, nullptr);
  }
  template <class Call>
  void fire(const char* method, const char* signature, Call&& call) {
    withAttachedEnv(vm_, [&](JNIEnv* env) {
      if (env->PushLocalFrame(8) != JNI_OK) {
        env->ExceptionClear();
        return;
      }
      jclass c = env->FindClass("com/orvik/quorvel/usermanagement/AuthenticationManager");
      jmethodID m = c ? env->GetMethodID(c, method, signature) : nullptr;
      if (m) call(env, m);
      javaDescribeAndClear(env);
      env->PopLocalFrame(nullptr);
    });
  }
  void fireGuid(const char* method, const GUID& field) {
    fire(method, "(Lcom/orvik/quorvel/GUID;)V", [&](JNIEnv* env, jmethodID m) {
      jobject g = nullptr;
      if (to_jGUID(env, field, &g)) env->CallVoidMethod(manager_, m, g);
    });
  }
  void fireNames(const char* method, const std::string& first, const std::string* second) {
    fire(method, second ? "(Ljava/lang/String;Ljava/lang/String;)V" : "(Ljava/lang/String;)V",
         [&](JNIEnv* env, jmethodID m) {
           jstring a = nullptr, b = nullptr;
           if (!to_jstring(env, CXString::fromUTF8(first), &a)) return;
           if (!second) {
             env->CallVoidMethod(manager_, m, a);
           } else if (to_jstring(env, CXString::fromUTF8(*second), &b)) {
             env->CallVoidMethod(manager_, m, a, b);
           }
         });
  }

  JavaVM* vm_;
  jobject manager_;
};

}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<CAuthenticationManager>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_getQuorvelSession__(JNIEnv* env, jobject self) { return sessionOf<CAuthenticationManager>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_getAuthenticationManager1__Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jstring server, jstring login, jstring password) {
  CNativeCall frame(env);
  std::string s, l, p;
  jobject out = nullptr;
  CAuthenticationManager* made = nullptr;
  long ok = name(env, server, &s) && name(env, login, &l) && name(env, password, &p);
  if (ok) ok = report(CAuthenticationManager::getAuthenticationManager(s, l, p, &made));
  if (ok) ok = giveJava(env, kClass, made, &out);
  frame.end(ok);
  return ok ? out : nullptr;
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_getAuthenticationManager2__Lcom_orvik_quorvel_Server_2(JNIEnv* env, jclass, jobject server) {
  CNativeCall frame(env);
  CServer* peer = argumentPeer<CServer>(env, server, "server");
  jobject out = nullptr;
  CAuthenticationManager* made = nullptr;
  long ok = peer != nullptr;
  if (ok) ok = report(CAuthenticationManager::getAuthenticationManager(peer, &made));
  if (ok) ok = giveJava(env, kClass, made, &out);
  frame.end(ok);
  return ok ? out : nullptr;
}

CORE_NATIVE(jobjectArray) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_getFieldDefinitionGUIDsAsArray__(JNIEnv* env, jobject self) {
  return callOnPeer<CAuthenticationManager, jobjectArray>(env, self, nullptr, [&](CAuthenticationManager* m, jobjectArray& out) {
    CPack list;
    if (!report(m->getFieldDefinitionGUIDsPack(&list))) return 0L;
    jclass guid = env->FindClass("com/orvik/quorvel/GUID");
    if (!guid) return 0L;
    out = env->NewObjectArray(static_cast<jsize>(list.count()), guid, nullptr);
    env->DeleteLocalRef(guid);
    if (!out) {
      env->ExceptionClear();
      return 0L;
    }
    for (size_t i = 0; i < list.count(); ++i) {
      const PackItem* item = list.at(i);
      if (!item || item->data.size() != sizeof(GUID)) return refused("an item of the list is no GUID");
      GUID g;
      std::memcpy(&g, item->data.data(), sizeof g);
      jobject j = nullptr;
      if (!to_jGUID(env, g, &j)) return 0L;
      env->SetObjectArrayElement(out, static_cast<jsize>(i), j);
      env->DeleteLocalRef(j);
    }
    return 1L;
  });
}

CORE_NATIVE(jobjectArray) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_getFieldDefinitionsData__(JNIEnv* env, jobject self) {
  return listResult(env, self, [](CAuthenticationManager* m, CPack* p) { return m->getFieldDefinitionsPack(p); });
}

CORE_NATIVE(jbyteArray) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_getFieldDefinitionData__Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self, jobject field) {
  GUID g{};
  const bool read = field && to_GUID(env, field, &g);
  return bytesResult(env, self, [&](CAuthenticationManager* m, CPack* p) {
    return read ? m->getFieldDefinitionPack(g, p) : qcore::fail(qcore::Error::InvalidArgument, "no field GUID given");
  });
}

CORE_NATIVE(jbyteArray) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_createFieldDefinition1__Lcom_orvik_quorvel_GUID_2Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                           jobject field, jstring text,
                                                                                           jint type) {
  GUID g{};
  std::string n;
  const bool read = field && to_GUID(env, field, &g) && name(env, text, &n);
  return bytesResult(env, self, [&](CAuthenticationManager* m, CPack* p) {
    return read ? m->createFieldDefinition(g, n, type, p)
                : qcore::fail(qcore::Error::InvalidArgument, "no field GUID or name given");
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_saveFieldDefinition1__Lcom_orvik_quorvel_GUID_2_3B(JNIEnv* env, jobject self, jobject field,
                                                                  jbyteArray bytes) {
  callOnPeerVoid<CAuthenticationManager>(env, self, [&](CAuthenticationManager* m) {
    GUID g{};
    CPack pack;
    bool given = false;
    if (!field) return refused("no field GUID given");
    if (!to_GUID(env, field, &g) || !loadBytes(env, bytes, &pack, &given)) return 0L;
    return report(m->saveFieldDefinition(g, given ? &pack : nullptr));
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_deleteFieldDefinition1__Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self, jobject field) {
  callOnPeerVoid<CAuthenticationManager>(env, self, [&](CAuthenticationManager* m) {
    GUID g{};
    if (!field) return refused("no field GUID given");
    return (to_GUID(env, field, &g) && report(m->deleteFieldDefinition(g))) ? 1L : 0L;
  });
}

CORE_NATIVE(jbyteArray) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_getServerSettingsData__(JNIEnv* env, jobject self) {
  return bytesResult(env, self, [](CAuthenticationManager* m, CPack* p) { return m->getServerSettingsPack(p); });
}

CORE_NATIVE(jobjectArray) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_getUserNamesAsArray__(JNIEnv* env, jobject self) {
  return namesResult(env, self, [](CAuthenticationManager* m, CPack* p) { return m->getUserNamesPack(p); });
}

CORE_NATIVE(jobjectArray) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_getUsersData__(JNIEnv* env, jobject self) {
  return listResult(env, self, [](CAuthenticationManager* m, CPack* p) { return m->getUsersPack(p); });
}

// The natives of one name and a pack result.
#define AM_NAMED_BYTES(native, call)                                                          \
  CORE_NATIVE(jbyteArray) native(JNIEnv * env, jobject self, jstring text) {                   \
    std::string n;                                                                            \
    const bool read = name(env, text, &n);                                                    \
    return bytesResult(env, self, [&](CAuthenticationManager* m, CPack* p) {                  \
      return read ? m->call(n, p) : qcore::fail(qcore::Error::InvalidArgument, "no name given"); \
    });                                                                                       \
  }

AM_NAMED_BYTES(Java_com_orvik_quorvel_usermanagement_AuthenticationManager_getUserData__Ljava_lang_String_2, getUserPack)
AM_NAMED_BYTES(Java_com_orvik_quorvel_usermanagement_AuthenticationManager_createUser1__Ljava_lang_String_2, createUser)
AM_NAMED_BYTES(Java_com_orvik_quorvel_usermanagement_AuthenticationManager_getRoleData__Ljava_lang_String_2, getRolePack)
AM_NAMED_BYTES(Java_com_orvik_quorvel_usermanagement_AuthenticationManager_createRole1__Ljava_lang_String_2, createRole)

CORE_NATIVE(void) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_saveUser1__Ljava_lang_String_2_3B(JNIEnv* env, jobject self, jstring text, jbyteArray bytes) {
  saveBytes(env, self, text, bytes,
            [](CAuthenticationManager* m, const std::string& n, const CPack* p) { return m->saveUser(n, p); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_saveRole1__Ljava_lang_String_2_3B(JNIEnv* env, jobject self, jstring text, jbyteArray bytes) {
  saveBytes(env, self, text, bytes,
            [](CAuthenticationManager* m, const std::string& n, const CPack* p) { return m->saveRole(n, p); });
}

// The natives of one name and no result.
#define AM_NAMED_VOID(native, call)                                              \
  CORE_NATIVE(void) native(JNIEnv * env, jobject self, jstring text) {            \
    callOnPeerVoid<CAuthenticationManager>(env, self, [&](CAuthenticationManager* m) { \
      std::string n;                                                             \
      return name(env, text, &n) && report(m->call(n));                          \
    });                                                                          \
  }

AM_NAMED_VOID(Java_com_orvik_quorvel_usermanagement_AuthenticationManager_deleteUser1__Ljava_lang_String_2, deleteUser)
AM_NAMED_VOID(Java_com_orvik_quorvel_usermanagement_AuthenticationManager_deleteRole1__Ljava_lang_String_2, deleteRole)
AM_NAMED_VOID(Java_com_orvik_quorvel_usermanagement_AuthenticationManager_deleteOpenCatalogClientGroup1__Ljava_lang_String_2, deleteOpenCatalogClientGroup)

// The natives of two names and no result.
#define AM_TWO_NAMES_VOID(native, call)                                                 \
  CORE_NATIVE(void) native(JNIEnv * env, jobject self, jstring first, jstring second) {  \
    callOnPeerVoid<CAuthenticationManager>(env, self, [&](CAuthenticationManager* m) {        \
      std::string a, b;                                                                 \
      return name(env, first, &a) && name(env, second, &b) && report(m->call(a, b));    \
    });                                                                                 \
  }

AM_TWO_NAMES_VOID(Java_com_orvik_quorvel_usermanagement_AuthenticationManager_renameRole1__Ljava_lang_String_2Ljava_lang_String_2, renameRole)
AM_TWO_NAMES_VOID(Java_com_orvik_quorvel_usermanagement_AuthenticationManager_renameOpenCatalogClientGroup1__Ljava_lang_String_2Ljava_lang_String_2, renameOpenCatalogClientGroup)

// The natives of two names and a JPack result.
#define AM_TWO_NAMES_JPACK(native, call)                                                     \
  CORE_NATIVE(jobject) native(JNIEnv * env, jobject self, jstring first, jstring second) {    \
    std::string a, b;                                                                        \
    const bool read = name(env, first, &a) && name(env, second, &b);                         \
    return jpackResult(env, self, [&](CAuthenticationManager* m, CPack* p) {                 \
      return read ? m->call(a, b, p) : qcore::fail(qcore::Error::InvalidArgument, "no name given"); \
    });                                                                                      \
  }

AM_TWO_NAMES_JPACK(Java_com_orvik_quorvel_usermanagement_AuthenticationManager_duplicateUserN__Ljava_lang_String_2Ljava_lang_String_2, duplicateUser)
AM_TWO_NAMES_JPACK(Java_com_orvik_quorvel_usermanagement_AuthenticationManager_duplicateRoleN__Ljava_lang_String_2Ljava_lang_String_2, duplicateRole)

CORE_NATIVE(jbyteArray) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_getUsersFieldValuesPack___3Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self,
                                                                          jobjectArray fields) {
  return callOnPeer<CAuthenticationManager, jbyteArray>(env, self, nullptr, [&](CAuthenticationManager* m, jbyteArray& out) {
    if (!fields) return refused("no field list given");
    CPack list = CPack::list();
    const jsize n = env->GetArrayLength(fields);
    for (jsize i = 0; i < n; ++i) {
      jobject f = env->GetObjectArrayElement(fields, i);
      GUID g{};
      const long read = f && to_GUID(env, f, &g);
      if (f) env->DeleteLocalRef(f);
      if (!read) return refused("a field of the list is no GUID");
      list.append(kPackTypeGuid, &g, sizeof g);
    }
    CPack values;
    return (report(m->getUsersFieldValuesPack(list, &values)) && packBytes(env, values, &out)) ? 1L : 0L;
  });
}

CORE_NATIVE(jobjectArray) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_getRoleNamesAsArray__(JNIEnv* env, jobject self) {
  return namesResult(env, self, [](CAuthenticationManager* m, CPack* p) { return m->getRoleNamesPack(p); });
}

CORE_NATIVE(jobjectArray) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_getRolesData__(JNIEnv* env, jobject self) {
  return listResult(env, self, [](CAuthenticationManager* m, CPack* p) { return m->getRolesPack(p); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_createOpenCatalogClientGroup1__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring text) {
  std::string n;
  const bool read = name(env, text, &n);
  return jpackResult(env, self, [&](CAuthenticationManager* m, CPack* p) {
    return read ? m->createOpenCatalogClientGroup(n, p) : qcore::fail(qcore::Error::InvalidArgument, "no name given");
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_getOpenCatalogClientGroupData__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring text) {
  std::string n;
  const bool read = name(env, text, &n);
  return jpackResult(env, self, [&](CAuthenticationManager* m, CPack* p) {
    return read ? m->getOpenCatalogClientGroupData(n, p) : qcore::fail(qcore::Error::InvalidArgument, "no name given");
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_saveOpenCatalogClientGroup1__Ljava_lang_String_2Lcom_orvik_quorvel_utils_JPack_2(JNIEnv* env,
                                                                                               jobject self,
                                                                                               jstring text,
                                                                                               jobject jpack) {
  callOnPeerVoid<CAuthenticationManager>(env, self, [&](CAuthenticationManager* m) {
    std::string n;
    if (!name(env, text, &n)) return 0L;
    if (!jpack) return report(m->saveOpenCatalogClientGroup(n, nullptr));
    CInterfacePtr<IPack> pack;
    if (!to_IPack(env, nullptr, jpack, pack.put())) return 0L;
    CPack contents;
    const bool read = COrvikPackage::readPack(pack.get(), contents);
    pack.release();
    if (!read) return refused("the client group's pack does not read");
    return report(m->saveOpenCatalogClientGroup(n, &contents));
  });
}

CORE_NATIVE(jobjectArray) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_getOpenCatalogClientGroupNames1__(JNIEnv* env, jobject self) {
  return namesResult(env, self, [](CAuthenticationManager* m, CPack* p) { return m->getOpenCatalogClientGroupNames(p); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_registerListener__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CAuthenticationManager>(env, self, [&](CAuthenticationManager* m) {
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) != JNI_OK) return 0L;
    jobject manager = env->NewGlobalRef(self);
    if (!manager) {
      env->ExceptionClear();
      return 0L;
    }
    auto* made = new (std::nothrow) JAuthenticatorListener(vm, manager);
    if (!made) {
      env->DeleteGlobalRef(manager);
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
      return 0L;
    }
    // A listener registered before goes now, with its global reference.
    return m->registerListener(std::shared_ptr<INotifyAuthenticator>(made));
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_unregisterListener__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CAuthenticationManager>(env, self, [](CAuthenticationManager* m) { return m->registerListener(nullptr); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_isAdmin__(JNIEnv* env, jobject self) {
  return flagResult<CAuthenticationManager>(env, self, [](CAuthenticationManager* m, long* v) {
    *v = m->isAdmin();
    return 1L;
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_isSimpleMode__(JNIEnv* env, jobject self) {
  return flagResult<CAuthenticationManager>(env, self, [](CAuthenticationManager* m, long* v) {
    *v = m->isSimpleMode();
    return 1L;
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_setAdvancedMode__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CAuthenticationManager>(env, self, [](CAuthenticationManager* m) {
    m->setAdvancedMode();
    return 1L;
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_usermanagement_AuthenticationManager_isEnterpriseServer1__(JNIEnv* env, jobject self) {
  return flagResult<CAuthenticationManager>(env, self, [](CAuthenticationManager* m, long* v) {
    *v = m->isEnterpriseServer();
    return 1L;
  });
}
