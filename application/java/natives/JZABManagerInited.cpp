// The native of com/orvik/quorvel/zab/ZABManagerInited: the note that the
// ZAB manager has started, which asks nothing of the client.
#include "application/java/natives/native_call.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/java_bridge.h"

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_zab_ZABManagerInited_setInitedN__(JNIEnv* env, jobject) {
  CNativeCall frame(env);
  frame.end(1);
}
