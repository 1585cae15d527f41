#pragma once
// UTF-8 (inside the library) to and from the 16-bit text of its interfaces.
// Strings that an interface hands out are framework strings (uString).

#include <string>
#include <string_view>

#include "platform/com/hresult.h"
#include "platform/win32/types.h"

namespace qcore {

// The platform's conversions (platform/win32/utf.h): invalid UTF-8 and
// unpaired surrogates become U+FFFD.
std::u16string utf8ToUtf16(std::string_view s);
std::string utf16ToUtf8(std::u16string_view s);
// A new framework string (free with uStringDispose); null when memory runs out.
WCHAR* qcStringNew(std::string_view utf8);
// An interface's out string: a new framework string in *out; E_POINTER without
// `out`, E_OUTOFMEMORY when it cannot be made.
HRESULT qcGiveString(WCHAR** out, std::string_view utf8);
// An interface's in string as UTF-8 (null is the empty string).
std::string qcText(const WCHAR* s);

}  // namespace qcore
