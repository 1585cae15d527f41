// The one XML escaper: what it writes reads back through a conforming parser
// (expat, through xmlReadConfigText) as the text it was given, in element text
// and in attribute values, except for what XML 1.0 cannot hold, which reads as
// U+FFFD.
#include <gtest/gtest.h>

#include <string>

#include "platform/orvik/xml_config.h"
#include "platform/orvik/xml_text.h"

namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// The text and the attribute value that `text` reads back as, or "<error>".
std::pair<std::string, std::string> readBack(const std::string& text) {
  const std::string xml = "<a v=\"" + xmlEscape(text) + "\">" + xmlEscape(text) + "</a>";
  std::string error;
  const auto root = xmlReadConfigText(xml, &error);
  if (!root) return {"<error> " + error, ""};
  return {root->firstChildText(), root->attributes.empty() ? "" : root->attributes.front().second};
}

TEST(XmlText, ReadsBackAsWritten) {
  struct Case {
    const char* what;
    std::string in, out;
    bool held;
  } cases[] = {
      {"reserved", "a&b<c>d\"e'f", "a&b<c>d\"e'f", true},
      {"entity-like text", "&amp; &#1;", "&amp; &#1;", true},
      {"tab, line feed, carriage return", "a\tb\nc\rd\r\ne", "a\tb\nc\rd\r\ne", true},
      {"NUL", std::string("a\0b", 3), "a" + R + "b", false},
      {"first control", "\x01", R, false},
      {"last control", "\x1F", R, false},
      {"vertical tab and form feed", "\x0B\x0C", R + R, false},
      {"space after the controls", " ", " ", true},
      {"delete", "\x7F", "\x7F", true},
      {"C1 control", "\xC2\x85", "\xC2\x85", true},
      {"last before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF", true},
      {"first after the surrogates", "\xEE\x80\x80", "\xEE\x80\x80", true},
      {"U+FFFD itself", R, R, true},
      {"U+FFFE", "\xEF\xBF\xBE", R, false},
      {"U+FFFF", "\xEF\xBF\xBF", R, false},
      {"four-byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},
      {"last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", true},
      {"invalid UTF-8", "a\xC3(", "a" + R + "(", false},
      {"overlong", "\xC0\xAF", R + R, false},
      {"cut short", "x\xE2\x82", "x" + R, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [text, attribute] = readBack(c.in);
    EXPECT_EQ(text, c.out);
    EXPECT_EQ(attribute, c.out);
    EXPECT_EQ(xmlCanHold(c.in), c.held);
  }
}

// Every single byte and every character of the basic plane reads back as
// itself or as U+FFFD, never as XML that a reader refuses.
TEST(XmlText, NoTextMakesXmlThatCannotBeRead) {
  for (int b = 0; b < 256; ++b) {
    const std::string in(1, static_cast<char>(b));
    const auto [text, attribute] = readBack(in);
    EXPECT_EQ(text, xmlCanHold(in) ? in : R) << b;
    EXPECT_EQ(attribute, text) << b;
  }
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    std::string in;
    if (c < 0x800) in = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    else in = {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    const auto [text, attribute] = readBack(in);
    ASSERT_EQ(text, xmlCanHold(in) ? in : R) << std::hex << static_cast<uint32_t>(c);
  }
}

}  // namespace
