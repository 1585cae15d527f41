#pragma once
// uString: a framework-allocated, 0-terminated 16-bit text handed across
// libraries (the core library takes and returns them). Free with uStringDispose.

#include <cstddef>

#include "platform/win32/types.h"

using uString = WCHAR*;

// A new copy of `count` units (0-terminated); nullptr when out of memory.
uString uStringNew(const WCHAR* chars, size_t count);
// The number of units before the terminating 0; 0 for nullptr.
size_t uStringLength(const WCHAR* s);
// Frees a uString; nullptr is accepted.
void uStringDispose(uString s);
