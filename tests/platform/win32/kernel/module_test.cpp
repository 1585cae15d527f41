#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "tests/platform/win32/kernel/kernel_test_util.h"
#include "tests/support/test_env.h"

namespace {
std::string ownExecutable() { return std::filesystem::canonical("/proc/self/exe").string(); }
}  // namespace

TEST(Module, FileNameOfTheExecutableAndBufferRules) {
  const std::string exe = ownExecutable();
  char buf[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, MAX_PATH), exe.size());
  EXPECT_EQ(std::string(buf), exe);
  EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), buf, MAX_PATH), exe.size());

  char small[5];
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(small), exe.substr(0, 4));
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, 0), 0u);
  EXPECT_EQ(GetModuleFileNameA(nullptr, nullptr, 10), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(0x77), buf, MAX_PATH), 0u);

  WCHAR wide[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameW(nullptr, wide, MAX_PATH), exe.size());
  EXPECT_EQ(wide[0], u'/');
}

TEST(Module, LoadsAWindowsStyleNameAndFindsItsOwnFile) {
  const std::string plugin = std::filesystem::canonical(TEST_PLUGIN).string();
  std::string windowsName = plugin.substr(0, plugin.size() - 3) + ".dll";
  for (char& c : windowsName)
    if (c == '/') c = '\\';
  HMODULE m = LoadLibraryA(windowsName.c_str());
  ASSERT_NE(m, nullptr) << windowsName;
  auto answer = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(m, "kernelTestAnswer")));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(m, "noSuchFunction"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

  HMODULE byAddress = krnModuleFromAddress(reinterpret_cast<void*>(answer));
  EXPECT_EQ(byAddress, m);
  char buf[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(byAddress, buf, MAX_PATH), 0u);
  EXPECT_EQ(std::string(buf), plugin);

  EXPECT_EQ(LoadLibraryA(plugin.c_str()), m) << "the same library, a second reference";
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_FALSE(FreeLibrary(m));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// A library whose initialiser calls the module table while it is being
// loaded is loaded (the table is not held locked over the loading).
TEST(Module, ALibraryWhoseInitialiserAsksTheModuleTableLoads) {
  const std::string plugin = std::filesystem::canonical(TEST_PLUGIN).string();
  std::promise<HMODULE> loaded;
  std::future<HMODULE> done = loaded.get_future();
  std::thread([&loaded, plugin] { loaded.set_value(LoadLibraryA(plugin.c_str())); }).detach();
  if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "LoadLibraryA did not return: the initialiser waits for the table";
    std::_Exit(1);  // the loading thread holds the table for good
  }
  HMODULE m = done.get();
  ASSERT_NE(m, nullptr);
  auto answer = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(m, "kernelTestInitialiserAnswer")));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 1);
  EXPECT_TRUE(FreeLibrary(m));
}

int functionOfTheProgram() { return 7; }

TEST(Module, AnAddressInsideTheProgramIsTheProgramsModule) {
  EXPECT_EQ(krnModuleFromAddress(reinterpret_cast<void*>(&functionOfTheProgram)), GetModuleHandleA(nullptr));
  char buf[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(krnModuleFromAddress(reinterpret_cast<void*>(&functionOfTheProgram)), buf, MAX_PATH), 0u);
  EXPECT_EQ(std::filesystem::path(buf), std::filesystem::canonical("/proc/self/exe"));
  // Loading the program's own file gives the program's module, which stays.
  HMODULE self = LoadLibraryA(buf);
  EXPECT_EQ(self, GetModuleHandleA(nullptr));
  EXPECT_TRUE(FreeLibrary(self));
  EXPECT_EQ(krnModuleFromAddress(reinterpret_cast<void*>(&functionOfTheProgram)), GetModuleHandleA(nullptr));
}

TEST(Module, MissingLibrariesAndTheBuiltInShellFolder) {
  for (const char* name : {"C:\\Windows\\system32\\nosuch.dll", "nosuch.dll", "ATM32.DLL"}) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND) << name;
  }
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);

  HMODULE shell = LoadLibraryA("shfolder.dll");
  ASSERT_NE(shell, nullptr);
  using Fn = HRESULT (*)(HWND, int, HANDLE, DWORD, LPSTR);
  auto get = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathA")));
  ASSERT_NE(get, nullptr);
  char path[MAX_PATH];
  EXPECT_EQ(get(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_EQ(std::string(path), krnDataDir());
  EXPECT_TRUE(FreeLibrary(shell));
}
