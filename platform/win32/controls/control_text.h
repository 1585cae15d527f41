#pragma once
// Text of the controls: 16-bit inside, the caller's form (ANSI code page or
// UTF-16) at the message boundary.

#include <string>

#include "platform/win32/types.h"

namespace ctl {

std::u16string widen(const std::string& text);
std::string narrow(const std::u16string& text);

// Whether the message being handled came from a W caller (ANSI when unknown).
bool callerUnicode();
// A string argument of a message in the caller's form.
std::u16string textArg(LPARAM lParam, bool unicode);
// Copies `text` to a caller buffer in its form, terminated; `size` counts units
// (-1: the caller promised room for the whole text). Answers the units copied.
LRESULT textOut(const std::u16string& text, LPARAM buffer, long size, bool unicode);
// The length of `text` in units of the caller's form.
LRESULT textLength(const std::u16string& text, bool unicode);

// ASCII case-insensitive compare and prefix test (list box searches).
bool equalNoCase(const std::u16string& a, const std::u16string& b);
bool startsNoCase(const std::u16string& text, const std::u16string& prefix);
int compareNoCase(const std::u16string& a, const std::u16string& b);

}  // namespace ctl
