#pragma once
// Scanning of NUL-terminated text, shared by the 8-bit and the 16-bit string
// functions: finding a pattern (through a character map, for the case-blind
// forms), finding a character, stepping past one, and cutting tokens.

#include <cstddef>

namespace strscan {

// The first place `pattern` stands in `text` when both are seen through `map`;
// `text` itself for an empty pattern, null when it is not there.
template <class C, class Map>
const C* find(const C* text, const C* pattern, Map map) {
  if (!*pattern) return text;
  for (; *text; ++text) {
    size_t i = 0;
    while (pattern[i] && text[i] && map(text[i]) == map(pattern[i])) ++i;
    if (!pattern[i]) return text;
  }
  return nullptr;
}

template <class C>
const C* findChar(C character, const C* string) {
  for (; *string; ++string)
    if (*string == character) return string;
  return nullptr;
}

// Moves the cursor past the next `character`, or to the end.
template <class C>
void skipPastChar(const C** cursor, C character) {
  const C* p = *cursor;
  while (*p && *p != character) ++p;
  if (*p) ++p;
  *cursor = p;
}

// Copies the text up to the next `delimiter` (or the end) into `buffer` and
// moves the cursor past the delimiter; 0 when the cursor was at the end.
template <class C>
int nextToken(const C** cursor, C* buffer, C delimiter) {
  const C* p = *cursor;
  if (!*p) return 0;
  while (*p && *p != delimiter) *buffer++ = *p++;
  *buffer = 0;
  if (*p) ++p;
  *cursor = p;
  return 1;
}

}  // namespace strscan
