// GetDateFormatA and GetTimeFormatA: format pictures over the locale tables.
#include <ctime>
#include <string>
#include <vector>

#include "platform/win32/nls/nls.h"
#include "platform/win32/nls/nls_locale_table.h"
#include "platform/win32/nls/nls_text_out.h"

using nls::LocaleData;

namespace {

// A picture split into fields (runs of one letter) and literal text.
struct Element {
  char field = 0;  // 0: literal
  size_t width = 0;
  std::string text;
};

std::vector<Element> parsePicture(std::string_view picture, std::string_view letters) {
  std::vector<Element> out;
  auto literal = [&](std::string_view s) {
    if (out.empty() || out.back().field) out.push_back(Element{});
    out.back().text += s;
  };
  for (size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'') {
      // Quoted text; '' inside or outside quotes is one quote.
      std::string quoted;
      size_t j = i + 1;
      for (; j < picture.size(); ++j) {
        if (picture[j] != '\'') {
          quoted += picture[j];
        } else if (j + 1 < picture.size() && picture[j + 1] == '\'') {
          quoted += '\'';
          ++j;
        } else {
          break;
        }
      }
      if (i + 1 < picture.size() && picture[i + 1] == '\'' && j == i + 1) quoted = "'";
      literal(quoted);
      i = j + 1;
    } else if (letters.find(c) != std::string_view::npos) {
      size_t j = i;
      while (j < picture.size() && picture[j] == c) ++j;
      out.push_back(Element{c, j - i, {}});
      i = j;
    } else {
      literal(picture.substr(i, 1));
      ++i;
    }
  }
  return out;
}

std::string number(int v, size_t width) {
  std::string s = std::to_string(v);
  if (width >= 2 && s.size() < 2) s.insert(0, "0");
  return s;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

int dayOfWeek(int y, int m, int d) {  // 0 = Sunday
  static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + kOffsets[m - 1] + d) % 7;
}

SYSTEMTIME now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(tm.tm_year + 1900);
  st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st.wDay = static_cast<WORD>(tm.tm_mday);
  st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st.wHour = static_cast<WORD>(tm.tm_hour);
  st.wMinute = static_cast<WORD>(tm.tm_min);
  st.wSecond = static_cast<WORD>(tm.tm_sec);
  return st;
}

// A picture given by the caller, in the locale's code page, as UTF-8.
bool pictureToUtf8(LPCSTR format, UINT page, std::string& out) {
  int n = MultiByteToWideChar(page, 0, format, -1, nullptr, 0);
  if (n <= 0) return false;
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(page, 0, format, -1, wide.data(), n);
  int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  out.resize(static_cast<size_t>(m));
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
  out.pop_back();  // the terminator
  return true;
}

int fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// The first character of a UTF-8 text.
std::string firstChar(std::string_view s) {
  if (s.empty()) return {};
  size_t n = 1;
  while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  return std::string(s.substr(0, n));
}

constexpr DWORD kLocaleFlags = LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP;

}  // namespace

