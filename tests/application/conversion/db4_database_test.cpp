// The version-4 database reader on files the fixture writer builds: both byte
// orders give the same data, the record walk skips garbage and passes over
// deleted records, every bound of the page tables and streams is checked at
// its edge, damaged files fail without a crash, and the category table and
// its walk (order, depths, expansion, path lookup, cycles).

#include "application/conversion/db4_database.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/orvik/error_state.h"
#include "platform/orvik/upk.h"
#include "tests/application/conversion/v4_fixture.h"
#include "tests/support/test_env.h"

namespace {

using quorvel::test::freshDir;

std::string saved(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = (freshDir("db4_reader") / name).string();
  v4fixture::writeFile(path, bytes);
  return path;
}

// Overwrites four bytes in place, so b must already reach at + 4. The order has to match the file
// being patched: 0x01020304 becomes 01 02 03 04 with big set and 04 03 02 01 without.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(big ? v >> (24 - 8 * i) : v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v, bool big) {
  b[at] = uint8_t(big ? v >> 8 : v);
  b[at + 1] = uint8_t(big ? v : v >> 8);
}

// Closes in the destructor, so an ASSERT that leaves a test early still releases the database. The
// close runs after a failed open too.
struct Opened {
  Db4Database db;
  bool ok = false;
  explicit Opened(const std::string& path) { ok = openDb4Database(path, &db); }
  ~Opened() { closeDb4Database(&db); }
};

// Consumes the handle: h is disposed here even when the load fails, so a caller must not use it
// again.
CPack packOf(Handle h) {
  CPack p;
  EXPECT_TRUE(upkLoad(h, p));
  ommDisposeHdl(h);
  return p;
}

TEST(Db4Database, BothByteOrdersGiveTheSameData) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    Opened o(saved(big ? "big.ccf" : "little.ccf", v4fixture::write(v4fixture::sample(big))));
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.db.swap, big);
    EXPECT_EQ(o.db.recordHeader.recordCount, 3u);
    Handle h = nullptr;
    ASSERT_TRUE(findDb4CatalogProperties(&o.db, &h));
    std::string password;
    EXPECT_TRUE(packOf(h).getIsoString(fourCC("WRPW"), password));
    EXPECT_EQ(password, "Harbour-Pass-7") << "the live record, not the deleted one before it";
    ASSERT_TRUE(findDb4StringLists(&o.db, &h));
    CPack lists = packOf(h);
    ASSERT_EQ(lists.count(), 4u);
    std::string text;
    EXPECT_TRUE(lists.at(3)->pack->getIsoString(fourCC("STAT"), text));
    EXPECT_EQ(text, "Caf\xE9");
    ASSERT_TRUE(findDb4Users(&o.db, &h));
    CPack users = packOf(h);
    ASSERT_EQ(users.count(), 2u);
    int32_t bits = 0;
    EXPECT_TRUE(users.at(0)->pack->getInt32(fourCC("PPrm"), bits));
    EXPECT_EQ(bits, 0x37);
    // The record stream: three records, one deleted, in order.
    Db4RecordHeader r;
    std::vector<uint32_t> flags;
    Handle data = ommNewHdl(0);
    // The walk reports its end as success with offset 0 and damage as false. Either stops this
    // loop, so the list of flags below is what shows that all three records came by.
    while (nextDb4Record(&o.db, kDb4RecordStream, &r) && r.offset) {
      flags.push_back(r.flags);
      ASSERT_TRUE(readDb4RecordData(&o.db, kDb4RecordStream, r, data));
      CPack rec;
      ASSERT_TRUE(upkLoad(data, rec));
      int32_t type = 0;
      EXPECT_TRUE(rec.getInt32(fourCC("FTyp"), type));
      EXPECT_EQ(uint32_t(type), fourCC("JPEG")) << "values in host order";
    }
    ommDisposeHdl(data);
    // Deleted records are handed out by the walk as well, so a caller has to look at the flags
    // itself.
    EXPECT_EQ(flags, (std::vector<uint32_t>{0, 1, 0}));
  }
}

