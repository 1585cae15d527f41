#include <gtest/gtest.h>

#include <string>

#include "viewer/base/winpath.h"

namespace {

TEST(WindowsPaths, NativeForms) {
  struct Case {
    const char16_t* path;
    bool ok;
    const char* native;
  } cases[] = {
      {u"C:\\Docs\\plan.dyo", true, "/Docs/plan.dyo"},
      {u"\\\\server\\share\\x.dyo", true, "/server/share/x.dyo"},
      {u"/home/u/a b.dyo", true, "/home/u/a b.dyo"},
      {u"rel\\sub\\f", true, "rel/sub/f"},
      {u"C:\\a\\.\\b\\..\\c", true, "/a/c"},
      {u"a\\..\\b", true, "b"},
      {u"C:\\..\\etc\\passwd", false, ""},
      {u"..\\secret", false, ""},
      {u"a\\..\\..\\b", false, ""},
      {u"/../etc", false, ""},
      {u"", false, ""},
      {u"caf\u00E9\\\u65E5.txt", true, "caf\xC3\xA9/\xE6\x97\xA5.txt"},
      {u"D:name", true, "name"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(pathToNative(c.path, &out), c.ok) << pathUtf8(c.path);
    if (c.ok) {
      EXPECT_EQ(out, c.native);
    }
  }
  std::string out;
  EXPECT_FALSE(pathToNative(nullptr, &out));
}

TEST(WindowsPaths, NamesThatStayInsideTheirFolder) {
  struct Case {
    const char16_t* name;
    bool inside;
  } cases[] = {
      {u"x.dyo", true}, {u"sub\\x.dyo", true}, {u"sub\\..\\x", true}, {u"..\\x", false}, {u"a\\..\\..\\x", false},
      {u"\\etc\\x", false}, {u"/etc/x", false}, {u"C:\\x", false}, {u"\\\\srv\\s\\x", false}, {u"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pathStaysInside(c.name), c.inside) << pathUtf8(c.name);
}

TEST(WindowsPaths, Utf8RoundTrip) {
  const std::u16string text = u"a\u00E9\u20AC\U0001F600";
  EXPECT_EQ(pathFromUtf8(pathUtf8(text.c_str())), text);
  EXPECT_EQ(pathUtf8(u"\xD800x"), "\xEF\xBF\xBDx");  // an unpaired surrogate
  EXPECT_EQ(pathFromUtf8("\xC3"), u"\xFFFD");
}

}  // namespace
