// Row selections as ranges: merging, splitting, anchors and shrinking lists.

#include <gtest/gtest.h>

#include "platform/orvik/widgets/wdg_drag.h"
#include "platform/orvik/widgets/wdg_selection.h"

namespace {

std::vector<long> rowsOf(const CUI_RowSelection& s) {
  std::vector<long> out;
  for (long r = s.GetNextSelect(-1); r >= 0; r = s.GetNextSelect(r)) out.push_back(r);
  return out;
}

TEST(RowSelection, RangesMergeSplitAndFollowTheCount) {
  CUI_RowSelection s;
  s.SetRowCount(20);
  s.SetRangeSelected(2, 4, true);
  s.SetRangeSelected(5, 6, true);  // touching: one range
  EXPECT_EQ(s.Ranges().size(), 1u);
  s.SetRangeSelected(10, 12, true);
  s.SetSelected(3, false);  // splits
  EXPECT_EQ(rowsOf(s), (std::vector<long>{2, 4, 5, 6, 10, 11, 12}));
  EXPECT_EQ(s.CountSelected(), 7);
  s.SetRangeSelected(15, 40, true);  // clamped to the rows there are
  EXPECT_EQ(s.Ranges().back().last, 19);
  s.SetRowCount(11);
  EXPECT_EQ(rowsOf(s), (std::vector<long>{2, 4, 5, 6, 10}));
  s.SetRangeSelected(-5, -1, true);
  EXPECT_FALSE(s.IsSelected(-1));
  s.SetRowCount(0);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(RowSelection, AnchorToggleAndExtend) {
  CUI_RowSelection s;
  s.SetRowCount(100);
  s.SelectOne(10);
  s.ExtendTo(5);
  EXPECT_EQ(rowsOf(s), (std::vector<long>{5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(s.GetAnchor(), 10);
  s.ExtendTo(12);  // from the same anchor, replacing
  EXPECT_EQ(rowsOf(s), (std::vector<long>{10, 11, 12}));
  s.Toggle(50);
  s.ExtendTo(52, true);  // Ctrl+Shift adds
  EXPECT_EQ(rowsOf(s), (std::vector<long>{10, 11, 12, 50, 51, 52}));
  s.Toggle(50);
  EXPECT_FALSE(s.IsSelected(50));
  s.SelectAll();
  EXPECT_EQ(s.CountSelected(), 100);
  EXPECT_EQ(s.Ranges().size(), 1u);
  s.SelectOne(100);  // out of range: nothing selected
  EXPECT_TRUE(s.IsEmpty());
}

TEST(DragData, LongsRoundTripAsLittleEndianBytes) {
  const std::vector<long> values{0, 1, -1, 0x12345678, -2147483647L - 1};
  const auto bytes = cpPackLongs(values);
  ASSERT_EQ(bytes.size(), 20u);
  EXPECT_EQ(bytes[12], 0x78);
  EXPECT_EQ(bytes[15], 0x12);
  EXPECT_EQ(cpUnpackLongs(bytes), values);
  std::vector<uint8_t> ragged(bytes.begin(), bytes.begin() + 7);
  EXPECT_EQ(cpUnpackLongs(ragged), (std::vector<long>{0}));
}

}  // namespace
