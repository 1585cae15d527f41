#pragma once
// The two dialogs of named queries: saving one under a name (shared with
// other users when the user may), and choosing one (or, in manage mode,
// deleting the selected ones), from the layouts "Dlg SaveQuery" and
// "Dlg ChooseQuery".

#include "platform/orvik/ui/ui_dialog.h"

class CFindWindow;
class CUI_Listview;

enum : long {
  kSaveQueryItemName = 4,
  kSaveQueryItemShared = 6,
  kChooseQueryItemList = 4,
};

class CSaveQueryDialog : public CUI_Dialog {
 public:
  CSaveQueryDialog(CFindWindow* window, CXString* name, long* shared);
  void InitDialog() override;
  bool ExitDialog(bool accepted) override;

 private:
  CFindWindow* m_window;
  CXString* m_name;
  long* m_shared;
};

class CChooseQueryDialog : public CUI_Dialog {
 public:
  CChooseQueryDialog(CFindWindow* window, CXString* name, long manage);
  void InitDialog() override;
  void EnableButtons() override;
  void OnDialogShow() override;
  bool ExitDialog(bool accepted) override;
  void ListenForMessage(const CP_Message& message) override;
  CUI_Listview* list() const { return m_list; }

 private:
  CFindWindow* m_window;
  CXString* m_name;
  long m_manage;
  CUI_Listview* m_list = nullptr;
};

// 1 when the dialog was accepted.
long showSaveQueryDialog(CFindWindow* window, CXString* name, long* shared);
long showChooseQueryDialog(CFindWindow* window, CXString* name, long manage);
