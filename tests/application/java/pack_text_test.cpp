// The text form of packs: every kind and nesting read back to the same pack;
// bad texts refused; nesting allowed up to the depth limit and not one deeper.

#include <gtest/gtest.h>

#include "platform/orvik/pack_xml.h"

namespace {

TEST(PackText, EveryKindAndNestedPacksComeBackTheSame) {
  CPack p = CPack::record();
  p.putInt8(fourCC("I8  "), -3);
  p.putInt16(fourCC("I16 "), -300);
  p.putInt32(fourCC("I32 "), 0x12345678);
  p.putInt64(fourCC("I64 "), -5);
  p.putBool(fourCC("Bool"), true);
  p.putFloat64(fourCC("Dbl "), 2.5);
  p.putGuid(fourCC("Guid"), GUID{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}});
  p.putUString(fourCC("Text"), u"a<b>&\"c\"");
  p.put(0x01020304, fourCC("Byte"), "\x00\xff", 2);  // a key that is not printable
  CPack list = CPack::list();
  // The length is given because the data holds zero bytes, which would end a plain C string.
  // Entries of a list have no key, unlike those of a record.
  list.append(kPackTypeLong, "\1\0\0\0", 4);
  list.appendPack(CPack::record(fourCC("Innr")));
  p.putPack(fourCC("List"), list);
  const std::string text = packToXML(p);
  EXPECT_NE(text.find("key=\"0x01020304\""), std::string::npos) << text;
  EXPECT_NE(text.find("<item key=\"I32 \" type=\"Long\">12345678</item>"), std::string::npos) << "big-endian units: " << text;
  CPack back;
  ASSERT_TRUE(packFromXML(text, back)) << text;
  EXPECT_TRUE(back == p);
  // The flattened bytes are compared as well, so the result does not rest on the pack's own
  // equality operator alone.
  EXPECT_EQ(back.flatten(), p.flatten());
}

TEST(PackText, BadTextsAreRefused) {
  const char* bad[] = {
      "",
      "<pack shape=\"record\"/>",
      "<pack shape=\"tree\" type=\"rec \"/>",
      "<other shape=\"record\" type=\"rec \"/>",
      "<pack shape=\"record\" type=\"rec \"><item type=\"Long\">00000000</item></pack>",
      "<pack shape=\"list\" type=\"list\"><item key=\"Keyy\" type=\"Long\">00000000</item></pack>",
      "<pack shape=\"record\" type=\"rec \"><item key=\"K   \" type=\"Byte\">0</item></pack>",
      "<pack shape=\"record\" type=\"rec \"><item key=\"K   \" type=\"Byte\">zz</item></pack>",
      "<pack shape=\"record\" type=\"rec \"><item key=\"K   \" type=\"Byte\">00</item><item key=\"K   \" type=\"Byte\">00</item></pack>",
      "<pack shape=\"record\" type=\"rec \">text</pack>",
      "<pack shape=\"record\" type=\"0x1234\"/>",
      "<pack shape=\"record\" type=\"rec \"><item key=\"K   \" type=\"Pack\">00</item></pack>",
  };
  for (const char* text : bad) {
    // The target starts with a type that none of the texts contains, so a refused text that still
    // changed the target's type would be noticed.
    CPack out = CPack::record(fourCC("Keep"));
    EXPECT_FALSE(packFromXML(text, out)) << text;
    EXPECT_EQ(out.type(), fourCC("Keep")) << "left as it was";
  }
}

// Puts depth packs around one innermost empty pack, depth + 1 in all: nested(0) is a single pack
// and nested(2) has three, one inside the other.
std::string nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<pack shape=\"record\" type=\"rec \"><item key=\"Sub \" type=\"Pack\">";
    close = "</item></pack>" + close;
  }
  return open + "<pack shape=\"record\" type=\"rec \"/>" + close;
}

TEST(PackText, NestingUpToTheLimitIsReadAndOneDeeperIsRefused) {
  CPack out;
  // The limit counts the levels below the outermost pack: kPackMaxDepth + 1 packs inside each
  // other are still read, and one more is refused. Both sides are tested, so a limit that is off
  // by one either way fails.
  EXPECT_TRUE(packFromXML(nested(kPackMaxDepth), out));
  EXPECT_FALSE(packFromXML(nested(kPackMaxDepth + 1), out));
}

}  // namespace
