#pragma once
// CAboutDlg: the About box (command 319), the framework dialog "Dlg About"
// with the program's version (item 101), string 108 (item 103) and the
// folder where the client looks for plug-in jars (item 104).

#include <string>

#include "platform/orvik/ui/ui_dialog.h"

class CAboutDlg : public CUI_Dialog {
 public:
  enum : long { kItemVersion = 101, kItemText = 103, kItemPlugIns = 104 };
  // The folder of the Java plug-ins: "plugins" in the user's data folder, as
  // the shipped Java settings name it (${APPDATA_HOME}/plugins).
  static std::string plugInsFolder();
  explicit CAboutDlg(CP_M_Commander* commander);
  void InitDialog() override;
  void ListenForMessage(const CP_Message& message) override;
};
