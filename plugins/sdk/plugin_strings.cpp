#include "plugins/sdk/plugin_strings.h"

#include <cstring>
#include <mutex>
#include <string>

#include "platform/orvik/error_state.h"
#include "platform/orvik/xstring.h"
#include "platform/win32/nls/nls.h"
#include "plugins/sdk/plugin_registration.h"

namespace {

const ModuleString* gTable = nullptr;
size_t gCount = 0;

const ModuleString* findModuleString(UINT id) {
  for (size_t i = 0; i < gCount; ++i)
    if (gTable[i].id == id) return &gTable[i];
  return nullptr;
}

// The module's own table: the 16-bit text first, else the 8-bit one.
int loadFromModule(UINT id, BSTR* out) {
  const ModuleString* entry = findModuleString(id);
  if (!entry) return 0;
  if (entry->wide) {
    *out = SysAllocString(entry->wide);
    return *out != nullptr;
  }
  return entry->ansi ? ansiToBstr(entry->ansi, -1, out) : 0;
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
  uStringDispose(copy);
  return *out != nullptr;
}

}  // namespace

void orvikSetModuleStrings(const ModuleString* table, size_t count) {
  gTable = table;
  gCount = table ? count : 0;
}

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

int loadModuleString(const StringsModule&, UINT id, BSTR* out) {
  if (!out) return 0;
  *out = nullptr;
  return loadFromModule(id, out) || loadFromFramework(id, out);
}

int ansiLength(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

int ansiToBstr(const char* text, int length, BSTR* out) {
  if (!out) return 0;
  *out = nullptr;
  if (length < 0) length = ansiLength(text);
  if (length == 0) {
    *out = SysAllocStringLen(nullptr, 0);
    if (!*out) uerNoError_func(kErrOutOfMemory, 0, 0, 0, "OrvikUString", 100);
    return *out != nullptr;
  }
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
  if (MultiByteToWideChar(CP_ACP, 0, text, length, result, units) != units) {
    SysFreeString(result);
    uerNoError_func(kErrConversion, 0, 0, 0, "OrvikUString", 109);
    return 0;
  }
  *out = result;
  return 1;
}

void freeBstr(BSTR text) { SysFreeString(text); }
