#pragma once
// The question of command 111: the text that the names of the catalogs and
// categories to select contain. The last text asked for comes back the next
// time, selected, with the keyboard in it.

#include <functional>

#include "platform/orvik/ui/ui_dialog.h"

class CShowContainingDialog : public CUI_Dialog {
 public:
  enum : long { kItemHelp = 3, kItemText = 4 };
  CShowContainingDialog();
  void InitDialog() override;
  void OnDialogShow() override;

  // Runs the dialog: 1 with the text typed, 0 when the user cancelled.
  static long ask(CXString* text);
  // Called when the dialog shows (tests look at it from there).
  static void SetShownHook(std::function<void(CShowContainingDialog&)> hook);

 private:
  long m_shown = 0;
  CP_Pane* m_helpButton = nullptr;
};
