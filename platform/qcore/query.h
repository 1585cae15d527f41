#pragma once
// Queries over a catalog's records or categories: field conditions (field,
// operator, typed value), category conditions, and groups in parentheses,
// joined by "and" and "or" connectors. "and" binds tighter than "or", so a
// query is a list of "or" alternatives, each a list of terms joined by "and".

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/qcore/field_value.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/status.h"

namespace qcore {

enum class Connector : int32_t { And = 0, Or = 1 };

// Operator ids as the find window stores them. 11 and 12 take no value.
enum class Operator : uint32_t {
  Contains = 1,
  StartsWith = 2,
  Less = 3,          // "before" for dates
  LessEqual = 4,
  Equal = 5,
  NotEqual = 6,
  GreaterEqual = 7,
  Greater = 8,       // "after" for dates
  NotContains = 9,
  Matches = 10,      // wildcard pattern: "*" any run, "?" one character
  HasNoValue = 11,
  HasValue = 12,
};
bool isOperator(uint32_t op);
bool operatorTakesValue(Operator op);

struct FieldCondition {
  int32_t field = 0;  // short ID in the catalog
  Operator op = Operator::Equal;
  Value value;
  bool negated = false;  // "does not match" is a negated Matches
};

// Records assigned to a category (Equal), not assigned to it (NotEqual), to
// none at all (HasNoValue) or to any (HasValue), or to a category whose name
// contains (Contains) or starts with (StartsWith) `name`, whatever the case.
// Category -1 is one the catalog does not have: no record is assigned to it.
struct CategoryCondition {
  Operator op = Operator::Equal;
  int32_t category = 0;
  bool withSubcategories = true;
  std::string name{};
};

class Query;
using QueryTerm = std::variant<FieldCondition, CategoryCondition, std::shared_ptr<const Query>>;

class Query {
 public:
  explicit Query(TableKind table = TableKind::Records) : table_(table) {}

  TableKind table() const { return table_; }
  bool empty() const { return alternatives_.empty(); }
  // The first term's connector is ignored.
  void add(Connector connector, QueryTerm term);
  void addField(Connector connector, int32_t field, Operator op, Value value = {});
  void addCategory(Connector connector, Operator op, int32_t category, bool withSubcategories = true);
  void addGroup(Connector connector, Query group);

  const std::vector<std::vector<QueryTerm>>& alternatives() const { return alternatives_; }

  // A query that finds nothing whatever its conditions (the mode 2 of a query
  // object): a catalog that cannot take part in a search over several.
  void setFindsNothing(bool on) { findsNothing_ = on; }
  bool findsNothing() const { return findsNothing_; }

 private:
  TableKind table_;
  bool findsNothing_ = false;
  std::vector<std::vector<QueryTerm>> alternatives_;
};

// How a search combines its result with the set already found.
enum class SearchMethod : int32_t { NewSet = 0, AddTo = 1, Narrow = 2 };

// Combines sorted ID sets.
std::vector<int32_t> qcCombine(SearchMethod method, const std::vector<int32_t>& current,
                               const std::vector<int32_t>& found);

class Catalog;
// Runs a query; IDs come back in ascending order. An empty query finds all.
Status qcRunQuery(Catalog& catalog, const Query& query, std::vector<int32_t>* ids);
// The parameterised SQL of a query, for tests and diagnostics.
struct CompiledQuery {
  std::string sql;
  std::vector<Value> parameters;
};
Status qcCompileQuery(const Catalog& catalog, const Query& query, CompiledQuery* out);

}  // namespace qcore
