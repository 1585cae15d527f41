// The module table: entry 0 is the executable, then every library loaded through
// LoadLibraryA or found by address, and the built-in shell-folder library. An
// entry keeps its slot for the life of the process; FreeLibrary drops one
// reference and unloads at zero.
#include "platform/win32/kernel/module.h"

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <mutex>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/kernel/folders.h"
#include "platform/win32/kernel/path_text.h"
#include "platform/win32/kernel/text16.h"
#include "platform/win32/kernel/win_error.h"

namespace {

constexpr uintptr_t kModuleTag = 0x50000000u;

struct Export {
  const char* name;
  FARPROC address;
};

struct Module {
  void* dl = nullptr;            // dlopen handle; null for the built-in library
  std::string path;
  std::string builtinName;       // "shfolder.dll" for the built-in one
  std::vector<Export> exports;   // of the built-in library
  unsigned references = 0;       // 0: unloaded (the slot stays)
};

struct Table {
  std::mutex lock;
  std::vector<Module> modules;
};

Table& table() {
  static Table* t = [] {
    auto* t = new Table;
    Module exe;
    exe.dl = dlopen(nullptr, RTLD_NOW);
    exe.path = krnExecutablePath();
    exe.references = 1;
    t->modules.push_back(exe);
    Module shfolder;
    shfolder.builtinName = "shfolder.dll";
    shfolder.path = "shfolder.dll";
    shfolder.exports.push_back({"SHGetFolderPathA", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&SHGetFolderPathA))});
    t->modules.push_back(shfolder);
    return t;
  }();
  return *t;
}

HMODULE handleOf(size_t index) { return reinterpret_cast<HMODULE>(kModuleTag | (index + 1)); }

// The loaded module behind a handle (null: the executable); needs the lock.
Module* lookUp(Table& t, HMODULE h) {
  if (!h) return &t.modules[0];
  auto v = reinterpret_cast<uintptr_t>(h);
  if ((v & ~uintptr_t{0xFFFFFF}) != kModuleTag) return nullptr;
  size_t index = (v & 0xFFFFFF) - 1;
  if (index >= t.modules.size() || t.modules[index].references == 0) return nullptr;
  return &t.modules[index];
}

std::string pathOf(void* dl) {
  struct link_map* map = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name) return {};
  char real[PATH_MAX];
  return realpath(map->l_name, real) ? std::string(real) : std::string(map->l_name);
}

// Registers a handle the caller just got from dlopen. An entry holds one dlopen
// reference while it is loaded; a second load of the same library adds to its
// count and gives the extra dlopen reference back. Needs the lock.
HMODULE remember(Table& t, void* dl) {
  for (size_t i = 0; i < t.modules.size(); ++i) {
    Module& m = t.modules[i];
    if (m.dl == dl && m.references > 0) {
      ++m.references;
      dlclose(dl);
      return handleOf(i);
    }
  }
  Module m;
  m.dl = dl;
  m.path = pathOf(dl);
  m.references = 1;
  t.modules.push_back(m);
  return handleOf(t.modules.size() - 1);
}

size_t builtinIndex(Table& t, const std::string& name) {
  std::string base = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
  for (size_t i = 0; i < t.modules.size(); ++i)
    if (!t.modules[i].builtinName.empty() && strcasecmp(t.modules[i].builtinName.c_str(), base.c_str()) == 0)
      return i;
  return SIZE_MAX;
}

// The names to try for a caller's library name, in order.
std::vector<std::string> candidates(const std::string& name) {
  std::vector<std::string> names{name};
  if (krn::endsWithNoCase(name, ".dll")) names.push_back(name.substr(0, name.size() - 4) + ".so");
  if (name.find('/') == std::string::npos) {
    std::string own = krnExecutablePath();
    own = own.substr(0, own.rfind('/') + 1);
    if (!own.empty()) {
      const size_t n = names.size();
      for (size_t i = 0; i < n; ++i) names.insert(names.begin() + static_cast<long>(i * 2), own + names[i * 2]);
    }
  }
  return names;
}

}  // namespace

std::string krnExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

