// Accelerator tables: made from ACCEL entries or loaded from resources, and
// the translation of key messages into WM_COMMAND.
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win32/controls/accel_api.h"
#include "platform/win32/controls/control_text.h"
#include "platform/win32/controls/resource_api.h"
#include "platform/win32/controls/resource_store.h"
#include "platform/win32/user/user.h"

namespace {

// Tables this large are refused: no caller needs them, and the entry count is
// the caller's to get right.
constexpr int kMaxEntries = 32767;

struct Tables {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::vector<ACCEL>> tables;
  uintptr_t next = 0x00C00001;
};

Tables& tables() {
  static auto* t = new Tables;
  return *t;
}

HACCEL add(std::vector<ACCEL> entries) {
  Tables& t = tables();
  std::lock_guard g(t.lock);
  const uintptr_t k = t.next++;
  t.tables[k] = std::move(entries);
  return reinterpret_cast<HACCEL>(k);
}

bool entriesOf(HACCEL table, std::vector<ACCEL>* out) {
  Tables& t = tables();
  std::lock_guard g(t.lock);
  auto it = t.tables.find(reinterpret_cast<uintptr_t>(table));
  if (it == t.tables.end()) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return false;
  }
  *out = it->second;
  return true;
}

bool down(int vk) { return GetKeyState(vk) < 0; }

bool matches(const ACCEL& a, const MSG& m) {
  const bool alt = down(VK_MENU), ctrl = down(VK_CONTROL), shift = down(VK_SHIFT);
  if (a.fVirt & FVIRTKEY) {
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
    if (m.wParam != a.key) return false;
    return alt == ((a.fVirt & FALT) != 0) && ctrl == ((a.fVirt & FCONTROL) != 0) &&
           shift == ((a.fVirt & FSHIFT) != 0);
  }
  // A character accelerator matches the character typed (WM_CHAR / WM_SYSCHAR with Alt).
  if (m.message != WM_CHAR && m.message != WM_SYSCHAR) return false;
  if (m.wParam != a.key) return false;
  return alt == ((a.fVirt & FALT) != 0);
}

}  // namespace

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
  if (!entries || count <= 0 || count > kMaxEntries) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return add(std::vector<ACCEL>(entries, entries + count));
}

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count) { return CreateAcceleratorTableA(entries, count); }

BOOL DestroyAcceleratorTable(HACCEL table) {
  Tables& t = tables();
  std::lock_guard g(t.lock);
  return t.tables.erase(reinterpret_cast<uintptr_t>(table)) ? TRUE : FALSE;
}

int CopyAcceleratorTableA(HACCEL table, LPACCEL out, int count) {
  std::vector<ACCEL> e;
  if (!entriesOf(table, &e)) return 0;
  if (!out) return static_cast<int>(e.size());
  const int n = std::min(count, static_cast<int>(e.size()));
  for (int i = 0; i < n; ++i) out[i] = e[static_cast<size_t>(i)];
  return n;
}

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
  size_t size = 0;
  const auto* data = static_cast<const uint8_t*>(ctl::findResourceData(instance, name, RT_ACCELERATOR, &size));
  if (!data) return nullptr;
  // Resource entries are 8 bytes: flags (0x80 on the last), key, command, padding.
  std::vector<ACCEL> entries;
  for (size_t pos = 0; pos + 8 <= size; pos += 8) {
    WORD f, key, cmd;
    std::memcpy(&f, data + pos, 2);
    std::memcpy(&key, data + pos + 2, 2);
    std::memcpy(&cmd, data + pos + 4, 2);
    entries.push_back(ACCEL{static_cast<BYTE>(f & 0x7F), key, cmd});
    if (f & 0x80) break;
  }
  if (entries.empty()) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return add(std::move(entries));
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
  if (IS_INTRESOURCE(name)) return LoadAcceleratorsA(instance, reinterpret_cast<LPCSTR>(name));
  const std::string n = ctl::narrow(std::u16string(name));
  return LoadAcceleratorsA(instance, n.c_str());
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg) {
  if (!msg || !hwnd) return 0;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_CHAR &&
      msg->message != WM_SYSCHAR)
    return 0;
  std::vector<ACCEL> e;
  if (!entriesOf(table, &e)) return 0;
  for (const ACCEL& a : e) {
    if (!matches(a, *msg)) continue;
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

int TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg) { return TranslateAcceleratorA(hwnd, table, msg); }
