// A second X client that takes drops (XDND target), for the drag-out test:
//   xdnd_target_peer accept|refuse X Y W H [TYPE]
// Shows an XdndAware window at (X, Y) of size W x H and says "ready" once it
// is mapped. When a drag offering TYPE (text/uri-list unless given) comes, it
// accepts it (or refuses everything); on the drop it asks for the data in
// that type, writes it out and says it finished. Exit 0 after a drop it took, 2 after the drag left, 3 on
// a time-out, 1 on anything else.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

Display* g_dpy = nullptr;
Atom atom(const char* name) { return XInternAtom(g_dpy, name, False); }

void send(Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent m{};
  m.xclient.type = ClientMessage;
  m.xclient.window = to;
  m.xclient.message_type = type;
  m.xclient.format = 32;
  m.xclient.data.l[0] = l0;
  m.xclient.data.l[1] = l1;
  m.xclient.data.l[2] = l2;
  m.xclient.data.l[3] = l3;
  m.xclient.data.l[4] = l4;
  XSendEvent(g_dpy, to, False, NoEventMask, &m);
  XFlush(g_dpy);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) return 1;
  const bool accept = std::strcmp(argv[1], "accept") == 0;
  g_dpy = XOpenDisplay(nullptr);
  if (!g_dpy) return 1;
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.event_mask = StructureNotifyMask;
  const Window w = XCreateWindow(g_dpy, DefaultRootWindow(g_dpy), std::atoi(argv[2]), std::atoi(argv[3]),
                                 static_cast<unsigned>(std::atoi(argv[4])), static_cast<unsigned>(std::atoi(argv[5])), 0,
                                 CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &a);
  const long version = 5;
  XChangeProperty(g_dpy, w, atom("XdndAware"), XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&version), 1);
  XMapRaised(g_dpy, w);
  const Atom enter = atom("XdndEnter"), position = atom("XdndPosition"), status = atom("XdndStatus"),
             leave = atom("XdndLeave"), drop = atom("XdndDrop"), finished = atom("XdndFinished"),
             selection = atom("XdndSelection"), wanted = atom(argc == 7 ? argv[6] : "text/uri-list"), copy = atom("XdndActionCopy"),
             property = atom("PEER_DROP");
  Window source = 0;
  bool offered = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    while (!XPending(g_dpy)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return 3;
      pollfd fd{ConnectionNumber(g_dpy), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left.count()));
    }
    XEvent e;
    XNextEvent(g_dpy, &e);
    if (e.type == MapNotify) {
      std::printf("ready\n");
      std::fflush(stdout);
      continue;
    }
    if (e.type == SelectionNotify) {
      if (e.xselection.property == None) return 1;
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(g_dpy, w, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after, &data);
      if (data) {
        std::fwrite(data, 1, count, stdout);
        XFree(data);
      }
      send(source, finished, static_cast<long>(w), 1, static_cast<long>(copy), 0, 0);
      XCloseDisplay(g_dpy);
      return 0;
    }
    if (e.type != ClientMessage) continue;
    const XClientMessageEvent& m = e.xclient;
    if (m.message_type == enter) {
      source = static_cast<Window>(m.data.l[0]);
      offered = false;
      for (int i = 2; i <= 4; ++i) offered = offered || static_cast<Atom>(m.data.l[i]) == wanted;
    } else if (m.message_type == position) {
      const bool take = accept && offered;
      send(source, status, static_cast<long>(w), take ? 1 : 0, 0, 0, take ? static_cast<long>(copy) : 0);
    } else if (m.message_type == leave) {
      return 2;
    } else if (m.message_type == drop) {
      XConvertSelection(g_dpy, selection, wanted, property, w, static_cast<Time>(m.data.l[2]));
      XFlush(g_dpy);
    }
  }
}
