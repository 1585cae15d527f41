/*
 * Passes each drag call straight on to wm::display() and keeps no drag state of its own.
 */
#include "platform/win32/user/drag_out.h"

#include "platform/win32/user/display.h"

int usrDragOutOver(int x, int y, const std::vector<std::string>& files) {
  return wm::display().dragOutOver(POINT{x, y}, files);
}

int usrDragOutDataOver(int x, int y, const std::string& type, const std::vector<uint8_t>& bytes) {
  return wm::display().dragOutDataOver(POINT{x, y}, type, bytes);
}

// Takes no point or payload, so it relies on an earlier over call.
bool usrDragOutDrop() { return wm::display().dragOutDrop(); }

void usrDragOutLeave() { wm::display().dragOutLeave(); }
