#include "platform/win32/kernel/text16.h"

#include "platform/win32/utf.h"

namespace krn {

std::optional<std::string> utf8FromUtf16(const char16_t* text) {
  bool lossless;
  std::string out = utfUtf16ToUtf8(std::u16string_view(text), &lossless);
  if (!lossless) return std::nullopt;
  return out;
}

// Bytes that are not valid UTF-8 become U+FFFD.
std::u16string utf16FromUtf8(const std::string& text) { return utfUtf8ToUtf16(text); }

}  // namespace krn
