#pragma once
// The old → new ids of one table's renumbering. Every reference is looked up
// once and rewritten at once, so a new id is never taken for an old one that
// has not been renumbered yet, and ids outside the table (the no-pen and
// no-dash marks) are left as they are.

#include <cstdint>
#include <limits>
#include <unordered_map>

class TableIdMap {
 public:
  // The first new id given to an old id holds.
  void add(int32_t oldId, int32_t newId) {
    if (!ids_.emplace(oldId, newId).second) return;
    if (oldId < lowest_) lowest_ = oldId;
    if (oldId > highest_) highest_ = oldId;
  }
  bool empty() const { return ids_.empty(); }
  // The new id of id, or id itself when the renumbering leaves it.
  int32_t operator()(int32_t id) const {
    if (id < lowest_ || id > highest_) return id;
    const auto it = ids_.find(id);
    return it == ids_.end() ? id : it->second;
  }

 private:
  std::unordered_map<int32_t, int32_t> ids_;
  int32_t lowest_ = std::numeric_limits<int32_t>::max();
  int32_t highest_ = std::numeric_limits<int32_t>::min();
};
