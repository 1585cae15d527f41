#pragma once
// UTF-16 and UTF-8 for names and paths that come in 16-bit text (inside the layer).

#include <optional>
#include <string>

#include "platform/win32/types.h"

namespace krn {

// Null when the text holds an unpaired surrogate.
std::optional<std::string> utf8FromUtf16(const char16_t* text);
std::u16string utf16FromUtf8(const std::string& text);

}  // namespace krn
