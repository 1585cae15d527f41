// The system font list: filled from the installed fonts at start-up, and the
// queries by id and name that the rest of the viewer makes.

#include <cstring>
#include <string>

#include "platform/win32/fonts/font_match.h"
#include "platform/win32/fonts/fonts.h"
#include "platform/win32/user/user.h"
#include "viewer/base/codepages.h"
#include "viewer/port/atm.h"
#include "viewer/port/font_measure.h"
#include "viewer/port/font_measure_port.h"
#include "viewer/port/fontlist.h"
#include "viewer/port/port_internal.h"
#include "viewer/port/port_text.h"
#include "viewer/base/strings16.h"

namespace {

FontList gSystemFontList = nullptr;

struct EnumState {
  FontList list;
  bool failed;
};

FontEntry newEntry(const char16_t* name, uint8_t kind) {
  FontEntry e{};
  e.id = kNewFontId;
  e.kind = kind;
  wstrCopyMax(name, e.name, kFontNameLength - 1);
  return e;
}

int fntEnumFontCallback(const LOGFONTA* font, const TEXTMETRICA*, DWORD fontType, LPARAM data) {
  auto& state = *reinterpret_cast<EnumState*>(data);
  char16_t name[kFontNameLength] = {};
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, font->lfFaceName, LF_FACESIZE);
  wstrFromAnsi(face, name, 0, sizeof name);
  if (!name[0] || fntHasFontName(state.list, name)) return 1;
  FontEntry e;
  if (fontType & TRUETYPE_FONTTYPE) {
    e = newEntry(name, kFontTrueType);
    e.styles = kFontHasBold | kFontHasItalic | kFontHasBoldItalic;
    fntLoadPostScriptName(&e, 0);
  } else if ((fontType & DEVICE_FONTTYPE) && fntATMHasFont(face, 0)) {
    e = newEntry(name, kFontType1);
    e.standardEncoding = fntCheckStandardEncoding(&e) ? 1 : 0;
    fntLoadPostScriptName(&e, 0);
    constexpr uint16_t kStyleBits[] = {0, kFontHasBold, kFontHasItalic, kFontHasBoldItalic};
    for (uint16_t style = 1; style <= 3; ++style)
      if (fntATMHasFont(face, style) && fntLoadPostScriptName(&e, style)) e.styles |= kStyleBits[style];
  } else {
    return 1;  // raster faces
  }
  if (fntAddFontEntry(state.list, &e) != resOk) {
    memDisposeHandle(e.psNameBold);
    memDisposeHandle(e.psNameItalic);
    memDisposeHandle(e.psNameBoldItalic);
    state.failed = true;
    return 0;
  }
  return 1;
}

Result fntEnumerateFonts(FontList list) {
  HDC screen = GetDC(nullptr);
  if (!screen) return resFontError;
  LOGFONTA lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  EnumState state{list, false};
  EnumFontFamiliesExA(screen, &lf, fntEnumFontCallback, reinterpret_cast<LPARAM>(&state), 0);
  ReleaseDC(nullptr, screen);
  return state.failed ? resFontError : resOk;
}

FontEntry* systemEntry(uint16_t id) { return fntGetFontEntry(gSystemFontList, id); }

}  // namespace

FontList fntGetSystemFontList() { return gSystemFontList; }
void fntSetSystemFontList(FontList list) { gSystemFontList = list; }

Result fntBuildFontList() {
  FontList list = nullptr;
  Result r = fntNewFontListHandle(&list);
  if (r != resOk) return r;
  fntSetSystemFontList(list);
  r = fntEnumerateFonts(list);
  if (r != resOk) {
    fntClearFontList(list);
    fntSetSystemFontList(nullptr);
  }
  return r;
}

void fntDisposeFontList() {
  fntClearFontList(gSystemFontList);
  gSystemFontList = nullptr;
}

uint16_t fntGetFontId(const char16_t* name) {
  const FontEntry* e = fntFindFontByName(gSystemFontList, name);
  return e ? e->id : kNewFontId;
}

uint16_t fntNearestFontId(const char16_t* name, uint16_t* style) {
  if (style) *style = 0;
  if (!name || !*name) return kNewFontId;
  std::string text = fntUtf8(name, kFontNameLength);
  // The family is what comes before the first separator; the rest are style words.
  const size_t cut = text.find_first_of("-_,");
  std::string family = text.substr(0, cut), words = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  for (char& c : words) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (style) {
    if (words.find("BOLD") != std::string::npos) *style |= 1;
    if (words.find("ITALIC") != std::string::npos || words.find("OBLIQUE") != std::string::npos) *style |= 2;
  }
  while (!family.empty() && family.back() == ' ') family.pop_back();
  if (family.empty()) return kNewFontId;
  const std::string nearest = fntNearestFamily(family);
  if (nearest.empty()) return kNewFontId;
  const std::u16string wide = fntUtf16(nearest);
  return fntGetFontId(wide.c_str());
}

bool fntGetFontName(uint16_t id, char16_t* name) {
  const FontEntry* e = systemEntry(id);
  if (name) {
    name[0] = 0;
    if (e) wstrCopyMax(e->name, name, kFontNameLength - 1);
  }
  return e != nullptr;
}

uint8_t fntIsFontKnown(uint16_t id) {
  const FontEntry* e = systemEntry(id);
  return e ? e->kind : 0;
}

uint8_t fntGetFontKind(uint16_t id) {
  const FontEntry* e = systemEntry(id);
  return e ? e->kind : 0;
}

uint8_t fntGetFontStyles(uint16_t id, uint16_t* styles) {
  const FontEntry* e = systemEntry(id);
  if (styles) *styles = e ? e->styles : 0;
  return e ? e->kind : 0;
}

Result fntCheckFontId(uint16_t id) {
  FontEntry* e = systemEntry(id);
  if (!e) return resOk;
  if (e->useCount < UINT16_MAX) ++e->useCount;
  if (e->useCount == 1 && !e->metrics) {
    // The list does not change while the metrics load, so the entry stays put.
    fntLoadFontMetrics(e);
  }
  return resOk;
}

uint16_t fntGetDefaultFontId() {
  char16_t face[LF_FACESIZE + 1] = {};
  gpGetDefaultGuiFaceName(face);
  uint16_t id = fntGetFontId(face);
  if (id != kNewFontId) return id;
  id = fntGetFontId(u"Arial");
  if (id != kNewFontId) return id;
  // The face the stock GUI font resolves to on this system.
  HDC screen = GetDC(nullptr);
  if (!screen) return kNewFontId;
  HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  char resolved[LF_FACESIZE + 1] = {};
  int n = GetTextFaceA(screen, sizeof resolved, resolved);
  if (old) SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  if (n <= 0) return kNewFontId;
  char16_t name[kFontNameLength] = {};
  wstrFromAnsi(resolved, name, 0, sizeof name);
  return fntGetFontId(name);
}

uint16_t fntGetFontCharset(uint16_t id) {
  GraphicsPortRecord* p = gpCurrent();
  if (!p) return 1252;
  {
    MeasureFont font;
    gpSetTextFont(id, p->fontSize, p->fontStyle);
    GetTextCharset(p->dc);
  }
  // Every character set maps to the first script of the program's table.
  return 256;
}
