#pragma once
// Toolbars: a row of buttons built from a layout file, each sending a command
// along the command chain, with a tooltip (a numbered text), checked and
// enabled states the chain sets, optional popup menus and text fields.
//
// Layout files (UTF-8):
//   <toolbar height="28">
//     <button command="101" title="Open" tooltip="2001" picture="open"/>
//     <separator/>
//     <button command="102" title="View" popup="View Menu"/>   (a menu layout)
//     <field command="103" width="120"/>                        (a text field)
//   </toolbar>
// "tooltip" is a number in the strings file "Strings"; -1 (the default) shows
// the title.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_events.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/ui/ui_pane.h"
#include "platform/orvik/xstring.h"

class CUI_Menu;
class CUI_Picture;
class CUI_Toolbar;
class CUI_ToolbarButtonPane;

// Button kinds.
enum : long { kTB_KindButton = 0, kTB_KindSeparator = 0x1, kTB_KindTextField = 0x10, kTB_KindPopup = 0x20 };
// Button states.
enum : long { kTB_StateChecked = 0x2, kTB_StateEnabled = 0x4 };

// A button is counted: its maker holds the first count, which addButton hands
// to the toolbar; whoever else keeps the button (a plug-in's object) adds one.
class CUI_ToolbarButton {
 public:
  CUI_ToolbarButton() = default;
  CUI_ToolbarButton(const CUI_ToolbarButton&) = delete;
  CUI_ToolbarButton& operator=(const CUI_ToolbarButton&) = delete;

  long AddRef() { return ++m_refCount; }
  long Release();

  // kind 0 a button, 1 a separator; command (-1 = a fresh number, from the
  // counter of the menu items made at run time); tooltip string number (-1 =
  // the title).
  void initialize(long kind, long command, long tooltip);
  // The layout's name of a picture, by style (0-2).
  const CXString& getPictureName(long style) const;
  void setPictureName(long style, const CXString& name);
  // The picture drawn for a style (0 normal); null for none. setPicture keeps a
  // reference (null removes the picture) and redraws the button on its toolbar.
  CUI_Picture* getPicture(long style) const;
  void setPicture(long style, CUI_Picture* picture);
  // The tooltip's text: a text given with setTooltipText, the numbered text,
  // or the title.
  CXString getTooltip() const;
  void setTooltip(long number) { m_tooltip = number; }
  long getTooltipNumber() const { return m_tooltip; }
  void setTooltipText(const CXString& text);
  // A text field's current text: its edit window's, when the owner gave it one.
  CXString getFieldText() const;
  // Takes a reference to the menu (null removes it).
  void setPopupMenu(CUI_Menu* menu);
  CUI_Menu* getPopupMenu() const { return m_popup; }
  bool isSeparator() const { return kind & kTB_KindSeparator; }
  bool isEnabled() const { return state & kTB_StateEnabled; }
  bool isChecked() const { return state & kTB_StateChecked; }

  // Public fields, as the framework keeps them.
  long command = 0;
  long kind = 0;
  long state = kTB_StateEnabled;
  long width = 0;  // 0 = the toolbar's button width
  CXString title;
  CXString actionCommand;
  CXString fieldText;
  CUI_Toolbar* toolbar = nullptr;
  CUI_ToolbarButtonPane* pane = nullptr;
  HWND fieldWindow = nullptr;  // the edit window standing in for a text field

 private:
  ~CUI_ToolbarButton();
  std::atomic<long> m_refCount{1};
  long m_tooltip = -1;
  CXString m_tooltipText;
  CXString m_pictureNames[3];
  CUI_Picture* m_pictures[3] = {nullptr, nullptr, nullptr};
  CUI_Menu* m_popup = nullptr;
};

// The pane of one button.
class CUI_ToolbarButtonPane : public CP_Pane {
 public:
  CUI_ToolbarButtonPane(CUI_Toolbar* toolbar, CUI_ToolbarButton* button, const CP_Rect& frame);
  CUI_ToolbarButton* GetButton() const { return m_button; }
  void setPopupMenu(CUI_Menu* menu) { m_button->setPopupMenu(menu); }
  void OnDrawSelf() override;
  void HandleClickSelf(const CP_Point& local, CP_Event* event) override;

 private:
  CUI_Toolbar* m_toolbar;
  CUI_ToolbarButton* m_button;
};

class CUI_Toolbar : public CP_Pane {
 public:
  // The toolbar sends its commands to `commander` (null = the current target).
  CUI_Toolbar(CP_Pane* superView, const CP_Rect& frame, CP_M_Commander* commander = nullptr, long paneID = 0);
  ~CUI_Toolbar() override;

  // The application's main toolbar (null while it has none); it shows the
  // tooltips of its buttons from the idle turns.
  static CUI_Toolbar* Main() { return s_main; }
  static void SetMain(CUI_Toolbar* toolbar);

  // Builds the buttons of layout `name` (found as menus are). False with the
  // layout error recorded when the layout is missing or malformed.
  bool LoadLayout(const char* name, const char* resourcePath);
  bool ParseLayout(std::string_view text, const std::string& fileName, const char* resourcePath);

  long countButtons() const { return static_cast<long>(m_buttons.size()); }
  CUI_ToolbarButton* getButton(long index) const;
  CUI_ToolbarButton* getButtonByID(long command) const;
  // Inserts at `index` (-1 or beyond the end = at the end); the toolbar takes
  // over the caller's count. A button on a toolbar already is refused.
  bool addButton(long index, CUI_ToolbarButton* button);
  // False for an index beyond the end; the toolbar lets go of its count.
  bool removeButtonAt(long index);

  // Runs a button's command: its popup menu, or the command along the chain.
  virtual void OnHandleToolbarCommand(long command);
  // Asks the command chain for every button's enabled and checked state, or
  // the owner's rule when it gave one (kTB_State bits of a button).
  void UpdateButtonStates();
  using StateRule = std::function<long(const CUI_ToolbarButton&)>;
  void SetStateRule(StateRule rule) { m_stateRule = std::move(rule); }
  // The width the buttons take; the rectangle around them.
  long getContentWidth() const;
  CP_Rect GetTotalButtonBounds() const;
  // A child window of its own (the toolbar draws there).
  bool CreateToolbarWindow();
  void DestroyToolbarWindow();
  void SetButtonSize(long width, long height);
  // Gives every button's pane its tooltip again (after the strings changed).
  void RefreshTooltips();
  CUI_ToolbarButton* GetButtonAt(const CP_Point& local) const;

  void OnDrawSelf() override;

 private:
  bool buildFrom(const struct CUI_XmlDocument& doc, const char* resourcePath);
  void layoutButtons();
  CP_M_Commander* m_commander;
  StateRule m_stateRule;
  std::vector<CUI_ToolbarButton*> m_buttons;
  long m_buttonWidth = 24;
  long m_buttonHeight = 24;
  long m_separatorWidth = 8;
  // Shows the buttons' tooltips from the idle turns (the main toolbar's).
  class TooltipIdler : public CP_M_Idler {
   public:
    void OnIdleSelf(CP_Event* event) override;
  } m_tooltips;
  static CUI_Toolbar* s_main;
};
