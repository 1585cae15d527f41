// Queries give the same records as a plain filter over the same data, for
// every operator and value type, with connectors, groups and category
// conditions; their text form reads back to the same query.

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "platform/orvik/pixmap.h"
#include "platform/qcore/condition_operators.h"
#include "platform/qcore/query.h"
#include "platform/qcore/query_interface.h"
#include "platform/qcore/query_text.h"
#include "tests/platform/qcore/catalog_fixture.h"

namespace qcore::test {
namespace {

// ---- the plain filter -----------------------------------------------------

std::string fold(const std::string& s) {
  // Folds ASCII letters only, 'A' (65) to 'a' (97). The bytes of a UTF-8 sequence lie outside A to
  // Z and pass unchanged, so an accented capital stays different from its small letter.
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Decodes UTF-8 so that one wildcard step in glob is one character and not one byte. The input is
// taken to be well formed.
std::u32string codePoints(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte: for C3 A9, n is 2, the mask 0x1F, cp
    // starts as 3, and the next byte makes it (3 << 6) | 0x29 = 0xE9.
    char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
    // The bound on i + k keeps a sequence cut off at the end of the string from reading past it; i
    // then steps beyond the size and the loop ends.
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += cp;
    i += static_cast<size_t>(n);
  }
  return out;
}

// Tells whether the pattern from pi on covers the text from si on to its very end. There is no
// implied wildcard at either side, so "a" alone does not match "alpha".
bool glob(const std::u32string& p, size_t pi, const std::u32string& s, size_t si) {
  if (pi == p.size()) return si == s.size();
  // A star either stands for nothing and is passed, or takes one character and stays. For "*a"
  // against "beta" it takes b, e and t, then the a matches the last character.
  if (p[pi] == U'*') return glob(p, pi + 1, s, si) || (si < s.size() && glob(p, pi, s, si + 1));
  if (si == s.size()) return false;
  return (p[pi] == U'?' || p[pi] == s[si]) && glob(p, pi + 1, s, si + 1);
}

// The same data as the catalog in plain maps, with the query rules written out as simple loops. It
// must be fed exactly what the catalog is fed, or a difference says nothing about the query code.
struct Model {
  std::vector<int32_t> records;
  // A field missing from the inner map, or a record missing from the outer one, means that there
  // is no value. An empty text or an empty blob is present and counts as a value.
  std::map<int32_t, std::map<int32_t, Value>> values;  // record -> field -> value
  std::map<int32_t, std::set<int32_t>> categories;     // record -> categories
  // Parent 0 marks a top category and ends the walk in under.
  std::map<int32_t, int32_t> parent;                   // category -> parent
  std::map<int32_t, std::vector<std::string>> listTexts;  // entry -> texts in all languages
  std::map<int32_t, FieldType> types;

  // Walks up the parents and counts a category as under itself. Beach is under Beach, Summer and
  // Photos. Each category on the way must have an entry in parent, as at() throws otherwise.
  bool under(int32_t cat, int32_t top) const {
    for (int32_t c = cat; c; c = parent.at(c))
      if (c == top) return true;
    return false;
  }

  // Both sides are folded first, and the order is by byte, so an accented letter sorts after every
  // ASCII one. The negative operators do not arrive here: field turns them into their positive
  // form and reverses the result.
  bool textTest(Operator op, const std::string& value, const std::string& arg) const {
    std::string v = fold(value), a = fold(arg);
    switch (op) {
      // An empty argument is found in each text, and in StartsWith it begins each text.
      case Operator::Contains: return v.find(a) != std::string::npos;
      // compare clips the range to the length of v, so a value shorter than the argument is simply
      // unequal.
      case Operator::StartsWith: return v.compare(0, a.size(), a) == 0;
      case Operator::Matches: return glob(codePoints(a), 0, codePoints(v), 0);
      case Operator::Equal: return v == a;
      case Operator::Less: return v < a;
      case Operator::LessEqual: return v <= a;
      case Operator::GreaterEqual: return v >= a;
      case Operator::Greater: return v > a;
      default: return false;
    }
  }

  // Serves integers, reals and the seconds of dates. Both arguments have one type T, so the caller
  // converts a mixed pair first.
  template <typename T>
  static bool compare(Operator op, T v, T a) {
    switch (op) {
      case Operator::Equal: return v == a;
      case Operator::Less: return v < a;
      case Operator::LessEqual: return v <= a;
      case Operator::GreaterEqual: return v >= a;
      case Operator::Greater: return v > a;
      default: return false;
    }
  }

  // The positive test on a present value.
  bool positive(FieldType type, Operator op, const Value& v, const Value& arg) const {
    switch (type) {
      case FieldType::Text: return textTest(op, std::get<std::string>(v), std::get<std::string>(arg));
      // The operator is not looked at: the comparison is equality, and field reverses it for
      // NotEqual.
      case FieldType::Boolean: return std::get<bool>(v) == std::get<bool>(arg);
      case FieldType::Integer: return compare(op, std::get<int32_t>(v), std::get<int32_t>(arg));
      case FieldType::Real: {
        // A real field also takes an integer argument, which is widened here: valuesFor passes
        // int32_t 1 to be compared as 1.0.
        double a = std::holds_alternative<int32_t>(arg) ? std::get<int32_t>(arg) : std::get<double>(arg);
        return compare(op, std::get<double>(v), a);
      }
      case FieldType::Date: return compare(op, std::get<DateValue>(v).seconds, std::get<DateValue>(arg).seconds);
      case FieldType::StringList: {
        int32_t id = std::get<ListEntry>(v).id;
        // An entry argument is compared by ID, a text argument against the entry's text in each
        // language. The first entry is found by "red" as well as by "rot".
        if (auto* e = std::get_if<ListEntry>(&arg)) return id == e->id;
        for (const std::string& t : listTexts.at(id))
          if (textTest(op, t, std::get<std::string>(arg))) return true;
        return false;
      }
      // Binary fields have no comparison; whether they have a value is answered in field before
      // this is reached.
      default: return false;
    }
  }

