#include "platform/mfc/ole_app.h"

#include <atomic>

#include "platform/com/com_init.h"
#include "platform/win32/kernel/module.h"

namespace {
std::atomic<long> gLocks{0};
COleMessageFilter gFilter;
}  // namespace

BOOL AfxOleInit() {
  HRESULT hr = CoInitialize(nullptr);
  if (FAILED(hr)) return FALSE;
  gFilter.Register();
  return TRUE;
}

void AfxOleTerm() {
  gFilter.Revoke();
  CoUninitialize();
}

void AfxOleLockApp() { ++gLocks; }
void AfxOleUnlockApp() {
  long was = gLocks.load();
  while (was > 0 && !gLocks.compare_exchange_weak(was, was - 1)) {
  }
}
BOOL AfxOleCanExitApp() { return gLocks == 0; }
long afxOleLockCount() { return gLocks; }

COleMessageFilter* AfxOleGetMessageFilter() { return &gFilter; }

void AfxGetModuleShortFileName(HINSTANCE instance, std::string& shortName) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(instance, path, sizeof path);
  shortName.assign(path, n < sizeof path ? n : 0);
}
