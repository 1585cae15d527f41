// The resource store: blobs registered by the modules, looked up by module,
// type and name.
#include "platform/win32/controls/resource_store.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/win32/controls/resource_api.h"
#include "platform/win32/controls/resource_blob.h"
#include "platform/win32/kernel/kernel.h"

namespace ctl {
namespace {

struct Registered {
  const void* anchor = nullptr;
  HMODULE module = nullptr;  // found on first use: registration runs before the loader knows the module
  bool resolved = false;
  std::vector<BlobEntry> entries;
};

struct Store {
  std::mutex lock;
  std::vector<Registered> blobs;
  std::vector<const BlobEntry*> handles;  // HRSRC value - 1
};

Store& store() {
  static auto* s = new Store;
  return *s;
}

// The module holding a blob. The loader answers for shared objects; a blob in
// the executable itself (which cannot be opened again by its path) is the program's.
HMODULE moduleOf(Registered& r) {
  if (!r.resolved) {
    r.module = krnModuleFromAddress(r.anchor);
    if (!r.module) {
      Dl_info info;
      std::error_code ec;
      if (dladdr(r.anchor, &info) && info.dli_fname &&
          std::filesystem::equivalent(info.dli_fname, krnExecutablePath(), ec))
        r.module = GetModuleHandleA(nullptr);
    }
    // A plug-in's blob registers while the loader is still opening it: ask
    // again later until the module is known.
    r.resolved = r.module != nullptr;
  }
  return r.module;
}

const BlobEntry* find(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!module) module = GetModuleHandleA(nullptr);
  const ResourceKey n = keyOf(name), t = keyOf(type);
  Store& s = store();
  std::lock_guard g(s.lock);
  bool typeSeen = false;
  for (auto& r : s.blobs) {
    if (moduleOf(r) != module) continue;
    for (const auto& e : r.entries) {
      if (!(e.type == t)) continue;
      typeSeen = true;
      if (e.name == n) return &e;
    }
  }
  SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

}  // namespace

const void* findResourceData(HMODULE module, LPCSTR name, LPCSTR type, size_t* size) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BlobEntry* e = find(module, name, type);
  if (!e) return nullptr;
  if (size) *size = e->size;
  return e->data;
}

HRSRC findResourceHandle(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BlobEntry* e = find(module, name, type);
  if (!e) return nullptr;
  Store& s = store();
  std::lock_guard g(s.lock);
  for (size_t i = 0; i < s.handles.size(); ++i)
    if (s.handles[i] == e) return reinterpret_cast<HRSRC>(i + 1);
  s.handles.push_back(e);
  return reinterpret_cast<HRSRC>(s.handles.size());
}

const void* resourceData(HRSRC resource, size_t* size) {
  Store& s = store();
  std::lock_guard g(s.lock);
  const size_t i = reinterpret_cast<uintptr_t>(resource);
  if (i == 0 || i > s.handles.size()) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  const BlobEntry* e = s.handles[i - 1];
  if (!e) {
    // Its module was unloaded.
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  if (size) *size = e->size;
  return e->data;
}

}  // namespace ctl

void ctlRegisterResources(const void* anchor, const unsigned char* blob, size_t size) {
  ctl::Registered r;
  r.anchor = anchor;
  if (!ctl::readResourceBlob(blob, size, &r.entries)) return;
  ctl::Store& s = ctl::store();
  std::lock_guard g(s.lock);
  // Entries point into the blob, which lives as long as its module. Moving a
  // record keeps its entries where they are, so handles stay valid.
  s.blobs.push_back(std::move(r));
}

void ctlUnregisterResources(const void* anchor) {
  ctl::Store& s = ctl::store();
  std::lock_guard g(s.lock);
  for (auto it = s.blobs.begin(); it != s.blobs.end();) {
    if (it->anchor != anchor) {
      ++it;
      continue;
    }
    // Handles of its entries lead nowhere from now on.
    const ctl::BlobEntry* first = it->entries.data();
    const ctl::BlobEntry* last = first + it->entries.size();
    for (const ctl::BlobEntry*& h : s.handles)
      if (h >= first && h < last) h = nullptr;
    it = s.blobs.erase(it);
  }
}