  // Tests one condition in three steps: look up the value, answer the two operators about
  // presence, then test the positive form and reverse it if asked.
  bool field(int32_t rec, const FieldCondition& c) const {
    auto rv = values.find(rec);
    const Value* v = nullptr;
    if (rv != values.end())
      if (auto it = rv->second.find(c.field); it != rv->second.end()) v = &it->second;
    if (c.op == Operator::HasValue) return v != nullptr;
    if (c.op == Operator::HasNoValue) return v == nullptr;
    // Negation is the exact complement of the positive test. A record with no Pages value
    // therefore satisfies Pages != 3, although a plain SQL comparison with NULL would drop it.
    bool negative = c.negated || c.op == Operator::NotEqual || c.op == Operator::NotContains;
    Operator op = c.op == Operator::NotEqual ? Operator::Equal : c.op == Operator::NotContains ? Operator::Contains : c.op;
    // The check of v comes first, so a missing value is not dereferenced and counts as no hit.
    bool hit = v && positive(types.at(c.field), op, *v, c.value);
    return negative ? !hit : hit;
  }

  // A record can be in several categories, and one that fits is enough for Equal. NotEqual wants
  // none of them to fit, which a record without categories also meets.
  bool category(int32_t rec, const CategoryCondition& c) const {
    auto it = categories.find(rec);
    bool any = it != categories.end() && !it->second.empty();
    if (c.op == Operator::HasValue) return any;
    if (c.op == Operator::HasNoValue) return !any;
    bool hit = false;
    if (any)
      for (int32_t cat : it->second) hit = hit || (c.withSubcategories ? under(cat, c.category) : cat == c.category);
    return c.op == Operator::Equal ? hit : !hit;
  }

  // The query is a list of alternatives joined by "or", each a list of terms joined by "and". A
  // and B or C is held as {A, B}, {C}. A group is a query of its own and is tested by recursion.
  bool matches(int32_t rec, const Query& q) const {
    if (q.empty()) return true;
    for (const auto& alternative : q.alternatives()) {
      bool all = true;
      for (const QueryTerm& t : alternative) {
        if (auto* f = std::get_if<FieldCondition>(&t)) all = all && field(rec, *f);
        else if (auto* c = std::get_if<CategoryCondition>(&t)) all = all && category(rec, *c);
        else all = all && matches(rec, *std::get<std::shared_ptr<const Query>>(t));
      }
      if (all) return true;
    }
    return false;
  }

  // Keeps the order of records, which is the order of creation; the tests compare it element by
  // element with what the catalog returns.
  std::vector<int32_t> filter(const Query& q) const {
    std::vector<int32_t> out;
    for (int32_t r : records)
      if (matches(r, q)) out.push_back(r);
    return out;
  }
};

// ---- the catalog and its twin model ---------------------------------------

const std::vector<std::string> kWords = {"Alpha", "alpha beta", "BETA", "gamma", "100% cotton", "a_b", "O'Brien",
                                         "x' OR 1=1 --", "caf\xC3\xA9", "Zeta", ""};

// Fills a catalog and the model with the same pseudo-random records before each test. The tests
// then build queries and give them to expectSame.
class QueryTest : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    Catalog& c = *catalog_;
    ASSERT_OK(c.stringLists().create("Colours", &list_));
    for (const char* name : {"red", "green", "blue", "dark red"}) {
      int32_t e = 0;
      ASSERT_OK(c.stringLists().addEntry(list_, name, &e));
      model_.listTexts[e].push_back(name);
      entries_.push_back(e);
    }
    // Gives the first entry a second text in language 2, so the tests can show that a text
    // condition looks at all languages of an entry.
    ASSERT_OK(c.stringLists().setText(list_, entries_[0], 2, "rot"));
    model_.listTexts[entries_[0]].push_back("rot");

    text_ = addField(FieldType::Text, "Title");
    bool_ = addField(FieldType::Boolean, "Approved");
    int_ = addField(FieldType::Integer, "Pages");
    real_ = addField(FieldType::Real, "Unit Weight");
    date_ = addField(FieldType::Date, "Shot");
    listField_ = addField(FieldType::StringList, "Colour", list_);
    blob_ = addField(FieldType::Binary, "Blob");
    // The types are read back from the catalog, so the model judges a value by the type that the
    // field really has.
    for (int32_t f : {text_, bool_, int_, real_, date_, listField_, blob_})
      model_.types[f] = c.fields().byId(f)->type;

    int32_t a = 0, b = 0, d = 0;
    ASSERT_OK(c.categories().createPath("Photos/Summer/Beach", 0, &a));
    ASSERT_OK(c.categories().createPath("Photos/Winter", 0, &b));
    ASSERT_OK(c.categories().create(0, "Drawings", 0, &d));
    // Takes in the middle levels of the paths too, such as Photos and Summer. The model needs them
    // to walk up from Beach, and the tests query by them.
    for (const Category& k : c.categories().all()) {
      model_.parent[k.id] = k.parent;
      cats_.push_back(k.id);
    }

