#pragma once
// Calls between the files of the window manager.

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/user/thread_queue.h"
#include "platform/win32/user/wm_state.h"

namespace wm {

// ---- classes (class_registry.cpp) ---------------------------------------------------------
// A class by name or atom (MAKEINTATOM), or nullptr.
std::shared_ptr<WindowClass> findClass(LPCSTR nameOrAtom);
void registerBuiltinClasses();  // MDICLIENT; once

// ---- delivery (window_procs.cpp) --------------------------------------------------------
// Calls a window procedure of the calling thread's window, converting text
// messages between the caller's and the procedure's character set.
LRESULT callProc(WNDPROC proc, bool procUnicode, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                 bool callerUnicode);
// Delivers a message to a window of the calling thread through its current procedure.
LRESULT deliver(const WindowPtr& w, UINT msg, WPARAM wParam, LPARAM lParam, bool callerUnicode = false);
// The same for a window the caller keeps alive until the procedure is called.
LRESULT deliverTo(Window& w, UINT msg, WPARAM wParam, LPARAM lParam, bool callerUnicode = false);
// A message to any window of this process, sent on its own thread (waits when it
// is another thread's). Used by the layer itself for notifications.
LRESULT sendInternal(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Remembers whether a procedure expects 16-bit text (for CallWindowProc).
void noteProcCharset(WNDPROC proc, bool unicode);
bool procIsUnicode(WNDPROC proc, bool fallback);
// Runs `task` on the thread that owns `hwnd` (directly when it is the caller's).
LRESULT runOnOwner(const WindowPtr& w, std::function<LRESULT()> task);

// ---- sending (send_message.cpp) -----------------------------------------------------------
// Sends to a window of this process; `timeoutMs` 0 = no limit. Fails (false) with
// the last error set when the window or its thread is gone or the time ran out.
bool sendLocal(const WindowPtr& w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode, DWORD timeoutMs,
               bool block, LRESULT* result);
// Waits until a sent message is answered, handling sends to this thread meanwhile.
bool waitForReply(const SentPtr& sm, const QueuePtr& target, DWORD timeoutMs, bool block);

// ---- hit testing (window_geometry.cpp) ------------------------------------------------------
// The window under `screen` below `above`, which let the point through
// (HTTRANSPARENT, as a group box does): a later sibling that holds it (or the
// deepest window in it), else the parent; null for a top-level window.
HWND windowBelowAt(HWND above, POINT screen);

// ---- lifetime (window_create.cpp) ----------------------------------------------------------
// Removes the windows of a thread that ended, without messages.
void dropThreadWindows(DWORD thread);
// A new window handle, unique among the user's processes.
HWND newHandle();

// ---- painting (painting.cpp, backing_surface.cpp) ------------------------------------------
void addToPaintList(const WindowPtr& w);
bool needsPaint(const Window& w);
// Sends WM_NCPAINT alone when the frame is all a window has to paint; true then.
bool paintFrameOnly(const WindowPtr& w);
// The shallowest window of the queue that is due a paint, leaving out those of
// `skip` (already painted in this look at the queue).
HWND nextPaintWindow(ThreadQueue& q, HWND filter, const std::vector<HWND>* skip = nullptr);
void invalidateClient(const WindowPtr& w, const RECT* rect, bool erase, bool children);
// The frame alone needs painting again (WM_NCPAINT), as after a new title or activation.
void invalidateFrame(const WindowPtr& w);
void ensureSurface(const WindowPtr& top);
void releaseSurface(Window& w);
// Copies the shown part of a top-level window to the display backend.
void presentWindow(const WindowPtr& top);
// The window whose drawing LockWindowUpdate holds back, or nullptr.
HWND lockedWindow();
void dropDCs(Window& w);
// Moves the CS_OWNDC DCs of a window and its descendants after a geometry change.
void refreshOwnDCs(const WindowPtr& w);
// A surface DC over a window's client area (or whole window), clipped to what of
// it shows, and further to `clip` (client or window coordinates) when given.
HDC makeWindowDC(const WindowPtr& w, bool wholeWindow, const Region* clip);
void setWindowDCGeometry(const WindowPtr& w, HDC dc, bool wholeWindow, const Region* clip);
// Sends WM_PAINT (and what precedes it) to a window and its children with something
// to paint, on their own threads; `force` paints hidden windows too.
void paintNow(const WindowPtr& w, bool children, bool force);

// ---- geometry and activation --------------------------------------------------------------
// The client rectangle WM_NCCALCSIZE's default gives a window of this style.
RECT defaultClientRect(const Window& w, const RECT& windowRect);
void recalcClient(const WindowPtr& w);
void activateWindow(HWND hwnd, WORD how);
void windowGone(HWND hwnd);  // focus, capture and activation forget a window
HWND activeWindow();
// The focus window `top` had when it was last deactivated, while it is still
// a visible, enabled window inside it; null otherwise.
HWND rememberedFocus(HWND top);
void forgetCapture(HWND hwnd);  // input.cpp
// The top-level window the display shows under the pointer (nullptr: none
// known); WindowFromPoint looks there first.
void setPointerWindow(HWND top);

// ---- timers (timers.cpp) ---------------------------------------------------------------------
// The next due timer message of the queue, or false; `waitMs` gets the wait until one is due.
bool takeTimer(ThreadQueue& q, HWND filter, UINT fmin, UINT fmax, bool remove, MSG* out, int* waitMs);
void dropTimers(HWND hwnd);
// The callback of a live timer of this thread, or nullptr when `claimed` is not it.
TIMERPROC timerProcFor(HWND hwnd, UINT_PTR id, TIMERPROC claimed);

// ---- posting (message_loop.cpp) -------------------------------------------------------------
// Appends to a thread's posted messages; false with the last error set when the
// thread has no queue or its queue is full.
bool postToThread(DWORD thread, const MSG& msg);
// Posts `msg`, calling `answer` with the outcome (0 or the error) before the
// thread can see the message: a peer's post is answered before a receiver that
// ends at once (a quit) can take the answer down with it.
bool postToThreadAnswering(DWORD thread, const MSG& msg, const std::function<void(DWORD error)>& answer);
bool postToQueue(const QueuePtr& q, const MSG& msg);

// ---- cross-process channel (remote_*.cpp) ------------------------------------------------------
bool isRemoteHandle(HWND h);  // a window handle another process of the user issued
struct RemoteInfo {
  DWORD process = 0;
  DWORD thread = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  uint32_t parent = 0;
  uint32_t owner = 0;
  std::string className;
  std::u16string title;
};
// What a window of another process is; false (ERROR_INVALID_WINDOW_HANDLE) when
// it or its process is gone.
bool remoteInfo(HWND h, RemoteInfo* out);
// A message to a window of another process: synchronous (timeoutMs 0 = no limit),
// or posted.
bool remoteSend(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, bool block, LRESULT* result);
bool remotePost(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
// Operations other processes may ask of a window, run on its thread.
enum class RemoteOp : uint32_t {
  Show = 1,
  Foreground = 2,
  LastActivePopup = 3,
  BringToTop = 4,
  ClientSize = 5,  // result: width << 32 | height
  LendPixels = 6,  // arg: a pixel transfer (remote_dc.cpp); the owner fills it from its window
  TakePixels = 7,  // the same; the owner copies it into its window and shows it
  Pointer = 8,     // result: buttons << 32 | client y << 16 | client x (16 bits each)
};
constexpr uint32_t kLastRemoteOp = 8;
// timeoutMs 0 waits kDefaultReplyTimeoutMs.
bool remoteCall(HWND h, RemoteOp op, WPARAM arg, LRESULT* result, DWORD timeoutMs = 0);
LRESULT runRemoteOp(HWND h, RemoteOp op, WPARAM arg);  // the receiving side
// Top-level windows of the user's other processes, in no particular order.
std::vector<uint32_t> remoteTopLevels(const std::string* className, const std::u16string* title,
                                       bool firstOnly);
void startServer();

// ---- another process's window as a drawing target (remote_dc.cpp, backing_surface.cpp) --------
// GetDC of a window of another process: a memory DC over a transfer mapping
// that starts with the window's pixels; ReleaseDC hands them to the owner.
HDC remoteGetDC(HWND h);
// True when the DC was one of remoteGetDC's (released then, the pixels handed over).
bool remoteReleaseDC(HDC dc, int* result);
HWND remoteWindowOfDC(HDC dc);
// The owner's side of a transfer named by `id`: copies the window's client
// pixels into it, or its pixels into the window's shown part; 1 done, 0 refused.
LRESULT lendWindowPixels(HWND h, uint64_t id);
LRESULT takeWindowPixels(HWND h, uint64_t id);
// The name of the mapping of a transfer id (the issuing process and a serial).
std::string transferMappingName(uint64_t id);

// ---- message filter --------------------------------------------------------------------------
inline bool inRange(UINT msg, UINT fmin, UINT fmax) {
  if (fmin == 0 && fmax == 0) return true;
  return fmin <= fmax ? (msg >= fmin && msg <= fmax) : (msg >= fmin || msg <= fmax);
}
bool matchesWindow(HWND filter, HWND hwnd);

}  // namespace wm
