/*
 * Converts a UTF-8 text to a code page by way of UTF-16, then reports its size or copies it out.
 * The conversion runs before the size check, since only the converted bytes tell the length.
 */
#include "platform/win32/nls/nls_text_out.h"

#include <cstring>
#include <string>

#include "platform/win32/nls/nls.h"

namespace nls {

int putText(std::string_view utf8, UINT page, LPSTR out, int size) {
  if (size < 0 || (size > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string bytes;
  if (!utf8.empty()) {
    // One unit per byte is enough, as UTF-8 never decodes to more UTF-16 units than it has bytes.
    std::u16string wide(utf8.size(), u'\0');
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                static_cast<int>(wide.size()));
    wide.resize(static_cast<size_t>(n));
    int m = WideCharToMultiByte(page, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    bytes.resize(static_cast<size_t>(m));
    WideCharToMultiByte(page, 0, wide.data(), n, bytes.data(), m, nullptr, nullptr);
  }
  const int needed = static_cast<int>(bytes.size()) + 1;
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, bytes.c_str(), bytes.size() + 1);
  return needed;
}

}  // namespace nls
