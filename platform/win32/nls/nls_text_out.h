#pragma once
// Hands a text to a caller the way the locale functions do: converted to a
// code page, terminated, the size asked for when `size` is 0.

#include <string_view>

#include "platform/win32/types.h"

namespace nls {

// `utf8` in code page `page`; returns the bytes written with the terminator, or
// 0 with ERROR_INSUFFICIENT_BUFFER (a negative size: ERROR_INVALID_PARAMETER).
int putText(std::string_view utf8, UINT page, LPSTR out, int size);

}  // namespace nls