    // The standard fixes the output of mt19937 for a seed, and the plain remainder avoids the
    // distribution classes, whose results differ between libraries. A failure can thus be
    // repeated.
    std::mt19937 rng(1234);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    ASSERT_OK(c.batch([&]() -> Status {
      for (int i = 0; i < 300; ++i) {
        int32_t rec = 0;
        QCORE_TRY(c.records().create(&rec));
        model_.records.push_back(rec);
        std::vector<FieldAssignment> values;
        // Writes a value to both sides or to neither. The argument v is drawn before the call even
        // if it is then dropped, which keeps the catalog and the model on the same draws.
        auto maybe = [&](int32_t field, Value v) {
          if (pick(5) == 0) return;  // about a fifth have no value
          values.push_back({field, v});
          model_.values[rec][field] = v;
        };
        maybe(text_, kWords[static_cast<size_t>(pick(static_cast<int>(kWords.size())))]);
        maybe(bool_, pick(2) == 0);
        // Gives -10 to 10, so the argument 11 in valuesFor lies above each stored number.
        maybe(int_, int32_t{pick(21) - 10});
        // Halves from -2.0 to 2.0 are exact in binary, so equality on reals gives a certain
        // answer.
        maybe(real_, (pick(9) - 4) * 0.5);
        maybe(date_, DateValue{1700000000u + 86400u * static_cast<uint32_t>(pick(10))});
        maybe(listField_, ListEntry{entries_[static_cast<size_t>(pick(4))]});
        // The length is 0, 1 or 2, which puts empty blobs among the present values.
        maybe(blob_, Bytes(static_cast<size_t>(pick(3)), 7));
        QCORE_TRY(c.records().setValues(TableKind::Records, rec, values));
        // Each category is drawn on its own with a chance of one in four, so a record may have
        // none, one or several.
        for (int32_t k : cats_)
          if (pick(4) == 0) {
            QCORE_TRY(c.categories().assign(rec, k));
            model_.categories[rec].insert(k);
          }
      }
      return Status::ok();
    }));
  }

  // The arguments to try for a field: stored values, values between or beyond them, and near
  // misses.
  std::vector<Value> valuesFor(int32_t field) const {
    switch (model_.types.at(field)) {
      case FieldType::Text: {
        std::vector<Value> v(kWords.begin(), kWords.end());
        // Beside capitals and prefixes these are the wildcards of LIKE, which must be taken
        // literally, and patterns for Matches: "caf?" has to match a last letter of two bytes as
        // one character.
        for (const char* extra : {"ALPHA", "al", "%", "_", "a*", "*a", "?eta", "caf?", "\xC3\xA9"}) v.push_back(std::string(extra));
        return v;
      }
      case FieldType::Boolean: return {true, false};
      case FieldType::Integer: return {int32_t{-10}, int32_t{0}, int32_t{3}, int32_t{11}};
      // 1.75 falls between the stored halves and equals none of them, while the integer 1 tests
      // the widening.
      case FieldType::Real: return {-1.0, 0.0, 0.5, 1.75, int32_t{1}};
      // The first day, the sixth day and a time before every stored date.
      case FieldType::Date: return {DateValue{1700000000u}, DateValue{1700000000u + 86400u * 5}, DateValue{0}};
      case FieldType::StringList:
        // The entry IDs suit equality only. The texts cover a capital form, the other language, a
        // mere prefix and a pattern that matches both "red" and "dark red".
        return {ListEntry{entries_[0]}, ListEntry{entries_[3]}, std::string("red"), std::string("RED"),
                std::string("rot"), std::string("re"), std::string("*red")};
      default: return {};
    }
  }

  // Runs the query on the catalog and on the model, and wants the same IDs in the same order. An
  // ASSERT here leaves this helper only, and the calling test goes on.
  void expectSame(const Query& q, const std::string& label) {
    std::vector<int32_t> found;
    Status st = qcRunQuery(*catalog_, q, &found);
    ASSERT_TRUE(st.isOk()) << label << ": " << st.message();
    EXPECT_EQ(found, model_.filter(q)) << label;
  }

  int32_t list_ = 0, text_ = 0, bool_ = 0, int_ = 0, real_ = 0, date_ = 0, listField_ = 0, blob_ = 0;
  // entries_ follows the order of creation: 0 is red, 1 green, 2 blue and 3 dark red.
  std::vector<int32_t> entries_, cats_;
  Model model_;
};

// Walks through each field, each operator that its type allows and each argument from valuesFor,
// with one condition per query.
TEST_F(QueryTest, EveryOperatorOfEveryTypeMatchesThePlainFilter) {
  int cases = 0;
  for (int32_t field : {text_, bool_, int_, real_, date_, listField_, blob_}) {
    FieldType type = model_.types.at(field);
    for (Operator op : qcOperatorsForType(type)) {
      // An operator without an argument still needs one round, so it gets a list of one empty
      // Value instead of an empty list.
      std::vector<Value> args = operatorTakesValue(op) ? valuesFor(field) : std::vector<Value>{Value{}};
      for (const Value& arg : args) {
        if (type == FieldType::StringList && std::holds_alternative<ListEntry>(arg) && op != Operator::Equal &&
            op != Operator::NotEqual)
          continue;  // an entry ID is only compared for equality
        Query q;
        q.addField(Connector::And, field, op, arg);
        expectSame(q, std::string(fieldTypeName(type)) + " op " + std::to_string(static_cast<int>(op)));
        // The negative of a match is expressed by the negated flag of the condition, so it is
        // tried here in addition to the listed operators.
        if (op == Operator::Matches) {
          Query n;
          n.add(Connector::And, FieldCondition{field, op, arg, true});
          expectSame(n, "negated match");
        }
        ++cases;
      }
    }
  }
  // Guards against a run that passes because the operator or value lists came back empty.
  EXPECT_GT(cases, 150);
}

TEST_F(QueryTest, CategoryConditionsMatchThePlainFilter) {
  for (int32_t cat : cats_)
    for (Operator op : {Operator::Equal, Operator::NotEqual})
      for (bool sub : {true, false}) {
        Query q;
        q.addCategory(Connector::And, op, cat, sub);
        expectSame(q, "category " + std::to_string(cat));
      }
  for (Operator op : {Operator::HasValue, Operator::HasNoValue}) {
    Query q;
    // The category is 0 because these two operators ask whether there is any category and need
    // none named.
    q.addCategory(Connector::And, op, 0);
    expectSame(q, "any category");
  }
  Query bad;
  // Categories have no order. The condition can be added, and the error comes when the query is
  // run.
  bad.addCategory(Connector::And, Operator::Less, cats_[0]);
  std::vector<int32_t> ids;
  EXPECT_EQ(qcRunQuery(*catalog_, bad, &ids).code(), Error::InvalidArgument);
}

