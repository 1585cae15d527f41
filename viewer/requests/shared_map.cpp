#include "viewer/requests/shared_map.h"

#include <cstring>

#include "platform/win32/kernel/kernel.h"
#include "platform/win32/nls/nls.h"

namespace {
HANDLE g_mapping = nullptr;
uint8_t* g_view = nullptr;
HANDLE g_mutex = nullptr;
}  // namespace

HANDLE reqGetSharedMapHandle() { return g_mapping; }
void reqSetSharedMapHandle(HANDLE mapping) { g_mapping = mapping; }
uint8_t* reqGetSharedView() { return g_view; }
void reqSetSharedView(uint8_t* view) { g_view = view; }
HANDLE reqGetSharedMutex() { return g_mutex; }
void reqSetSharedMutex(HANDLE mutex) { g_mutex = mutex; }
uint8_t* reqGetSharedMemory() { return g_view; }

bool reqCreateSharedMap() {
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSharedMapSize, kSharedMapName);
  if (!mapping) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS && g_mapping && g_view) {
    CloseHandle(mapping);  // the one we hold names the same memory
    return true;
  }
  auto* view = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  if (!view) {
    CloseHandle(mapping);
    return false;
  }
  if (g_view) UnmapViewOfFile(g_view);
  if (g_mapping) CloseHandle(g_mapping);
  g_mapping = mapping;
  g_view = view;
  std::memset(view, 0, kSharedMapSize);
  return true;
}

bool reqCloseSharedMap() {
  if (g_view) UnmapViewOfFile(g_view);
  g_view = nullptr;
  if (g_mapping) CloseHandle(g_mapping);
  g_mapping = nullptr;
  return reqCloseSharedMutex();
}

HANDLE reqCreateSharedMutex(const char16_t* name) {
  char ansi[512];
  if (!name || WideCharToMultiByte(CP_ACP, 0, name, -1, ansi, sizeof ansi, nullptr, nullptr) <= 0) return nullptr;
  if (g_mutex) CloseHandle(g_mutex);
  g_mutex = CreateMutexA(nullptr, FALSE, ansi);
  return g_mutex;
}

bool reqLockSharedMap(DWORD timeoutMs) { return g_mutex && WaitForSingleObject(g_mutex, timeoutMs) == WAIT_OBJECT_0; }

bool reqUnlockSharedMap() { return g_mutex && ReleaseMutex(g_mutex); }

bool reqCloseSharedMutex() {
  if (!g_mutex) return false;
  CloseHandle(g_mutex);
  g_mutex = nullptr;
  return true;
}
