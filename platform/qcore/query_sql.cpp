// Turns a query into one parameterised SQL statement. Every value, pattern and
// ID travels as a parameter; only this file's own fragments make up the SQL.

#include <string>

#include "platform/qcore/catalog.h"
#include "platform/qcore/query.h"

namespace qcore {

namespace {

// These names go straight into the SQL text, which is acceptable because they are fixed literals
// from namesFor. `key` is the column of the `values` table that holds the owner's id.
struct TableNames {
  const char* owner;   // AssetRecords or Categories
  const char* values;  // RecordValues or CategoryValues
  const char* key;     // record_id or category_id
};

TableNames namesFor(TableKind t) {
  return t == TableKind::Records ? TableNames{"AssetRecords", "RecordValues", "record_id"}
                                 : TableNames{"Categories", "CategoryValues", "category_id"};
}

// A LIKE pattern that matches `text` literally, with % around as asked.
std::string likeLiteral(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The backslash itself must be escaped too, because textTest declares it as the ESCAPE
    // character. For example, 50%_a becomes 50\%\_a, and both signs then match only themselves.
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Turns the user's wildcards into LIKE ones: * becomes % and ? becomes _, while %, _ and backslash
// are escaped to stand for themselves. So 5%* becomes 5\%%, meaning "5%" followed by anything. A
// backslash does not escape * or ?, so these two cannot be searched for literally with Matches.
std::string likeWildcard(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '*') out += '%';
    else if (c == '?') out += '_';
    else {
      if (c == '%' || c == '_' || c == '\\') out += '\\';
      out += c;
    }
  }
  return out;
}

bool textOperator(Operator op) {
  return op == Operator::Contains || op == Operator::StartsWith || op == Operator::NotContains ||
         op == Operator::Matches;
}

// The operator of the positive test that a negative one negates.
Operator positiveOf(Operator op) {
  // The SQL tests are written in positive form only; the caller keeps the negation aside and
  // applies it as NOT IN or NOT (...). HasNoValue is not mapped because its callers deal with it
  // before they need a value test.
  if (op == Operator::NotEqual) return Operator::Equal;
  if (op == Operator::NotContains) return Operator::Contains;
  return op;
}

// Anything that is not an ordering falls back to equality, NotEqual included, so operators have to
// pass through positiveOf first. The blanks are part of the token because callers concatenate it
// directly.
const char* comparison(Operator op) {
  switch (op) {
    case Operator::Less: return " < ";
    case Operator::LessEqual: return " <= ";
    case Operator::GreaterEqual: return " >= ";
    case Operator::Greater: return " > ";
    default: return " = ";
  }
}

// Builds the WHERE text recursively and returns it through string arguments, while the parameters
// collect in out_ as a side effect. Compiling the same condition twice therefore adds its
// parameters twice, unless the caller resets the output in between.
class Compiler {
 public:
  Compiler(const Catalog& catalog, TableKind table, CompiledQuery* out)
      : catalog_(catalog), table_(table), names_(namesFor(table)), out_(out) {}

  Status query(const Query& q, std::string* sql) {
    // Checked again for each nested group, since all terms share the one owner alias "o" and the
    // one set of table names chosen in the constructor.
    if (q.table() != table_) return fail(Error::InvalidArgument, "a group searches another table than its query");
    // A query or group without conditions restricts nothing. It still needs a valid expression,
    // because the text is placed after WHERE or between ANDs.
    if (q.empty()) {
      *sql = "1 = 1";
      return Status::ok();
    }
    // Every condition is a single comparison and AND binds tighter than OR,
    // so only groups of alternatives need parentheses: the engine's parser
    // has a bounded depth.
    std::string text;
    for (size_t a = 0; a < q.alternatives().size(); ++a) {
      if (a) text += " OR ";
      const auto& terms = q.alternatives()[a];
      for (size_t t = 0; t < terms.size(); ++t) {
        if (t) text += " AND ";
        std::string part;
        QCORE_TRY(term(terms[t], &part));
        text += part;
      }
    }
    *sql = text;
    return Status::ok();
  }

 private:
  // Stores the value and returns its numbered placeholder, counted from 1: the first call gives
  // ?1, the second ?2. As the number is explicit, the fragment may be placed anywhere in the
  // statement, whatever the order in which fragments are built.
  std::string param(Value v) {
    out_->parameters.push_back(std::move(v));
    return "?" + std::to_string(out_->parameters.size());
  }

  Status term(const QueryTerm& t, std::string* sql) {
    if (auto* f = std::get_if<FieldCondition>(&t)) return field(*f, sql);
    if (auto* c = std::get_if<CategoryCondition>(&t)) return category(*c, sql);
    const Query& group = *std::get<std::shared_ptr<const Query>>(t);
    std::string inner;
    QCORE_TRY(query(group, &inner));
    *sql = group.alternatives().size() > 1 ? "(" + inner + ")" : inner;
    return Status::ok();
  }

