/*
 * Checks field type numbers and matches typed values to field types by the variant alternative
 * they hold.
 */
#include "platform/qcore/field_value.h"

namespace qcore {

// Relies on the types being numbered from 0 without gaps: 8 passes, 9 fails. A new type must raise
// kFieldTypeCount too.
bool isFieldType(uint32_t t) { return t < kFieldTypeCount; }

bool isBinaryType(FieldType t) {
  return t == FieldType::Binary || t == FieldType::Pixmap || t == FieldType::Sound;
}

const char* fieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::Text: return "text";
    case FieldType::Boolean: return "boolean";
    case FieldType::Integer: return "integer";
    case FieldType::Real: return "real";
    case FieldType::Date: return "date";
    case FieldType::Binary: return "binary";
    case FieldType::Pixmap: return "pixmap";
    case FieldType::StringList: return "string list";
    case FieldType::Sound: return "sound";
  }
  // Reached only by a number cast to FieldType that names no type.
  return "unknown";
}

// Nothing is converted: an int32_t doesn't fit a Real field, and an empty value (monostate) fits
// no type.
bool valueFits(FieldType type, const Value& v) {
  switch (type) {
    case FieldType::Text: return std::holds_alternative<std::string>(v);
    case FieldType::Boolean: return std::holds_alternative<bool>(v);
    case FieldType::Integer: return std::holds_alternative<int32_t>(v);
    case FieldType::Real: return std::holds_alternative<double>(v);
    case FieldType::Date: return std::holds_alternative<DateValue>(v);
    case FieldType::StringList: return std::holds_alternative<ListEntry>(v);
    case FieldType::Binary:
    case FieldType::Pixmap:
    case FieldType::Sound: return std::holds_alternative<Bytes>(v);
  }
  return false;
}

}  // namespace qcore
