#pragma once
// Drags of files out of this process onto other programs' windows (XDND on
// X11: the files offered as text/uri-list), or of other data offered as a
// MIME type. Without a display of other programs nothing lies outside and
// every call says so.

#include <cstdint>
#include <string>
#include <vector>

// Over a screen point: 0 when no other program's drop window is there, 1 when
// one is and does not take the files (so far), 2 when it takes them.
int usrDragOutOver(int x, int y, const std::vector<std::string>& files);
// The same for bytes of one MIME type (a picture as "image/png").
int usrDragOutDataOver(int x, int y, const std::string& type, const std::vector<uint8_t>& bytes);
// The drag ends over that window: true when it took what was offered.
bool usrDragOutDrop();
// The drag left that window or was cancelled.
void usrDragOutLeave();
