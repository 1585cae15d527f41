#include "platform/com/type_library.h"

#include <sys/stat.h>

#include <string>

HRESULT LoadTypeLib(LPCOLESTR path, ITypeLib** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!path) return E_INVALIDARG;
  std::string narrow;
  for (; *path; ++path) narrow += *path < 0x80 ? static_cast<char>(*path) : '?';
  struct stat st;
  return stat(narrow.c_str(), &st) == 0 ? TYPE_E_UNSUPFORMAT : TYPE_E_CANTLOADLIBRARY;
}

HRESULT RegisterTypeLib(ITypeLib* library, LPCOLESTR, LPCOLESTR) { return library ? S_OK : E_INVALIDARG; }
