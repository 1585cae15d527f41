#pragma once
// Registration of a plug-in's components in the framework's component registry,
// and the plug-in module's own file name.

#include <cstddef>

#include "platform/com/unknown.h"

// Registers the component with the module's path (as the file system spells
// it); with `threadingBoth` also writes ThreadingModel "Both" under the class's
// InprocServer32 key. S_OK when every step succeeded, else E_FAIL; a failed
// registration writes no threading model.
HRESULT registerComponent(REFCLSID clsid, const char* progID, const char* displayName, DWORD word1, DWORD word2,
                          DWORD flags, REFGUID category, BOOL threadingBoth);
HRESULT unregisterComponent(REFCLSID clsid, const char* progID);

constexpr size_t kModulePathSize = 260;
// The plug-in module's full path into `buffer` (kModulePathSize bytes), its last
// component spelled as in its folder's entry. S_OK, or E_FAIL without a name.
HRESULT getModulePath(char* buffer);
// The module's base name without folder and extension ("???" without one), in
// one static buffer.
const char* getResourceModulePath();