TEST(Db4Database, TheRecordWalkSkipsGarbageAndFindsEveryHeader) {
  v4fixture::Catalog c = v4fixture::sample(false);
  // Enough records for the record stream to span pages (stored in reverse).
  for (int i = 0; i < 40; ++i) {
    v4fixture::Asset a;
    a.name = u"Filler";
    a.description = std::u16string(600, u'f');
    c.records.push_back({0, 0, v4fixture::asset(a), size_t(i % 7)});
  }
  v4fixture::Layout layout;
  const std::vector<uint8_t> bytes = v4fixture::write(c, &layout);
  ASSERT_GE(layout.recordPages.size(), 2u);
  Opened o(saved("pages.ccf", bytes));
  ASSERT_TRUE(o.ok);
  std::vector<uint32_t> found;
  Db4RecordHeader r;
  while (nextDb4Record(&o.db, kDb4RecordStream, &r) && r.offset) found.push_back(r.offset);
  EXPECT_EQ(found, layout.recordOffsets);
  // A read across a page boundary joins the two blocks.
  const uint32_t at = kDb4BlockSize - 8;
  uint8_t across[16];
  // Bytes 32760 to 32775 are read, eight from page 0 and eight from page 1. Page 1 lies in the
  // block before page 0, so reading 16 bytes straight on in the file would give a wrong second
  // half.
  ASSERT_TRUE(readDb4Stream(&o.db, kDb4RecordStream, at, sizeof across, across));
  for (size_t i = 0; i < sizeof across; ++i)
    EXPECT_EQ(across[i], bytes[layout.fileOffset(false, at + uint32_t(i))]) << i;
  // Two pages naming one block make the stream more than the file holds.
  std::vector<uint8_t> twice = bytes;
  const uint16_t first = layout.recordPages[0];
  twice[layout.recordPageTable + 2] = uint8_t(first);
  twice[layout.recordPageTable + 3] = uint8_t(first >> 8);
  Db4Database shared;
  EXPECT_FALSE(openDb4Database(saved("twice.ccf", twice), &shared));
  // The last byte of the pages is readable; one byte more is not.
  const uint32_t end = uint32_t(layout.recordPages.size()) * kDb4BlockSize;
  uint8_t one = 0;
  EXPECT_TRUE(readDb4Stream(&o.db, kDb4RecordStream, end - 1, 1, &one));
  EXPECT_FALSE(readDb4Stream(&o.db, kDb4RecordStream, end, 1, &one));
  EXPECT_FALSE(readDb4Stream(&o.db, kDb4RecordStream, end - 1, 2, &one));
  // Added in 32 bits, 0xFFFFFFFF + 2 is 1, which a plain check of offset plus length against the
  // end would let through.
  EXPECT_FALSE(readDb4Stream(&o.db, kDb4RecordStream, 0xFFFFFFFFu, 2, &one)) << "no wrap-around";
}

TEST(Db4Database, OpeningReportsErrors116And117) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    long error;  // 0: fails without a report
  };
  // 9 and 11 go into the 16-bit version at offset 4, right behind the magic: the lower counts as
  // no catalog, the higher as too new. Three bytes are less than a magic and still give a report.
  // At 91 bytes magic and version are intact, but the 92-byte header is one short and the open
  // fails silently.
  const Case cases[] = {
      {"bad magic", [](auto& b) { std::memcpy(b.data(), "fcc,", 4); }, kStrDb4NotACatalog},
      {"version 9", [](auto& b) { put16(b, 4, 9, false); }, kStrDb4NotACatalog},
      {"version 11", [](auto& b) { put16(b, 4, 11, false); }, kStrDb4TooNew},
      {"three bytes", [](auto& b) { b.resize(3); }, kStrDb4NotACatalog},
      {"header cut at 91 bytes", [](auto& b) { b.resize(91); }, 0},
  };
  const std::vector<uint8_t> good = v4fixture::write(v4fixture::sample(false));
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    c.damage(b);
    uerBeginCollectingErrors();
    Db4Database db;
    EXPECT_FALSE(openDb4Database(saved("errors.ccf", b), &db)) << c.what;
    const std::vector<uerError> errors = uerEndCollectingErrors(false);
    if (c.error) {
      ASSERT_EQ(errors.size(), 1u) << c.what;
      EXPECT_EQ(errors[0].code, c.error) << c.what;
      EXPECT_EQ(errors[0].module, "Strings");
      EXPECT_EQ(errors[0].source, "db4");
    } else {
      EXPECT_TRUE(errors.empty()) << c.what;
    }
    EXPECT_EQ(db.stream, nullptr) << "released: " << c.what;
  }
}

