#pragma once
// UTF-8 (inside the library) to and from the 16-bit text of its interfaces.
// Strings that an interface hands out are framework strings (uString).

#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace qcore {

std::u16string utf8ToUtf16(std::string_view s);
std::string utf16ToUtf8(std::u16string_view s);
// A new framework string (free with uStringDispose); null when memory runs out.
WCHAR* qcStringNew(std::string_view utf8);

}  // namespace qcore
