#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/orvik/entry_list.h"
#include "platform/orvik/file_names.h"
#include "platform/orvik/memory.h"
#include "platform/orvik/pascal_text.h"
#include "platform/orvik/time_utils.h"
#include "platform/orvik/upk.h"

namespace {

TEST(TimeUtils, TextsRoundTrip) {
  DWORD t = 0;
  ASSERT_TRUE(oiuStrToTime(CXString("2024-02-29 13:45:10"), &t));
  EXPECT_EQ(oiuTimeToStr(t).getUTF8(), "2024-02-29 13:45:10");
  EXPECT_EQ(oiuTimeToDateStr(t).getUTF8(), "2024-02-29");
  EXPECT_EQ(oiuTimeToTimeStr(t).getUTF8(), "13:45:10");
  DWORD u = 0;
  ASSERT_TRUE(oiuUniversalTimeStrToTime(oiuTimeToUniversalTimeStr(t), &u));
  EXPECT_EQ(u, t);
  ASSERT_TRUE(oiuUniversalTimeStrToTime(CXString("1970-01-02 00:00:00Z"), &u));
  EXPECT_EQ(u, 86400u);
  ASSERT_TRUE(oiuStrToTime(CXString("2024/02/29"), &u));  // date alone: midnight
  EXPECT_EQ(oiuTimeToTimeStr(u).getUTF8(), "00:00:00");

  for (const char* bad : {"", "2024-02-30", "2024-13-01", "2024-02-29 25:00", "2024-02-29x", "yesterday",
                          "2024-02-29 10:00 junk"})
    EXPECT_FALSE(oiuStrToTime(CXString(bad), &t)) << bad;

  struct tm parts;
  ASSERT_TRUE(oiuTimeToTM(t, &parts));
  parts.tm_hour = 0;
  EXPECT_EQ(oiuTimeToStr(oiuTMToTime(&parts)).getUTF8(), "2024-02-29 00:45:10");
}

TEST(TimeUtils, DateOnlyAndTimeOnly) {
  EXPECT_EQ(uiuMakeDateOnly(2024, 2, 29), 20240229);
  EXPECT_EQ(uiuMakeDateOnly(2023, 2, 29), 0);
  EXPECT_EQ(oiuDateOnlyToStr(20240229).getUTF8(), "2024-02-29");
  EXPECT_EQ(oiuDateOnlyToStr(12345).getUTF8(), "");
  LONG d = 0, s = 0;
  EXPECT_TRUE(oiuStrToDateOnly(CXString(" 2024-02-29 "), &d));
  EXPECT_EQ(d, 20240229);
  EXPECT_FALSE(oiuStrToDateOnly(CXString("2024-02-29 10:00"), &d));
  EXPECT_TRUE(oiuStrToTimeOnly(CXString("13:45"), &s));
  EXPECT_EQ(s, 13 * 3600 + 45 * 60);
  EXPECT_EQ(oiuTimeOnlyToStr(s).getUTF8(), "13:45:00");
  EXPECT_FALSE(oiuStrToTimeOnly(CXString("24:00"), &s));
  EXPECT_EQ(oiuTimeOnlyToStr(86400).getUTF8(), "");
  EXPECT_GT(oiuCurrentPreciseTime(), 1.7e9);
}

TEST(PascalText, WritersCutToTheirBuffers) {
  unsigned char p[256];
  upsType2PStr(0x436F6D70, p);
  char c[8];
  upsPStr2CStr(p, c, sizeof c);
  EXPECT_STREQ(c, "Comp");
  upsPStr2CStr(p, c, 3);
  EXPECT_STREQ(c, "Co");
  std::string longText(300, 'x');
  upsCStr2PStr(longText.c_str(), p, sizeof p);
  EXPECT_EQ(p[0], 255);
  upsCStr2PStr("abcdef", p, 4);
  EXPECT_EQ(p[0], 3);

  upsDouble2PStr(2.5, 6, p);
  upsPStr2CStr(p, c, sizeof c);
  EXPECT_STREQ(c, "2.5");
  upsCStr2PStr("72,5 dpi", p, sizeof p);
  EXPECT_DOUBLE_EQ(ups2Double(p), 72.5);
  upsCStr2PStr("none", p, sizeof p);
  EXPECT_EQ(ups2Double(p), 0.0);
  upsCStr2PStr("TIFF", p, sizeof p);
  EXPECT_TRUE(upsInList(p, "jpg;tiff;png"));
  EXPECT_FALSE(upsInList(p, "jpg;tif"));

  char iso[6];
  EXPECT_EQ(uStringToIsoString(u"caf\u00E9\u20AC!", iso, sizeof iso), 5u);
  EXPECT_STREQ(iso, "caf\xE9?");
}

TEST(FileNames, SecureNamesHoldNoSeparatorsOrHiddenDots) {
  struct { const char* in; const char* out; } cases[] = {
      {"Main Catalog", "Main Catalog"}, {"a/b\\c:d", "a_b_c_d"}, {"..", "_."}, {".hidden", "_hidden"},
      {"what?*<>|\"", "what______"}, {"", "_"}};
  for (const auto& c : cases) EXPECT_EQ(ufiSubstituteSecureName(CXString(c.in)).getUTF8(), c.out) << c.in;
}

TEST(EntryList, GrowsAndRefusesIndexesOutside) {
  uplList list = uplNewList(sizeof(int32_t) * 2);
  ASSERT_NE(list, nullptr);
  for (int32_t i = 0; i < 300; ++i) {
    int32_t pair[2] = {i, -i};
    ASSERT_TRUE(uplAppendToList(list, pair));
  }
  EXPECT_EQ(uplListSize(list), 300);
  int32_t pair[2];
  ASSERT_TRUE(uplGetFromList(list, 299, pair));
  EXPECT_EQ(pair[1], -299);
  EXPECT_FALSE(uplGetFromList(list, 300, pair));
  EXPECT_FALSE(uplGetFromList(list, -1, pair));
  ASSERT_TRUE(uplRemoveFromList(list, 0));
  ASSERT_TRUE(uplGetFromList(list, 0, pair));
  EXPECT_EQ(pair[0], 1);
  uplDisposeList(list);
  EXPECT_EQ(uplNewList(0), nullptr);
}

TEST(Memory, HandlesResizeKeepDataAndLockedOnesStayPut) {
  Handle h = ommNewHdl(4, kHdlClear);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::memcmp(*h, "\0\0\0\0", 4), 0);
  std::memcpy(*h, "abcd", 4);
  ASSERT_TRUE(ommResizeHdl(h, 128 * 12));
  EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
  EXPECT_EQ(ommGetHdlSize(h), 128u * 12);
  EXPECT_EQ(ommSetHdlLock(h, 1), 0);
  uint8_t* where = *h;
  EXPECT_FALSE(ommResizeHdl(h, 1 << 20));  // a locked block cannot move
  EXPECT_EQ(*h, where);
  EXPECT_TRUE(ommResizeHdl(h, 8));  // shrinking keeps it in place
  EXPECT_EQ(ommSetHdlLock(h, 0), 1);
  ASSERT_TRUE(ummAppendPtrToHdl("efgh", 4, h));
  EXPECT_EQ(ommGetHdlSize(h), 12u);
  EXPECT_EQ(std::memcmp(*h + 8, "efgh", 4), 0);
  ommDisposeHdl(h);

