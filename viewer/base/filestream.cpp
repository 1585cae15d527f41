// File streams: the record, paths and whole-file services.
#include "viewer/base/filestream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "viewer/base/filestream_internal.h"
#include "viewer/base/strings16.h"
#include "viewer/base/winpath.h"

namespace {

void resetBuffer(StreamBuffer& b) {
  b = StreamBuffer{};
  b.reading = 1;
}

void copyCapped(const char16_t* source, char16_t* destination, size_t capacity) {
  size_t i = 0;
  for (; source && source[i] && i + 1 < capacity; ++i) destination[i] = source[i];
  destination[i] = 0;
}

const char16_t* lastSeparator(const char16_t* path) {
  const char16_t* last = nullptr;
  for (const char16_t* p = path; *p; ++p)
    if (pathIsSeparator(*p)) last = p;
  return last;
}

thread_local FsFailure lastFailure{0, FsSide::None};

}  // namespace

FsFailure fsLastFailure() { return lastFailure; }

Result fsinternal::fail(Result code, FsSide side, int error) {
  lastFailure = {error, side};
  return code;
}

bool fsinternal::nativePath(const FileStream* stream, std::string* out) {
  return stream && pathToNative(stream->path, out);
}

// ---- record life ----

Result fsNewStream(FileStream** out, const char16_t* path) {
  void* block = nullptr;
  if (memNewPtrClear(&block, sizeof(FileStream)) != resOk) return fsinternal::fail(resOutOfMemory, FsSide::None, ENOMEM);
  *out = static_cast<FileStream*>(block);
  fsInitStream(*out, path);
  return resOk;
}

void fsInitStream(FileStream* stream, const char16_t* path) {
  std::memset(stream, 0, sizeof *stream);
  resetBuffer(stream->buffer);
  if (path && *path) {
    copyCapped(path, stream->path, kStreamPathChars);
    fsGetNameFromPath(stream->path, stream->name);
  }
}

void fsDisposeStream(FileStream* stream) { memDisposePtr(stream); }

Result fsDuplicateStream(const FileStream* stream, FileStream** out) {
  void* block = nullptr;
  if (memNewPtrClear(&block, sizeof(FileStream)) != resOk) return fsinternal::fail(resOutOfMemory, FsSide::None, ENOMEM);
  *out = static_cast<FileStream*>(block);
  return fsCopyStreamRecord(stream, *out);
}

Result fsCopyStreamRecord(const FileStream* source, FileStream* destination) {
  if (!source || !destination) return fsinternal::failArgument(resBadStream);
  *destination = *source;
  destination->file = nullptr;
  return resOk;
}

Result fsGetFileName(const FileStream* stream, char16_t* out) {
  if (!stream) {
    out[0] = 0;
    return fsinternal::failArgument(resBadStream);
  }
  wstrCopy(stream->name, out);
  return resOk;
}

Result fsGetFilePath(const FileStream* stream, char16_t* out) {
  if (!stream) {
    out[0] = 0;
    return fsinternal::failArgument(resBadStream);
  }
  wstrCopy(stream->path, out);
  return resOk;
}

