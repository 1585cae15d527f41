#pragma once
// CSelectJRE: the dialog "Dlg SelectJRE" in which the user picks the Java
// runtime when none could be loaded. It lists $JAVA_HOME's runtime and every
// kit's lib/server/libjvm.so of the system's JVM folder, or lets the user
// browse for a libjvm.so. A main-thread action: the VM thread waits for it.

#include <string>
#include <vector>

#include "application/java/jvm_config.h"
#include "platform/orvik/thread_action.h"

class CSelectJRE : public CThreadAction {
 public:
  CSelectJRE(const std::string& currentPath, const std::string& systemJvmFolder);
  // 1 when a path was chosen (path() then holds it).
  long doAction() override;
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  std::string m_systemJvmFolder;
};