// Random combinations with connectors and groups, also read back from text.
TEST_F(QueryTest, CombinedQueriesMatchAndSurviveTheirTextForm) {
  // The seed is fixed, so the number in a label such as "combination 17" names the same query in
  // each run.
  std::mt19937 rng(99);
  auto pick = [&](size_t n) { return rng() % n; };
  std::vector<int32_t> fields = {text_, bool_, int_, real_, date_, listField_, blob_};
  // Adds one valid condition to q: one time in five a category, otherwise a random field with an
  // operator of its type and a fitting value.
  auto randomTerm = [&](Query& q, Connector con) {
    if (pick(5) == 0) {
      q.addCategory(con, pick(2) ? Operator::Equal : Operator::NotEqual, cats_[pick(cats_.size())]);
      return;
    }
    int32_t f = fields[pick(fields.size())];
    std::vector<Operator> ops = qcOperatorsForType(model_.types.at(f));
    Operator op = ops[pick(ops.size())];
    Value v;
    if (operatorTakesValue(op)) {
      std::vector<Value> vals = valuesFor(f);
      // Draws again while an entry ID is paired with an operator other than equality. The loop can
      // end because the list values also contain texts.
      do v = vals[pick(vals.size())];
      while (model_.types.at(f) == FieldType::StringList && std::holds_alternative<ListEntry>(v) &&
             op != Operator::Equal && op != Operator::NotEqual);
      // Stores the argument in the field's own type before the query goes through its text form.
      if (model_.types.at(f) == FieldType::Real && std::holds_alternative<int32_t>(v))
        v = double(std::get<int32_t>(v));
    }
    q.addField(con, f, op, v);
  };
  for (int i = 0; i < 150; ++i) {
    Query q;
    size_t terms = 1 + pick(4);
    for (size_t t = 0; t < terms; ++t) {
      // The connector is drawn for the first term as well, so a query may begin with "or" although
      // there is nothing before it to join.
      Connector con = pick(2) ? Connector::And : Connector::Or;
      // About one term in four is a group of two conditions, whose inner connector may differ from
      // the one outside and so must be kept by the parentheses.
      if (pick(4) == 0) {
        Query g;
        randomTerm(g, Connector::And);
        randomTerm(g, pick(2) ? Connector::And : Connector::Or);
        q.addGroup(con, std::move(g));
      } else {
        randomTerm(q, con);
      }
    }
    expectSame(q, "combination " + std::to_string(i));

    std::string text, again;
    ASSERT_OK(quToString(q, 0, *catalog_, &text));
    Query parsed;
    Status st = quFromString(text, 0, *catalog_, TableKind::Records, &parsed);
    ASSERT_TRUE(st.isOk()) << text << ": " << st.message();
    ASSERT_OK(quToString(parsed, 0, *catalog_, &again));
    // Printing what was read must give the same text again. That alone would miss something lost
    // in the first printing, so the two queries are also run and their results compared.
    EXPECT_EQ(again, text);
    std::vector<int32_t> a, b;
    ASSERT_OK(qcRunQuery(*catalog_, q, &a));
    ASSERT_OK(qcRunQuery(*catalog_, parsed, &b));
    EXPECT_EQ(a, b) << text;
  }
}

TEST_F(QueryTest, TextFormReadsItsTokensAndWords) {
  struct Case {
    const char* text;
    Query expected;
  };
  // Builds the expected query of a single condition.
  auto one = [](int32_t f, Operator op, Value v) {
    Query q;
    q.addField(Connector::And, f, op, v);
    return q;
  };
  // "And" binds tighter than "or": the first two conditions form one alternative and the third
  // another, so (Pages > 2 and Approved) or Title is meant.
  Query andOr;
  andOr.addField(Connector::And, int_, Operator::Greater, int32_t{2});
  andOr.addField(Connector::And, bool_, Operator::Equal, true);
  andOr.addField(Connector::Or, text_, Operator::StartsWith, std::string("al"));
  // Dates are read as UTC, and a date without a time means midnight: 1700352000 is 2023-11-19
  // 00:00:00, four days and 6400 seconds after 1700000000. The connectors are accepted as words in
  // either case and as signs.
  const Case cases[] = {
      {"(Title == \"alpha beta\")", one(text_, Operator::Equal, std::string("alpha beta"))},
      {"Title ? al", one(text_, Operator::Contains, std::string("al"))},
      {"(Pages > 2) and (Approved == yes) OR (Title ^ al)", andOr},
      {"(Pages > 2) && (Approved == true) || (Title ^ al)", andOr},
      {"(\"Unit Weight\" <= 0.5)", one(real_, Operator::LessEqual, 0.5)},
      {"(Shot < 2023-11-19)", one(date_, Operator::Less, DateValue{1700352000u})},
      {"(Shot >= \"2023-11-14 22:13:20\")", one(date_, Operator::GreaterEqual, DateValue{1700000000u})},
      {"(Colour == red)", one(listField_, Operator::Equal, std::string("red"))},
      {"(Blob !*)", one(blob_, Operator::HasNoValue, Value{})},
      {"(Title == \"say \\\"hi\\\"\")", one(text_, Operator::Equal, std::string("say \"hi\""))},
  };
  for (const Case& c : cases) {
    Query q;
    Status st = quFromString(c.text, 0, *catalog_, TableKind::Records, &q);
    ASSERT_TRUE(st.isOk()) << c.text << ": " << st.message();
    // The two queries are compared by their printed form, which evens out differences in spelling
    // such as yes and true.
    std::string got, want;
    ASSERT_OK(quToString(q, 0, *catalog_, &got));
    ASSERT_OK(quToString(c.expected, 0, *catalog_, &want));
    EXPECT_EQ(got, want) << c.text;
    expectSame(q, c.text);
  }
  Query cat;
  ASSERT_OK(quFromString("(Categories == Photos/Summer) || (Categories !*)", 0, *catalog_, TableKind::Records, &cat));
  expectSame(cat, "categories by path");
}

