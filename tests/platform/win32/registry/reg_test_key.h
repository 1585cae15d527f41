#pragma once
// A fresh key of the running test under HKEY_CURRENT_USER\Software\QuorvelTest.

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/registry/registry.h"

namespace regtest {

inline std::string testKeyPath() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string("Software\\QuorvelTest\\") + info->test_suite_name() + "." + info->name();
}

// Opens (creating) the test's key with all access.
inline HKEY openTestKey() {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, testKeyPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  return key;
}

}  // namespace regtest
