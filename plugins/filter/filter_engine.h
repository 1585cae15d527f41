#pragma once
// The viewer engine inside the filter module: its process-wide settings while
// filter objects live, and the module's About box.

#include "platform/win32/types.h"

// Screen resolution for the world mapping, CR LF line ends with '.' as the
// decimal separator, and cleared application globals.
void filterStartEngine();
// Frees the engine's memory pools (no filter object is left to use them).
void filterStopEngine();
// The About box of the module over `parent` (or the thread's main window).
void filterShowAbout(HWND parent);
