// EnumFontFamiliesEx over fontconfig's list of installed fonts.

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/fonts/font_alias.h"
#include "platform/win32/fonts/font_ansi.h"
#include "platform/win32/fonts/font_instance.h"
#include "platform/win32/fonts/font_match.h"
#include "platform/win32/fonts/fonts.h"

namespace {

// One installed style of a family.
struct Style {
  std::string family, style, file, format;
  int index = 0, weight = 400;
  bool italic = false, outline = true;
};

// Case-insensitive ordering of family names.
struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

std::map<std::string, std::vector<Style>, NoCase> installedFamilies() {
  std::map<std::string, std::vector<Style>, NoCase> out;
  FcPattern* p = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_OUTLINE, FC_WEIGHT,
                                     FC_SLANT, nullptr);
  FcFontSet* set = FcFontList(nullptr, p, os);
  FcObjectSetDestroy(os);
  FcPatternDestroy(p);
  if (!set) return out;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* f = set->fonts[i];
    FcChar8 *family = nullptr, *style = nullptr, *file = nullptr, *format = nullptr;
    if (FcPatternGetString(f, FC_FAMILY, 0, &family) != FcResultMatch ||
        FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch)
      continue;
    Style s;
    s.family = reinterpret_cast<const char*>(family);
    if (FcPatternGetString(f, FC_STYLE, 0, &style) == FcResultMatch) s.style = reinterpret_cast<const char*>(style);
    s.file = reinterpret_cast<const char*>(file);
    if (FcPatternGetString(f, FC_FONTFORMAT, 0, &format) == FcResultMatch)
      s.format = reinterpret_cast<const char*>(format);
    FcPatternGetInteger(f, FC_INDEX, 0, &s.index);
    FcBool outline = FcTrue;
    FcPatternGetBool(f, FC_OUTLINE, 0, &outline);
    s.outline = outline;
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(f, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(f, FC_SLANT, 0, &slant);
    s.weight = FcWeightToOpenType(weight);
    s.italic = slant != FC_SLANT_ROMAN;
    if (s.family.size() >= LF_FACESIZE) continue;  // a face name that LOGFONT cannot hold
    out[s.family].push_back(std::move(s));
  }
  FcFontSetDestroy(set);
  return out;
}

bool sfntFormat(const std::string& f) { return f == "TrueType" || f == "CFF"; }

// The style that stands for its family: outline sfnt files first, then regular upright ones.
const Style& representative(const std::vector<Style>& styles) {
  auto rank = [](const Style& s) {
    return (sfntFormat(s.format) ? 0 : 4) + (s.outline ? 0 : 8) + (s.italic ? 1 : 0) + (s.weight == 400 ? 0 : 2);
  };
  return *std::min_element(styles.begin(), styles.end(),
                           [&](const Style& a, const Style& b) { return rank(a) < rank(b); });
}

DWORD fontType(const Style& s) {
  if (!s.outline) return RASTER_FONTTYPE;
  return sfntFormat(s.format) ? TRUETYPE_FONTTYPE : 0;
}

DWORD ntmFlags(const Style& s) {
  DWORD f = s.italic ? NTM_ITALIC : 0;
  if (s.weight >= 600) f |= NTM_BOLD;
  if (!s.italic && s.weight < 600) f |= NTM_REGULAR;
  if (s.format == "CFF") f |= NTM_PS_OPENTYPE;
  else if (s.format == "Type 1") f |= NTM_TYPE1;
  return f;
}

// One enumeration entry in the wide form; the A form converts it.
struct Entry {
  ENUMLOGFONTEXW elf{};
  NEWTEXTMETRICEXW ntm{};
  DWORD type = 0;
};

template <size_t N>
void copyName(WCHAR (&dst)[N], const std::string& utf8) {
  std::u16string w = fntUtf16(utf8);
  size_t n = std::min(w.size(), N - 1);
  std::copy_n(w.begin(), n, dst);
  dst[n] = 0;
}

bool entryOf(const std::string& listedName, const Style& s, BYTE charset, Entry& e) {
  LOGFONTW& lf = e.elf.elfLogFont;
  lf.lfHeight = 16;  // listed at a 16-pixel cell
  lf.lfWeight = s.weight;
  lf.lfItalic = s.italic ? 1 : 0;
  lf.lfCharSet = charset;
  lf.lfOutPrecision = s.outline ? OUT_TT_PRECIS : OUT_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  copyName(lf.lfFaceName, listedName);
  auto face = fntOpenFace(s.file, s.index);
  if (!face) return false;
  FntMatch m;
  m.face = face;
  m.faceName = listedName;
  FntInstance inst(lf, m);
  const TEXTMETRICW& tm = inst.metrics();
  static_cast<TEXTMETRICW&>(e.ntm.ntmTm) = tm;
  lf.lfWidth = tm.tmAveCharWidth;
  lf.lfPitchAndFamily = static_cast<BYTE>(((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) ? VARIABLE_PITCH : FIXED_PITCH) |
                                          (tm.tmPitchAndFamily & 0xF0));
  if (charset == DEFAULT_CHARSET) lf.lfCharSet = e.ntm.ntmTm.tmCharSet;
  e.ntm.ntmTm.ntmFlags = ntmFlags(s);
  e.ntm.ntmTm.ntmSizeEM = static_cast<UINT>(face->unitsPerEm);
  e.ntm.ntmTm.ntmCellHeight = static_cast<UINT>(face->winAscent + face->winDescent);
  e.ntm.ntmTm.ntmAvgWidth = static_cast<UINT>(face->avgWidth);
  e.ntm.ntmFontSig.fsCsb[0] = 1;  // Latin 1
  copyName(e.elf.elfFullName, s.style.empty() || s.style == "Regular" ? listedName : listedName + " " + s.style);
  copyName(e.elf.elfStyle, s.style);
  copyName(e.elf.elfScript, lf.lfCharSet == SYMBOL_CHARSET ? "Symbol" : "Western");
  e.type = fontType(s);
  return true;
}

