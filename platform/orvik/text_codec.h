#pragma once
// Text conversions of the framework: UTF-8 and code page 1252 to and from UTF-16.
// Ill-formed UTF-8 becomes U+FFFD per bad sequence; unpaired surrogates become
// U+FFFD in UTF-8; characters 1252 lacks become '?'.

#include <string>
#include <string_view>

std::u16string ucpUTF8ToUTF16(std::string_view utf8);
std::string ucpUTF16ToUTF8(std::u16string_view text);
std::u16string ucp1252ToUTF16(std::string_view chars);
std::string ucpUTF16To1252(std::u16string_view text);
// The 1252 byte of one UTF-16 unit, or 0 when the code page lacks it.
unsigned char ucpUnitTo1252(char16_t unit);
