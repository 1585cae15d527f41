#pragma once
// Icons belong to the window layer; DrawIconEx asks it for an icon's bitmaps.

#include "platform/win32/types.h"

// Gives the colour bitmap (32-bit) and the 1-bpp AND mask of an icon; the mask
// may be null (then the colour bitmap is drawn opaque). Returns false for an
// unknown icon. The window layer registers it once at start-up.
using GdiIconResolver = bool (*)(HICON icon, HBITMAP* color, HBITMAP* mask);
void gdiSetIconResolver(GdiIconResolver resolver);
