#include "platform/win32/user/wm_state.h"

#include <algorithm>
#include <atomic>

#include "platform/win32/errors.h"
#include "platform/win32/user/mdi_state.h"
#include "platform/win32/user/user_styles.h"

namespace wm {
namespace {

struct Table {
  std::unordered_map<uint32_t, WindowPtr> windows;
  std::vector<HWND> topLevels;
};

Table& table() {
  static Table* t = new Table;  // lives until exit: windows may be touched from atexit paths
  return *t;
}

}  // namespace

Window::~Window() = default;

std::recursive_mutex& lock() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

WindowPtr find(HWND h) {
  std::lock_guard g(lock());
  auto it = table().windows.find(hwndToWire(h));
  if (it == table().windows.end()) return nullptr;
  return it->second;
}

WindowPtr get(HWND h) {
  WindowPtr w = find(h);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

std::vector<WindowPtr> all() {
  std::lock_guard g(lock());
  std::vector<WindowPtr> out;
  out.reserve(table().windows.size());
  for (auto& [k, w] : table().windows) out.push_back(w);
  return out;
}

namespace {
std::atomic<uint64_t> g_removals{0};
}

uint64_t windowRemovals() { return g_removals.load(std::memory_order_acquire); }

void insert(const WindowPtr& w) {
  std::lock_guard g(lock());
  WindowPtr& slot = table().windows[hwndToWire(w->handle)];
  if (slot) g_removals.fetch_add(1, std::memory_order_acq_rel);
  slot = w;
}

void erase(HWND h) {
  std::lock_guard g(lock());
  if (table().windows.erase(hwndToWire(h))) g_removals.fetch_add(1, std::memory_order_acq_rel);
}

std::vector<HWND>& topLevels() { return table().topLevels; }

std::vector<HWND>* siblingsOf(const Window& w) {
  if (!w.parent) return &topLevels();
  WindowPtr p = find(w.parent);
  return p ? &p->children : nullptr;
}

POINT screenOrigin(const Window& w) {
  std::lock_guard g(lock());
  POINT p{w.rect.left, w.rect.top};
  HWND parent = w.parent;
  while (parent) {
    WindowPtr pw = find(parent);
    if (!pw) break;
    p.x += pw->rect.left + pw->client.left;
    p.y += pw->rect.top + pw->client.top;
    parent = pw->parent;
  }
  return p;
}

POINT clientScreenOrigin(const Window& w) {
  POINT p = screenOrigin(w);
  return POINT{p.x + w.client.left, p.y + w.client.top};
}

WindowPtr topLevelOf(const WindowPtr& w) {
  std::lock_guard g(lock());
  WindowPtr cur = w;
  while (cur && cur->parent) {
    WindowPtr p = find(cur->parent);
    if (!p) break;
    cur = p;
  }
  return cur;
}

bool isDescendant(HWND ancestor, HWND h) {
  std::lock_guard g(lock());
  WindowPtr w = find(h);
  while (w && w->parent) {
    if (w->parent == ancestor) return true;
    w = find(w->parent);
  }
  return false;
}

bool reallyVisible(const Window& w) {
  std::lock_guard g(lock());
  if (!(w.style & WS_VISIBLE)) return false;
  HWND parent = w.parent;
  while (parent) {
    WindowPtr p = find(parent);
    if (!p || !(p->style & WS_VISIBLE)) return false;
    parent = p->parent;
  }
  return true;
}

}  // namespace wm
