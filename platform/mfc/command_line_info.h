#pragma once
// CCommandLineInfo: what the program's arguments ask for. Flags start with '/'
// or '-'; ParseCommandLine hands each argument to ParseParam, which a program
// may override. Known flags (case ignored): "Embedding", "Automation",
// "RegServer", "Regserver", "UnregServer", "Unregserver", "nologo", "dde",
// "p" and "pt" (print); the first other word is the file to open.

#include <string>

#include "platform/win32/types.h"

class CCommandLineInfo {
 public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

  CCommandLineInfo() = default;
  virtual ~CCommandLineInfo() = default;
  virtual void ParseParam(const char* param, BOOL flag, BOOL last);

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  int m_nShellCommand = FileNew;
  std::string m_strFileName;
  std::string m_strPrinterName;
};
