#include "platform/com/class_objects.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/com/com_init.h"
#include "platform/win32/kernel/module.h"
#include "platform/win32/registry/registry.h"

namespace {

struct Registered {
  DWORD cookie;
  CLSID clsid;
  IUnknown* object;
};

struct Loaded {
  HMODULE module;
  DllGetClassObjectFunc getClassObject;
  DllCanUnloadNowFunc canUnloadNow;
};

struct ClassTable {
  std::mutex lock;
  std::vector<Registered> registered;
  DWORD nextCookie = 1;
  std::map<std::string, Loaded> servers;  // by path
};

template <class F>
F procAs(FARPROC p) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
}

// Never destroyed: class factories that are static objects of a program
// revoke themselves while the program exits, after this library's statics went.
ClassTable& table() {
  static ClassTable* const t = new ClassTable;
  return *t;
}

std::string readDefault(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char buf[1024];
  DWORD size = sizeof buf, type = 0;
  LSTATUS rc = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) return {};
  return std::string(buf, strnlen(buf, size));
}

}  // namespace

std::string comInprocServerPath(REFCLSID clsid) {
  return readDefault(HKEY_CLASSES_ROOT, "CLSID\\" + guidToString(clsid) + "\\InprocServer32");
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!comThreadInitialized()) return CO_E_NOTINITIALIZED;
  ClassTable& t = table();
  IUnknown* object = nullptr;
  {
    std::lock_guard<std::mutex> g(t.lock);
    for (const auto& r : t.registered)
      if (r.clsid == clsid) {
        object = r.object;
        object->AddRef();
        break;
      }
  }
  if (object) {
    HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  if (!(context & CLSCTX_INPROC)) return REGDB_E_CLASSNOTREG;
  std::string path = comInprocServerPath(clsid);
  if (path.empty()) return REGDB_E_CLASSNOTREG;

  DllGetClassObjectFunc getClassObject = nullptr;
  {
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.servers.find(path);
    if (it != t.servers.end()) getClassObject = it->second.getClassObject;
  }
  if (!getClassObject) {
    // Loaded without the table's lock: a server's start-up may create objects.
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) return CO_E_DLLNOTFOUND;
    auto get = procAs<DllGetClassObjectFunc>(GetProcAddress(module, "DllGetClassObject"));
    auto canUnload = procAs<DllCanUnloadNowFunc>(GetProcAddress(module, "DllCanUnloadNow"));
    if (!get) {
      FreeLibrary(module);
      return CO_E_ERRORINDLL;
    }
    bool known;
    {
      std::lock_guard<std::mutex> g(t.lock);
      known = !t.servers.emplace(path, Loaded{module, get, canUnload}).second;
      getClassObject = t.servers.at(path).getClassObject;
    }
    if (known) FreeLibrary(module);  // another thread loaded it meanwhile
  }
  return getClassObject(clsid, iid, out);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(outer, iid, out);
  factory->Release();
  return hr;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD, DWORD, LPDWORD cookie) {
  if (!classObject || !cookie) return E_INVALIDARG;
  ClassTable& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  classObject->AddRef();
  *cookie = t.nextCookie++;
  t.registered.push_back({*cookie, clsid, classObject});
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  ClassTable& t = table();
  IUnknown* object = nullptr;
  {
    std::lock_guard<std::mutex> g(t.lock);
    for (auto it = t.registered.begin(); it != t.registered.end(); ++it)
      if (it->cookie == cookie) {
        object = it->object;
        t.registered.erase(it);
        break;
      }
  }
  if (!object) return E_INVALIDARG;
  object->Release();
  return S_OK;
}

void CoFreeUnusedLibraries() {
  ClassTable& t = table();
  std::vector<std::pair<std::string, Loaded>> loaded;
  {
    std::lock_guard<std::mutex> g(t.lock);
    loaded.assign(t.servers.begin(), t.servers.end());
  }
  for (const auto& [path, server] : loaded) {
    // Asked without the table's lock, since the server may call back.
    if (!server.canUnloadNow || server.canUnloadNow() != S_OK) continue;
    {
      std::lock_guard<std::mutex> g(t.lock);
      auto it = t.servers.find(path);
      if (it == t.servers.end() || it->second.module != server.module) continue;
      t.servers.erase(it);
    }
    FreeLibrary(server.module);
  }
}

HRESULT comClsidFromProgID(const std::string& progID, CLSID& out) {
  if (progID.empty()) return CO_E_CLASSSTRING;
  std::string text = readDefault(HKEY_CLASSES_ROOT, progID + "\\CLSID");
  if (text.empty()) return CO_E_CLASSSTRING;
  return guidFromString(text, out) ? S_OK : REGDB_E_CLASSNOTREG;
}

HRESULT CLSIDFromProgID(LPCOLESTR progID, CLSID* out) {
  if (!progID || !out) return E_INVALIDARG;
  std::string narrow;
  for (; *progID; ++progID) {
    if (*progID > 0x7F) return CO_E_CLASSSTRING;
    narrow += static_cast<char>(*progID);
  }
  return comClsidFromProgID(narrow, *out);
}
