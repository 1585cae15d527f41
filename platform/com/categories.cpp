#include "platform/com/categories.h"

#include <cstring>

#include "platform/win32/registry/registry.h"

namespace {

const std::string kCategories = "Component Categories\\";

std::string implementedPath(REFCLSID clsid) { return "CLSID\\" + guidToString(clsid) + "\\Implemented Categories"; }

HRESULT fromStatus(LSTATUS rc) { return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(rc)); }

}  // namespace

HRESULT comcatRegisterCategory(REFGUID catid, const std::string& description) {
  HKEY key = nullptr;
  LSTATUS rc = RegCreateKeyA(HKEY_CLASSES_ROOT, (kCategories + guidToString(catid)).c_str(), &key);
  if (rc != ERROR_SUCCESS) return fromStatus(rc);
  rc = RegSetValueExA(key, "409", 0, REG_SZ, reinterpret_cast<const BYTE*>(description.c_str()),
                      static_cast<DWORD>(description.size() + 1));
  RegCloseKey(key);
  return fromStatus(rc);
}

HRESULT comcatUnregisterCategory(REFGUID catid) {
  LSTATUS rc = RegDeleteKeyA(HKEY_CLASSES_ROOT, (kCategories + guidToString(catid)).c_str());
  return rc == ERROR_FILE_NOT_FOUND ? S_OK : fromStatus(rc);
}

HRESULT comcatRegisterClassImplCategory(REFCLSID clsid, REFGUID catid) {
  HKEY key = nullptr;
  LSTATUS rc = RegCreateKeyA(HKEY_CLASSES_ROOT, (implementedPath(clsid) + "\\" + guidToString(catid)).c_str(), &key);
  if (rc == ERROR_SUCCESS) RegCloseKey(key);
  return fromStatus(rc);
}

HRESULT comcatUnregisterClassImplCategory(REFCLSID clsid, REFGUID catid) {
  LSTATUS rc = RegDeleteKeyA(HKEY_CLASSES_ROOT, (implementedPath(clsid) + "\\" + guidToString(catid)).c_str());
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return fromStatus(rc);
  // The list key goes when it is empty (a key with sub-keys stays).
  RegDeleteKeyA(HKEY_CLASSES_ROOT, implementedPath(clsid).c_str());
  return S_OK;
}

bool comcatClassImplements(REFCLSID clsid, REFGUID catid) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, (implementedPath(clsid) + "\\" + guidToString(catid)).c_str(), 0, KEY_READ,
                    &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

std::vector<CLSID> comcatClassesOfCategory(REFGUID catid) {
  std::vector<CLSID> found;
  HKEY classes = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_READ, &classes) != ERROR_SUCCESS) return found;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    LSTATUS rc = RegEnumKeyExA(classes, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_MORE_DATA) continue;
    if (rc != ERROR_SUCCESS) break;
    CLSID clsid;
    if (guidFromString(name, clsid) && comcatClassImplements(clsid, catid)) found.push_back(clsid);
  }
  RegCloseKey(classes);
  return found;
}

std::string comcatCategoryDescription(REFGUID catid) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, (kCategories + guidToString(catid)).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return {};
  char buf[512];
  DWORD size = sizeof buf, type = 0;
  LSTATUS rc = RegQueryValueExA(key, "409", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(buf, strnlen(buf, size)) : std::string();
}
