#pragma once
// The two process-wide text conventions: the line-end mode of text written
// out (text in memory ends its lines with CR alone) and the decimal separator
// of number text.

#include <cstddef>
#include <cstdint>

enum LineEndMode : int16_t {
  kLineEndCR = 0,
  kLineEndLF = 1,
  kLineEndCRLF = 2,
};

void strSetLineEndMode(int16_t mode, char decimalSeparator);
int16_t strGetLineEndMode();
char strGetDecimalSeparator();
void strSetDecimalSeparator(char separator);
// "\r", "\n" or "\r\n" by the current mode; null for any other mode.
const char* strGetLineEnd();
void strAppendLineEnd(char* string);
// Rewrites the CR line ends of a string in place into the current (or the
// given) mode. `capacity` is the size of the string's buffer in bytes; when the
// converted text would not fit, the string stays as it is and the answer is false.
bool strConvertLineEnds(char* string, size_t capacity);
bool strConvertLineEndsTo(char* string, size_t capacity, int16_t mode);
