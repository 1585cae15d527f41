/*
 * Turns text numbers and ANSI text into new BSTRs that the caller owns. loadModuleString tries the
 * module's own resources first and the framework's strings files second, and both loaders return 0
 * for a text they cannot deliver, which lets the search go on or end with a null result.
 */
#include "plugins/sdk/plugin_strings.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/orvik/error_state.h"
#include "platform/orvik/xstring.h"
#include "platform/win32/controls/resource_api.h"
#include "platform/win32/kernel/module.h"
#include "platform/win32/nls/nls.h"
#include "plugins/sdk/plugin_registration.h"

namespace {

constexpr int kWideCapacity = 2048;
constexpr int kAnsiCapacity = 4098;

// The module's own string resources: the 16-bit text, else the 8-bit one.
int loadFromModule(const StringsModule& module, UINT id, BSTR* out) {
  // The path is empty when orvikStringsModule could not find the module's file; the search then
  // goes straight to the framework.
  if (!module.path[0]) return 0;
  HMODULE library = LoadLibraryA(module.path);
  if (!library) return 0;
  int ok = 0;
  std::vector<char16_t> wide(kWideCapacity);
  if (int n = LoadStringW(library, id, wide.data(), kWideCapacity); n > 0) {
    *out = SysAllocStringLen(wide.data(), static_cast<UINT>(n));
    ok = *out != nullptr;
  } else {
    std::vector<char> ansi(kAnsiCapacity);
    if (int m = LoadStringA(library, id, ansi.data(), kAnsiCapacity); m > 0) ok = ansiToBstr(ansi.data(), m, out);
  }
  FreeLibrary(library);
  return ok;
}

// The framework's strings files, quietly: a text missing there is no error to show.
int loadFromFramework(UINT id, BSTR* out) {
  CXString text;
  bool found;
  {
    CErrorModeScope quiet(kErrModeSilent, "OrvikUString", 364);
    found = text.loadRsrc(getResourceModulePath(), static_cast<long>(id), 0);
  }
  if (!found) return 0;
  uString copy;
  {
    CErrorModeScope quiet(kErrModeSilent, "OrvikUString", 366);
    copy = text.getNewUString();
  }
  if (!copy) return 0;
  *out = SysAllocStringLen(copy, static_cast<UINT>(text.length()));
  // SysAllocStringLen has made its own copy, so this one is disposed of whether or not that
  // succeeded.
  uStringDispose(copy);
  return *out != nullptr;
}

}  // namespace

const StringsModule& orvikStringsModule() {
  static StringsModule module;
  static std::once_flag once;
  std::call_once(once, [] {
    std::memset(&module, 0, sizeof module);
    std::strcpy(module.name, "Strings");
    if (getModulePath(module.path) != S_OK) module.path[0] = 0;
  });
  return module;
}

int loadModuleString(const StringsModule& module, UINT id, BSTR* out) {
  if (!out) return 0;
  *out = nullptr;
  return loadFromModule(module, id, out) || loadFromFramework(id, out);
}

int ansiLength(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

int ansiToBstr(const char* text, int length, BSTR* out) {
  if (!out) return 0;
  *out = nullptr;
  // Any negative length means to measure the text; a null text measures 0 and gives an empty BSTR.
  if (length < 0) length = ansiLength(text);
  // MultiByteToWideChar treats a length of 0 as an error, so the empty text is built without it.
  if (length == 0) {
    *out = SysAllocStringLen(nullptr, 0);
    if (!*out) uerNoError_func(kErrOutOfMemory, 0, 0, 0, "OrvikUString", 100);
    return *out != nullptr;
  }
  // This first call just counts the 16-bit units; the second fills a BSTR of exactly that size.
  const int units = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
  if (units <= 0) {
    uerNoError_func(kErrConversion, 0, 0, 0, "OrvikUString", 109);
    return 0;
  }
  BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(units));
  if (!result) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "OrvikUString", 100);
    return 0;
  }
  // The result reaches *out after a full conversion, so a failure here leaves the caller null.
  if (MultiByteToWideChar(CP_ACP, 0, text, length, result, units) != units) {
    SysFreeString(result);
    uerNoError_func(kErrConversion, 0, 0, 0, "OrvikUString", 109);
    return 0;
  }
  *out = result;
  return 1;
}

void freeBstr(BSTR text) { SysFreeString(text); }
