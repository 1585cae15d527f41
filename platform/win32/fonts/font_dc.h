#pragma once
// The font a DC has selected, realised (kept in the DC's font slot so that
// repeated calls on one DC find it without a lookup).

#include <memory>

#include "platform/win32/fonts/font_instance.h"
#include "platform/win32/gdi/gdi_internal.h"

// The LOGFONTW of the DC's selected font (the default GUI font for a foreign object).
LOGFONTW fntSelectedLogFont(const GdiDc& dc);
// The realised selected font; nullptr only when no font is installed.
std::shared_ptr<FntInstance> fntDcFont(GdiDc& dc);
// The DC and its realised font for a call; false (with ERROR_INVALID_HANDLE) for a bad DC.
bool fntDcAndFont(HDC h, std::shared_ptr<GdiDc>& dc, std::shared_ptr<FntInstance>& font);
// The font of a metafile DC last written to its records by this layer.
HFONT& fntRecordedFont(GdiDc& dc);
