#include "plugins/filter/viewer_transport.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"
#include "plugins/filter/viewer_protocol.h"

namespace {

// The request mutex, opened on first use and kept; without a runtime folder
// there is none (it is tried again next time), and an in-process lock keeps at
// least this process's threads apart.
HANDLE requestMutex() {
  static std::mutex opening;
  static HANDLE mutex = nullptr;
  std::lock_guard g(opening);
  if (!mutex) mutex = CreateMutexA(nullptr, FALSE, kRequestMutexName);
  return mutex;
}
std::recursive_mutex gLocalExchange;

// Any address of this module finds the plug-in.
HMODULE ownModule() { return krnModuleFromAddress(reinterpret_cast<const void*>(&FindViewerWindow)); }

}  // namespace

ViewerExchange::ViewerExchange() {
  if ((mutex_ = requestMutex())) {
    // Every wait inside an exchange is bounded, so its holder lets go in time.
    const DWORD wait = WaitForSingleObject(mutex_, INFINITE);
    held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  }
  if (!held_) gLocalExchange.lock();
}

ViewerExchange::~ViewerExchange() {
  if (held_) ReleaseMutex(mutex_);
  else gLocalExchange.unlock();
}

ViewerExchange viewerExchangeLock() { return {}; }

HWND FindViewerWindow() { return FindWindowA(kViewerWindowClass, nullptr); }

bool FindViewerExecutable(HMODULE module, std::string& pathOut) {
  pathOut.clear();
  char name[MAX_PATH];
  const DWORD n = GetModuleFileNameA(module ? module : ownModule(), name, sizeof name);
  if (n == 0 || n >= sizeof name) return false;
  std::string path(name, n);
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return false;
  path.erase(slash + 1);
  path += kViewerProgramName;
  WIN32_FIND_DATAA found{};
  HANDLE find = FindFirstFileA(path.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  pathOut = path;
  return true;
}

bool StartViewer(ViewerSession* session) {
  session->frame = FindViewerWindow();
  if (!session->frame) {
    // A viewer started without a usable runtime folder could not be reached:
    // the cause is reported instead of a missing viewer.
    if (const std::string problem = krnRuntimeDirProblem(); !problem.empty()) {
      const std::string text = "TAVRO_Filter: " + problem + "\n";
      OutputDebugStringA(text.c_str());
      std::fputs(text.c_str(), stderr);
      return false;
    }
    if (session->viewerPath.empty() && !FindViewerExecutable(session->module, session->viewerPath)) return false;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = kViewerStartFlags;
    startup.wShowWindow = kViewerShowCommand;
    PROCESS_INFORMATION started{};
    // The viewer outlives this link: it gets none of our handles.
    if (CreateProcessA(session->viewerPath.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &started)) {
      session->process = started;
      Sleep(kViewerStartWaitMs);
      WaitForInputIdle(started.hProcess, kViewerIdleWaitMs);
      session->frame = FindViewerWindow();
    }
  }
  if (!session->frame) return false;
  if (SendViewerRequest(session, REQ_CONNECT, nullptr, 0) < 0) session->frame = nullptr;
  return session->frame != nullptr;
}

uint8_t* OpenSharedMap(HANDLE* handleOut) {
  *handleOut = nullptr;
  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, kSharedMapName);
  if (!mapping) return nullptr;
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
  if (!view) {
    CloseHandle(mapping);
    return nullptr;
  }
  *handleOut = mapping;
  return static_cast<uint8_t*>(view);
}

void CloseSharedMap(HANDLE handle, uint8_t* view) {
  if (view) UnmapViewOfFile(view);
  if (handle) CloseHandle(handle);
}

uint32_t ReadSharedReply(uint8_t* view, void* buffer, size_t max) {
  if (!view) return 0;
  const uint32_t length = reqGetWord(view, 0);
  reqPutWord(view, 0, 0);
  if (length > kSharedMapSize - 4) return 0;  // not a reply this area can hold
  const size_t count = length < max ? length : max;
  if (count && buffer) std::memcpy(buffer, view + 4, count);
  return length;
}

uint32_t ReadSharedRecord(void* buffer, size_t max) {
  HANDLE mapping = nullptr;
  uint8_t* view = OpenSharedMap(&mapping);
  if (!view) return 0;
  const uint32_t length = ReadSharedReply(view, buffer, max);
  CloseSharedMap(mapping, view);
  return length;
}

void WaitSharedMapIdle(ViewerSession* session) {
  if (!session || !session->view) return;  // the first connect comes before the area is open
  uint8_t marker[4];
  for (int polls = 0;; ++polls) {
    std::memset(marker, 0, sizeof marker);
    const uint32_t length = ReadSharedReply(session->view, marker, sizeof marker);
    if (length == 0 || reqGetWord(marker, 0) != kBusyMarker || polls >= kBusyPollLimit) return;
    Sleep(kBusyPollMs);
  }
}

// A session sends to the frame it found while that frame is there; a frame
// that is gone (its viewer ended or started anew) is looked up once more.
intptr_t SendViewerRequest(ViewerSession* session, uint32_t code, const void* record, size_t size) {
  auto exchange = viewerExchangeLock();
  const bool known = session && session->frame;
  HWND frame = known ? session->frame : FindViewerWindow();
  if (!frame) return 1;
  COPYDATASTRUCT data{};
  data.dwData = code;
  data.cbData = static_cast<DWORD>(record ? size : 0);
  data.lpData = const_cast<void*>(record);
  for (int attempt = 0;; ++attempt) {
    WaitSharedMapIdle(session);
    SetLastError(0);
    const LRESULT result = SendMessageA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    if (!known || attempt > 0 || result != 0 || GetLastError() != ERROR_INVALID_WINDOW_HANDLE)
      return static_cast<int32_t>(result);
    frame = FindViewerWindow();
    if (!frame || frame == session->frame) return 1;
    session->frame = frame;
  }
}

void QuitViewer() {
  if (FindViewerWindow()) SendViewerRequest(nullptr, REQ_QUIT, nullptr, 0);
}