  Ptr p = nullptr;
  ASSERT_TRUE(ommNewPtr(10, &p));
  EXPECT_EQ(ommGetPtrSize(p), 10u);
  ommDisposePtr(p);
  EXPECT_FALSE(ommNewPtr(SIZE_MAX, &p));
  EXPECT_EQ(p, nullptr);

  uint8_t bits[2] = {};
  ummSetBit(bits, 0);
  ummSetBit(bits, 9);
  EXPECT_EQ(bits[0], 0x80);
  EXPECT_EQ(bits[1], 0x40);
  EXPECT_TRUE(ummTestBit(bits, 9));
  ummClearBit(bits, 9);
  EXPECT_FALSE(ummTestBit(bits, 9));
  EXPECT_LT(ummCompareBytes("ab", 2, "abc", 3), 0);
  uint8_t bin[2];
  EXPECT_EQ(ummHex2Bin("0aFf", bin, 2), 2);
  EXPECT_EQ(bin[1], 0xFF);
  EXPECT_EQ(ummHex2Bin("0aF", bin, 2), -1);
  EXPECT_EQ(ummHex2Bin("0aFf00", bin, 2), -1);
}

}  // namespace

#include "platform/orvik/media_ref.h"

namespace {

constexpr GUID kMacResolver = {0x78B71D70, 0xE243, 0x11D0, {0x8C, 0xD5, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
constexpr GUID kWinResolver = {0xBAF22C54, 0xE1A6, 0x11D0, {0x8B, 0x7B, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

TEST(MediaRef, SlotsByKeyAndByPosition) {
  Handle ref = umrNewMediaRef();
  ASSERT_NE(ref, nullptr);
  long mac = -1, win = -1;
  ASSERT_TRUE(umrAddSlot(ref, umrKeyFromGuid(kMacResolver), "Macintosh HD", {"Users", "Pictures"}, "cat.tif", &mac));
  ASSERT_TRUE(umrAddSlot(ref, umrKeyFromGuid(kWinResolver), "C:", {}, "cat.tif", &win));
  ASSERT_TRUE(umrSetOwningResolverKey(ref, umrKeyFromGuid(kWinResolver)));

  umrResolverKey owner;
  ASSERT_TRUE(umrGetOwningResolverKey(ref, &owner));
  long slot = -1;
  ASSERT_TRUE(umrGetKeyMediaRefSlot(ref, owner, &slot));
  EXPECT_EQ(slot, win);
  // Keys are compared in their big-endian field order: byte 0 is Data1's high byte.
  EXPECT_EQ(owner.bytes[0], 0xBA);
  EXPECT_EQ(umrCountMediaRefSlots(ref), 2);

  char name[516];
  ASSERT_TRUE(umrSlotGetVolumeName(ref, mac, name, sizeof name));
  EXPECT_STREQ(name, "Macintosh HD");
  long folders = 0;
  ASSERT_TRUE(umrSlotCountFolders(ref, mac, &folders));
  EXPECT_EQ(folders, 2);
  ASSERT_TRUE(umrSlotGetNthFolderName(ref, mac, 1, name, sizeof name));
  EXPECT_STREQ(name, "Pictures");
  EXPECT_FALSE(umrSlotGetNthFolderName(ref, mac, 2, name, sizeof name));
  ASSERT_TRUE(umrSlotGetFileName(ref, win, name, 4));
  EXPECT_STREQ(name, "cat");  // cut to the buffer
  umrResolverKey k;
  ASSERT_TRUE(umrGetNthMediaRefSlotKey(ref, 0, &k));
  EXPECT_EQ(std::memcmp(k.bytes, umrKeyFromGuid(kMacResolver).bytes, 16), 0);
  EXPECT_FALSE(umrGetNthMediaRefSlot(ref, 2, &slot));
  umrResolverKey unknown = {};
  EXPECT_FALSE(umrGetKeyMediaRefSlot(ref, unknown, &slot));
  ommDisposeHdl(ref);

  Handle notARef = upkNewRec();
  EXPECT_EQ(umrCountMediaRefSlots(notARef), -1);
  ommDisposeHdl(notARef);
}

}  // namespace

#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/lists.h"
#include "platform/orvik/orvik_package.h"

namespace {

TEST(Lists, CheckedIndexesAndCaseBlindKeys) {
  CSimpleListOf<int, 128> list;
  for (int i = 0; i < 200; ++i) list.add(i);
  EXPECT_EQ(list.count(), 200);
  int v = -1;
  EXPECT_TRUE(list.get(199, v));
  EXPECT_EQ(v, 199);
  EXPECT_FALSE(list.get(200, v));
  EXPECT_FALSE(list.removeAt(-1));
  EXPECT_EQ(list.indexOf(50), 50);

  CStringIndexedArray_CI<int> byName;
  byName.put(CXString("beta"), 2);
  byName.put(CXString("Alpha"), 1);
  byName.put(CXString("BETA"), 3);  // same key, newer spelling
  ASSERT_EQ(byName.count(), 2);
  EXPECT_EQ(byName.keyAt(0).getUTF8(), "Alpha");
  EXPECT_EQ(byName.keyAt(1).getUTF8(), "BETA");
  ASSERT_NE(byName.find(CXString("beta")), nullptr);
  EXPECT_EQ(*byName.find(CXString("beta")), 3);
  EXPECT_TRUE(byName.remove(CXString("ALPHA")));
  EXPECT_EQ(byName.find(CXString("alpha")), nullptr);

  EXPECT_EQ(swap16(0x1234), 0x3412);
  EXPECT_EQ(swap32(0x12345678u), 0x78563412u);
  EXPECT_EQ(swap64(0x0102030405060708ull), 0x0807060504030201ull);
}

TEST(InterfacePtr, HoldsExactlyOneReference) {
  COrvikPackage* pack = COrvikPackage::create();  // one reference: ours
  {
    CInterfacePtr<IPack> held(static_cast<IPack*>(pack));
    EXPECT_EQ(pack->AddRef(), 3u);
    pack->Release();
    CInterfacePtr<IPack> copy = held;
    EXPECT_EQ(pack->AddRef(), 4u);
    pack->Release();
    CInterfacePtr<IPackSDK> sdk;
    EXPECT_EQ(held.queryInterface(IID_IPackSDK, sdk), S_OK);
    CInterfaceList list;
    list.add(held.get());
    EXPECT_EQ(pack->AddRef(), 6u);
    pack->Release();
  }
  EXPECT_EQ(pack->Release(), 0u);  // all the others went with their holders
}

}  // namespace
