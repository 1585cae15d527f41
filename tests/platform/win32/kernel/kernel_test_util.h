#pragma once
// Helpers of the kernel tests: starting the helper program, waiting for its files.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/kernel/kernel.h"

namespace kernel_test {

// Waits (up to 10 s) until a file exists and returns its contents.
inline std::string awaitFile(const std::filesystem::path& path) {
  for (int i = 0; i < 1000 && !std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts the helper with a command line (after the program name); the caller
// closes the handles. show < 0: no STARTF_USESHOWWINDOW.
inline PROCESS_INFORMATION startHelper(const std::string& arguments, int show = -1) {
  std::string line = krnQuoteArgument(HELPER) + " " + arguments;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  if (show >= 0) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(show);
  }
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return {};
  return pi;
}

// Waits for the child's exit and returns its exit code; closes both handles.
inline DWORD finish(PROCESS_INFORMATION& pi) {
  WaitForSingleObject(pi.hProcess, 20000);
  DWORD code = 0xDEAD;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  pi = {};
  return code;
}

// The files in the runtime folder whose names contain `part`.
inline std::vector<std::string> runtimeFiles(const std::string& part) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(krnRuntimeDir())) {
    std::string n = e.path().filename().string();
    if (n.find(part) != std::string::npos) names.push_back(n);
  }
  return names;
}

}  // namespace kernel_test
