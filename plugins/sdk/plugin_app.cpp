#include "plugins/sdk/plugin_app.h"

#include "platform/orvik/orvik_com.h"
#include "platform/win32/kernel/module.h"

IMPLEMENT_DYNAMIC(COrvikApp, CWinApp)
IMPLEMENT_DYNAMIC(COrvikComObject, CCmdTarget)

BOOL COrvikApp::InitInstance() {
  AfxOleLockApp();
  if (comInit() < 0) return FALSE;
  m_comStarted = true;
  COleObjectFactory::RegisterAll();
  // Made after COM's table of class objects, so gone before it at exit: the
  // factories leave the table while it still exists.
  static struct FactoryRevoker {
    ~FactoryRevoker() { COleObjectFactory::RevokeAll(); }
  } revoker;
  return TRUE;
}

int COrvikApp::ExitInstance() {
  AfxOleUnlockApp();
  if (m_comStarted) comExit();
  m_comStarted = false;
  return CWinApp::ExitInstance();
}

void COrvikApp::freeLibrary() {
  if (m_library) FreeLibrary(m_library);
  m_library = nullptr;
}

COrvikApp* orvikGetApp() {
  CWinApp* app = AfxGetApp();
  return app && app->IsKindOf(RUNTIME_CLASS(COrvikApp)) ? static_cast<COrvikApp*>(app) : nullptr;
}
