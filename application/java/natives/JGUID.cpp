// The native of com/orvik/quorvel/GUID: a new Java GUID gets a fresh random
// (version 4) GUID of the component framework.
#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "platform/orvik/orvik_com.h"

// Fills an existing Java GUID object in place with a newly made GUID. The GUID is created first,
// and if that fails no field is touched. The four parts are then written to fields found by name
// and type, the last one into a byte array the object must already hold.
CORE_NATIVE(void) Java_com_orvik_quorvel_GUID_initNative__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  GUID guid{};
  COrvikCOM* com = comGetFramework();
  // The framework pointer is tested before it is used. CoCreateGuid reports failure as a negative
  // number, so zero and above count as success.
  long ok = com && com->CoCreateGuid(&guid) >= 0;
  if (!ok) uerNoModuleErr_func(kErrCatalogModel + 14, "", "no GUID could be made: the component framework is not started", 0, 0, "", "JGUID", __LINE__);
  jclass c = ok ? env->GetObjectClass(self) : nullptr;
  ok = c != nullptr;
  if (ok) {
    // Data1 is an unsigned 32-bit value, which a Java int cannot hold in full: 0xFFFFFFFF would
    // turn into -1. The Java field is therefore a long.
    if (jfieldID f = env->GetFieldID(c, "m_data1", "J")) env->SetLongField(self, f, static_cast<jlong>(guid.Data1));
    // A failed GetFieldID leaves an exception pending, and the next lookup must not run with one.
    env->ExceptionClear();
    if (jfieldID f = env->GetFieldID(c, "m_data2", "I")) env->SetIntField(self, f, guid.Data2);
    env->ExceptionClear();
    if (jfieldID f = env->GetFieldID(c, "m_data3", "I")) env->SetIntField(self, f, guid.Data3);
    env->ExceptionClear();
    if (jfieldID f = env->GetFieldID(c, "m_data4", "[B")) {
      auto array = static_cast<jbyteArray>(env->GetObjectField(self, f));
      // The array must hold the eight bytes.
      ok = array && env->GetArrayLength(array) >= 8;
      if (ok) env->SetByteArrayRegion(array, 0, 8, reinterpret_cast<const jbyte*>(guid.Data4));
      else uerNoModuleErr_func(kErrCatalogModel + 8, "", "the GUID has no room for its last eight bytes", 0, 0, "", "JGUID", __LINE__);
      if (array) env->DeleteLocalRef(array);
    }
    env->ExceptionClear();
    env->DeleteLocalRef(c);
  }
  frame.end(ok);
}
