#include "platform/mfc/command_line_info.h"

#include <strings.h>

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL) {
  if (!param) return;
  if (!flag) {
    if (m_nShellCommand == FilePrintTo && m_strFileName.size() && m_strPrinterName.empty()) {
      m_strPrinterName = param;
    } else if (m_strFileName.empty()) {
      m_strFileName = param;
      if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
    }
    return;
  }
  auto is = [param](const char* name) { return strcasecmp(param, name) == 0; };
  if (is("Embedding")) {
    m_bRunEmbedded = TRUE;
    m_bShowSplash = FALSE;
  } else if (is("Automation")) {
    m_bRunAutomated = TRUE;
    m_bShowSplash = FALSE;
  } else if (is("RegServer") || is("Register")) {
    m_nShellCommand = AppRegister;
  } else if (is("UnregServer") || is("Unregister")) {
    m_nShellCommand = AppUnregister;
  } else if (is("nologo")) {
    m_bShowSplash = FALSE;
  } else if (is("dde")) {
    m_nShellCommand = FileDDE;
  } else if (is("p")) {
    m_nShellCommand = FilePrint;
  } else if (is("pt")) {
    m_nShellCommand = FilePrintTo;
  }
}
