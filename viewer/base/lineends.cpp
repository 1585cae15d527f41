#include "viewer/base/lineends.h"

#include <cstring>

namespace {
int16_t gLineEndMode = kLineEndCR;
char gDecimalSeparator = '.';
}  // namespace

void strSetLineEndMode(int16_t mode, char decimalSeparator) {
  gLineEndMode = mode;
  gDecimalSeparator = decimalSeparator;
}

int16_t strGetLineEndMode() { return gLineEndMode; }
char strGetDecimalSeparator() { return gDecimalSeparator; }
void strSetDecimalSeparator(char separator) { gDecimalSeparator = separator; }

const char* strGetLineEnd() {
  switch (gLineEndMode) {
    case kLineEndCR: return "\r";
    case kLineEndLF: return "\n";
    case kLineEndCRLF: return "\r\n";
    default: return nullptr;
  }
}

void strAppendLineEnd(char* string) {
  if (const char* end = strGetLineEnd()) std::strcat(string, end);
}

bool strConvertLineEnds(char* string, size_t capacity) {
  switch (gLineEndMode) {
    case kLineEndLF:
      for (char* p = string; *p; ++p)
        if (*p == '\r') *p = '\n';
      return true;
    case kLineEndCRLF: {
      const size_t n = std::strlen(string);
      size_t crs = 0;
      for (size_t i = 0; i < n; ++i) crs += string[i] == '\r';
      if (n + crs + 1 > capacity) return false;
      // Expand from the end so that nothing is overwritten before it moved.
      size_t to = n + crs;
      string[to] = 0;
      for (size_t from = n; from-- > 0;) {
        if (string[from] == '\r') string[--to] = '\n';
        string[--to] = string[from];
      }
      return true;
    }
    default:
      return true;
  }
}

bool strConvertLineEndsTo(char* string, size_t capacity, int16_t mode) {
  const int16_t previous = gLineEndMode;
  gLineEndMode = mode;
  const bool ok = strConvertLineEnds(string, capacity);
  gLineEndMode = previous;
  return ok;
}
