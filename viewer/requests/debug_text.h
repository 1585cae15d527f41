#pragma once
// Debugger output of 16-bit text.

// Converts the text to the ANSI code page (at most 1024 bytes) and passes it to
// OutputDebugStringA. Null is ignored.
void vwDebugOutput(const char16_t* text);
