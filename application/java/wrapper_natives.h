#pragma once
// What the natives of the ui classes share: the release of the Java object's
// peer (finalizeNative), under a lock of that native's own.

#include <mutex>

#include "platform/orvik/java_bridge.h"

template <class Wrapper>
void finalizeWrapperPeer(JNIEnv* env, jobject self) {
  static std::mutex lock;  // one per wrapper class, and so per native
  std::lock_guard<std::mutex> g(lock);
  beginNativeCall(0, 0);
  Wrapper* wrapper = nullptr;
  const long ok = getNativeObject(env, self, &wrapper, 0) && wrapper;
  if (ok) {
    setNativeObject<Wrapper>(env, self, nullptr);
    wrapper->Release();
  }
  endNativeCall(ok, env, 0, 0);
}
