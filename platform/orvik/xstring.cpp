#include "platform/orvik/xstring.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/orvik/strings_file.h"
#include "platform/orvik/text_codec.h"

namespace {

// Latin letters with accents, U+00C0..U+017F, folded to their base upper-case letter.
constexpr char kLatin1Fold[] =  // U+00C0..U+00FF
    "AAAAAAACEEEEIIII" "DNOOOOO*OUUUUYTS" "AAAAAAACEEEEIIII" "DNOOOOO/OUUUUYTY";
constexpr char kLatinAFold[] =  // U+0100..U+017F
    "AAAAAACCCCCCCCDD" "DDEEEEEEEEEEGGGG" "GGGGHHHHIIIIIIII" "IIJJJJKKKLLLLLLL"
    "LLLNNNNNNNNNOOOO" "OOOORRRRRRSSSSSS" "SSTTTTTTUUUUUUUU" "UUUUWWYYYZZZZZZS";

char16_t comparisonForm(char16_t u) {
  if (u >= 'a' && u <= 'z') return static_cast<char16_t>(u - 32);
  if (u < 0xC0) return u == 0xB5 ? 0x39C : u;
  if (u <= 0xFF) {
    if (u == 0xD7 || u == 0xF7 || u == 0xDF) return u;  // multiplication and division signs, sharp s
    if (u == 0xDE || u == 0xFE) return 0xDE;             // thorn
    return static_cast<char16_t>(kLatin1Fold[u - 0xC0]);
  }
  if (u <= 0x17F) return static_cast<char16_t>(kLatinAFold[u - 0x100]);
  if (u >= 0x3B1 && u <= 0x3C9 && u != 0x3C2) return static_cast<char16_t>(u - 32);  // Greek
  if (u >= 0x430 && u <= 0x44F) return static_cast<char16_t>(u - 32);                 // Cyrillic
  if (u >= 0x450 && u <= 0x45F) return static_cast<char16_t>(u - 80);
  return u;
}

std::u16string folded(const std::u16string& s) {
  std::u16string out(s);
  for (auto& u : out) u = comparisonForm(u);
  return out;
}

int compareUnits(std::u16string_view a, std::u16string_view b) {
  int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

struct ProductName {
  std::mutex lock;
  CXString name{u"Orvik"};
};
ProductName& productName();

std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string trimmedNumber(double v, int decimals) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : v > 0 ? "INF" : "-INF";
  decimals = std::clamp(decimals, 0, 15);
  char buf[400];  // the largest double with 15 decimals fits
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s(buf);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") return std::string(1, '0');
  return s;
}

struct Unit {
  const char* suffix;
  double perInch;
};
constexpr Unit kUnits[] = {{"in", 1.0}, {"cm", 2.54}, {"mm", 25.4}, {"pt", 72.0}, {"px", 0.0}, {"pc", 6.0}};

}  // namespace

namespace {
// The product name of the process.
ProductName& productName() {
  static ProductName p;
  return p;
}
}  // namespace

CXString::CXString(const char* chars8) { setChars(chars8); }
CXString::CXString(const char16_t* chars16) { setUChars(chars16); }
CXString::CXString(const char16_t* chars16, size_t count) { setUChars(chars16, count); }

CXString CXString::fromUTF8(std::string_view utf8) { return CXString(ucpUTF8ToUTF16(utf8)); }

