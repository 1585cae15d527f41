#pragma once
// The Windows code page a caller's code page number stands for.

#include "platform/win32/types.h"

namespace nls {

// CP_ACP and CP_THREAD_ACP are 1252, CP_OEMCP is 437; other numbers stand for themselves.
UINT pageId(UINT codePage);

}  // namespace nls
