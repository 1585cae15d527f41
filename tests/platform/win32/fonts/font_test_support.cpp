/*
 * Finds installed fonts through fontconfig and reads raw advances through FreeType, giving tests a
 * reference that does not pass through the text layer. A family name leads to a file path, and
 * that path can be fed to the advance reader. Both lookups give an empty string when nothing fits,
 * so callers test for that first.
 */
#include "tests/platform/win32/fonts/font_test_support.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

std::string fontFileOf(const char* family, bool bold) {
  std::string out;
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult r;
  FcPattern* m = FcFontMatch(nullptr, p, &r);
  FcChar8 *f = nullptr, *fam = nullptr;
  // FcFontMatch offers the nearest font even when the family is missing, so a substitute is
  // rejected by comparing names.
  if (m && FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch &&
      strcasecmp(reinterpret_cast<const char*>(fam), family) == 0 &&
      FcPatternGetString(m, FC_FILE, 0, &f) == FcResultMatch)
    out = reinterpret_cast<const char*>(f);
  // The pattern owns the string behind f, so out must have copied it by now.
  if (m) FcPatternDestroy(m);
  FcPatternDestroy(p);
  return out;
}

// Returns -1 and leaves unitsPerEm untouched when the file cannot be opened. Advances are summed
// per UTF-16 unit, without kerning.
long designAdvance(const std::string& file, const std::u16string& text, int* unitsPerEm) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  long total = -1;
  if (FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
    total = 0;
    for (char16_t c : text) {
      FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE);
      total += face->glyph->advance.x;
    }
    *unitsPerEm = face->units_per_EM;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return total;
}

std::string cubicFontFamily() {
  std::string out;
  FcPattern* p = FcPatternBuild(nullptr, FC_FONTFORMAT, FcTypeString, "CFF", nullptr);
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, p, os);
  FcChar8* fam = nullptr;
  if (set && set->nfont > 0 && FcPatternGetString(set->fonts[0], FC_FAMILY, 0, &fam) == FcResultMatch)
    out = reinterpret_cast<const char*>(fam);
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(p);
  return out;
}
