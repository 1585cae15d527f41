#pragma once
// CSelectJRE: the dialog "Dlg SelectJRE" in which the user picks the Java
// runtime when none could be loaded (nor the one the preference names). It
// lists $JAVA_HOME's runtime and every kit's lib/server/libjvm.so of the
// system's JVM folder (each file once), or lets the user browse for a
// libjvm.so; with none found it offers the file chooser at once. A main-thread
// action: the VM thread waits for it while the start routine serves actions.

#include <string>
#include <vector>

#include "application/java/jvm_config.h"
#include "platform/orvik/thread_action.h"
#include "platform/orvik/ui/ui_broadcast.h"

class CP_ComboPopupMenu;
class CUI_Dialog;

class CSelectJRE : public CThreadAction, public CP_M_Listener {
 public:
  // Item numbers of the layout.
  enum : long { kItemRuntimeList = 11, kItemPath = 12 };

  CSelectJRE(const std::string& currentPath, const std::string& systemJvmFolder);
  // 1 when a path was chosen (path() then holds it); the path is empty else.
  long doAction() override;
  void ListenForMessage(const CP_Message& message) override;
  const std::string& path() const { return m_path; }

 private:
  void addEntry(const std::string& label, const std::string& path);
  bool askForFile();
  void showPath();

  std::vector<std::string> m_found;  // the paths of entries 2, 3, ...
  std::string m_path;
  std::string m_systemJvmFolder;
  CP_ComboPopupMenu* m_list = nullptr;
  CUI_Dialog* m_dialog = nullptr;
};