TEST(Db4Database, BoundsOfPagesAndStreamsAreCheckedAtTheirEdges) {
  v4fixture::Layout layout;
  const std::vector<uint8_t> good = v4fixture::write(v4fixture::sample(true), &layout);
  const size_t dataHeader = layout.fileOffset(true, 0);
  const uint32_t capacity = uint32_t(layout.dataPages.size()) * kDb4BlockSize;
  const size_t lastBlockEnd = size_t(layout.dataPages.back() + 1) * kDb4BlockSize;
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool opens;
  };
  // The limits are inclusive: a used length equal to the pages' capacity opens, capacity + 1 does
  // not, and 19 is one less than the 20-byte stream header. Offset 32 is the fifth of the section
  // lengths that start at 24, the number of data pages; 0xFFFF entries would need a table of
  // 131,070 bytes.
  const Case cases[] = {
      {"used length at the pages' end", [&](auto& b) { put32(b, dataHeader, capacity, true); }, true},
      {"used length one past", [&](auto& b) { put32(b, dataHeader, capacity + 1, true); }, false},
      {"used length below the stream header", [&](auto& b) { put32(b, dataHeader, 19, true); }, false},
      {"page number of the last block", [&](auto& b) { put16(b, layout.dataPageTable, layout.dataPages.back(), true); },
       true},
      {"page number beyond the file",
       [&](auto& b) { put16(b, layout.dataPageTable, uint16_t(layout.dataPages.back() + 1), true); }, false},
      {"page table beyond the file", [&](auto& b) { put16(b, 32, 0xFFFF, true); }, false},
      {"file cut in the last block", [&](auto& b) { b.resize(lastBlockEnd - 1); }, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    c.damage(b);
    Db4Database db;
    const bool opened = openDb4Database(saved("bounds.ccf", b), &db);
    EXPECT_EQ(opened, c.opens) << c.what;
    closeDb4Database(&db);
  }
}

TEST(Db4Database, DamagedRecordsFailTheirRead) {
  for (bool big : {false, true}) {
    v4fixture::Layout layout;
    const std::vector<uint8_t> good = v4fixture::write(v4fixture::sample(big), &layout);
    // dataOffsets follows the order of the data records in sample(): 0 is the deleted properties
    // record, 1 the live one, 5 the category tree. A record added in front of these shifts both
    // indexes.
    const size_t live = layout.fileOffset(true, layout.dataOffsets[1]);  // the live properties
    const size_t tree = layout.fileOffset(true, layout.dataOffsets[5]);  // the category tree
    struct Case {
      const char* what;
      std::function<void(std::vector<uint8_t>&)> damage;
      bool propertiesRead, treeRead;
    };
    // Counted from a record's start, the checksum is at 8, the length at 16 and the data at 20.
    // The checksum's lowest byte comes first in little-endian order and fourth in big-endian.
    // Flipping bit 0 of a data byte moves the byte sum by one. Each damage touches one record, and
    // the other column shows that the second record still reads.
    const Case cases[] = {
        {"sound", [](auto&) {}, true, true},
        {"checksum one off", [&](auto& b) { ++b[live + 8 + (big ? 3 : 0)]; }, false, true},
        {"a data byte changed", [&](auto& b) { b[live + 40] ^= 0x01; }, false, true},
        {"length past the stream", [&](auto& b) { put32(b, tree + 16, 0x7FFFFFF0u, big); }, true, false},
        {"pack that is none",
         [&](auto& b) {
           // The magic of the pack changed, and its checksum with it.
           const uint8_t old = b[tree + 20];
           b[tree + 20] = 'X';
           uint32_t sum = 0;
           for (int i = 0; i < 4; ++i) sum |= uint32_t(b[tree + 8 + i]) << (big ? 24 - 8 * i : 8 * i);
           // The checksum is the plain sum of the data bytes, so the difference of the two values
           // is enough to correct it. The read then gets past the checksum and has to refuse the
           // pack itself.
           put32(b, tree + 8, sum - old + 'X', big);
         },
         true, false},
    };
    for (const Case& c : cases) {
      std::vector<uint8_t> b = good;
      c.damage(b);
      Opened o(saved("records.ccf", b));
      ASSERT_TRUE(o.ok) << c.what;
      Handle h = nullptr;
      EXPECT_EQ(findDb4CatalogProperties(&o.db, &h), c.propertiesRead) << c.what;
      if (h) ommDisposeHdl(h);
      h = nullptr;
      EXPECT_EQ(readDb4CategoryTree(&o.db, &h), c.treeRead) << c.what;
      if (h) ommDisposeHdl(h);
    }
  }
}

