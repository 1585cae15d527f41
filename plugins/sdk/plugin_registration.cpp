/*
 * Finds the file this module was loaded from and registers the plug-in's components under that
 * path. registerComponent needs the path first, then the component registry, and writes the
 * threading model after the registry has accepted the class. getResourceModulePath gives the short
 * name that error reports and text lookups use.
 */
#include "plugins/sdk/plugin_registration.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/orvik/component_registry.h"
#include "platform/orvik/registry_access.h"
#include "platform/win32/kernel/kernel.h"

namespace {

// Any address inside this module finds the module.
HMODULE ownModule() { return krnModuleFromAddress(reinterpret_cast<const void*>(&getModulePath)); }

}  // namespace

HRESULT getModulePath(char* buffer) {
  if (!buffer) return E_FAIL;
  buffer[0] = 0;
  char path[kModulePathSize];
  const DWORD n = GetModuleFileNameA(ownModule(), path, sizeof path);
  // A return value equal to the buffer size means the path was cut off, so 260 is refused as well
  // as 0.
  if (n == 0 || n >= sizeof path) return E_FAIL;
  std::string result(path, n);

  // The folder entry's own spelling of the last component.
  WIN32_FIND_DATAA found{};
  // The search returns the name as the folder stores it: a path ending in filter.dll becomes
  // Filter.dll if the entry is spelled so. Without a match the loader's spelling stays.
  HANDLE find = FindFirstFileA(path, &found);
  if (find != INVALID_HANDLE_VALUE) {
    FindClose(find);
    const size_t slash = result.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : result.substr(0, slash + 1);
    const std::string rebuilt = folder + found.cFileName;
    // Strictly smaller, so that the text and its terminator fit the caller's 260 bytes.
    if (rebuilt.size() < kModulePathSize) result = rebuilt;
  }
  std::memcpy(buffer, result.c_str(), result.size() + 1);
  return S_OK;
}

const char* getResourceModulePath() {
  static char name[kModulePathSize];
  static std::once_flag once;
  std::call_once(once, [] {
    char path[kModulePathSize];
    const DWORD n = GetModuleFileNameA(ownModule(), path, sizeof path);
    if (n == 0 || n >= sizeof path) {
      std::strcpy(name, "???");
      return;
    }
    std::string base(path, n);
    if (size_t slash = base.find_last_of("/\\"); slash != std::string::npos) base.erase(0, slash + 1);
    // Only the last extension goes: Filter.v2.dll gives Filter.v2. A dot in first place stays, so
    // the name is not emptied.
    if (size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.erase(dot);
    std::snprintf(name, sizeof name, "%s", base.empty() ? "???" : base.c_str());
  });
  return name;
}

HRESULT registerComponent(REFCLSID clsid, const char* progID, const char* displayName, DWORD word1, DWORD word2,
                          DWORD flags, REFGUID category, BOOL threadingBoth) {
  char path[kModulePathSize];
  if (getModulePath(path) != S_OK) return E_FAIL;
  IComponentRegistry* registry = com_getComponentRegistryInterface();
  if (!registry) return E_FAIL;
  if (FAILED(registry->registerComponent(path, clsid, progID, displayName, word1, word2, flags, category)))
    return E_FAIL;
  if (!threadingBoth) return S_OK;

  char classText[64];
  if (FAILED(registry->clsidToString(clsid, classText, sizeof classText))) return E_FAIL;
  char keyPath[96];
  std::snprintf(keyPath, sizeof keyPath, "CLSID\\%s", classText);
  HKEY key = nullptr;
  if (!CRegistry::openKey(HKEY_CLASSES_ROOT, keyPath, TRUE, &key)) return E_FAIL;
  const long written = CRegistry::setValue(key, "InprocServer32", "ThreadingModel", "Both");
  CRegistry::closeKey(key);
  return written ? S_OK : E_FAIL;
}

HRESULT unregisterComponent(REFCLSID clsid, const char* progID) {
  IComponentRegistry* registry = com_getComponentRegistryInterface();
  return registry ? registry->unregisterComponent(clsid, progID) : E_FAIL;
}
