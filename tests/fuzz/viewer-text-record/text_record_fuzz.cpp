// Reads arbitrary bytes as a stored text record; a record that reads is
// written again and must read back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "viewer/base/filestream.h"
#include "viewer/base/winpath.h"
#include "viewer/text/text.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

std::string scratch(const char* name) {
  static const fuzz::ScratchFolder folder("text-record-fuzz");
  return folder.file(name);
}

Result readFile(const std::string& path, TextRecord** out) {
  FileStream* s = nullptr;
  if (fsNewStream(&s, pathFromUtf8(path).c_str()) != resOk) return resBadStream;
  Result r = fsOpen(s, kOpenRead, false);
  if (r == resOk) r = txtReadTextRecord(s, out, nullptr);
  fsClose(s);
  fsDisposeStream(s);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in = scratch("in.bin");
  {
    FILE* f = std::fopen(in.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  TextRecord* record = nullptr;
  if (readFile(in, &record) != resOk) {
    if (record) __builtin_trap();
    return 0;
  }
  const std::string out = scratch("out.bin");
  FileStream* s = nullptr;
  if (fsNewStream(&s, pathFromUtf8(out).c_str()) == resOk && fsOpen(s, kOpenWrite, true) == resOk) {
    const Result written = txtWriteTextRecord(s, record, true);
    fsClose(s);
    TextRecord* again = nullptr;
    if (written == resOk && readFile(out, &again) != resOk) __builtin_trap();
    txtDisposeTextNodes(&again);
  }
  if (s) fsDisposeStream(s);
  txtDisposeTextNodes(&record);
  return 0;
}
