// The natives of com/orvik/quorvel/OutputDataStream over a CDataStream:
// writes as java.io.OutputStream writes. A range outside the array throws
// ArrayIndexOutOfBoundsException and writes nothing.
#include <vector>

#include "application/java/natives/core_natives.h"
#include "platform/qcore/data_stream_object.h"

using namespace corenatives;

CORE_NATIVE(void) Java_com_orvik_quorvel_OutputDataStream_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CDataStream>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_OutputDataStream_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CDataStream>(env, self);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_OutputDataStream_write__I(JNIEnv* env, jobject self, jint value) {
  callOnPeerVoid<CDataStream>(env, self, [&](CDataStream* s) {
    const uint8_t byte = static_cast<uint8_t>(value & 0xFF);
    return s->write(&byte, 1);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_OutputDataStream_write2___3BII(JNIEnv* env, jobject self, jbyteArray array, jint offset,
                                                                      jint length) {
  if (!streamRangeInArray(env, array, offset, length)) return;
  callOnPeerVoid<CDataStream>(env, self, [&](CDataStream* s) -> long {
    if (length == 0) return 1;
    std::vector<jbyte> bytes(static_cast<size_t>(length));
    env->GetByteArrayRegion(array, offset, length, bytes.data());
    return s->write(bytes.data(), bytes.size());
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_OutputDataStream_flush__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CDataStream>(env, self, [](CDataStream* s) { return s->flush(); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_OutputDataStream_close__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CDataStream>(env, self, [](CDataStream* s) { return s->close(); });
}

CORE_NATIVE(jlong) Java_com_orvik_quorvel_OutputDataStream_getSize__(JNIEnv* env, jobject self) {
  return countResult<CDataStream>(env, self, [](CDataStream* s, uint64_t* v) { return s->getSize(v); });
}

CORE_NATIVE(jlong) Java_com_orvik_quorvel_OutputDataStream_getPos__(JNIEnv* env, jobject self) {
  return countResult<CDataStream>(env, self, [](CDataStream* s, uint64_t* v) { return s->getPos(v); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_OutputDataStream_setPos__J(JNIEnv* env, jobject self, jlong position) {
  callOnPeerVoid<CDataStream>(env, self, [&](CDataStream* s) { return s->setPos(static_cast<uint64_t>(position)); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_OutputDataStream_movePos__J(JNIEnv* env, jobject self, jlong distance) {
  callOnPeerVoid<CDataStream>(env, self, [&](CDataStream* s) { return s->movePos(distance); });
}
