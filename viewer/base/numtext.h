#pragma once
// Numbers to 8-bit text and back, with the process-wide decimal separator.

#include <cstdint>

// Appends an optional blank, '-' for negative values and the digits; answers
// the number of characters appended.
int strAppendLong(int32_t value, char* string, bool leadingBlank);
// Appends the value rounded half away from zero to |decimals| places. Trailing
// zeros are trimmed unless decimals is negative.
void strAppendReal(double value, char* string, bool leadingBlank, int decimals);
// Text to numbers: 1 when a number was read, else 0; the out value is always
// set (0 when none). Values beyond 32 bits clamp to the range.
int strToLong(const char* string, int32_t* out);
int strToReal(const char* string, double* out);
int strToRealExp(const char* string, double* out);
// The same with '.' as the decimal separator, whatever the process's is: the
// numbers of file formats.
int strToRealExpPoint(const char* string, double* out);