HMODULE LoadLibraryA(LPCSTR fileName) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string name = krn::posixPath(fileName);
  Table& t = table();
  {
    std::lock_guard<std::mutex> guard(t.lock);
    if (size_t i = builtinIndex(t, name); i != SIZE_MAX) {
      ++t.modules[i].references;
      return handleOf(i);
    }
  }
  // The program's own file is the program's module (the loader cannot open an
  // executable a second time); its resources are found through it.
  std::error_code ec;
  if (std::filesystem::equivalent(name, krnExecutablePath(), ec)) return handleOf(0);
  // Loading runs the library's initialisers, which may call in here or take
  // locks of their own: the table is not locked meanwhile.
  for (const std::string& candidate : candidates(name)) {
    if (void* dl = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      std::lock_guard<std::mutex> guard(t.lock);
      return remember(t, dl);
    }
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  Table& t = table();
  void* unload = nullptr;
  {
    std::lock_guard<std::mutex> guard(t.lock);
    Module* m = module ? lookUp(t, module) : nullptr;
    if (!m) return krn::failWith(ERROR_INVALID_HANDLE);
    if (m == &t.modules[0]) return TRUE;
    if (--m->references == 0 && m->dl) {
      unload = m->dl;
      m->dl = nullptr;
    }
  }
  // Unloading runs the library's finalisers, outside the table's lock too.
  if (unload) dlclose(unload);
  return TRUE;
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (!moduleName) return handleOf(0);
  const std::string name = krn::posixPath(moduleName);
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  if (size_t i = builtinIndex(t, name); i != SIZE_MAX && t.modules[i].references > 0) return handleOf(i);
  for (const std::string& candidate : candidates(name)) {
    if (void* dl = dlopen(candidate.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
      for (size_t i = 0; i < t.modules.size(); ++i)
        if (t.modules[i].dl == dl && t.modules[i].references > 0) {
          dlclose(dl);
          return handleOf(i);
        }
      return remember(t, dl);  // loaded by the dynamic linker, not by us
    }
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  Module* m = lookUp(t, module);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!procName || IS_INTRESOURCE(procName)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  for (const Export& e : m->exports)
    if (std::strcmp(e.name, procName) == 0) return e.address;
  if (m->dl) {
    dlerror();
    if (void* symbol = dlsym(m->dl, procName)) return reinterpret_cast<FARPROC>(symbol);
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

namespace {

bool modulePath(HMODULE module, std::string& path) {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  Module* m = lookUp(t, module);
  if (!m) return false;
  path = m->path;
  return true;
}

template <class Char>
DWORD copyOut(const std::basic_string<Char>& text, Char* buffer, DWORD size) {
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (text.size() < size) {
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(text.size());
  }
  std::copy(text.begin(), text.begin() + (size - 1), buffer);
  buffer[size - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

}  // namespace

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  if (!fileName) return krn::failWith(ERROR_INVALID_PARAMETER);
  std::string path;
  if (!modulePath(module, path)) return krn::failWith(ERROR_MOD_NOT_FOUND);
  return copyOut(path, fileName, size);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  if (!fileName) return krn::failWith(ERROR_INVALID_PARAMETER);
  std::string path;
  if (!modulePath(module, path)) return krn::failWith(ERROR_MOD_NOT_FOUND);
  return copyOut(krn::utf16FromUtf8(path), fileName, size);
}

namespace {

// The load address of the program's own image: the first object that
// dl_iterate_phdr reports, at its lowest loaded segment.
const void* programBase() {
  static const void* const base = [] {
    const void* found = nullptr;
    dl_iterate_phdr(
        [](dl_phdr_info* object, size_t, void* out) {
          ElfW(Addr) low = ~ElfW(Addr){0};
          for (int k = 0; k < object->dlpi_phnum; ++k)
            if (object->dlpi_phdr[k].p_type == PT_LOAD && object->dlpi_phdr[k].p_vaddr < low)
              low = object->dlpi_phdr[k].p_vaddr;
          const auto page = static_cast<ElfW(Addr)>(sysconf(_SC_PAGESIZE));
          *static_cast<const void**>(out) = reinterpret_cast<const void*>(object->dlpi_addr + (low & ~(page - 1)));
          return 1;
        },
        &found);
    return found;
  }();
  return base;
}

}  // namespace

HMODULE krnModuleFromAddress(const void* address) {
  Dl_info info;
  if (!address || dladdr(address, &info) == 0 || !info.dli_fname) return nullptr;
  // The program itself: a position-independent executable cannot be reopened by
  // its path, so it is recognised by its load address.
  if (info.dli_fbase == programBase()) return handleOf(0);
  void* dl = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (!dl) return nullptr;
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  if (dl == t.modules[0].dl) {
    dlclose(dl);
    return handleOf(0);
  }
  for (size_t i = 1; i < t.modules.size(); ++i)
    if (t.modules[i].dl == dl && t.modules[i].references > 0) {
      dlclose(dl);
      return handleOf(i);
    }
  return remember(t, dl);
}
