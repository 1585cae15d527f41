// Font matching over fontconfig, with a cache of earlier answers.

#include "platform/win32/fonts/font_match.h"

#include "platform/win32/utf.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <map>
#include <mutex>
#include <tuple>

#include "platform/win32/fonts/font_alias.h"

namespace {

std::mutex matchLock;

int fcWeight(int weight) {
  if (weight <= 0) weight = 400;
  if (weight > 1000) weight = 1000;
  return FcWeightFromOpenType(weight);
}

bool hasFamily(FcPattern* p, const char* family) {
  FcChar8* f = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &f) == FcResultMatch; ++i)
    if (strcasecmp(reinterpret_cast<const char*>(f), family) == 0) return true;
  return false;
}

struct Found {
  std::string file;
  int index = 0;
  std::string family;
};

// The best installed font of a family; false when fontconfig substitutes another family.
bool matchFamily(const char* family, int weight, bool italic, bool exact, Found& out) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(p, FC_WEIGHT, fcWeight(weight));
  FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult r;
  FcPattern* m = FcFontMatch(nullptr, p, &r);
  FcPatternDestroy(p);
  if (!m) return false;
  bool ok = !exact || hasFamily(m, family);
  FcChar8* file = nullptr;
  FcChar8* fam = nullptr;
  int index = 0;
  if (ok && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(m, FC_INDEX, 0, &index);
    out.file = reinterpret_cast<const char*>(file);
    out.index = index;
    out.family = FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch ? reinterpret_cast<const char*>(fam) : family;
    if (exact) out.family = family;
  } else {
    ok = false;
  }
  FcPatternDestroy(m);
  return ok;
}

FntMatch resolve(const std::string& face, int weight, bool italic, unsigned char pitchAndFamily) {
  FntMatch result;
  Found found;
  bool ok = false;
  std::string name = face;
  if (name.empty()) {
    name = fntGenericFamily(pitchAndFamily);
    ok = matchFamily(name.c_str(), weight, italic, true, found);
  } else if (const FntAlias* a = fntFindAlias(name)) {
    for (const char* fam : a->families)
      if (fam && (ok = matchFamily(fam, weight, italic, true, found))) break;
    if (ok) found.family = a->name;
  } else {
    ok = matchFamily(name.c_str(), weight, italic, true, found);
  }
  if (!ok) ok = matchFamily(fntGenericFamily(pitchAndFamily), weight, italic, true, found);
  if (!ok) ok = matchFamily("sans-serif", weight, italic, false, found);
  if (!ok) return result;
  result.face = fntOpenFace(found.file, found.index);
  if (!result.face) return result;
  result.faceName = found.family;
  result.synthBold = weight >= 600 && result.face->weight < 600;
  result.synthItalic = italic && !result.face->italic;
  return result;
}

}  // namespace

FntMatch fntMatch(const std::string& face, int weight, bool italic, unsigned char pitchAndFamily) {
  static std::map<std::tuple<std::string, int, bool, unsigned char>, FntMatch> cache;
  std::string key = face;
  for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  // Weights fall into the buckets fontconfig tells apart; the pitch and family
  // choose the fallback of faces that are not installed.
  auto k = std::make_tuple(key, fcWeight(weight), italic, pitchAndFamily);
  std::lock_guard<std::mutex> g(matchLock);
  if (auto it = cache.find(k); it != cache.end()) return it->second;
  FntMatch m = resolve(face, weight, italic, pitchAndFamily);
  if (cache.size() > 4096) cache.clear();
  cache.emplace(k, m);
  return m;
}

std::string fntNearestFamily(const std::string& family) {
  Found found;
  std::lock_guard<std::mutex> g(matchLock);
  return matchFamily(family.c_str(), 400, false, false, found) ? found.family : std::string();
}

std::string fntUtf8(const char16_t* s, size_t maxUnits) {
  size_t n = 0;
  while (n < maxUnits && s[n]) ++n;
  return utfUtf16ToUtf8(std::u16string_view(s, n));
}

std::u16string fntUtf16(const std::string& s) { return utfUtf8ToUtf16(s); }
