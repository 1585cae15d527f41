#include "viewer/base/winpath.h"

#include <vector>

namespace {

bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

void putUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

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
  std::string out;
  for (size_t i = 0; text && text[i]; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    putUtf8(out, c);
  }
  return out;
}

std::u16string pathFromUtf8(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    char32_t c = 0xFFFD;
    size_t len = 1;
    if (b < 0x80) c = b;
    else if (b >= 0xC2 && b < 0xE0) len = 2, c = b & 0x1F;
    else if (b >= 0xE0 && b < 0xF0) len = 3, c = b & 0x0F;
    else if (b >= 0xF0 && b < 0xF5) len = 4, c = b & 0x07;
    bool ok = len == 1 || i + len <= text.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (t & 0x3F);
    }
    if (!ok) c = 0xFFFD, len = 1;
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += len;
  }
  return out;
}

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
