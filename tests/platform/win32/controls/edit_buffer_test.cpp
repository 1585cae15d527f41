// The EDIT control's text model.
#include "platform/win32/controls/edit_buffer.h"

#include <gtest/gtest.h>

using ctl::EditBuffer;

TEST(EditBuffer, SelectionReplaceAndUndo) {
  EditBuffer b;
  b.setText(u"hello world");
  b.setSelection(6, -1);
  EXPECT_EQ(b.selectedText(), u"world");
  EXPECT_TRUE(b.replaceSelection(u"there"));
  EXPECT_EQ(b.text(), u"hello there");
  EXPECT_EQ(b.caret(), 11u);
  EXPECT_TRUE(b.modified());
  EXPECT_TRUE(b.undo());
  EXPECT_EQ(b.text(), u"hello world");
  b.setSelection(-1, 0);  // -1 removes the selection
  EXPECT_FALSE(b.hasSelection());
  b.setSelection(100, 200);  // beyond the end: clamped
  EXPECT_EQ(b.selStart(), 11u);
}

TEST(EditBuffer, LimitCutsInsertionsAndText) {
  EditBuffer b;
  b.setLimit(5);
  b.setText(u"abcdefgh");
  EXPECT_EQ(b.text(), u"abcde");
  b.setSelection(5, 5);
  EXPECT_FALSE(b.replaceSelection(u"xyz"));
  b.setSelection(1, 3);
  EXPECT_TRUE(b.replaceSelection(u"1234"));
  EXPECT_EQ(b.text(), u"a12de");  // only what fits
  b.setLimit(0);
  EXPECT_EQ(b.limit(), EditBuffer::kMaxLimit);
}

TEST(EditBuffer, LinesAndBreaksGoAsAWhole) {
  EditBuffer b;
  b.setText(u"one\r\ntwo\r\n\r\nfour");
  EXPECT_EQ(b.lineCount(), 4u);
  EXPECT_EQ(b.lineIndex(1), 5u);
  EXPECT_EQ(b.lineLength(1), 3u);
  EXPECT_EQ(b.lineLength(2), 0u);
  EXPECT_EQ(b.line(3), u"four");
  EXPECT_EQ(b.lineIndex(9), EditBuffer::npos);
  EXPECT_EQ(b.lineFromPos(6), 1u);
  b.moveCaret(5, false);
  EXPECT_TRUE(b.deleteBackward());
  EXPECT_EQ(b.text(), u"onetwo\r\n\r\nfour");
  b.moveCaret(6, false);
  EXPECT_TRUE(b.deleteForward());
  EXPECT_EQ(b.text(), u"onetwo\r\nfour");
  b.moveCaret(0, false);
  EXPECT_FALSE(b.deleteBackward());
  EXPECT_EQ(b.wordRight(0), 8u);  // the start of the next word
  EXPECT_EQ(b.wordLeft(b.length()), 8u);
}
