#include "application/shell/hand_over.h"

#include <string>

#include "application/base/report_status.h"

#include <cstring>

#include "platform/qcore/ipc_memory.h"
#include "platform/win32/user/user.h"

bool writeHandOverText(void* block, size_t size, std::u16string_view text) {
  const size_t bytes = (text.size() + 1) * sizeof(char16_t);
  if (!block || bytes > size) return false;
  std::memcpy(block, text.data(), text.size() * sizeof(char16_t));
  std::memset(static_cast<char*>(block) + text.size() * sizeof(char16_t), 0, sizeof(char16_t));
  return true;
}

bool readHandOverText(const void* block, size_t size, std::u16string& text) {
  if (!block) return false;
  const size_t units = size / sizeof(char16_t);
  // The block may be written by another process at any time: copy it first,
  // then look for the end in the copy.
  std::u16string copy(units, u'\0');
  std::memcpy(copy.data(), block, units * sizeof(char16_t));
  const size_t end = copy.find(u'\0');
  if (end == std::u16string::npos) return false;
  copy.resize(end);
  text = std::move(copy);
  return true;
}

bool receiveHandOverBlock(uint32_t key, std::u16string& text) {
  // Blocks live in the user's own runtime folder: another user's key opens
  // nothing here.
  CIPCMemory block;
  const void* address = block.initialize(key, kHandOverBlockSize);
  if (!address) return false;
  const bool ok = readHandOverText(address, kHandOverBlockSize, text);
  block.close();
  return ok;
}

bool handOverToRunningInstance(std::u16string_view commandLine, bool* handedOver) {
  if (handedOver) *handedOver = false;
  HWND main = FindWindowA(kMainWindowClass, nullptr);
  if (!main) return true;

  HWND popup = GetLastActivePopup(main);
  if (IsIconic(main)) ShowWindow(main, SW_RESTORE);
  if (!IsWindowVisible(main)) ShowWindow(main, SW_SHOW);
  SetForegroundWindow(popup ? popup : main);

  if (commandLine.empty()) return false;
  if ((commandLine.size() + 1) * sizeof(char16_t) > kHandOverBlockSize) {
    logText("the command line is too long to hand to the running program (" + std::to_string(commandLine.size()) +
            " characters, at most " + std::to_string(kHandOverBlockSize / sizeof(char16_t) - 1) +
            "); nothing was opened.");
    return false;
  }
  CIPCMemory block;
  void* address = block.initialize(kHandOverBlockSize);
  if (!address) return false;
  writeHandOverText(address, kHandOverBlockSize, commandLine);
  const LRESULT answer = SendMessageA(main, kHandOverMessage, 0, static_cast<LPARAM>(block.getKey()));
  if (handedOver) *handedOver = answer == 1;
  block.close();
  return false;
}
