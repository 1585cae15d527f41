/*
 * Each body switches to the module's own MFC state before it calls MFC, because the host calls in
 * with another module state current.
 */
#include "plugins/sdk/plugin_exports.h"

#include "platform/mfc/mfc.h"
#include "plugins/sdk/plugin_app.h"

HRESULT orvikDllCanUnloadNow() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxDllCanUnloadNow();
}

HRESULT orvikDllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Cleared before the start is tried, so a failed start still leaves the caller a null pointer.
  if (out) *out = nullptr;
  if (!AfxDllInitApp()) return E_FAIL;
  return AfxDllGetClassObject(clsid, iid, out);
}

HRESULT orvikDllRegisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return COleObjectFactory::UpdateRegistryAll(TRUE) ? S_OK : E_FAIL;
}

HRESULT orvikDllUnregisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!COleObjectFactory::UpdateRegistryAll(FALSE)) return E_FAIL;
  if (COrvikApp* app = orvikGetApp()) app->freeLibrary();
  AfxSetResourceHandle(AfxGetInstanceHandle());
  return S_OK;
}