struct Visit {
  uint32_t id, index;
  uint16_t level;
  bool expanded;
  std::u16string name;
};

// Gathers each visit into the vector passed as context. The 100th visit returns false, which ends
// the walk, so a cycle the walker missed would show as a wrong visit count instead of running on
// for ever.
bool collect(const Db4CategoryEntry& e, bool expanded, const std::u16string& name, void* context) {
  auto* v = static_cast<std::vector<Visit>*>(context);
  v->push_back({e.id, e.index, e.level, expanded, name});
  return v->size() < 100;
}

// The caller owns the handle and disposes it. EXPECT is used because ASSERT cannot stand in a
// function that returns a value.
Handle tableOf(const std::vector<v4fixture::Category>& cats) {
  Handle t = nullptr;
  EXPECT_TRUE(buildDb4CategoryTable(v4fixture::categoryTree(cats, 50), &t));
  return t;
}

TEST(Db4Database, TheCategoryTableAndItsWalk) {
  Opened o(saved("tree.ccf", v4fixture::write(v4fixture::sample(true))));
  ASSERT_TRUE(o.ok);
  Handle table = nullptr;
  ASSERT_TRUE(readDb4CategoryTree(&o.db, &table));
  ASSERT_EQ(db4CategoryCount(table), 8u);
  const Db4CategoryEntry* e = db4CategoryEntries(table);
  // value1 and value2 change meaning with the flags: volume and directory for flag 8, the origin's
  // ID in value1 for flag 4. Entry 3 is ID 3 with flag 8, and entry 5 is ID 5 with flag 4.
  EXPECT_EQ(e[3].value1, 7u) << "volume of the folder category";
  EXPECT_EQ(e[3].value2, 9u);
  EXPECT_EQ(e[5].value1, 2u) << "origin of the related category";
  std::vector<Visit> v;
  ASSERT_TRUE(walkDb4Categories(table, collect, &v));
  std::vector<uint32_t> ids, levels, indexes;
  for (const Visit& x : v) {
    ids.push_back(x.id);
    levels.push_back(x.level);
    indexes.push_back(x.index);
  }
  // A category's children come before its next sibling: 2 and 6 follow straight after their parent
  // 1, and 8 after 7.
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 6, 3, 4, 5, 7, 8}));
  // The fixture stores 0 for each level, so these depths must come from the parent links; the top
  // level counts as 1.
  EXPECT_EQ(levels, (std::vector<uint32_t>{1, 2, 2, 1, 1, 1, 1, 2}));
  EXPECT_EQ(indexes, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  // The expanded argument describes the parent, not the category visited: Cats has no flags
  // itself, but Animals carries bit 0x1. Closed has 0x2 alone, so Inside arrives as not expanded.
  EXPECT_TRUE(v[1].expanded) << "below the expanded Animals";
  EXPECT_FALSE(v[7].expanded) << "below the closed category";
  EXPECT_EQ(v[2].name.size(), kDb4MaxCategoryName) << "a name of 300 characters keeps 255";
  EXPECT_EQ(v[0].name, u"Animals");
  std::u16string path;
  EXPECT_TRUE(findDb4CategoryPath(table, 4, 512, &path)) << "a path category without flag 8";
  EXPECT_EQ(path, u"/srv/shoots");
  EXPECT_TRUE(findDb4CategoryPath(table, 4, 4, &path));
  EXPECT_EQ(path, u"/srv") << "cut to the buffer";
  EXPECT_FALSE(findDb4CategoryPath(table, 3, 512, &path)) << "a folder category has no path";
  EXPECT_FALSE(findDb4CategoryPath(table, 77, 512, &path));
  ommDisposeHdl(table);

  // A callback that says stop ends the walk.
  Handle small = tableOf({{1, 0, 0, u"a"}, {2, 0, 0, u"b"}, {3, 0, 0, u"c"}});
  auto stopAtSecond = [](const Db4CategoryEntry& entry, bool, const std::u16string&, void* count) {
    ++*static_cast<int*>(count);
    return entry.id != 2;
  };
  int calls = 0;
  EXPECT_FALSE(walkDb4Categories(small, stopAtSecond, &calls));
  EXPECT_EQ(calls, 2);
  ommDisposeHdl(small);
}

