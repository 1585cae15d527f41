#pragma once
// GUIDs as text: the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with
// upper-case hex digits. Parsing accepts either case, and the form without braces.

#include <string>
#include <string_view>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

std::string guidToString(const GUID& guid);
bool guidFromString(std::string_view text, GUID& out);

// The 16-bit forms: StringFromGUID2 writes 39 characters with the zero and
// returns that count (0 when `size` is too small); CLSIDFromString gives
// CO_E_CLASSSTRING for text that is no GUID.
int StringFromGUID2(REFGUID guid, LPOLESTR out, int size);
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out);
HRESULT IIDFromString(LPCOLESTR text, IID* out);
