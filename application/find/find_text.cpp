// The token table, the stored lines of condition rows and their query-language form.
#include "application/find/find_text.h"

#include "platform/orvik/strings_file.h"
#include "platform/qcore/query_text.h"

// The order matters: entry 0 is the parenthesis, 1 and 2 are the connectors, and the operators
// start at 3, where operatorLabelToToken begins its search.
const tQueryToken QueryTokenTable[kQueryTokenCount] = {
    {"()", 47004},  {"&&&&", 45351}, {"||", 45350}, {"*", 45214},  {"!*", 45213}, {"==", 45202},
    {"!=", 45203},  {"?", 45200},    {"!?", 45204}, {"^", 45201},  {"<", 45205},  {"<=", 45206},
    {">=", 45207},  {">", 45208},    {"~", 45211},  {"!~", 45212},
};

// A text that cannot be loaded gives an empty string, not an error.
CXString findText(long number, long language) {
  return CXString(ursLoadString("Strings", number, language).value_or(std::u16string()));
}

std::string findTextUTF8(long number, long language) { return findText(number, language).getUTF8(); }

// Compares with the labels as findTextUTF8 loads them. A text that matches none is returned
// unchanged, so a token such as "==" passes through.
std::string operatorLabelToToken(const std::string& label) {
  // The parenthesis and the connectors are no operators of a condition.
  for (size_t i = 3; i < kQueryTokenCount; ++i)
    if (findTextUTF8(QueryTokenTable[i].label) == label) return QueryTokenTable[i].token;
  // The date labels name "less than" and "greater than" of dates.
  if (findTextUTF8(kTextBefore) == label) return "<";
  if (findTextUTF8(kTextAfter) == label) return ">";
  return label;
}

std::string quoteIfSpaced(const std::string& text) { return qcore::quQuoteText(text); }

// Leaves no raw tab or line break in a field, as these separate columns and lines. The backslash
// is escaped too; otherwise a typed backslash followed by t would be read back as a tab.
std::string escapeStoredField(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

// Clears out first, so text and out must be different strings. On failure out holds the part read
// so far.
bool unescapeStoredField(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      *out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case 't': *out += '\t'; break;
      case 'r': *out += '\r'; break;
      case 'n': *out += '\n'; break;
      case '\\': *out += '\\'; break;
      default: return false;
    }
  }
  return true;
}

std::string storedLineOf(const tStoredRow& row) {
  return escapeStoredField(row.connector) + '\t' + escapeStoredField(row.field) + '\t' + escapeStoredField(row.op) +
         '\t' + escapeStoredField(row.value);
}

// Columns are cut at raw tabs before unescaping, since unescaping can bring tabs back. The value
// takes the rest of the line. A failure while unescaping leaves row partly filled.
bool readStoredLine(const std::string& line, tStoredRow* row, std::string* error) {
  std::string columns[4];
  size_t start = 0;
  static const char* const kNames[] = {"connector", "field", "operator"};
  for (int i = 0; i < 3; ++i) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string::npos) {
      *error = std::string("the line ends after its ") + kNames[i] + " without a tab";
      return false;
    }
    columns[i] = line.substr(start, tab - start);
    start = tab + 1;
  }
  columns[3] = line.substr(start);
  std::string* fields[] = {&row->connector, &row->field, &row->op, &row->value};
  for (int i = 0; i < 4; ++i)
    if (!unescapeStoredField(columns[i], fields[i])) {
      *error = "a backslash in the line stands before no escaped character";
      return false;
    }
  return true;
}

std::vector<std::string> splitQueryLines(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  // One carriage return anywhere makes it the line end, with a following line feed swallowed;
  // otherwise line feeds end lines. "a\r\nb" gives "a" and "b", and "a\n" gives "a" and an empty
  // line.
  const bool cr = text.find('\r') != std::string::npos;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (cr ? c == '\r' : c == '\n') {
      lines.push_back(std::move(line));
      // A moved-from string has no specified content, so it is cleared before reuse.
      line.clear();
      if (cr && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  lines.push_back(std::move(line));
  return lines;
}

// With texts that need no quotes, a later row of "&&", "Size", ">" and "5" gives "&& (Size > 5)";
// a first row omits the connector.
std::string queryLanguageOf(bool first, const std::string& connector, const std::string& field,
                            const std::string& token, const std::string& value, bool takesValue) {
  std::string out;
  if (!first) out += connector + " ";
  out += "(" + quoteIfSpaced(field) + " " + token;
  if (takesValue) out += " " + quoteIfSpaced(value);
  return out + ")";
}
