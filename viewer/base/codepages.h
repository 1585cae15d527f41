#pragma once
// Conversions between 16-bit text and 8-bit text, by script and code page.
// Output sizes are byte sizes of the output buffer; results are byte lengths
// of the converted text. A null or zero-size output asks only for the length
// needed. When the output is too small, the text is cut at (size - 1) / 2
// characters and terminated.

#include <cstddef>
#include <cstdint>

// The script whose Windows code page is the system's ANSI code page; 0 when
// none is (which looks up as script 256).
uint16_t wstrGetProgramScript();
// The Windows code page of a script (0: script 256). A code page the system
// does not know is marked unavailable in the script table, and the answer is
// then the code page of script 256.
uint16_t wstrWindowsCodePageOf(uint16_t script);

// `length` is the input's byte count; 0 takes it up to the terminator.
size_t wstrFromAnsi(const char* bytes, char16_t* out, size_t length, size_t size);
// By the script of the string's own characters (class 0 uses script 256).
size_t wstrToAnsi(const char16_t* string, char* bytes, size_t size);
// Code page 1252.
size_t wstrFromBytesCp(const char* bytes, char16_t* out, size_t length, size_t size);
size_t wstrToBytesCp(const char16_t* string, char* bytes, size_t size);
// Code page 932.
size_t wstrFromShiftJis(const char* bytes, char16_t* out, size_t length, size_t size);
size_t wstrToShiftJis(const char16_t* string, char* bytes, size_t size);
// Any code page of the table.
size_t wstrFromCodePage(uint16_t codePage, const char* bytes, char16_t* out, size_t length, size_t size);
size_t wstrToCodePage(uint16_t codePage, const char16_t* string, char* bytes, size_t size);
// UTF-8 (platform/win32/utf.h). Characters beyond the 16-bit range become
// surrogate pairs and each maximal malformed part U+FFFD; a sequence that the
// end or a NUL cuts short is not consumed. The result is twice the number of
// input bytes consumed, whether or not output is written.
size_t wstrFromUtf8(const char* bytes, char16_t* out, size_t length, size_t size);
// The legacy character set of older documents (expanded, then code page 1252).
// Without an output the answer is twice the input length.
size_t wstrFromLegacyBytes(const char* bytes, char16_t* out, size_t length, size_t size);
// Into at most n - 1 legacy bytes and a terminator. Without an output the
// answer is the length of the intermediate 1252 text.
size_t wstrToLegacyBytes(const char16_t* string, char* bytes, size_t n);

// Text modes: 1 legacy set with CR line ends, 2 code page 1252 with CR LF,
// 3 code page 1252 with LF.
constexpr int kTextModeLegacy = 1;
constexpr int kTextModeWindowsCRLF = 2;
constexpr int kTextModeWindowsLF = 3;
size_t wstrToBytesByMode(const char16_t* string, char* bytes, size_t size, int mode, bool convertLineEnds);
// Always ends with the line ends normalised to CR (also for an unknown mode,
// which converts nothing).
size_t wstrFromBytesByMode(const char* bytes, char16_t* out, size_t size, int mode);

// One 8-bit character (one or two bytes) in the keyboard script's code page;
// the character when exactly one results, else 0. Also stored through out.
char16_t wstrCharFromBytes(const char* bytes, char16_t* out);
// What the byte at the index is in the code page of the script word (script
// id in the high byte, lookup flags in the low byte): -1 a lead byte of a
// double-byte character, 1 its trail byte, 0 a single-byte character.
int sysIsDbcsCharAt(const char* text, size_t index, uint16_t scriptWord);
