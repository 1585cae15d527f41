#pragma once
// 8-bit text: zero-terminated C strings and counted strings (a length byte
// followed by at most 255 characters). Copy and append take the source first;
// comparisons answer -1, 0 or 1. Destinations are the caller's to size.

#include <cstddef>
#include <cstdint>

void strCopyC(const char* source, char* destination);
void strCopyCPad(const char* source, char* destination, size_t n);
void strCopyCMax(const char* source, char* destination, size_t n);
void strAppendCharC(char character, char* string);
void strAppendC(const char* source, char* destination);
size_t strLengthC(const char* string);
// Byte-wise comparison of unsigned characters; a string that ends first is
// the smaller one.
int16_t strCompareC(const char* a, const char* b);
int16_t strCompareCNoCase(const char* a, const char* b);
const char* strFindC(const char* text, const char* pattern);
const char* strFindCNoCase(const char* text, const char* pattern);
const char* strFindCharC(char character, const char* string);
void strSkipPastChar(const char** cursor, char character);
int strNextToken(const char** cursor, char* buffer, char delimiter);
void strLowerC(char* string);
// Turns a C string into a counted string in place; longer strings keep their
// first 255 characters. Returns the length byte.
uint8_t strCToCounted(char* string);
void strTrimTrailingZeros(char* string);
