#pragma once
// 16-bit text (String16): zero-terminated UTF-16 code units, the form of all
// text users see, every file path and every text stored in documents. A twin
// of the 8-bit family: source first, comparisons answer -1, 0 or 1, lengths
// count characters, destinations are the caller's to size unless a capacity
// is given.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

using String16 = char16_t*;
using ConstString16 = const char16_t*;

void wstrCopy(const char16_t* source, char16_t* destination);
void wstrCopyMax(const char16_t* source, char16_t* destination, size_t n);
void wstrAppendChar(char16_t character, char16_t* string);
void wstrAppend(const char16_t* source, char16_t* destination);
// Keeps the destination below n characters; appends nothing when the
// destination's end does not lie within its first n characters.
void wstrAppendMax(const char16_t* source, char16_t* destination, size_t n);
size_t wstrLength(const char16_t* string);
int16_t wstrCompare(const char16_t* a, const char16_t* b);
int16_t wstrCompareN(const char16_t* a, const char16_t* b, long n);
int16_t wstrCompareNoCase(const char16_t* a, const char16_t* b);
int16_t wstrCompareNoCaseN(const char16_t* a, const char16_t* b, long n);
const char16_t* wstrFind(const char16_t* text, const char16_t* pattern);
const char16_t* wstrFindNoCase(const char16_t* text, const char16_t* pattern);
const char16_t* wstrFindChar(char16_t character, const char16_t* string);
void wstrSkipPastChar(const char16_t** cursor, char16_t character);
int wstrNextToken(const char16_t** cursor, char16_t* buffer, char16_t delimiter);
void wstrUpper(char16_t* string);
char16_t wstrCharToLower(char16_t character);
char16_t wstrCharToUpper(char16_t character);
const char16_t* wstrSkipBlanks(const char16_t* string);
void wstrTrimRight(char16_t* string);
void wstrTrimTrailingZeros(char16_t* string);
// Advances over digits, one leading sign and at most one decimal separator.
void wstrSkipNumber(const char16_t** cursor);

int wstrAppendLong(int32_t value, char16_t* string, bool leadingBlank);
void wstrAppendReal(double value, char16_t* string, bool leadingBlank, int decimals);
int wstrToLong(const char16_t* string, int32_t* out);
int wstrToReal(const char16_t* string, double* out);
// Replaces every ',' and '.' by the decimal separator.
void wstrLocalizeSeparators(char16_t* string);

void wstrAppendLineEnd(char16_t* string);
size_t wstrCountLineEnds(const char16_t* string);
// Rewrites line ends into CR in place (see the definition for the rule).
void wstrNormalizeLineEnds(char16_t* string);

// printf-style formatting with a 16-bit format. %s takes a 16-bit string,
// %S and %hs an 8-bit one, %c a 16-bit character; numbers as in C. The output,
// terminator included, never exceeds the capacity. Answers the length written.
int wstrFormat(char16_t* destination, size_t capacity, const char16_t* format, ...);
int wstrFormatV(char16_t* destination, size_t capacity, const char16_t* format, va_list args);

// An 8-bit ASCII text as a 16-bit string, for literals and tests.
void wstrFromAscii(const char* source, char16_t* destination);
