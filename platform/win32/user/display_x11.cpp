// The X11 display: every shown top-level window is an X window showing its
// backing surface. A thread reads the X events and turns them into the input,
// paint, size and close messages of the windows.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/win32/user/display.h"
#include "platform/win32/user/input_api.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/paint_api.h"
#include "platform/win32/user/window_geometry.h"
#include "platform/win32/user/wm_internal.h"
#include "platform/win32/user/wm_text.h"

namespace wm {
namespace {

struct XWin {
  ::Window id = 0;
  cairo_surface_t* target = nullptr;  // the X window as a cairo surface
  int cx = 0, cy = 0;
  bool mapped = false;
};

int virtualKeyOf(KeySym k) {
  if (k >= XK_a && k <= XK_z) return static_cast<int>('A' + (k - XK_a));
  if (k >= XK_A && k <= XK_Z) return static_cast<int>('A' + (k - XK_A));
  if (k >= XK_0 && k <= XK_9) return static_cast<int>('0' + (k - XK_0));
  if (k >= XK_F1 && k <= XK_F12) return static_cast<int>(VK_F1 + (k - XK_F1));
  if (k >= XK_KP_0 && k <= XK_KP_9) return static_cast<int>(VK_NUMPAD0 + (k - XK_KP_0));
  switch (k) {
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_BackSpace: return VK_BACK;
    case XK_Tab: return VK_TAB;
    case XK_space: return VK_SPACE;
    case XK_Left: return VK_LEFT;
    case XK_Right: return VK_RIGHT;
    case XK_Up: return VK_UP;
    case XK_Down: return VK_DOWN;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_Page_Up: return VK_PRIOR;
    case XK_Page_Down: return VK_NEXT;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R: return VK_MENU;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_KP_Add:
    case XK_plus: return k == XK_plus ? VK_OEM_PLUS : VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_minus: return VK_OEM_MINUS;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_equal: return VK_OEM_PLUS;
    case XK_comma: return VK_OEM_COMMA;
    case XK_period: return VK_OEM_PERIOD;
    default: return 0;
  }
}

class X11Display final : public Display {
 public:
  explicit X11Display(::Display* dpy) : dpy_(dpy), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    screen_ = DefaultScreen(dpy_);
    deleteAtom_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
    size_ = SIZE{DisplayWidth(dpy_, screen_), DisplayHeight(dpy_, screen_)};
    std::thread([this] { run(); }).detach();
  }

  const char* name() const override { return "x11"; }
  SIZE screenSize() const override { return size_; }

  void shown(const WindowPtr& w) override {
    RECT r;
    std::string title;
    {
      std::lock_guard g(lock());
      r = w->rect;
      title = narrow(w->text);
    }
    XWin* x = record(w);
    XLockDisplay(dpy_);
    if (!x->id) {
      XSetWindowAttributes a{};
      a.background_pixmap = None;
      a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                     KeyReleaseMask | StructureNotifyMask;
      x->cx = std::max(1, width(r));
      x->cy = std::max(1, height(r));
      x->id = XCreateWindow(dpy_, RootWindow(dpy_, screen_), r.left, r.top, static_cast<unsigned>(x->cx),
                            static_cast<unsigned>(x->cy), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixmap | CWEventMask, &a);
      XSetWMProtocols(dpy_, x->id, &deleteAtom_, 1);
      // Keep the window where the program put it.
      XSizeHints hints{};
      hints.flags = USPosition | PPosition;
      hints.x = r.left;
      hints.y = r.top;
      XSetWMNormalHints(dpy_, x->id, &hints);
      x->target = cairo_xlib_surface_create(dpy_, x->id, DefaultVisual(dpy_, screen_), x->cx, x->cy);
      std::lock_guard g(mapLock_);
      byXid_[x->id] = w->handle;
    }
    XStoreName(dpy_, x->id, title.c_str());
    XMapRaised(dpy_, x->id);
    x->mapped = true;
    XFlush(dpy_);
    XUnlockDisplay(dpy_);
    present(w, RECT{0, 0, width(r), height(r)});
  }

  void hidden(const WindowPtr& w) override {
    XWin* x = existing(*w);
    if (!x || !x->id) return;
    XLockDisplay(dpy_);
    XUnmapWindow(dpy_, x->id);
    x->mapped = false;
    XFlush(dpy_);
    XUnlockDisplay(dpy_);
  }

