// Helper process of the registry tests.
//   reg_helper write <key> <prefix> <count>   sets <count> REG_DWORD values <prefix>0.. under HKCU\<key>
//   reg_helper print <key> <value>            prints a REG_SZ value of HKCU\<key>
//   reg_helper set <key> <value> <text>       sets a REG_SZ value under HKCU\<key>
//   reg_helper delete <key> -                 deletes HKCU\<key>
// Exits 0 on success, 1 when a registry call failed, 2 on bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/registry/registry.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string mode = argv[1];
  if (mode == "delete") return RegDeleteKeyA(HKEY_CURRENT_USER, argv[2]) == ERROR_SUCCESS ? 0 : 1;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, argv[2], 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return 1;
  int rc = 0;
  if (mode == "write" && argc == 5) {
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count && rc == 0; ++i) {
      std::string name = std::string(argv[3]) + std::to_string(i);
      DWORD v = static_cast<DWORD>(i);
      if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) !=
          ERROR_SUCCESS)
        rc = 1;
    }
  } else if (mode == "print") {
    char buf[512];
    DWORD size = sizeof buf, type = 0;
    if (RegQueryValueExA(key, argv[3], nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
      rc = 1;
    else
      std::printf("%s", buf);
  } else if (mode == "set" && argc == 5) {
    if (RegSetValueExA(key, argv[3], 0, REG_SZ, reinterpret_cast<const BYTE*>(argv[4]),
                       static_cast<DWORD>(std::strlen(argv[4]) + 1)) != ERROR_SUCCESS)
      rc = 1;
  } else {
    rc = 2;
  }
  RegCloseKey(key);
  return rc;
}
