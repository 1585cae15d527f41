// Values: every type round-trips, the size and buffer rules of queries and
// enumeration, the default value.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/win32/registry/reg_test_key.h"

namespace {

std::vector<BYTE> bytes(std::string_view s) { return {s.begin(), s.end()}; }

struct RoundTrip {
  const char* name;
  DWORD type;
  std::vector<BYTE> set;       // what is written
  std::vector<BYTE> expected;  // what reads back
};

TEST(RegistryValues, EveryTypeRoundTripsThroughTheStore) {
  const DWORD answer = 0xDEADBEEF;
  const std::vector<BYTE> dword(reinterpret_cast<const BYTE*>(&answer), reinterpret_cast<const BYTE*>(&answer) + 4);
  const std::vector<RoundTrip> cases = {
      {"Text", REG_SZ, bytes(std::string_view("Both\0", 5)), bytes(std::string_view("Both\0", 5))},
      {"TextNoTerminator", REG_SZ, bytes("Both"), bytes(std::string_view("Both\0", 5))},
      {"Empty", REG_SZ, {}, {0}},
      {"Latin", REG_SZ, bytes("caf\xE9\x80\"\\\n\x7F\0"), bytes(std::string_view("caf\xE9\x80\"\\\n\x7F\0", 10))},
      {"Path", REG_EXPAND_SZ, bytes(std::string_view("%HOME%\\x\0", 9)), bytes(std::string_view("%HOME%\\x\0", 9))},
      {"Binary", REG_BINARY, {0, 1, 0xFF, '\n', '"', 0}, {0, 1, 0xFF, '\n', '"', 0}},
      {"NoBytes", REG_BINARY, {}, {}},
      {"Number", REG_DWORD, dword, dword},
      {"List", REG_MULTI_SZ, bytes(std::string_view("a\0bc\0\0", 6)), bytes(std::string_view("a\0bc\0\0", 6))},
      {"ListOpen", REG_MULTI_SZ, bytes(std::string_view("a\0bc", 4)), bytes(std::string_view("a\0bc\0\0", 6))},
      {"Odd", 11, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  HKEY key = regtest::openTestKey();
  for (const auto& c : cases)
    ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, c.set.data(), static_cast<DWORD>(c.set.size())), ERROR_SUCCESS)
        << c.name;
  RegCloseKey(key);

  // Read through a new handle, and through a fresh parse of the file: drop the
  // cached tree by touching the store.
  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, regtest::testKeyPath().c_str(), 0, KEY_READ, &again), ERROR_SUCCESS);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueExA(again, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    ASSERT_EQ(size, c.expected.size());
    std::vector<BYTE> got(size + 4, 0xAA);
    ASSERT_EQ(RegQueryValueExA(again, c.name, nullptr, &type, got.data(), &size), ERROR_SUCCESS);
    got.resize(size);
    EXPECT_EQ(got, c.expected);
  }
  RegCloseKey(again);
}

