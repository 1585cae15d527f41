// The natives of com/orvik/quorvel/InputDataStream over a CDataStream: reads
// as java.io.InputStream reads. A range outside the array throws
// ArrayIndexOutOfBoundsException and reads nothing; available gives at most
// Integer.MAX_VALUE.
#include <climits>
#include <vector>

#include "application/java/natives/core_natives.h"
#include "platform/qcore/data_stream_object.h"

using namespace corenatives;

// Whether [offset, offset + length) lies in the array; throws when not.
bool corenatives::streamRangeInArray(JNIEnv* env, jbyteArray array, jint offset, jint length) {
  // This test has to come first, since GetArrayLength may not be given a null array.
  if (!array) {
    javaThrow(env, "java/lang/NullPointerException", "no array");
    return false;
  }
  const jint size = env->GetArrayLength(array);
  // The sum is made in 64 bits because two large jint values could overflow: 2147483647 plus 1
  // stays 2147483648 and is refused. An empty range at the very end is allowed, such as offset 10
  // and length 0 in an array of 10.
  if (offset < 0 || length < 0 || static_cast<int64_t>(offset) + length > size) {
    javaThrow(env, "java/lang/ArrayIndexOutOfBoundsException",
              "offset " + std::to_string(offset) + " and length " + std::to_string(length) + " in an array of " +
                  std::to_string(size));
    return false;
  }
  return true;
}

namespace {

// The bytes left before the end.
bool left(CDataStream* s, uint64_t* out) {
  // Both values are unsigned, so the comparison below is needed before subtracting. With size 10
  // and position 12 the result is 0, where a bare 10 - 12 would wrap to a huge count.
  uint64_t size = 0, pos = 0;
  if (!s->getSize(&size) || !s->getPos(&pos)) return false;
  *out = pos < size ? size - pos : 0;
  return true;
}

}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_InputDataStream_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CDataStream>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_InputDataStream_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CDataStream>(env, self);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_InputDataStream_read__(JNIEnv* env, jobject self) {
  return callOnPeer<CDataStream, jint>(env, self, 0, [&](CDataStream* s, jint& out) -> long {
    uint64_t rest = 0;
    if (!left(s, &rest)) return 0;
    // The end of the data is a normal result, not a failure: out becomes -1 and the call still
    // returns 1.
    out = -1;
    if (rest == 0) return 1;
    uint8_t byte = 0;
    uint64_t done = 0;
    if (!s->read(&byte, 1, &done)) return 0;
    // The byte is unsigned, so 0xFF arrives as 255 and cannot be confused with the -1 for the end.
    out = done == 1 ? byte : -1;
    return 1;
  });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_InputDataStream_read2___3BII(JNIEnv* env, jobject self, jbyteArray array, jint offset,
                                                                    jint length) {
  // The range is checked before the stream is used, so a refused call leaves its position alone.
  if (!streamRangeInArray(env, array, offset, length)) return 0;
  return callOnPeer<CDataStream, jint>(env, self, 0, [&](CDataStream* s, jint& out) -> long {
    uint64_t rest = 0;
    if (!left(s, &rest)) return 0;
    out = -1;
    // The end is tested before the length, so a read of length 0 gives -1 at the end and 0
    // anywhere else.
    if (rest == 0) return 1;
    // The length is known not to be negative by now, so the cast keeps its value. Asking for 100
    // with 30 left gives 30, which also limits the size of the buffer.
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(length), rest);
    out = 0;
    if (count == 0) return 1;
    std::vector<jbyte> bytes(count);
    uint64_t done = 0;
    if (!s->read(bytes.data(), count, &done)) return 0;
    // Copies only the bytes really read; the rest of the Java array keeps its content.
    env->SetByteArrayRegion(array, offset, static_cast<jsize>(done), bytes.data());
    out = done == 0 ? -1 : static_cast<jint>(done);
    return 1;
  });
}

// A count taken as unsigned and limited to what is left: a negative one skips to the end.
CORE_NATIVE(jlong) Java_com_orvik_quorvel_InputDataStream_skip__J(JNIEnv* env, jobject self, jlong count) {
  return callOnPeer<CDataStream, jlong>(env, self, 0, [&](CDataStream* s, jlong& out) -> long {
    uint64_t rest = 0, pos = 0;
    if (!left(s, &rest) || !s->getPos(&pos)) return 0;
    // A count of -1 becomes the largest unsigned value, so with 40 bytes left n is 40, while a
    // count of 5 stays 5. The position thus never moves past the end; if it is there already, n is
    // 0.
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), rest);
    if (!s->setPos(pos + n)) return 0;
    out = static_cast<jlong>(n);
    return 1;
  });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_InputDataStream_available__(JNIEnv* env, jobject self) {
  return callOnPeer<CDataStream, jint>(env, self, 0, [&](CDataStream* s, jint& out) -> long {
    uint64_t rest = 0;
    if (!left(s, &rest)) return 0;
    // The limit is applied before narrowing: 3000000000 bytes left are given as 2147483647 instead
    // of a negative number.
    out = rest > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<jint>(rest);
    return 1;
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_InputDataStream_close__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CDataStream>(env, self, [](CDataStream* s) { return s->close(); });
}

CORE_NATIVE(jlong) Java_com_orvik_quorvel_InputDataStream_getSize__(JNIEnv* env, jobject self) {
  return countResult<CDataStream>(env, self, [](CDataStream* s, uint64_t* v) { return s->getSize(v); });
}

CORE_NATIVE(jlong) Java_com_orvik_quorvel_InputDataStream_getPos__(JNIEnv* env, jobject self) {
  return countResult<CDataStream>(env, self, [](CDataStream* s, uint64_t* v) { return s->getPos(v); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_InputDataStream_setPos__J(JNIEnv* env, jobject self, jlong position) {
  callOnPeerVoid<CDataStream>(env, self, [&](CDataStream* s) { return s->setPos(static_cast<uint64_t>(position)); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_InputDataStream_movePos__J(JNIEnv* env, jobject self, jlong distance) {
  // The distance stays signed, unlike the position in setPos, which is cast to unsigned.
  callOnPeerVoid<CDataStream>(env, self, [&](CDataStream* s) { return s->movePos(distance); });
}
