#pragma once
// Type libraries. Automation here is in-process only and takes its member
// names from dispatch maps, so no type library is read: LoadTypeLib answers
// TYPE_E_CANTLOADLIBRARY for a missing file and TYPE_E_UNSUPFORMAT for any
// other, and RegisterTypeLib has nothing to register. Callers treat both as
// "no type library", which they already accept.

#include "platform/com/guid_text.h"
#include "platform/com/unknown.h"

constexpr HRESULT TYPE_E_CANTLOADLIBRARY = hresultFromBits(0x80029C4Au);
constexpr HRESULT TYPE_E_UNSUPFORMAT = hresultFromBits(0x80028019u);

struct ITypeLib : IUnknown {
 protected:
  ~ITypeLib() = default;
};

HRESULT LoadTypeLib(LPCOLESTR path, ITypeLib** out);
HRESULT RegisterTypeLib(ITypeLib* library, LPCOLESTR path, LPCOLESTR helpFolder);
