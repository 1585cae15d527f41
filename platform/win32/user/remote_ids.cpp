// Window handles are (block << 16) | index. A process takes a block of 65535
// handles from the "blocks" file of the runtime folder (an array of owner
// process ids, one 32-bit word per block, word 0 the next block to look at),
// reusing only blocks whose owner has ended, and oldest first.
#include "platform/win32/user/remote_ids.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/kernel/runtime_dir.h"
#include "platform/win32/user/wm_text.h"

namespace wm {
namespace {

constexpr uint32_t kFirstBlock = 2;  // block 1 holds the desktop window
constexpr uint32_t kLastBlock = 0xFFFE;
// Without a runtime folder the process talks to no other and takes this block
// for itself, so that it can still show a window (to say what is wrong).
constexpr uint32_t kPrivateBlock = 0xFFFF;

struct LocalIds {
  std::mutex m;
  // This process's blocks, read without the lock: written once each, then counted.
  static constexpr int kMaxBlocks = 256;
  std::atomic<uint32_t> blocks[kMaxBlocks] = {};
  std::atomic<int> blockCount{0};
  uint32_t block = 0;
  uint32_t next = 0;  // next index in `block`; 0 = take a block
  std::unordered_map<std::string, UINT> messages;
  std::unordered_map<uint32_t, DWORD> owners;  // blocks of other processes, as last read
};

LocalIds& ids() {
  static auto* l = new LocalIds;
  return *l;
}

class LockedFile {
 public:
  explicit LockedFile(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~LockedFile() {
    if (fd_ >= 0) {
      flock(fd_, LOCK_UN);
      close(fd_);
    }
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

uint32_t readWord(int fd, uint32_t index) {
  uint32_t v = 0;
  if (pread(fd, &v, sizeof v, static_cast<off_t>(index) * 4) != sizeof v) return 0;
  return v;
}

bool writeWord(int fd, uint32_t index, uint32_t v) {
  return pwrite(fd, &v, sizeof v, static_cast<off_t>(index) * 4) == sizeof v;
}

uint32_t takeBlock() {
  std::string dir = windowsDir();
  if (dir.empty()) return 0;
  LockedFile f(dir + "/blocks");
  if (f.fd() < 0) return 0;
  uint32_t cursor = readWord(f.fd(), 0);
  const uint32_t span = kLastBlock - kFirstBlock + 1;
  for (uint32_t i = 0; i < span; ++i) {
    uint32_t b = kFirstBlock + (cursor + i) % span;
    uint32_t owner = readWord(f.fd(), b);
    if (owner && owner != static_cast<uint32_t>(getpid()) && processAlive(owner)) continue;
    if (owner == static_cast<uint32_t>(getpid()) && isLocalBlock(b << 16)) continue;
    if (!writeWord(f.fd(), b, static_cast<uint32_t>(getpid()))) return 0;
    writeWord(f.fd(), 0, (b - kFirstBlock + 1) % span);
    return b;
  }
  return 0;
}

}  // namespace

bool processAlive(DWORD pid) { return pid && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

std::string windowsDir() {
  std::string root = krnRuntimeDir();
  if (root.empty()) return {};
  std::string dir = root + "/windows";
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return {};
  if ((st.st_mode & 0777) != 0700) chmod(dir.c_str(), 0700);
  return dir;
}

std::string socketPathOf(DWORD pid) {
  std::string dir = windowsDir();
  return dir.empty() ? std::string() : dir + "/" + std::to_string(pid) + ".sock";
}

uint32_t allocateHandle() {
  LocalIds& l = ids();
  std::lock_guard g(l.m);
  if (l.next == 0 || l.next > 0xFFFF) {
    if (l.blockCount.load() >= LocalIds::kMaxBlocks) return 0;
    uint32_t b = takeBlock();
    if (!b && windowsDir().empty()) {
      for (int i = 0; i < l.blockCount.load(); ++i)
        if (l.blocks[i].load() == kPrivateBlock) return 0;  // used up already
      b = kPrivateBlock;
    }
    if (!b) return 0;
    int n = l.blockCount.load();
    l.blocks[n].store(b);
    l.blockCount.store(n + 1);
    l.block = b;
    l.next = 1;
  }
  return (l.block << 16) | l.next++;
}

bool isLocalBlock(uint32_t handle) {
  LocalIds& l = ids();
  const uint32_t block = handle >> 16;
  const int n = l.blockCount.load();
  for (int i = 0; i < n; ++i)
    if (l.blocks[i].load(std::memory_order_relaxed) == block) return true;
  return false;
}

// A block changes hands only when its owner has ended, so an owner read once
// stays the owner while it lives: the blocks file is read again only for a
// block not seen before or whose owner has gone.
DWORD handleOwner(uint32_t handle) {
  const uint32_t block = handle >> 16;
  if (block < kFirstBlock || block > kLastBlock || (handle & 0xFFFF) == 0 || isLocalBlock(handle)) return 0;
  LocalIds& l = ids();
  {
    std::lock_guard g(l.m);
    auto it = l.owners.find(block);
    if (it != l.owners.end()) {
      if (processAlive(it->second)) return it->second;
      l.owners.erase(it);
    }
  }
  std::string dir = windowsDir();
  if (dir.empty()) return 0;
  int fd = open((dir + "/blocks").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  uint32_t owner = readWord(fd, block);
  close(fd);
  if (owner == static_cast<uint32_t>(getpid()) || !processAlive(owner)) return 0;
  std::lock_guard g(l.m);
  l.owners[block] = owner;
  return owner;
}

UINT registerMessageName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name.find('\n') != std::string::npos || name.find('\0') != std::string::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string key;
  for (char c : name) key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  LocalIds& l = ids();
  {
    std::lock_guard g(l.m);
    auto it = l.messages.find(key);
    if (it != l.messages.end()) return it->second;
  }
  std::string dir = windowsDir();
  if (dir.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  LockedFile f(dir + "/messages");
  if (f.fd() < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  std::string all;
  char buf[4096];
  ssize_t n;
  off_t off = 0;
  while ((n = pread(f.fd(), buf, sizeof buf, off)) > 0) {
    all.append(buf, static_cast<size_t>(n));
    off += n;
  }
  UINT index = 0;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) break;
    if (all.compare(start, end - start, key) == 0) break;
    ++index;
    start = end + 1;
  }
  if (start >= all.size() || all.find('\n', start) == std::string::npos) {
    if (index >= 0x3FFF) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    std::string line = key + "\n";
    // A torn last line (a writer that died) is cut off before appending.
    if (ftruncate(f.fd(), static_cast<off_t>(start)) != 0 ||
        pwrite(f.fd(), line.data(), line.size(), static_cast<off_t>(start)) != static_cast<ssize_t>(line.size())) {
      SetLastError(ERROR_WRITE_PROTECT);
      return 0;
    }
  }
  UINT atom = 0xC000 + index;
  std::lock_guard g(l.m);
  l.messages[key] = atom;
  return atom;
}

}  // namespace wm
