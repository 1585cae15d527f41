// The text model of the EDIT control.
#include "platform/win32/controls/edit_buffer.h"

#include <algorithm>

namespace ctl {

// Edits go through one path: deleteBackward and deleteForward widen an empty selection over what
// is to go and hand it to replaceSelection, which cuts the new text to the limit, takes the undo
// snapshot and collapses the selection behind the insertion. undo exchanges that snapshot with the
// current state. setText stays off this path and drops both the undo step and the modified flag.
// The line methods keep no index; they scan the text for u'\n' on each call.
void EditBuffer::setText(std::u16string text) {
  if (text.size() > limit_) text.resize(limit_);
  text_ = std::move(text);
  anchor_ = caret_ = 0;
  hasUndo_ = false;
  modified_ = false;
}

void EditBuffer::setSelection(long start, long end) {
  const size_t n = text_.size();
  if (start < 0) {
    anchor_ = caret_ = std::min(caret_, n);
    return;
  }
  size_t s = std::min(static_cast<size_t>(start), n);
  size_t e = end < 0 ? n : std::min(static_cast<size_t>(end), n);
  anchor_ = s;
  caret_ = e;
}

void EditBuffer::moveCaret(size_t pos, bool extend) {
  caret_ = std::min(pos, text_.size());
  if (!extend) anchor_ = caret_;
}

bool EditBuffer::replaceSelection(const std::u16string& s, bool canUndo) {
  const size_t a = selStart(), b = selEnd();
  // The selected units count as room because they go away: with a limit of 10, 9 units of text and
  // 3 of them selected, room is 10 - 6 = 4. The inner min keeps the subtraction from wrapping when
  // the limit was lowered below the present length.
  const size_t room = limit_ - std::min(limit_, text_.size() - (b - a));
  std::u16string ins = s.substr(0, std::min(s.size(), room));
  if (ins.empty() && a == b) return false;
  if (canUndo) {
    undoText_ = text_;
    undoAnchor_ = anchor_;
    undoCaret_ = caret_;
    hasUndo_ = true;
  }
  text_.replace(a, b - a, ins);
  anchor_ = caret_ = a + ins.size();
  modified_ = true;
  return true;
}

bool EditBuffer::deleteBackward() {
  if (!hasSelection()) {
    if (caret_ == 0) return false;
    // A line break goes as a whole.
    const size_t back = (caret_ >= 2 && text_[caret_ - 1] == u'\n' && text_[caret_ - 2] == u'\r') ? 2 : 1;
    anchor_ = caret_ - back;
  }
  return replaceSelection(u"");
}

bool EditBuffer::deleteForward() {
  if (!hasSelection()) {
    if (caret_ >= text_.size()) return false;
    const size_t fwd = (text_[caret_] == u'\r' && caret_ + 1 < text_.size() && text_[caret_ + 1] == u'\n') ? 2 : 1;
    anchor_ = caret_ + fwd;
  }
  return replaceSelection(u"");
}

// Text already longer than the new limit is left as it is; only later insertions are cut.
void EditBuffer::setLimit(size_t limit) { limit_ = (limit == 0 || limit > kMaxLimit) ? kMaxLimit : limit; }

bool EditBuffer::undo() {
  if (!hasUndo_) return false;
  // Swapping, with hasUndo_ left set, turns the next undo into a redo.
  std::swap(text_, undoText_);
  std::swap(anchor_, undoAnchor_);
  std::swap(caret_, undoCaret_);
  modified_ = true;
  return true;
}

size_t EditBuffer::lineCount() const { return static_cast<size_t>(std::count(text_.begin(), text_.end(), u'\n')) + 1; }

size_t EditBuffer::lineIndex(size_t line) const {
  size_t pos = 0;
  for (size_t l = 0; l < line; ++l) {
    pos = text_.find(u'\n', pos);
    if (pos == std::u16string::npos) return npos;
    ++pos;
  }
  return pos;
}

size_t EditBuffer::lineLength(size_t line) const {
  const size_t start = lineIndex(line);
  if (start == npos) return 0;
  size_t end = text_.find(u'\n', start);
  if (end == std::u16string::npos) end = text_.size();
  if (end > start && text_[end - 1] == u'\r') --end;
  return end - start;
}

size_t EditBuffer::lineFromPos(size_t pos) const {
  pos = std::min(pos, text_.size());
  return static_cast<size_t>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(pos), u'\n'));
}

std::u16string EditBuffer::line(size_t l) const {
  const size_t start = lineIndex(l);
  if (start == npos) return {};
  return text_.substr(start, lineLength(l));
}

namespace {
bool isWordChar(char16_t c) { return c != u' ' && c != u'\t' && c != u'\r' && c != u'\n'; }
}  // namespace

// Blanks are passed before the word, so from position 3 of "ab cd" the caret lands on 0.
size_t EditBuffer::wordLeft(size_t pos) const {
  pos = std::min(pos, text_.size());
  while (pos > 0 && !isWordChar(text_[pos - 1])) --pos;
  while (pos > 0 && isWordChar(text_[pos - 1])) --pos;
  return pos;
}

size_t EditBuffer::wordRight(size_t pos) const {
  const size_t n = text_.size();
  while (pos < n && isWordChar(text_[pos])) ++pos;
  while (pos < n && !isWordChar(text_[pos])) ++pos;
  return pos;
}

}  // namespace ctl
