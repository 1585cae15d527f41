/*
 * Exercises the plugin helpers for module texts, ANSI conversion, the error mode and error
 * reports. A text is taken from the module's own resources first, then from a strings file in a
 * folder added to the framework. The caller owns each BSTR handed out and frees it before the
 * variable is used again.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/orvik/error_state.h"
#include "platform/orvik/strings_file.h"
#include "plugins/sdk/plugin_errors.h"
#include "plugins/sdk/plugin_registration.h"
#include "plugins/sdk/plugin_strings.h"
#include "tests/support/test_env.h"

namespace {

// Takes the length from the BSTR itself and turns null into an empty text, so a null result has to
// be checked on the pointer.
std::u16string text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

// The module here is the test program, with the string resources of strings_test.qrc.
TEST(ModuleStrings, TheModulesStringResourcesLoad) {
  BSTR out = nullptr;
  ASSERT_TRUE(loadModuleString(orvikStringsModule(), 100, &out));
  EXPECT_EQ(text(out), u"Wide text");
  freeBstr(out);
  ASSERT_TRUE(loadModuleString(orvikStringsModule(), 101, &out));
  EXPECT_EQ(text(out), u"Caf\u00E9");
  freeBstr(out);
}

TEST(ModuleStrings, ATextMissingInTheModuleComesFromTheFrameworkStrings) {
  const auto folder = quorvel::test::freshDir("strings");
  {
    std::ofstream file(folder / (std::string(getResourceModulePath()) + ".strings"));
    // Id 100 is also in the module's resources with another text, which lets a later lookup show
    // which source wins.
    file << "# texts of the module\n100 Not this one\n555 From the framework\n";
  }
  ursAddStringsFolder(folder.string());
  ursFlushStringsCache();
  BSTR out = nullptr;
  ASSERT_TRUE(loadModuleString(orvikStringsModule(), 555, &out));
  EXPECT_EQ(text(out), u"From the framework");
  freeBstr(out);
  // The module's own text wins.
  ASSERT_TRUE(loadModuleString(orvikStringsModule(), 100, &out));
  EXPECT_EQ(text(out), u"Wide text");
  freeBstr(out);
  // Nowhere: no text, no error shown.
  uerResetError_func();
  EXPECT_FALSE(loadModuleString(orvikStringsModule(), 556, &out));
  EXPECT_EQ(out, nullptr);
  uerError error;
  EXPECT_FALSE(uerGetLastError(error));
}

TEST(AnsiToBstr, ConvertsThroughTheAnsiCodePage) {
  BSTR out = nullptr;
  // Byte 0x80 is the euro sign in Windows-1252, U+20AC. The space ends the hex escape, which would
  // otherwise take in the 5.
  ASSERT_TRUE(ansiToBstr("\x80 5", -1, &out));
  EXPECT_EQ(text(out), u"\u20AC 5");
  freeBstr(out);
  ASSERT_TRUE(ansiToBstr("abcdef", 3, &out));
  EXPECT_EQ(text(out), u"abc");
  freeBstr(out);
  ASSERT_TRUE(ansiToBstr("", 0, &out));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(SysStringLen(out), 0u);
  freeBstr(out);
  EXPECT_EQ(ansiLength("four"), 4);
  EXPECT_EQ(ansiLength(nullptr), 0);
}

TEST(ErrorMode, CheckedSetTellsWhetherItWasAlreadyQuiet) {
  setErrorMode(false);
  // The result tells the mode before the call: false here, true on the second call.
  EXPECT_FALSE(setErrorModeChecked());
  EXPECT_EQ(uerGetMode(), kErrModeSilent);
  EXPECT_TRUE(setErrorModeChecked());
  setErrorMode(false);
  EXPECT_EQ(uerGetMode(), kErrModeReport);
}

TEST(ModuleErrors, AReportReachesTheThreadsErrorState) {
  uerBeginCollectingErrors();
  EXPECT_EQ(reportModuleError(42, orvikStringsModule(), 0, 0, u"Bad \u00E9 file", "FilterSource", 77), S_OK);
  const std::vector<uerError> errors = uerEndCollectingErrors(false);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, 42);
  EXPECT_EQ(errors[0].source, "FilterSource");
  EXPECT_EQ(errors[0].line, 77);
  EXPECT_EQ(errors[0].module, getResourceModulePath());
}

}  // namespace
