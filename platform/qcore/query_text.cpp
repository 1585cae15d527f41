/*
 * Converts queries between their text form and the Query tree, in both directions. The Lexer cuts
 * text into tokens, and the recursive-descent Parser looks one token ahead, resolving field names,
 * values and category paths against the catalog while it builds the tree. The Printer walks a tree
 * and writes the text again. Both directions take the operator spellings from one table, and
 * quoting uses the parser's own token tests, so a new operator or connector has to be known to
 * these shared pieces. Quick search builds a tree from plain words and lets the Printer write it.
 */
#include "platform/qcore/query_text.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "platform/qcore/catalog.h"

namespace qcore {

namespace {

// One spelling and its meaning. `negated` is for operators without a negative counterpart in
// Operator; the parser copies it into the condition.
struct OperatorToken {
  const char* text;
  Operator op;
  bool negated;
};

// The table is searched by text when parsing and by the pair of op and negated when printing, so
// both have to stay unique. Only "!~" sets negated; "!=", "!?" and "!*" have operators of their
// own.
constexpr OperatorToken kOperators[] = {
    {"?", Operator::Contains, false},     {"!?", Operator::NotContains, false}, {"^", Operator::StartsWith, false},
    {"==", Operator::Equal, false},       {"!=", Operator::NotEqual, false},    {"<", Operator::Less, false},
    {"<=", Operator::LessEqual, false},   {">=", Operator::GreaterEqual, false}, {">", Operator::Greater, false},
    {"~", Operator::Matches, false},      {"!~", Operator::Matches, true},      {"*", Operator::HasValue, false},
    {"!*", Operator::HasNoValue, false},
};

// Compares without regard to ASCII case; b has to be given in lower case. Other bytes, such as
// those of accented letters, have to be identical.
bool lowerEquals(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    if (c != b[i]) return false;
  }
  // Both strings have to end together, otherwise "an" would equal "and".
  return i == a.size() && !b[i];
}

// Word and Quoted are kept apart because only a bare word can be an operator or a connector: "and"
// in quotes is a name or a value.
struct Token {
  enum Kind { End, Open, Close, Word, Quoted } kind = End;
  std::string text;
  size_t pos = 0;  // 1-based
};

Status syntaxError(size_t pos, const std::string& what) {
  return fail(Error::Syntax, "query text, position " + std::to_string(pos) + ": " + what);
}

class Lexer {
 public:
  explicit Lexer(const std::string& t) : text_(t) {}

  Status next(Token* tok) {
    while (i_ < text_.size() && (text_[i_] == ' ' || text_[i_] == '\t' || text_[i_] == '\r' || text_[i_] == '\n')) ++i_;
    // Taken after the blanks are skipped, so that an error points at the token itself. At the end
    // of the text it is one past the last position.
    tok->pos = i_ + 1;
    tok->text.clear();
    if (i_ >= text_.size()) {
      tok->kind = Token::End;
      return Status::ok();
    }
    char c = text_[i_];
    if (c == '(' || c == ')') {
      tok->kind = c == '(' ? Token::Open : Token::Close;
      tok->text = c;
      ++i_;
      return Status::ok();
    }
    // Inside quotes a backslash makes the next character literal, whichever it is, so \" gives a
    // quote and \n gives the letter n. An empty pair of quotes is a valid token with empty text.
    if (c == '"') {
      tok->kind = Token::Quoted;
      for (++i_; i_ < text_.size(); ++i_) {
        if (text_[i_] == '\\' && i_ + 1 < text_.size()) tok->text += text_[++i_];
        else if (text_[i_] == '"') {
          ++i_;
          return Status::ok();
        } else tok->text += text_[i_];
      }
      return syntaxError(tok->pos, "the quoted text is not closed");
    }
    tok->kind = Token::Word;
    // Only blanks, parentheses and quotes end a word; operator characters do not. So size>5 is a
    // single word, and an operator needs a blank or a quote between it and a bare name or value.
    while (i_ < text_.size() && text_[i_] != ' ' && text_[i_] != '\t' && text_[i_] != '\r' && text_[i_] != '\n' &&
           text_[i_] != '(' && text_[i_] != ')' && text_[i_] != '"')
      tok->text += text_[i_++];
    return Status::ok();
  }

