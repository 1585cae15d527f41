#pragma once
// The inside of the window manager: window classes, windows and the lock that
// guards them. Every public call takes the lock only to read or change these
// records and never holds it while a window procedure runs.

#include <pixman.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/user/mdi_state.h"
#include "platform/win32/user/user_structs.h"

struct _cairo_surface;

namespace wm {

struct WindowClass {
  std::string name;  // as registered; compared without regard to ASCII case
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  bool unicode = false;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;      // empty: none; "#n": an integer id
  bool system = false;       // a built-in class (MDICLIENT, the standard controls)
  std::vector<uint8_t> extra;
  HDC classDC = nullptr;     // CS_CLASSDC
  int windows = 0;           // live windows of this class (UnregisterClass refuses while > 0)
};

// A rectangle list in one window's client coordinates.
class Region {
 public:
  Region() { pixman_region32_init(&r_); }
  Region(const Region& o) : Region() { pixman_region32_copy(&r_, o.raw()); }
  Region& operator=(const Region& o) {
    if (this != &o) pixman_region32_copy(&r_, o.raw());
    return *this;
  }
  ~Region() { pixman_region32_fini(&r_); }
  pixman_region32_t* raw() const { return const_cast<pixman_region32_t*>(&r_); }
  bool empty() const { return !pixman_region32_not_empty(raw()); }
  void clear() { pixman_region32_clear(&r_); }
  void add(const RECT& r) {
    if (r.right > r.left && r.bottom > r.top)
      pixman_region32_union_rect(&r_, &r_, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                                 static_cast<unsigned>(r.bottom - r.top));
  }
  void add(const Region& o) { pixman_region32_union(&r_, &r_, o.raw()); }
  void subtract(const RECT& r) {
    Region o;
    o.add(r);
    pixman_region32_subtract(&r_, &r_, o.raw());
  }
  void subtract(const Region& o) { pixman_region32_subtract(&r_, &r_, o.raw()); }
  void clip(const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top) return clear();
    pixman_region32_intersect_rect(&r_, &r_, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                                   static_cast<unsigned>(r.bottom - r.top));
  }
  void intersect(const Region& o) { pixman_region32_intersect(&r_, &r_, o.raw()); }
  void offset(int dx, int dy) { pixman_region32_translate(&r_, dx, dy); }
  RECT box() const {
    if (empty()) return RECT{0, 0, 0, 0};
    const pixman_box32_t* b = pixman_region32_extents(raw());
    return RECT{b->x1, b->y1, b->x2, b->y2};
  }
  std::vector<RECT> rects() const {
    int n = 0;
    const pixman_box32_t* b = pixman_region32_rectangles(raw(), &n);
    std::vector<RECT> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] = RECT{b[i].x1, b[i].y1, b[i].x2, b[i].y2};
    return out;
  }

 private:
  pixman_region32_t r_;
};



struct ThreadQueue;

struct Window {
  HWND handle = nullptr;
  DWORD thread = 0;
  std::shared_ptr<ThreadQueue> queue;  // the owner thread's queue
  std::shared_ptr<WindowClass> cls;
  // The procedure and its character set change together (subclassing, under
  // the table's lock); a delivery reads them without the lock, again when
  // procChanges moved meanwhile (it is odd while they change).
  std::atomic<WNDPROC> proc{nullptr};
  std::atomic<bool> unicode{false};
  std::atomic<uint32_t> procChanges{0};
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;   // nullptr: a top-level window
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, topmost first
  RECT rect{};             // window rectangle in the parent's client coordinates (screen for top-level)
  RECT client{};           // client rectangle relative to the window's top-left corner
  std::u16string text;
  UINT_PTR id = 0;         // child id, or the menu of a top-level window
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::vector<uint8_t> extra;
  std::vector<std::pair<std::string, HANDLE>> props;
  HICON iconBig = nullptr;
  HICON iconSmall = nullptr;
  HFONT font = nullptr;   // WM_SETFONT of DefWindowProc keeps nothing; controls use their own words

  // Lifetime.
  bool created = false;     // WM_NCCREATE answered
  bool destroying = false;  // DestroyWindow started
  bool shownOnce = false;

  // Placement: the restored rectangle and the minimised/maximised positions.
  RECT normalRect{};
  POINT minPos{-1, -1};
  POINT maxPos{-1, -1};
  bool restoreToMaximized = false;
  bool fullScreen = false;  // the display shows it over the whole screen (usrSetWindowFullScreen)

  // Painting.
  Region update;            // client coordinates
  bool erase = false;       // WM_ERASEBKGND due with the next BeginPaint
  bool ncPaint = false;     // WM_NCPAINT due
  bool internalPaint = false;
  bool inPaintList = false;
  _cairo_surface* surface = nullptr;  // top-level windows: the backing surface of the whole window
  HDC ownDC = nullptr;      // CS_OWNDC
  std::vector<HDC> dcs;     // DCs handed out by GetDC/GetWindowDC that are not yet released

  HWND lastActivePopup = nullptr;
  HWND lastFocus = nullptr;  // a top-level window's focus child when it was last deactivated
  void* display = nullptr;  // the display backend's record of a shown top-level window

  std::unique_ptr<MdiClientState> mdi;
  ~Window();
};

using WindowPtr = std::shared_ptr<Window>;

// The lock of every record above.
std::recursive_mutex& lock();

// The live window behind a handle of this process, or nullptr.
WindowPtr find(HWND h);
// As find(), and sets ERROR_INVALID_WINDOW_HANDLE when there is none.
WindowPtr get(HWND h);
// As find() for the thread of queue `q` (the calling thread's own), through the
// window it looked up last, which the queue holds: while no window has left the
// table since, no lock and no count. The window stays valid until the thread's
// next findHot (a window procedure it calls may make one).
Window* findHot(ThreadQueue& q, HWND h);
// Every live window of this process (unordered), for enumerations.
std::vector<WindowPtr> all();
void insert(const WindowPtr& w);
void erase(HWND h);
// How many times a window has left the table: a window seen alive stays alive
// while this count has not changed (read it before the look).
uint64_t windowRemovals();
// The top-level windows in z-order, topmost first.
std::vector<HWND>& topLevels();

// The child list a window lives in (its parent's, or the top-level list).
std::vector<HWND>* siblingsOf(const Window& w);

// The window's top-left corner and client origin in screen coordinates.
POINT screenOrigin(const Window& w);
POINT clientScreenOrigin(const Window& w);
// The top-level window that holds a window (itself when top-level).
WindowPtr topLevelOf(const WindowPtr& w);
bool isDescendant(HWND ancestor, HWND h);
// Visible means the window and all its ancestors have WS_VISIBLE.
bool reallyVisible(const Window& w);

inline int width(const RECT& r) { return r.right - r.left; }
inline int height(const RECT& r) { return r.bottom - r.top; }
inline HWND toHandle(uint32_t v) { return hwndFromWire(v); }

// The desktop window: one value shared by every process of the user.
constexpr uint32_t kDesktopHandle = 0x00010010;
inline HWND desktop() { return hwndFromWire(kDesktopHandle); }

}  // namespace wm
