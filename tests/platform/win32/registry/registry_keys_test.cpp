// Keys: creating and opening, names without regard to case, enumeration order
// and buffer rules, deletion, handles to deleted keys, bad arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/win32/registry/reg_test_key.h"

namespace {

// Drives the key functions on a key named after the running test, so the tests don't meet each
// other's subkeys. Status codes come back as return values here, not through GetLastError. The
// listing helper walks the indexes from 0 until a call fails and returns the names in the order
// received, which lets the tests check both spelling and sorting. Handles opened along the way are
// closed again by the test that opened them.
std::vector<std::string> subKeyNames(HKEY key) {
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[256];
    // In: the buffer size with room for the terminator. Out: the length without it. It therefore
    // has to be reset for every index.
    DWORD n = sizeof name;
    FILETIME t{};
    LONG rc = RegEnumKeyExA(key, i, name, &n, nullptr, nullptr, nullptr, &t);
    if (rc != ERROR_SUCCESS) {
      EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
      break;
    }
    EXPECT_EQ(n, std::strlen(name));
    // FILETIME counts 100 ns steps from 1601, so the high half is zero only for the first seven
    // minutes or so; any real write time makes it nonzero.
    EXPECT_NE(t.dwHighDateTime, 0u) << "last write time of " << name;
    names.push_back(name);
  }
  return names;
}

