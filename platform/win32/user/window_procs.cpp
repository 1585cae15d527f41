// Calling window procedures: the charset of a procedure, the conversion of text
// messages between the A and W forms, and CallWindowProc.
#include <cstring>
#include <unordered_map>

#include "platform/win32/errors.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/window_api.h"
#include "platform/win32/user/wm_internal.h"
#include "platform/win32/user/wm_text.h"

namespace wm {
namespace {

std::unordered_map<WNDPROC, bool>& charsets() {
  static auto* m = new std::unordered_map<WNDPROC, bool>;
  return *m;
}

size_t length16(LPCWSTR s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Calls `proc` with the text of the message converted to the other form.
LRESULT convertAndCall(WNDPROC proc, bool toUnicode, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT: {
      if (!lParam) break;
      if (toUnicode) {
        std::u16string t = widen(reinterpret_cast<LPCSTR>(lParam));
        return proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(t.c_str()));
      }
      LPCWSTR src = reinterpret_cast<LPCWSTR>(lParam);
      std::string t = narrow(std::u16string(src, length16(src)));
      return proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(t.c_str()));
    }
    case WM_GETTEXT: {
      if (!lParam || wParam == 0) break;
      if (toUnicode) {
        std::u16string buf(wParam, u'\0');
        proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(buf.data()));
        buf.resize(length16(buf.c_str()));
        return copyOut(narrow(buf), reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
      }
      std::string buf(wParam, '\0');
      proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(buf.data()));
      buf.resize(std::strlen(buf.c_str()));
      return copyOut(widen(buf.c_str(), buf.size()), reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    }
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
      if (toUnicode) return proc(hwnd, msg, widenChar(static_cast<unsigned char>(wParam & 0xFF)), lParam);
      return proc(hwnd, msg, narrowChar(static_cast<char16_t>(wParam & 0xFFFF)), lParam);
    case WM_NCCREATE:
    case WM_CREATE: {
      if (!lParam) break;
      if (toUnicode) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        CREATESTRUCTW w;
        std::memcpy(&w, cs, sizeof w);
        std::u16string name = IS_INTRESOURCE(cs->lpszName) ? u"" : widen(cs->lpszName);
        std::u16string cls = IS_INTRESOURCE(cs->lpszClass) ? u"" : widen(cs->lpszClass);
        if (!IS_INTRESOURCE(cs->lpszName)) w.lpszName = name.c_str();
        if (!IS_INTRESOURCE(cs->lpszClass)) w.lpszClass = cls.c_str();
        return proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&w));
      }
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      CREATESTRUCTA a;
      std::memcpy(&a, cs, sizeof a);
      std::string name = IS_INTRESOURCE(cs->lpszName) ? "" : narrow(cs->lpszName);
      std::string cls = IS_INTRESOURCE(cs->lpszClass) ? "" : narrow(cs->lpszClass);
      if (!IS_INTRESOURCE(cs->lpszName)) a.lpszName = name.c_str();
      if (!IS_INTRESOURCE(cs->lpszClass)) a.lpszClass = cls.c_str();
      return proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&a));
    }
    case WM_MDICREATE: {
      if (!lParam) break;
      if (toUnicode) {
        auto* mc = reinterpret_cast<MDICREATESTRUCTA*>(lParam);
        MDICREATESTRUCTW w;
        std::memcpy(&w, mc, sizeof w);
        std::u16string title = mc->szTitle ? widen(mc->szTitle) : u"";
        std::u16string cls = IS_INTRESOURCE(mc->szClass) ? u"" : widen(mc->szClass);
        if (mc->szTitle) w.szTitle = title.c_str();
        if (!IS_INTRESOURCE(mc->szClass)) w.szClass = cls.c_str();
        return proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&w));
      }
      auto* mc = reinterpret_cast<MDICREATESTRUCTW*>(lParam);
      MDICREATESTRUCTA a;
      std::memcpy(&a, mc, sizeof a);
      std::string title = mc->szTitle ? narrow(mc->szTitle) : "";
      std::string cls = IS_INTRESOURCE(mc->szClass) ? "" : narrow(mc->szClass);
      if (mc->szTitle) a.szTitle = title.c_str();
      if (!IS_INTRESOURCE(mc->szClass)) a.szClass = cls.c_str();
      return proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&a));
    }
    default:
      break;
  }
  return proc(hwnd, msg, wParam, lParam);
}

}  // namespace

void noteProcCharset(WNDPROC proc, bool unicode) {
  if (!proc) return;
  std::lock_guard g(lock());
  charsets()[proc] = unicode;
}

bool procIsUnicode(WNDPROC proc, bool fallback) {
  std::lock_guard g(lock());
  auto it = charsets().find(proc);
  return it == charsets().end() ? fallback : it->second;
}

namespace {
// The form of the text of the message being delivered on this thread: a window
// procedure reads strings of messages that carry them unconverted (list box, combo
// box and edit messages) in the form its caller used.
thread_local bool t_messageFromUnicode = false;

struct MessageFormScope {
  explicit MessageFormScope(bool unicode) : saved(t_messageFromUnicode) { t_messageFromUnicode = unicode; }
  ~MessageFormScope() { t_messageFromUnicode = saved; }
  bool saved;
};
}  // namespace

LRESULT callProc(WNDPROC proc, bool procUnicode, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                 bool callerUnicode) {
  if (!proc) return 0;
  MessageFormScope form(callerUnicode);
  if (procUnicode == callerUnicode) return proc(hwnd, msg, wParam, lParam);
  return convertAndCall(proc, procUnicode, hwnd, msg, wParam, lParam);
}

LRESULT deliverTo(Window& w, UINT msg, WPARAM wParam, LPARAM lParam, bool callerUnicode) {
  WNDPROC proc;
  bool unicode;
  for (;;) {
    const uint32_t before = w.procChanges.load(std::memory_order_acquire);
    proc = w.proc.load(std::memory_order_relaxed);
    unicode = w.unicode.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (!(before & 1) && w.procChanges.load(std::memory_order_relaxed) == before) break;
  }
  return callProc(proc, unicode, w.handle, msg, wParam, lParam, callerUnicode);
}

LRESULT deliver(const WindowPtr& w, UINT msg, WPARAM wParam, LPARAM lParam, bool callerUnicode) {
  return deliverTo(*w, msg, wParam, lParam, callerUnicode);
}

LRESULT sendInternal(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = find(hwnd);
  if (!w) return 0;
  if (w->thread == currentThreadId()) return deliver(w, msg, wParam, lParam);
  LRESULT r = 0;
  sendLocal(w, msg, wParam, lParam, false, 0, false, &r);
  return r;
}

bool matchesWindow(HWND filter, HWND hwnd) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return hwnd == nullptr;
  return hwnd == filter || (hwnd && isDescendant(filter, hwnd));
}

}  // namespace wm

using namespace wm;

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return callProc(proc, procIsUnicode(proc, false), hwnd, msg, wParam, lParam, false);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return callProc(proc, procIsUnicode(proc, true), hwnd, msg, wParam, lParam, true);
}

bool usrMessageFromUnicode() { return wm::t_messageFromUnicode; }
