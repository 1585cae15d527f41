// The slide-show settings: the 108-byte record with its defaults, byte-exact
// through the preferences store, records of other sizes replaced; the custom
// compression and transition packs, whose damaged bytes give the defaults;
// the sound file's path; font numbers.

#include "application/slideshow/slideshow_prefs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/orvik/prefs.h"

namespace {

// Drives the settings object, the two pack formats and the font numbers through their public
// calls. The settings tests share one preferences store: a test plants raw bytes or saves an
// object, then a fresh CSlideShowPrefs loads what is there. What a load finds therefore depends on
// what was stored before it. The pack and font tests mostly call free functions directly and need
// no seeding.
void storeRecord(const std::vector<uint8_t>& bytes) {
  Handle h = ummNewHdlFromPtr(bytes.data(), bytes.size());
  // A failed ASSERT returns from this helper only, so the calling test carries on.
  ASSERT_TRUE(CPrefs::setPrefHdl("SlideShowPrefs", h));
  ommDisposeHdl(h);
}

TEST(SlideShowPrefs, AFirstRunGivesTheDefaultsAndEmptyHandles) {
  // An empty record does not have the 108 bytes a load accepts, so it stands for a first run.
  storeRecord({});
  // The sound path lives under its own key, so emptying the record does not touch it; the path
  // checks below need it absent.
  CPrefs::setPrefHdl("SlideShowCustomSoundFilePrefs", nullptr);
  CSlideShowPrefs p;
  ASSERT_EQ(p.load(), 1);
  struct Case {
    const char* field;
    long value, expected;
  } const cases[] = {
      {"duration", p.getSlideDuration(), 5}, {"loop", p.getLoop(), 0},         {"size mode", p.getSizeMode(), 2},
      {"width", p.getMovieWidth(), 640},     {"height", p.getMovieHeight(), 480}, {"scaling", p.getScaling(), 2},
      {"compression", p.getCompression(), 2}, {"effect", p.getEffect(), 1},     {"sound from field", p.getSoundFromField(), 1},
      {"sound file", p.getUseSoundFile(), 0}, {"caption", p.getShowCaption(), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.field;
  SlideShowRGB bg;
  ASSERT_EQ(p.getBackgroundColor(&bg), 1);
  EXPECT_EQ(bg.red, 0xC0C0);
  const SlideShowTextStyle s = p.getCaptionStyle();
  EXPECT_EQ(s.font, 3);
  EXPECT_EQ(s.size, 12);
  EXPECT_EQ(s.color.red, 65535);
  EXPECT_EQ(s.color.blue, 0);
  uint32_t flags = 0;
  p.getCaptionFlags(&flags);
  // 0x200E is bits 1, 2, 3 and 13.
  EXPECT_EQ(flags, 0x200Eu);
  // The field identifiers in the record's byte order: {AF4B2E6C-5F6A-11D2-8F20-0000C0E166DC}.
  const uint8_t sound[16] = {0x6C, 0x2E, 0x4B, 0xAF, 0x6A, 0x5F, 0xD2, 0x11, 0x8F, 0x20, 0, 0, 0xC0, 0xE1, 0x66, 0xDC};
  uint8_t id[16];
  p.getSoundField(id);
  // The first three groups of the identifier are stored low byte first, so AF4B2E6C becomes 6C 2E
  // 4B AF; the last eight bytes keep their written order.
  EXPECT_EQ(std::memcmp(id, sound, 16), 0);
  p.getCaptionField(id);
  // The buffer still held 0x6C from the sound field, so a zero here shows that the second getter
  // wrote to it.
  EXPECT_EQ(id[0], 0x00);
  EXPECT_EQ(p.soundFilePath(), "");
  Handle copy = nullptr;
  EXPECT_EQ(p.copySoundFilePath(&copy), 0) << "no file chosen";
  EXPECT_EQ(p.customCompression().quality, 75);
  EXPECT_EQ(p.customEffect(), kEffectCrossFade);
}

TEST(SlideShowPrefs, OnlyARecordOfExactly108BytesIsRead) {
  struct Case {
    size_t size;
    bool read;
  } const cases[] = {{104, false}, {107, false}, {108, true}, {109, false}, {112, false}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(c.size, 0);
    // The duration's low byte comes first. With the rest zero, an accepted record gives 9 and a
    // replaced one the default 5.
    bytes[0] = 9;  // a duration of 9 s
    storeRecord(bytes);
    CSlideShowPrefs p;
    ASSERT_EQ(p.load(), 1);
    EXPECT_EQ(p.getSlideDuration(), c.read ? 9 : 5) << c.size;
  }
}

TEST(SlideShowPrefs, SavedSettingsComeBackByteForByte) {
  {
    // The inner scope destroys this object before the second one loads, so the values can only
    // travel through the store.
    CSlideShowPrefs p;
    ASSERT_EQ(p.load(), 1);
    p.setSlideDuration(2);
    p.setEffect(3);
    p.setBackgroundColor({0x1234, 0x5678, 0x9ABC});
    SlideShowTextStyle s;
    s.font = 21000;
    s.face = 3;
    s.size = 18;
    p.setCaptionStyle(s);
    p.setCaptionJustification(3);
    p.setSoundFilePathText("/a/b.wav");  // 8 characters
    const std::string pack = writeEffectPack(kEffectIris);
    Handle h = ummNewHdlFromPtr(pack.data(), pack.size());
    p.setEffectSettings(h);
    // Disposed of before save(), so the setter may not rely on the caller's handle afterwards.
    ommDisposeHdl(h);
    ASSERT_EQ(p.save(), 1);
  }
  CSlideShowPrefs p;
  ASSERT_EQ(p.load(), 1);
  const uint8_t* r = p.recordBytes();
  ASSERT_NE(r, nullptr);
  // Each 16-bit colour component lies low byte first: 0x1234 is stored as 34 12.
  const uint8_t expected[] = {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A};
  EXPECT_EQ(std::memcmp(r + 56, expected, 6), 0);
  EXPECT_EQ(r[28], 3);
  // 21000 is 0x5208, so the byte expected here is 0x08.
  EXPECT_EQ(r[84], 21000 & 0xFF);
  EXPECT_EQ(r[86], 3);
  EXPECT_EQ(r[104], 3);
  EXPECT_EQ(p.getSlideDuration(), 2);
  EXPECT_EQ(p.getCaptionStyle().size, 18);
  Handle path = nullptr;
  ASSERT_EQ(p.copySoundFilePath(&path), 1);
  EXPECT_EQ(ommGetHdlSize(path), 9u) << "eight characters and the closing zero";
  EXPECT_EQ((*path)[8], 0);
  // The copied path belongs to the caller, who disposes of it.
  ommDisposeHdl(path);
  EXPECT_EQ(p.customEffect(), kEffectIris);
}

TEST(SlideShowPacks, DamagedPacksCountAsNoneSaved) {
  const std::string good = writeCompressionPack({60, 12});
  // Changes one byte in a copy, leaving the good pack intact for the other cases.
  auto with = [&](size_t at, char c) {
    std::string s = good;
    s[at] = c;
    return s;
  };
  // The limits are tested from both sides: quality 1 to 100, key interval up to 600, and the exact
  // length.
  struct Case {
    const char* what;
    std::string bytes;
    bool read;
  } const cases[] = {
      {"a pack", good, true},
      {"another magic", with(0, 'X'), false},
      {"another version", with(4, 2), false},
      {"quality 0", writeCompressionPack({0, 12}), false},
      {"quality 1", writeCompressionPack({1, 12}), true},
      {"quality 100", writeCompressionPack({100, 12}), true},
      {"quality 101", writeCompressionPack({101, 12}), false},
      {"key interval 600", writeCompressionPack({50, 600}), true},
      {"key interval 601", writeCompressionPack({50, 601}), false},
      {"one byte short", good.substr(0, good.size() - 1), false},
      {"one byte more", good + "x", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SlideShowCompression out{};
    EXPECT_EQ(readCompressionPack(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &out), c.read) << c.what;
  }
  // Starts as a kind other than the one packed, so reading iris proves the output was written.
  SlideShowEffectKind e = kEffectCrossFade;
  // The count is no kind itself, so the reader must refuse the pack made from it.
  const std::string last = writeEffectPack(kEffectIris), beyond = writeEffectPack(static_cast<SlideShowEffectKind>(kEffectCount));
  EXPECT_TRUE(readEffectPack(reinterpret_cast<const uint8_t*>(last.data()), last.size(), &e));
  EXPECT_EQ(e, kEffectIris);
  EXPECT_FALSE(readEffectPack(reinterpret_cast<const uint8_t*>(beyond.data()), beyond.size(), &e));
  // Damaged bytes in the store: the defaults.
  CSlideShowPrefs p;
  ASSERT_EQ(p.load(), 1);
  // The length is given explicitly because of the zero byte inside: 4 + 2 + 7 = 13.
  Handle junk = ummNewHdlFromPtr("QSCC\x01\x00garbage", 13);
  p.setCompressionSettings(junk);
  p.setEffectSettings(junk);
  ommDisposeHdl(junk);
  EXPECT_EQ(p.customCompression().quality, 75);
  EXPECT_EQ(p.customEffect(), kEffectCrossFade);
}

TEST(SlideShowFonts, NumbersNameFamiliesStably) {
  EXPECT_EQ(slsFontNumberForFamily("Sans"), 3);
  EXPECT_EQ(slsFontNumberForFamily("Monospace"), 4);
  const int16_t n = slsFontNumberForFamily("Nimbus Roman");
  // Hashed numbers start at 16, clear of the fixed 3 and 4.
  EXPECT_GE(n, 16);
  EXPECT_EQ(n, slsFontNumberForFamily("nimbus roman")) << "the hash ignores case";
  // A hash cannot be turned back into a name, so the family is registered before it is looked up
  // by number.
  slsRegisterFontFamily("Nimbus Roman");
  EXPECT_EQ(slsFamilyForFontNumber(n), "Nimbus Roman");
  EXPECT_EQ(slsFamilyForFontNumber(3), "Sans");
}

}  // namespace
