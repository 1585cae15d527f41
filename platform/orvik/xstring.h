#pragma once
// CXString: the framework's text. It holds 16-bit text (UTF-16) and hands it out
// as 16-bit characters, as UTF-8, or as 8-bit characters of code page 1252.
//
// Comparison modes (equals, compareTo, startsWith, endsWith):
//   0  exact: the 16-bit units compare one by one;
//   1  the comparison form: both texts go through stripUpper first, so case and
//      the accents of Latin letters do not count. Ties in mode 1 stay ties.
//
// Numbered texts come from strings files (see strings_file.h) with loadRsrc.
// Every 8-bit getter replaces a character the code page lacks by '?'.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/orvik/ustring.h"
#include "platform/win32/types.h"

// A length-prefixed 16-bit text of at most 255 units: 4-byte count, 256 units.
struct uisString255 {
  DWORD length;
  WCHAR chars[256];
};
static_assert(sizeof(uisString255) == 516);

class CXString {
 public:
  CXString() = default;
  CXString(const char* chars8);  // NOLINT: texts convert freely, as in the callers
  CXString(const char16_t* chars16);
  CXString(const char16_t* chars16, size_t count);
  explicit CXString(std::u16string text) : m_text(std::move(text)) {}
  static CXString fromUTF8(std::string_view utf8);

  // Setters. Null pointers give the empty text.
  CXString& setChars(const char* chars8);
  CXString& setChars(const char* chars8, size_t count);
  CXString& setUChars(const char16_t* chars16);
  CXString& setUChars(const char16_t* chars16, size_t count);
  CXString& setFromUTF8(const char* utf8);
  CXString& setFromUTF8(std::string_view utf8);
  CXString& setPStr(const unsigned char* pascal);  // count byte, then 8-bit characters
  CXString& setIsoStr(const uisString255& text);
  CXString& setEmpty();

  // Getters.
  size_t length() const { return m_text.size(); }  // in 16-bit units
  bool isEmpty() const { return m_text.empty(); }
  const std::u16string& str16() const { return m_text; }
  const char16_t* getUChars() const { return m_text.c_str(); }  // 0-terminated
  std::string getUTF8() const;
  std::string get8Bit() const;
  // 8-bit characters into buf (always 0-terminated, cut to size - 1); the count copied.
  size_t getChars(char* buf, size_t size) const;
  // The 8-bit characters in a buffer of this object, valid until it changes.
  const char* getCharBuf() const;
  // Count byte and at most min(255, size - 1) 8-bit characters.
  size_t getPStr(unsigned char* buf, size_t size = 256) const;
  // At most 255 units, counted.
  void getIsoStr(uisString255& out) const;
  // A new 16-bit copy, freed with uStringDispose; nullptr when out of memory.
  uString getNewUString() const;

  // Editing.
  CXString& append(const CXString& other);
  CXString& operator+=(const CXString& other) { return append(other); }
  CXString substring(size_t from, size_t count = std::u16string::npos) const;
  // Brings the text to the comparison form: upper case, Latin accents dropped.
  CXString& stripUpper();
  // Puts the product's name in place of every "__APPLICATION__".
  CXString& AdaptToProduct();
  static void setProductName(const CXString& name);
  static CXString getProductName();

  // Comparison.
  bool equals(const CXString& other, int mode = 0) const;
  int compareTo(const CXString& other, int mode = 0) const;  // <0, 0, >0
  bool startsWith(const CXString& other, int mode = 0) const;
  bool endsWith(const CXString& other, int mode = 0) const;
  // Index of the first occurrence at or after `from` (exact), or -1.
  long indexOf(const CXString& other, size_t from = 0) const;
  long indexOf(char16_t c, size_t from = 0) const;
  bool operator==(const CXString& other) const { return m_text == other.m_text; }

  // Formatting: the pattern's conversions take the arguments in turn.
  //   %s text (CXString, 8-bit or 16-bit characters), %d %ld %i %u %lu %x integers,
  //   %f %.Nf %g reals, %c one character, %% a percent sign.
  // A conversion without an argument stays as it is; surplus arguments are ignored.
  struct FormatArg {
    enum Kind { Text, Signed, Unsigned, Real } kind;
    std::u16string text;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    FormatArg(const CXString& s) : kind(Text), text(s.m_text) {}
    FormatArg(const char* s) : kind(Text), text(CXString(s).m_text) {}
    FormatArg(const char16_t* s) : kind(Text), text(CXString(s).m_text) {}
    FormatArg(int v) : kind(Signed), i(v) {}
    FormatArg(long v) : kind(Signed), i(v) {}
    FormatArg(long long v) : kind(Signed), i(v) {}
    FormatArg(unsigned v) : kind(Unsigned), u(v) {}
    FormatArg(unsigned long v) : kind(Unsigned), u(v) {}
    FormatArg(unsigned long long v) : kind(Unsigned), u(v) {}
    FormatArg(double v) : kind(Real), d(v) {}
  };
  template <class... A>
  CXString& Format(const CXString& pattern, const A&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return formatWith(pattern, list, sizeof...(A));
  }
  CXString& formatWith(const CXString& pattern, const FormatArg* args, size_t count);

  // Numbers and measurements.
  //   floatToString(v, n): at most n decimals, trailing zeros dropped ("2.5", "3").
  //   byteCountToString: "512 bytes", "1.5 KB", "12.3 MB", "2.01 GB", "1 TB" (1024 steps).
  //   Measurement values are in inches; units: 0 inch "in", 1 centimetre "cm",
  //   2 millimetre "mm", 3 point "pt", 4 pixel "px" (needs a resolution in dots
  //   per inch; without one the value is shown in inches), 5 pica "pc".
  static CXString floatToString(double value, int decimals);
  static CXString byteCountToString(uint64_t count);
  static CXString measurementToString(double inches, long unit, double resolution);
  // Parses a byte count ("1.5 KB", "300", "2 mb"); 0 for text that is none.
  uint64_t byteCountFromString() const;
  // Parses a measurement; a unit in the text wins over `unit`. 0.0 for no number.
  double measurementFromString(long unit, double resolution) const;

  // Numbered texts: the text `number` of the strings file `stringsName` (a name
  // looked up in the strings folders, or a path). `language` 0 is the default.
  // True when found; otherwise the text is empty.
  bool loadRsrc(const char* stringsName, long number, long language = 0);

 private:
  std::u16string m_text;
  mutable std::string m_charBuf;
};

CXString operator+(const CXString& a, const CXString& b);
