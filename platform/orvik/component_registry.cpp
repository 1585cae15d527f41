#include "platform/orvik/component_registry.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/com/categories.h"
#include "platform/com/class_objects.h"
#include "platform/com/com_object.h"
#include "platform/com/guid_text.h"
#include "platform/win32/kernel/module.h"
#include "platform/win32/registry/registry.h"

namespace {

bool validProgID(const char* progID) {
  if (!progID) return false;
  size_t n = std::strlen(progID);
  if (n == 0 || n > 39) return false;
  return std::all_of(progID, progID + n, [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

HRESULT setText(const std::string& path, const char* name, const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_CLASSES_ROOT, path.c_str(), &key) != ERROR_SUCCESS) return REGDB_E_WRITEREGDB;
  LSTATUS rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT setWord(const std::string& path, const char* name, DWORD value) {
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_CLASSES_ROOT, path.c_str(), &key) != ERROR_SUCCESS) return REGDB_E_WRITEREGDB;
  LSTATUS rc = RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? S_OK : REGDB_E_WRITEREGDB;
}

std::string getText(const std::string& path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char buf[1024];
  DWORD size = sizeof buf, type = 0;
  LSTATUS rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(buf, strnlen(buf, size)) : std::string();
}

// Deletes a key of HKEY_CLASSES_ROOT with everything below it.
void deleteTree(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  std::vector<std::string> children;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.emplace_back(name, size);
  }
  RegCloseKey(key);
  for (const auto& c : children) deleteTree(path + "\\" + c);
  RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str());
}

void copyCut(const std::string& text, char* buffer, ULONG size) {
  if (!buffer || size == 0) return;
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

class ComponentRegistry final : public StaticComObject<Implements<IComponentRegistry, IID_IComponentRegistry>> {
 public:
  HRESULT STDMETHODCALLTYPE registerComponent(const char* modulePath, REFCLSID clsid, const char* progID,
                                              const char* displayName, DWORD word1, DWORD word2, DWORD flags,
                                              REFGUID category) override {
    if (!modulePath || modulePath[0] != '/' || !validProgID(progID)) return E_INVALIDARG;
    const std::string name = displayName ? displayName : "";
    const std::string classKey = "CLSID\\" + guidToString(clsid);
    HRESULT hr = S_OK;
    auto step = [&hr](HRESULT r) {
      if (SUCCEEDED(hr) && FAILED(r)) hr = r;
    };
    step(setText(classKey, nullptr, name));
    step(setWord(classKey, "ComponentWord1", word1));
    step(setWord(classKey, "ComponentWord2", word2));
    step(setWord(classKey, "ComponentFlags", flags));
    step(setText(classKey + "\\InprocServer32", nullptr, modulePath));
    step(setText(classKey + "\\ProgID", nullptr, progID));
    step(setText(progID, nullptr, name));
    step(setText(std::string(progID) + "\\CLSID", nullptr, guidToString(clsid)));
    if (category != GUID_NULL) {
      if (comcatCategoryDescription(category).empty()) step(comcatRegisterCategory(category, guidToString(category)));
      step(comcatRegisterClassImplCategory(clsid, category));
    }
    if (FAILED(hr)) unregisterComponent(clsid, progID);  // nothing half-written stays
    return hr;
  }

  HRESULT STDMETHODCALLTYPE unregisterComponent(REFCLSID clsid, const char* progID) override {
    const std::string classKey = "CLSID\\" + guidToString(clsid);
    std::string registeredProgID = getText(classKey + "\\ProgID", nullptr);
    deleteTree(classKey);
    // Only a ProgID that names this class goes with it.
    for (const std::string& p : {std::string(progID ? progID : ""), registeredProgID}) {
      if (!validProgID(p.c_str())) continue;
      CLSID named;
      if (SUCCEEDED(comClsidFromProgID(p, named)) && named == clsid) deleteTree(p);
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE clsidToString(REFCLSID clsid, char* buffer, ULONG size) override {
    if (!buffer || size < 39) return E_INVALIDARG;
    copyCut(guidToString(clsid), buffer, size);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE countComponents(REFGUID category, LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(comregComponentsOfCategory(category).size());
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE getComponent(REFGUID category, LONG index, CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    std::vector<CLSID> all = comregComponentsOfCategory(category);
    if (index < 0 || static_cast<size_t>(index) >= all.size()) return E_INVALIDARG;
    *clsid = all[static_cast<size_t>(index)];
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE getComponentInfo(REFCLSID clsid, char* progID, ULONG progIDSize, char* displayName,
                                             ULONG displayNameSize) override {
    const std::string classKey = "CLSID\\" + guidToString(clsid);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, classKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return E_FAIL;
    RegCloseKey(key);
    copyCut(getText(classKey + "\\ProgID", nullptr), progID, progIDSize);
    copyCut(getText(classKey, nullptr), displayName, displayNameSize);
    return S_OK;
  }
};

ComponentRegistry gRegistry;

template <class F>
F procAs(FARPROC p) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
}

}  // namespace

IComponentRegistry* com_getComponentRegistryInterface() { return &gRegistry; }

std::vector<CLSID> comregComponentsOfCategory(REFGUID category) { return comcatClassesOfCategory(category); }

long comregRegisterModules(const char* folder) {
  namespace fs = std::filesystem;
  fs::path dir = folder ? fs::path(folder) : fs::path(krnExecutablePath()).parent_path();
  std::error_code ec;
  std::vector<fs::path> modules;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file(ec) && e.path().extension() == ".so") modules.push_back(e.path());
  std::sort(modules.begin(), modules.end());
  long registered = 0;
  for (const auto& path : modules) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) continue;
    auto reg = procAs<DllRegisterServerFunc>(GetProcAddress(module, "DllRegisterServer"));
    if (reg && SUCCEEDED(reg())) ++registered;
    FreeLibrary(module);
  }
  return registered;
}
