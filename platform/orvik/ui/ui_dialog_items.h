#pragma once
// The items of framework dialogs: buttons, check boxes, radio buttons,
// static texts and one-line text fields, drawn and handled by the framework
// itself. Each item broadcasts its changes to the dialog: code kCP_MsgClicked
// when clicked, kCP_MsgValueChanged when its text or value changed. Radio
// buttons next to each other in the dialog form a group: a click turns the
// clicked one on and the others of its group off (a click on the one that is
// on leaves it on).

#include <vector>

#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_pane.h"
#include "platform/orvik/xstring.h"

enum class CUI_DialogItemKind { Button, CheckBox, StaticText, EditText, Group, RadioButton };

class CUI_DialogItem : public CP_Pane, public CP_M_Broadcaster {
 public:
  CUI_DialogItem(CP_Pane* superView, const CP_Rect& frame, long id, CUI_DialogItemKind kind, const CXString& title);

  CUI_DialogItemKind GetKind() const { return m_kind; }
  long GetID() const { return GetPaneID(); }
  virtual CXString GetText() const { return m_title; }
  virtual void SetText(const CXString& text);
  void SetText_Unicode(const char16_t* text) { SetText(CXString(text)); }
  long GetValue() const { return m_value; }
  void SetValue(long value);  // check boxes and radio buttons: 0 or 1 (the rest of a radio's group stays)
  // The radio buttons of this one's group, itself among them; empty for other kinds.
  std::vector<CUI_DialogItem*> RadioGroup() const;
  bool IsDefault() const { return m_default; }
  void SetDefault(bool isDefault) { m_default = isDefault; }
  // Does what a click does (buttons and boxes), when the item is enabled.
  void SimulateClick();

  void OnDrawSelf() override;
  void HandleClickSelf(const CP_Point& localPoint, CP_Event* event) override;

 protected:
  CUI_DialogItemKind m_kind;
  CXString m_title;
  long m_value = 0;
  bool m_default = false;
};

// A one-line text field: the target of typed characters while it has the focus.
class CUI_DialogEditText : public CUI_DialogItem, public CP_M_Commander {
 public:
  CUI_DialogEditText(CP_Pane* superView, const CP_Rect& frame, long id, const CXString& text,
                     CP_M_Commander* superCommander, long maxLength = 255);
  CXString GetText() const override { return m_title; }
  void SetText(const CXString& text) override;
  void SelectAll() { m_selectAll = true, DoRefresh(); }
  long GetMaxLength() const { return m_maxLength; }
  // A secret (a password) is drawn as one bullet per character.
  void SetSecret(bool on) { m_secret = on, DoRefresh(); }
  bool IsSecret() const { return m_secret; }
  // What the field shows: its text, or one bullet per character for a secret.
  CXString DisplayText() const;

  // Ctrl+A selects the whole text; Ctrl+C and Ctrl+X take a selected text
  // (never a secret's) to the clipboard, Ctrl+V types the clipboard's first
  // line into the field.
  bool OnKeyDown(long key, CP_Event* event) override;
  bool TakesEditingKeys() const override { return true; }
  void BeTargetSelf() override { DoRefresh(); }
  void StopBeingTargetSelf() override { m_selectAll = false, DoRefresh(); }
  void OnDrawSelf() override;
  void HandleClickSelf(const CP_Point& localPoint, CP_Event* event) override;

 private:
  long m_maxLength;
  bool m_selectAll = false;
  bool m_secret = false;
};