CXString& CXString::setChars(const char* chars8) { return setChars(chars8, chars8 ? std::strlen(chars8) : 0); }
CXString& CXString::setChars(const char* chars8, size_t count) {
  m_text = chars8 ? ucp1252ToUTF16(std::string_view(chars8, count)) : std::u16string();
  return *this;
}
CXString& CXString::setUChars(const char16_t* chars16) {
  return setUChars(chars16, chars16 ? std::char_traits<char16_t>::length(chars16) : 0);
}
CXString& CXString::setUChars(const char16_t* chars16, size_t count) {
  if (chars16) m_text.assign(chars16, count); else m_text.clear();
  return *this;
}
CXString& CXString::setFromUTF8(const char* utf8) { return setFromUTF8(std::string_view(utf8 ? utf8 : "")); }
CXString& CXString::setFromUTF8(std::string_view utf8) {
  m_text = ucpUTF8ToUTF16(utf8);
  return *this;
}
CXString& CXString::setPStr(const unsigned char* pascal) {
  if (!pascal) return setEmpty();
  return setChars(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}
CXString& CXString::setIsoStr(const uisString255& text) {
  return setUChars(text.chars, std::min<size_t>(text.length, 255));
}
CXString& CXString::setEmpty() {
  m_text.clear();
  return *this;
}

std::string CXString::getUTF8() const { return ucpUTF16ToUTF8(m_text); }
std::string CXString::get8Bit() const { return ucpUTF16To1252(m_text); }

size_t CXString::getChars(char* buf, size_t size) const {
  if (!buf || size == 0) return 0;
  std::string s = get8Bit();
  size_t n = std::min(s.size(), size - 1);
  std::memcpy(buf, s.data(), n);
  buf[n] = 0;
  return n;
}

const char* CXString::getCharBuf() const {
  m_charBuf = get8Bit();
  return m_charBuf.c_str();
}

size_t CXString::getPStr(unsigned char* buf, size_t size) const {
  if (!buf || size == 0) return 0;
  std::string s = get8Bit();
  size_t n = std::min({s.size(), size - 1, size_t{255}});
  buf[0] = static_cast<unsigned char>(n);
  std::memcpy(buf + 1, s.data(), n);
  return n;
}

void CXString::getIsoStr(uisString255& out) const {
  size_t n = std::min<size_t>(m_text.size(), 255);
  out.length = static_cast<DWORD>(n);
  std::memcpy(out.chars, m_text.data(), n * sizeof(WCHAR));
  out.chars[n] = 0;
}

uString CXString::getNewUString() const { return uStringNew(m_text.data(), m_text.size()); }

CXString& CXString::append(const CXString& other) {
  m_text += other.m_text;
  return *this;
}

CXString CXString::substring(size_t from, size_t count) const {
  if (from >= m_text.size()) return CXString();
  return CXString(m_text.substr(from, count));
}

CXString& CXString::stripUpper() {
  for (auto& u : m_text) u = comparisonForm(u);
  return *this;
}

CXString& CXString::AdaptToProduct() {
  static const std::u16string placeholder = u"__APPLICATION__";
  const std::u16string name = getProductName().m_text;
  for (size_t at = m_text.find(placeholder); at != std::u16string::npos; at = m_text.find(placeholder, at + name.size()))
    m_text.replace(at, placeholder.size(), name);
  return *this;
}

void CXString::setProductName(const CXString& name) {
  auto& p = productName();
  std::lock_guard<std::mutex> g(p.lock);
  p.name = name;
}

CXString CXString::getProductName() {
  auto& p = productName();
  std::lock_guard<std::mutex> g(p.lock);
  return p.name;
}

bool CXString::equals(const CXString& other, int mode) const { return compareTo(other, mode) == 0; }

int CXString::compareTo(const CXString& other, int mode) const {
  if (mode == 1) return compareUnits(folded(m_text), folded(other.m_text));
  return compareUnits(m_text, other.m_text);
}

bool CXString::startsWith(const CXString& other, int mode) const {
  if (other.length() > length()) return false;
  return substring(0, other.length()).equals(other, mode);
}

bool CXString::endsWith(const CXString& other, int mode) const {
  if (other.length() > length()) return false;
  return substring(length() - other.length()).equals(other, mode);
}

long CXString::indexOf(const CXString& other, size_t from) const {
  size_t at = m_text.find(other.m_text, from);
  return at == std::u16string::npos ? -1 : static_cast<long>(at);
}

long CXString::indexOf(char16_t c, size_t from) const {
  size_t at = m_text.find(c, from);
  return at == std::u16string::npos ? -1 : static_cast<long>(at);
}

CXString& CXString::formatWith(const CXString& pattern, const FormatArg* args, size_t count) {
  std::u16string out;
  const std::u16string& p = pattern.m_text;
  size_t next = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != u'%' || i + 1 >= p.size()) {
      out += p[i];
      continue;
    }
    if (p[i + 1] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    // %[.N][l|ll]conv
    size_t j = i + 1;
    int precision = -1;
    if (j < p.size() && p[j] == u'.') {
      precision = 0;
      while (++j < p.size() && p[j] >= u'0' && p[j] <= u'9' && precision < 100) precision = precision * 10 + (p[j] - u'0');
    }
    while (j < p.size() && p[j] == u'l') ++j;
    if (j >= p.size() || std::u16string_view(u"sdiuxXfgcS").find(p[j]) == std::u16string_view::npos || next >= count) {
      out += p[i];
      continue;
    }
    const FormatArg& a = args[next++];
    char16_t conv = p[j];
    char buf[64];
    auto asSigned = [&] { return a.kind == FormatArg::Unsigned ? static_cast<int64_t>(a.u) : a.kind == FormatArg::Real ? static_cast<int64_t>(a.d) : a.i; };
    auto asReal = [&] { return a.kind == FormatArg::Real ? a.d : a.kind == FormatArg::Unsigned ? static_cast<double>(a.u) : static_cast<double>(a.i); };
    switch (conv) {
      case u's':
      case u'S':
        if (a.kind == FormatArg::Text) out += a.text;
        else out += ascii(a.kind == FormatArg::Real ? trimmedNumber(a.d, 6) : std::to_string(asSigned()));
        break;
      case u'c':
        out += static_cast<char16_t>(asSigned());
        break;
      case u'd':
      case u'i':
        out += ascii(std::to_string(asSigned()));
        break;
      case u'u':
        out += ascii(std::to_string(a.kind == FormatArg::Unsigned ? a.u : static_cast<uint64_t>(asSigned())));
        break;
      case u'x':
      case u'X':
        std::snprintf(buf, sizeof buf, conv == u'x' ? "%llx" : "%llX", static_cast<unsigned long long>(asSigned()));
        out += ascii(buf);
        break;
      case u'f':
        std::snprintf(buf, sizeof buf, "%.*f", precision < 0 ? 6 : std::min(precision, 20), asReal());
        out += ascii(buf);
        break;
      case u'g':
        std::snprintf(buf, sizeof buf, "%.*g", precision < 0 ? 6 : std::min(precision, 20), asReal());
        out += ascii(buf);
        break;
    }
    i = j;
  }
  m_text = std::move(out);
  return *this;
}

