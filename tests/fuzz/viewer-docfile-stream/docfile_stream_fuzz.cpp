// The first byte chooses 3-D records (bit 0) and 16-bit strings (bit 1); the
// rest is read as an object stream. A stream that reads is written, and the
// written stream must read and write again to the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "viewer/base/filestream.h"
#include "viewer/base/winpath.h"
#include "viewer/docfile/objstream.h"
#include "viewer/model/dispose.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string scratch(const char* name) {
  static const fuzz::ScratchFolder folder("docfile-stream-fuzz");
  return folder.file(name);
}

FileStream* streamOn(const std::string& path, int mode) {
  FileStream* s = nullptr;
  if (fsNewStream(&s, pathFromUtf8(path).c_str()) != resOk) return nullptr;
  if (fsOpen(s, mode, mode != kOpenRead) != resOk) {
    fsDisposeStream(s);
    return nullptr;
  }
  return s;
}

void closeStream(FileStream* s) {
  fsClose(s);
  fsDisposeStream(s);
}

void initState(ObjectStreamState* st, FileStream* s, uint8_t mode) {
  dfileInitStreamState(st, true);
  st->stream = s;
  st->version = 1536;
  st->threeD = mode & 1;
  st->options = (mode & 2) ? kStreamWideStrings : 0;
}

Result readStream(const Bytes& bytes, uint8_t mode, Handle* list) {
  const std::string in = scratch("in.bin");
  {
    FILE* f = std::fopen(in.c_str(), "wb");
    if (!f) return resBadStream;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  FileStream* s = streamOn(in, kOpenRead);
  if (!s) return resBadStream;
  ObjectStreamState st{};
  initState(&st, s, mode);
  st.length = static_cast<int64_t>(bytes.size());
  *list = nullptr;
  Result r = dfileReadObjectStream(&st, list);
  dfileFreeStreamState(&st);
  closeStream(s);
  return r == resEndOfFile ? resOk : r;
}

Bytes writeStream(Handle list, uint8_t mode) {
  const std::string out = scratch("out.bin");
  FileStream* s = streamOn(out, kOpenWrite);
  if (!s) __builtin_trap();
  ObjectStreamState st{};
  initState(&st, s, mode);
  if (dfileWriteObjectList(&st, list) != resOk || fsWriteU16BE(s, TAG_END_OF_LIST) != resOk) __builtin_trap();
  dfileFreeStreamState(&st);
  closeStream(s);
  std::ifstream f(out, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  Handle list = nullptr;
  if (readStream(Bytes(data + 1, data + size), mode, &list) != resOk) {
    objDelete(&list, false, false, false);
    return 0;
  }
  const Bytes once = writeStream(list, mode);
  objDelete(&list, false, false, false);
  if (readStream(once, mode, &list) != resOk) __builtin_trap();
  const Bytes twice = writeStream(list, mode);
  objDelete(&list, false, false, false);
  if (once != twice) __builtin_trap();
  return 0;
}