int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCSTR format, LPSTR out, int size) {
  const LocaleData* l = nls::findLocale(locale);
  if (!l || size < 0 || (size > 0 && !out)) return fail(ERROR_INVALID_PARAMETER);
  if ((flags & ~(DATE_SHORTDATE | DATE_LONGDATE | kLocaleFlags)) ||
      (flags & (DATE_SHORTDATE | DATE_LONGDATE)) == (DATE_SHORTDATE | DATE_LONGDATE) ||
      (format && (flags & (DATE_SHORTDATE | DATE_LONGDATE))))
    return fail(ERROR_INVALID_FLAGS);
  const UINT page = (flags & LOCALE_USE_CP_ACP) ? GetACP() : l->ansiPage;

  const SYSTEMTIME d = date ? *date : now();
  if (d.wYear < 1601 || d.wYear > 30827 || d.wMonth < 1 || d.wMonth > 12 || d.wDay < 1 ||
      d.wDay > daysInMonth(d.wYear, d.wMonth))
    return fail(ERROR_INVALID_PARAMETER);

  std::string picture;
  if (format) {
    if (!pictureToUtf8(format, page, picture)) return fail(ERROR_INVALID_PARAMETER);
  } else {
    picture = (flags & DATE_LONGDATE) ? l->longDate : l->shortDate;
  }
  const std::vector<Element> elements = parsePicture(picture, "dMyg");
  // Month names take their genitive form next to a day number.
  bool dayNumber = false;
  for (const Element& e : elements) dayNumber |= e.field == 'd' && e.width <= 2;

  const int weekday = dayOfWeek(d.wYear, d.wMonth, d.wDay);
  std::string text;
  for (const Element& e : elements) {
    switch (e.field) {
      case 0: text += e.text; break;
      case 'd':
        text += e.width <= 2 ? number(d.wDay, e.width) : e.width == 3 ? l->abbrevDays[weekday] : l->days[weekday];
        break;
      case 'M':
        if (e.width <= 2) text += number(d.wMonth, e.width);
        else if (e.width == 3) text += l->abbrevMonths[d.wMonth - 1];
        else if (dayNumber && l->genitiveMonths[d.wMonth - 1]) text += l->genitiveMonths[d.wMonth - 1];
        else text += l->months[d.wMonth - 1];
        break;
      case 'y':
        text += e.width <= 2 ? number(d.wYear % 100, e.width) : std::to_string(d.wYear);
        break;
      case 'g': text += "A.D."; break;
    }
  }
  return nls::putText(text, page, out, size);
}

int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR format, LPSTR out, int size) {
  const LocaleData* l = nls::findLocale(locale);
  if (!l || size < 0 || (size > 0 && !out)) return fail(ERROR_INVALID_PARAMETER);
  constexpr DWORD kTimeFlags = TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT;
  if (flags & ~(kTimeFlags | kLocaleFlags)) return fail(ERROR_INVALID_FLAGS);
  const UINT page = (flags & LOCALE_USE_CP_ACP) ? GetACP() : l->ansiPage;

  const SYSTEMTIME t = time ? *time : now();
  if (t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 || t.wMilliseconds > 999)
    return fail(ERROR_INVALID_PARAMETER);

  std::string picture;
  if (format) {
    if (!pictureToUtf8(format, page, picture)) return fail(ERROR_INVALID_PARAMETER);
  } else {
    picture = l->timeFormat;
  }
  std::vector<Element> elements = parsePicture(picture, "hHmst");

  // Fields left out by the flags go with the separator that joins them to the rest.
  auto dropped = [&](char f) {
    return (f == 's' && (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS))) ||
           (f == 'm' && (flags & TIME_NOMINUTESORSECONDS)) ||
           (f == 't' && (flags & (TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT)));
  };
  for (size_t i = 0; i < elements.size();) {
    if (!elements[i].field || !dropped(elements[i].field)) {
      ++i;
      continue;
    }
    size_t from = i, to = i + 1;
    if (i >= 2 && !elements[i - 1].field) from = i - 1;
    else if (i + 1 < elements.size() && !elements[i + 1].field) to = i + 2;
    elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(from),
                   elements.begin() + static_cast<std::ptrdiff_t>(to));
    i = from;
  }

  const bool pm = t.wHour >= 12;
  std::string text;
  for (const Element& e : elements) {
    switch (e.field) {
      case 0: text += e.text; break;
      case 'h':
        if (!(flags & TIME_FORCE24HOURFORMAT)) {
          text += number(t.wHour % 12 == 0 ? 12 : t.wHour % 12, e.width);
          break;
        }
        [[fallthrough]];
      case 'H': text += number(t.wHour, e.width); break;
      case 'm': text += number(t.wMinute, e.width); break;
      case 's': text += number(t.wSecond, e.width); break;
      case 't': text += e.width == 1 ? firstChar(pm ? l->pm : l->am) : (pm ? l->pm : l->am); break;
    }
  }
  return nls::putText(text, page, out, size);
}