// A category's name keeps 255 characters: 255 whole, 256 cut to 255.
TEST(Db4Database, CategoryNamesKeep255Characters) {
  // Both names come back 255 long, so the last character has to tell them apart. The z is
  // character n: with 255 it is kept, with 256 it is cut and the name ends in a.
  for (const size_t n : {size_t{255}, size_t{256}}) {
    SCOPED_TRACE(n);
    Handle t = tableOf({{1, 0, 0, std::u16string(n - 1, u'a') + u"z"}});
    ASSERT_NE(t, nullptr);
    std::vector<Visit> v;
    ASSERT_TRUE(walkDb4Categories(t, collect, &v));
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].name.size(), kDb4MaxCategoryName);
    EXPECT_EQ(v[0].name.back(), n == 255 ? u'z' : u'a');
    ommDisposeHdl(t);
  }
}

TEST(Db4Database, CyclesAndInconsistentArraysFail) {
  struct Case {
    const char* what;
    std::vector<v4fixture::Category> cats;
    bool walks;
    size_t visits;
  };
  // Bit 0x2 makes the walk look for children. 0 is also the parent value of the top level, so a
  // category with ID 0 finds itself as its child. In the second case 5 leads to 7 and 7 to 5
  // again; the repeat is still visited, as the third, before the walk fails. Category 9 is its own
  // parent, so nothing leads to it from the top and the walk succeeds without it.
  const Case cases[] = {
      {"a top-level category with ID 0 and children", {{0, 0, 0x2, u"zero"}}, false, 1},
      {"the same ID below itself", {{5, 0, 0x2, u"a"}, {7, 5, 0x2, u"b"}, {5, 7, 0x2, u"again"}}, false, 3},
      {"its own parent, out of reach", {{1, 0, 0x0, u"a"}, {9, 9, 0x2, u"loop"}}, true, 1},
      {"two at the top, children of the second", {{1, 0, 0, u"a"}, {2, 0, 2, u"b"}, {3, 2, 0, u"c"}}, true, 3},
  };
  for (const Case& c : cases) {
    Handle t = tableOf(c.cats);
    // Building succeeds even for the cyclic trees; it is the walk that finds a cycle.
    ASSERT_NE(t, nullptr) << c.what;
    std::vector<Visit> v;
    EXPECT_EQ(walkDb4Categories(t, collect, &v), c.walks) << c.what;
    EXPECT_EQ(v.size(), c.visits) << c.what;
    ommDisposeHdl(t);
  }
  // Arrays that disagree.
  CPack tree = v4fixture::categoryTree({{1, 0, 0x4, u"related", 9}}, 2);
  Handle t = nullptr;
  // Each case alters one array in a new copy of a tree that builds when unchanged, as the last
  // check shows, so the failure is due to that array alone.
  CPack noOrigin = tree;
  noOrigin.putInt32Array(fourCC("ORG#"), {});
  EXPECT_FALSE(buildDb4CategoryTable(noOrigin, &t)) << "an origin short";
  CPack parents = tree;
  parents.putInt32Array(fourCC("PAR#"), {0, 0});
  EXPECT_FALSE(buildDb4CategoryTable(parents, &t)) << "more parents than names";
  CPack folders = tree;
  folders.putInt32Array(fourCC("VOL#"), {1});
  EXPECT_FALSE(buildDb4CategoryTable(folders, &t)) << "volumes and directories differ";
  CPack missing = tree;
  missing.remove(fourCC("LVL#"));
  EXPECT_FALSE(buildDb4CategoryTable(missing, &t));
  EXPECT_TRUE(buildDb4CategoryTable(tree, &t));
  ommDisposeHdl(t);
}

}  // namespace
