// The natives of com/orvik/quorvel/Quorvel: the Java side's own start and end
// of the core module, its language and tokens, and the limits of catalogers.
#include <atomic>
#include <mutex>

#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "platform/media/media_engine.h"
#include "platform/orvik/memory.h"
#include "platform/orvik/orvik_com.h"
#include "platform/orvik/startup.h"
#include "platform/orvik/time_utils.h"
#include "platform/qcore/cataloger_manager.h"
#include "platform/qcore/qcore_module.h"

using namespace corenatives;

namespace {

// Whether the media engine, which plays and writes movies in place of the old
// movie layer, came up with its movie services at the last start from Java.
// The engine runs until the process ends, so a stop has nothing to end.
std::atomic<int> quickTimeStarted{0};
// The starts of the module that Java made and has not ended: a stop ends only
// those, never the application's own start.
std::mutex g_startLock;
int g_javaStarts = 0;

void throwStartFailure(JNIEnv* env, const std::string& reason) {
  javaThrow(env, "com/orvik/quorvel/QuorvelException", "the Quorvel module did not start: " + reason);
}

}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_Quorvel_QuorvelStart1__Ljava_lang_String_2(JNIEnv* env, jclass, jstring) {
  std::lock_guard<std::mutex> g(g_startLock);
  const HRESULT framework = comInit();
  COrvikCOM* com = framework >= 0 ? comGetFramework() : nullptr;
  bool comStarted = false;
  if (com) {
    HRESULT hr = com->CoInitializeEx(1);
    if (hr < 0) {
      com->CoUninitialize();
      hr = com->CoInitializeEx(1);
    }
    comStarted = hr >= 0;
  }
  quickTimeStarted = media::mdaMovieServicesAvailable() ? 1 : 0;
  oiuNoDaylightSavingTimeCorrection();
  // A program that Java started has not read its languages yet.
  if (uiuGetLanguageCount() == 0) uiuParseLocales();
  if (!comStarted) {
    if (framework >= 0) comExit();
    throwStartFailure(env, "the component framework could not be started on this thread");
    return;
  }
  if (!CQuorvel::initModule()) {
    comExit();
    throwStartFailure(env, "the core classes found no component factory");
    return;
  }
  ++g_javaStarts;
}

long corenatives::movieServicesStarted() { return quickTimeStarted; }

CORE_NATIVE(void) Java_com_orvik_quorvel_Quorvel_QuorvelStop1__(JNIEnv*, jclass) {
  std::lock_guard<std::mutex> g(g_startLock);
  if (!CQuorvel::g_bInited || g_javaStarts == 0) return;
  uerResetError_func();
  CErrorModeScope silent(kErrModeSilent, "JQuorvel", __LINE__);
  CQuorvel::exitModule();
  comExit();
  --g_javaStarts;
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Quorvel_getLanguageID__(JNIEnv* env, jclass) {
  CNativeCall frame(env);
  frame.end(1);
  return static_cast<jint>(oiuGetModuleDefaultLanguage() & 0xFF);
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_Quorvel_findToken__I(JNIEnv* env, jclass, jint number) {
  CNativeCall frame(env);
  std::string text;
  jstring out = nullptr;
  const long ok = CQuorvel::findToken(number, &text) && toJava(env, text, &out);
  frame.end(ok);
  return ok ? out : nullptr;
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Quorvel_setMaxTools__I(JNIEnv* env, jclass, jint count) {
  CNativeCall frame(env);
  // The number is unsigned: a negative Java int is a very large limit.
  const uint32_t limit = static_cast<uint32_t>(count);
  CCatalogerManager::setMaxCatalogers(limit > 0x7FFFFFFFu ? 0x7FFFFFFFL : static_cast<long>(limit));
  frame.end(1);
}

// The natives of com/orvik/quorvel/Quorvel over the tools of the module: how
// long a cataloging request waits for a free cataloger, and whether freed
// memory goes back to the system by itself.
CORE_NATIVE(void) Java_com_orvik_quorvel_Quorvel_setToolTimeout__I(JNIEnv* env, jclass, jint milliseconds) {
  CNativeCall frame(env);
  // The number is unsigned: a negative Java int is a very long wait.
  const long ok = CCatalogerChannel::setReadTimeout(static_cast<uint32_t>(milliseconds));
  frame.end(ok);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Quorvel_setAutomaticGarbageCollection__I(JNIEnv* env, jclass, jint on) {
  CNativeCall frame(env);
  setAutomaticGarbageCollection(on);
  frame.end(1);
}
