// The X11 display: every shown top-level window is an X window showing its
// backing surface. A thread reads the X events and turns them into the input,
// paint, size and close messages of the windows.
//
// With a window manager running, windows with a caption are its to frame: their
// X window shows the part inside the manager's frame, and the window rectangle
// holds the frame (its widths measured once the manager has reparented a window).
// Other top-level windows (menus, lists, tips) are override-redirect windows
// placed where the program puts them. Each window carries the properties
// desktops look for: class, names, process, machine, icon, owner, type, state.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/win32/utf.h"
#include "platform/win32/user/display.h"
#include "platform/win32/user/icon_pixels.h"
#include "platform/win32/user/input_api.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/paint_api.h"
#include "platform/win32/user/system_metrics.h"
#include "platform/win32/user/window_geometry.h"
#include "platform/win32/user/wm_internal.h"
#include "platform/win32/user/x11_exchange_text.h"
#include "platform/win32/user/x11_keyboard.h"
#include "platform/win32/kernel/memory.h"

namespace wm {
namespace {

// The work area under a manager that does not publish one: the screen less this
// much on each side.
constexpr int kWorkAreaMargin = 16;

// What the X side knows of a shown top-level window. Guarded by the display lock.
struct XWin {
  ::Window id = 0;
  cairo_surface_t* target = nullptr;  // the X window as a cairo surface
  RECT geom{};                        // the X window on the root, as last asked or told
  bool mapped = false;
  bool framed = false;                // the window manager's frame is around it
  unsigned long lastRequest = 0;      // serial of our last move or resize
  // That move or resize is not answered yet: a manager's frame carries it out
  // when it gets to it, and until then the server has the window where it was.
  bool requestPending = false;
  bool maximized = false, above = false, fullScreen = false;  // the _NET_WM_STATE last set
};

enum AtomId {
  kWmProtocols,
  kWmDeleteWindow,
  kUtf8String,
  kNetWmName,
  kNetWmPid,
  kNetWmIcon,
  kNetWmWindowType,
  kTypeNormal,
  kTypeDialog,
  kTypePopupMenu,
  kTypeCombo,
  kTypeTooltip,
  kNetWmState,
  kStateMaxVert,
  kStateMaxHorz,
  kStateAbove,
  kStateFullScreen,
  kNetWorkArea,
  kNetCurrentDesktop,
  kNetFrameExtents,
  kNetSupported,
  kXdndAware,
  kXdndEnter,
  kXdndPosition,
  kXdndStatus,
  kXdndLeave,
  kXdndDrop,
  kXdndFinished,
  kXdndSelection,
  kXdndTypeList,
  kXdndActionCopy,
  kUriList,
  kMozUrl,
  kNetscapeUrl,
  kDropProperty,
  kTargets,
  kAtomCount
};
const char* const kAtomNames[kAtomCount] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "UTF8_STRING",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "_NET_WM_ICON",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_STATE",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WORKAREA",
    "_NET_CURRENT_DESKTOP",
    "_NET_FRAME_EXTENTS",
    "_NET_SUPPORTED",
    "XdndAware",
    "XdndEnter",
    "XdndPosition",
    "XdndStatus",
    "XdndLeave",
    "XdndDrop",
    "XdndFinished",
    "XdndSelection",
    "XdndTypeList",
    "XdndActionCopy",
    "text/uri-list",
    "text/x-moz-url",
    "_NETSCAPE_URL",
    "QUORVEL_DROP",
    "TARGETS",
};

// The version of the drag-and-drop protocol we speak as a drop target.
constexpr long kXdndVersion = 5;

// X errors are the answers of a connection whose windows may go at any time
// (a window destroyed under a request): they are counted, not fatal. A refused
// substructure redirect on the root tells that a window manager runs.
bool g_redirectRefused = false;
std::atomic<bool> g_exiting{false};
// The event thread's wake-up, written when a request left events in Xlib's queue.
int g_wakeFd = -1;
std::atomic<bool> g_wakeSignalled{false};
std::atomic<unsigned long> g_focusRequest{0};  // serial of our last XSetInputFocus
int onXError(::Display*, XErrorEvent* e) {
  if (e->error_code == BadAccess && e->request_code == 2 /* X_ChangeWindowAttributes */) g_redirectRefused = true;
  return 0;
}

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT inset(const RECT& r, const RECT& by) {
  return RECT{r.left + by.left, r.top + by.top, std::max(r.left + by.left + 1, static_cast<int>(r.right - by.right)),
              std::max(r.top + by.top + 1, static_cast<int>(r.bottom - by.bottom))};
}
RECT outset(const RECT& r, const RECT& by) {
  return RECT{r.left - by.left, r.top - by.top, r.right + by.right, r.bottom + by.bottom};
}

std::string latin1(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x100 ? static_cast<char>(c) : '?';
  return out;
}

// What a shown window says about itself, read under the window lock.
struct WindowFacts {
  RECT rect{};
  DWORD style = 0, exStyle = 0;
  std::u16string title;
  std::string className;
  HWND owner = nullptr;
  HICON big = nullptr, small = nullptr;
  bool fullScreen = false;
};
WindowFacts factsOf(const Window& w) {
  std::lock_guard g(lock());
  WindowFacts f;
  f.rect = w.rect;
  f.style = w.style;
  f.exStyle = w.exStyle;
  f.title = w.text;
  f.className = w.cls ? w.cls->name : std::string();
  f.owner = w.owner;
  f.fullScreen = w.fullScreen;
  f.big = w.iconBig ? w.iconBig : (w.cls ? w.cls->icon : nullptr);
  f.small = w.iconSmall ? w.iconSmall : (w.cls && w.cls->iconSmall ? w.cls->iconSmall : f.big);
  return f;
}

bool equalNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && !b[i];
}

