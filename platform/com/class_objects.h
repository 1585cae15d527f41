#pragma once
// Creating objects by class id.
//
// CoGetClassObject looks first in the class objects this process registered
// (CoRegisterClassObject), then in the registry store: the default value of
// HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 names the shared object, which
// is loaded once (LoadLibraryA) and asked through its DllGetClassObject.
// CoFreeUnusedLibraries unloads the loaded servers whose DllCanUnloadNow says S_OK.

#include <string>

#include "platform/com/guid_text.h"
#include "platform/com/unknown.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_ALL = 0x17;
constexpr DWORD CLSCTX_SERVER = 0x15;

constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;

// The four exports of an in-process server.
using DllGetClassObjectFunc = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);
using DllCanUnloadNowFunc = HRESULT (*)();
using DllRegisterServerFunc = HRESULT (*)();
using DllUnregisterServerFunc = HRESULT (*)();

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID serverInfo, REFIID iid, void** out);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags, LPDWORD cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
void CoFreeUnusedLibraries();

// ProgIDs: HKEY_CLASSES_ROOT\<ProgID>\CLSID holds the class id.
HRESULT CLSIDFromProgID(LPCOLESTR progID, CLSID* out);
HRESULT comClsidFromProgID(const std::string& progID, CLSID& out);
// The path registered for an in-process server; empty when none.
std::string comInprocServerPath(REFCLSID clsid);
