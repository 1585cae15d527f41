// The version-4 record walk at the end of its stream: the last record's
// data may reach the stream's used length and not a byte past it, in both
// byte orders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/conversion/db4_database.h"
#include "tests/application/conversion/v4_fixture.h"
#include "tests/support/test_env.h"

namespace {

uint32_t get32(const std::vector<uint8_t>& b, size_t at, bool big) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(b[at + size_t(i)]) << (big ? 24 - 8 * i : 8 * i);
  return v;
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(big ? v >> (24 - 8 * i) : v >> (8 * i));
}

TEST(Db4RecordEdges, TheLastRecordMayEndAtTheUsedLengthAndNoFurther) {
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    v4fixture::Layout layout;
    const std::vector<uint8_t> good = v4fixture::write(v4fixture::sample(big), &layout);
    const uint32_t used = get32(good, layout.fileOffset(true, 0), big);
    const uint32_t last = layout.dataOffsets.back();
    ASSERT_GT(used, last + kDb4RecordHeaderSize);
    // The used length counts from the start of the stream, so room is what is left after the last
    // header. With used 1500, last 1000 and a 20-byte header, room is 480: a length of 480 ends
    // exactly at 1500, and 481 ends one byte past it.
    const uint32_t room = used - last - kDb4RecordHeaderSize;
    for (const auto& [length, walks] : {std::pair{room, true}, std::pair{room + 1, false}}) {
      SCOPED_TRACE(length);
      std::vector<uint8_t> b = good;
      put32(b, layout.fileOffset(true, last + 16), length, big);
      const std::string path = (quorvel::test::freshDir("db4_edges") / "last.ccf").string();
      v4fixture::writeFile(path, b);
      Db4Database db;
      // Opening succeeds for both lengths; the walk is what checks a record's length.
      ASSERT_TRUE(openDb4Database(path, &db));
      Db4RecordHeader h, found;
      bool ok = true;
      // The cap ends the test if the walk ever stopped advancing. A false result means damage, and
      // success with offset 0 is the normal end. The last real header is kept in found, because h
      // no longer holds it by then.
      for (int n = 0; n < 1000; ++n) {
        ok = nextDb4Record(&db, kDb4DataStream, &h);
        if (!ok || h.offset == 0) break;
        found = h;
      }
      EXPECT_EQ(ok, walks);
      if (walks) {
        EXPECT_EQ(found.offset, last);
        EXPECT_EQ(found.length, length);
      }
      closeDb4Database(&db);
    }
  }
}

}  // namespace
