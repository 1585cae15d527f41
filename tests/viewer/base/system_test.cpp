#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "viewer/base/codepages.h"
#include "viewer/base/filestream.h"
#include "viewer/base/scripts.h"
#include "viewer/base/strings16.h"
#include "viewer/base/sysutil.h"
#include "viewer/base/winpath.h"

namespace {

using U = std::u16string;

TEST(SystemServices, PlatformUserAndClock) {
  EXPECT_EQ(sysGetWindowsVersion(), kPlatformNT5);
  char16_t name[256];
  sysGetUserName(name);
  EXPECT_GT(wstrLength(name), 0u);
  const char* login = std::getenv("USER");
  if (login && *login) {
    EXPECT_EQ(pathUtf8(name), login);
  }
  const uint32_t start = sysGetTicks();
  EXPECT_GE(sysWaitTicks(2) - start, 2u);
  DateRecord now{};
  EXPECT_TRUE(sysGetDateTime(&now));
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.weekday, 1);
  EXPECT_LE(now.weekday, 7);
  EXPECT_FALSE(sysGetDateTime(nullptr));
}

TEST(SystemServices, ProgramFolderEndsWithASeparator) {
  char16_t folder[kStreamPathChars];
  ASSERT_EQ(fsGetModuleFolder(folder), resOk);
  const U f(folder);
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.back(), u'/');
  EXPECT_TRUE(fsIsFolder(folder));
  EXPECT_TRUE(std::filesystem::exists(pathUtf8(folder) + "viewer_base_file_tests"));
}

TEST(SystemServices, LocaleTexts) {
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(sysGetLocaleDecimalSeparator(), ',');
  setenv("LANG", "en_US.UTF-8", 1);
  EXPECT_EQ(sysGetLocaleDecimalSeparator(), '.');
  EXPECT_EQ(sysGetKeyboardScript(nullptr), 256);  // an English keyboard: code page 1252
  setenv("LANG", "ru_RU.UTF-8", 1);
  EXPECT_EQ(sysGetKeyboardScript(nullptr), 1024);
  unsetenv("LANG");
  char16_t date[256], time[256], timeSeconds[256];
  sysFormatDate(date);
  sysFormatTime(time, false);
  sysFormatTime(timeSeconds, true);
  EXPECT_GT(wstrLength(date), 5u);
  EXPECT_GT(wstrLength(time), 3u);
  EXPECT_GT(wstrLength(timeSeconds), wstrLength(time));
}

Result productName(char16_t* buffer, int id) {
  if (id != 10010) return -1;
  wstrCopy(u"Quorvel Viewer", buffer);
  return resOk;
}

TEST(SystemServices, ProductNameComesFromTheApplication) {
  char16_t name[64] = u"x";
  sysGetProductName(name);
  EXPECT_EQ(U(name), u"");
  BaseServices s;
  s.loadString = productName;
  sysInstallServices(s);
  sysGetProductName(name);
  EXPECT_EQ(U(name), u"Quorvel Viewer");
  sysGetProductName(nullptr);
  sysInstallServices(BaseServices{});
}

}  // namespace
