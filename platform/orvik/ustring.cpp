#include "platform/orvik/ustring.h"

#include <cstdlib>
#include <cstring>

uString uStringNew(const WCHAR* chars, size_t count) {
  auto* s = static_cast<WCHAR*>(std::malloc((count + 1) * sizeof(WCHAR)));
  if (!s) return nullptr;
  if (count) std::memcpy(s, chars, count * sizeof(WCHAR));
  s[count] = 0;
  return s;
}

size_t uStringLength(const WCHAR* s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

void uStringDispose(uString s) { std::free(s); }
