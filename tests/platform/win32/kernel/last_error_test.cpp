#include <gtest/gtest.h>

#include <thread>

#include "platform/win32/errors.h"

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_ALREADY_EXISTS);
  DWORD seenByOther = 12345;
  std::thread([&] { seenByOther = GetLastError(); SetLastError(ERROR_ACCESS_DENIED); }).join();
  EXPECT_EQ(seenByOther, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}
