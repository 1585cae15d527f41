// Attributes, deleting, folders, moving and copying.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/kernel/files.h"
#include "platform/win32/kernel/path_text.h"
#include "platform/win32/kernel/text16.h"
#include "platform/win32/kernel/win_error.h"

namespace {

using krn::failWith;
using krn::failWithErrno;

// ENOENT means a missing folder on the way (Windows: path not found) or a
// missing last component (file not found).
BOOL failMissing(const std::string& path) {
  int err = errno;
  if (err == ENOENT) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
      struct stat st;
      if (stat(path.substr(0, slash).c_str(), &st) != 0) return failWith(ERROR_PATH_NOT_FOUND);
    }
    return failWith(ERROR_FILE_NOT_FOUND);
  }
  return failWith(krn::errorFromErrno(err));
}

template <class F>
BOOL withPath16(LPCWSTR text, F&& f) {
  if (!text) return failWith(ERROR_INVALID_PARAMETER);
  auto narrow = krn::utf8FromUtf16(text);
  if (!narrow) return failWith(ERROR_INVALID_NAME);
  return f(narrow->c_str());
}

bool copyContents(int from, int to) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(from, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return false;
      done += w;
    }
  }
}

// Copies a regular file; newFile must not exist when exclusive.
BOOL copyFile(const std::string& from, const std::string& to, bool exclusive) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return failMissing(from);
  struct stat st;
  if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(in);
    return failWith(ERROR_ACCESS_DENIED);
  }
  struct stat target;
  if (stat(to.c_str(), &target) == 0 && target.st_dev == st.st_dev && target.st_ino == st.st_ino) {
    close(in);
    return failWith(exclusive ? ERROR_FILE_EXISTS : ERROR_SHARING_VIOLATION);  // never truncate the source
  }
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  int out = open(to.c_str(), flags, st.st_mode & 07777);
  if (out < 0) {
    BOOL r = errno == EEXIST ? failWith(ERROR_FILE_EXISTS) : failMissing(to);
    close(in);
    return r;
  }
  bool ok = copyContents(in, out);
  int err = errno;
  close(in);
  ok = close(out) == 0 && ok;
  if (!ok) {
    unlink(to.c_str());
    errno = err;
    return failWithErrno();
  }
  fchmodat(AT_FDCWD, to.c_str(), st.st_mode & 07777, 0);
  return TRUE;
}

}  // namespace

DWORD GetFileAttributesA(LPCSTR fileName) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  const std::string path = krn::posixPath(fileName);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    failMissing(path);
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributesA(LPCSTR fileName, DWORD attributes) {
  if (!fileName) return failWith(ERROR_INVALID_PARAMETER);
  const std::string path = krn::posixPath(fileName);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return failMissing(path);
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? mode & ~static_cast<mode_t>(0222) : mode | S_IWUSR;
  if (chmod(path.c_str(), mode) != 0) return failWithErrno();
  return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName) {
  if (!fileName) return failWith(ERROR_INVALID_PARAMETER);
  const std::string path = krn::posixPath(fileName);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return failMissing(path);
  if (S_ISDIR(st.st_mode)) return failWith(ERROR_ACCESS_DENIED);
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return failWith(ERROR_ACCESS_DENIED);
  if (unlink(path.c_str()) != 0) return failWithErrno();
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName) {
  return withPath16(fileName, [](const char* p) { return DeleteFileA(p); });
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES) {
  if (!pathName || !*pathName) return failWith(ERROR_INVALID_PARAMETER);
  const std::string path = krn::posixPath(pathName);
  if (mkdir(path.c_str(), 0777) != 0) return errno == ENOENT ? failWith(ERROR_PATH_NOT_FOUND) : failWithErrno();
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES attributes) {
  return withPath16(pathName, [&](const char* p) { return CreateDirectoryA(p, attributes); });
}

BOOL RemoveDirectoryA(LPCSTR pathName) {
  if (!pathName) return failWith(ERROR_INVALID_PARAMETER);
  const std::string path = krn::posixPath(pathName);
  if (rmdir(path.c_str()) != 0) {
    if (errno == ENOTDIR) return failWith(ERROR_DIRECTORY);
    if (errno == EEXIST) return failWith(ERROR_DIR_NOT_EMPTY);
    return failMissing(path);
  }
  return TRUE;
}

BOOL MoveFileA(LPCSTR existingFileName, LPCSTR newFileName) {
  if (!existingFileName || !newFileName) return failWith(ERROR_INVALID_PARAMETER);
  const std::string from = krn::posixPath(existingFileName);
  const std::string to = krn::posixPath(newFileName);
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return failMissing(from);
  // renameat2 with RENAME_NOREPLACE never replaces the new name, even in a race.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
  if (errno == EEXIST) return failWith(ERROR_ALREADY_EXISTS);
  if (errno == EXDEV && S_ISREG(st.st_mode)) {
    if (!copyFile(from, to, true)) return FALSE;
    if (unlink(from.c_str()) != 0) {
      unlink(to.c_str());
      return failWithErrno();
    }
    return TRUE;
  }
  if (errno == EXDEV) return failWith(ERROR_NOT_SAME_DEVICE);
  return failMissing(to);
}

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName) {
  if (!existingFileName || !newFileName) return failWith(ERROR_INVALID_PARAMETER);
  auto from = krn::utf8FromUtf16(existingFileName);
  auto to = krn::utf8FromUtf16(newFileName);
  if (!from || !to) return failWith(ERROR_INVALID_NAME);
  return MoveFileA(from->c_str(), to->c_str());
}

BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists) {
  if (!existingFileName || !newFileName) return failWith(ERROR_INVALID_PARAMETER);
  return copyFile(krn::posixPath(existingFileName), krn::posixPath(newFileName), failIfExists != FALSE);
}
