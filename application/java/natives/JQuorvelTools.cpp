// The natives of com/orvik/quorvel/Quorvel over the tools of the module: how
// long a cataloging request waits for a free cataloger, and whether freed
// memory goes back to the system by itself.
#include "application/java/natives/core_natives.h"
#include "platform/orvik/memory.h"
#include "platform/qcore/cataloger_manager.h"

using namespace corenatives;

CORE_NATIVE(void) Java_com_orvik_quorvel_Quorvel_setToolTimeout__I(JNIEnv* env, jclass, jint milliseconds) {
  beginNativeCall(0, 0);
  // The number is unsigned: a negative Java int is a very long wait.
  const long ok = CCatalogerChannel::setReadTimeout(static_cast<uint32_t>(milliseconds));
  endNativeCall(ok, env, 0, 0);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Quorvel_setAutomaticGarbageCollection__I(JNIEnv* env, jclass, jint on) {
  beginNativeCall(0, 0);
  setAutomaticGarbageCollection(on);
  endNativeCall(1, env, 0, 0);
}
