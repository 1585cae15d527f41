// Feeds arbitrary bytes to the stream readers as the contents of a file. The
// first byte picks the buffering; then each byte picks a reader and the bytes
// after it its capacity. Every output buffer is exactly as large as the
// capacity the reader is given, so a read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "viewer/base/filestream.h"
#include "viewer/base/memory.h"

namespace {

struct Script {
  const uint8_t* p;
  size_t n;
  size_t at = 0;
  uint8_t next() { return at < n ? p[at++] : 0; }
};

void run(FileStream* s, Script& script) {
  for (int step = 0; step < 64; ++step) {
    const uint8_t op = script.next();
    const int32_t capacity = script.next() % 40;
    Result r = resOk;
    switch (op % 12) {
      case 0: {
        std::vector<char> b(static_cast<size_t>(capacity) + 1);
        r = fsReadCountedC(s, b.data(), capacity + 1);
        break;
      }
      case 1: {
        std::vector<char16_t> w(static_cast<size_t>(capacity) + 1);
        r = fsReadCountedW(s, w.data(), capacity + 1, static_cast<uint16_t>((op & 0x30) << 4));
        break;
      }
      case 2: {
        std::vector<char16_t> w(static_cast<size_t>(capacity) + 1);
        r = fsReadShortString(s, w.data(), capacity + 1, op & 0x10, 0x100);
        break;
      }
      case 3: {
        Handle h = nullptr;
        r = fsReadWStringHandle(s, &h, static_cast<uint32_t>(capacity), op & 0x10, 0x100);
        memDisposeHandle(h);
        break;
      }
      case 4: {
        std::vector<char> line(static_cast<size_t>(capacity) + 1);
        r = fsReadLine(s, line.data(), capacity + 1);
        break;
      }
      case 5: {
        std::vector<char> line(static_cast<size_t>(capacity) + 1);
        r = fsReadLineMax(s, line.data(), capacity + 1);
        break;
      }
      case 6: {
        std::vector<char16_t> line(static_cast<size_t>(capacity) + 1);
        r = fsReadLineW(s, line.data(), capacity + 1, op & 0x10 ? 0xFFFE : 0xFEFF);
        break;
      }
      case 7: {
        std::vector<uint32_t> v(static_cast<size_t>(capacity));
        r = fsReadU32ArrayBE(s, v.data(), capacity);
        break;
      }
      case 8: {
        std::vector<uint16_t> v(static_cast<size_t>(capacity));
        r = fsReadU16ArrayBE(s, v.data(), capacity);
        break;
      }
      case 9:
        r = fsSetPosition(s, op % 3, static_cast<int64_t>(capacity) - 8);
        break;
      case 10: {
        uint32_t u;
        r = fsReadU32BE(s, &u);
        break;
      }
      default:
        fsRewind(s);
        break;
    }
    (void)r;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // The file is the bytes after the script header.
  const size_t scriptBytes = size < 64 ? size / 2 : 32;
  Script script{data, scriptBytes};
  std::vector<uint8_t> contents(data + scriptBytes, data + size);
  FILE* file = fmemopen(contents.data(), contents.size(), "rb");
  if (!file) return 0;
  FileStream* s = nullptr;
  if (fsNewStream(&s, u"fuzz.bin") != resOk) {
    std::fclose(file);
    return 0;
  }
  s->file = file;
  const uint8_t buffering = script.next();
  if (buffering % 3 == 1) fsBeginBuffering(s, buffering % 17, kBufferReadWindow);
  if (buffering % 3 == 2) fsBeginBuffering(s, static_cast<int64_t>(contents.size()), kBufferWholeFileRead);
  run(s, script);
  fsEndBuffering(s);
  fsClose(s);
  fsDisposeStream(s);
  memFreeAllPools();
  return 0;
}
