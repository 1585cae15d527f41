// Window classes of this process.
#include <algorithm>
#include <cstring>

#include "platform/win32/errors.h"
#include "platform/win32/user/user_errors.h"
#include "platform/win32/user/user_styles.h"
#include "platform/win32/user/window_classes.h"
#include "platform/win32/user/wm_internal.h"
#include "platform/win32/user/wm_text.h"

namespace wm {
namespace {

// Keeps one process-wide list of window classes and serves registration, lookup, queries and
// removal from it. Narrow and wide registrations pass validClass, become a common WindowClass in
// fromA and enter the list through add, which hands out the atom. findClass resolves a name or
// atom for the query and unregister calls, while calls that take a window reach the class through
// the window itself. The list is guarded by lock(), which has to be re-entrant because
// UnregisterClassA and SetClassLongPtrA hold it while calling functions that take it again.
struct ClassTable {
  std::vector<std::shared_ptr<WindowClass>> classes;
  ATOM nextAtom = 0xC000;
};

// Created on first use and never freed, so the table still exists while static objects are
// destroyed at exit.
ClassTable& classTable() {
  static auto* t = new ClassTable;
  return *t;
}

// An atom travels as a small number in the pointer, so it is turned into text: 0xC001 becomes
// "#49153". Null would count as atom 0, so callers rule it out first.
std::string nameOf(LPCSTR nameOrAtom) {
  if (IS_INTRESOURCE(nameOrAtom)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(nameOrAtom));
  return nameOrAtom;
}

std::string menuNameOf(LPCSTR name) {
  if (!name) return {};
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  return name;
}

// Returns 0 with the last error set on failure. The checks come before the atom is taken, so a
// refused class uses none up.
ATOM add(std::shared_ptr<WindowClass> c) {
  std::lock_guard g(lock());
  if (c->name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Names are unique per kind, ignoring case: an application may add "button" beside the built-in
  // "Button", but not "BUTTON" as well. The instance plays no part.
  for (auto& e : classTable().classes)
    if (equalNoCase(e->name, c->name) && (e->system == c->system)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  // Atoms run from 0xC000 to 0xFFFE and are not reused after unregistering. Stopping here keeps
  // the 16-bit counter from wrapping round to 0, the failure result.
  if (classTable().nextAtom == 0xFFFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  c->atom = classTable().nextAtom++;
  // The zeroed extra bytes also set the bounds that the class long calls check offsets against.
  c->extra.assign(static_cast<size_t>(std::max(0, c->clsExtra)), 0);
  noteProcCharset(c->proc, c->unicode);
  // An application class of the same name as a built-in one hides it.
  classTable().classes.insert(c->system ? classTable().classes.end() : classTable().classes.begin(), c);
  return c->atom;
}

// Serves all four structure types, since the fields it reads have the same names in each. The null
// test must stay first because the others read through the pointer.
template <class WC>
bool validClass(const WC* wc) {
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || wc->cbClsExtra < 0 || wc->cbWndExtra < 0 ||
      wc->cbClsExtra > 40000 || wc->cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Copies the names, so the caller's strings need not outlive the call. The system and unicode
// marks are left to the caller, and the atom and extra bytes to add.
std::shared_ptr<WindowClass> fromA(UINT style, WNDPROC proc, int clsExtra, int wndExtra, HINSTANCE inst, HICON icon,
                                   HCURSOR cursor, HBRUSH brush, LPCSTR menu, LPCSTR name, HICON small) {
  auto c = std::make_shared<WindowClass>();
  c->name = nameOf(name);
  c->style = style;
  c->proc = proc;
  c->clsExtra = clsExtra;
  c->wndExtra = wndExtra;
  c->instance = inst;
  c->icon = icon;
  c->iconSmall = small;
  c->cursor = cursor;
  c->background = brush;
  c->menuName = menuNameOf(menu);
  return c;
}

std::string narrowName(LPCWSTR name) {
  if (!name) return {};
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  return narrow(std::u16string(name));
}

}  // namespace

// Returns nullptr without setting an error; callers choose the code. The shared pointer keeps the
// class alive for the caller even if it is unregistered meanwhile.
std::shared_ptr<WindowClass> findClass(LPCSTR nameOrAtom) {
  std::lock_guard g(lock());
  if (!nameOrAtom) return nullptr;
  if (IS_INTRESOURCE(nameOrAtom)) {
    ATOM a = static_cast<ATOM>(reinterpret_cast<uintptr_t>(nameOrAtom));
    for (auto& c : classTable().classes)
      if (c->atom == a) return c;
    return nullptr;
  }
  std::string name = nameOrAtom;
  // The first match wins, so the order kept by add matters: an application class is met before the
  // built-in one, which is found again once the former is removed.
  for (auto& c : classTable().classes)
    if (equalNoCase(c->name, name)) return c;
  return nullptr;
}

}  // namespace wm

using namespace wm;

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!validClass(wc)) return 0;
  return add(fromA(wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance, wc->hIcon, wc->hCursor,
                   wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr));
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  // validClass runs first so that cbSize is not read through a null pointer.
  if (!validClass(wc) || wc->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return add(fromA(wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance, wc->hIcon, wc->hCursor,
                   wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, wc->hIconSm));
}

template <class WC>
static ATOM registerW(const WC* wc, HICON small) {
  // Atoms are already "#number" text after this, so fromA sees an ordinary string. The local must
  // live until fromA has copied it.
  std::string name = narrowName(wc->lpszClassName);
  std::string menu = narrowName(wc->lpszMenuName);
  auto c = fromA(wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance, wc->hIcon, wc->hCursor,
                 wc->hbrBackground, nullptr, name.c_str(), small);
  c->menuName = menu;
  // Must be set before add, which passes it to noteProcCharset.
  c->unicode = true;
  return add(c);
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!validClass(wc)) return 0;
  return registerW(wc, nullptr);
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!validClass(wc) || wc->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return registerW(wc, wc->hIconSm);
}

ATOM usrRegisterSystemClass(const WNDCLASSEXA& wc, bool unicode) {
  if (!validClass(&wc)) return 0;
  auto c = fromA(wc.style, wc.lpfnWndProc, wc.cbClsExtra, wc.cbWndExtra, wc.hInstance, wc.hIcon, wc.hCursor,
                 wc.hbrBackground, wc.lpszMenuName, wc.lpszClassName, wc.hIconSm);
  // Set before add, which uses it for the duplicate test and the position in the list.
  c->system = true;
  c->unicode = unicode;
  return add(c);
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR className, WNDCLASSEXA* out) {
  // Makes sure the built-in classes are in the list before the lookup.
  registerBuiltinClasses();
  auto c = findClass(className);
  if (!c || !out) {
    SetLastError(c ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  std::lock_guard g(lock());
  out->cbSize = sizeof(WNDCLASSEXA);
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbClsExtra = c->clsExtra;
  out->cbWndExtra = c->wndExtra;
  out->hInstance = c->instance;
  out->hIcon = c->icon;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  out->lpszMenuName = nullptr;  // the name is not kept as a pointer the caller could hold
  // For an atom this points into the class's own string and lasts only as long as the class does;
  // otherwise the caller gets its own pointer and spelling back.
  out->lpszClassName = IS_INTRESOURCE(className) ? c->name.c_str() : className;
  out->hIconSm = c->iconSmall;
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* out) {
  WNDCLASSEXA ex{};
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!GetClassInfoExA(instance, className, &ex)) return FALSE;
  out->style = ex.style;
  out->lpfnWndProc = ex.lpfnWndProc;
  out->cbClsExtra = ex.cbClsExtra;
  out->cbWndExtra = ex.cbWndExtra;
  out->hInstance = ex.hInstance;
  out->hIcon = ex.hIcon;
  out->hCursor = ex.hCursor;
  out->hbrBackground = ex.hbrBackground;
  out->lpszMenuName = ex.lpszMenuName;
  out->lpszClassName = ex.lpszClassName;
  return TRUE;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  // Held from lookup to erase, so the window count and the list cannot change in between under the
  // same lock.
  std::lock_guard g(lock());
  auto c = findClass(className);
  // A built-in class is reported as missing, so it cannot be removed.
  if (!c || c->system) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  auto& v = classTable().classes;
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
  return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  if (isRemoteHandle(hwnd)) {
    RemoteInfo info;
    if (!remoteInfo(hwnd, &info)) return 0;
    return copyOut(info.className, buffer, size);
  }
  WindowPtr w = get(hwnd);
  if (!w) return 0;
  std::lock_guard g(lock());
  return copyOut(w->cls->name, buffer, size);
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int size) {
  char tmp[257];
  // Only the n bytes reported are widened. On 0 the caller's buffer stays untouched.
  int n = GetClassNameA(hwnd, tmp, sizeof tmp);
  if (n == 0) return 0;
  return copyOut(widen(tmp, static_cast<size_t>(n)), buffer, size);
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  WindowPtr w = get(hwnd);
  if (!w) return 0;
  std::lock_guard g(lock());
  WindowClass& c = *w->cls;
  switch (index) {
    case GCL_STYLE: return c.style;
    case GCL_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wndExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.clsExtra);
    case GCL_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCL_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCL_HICONSM: return reinterpret_cast<ULONG_PTR>(c.iconSmall);
    case GCL_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCL_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCW_ATOM: return c.atom;
    default:
      // Other indexes are byte offsets into the extra bytes. With 16 of them and an 8-byte value,
      // 8 fits (8 + 8 = 16) and 9 does not. The sign test comes before the cast, which would make
      // a negative index huge.
      if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
        ULONG_PTR v;
        std::memcpy(&v, c.extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  WindowPtr w = get(hwnd);
  if (!w) return 0;
  std::lock_guard g(lock());
  WindowClass& c = *w->cls;
  // Read under the lock already held, so the old value and the change form one step. The new value
  // applies to the class and so to all its windows.
  ULONG_PTR old = GetClassLongPtrA(hwnd, index);
  switch (index) {
    case GCL_STYLE: c.style = static_cast<UINT>(value); break;
    case GCL_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_HICON: c.icon = reinterpret_cast<HICON>(value); break;
    case GCL_HICONSM: c.iconSmall = reinterpret_cast<HICON>(value); break;
    case GCL_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCL_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(value); break;
    default:
      if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= c.extra.size()) {
        std::memcpy(c.extra.data() + index, &value, sizeof value);
        break;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
  return old;
}