bool fsSameFile(const FileStream* a, const FileStream* b) {
  std::string pa, pb;
  if (!fsinternal::nativePath(a, &pa) || !fsinternal::nativePath(b, &pb)) return false;
  struct stat sa, sb;
  if (::stat(pa.c_str(), &sa) == 0 && ::stat(pb.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return pa == pb;
}

Result fsSetSiblingName(FileStream* stream, const char16_t* name) {
  if (!stream || !name || !pathStaysInside(name)) return fsinternal::failArgument(resBadStream);
  std::u16string path(stream->path);
  if (stream->name[0]) {
    const size_t at = path.rfind(stream->name);
    if (at == std::u16string::npos) return fsinternal::failArgument(resBadStream);
    path.resize(at);
  } else if (!path.empty() && !pathIsSeparator(path.back())) {
    const bool posix = path.find(u'/') != std::u16string::npos && path.find(u'\\') == std::u16string::npos;
    path += posix ? u'/' : u'\\';
  }
  path += name;
  if (path.size() >= kStreamPathChars) return fsinternal::fail(resBadStream, FsSide::None, ENAMETOOLONG);
  fsInitStream(stream, path.c_str());
  return resOk;
}

void fsGetNameFromPath(const char16_t* path, char16_t* name) {
  const char16_t* sep = lastSeparator(path);
  copyCapped(sep ? sep + 1 : path, name, kStreamNameChars);
}

namespace {

// The position of the extension's dot, or null: the last '.', not the first
// character, followed by fewer than 8 characters.
const char16_t* extensionDot(const char16_t* path, bool* anyDot) {
  const char16_t* sep = lastSeparator(path);
  const char16_t* start = sep ? sep + 1 : path;
  const char16_t* dot = nullptr;
  for (const char16_t* p = start; *p; ++p)
    if (*p == u'.') dot = p;
  *anyDot = dot && dot != path;
  if (!*anyDot) return nullptr;
  return wstrLength(dot + 1) < 8 ? dot : nullptr;
}

}  // namespace

bool fsGetExtension(const char16_t* path, char16_t* extension) {
  bool anyDot;
  const char16_t* dot = extensionDot(path, &anyDot);
  extension[0] = 0;
  if (!dot) return false;
  wstrCopy(dot, extension);
  return true;
}

bool fsStripExtension(char16_t* path) {
  bool anyDot;
  char16_t* dot = const_cast<char16_t*>(extensionDot(path, &anyDot));
  if (dot) *dot = 0;
  return anyDot;
}

// ---- opening and whole files ----

Result fsOpen(FileStream* stream, int mode, bool mayCreate) {
  using fsinternal::failOs;
  if (!stream) return fsinternal::failArgument(resBadStream);
  std::string native;
  if (!fsinternal::nativePath(stream, &native)) return fsinternal::failArgument(resBadStream);
  fsClose(stream);
  if (mode != kOpenRead && ::access(native.c_str(), F_OK) != 0) {
    if (!mayCreate) return failOs(resFileMissing);
    FILE* created = std::fopen(native.c_str(), "wb");
    if (!created) return failOs(resCannotCreate);
    std::fclose(created);
  }
  const char* how = mode == kOpenRead ? "rb" : mode == kOpenWrite ? "wb" : mode == kOpenAppendRead ? "ab+" : "w+b";
  errno = 0;
  stream->file = std::fopen(native.c_str(), how);
  if (!stream->file) {
    if (mode == kOpenRead) return failOs(resReadError);
    if (mode == kOpenWrite || mode == kOpenAppendRead) return failOs(resWriteError);
    return failOs(resCannotCreate);
  }
  return resOk;
}

void fsClose(FileStream* stream) {
  if (stream && stream->file) {
    std::fclose(stream->file);
    stream->file = nullptr;
  }
}

bool fsFileExists(const FileStream* stream) {
  std::string native;
  if (!fsinternal::nativePath(stream, &native)) return false;
  struct stat st;
  if (::stat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  FILE* f = std::fopen(native.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

Result fsCheckReadableFile(const FileStream* stream) {
  std::string native;
  if (!fsinternal::nativePath(stream, &native)) return resBadStream;
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? resFileMissing : resReadError;
  if (!S_ISREG(st.st_mode)) return resNotAFile;
  return ::access(native.c_str(), R_OK) == 0 ? resOk : resReadError;
}

Result fsGetFileLength(const FileStream* stream, int64_t* length) {
  using fsinternal::failOs;
  *length = 0;
  std::string native;
  if (!fsinternal::nativePath(stream, &native)) return fsinternal::failArgument(resBadStream);
  FILE* f = std::fopen(native.c_str(), "rb");
  if (!f) return failOs(resReadError);
  Result r = resOk;
  if (fseeko(f, 0, SEEK_END) != 0) r = failOs(resSeekError);
  else *length = ftello(f);
  std::fclose(f);
  return r;
}

Result fsGetOpenFileLength(FileStream* stream, int64_t* length) {
  using fsinternal::failOs;
  *length = 0;
  if (!stream || !stream->file) return fsinternal::fail(resSeekError, FsSide::None, EBADF);
  const off_t here = ftello(stream->file);
  if (here < 0 || fseeko(stream->file, 0, SEEK_END) != 0) return failOs(resSeekError);
  *length = ftello(stream->file);
  return fseeko(stream->file, here, SEEK_SET) == 0 ? resOk : failOs(resSeekError);
}

Result fsSetFileLength(FileStream* stream, int64_t length) {
  if (!stream || !stream->file || length < 0) return fsinternal::failArgument(resBadStream);
  if (fsFlushBuffer(stream) != resOk) return resBadStream;  // the flush kept its cause
  if (std::fflush(stream->file) != 0 || ::ftruncate(fileno(stream->file), length) != 0)
    return fsinternal::failOs(resBadStream);
  return resOk;
}

namespace {

// A failure of one side of a copy: the cause names that side.
Result copyFailure(Result code, FsSide side) { return fsinternal::fail(code, side, fsLastFailure().error); }

}  // namespace

Result fsCopyFile(FileStream* source, FileStream* destination, bool overwrite) {
  if (!source || !destination) return fsinternal::failArgument(resReadError);
  if (!fsFileExists(source)) return fsinternal::fail(resReadError, FsSide::Source, ENOENT);
  if (fsSameFile(source, destination)) return fsinternal::fail(resSameFile, FsSide::Destination, EEXIST);
  if (!overwrite && fsFileExists(destination)) return fsinternal::fail(resDestinationExists, FsSide::Destination, EEXIST);
  if (fsOpen(source, kOpenRead, false) != resOk) return copyFailure(resReadError, FsSide::Source);
  if (fsOpen(destination, kOpenWrite, true) != resOk) {
    fsClose(source);
    return copyFailure(resReadError, FsSide::Destination);
  }
  int64_t length = 0;
  Result r = fsGetOpenFileLength(source, &length);
  if (r != resOk) r = copyFailure(r, FsSide::Source);
  // One chunk the size of the file when memory allows (at most 8 MiB at a
  // time), else 1024 bytes.
  size_t chunk = length > (8 << 20) ? (8 << 20) : static_cast<size_t>(length > 0 ? length : 1);
  std::vector<char> bytes;
  try {
    bytes.resize(chunk);
  } catch (const std::bad_alloc&) {
    chunk = 1024;
    bytes.resize(chunk);
  }
  while (r == resOk) {
    const size_t got = std::fread(bytes.data(), 1, chunk, source->file);
    if (got == 0) {
      if (std::ferror(source->file)) r = fsinternal::failOs(resReadError, FsSide::Source);
      break;
    }
    if (std::fwrite(bytes.data(), 1, got, destination->file) != got)
      r = fsinternal::failOs(resWriteError, FsSide::Destination);
  }
  fsClose(source);
  if (destination->file && std::fclose(destination->file) != 0 && r == resOk)
    r = fsinternal::failOs(resWriteError, FsSide::Destination);
  destination->file = nullptr;
  return r;
}

Result fsDeleteFile(const FileStream* stream) {
  std::string native;
  if (!fsinternal::nativePath(stream, &native)) return fsinternal::failArgument(resFileMissing);
  return std::remove(native.c_str()) == 0 ? resOk : fsinternal::failOs(resFileMissing);
}

Result fsRenameFile(FileStream* stream, const char16_t* newPath) {
  std::string from, to;
  if (!fsinternal::nativePath(stream, &from)) return fsinternal::fail(resBadStream, FsSide::Source, EINVAL);
  if (!pathToNative(newPath, &to)) return fsinternal::fail(resBadStream, FsSide::Destination, EINVAL);
  // An existing file of the new name is never replaced.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    const int error = errno;
    // EEXIST and a missing folder of the new name are about the destination.
    const bool destination = error == EEXIST || (error == ENOENT && ::access(from.c_str(), F_OK) == 0);
    return fsinternal::fail(resBadStream, destination ? FsSide::Destination : FsSide::Source, error);
  }
  fsInitStream(stream, newPath);
  return resOk;
}

Result fsReplaceFile(FileStream* stream, const char16_t* targetPath) {
  std::string from, to;
  if (!fsinternal::nativePath(stream, &from)) return fsinternal::fail(resBadStream, FsSide::Source, EINVAL);
  if (!pathToNative(targetPath, &to)) return fsinternal::fail(resBadStream, FsSide::Destination, EINVAL);
  // One step: the target is the old file or the new one, never neither.
  if (::rename(from.c_str(), to.c_str()) != 0) return fsinternal::failOs(resBadStream);
  fsInitStream(stream, targetPath);
  return resOk;
}

Result fsCreateFolderPath(const char16_t* path) {
  const size_t n = wstrLength(path);
  if (n < 4 && !(n >= 1 && path[0] == u'/')) return fsinternal::failArgument(resBadStream);
  size_t rootEnd;
  if (path[0] == u'\\' && path[1] == u'\\') {
    // \\server\share\ : the root ends after the share's backslash.
    size_t i = 2, seps = 0;
    while (i < n && seps < 2) seps += path[i++] == u'\\';
    if (seps < 2) return fsinternal::failArgument(resBadStream);
    rootEnd = i;
  } else if (((path[0] | 0x20) >= u'a' && (path[0] | 0x20) <= u'z') && path[1] == u':' && path[2] == u'\\') {
    rootEnd = 3;
  } else if (path[0] == u'/') {
    rootEnd = 1;
  } else {
    return fsinternal::failArgument(resBadStream);
  }
  for (size_t i = rootEnd; i < n; ++i)
    if (path[i] == u':') return fsinternal::failArgument(resBadStream);
  std::string native;
  if (!pathToNative(path, &native)) return fsinternal::failArgument(resBadStream);
  // Create every missing folder from the root down.
  for (size_t i = 1; i <= native.size(); ++i) {
    if (i != native.size() && native[i] != '/') continue;
    const std::string prefix = native.substr(0, i);
    struct stat st;
    if (::stat(prefix.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return fsinternal::fail(resBadStream, FsSide::File, ENOTDIR);
      continue;
    }
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return fsinternal::failOs(resBadStream);
  }
  return resOk;
}

bool fsIsFolder(const char16_t* path) {
  std::string native;
  struct stat st;
  return pathToNative(path, &native) && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
