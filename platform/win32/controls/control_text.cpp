// Text conversions of the controls.
#include "platform/win32/controls/control_text.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/nls/nls.h"

// The window layer tells, when it can, which form the current message came in.
bool usrMessageFromUnicode() __attribute__((weak));

namespace ctl {

// Converts in two passes, first measuring and then filling. The explicit length keeps embedded
// nulls and leaves the terminator out of the count. A failed measurement gives an empty string.
std::u16string widen(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(std::max(n, 0)), u'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// Goes through the ANSI code page, so characters it lacks are replaced and don't survive a round
// trip through widen.
std::string narrow(const std::u16string& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The function is a weak symbol whose address is null when nothing defines it; testing the address
// first avoids a call through null.
bool callerUnicode() { return usrMessageFromUnicode ? usrMessageFromUnicode() : false; }

std::u16string textArg(LPARAM lParam, bool unicode) {
  if (!lParam) return {};
  if (unicode) return std::u16string(reinterpret_cast<LPCWSTR>(lParam));
  return widen(reinterpret_cast<LPCSTR>(lParam));
}

// A positive size includes the terminator: "Hello" with size 4 copies "Hel" and answers 3, and
// size 1 writes only the terminator and answers 0. A negative size turns the limit off, so the
// buffer must hold the text plus one unit.
LRESULT textOut(const std::u16string& text, LPARAM buffer, long size, bool unicode) {
  if (!buffer || size == 0) return 0;
  if (unicode) {
    size_t n = text.size();
    if (size > 0) n = std::min(n, static_cast<size_t>(size - 1));
    auto* out = reinterpret_cast<LPWSTR>(buffer);
    std::memcpy(out, text.data(), n * sizeof(char16_t));
    out[n] = 0;
    return static_cast<LRESULT>(n);
  }
  // Converted before the limit is applied, because size counts bytes here and a character may take
  // more than one.
  std::string a = narrow(text);
  size_t n = a.size();
  if (size > 0) n = std::min(n, static_cast<size_t>(size - 1));
  auto* out = reinterpret_cast<LPSTR>(buffer);
  std::memcpy(out, a.data(), n);
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

// Leaves out the terminator, so a buffer for textOut needs one unit more. The ANSI length needs a
// full conversion.
LRESULT textLength(const std::u16string& text, bool unicode) {
  return static_cast<LRESULT>(unicode ? text.size() : narrow(text).size());
}

namespace {
// Folds A to Z only; accented and other letters compare by exact value.
char16_t lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }
}  // namespace

// Orders by folded UTF-16 units, not by language rules. When one text is the start of the other
// the shorter comes first: "ab" against "ABC" gives -1.
int compareNoCase(const std::u16string& a, const std::u16string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = lower(a[i]), y = lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool equalNoCase(const std::u16string& a, const std::u16string& b) { return compareNoCase(a, b) == 0; }

bool startsNoCase(const std::u16string& text, const std::u16string& prefix) {
  // Keeps text[i] in range below. An empty prefix passes and matches any text.
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != lower(prefix[i])) return false;
  return true;
}

}  // namespace ctl
