#pragma once
// BSTR: a 16-bit text with its byte length in the 4 bytes before the first
// character and a zero unit after the last. A null BSTR is the empty text.

#include "platform/com/guid_text.h"

using BSTR = OLECHAR*;

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT count);  // text may be null: zeroed units
BSTR SysAllocStringByteLen(const char* bytes, UINT size);
INT SysReAllocString(BSTR* target, const OLECHAR* text);
INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT count);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);
