#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/platform/win32/kernel/kernel_test_util.h"
#include "tests/support/test_env.h"

using namespace kernel_test;

namespace {

std::vector<std::string> splitZeros(const std::string& text) {
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\0') {
      words.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  return words;
}

}  // namespace

TEST(CommandLine, SplitsByTheWindowsQuotingRules) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  \"C:\\Program Files\\x.exe\"  one\t two  ", {"C:\\Program Files\\x.exe", "one", "two"}},
      {"p \"a b\" c\"d e\"f", {"p", "a b", "cd ef"}},
      {"p \\\"x\\\"", {"p", "\"x\""}},
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},
      {"p a\\b\\\\c", {"p", "a\\b\\\\c"}},
      {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
      {"p \"\" x", {"p", "", "x"}},
      {"p \"unterminated arg", {"p", "unterminated arg"}},
      {"C:\\dir\\prog.exe", {"C:\\dir\\prog.exe"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(krnSplitCommandLine(c.line), c.words) << c.line;
  EXPECT_TRUE(krnSplitCommandLine(nullptr).empty());
}

TEST(CommandLine, QuotingRoundTrips) {
  const std::vector<std::string> args = {"prog", "plain", "with space", "", "quote\"inside", "trail\\",
                                         "both \\\" and\\\\", "semi;colon", "tab\there"};
  std::string line;
  for (const auto& a : args) line += (line.empty() ? "" : " ") + krnQuoteArgument(a);
  EXPECT_EQ(krnSplitCommandLine(line.c_str()), args) << line;
}

TEST(Process, PassesArgumentsUnchangedWithoutAShell) {
  auto dir = quorvel::test::freshDir("args");
  const std::vector<std::string> args = {"with space", "quo\"te", "semi;colon", "$HOME", "*", "back\\slash\\",
                                         "`true`", ""};
  std::string line = "echo-args " + krnQuoteArgument((dir / "argv").string());
  for (const auto& a : args) line += " " + krnQuoteArgument(a);
  PROCESS_INFORMATION pi = startHelper(line);
  ASSERT_NE(pi.hProcess, nullptr);
  EXPECT_NE(pi.dwProcessId, 0u);
  EXPECT_EQ(finish(pi), 0u);
  EXPECT_EQ(splitZeros(awaitFile(dir / "argv")), args);
}

TEST(Process, ExitCodeWaitAndTerminate) {
  PROCESS_INFORMATION pi = startHelper("exit 42");
  ASSERT_NE(pi.hProcess, nullptr);
  EXPECT_EQ(finish(pi), 42u);

  pi = startHelper("no-idle 20000");
  ASSERT_NE(pi.hProcess, nullptr);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 50), WAIT_TIMEOUT);
  EXPECT_TRUE(TerminateProcess(pi.hProcess, 9));
  EXPECT_EQ(WaitForSingleObject(pi.hThread, 10000), WAIT_OBJECT_0) << "the thread handle names the same process";
  EXPECT_EQ(finish(pi), 9u);
}

TEST(Process, StartsInTheGivenFolderAndByApplicationName) {
  auto dir = quorvel::test::freshDir("cwd");
  std::string line = "helper cwd " + (dir / "where").string();
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const std::string exe = std::string(HELPER) + ".exe";  // Windows spelling of the program
  ASSERT_TRUE(CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi));
  EXPECT_EQ(finish(pi), 0u);
  EXPECT_EQ(std::filesystem::path(awaitFile(dir / "where")), std::filesystem::canonical(dir));

  // No command line at all: the program alone (the helper says 2 to no arguments).
  ASSERT_TRUE(CreateProcessA(HELPER, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(finish(pi), 2u);
}

TEST(Process, MissingProgramAndBadArguments) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  char line[] = "C:\\no\\such\\program.exe arg";
  EXPECT_FALSE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CreateProcessA(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  char ok[] = "x";
  EXPECT_FALSE(CreateProcessA(HELPER, ok, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  DWORD code;
  EXPECT_FALSE(GetExitCodeProcess(reinterpret_cast<HANDLE>(0x40001234), &code));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForInputIdle(nullptr, 0), WAIT_FAILED);
  EXPECT_FALSE(TerminateProcess(nullptr, 1));
}

TEST(Process, ChildSeesTheParentsShowWindow) {
  auto dir = quorvel::test::freshDir("startup");
  PROCESS_INFORMATION pi = startHelper("startup " + (dir / "hidden").string(), 7);
  EXPECT_EQ(finish(pi), 0u);
  EXPECT_EQ(awaitFile(dir / "hidden"), "1 7");

  // The viewer's start: flags 0x41, show 7.
  std::string line = krnQuoteArgument(HELPER) + " startup " + (dir / "viewer").string();
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = 0x41;
  si.wShowWindow = 7;
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(finish(pi), 0u);
  EXPECT_EQ(awaitFile(dir / "viewer"), "65 7");

  pi = startHelper("startup " + (dir / "plain").string());
  EXPECT_EQ(finish(pi), 0u);
  EXPECT_EQ(awaitFile(dir / "plain"), "0 0");

  STARTUPINFOA own;
  GetStartupInfoA(&own);
  EXPECT_EQ(own.cb, sizeof(STARTUPINFOA));
}

TEST(Process, WaitForInputIdle) {
  PROCESS_INFORMATION pi = startHelper("idle 100");
  ASSERT_NE(pi.hProcess, nullptr);
  EXPECT_EQ(WaitForInputIdle(pi.hProcess, 10000), 0u);
  EXPECT_EQ(WaitForInputIdle(pi.hProcess, 0), 0u) << "stays answered";
  TerminateProcess(pi.hProcess, 0);
  finish(pi);

  pi = startHelper("no-idle 3000");
  EXPECT_EQ(WaitForInputIdle(pi.hProcess, 100), WAIT_TIMEOUT);
  TerminateProcess(pi.hProcess, 0);
  finish(pi);

  pi = startHelper("no-idle 0");
  EXPECT_EQ(WaitForInputIdle(pi.hProcess, 10000), WAIT_FAILED) << "exited without a message loop";
  finish(pi);
}

TEST(Process, IdentityOfThisProcess) {
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(getpid())) << "on the main thread";
  DWORD other = 0;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(other, GetCurrentThreadId());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);
}
