// The per-DC font slot.

#include "platform/win32/fonts/font_dc.h"

#include "platform/win32/errors.h"

namespace {

struct Slot {
  std::shared_ptr<GdiObject> font;  // the object the instance was made for
  std::shared_ptr<FntInstance> instance;
  HFONT recorded = nullptr;
};

Slot& slotOf(GdiDc& dc) {
  if (!dc.fontData) dc.fontData = std::make_shared<Slot>();
  return *std::static_pointer_cast<Slot>(dc.fontData);
}

}  // namespace

LOGFONTW fntSelectedLogFont(const GdiDc& dc) {
  if (dc.st.font && dc.st.font->type == OBJ_FONT) return static_cast<const GdiFont&>(*dc.st.font).logFont;
  LOGFONTW lf{};
  lf.lfHeight = -11;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  return lf;
}

std::shared_ptr<FntInstance> fntDcFont(GdiDc& dc) {
  Slot& s = slotOf(dc);
  if (s.instance && s.font == dc.st.font) return s.instance;
  s.instance = fntInstance(fntSelectedLogFont(dc));
  s.font = dc.st.font;
  return s.instance;
}

bool fntDcAndFont(HDC h, std::shared_ptr<GdiDc>& dc, std::shared_ptr<FntInstance>& font) {
  dc = gdiLookupDc(h);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  font = fntDcFont(*dc);
  if (!font) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  return true;
}

HFONT& fntRecordedFont(GdiDc& dc) { return slotOf(dc).recorded; }
