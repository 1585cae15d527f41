// Mutexes: an owner thread and a recursion count in this process, and for named
// mutexes an exclusive lock on the owner byte of the object file, taken while a
// thread of this process owns it. The first byte of the file says whether the
// mutex is held: an owner that dies leaves it at 1, and the next owner sees an
// abandoned mutex. A thread that ends while it owns mutexes abandons them the
// same way.
#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include <unistd.h>

#include "platform/win32/kernel/handle_table.h"
#include "platform/win32/kernel/object_file.h"
#include "platform/win32/kernel/sync.h"
#include "platform/win32/kernel/text16.h"

namespace {

using krn::Clock;

class MutexObject;

struct Registry {
  std::mutex lock;
  std::map<std::string, std::weak_ptr<MutexObject>> byName;
};

Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

// The mutexes a thread owns; when the thread ends they are abandoned.
struct OwnedByThread {
  std::vector<std::weak_ptr<MutexObject>> mutexes;
  ~OwnedByThread();
};
thread_local OwnedByThread t_owned;

void noteOwned(const std::shared_ptr<MutexObject>& m) { t_owned.mutexes.push_back(m); }

void noteReleased(const MutexObject* m) {
  auto& list = t_owned.mutexes;
  std::erase_if(list, [m](const std::weak_ptr<MutexObject>& w) {
    auto alive = w.lock();
    return !alive || alive.get() == m;
  });
}

class MutexObject : public krn::KernelObject, public std::enable_shared_from_this<MutexObject> {
 public:
  MutexObject(std::string name, std::unique_ptr<krn::ObjectFile> file)
      : name_(std::move(name)), file_(std::move(file)) {}

  ~MutexObject() override {
    if (name_.empty()) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byName.find(name_);
    if (it != r.byName.end() && it->second.expired()) r.byName.erase(it);
  }

  bool waitable() const override { return true; }

  DWORD waitUntil(Clock::time_point deadline) override {
    const pid_t self = gettid();
    std::unique_lock<std::mutex> lock(m_);
    if (owner_ == self) {
      ++count_;
      return WAIT_OBJECT_0;
    }
    while (owner_ != 0) {
      if (deadline == Clock::time_point::max()) {
        freed_.wait(lock);
      } else if (Clock::now() >= deadline) {
        return WAIT_TIMEOUT;
      } else {
        freed_.wait_until(lock, deadline);
      }
    }
    owner_ = self;  // claimed: other threads of this process wait on freed_
    count_ = 0;
    const bool abandonedHere = abandoned_;
    abandoned_ = false;
    if (!file_) {
      count_ = 1;
      noteOwned(shared_from_this());
      return abandonedHere ? WAIT_ABANDONED : WAIT_OBJECT_0;
    }
    lock.unlock();
    const bool got = lockAcrossProcesses(deadline);
    lock.lock();
    if (!got) {
      owner_ = 0;
      abandoned_ = abandonedHere;
      freed_.notify_one();
      return WAIT_TIMEOUT;
    }
    char held = 0;
    const bool abandoned = pread(file_->fd(), &held, 1, 0) == 1 && held == 1;
    held = 1;
    (void)!pwrite(file_->fd(), &held, 1, 0);
    count_ = 1;
    noteOwned(shared_from_this());
    return abandoned || abandonedHere ? WAIT_ABANDONED : WAIT_OBJECT_0;
  }

  void undoWait() override { release(); }

  BOOL release() {
    std::lock_guard<std::mutex> lock(m_);
    if (owner_ != gettid() || count_ == 0) {
      SetLastError(ERROR_NOT_OWNER);
      return FALSE;
    }
    if (--count_ == 0) {
      if (file_) {
        const char held = 0;
        (void)!pwrite(file_->fd(), &held, 1, 0);
        krn::unlockByte(file_->fd(), krn::kOwnerByte);
      }
      owner_ = 0;
      freed_.notify_one();
      noteReleased(this);
    }
    return TRUE;
  }

  // The owning thread ended: the mutex is free, and its next owner is told it
  // was abandoned (the held byte stays 1 for other processes).
  void abandonBy(pid_t thread) {
    std::lock_guard<std::mutex> lock(m_);
    if (owner_ != thread || count_ == 0) return;
    count_ = 0;
    owner_ = 0;
    abandoned_ = true;
    if (file_) krn::unlockByte(file_->fd(), krn::kOwnerByte);
    freed_.notify_one();
  }

 private:
  bool lockAcrossProcesses(Clock::time_point deadline) {
    const int fd = file_->fd();
    if (deadline == Clock::time_point::max()) return krn::lockByte(fd, krn::kOwnerByte, F_WRLCK, true);
    auto pause = std::chrono::microseconds(200);
    for (;;) {
      if (krn::lockByte(fd, krn::kOwnerByte, F_WRLCK, false)) return true;
      const auto now = Clock::now();
      if (now >= deadline) return false;
      std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
      pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
  }

  std::string name_;
  std::unique_ptr<krn::ObjectFile> file_;
  std::mutex m_;
  std::condition_variable freed_;
  pid_t owner_ = 0;
  uint32_t count_ = 0;
  bool abandoned_ = false;
};

OwnedByThread::~OwnedByThread() {
  const pid_t self = gettid();
  auto owned = std::move(mutexes);
  for (auto& weak : owned)
    if (auto m = weak.lock()) m->abandonBy(self);
}

// The mutex of that name this process already holds, or one opened from the
// runtime folder. existed: another handle (here or in another process) had it.
std::shared_ptr<MutexObject> findOrOpen(const std::string& name, krn::ObjectFile::Mode mode, bool& existed) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.byName.find(name);
  if (it != r.byName.end()) {
    if (auto alive = it->second.lock()) {
      existed = true;
      return alive;
    }
  }
  auto file = krn::ObjectFile::open(name, ".mutex", mode, nullptr, existed);
  if (!file) return nullptr;
  auto object = std::make_shared<MutexObject>(name, std::move(file));
  r.byName[name] = object;
  return object;
}

HANDLE handleFor(std::shared_ptr<MutexObject> object) { return krn::insertObject(std::move(object)); }

}  // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  std::shared_ptr<MutexObject> object;
  bool existed = false;
  if (!name || !*name) {
    object = std::make_shared<MutexObject>(std::string(), nullptr);
  } else {
    std::string plain;
    if (!krn::checkObjectName(name, plain)) return nullptr;
    object = findOrOpen(plain, krn::ObjectFile::Mode::create, existed);
    if (!object) return nullptr;
  }
  // The creator's initial ownership; an existing mutex keeps its owner.
  if (initialOwner && !existed) object->waitUntil(Clock::time_point::max());
  HANDLE h = handleFor(object);
  if (h) SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name) {
  if (!name) return CreateMutexA(attributes, initialOwner, nullptr);
  auto narrow = krn::utf8FromUtf16(name);
  if (!narrow) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  return CreateMutexA(attributes, initialOwner, narrow->c_str());
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
  std::string plain;
  if (!krn::checkObjectName(name, plain)) return nullptr;
  bool existed = false;
  auto object = findOrOpen(plain, krn::ObjectFile::Mode::openExisting, existed);
  if (!object) return nullptr;
  HANDLE h = handleFor(object);
  if (h) SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto object = krn::findTyped<MutexObject>(mutex);
  return object ? object->release() : FALSE;
}
