#pragma once
// Text fields drawn by the framework: one line or several, with a selection,
// typing through the commander's keys, an optional filter of typed
// characters, and a read-only state. Listeners hear kTF_MsgTextChanged when
// the text changed and kTF_MsgReturn when Return was pressed in a single line.

#include <memory>

#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/widgets/wdg_controls.h"

enum : long { kTF_MsgReturn = 0, kTF_MsgTextChanged = 18 };

// Decides which typed characters a field takes.
class CP_TextFilter {
 public:
  virtual ~CP_TextFilter() = default;
  // `text` is the field's text as it would be with the character.
  virtual bool Accept(const CXString& text, char16_t typed) = 0;
};

// Digits, with a leading minus when negatives are allowed, and a value range.
class CNumberChecker : public CP_TextFilter {
 public:
  CNumberChecker(long minimum, long maximum) : m_min(minimum), m_max(maximum) {}
  bool Accept(const CXString& text, char16_t typed) override;
  // True when `text` is a whole number within the range (the value in `out`).
  bool Check(const CXString& text, long* out = nullptr) const;

 private:
  long m_min, m_max;
};

class CP_TextField_SingleLine : public CP_Control, public CP_M_Commander {
 public:
  CP_TextField_SingleLine(CP_Pane* superView, const CP_Rect& frame, CP_M_Commander* superCommander,
                          long paneID = 0, long maxLength = 255);

  void SetText(const CXString& text);
  void SetText_Unicode(const char16_t* text) { SetText(CXString(text)); }
  const CXString& GetText() const { return m_text; }
  // The selection [start, end) in 16-bit units; start == end is the caret.
  void GetSelection(long& start, long& end) const { start = m_selStart, end = m_selEnd; }
  void SetSelection(long start, long end);
  void SelectAll() { SetSelection(0, static_cast<long>(m_text.length())); }
  // Types `c` over the selection (the filter may refuse it).
  bool AddCharacter(char16_t c);
  // Deletes the selection (the Clear command).
  void OnClearCommand();
  void SetReadOnly(bool on) { m_readOnly = on; }
  bool IsReadOnly() const { return m_readOnly; }
  // Typing adds characters only while the text is shorter than `limit`
  // (0: only the field's maximum length bounds it); set texts are not cut
  // to it.
  void limitTextLength(long limit) { m_typingLimit = limit; }
  long typingLimit() const { return m_typingLimit; }
  // The field owns the filter (null removes it).
  void AttachFilter(CP_TextFilter* filter) { m_filter.reset(filter); }
  void SetFocus();

  // Ctrl+C, Ctrl+X and Ctrl+V: the selection to and from the clipboard.
  void CopySelection();
  void CutSelection();
  void PasteText();

  bool OnKeyDown(long key, CP_Event* event) override;
  bool TakesEditingKeys() const override { return true; }
  void BeTargetSelf() override;
  void StopBeingTargetSelf() override;
  void HandleClickSelf(const CP_Point& local, CP_Event* event) override;
  void OnDrawSelf() override;

 protected:
  void replaceSelection(const CXString& with);
  virtual bool isMultiLine() const { return false; }
  CXString m_text;
  long m_selStart = 0;
  long m_selEnd = 0;
  long m_maxLength;
  long m_typingLimit = 0;
  bool m_readOnly = false;
  std::unique_ptr<CP_TextFilter> m_filter;
};

class CP_TextField_MultiLine : public CP_TextField_SingleLine {
 public:
  CP_TextField_MultiLine(CP_Pane* superView, const CP_Rect& frame, CP_M_Commander* superCommander, long paneID = 0,
                         long maxLength = 32000)
      : CP_TextField_SingleLine(superView, frame, superCommander, paneID, maxLength) {}
  // The lines an information item shows (its height follows).
  void SetInfoItemNumberOfLines(long lines);
  long GetNumberOfLines() const { return m_lines; }
  void OnDrawSelf() override;

 protected:
  bool isMultiLine() const override { return true; }

 private:
  long m_lines = 1;
};

class CUI_EditText : public CP_TextField_SingleLine {
 public:
  using CP_TextField_SingleLine::CP_TextField_SingleLine;
};