  // Builds the set of record ids that satisfy the positive form of the condition, then selects or
  // excludes it by o.id. A record without relations is in none of these sets, so NotEqual and
  // HasNoValue both select it.
  Status category(const CategoryCondition& c, std::string* sql) {
    if (table_ != TableKind::Records) return fail(Error::InvalidArgument, "category conditions select records");
    std::string set;
    switch (c.op) {
      case Operator::HasValue:
      case Operator::HasNoValue: set = "SELECT record_id FROM RecordCategoryRelations"; break;
      case Operator::Contains:
      case Operator::StartsWith: {
        std::string test;
        QCORE_TRY(textTest(c.op, "k.name", c.name, &test));
        const std::string named = "SELECT k.id FROM Categories k WHERE " + test;
        // The recursive part starts from the categories whose names match and adds their children
        // level by level. UNION rather than UNION ALL drops ids already found, so the recursion
        // ends even if parent links form a loop.
        set = c.withSubcategories
                  ? "SELECT record_id FROM RecordCategoryRelations WHERE category_id IN (WITH RECURSIVE t(id) AS"
                    " (" + named + " UNION SELECT k.id FROM Categories k JOIN t ON k.parent_id = t.id)"
                    " SELECT id FROM t)"
                  : "SELECT record_id FROM RecordCategoryRelations WHERE category_id IN (" + named + ")";
        break;
      }
      case Operator::Equal:
      case Operator::NotEqual: {
        // The id -1 stands for no category and is not looked up, as get could not resolve it to a
        // row. The empty set makes Equal select no record and NotEqual select every record.
        if (c.category == -1) {
          set = "SELECT record_id FROM RecordCategoryRelations WHERE 1 = 0";
          break;
        }
        Category cat;
        QCORE_TRY(catalog_.categories().get(c.category, &cat));
        // A Related category with a non-zero origin is searched through that origin. For example,
        // category 12 with origin 5 binds 5, and with subcategories the descent also starts at 5.
        int32_t target = cat.kind == CategoryKind::Related && cat.origin ? cat.origin : c.category;
        std::string p = param(int32_t{target});
        set = c.withSubcategories
                  ? "SELECT record_id FROM RecordCategoryRelations WHERE category_id IN (WITH RECURSIVE t(id) AS"
                    " (SELECT " + p + " UNION SELECT k.id FROM Categories k JOIN t ON k.parent_id = t.id)"
                    " SELECT id FROM t)"
                  : "SELECT record_id FROM RecordCategoryRelations WHERE category_id = " + p;
        break;
      }
      default:
        return fail(Error::InvalidArgument, "a category condition takes \"==\", \"!=\", \"?\", \"^\", \"*\" or \"!*\"");
    }
    bool negative = c.op == Operator::NotEqual || c.op == Operator::HasNoValue;
    *sql = std::string("o.id ") + (negative ? "NOT IN (" : "IN (") + set + ")";
    return Status::ok();
  }

  Status field(const FieldCondition& c, std::string* sql) {
    std::string set;
    bool negative = false;
    // NOT IN also selects owners that have no stored value for the field: "not equal to 5"
    // includes a record where the field is unset.
    QCORE_TRY(fieldSet(c, &set, &negative));
    *sql = std::string("o.id ") + (negative ? "NOT IN (" : "IN (") + set + ")";
    return Status::ok();
  }