 private:
  // A reference, not a copy: the text has to outlive the Lexer and the Parser that contains it.
  const std::string& text_;
  size_t i_ = 0;
};

// The result points into the constant table, so it stays valid after the parser has moved on to
// the next token.
const OperatorToken* findOperator(const Token& t) {
  if (t.kind != Token::Word) return nullptr;
  for (const auto& o : kOperators)
    if (t.text == o.text) return &o;
  return nullptr;
}

bool isAnd(const Token& t) { return t.kind == Token::Word && (t.text == "&&" || lowerEquals(t.text, "and")); }
bool isOr(const Token& t) { return t.kind == Token::Word && (t.text == "||" || lowerEquals(t.text, "or")); }

// Dates: "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS", UTC.
bool parseDate(const std::string& s, uint32_t* out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  char tail = 0;
  // The final %c catches trailing text: anything after the seconds raises the count to 7, which is
  // refused. A count of 3 is a date alone and 6 a date with time; a partial time such as "12:30"
  // gives 5 and fails.
  int n = std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail);
  if (!(n == 3 || n == 6) || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59) return false;
  // With three fields read, text after the day could go unnoticed. The exact length of 10 refuses
  // "2024-05-01x" and also requires leading zeros.
  if (n == 3 && s.size() != 10) return false;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = se;
  time_t t = timegm(&tm);
  // The result is stored as unsigned 32-bit seconds since 1970 in UTC, so earlier dates and those
  // beyond that range are refused instead of wrapping around.
  if (t < 0 || t > 0xFFFFFFFFll) return false;
  *out = static_cast<uint32_t>(t);
  return true;
}

