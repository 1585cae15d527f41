#include "viewer/import/cgm/fonts.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "viewer/doc/doc_fonts.h"
#include "viewer/port/font_measure.h"
#include "viewer/port/fontlist.h"

namespace {

constexpr char16_t kArial[] = u"Arial";
constexpr char16_t kTimes[] = u"Times New Roman";
constexpr char16_t kCourier[] = u"Courier New";
constexpr char16_t kSymbol[] = u"Symbol";

constexpr CgmFontMapping kBuiltIn[] = {
    {"HELVETICA", kArial, 0, 0}, {"HELVETICA_OBLIQUE", kArial, 0, 2}, {"HELVETICA_BOLD", kArial, 0, 1},
    {"HELVETICA_BOLD_OBLIQUE", kArial, 0, 3}, {"HELVETICA_BOLDOBLIQUE", kArial, 0, 3},
    {"TIMES", kTimes, 0, 0}, {"TIMES_ROMAN", kTimes, 0, 0}, {"TIMES_ITALIC", kTimes, 0, 2},
    {"TIMES_BOLD", kTimes, 0, 1}, {"TIMES_BOLD_ITALIC", kTimes, 0, 3}, {"TIMES_BOLDITALIC", kTimes, 0, 3},
    {"COURIER", kCourier, 0, 0}, {"COURIER_ITALIC", kCourier, 0, 2}, {"COURIER_OBLIQUE", kCourier, 0, 2},
    {"COURIER_BOLD", kCourier, 0, 1}, {"COURIER_BOLD_ITALIC", kCourier, 0, 3},
    {"COURIER_BOLDITALIC", kCourier, 0, 3}, {"COURIER_BOLD_OBLIQUE", kCourier, 0, 3},
    {"COURIER_BOLDOBLIQUE", kCourier, 0, 3}, {"SYMBOL", kSymbol, 0, 0},
    {"HERSHEY/CARTOGRAPHIC_ROMAN", kArial, 0, 0}, {"HERSHEY/CARTOGRAPHIC_GREEK", kArial, 0, 0},
    {"HERSHEY/SIMPLEX_ROMAN", kArial, 0, 0}, {"HERSHEY/SIMPLEX_GREEK", kArial, 0, 0},
    {"HERSHEY/SIMPLEX_SCRIPT", kArial, 0, 0}, {"HERSHEY/COMPLEX_ROMAN", kArial, 0, 0},
    {"HERSHEY/COMPLEX_GREEK", kArial, 0, 0}, {"HERSHEY/COMPLEX_SCRIPT", kArial, 0, 0},
    {"HERSHEY/COMPLEX_ITALIC", kArial, 0, 0}, {"HERSHEY/COMPLEX_CYRILLIC", kArial, 0, 0},
    {"HERSHEY/DUPLEX_ROMAN", kArial, 0, 0}, {"HERSHEY/TRIPLEX_ROMAN", kArial, 0, 0},
    {"HERSHEY/TRIPLEX_ITALIC", kArial, 0, 0}, {"HERSHEY/GOTHIC_GERMAN", kArial, 0, 0},
    {"HERSHEY/GOTHIC_ENGLISH", kArial, 0, 0}, {"HERSHEY/GOTHIC_ITALIAN", kArial, 0, 0},
    {"HERSHEY/SYMBOL_SET_1", kSymbol, 0, 0}, {"HERSHEY/SYMBOL_SET_2", kSymbol, 0, 0},
    {"HERSHEY/SYMBOL_MATH", kSymbol, 0, 0},
};

const CgmFontMapping* gMap = nullptr;
int gMapCount = 0;

bool equalFolded(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return *a == *b;
}

}  // namespace

const CgmFontMapping* cgmBuiltInFontMap(int* count) {
  *count = static_cast<int>(sizeof kBuiltIn / sizeof kBuiltIn[0]);
  return kBuiltIn;
}

void cgmInstallDefaultFontMap() {
  if (gMap) return;
  gMap = cgmBuiltInFontMap(&gMapCount);
}

bool cgmFontMapInstalled() { return gMap != nullptr; }

bool cgmLookupFontMapping(const char* name, const char16_t** face, uint16_t* style) {
  const CgmFontMapping* hit = nullptr;
  for (int k = 0; k < gMapCount; ++k) {
    if (!equalFolded(gMap[k].cgmName, name)) continue;
    hit = &gMap[k];
    if (gMap[k].inputStyle == 0) break;
  }
  if (!hit) return false;
  *face = hit->face;
  *style = hit->outputStyle;
  return true;
}

