// The natives of com/orvik/quorvel/utils/LanguageManager: the framework's
// user-interface languages (those the program's strings files offer).
#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "platform/orvik/startup.h"

using namespace corenatives;

// Answers questions about user-interface languages from static Java methods, so there is no native
// peer and each call goes to the framework's language functions. Each native opens a CNativeCall
// first and closes it with the outcome just before returning. The count and the ID lookup always
// end as successes, while the two lookups by language ID report an error for a language that is
// not found.
CORE_NATIVE(jint) Java_com_orvik_quorvel_utils_LanguageManager_countAvailableLanguages__(JNIEnv* env, jclass) {
  CNativeCall frame(env);
  const long count = uiuGetLanguageCount();
  frame.end(1);
  return static_cast<jint>(count);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_utils_LanguageManager_getLanguageID__I(JNIEnv* env, jclass, jint index) {
  CNativeCall frame(env);
  const long language = uiuGetIndLanguage(index);
  frame.end(1);
  // Keeps the low byte of the language, so the ID given to Java lies between 0 and 255.
  return static_cast<jint>(language & 0xFF);
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_utils_LanguageManager_getLocaleForLanguageID__I(JNIEnv* env, jclass, jint language) {
  CNativeCall frame(env);
  const CXString code = uiuLanguageIDToString(language);
  jstring out = nullptr;
  // An empty code is how an unknown language shows itself here.
  long ok = !code.getUTF8().empty();
  if (!ok)
    uerNoModuleErr_func(kErrCatalogModel + static_cast<long>(qcore::Error::NotFound), "",
                        ("no language " + std::to_string(language)).c_str(), 0, 0, "", "JLanguageManager", __LINE__);
  if (ok) ok = to_jstring(env, code, &out);
  frame.end(ok);
  return ok ? out : nullptr;
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_utils_LanguageManager_getLocaleDescriptorLanguageID__I(JNIEnv* env, jclass, jint language) {
  CNativeCall frame(env);
  LanguageData data;
  jobject out = nullptr;
  // All three start as null because the cleanup loop runs even when only some of them were made.
  jstring code = nullptr, name = nullptr, localName = nullptr;
  long ok = uiuGetLanguageData(language, &data);
  if (!ok)
    uerNoModuleErr_func(kErrCatalogModel + static_cast<long>(qcore::Error::NotFound), "",
                        ("no language " + std::to_string(language)).c_str(), 0, 0, "", "JLanguageManager", __LINE__);
  // The chain stops at the first string that fails. The arguments must follow the constructor
  // signature in number and order: the int, then code, name and local name, since the compiler
  // cannot check them against it.
  if (ok)
    ok = to_jstring(env, data.code, &code) && to_jstring(env, data.name, &name) && to_jstring(env, data.localName, &localName) &&
         createJavaObject(&out, env, "com/orvik/quorvel/utils/LanguageManager$LanguageDescriptor",
                          "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", language, code, name, localName);
  // Releases the local references on success and failure alike; a finished descriptor keeps its
  // own references to the strings.
  for (jstring s : {code, name, localName})
    if (s) env->DeleteLocalRef(s);
  frame.end(ok);
  return ok ? out : nullptr;
}
