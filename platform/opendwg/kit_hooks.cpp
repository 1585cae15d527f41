#include "platform/opendwg/kit_hooks.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// The record of these hooks: the C library's stream and the length taken at
// opening. KitFileRecord stays undefined here; its pointer stands for this.
struct StandardFile {
  std::FILE* stream;
  uint32_t length;
};

StandardFile* of(KitFileRecord* file) { return reinterpret_cast<StandardFile*>(file); }
const StandardFile* of(const KitFileRecord* file) { return reinterpret_cast<const StandardFile*>(file); }

KitFileRecord* standardOpen(const char* path) {
  if (!path || !*path) return nullptr;
  std::FILE* stream = std::fopen(path, "rb");
  if (!stream) return nullptr;
  long length = -1;
  if (std::fseek(stream, 0, SEEK_END) == 0) length = std::ftell(stream);
  if (length < 0 || static_cast<unsigned long>(length) > UINT32_MAX || std::fseek(stream, 0, SEEK_SET) != 0) {
    std::fclose(stream);
    return nullptr;
  }
  auto* file = new (std::nothrow) StandardFile{stream, static_cast<uint32_t>(length)};
  if (!file) std::fclose(stream);
  return reinterpret_cast<KitFileRecord*>(file);
}

int standardGetByte(KitFileRecord* file) {
  if (!file) return kKitEndOfFile;
  const int c = std::fgetc(of(file)->stream);
  return c == EOF ? kKitEndOfFile : c;
}

uint32_t standardRead(void* buffer, uint32_t size, uint32_t count, KitFileRecord* file) {
  if (!file || !buffer || size == 0 || count == 0) return 0;
  return static_cast<uint32_t>(std::fread(buffer, size, count, of(file)->stream));
}

int standardSeek(KitFileRecord* file, int64_t offset, int origin) {
  if (!file) return 1;
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  return std::fseek(of(file)->stream, static_cast<long>(offset), whence) == 0 ? 0 : 1;
}

int standardClose(KitFileRecord* file) {
  if (!file) return 0;
  std::fclose(of(file)->stream);
  delete of(file);
  return 0;
}

uint32_t standardLength(const KitFileRecord* file) { return file ? of(file)->length : 0; }

}  // namespace

KitFileHooks kitStandardFileHooks() {
  return {standardOpen, standardGetByte, standardRead, standardSeek, standardClose, standardLength};
}
