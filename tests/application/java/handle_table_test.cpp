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
