/*
 * Hands a plug-in's error reports and its choice of quiet or reporting mode to the framework's
 * error state, with the module named by its base file name.
 */
#include "plugins/sdk/plugin_errors.h"

#include "platform/orvik/error_state.h"
#include "platform/orvik/pascal_text.h"
#include "plugins/sdk/plugin_registration.h"

HRESULT reportModuleError(long number, const StringsModule&, long arg1, long arg2, const WCHAR* message,
                          const char* source, long line) {
  char text[516] = {0};
  // Without a message the framework gets null below, not this empty buffer.
  if (message) uStringToIsoString(message, text, sizeof text);
  const long taken = uerNoModuleErr_func(number, getResourceModulePath(), message ? text : nullptr, arg1, arg2,
                                         nullptr, source, line);
  return taken ? S_OK : E_FAIL;
}

bool setErrorModeChecked() { return uerSetMode_func(kErrModeSilent, "OrvikPlugIn", 0) == kErrModeSilent; }

void setErrorMode(bool quiet) { uerSetMode_func(quiet ? kErrModeSilent : kErrModeReport, "OrvikPlugIn", 0); }
