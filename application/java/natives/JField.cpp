// The natives of com/orvik/quorvel/Field over a CField: the field's value of
// its record or category as a Java object, by the field's type: text as
// String; boolean as Boolean; integer as Integer; real as Double; date as
// java.util.Date; binary, picture and sound data as byte[]; a string-list
// entry as the Integer of its ID (set by its ID or its text). A field
// without a value gives null.
#include "application/java/natives/core_natives.h"

using namespace corenatives;

namespace {

constexpr const char* kSource = "JField";

bool isA(JNIEnv* env, jobject object, const char* classPath) {
  jclass c = env->FindClass(classPath);
  if (!c) {
    javaDescribeAndClear(env);
    return false;
  }
  const bool is = env->IsInstanceOf(object, c);
  env->DeleteLocalRef(c);
  return is;
}

// The name of an object's class ("java.lang.Long"), for messages.
std::string classNameOf(JNIEnv* env, jobject object) {
  jclass c = env->GetObjectClass(object);
  jclass classClass = env->FindClass("java/lang/Class");
  jmethodID getName = classClass ? env->GetMethodID(classClass, "getName", "()Ljava/lang/String;") : nullptr;
  auto name = getName ? static_cast<jstring>(env->CallObjectMethod(c, getName)) : nullptr;
  std::string out = "an object";
  if (name && !env->ExceptionCheck()) textOf(env, name, &out);
  javaDescribeAndClear(env);
  if (name) env->DeleteLocalRef(name);
  if (classClass) env->DeleteLocalRef(classClass);
  env->DeleteLocalRef(c);
  return out;
}

long typeError(JNIEnv* env, CField* field, long type, jobject value) {
  const std::string given = value ? classNameOf(env, value) : std::string("null");
  const std::string text = "the field \"" + field->name() + "\" of type " +
                           qcore::fieldTypeName(static_cast<qcore::FieldType>(type)) + " takes no " + given;
  uerNoModuleErr_func(kErrFieldValueType, "", text.c_str(), 0, 0, "", kSource, __LINE__);
  return 0;
}

// A call of a no-argument method of a value; a Java exception it throws is
// described, cleared and fails the conversion.
template <class R, class Call>
bool callValue(JNIEnv* env, jobject value, const char* name, const char* signature, Call&& call, R* out) {
  jclass c = env->GetObjectClass(value);
  jmethodID m = env->GetMethodID(c, name, signature);
  env->DeleteLocalRef(c);
  if (!m) {
    javaDescribeAndClear(env);
    return false;
  }
  *out = call(m);
  return !javaDescribeAndClear(env);
}

jobject box(JNIEnv* env, const char* classPath, const char* signature, auto value) {
  jobject out = nullptr;
  createJavaObject(&out, env, classPath, signature, value);
  return out;
}

// The Java value of a core value of a type; null for no value.
long toJavaValue(JNIEnv* env, long type, const qcore::Value& v, jobject* out) {
  *out = nullptr;
  if (!qcore::hasValue(v)) return 1;
  switch (type) {
    case 0: {
      jstring s = nullptr;
      if (!toJava(env, std::get<std::string>(v), &s)) return 0;
      *out = s;
      return 1;
    }
    case 1:
      *out = box(env, "java/lang/Boolean", "(Z)V", static_cast<jboolean>(std::get<bool>(v) ? JNI_TRUE : JNI_FALSE));
      return *out != nullptr;
    case 2:
      *out = box(env, "java/lang/Integer", "(I)V", static_cast<jint>(std::get<int32_t>(v)));
      return *out != nullptr;
    case 3:
      *out = box(env, "java/lang/Double", "(D)V", static_cast<jdouble>(std::get<double>(v)));
      return *out != nullptr;
    case 4:
      return to_jdate(env, std::get<qcore::DateValue>(v).seconds, out);
    case 5:
    case 6:
    case 8: {
      const qcore::Bytes& bytes = std::get<qcore::Bytes>(v);
      jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
      if (!array) {
        env->ExceptionClear();
        uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
        return 0;
      }
      env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
      *out = array;
      return 1;
    }
    case 7:
      *out = box(env, "java/lang/Integer", "(I)V", static_cast<jint>(std::get<qcore::ListEntry>(v).id));
      return *out != nullptr;
    default:
      return 0;
  }
}

// The core value of a Java value for a field of a type; a value of a Java
// type the field does not take fails with a type error naming both.
long fromJavaValue(JNIEnv* env, CField* field, long type, jobject value, qcore::Value* out) {
  if (!value) {
    uerNoModuleErr_func(kErrFieldValueType, "", ("no value for the field \"" + field->name() + "\": clearValue takes a value away").c_str(),
                        0, 0, "", kSource, __LINE__);
    return 0;
  }
  switch (type) {
    case 0: {
      // Any object through its text.
      jstring text = nullptr;
      if (isA(env, value, "java/lang/String")) {
        text = static_cast<jstring>(env->NewLocalRef(value));
      } else if (!callValue<jstring>(env, value, "toString", "()Ljava/lang/String;",
                                     [&](jmethodID m) { return static_cast<jstring>(env->CallObjectMethod(value, m)); }, &text)) {
        return typeError(env, field, type, value);
      }
      std::string s;
      const long ok = text && textOf(env, text, &s);
      if (text) env->DeleteLocalRef(text);
      if (!ok) return typeError(env, field, type, value);
      *out = s;
      return 1;
    }
    case 1: {
      jboolean b = JNI_FALSE;
      if (!isA(env, value, "java/lang/Boolean") ||
          !callValue<jboolean>(env, value, "booleanValue", "()Z", [&](jmethodID m) { return env->CallBooleanMethod(value, m); }, &b))
        return typeError(env, field, type, value);
      *out = b != JNI_FALSE;
      return 1;
    }
    case 2: {
      jint i = 0;
      if (!isA(env, value, "java/lang/Number") ||
          !callValue<jint>(env, value, "intValue", "()I", [&](jmethodID m) { return env->CallIntMethod(value, m); }, &i))
        return typeError(env, field, type, value);
      *out = static_cast<int32_t>(i);
      return 1;
    }
    case 3: {
      jdouble d = 0;
      if (!isA(env, value, "java/lang/Number") ||
          !callValue<jdouble>(env, value, "doubleValue", "()D", [&](jmethodID m) { return env->CallDoubleMethod(value, m); }, &d))
        return typeError(env, field, type, value);
      *out = static_cast<double>(d);
      return 1;
    }
    case 4: {
      uint32_t seconds = 0;
      if (!isA(env, value, "java/util/Date") || !to_date(env, value, &seconds)) return typeError(env, field, type, value);
      *out = qcore::DateValue{seconds};
      return 1;
    }
    case 5:
    case 6:
    case 8: {
      if (!isA(env, value, "[B")) return typeError(env, field, type, value);
      auto array = static_cast<jbyteArray>(value);
      qcore::Bytes bytes(static_cast<size_t>(env->GetArrayLength(array)));
      env->GetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
      *out = std::move(bytes);
      return 1;
    }
    case 7: {
      // An entry by its text, or by its ID as a number.
      if (isA(env, value, "java/lang/String")) {
        std::string s;
        if (!textOf(env, static_cast<jstring>(value), &s)) return 0;
        *out = s;
        return 1;
      }
      jint id = 0;
      if (!isA(env, value, "java/lang/Number") ||
          !callValue<jint>(env, value, "intValue", "()I", [&](jmethodID m) { return env->CallIntMethod(value, m); }, &id))
        return typeError(env, field, type, value);
      *out = qcore::ListEntry{static_cast<int32_t>(id)};
      return 1;
    }
    default:
      return typeError(env, field, type, value);
  }
}

}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_Field_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<CField>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Field_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CField>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Field_getFieldUID__(JNIEnv* env, jobject self) {
  return callOnPeer<CField, jobject>(env, self, nullptr, [&](CField* f, jobject& out) {
    GUID uid{};
    return f->getFieldUID(&uid) && to_jGUID(env, uid, &out);
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Field_getHasValue__(JNIEnv* env, jobject self) {
  return flagResult<CField>(env, self, [](CField* f, long* v) { return f->getHasValue(v); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Field_clearValue__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CField>(env, self, [](CField* f) { return f->clearValue(); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Field_getValue__(JNIEnv* env, jobject self) {
  return callOnPeer<CField, jobject>(env, self, nullptr, [&](CField* f, jobject& out) {
    long type = 0;
    qcore::Value v;
    return f->getFieldType(&type) && f->getValue(&v) && toJavaValue(env, type, v, &out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Field_setValue__Ljava_lang_Object_2(JNIEnv* env, jobject self, jobject value) {
  callOnPeerVoid<CField>(env, self, [&](CField* f) {
    long type = 0;
    qcore::Value v;
    return f->getFieldType(&type) && fromJavaValue(env, f, type, value, &v) && f->setValue(v);
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Field_isEqual__Lcom_orvik_quorvel_Field_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<CField>(env, self, other);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Field_hashCode__(JNIEnv* env, jobject self) { return peerHash<CField>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Field_getParent__(JNIEnv* env, jobject self) {
  return callOnPeer<CField, jobject>(env, self, nullptr, [&](CField* f, jobject& out) { return parentToJava(env, f->getParent(), &out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Field_getFieldDefinition1__(JNIEnv* env, jobject self) {
  return madeResult<CField, CFieldDefinition>(env, self, &newJavaFieldDefinition,
                                              [](CField* f, CFieldDefinition** out) { return f->getFieldDefinition(out); });
}
