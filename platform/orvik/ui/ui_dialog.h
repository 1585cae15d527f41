#pragma once
// Dialogs built from XML layouts, run modally or shown modelessly, and the
// framework's standard message dialogs.
//
// A dialog layout (UTF-8):
//   <dialog title="Find" width="320" height="120">
//     <item id="3" kind="text" title="&amp;Name:" x="10" y="12" width="60" height="20"/>
//     <item id="4" kind="edit" text="" x="80" y="10" width="220" height="22" maxlength="63"/>
//     <item id="5" kind="checkbox" title="Match case" value="1" x="80" y="40" width="200" height="20"/>
//     <item id="1" kind="button" title="OK" default="1" x="140" y="84" width="80" height="24"/>
//     <item id="2" kind="button" title="Cancel" x="230" y="84" width="80" height="24"/>
//   </dialog>
// Kinds: button, checkbox, text, edit, group. Item 1 accepts the dialog and
// item 2 cancels it; Return presses the default button, Escape item 2, Tab
// and Shift+Tab move the typing to the next and previous text field.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_dialog_items.h"
#include "platform/orvik/ui/ui_events.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/ui/ui_window.h"

struct CUI_XmlDocument;

// One item of a dialog as its layout describes it.
struct CUI_DialogItemLayout {
  long id = 0;
  CUI_DialogItemKind kind = CUI_DialogItemKind::StaticText;
  CXString title;
  CP_Rect frame;
  long value = 0;
  bool isDefault = false;
  bool enabled = true;
  long maxLength = 255;
  bool secret = false;  // an edit item whose text is drawn hidden
};

class CUI_Dialog : public CP_Window, public CP_M_Listener, public CP_M_Idler, public CP_M_EventHandlerAttachable {
 public:
  // `layoutName` is loaded from the folder of `resourcePath` (a program file or a
  // folder) or the program's folders; `parent` is the pane the dialog stays in
  // front of (the main frame when null).
  CUI_Dialog(CP_M_Commander* commander, const char* layoutName, const char* resourcePath, void* componentFactory = nullptr,
             CP_Pane* parent = nullptr, long modal = 1, long reserved1 = 0, long reserved2 = 0);
  ~CUI_Dialog() override;

  // Loads the layout and makes the window and its items (hidden); then
  // InitDialog. False when the layout is missing or malformed (the error is the
  // thread's last one).
  virtual bool CreateDialogUI();
  // From a layout text already read (tools and tests).
  bool CreateDialogUIFromText(std::string_view text, const std::string& fileName);
  // Shows the dialog and runs it until an item ends it; the item (1 = OK, 2 =
  // Cancel), 0 when it could not be shown.
  virtual long DoModalDialog();
  // Ends a running dialog as if `itemID` was pressed (ExitDialog is asked
  // first for 1); true when it ended.
  bool EndDialog(long itemID);
  // Ends a running modal loop as cancelled, without asking the dialog: the
  // program quits. Its owner deletes it once DoModalDialog returned.
  void CancelForQuit() {
    if (m_running && !m_itemHit) m_itemHit = 2;
  }

  // Overridables.
  virtual void InitDialog() {}
  // The dialog is about to end: accepted (item 1) or not. False keeps it open.
  virtual bool ExitDialog(bool accepted) { (void)accepted; return true; }
  // Enables and disables items after every change of an item.
  virtual void EnableButtons() {}
  virtual void OnDialogShow() {}
  // Items' messages: clicks of items 1 and 2 end the dialog.
  void ListenForMessage(const CP_Message& message) override;
  void OnIdleSelf(CP_Event*) override {}
  bool OnKeyDown(long key, CP_Event* event) override;

  // The fields Tab and Shift+Tab move the typing between: enabled and shown
  // text fields, in the layout's order.
  std::vector<CUI_DialogEditText*> TabStops() const;
  // Gives the typing to the next (`step` 1) or previous (-1) field, wrapping
  // round, with its text selected; false when the dialog has no field.
  bool MoveFocus(int step);

  CP_Pane* GetItemPaneByID(long id) const;
  CUI_DialogItem* GetItemByID(long id) const;
  CXString GetItemText(long id) const;
  void SetItemText(long id, const CXString& text);
  long GetCheckValue(long id) const;
  void SetCheckValue(long id, long value);
  void EnableItem(long id, bool enabled);
  bool IsItemEnabled(long id) const;
  // The item a message came from (0 when none).
  static long MessageItemID(const CP_Message& message);

  const std::string& GetLayoutName() const { return m_layoutName; }
  void SetHelpAnchor(const CXString& anchor) { m_helpAnchor = anchor; }
  const CXString& GetHelpAnchor() const { return m_helpAnchor; }
  void SetNameText(const CXString& name) { m_nameText = name; }
  const CXString& GetNameText() const { return m_nameText; }
  bool IsRunning() const { return m_running; }
  long GetItemHit() const { return m_itemHit; }

  // The dialog makes its own window (a top-level one in front of its parent).
  bool OKToCloseWindow() override { return true; }
  bool DoClose() override { EndDialog(2); return false; }

 protected:
  bool BuildFromDocument(const CUI_XmlDocument& doc);
  // Makes the window and the items (the dialog's content is `size`).
  bool BuildFromItems(const CXString& title, const CP_Size& size, const std::vector<CUI_DialogItemLayout>& items);
  void PressDefault();

  std::string m_layoutName;
  std::string m_resourcePath;
  CP_Pane* m_parent;
  bool m_created = false;
  bool m_running = false;
  long m_itemHit = 0;
  CXString m_helpAnchor;
  CXString m_nameText;
};

// The standard message dialog. Kind 1 informs, 2 warns, 3 asks. Buttons are
// answers: 1 OK, 2 Cancel, 3 Save, 4 Don't Save; 0 = none. The answer given.
long dlgShowDialog(long kind, const CXString& text, long button1 = 1, long button2 = 0, long button3 = 0, long button4 = 0);
// The same with button titles of one's own (0 or empty = the standard title)
// and the default answer.
long dlgShowDialog2(long kind, const CXString& text, long button1, long button2, long button3, long button4,
                    long defaultButton, long reserved = 0);
// A question whose buttons carry titles of their own; each button answers
// with its number (Escape gives 2 when one of them is 2).
long dlgShowDialogTitled(long kind, const CXString& text, const std::vector<std::pair<long, CXString>>& buttons,
                         long defaultButton);
// A message with an OK button, over `owner` (the main frame when null).
long dlgMessageBox(const CXString& text, CP_Window* owner = nullptr);
// Text `number` of strings file `stringsName`, as a warning.
long dlgShowWarning(const char* stringsName, long number);
// True while a framework dialog is shown.
bool dlgIsVisible();
