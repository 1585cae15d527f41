/*
 * Keeps one application object and one pair of module handles in file-level variables and runs the
 * object's start and end. The first CWinApp constructed is the one AfxGetApp returns, so it must
 * exist before AfxWinMain or AfxDllInitApp runs.
 */
#include "platform/mfc/win_app.h"

#include <mutex>

#include "platform/mfc/command_line_info.h"
#include "platform/win32/kernel/module.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {

CWinApp* gApp = nullptr;
AFX_MODULE_STATE gState = {nullptr, nullptr};
std::once_flag gDllInit;
bool gDllStarted = false;
bool gDllOk = false;

HINSTANCE ownModule() { return krnModuleFromAddress(reinterpret_cast<const void*>(&ownModule)); }

// An empty argument becomes a pair of quotes, so it still shows in the joined line; a"b becomes
// "a\"b".
std::string quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName ? appName : "") {
  if (!gApp) gApp = this;
}

CWinApp::~CWinApp() {
  if (gApp == this) gApp = nullptr;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  for (size_t i = 0; i < m_args.size(); ++i) {
    const std::string& a = m_args[i];
    // A lone - or / is passed on as a plain argument, while -x arrives as x with the flag set.
    bool flag = a.size() > 1 && (a[0] == '/' || a[0] == '-');
    info.ParseParam(flag ? a.c_str() + 1 : a.c_str(), flag, i + 1 == m_args.size());
  }
}

CWinApp* AfxGetApp() { return gApp; }

HINSTANCE AfxGetInstanceHandle() {
  if (!gState.m_hCurrentInstanceHandle) gState.m_hCurrentInstanceHandle = ownModule();
  return gState.m_hCurrentInstanceHandle;
}

HINSTANCE AfxGetResourceHandle() {
  return gState.m_hCurrentResourceHandle ? gState.m_hCurrentResourceHandle : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE resource) { gState.m_hCurrentResourceHandle = resource; }

AFX_MODULE_STATE* AfxGetModuleState() {
  // Called for its side effect: it fills in the instance handle before the state's address is
  // given out.
  AfxGetInstanceHandle();
  return &gState;
}
AFX_MODULE_STATE* AfxGetStaticModuleState() { return AfxGetModuleState(); }

int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (!app) return 1;
  app->m_hInstance = AfxGetInstanceHandle();
  app->m_args.assign(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  app->m_lpCmdLine.clear();
  for (const auto& a : app->m_args) {
    if (!app->m_lpCmdLine.empty()) app->m_lpCmdLine += ' ';
    app->m_lpCmdLine += quoted(a);
  }
  if (!app->InitInstance()) return app->ExitInstance();
  int result = app->Run();
  int exitCode = app->ExitInstance();
  // A nonzero result from Run wins; otherwise ExitInstance decides.
  return result ? result : exitCode;
}

BOOL AfxDllInitApp() {
  // The outcome stays in gDllOk, so later calls return the first result without running
  // InitInstance again.
  std::call_once(gDllInit, [] {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    app->m_hInstance = AfxGetInstanceHandle();
    gDllOk = app->InitInstance() != FALSE;
    // Set even when InitInstance failed, so AfxDllTermApp still calls ExitInstance then.
    gDllStarted = true;
  });
  return gDllOk;
}

void AfxDllTermApp() {
  if (!gDllStarted) return;
  gDllStarted = false;
  if (CWinApp* app = AfxGetApp()) app->ExitInstance();
}
