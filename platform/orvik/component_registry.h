#pragma once
// The component registry: the framework's record of the components that
// plug-in modules offer, kept in the registry store under HKEY_CLASSES_ROOT:
//
//   CLSID\{clsid}                        (default) display name; values
//                                        "ComponentWord1", "ComponentWord2",
//                                        "ComponentFlags" (DWORD)
//   CLSID\{clsid}\InprocServer32         (default) module path
//   CLSID\{clsid}\ProgID                 (default) ProgID
//   CLSID\{clsid}\Implemented Categories\{category}
//   <ProgID>                             (default) display name
//   <ProgID>\CLSID                       (default) {clsid}
//   Component Categories\{category}      made when missing
//
// A ProgID is at most 39 characters of letters, digits and '.', '_' and '-'
// (and so never names another key); the module path must be absolute.

#include <string>
#include <vector>

#include "platform/com/unknown.h"

// {0F3C2B6E-8D4A-4F1B-9E27-3A5C6D7E8F90}
constexpr IID IID_IComponentRegistry = {0x0F3C2B6E, 0x8D4A, 0x4F1B, {0x9E, 0x27, 0x3A, 0x5C, 0x6D, 0x7E, 0x8F, 0x90}};

struct IComponentRegistry : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE registerComponent(const char* modulePath, REFCLSID clsid, const char* progID,
                                                      const char* displayName, DWORD word1, DWORD word2,
                                                      DWORD flags, REFGUID category) = 0;
  // Removes what registerComponent wrote (S_OK also when nothing was there).
  virtual HRESULT STDMETHODCALLTYPE unregisterComponent(REFCLSID clsid, const char* progID) = 0;
  // The braced text of a class id; E_INVALIDARG when the buffer is shorter than 39.
  virtual HRESULT STDMETHODCALLTYPE clsidToString(REFCLSID clsid, char* buffer, ULONG size) = 0;
  virtual HRESULT STDMETHODCALLTYPE countComponents(REFGUID category, LONG* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE getComponent(REFGUID category, LONG index, CLSID* clsid) = 0;
  // ProgID and display name (cut to the buffers); E_FAIL for an unknown class.
  virtual HRESULT STDMETHODCALLTYPE getComponentInfo(REFCLSID clsid, char* progID, ULONG progIDSize,
                                                     char* displayName, ULONG displayNameSize) = 0;

 protected:
  ~IComponentRegistry() = default;
};

// The process's component registry (not counted: it lives as long as the process).
IComponentRegistry* com_getComponentRegistryInterface();

// The class ids registered for a category, in registry order.
std::vector<CLSID> comregComponentsOfCategory(REFGUID category);

// Registers the plug-in modules the framework finds: every "*.so" of `folder`
// (null: the folder of the running program) that exports DllRegisterServer is
// loaded and asked to register itself. The number of modules that did.
long comregRegisterModules(const char* folder = nullptr);
