#pragma once
// CWinApp: the application object of a module. A program or plug-in defines one
// static instance; the program's main function hands control to AfxWinMain,
// which runs InitInstance and, when it fails (returns FALSE), ExitInstance and
// ends with ExitInstance's value. Plug-ins start theirs with AfxDllInitApp on
// first use and end it with AfxDllTermApp.

#include <string>
#include <vector>

#include "platform/mfc/cmd_target.h"

class CCommandLineInfo;

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)

 public:
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return m_exitCode; }
  // The program's message loop; there is none at this level, so it returns 0.
  virtual int Run() { return 0; }

  void ParseCommandLine(CCommandLineInfo& info);

  HINSTANCE m_hInstance = nullptr;
  HINSTANCE m_hPrevInstance = nullptr;
  std::string m_lpCmdLine;  // the arguments, blank-separated, quoted where needed
  int m_nCmdShow = 1;
  std::string m_pszAppName;
  std::vector<std::string> m_args;  // the arguments after the program's name

 protected:
  int m_exitCode = 0;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resource);

// The program's start: sets up the application object from the arguments and
// runs it; the process's exit value.
int AfxWinMain(int argc, char** argv);
// A plug-in's start and end (once each; later calls do nothing). FALSE when
// InitInstance failed.
BOOL AfxDllInitApp();
void AfxDllTermApp();

// The module state of the code that runs: with one copy of this layer per
// module, the state is the module's own, and switching it has nothing to do.
struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle;
  HINSTANCE m_hCurrentResourceHandle;
};
AFX_MODULE_STATE* AfxGetModuleState();
AFX_MODULE_STATE* AfxGetStaticModuleState();
struct AFX_MAINTAIN_STATE {
  explicit AFX_MAINTAIN_STATE(AFX_MODULE_STATE*) {}
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE _ctlState(p)
