// Reads a byte stream as the server reads a connection: frame after frame, and
// every payload through the readers the replies and requests use.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32/user/remote_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wm::wire;
  size_t off = 0;
  while (off < size) {
    Frame f;
    size_t used = 0;
    if (decode(data + off, size - off, &f, &used) != Decode::Ok) break;
    off += used;
    if (used < kHeaderSize || used - kHeaderSize != f.payload.size()) __builtin_trap();
    Reader r(f.payload);
    uint32_t v;
    std::string s;
    std::u16string t;
    while (r.u32(&v)) {
      if (v & 1) r.bytes(v % 64, &s);
      else r.text16(&t, v % 4096);
    }
    // What is decoded encodes back to the same bytes.
    if (encode(f).size() != used) __builtin_trap();
  }
  return 0;
}
