#pragma once
// The text forms of the find window's condition rows, without the window:
// the table of query-language tokens, the stored line of a row (connector,
// field, operator and value labels separated by tabs, with tab, carriage
// return, line feed and backslash escaped inside a field), the cutting of a
// text into lines, and the query-language form of a row.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/orvik/xstring.h"

// One entry of the token table: the token the query language reads and the
// number of its label text.
struct tQueryToken {
  char token[12];
  uint32_t label;
};
inline constexpr size_t kQueryTokenCount = 16;
extern const tQueryToken QueryTokenTable[kQueryTokenCount];

// Text `number` of the client's strings file in a language (0 = the default
// language), with the menu mark '&' kept; empty when it is missing.
CXString findText(long number, long language = 0);
std::string findTextUTF8(long number, long language = 0);

// The labels of the connectors (45351 "and", 45350 "or").
inline constexpr long kTextAnd = 45351, kTextOr = 45350;
// The date labels that stand for operators 3 and 8 on date fields.
inline constexpr long kTextBefore = 45209, kTextAfter = 45210;

// The token of an operator label (labels of the table, then the two date
// labels); the label itself when none matches.
std::string operatorLabelToToken(const std::string& label);
// Double quotes around a text that does not read as one word of the query
// language, with the language's escapes.
std::string quoteIfSpaced(const std::string& text);

// One row in its stored form.
struct tStoredRow {
  std::string connector;  // empty for the first row
  std::string field;
  std::string op;
  std::string value;  // empty for operators without a value
};
// The stored line of a row: the four fields escaped and joined by tabs.
std::string storedLineOf(const tStoredRow& row);
// Reads a stored line; false with *error (naming what is missing) when it
// has fewer than three tabs or a bad escape.
bool readStoredLine(const std::string& line, tStoredRow* row, std::string* error);
// Escapes tab, CR, LF and backslash as \t, \r, \n and \\ (and reads them back;
// false for a backslash followed by anything else, or at the end).
std::string escapeStoredField(const std::string& text);
bool unescapeStoredField(const std::string& text, std::string* out);

// Cuts a text into lines at each carriage return (a CR LF pair ends one
// line), or at line feeds when it has no carriage return; an empty text has
// no lines.
std::vector<std::string> splitQueryLines(const std::string& text);

// The query-language form of a row: connector label and a blank (not for the
// first row), "(", the field, the operator token, the value (none for
// operators without one), ")".
std::string queryLanguageOf(bool first, const std::string& connector, const std::string& field,
                            const std::string& token, const std::string& value, bool takesValue);
