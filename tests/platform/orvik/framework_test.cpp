// The framework's services that stand on the platform: the registry access,
// start-up and the program's environment.
#include <gtest/gtest.h>

#include <string>

#include "platform/orvik/registry_access.h"
#include "platform/orvik/startup.h"
#include "platform/orvik/thread.h"
#include "platform/orvik/thread_action.h"

namespace {

TEST(Registry, SetReadEnumerateAndTest) {
  HKEY key = nullptr;
  // The third argument is TRUE here. The last check of this test passes FALSE for a key that was
  // not made and expects a refusal.
  ASSERT_TRUE(CRegistry::openKey(HKEY_CURRENT_USER, "SOFTWARE\\Orvik\\Quorvel_6", TRUE, &key));
  // Naming a subkey stores the value one level down, under "Files". The null name in the next call
  // stores on the key itself, so enumeration finds exactly one subkey and index 1 is past the end.
  EXPECT_TRUE(CRegistry::setValue(key, "Files", "Main", "/home/me/Main.cfe"));
  EXPECT_TRUE(CRegistry::setValue(key, nullptr, "Direct", "value"));
  EXPECT_TRUE(CRegistry::setBinary(key, "State", "\x01\x00\x02", 3));
  std::string state;
  EXPECT_TRUE(CRegistry::getBinary(key, "State", state));
  // The data has a zero byte in the middle, so the expected string needs its length of 3; built
  // from the literal alone it would end after the first byte.
  EXPECT_EQ(state, std::string("\x01\x00\x02", 3));
  char name[16];
  EXPECT_TRUE(CRegistry::getIndKey(key, 0, name, sizeof name));
  EXPECT_STREQ(name, "Files");
  EXPECT_FALSE(CRegistry::getIndKey(key, 1, name, sizeof name));
  EXPECT_TRUE(CRegistry::closeKey(key));

  char value[8];
  // Eight bytes hold seven characters and the terminator. The longer path is cut and the call
  // still reports success, so success alone does not prove a whole value.
  EXPECT_TRUE(CRegistry::getValue(HKEY_CURRENT_USER, "SOFTWARE\\Orvik\\Quorvel_6\\Files", "Main", value, sizeof value));
  EXPECT_STREQ(value, "/home/m");  // cut to the buffer
  EXPECT_FALSE(CRegistry::getValue(HKEY_CURRENT_USER, "SOFTWARE\\Orvik\\Quorvel_6", "Missing", value, sizeof value));
  EXPECT_TRUE(CRegistry::keyExists(HKEY_CURRENT_USER, "SOFTWARE\\Orvik\\Quorvel_6\\Files"));
  EXPECT_FALSE(CRegistry::keyExists(HKEY_CLASSES_ROOT, "Media Type\\Extensions\\.xyz"));
  EXPECT_FALSE(CRegistry::openKey(HKEY_CURRENT_USER, "SOFTWARE\\Nothing", FALSE, &key));
}

TEST(Startup, TheStartObjectOwnsTheMainThreadAndItsQueue) {
  {
    // The inner block ends the start object's life, so the check after it can see the instance
    // pointer cleared.
    CP_Startup start(nullptr, nullptr, u"a.ccf", 1, FALSE, FALSE);
    EXPECT_EQ(CP_Startup::gInstance, &start);
    EXPECT_EQ(CP_Startup::fzCmdLine.getUTF8(), "a.ccf");
    EXPECT_TRUE(cthIsMainThread());
  }
  EXPECT_EQ(CP_Startup::gInstance, nullptr);
  // The queue was closed with the start object; a new run opens it again.
  cthOpenActionQueue();
}

TEST(Startup, CommandLineAndLanguages) {
  // The arguments only: the program's own path is not among them.
  EXPECT_EQ(std::u16string(GetCommandLine_Unicode()).find(u"platform_orvik_component_tests"), std::u16string::npos);
  uiuParseLocales();
  ASSERT_GE(uiuGetLanguageCount(), 1);
  EXPECT_EQ(uiuGetIndLanguage(0), oiuGetModuleDefaultLanguage());
  // Valid indices run from 0 to count - 1. The index equal to the count gives 0 instead of a
  // language.
  EXPECT_EQ(uiuGetIndLanguage(uiuGetLanguageCount()), 0);
  EXPECT_EQ(uiuLanguageIDToString(9).getUTF8(), "en");
  EXPECT_EQ(uiuLanguageIDToString(7).getUTF8(), "de");
  EXPECT_TRUE(uiuLanguageIDToString(9999).isEmpty());
}

}  // namespace
