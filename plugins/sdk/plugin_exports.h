#pragma once
// The bodies of the four exports of a plug-in module. Each plug-in defines the
// exported functions in its own sources and forwards to these:
//
//   STDAPI DllCanUnloadNow() { return orvikDllCanUnloadNow(); }
//   STDAPI DllGetClassObject(REFCLSID c, REFIID i, void** o) { return orvikDllGetClassObject(c, i, o); }
//   STDAPI DllRegisterServer() { return orvikDllRegisterServer(); }
//   STDAPI DllUnregisterServer() { return orvikDllUnregisterServer(); }

#include "platform/com/unknown.h"

HRESULT orvikDllCanUnloadNow();
// The class object of one of the module's factories; starts the module first.
HRESULT orvikDllGetClassObject(REFCLSID clsid, REFIID iid, void** out);
// Every factory's UpdateRegistry(TRUE): S_OK, or E_FAIL when one fails.
HRESULT orvikDllRegisterServer();
// Every factory's UpdateRegistry(FALSE): E_FAIL when one fails; otherwise frees
// the library the application object keeps and points the module's resources
// back at the module itself; S_OK.
HRESULT orvikDllUnregisterServer();
