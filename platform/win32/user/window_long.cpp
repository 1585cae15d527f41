// Window words, window text and window properties.
#include <cstring>

#include "platform/win32/errors.h"
#include "platform/win32/user/display.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/user_errors.h"
#include "platform/win32/user/window_api.h"
#include "platform/win32/user/wm_internal.h"
#include "platform/win32/user/wm_text.h"

using namespace wm;

namespace {

// Negative indexes name fixed fields of the window, while the rest are byte offsets into its extra
// bytes. The result 0 may be a stored value or a failure.
LONG_PTR getLong(HWND hwnd, int index, bool pointerSized) {
  WindowPtr w = get(hwnd);
  if (!w) return 0;
  std::lock_guard g(lock());
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc.load());
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    // The cast through LONG extends the sign, so a style with the top bit set, such as WS_POPUP,
    // comes back negative on 64-bit builds.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWL_USERDATA: return w->userData;
    case GWL_ID: return static_cast<LONG_PTR>(w->id);
    default: break;
  }
  const size_t size = pointerSized ? sizeof(LONG_PTR) : sizeof(LONG);
  // The sign is tested before the cast, which would turn a negative index into a huge one. With 8
  // extra bytes and a 4-byte value, index 4 fits exactly and index 5 is refused.
  if (index < 0 || static_cast<size_t>(index) + size > w->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  if (pointerSized) {
    LONG_PTR v;
    // Copied byte by byte, since the offset need not be aligned for the type.
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  LONG v;
  std::memcpy(&v, w->extra.data() + index, sizeof v);
  return v;
}

// Returns the previous value. The unicode argument matters for GWL_WNDPROC alone, where it records
// which character set the new procedure expects.
LONG_PTR setLong(HWND hwnd, int index, LONG_PTR value, bool pointerSized, bool unicode) {
  if (isRemoteHandle(hwnd)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  WindowPtr w = get(hwnd);
  if (!w) return 0;
  // Read before anything is changed, as each successful path returns it.
  LONG_PTR old = getLong(hwnd, index, pointerSized);
  switch (index) {
    case GWL_WNDPROC: {
      if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      std::lock_guard g(lock());
      // The counter is raised before and after the two stores. A reader without the lock can
      // compare it around its own reads and so tell whether proc and unicode belong together; keep
      // both stores between the two increments.
      w->procChanges.fetch_add(1, std::memory_order_acq_rel);
      w->proc.store(reinterpret_cast<WNDPROC>(value), std::memory_order_relaxed);
      w->unicode.store(unicode, std::memory_order_relaxed);
      w->procChanges.fetch_add(1, std::memory_order_release);
      noteProcCharset(w->proc, unicode);
      return old;
    }
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      // The WM_STYLECHANGING handler may alter styleNew, so that is what gets stored, not the
      // caller's value. The lock is held just for the store, because both messages run the
      // window's own code.
      STYLESTRUCT ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
      deliver(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      {
        std::lock_guard g(lock());
        (index == GWL_STYLE ? w->style : w->exStyle) = ss.styleNew;
      }
      deliver(w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      // The frame is not worked out again here. That takes a SetWindowPos with SWP_FRAMECHANGED,
      // which sends WM_NCCALCSIZE.
      return old;
    }
    default: break;
  }
  std::lock_guard g(lock());
  switch (index) {
    case GWL_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWL_HWNDPARENT:
      // Sets the owner of a window without a parent. For a child nothing is stored, and the old
      // value is returned all the same.
      if (!w->parent) w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWL_USERDATA: w->userData = value; return old;
    case GWL_ID: w->id = static_cast<UINT_PTR>(value); return old;
    default: break;
  }
  const size_t size = pointerSized ? sizeof(LONG_PTR) : sizeof(LONG);
  // The same limits as in getLong, so no write can reach past the extra bytes.
  if (index < 0 || static_cast<size_t>(index) + size > w->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  if (pointerSized) {
    std::memcpy(w->extra.data() + index, &value, sizeof value);
  } else {
    // A LONG slot takes the low 32 bits; writing the full value would overrun the next slot on
    // 64-bit builds.
    LONG v = static_cast<LONG>(value);
    std::memcpy(w->extra.data() + index, &v, sizeof v);
  }
  return old;
}

// A name may be a small integer in place of a pointer, which must not be read as text. The integer
// 123 becomes "#123", so it finds the same property as that string.
std::string propName(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  return name;
}

}  // namespace

// For extra bytes the index is not negative, so these four work on a LONG, while the Ptr variants
// below work on a pointer-sized value.
LONG_PTR GetWindowLongA(HWND hwnd, int index) { return getLong(hwnd, index, index < 0); }
LONG_PTR GetWindowLongW(HWND hwnd, int index) { return getLong(hwnd, index, index < 0); }
// The A and W setters differ in the flag stored with a new window procedure.
LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value) { return setLong(hwnd, index, value, index < 0, false); }
LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value) { return setLong(hwnd, index, value, index < 0, true); }
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) { return getLong(hwnd, index, true); }
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) { return getLong(hwnd, index, true); }
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) { return setLong(hwnd, index, value, true, false); }
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) { return setLong(hwnd, index, value, true, true); }