void cgmMeasureFont(CgmReader*, CgmTextFormat* format) {
  static constexpr float kFallback[8] = {96.0f, 80.0f, 40.0f, -20.0f, 0.0f, 64.0f, 0.0f, 32.0f};
  const float size = 96.0f;
  uint32_t bits;
  std::memcpy(&bits, &size, sizeof bits);
  TextMetricsRecord m;
  if (fntGetOutlineTextMetricsPacked(format->fontId, format->style, bits, u'H', u'g', &m)) {
    const float values[8] = {m.capHeight, m.top, m.halfTop, m.bottom, m.leftBearing, m.inkWidth, m.rightBearing,
                             m.halfAdvance};
    std::memcpy(format->metrics, values, sizeof values);
  } else {
    std::memcpy(format->metrics, kFallback, sizeof kFallback);
  }
}

void cgmInitFontTable(CgmReader* reader) {
  if (reader->textFormats.empty()) reader->textFormats.resize(1);
  CgmTextFormat& first = reader->textFormats[0];
  first.fontId = fntGetDefaultFontId();
  first.style = 0;
  fntGetFontName(first.fontId, first.name);
  cgmMeasureFont(reader, &first);
  for (size_t k = 1; k < reader->textFormats.size(); ++k) reader->textFormats[k] = first;
}

namespace {

// The font of a face name: the mapped face when the map knows the name,
// else the name as a system font, then without a trailing style word.
uint16_t fontFor(const std::u16string& name, uint16_t* style) {
  std::string narrow;
  for (char16_t c : name) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  const char16_t* face = nullptr;
  *style = 0;
  if (cgmLookupFontMapping(narrow.c_str(), &face, style)) {
    const uint16_t id = fntGetFontId(face);
    return id != kNewFontId ? id : fntGetDefaultFontId();
  }
  if (const uint16_t id = fntGetFontId(name.c_str()); id != kNewFontId) return id;
  static const struct {
    const char16_t* suffix;
    uint16_t style;
  } kStyles[] = {{u" BoldOblique", 3}, {u" Oblique", 2}, {u" Bold", 1}};
  for (const auto& s : kStyles) {
    const std::u16string suffix = s.suffix;
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      const uint16_t id = fntGetFontId(name.substr(0, name.size() - suffix.size()).c_str());
      if (id != kNewFontId) {
        *style = s.style;
        return id;
      }
    }
  }
  // PostScript names ("Times-Roman") are the map's names with another separator.
  std::string key = narrow;
  std::replace(key.begin(), key.end(), '-', '_');
  *style = 0;
  if (key != narrow && cgmLookupFontMapping(key.c_str(), &face, style)) {
    if (const uint16_t id = fntGetFontId(face); id != kNewFontId) return id;
  }
  // The installed family nearest to the name, as the system's font matching
  // finds it (a serif for a serif's name), before the map's catch-all.
  if (const uint16_t id = fntNearestFontId(name.c_str(), style); id != kNewFontId) return id;
  *style = 0;
  if (cgmLookupFontMapping("*", &face, style)) {
    const uint16_t id = fntGetFontId(face);
    if (id != kNewFontId) return id;
  }
  *style = 0;
  return fntGetDefaultFontId();
}

}  // namespace

Result cgmFontList(CgmReader* reader) {
  const CgmParameterRecord& p = reader->record;
  const size_t n = p.size() > 0 ? static_cast<size_t>(std::max<int64_t>(p.integer(0), 0)) : 0;
  if (n == 0) return resOk;
  try {
    if (reader->textFormats.size() < n) reader->textFormats.resize(n);
  } catch (const std::bad_alloc&) {
    return resOutOfMemory;
  }
  for (size_t k = 0; k < n && k + 1 < p.size(); ++k) {
    std::u16string name = p.string(k + 1);
    if (name.compare(0, 8, u"HERSHEY:") == 0) name[7] = u'/';
    CgmTextFormat& f = reader->textFormats[k];
    f.fontId = fontFor(name, &f.style);
    tblEnsureFontAvailable(f.fontId);
    cgmMeasureFont(reader, &f);
    const size_t len = std::min(name.size(), sizeof f.name / sizeof f.name[0] - 1);
    std::memcpy(f.name, name.data(), len * sizeof(char16_t));
    f.name[len] = 0;
  }
  return resOk;
}
