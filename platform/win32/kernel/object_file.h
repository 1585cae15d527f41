#pragma once
// Named kernel objects as files in the runtime folder (inside the layer).
//
// A process that holds an object keeps the file open and a shared
// open-file-description lock on its presence byte. An object "exists" while some
// other process holds that lock; the last process to let go removes the file.
// Creating, opening and letting go happen under an exclusive guard byte, so two
// processes that create the same name at once agree on who made it. The owner
// byte is free for the object's own use (the mutex lock).

#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>

#include "platform/win32/types.h"

namespace krn {

// Checks a caller's object name and returns it without a "Local\" or "Global\"
// prefix. Null gives ERROR_INVALID_PARAMETER, '/', ".." or more than MAX_PATH
// bytes ERROR_INVALID_NAME; the last error is set and false returned.
bool checkObjectName(const char* name, std::string& plain);

constexpr off_t kOwnerByte = 0;

class ObjectFile {
 public:
  enum class Mode { create, openExisting };
  // Runs under the guard once the caller's file is open: fresh is true when no
  // other process held the object (its old contents are gone). Returns false to
  // give up (last error set).
  using Setup = std::function<bool(int fd, bool fresh)>;

  // Opens or creates the object file `<escaped name><suffix>`. existed tells
  // whether another process already held it. Null with the last error set on
  // failure (ERROR_FILE_NOT_FOUND when opening a name nobody holds).
  static std::unique_ptr<ObjectFile> open(const std::string& name, const char* suffix, Mode mode,
                                          const Setup& setup, bool& existed);
  ~ObjectFile();

  int fd() const { return fd_; }

  ObjectFile(const ObjectFile&) = delete;
  ObjectFile& operator=(const ObjectFile&) = delete;

 private:
  ObjectFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_;
};

// Open-file-description locks on one byte; wait blocks (F_OFD_SETLKW).
bool lockByte(int fd, off_t byte, short type, bool wait);
void unlockByte(int fd, off_t byte);

}  // namespace krn
