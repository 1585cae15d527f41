// The display profile of an X server's root window, as colour-managed
// desktops set it (the _ICC_PROFILE property).

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

bool setRootProfile(const std::string& display, const std::vector<uint8_t>& bytes) {
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  const Atom atom = XInternAtom(dpy, "_ICC_PROFILE", False);
  if (bytes.empty())
    XDeleteProperty(dpy, DefaultRootWindow(dpy), atom);
  else
    XChangeProperty(dpy, DefaultRootWindow(dpy), atom, XA_CARDINAL, 8, PropModeReplace, bytes.data(),
                    static_cast<int>(bytes.size()));
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return true;
}
