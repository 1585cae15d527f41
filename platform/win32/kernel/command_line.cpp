// The Windows rules of argument quoting, as the C runtime applies them.
#include <cstring>

#include "platform/win32/kernel/process.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> krnSplitCommandLine(const char* commandLine) {
  std::vector<std::string> words;
  if (!commandLine) return words;
  const char* p = commandLine;
  while (isBlank(*p)) ++p;
  if (!*p) return words;

  // The program name: up to the closing quote, or to the first blank; no escapes.
  std::string program;
  if (*p == '"') {
    for (++p; *p && *p != '"'; ++p) program += *p;
    if (*p == '"') ++p;
  } else {
    for (; *p && !isBlank(*p); ++p) program += *p;
  }
  words.push_back(program);

  for (;;) {
    while (isBlank(*p)) ++p;
    if (!*p) break;
    std::string word;
    bool quoted = false;
    while (*p && (quoted || !isBlank(*p))) {
      if (*p == '\\') {
        size_t slashes = 0;
        while (*p == '\\') ++slashes, ++p;
        if (*p == '"') {
          word.append(slashes / 2, '\\');
          if (slashes % 2) {
            word += '"';
            ++p;
          }
        } else {
          word.append(slashes, '\\');
        }
      } else if (*p == '"') {
        if (quoted && p[1] == '"') {  // "" inside quotes is one literal quote
          word += '"';
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        word += *p++;
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::string krnQuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, '\\');
  out += '"';
  return out;
}
