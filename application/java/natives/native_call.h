#pragma once
// The frame of one native call (java_bridge.h): from its start the calling
// thread collects its errors; its end says whether the native succeeded, and a
// failure throws com/orvik/quorvel/QuorvelException into Java with the first
// error collected (a Java exception already pending stays). Every native runs
// in one; none spells the bridge's beginNativeCall and endNativeCall itself.

#include <jni.h>

#include "platform/orvik/java_bridge.h"

class CNativeCall {
 public:
  explicit CNativeCall(JNIEnv* env) : m_env(env) { beginNativeCall(kReserved, kReserved); }
  CNativeCall(const CNativeCall&) = delete;
  CNativeCall& operator=(const CNativeCall&) = delete;
  // A frame that was not ended closes as succeeded: the thread stops
  // collecting, and Java hears nothing.
  ~CNativeCall() { end(1); }

  // Ends the call (once: a later end changes nothing); ok 0 fails the native.
  // ok, back.
  long end(long ok) {
    if (!m_ended) {
      m_ended = true;
      endNativeCall(ok, m_env, kReserved, kReserved);
    }
    return ok;
  }
  JNIEnv* env() const { return m_env; }

 private:
  // The bridge's reserved arguments.
  static constexpr long kReserved = 0;
  JNIEnv* m_env;
  bool m_ended = false;
};
