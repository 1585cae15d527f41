#pragma once
// Strings files: the numbered user texts of a program or plug-in.
//
// A strings file is UTF-8 text named "<name>.strings" (a language other than the
// default first tries "<name>.<language>.strings"). Each line holds one text:
//
//     # a comment line; empty lines are ignored too
//     30 Save the changes to "%s"?
//     1000 Out of memory.\nClose some windows and try again.
//
// the number in decimal, one blank or tab, then the text up to the end of the
// line. In the text \n, \r, \t and \\ stand for a line break, a carriage return,
// a tab and a backslash. A number given twice keeps its last text. A byte-order
// mark at the start is skipped.
//
// Files are looked up by name in the strings folders: those added with
// ursAddStringsFolder (latest first), then the running program's folder. A name
// holding a '/' is a path (".strings" is added when missing). Files are read
// once and kept.

#include <optional>
#include <string>
#include <string_view>

// Adds a folder in which strings files are looked up before the others.
void ursAddStringsFolder(const std::string& folder);
// Forgets every file read so far (for tools and tests that rewrite them).
void ursFlushStringsCache();
// The text `number` of the strings file `name` in `language` (0 = default).
std::optional<std::u16string> ursLoadString(std::string_view name, long number, long language);
// Parses the contents of a strings file; bad lines are skipped.
// Calls `put(number, text)` for every text.
template <class Put>
void ursParseStrings(std::string_view contents, Put&& put);

// ---- implementation of the parser (header-only so that the fuzz target and the
// loader share it) ----
#include "platform/orvik/text_codec.h"

template <class Put>
void ursParseStrings(std::string_view text, Put&& put) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    size_t i = 0;
    long number = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i < 10) number = number * 10 + (line[i++] - '0');
    if (i == 0 || i >= line.size() || (line[i] != ' ' && line[i] != '\t')) continue;
    std::string value;
    for (size_t k = i + 1; k < line.size(); ++k) {
      char c = line[k];
      if (c == '\\' && k + 1 < line.size()) {
        char e = line[++k];
        value += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
      } else {
        value += c;
      }
    }
    put(number, ucpUTF8ToUTF16(value));
  }
}
