#include "application/java/select_jre.h"

CSelectJRE::CSelectJRE(const std::string& currentPath, const std::string& systemJvmFolder)
    : CThreadAction(1, 0), m_path(currentPath), m_systemJvmFolder(systemJvmFolder) {}

long CSelectJRE::doAction() {
  m_path.clear();
  return 0;
}