  void moved(const WindowPtr& w) override {
    XWin* x = existing(*w);
    if (!x || !x->id) return;
    RECT r;
    {
      std::lock_guard g(lock());
      r = w->rect;
    }
    XLockDisplay(dpy_);
    x->cx = std::max(1, width(r));
    x->cy = std::max(1, height(r));
    XMoveResizeWindow(dpy_, x->id, r.left, r.top, static_cast<unsigned>(x->cx), static_cast<unsigned>(x->cy));
    XRaiseWindow(dpy_, x->id);
    cairo_xlib_surface_set_size(x->target, x->cx, x->cy);
    XFlush(dpy_);
    XUnlockDisplay(dpy_);
  }

  void retitled(const WindowPtr& w) override {
    XWin* x = existing(*w);
    if (!x || !x->id) return;
    std::string title;
    {
      std::lock_guard g(lock());
      title = narrow(w->text);
    }
    XLockDisplay(dpy_);
    XStoreName(dpy_, x->id, title.c_str());
    XFlush(dpy_);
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
    }
    XFlush(dpy_);
    XUnlockDisplay(dpy_);
    delete x;
  }

  void present(const WindowPtr& w, const RECT& dirty) override {
    XWin* x = existing(*w);
    if (!x || !x->target || !x->mapped) return;
    cairo_surface_t* src;
    {
      std::lock_guard g(lock());
      src = w->surface;
      if (src) cairo_surface_reference(src);
    }
    if (!src) return;
    cairo_surface_flush(src);
    XLockDisplay(dpy_);
    cairo_t* cr = cairo_create(x->target);
    cairo_rectangle(cr, dirty.left, dirty.top, width(dirty), height(dirty));
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(x->target);
    XFlush(dpy_);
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

  // Where a point of an X window lies on our screen.
  static POINT toScreen(HWND h, int x, int y) {
    RECT r{};
    GetWindowRect(h, &r);
    return POINT{r.left + x, r.top + y};
  }

  void handle(const XEvent& e) {
    HWND h = windowOf(e.xany.window);
    if (!h) return;
    switch (e.type) {
      case Expose:
        if (e.xexpose.count == 0)
          RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN);
        break;
      case ButtonPress:
      case ButtonRelease: {
        POINT p = toScreen(h, e.xbutton.x, e.xbutton.y);
        const bool down = e.type == ButtonPress;
        switch (e.xbutton.button) {
          case Button1: usrInjectMouseButton(UsrMouseButton::Left, down, p.x, p.y); break;
          case Button2: usrInjectMouseButton(UsrMouseButton::Middle, down, p.x, p.y); break;
          case Button3: usrInjectMouseButton(UsrMouseButton::Right, down, p.x, p.y); break;
          case Button4:
            if (down) usrInjectMouseWheel(WHEEL_DELTA, p.x, p.y);
            break;
          case Button5:
            if (down) usrInjectMouseWheel(-WHEEL_DELTA, p.x, p.y);
            break;
          default: break;
        }
        break;
      }
      case MotionNotify: {
        POINT p = toScreen(h, e.xmotion.x, e.xmotion.y);
        usrInjectMouseMove(p.x, p.y);
        break;
      }
      case KeyPress:
      case KeyRelease: {
        XKeyEvent k = e.xkey;
        char buf[8] = {};
        KeySym sym = 0;
        int n = XLookupString(&k, buf, sizeof buf, &sym, nullptr);
        int vk = virtualKeyOf(sym);
        if (!vk) break;
        char16_t ch = n == 1 ? widenChar(static_cast<unsigned char>(buf[0])) : 0;
        usrInjectKey(vk, e.type == KeyPress, ch);
        break;
      }
      case ConfigureNotify: {
        // The window manager moved or sized it: the window follows.
        RECT r;
        GetWindowRect(h, &r);
        const XConfigureEvent& c = e.xconfigure;
        if (c.width != width(r) || c.height != height(r)) {
          WindowPtr w = find(h);
          if (w)
            runOnOwner(w, [h, c] {
              SetWindowPos(h, nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
              return LRESULT{0};
            });
        }
        break;
      }
      case ClientMessage:
        if (static_cast<Atom>(e.xclient.data.l[0]) == deleteAtom_) PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      default: break;
    }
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
    }
  }

  ::Display* dpy_;
  int wake_;
  int screen_ = 0;
  Atom deleteAtom_ = 0;
  SIZE size_{};
  std::mutex mapLock_;
  std::unordered_map<::Window, HWND> byXid_;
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