TEST_F(QueryTest, MalformedTextNamesThePosition) {
  struct Case {
    const char* text;
    // Counted from 1. An error at the end of the text points one past it: "(Title == foo" has 13
    // characters and reports 14.
    size_t position;
  };
  const Case cases[] = {
      {"(Title == foo", 14},          // missing ")"
      {"(Nope == x)", 2},             // unknown field
      {"(Title ?? x)", 8},            // unknown operator
      {"(Title == )", 11},            // value missing
      {"(Pages == abc)", 11},         // not an integer
      {"(Title == \"abc)", 11},       // open quote
      {"(Title == a) (Pages < 3)", 14},  // no connector
      {"(Title == a) &&", 16},        // nothing after the connector
      {"(Shot > 2023-13-01)", 9},     // no such month
      {"(Categories == Nowhere)", 16},
  };
  for (const Case& c : cases) {
    Query q;
    Status st = quFromString(c.text, 0, *catalog_, TableKind::Records, &q);
    EXPECT_EQ(st.code(), Error::Syntax) << c.text;
    // The colon closes the number in the search, so that an expected 2 is not satisfied by a
    // message about position 23.
    EXPECT_NE(st.message().find("position " + std::to_string(c.position) + ":"), std::string::npos)
        << c.text << " -> " << st.message();
  }
  Query empty;
  // Text of blanks is no error but gives the empty query, which finds every record.
  ASSERT_OK(quFromString("   ", 0, *catalog_, TableKind::Records, &empty));
  expectSame(empty, "empty text finds all");
}

TEST_F(QueryTest, NestingIsBoundedWithASyntaxError) {
  // Wraps one condition in depth pairs of parentheses, so the first one beyond the limit stands at
  // position kMaxQueryNesting + 1, which the message must name.
  auto nested = [](int depth) { return std::string(depth, '(') + "Title == a" + std::string(depth, ')'); };
  Query q;
  ASSERT_OK(quFromString(nested(kMaxQueryNesting), 0, *catalog_, TableKind::Records, &q));
  Status st = quFromString(nested(kMaxQueryNesting + 1), 0, *catalog_, TableKind::Records, &q);
  EXPECT_EQ(st.code(), Error::Syntax);
  EXPECT_NE(st.message().find("position " + std::to_string(kMaxQueryNesting + 1) + ":"), std::string::npos)
      << st.message();
  // A parser that recursed once for each parenthesis would run out of stack here. The limit has to
  // stop it early and give an ordinary error.
  st = quFromString(std::string(1000000, '('), 0, *catalog_, TableKind::Records, &q);
  EXPECT_EQ(st.code(), Error::Syntax) << st.message();

  // The deepest groups that do not fold away, around the condition that
  // makes the most SQL, still run and print.
  std::string deep = "(Categories == Photos/Summer)";
  // The start has one level and each round adds one, which makes exactly kMaxQueryNesting. Mixing
  // "or" and "and" around the inner part keeps its group from being merged into the outer one.
  for (int i = 1; i < kMaxQueryNesting; ++i) deep = "((Colour == red) || " + deep + " && (Colour != blue))";
  Query groups;
  ASSERT_OK(quFromString(deep, 0, *catalog_, TableKind::Records, &groups));
  std::vector<int32_t> ids;
  EXPECT_OK(qcRunQuery(*catalog_, groups, &ids));
  std::string printed;
  EXPECT_OK(quToString(groups, 0, *catalog_, &printed));
  // The printed text must stay within the limit itself: a printer that added parentheses would
  // produce text that cannot be read back.
  EXPECT_OK(quFromString(printed, 0, *catalog_, TableKind::Records, &q));
}

TEST_F(QueryTest, ValuesNeverBecomeSql) {
  Query q;
  // This value is among kWords, so some records can really hold it and the query has something to
  // find.
  q.addField(Connector::And, text_, Operator::Equal, std::string("x' OR 1=1 --"));
  CompiledQuery compiled;
  ASSERT_OK(qcCompileQuery(*catalog_, q, &compiled));
  // The value must not show up in the statement text. If it were pasted in, its quote would end
  // the literal and the rest would be read as a condition that is true for each record.
  EXPECT_EQ(compiled.sql.find("OR 1=1"), std::string::npos);
  expectSame(q, "quote in a value");
  std::vector<int32_t> ids;
  ASSERT_OK(qcRunQuery(*catalog_, q, &ids));
  // Fewer than all records shows that the condition did restrict the result.
  EXPECT_LT(ids.size(), model_.records.size());
  // Wildcard characters of LIKE are literal in "contains".
  Query pct;
  // Among the stored words only "100% cotton" has a percent sign. As a wildcard it would match
  // every text.
  pct.addField(Connector::And, text_, Operator::Contains, std::string("%"));
  expectSame(pct, "percent");
}

TEST_F(QueryTest, WrongValueTypesAndOperatorsAreErrors) {
  struct Case {
    int32_t field;
    Operator op;
    Value v;
    Error e;
  };
  // Separates three errors: a value of the wrong type for an allowed operator, an operator that
  // the field's type lacks even with a fitting value, and a field ID that does not exist.
  const Case cases[] = {
      {text_, Operator::Equal, int32_t{1}, Error::TypeMismatch},  {int_, Operator::Contains, int32_t{1}, Error::InvalidArgument},
      {blob_, Operator::Equal, Bytes{}, Error::InvalidArgument},   {bool_, Operator::Less, true, Error::InvalidArgument},
      {date_, Operator::Equal, 1.5, Error::TypeMismatch},          {4242, Operator::Equal, int32_t{1}, Error::NotFound},
  };
  for (const Case& c : cases) {
    Query q;
    q.addField(Connector::And, c.field, c.op, c.v);
    std::vector<int32_t> ids;
    EXPECT_EQ(qcRunQuery(*catalog_, q, &ids).code(), c.e) << c.field;
  }
}

