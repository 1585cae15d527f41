// The handle table: a handle finds its object only while it lives and only as
// the kind it was made for; the table refuses the entry past its limit.

#include <gtest/gtest.h>

#include "platform/orvik/handle_table.h"

namespace {

struct Peer {};
struct Other {};

TEST(HandleTable, AHandleFindsItsObjectOnlyWhileItLivesAndAsItsKind) {
  CHandleTable table;
  Peer a, b;
  const uint32_t ha = table.add(&a);
  const uint32_t hb = table.add(&b);
  ASSERT_NE(ha, 0u);
  ASSERT_NE(hb, 0u);
  EXPECT_NE(ha, hb);
  Peer* found = nullptr;
  ASSERT_TRUE(table.find(ha, &found));
  EXPECT_EQ(found, &a);
  Other* other = nullptr;
  EXPECT_FALSE(table.find(ha, &other)) << "a handle of another kind";
  EXPECT_FALSE(table.remove<Other>(ha)) << "nor can another kind end it";
  EXPECT_FALSE(table.find(0u, &found));
  EXPECT_FALSE(table.find(ha ^ 0x1000000u, &found)) << "another generation";
  EXPECT_FALSE(table.find(hb + 5, &found)) << "beyond the entries";

  ASSERT_TRUE(table.remove<Peer>(ha));
  EXPECT_FALSE(table.find(ha, &found)) << "gone";
  EXPECT_FALSE(table.remove<Peer>(ha)) << "ended once";
  const uint32_t reused = table.add(&b);
  EXPECT_EQ(reused & 0xFFFFFFu, ha & 0xFFFFFFu) << "the entry is used again";
  EXPECT_NE(reused, ha) << "under a new generation, so the old handle stays refused";
  EXPECT_FALSE(table.find(ha, &found));
  EXPECT_EQ(table.liveCount(), 2u);
  EXPECT_EQ(table.add<Peer>(nullptr), 0u);
}

TEST(HandleTable, TheLastEntryBelowTheLimitIsGivenAndTheNextRefused) {
  CHandleTable table(3);
  Peer p[4];
  for (int i = 0; i < 3; ++i) EXPECT_NE(table.add(&p[i]), 0u) << i;
  EXPECT_EQ(table.add(&p[3]), 0u) << "one past the limit";
  EXPECT_EQ(table.liveCount(), 3u);
}

TEST(HandleTable, AnEndedEntryMakesRoomAgain) {
  CHandleTable table(1);
  Peer a, b;
  const uint32_t h = table.add(&a);
  EXPECT_EQ(table.add(&b), 0u);
  ASSERT_TRUE(table.remove<Peer>(h));
  const uint32_t again = table.add(&b);
  EXPECT_NE(again, 0u);
  Peer* found = nullptr;
  ASSERT_TRUE(table.find(again, &found));
  EXPECT_EQ(found, &b);
}

}  // namespace

namespace {

// The release of a collected Java object: a vacated handle finds nothing,
// yet its number stays taken until retired, so no other object gets it
// whatever the generation does meanwhile; retire ends it once.
TEST(HandleTable, AVacatedHandleKeepsItsNumberUntilRetiredAndIsRetiredOnce) {
  CHandleTable table;
  Peer a, b;
  const uint32_t ha = table.add(&a);
  void* object = nullptr;
  EXPECT_FALSE(table.vacate(ha, handleKindOf<Other>(), &object)) << "another kind";
  ASSERT_TRUE(table.vacate(ha, handleKindOf<Peer>(), &object));
  EXPECT_EQ(object, &a);
  Peer* found = nullptr;
  EXPECT_FALSE(table.find(ha, &found)) << "its object went";
  EXPECT_FALSE(table.vacate(ha, handleKindOf<Peer>(), &object)) << "vacated once";
  EXPECT_FALSE(table.take(ha, handleKindOf<Peer>(), &object)) << "and not taken after";
  EXPECT_EQ(table.liveCount(), 1u) << "its number is still taken";
  // 300 handles come and go: none is the vacated number.
  for (int i = 0; i < 300; ++i) {
    const uint32_t h = table.add(&b);
    ASSERT_NE(h & 0xFFFFFFu, ha & 0xFFFFFFu);
    ASSERT_TRUE(table.remove<Peer>(h));
  }
  EXPECT_FALSE(table.retire(ha, handleKindOf<Other>(), &object)) << "another kind";
  object = &b;
  ASSERT_TRUE(table.retire(ha, handleKindOf<Peer>(), &object));
  EXPECT_EQ(object, nullptr) << "nothing left to release";
  EXPECT_FALSE(table.retire(ha, handleKindOf<Peer>(), &object)) << "retired once";
  EXPECT_EQ(table.liveCount(), 0u);

  // Retired in a batch: a live one gives its object, a vacated one null, a
  // stale or foreign one null and changes nothing.
  const uint32_t live = table.add(&a);
  const uint32_t vacated = table.add(&b);
  const uint32_t foreign = table.add<Other>(reinterpret_cast<Other*>(&b));
  ASSERT_TRUE(table.vacate(vacated, handleKindOf<Peer>(), &object));
  const uint32_t handles[] = {live, vacated, ha, foreign};
  void* objects[4] = {&a, &a, &a, &a};
  table.retire(handles, 4, handleKindOf<Peer>(), objects);
  EXPECT_EQ(objects[0], &a);
  EXPECT_EQ(objects[1], nullptr);
  EXPECT_EQ(objects[2], nullptr);
  EXPECT_EQ(objects[3], nullptr);
  EXPECT_EQ(table.liveCount(), 1u) << "only the foreign handle is left";
  Other* other = nullptr;
  EXPECT_TRUE(table.find(foreign, &other));
}

// take is find and remove in one step: of two takers one gets the object.
TEST(HandleTable, TakeGivesTheObjectOnceAndEndsTheHandle) {
  CHandleTable table;
  Peer a;
  const uint32_t h = table.add(&a);
  void* object = nullptr;
  EXPECT_FALSE(table.take(h, handleKindOf<Other>(), &object));
  ASSERT_TRUE(table.take(h, handleKindOf<Peer>(), &object));
  EXPECT_EQ(object, &a);
  EXPECT_FALSE(table.take(h, handleKindOf<Peer>(), &object));
  EXPECT_EQ(table.liveCount(), 0u);
}

}  // namespace
