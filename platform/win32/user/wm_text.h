#pragma once
// Text of the window layer: windows keep 16-bit text; the A calls convert in
// code page 1252, the system's ANSI code page.

#include <string>

#include "platform/win32/types.h"

namespace wm {

std::u16string widen(const char* text);
std::u16string widen(const char* text, size_t length);
std::string narrow(const std::u16string& text);
char16_t widenChar(unsigned char c);
unsigned char narrowChar(char16_t c);  // '?' for characters outside the code page

// ASCII case-insensitive comparison (class names, property names).
bool equalNoCase(const std::string& a, const std::string& b);

// Copies text into a caller buffer of `size` units, always terminated when size
// > 0; answers the units copied without the terminator.
int copyOut(const std::u16string& text, LPWSTR buffer, int size);
int copyOut(const std::string& text, LPSTR buffer, int size);

}  // namespace wm