TEST_F(QueryTest, SearchMethodsCombineWithTheFoundSet) {
  std::vector<int32_t> cur = {1, 3, 5, 7}, found = {3, 4, 5};
  EXPECT_EQ(qcCombine(SearchMethod::NewSet, cur, found), found);
  // Adding gives the union in rising order with 3 and 5 once each; narrowing keeps just the IDs
  // that are in both lists.
  EXPECT_EQ(qcCombine(SearchMethod::AddTo, cur, found), (std::vector<int32_t>{1, 3, 4, 5, 7}));
  EXPECT_EQ(qcCombine(SearchMethod::Narrow, cur, found), (std::vector<int32_t>{3, 5}));
}

TEST_F(QueryTest, QuickSearchWantsEveryWordInSomeField) {
  // No record gets a value in this field, so hits have to come from Title, and the empty field
  // must not spoil them.
  int32_t second = addField(FieldType::Text, "Notes");
  model_.types[second] = FieldType::Text;
  std::string text;
  ASSERT_OK(quConvertQuickSearchForFieldList("alp  beta", {catalog_->fields().byId(text_)->uid,
                                                             catalog_->fields().byId(second)->uid},
                                             0, *catalog_, &text));
  // Each word becomes an "or" over the fields, and the words are joined by "and". The title "alpha
  // beta" meets both parts, "Alpha" only the first. The two blanks in the input make no empty
  // word.
  EXPECT_EQ(text, "((Title ? alp) || (Notes ? alp)) && ((Title ? beta) || (Notes ? beta))");
  Query q;
  ASSERT_OK(quFromString(text, 0, *catalog_, TableKind::Records, &q));
  expectSame(q, text);
  // What the language would read as its own is searched for as typed.
  ASSERT_OK(quConvertQuickSearchForFieldList("a&&b ( \"x \\", {catalog_->fields().byId(text_)->uid}, 0, *catalog_, &text));
  ASSERT_OK(quFromString(text, 0, *catalog_, TableKind::Records, &q));
  ASSERT_EQ(q.alternatives().size(), 1u);
  std::vector<std::string> words;
  // Both get calls throw on another kind of term or value, so this also proves that each word
  // became a plain text condition.
  for (const auto& c : q.alternatives()[0]) words.push_back(std::get<std::string>(std::get<FieldCondition>(c).value));
  EXPECT_EQ(words, (std::vector<std::string>{"a&&b", "(", "\"x", "\\"}));
  // Blanks hold no word, so the result is empty text, which the parser reads as a query that finds
  // everything.
  ASSERT_OK(quConvertQuickSearchForFieldList(" \t", {catalog_->fields().byId(text_)->uid}, 0, *catalog_, &text));
  EXPECT_EQ(text, "");
  // A word is searched with "contains", which integer fields do not have, so such a field is
  // refused.
  EXPECT_EQ(quConvertQuickSearchForFieldList("x", {catalog_->fields().byId(int_)->uid}, 0, *catalog_, &text).code(),
            Error::InvalidArgument);
}

TEST(ConditionOperators, TablesPerTypeAndLabels) {
  const SFindOpMapping* ops = nullptr;
  uint32_t n = 0;
  // These calls return 1 on success and 0 when there is no table or label for the input.
  ASSERT_EQ(CCondition::getOperationTable(GUID_NULL, 0, 0, &ops, &n), 1);
  EXPECT_EQ(n, 12u);
  std::set<uint32_t> ids;
  for (uint32_t i = 0; i < n; ++i) ids.insert(ops[i].op);
  // A set drops duplicates, so 12 entries left means that no operator ID occurs twice.
  EXPECT_EQ(ids.size(), 12u);
  ASSERT_EQ(CCondition::getOperationTable(GUID_NULL, 5, 0, &ops, &n), 1);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(CCondition::getOperationTable(GUID_NULL, 9, 0, &ops, &n), 0);
  // The field's GUID counts as well as the type: with the same type 0, the categories field has a
  // table of 6 and not of 12.
  ASSERT_EQ(CCondition::getOperationTable(kFieldCategories, 0, 0, &ops, &n), 1);
  EXPECT_EQ(n, 6u);
  std::string label;
  ASSERT_EQ(CCondition::getOperationString(0, 45202, &label), 1);
  EXPECT_EQ(label, "is");
  EXPECT_EQ(CCondition::getOperationString(0, 1, &label), 0);
  EXPECT_STREQ(quOperatorToken(Operator::Matches, true), "!~");
}

}  // namespace
}  // namespace qcore::test