 public:
  // The owners a field condition selects (or, when negative, leaves out), as a
  // subquery of keys. The virtual category type field has no such set.
  Status fieldSet(const FieldCondition& c, std::string* set, bool* negative) {
    const FieldDef* def = catalog_.fields().byId(c.field);
    // The id has to belong to a field of the table being searched, as the subquery reads that
    // table's values and returns its key.
    if (!def || def->table != table_) return fail(Error::NotFound, "no field " + std::to_string(c.field) + " to search");
    // An enum object can hold numbers that name no operator, so this is checked before the later
    // switches, whose defaults would treat such a value as equality.
    if (!isOperator(static_cast<uint32_t>(c.op))) return fail(Error::InvalidArgument, "unknown operator");
    // These two fields live in columns of the Categories row instead of CategoryValues. Any
    // negation is already inside the test from categoryColumn, so the set is always reported as
    // positive.
    if (table_ == TableKind::Categories && (def->uid == kFieldCategoryType || def->uid == kFieldCategoryName)) {
      *negative = false;
      std::string test;
      QCORE_TRY(categoryColumn(c, *def, def->uid == kFieldCategoryType ? "o.flags" : "o.name", &test));
      *set = "SELECT id FROM Categories o WHERE " + test;
      return Status::ok();
    }
    // The field id is the first parameter a condition adds and the compared value comes after it.
    // For a single Integer condition on records that gives field_id = ?1 and then a comparison
    // with ?2.
    std::string base = std::string("SELECT ") + names_.key + " FROM " + names_.values +
                       " WHERE field_id = " + param(int32_t{def->shortId});
    // The existence of a row for the field is the whole test here, so both operators use the same
    // set and differ only in the negative flag. This works for every field type, including those
    // valueTest refuses.
    if (!operatorTakesValue(c.op)) {
      *negative = c.op == Operator::HasNoValue;
      *set = base;
      return Status::ok();
    }
    std::string test;
    // The value is tested with the positive operator and the negation goes to the caller. "Does
    // not match" arrives as Matches with c.negated set, while NotEqual and NotContains are
    // operators of their own.
    QCORE_TRY(valueTest(*def, positiveOf(c.op), c.value, &test));
    *negative = c.negated || c.op == Operator::NotEqual || c.op == Operator::NotContains;
    *set = base + " AND " + test;
    return Status::ok();
  }

 private:
  // Conditions on the category's own columns: its name and its flag word.
  Status categoryColumn(const FieldCondition& c, const FieldDef& def, const std::string& column, std::string* sql) {
    bool text = column == "o.name";
    // The columns are part of the row itself, so "has a value" cannot mean that a row exists. An
    // empty name or a flag word of 0 counts as no value.
    if (!operatorTakesValue(c.op)) {
      bool has = c.op == Operator::HasValue;
      *sql = text ? (has ? "o.name <> ''" : "o.name = ''") : (has ? "o.flags <> 0" : "o.flags = 0");
      return Status::ok();
    }
    std::string test;
    if (text) {
      auto* s = std::get_if<std::string>(&c.value);
      if (!s) return badValue(def);
      QCORE_TRY(textTest(positiveOf(c.op), column, *s, &test));
    } else {
      // Passing the column replaces the value column that valueTest would otherwise derive from
      // the field type; the type still decides which operators and values are accepted.
      QCORE_TRY(valueTest(def, positiveOf(c.op), c.value, &test, column));
    }
    bool negative = c.negated || c.op == Operator::NotEqual || c.op == Operator::NotContains;
    *sql = negative ? "NOT (" + test + ")" : test;
    return Status::ok();
  }

  Status badValue(const FieldDef& def) {
    return fail(Error::TypeMismatch, "the field \"" + def.name() + "\" is compared with " + fieldTypeName(def.type) +
                                         " values");
  }
  Status badOperator(const FieldDef& def) {
    return fail(Error::InvalidArgument, std::string("this operator does not apply to the ") +
                                            fieldTypeName(def.type) + " field \"" + def.name() + "\"");
  }

  // Expects a positive operator. The three pattern operators use LIKE with an escaped pattern, so
  // Contains with "a_b" binds %a\_b%; all others become a comparison that ignores case in the way
  // the dialect provides.
  Status textTest(Operator op, const std::string& column, const std::string& text, std::string* sql) {
    const SqlDialect& dialect = catalog_.db().dialect();
    switch (op) {
      case Operator::Contains: *sql = column + dialect.like() + param("%" + likeLiteral(text) + "%") + " ESCAPE '\\'"; break;
      case Operator::StartsWith: *sql = column + dialect.like() + param(likeLiteral(text) + "%") + " ESCAPE '\\'"; break;
      case Operator::Matches: *sql = column + dialect.like() + param(likeWildcard(text)) + " ESCAPE '\\'"; break;
      default: *sql = dialect.noCaseComparison(column, comparison(op), param(text)); break;
    }
    return Status::ok();
  }

