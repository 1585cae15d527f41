#include "viewer/base/strings8.h"

#include <cctype>
#include <cstring>

#include "viewer/base/lineends.h"
#include "viewer/base/string_scan.h"

namespace {

unsigned char lowerOf(char c) {
  return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

template <class Map>
int16_t compareWith(const char* a, const char* b, Map map) {
  for (;; ++a, ++b) {
    if (!*a) return *b ? -1 : 0;
    if (!*b) return 1;
    const unsigned ca = map(*a), cb = map(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
}

unsigned char sameByte(char c) { return static_cast<unsigned char>(c); }

}  // namespace

void strCopyC(const char* source, char* destination) { std::strcpy(destination, source); }

void strCopyCPad(const char* source, char* destination, size_t n) {
  size_t i = 0;
  for (; i < n && source[i]; ++i) destination[i] = source[i];
  for (; i < n; ++i) destination[i] = 0;
}

void strCopyCMax(const char* source, char* destination, size_t n) {
  size_t i = 0;
  for (; i < n && source[i]; ++i) destination[i] = source[i];
  destination[i] = 0;
}

void strAppendCharC(char character, char* string) {
  const size_t n = std::strlen(string);
  string[n] = character;
  string[n + 1] = 0;
}

void strAppendC(const char* source, char* destination) { std::strcat(destination, source); }

size_t strLengthC(const char* string) { return string ? std::strlen(string) : 0; }

int16_t strCompareC(const char* a, const char* b) { return compareWith(a, b, sameByte); }
int16_t strCompareCNoCase(const char* a, const char* b) { return compareWith(a, b, lowerOf); }

const char* strFindC(const char* text, const char* pattern) { return strscan::find(text, pattern, sameByte); }
const char* strFindCNoCase(const char* text, const char* pattern) { return strscan::find(text, pattern, lowerOf); }

const char* strFindCharC(char character, const char* string) { return strscan::findChar(character, string); }

void strSkipPastChar(const char** cursor, char character) { strscan::skipPastChar(cursor, character); }

int strNextToken(const char** cursor, char* buffer, char delimiter) {
  return strscan::nextToken(cursor, buffer, delimiter);
}

void strLowerC(char* string) {
  for (; *string; ++string) *string = static_cast<char>(lowerOf(*string));
}

uint8_t strCToCounted(char* string) {
  size_t n = std::strlen(string);
  if (n > 255) n = 255;
  std::memmove(string + 1, string, n);
  string[0] = static_cast<char>(n);
  return static_cast<uint8_t>(n);
}

void strTrimTrailingZeros(char* string) {
  const char sep = strGetDecimalSeparator();
  if (!std::strchr(string, sep)) return;
  size_t n = std::strlen(string);
  while (n > 0 && string[n - 1] == '0') --n;
  if (n > 0 && string[n - 1] == sep) --n;
  string[n] = 0;
}
