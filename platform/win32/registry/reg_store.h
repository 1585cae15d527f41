#pragma once
// The process's view of the registry store file, and its table of key handles.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/registry/reg_tree.h"

namespace reg {

// What a key handle stands for: a root, the folded path below it, and the
// rights it was opened with.
struct KeyRef {
  int root = 0;
  std::vector<std::string> path;
  DWORD access = 0;
};

class Store {
 public:
  static Store& instance();

  // The key behind a handle (a root or an id from the table); false for an unknown handle.
  bool lookup(HKEY handle, KeyRef& ref);
  HKEY addHandle(KeyRef ref);
  // False for an unknown handle; the roots close successfully.
  bool removeHandle(HKEY handle);

  // Runs `f` on the store as last written by any process.
  LONG read(const std::function<LONG(const Tree&)>& f);
  // Runs `f` under the store lock on the latest store and writes the store when
  // `f` answers ERROR_SUCCESS and sets `changed`.
  LONG change(const std::function<LONG(Tree&, bool& changed)>& f);

 private:
  struct Stamp {
    bool exists = false;
    uint64_t dev = 0, ino = 0, size = 0;
    int64_t mtime = 0, ctime = 0;
    bool operator==(const Stamp&) const = default;
  };

  void updatePaths();
  void refresh(bool locked);
  void loadFile(bool locked);
  void quarantine(const Stamp& bad, const std::string& why, bool locked);
  LONG save();
  bool lockFile();
  void unlockFile();
  Stamp statFile() const;
  bool headerGeneration(uint64_t& generation) const;

  std::mutex mutex_;
  std::string dir_, file_, lockPath_, badPath_;
  int lockFd_ = -1;
  Tree tree_;
  uint64_t generation_ = 0;
  Stamp stamp_;
  bool loaded_ = false;
  bool reported_ = false;

  std::mutex handleMutex_;
  std::unordered_map<uintptr_t, KeyRef> handles_;
  uintptr_t nextHandle_ = 0x1000;
};

}  // namespace reg
