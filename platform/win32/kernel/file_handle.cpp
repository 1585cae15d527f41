// CreateFileA and the calls on its handles: a descriptor in the kernel table.
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/kernel/files.h"
#include "platform/win32/kernel/handle_table.h"
#include "platform/win32/kernel/path_text.h"
#include "platform/win32/kernel/text16.h"
#include "platform/win32/kernel/win_error.h"

namespace {

using krn::failWith;
using krn::failWithErrno;

class FileObject : public krn::KernelObject {
 public:
  explicit FileObject(int fd) : fd(fd) {}
  ~FileObject() override { close(fd); }
  const int fd;
};

int openFlags(DWORD access, DWORD disposition, bool& ok) {
  ok = true;
  int flags = O_CLOEXEC;
  const bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
  flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  switch (disposition) {
    case CREATE_NEW: return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case OPEN_EXISTING: return flags;
    case OPEN_ALWAYS: return flags | O_CREAT;
    case TRUNCATE_EXISTING:
      if (!write) break;
      return flags | O_TRUNC;
    default: break;
  }
  ok = false;
  return 0;
}

HANDLE fail(DWORD code) {
  SetLastError(code);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE) {
  if (!fileName || !*fileName) return fail(ERROR_INVALID_PARAMETER);
  bool ok;
  const int flags = openFlags(desiredAccess, creationDisposition, ok);
  if (!ok) return fail(ERROR_INVALID_PARAMETER);
  const std::string path = krn::posixPath(fileName);
  struct stat before;
  const bool existed = stat(path.c_str(), &before) == 0;
  if (existed && S_ISDIR(before.st_mode)) return fail(ERROR_ACCESS_DENIED);
  const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int fd = open(path.c_str(), flags, mode);
  if (fd < 0) {
    if (errno == EEXIST) return fail(ERROR_FILE_EXISTS);
    if (errno == ENOENT && (flags & O_CREAT)) return fail(ERROR_PATH_NOT_FOUND);
    return fail(krn::errorFromErrno(errno));
  }
  HANDLE h = krn::insertObject(std::make_shared<FileObject>(fd));
  if (!h) return INVALID_HANDLE_VALUE;
  const bool reportsExisting = creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
  SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile) {
  if (!fileName) return fail(ERROR_INVALID_PARAMETER);
  auto narrow = krn::utf8FromUtf16(fileName);
  if (!narrow) return fail(ERROR_INVALID_NAME);
  return CreateFileA(narrow->c_str(), desiredAccess, shareMode, attributes, creationDisposition, flagsAndAttributes,
                     templateFile);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPVOID overlapped) {
  if (bytesRead) *bytesRead = 0;
  auto object = krn::findTyped<FileObject>(file);
  if (!object) return FALSE;
  if ((!buffer && bytesToRead) || overlapped) return failWith(ERROR_INVALID_PARAMETER);
  auto* out = static_cast<char*>(buffer);
  DWORD done = 0;
  while (done < bytesToRead) {
    ssize_t n = read(object->fd, out + done, bytesToRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (bytesRead) *bytesRead = done;
      return errno == EBADF ? failWith(ERROR_ACCESS_DENIED) : failWithErrno();
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (bytesRead) *bytesRead = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPVOID overlapped) {
  if (bytesWritten) *bytesWritten = 0;
  auto object = krn::findTyped<FileObject>(file);
  if (!object) return FALSE;
  if ((!buffer && bytesToWrite) || overlapped) return failWith(ERROR_INVALID_PARAMETER);
  const auto* in = static_cast<const char*>(buffer);
  DWORD done = 0;
  while (done < bytesToWrite) {
    ssize_t n = write(object->fd, in + done, bytesToWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (bytesWritten) *bytesWritten = done;
      return errno == EBADF ? failWith(ERROR_ACCESS_DENIED) : failWithErrno();
    }
    done += static_cast<DWORD>(n);
  }
  if (bytesWritten) *bytesWritten = done;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod) {
  auto object = krn::findTyped<FileObject>(file);
  if (!object) return INVALID_SET_FILE_POINTER;
  // Without a high part the distance is a signed 32-bit value.
  const int64_t move = distanceHigh
                           ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                                  static_cast<uint32_t>(distance))
                           : distance;
  const int whence = moveMethod == FILE_BEGIN ? SEEK_SET : moveMethod == FILE_CURRENT ? SEEK_CUR
                     : moveMethod == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  off_t pos = lseek(object->fd, move, whence);
  if (pos < 0) {
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : krn::errorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
  SetLastError(ERROR_SUCCESS);  // callers tell a real 0xFFFFFFFF position by the last error
  return static_cast<DWORD>(pos);
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
  auto object = krn::findTyped<FileObject>(file);
  if (!object) return INVALID_FILE_SIZE;
  struct stat st;
  if (fstat(object->fd, &st) != 0) {
    failWithErrno();
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<uint64_t>(st.st_size);
  if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

BOOL SetEndOfFile(HANDLE file) {
  auto object = krn::findTyped<FileObject>(file);
  if (!object) return FALSE;
  off_t pos = lseek(object->fd, 0, SEEK_CUR);
  if (pos < 0 || ftruncate(object->fd, pos) != 0) return errno == EINVAL ? failWith(ERROR_ACCESS_DENIED) : failWithErrno();
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  auto object = krn::findTyped<FileObject>(file);
  if (!object) return FALSE;
  if (fsync(object->fd) != 0 && errno != EINVAL) return failWithErrno();
  return TRUE;
}
