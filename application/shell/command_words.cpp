#include "application/shell/command_words.h"

namespace {
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
}  // namespace

std::vector<std::u16string> splitCommandWords(std::u16string_view text) {
  std::vector<std::u16string> words;
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  while (i < text.size()) {
    std::u16string word;
    if (text[i] == u'"') {
      // The framework writes a quote inside a quoted word as \" (a file name
      // may hold one); any other backslash stands for itself.
      ++i;
      while (i < text.size() && text[i] != u'"') {
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'"') ++i;
        word += text[i++];
      }
      if (i < text.size()) ++i;  // the closing quote
    } else {
      const size_t start = i;
      while (i < text.size() && text[i] != u' ') ++i;
      word.assign(text.substr(start, i - start));
    }
    // An empty pair of quotes names nothing.
    if (!word.empty()) words.push_back(std::move(word));
    while (i < text.size() && isBlank(text[i])) ++i;
  }
  return words;
}

std::vector<std::u16string> commandLineFiles(std::u16string_view text) {
  std::vector<std::u16string> files;
  for (auto& word : splitCommandWords(text))
    if (word != u"-debug") files.push_back(std::move(word));
  return files;
}
