#pragma once
// The icon table of the controls layer (icons and program cursors).

#include "platform/win32/types.h"

namespace ctl {
// Answers the bitmaps of an icon for DrawIconEx (the GDI layer's resolver).
bool iconBitmaps(HICON icon, HBITMAP* color, HBITMAP* mask);
// Loads a cursor of a module's resources (the window layer's cursor loader).
HCURSOR loadResourceCursor(HINSTANCE instance, LPCSTR name);
}  // namespace ctl