class X11Display final : public Display {
 public:
  explicit X11Display(::Display* dpy) : dpy_(dpy), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    screen_ = DefaultScreen(dpy_);
    root_ = RootWindow(dpy_, screen_);
    XSetErrorHandler(onXError);
    // Any thread's request may read events off the connection into Xlib's
    // queue, where the event thread's poll cannot see them: such a request
    // wakes it, or the events would wait for the next one to arrive.
    g_wakeFd = wake_;
    XSetAfterFunction(dpy_, [](::Display* d) {
      if (XQLength(d) > 0 && !g_wakeSignalled.exchange(true)) {
        const uint64_t one = 1;
        (void)!write(g_wakeFd, &one, sizeof one);
      }
      return 0;
    });
    // A server that goes away ends the program, as it always did, except
    // while the program is ending already (its X server may be shut down
    // first): then only the event thread ends.
    static const bool exitingWatched = (std::atexit([] { g_exiting = true; }), true);
    (void)exitingWatched;
    XSetIOErrorHandler([](::Display* d) {
      if (!g_exiting) std::fprintf(stderr, "X connection to %s broken.\n", DisplayString(d));
      return 0;
    });
    XSetIOErrorExitHandler(dpy_, [](::Display*, void*) {
      if (!g_exiting) std::exit(1);
    }, nullptr);
    XInternAtoms(dpy_, const_cast<char**>(kAtomNames), kAtomCount, False, atoms_);
    size_ = SIZE{DisplayWidth(dpy_, screen_), DisplayHeight(dpy_, screen_)};
    decorates_ = managerRuns();
    ewmh_ = supports(atoms_[kNetWmState]);
    // Until the manager has framed a window, its frame is taken to be as wide as ours.
    if (decorates_)
      extents_ = RECT{GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME),
                      GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)};
    XSelectInput(dpy_, root_, PropertyChangeMask);
    readWorkArea();
    keyboard_ = std::make_unique<X11Keyboard>(dpy_);
    XkbSetDetectableAutoRepeat(dpy_, True, nullptr);  // a held key repeats presses only
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) host_ = host;
    instanceName_ = program_invocation_short_name;
    className_ = instanceName_;
    for (char& c : instanceName_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!className_.empty()) className_[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className_[0])));
    XFlush(dpy_);
    std::thread([this] { run(); }).detach();
  }

  const char* name() const override { return "x11"; }
  SIZE screenSize() const override { return size_; }
  bool decorates() const override { return decorates_; }
  RECT frameExtents() const override {
    std::lock_guard g(stateLock_);
    return extents_;
  }
  RECT workArea() const override {
    std::lock_guard g(stateLock_);
    if (hasWorkArea_) return workArea_;
    if (decorates_)
      return RECT{kWorkAreaMargin, kWorkAreaMargin, size_.cx - kWorkAreaMargin, size_.cy - kWorkAreaMargin};
    return RECT{0, 0, size_.cx, size_.cy};
  }

  // The windows of ours on the screen that go back above a window raised
  // after them (the server alone keeps no such order): the topmost ones, and
  // the windows `raised` owns (a dialog stays above its owner). A window
  // owned by a topmost one is topmost too, and an owned window goes above
  // its owners: each list in the order of the owner chains' lengths.
  std::vector<::Window> keptAbove(HWND raised, bool raisedTopmost) {
    std::vector<std::pair<::Window, HWND>> ours;
    {
      std::lock_guard g(mapLock_);
      ours.assign(byXid_.begin(), byXid_.end());
    }
    // The raised window's owners stay below it; owned by a topmost window,
    // it is topmost itself.
    std::vector<HWND> owners;
    for (WindowPtr r = find(raised); r && r->owner;) {
      owners.push_back(r->owner);
      r = find(r->owner);
      if (r) {
        std::lock_guard g(lock());
        if (r->exStyle & WS_EX_TOPMOST) raisedTopmost = true;
      }
    }
    std::vector<std::pair<int, ::Window>> owned, topmost;
    for (const auto& [id, h] : ours) {
      if (h == raised || std::find(owners.begin(), owners.end(), h) != owners.end()) continue;
      WindowPtr o = find(h);
      if (!o) continue;
      bool mapped, onTop;
      {
        std::lock_guard g(lock());
        const auto* x = static_cast<const XWin*>(o->display);
        mapped = x && x->mapped && x->id == id;
        onTop = (o->exStyle & WS_EX_TOPMOST) != 0;
      }
      if (!mapped) continue;
      bool ownedByRaised = false;
      int depth = 0;
      for (HWND up = o->owner; up; ++depth) {
        WindowPtr u = find(up);
        if (!u) break;
        if (up == raised) ownedByRaised = true;
        {
          std::lock_guard g(lock());
          if (u->exStyle & WS_EX_TOPMOST) onTop = true;
        }
        up = u->owner;
      }
      if (ownedByRaised) owned.emplace_back(depth, id);
      else if (onTop && !raisedTopmost) topmost.emplace_back(depth, id);
    }
    auto byDepth = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(owned.begin(), owned.end(), byDepth);
    std::stable_sort(topmost.begin(), topmost.end(), byDepth);
    std::vector<::Window> out;
    for (const auto& e : owned) out.push_back(e.second);
    for (const auto& e : topmost) out.push_back(e.second);  // the topmost ones last: above all
    return out;
  }

  void shown(const WindowPtr& w) override {
    const WindowFacts f = factsOf(*w);
    const std::vector<::Window> above = keptAbove(w->handle, f.exStyle & WS_EX_TOPMOST);
    const std::vector<long> icon = iconProperty(f);
    XWin* x = record(w);
    XWin* owner = nullptr;
    if (f.owner)
      if (WindowPtr o = find(f.owner)) owner = existing(*o);
    XLockDisplay(dpy_);
    if (!x->id) create(w->handle, *x, f, owner);
    else placeX(*x, f.rect);
    setNames(x->id, f.title);
    setProperty(x->id, atoms_[kNetWmIcon], XA_CARDINAL, icon);
    syncState(*x, f);
    XMapRaised(dpy_, x->id);
    for (::Window id : above) XRaiseWindow(dpy_, id);
    x->mapped = true;
    XFlush(dpy_);
    XUnlockDisplay(dpy_);
    present(w, RECT{0, 0, width(f.rect), height(f.rect)});
  }

  // The program made the window active: the keyboard goes to it, as the
  // active window's keys do on Windows, whatever the manager's focus rule
  // (twm's follows the pointer) last chose. A window not viewable yet takes
  // it when it is mapped.
  void activated(const WindowPtr& w) override {
    XWin* x = existing(*w);
    if (!x) return;
    XLockDisplay(dpy_);
    if (x->id && x->mapped) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(dpy_, x->id, &a) && a.map_state == IsViewable) {
        g_focusRequest = NextRequest(dpy_);
        XSetInputFocus(dpy_, x->id, RevertToPointerRoot, CurrentTime);
        XFlush(dpy_);
      }
    }
    XUnlockDisplay(dpy_);
  }

  // The active window, made active before it could take the focus, was mapped.
  void mappedNow(HWND h) {
    if (activeWindow() != h) return;
    if (WindowPtr w = find(h)) activated(w);
  }

  void hidden(const WindowPtr& w) override {
    XWin* x = existing(*w);
    XLockDisplay(dpy_);
    if (x && x->id && x->mapped) {
      // A framed window is withdrawn, so that the manager lets it go.
      if (x->framed) XWithdrawWindow(dpy_, x->id, screen_);
      else XUnmapWindow(dpy_, x->id);
      x->mapped = false;
      XFlush(dpy_);
    }
    XUnlockDisplay(dpy_);
  }

  void moved(const WindowPtr& w) override {
    XWin* x = existing(*w);
    if (!x) return;
    const WindowFacts f = factsOf(*w);
    bool onTop;
    {
      std::lock_guard g(lock());
      onTop = !topLevels().empty() && topLevels().front() == w->handle;
    }
    const std::vector<::Window> above = keptAbove(w->handle, f.exStyle & WS_EX_TOPMOST);
    XLockDisplay(dpy_);
    if (x->id) {
      placeX(*x, f.rect);
      if (!x->framed || onTop) {
        XRaiseWindow(dpy_, x->id);
        for (::Window id : above) XRaiseWindow(dpy_, id);
      }
      syncState(*x, f);
      XFlush(dpy_);
    }
    XUnlockDisplay(dpy_);
  }

  void retitled(const WindowPtr& w) override {
    XWin* x = existing(*w);
    if (!x) return;
    const WindowFacts f = factsOf(*w);
    XLockDisplay(dpy_);
    if (x->id) {
      setNames(x->id, f.title);
      XFlush(dpy_);
    }
    XUnlockDisplay(dpy_);
  }

  void iconChanged(const WindowPtr& w) override {
    XWin* x = existing(*w);
    if (!x) return;
    const std::vector<long> icon = iconProperty(factsOf(*w));
    XLockDisplay(dpy_);
    if (x->id) {
      setProperty(x->id, atoms_[kNetWmIcon], XA_CARDINAL, icon);
      XFlush(dpy_);
    }
    XUnlockDisplay(dpy_);
  }

  void destroyed(Window& w) override {
    auto* x = static_cast<XWin*>(w.display);
    if (!x) return;
    w.display = nullptr;
    XLockDisplay(dpy_);
    if (x->target) cairo_surface_destroy(x->target);
    if (x->id) {
      XDestroyWindow(dpy_, x->id);
      std::lock_guard g(mapLock_);
      byXid_.erase(x->id);
      std::erase_if(frames_, [id = x->id](const auto& f) { return f.second == id; });
    }
    XFlush(dpy_);
    XUnlockDisplay(dpy_);
    delete x;
  }

  bool framedNow(const Window& w) {
    std::lock_guard g(lock());
    XWin* x = existing(w);
    return x && x->framed;
  }

  void present(const WindowPtr& w, const RECT& dirty) override {
    // The event thread presents what a window drew while the window's own
    // thread may destroy it: the window lock, which `destroyed` holds while
    // it frees the X side, is held until the drawing is done.
    std::lock_guard g(lock());
    XWin* x = existing(*w);
    if (!x) return;
    cairo_surface_t* src = w->surface;
    if (!src) return;
    cairo_surface_reference(src);
    cairo_surface_flush(src);
    XLockDisplay(dpy_);
    if (x->target && x->mapped) {
      // The X window starts inside the manager's frame.
      const RECT ext = x->framed ? frameExtents() : RECT{0, 0, 0, 0};
      cairo_t* cr = cairo_create(x->target);
      cairo_rectangle(cr, dirty.left - ext.left, dirty.top - ext.top, width(dirty), height(dirty));
      cairo_clip(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(cr, src, -ext.left, -ext.top);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(x->target);
      XFlush(dpy_);
    }
    XUnlockDisplay(dpy_);
    cairo_surface_destroy(src);
  }

  void beep() override {
    XLockDisplay(dpy_);
    XBell(dpy_, 0);
    XFlush(dpy_);
    XUnlockDisplay(dpy_);
  }

 private:
  // ---- set-up -------------------------------------------------------------------------

  // A manager owns the WM_Sn selection or holds the root's substructure redirect.
  bool managerRuns() {
    const std::string selection = "WM_S" + std::to_string(screen_);
    if (XGetSelectionOwner(dpy_, XInternAtom(dpy_, selection.c_str(), False)) != None) return true;
    XGrabServer(dpy_);  // nobody maps a window while we hold the redirect for a moment
    g_redirectRefused = false;
    XSelectInput(dpy_, root_, SubstructureRedirectMask);
    XSync(dpy_, False);
    XSelectInput(dpy_, root_, NoEventMask);
    XUngrabServer(dpy_);
    XSync(dpy_, False);
    return g_redirectRefused;
  }

  // Whether the manager says it handles `atom` (_NET_SUPPORTED).
  bool supports(Atom atom) {
    std::vector<long> list = readCardinals(root_, atoms_[kNetSupported], XA_ATOM);
    return std::find(list.begin(), list.end(), static_cast<long>(atom)) != list.end();
  }

  std::vector<long> readCardinals(::Window id, Atom property, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(dpy_, id, property, 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data && format == 32) {
      const long* v = reinterpret_cast<const long*>(data);
      out.assign(v, v + count);
    }
    if (data) XFree(data);
    return out;
  }

  void readWorkArea() {
    const std::vector<long> area = readCardinals(root_, atoms_[kNetWorkArea], XA_CARDINAL);
    const std::vector<long> current = readCardinals(root_, atoms_[kNetCurrentDesktop], XA_CARDINAL);
    const size_t desk = current.empty() ? 0 : static_cast<size_t>(std::max(0L, current[0]));
    std::lock_guard g(stateLock_);
    hasWorkArea_ = area.size() >= 4 * (desk + 1) && area[4 * desk + 2] > 0 && area[4 * desk + 3] > 0;
    if (hasWorkArea_) {
      const long* a = &area[4 * desk];
      workArea_ = RECT{static_cast<LONG>(a[0]), static_cast<LONG>(a[1]), static_cast<LONG>(a[0] + a[2]),
                       static_cast<LONG>(a[1] + a[3])};
    }
  }

  // ---- windows ------------------------------------------------------------------------

  XWin* record(const WindowPtr& w) {
    std::lock_guard g(lock());
    if (!w->display) w->display = new XWin;
    return static_cast<XWin*>(w->display);
  }
  XWin* existing(const Window& w) {
    std::lock_guard g(lock());
    return static_cast<XWin*>(w.display);
  }
  HWND windowOf(::Window id) {
    std::lock_guard g(mapLock_);
    auto it = byXid_.find(id);
    return it == byXid_.end() ? nullptr : it->second;
  }

  // The X window's rectangle on the root for a window rectangle.
  RECT xRectOf(const XWin& x, const RECT& rect) const {
    return x.framed ? inset(rect, frameExtents()) : RECT{rect.left, rect.top, std::max(rect.left + 1, rect.right),
                                                         std::max(rect.top + 1, rect.bottom)};
  }

  void create(HWND h, XWin& x, const WindowFacts& f, const XWin* owner) {
    x.framed = framedByManager(f.style, decorates_);
    x.geom = xRectOf(x, f.rect);
    XSetWindowAttributes a{};
    a.background_pixmap = None;
    // Popups are placed by the program alone; a window with a caption stays the
    // manager's to frame, should one start later.
    const bool popup = (f.style & WS_CAPTION) != WS_CAPTION;
    a.override_redirect = popup ? True : False;
    a.save_under = popup ? True : False;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | KeyPressMask |
                   KeyReleaseMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask;
    x.id = XCreateWindow(dpy_, root_, x.geom.left, x.geom.top, static_cast<unsigned>(width(x.geom)),
                         static_cast<unsigned>(height(x.geom)), 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWBackPixmap | CWOverrideRedirect | CWSaveUnder | CWEventMask, &a);
    x.target = cairo_xlib_surface_create(dpy_, x.id, DefaultVisual(dpy_, screen_), width(x.geom), height(x.geom));
    {
      std::lock_guard g(mapLock_);
      byXid_[x.id] = h;
    }
    Atom protocols[] = {atoms_[kWmDeleteWindow]};
    XSetWMProtocols(dpy_, x.id, protocols, 1);
    XClassHint cls{const_cast<char*>(instanceName_.c_str()), const_cast<char*>(className_.c_str())};
    XSetClassHint(dpy_, x.id, &cls);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = x.framed ? True : False;
    hints.initial_state = NormalState;
    XSetWMHints(dpy_, x.id, &hints);
    setProperty(x.id, atoms_[kNetWmPid], XA_CARDINAL, {static_cast<long>(getpid())});
    if (!host_.empty()) {
      XTextProperty machine{reinterpret_cast<unsigned char*>(const_cast<char*>(host_.c_str())), XA_STRING, 8,
                            host_.size()};
      XSetWMClientMachine(dpy_, x.id, &machine);
    }
    if (owner && owner->id) XSetTransientForHint(dpy_, x.id, owner->id);
    setProperty(x.id, atoms_[kNetWmWindowType], XA_ATOM, {static_cast<long>(windowType(f, x.framed))});
    // Other programs may drop files on the windows with a caption.
    if (!popup) setProperty(x.id, atoms_[kXdndAware], XA_ATOM, {kXdndVersion});
    setSizeHints(x, f);
  }

  Atom windowType(const WindowFacts& f, bool framed) const {
    if (f.className == "#32768") return atoms_[kTypePopupMenu];
    if (equalNoCase(f.className, "ComboLBox")) return atoms_[kTypeCombo];
    if (equalNoCase(f.className, "tooltips_class32")) return atoms_[kTypeTooltip];
    if (framed && (f.owner || f.className == "#32770" || (f.exStyle & WS_EX_DLGMODALFRAME))) return atoms_[kTypeDialog];
    return atoms_[kTypeNormal];
  }

  // The program's place for the window; a window that cannot be sized keeps its size.
  void setSizeHints(const XWin& x, const WindowFacts& f) {
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | PWinGravity;
    hints.x = x.geom.left;
    hints.y = x.geom.top;
    hints.win_gravity = StaticGravity;  // the client part stays where it is put; the frame goes around it
    if (x.framed && !(f.style & WS_THICKFRAME)) {
      hints.flags |= PMinSize | PMaxSize;
      hints.min_width = hints.max_width = width(x.geom);
      hints.min_height = hints.max_height = height(x.geom);
    }
    XSetWMNormalHints(dpy_, x.id, &hints);
  }

  void placeX(XWin& x, const RECT& rect) {
    const RECT g = xRectOf(x, rect);
    if (g == x.geom) return;
    const bool sized = width(g) != width(x.geom) || height(g) != height(x.geom);
    x.geom = g;
    x.lastRequest = NextRequest(dpy_);
    x.requestPending = true;
    XMoveResizeWindow(dpy_, x.id, g.left, g.top, static_cast<unsigned>(width(g)), static_cast<unsigned>(height(g)));
    if (sized) cairo_xlib_surface_set_size(x.target, width(g), height(g));
  }

  void setNames(::Window id, const std::u16string& title) {
    const std::string l1 = latin1(title), utf8 = utfUtf16ToUtf8(title);
    XChangeProperty(dpy_, id, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(l1.data()), static_cast<int>(l1.size()));
    XChangeProperty(dpy_, id, atoms_[kNetWmName], atoms_[kUtf8String], 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  }

  void setProperty(::Window id, Atom property, Atom type, const std::vector<long>& values) {
    if (values.empty()) {
      XDeleteProperty(dpy_, id, property);
      return;
    }
    XChangeProperty(dpy_, id, property, type, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
  }

  // _NET_WM_ICON: the big icon at 32 and the small one at 16 pixels, each as its
  // width, height and ARGB pixels.
  static std::vector<long> iconProperty(const WindowFacts& f) {
    std::vector<long> out;
    const std::pair<HICON, int> sizes[] = {{f.big, GetSystemMetrics(SM_CXICON)}, {f.small, GetSystemMetrics(SM_CXSMICON)}};
    for (const auto& [icon, size] : sizes) {
      const std::vector<uint32_t> pixels = iconPixels(icon, size);
      if (pixels.empty()) continue;
      out.push_back(size);
      out.push_back(size);
      out.insert(out.end(), pixels.begin(), pixels.end());
    }
    return out;
  }

  // _NET_WM_STATE after the window's maximised and topmost states. Before the
  // window is mapped, or with a manager that leaves the state to the client, the
  // property is ours to write; a mapped window asks an EWMH manager instead.
  void syncState(XWin& x, const WindowFacts& f) {
    const bool maximized = f.style & WS_MAXIMIZE, above = f.exStyle & WS_EX_TOPMOST, full = f.fullScreen;
    const bool ask = x.mapped && x.framed && ewmh_;
    auto request = [&](bool on, Atom a1, Atom a2) {
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = x.id;
      e.xclient.message_type = atoms_[kNetWmState];
      e.xclient.format = 32;
      e.xclient.data.l[0] = on ? 1 : 0;
      e.xclient.data.l[1] = static_cast<long>(a1);
      e.xclient.data.l[2] = static_cast<long>(a2);
      e.xclient.data.l[3] = 1;  // from a program
      XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    };
    if (ask) {
      if (maximized != x.maximized) request(maximized, atoms_[kStateMaxVert], atoms_[kStateMaxHorz]);
      if (above != x.above) request(above, atoms_[kStateAbove], None);
      if (full != x.fullScreen) request(full, atoms_[kStateFullScreen], None);
    } else if (!x.id || maximized != x.maximized || above != x.above || full != x.fullScreen || !x.mapped) {
      std::vector<long> state;
      if (maximized) {
        state.push_back(static_cast<long>(atoms_[kStateMaxVert]));
        state.push_back(static_cast<long>(atoms_[kStateMaxHorz]));
      }
      if (above) state.push_back(static_cast<long>(atoms_[kStateAbove]));
      if (full) state.push_back(static_cast<long>(atoms_[kStateFullScreen]));
      setProperty(x.id, atoms_[kNetWmState], XA_ATOM, state);
    }
    x.maximized = maximized;
    x.above = above;
    x.fullScreen = full;
  }

  // ---- the manager's frame ----------------------------------------------------------------

  // The frame's widths around a reparented window: _NET_FRAME_EXTENTS when the
  // manager publishes them, else measured from the window the manager put it in.
  bool measureFrame(::Window id, RECT* out, ::Window* frameOut = nullptr) {
    const std::vector<long> e = readCardinals(id, atoms_[kNetFrameExtents], XA_CARDINAL);
    if (e.size() == 4) {
      *out = RECT{static_cast<LONG>(e[0]), static_cast<LONG>(e[2]), static_cast<LONG>(e[1]), static_cast<LONG>(e[3])};
      return true;
    }
    ::Window frame = id, parent = 0, rootOut = 0;
    for (;;) {
      ::Window* kids = nullptr;
      unsigned n = 0;
      if (!XQueryTree(dpy_, frame, &rootOut, &parent, &kids, &n)) return false;
      if (kids) XFree(kids);
      if (parent == root_ || !parent) break;
      frame = parent;
    }
    if (frame == id) return false;  // not framed (yet)
    if (frameOut) *frameOut = frame;
    XWindowAttributes fa{}, ca{};
    int cx = 0, cy = 0;
    ::Window child = 0;
    if (!XGetWindowAttributes(dpy_, frame, &fa) || !XGetWindowAttributes(dpy_, id, &ca) ||
        !XTranslateCoordinates(dpy_, id, root_, 0, 0, &cx, &cy, &child))
      return false;
    const int fw = fa.width + 2 * fa.border_width, fh = fa.height + 2 * fa.border_width;
    *out = RECT{cx - fa.x, cy - fa.y, fa.x + fw - (cx + ca.width), fa.y + fh - (cy + ca.height)};
    return out->left >= 0 && out->top >= 0 && out->right >= 0 && out->bottom >= 0;
  }

  // The manager's frame turned out other than assumed: it is kept for every
  // framed window, and each of them takes it around its X window as it stands.
  // True when the frame changed.
  bool frameMeasured(const RECT& ext, HWND measured) {
    {
      std::lock_guard g(stateLock_);
      if (ext == extents_) return false;
      extents_ = ext;
    }
    std::vector<HWND> framed;
    {
      std::lock_guard g(mapLock_);
      for (auto& [id, h] : byXid_)
        if (h != measured) framed.push_back(h);
    }
    for (HWND h : framed) followX(h, SWP_FRAMECHANGED);
    return true;
  }

  // The X window's place and size as the server has them now, unless a move
  // or resize of ours is still unanswered: what the server has then is older
  // than what we asked for.
  void readX(HWND h, ::Window id) {
    WindowPtr w = find(h);
    // The window's own thread may be destroying it meanwhile: the window
    // lock, which `destroyed` holds while it frees the X side, is held while
    // that side is used here.
    std::lock_guard held(lock());
    XWin* x = w ? existing(*w) : nullptr;
    XWindowAttributes a{};
    int rx = 0, ry = 0;
    ::Window child = 0;
    if (!x || !XGetWindowAttributes(dpy_, id, &a) || !XTranslateCoordinates(dpy_, id, root_, 0, 0, &rx, &ry, &child))
      return;
    XLockDisplay(dpy_);
    const RECT g{rx, ry, rx + a.width, ry + a.height};
    if (!x->requestPending) {
      if (width(g) != width(x->geom) || height(g) != height(x->geom))
        cairo_xlib_surface_set_size(x->target, width(g), height(g));
      x->geom = g;
    }
    XUnlockDisplay(dpy_);
  }

  // The window rectangle of a framed window's X window as last asked or
  // told, and whether what we asked is still unanswered; false for a popup
  // (it is where the program put it) or a window without its X side.
  bool placeOfX(const Window& w, RECT* outer, bool* pending) {
    std::lock_guard held(lock());  // the window's thread may be destroying it
    XWin* x = existing(w);
    if (!x || !x->id) return false;
    XLockDisplay(dpy_);
    const bool framed = x->framed;
    const RECT g = x->geom;
    *pending = x->requestPending;
    XUnlockDisplay(dpy_);
    if (!framed) return false;
    *outer = outset(g, frameExtents());
    return true;
  }

  // The window follows its X window (the manager moved, sized or framed it).
  // Decided on the window's thread when the change gets there: the program
  // may have moved or sized the window meanwhile, and a place it asked for
  // stands until the manager answers it. Else a window sized right after it
  // was shown took back the size the manager framed it at, and the clicks
  // meant for what lay outside that size went to the window beneath.
  void followX(HWND h, UINT extraFlags) {
    WindowPtr w = find(h);
    RECT outer, now;
    bool pending;
    if (!w || !placeOfX(*w, &outer, &pending)) return;
    {
      std::lock_guard lk(lock());
      now = w->rect;
    }
    if ((pending || now == outer) && !extraFlags) return;
    runOnOwner(w, [this, h, extraFlags] {
      WindowPtr w = find(h);
      RECT outer;
      bool pending;
      if (!w || !placeOfX(*w, &outer, &pending)) return LRESULT{0};
      if (!pending)
        SetWindowPos(h, nullptr, outer.left, outer.top, width(outer), height(outer),
                     SWP_NOZORDER | SWP_NOACTIVATE | extraFlags);
      else if (extraFlags)
        SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | extraFlags);
      return LRESULT{0};
    });
  }

  // ---- events -------------------------------------------------------------------------------

  void handle(XEvent& e) {
    if (e.type == MappingNotify) {
      XRefreshKeyboardMapping(&e.xmapping);
      keyboard_->reload();
      return;
    }
    if (e.xany.window == root_) {
      if (e.type == PropertyNotify &&
          (e.xproperty.atom == atoms_[kNetWorkArea] || e.xproperty.atom == atoms_[kNetCurrentDesktop]))
        readWorkArea();
      return;
    }
    if (dragWindow_ && e.xany.window == dragWindow_) {
      dragOutEvent(e);
      return;
    }
    HWND h = windowOf(e.xany.window);
    if (!h) {
      // A key let go over a window that is gone (a dialog closed by the
      // press) still goes up, or it would stay down for every later key.
      if (e.type == KeyRelease) {
        const X11Keyboard::Key k = keyboard_->translate(e.xkey);
        if (k.virtualKey) usrInjectKey(k.virtualKey, false, k.character);
        return;
      }
      frameEvent(e);
      return;
    }
    switch (e.type) {
      case Expose:
        // What the window drew is in its surface: the server gets it back at
        // once, also while the program is busy (a splash during the start).
        if (WindowPtr w = find(h)) {
          const RECT ext = framedNow(*w) ? frameExtents() : RECT{0, 0, 0, 0};
          const RECT area{e.xexpose.x + ext.left, e.xexpose.y + ext.top, e.xexpose.x + ext.left + e.xexpose.width,
                          e.xexpose.y + ext.top + e.xexpose.height};
          present(w, area);
        }
        if (e.xexpose.count == 0)
          RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN);
        break;
      case MapNotify:
        presentWhole(h);
        mappedNow(h);
        break;
      case ButtonPress:
      case ButtonRelease:
        setPointerWindow(h);
        mouseButton(e.xbutton);
        break;
      case MotionNotify:
        setPointerWindow(h);
        usrInjectMouseMove(e.xmotion.x_root, e.xmotion.y_root);
        break;
      case LeaveNotify:
        // The pointer went out of the window (not into a child of ours, not
        // for a grab): the program's pointer follows to where it went, so
        // what hangs on the pointer (a tooltip) sees it leave.
        if (e.xcrossing.mode == NotifyNormal && e.xcrossing.detail != NotifyInferior) {
          setPointerWindow(nullptr);
          usrInjectMouseMove(e.xcrossing.x_root, e.xcrossing.y_root);
        }
        break;
      case KeyPress:
      case KeyRelease: {
        const X11Keyboard::Key k = keyboard_->translate(e.xkey);
        if (k.virtualKey) usrInjectKey(k.virtualKey, e.type == KeyPress, k.character);
        break;
      }
      case ConfigureNotify: configured(h, e); break;
      case ReparentNotify:
        // Framed: the frame's widths, and where the window now lies in it.
        if (e.xreparent.parent != root_) framed(h, e.xany.window);
        break;
      case PropertyNotify:
        if (e.xproperty.atom == atoms_[kNetFrameExtents]) framed(h, e.xany.window);
        break;
      case FocusIn: focused(h, e.xfocus); break;
      case ClientMessage:
        if (e.xclient.message_type == atoms_[kWmProtocols] &&
            static_cast<Atom>(e.xclient.data.l[0]) == atoms_[kWmDeleteWindow])
          PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        else
          dndMessage(h, e.xclient);
        break;
      case SelectionNotify: dndData(h, e.xselection); break;
      default: break;
    }
  }

  // ---- drops from other programs (XDND) ------------------------------------------------------
  // A drag of another program over one of our windows: we take file lists
  // (text/uri-list) and links to local files (text/x-moz-url, _NETSCAPE_URL).
  // The dropped data becomes a CF_HDROP block, handed to the window as
  // WM_DROPFILES with the drop point in its client coordinates.

  struct DndState {
    ::Window source = 0;
    ::Window target = 0;
    HWND window = nullptr;
    Atom type = None;  // the type we take, None when none fits
    int x = 0, y = 0;  // the pointer on the root
  };

  void dndSend(::Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent m{};
    m.xclient.type = ClientMessage;
    m.xclient.display = dpy_;
    m.xclient.window = to;
    m.xclient.message_type = type;
    m.xclient.format = 32;
    m.xclient.data.l[0] = l0;
    m.xclient.data.l[1] = l1;
    m.xclient.data.l[2] = l2;
    m.xclient.data.l[3] = l3;
    m.xclient.data.l[4] = l4;
    XLockDisplay(dpy_);
    XSendEvent(dpy_, to, False, NoEventMask, &m);
    XFlush(dpy_);
    XUnlockDisplay(dpy_);
  }

  Atom dndChooseType(const std::vector<Atom>& offered) const {
    for (AtomId want : {kUriList, kMozUrl, kNetscapeUrl})
      if (std::find(offered.begin(), offered.end(), atoms_[want]) != offered.end()) return atoms_[want];
    return None;
  }

  // A property of another client's window, at most `limit` bytes; empty when
  // it cannot be read.
  std::vector<uint8_t> readProperty(::Window w, Atom property, Atom* type, int* format, size_t limit) {
    std::vector<uint8_t> out;
    Atom actual = None;
    int fmt = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XLockDisplay(dpy_);
    const int rc = XGetWindowProperty(dpy_, w, property, 0, static_cast<long>(limit / 4), False, AnyPropertyType,
                                      &actual, &fmt, &items, &after, &data);
    XUnlockDisplay(dpy_);
    if (rc == Success && data) {
      // 32-bit items come as longs.
      const size_t unit = fmt == 32 ? sizeof(long) : fmt == 16 ? 2 : 1;
      const unsigned char* p = data;
      out.assign(p, p + items * unit);
    }
    if (data) XFree(data);
    if (type) *type = actual;
    if (format) *format = fmt;
    return out;
  }

  void dndMessage(HWND h, const XClientMessageEvent& m) {
    const Atom t = m.message_type;
    const ::Window source = static_cast<::Window>(m.data.l[0]);
    if (t == atoms_[kXdndEnter]) {
      dnd_ = DndState{};
      dnd_.source = source;
      dnd_.target = m.window;
      dnd_.window = h;
      std::vector<Atom> offered;
      if (m.data.l[1] & 1) {
        Atom type = None;
        int format = 0;
        const std::vector<uint8_t> bytes = readProperty(source, atoms_[kXdndTypeList], &type, &format, 4096);
        if (format == 32)
          for (size_t i = 0; i + sizeof(long) <= bytes.size(); i += sizeof(long)) {
            long a = 0;
            std::memcpy(&a, bytes.data() + i, sizeof a);
            offered.push_back(static_cast<Atom>(a));
          }
      } else {
        for (int i = 2; i <= 4; ++i)
          if (m.data.l[i]) offered.push_back(static_cast<Atom>(m.data.l[i]));
      }
      dnd_.type = dndChooseType(offered);
      return;
    }
    if (source != dnd_.source || !dnd_.source) return;
    if (t == atoms_[kXdndPosition]) {
      dnd_.x = static_cast<int>((m.data.l[2] >> 16) & 0xFFFF);
      dnd_.y = static_cast<int>(m.data.l[2] & 0xFFFF);
      const bool accept = dnd_.type != None;
      // An empty rectangle: every move is reported.
      dndSend(source, atoms_[kXdndStatus], static_cast<long>(dnd_.target), accept ? 1 : 0, 0, 0,
              accept ? static_cast<long>(atoms_[kXdndActionCopy]) : 0);
    } else if (t == atoms_[kXdndLeave]) {
      dnd_ = DndState{};
    } else if (t == atoms_[kXdndDrop]) {
      if (dnd_.type == None) {
        dndSend(source, atoms_[kXdndFinished], static_cast<long>(dnd_.target), 0, 0, 0, 0);
        dnd_ = DndState{};
        return;
      }
      XLockDisplay(dpy_);
      XConvertSelection(dpy_, atoms_[kXdndSelection], dnd_.type, atoms_[kDropProperty], dnd_.target,
                        static_cast<Time>(m.data.l[2]));
      XFlush(dpy_);
      XUnlockDisplay(dpy_);
    }
  }

  void dndData(HWND h, const XSelectionEvent& e) {
    if (e.selection != atoms_[kXdndSelection] || !dnd_.source || e.requestor != dnd_.target) return;
    std::vector<std::string> paths;
    if (e.property != None) {
      Atom type = None;
      int format = 0;
      const std::vector<uint8_t> bytes = readProperty(dnd_.target, e.property, &type, &format, 16 << 20);
      XLockDisplay(dpy_);
      XDeleteProperty(dpy_, dnd_.target, e.property);
      XUnlockDisplay(dpy_);
      const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      XexLink link;
      if (e.target == atoms_[kUriList]) paths = xexReadUriList(text);
      else if (e.target == atoms_[kMozUrl] && xexReadMozUrl(bytes.data(), bytes.size(), &link)) paths = xexReadUriList(link.url);
      else if (e.target == atoms_[kNetscapeUrl] && xexReadNetscapeUrl(text, &link)) paths = xexReadUriList(link.url);
    }
    const bool taken = !paths.empty() && postDroppedFiles(h, paths, dnd_.x, dnd_.y);
    dndSend(dnd_.source, atoms_[kXdndFinished], static_cast<long>(dnd_.target), taken ? 1 : 0,
            taken ? static_cast<long>(atoms_[kXdndActionCopy]) : 0, 0, 0);
    dnd_ = DndState{};
  }

  // WM_DROPFILES with a CF_HDROP block of the paths; the point in the window's
  // client coordinates.
  static bool postDroppedFiles(HWND h, const std::vector<std::string>& paths, int rootX, int rootY) {
    std::vector<uint8_t> block = xexWriteHDrop(paths);
    POINT at{rootX, rootY};
    ScreenToClient(h, &at);
    for (int i = 0; i < 4; ++i) {
      block[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(at.x) >> (8 * i));
      block[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(at.y) >> (8 * i));
    }
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, block.size());
    if (!memory) return false;
    if (void* p = GlobalLock(memory)) {
      std::memcpy(p, block.data(), block.size());
      GlobalUnlock(memory);
    }
    if (PostMessageA(h, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0)) return true;
    GlobalFree(memory);
    return false;
  }

  static void mouseButton(const XButtonEvent& b) {
    const bool down = b.type == ButtonPress;
    switch (b.button) {
      case Button1: usrInjectMouseButton(UsrMouseButton::Left, down, b.x_root, b.y_root); break;
      case Button2: usrInjectMouseButton(UsrMouseButton::Middle, down, b.x_root, b.y_root); break;
      case Button3: usrInjectMouseButton(UsrMouseButton::Right, down, b.x_root, b.y_root); break;
      case Button4:
        if (down) usrInjectMouseWheel(WHEEL_DELTA, b.x_root, b.y_root);
        break;
      case Button5:
        if (down) usrInjectMouseWheel(-WHEEL_DELTA, b.x_root, b.y_root);
        break;
      case 6:  // the wheel tilted left
        if (down) usrInjectMouseWheel(-WHEEL_DELTA, b.x_root, b.y_root, true);
        break;
      case 7:  // and right
        if (down) usrInjectMouseWheel(WHEEL_DELTA, b.x_root, b.y_root, true);
        break;
      default: break;
    }
  }

  void framed(HWND h, ::Window id) {
    RECT ext;
    ::Window frame = 0;
    if (measureFrame(id, &ext, &frame)) frameMeasured(ext, h);
    if (frame) {
      // The manager moves its frame, not our window: its moves are watched too.
      XSelectInput(dpy_, frame, StructureNotifyMask);
      std::lock_guard g(mapLock_);
      frames_[frame] = id;
    }
    readX(h, id);
    // Framing is a frame change even when the widths were known: the window may
    // have taken its client area while they were still assumed.
    followX(h, SWP_FRAMECHANGED);
  }

  // A frame of the manager's moved: the window in it follows.
  bool frameEvent(const XEvent& e) {
    ::Window client = 0;
    {
      std::lock_guard g(mapLock_);
      auto it = frames_.find(e.xany.window);
      if (it == frames_.end()) return false;
      client = it->second;
      if (e.type == DestroyNotify) frames_.erase(it);
    }
    if (e.type == ConfigureNotify)
      if (HWND h = windowOf(client)) {
        readX(h, client);
        followX(h, 0);
      }
    if (e.type == MapNotify)
      if (HWND h = windowOf(client)) {
        presentWhole(h);
        mappedNow(h);
      }
    return true;
  }

  // What a window drew between its map request and the map of it and of the
  // manager's frame around it went nowhere (the server drops drawing on a
  // window that is not viewable): it is shown once it is, at once, not when
  // the next input makes the window draw again (an alert without its text).
  void presentWhole(HWND h) {
    WindowPtr w = find(h);
    if (!w) return;
    RECT r{};
    {
      std::lock_guard g(lock());
      r = RECT{0, 0, width(w->rect), height(w->rect)};
    }
    present(w, r);
  }

  // The X window was moved or sized: by the manager (the window follows) or as
  // we asked (nothing to do).
  void configured(HWND h, const XEvent& e) {
    WindowPtr w = find(h);
    bool stale, framed;
    {
      // As in readX: a full-screen window, say, is configured by the manager
      // while its thread may be destroying it.
      std::lock_guard held(lock());
      XWin* x = w ? existing(*w) : nullptr;
      if (!x) return;
      int rx = 0, ry = 0;
      ::Window child = 0;
      if (!XTranslateCoordinates(dpy_, e.xany.window, root_, 0, 0, &rx, &ry, &child)) return;
      const RECT g{rx, ry, rx + e.xconfigure.width, ry + e.xconfigure.height};
      XLockDisplay(dpy_);
      stale = e.xany.serial < x->lastRequest;  // a request of ours is still on its way
      framed = x->framed;
      if (!stale) x->requestPending = false;  // the answer to it, or what came after
      if (!stale && framed) {
        if (width(g) != width(x->geom) || height(g) != height(x->geom)) cairo_xlib_surface_set_size(x->target, width(g), height(g));
        x->geom = g;
      }
      XUnlockDisplay(dpy_);
    }
    if (!stale && framed) followX(h, 0);
  }

  // The manager gave a framed window the focus: it becomes the active window,
  // unless it waits for a dialog of its own (disabled), when the keyboard goes
  // back to the active window (the dialog).
  // A focus change made before the server saw our own last one is the
  // manager's late answer to older events (the pointer crossing into a frame
  // as a menu closed): the program's own activation stands. So does an active
  // full-screen window of ours: the manager cannot have given the focus to a
  // frame below it by the user's choice, only by following the pointer across
  // its mapping.
  static void focused(HWND h, const XFocusChangeEvent& f) {
    if (f.mode != NotifyNormal && f.mode != NotifyWhileGrabbed) return;
    if (f.detail == NotifyPointer || f.detail == NotifyInferior) return;
    if (static_cast<long>(f.serial - g_focusRequest.load()) < 0) return;
    WindowPtr w = find(h);
    if (!w || activeWindow() == h) return;
    // Decided on the window's thread when the change reaches it: that thread
    // may have opened a modal dialog or gone full screen meanwhile.
    runOnOwner(w, [h] {
      takeFocus(h);
      return LRESULT{0};
    });
  }
  static void takeFocus(HWND h) {
    WindowPtr w = find(h);
    const HWND active = activeWindow();
    if (!w || active == h) return;
    WindowPtr a = active ? find(active) : nullptr;
    bool disabled, kept;
    {
      std::lock_guard g(lock());
      disabled = w->style & WS_DISABLED;
      kept = a && (a->style & WS_VISIBLE) && (disabled || (a->fullScreen && a->owner != h));
    }
    if (kept) display().activated(a);
    else if (!disabled) activateWindow(h, WA_ACTIVE);
  }

  // ---- drags of ours onto other programs (XDND source) ----------------------------------------
  // A drag that leaves our windows: the aware window of another program
  // under the pointer is offered the drag's one type (text/uri-list for
  // files, image/png for a picture); its status says whether it takes it,
  // and after the drop it asks for the bytes (from our drag window, the
  // owner of XdndSelection) and says when it is done.

  struct DragOut {
    ::Window target = 0;  // the other program's aware window under the pointer
    long version = 0;
    bool statusSeen = false, accepted = false;
    bool finished = false, succeeded = false;
    Atom type = None;
    std::string bytes;
  };

  // The aware window under a screen point and its protocol version; 0 when none.
  ::Window awareWindowAt(POINT pt, long* version) {
    ::Window w = root_;
    for (int depth = 0; depth < 64; ++depth) {
      int x = 0, y = 0;
      ::Window child = 0;
      XLockDisplay(dpy_);
      const bool ok = XTranslateCoordinates(dpy_, root_, w, pt.x, pt.y, &x, &y, &child);
      XUnlockDisplay(dpy_);
      if (!ok || !child) return 0;
      w = child;
      Atom type = None;
      int format = 0;
      const std::vector<uint8_t> v = readProperty(w, atoms_[kXdndAware], &type, &format, 64);
      if (type == XA_ATOM && format == 32 && v.size() >= sizeof(long)) {
        long found = 0;
        std::memcpy(&found, v.data(), sizeof found);
        *version = found;
        return w;
      }
    }
    return 0;
  }

  bool isOurs(::Window w) {
    std::lock_guard g(mapLock_);
    return byXid_.count(w) || frames_.count(w);
  }

  void dragOutSendLeave() {
    if (drag_.target) dndSend(drag_.target, atoms_[kXdndLeave], static_cast<long>(dragWindow_), 0, 0, 0, 0);
    drag_ = DragOut{};
  }

  int dragOutOver(POINT pt, const std::vector<std::string>& files) override {
    if (files.empty()) return 0;
    return dragOutOffer(pt, atoms_[kUriList], xexWriteUriList(files));
  }

  int dragOutDataOver(POINT pt, const std::string& type, const std::vector<uint8_t>& bytes) override {
    if (type.empty() || bytes.empty()) return 0;
    XLockDisplay(dpy_);
    const Atom atom = XInternAtom(dpy_, type.c_str(), False);
    XUnlockDisplay(dpy_);
    return dragOutOffer(pt, atom, std::string(bytes.begin(), bytes.end()));
  }

  int dragOutOffer(POINT pt, Atom type, std::string bytes) {
    if (!dragWindow_) {
      XLockDisplay(dpy_);
      XSetWindowAttributes a{};
      dragWindow_ = XCreateWindow(dpy_, root_, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0, &a);
      XFlush(dpy_);
      XUnlockDisplay(dpy_);
    }
    long version = 0;
    ::Window target = awareWindowAt(pt, &version);
    if (target && isOurs(target)) target = 0;  // our own windows take drags in-process
    if (version < 3) target = 0;              // the versions we speak
    std::unique_lock g(dragLock_);
    if (target != drag_.target) {
      dragOutSendLeave();
      if (!target) return 0;
      drag_.target = target;
      drag_.version = std::min(version, kXdndVersion);
      drag_.type = type;
      drag_.bytes = std::move(bytes);
      XLockDisplay(dpy_);
      XSetSelectionOwner(dpy_, atoms_[kXdndSelection], dragWindow_, CurrentTime);
      XUnlockDisplay(dpy_);
      dndSend(target, atoms_[kXdndEnter], static_cast<long>(dragWindow_), drag_.version << 24,
              static_cast<long>(type), 0, 0);
    }
    if (!target) return 0;
    dndSend(target, atoms_[kXdndPosition], static_cast<long>(dragWindow_), 0,
            static_cast<long>((pt.x & 0xFFFF) << 16 | (pt.y & 0xFFFF)), CurrentTime,
            static_cast<long>(atoms_[kXdndActionCopy]));
    return drag_.accepted ? 2 : 1;
  }

  bool dragOutDrop() override {
    std::unique_lock g(dragLock_);
    if (!drag_.target) return false;
    // The answer to the last position decides.
    dragCv_.wait_for(g, std::chrono::milliseconds(1500), [&] { return drag_.statusSeen; });
    if (!drag_.accepted) {
      dragOutSendLeave();
      return false;
    }
    dndSend(drag_.target, atoms_[kXdndDrop], static_cast<long>(dragWindow_), 0, CurrentTime, 0, 0);
    const bool finished = dragCv_.wait_for(g, std::chrono::seconds(5), [&] { return drag_.finished; });
    const bool took = finished && drag_.succeeded;
    drag_ = DragOut{};
    return took;
  }

  void dragOutLeave() override {
    std::lock_guard g(dragLock_);
    dragOutSendLeave();
  }

  // Events of the drag window, on the event thread.
  void dragOutEvent(const XEvent& e) {
    if (e.type == ClientMessage) {
      const XClientMessageEvent& m = e.xclient;
      std::lock_guard g(dragLock_);
      if (static_cast<::Window>(m.data.l[0]) != drag_.target || !drag_.target) return;
      if (m.message_type == atoms_[kXdndStatus]) {
        drag_.statusSeen = true;
        drag_.accepted = (m.data.l[1] & 1) != 0;
      } else if (m.message_type == atoms_[kXdndFinished]) {
        drag_.finished = true;
        drag_.succeeded = drag_.version < 5 || (m.data.l[1] & 1) != 0;
      }
      dragCv_.notify_all();
      return;
    }
    if (e.type != SelectionRequest) return;
    const XSelectionRequestEvent& r = e.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = dpy_;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = None;
    const Atom property = r.property != None ? r.property : r.target;
    std::string bytes;
    Atom type = None;
    {
      std::lock_guard g(dragLock_);
      bytes = drag_.bytes;
      type = drag_.type;
    }
    XLockDisplay(dpy_);
    if (r.selection == atoms_[kXdndSelection] && !bytes.empty()) {
      if (r.target == type) {
        XChangeProperty(dpy_, r.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        reply.property = property;
      } else if (r.target == atoms_[kTargets]) {
        const Atom offered[2] = {atoms_[kTargets], type};
        XChangeProperty(dpy_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 2);
        reply.property = property;
      }
    }
    XSendEvent(dpy_, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(dpy_);
    XUnlockDisplay(dpy_);
  }

  void run() {
    const int xfd = ConnectionNumber(dpy_);
    for (;;) {
      for (;;) {
        XLockDisplay(dpy_);
        if (!XPending(dpy_)) {
          XUnlockDisplay(dpy_);
          break;
        }
        XEvent e;
        XNextEvent(dpy_, &e);
        XUnlockDisplay(dpy_);
        handle(e);
      }
      pollfd fds[2] = {{xfd, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (poll(fds, 2, 1000) < 0 && errno != EINTR) return;
      if (fds[0].revents & (POLLHUP | POLLERR)) return;
      if (fds[1].revents & POLLIN) {
        uint64_t count = 0;
        (void)!read(wake_, &count, sizeof count);
      }
      g_wakeSignalled = false;  // the queue is looked at again before the next wait
    }
  }

  ::Display* dpy_;
  int wake_;
  int screen_ = 0;
  ::Window root_ = 0;
  Atom atoms_[kAtomCount] = {};
  SIZE size_{};
  bool decorates_ = false;
  bool ewmh_ = false;
  std::string host_, instanceName_, className_;
  std::unique_ptr<X11Keyboard> keyboard_;

  mutable std::mutex stateLock_;  // extents_ and the work area
  RECT extents_{0, 0, 0, 0};
  bool hasWorkArea_ = false;
  RECT workArea_{};

  DndState dnd_;  // the drag of another program over us (event thread only)

  std::mutex dragLock_;  // drag_: set by the dragging thread, answered on the event thread
  std::condition_variable dragCv_;
  DragOut drag_;
  std::atomic<::Window> dragWindow_{0};

  std::mutex mapLock_;
  std::unordered_map<::Window, HWND> byXid_;
  std::unordered_map<::Window, ::Window> frames_;  // the manager's frame → our window in it
};

}  // namespace

std::unique_ptr<Display> makeX11Display() {
  static std::once_flag once;
  std::call_once(once, [] { XInitThreads(); });
  ::Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return nullptr;
  return std::make_unique<X11Display>(dpy);
}

}  // namespace wm