TEST(RegistryKeys, CreateOpenAndDisposition) {
  HKEY key = regtest::openTestKey();
  HKEY sub = nullptr;
  DWORD disposition = 0;
  // One call creates all three levels. The disposition reported as new relies on the test's key
  // starting without this path.
  ASSERT_EQ(RegCreateKeyExA(key, "CLSID\\{ABC}\\InprocServer32", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(sub);
  // Other letter case and a trailing backslash must still lead to the same key.
  ASSERT_EQ(RegCreateKeyExA(key, "clsid\\{abc}\\INPROCSERVER32\\", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(sub);

  // The first spelling is kept.
  HKEY clsid = nullptr;
  ASSERT_EQ(RegOpenKeyExA(key, "CLSID", 0, KEY_READ, &clsid), ERROR_SUCCESS);
  EXPECT_EQ(subKeyNames(clsid), std::vector<std::string>{"{ABC}"});
  RegCloseKey(clsid);

  EXPECT_EQ(RegOpenKeyExA(key, "CLSID\\{ABD}", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
  // sub still held the handle closed above, so null shows that the failed open cleared it.
  EXPECT_EQ(sub, nullptr);
  // The old forms.
  ASSERT_EQ(RegCreateKeyA(key, "Old", &sub), ERROR_SUCCESS);
  RegCloseKey(sub);
  ASSERT_EQ(RegOpenKeyA(key, "OLD", &sub), ERROR_SUCCESS);
  RegCloseKey(sub);
  // "" opens the key itself; the roots answer with themselves.
  ASSERT_EQ(RegOpenKeyExA(key, "", 0, KEY_READ, &sub), ERROR_SUCCESS);
  // The empty name yields a second handle to the same key, which needs its own close; key stays
  // usable after it.
  EXPECT_NE(sub, key);
  EXPECT_EQ(RegCloseKey(sub), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, nullptr, 0, KEY_READ, &sub), ERROR_SUCCESS);
  EXPECT_EQ(sub, HKEY_CLASSES_ROOT);
  // Closing a root reports success, so callers may close whatever an open call gave them.
  EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST(RegistryKeys, RootsAreSeparate) {
  HKEY a = nullptr, b = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\JavaSoft\\Java Development Kit\\1.8", &a), ERROR_SUCCESS);
  // Asks for the parent rather than the full path, so even a partly shared tree would be noticed.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\JavaSoft", 0, KEY_READ, &b), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "SOFTWARE\\JavaSoft", 0, KEY_READ, &b), ERROR_FILE_NOT_FOUND);
  RegCloseKey(a);
}

TEST(RegistryKeys, EnumerationIsByUpperCasedNameAndBuffersAreChecked) {
  HKEY key = regtest::openTestKey();
  // The creation order is deliberately unsorted and mixes case, so neither insertion order nor
  // plain byte order gives the expected list.
  for (const char* n : {"beta", "Alpha", "_under", "Gamma", "{guid}", "alphabet"}) {
    HKEY sub = nullptr;
    ASSERT_EQ(RegCreateKeyA(key, n, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
  }
  // Upper-cased, '_' (0x5F) sorts after the letters and '{' after '_'.
  EXPECT_EQ(subKeyNames(key), (std::vector<std::string>{"Alpha", "alphabet", "beta", "Gamma", "_under", "{guid}"}));

  char name[8];
  DWORD n = 5;  // "Alpha" needs 6 with its terminator
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  n = 6;
  // Starts out non-empty so that the check for "" proves the call wrote the class.
  char cls[4] = "xx";
  DWORD clsSize = sizeof cls;
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &n, nullptr, cls, &clsSize, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Alpha");
  EXPECT_EQ(n, 5u);
  EXPECT_STREQ(cls, "");
  EXPECT_EQ(clsSize, 0u);
  // The last success left 5 in n, so the full size is restored before the next call.
  n = sizeof name;
  // Six subkeys occupy indexes 0 to 5, so 6 is the first one past the end.
  EXPECT_EQ(RegEnumKeyExA(key, 6, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegEnumKeyExA(key, 0, nullptr, &n, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);

  HKEY valuesOnly = nullptr;
  // Access rights belong to the handle: this one may only query values, so listing subkeys is
  // refused although key, open on the same place, allows it.
  ASSERT_EQ(RegOpenKeyExA(key, "", 0, KEY_QUERY_VALUE, &valuesOnly), ERROR_SUCCESS);
  n = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(valuesOnly, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
  RegCloseKey(valuesOnly);
  RegCloseKey(key);
}

TEST(RegistryKeys, DeleteRefusesKeysWithSubKeysAndRoots) {
  HKEY key = regtest::openTestKey();
  HKEY sub = nullptr;
  ASSERT_EQ(RegCreateKeyA(key, "Parent\\Child", &sub), ERROR_SUCCESS);
  RegCloseKey(sub);
  // Deletion isn't recursive, so the tree has to go leaf first; the same call succeeds below once
  // Child is gone.
  EXPECT_EQ(RegDeleteKeyA(key, "Parent"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(key, "parent\\CHILD"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(key, "Parent\\Child"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(key, "Parent"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExA(key, "Parent", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
  // An empty name means the key behind the handle, here the root itself, which can't be deleted. A
  // null name is a bad argument instead.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(key, nullptr), ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

TEST(RegistryKeys, HandleToADeletedKeyFailsCleanly) {
  HKEY key = regtest::openTestKey();
  HKEY doomed = nullptr, other = nullptr;
  ASSERT_EQ(RegCreateKeyA(key, "Doomed", &doomed), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(doomed, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyA(key, "Doomed"), ERROR_SUCCESS);

  DWORD size = 0;
  char name[8];
  DWORD n = sizeof name;
  // The value existed before the deletion, so the answer must be that the key is gone, not the old
  // data and not a missing value.
  EXPECT_EQ(RegQueryValueExA(doomed, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegSetValueExA(doomed, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumValueA(doomed, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  // Creating below the dead handle must not bring the key back.
  EXPECT_EQ(RegCreateKeyA(doomed, "Child", &other), ERROR_KEY_DELETED);
  EXPECT_EQ(RegOpenKeyExA(doomed, "", 0, KEY_READ, &other), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(doomed), ERROR_SUCCESS);
  // A deleted key's handle still has to be closed, and exactly once: the first close retires it.
  EXPECT_EQ(RegCloseKey(doomed), ERROR_INVALID_HANDLE);
  RegCloseKey(key);
}

TEST(RegistryKeys, BadNamesAndArguments) {
  HKEY key = regtest::openTestKey();
  HKEY sub = reinterpret_cast<HKEY>(static_cast<uintptr_t>(1));
  // These sit on either side of the limit of 255 characters for one name.
  const std::string longest(255, 'k'), tooLong(256, 'k');
  EXPECT_EQ(RegCreateKeyA(key, longest.c_str(), &sub), ERROR_SUCCESS);
  RegCloseKey(sub);
  EXPECT_EQ(RegCreateKeyA(key, tooLong.c_str(), &sub), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(sub, nullptr);
  // The limit applies to a single component of the path. This test creates no key "a", so the
  // error also shows that names are checked before the lookup.
  EXPECT_EQ(RegOpenKeyExA(key, ("a\\" + tooLong).c_str(), 0, KEY_READ, &sub), ERROR_INVALID_PARAMETER);
  // Empty components, from a leading or doubled backslash, make a bad path; only the trailing one
  // is tolerated, as seen in the first test.
  EXPECT_EQ(RegCreateKeyA(key, "\\Leading", &sub), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegCreateKeyA(key, "a\\\\b", &sub), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegCreateKeyExA(key, nullptr, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyExA(key, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, nullptr, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegOpenKeyExA(key, "x", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);

  // No call handed out this value, so the functions below must reject it before they look at the
  // name.
  HKEY bogus = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000007u));
  EXPECT_EQ(RegOpenKeyExA(bogus, "x", 0, KEY_READ, &sub), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCreateKeyA(nullptr, "x", &sub), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegDeleteKeyA(bogus, "x"), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
  char name[8];
  DWORD n = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(bogus, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
  RegCloseKey(key);
}

}  // namespace
