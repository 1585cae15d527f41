#pragma once
// Length-prefixed ("Pascal") 8-bit texts and number texts: a count byte, then
// at most 255 characters. Every writer takes the size of its buffer and cuts
// to it.

#include <cstddef>

#include "platform/win32/types.h"

using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;

// The four characters of a code (first character from the high byte).
void upsType2PStr(DWORD type, StringPtr out);  // out: at least 5 bytes
// A C text of at most size - 1 characters.
void upsPStr2CStr(ConstStringPtr in, char* out, size_t size);
void upsCStr2PStr(const char* in, StringPtr out, size_t size);
void upsChar2PStr(char c, StringPtr out);
// The shortest text of `value` with at most `decimals` decimals ("2.5").
void upsDouble2PStr(double value, long decimals, StringPtr out, size_t size = 256);
// The number a text begins with ('.' or ',' as the decimal mark); 0.0 for none.
double ups2Double(ConstStringPtr text);
// Whether `text` is one of the entries of a ';'-separated list (case ignored).
bool upsInList(ConstStringPtr text, const char* list);

// 16-bit text to Latin-1 (characters beyond it become '?'), 0-terminated and
// cut to size - 1; the count written.
size_t uStringToIsoString(const WCHAR* text, char* out, size_t size);
// A counted 16-bit text (count of units first) to a 0-terminated 8-bit text.
size_t oiuIStrToCStr(const WCHAR* text, size_t count, char* out, size_t size);
