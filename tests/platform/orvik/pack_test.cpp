/*
 * Checks the packed data format from two sides: as CPack objects that are flattened to bytes and
 * read back, and as handles whose flat block is read and changed in place. A flat block is a
 * 20-byte header followed by items of a 12-byte head (key, type, size) and data padded to 4 bytes,
 * and most offsets in the tests follow from that. One sample record feeds the round trip, the
 * malformed cases and the enumeration. Malformed blocks are made by changing one word of a good
 * block or by writing the words by hand, so that each case has one reason to be refused.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/orvik/pack.h"
#include "platform/orvik/upk.h"

namespace {

constexpr GUID kSample = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

CPack samplePack() {
  CPack keywords = CPack::list();
  // Sizes are counted in bytes, not characters: three UTF-16 units make 6, four make 8.
  keywords.append(kPackTypeUChr, u"red", 6);
  keywords.append(kPackTypeUChr, u"blue", 8);
  CPack inner = CPack::record(fourCC("MRef"));
  inner.putInt16(fourCC("Shrt"), -2);
  inner.putPack(fourCC("Keyw"), keywords);

  CPack p = CPack::record(fourCC("Rec6"));
  // The number spells its own key in ASCII: 0x43 'C', 0x6F 'o', 0x6D 'm', 0x70 'p'.
  p.putInt32(fourCC("Comp"), 0x436F6D70);
  p.putInt64(fourCC("Big "), -1234567890123LL);
  p.putFloat64(fourCC("Real"), 3.25);
  p.putBool(fourCC("Flag"), true);
  p.putGuid(fourCC("gUid"), kSample);
  p.putUString(fourCC("Name"), u"Caf\u00E9");
  p.putIsoString(fourCC("Iso "), "odd");  // 3 bytes: padding follows
  p.put(fourCC("Raw "), kPackTypeBytes, "\x01\x02\x03\x04\x05", 5);
  p.putInt32Array(fourCC("Ints"), {1, -2, 3});
  // The nested record holds a list in turn, so a round trip of the sample passes through three
  // levels.
  p.putPack(fourCC("Nest"), inner);
  return p;
}

TEST(Pack, FourCharacterCodesPutTheFirstCharacterHigh) {
  EXPECT_EQ(fourCC("Comp"), 0x436F6D70u);
  EXPECT_EQ(kPackTypeUChr, 0x55436872u);
  EXPECT_EQ(kPackTypeGuid, 0x67556964u);
  EXPECT_EQ(packCodeText(0x436F6D70), "Comp");
}

TEST(Pack, RoundTripsInEveryByteOrder) {
  const CPack p = samplePack();
  for (auto order : {kPackOrderHost, kPackOrderExchange, kPackOrderLittle}) {
    std::vector<uint8_t> flat = p.flatten(order);
    // The flat size is computed without naming an order, so it has to hold for all three. The next
    // check shows that the padding also reaches the end of the block.
    EXPECT_EQ(flat.size(), p.flatSize());
    EXPECT_EQ(flat.size() % 4, 0u);
    CPack back;
    ASSERT_TRUE(back.unflatten(flat.data(), flat.size())) << order;
    EXPECT_EQ(back, p) << order;
    GUID g{};
    ASSERT_TRUE(back.getGuid(fourCC("gUid"), g));
    EXPECT_EQ(g, kSample);
    std::u16string name;
    EXPECT_TRUE(back.getUString(fourCC("Name"), name));
    EXPECT_EQ(name, u"Caf\u00E9");
  }
}

TEST(Pack, ExchangeOrderIsBigEndianAndTurnsTypedValuesOnly) {
  CPack p = CPack::record(fourCC("Test"));
  p.putInt32(fourCC("Long"), 0x01020304);
  p.put(fourCC("Raw "), kPackTypeBytes, "\x01\x02\x03\x04", 4);
  std::vector<uint8_t> flat = p.flatten(kPackOrderExchange);
  // The 20-byte header is followed by two items of 12 + 4 bytes, 52 in all. The first item starts
  // at 20 with its value at 32; the second starts at 36 with its value at 48.
  ASSERT_EQ(flat.size(), 20u + 2 * 16u);
  EXPECT_EQ(std::memcmp(flat.data(), "OPak", 4), 0);
  EXPECT_EQ(std::memcmp(flat.data() + 8, "Test", 4), 0);
  EXPECT_EQ(std::memcmp(flat.data() + 20, "Long", 4), 0);
  EXPECT_EQ(std::memcmp(flat.data() + 32, "\x01\x02\x03\x04", 4), 0);  // the value, big-endian
  EXPECT_EQ(std::memcmp(flat.data() + 48, "\x01\x02\x03\x04", 4), 0);  // bytes stay bytes
  std::vector<uint8_t> little = p.flatten(kPackOrderLittle);
  EXPECT_EQ(std::memcmp(little.data() + 32, "\x04\x03\x02\x01", 4), 0);
  EXPECT_EQ(std::memcmp(little.data() + 48, "\x01\x02\x03\x04", 4), 0);
}

TEST(Pack, RecordKeysAreUniqueAndListsKeepOrder) {
  CPack r = CPack::record();
  r.putInt32(fourCC("AAAA"), 1);
  r.putInt32(fourCC("BBBB"), 2);
  r.putInt32(fourCC("AAAA"), 3);
  // The third put found its key and overwrote the value, so two items remain and "AAAA" keeps
  // index 0.
  ASSERT_EQ(r.count(), 2u);
  int32_t v = 0;
  EXPECT_TRUE(r.getInt32(fourCC("AAAA"), v));
  EXPECT_EQ(v, 3);
  EXPECT_EQ(r.at(0)->key, fourCC("AAAA"));  // replaced in place
  double d;
  // A getter does not convert: the stored 32-bit integer is refused as a double, just as a missing
  // key is refused below.
  EXPECT_FALSE(r.getFloat64(fourCC("AAAA"), d));  // another kind
  EXPECT_FALSE(r.getInt32(fourCC("CCCC"), v));

  CPack l = CPack::list();
  for (int i = 0; i < 3; ++i) l.append(kPackTypeLong, &i, 4);
  ASSERT_EQ(l.count(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(l.at(i)->data.data(), &i, 4), 0);
}

// Builds a flat block by hand (host order) for the malformed cases.
struct Block {
  std::vector<uint8_t> bytes;
  void word(uint32_t v) { bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4); }
  // The position is an offset in bytes, not in words, and the four bytes there must have been
  // added already, because nothing here grows the vector.
  void setWord(size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
};

TEST(Pack, RefusesMalformedBlocks) {
  CPack good = samplePack();
  std::vector<uint8_t> flat = good.flatten();
  auto refuses = [](std::vector<uint8_t> bytes) {
    // The target starts with a type of its own and no items. A refused read must leave both as
    // they were, so a half-read block may not show in the caller's pack.
    CPack p = CPack::record(fourCC("Keep"));
    bool ok = p.unflatten(bytes.data(), bytes.size());
    return !ok && p.type() == fourCC("Keep") && p.count() == 0;
  };
  // Every truncation is refused.
  for (size_t n = 0; n < flat.size(); ++n)
    EXPECT_TRUE(refuses(std::vector<uint8_t>(flat.begin(), flat.begin() + n))) << n;

  // Offsets into the sample's flat form: 0 magic, 4 shape, 12 item count, 16 total size, and 28
  // the size field of the first item (20 + 8). That item is a 4-byte integer, so a size of 5 is
  // wrong, and a count of 1 leaves items over because the sample has ten.
  struct Case { const char* what; size_t at; uint32_t value; } lies[] = {
      {"bad magic", 0, 0x11111111}, {"bad shape", 4, fourCC("what")},
      {"count too high", 12, 1000}, {"count too low", 12, 1}, {"huge count", 12, 0xFFFFFFFF},
      {"size beyond block", 16, static_cast<uint32_t>(flat.size() + 4)}, {"size too small", 16, 8},
      {"item size beyond block", 28, 0xFFFFFFF0}, {"item size off", 28, 5},
  };
  for (const auto& c : lies) {
    std::vector<uint8_t> bad = flat;
    std::memcpy(bad.data() + c.at, &c.value, 4);
    EXPECT_TRUE(refuses(bad)) << c.what;
  }

  Block dup;  // two items with one key
  // Each item is four words (key, type, size, value), so two take 32 bytes. Count and total size
  // are right, which leaves the repeated key as the only fault in the block.
  for (uint32_t w : {kPackMagic, fourCC("rec "), 0u, 2u, 20u + 32u, fourCC("KEY "), kPackTypeLong, 4u, 1u,
                     fourCC("KEY "), kPackTypeLong, 4u, 2u})
    dup.word(w);
  EXPECT_TRUE(refuses(dup.bytes));
  Block apart;  // the same key again after another one
  for (uint32_t w : {kPackMagic, fourCC("rec "), 0u, 3u, 20u + 48u, fourCC("KEY "), kPackTypeLong, 4u, 1u,
                     fourCC("OTHR"), kPackTypeLong, 4u, 2u, fourCC("KEY "), kPackTypeLong, 4u, 3u})
    apart.word(w);
  EXPECT_TRUE(refuses(apart.bytes));
  // The third item starts at 20 + 2 * 16, and its first word is the key. Renaming it makes the
  // same block readable, which proves that the repetition was what got it refused.
  apart.setWord(20 + 32, fourCC("LAST"));  // three keys of their own are fine
  CPack three;
  EXPECT_TRUE(three.unflatten(apart.bytes.data(), apart.bytes.size()));
  EXPECT_EQ(three.count(), 3u);

  Block odd;  // a 'Long' item whose size is no multiple of 4
  // Six data bytes are padded to 8, so the item takes 12 + 8 = 20 bytes and the total is right.
  // Only the size of 6 does not fit the type.
  for (uint32_t w : {kPackMagic, fourCC("rec "), 0u, 1u, 20u + 20u, fourCC("KEY "), kPackTypeLong, 6u, 0u, 0u})
    odd.word(w);
  EXPECT_TRUE(refuses(odd.bytes));
}

TEST(Pack, RefusesNestingBeyondTheLimit) {
  CPack deep = CPack::record();
  // Each turn wraps the record so far in a new one. After the loop kPackMaxDepth levels lie below
  // the outermost record, the deepest nesting still read; one more wrap is refused.
  for (int i = 0; i < kPackMaxDepth; ++i) {
    CPack outer = CPack::record();
    outer.putPack(fourCC("Next"), deep);
    deep = std::move(outer);
  }
  std::vector<uint8_t> ok = deep.flatten();
  CPack back;
  EXPECT_TRUE(back.unflatten(ok.data(), ok.size()));

  CPack deeper = CPack::record();
  deeper.putPack(fourCC("Next"), deep);
  std::vector<uint8_t> bad = deeper.flatten();
  EXPECT_FALSE(back.unflatten(bad.data(), bad.size()));
}

TEST(PackHandles, ReadAndChangeInPlace) {
  // The later calls keep using this same handle while the record grows, so a put has to change the
  // block behind the handle and not hand back a new one.
  Handle h = upkNewRec(fourCC("Rec6"));
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(upkRecPutLong(h, fourCC("Numb"), 42));
  EXPECT_TRUE(upkRecPutBool(h, fourCC("Flag"), 1));
  EXPECT_TRUE(upkRecPutIsoString(h, fourCC("Name"), "Latin\xE9"));
  Handle list = upkNewList();
  EXPECT_TRUE(upkListAppend(list, kPackTypeUChr, u"ab", 4));
  EXPECT_TRUE(upkListAppend(list, kPackTypeUChr, u"cde", 6));
  EXPECT_TRUE(upkRecPutPack(h, fourCC("Keyw"), list));
  EXPECT_FALSE(upkRecPutLong(list, fourCC("Numb"), 1));  // lists have no keys

  LONG n = 0;
  BYTE flag = 0;
  char name[8];
  EXPECT_TRUE(upkRecGetLong(h, fourCC("Numb"), &n));
  EXPECT_EQ(n, 42);
  EXPECT_TRUE(upkRecGetBool(h, fourCC("Flag"), &flag));
  EXPECT_EQ(flag, 1);
  EXPECT_TRUE(upkRecGetIsoString(h, fourCC("Name"), name, sizeof name));
  EXPECT_STREQ(name, "Latin\xE9");
  EXPECT_TRUE(upkRecHasKey(h, fourCC("Keyw")));
  EXPECT_FALSE(upkRecHasKey(h, fourCC("None")));
  EXPECT_FALSE(upkRecGetLong(h, fourCC("None"), &n));

  Handle keywords = nullptr;
  // The handle received here is disposed of below apart from the record and the list, so a caller
  // has three handles to release.
  ASSERT_TRUE(upkRecGetHdl(h, fourCC("Keyw"), &keywords));
  EXPECT_EQ(upkCountItems(keywords), 2);
  const void* data = nullptr;
  size_t size = 0;
  DWORD type = 0;
  ASSERT_TRUE(upkListGetIndPtr(keywords, 1, &data, &size, &type));
  EXPECT_EQ(type, kPackTypeUChr);
  // The size comes back in bytes, so it is halved to count UTF-16 units.
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(data), size / 2), u"cde");
  EXPECT_FALSE(upkListGetIndPtr(keywords, 2, &data, &size, &type));
  EXPECT_FALSE(upkListGetIndPtr(keywords, -1, &data, &size, &type));

  ommDisposeHdl(keywords);
  ommDisposeHdl(list);
  ommDisposeHdl(h);
}

struct Seen {
  std::vector<DWORD> keys;
  // The default lies above the ten keys of the sample, so an enumeration runs to its end unless a
  // test lowers it.
  size_t stopAfter = 100;
};

long collectKeys(DWORD key, DWORD, size_t, const void*, void* context) {
  auto* seen = static_cast<Seen*>(context);
  seen->keys.push_back(key);
  // Nonzero asks for the next item, 0 stops. The key just seen is already counted: with stopAfter
  // 2 the second call finds 2 < 2 false and stops.
  return seen->keys.size() < seen->stopAfter ? 1 : 0;
}

TEST(PackHandles, EnumerationStopsWhenTheCallbackSaysSo) {
  Handle h = upkNewFromPack(samplePack());
  Seen all;
  EXPECT_TRUE(upkRecEnumerate(h, collectKeys, &all));
  EXPECT_EQ(all.keys.size(), samplePack().count());
  EXPECT_EQ(all.keys.front(), fourCC("Comp"));
  Seen two;
  two.stopAfter = 2;
  // A stopped enumeration returns false, the same as a refused one, so a caller that stops early
  // has to remember that it did so itself.
  EXPECT_FALSE(upkRecEnumerate(h, collectKeys, &two));
  EXPECT_EQ(two.keys.size(), 2u);
  EXPECT_FALSE(upkListEnumerate(h, collectKeys, &all));  // a record is no list
  ommDisposeHdl(h);
}

TEST(PackHandles, SwapBringsStoredBlocksToHostOrderAndBack) {
  CPack history = CPack::list();
  history.append(kPackTypeUChr, u"first", 10);
  history.append(kPackTypeLong, "\x01\x00\x00\x00", 4);
  std::vector<uint8_t> stored = history.flatten(kPackOrderExchange);
  Handle h = ummNewHdlFromPtr(stored.data(), stored.size());
  const void* data;
  size_t size;
  // Exchange order is big-endian, so on a little-endian host the block's header words read turned
  // and the list is refused until it is swapped.
  EXPECT_FALSE(upkListGetIndPtr(h, 0, &data, &size, nullptr));  // not in host order yet
  ASSERT_TRUE(upkSwap(h, 1));
  ASSERT_TRUE(upkListGetIndPtr(h, 0, &data, &size, nullptr));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(data), size / 2), u"first");
  ASSERT_TRUE(upkSwap(h, 0));
  // Swapping back must restore the stored bytes exactly, padding included. A handle points to the
  // pointer to its data, hence *h.
  EXPECT_EQ(std::vector<uint8_t>(*h, *h + ommGetHdlSize(h)), stored);

  Handle junk = ummNewHdlFromPtr("junk", 4);
  // Four bytes are fewer than the 20-byte header, so the swap must stop before reading one. The
  // count answers -1, which cannot be mistaken for a number of items.
  EXPECT_FALSE(upkSwap(junk, 1));
  EXPECT_EQ(upkCountItems(junk), -1);
  ommDisposeHdl(junk);
  ommDisposeHdl(h);
}

}  // namespace