CXString CXString::floatToString(double value, int decimals) { return CXString(ascii(trimmedNumber(value, decimals))); }

CXString CXString::byteCountToString(uint64_t count) {
  if (count < 1024) return CXString(ascii(std::to_string(count) + (count == 1 ? " byte" : " bytes")));
  static const char* const kNames[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double v = static_cast<double>(count) / 1024.0;
  int k = 0;
  while (v >= 1024.0 && k < 5) {
    v /= 1024.0;
    ++k;
  }
  // Three significant digits at most: 1.23 KB, 12.3 MB, 123 GB.
  int decimals = v < 10 ? 2 : v < 100 ? 1 : 0;
  return CXString(ascii(trimmedNumber(v, decimals) + " " + kNames[k]));
}

uint64_t CXString::byteCountFromString() const {
  std::string s = get8Bit();
  const char* p = s.c_str();
  char* end = nullptr;
  double v = std::strtod(p, &end);
  if (end == p || !(v >= 0) || !std::isfinite(v)) return 0;
  while (*end == ' ') ++end;
  static const char kPrefixes[] = "KMGTPE";
  double scale = 1;
  if (*end) {
    const char* at = std::strchr(kPrefixes, std::toupper(static_cast<unsigned char>(*end)));
    if (at) scale = std::pow(1024.0, static_cast<double>(at - kPrefixes + 1));
  }
  double bytes = std::round(v * scale);
  return bytes >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(bytes);
}

CXString CXString::measurementToString(double inches, long unit, double resolution) {
  if (unit < 0 || unit > 5) unit = 0;
  double perInch = kUnits[unit].perInch;
  if (unit == 4) {
    if (resolution > 0) return CXString(ascii(trimmedNumber(inches * resolution, 0) + " px"));
    unit = 0;
    perInch = 1.0;
  }
  int decimals = unit == 3 ? 1 : 2;
  return CXString(ascii(trimmedNumber(inches * perInch, decimals) + " " + kUnits[unit].suffix));
}

double CXString::measurementFromString(long unit, double resolution) const {
  std::string s = get8Bit();
  const char* p = s.c_str();
  char* end = nullptr;
  double v = std::strtod(p, &end);
  if (end == p || !std::isfinite(v)) return 0.0;
  while (*end == ' ') ++end;
  std::string suffix;
  for (; *end && suffix.size() < 2; ++end) suffix += static_cast<char>(std::tolower(static_cast<unsigned char>(*end)));
  for (long u = 0; u <= 5; ++u)
    if (suffix == kUnits[u].suffix) unit = u;
  if (unit < 0 || unit > 5) unit = 0;
  if (unit == 4) return resolution > 0 ? v / resolution : v;
  return v / kUnits[unit].perInch;
}

bool CXString::loadRsrc(const char* stringsName, long number, long language) {
  auto text = ursLoadString(stringsName ? stringsName : "", number, language);
  m_text = text ? std::move(*text) : std::u16string();
  return text.has_value();
}

CXString operator+(const CXString& a, const CXString& b) {
  CXString r(a);
  r.append(b);
  return r;
}
