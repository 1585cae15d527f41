// System utilities over the locale: date and time texts, the keyboard's
// script and the decimal separator.
#include <cstdlib>

#include "platform/win32/nls/nls.h"
#include "viewer/base/codepages.h"
#include "viewer/base/scripts.h"
#include "viewer/base/sysutil.h"

namespace {
constexpr size_t kTextBytes = 256 * 2;  // out strings hold 256 characters
}  // namespace

void sysFormatDate(char16_t* out) {
  char text[128];
  out[0] = 0;
  if (GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, text, sizeof text) > 0)
    wstrFromAnsi(text, out, 0, kTextBytes);
}

void sysFormatTime(char16_t* out, bool withSeconds) {
  char text[128];
  out[0] = 0;
  if (GetTimeFormatA(LOCALE_USER_DEFAULT, withSeconds ? 0 : TIME_NOSECONDS, nullptr, nullptr, text, sizeof text) > 0)
    wstrFromAnsi(text, out, 0, kTextBytes);
}

uint16_t sysGetKeyboardScript(HKL layout) {
  if (!layout) layout = GetKeyboardLayout(0);
  const LCID locale = MAKELCID(LOWORD(reinterpret_cast<uintptr_t>(layout)), SORT_DEFAULT);
  char text[16];
  if (GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, text, sizeof text) <= 0) return 0;
  char* end = nullptr;
  const long codePage = std::strtol(text, &end, 10);
  if (end == text || codePage <= 0 || codePage > 0xFFFF) return 0;
  return sysFindScriptOfCodePage(static_cast<uint16_t>(codePage), kColumnWindows);
}

char sysGetLocaleDecimalSeparator() {
  char text[8];
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, sizeof text) <= 0 || !text[0]) return '.';
  return text[0];
}
