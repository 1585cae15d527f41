#include "application/java/natives/core_natives.h"

#include "platform/orvik/interface_ptr.h"

namespace corenatives {

namespace {

// A Java object through a constructor whose first int is the peer's handle;
// the handle goes again when the object cannot be made.
template <class T>
long makeWithHandle(JNIEnv* env, T* object, jobject* out, const char* classPath, const char* signature,
                    const auto&... more) {
  const uint32_t handle = javaHandles().add(object);
  if (!handle) return 0;
  if (createJavaObject(out, env, classPath, signature, static_cast<jint>(handle), more...)) return 1;
  javaHandles().remove<T>(handle);
  return 0;
}

}  // namespace

long newJavaRecord(JNIEnv* env, CRecord* record, jobject* out) {
  *out = nullptr;
  CInterfacePtr<CRecord> owned;
  owned.attach(record);  // the caller's reference: the Java object's, or let go
  if (!record) return 1;
  if (!makeWithHandle(env, record, out, "com/orvik/quorvel/Record", "(II)V", static_cast<jint>(record->getID()))) return 0;
  owned.detach();
  return 1;
}

long newJavaCategory(JNIEnv* env, CCategory* category, jobject* out) {
  *out = nullptr;
  CInterfacePtr<CCategory> owned;
  owned.attach(category);  // the caller's reference: the Java object's, or let go
  if (!category) return 1;
  if (!makeWithHandle(env, category, out, "com/orvik/quorvel/Category", "(II)V", static_cast<jint>(category->getID())))
    return 0;
  owned.detach();
  return 1;
}

long newJavaFieldDefinition(JNIEnv* env, CFieldDefinition* definition, jobject* out) {
  *out = nullptr;
  CInterfacePtr<CFieldDefinition> owned;
  owned.attach(definition);  // the caller's reference: the Java object's, or let go
  if (!definition) return 1;
  long type = 0;
  GUID uid{};
  jobject juid = nullptr;
  long ok = definition->getFieldType(&type) && definition->getFieldUID(&uid) && to_jGUID(env, uid, &juid);
  if (ok)
    ok = makeWithHandle(env, definition, out, "com/orvik/quorvel/FieldDefinition", "(IILcom/orvik/quorvel/GUID;I)V",
                        static_cast<jint>(type), juid, static_cast<jint>(definition->getShortID()));
  if (juid) env->DeleteLocalRef(juid);
  if (ok) owned.detach();
  return ok;
}

long newJavaStringEnum(JNIEnv* env, CStringEnum* entry, jobject* out) {
  *out = nullptr;
  CInterfacePtr<CStringEnum> owned;
  owned.attach(entry);  // the caller's reference: the Java object's, or let go
  if (!entry) return 1;
  if (!makeWithHandle(env, entry, out, "com/orvik/quorvel/StringEnum", "(III)V", static_cast<jint>(entry->getID()),
                      static_cast<jint>(entry->getLanguageID())))
    return 0;
  owned.detach();
  return 1;
}

long newJavaFieldListEntry(JNIEnv* env, CFieldListEntry* entry, jobject* out) {
  *out = nullptr;
  CInterfacePtr<CFieldListEntry> owned;
  owned.attach(entry);  // the caller's reference: the Java object's, or let go
  if (!entry) return 1;
  GUID field{}, module{};
  long type = 0;
  std::string name, moduleName, master;
  long ok = entry->getFieldUID(&field) && entry->getModuleClassUID(&module) && entry->getFieldType(&type) &&
            entry->getName(&name) && entry->getModuleName(&moduleName);
  if (ok && field == qcore::kFieldCategories) ok = entry->getDefaultMasterCategoryName(&master);
  jobject jmodule = nullptr, jfield = nullptr;
  jstring jname = nullptr, jmoduleName = nullptr, jmaster = nullptr;
  ok = ok && to_jGUID(env, module, &jmodule) && to_jGUID(env, field, &jfield) && toJava(env, moduleName, &jmoduleName) &&
       toJava(env, name, &jname) && (master.empty() || toJava(env, master, &jmaster));
  if (ok)
    ok = makeWithHandle(env, entry, out, "com/orvik/quorvel/FieldListEntry",
                        "(ILcom/orvik/quorvel/GUID;Lcom/orvik/quorvel/GUID;ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                        jmodule, jfield, static_cast<jint>(type), jmoduleName, jname, jmaster);
  for (jobject local : {jmodule, jfield, static_cast<jobject>(jname), static_cast<jobject>(jmoduleName), static_cast<jobject>(jmaster)})
    if (local) env->DeleteLocalRef(local);
  if (ok) owned.detach();
  return ok;
}

long parentToJava(JNIEnv* env, CModelObject* parent, jobject* out) {
  *out = nullptr;
  if (!parent) return 1;
  if (auto* r = dynamic_cast<CRecord*>(parent)) return newJavaRecord(env, r, out);
  if (auto* c = dynamic_cast<CCategory*>(parent)) return newJavaCategory(env, c, out);
  if (auto* rs = dynamic_cast<CRecords*>(parent)) return giveJava(env, "Records", rs, out);
  if (auto* cs = dynamic_cast<CCategories*>(parent)) return giveJava(env, "Categories", cs, out);
  if (auto* f = dynamic_cast<CFields*>(parent)) return giveJava(env, "Fields", f, out);
  if (auto* fd = dynamic_cast<CFieldDefinitions*>(parent)) return giveJava(env, "FieldDefinitions", fd, out);
  if (auto* cat = dynamic_cast<CCatalog*>(parent)) return giveJava(env, "Catalog", cat, out);
  if (auto* l = dynamic_cast<CLayout*>(parent)) return giveJava(env, "Layout", l, out);
  if (auto* sl = dynamic_cast<CStringEnumList*>(parent)) return giveJava(env, "StringEnumList", sl, out);
  if (auto* fd = dynamic_cast<CFieldDefinition*>(parent)) return newJavaFieldDefinition(env, fd, out);
  // A kind Java has no object of: the reference goes here.
  CInterfacePtr<CModelObject> other;
  other.attach(parent);
  return 1;
}

long textOf(JNIEnv* env, jstring text, std::string* out) {
  out->clear();
  if (!text) return 1;
  CXString x;
  if (!to_CXString(env, text, &x)) return 0;
  *out = x.getUTF8();
  return 1;
}

long idsToJava(JNIEnv* env, const std::vector<int32_t>& ids, jintArray* out) {
  *out = env->NewIntArray(static_cast<jsize>(ids.size()));
  if (!*out) {
    env->ExceptionClear();
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CoreNatives", __LINE__);
    return 0;
  }
  env->SetIntArrayRegion(*out, 0, static_cast<jsize>(ids.size()), reinterpret_cast<const jint*>(ids.data()));
  return 1;
}

long bytesToJava(JNIEnv* env, const std::vector<uint8_t>& bytes, jbyteArray* out, const char* source) {
  *out = env->NewByteArray(static_cast<jsize>(bytes.size()));
  if (!*out) {
    env->ExceptionClear();
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, source, __LINE__);
    return 0;
  }
  env->SetByteArrayRegion(*out, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
  return 1;
}

long toJava(JNIEnv* env, const std::string& text, jstring* out) {
  return to_jstring(env, CXString::fromUTF8(text), out);
}

}  // namespace corenatives
