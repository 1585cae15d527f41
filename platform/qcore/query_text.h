#pragma once
// The text form of queries. A condition is written
//     (field operator value)
// with the field's name and the value in double quotes when they hold a blank
// or a character of the language; conditions and groups in parentheses are
// joined by "&&" (also "and") and "||" (also "or"), "&&" binding tighter.
// Operators: "?" contains, "!?" does not contain, "^" starts with, "==", "!=",
// "<", "<=", ">=", ">", "~" matches a pattern, "!~" does not match, "*" has a
// value and "!*" has none (these two take no value). Values: text as it is;
// "true"/"false"; integers and reals in C notation; dates as
// "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD" (UTC); string-list entries by text,
// or "#id"; the categories field takes a category path.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/qcore/query.h"

namespace qcore {

class Catalog;

// Parentheses nest at most this deep; deeper text is a syntax error. The
// bound keeps every query that parses within what the database engine's
// parser takes (about 20 levels of groups).
inline constexpr int kMaxQueryNesting = 16;

// Parses query text for one catalog. Errors name the 1-based character position.
Status quFromString(const std::string& text, uint8_t language, const Catalog& catalog, TableKind table,
                    Query* out);
// One query per catalog, for a collection over several catalogs.
Status quQueryListFromString(const std::string& text, uint8_t language, const std::vector<const Catalog*>& catalogs,
                             TableKind table, std::vector<Query>* out);
// Writes a query in the text form that quFromString reads back.
Status quToString(const Query& query, uint8_t language, const Catalog& catalog, std::string* out);
// True when the text is in the query language rather than stored condition lines.
bool quIsComplexQuery(const std::string& text);
// Quick search: every word of the text (split at blanks; quotes, parentheses
// and operators are part of the words) must be contained in one of the
// fields; gives query text, in which the words are quoted as needed.
Status quConvertQuickSearchForFieldList(const std::string& text, const std::vector<GUID>& fields, uint8_t language,
                                        const Catalog& catalog, std::string* out);

// The text in double quotes (a backslash before each quote and backslash) when it would not
// read back as one word of the language: blanks, tabs, line ends,
// parentheses, quotes, operators and connectors.
std::string quQuoteText(const std::string& text);

// The tokens of the operators, by operator id (index 0 unused); "" for none.
const char* quOperatorToken(Operator op, bool negated = false);

}  // namespace qcore
