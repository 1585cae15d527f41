#pragma once
// A VM of the test program's own (-Xcheck:jni) with the client's natives
// registered, and JUnit classes run in it: the frame of the tests that drive
// the core natives from a Java suite as a plug-in would.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jni.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "application/java/native_table.h"
#include "platform/orvik/java_bridge.h"

namespace javasuite {

inline JNIEnv*& env() {
  static JNIEnv* e = nullptr;
  return e;
}

// Starts the one VM of the program on a class path (once; later calls give the first outcome).
inline bool startVM(const std::string& javaHome, const std::string& classPath) {
  static const bool started = [&] {
    void* library = dlopen((javaHome + "/lib/server/libjvm.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    using Create = jint(JNICALL*)(JavaVM**, void**, void*);
    auto create = reinterpret_cast<Create>(dlsym(library, "JNI_CreateJavaVM"));
    const std::string option = "-Djava.class.path=" + classPath;
    JavaVMOption options[] = {{const_cast<char*>(option.c_str()), nullptr},
                              {const_cast<char*>("-Xcheck:jni"), nullptr},
                              {const_cast<char*>("-Xrs"), nullptr}};
    JavaVMInitArgs args{JNI_VERSION_1_4, static_cast<jint>(std::size(options)), options, JNI_FALSE};
    JavaVM* vm = nullptr;
    if (!create || create(&vm, reinterpret_cast<void**>(&env()), &args) != JNI_OK) return false;
    publishNativeTables();
    std::string failure;
    if (!registerNativeMethods(env(), &failure)) {
      ADD_FAILURE() << failure;
      return false;
    }
    return true;
  }();
  return started;
}

inline void setProperty(const std::string& key, const std::string& value) {
  JNIEnv* e = env();
  jclass system = e->FindClass("java/lang/System");
  jmethodID set = e->GetStaticMethodID(system, "setProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
  jstring k = e->NewStringUTF(key.c_str()), v = e->NewStringUTF(value.c_str());
  jobject previous = e->CallStaticObjectMethod(system, set, k, v);
  EXPECT_FALSE(e->ExceptionCheck());
  if (previous) e->DeleteLocalRef(previous);
  e->DeleteLocalRef(k);
  e->DeleteLocalRef(v);
  e->DeleteLocalRef(system);
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs one JUnit class through the runner class (its static run(String)
// gives the summary); the VM's own complaints go to vmLog meanwhile, and
// come back in *vmText.
inline std::string runJUnit(const char* runnerClass, const std::string& className, const std::filesystem::path& vmLog,
                            std::string* vmText) {
  JNIEnv* e = env();
  fflush(stdout);
  fflush(stderr);
  const int saved1 = dup(1), saved2 = dup(2);
  const int log = open(vmLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(log, 1);
  dup2(log, 2);
  jclass runner = e->FindClass(runnerClass);
  jmethodID run = runner ? e->GetStaticMethodID(runner, "run", "(Ljava/lang/String;)Ljava/lang/String;") : nullptr;
  jstring name = e->NewStringUTF(className.c_str());
  auto summary = run ? static_cast<jstring>(e->CallStaticObjectMethod(runner, run, name)) : nullptr;
  if (e->ExceptionCheck()) e->ExceptionDescribe();
  e->ExceptionClear();
  fflush(stdout);
  fflush(stderr);
  dup2(saved1, 1);
  dup2(saved2, 2);
  close(log);
  close(saved1);
  close(saved2);
  *vmText = readFile(vmLog);
  std::string report = "no summary";
  if (summary) {
    const char* chars = e->GetStringUTFChars(summary, nullptr);
    report = chars;
    e->ReleaseStringUTFChars(summary, chars);
  }
  if (summary) e->DeleteLocalRef(summary);
  if (runner) e->DeleteLocalRef(runner);
  e->DeleteLocalRef(name);
  return report;
}

}  // namespace javasuite
