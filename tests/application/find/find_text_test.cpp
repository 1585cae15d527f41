// The text forms of condition rows: the stored line with its escapes, the
// cutting into lines, the tokens of labels and the query-language form.

#include <gtest/gtest.h>

#include "application/find/find_text.h"
#include "platform/orvik/strings_file.h"

namespace {

// Checks the free functions that carry a condition row between its fields and its text forms.
// storedLineOf and readStoredLine run as a pair, so a row has to survive the round trip, while
// splitting, tokens and the query-language form are compared with fixed results. The string
// resources are loaded once for the whole suite. The tests share no rows or text, so their order
// does not matter.
class FindTextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ursAddStringsFolder(CLIENT_RESOURCES); }
};

TEST_F(FindTextTest, StoredLinesKeepTabsLineEndsAndBackslashesOfEveryField) {
  // The fields hold the very characters the format uses for itself. In the last row the field
  // starts with a real backslash followed by t, which must come back as those two characters and
  // not as a tab.
  const tStoredRow cases[] = {
      {"", "Name", "contains", "plain"},
      {"and", "Name", "is", "a\ttab, a\rCR, a\nLF and a \\ backslash"},
      {"or", "Field\twith tab", "is", ""},
      {"and", "Note", "has no value", ""},
      {"or", "\\t is no tab", "is", "\\"},
  };
  for (const tStoredRow& row : cases) {
    const std::string line = storedLineOf(row);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Four fields need exactly three separators. The field "Field\twith tab" would bring a fourth
    // if its own tab went out unescaped.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << line;
    tStoredRow back;
    std::string error;
    ASSERT_TRUE(readStoredLine(line, &back, &error)) << error;
    EXPECT_EQ(back.connector, row.connector);
    EXPECT_EQ(back.field, row.field);
    EXPECT_EQ(back.op, row.op);
    EXPECT_EQ(back.value, row.value);
  }
}

TEST_F(FindTextTest, BrokenStoredLinesSayWhatIsMissing) {
  // The part named is the first one with no tab after it: "and\tName" closes its connector but not
  // its field. The last two lines have all three tabs and fail on the escapes in the value.
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"", "connector"},
      {"and", "connector"},
      {"and\tName", "field"},
      {"and\tName\tis", "operator"},
      {"and\tName\tis\tends in \\", "backslash"},
      {"and\tName\tis\t\\x", "backslash"},
  };
  for (const auto& c : cases) {
    tStoredRow row;
    std::string error;
    EXPECT_FALSE(readStoredLine(c.line, &row, &error)) << c.line;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // Three tabs are the least a line has: the value may be empty.
  tStoredRow row;
  std::string error;
  EXPECT_TRUE(readStoredLine("\tName\thas no value\t", &row, &error));
  EXPECT_EQ(row.op, "has no value");
}

TEST_F(FindTextTest, LinesAreCutAtCarriageReturnsOrElseAtLineFeeds) {
  const std::vector<std::string> three = {"a", "b", "c"};
  EXPECT_EQ(splitQueryLines("a\rb\rc"), three);
  // A line feed right after a carriage return belongs to the same line end, or the second line
  // would be "\nb".
  EXPECT_EQ(splitQueryLines("a\r\nb\r\nc"), three);
  EXPECT_EQ(splitQueryLines("a\nb\nc"), three);
  EXPECT_TRUE(splitQueryLines("").empty());
  // A closing carriage return starts one more, empty line, whereas empty text has no lines at all.
  EXPECT_EQ(splitQueryLines("a\r"), (std::vector<std::string>{"a", ""}));
  // With carriage returns, a line feed alone is part of its line.
  EXPECT_EQ(splitQueryLines("a\nb\rc"), (std::vector<std::string>{"a\nb", "c"}));
}

TEST_F(FindTextTest, LabelsBecomeTheirTokensAndTheDateLabelsTheirComparisons) {
  // Several labels share a token, such as "is less than" and "is before", so a token alone does
  // not give its label back. An unknown label is returned unchanged.
  const struct {
    const char* label;
    const char* token;
  } cases[] = {
      {"contains", "?"},   {"does not contain", "!?"}, {"starts with", "^"}, {"is", "=="},
      {"is not", "!="},    {"is less than", "<"},      {"is at most", "<="}, {"is at least", ">="},
      {"is greater than", ">"}, {"matches", "~"},      {"does not match", "!~"}, {"has a value", "*"},
      {"has no value", "!*"}, {"is before", "<"},       {"is after", ">"},    {"no such label", "no such label"},
      {"and", "and"},      {"or", "or"},
  };
  for (const auto& c : cases) EXPECT_EQ(operatorLabelToToken(c.label), c.token) << c.label;
  // The table's own token for "and" differs from what operatorLabelToToken returns for that label.
  EXPECT_EQ(std::string(QueryTokenTable[1].token), "&&&&");
  EXPECT_EQ(findTextUTF8(QueryTokenTable[1].label), "and");
}

TEST_F(FindTextTest, TheQueryLanguageFormQuotesWhatWouldNotReadAsOneWord) {
  EXPECT_EQ(queryLanguageOf(true, "", "Name", "?", "set", true), "(Name ? set)");
  EXPECT_EQ(queryLanguageOf(false, "and", "Image Width", ">=", "2.5", true), "and (\"Image Width\" >= 2.5)");
  // The last argument is false for an operator without a value, and the text passed for it is
  // dropped.
  EXPECT_EQ(queryLanguageOf(false, "or", "Note", "!*", "ignored", false), "or (Note !*)");
  // Inside the quotes each quote and each backslash gets a backslash before it, so the single one
  // at the end becomes two and cannot escape the closing quote.
  EXPECT_EQ(queryLanguageOf(true, "", "Name", "==", "say \"hi\" (now)\\", true),
            "(Name == \"say \\\"hi\\\" (now)\\\\\")");
  // Without quotes this value would read as a connector.
  EXPECT_EQ(queryLanguageOf(true, "", "Name", "==", "&&", true), "(Name == \"&&\")");
  EXPECT_EQ(queryLanguageOf(true, "", "Name", "==", "a\tb", true), "(Name == \"a\tb\")");
}

}  // namespace
