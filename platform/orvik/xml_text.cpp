/*
 * Walks UTF-8 text one decoded piece at a time; both functions test with isXmlChar, so text that
 * xmlCanHold accepts goes through xmlEscape without a character being replaced by U+FFFD.
 */
#include "platform/orvik/xml_text.h"

#include "platform/win32/utf.h"

namespace {

// The characters of XML 1.0 (its production Char).
bool isXmlChar(char32_t c) {
  // Leaves out the surrogates D800 to DFFF as well as FFFE and FFFF.
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

std::string xmlEscape(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    const UtfDecoded d = utfDecodeUtf8(p + i, utf8.size() - i);
    switch (d.c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default:
        if (d.step != UtfStep::kChar || !isXmlChar(d.c)) utfAppendUtf8(out, 0xFFFD);
        else out.append(utf8.data() + i, d.used);
    }
    i += d.used;
  }
  return out;
}

bool xmlCanHold(std::string_view utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    const UtfDecoded d = utfDecodeUtf8(p + i, utf8.size() - i);
    // Characters such as & or tab pass here, since their escapes read back as the same character.
    if (d.step != UtfStep::kChar || !isXmlChar(d.c)) return false;
    i += d.used;
  }
  return true;
}
