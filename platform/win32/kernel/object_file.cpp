#include "platform/win32/kernel/object_file.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/kernel/runtime_dir.h"
#include "platform/win32/kernel/win_error.h"

namespace krn {
namespace {

constexpr off_t kPresenceByte = 1;
constexpr off_t kGuardByte = 2;
constexpr size_t kMaxPlainName = 160;

struct flock byteLock(off_t byte, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  return fl;
}

// Whether another open file description holds the presence byte.
bool othersPresent(int fd) {
  struct flock fl = byteLock(kPresenceByte, F_WRLCK);
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

bool samePath(int fd, const std::string& path) {
  struct stat a, b;
  return fstat(fd, &a) == 0 && lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Long names would overflow the 255-byte limit of a file name once escaped: they
// keep a readable start and end in a hash of the whole name.
std::string fileNameFor(const std::string& name) {
  std::string escaped = krnEscapeObjectName(name);
  if (escaped.size() <= kMaxPlainName) return escaped;
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  char tail[24];
  snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(h));
  return escaped.substr(0, kMaxPlainName) + tail;
}

}  // namespace

bool lockByte(int fd, off_t byte, short type, bool wait) {
  struct flock fl = byteLock(byte, type);
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}

void unlockByte(int fd, off_t byte) {
  struct flock fl = byteLock(byte, F_UNLCK);
  fcntl(fd, F_OFD_SETLK, &fl);
}

std::unique_ptr<ObjectFile> ObjectFile::open(const std::string& name, const char* suffix, Mode mode,
                                             const Setup& setup, bool& existed) {
  existed = false;
  const std::string dir = krnRuntimeDir();
  if (dir.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const std::string path = dir + "/" + fileNameFor(name) + suffix;
  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (mode == Mode::create ? O_CREAT : 0);

  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
      SetLastError(errno == ELOOP ? ERROR_ACCESS_DENIED : errorFromErrno(errno));
      return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
      ::close(fd);
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    if (!lockByte(fd, kGuardByte, F_WRLCK, true)) {
      failWithErrno();
      ::close(fd);
      return nullptr;
    }
    if (!samePath(fd, path)) {  // removed by its last holder meanwhile: try the new one
      ::close(fd);
      continue;
    }
    existed = othersPresent(fd);
    if (!existed && mode == Mode::openExisting) {
      unlink(path.c_str());  // left by a process that ended without closing it
      ::close(fd);
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    if (!lockByte(fd, kPresenceByte, F_RDLCK, false)) {
      failWithErrno();
      ::close(fd);
      return nullptr;
    }
    if (!existed && ftruncate(fd, 0) != 0) {
      failWithErrno();
      ::close(fd);
      return nullptr;
    }
    std::unique_ptr<ObjectFile> file(new ObjectFile(path, fd));
    if (setup && !setup(fd, !existed)) return nullptr;  // the destructor lets go
    unlockByte(fd, kGuardByte);
    return file;
  }
  SetLastError(ERROR_SHARING_VIOLATION);
  return nullptr;
}

ObjectFile::~ObjectFile() {
  // Closing the descriptor drops every lock of this description, the guard
  // included, so the check and the removal happen under the guard.
  lockByte(fd_, kGuardByte, F_WRLCK, true);
  unlockByte(fd_, kPresenceByte);
  if (!othersPresent(fd_) && samePath(fd_, path_)) unlink(path_.c_str());
  ::close(fd_);
}

}  // namespace krn
