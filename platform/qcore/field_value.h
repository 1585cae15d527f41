#pragma once
// Field types and typed values of records and categories.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace qcore {

// The value types of fields, as callers number them.
enum class FieldType : uint32_t {
  Text = 0,
  Boolean = 1,
  Integer = 2,
  Real = 3,
  Date = 4,       // date and time, unsigned seconds since 1970-01-01 UTC in 32 bits
  Binary = 5,
  Pixmap = 6,     // a picture such as the thumbnail (see pixmap_blob.h)
  StringList = 7, // the ID of an entry of the field's string list
  Sound = 8,      // binary sound data
};
constexpr uint32_t kFieldTypeCount = 9;
bool isFieldType(uint32_t t);
bool isBinaryType(FieldType t);
const char* fieldTypeName(FieldType t);

// How an integer field is read (the integer sub-types).
enum class IntegerKind : uint32_t { Plain = 4, DateOnly = 5, TimeOfDay = 6 };

struct DateValue {
  uint32_t seconds = 0;
  bool operator==(const DateValue&) const = default;
};
struct ListEntry {
  int32_t id = 0;
  bool operator==(const ListEntry&) const = default;
};
using Bytes = std::vector<uint8_t>;

// No value (monostate), or one of the typed values. Text is UTF-8.
using Value = std::variant<std::monostate, bool, int32_t, double, DateValue, std::string, ListEntry, Bytes>;

// Whether a value fits a field of the given type.
bool valueFits(FieldType type, const Value& v);
inline bool hasValue(const Value& v) { return !std::holds_alternative<std::monostate>(v); }

}  // namespace qcore
