// The native of com/orvik/quorvel/zab/ZABManagerInited: the note that the
// ZAB manager has started, which asks nothing of the client.
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/error_state.h"

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_zab_ZABManagerInited_setInitedN__(JNIEnv* env, jobject) {
  beginNativeCall(0, 0);
  endNativeCall(1, env, 0, 0);
}
