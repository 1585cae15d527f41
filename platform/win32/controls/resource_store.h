#pragma once
// The resources of the modules of this process, as registered at start-up.

#include <cstddef>

#include "platform/win32/types.h"

namespace ctl {

// The bytes of resource `name` of `type` in `module` (nullptr: the program),
// or nullptr with ERROR_RESOURCE_NAME_NOT_FOUND / ERROR_RESOURCE_TYPE_NOT_FOUND.
const void* findResourceData(HMODULE module, LPCSTR name, LPCSTR type, size_t* size);
// The same through a handle (an id of the store's table).
HRSRC findResourceHandle(HMODULE module, LPCSTR name, LPCSTR type);
const void* resourceData(HRSRC resource, size_t* size);

}  // namespace ctl
