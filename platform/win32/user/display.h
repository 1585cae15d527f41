#pragma once
// The display backend: where shown top-level windows appear. The headless
// backend is always there; the X11 backend shows windows on an X display and
// turns its events into input and paint messages.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/user/user_styles.h"
#include "platform/win32/user/wm_state.h"

namespace wm {

class Display {
 public:
  virtual ~Display() = default;
  virtual const char* name() const = 0;
  virtual SIZE screenSize() const = 0;
  // A top-level window became visible, hidden, moved or sized, was retitled or went.
  virtual void shown(const WindowPtr& w) = 0;
  virtual void hidden(const WindowPtr& w) = 0;
  virtual void moved(const WindowPtr& w) = 0;
  virtual void retitled(const WindowPtr& w) = 0;
  virtual void destroyed(Window& w) = 0;
  // New pixels in `dirty` (window coordinates) of a shown window's backing surface.
  virtual void present(const WindowPtr& w, const RECT& dirty) = 0;
  // The window's icon (WM_SETICON or its class's) changed.
  virtual void iconChanged(const WindowPtr&) {}
  // The program made this top-level window the active one: it takes the keyboard.
  virtual void activated(const WindowPtr&) {}
  virtual void beep() {}

  // A drag of files of ours that left our windows, over another program's
  // window at a screen point: 0 when no other program's drop window lies
  // there, 1 when one does and refuses (so far), 2 when it takes the files.
  virtual int dragOutOver(POINT, const std::vector<std::string>&) { return 0; }
  // The same for other data: the bytes offered as one type (a MIME type).
  virtual int dragOutDataOver(POINT, const std::string&, const std::vector<uint8_t>&) { return 0; }
  // The drag ends over that window: true when it took the files.
  virtual bool dragOutDrop() { return false; }
  // The drag left it or was cancelled.
  virtual void dragOutLeave() {}

  // Whether a window manager frames top-level windows that have a caption. Such a
  // window's frame and title bar are the manager's: its window rectangle holds
  // them (frameExtents() wide on each side) and our caption is not drawn.
  virtual bool decorates() const { return false; }
  virtual RECT frameExtents() const { return RECT{0, 0, 0, 0}; }
  // Where top-level windows may lie: the screen less the desktop's panels.
  virtual RECT workArea() const {
    const SIZE s = screenSize();
    return RECT{0, 0, s.cx, s.cy};
  }
};

// Whether the window manager draws this top-level window's frame and caption.
inline bool framedByManager(DWORD style, bool decorates) {
  return decorates && !(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION;
}

// The backend of this process, chosen on first use: X11 when DISPLAY is set and
// QUORVEL_HEADLESS is not, and the X display opens; headless otherwise.
Display& display();
std::unique_ptr<Display> makeHeadlessDisplay();
std::unique_ptr<Display> makeX11Display();  // nullptr when no display can be opened

}  // namespace wm
