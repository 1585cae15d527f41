#pragma once
// Records and the field values of records and categories.

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/qcore/field_table.h"
#include "platform/qcore/field_value.h"
#include "platform/qcore/sql_connection.h"
#include "platform/qcore/status.h"

namespace qcore {

class Catalog;

// Binds a value as the catalog stores it (numbers as integers or reals,
// text as text, binary kinds as blobs).
// `borrowed`: the value stays in place until the statement is reset, and
// its text or bytes are bound without a copy.
void bindValue(SqlStatement& s, int index, const Value& v, bool borrowed = false);
// Reads a stored value back as the field's type.
Value readValue(const SqlStatement& s, int column, FieldType type);

// The column of RecordValues and CategoryValues that holds values of a type:
// "value" in a catalog file, one column for each kind of value on a server.
const char* valueColumn(const SqlDialect& dialect, FieldType type);
// The key by which a server orders a text as CXString::compareTo in mode 1
// does: the comparison form's UTF-16 units, high byte first, so that bytes
// compare as the units do.
std::vector<uint8_t> textSortKey(std::string_view utf8);

using FieldAssignment = std::pair<int32_t, Value>;  // short field ID, value (monostate clears)

class RecordTable {
 public:
  explicit RecordTable(Catalog& catalog) : catalog_(catalog) {}

  Status create(int32_t* id);
  // `count` new records, as many create() calls would make them: IDs that
  // follow one another (into *ids, in order), in one statement on a catalog
  // file.
  Status createMany(int64_t count, std::vector<int32_t>* ids);
  Status remove(int32_t id);
  // Removes every listed record that exists (their values, categories and
  // the rest go with them), in one statement on a catalog file; the
  // positions in `ids` of those that name no record (or name one a second
  // time) into *missing, in order.
  Status remove(std::span<const int32_t> ids, std::vector<size_t>* missing);
  bool exists(int32_t id) const;
  int64_t count() const;
  std::vector<int32_t> all() const;

  // Values of records (TableKind::Records) or categories (TableKind::Categories).
  // A field of the other table, or a value of another type, fails.
  Status setValue(TableKind table, int32_t owner, int32_t field, const Value& v);
  Status setValues(TableKind table, int32_t owner, std::span<const FieldAssignment> values);
  // No value gives monostate with success; an unknown owner or field fails.
  Status getValue(TableKind table, int32_t owner, int32_t field, Value* out) const;
  // Every value the owner has, in one read, with the field of each (fields
  // this catalog does not define are left out); NotFound for no such owner.
  Status values(TableKind table, int32_t owner, std::vector<std::pair<const FieldDef*, Value>>* out) const;
  Status clearValue(TableKind table, int32_t owner, int32_t field);
  bool hasValue(TableKind table, int32_t owner, int32_t field) const;

 private:
  Status checkField(TableKind table, int32_t field, const Value* v, const FieldDef** def) const;
  // The field of a short ID, as FieldTable::byId, remembered while the
  // catalog's fields stay as they are.
  const FieldDef* fieldById(int32_t field) const;
  // `fresh`: the owner is a record made in this batch (see isNewInBatch).
  Status writeValue(TableKind table, int32_t owner, const FieldDef& def, const Value& v, bool fresh = false);
  Status touch(int32_t record);
  // Up to two values more, their fields at defs[values.size()...]; their number.
  size_t addThumbnailStatistics(std::span<const FieldAssignment> values, std::span<const FieldDef*> defs,
                                Value* extra) const;
  bool ownerExists(TableKind table, int32_t owner) const;

  Catalog& catalog_;
  // The statements that adding records and values runs for each of them.
  StatementSlot addRecord_, addValue_, writeValue_[2], deleteValue_[2], touch_;
  mutable StatementSlot readValue_[2], ownerExists_[2];  // of a catalog file
  struct FieldMemo {
    int32_t id = 0;
    const FieldDef* def = nullptr;
  };
  mutable FieldMemo fieldMemo_[16];
  mutable uint64_t fieldMemoGeneration_ = ~uint64_t{0};
};

}  // namespace qcore