  Status valueTest(const FieldDef& def, Operator op, const Value& v, std::string* sql, std::string column = {}) {
    if (column.empty()) column = valueColumn(catalog_.db().dialect(), def.type);
    switch (def.type) {
      case FieldType::Text: {
        auto* s = std::get_if<std::string>(&v);
        if (!s) return badValue(def);
        return textTest(op, column, *s, sql);
      }
      case FieldType::Boolean: {
        // NotEqual also works for Boolean fields, because the callers have already turned it into
        // Equal plus a negation.
        if (op != Operator::Equal) return badOperator(def);
        if (auto* b = std::get_if<bool>(&v)) *sql = column + " = " + param(int32_t{*b ? 1 : 0});
        else return badValue(def);
        return Status::ok();
      }
      case FieldType::Integer:
      case FieldType::Date:
      case FieldType::Real: {
        if (textOperator(op)) return badOperator(def);
        Value number;
        // An integer is widened to double for a Real field, so 3 is bound as 3.0, but a double is
        // refused for an Integer or Date field. A plain integer is accepted for a Date field and
        // bound unchanged.
        if (auto* i = std::get_if<int32_t>(&v)) number = def.type == FieldType::Real ? Value(double(*i)) : Value(*i);
        else if (auto* d = std::get_if<double>(&v); d && def.type == FieldType::Real) number = *d;
        else if (auto* t = std::get_if<DateValue>(&v); t && def.type == FieldType::Date) number = *t;
        else return badValue(def);
        *sql = column + comparison(op) + param(number);
        return Status::ok();
      }
      case FieldType::StringList: {
        // Ordering is refused for string lists before the value is looked at, whether it is a text
        // or an entry id.
        if (op == Operator::Less || op == Operator::LessEqual || op == Operator::Greater ||
            op == Operator::GreaterEqual)
          return badOperator(def);
        // A text is compared with the texts of this field's own list, and the stored entry id has
        // to be among the matches. One text can select several entries: Contains "red" finds both
        // "red" and "dark red".
        if (auto* s = std::get_if<std::string>(&v)) {
          std::string inner;
          QCORE_TRY(textTest(op, "text", *s, &inner));
          *sql = column + " IN (SELECT entry_id FROM StringListTexts WHERE list_id = " +
                 param(int32_t{def.stringList}) + " AND " + inner + ")";
          return Status::ok();
        }
        // An entry given by id has no text to search in, so only equality, and through the
        // negation inequality, remains.
        if (op != Operator::Equal) return badOperator(def);
        if (auto* e = std::get_if<ListEntry>(&v)) *sql = column + " = " + param(int32_t{e->id});
        else if (auto* i = std::get_if<int32_t>(&v)) *sql = column + " = " + param(*i);
        else return badValue(def);
        return Status::ok();
      }
      case FieldType::Binary:
      case FieldType::Pixmap:
      case FieldType::Sound: return badOperator(def);
    }
    return badValue(def);
  }

  const Catalog& catalog_;
  TableKind table_;
  TableNames names_;
  // Only the parameters are written here during compilation; qcCompileQuery sets the SQL text once
  // the parts have succeeded.
  CompiledQuery* out_;
};

}  // namespace

// A query made of one positive field condition is answered by its subquery alone, without visiting
// the owner table. Everything else filters the owner table with the compiled WHERE text. Both
// forms return the ids in ascending order.
Status qcCompileQuery(const Catalog& catalog, const Query& query, CompiledQuery* out) {
  *out = {};
  Compiler c(catalog, query.table(), out);
  TableNames names = namesFor(query.table());
  // One condition that selects owners by their values reads the value index alone.
  if (query.alternatives().size() == 1 && query.alternatives()[0].size() == 1) {
    if (auto* f = std::get_if<FieldCondition>(&query.alternatives()[0][0])) {
      std::string set;
      bool negative = false;
      QCORE_TRY(c.fieldSet(*f, &set, &negative));
      // A negative condition needs the owner table, since owners without a value row do not appear
      // in the value table. The output is then reset, because the attempt has already added
      // parameters and the second pass must number from ?1 again.
      if (!negative) {
        out->sql = set + " ORDER BY 1";
        return Status::ok();
      }
      *out = {};
    }
  }
  std::string where;
  QCORE_TRY(c.query(query, &where));
  out->sql = std::string("SELECT o.id FROM ") + names.owner + " o WHERE " + where + " ORDER BY o.id";
  return Status::ok();
}

Status qcRunQuery(Catalog& catalog, const Query& query, std::vector<int32_t>* ids) {
  ids->clear();
  // A query known to find nothing returns an empty list with success and never reaches the
  // database.
  if (query.findsNothing()) return Status::ok();
  CompiledQuery compiled;
  QCORE_TRY(qcCompileQuery(catalog, query, &compiled));
  // Queries of the same shape share one compiled statement.
  SqlStatement* s = catalog.db().prepare(compiled.sql);
  if (!s) return catalog.db().storageError("cannot run the query");
  SqlQuery q(*s);
  // Placeholders count from 1 and the vector from 0, so parameters[0] is bound to ?1.
  for (size_t i = 0; i < compiled.parameters.size(); ++i) bindValue(*q, static_cast<int>(i + 1), compiled.parameters[i]);
  ids->clear();
  while (q->step()) ids->push_back(static_cast<int32_t>(q->getInt(0)));
  // The loop ends both at the last row and on an error, and only this status tells them apart.
  // After an error, ids may hold the rows read so far.
  return q->status();
}

}  // namespace qcore
