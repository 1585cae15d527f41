// The font list: every installed family once, the Windows core faces, font
// types, and the styles of one family.

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <strings.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "tests/platform/win32/fonts/font_test_support.h"

namespace {

struct Listed {
  std::map<std::string, int> count;
  std::map<std::string, DWORD> type;
  std::map<std::string, NEWTEXTMETRICEXA> metrics;
  std::map<std::string, std::string> style;
  int calls = 0;
};

int collect(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM data) {
  auto& l = *reinterpret_cast<Listed*>(data);
  std::string name = lf->lfFaceName;
  ++l.count[name];
  l.type[name] = type;
  l.metrics[name] = *reinterpret_cast<const NEWTEXTMETRICEXA*>(tm);
  l.style[name + "/" + reinterpret_cast<const char*>(reinterpret_cast<const ENUMLOGFONTEXA*>(lf)->elfStyle)] = name;
  ++l.calls;
  return 1;
}

Listed listAll(const char* face = "") {
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  LOGFONTA lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  Listed l;
  EnumFontFamiliesExA(screen, &lf, collect, reinterpret_cast<LPARAM>(&l), 0);
  DeleteDC(screen);
  return l;
}

std::set<std::string> fontconfigFamilies() {
  std::set<std::string> out;
  FcPattern* p = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, p, os);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* f = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &f) == FcResultMatch) out.insert(reinterpret_cast<const char*>(f));
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(p);
  return out;
}

TEST(FontEnumeration, ListsEveryInstalledFamilyOnce) {
  Listed l = listAll();
  for (const auto& [name, n] : l.count) EXPECT_EQ(n, 1) << name;
  for (const std::string& family : fontconfigFamilies())
    if (family.size() < LF_FACESIZE) {
      EXPECT_EQ(l.count.count(family), 1u) << family;
    }
  ASSERT_EQ(l.count.count("Liberation Sans"), 1u);
  EXPECT_EQ(l.type["Liberation Sans"], TRUETYPE_FONTTYPE);
  const NEWTEXTMETRICEXA& m = l.metrics["Liberation Sans"];
  EXPECT_EQ(m.ntmTm.ntmSizeEM, 2048u);
  EXPECT_GT(m.ntmTm.tmHeight, 0);
  EXPECT_TRUE(m.ntmTm.tmPitchAndFamily & TMPF_TRUETYPE);
}

TEST(FontEnumeration, ListsTheWindowsCoreFacesWhenTheirSubstitutesAreInstalled) {
  Listed l = listAll();
  for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
    EXPECT_EQ(l.count[face], 1) << face;
    EXPECT_EQ(l.type[face], TRUETYPE_FONTTYPE) << face;
  }
  EXPECT_NE(l.metrics["Courier New"].ntmTm.tmPitchAndFamily & TMPF_FIXED_PITCH, TMPF_FIXED_PITCH);
}

int stopAtSecond(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM data) {
  return ++*reinterpret_cast<int*>(data) < 2 ? 1 : 0;
}

TEST(FontEnumeration, StopsWhenTheCallbackSaysSoAndReturnsItsAnswer) {
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  LOGFONTA lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesExA(screen, &lf, stopAtSecond, reinterpret_cast<LPARAM>(&calls), 0), 0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(EnumFontFamiliesExA(screen, nullptr, stopAtSecond, 0, 0), 0);
  EXPECT_EQ(EnumFontFamiliesExA(screen, &lf, nullptr, 0, 0), 0);
  DeleteDC(screen);
}

TEST(FontEnumeration, AFaceListsItsStyles) {
  Listed l = listAll("Liberation Sans");
  EXPECT_GE(l.calls, 2);  // at least regular and bold
  EXPECT_EQ(l.count.size(), 1u);
  EXPECT_TRUE(l.style.count("Liberation Sans/Regular"));
  EXPECT_TRUE(l.style.count("Liberation Sans/Bold"));
  EXPECT_EQ(listAll("No Such Family At All").calls, 0);
}

}  // namespace
