#pragma once
// 8-bit text of the A calls in the ANSI code page, to and from UTF-16.

#include <string>

#include "platform/win32/types.h"

// Converts `count` bytes (-1: up to the terminator).
std::u16string fntFromAnsi(LPCSTR text, int count);
// Converts to the ANSI code page, '?' for what it cannot hold.
std::string fntToAnsi(const std::u16string& text);