// The entries to list: every family once, or the styles of one family.
std::vector<Entry> entries(const std::string& face, BYTE charset) {
  auto families = installedFamilies();
  std::vector<Entry> out;
  if (face.empty()) {
    std::map<std::string, const Style*, NoCase> listed;
    for (auto& [name, styles] : families) listed[name] = &representative(styles);
    // The core Windows faces, where their metric-compatible font is installed.
    for (const FntAlias* const* a = fntListedAliases(); *a; ++a) {
      if (listed.count((*a)->name)) continue;
      auto it = families.find((*a)->families[0]);
      if (it != families.end()) listed[(*a)->name] = &representative(it->second);
    }
    for (auto& [name, style] : listed) {
      Entry e;
      if (entryOf(name, *style, charset, e)) out.push_back(e);
    }
    return out;
  }
  auto it = families.find(face);
  std::string listedName = face;
  if (it == families.end()) {
    const FntAlias* a = fntFindAlias(face);
    if (a) it = families.find(a->families[0]);
    if (it == families.end()) return out;
    listedName = a->name;
  } else {
    listedName = it->first;
  }
  for (const Style& s : it->second) {
    if (!s.outline && std::any_of(it->second.begin(), it->second.end(), [](const Style& o) { return o.outline; }))
      continue;
    Entry e;
    if (entryOf(listedName, s, charset, e)) out.push_back(e);
  }
  return out;
}

template <class Char>
std::string faceOf(const Char* name, size_t max);
template <>
std::string faceOf(const char16_t* name, size_t max) {
  return fntUtf8(name, max);
}
template <>
std::string faceOf(const char* name, size_t max) {
  size_t n = strnlen(name, max);
  std::u16string w = fntFromAnsi(name, static_cast<int>(n));
  return fntUtf8(w.c_str(), w.size());
}

TEXTMETRICA narrowTm(const TEXTMETRICW& w) {
  TEXTMETRICA a{};
  std::memcpy(&a, &w, offsetof(TEXTMETRICA, tmFirstChar));
  a.tmFirstChar = 0x1E;
  a.tmLastChar = 0xFF;
  a.tmDefaultChar = 0x1F;
  a.tmBreakChar = 0x20;
  a.tmItalic = w.tmItalic;
  a.tmUnderlined = w.tmUnderlined;
  a.tmStruckOut = w.tmStruckOut;
  a.tmPitchAndFamily = w.tmPitchAndFamily;
  a.tmCharSet = w.tmCharSet;
  return a;
}

template <size_t N, size_t M>
void narrowName(BYTE (&dst)[N], const WCHAR (&src)[M]) {
  size_t n = 0;
  while (n < M && src[n]) ++n;
  std::string a = fntToAnsi(std::u16string(src, n));
  size_t k = std::min(a.size(), N - 1);
  std::memcpy(dst, a.data(), k);
  dst[k] = 0;
}

}  // namespace

int EnumFontFamiliesExW(HDC dc, LOGFONTW* font, FONTENUMPROCW proc, LPARAM data, DWORD) {
  if (!dc || !font || !proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int result = 1;
  for (const Entry& e : entries(faceOf(font->lfFaceName, LF_FACESIZE), font->lfCharSet)) {
    result = proc(&e.elf.elfLogFont, &e.ntm.ntmTm, e.type, data);
    if (!result) break;
  }
  return result;
}

int EnumFontFamiliesExA(HDC dc, LOGFONTA* font, FONTENUMPROCA proc, LPARAM data, DWORD) {
  if (!dc || !font || !proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int result = 1;
  for (const Entry& e : entries(faceOf(font->lfFaceName, LF_FACESIZE), font->lfCharSet)) {
    ENUMLOGFONTEXA a{};
    std::memcpy(&a.elfLogFont, &e.elf.elfLogFont, offsetof(LOGFONTA, lfFaceName));
    narrowName(reinterpret_cast<BYTE(&)[LF_FACESIZE]>(a.elfLogFont.lfFaceName), e.elf.elfLogFont.lfFaceName);
    narrowName(a.elfFullName, e.elf.elfFullName);
    narrowName(a.elfStyle, e.elf.elfStyle);
    narrowName(a.elfScript, e.elf.elfScript);
    NEWTEXTMETRICEXA n{};
    static_cast<TEXTMETRICA&>(n.ntmTm) = narrowTm(e.ntm.ntmTm);
    n.ntmTm.ntmFlags = e.ntm.ntmTm.ntmFlags;
    n.ntmTm.ntmSizeEM = e.ntm.ntmTm.ntmSizeEM;
    n.ntmTm.ntmCellHeight = e.ntm.ntmTm.ntmCellHeight;
    n.ntmTm.ntmAvgWidth = e.ntm.ntmTm.ntmAvgWidth;
    n.ntmFontSig = e.ntm.ntmFontSig;
    result = proc(&a.elfLogFont, &n.ntmTm, e.type, data);
    if (!result) break;
  }
  return result;
}
