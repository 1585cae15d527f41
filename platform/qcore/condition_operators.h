#pragma once
// The operators a field offers the find window, with the codes of their labels.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/qcore/field_value.h"
#include "platform/qcore/query.h"

namespace qcore {

// One entry of a field's operator table: the label code (the key of
// getOperationString) and the operator id a condition stores.
struct SFindOpMapping {
  uint32_t code;
  uint32_t op;
};

// The operators that apply to a field of the type.
std::vector<Operator> qcOperatorsForType(FieldType type);

class CCondition {
 public:
  // The operator table of a field; the table is static and owned by the library.
  // Fails (0) for an unknown type.
  static long getOperationTable(const GUID& fieldUid, uint32_t type, uint32_t indexKinds, const SFindOpMapping** ops,
                                uint32_t* count);
  // The label of an operation code in a language (UTF-8); 0 for an unknown code.
  static long getOperationString(uint8_t language, uint32_t code, std::string* out);
};

}  // namespace qcore
