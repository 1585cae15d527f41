/*
 * Text-only helpers for paths, which never touch the file system.
 */
#include "platform/win32/kernel/path_text.h"

#include <cstring>
#include <strings.h>

namespace krn {

std::string posixPath(const char* path) {
  std::string p(path ? path : "");
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

bool endsWithNoCase(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  // The size test comes first, so the pointer never starts before the text.
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

}  // namespace krn
