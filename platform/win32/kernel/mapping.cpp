// Named mappings are files in the runtime folder mapped MAP_SHARED (the runtime
// folder is normally a tmpfs, so this is memory); unnamed ones are memfds. A
// mapping object lives while a handle or a view holds it.
#include "platform/win32/kernel/mapping.h"

#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/kernel/handle_table.h"
#include "platform/win32/kernel/object_file.h"
#include "platform/win32/kernel/win_error.h"

namespace {

constexpr uint64_t kViewAlignment = 65536;

class MappingObject;

struct Registry {
  std::mutex lock;
  std::map<std::string, std::weak_ptr<MappingObject>> byName;
};

Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

class MappingObject : public krn::KernelObject {
 public:
  MappingObject(std::string name, std::unique_ptr<krn::ObjectFile> file, int fd, uint64_t size)
      : name_(std::move(name)), file_(std::move(file)), fd_(fd), size_(size) {}

  ~MappingObject() override {
    if (!file_) close(fd_);
    if (name_.empty()) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byName.find(name_);
    if (it != r.byName.end() && it->second.expired()) r.byName.erase(it);
  }

  int fd() const { return fd_; }
  uint64_t size() const { return size_; }

 private:
  std::string name_;
  std::unique_ptr<krn::ObjectFile> file_;
  int fd_;
  uint64_t size_;
};

struct View {
  size_t length;
  std::shared_ptr<MappingObject> mapping;
};

struct Views {
  std::mutex lock;
  std::map<const void*, View> byAddress;
};

Views& views() {
  static Views* v = new Views;
  return *v;
}

std::shared_ptr<MappingObject> openNamed(const std::string& name, krn::ObjectFile::Mode mode, uint64_t size,
                                         bool& existed) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.byName.find(name);
  if (it != r.byName.end()) {
    if (auto alive = it->second.lock()) {
      existed = true;
      return alive;
    }
  }
  uint64_t actual = 0;
  auto setup = [&](int fd, bool fresh) {
    if (fresh) {
      if (mode == krn::ObjectFile::Mode::openExisting) return krn::failWith(ERROR_FILE_NOT_FOUND) != FALSE;
      if (ftruncate(fd, static_cast<off_t>(size)) != 0) return krn::failWithErrno() != FALSE;
      actual = size;
      return true;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) return krn::failWithErrno() != FALSE;
    actual = static_cast<uint64_t>(st.st_size);
    return true;
  };
  auto file = krn::ObjectFile::open(name, ".map", mode, setup, existed);
  if (!file) return nullptr;
  const int fd = file->fd();
  auto object = std::make_shared<MappingObject>(name, std::move(file), fd, actual);
  r.byName[name] = object;
  return object;
}

}  // namespace

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD, DWORD maximumSizeHigh, DWORD maximumSizeLow,
                          LPCSTR name) {
  if (file != INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  const uint64_t size = (static_cast<uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
  if (size == 0 || size > static_cast<uint64_t>(INT64_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<MappingObject> object;
  bool existed = false;
  if (!name || !*name) {
    int fd = memfd_create("orvik-mapping", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      krn::failWithErrno();
      if (fd >= 0) close(fd);
      return nullptr;
    }
    object = std::make_shared<MappingObject>(std::string(), nullptr, fd, size);
  } else {
    std::string plain;
    if (!krn::checkObjectName(name, plain)) return nullptr;
    object = openNamed(plain, krn::ObjectFile::Mode::create, size, existed);
    if (!object) return nullptr;
  }
  HANDLE h = krn::insertObject(std::move(object));
  if (h) SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE OpenFileMappingA(DWORD, BOOL, LPCSTR name) {
  std::string plain;
  if (!krn::checkObjectName(name, plain)) return nullptr;
  bool existed = false;
  auto object = openNamed(plain, krn::ObjectFile::Mode::openExisting, 0, existed);
  if (!object) return nullptr;
  HANDLE h = krn::insertObject(std::move(object));
  if (h) SetLastError(ERROR_SUCCESS);
  return h;
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytesToMap) {
  auto object = krn::findTyped<MappingObject>(mapping);
  if (!object) return nullptr;
  const uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
  if (offset % kViewAlignment != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  if (offset >= object->size() || bytesToMap > object->size() - offset) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const size_t length = bytesToMap ? bytesToMap : static_cast<size_t>(object->size() - offset);
  int prot = PROT_READ;
  int flags = MAP_SHARED;
  // FILE_MAP_COPY alone asks for a private copy; its bit is also part of
  // FILE_MAP_ALL_ACCESS, which maps shared.
  if (desiredAccess == FILE_MAP_COPY) {
    prot |= PROT_WRITE;
    flags = MAP_PRIVATE;
  } else if (desiredAccess & FILE_MAP_WRITE) {
    prot |= PROT_WRITE;
  }
  void* address = mmap(nullptr, length, prot, flags, object->fd(), static_cast<off_t>(offset));
  if (address == MAP_FAILED) {
    krn::failWithErrno();
    return nullptr;
  }
  Views& v = views();
  std::lock_guard<std::mutex> guard(v.lock);
  v.byAddress[address] = View{length, std::move(object)};
  return address;
}

BOOL UnmapViewOfFile(LPCVOID baseAddress) {
  View view;
  {
    Views& v = views();
    std::lock_guard<std::mutex> guard(v.lock);
    auto it = v.byAddress.find(baseAddress);
    if (it == v.byAddress.end()) return krn::failWith(ERROR_INVALID_ADDRESS);
    view = std::move(it->second);
    v.byAddress.erase(it);
  }
  munmap(const_cast<void*>(baseAddress), view.length);
  return TRUE;  // the mapping object goes with `view` once nothing else holds it
}
