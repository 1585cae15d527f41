/*
 * Builds a query as a list of "or" alternatives and combines the sorted ID sets of searches;
 * addField, addCategory and addGroup all end in add, which alone decides where a term goes.
 */
#include "platform/qcore/query.h"

#include <algorithm>
#include <iterator>

namespace qcore {

bool isOperator(uint32_t op) { return op >= 1 && op <= 12; }

bool operatorTakesValue(Operator op) { return op != Operator::HasNoValue && op != Operator::HasValue; }

void Query::add(Connector connector, QueryTerm term) {
  // "A and B or C" gives {{A, B}, {C}}: a later "and" joins the last alternative, not the earlier
  // ones.
  if (alternatives_.empty() || connector == Connector::Or) alternatives_.emplace_back();
  alternatives_.back().push_back(std::move(term));
}

void Query::addField(Connector connector, int32_t field, Operator op, Value value) {
  add(connector, FieldCondition{field, op, std::move(value), false});
}

void Query::addCategory(Connector connector, Operator op, int32_t category, bool withSubcategories) {
  add(connector, CategoryCondition{op, category, withSubcategories});
}

void Query::addGroup(Connector connector, Query group) {
  add(connector, std::make_shared<const Query>(std::move(group)));
}

std::vector<int32_t> qcCombine(SearchMethod method, const std::vector<int32_t>& current,
                               const std::vector<int32_t>& found) {
  std::vector<int32_t> out;
  switch (method) {
    // The set algorithms below need both inputs ascending: {1, 3, 5} with {3, 4} gives {1, 3, 4,
    // 5} for AddTo and {3} for Narrow.
    case SearchMethod::NewSet: return found;
    case SearchMethod::AddTo:
      std::set_union(current.begin(), current.end(), found.begin(), found.end(), std::back_inserter(out));
      break;
    case SearchMethod::Narrow:
      std::set_intersection(current.begin(), current.end(), found.begin(), found.end(), std::back_inserter(out));
      break;
  }
  return out;
}

}  // namespace qcore