TEST(RegistryValues, QueryBufferRules) {
  HKEY key = regtest::openTestKey();
  ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 6), ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);  // exists
  EXPECT_EQ(RegQueryValueExA(key, "name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);      // any case
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

  char buf[16];
  std::memset(buf, 'x', sizeof buf);
  size = 5;  // one short: nothing is written, the size needed comes back
  EXPECT_EQ(RegQueryValueExA(key, "NAME", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(buf[0], 'x');
  size = 6;
  EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "hello");

  EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(buf), nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST(RegistryValues, OverwriteKeepsPlaceDeleteRemoves) {
  HKEY key = regtest::openTestKey();
  DWORD v = 1;
  for (const char* n : {"First", "Second", "Third"})
    ASSERT_EQ(RegSetValueExA(key, n, 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "FIRST", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "second"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "second"), ERROR_FILE_NOT_FOUND);

  std::vector<std::string> names;
  std::vector<DWORD> types;
  for (DWORD i = 0;; ++i) {
    char name[32];
    DWORD n = sizeof name, type = 0;
    LONG rc = RegEnumValueA(key, i, name, &n, nullptr, &type, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(n, std::strlen(name));
    names.push_back(name);
    types.push_back(type);
  }
  // The overwritten value keeps its first place and its first spelling.
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Third"}));
  EXPECT_EQ(types, (std::vector<DWORD>{REG_SZ, REG_DWORD}));
  RegCloseKey(key);
}

TEST(RegistryValues, EnumValueBufferRules) {
  HKEY key = regtest::openTestKey();
  ASSERT_EQ(RegSetValueExA(key, "Twelve chars", 0, REG_BINARY, reinterpret_cast<const BYTE*>("123456"), 6),
            ERROR_SUCCESS);
  char name[32];
  BYTE data[8];
  DWORD n = 12, size = sizeof data, type = 0;  // no room for the terminator
  EXPECT_EQ(RegEnumValueA(key, 0, name, &n, nullptr, &type, data, &size), ERROR_MORE_DATA);
  n = 13;
  size = 5;  // name fits, data does not: the size needed comes back
  EXPECT_EQ(RegEnumValueA(key, 0, name, &n, nullptr, &type, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  n = 13;
  size = sizeof data;
  ASSERT_EQ(RegEnumValueA(key, 0, name, &n, nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Twelve chars");
  EXPECT_EQ(n, 12u);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(std::memcmp(data, "123456", 6), 0);
  n = sizeof name;
  EXPECT_EQ(RegEnumValueA(key, 1, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegEnumValueA(key, 0, nullptr, &n, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegEnumValueA(key, 0, name, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

TEST(RegistryValues, DefaultValueThroughBothForms) {
  HKEY key = regtest::openTestKey();
  char buf[64];
  LONG size = sizeof buf;
  // Never set: the old form reads "", the new one finds nothing.
  EXPECT_EQ(RegQueryValueA(key, nullptr, buf, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(size, 1);
  EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);

  ASSERT_EQ(RegSetValueA(key, "Quorvel6.Catalog\\DefaultIcon", REG_SZ, "icon,1", 0), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueA(key, "x", REG_BINARY, "icon", 4), ERROR_INVALID_PARAMETER);
  size = 3;
  EXPECT_EQ(RegQueryValueA(key, "quorvel6.catalog\\defaulticon", buf, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 7);
  size = sizeof buf;
  EXPECT_EQ(RegQueryValueA(key, "quorvel6.catalog\\defaulticon", buf, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "icon,1");
  EXPECT_EQ(RegQueryValueA(key, "Nothing", buf, &size), ERROR_FILE_NOT_FOUND);

  // The default value is the value with the empty name, and it enumerates.
  HKEY icon = nullptr;
  ASSERT_EQ(RegOpenKeyExA(key, "Quorvel6.Catalog\\DefaultIcon", 0, KEY_READ, &icon), ERROR_SUCCESS);
  DWORD n = sizeof buf;
  ASSERT_EQ(RegEnumValueA(icon, 0, buf, &n, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(n, 0u);
  RegCloseKey(icon);
  RegCloseKey(key);
}

TEST(RegistryValues, BadArguments) {
  HKEY key = regtest::openTestKey();
  EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  const std::string longest(16383, 'v'), tooLong(16384, 'v');
  EXPECT_EQ(RegSetValueExA(key, longest.c_str(), 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, tooLong.c_str(), 0, REG_BINARY, nullptr, 0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(key, tooLong.c_str(), nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  RegCloseKey(key);

  HKEY bogus = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x12345));
  DWORD size = 0;
  EXPECT_EQ(RegSetValueExA(bogus, "x", 0, REG_BINARY, nullptr, 0), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(bogus, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegDeleteValueA(nullptr, "x"), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegEnumValueA(key, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE)
      << "a closed handle";
}

TEST(RegistryValues, ReadOnlyHandleCannotWrite) {
  RegCloseKey(regtest::openTestKey());
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, regtest::testKeyPath().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD v = 1;
  EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(key, "x"), ERROR_ACCESS_DENIED);
  HKEY sub = nullptr;
  EXPECT_EQ(RegCreateKeyExA(key, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(sub, nullptr);
  RegCloseKey(key);

  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, regtest::testKeyPath().c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
  char name[8];
  DWORD n = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
}

}  // namespace
