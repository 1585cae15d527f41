#include "viewer/import/dwg/dwg_file_hooks.h"

#include <cstdlib>
#include <cstring>

#include "viewer/base/codepages.h"
#include "viewer/base/filestream.h"
#include "viewer/base/memory.h"

namespace {

constexpr size_t kPathChars = 1024;

// Bytes the stream moved over since `before`; 0 when the position is lost.
int64_t movedSince(FileStream* stream, int64_t before) {
  int64_t after = 0;
  if (fsGetPosition(stream, &after) != resOk || after < before) return 0;
  return after - before;
}

}  // namespace

KitFileRecord* dwgHookOpen(const char* path) {
  if (!path) return nullptr;
  char16_t wide[kPathChars + 1] = {};
  wstrFromAnsi(path, wide, 0, sizeof wide);
  if (!wide[0]) return nullptr;

  void* block = nullptr;
  if (memNewPtrClear(&block, sizeof(KitFileRecord)) != resOk) return nullptr;
  auto* file = static_cast<KitFileRecord*>(block);
  if (fsNewStream(&file->stream, wide) != resOk) {
    file->stream = nullptr;
    memDisposePtr(file);
    return nullptr;
  }
  int64_t length = 0;
  bool ok = fsOpen(file->stream, kOpenRead, false) == resOk &&
            fsGetOpenFileLength(file->stream, &length) == resOk && length >= 0 && length <= UINT32_MAX;
  if (ok) {
    file->length = static_cast<uint32_t>(length);
    ok = length == 0 || fsBeginBuffering(file->stream, length, kBufferWholeFileRead) == resOk;
  }
  if (!ok) {
    dwgHookClose(file);
    return nullptr;
  }
  return file;
}

int dwgHookGetByte(KitFileRecord* file) {
  uint8_t byte = 0;
  if (!file || !file->stream || fsRead(file->stream, &byte, 1) != resOk) {
    if (file) file->atEnd = true;
    return kKitEndOfFile;
  }
  return byte;
}

uint32_t dwgHookRead(void* buffer, uint32_t size, uint32_t count, KitFileRecord* file) {
  if (size == 0 || count == 0 || !file || !file->stream || !buffer) return 0;
  const uint64_t want = uint64_t{size} * count;
  int64_t before = 0;
  if (fsGetPosition(file->stream, &before) != resOk) return 0;
  uint64_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (done < want) {
    const int32_t step = static_cast<int32_t>(want - done < 0x40000000 ? want - done : 0x40000000);
    const int64_t at = before + static_cast<int64_t>(done);
    const Result r = fsRead(file->stream, out + done, step);
    if (r == resOk) {
      done += static_cast<uint64_t>(step);
      continue;
    }
    if (r != resEndOfFile) return 0;
    // The end of the file: only the bytes that were there count.
    done += static_cast<uint64_t>(movedSince(file->stream, at));
    file->atEnd = true;
    break;
  }
  return static_cast<uint32_t>(done / size);
}

int dwgHookSeek(KitFileRecord* file, int64_t offset, int origin) {
  if (!file || !file->stream) return 1;
  int mode = kSeekFromStart;
  if (origin == 1) {
    mode = kSeekRelative;
  } else if (origin == 2) {
    // From the end, as in C: length + offset (the stream counts back from it).
    mode = kSeekBackFromEnd;
    offset = -offset;
  }
  if (fsSetPosition(file->stream, mode, offset) != resOk) return 1;
  file->atEnd = false;
  return 0;
}

int dwgHookClose(KitFileRecord* file) {
  if (!file || !file->stream) return 0;
  fsEndBuffering(file->stream);
  fsClose(file->stream);
  fsDisposeStream(file->stream);
  file->stream = nullptr;
  memDisposePtr(file);
  return 0;
}

uint32_t dwgHookFileLength(const KitFileRecord* file) { return file ? file->length : 0; }

int64_t dwgHookTell(KitFileRecord* file) {
  int64_t position = 0;
  if (!file || !file->stream || fsGetPosition(file->stream, &position) != resOk) return -1;
  return position;
}

int dwgHookAtEnd(KitFileRecord* file) {
  const int64_t position = dwgHookTell(file);
  return position < 0 || position >= static_cast<int64_t>(file->length) ? 1 : 0;
}

char* dwgHookReadLine(char* buffer, int32_t size, KitFileRecord* file) {
  if (buffer && size > 0 && file && file->stream) fsReadLineMax(file->stream, buffer, size);
  return buffer;
}

int dwgHookAccess(KitFileRecord* file, int mode) {
  switch (mode) {
    case 0: return file && file->stream && fsFileExists(file->stream) ? 0 : -1;
    case 2: case 4: case 6: return 0;
    default: return -1;
  }
}

void* dwgHookAlloc(size_t size) {
  void* block = nullptr;
  if (size > UINT32_MAX || memNewPtr(&block, static_cast<uint32_t>(size)) != resOk) return nullptr;
  return block;
}

void* dwgHookAllocTemp(size_t size) { return dwgHookAlloc(size); }

void dwgHookFree(void* pointer) { memDisposePtr(pointer); }

int dwgHookFreeTemp(void* pointer) {
  memDisposePtr(pointer);
  return 1;
}

int dwgHookMove(void* destination, const void* source, size_t count) {
  if (count) std::memmove(destination, source, count);
  return 1;
}

double dwgHookAtof(const char* text) { return text ? std::atof(text) : 0.0; }

KitFileHooks dwgFileHooks() {
  return {dwgHookOpen, dwgHookGetByte, dwgHookRead, dwgHookSeek, dwgHookClose, dwgHookFileLength};
}