namespace qcore::test {
namespace {

// Builds one query through the interface and the same through the Query class, then compares their
// text and the records found.
TEST_F(QueryTest, InterfaceConditionsMatchThePlainFilter) {
  IQuery* q = qcNewQuery();
  ASSERT_EQ(q->SetTable("AssetRecords"), S_OK);
  int32_t v = 3;
  ASSERT_EQ(q->AddFieldCondition(1, int_, 0, 7, kValueLong, &v, 4, 0), S_OK);  // Pages >= 3
  ASSERT_EQ(q->OpenGroup(0), S_OK);
  const char16_t alpha[] = u"ALPHA";
  // The size is in bytes without the terminator: five UTF-16 units make 10.
  ASSERT_EQ(q->AddFieldCondition(0, text_, 0, 1, kValueUnicode, alpha, 10, 0), S_OK);  // Title ? ALPHA
  uint8_t yes = 1;
  ASSERT_EQ(q->AddFieldCondition(1, bool_, 0, 5, kValueBool, &yes, 1, 0), S_OK);  // || Approved == true
  ASSERT_EQ(q->CloseGroup(), S_OK);
  // The leading 1 joins with "or" where 0 joins with "and". This condition becomes HasNoValue on
  // categories in the expected query below.
  ASSERT_EQ(q->AddCategoryCondition(1, "AssetRecords", "Categories", "RecordCategoryRelations", 11, -1, 0, 0), S_OK);
  EXPECT_EQ(q->AddFieldCondition(0, int_, 0, 13, kValueLong, &v, 4, 0), E_INVALIDARG);
  // The size must fit the type: 3 bytes are refused for a long, which takes 4.
  EXPECT_EQ(q->AddFieldCondition(0, int_, 0, 5, kValueLong, &v, 3, 0), E_INVALIDARG);
  LONG n = 0;
  ASSERT_EQ(q->CountConditions(&n), S_OK);
  // Counts the conditions inside the group too, but neither the group itself nor the two refused
  // calls.
  EXPECT_EQ(n, 4);
  // The query belongs to q, so built is used only before the Release at the end.
  const Query* built = qcQueryOf(q);
  ASSERT_NE(built, nullptr);
  Query expected;
  expected.addField(Connector::And, int_, Operator::GreaterEqual, int32_t{3});
  Query group;
  group.addField(Connector::And, text_, Operator::Contains, std::string("ALPHA"));
  group.addField(Connector::Or, bool_, Operator::Equal, true);
  expected.addGroup(Connector::And, std::move(group));
  expected.addCategory(Connector::Or, Operator::HasNoValue, 0);
  std::string a, b;
  ASSERT_OK(quToString(*built, 0, *catalog_, &a));
  ASSERT_OK(quToString(expected, 0, *catalog_, &b));
  EXPECT_EQ(a, b);
  expectSame(*built, a);
  q->Release();
}

// Runs the same three steps in mode 0 and mode 2: empty, with a condition, and cleared. Mode 0 is
// the control that shows there are records to find.
TEST_F(QueryTest, AQueryInModeTwoFindsNothingWhateverItsConditions) {
  std::vector<int32_t> all, none;
  for (LONG mode : {0, 2}) {
    IQuery* q = qcNewQuery();
    ASSERT_EQ(q->SetTable("AssetRecords"), S_OK);
    ASSERT_EQ(q->SetMode(mode), S_OK);
    std::vector<int32_t>& found = mode == 2 ? none : all;
    // An empty query finds every record; in mode 2 it finds none, and so
    // does one with conditions, also after the conditions are cleared.
    ASSERT_OK(qcRunQuery(*catalog_, *qcQueryOf(q), &found));
    int32_t v = 0;
    ASSERT_EQ(q->AddFieldCondition(0, int_, 0, 7, kValueLong, &v, 4, 0), S_OK);
    std::vector<int32_t> withCondition;
    ASSERT_OK(qcRunQuery(*catalog_, *qcQueryOf(q), &withCondition));
    // Clear removes the conditions but leaves the mode as it was, which the checks below rely on.
    ASSERT_EQ(q->Clear(), S_OK);
    std::vector<int32_t> cleared;
    ASSERT_OK(qcRunQuery(*catalog_, *qcQueryOf(q), &cleared));
    if (mode == 2) {
      EXPECT_TRUE(withCondition.empty());
      EXPECT_TRUE(cleared.empty());
    } else {
      EXPECT_EQ(cleared, all);
    }
    q->Release();
  }
  // Without this the test would pass on a catalog with no records, where both modes find nothing.
  EXPECT_FALSE(all.empty());
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace qcore::test

namespace qcore::test {
namespace {

using CategoryQueryTest = CatalogTest;

TEST_F(CategoryQueryTest, CategoriesAreFoundByNameFlagsAndFields) {
  CategoryTree& t = catalog_->categories();
  int32_t a = 0, b = 0, c = 0;
  ASSERT_OK(t.create(0, "Sales", kCategoryEnterprise, &a));
  ASSERT_OK(t.create(0, "Marketing", 0, &b));
  ASSERT_OK(t.create(a, "Sales 2024", kCategoryEnterprise, &c));
  const FieldDef* type = catalog_->fields().byUid(TableKind::Categories, kFieldCategoryType);
  const FieldDef* name = catalog_->fields().byUid(TableKind::Categories, kFieldCategoryName);
  const FieldDef* period = catalog_->fields().byUid(TableKind::Categories, kFieldAutoSyncPeriod);
  // The lookups return pointers that are null for an unknown field, so this stands before the
  // first use of shortId.
  ASSERT_TRUE(type && name && period);
  // Only b gets a period; a and c stay without one, which the HasNoValue case needs.
  ASSERT_OK(catalog_->records().setValue(TableKind::Categories, b, period->shortId, int32_t{60000}));

  struct Case {
    Query q;
    std::vector<int32_t> expected;
  };
  auto one = [](int32_t f, Operator op, Value v) {
    Query q(TableKind::Categories);
    q.addField(Connector::And, f, op, v);
    return q;
  };
  Query both = one(type->shortId, Operator::Equal, int32_t{64});
  // Equality ignores case but takes the whole name: "sales" equals "Sales" and not "Sales 2024",
  // so of a and c only a is left.
  both.addField(Connector::And, name->shortId, Operator::Equal, std::string("sales"));
  std::vector<Case> cases;
  cases.push_back({one(type->shortId, Operator::Equal, int32_t{64}), {a, c}});
  cases.push_back({one(name->shortId, Operator::Contains, std::string("sales")), {a, c}});
  cases.push_back({one(name->shortId, Operator::NotEqual, std::string("Sales")), {b, c}});
  cases.push_back({both, {a}});
  cases.push_back({one(period->shortId, Operator::GreaterEqual, int32_t{1000}), {b}});
  cases.push_back({one(period->shortId, Operator::HasNoValue, Value{}), {a, c}});
  for (const Case& k : cases) {
    std::vector<int32_t> ids;
    ASSERT_OK(qcRunQuery(*catalog_, k.q, &ids));
    EXPECT_EQ(ids, k.expected);
  }
  Query records;
  records.addCategory(Connector::And, Operator::Equal, a);
  records = Query(TableKind::Categories);
  // Membership in a category is a condition on records. On a query over the categories themselves
  // it can be added, but running the query is refused.
  records.addCategory(Connector::And, Operator::Equal, a);
  std::vector<int32_t> ids;
  EXPECT_EQ(qcRunQuery(*catalog_, records, &ids).code(), Error::InvalidArgument);
}

}  // namespace
}  // namespace qcore::test

namespace qcore::test {
namespace {

// A 2 x 1 grey picture, its pixels at a and b.
Bytes greyThumbnail(uint32_t a, uint32_t b) {
  // Multiplying by 0x010101 repeats the value in the three low bytes: 90 is 0x5A and gives
  // 0x5A5A5A, which is grey.
  const uint32_t pixels[2] = {a * 0x010101u, b * 0x010101u};
  IPixmap* p = opmNewPixmap(pixels, 2, 1);
  Bytes png = opmPixmapToPNG(p);
  p->Release();
  return png;
}

TEST_F(QueryTest, ThumbnailStatisticsFollowTheStoredThumbnailAndLikenessTakesTheirRanges) {
  const int32_t thumb = catalog_->fields().byUid(TableKind::Records, kFieldThumbnail)->shortId;
  const int32_t mean = catalog_->fields().byUid(TableKind::Records, kFieldThumbnailMean)->shortId;
  const int32_t deviation = catalog_->fields().byUid(TableKind::Records, kFieldThumbnailDeviation)->shortId;
  int32_t id = 0;
  ASSERT_OK(catalog_->records().create(&id));
  // Reads a field of the test record. It uses EXPECT, as the lambda returns a value; after a
  // failure v is returned as it stands.
  auto stored = [&](int32_t field) {
    Value v;
    EXPECT_OK(catalog_->records().getValue(TableKind::Records, id, field, &v));
    return v;
  };
  // Grey 90 and 131: mean 110.5 rounds up, deviation 20.5 rounds up.
  ASSERT_OK(catalog_->records().setValue(TableKind::Records, id, thumb, Value(greyThumbnail(90, 131))));
  // Nothing here writes these two fields: storing the thumbnail alone has to fill them in.
  EXPECT_EQ(stored(mean), Value(int32_t{111}));
  EXPECT_EQ(stored(deviation), Value(int32_t{21}));
  // Found at the last mean and deviation within the ranges, not one beyond.
  struct Case {
    LONG mean, deviation;
    bool found;
  };
  // Both ranges are 10 and inclusive around the stored 111 and 21. 101 and 11 are each exactly 10
  // away and found; 100 is 11 away in the mean and 32 is 11 away in the deviation, so either one
  // alone is enough to miss.
  for (const Case& c : {Case{101, 11, true}, Case{100, 21, false}, Case{121, 31, true}, Case{111, 32, false}}) {
    IQuery* q = qcNewQuery();
    ASSERT_EQ(q->AddSimilarityCondition(0, mean, deviation, "AssetRecords", 5, c.mean, c.deviation, 10, 10, 0), S_OK);
    std::vector<int32_t> ids;
    ASSERT_OK(qcRunQuery(*catalog_, *qcQueryOf(q), &ids));
    EXPECT_EQ(std::find(ids.begin(), ids.end(), id) != ids.end(), c.found) << c.mean << " " << c.deviation;
    q->Release();
  }
  // A thumbnail that is cleared or cannot be read leaves no statistics behind.
  for (const Value& replaced : {Value(Bytes{1, 2, 3}), Value()}) {
    // Each round first stores a readable picture, so there are statistics that the replacement has
    // to remove. Two pixels of 10 have the mean 10.
    ASSERT_OK(catalog_->records().setValue(TableKind::Records, id, thumb, Value(greyThumbnail(10, 10))));
    ASSERT_EQ(stored(mean), Value(int32_t{10}));
    ASSERT_OK(catalog_->records().setValue(TableKind::Records, id, thumb, replaced));
    EXPECT_FALSE(hasValue(stored(mean)));
    EXPECT_FALSE(hasValue(stored(deviation)));
  }
  // What the likeness refuses.
  IQuery* q = qcNewQuery();
  // Each call differs from an accepted one in a single respect: the table, the fifth argument, the
  // connector, a negative mean and a null table name. The last gives E_POINTER instead of
  // E_INVALIDARG.
  EXPECT_EQ(q->AddSimilarityCondition(0, mean, deviation, "Categories", 5, 1, 1, 10, 30, 0), E_INVALIDARG);
  EXPECT_EQ(q->AddSimilarityCondition(0, mean, deviation, "AssetRecords", 6, 1, 1, 10, 30, 0), E_INVALIDARG);
  EXPECT_EQ(q->AddSimilarityCondition(2, mean, deviation, "AssetRecords", 5, 1, 1, 10, 30, 0), E_INVALIDARG);
  EXPECT_EQ(q->AddSimilarityCondition(0, mean, deviation, "AssetRecords", 5, -1, 1, 10, 30, 0), E_INVALIDARG);
  EXPECT_EQ(q->AddSimilarityCondition(0, mean, deviation, nullptr, 5, 1, 1, 10, 30, 0), E_POINTER);
  // Zero is valid for the values as well as the ranges; the refusal above begins below zero.
  EXPECT_EQ(q->AddSimilarityCondition(0, mean, deviation, "AssetRecords", 5, 0, 0, 0, 0, 0), S_OK);
  q->Release();
}

}  // namespace
}  // namespace qcore::test
