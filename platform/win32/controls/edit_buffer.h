#pragma once
// The text of an EDIT control with its selection, limit, lines and one step of
// undo. Positions are UTF-16 units; lines end at "\r\n" (or a lone "\n").

#include <cstddef>
#include <string>

namespace ctl {

class EditBuffer {
 public:
  const std::u16string& text() const { return text_; }
  size_t length() const { return text_.size(); }
  // Replaces everything; the selection collapses at the start. Cut to the limit.
  void setText(std::u16string text);

  // The selection: anchor and caret (the end that moves).
  size_t anchor() const { return anchor_; }
  size_t caret() const { return caret_; }
  size_t selStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  size_t selEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
  bool hasSelection() const { return anchor_ != caret_; }
  std::u16string selectedText() const { return text_.substr(selStart(), selEnd() - selStart()); }
  // EM_SETSEL: -1 as start removes the selection; -1 as end means the end of the text.
  void setSelection(long start, long end);
  // Moves the caret, keeping the anchor when `extend`.
  void moveCaret(size_t pos, bool extend);

  // Replaces the selection with `s` (cut to what the limit allows). Answers false
  // when nothing could be inserted and the selection was empty.
  bool replaceSelection(const std::u16string& s, bool canUndo = true);
  bool deleteBackward();
  bool deleteForward();

  size_t limit() const { return limit_; }
  void setLimit(size_t limit);  // 0 = the largest
  bool atLimit() const { return text_.size() >= limit_; }

  bool canUndo() const { return hasUndo_; }
  bool undo();
  void clearUndo() { hasUndo_ = false; }

  bool modified() const { return modified_; }
  void setModified(bool m) { modified_ = m; }

  // Lines.
  size_t lineCount() const;
  size_t lineIndex(size_t line) const;       // first position of a line (npos when beyond)
  size_t lineLength(size_t line) const;      // without its break
  size_t lineFromPos(size_t pos) const;
  std::u16string line(size_t line) const;

  // Word motion for Ctrl+arrows.
  size_t wordLeft(size_t pos) const;
  size_t wordRight(size_t pos) const;

  static constexpr size_t npos = static_cast<size_t>(-1);
  static constexpr size_t kMaxLimit = 0x7FFFFFFE;

 private:
  std::u16string text_;
  size_t anchor_ = 0;
  size_t caret_ = 0;
  size_t limit_ = kMaxLimit;
  bool modified_ = false;
  bool hasUndo_ = false;
  std::u16string undoText_;
  size_t undoAnchor_ = 0;
  size_t undoCaret_ = 0;
};

}  // namespace ctl
