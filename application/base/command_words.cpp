#include "application/base/command_words.h"

namespace {
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// A word as the splitter reads it back: quoted when it holds a blank or a quote.
std::u16string quoted(const std::u16string& word) {
  if (!word.empty() && word.find_first_of(u" \t\"") == std::u16string::npos) return word;
  std::u16string out = u"\"";
  for (char16_t c : word) {
    if (c == u'"') out += u'\\';
    out += c;
  }
  return out + u"\"";
}

// `name` taken against `folder`, without its "." steps. ".." stays: the folder
// before it may be a link.
std::u16string absoluteName(const std::u16string& name, std::u16string_view folder) {
  if ((!name.empty() && name[0] == u'/') || folder.empty()) return name;  // no folder known: as given
  std::vector<std::u16string> parts;
  auto add = [&](std::u16string_view path) {
    size_t i = 0;
    while (i <= path.size()) {
      size_t end = path.find(u'/', i);
      if (end == std::u16string_view::npos) end = path.size();
      const std::u16string_view part = path.substr(i, end - i);
      if (!part.empty() && part != u".") parts.emplace_back(part);
      i = end + 1;
    }
  };
  add(folder);
  add(name);
  std::u16string out;
  for (const auto& part : parts) out += u"/" + part;
  return out.empty() ? u"/" : out;
}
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

std::u16string absoluteFileWords(std::u16string_view text, std::u16string_view folder) {
  std::u16string out;
  for (const std::u16string& word : splitCommandWords(text)) {
    if (!out.empty()) out += u' ';
    out += quoted(word == u"-debug" ? word : absoluteName(word, folder));
  }
  return out;
}
