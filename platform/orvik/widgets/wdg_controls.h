#pragma once
// The framework's simple controls, drawn by the framework itself: buttons
// (with an optional popup menu), check boxes, radio groups, static texts and
// sliders. Every control broadcasts to its listeners: a click as
// kCP_MsgClicked (-23) and a changed value as kCP_MsgValueChanged (11), with
// the control's pane id as the message's kind.

#include <functional>
#include <vector>

#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_events.h"
#include "platform/orvik/ui/ui_pane.h"
#include "platform/orvik/xstring.h"

class CUI_Menu;

// Focus messages of controls that take keys.
enum : long { kCP_MsgFocusGained = -18, kCP_MsgFocusLost = -19 };
// A slider's messages are of kind 5; the code is the new value.
enum : long { kCP_MsgKindSlider = 5 };

class CP_Control : public CP_Pane, public CP_M_Broadcaster {
 public:
  CP_Control(CP_Pane* superView, const CP_Rect& frame, long paneID = 0) : CP_Pane(superView, frame, paneID) {}
  long GetValue() const { return m_value; }
  // Sets the value (kept within the limits) and tells the listeners when it changed.
  virtual void SetValue(long value);
  void SetLimits(long minimum, long maximum);
  long GetMinimum() const { return m_min; }
  long GetMaximum() const { return m_max; }
  void SetTitle(const CXString& title);
  const CXString& GetTitle() const { return m_title; }

  void HandleClickSelf(const CP_Point& local, CP_Event* event) override;
  void DisableSelf() override { DoRefresh(); }
  void EnableSelf() override { DoRefresh(); }
  // A click the control accepted: the default broadcasts kCP_MsgClicked.
  virtual void OnControlClicked();

 protected:
  long m_value = 0;
  long m_min = 0;
  long m_max = 1;
  CXString m_title;
};

class CP_Button : public CP_Control {
 public:
  CP_Button(CP_Pane* superView, const CP_Rect& frame, const CXString& title, long paneID = 0);
  // A menu that opens below the button when it is pressed (a reference is kept).
  void AttachPopupMenu(CUI_Menu* menu);
  CUI_Menu* GetPopupMenu() const { return m_popup; }
  // Opens the popup menu; the chosen command, broadcast as the message's data
  // with code kCP_MsgClicked (0 = none chosen).
  long DoPopupMenuClick();
  void OnControlClicked() override;
  void OnDrawSelf() override;
  ~CP_Button() override;

 protected:
  CUI_Menu* m_popup = nullptr;
};

// A button showing a picture by its id (and another one while on).
class CP_PictureButton : public CP_Button {
 public:
  CP_PictureButton(CP_Pane* superView, const CP_Rect& frame, long pictureID, long paneID = 0);
  void SetPictureID(long id) { m_picture = id, DoRefresh(); }
  void SetPictureID_On(long id) { m_pictureOn = id, DoRefresh(); }
  long GetShownPictureID() const { return m_value && m_pictureOn ? m_pictureOn : m_picture; }
  // Draws picture `id` in `r` (the application's pictures); unset draws the title.
  static void SetPictureDrawer(std::function<void(CP_Canvas*, long id, const CP_Rect& r)> drawer);
  void OnDrawSelf() override;

 private:
  long m_picture;
  long m_pictureOn = 0;
};

class CP_CheckBox : public CP_Control {
 public:
  CP_CheckBox(CP_Pane* superView, const CP_Rect& frame, const CXString& title, long paneID = 0);
  bool IsChecked() const { return m_value != 0; }
  void SetChecked(bool on) { SetValue(on ? 1 : 0); }
  void OnControlClicked() override;
  void OnDrawSelf() override;
};

// Radio buttons: exactly one of the group is on.
class CP_RadioButtonGroup : public CP_M_Broadcaster, public CP_M_Listener {
 public:
  // The group does not own its buttons.
  void AddButton(CP_CheckBox* button);
  void SetCurrent(long paneID);
  long GetCurrent() const { return m_current; }
  void ListenForMessage(const CP_Message& message) override;

 private:
  std::vector<CP_CheckBox*> m_buttons;
  long m_current = 0;
};

// A frame with a title around other controls.
class CUI_PrimaryGroupBox : public CP_Pane {
 public:
  CUI_PrimaryGroupBox(CP_Pane* superView, const CP_Rect& frame, const CXString& title, long paneID = 0)
      : CP_Pane(superView, frame, paneID), m_title(title) {}
  void OnDrawSelf() override;

 private:
  CXString m_title;
};

class CP_StaticText : public CP_Pane {
 public:
  CP_StaticText(CP_Pane* superView, const CP_Rect& frame, const CXString& text, long paneID = 0)
      : CP_Pane(superView, frame, paneID), m_text(text) {}
  void SetText(const CXString& text);
  void SetText_Unicode(const char16_t* text) { SetText(CXString(text)); }
  const CXString& GetText() const { return m_text; }
  void SetAlignment(long alignment) { m_alignment = alignment, DoRefresh(); }
  void OnDrawSelf() override;

 private:
  CXString m_text;
  long m_alignment = kCP_AlignLeft;
};

class CUI_StaticText : public CP_StaticText {
 public:
  using CP_StaticText::CP_StaticText;
};

class CP_Slider : public CP_Control {
 public:
  CP_Slider(CP_Pane* superView, const CP_Rect& frame, long minimum, long maximum, long paneID = 0);
  void SetValue(long value) override;
  // The value at a local point along the track.
  long ValueAt(const CP_Point& local) const;
  void HandleClickSelf(const CP_Point& local, CP_Event* event) override;
  void OnDrawSelf() override;
};
