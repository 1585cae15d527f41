#include "viewer/base/winpath.h"

#include <vector>

#include "platform/win32/utf.h"

namespace {

bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }


// Splits a path into its root ("/" or "") and its resolved components.
bool resolve(const std::u16string& path, bool& absolute, std::vector<std::u16string>& parts) {
  size_t i = 0;
  absolute = false;
  if (path.size() >= 2 && pathIsSeparator(path[0]) && pathIsSeparator(path[1])) {
    absolute = true;  // a share: \\server\share\...
    i = 2;
  } else if (path.size() >= 2 && isLetter(path[0]) && path[1] == u':') {
    i = 2;  // a drive: X:\... is absolute; X:name is relative to the current folder
    if (i < path.size() && pathIsSeparator(path[i])) absolute = true;
  } else if (!path.empty() && pathIsSeparator(path[0])) {
    absolute = true;
  }
  std::u16string part;
  auto flush = [&]() -> bool {
    if (part.empty() || part == u".") {
    } else if (part == u"..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else {
      parts.push_back(part);
    }
    part.clear();
    return true;
  };
  for (; i < path.size(); ++i) {
    if (pathIsSeparator(path[i])) {
      if (!flush()) return false;
    } else {
      part += path[i];
    }
  }
  return flush();
}

}  // namespace

std::string pathUtf8(const char16_t* text) {
  return text ? utfUtf16ToUtf8(std::u16string_view(text)) : std::string();
}

std::u16string pathFromUtf8(const std::string& text) { return utfUtf8ToUtf16(text); }

bool pathToNative(const char16_t* path, std::string* out) {
  if (!path || !*path) return false;
  bool absolute;
  std::vector<std::u16string> parts;
  if (!resolve(path, absolute, parts)) return false;
  std::u16string joined = absolute ? u"/" : u"";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) joined += u'/';
    joined += parts[i];
  }
  if (joined.empty()) joined.push_back(u'.');
  *out = pathUtf8(joined.c_str());
  return true;
}

bool pathStaysInside(const char16_t* name) {
  if (!name || !*name) return false;
  const std::u16string text(name);
  if (pathIsSeparator(text[0]) || (text.size() >= 2 && isLetter(text[0]) && text[1] == u':')) return false;
  bool absolute;
  std::vector<std::u16string> parts;
  return resolve(text, absolute, parts) && !absolute;
}
