// Code page conversions for the A calls.

#include "platform/win32/fonts/font_ansi.h"

#include <cstring>

#include "platform/win32/nls/nls.h"

std::u16string fntFromAnsi(LPCSTR text, int count) {
  if (!text) return {};
  if (count < 0) count = static_cast<int>(std::strlen(text));
  if (count == 0) return {};
  std::u16string out(static_cast<size_t>(count) * 2, u'\0');
  int n = MultiByteToWideChar(CP_ACP, 0, text, count, out.data(), static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string fntToAnsi(const std::u16string& text) {
  if (text.empty()) return {};
  std::string out(text.size() * 2, '\0');
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(),
                              static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}