WORD GetWindowWord(HWND hwnd, int index) {
  WindowPtr w = get(hwnd);
  if (!w) return 0;
  std::lock_guard g(lock());
  // Words exist in the extra bytes alone, so a negative index fails here even where getLong has a
  // field for it.
  if (index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  WORD v;
  std::memcpy(&v, w->extra.data() + index, 2);
  return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  WindowPtr w = get(hwnd);
  if (!w) return 0;
  std::lock_guard g(lock());
  if (index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  WORD old;
  // The old word must be read before the next copy overwrites it.
  std::memcpy(&old, w->extra.data() + index, 2);
  std::memcpy(w->extra.data() + index, &value, 2);
  return old;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  // Another process's window is let through without a lookup in our own table; the message carries
  // the text to it.
  if (!isRemoteHandle(hwnd) && !get(hwnd)) return FALSE;
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!get(hwnd)) return FALSE;
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  // Cleared first, so the caller finds an empty string even when the calls below fail.
  if (buffer && size > 0) buffer[0] = 0;
  if (isRemoteHandle(hwnd)) {  // another process: its stored title, as Windows does
    RemoteInfo info;
    if (!remoteInfo(hwnd, &info)) return 0;
    return copyOut(narrow(info.title), buffer, size);
  }
  if (!get(hwnd) || !buffer || size <= 0) return 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
  if (isRemoteHandle(hwnd)) {
    RemoteInfo info;
    if (!remoteInfo(hwnd, &info)) return 0;
    return copyOut(info.title, buffer, size);
  }
  // From here the window procedure supplies the text, so a window that handles WM_GETTEXT itself
  // decides what is returned.
  if (!get(hwnd) || !buffer || size <= 0) return 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
  if (isRemoteHandle(hwnd)) {
    RemoteInfo info;
    return remoteInfo(hwnd, &info) ? static_cast<int>(info.title.size()) : 0;
  }
  if (!get(hwnd)) return 0;
  // Asks the window procedure, as GetWindowTextA does, so that both answers come from the same
  // place.
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

int GetWindowTextLengthW(HWND hwnd) {
  if (isRemoteHandle(hwnd)) return GetWindowTextLengthA(hwnd);
  if (!get(hwnd)) return 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL usrSetWindowFullScreen(HWND hwnd, BOOL on) {
  WindowPtr w = get(hwnd);
  if (!w) return FALSE;
  {
    std::lock_guard g(lock());
    // Setting the state it already has succeeds without telling the display.
    if (w->fullScreen == (on != FALSE)) return TRUE;
    w->fullScreen = on != FALSE;
  }
  // For a child or a window not visible, the flag is just remembered. The call comes after the
  // lock is released.
  if (!w->parent && reallyVisible(*w)) display().moved(w);
  return TRUE;
}

BOOL usrIsWindowFullScreen(HWND hwnd) {
  WindowPtr w = get(hwnd);
  if (!w) return FALSE;
  std::lock_guard g(lock());
  return w->fullScreen ? TRUE : FALSE;
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  WindowPtr w = get(hwnd);
  if (!w || !name) {
    // Set for a missing name alone; after a failed lookup the error is left as it is.
    if (w) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string key = propName(name);
  std::lock_guard g(lock());
  // Names are compared without regard to case, and a known one gets the new value in place, so a
  // window holds one entry per name.
  for (auto& [k, v] : w->props)
    if (equalNoCase(k, key)) {
      v = data;
      return TRUE;
    }
  w->props.emplace_back(key, data);
  return TRUE;
}

// Null means a missing property as well as one stored with a null handle.
HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  WindowPtr w = find(hwnd);
  if (!w || !name) return nullptr;
  std::string key = propName(name);
  std::lock_guard g(lock());
  for (auto& [k, v] : w->props)
    if (equalNoCase(k, key)) return v;
  return nullptr;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  WindowPtr w = find(hwnd);
  if (!w || !name) return nullptr;
  std::string key = propName(name);
  std::lock_guard g(lock());
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (equalNoCase(it->first, key)) {
      // Saved before the erase, which destroys the entry. The handle goes back to the caller, and
      // whatever it refers to is not freed here.
      HANDLE v = it->second;
      w->props.erase(it);
      return v;
    }
  return nullptr;
}

int EnumPropsA(HWND hwnd, PROPENUMPROCA proc) {
  WindowPtr w = get(hwnd);
  if (!w || !proc) return -1;
  std::vector<std::pair<std::string, HANDLE>> copy;
  {
    std::lock_guard g(lock());
    // The callback runs on a copy without the lock, so it may add or remove properties while the
    // loop goes on. Such changes do not show up in this enumeration.
    copy = w->props;
  }
  int last = -1;
  for (auto& [k, v] : copy) {
    // The name pointer belongs to the copy and is valid until this function returns. Integer names
    // arrive as text such as "#123".
    last = proc(hwnd, k.c_str(), v);
    if (!last) break;
  }
  // The last callback result, where 0 means it stopped the loop; -1 means there were no
  // properties.
  return last;
}

BOOL IsWindowUnicode(HWND hwnd) {
  WindowPtr w = get(hwnd);
  if (!w) return FALSE;
  std::lock_guard g(lock());
  // The flag follows the latest procedure change, so SetWindowLongA with GWL_WNDPROC makes this
  // FALSE and the W form makes it TRUE.
  return w->unicode ? TRUE : FALSE;
}
