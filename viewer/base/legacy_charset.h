#pragma once
// The 8-bit character set of older documents and its mapping to and from the
// Windows character set (code page 1252).

#include <cstddef>

// The number of bytes that expansion adds: 2 for every 0xC9 ("...") and 3
// for every 0xAA ("(tm)").
size_t strCountLegacyExtra(const unsigned char* bytes, size_t n);
// Expands and maps n legacy bytes into a terminated string; the destination
// holds n + strCountLegacyExtra + 1 bytes. Answers the length written.
size_t strFromLegacyBytes(const unsigned char* source, char* destination, size_t n);
// Maps Windows text into legacy bytes, up to the terminator or n bytes, and
// terminates the output (n + 1 bytes). Answers its length.
size_t strToLegacyBytes(const char* source, unsigned char* destination, size_t n);
