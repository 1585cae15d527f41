#include "platform/win32/user/wm_state.h"

#include <algorithm>
#include <atomic>

#include "platform/win32/errors.h"
#include "platform/win32/user/mdi_state.h"
#include "platform/win32/user/thread_queue.h"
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

namespace {
// Counts the windows that left the table, or were replaced in it.
std::atomic<uint64_t> g_removals{0};
}  // namespace

WindowPtr find(HWND h) {
  // The window a thread found last is found again without the table's lock
  // while no window has left the table since (a handle is only reused after
  // its window left). The thread holds no reference: a window that goes is
  // not kept alive by it.
  // A thread that ends finds its windows while its objects go: once the
  // remembered window went with them, every look takes the table's way.
  thread_local bool lastGone = false;
  struct Last {
    HWND handle = nullptr;
    std::weak_ptr<Window> window;
    uint64_t removals = 0;
    ~Last() { lastGone = true; }
  };
  const uint64_t removals = g_removals.load(std::memory_order_acquire);
  Last* last = nullptr;
  if (!lastGone) {
    thread_local Last remembered;
    last = &remembered;
    if (h && h == last->handle && removals == last->removals)
      if (WindowPtr w = last->window.lock()) return w;
  }
  std::lock_guard g(lock());
  auto it = table().windows.find(hwndToWire(h));
  if (it == table().windows.end()) return nullptr;
  if (last) {
    last->handle = h;
    last->window = it->second;
    last->removals = removals;
  }
  return it->second;
}

Window* findHot(ThreadQueue& q, HWND h) {
  const uint64_t removals = g_removals.load(std::memory_order_acquire);
  if (h && h == q.hotHandle && removals == q.hotRemovals && q.hotWindow) return q.hotWindow.get();
  WindowPtr w = find(h);
  if (!w) return nullptr;
  q.hotWindow = std::move(w);
  q.hotHandle = h;
  q.hotRemovals = removals;
  return q.hotWindow.get();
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