// The time is written even at midnight, so 0 gives "1970-01-01 00:00:00", a form that parseDate
// accepts.
std::string formatDate(uint32_t seconds) {
  time_t t = seconds;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string formatReal(double v) {
  char buf[64];
  // Without a precision, to_chars writes the shortest text that from_chars reads back as the same
  // double: 0.1 stays "0.1". It does not depend on the locale.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Quotes text that would not read back as one word.
std::string quoteIfNeeded(const std::string& s) {
  // An empty text needs quotes, or it would leave no token at all.
  bool plain = !s.empty();
  for (char c : s)
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(' || c == ')' || c == '"' || c == '\\') plain = false;
  // The text is tested as if the Lexer had returned it as a bare word, so a value such as "or" or
  // "==" gets quotes and is not taken for syntax.
  Token t{Token::Word, s, 0};
  if (plain && !findOperator(t) && !isAnd(t) && !isOr(t)) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// An expression is a chain of primaries joined by connectors; a primary is a parenthesised
// expression or a condition. Between calls tok_ holds the first token not yet consumed, and each
// method leaves it just behind what it has read.
class Parser {
 public:
  Parser(const std::string& text, uint8_t language, const Catalog& catalog, TableKind table)
      : lexer_(text), language_(language), catalog_(catalog), table_(table) {}

  Status parse(Query* out) {
    QCORE_TRY(advance());
    // Blank text is valid and gives a query without conditions.
    if (tok_.kind == Token::End) {
      *out = Query(table_);
      return Status::ok();
    }
    // The query is built in a local variable, so *out is left unchanged when parsing fails.
    Query q(table_);
    QCORE_TRY(expression(&q));
    // The expression stops at the first token that is no connector. A leftover such as an
    // unmatched ")" or a second condition without a connector is reported here.
    if (tok_.kind != Token::End) return syntaxError(tok_.pos, "expected \"&&\" or \"||\" before \"" + tok_.text + "\"");
    *out = std::move(q);
    return Status::ok();
  }

 private:
  Status advance() { return lexer_.next(&tok_); }

  // Hands each term to the query with the connector that stood before it; the first one counts as
  // Or. So a && b || c is added as Or a, And b, Or c, and gives the alternatives "a and b" and
  // "c".
  Status expression(Query* q) {
    Connector connector = Connector::Or;
    for (;;) {
      QueryTerm term;
      QCORE_TRY(primary(&term));
      q->add(connector, std::move(term));
      if (isAnd(tok_)) connector = Connector::And;
      else if (isOr(tok_)) connector = Connector::Or;
      else return Status::ok();
      QCORE_TRY(advance());
    }
  }

  Status primary(QueryTerm* term) {
    if (tok_.kind == Token::Open) {
      size_t open = tok_.pos;
      // The parentheses around a single condition count as a level too. With 16 open, the next "("
      // is refused, which also bounds the recursion.
      if (depth_ == kMaxQueryNesting)
        return syntaxError(open, "parentheses nest deeper than " + std::to_string(kMaxQueryNesting));
      QCORE_TRY(advance());
      Query group(table_);
      ++depth_;
      // The status is kept until depth_ is restored, so the counter is right on the error path as
      // well.
      Status st = expression(&group);
      --depth_;
      QCORE_TRY(st);
      if (tok_.kind != Token::Close)
        return syntaxError(tok_.pos, "expected \")\" to close the \"(\" at position " + std::to_string(open));
      QCORE_TRY(advance());
      // A group holding a single term is replaced by that term. The usual form (field operator
      // value) therefore becomes a plain condition, and extra parentheses leave no trace in the
      // tree.
      if (group.alternatives().size() == 1 && group.alternatives()[0].size() == 1) *term = group.alternatives()[0][0];
      else *term = std::make_shared<const Query>(std::move(group));
      return Status::ok();
    }
    return condition(term);
  }

  Status condition(QueryTerm* term) {
    if (tok_.kind != Token::Word && tok_.kind != Token::Quoted)
      return syntaxError(tok_.pos, tok_.kind == Token::End ? "the query ends where a condition should begin"
                                                           : "expected a field name");
    // The positions are saved because the name and the operator are checked only after tok_ has
    // moved past them.
    size_t fieldPos = tok_.pos;
    std::string fieldName = tok_.text;
    QCORE_TRY(advance());
    const OperatorToken* op = findOperator(tok_);
    if (!op) return syntaxError(tok_.pos, "expected an operator after the field \"" + fieldName + "\"");
    size_t opPos = tok_.pos;
    QCORE_TRY(advance());

    bool categoriesField = false;
    const FieldDef* def = catalog_.fields().byName(table_, fieldName, language_);
    // A real field with the given name takes precedence. Otherwise the categories field is
    // recognised by its name in the chosen language, or by "categories" in any ASCII case and any
    // language, but only when searching records.
    if (!def && table_ == TableKind::Records) {
      const FieldDef* c = catalog_.fields().byUid(TableKind::Records, kFieldCategories);
      categoriesField = (c && c->name(language_) == fieldName) || lowerEquals(fieldName, "categories");
    }
    if (!def && !categoriesField) return syntaxError(fieldPos, "the catalog has no field \"" + fieldName + "\"");

    std::string valueText;
    size_t valuePos = tok_.pos;
    // The operators "*" and "!*" take no value, so the token after them is left for the caller,
    // usually a ")" or a connector.
    if (operatorTakesValue(op->op)) {
      if (tok_.kind != Token::Word && tok_.kind != Token::Quoted)
        return syntaxError(tok_.pos, std::string("the operator \"") + op->text + "\" needs a value");
      valueText = tok_.text;
      QCORE_TRY(advance());
    }

    if (categoriesField) {
      // A category condition read from text always includes the subcategories, as the language has
      // no way to say otherwise.
      CategoryCondition c{op->op, 0, true};
      const bool byName = (op->op == Operator::Contains || op->op == Operator::StartsWith) && !op->negated;
      if (op->op != Operator::Equal && op->op != Operator::NotEqual && operatorTakesValue(op->op) && !byName)
        return syntaxError(opPos, "a category condition takes \"==\", \"!=\", \"?\", \"^\", \"*\" or \"!*\"");
      // "?" and "^" test the category's name and keep the text; "==" and "!=" resolve a path to an
      // id of this catalog now. An empty name is refused because its pattern would match every
      // category.
      if (byName) {
        if (valueText.empty()) return syntaxError(valuePos, "a category name condition needs a text");
        c.name = valueText;
      } else if (operatorTakesValue(op->op) && !catalog_.categories().findByPath(valueText, &c.category))
        return syntaxError(valuePos, "the catalog has no category \"" + valueText + "\"");
      *term = c;
      return Status::ok();
    }

    // The field is stored by its short id in this catalog, which ties the query to the catalog it
    // was parsed for.
    FieldCondition f{def->shortId, op->op, {}, op->negated};
    if (operatorTakesValue(op->op)) QCORE_TRY(readValue(*def, valueText, valuePos, &f.value));
    *term = std::move(f);
    return Status::ok();
  }

  Status readValue(const FieldDef& def, const std::string& text, size_t pos, Value* out) {
    auto bad = [&](const char* what) {
      return syntaxError(pos, "\"" + text + "\" is not " + what + " for the field \"" + def.name(language_) + "\"");
    };
    switch (def.type) {
      case FieldType::Text: *out = text; return Status::ok();
      case FieldType::Boolean:
        if (lowerEquals(text, "true") || lowerEquals(text, "yes") || text == "1") *out = true;
        else if (lowerEquals(text, "false") || lowerEquals(text, "no") || text == "0") *out = false;
        else return bad("a truth value");
        return Status::ok();
      case FieldType::Integer: {
        int32_t v = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        // The whole text has to be used: "12a" stops early and an out-of-range number sets an
        // error code. from_chars skips no blanks and takes no leading plus sign, so "+5" is
        // refused too.
        if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return bad("an integer");
        *out = v;
        return Status::ok();
      }
      case FieldType::Real: {
        double v = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return bad("a number");
        *out = v;
        return Status::ok();
      }
      case FieldType::Date: {
        uint32_t v = 0;
        if (!parseDate(text, &v)) return bad("a date (YYYY-MM-DD or YYYY-MM-DD HH:MM:SS)");
        *out = DateValue{v};
        return Status::ok();
      }
      case FieldType::StringList: {
        // "#12" names entry 12 directly. If the rest is not entirely a number, as in "#12a" or a
        // lone "#", the value is kept as a text to compare.
        if (text.size() > 1 && text[0] == '#') {
          int32_t id = 0;
          auto r = std::from_chars(text.data() + 1, text.data() + text.size(), id);
          if (r.ec == std::errc() && r.ptr == text.data() + text.size()) {
            *out = ListEntry{id};
            return Status::ok();
          }
        }
        *out = text;
        return Status::ok();
      }
      default: return bad("a value that can be searched");
    }
  }

  Lexer lexer_;
  Token tok_;
  int depth_ = 0;  // parentheses open around the current token
  uint8_t language_;
  const Catalog& catalog_;
  TableKind table_;
};

// Writes alternatives joined by "||" and their terms by "&&". Each condition brings its own
// parentheses, and groups get a further pair, so the structure does not depend on precedence
// between nested parts.
class Printer {
 public:
  Printer(uint8_t language, const Catalog& catalog) : language_(language), catalog_(catalog) {}

  Status query(const Query& q, std::string* out) {
    for (size_t a = 0; a < q.alternatives().size(); ++a) {
      if (a) *out += " || ";
      const auto& terms = q.alternatives()[a];
      for (size_t t = 0; t < terms.size(); ++t) {
        if (t) *out += " && ";
        QCORE_TRY(term(terms[t], out));
      }
    }
    return Status::ok();
  }

 private:
  Status term(const QueryTerm& t, std::string* out) {
    if (auto* f = std::get_if<FieldCondition>(&t)) return field(*f, out);
    if (auto* c = std::get_if<CategoryCondition>(&t)) return category(*c, out);
    *out += "(";
    QCORE_TRY(query(*std::get<std::shared_ptr<const Query>>(t), out));
    *out += ")";
    return Status::ok();
  }

  Status category(const CategoryCondition& c, std::string* out) {
    const FieldDef* def = catalog_.fields().byUid(TableKind::Records, kFieldCategories);
    // Without a field definition the fallback name still reads back, since the parser accepts
    // "categories" in any case.
    std::string name = def ? def->name(language_) : "Categories";
    *out += "(" + quoteIfNeeded(name) + " " + quOperatorToken(c.op);
    if (c.op == Operator::Contains || c.op == Operator::StartsWith) {
      *out += " " + quoteIfNeeded(c.name) + ")";
      return Status::ok();
    }
    // The id -1 names no category, so there is no path to write. This is an error here, although
    // such a condition can still be compiled to SQL.
    if (operatorTakesValue(c.op) && c.category == -1)
      return fail(Error::NotFound, "the catalog has no such category");
    if (operatorTakesValue(c.op)) {
      // Reading the text back would include the subcategories, so writing this condition would
      // change its meaning.
      if (!c.withSubcategories)
        return fail(Error::InvalidArgument, "the text form has no category condition without subcategories");
      std::string path;
      QCORE_TRY(catalog_.categories().path(c.category, &path));
      *out += " " + quoteIfNeeded(path);
    }
    *out += ")";
    return Status::ok();
  }

  Status field(const FieldCondition& f, std::string* out) {
    const FieldDef* def = catalog_.fields().byId(f.field);
    if (!def) return fail(Error::NotFound, "no field " + std::to_string(f.field));
    const char* token = quOperatorToken(f.op, f.negated);
    // An empty token means that the table has no such pair, for example StartsWith with negated
    // set.
    if (!*token) return fail(Error::InvalidArgument, "an operator without a token");
    *out += "(" + quoteIfNeeded(def->name(language_)) + " " + token;
    if (operatorTakesValue(f.op)) {
      std::string v;
      QCORE_TRY(valueText(*def, f.value, &v));
      *out += " " + quoteIfNeeded(v);
    }
    *out += ")";
    return Status::ok();
  }

  Status valueText(const FieldDef& def, const Value& v, std::string* out) {
    // The kind of value held decides the form, and the field type matters only for an integer on a
    // Real field. Entries are written as "#id", which readValue turns back into a ListEntry.
    if (auto* s = std::get_if<std::string>(&v)) *out = *s;
    else if (auto* b = std::get_if<bool>(&v)) *out = *b ? "true" : "false";
    else if (auto* i = std::get_if<int32_t>(&v)) *out = def.type == FieldType::Real ? formatReal(*i) : std::to_string(*i);
    else if (auto* d = std::get_if<double>(&v)) *out = formatReal(*d);
    else if (auto* t = std::get_if<DateValue>(&v)) *out = formatDate(t->seconds);
    else if (auto* e = std::get_if<ListEntry>(&v)) *out = "#" + std::to_string(e->id);
    else return fail(Error::InvalidArgument, "a value the text form cannot hold");
    return Status::ok();
  }

  uint8_t language_;
  const Catalog& catalog_;
};

}  // namespace

// Returns an empty string, never null, when the pair is not in the table, so callers can test the
// first character.
const char* quOperatorToken(Operator op, bool negated) {
  for (const auto& o : kOperators)
    if (o.op == op && o.negated == negated) return o.text;
  return "";
}

Status quFromString(const std::string& text, uint8_t language, const Catalog& catalog, TableKind table, Query* out) {
  Parser p(text, language, catalog, table);
  return p.parse(out);
}

// The text is parsed once per catalog because field and category ids are resolved in each one
// separately. The first failure stops the loop and is reported with the catalog's name; out then
// holds the queries of the catalogs before it.
Status quQueryListFromString(const std::string& text, uint8_t language, const std::vector<const Catalog*>& catalogs,
                             TableKind table, std::vector<Query>* out) {
  out->clear();
  for (const Catalog* c : catalogs) {
    Query q(table);
    Status st = quFromString(text, language, *c, table, &q);
    if (!st) return fail(st.code(), "catalog \"" + c->name() + "\": " + st.message());
    out->push_back(std::move(q));
  }
  return Status::ok();
}

// On failure, out may hold the part written before the error.
Status quToString(const Query& query, uint8_t language, const Catalog& catalog, std::string* out) {
  out->clear();
  Printer p(language, catalog);
  return p.query(query, out);
}

std::string quQuoteText(const std::string& text) { return quoteIfNeeded(text); }

bool quIsComplexQuery(const std::string& text) { return text.find('\t') == std::string::npos; }

Status quConvertQuickSearchForFieldList(const std::string& text, const std::vector<GUID>& fields, uint8_t language,
                                        const Catalog& catalog, std::string* out) {
  // Fields that the catalog lacks or that are not text fields are skipped silently; it is an error
  // only if none is left.
  std::vector<const FieldDef*> defs;
  for (const GUID& uid : fields)
    if (const FieldDef* d = catalog.fields().byUid(TableKind::Records, uid); d && d->type == FieldType::Text)
      defs.push_back(d);
  if (defs.empty()) return fail(Error::InvalidArgument, "none of the search fields is a text field of the catalog");
  // The words are what the user typed, split at blanks only: quotes,
  // parentheses and operators in them are searched for as they stand.
  std::vector<std::string> words;
  for (size_t i = 0; i < text.size();) {
    auto blank = [&](size_t at) { return text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'; };
    while (i < text.size() && blank(i)) ++i;
    const size_t start = i;
    while (i < text.size() && !blank(i)) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  // The words are joined by And and the fields by Or within each word, so the words may be found
  // in different fields. "red car" over Title and Notes needs red in either field and car in
  // either field. Blank input has no words and gives empty text.
  Query q(TableKind::Records);
  for (const std::string& w : words) {
    Query alternatives(TableKind::Records);
    for (const FieldDef* d : defs) alternatives.addField(Connector::Or, d->shortId, Operator::Contains, w);
    // With a single field there is nothing to choose between, so the condition is added directly
    // and the text has no needless group.
    if (defs.size() == 1) q.add(Connector::And, alternatives.alternatives()[0][0]);
    else q.addGroup(Connector::And, std::move(alternatives));
  }
  return quToString(q, language, catalog, out);
}

}  // namespace qcore
