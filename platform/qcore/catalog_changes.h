#pragma once
// What changed in a catalog. Every table object notes its changes; the catalog
// hands them to its change sink once they are committed: at once for a single
// change, at the end of the outermost batch for the changes inside one (a
// record changed twice in a batch is announced once; a rolled-back batch
// announces nothing).

#include <cstdint>
#include <functional>
#include <vector>

namespace qcore {

enum class ChangeKind : int {
  RecordAdded,
  RecordChanged,
  RecordRemoved,
  CategoryAdded,
  CategoryChanged,   // values or flags
  CategoryRenamed,
  CategoryMoved,
  CategoryRemoved,
  FieldsChanged,     // the table layout (id = the field's short ID)
  SettingChanged,    // a catalog property
  CatalogReloaded,   // another client changed more than one notice holds: anything may have changed
};

struct CatalogChange {
  ChangeKind kind;
  int32_t id = 0;
  bool operator==(const CatalogChange&) const = default;
};

using CatalogChangeSink = std::function<void(const std::vector<CatalogChange>&)>;

}  // namespace qcore
