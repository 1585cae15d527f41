#pragma once
// Windows error codes from errno values (inside the layer).

#include "platform/win32/errors.h"

namespace krn {

// The Windows code for an errno value; ENOENT gives ERROR_FILE_NOT_FOUND.
DWORD errorFromErrno(int err);
// Sets the last error from errno and returns FALSE, for one-line failure paths.
BOOL failWithErrno();
BOOL failWith(DWORD code);

}  // namespace krn
