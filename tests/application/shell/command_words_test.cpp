#include <gtest/gtest.h>

#include "application/base/command_words.h"

namespace {

struct WordsCase {
  std::u16string text;
  std::vector<std::u16string> words;
};

TEST(CommandWords, SplitsAsTheCommandLineRuleSays) {
  const WordsCase cases[] = {
      {u"", {}},
      {u"   ", {}},
      {u"one", {u"one"}},
      {u"one two  three", {u"one", u"two", u"three"}},
      {u"  lead and trail  ", {u"lead", u"and", u"trail"}},
      {u"\"/a folder/the file.ccf\"", {u"/a folder/the file.ccf"}},
      {u"x \"a b\" y", {u"x", u"a b", u"y"}},
      // A quoted word ends at its closing quote even without a blank after it.
      {u"\"a b\"c", {u"a b", u"c"}},
      // An unclosed quote runs to the end of the text.
      {u"\"open to the end", {u"open to the end"}},
      // Inside quotes \" is a quote of the word; other backslashes stay.
      {u"\"say \\\"hi\\\".ccf\" \"C:\\dir\\f.ccf\"", {u"say \"hi\".ccf", u"C:\\dir\\f.ccf"}},
      {u"\"\" empty", {u"empty"}},
      {u"\"Ünïcødé 文件.ccf\"", {u"Ünïcødé 文件.ccf"}},
      // Tabs end no unquoted word but are skipped after one.
      {u"a\tb c", {u"a\tb", u"c"}},
      {u"a \t b", {u"a", u"b"}},
  };
  for (const WordsCase& c : cases) EXPECT_EQ(splitCommandWords(c.text), c.words);
}

TEST(CommandWords, DebugOpensNothing) {
  EXPECT_TRUE(commandLineFiles(u"-debug").empty());
  EXPECT_EQ(commandLineFiles(u"-debug \"my cat.ccf\" -debug x.cfe"),
            (std::vector<std::u16string>{u"my cat.ccf", u"x.cfe"}));
  // Only the exact word is the switch.
  EXPECT_EQ(commandLineFiles(u"-Debug \"-debug\" -debugger"),
            (std::vector<std::u16string>{u"-Debug", u"-debugger"}));
}

TEST(CommandWords, HandedOverNamesAreAbsolute) {
  struct Case {
    std::u16string text, handedOver;
  };
  const Case cases[] = {
      {u"./sub/file.ccf", u"/home/u/sub/file.ccf"},
      {u"file.ccf /abs/x.cfe", u"/home/u/file.ccf /abs/x.cfe"},
      // ".." stays: the folder before it may be a link.
      {u"../up.ccf", u"/home/u/../up.ccf"},
      {u"\"a b.ccf\" -debug \"quo\\\"te.ccf\"", u"\"/home/u/a b.ccf\" -debug \"/home/u/quo\\\"te.ccf\""},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(absoluteFileWords(c.text, u"/home/u/"), c.handedOver);
  // The text splits back into the absolute names.
  EXPECT_EQ(commandLineFiles(absoluteFileWords(u"\"a b.ccf\" \"quo\\\"te.ccf\"", u"/w")),
            (std::vector<std::u16string>{u"/w/a b.ccf", u"/w/quo\"te.ccf"}));
  // Without a folder the names go as they are.
  EXPECT_EQ(absoluteFileWords(u"rel.ccf", u""), u"rel.ccf");
}

}  // namespace
