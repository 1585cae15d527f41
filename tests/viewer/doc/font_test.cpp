#include <cstring>

#include "tests/viewer/doc/doc_fixture.h"
#include "viewer/doc/doc_fonts.h"

namespace doc_test {
namespace {

class FontTableTest : public DocTest {
 protected:
  static FontList storedList(std::initializer_list<std::pair<uint16_t, const char16_t*>> fonts) {
    FontList list = nullptr;
    fntNewFontListHandle(&list);
    for (auto [id, name] : fonts) {
      FontEntry e{};
      e.id = id;
      wstrCopyMax(name, e.name, kFontNameLength - 1);
      fntAddFontEntry(list, &e);
    }
    return list;
  }
};

TEST_F(FontTableTest, StoredFontsMapToInstalledOnesByName) {
  HWND w = openDocument();
  EXPECT_EQ(tblMapDocumentFont(w, 12), kFakeArialId);  // no table: the default font
  FontList stored = storedList({{12, u"arial"}, {40, u"Courier New"}, {41, u"Missing Sans"}});
  FontList missing = nullptr;
  fntNewFontListHandle(&missing);
  ASSERT_TRUE(tblBuildFontMap(w, stored, nullptr, missing));
  EXPECT_EQ(tblMapDocumentFont(w, 12), kFakeArialId);
  EXPECT_EQ(tblMapDocumentFont(w, 40), kFakeCourierId);
  const uint16_t added = tblMapDocumentFont(w, 41);
  EXPECT_NE(added, kFakeArialId);
  EXPECT_EQ(fntGetFontId(u"Missing Sans"), added);  // the name survives in the program's list
  EXPECT_EQ(fntCountFonts(missing), 1u);
  EXPECT_EQ(tblMapDocumentFont(w, 99), kFakeArialId);  // unknown stored id
  fntClearFontList(stored);
  fntClearFontList(missing);
}

TEST_F(FontTableTest, OldFontRecordsAreConverted) {
  uint8_t record[kStoredFontRecordSize] = {};
  record[2] = 0x01;  // id 0x0105 in the low half of a big-endian word
  record[3] = 0x05;
  record[0] = 0x7F;  // high half dropped
  std::memcpy(record + 4, "Courier New", 11);
  std::memcpy(record + 68, "CourierNewPSMT", 14);
  std::memcpy(record + 132 + 64, "second text", 11);
  record[324] = 2;  // style byte
  record[326] = 1;  // the second optional text is present
  FontEntry e;
  ASSERT_TRUE(tblConvertStoredFont(record, &e));
  EXPECT_EQ(e.id, 0x0105);
  EXPECT_EQ(std::u16string(e.name), u"Courier New");
  EXPECT_EQ(std::u16string(e.psName), u"CourierNewPSMT");
  EXPECT_EQ(e.psNameBold, nullptr);
  ASSERT_NE(e.psNameItalic, nullptr);
  EXPECT_EQ(std::u16string(memHandleAs<char16_t>(e.psNameItalic)), u"second text");
  EXPECT_EQ(e.styles, kFontHasItalic);
  EXPECT_EQ(e.standardEncoding, 2);
  tblFreeFontEntryTexts(&e);

  HWND w = openDocument();
  ASSERT_EQ(tblReadStoredFonts(w, record, 1), resOk);
  EXPECT_EQ(tblMapDocumentFont(w, 0x0105), kFakeCourierId);
}

}  // namespace
}  // namespace doc_test
