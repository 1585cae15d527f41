#include "platform/qcore/condition_operators.h"

#include <iterator>

#include "platform/qcore/standard_fields.h"

namespace qcore {

namespace {

// Label codes; the client's string file holds its own wording under the same
// numbers, matching these where it wants a token.
constexpr SFindOpMapping kText[] = {{45202, 5}, {45203, 6}, {45200, 1}, {45204, 9}, {45201, 2}, {45211, 10},
                                    {45205, 3}, {45206, 4}, {45207, 7}, {45208, 8}, {45214, 12}, {45213, 11}};
constexpr SFindOpMapping kNumber[] = {{45202, 5}, {45203, 6}, {45205, 3}, {45206, 4},
                                      {45207, 7}, {45208, 8}, {45214, 12}, {45213, 11}};
constexpr SFindOpMapping kBoolean[] = {{45202, 5}, {45203, 6}, {45214, 12}, {45213, 11}};
constexpr SFindOpMapping kList[] = {{45202, 5}, {45203, 6}, {45200, 1}, {45204, 9},
                                    {45201, 2}, {45211, 10}, {45214, 12}, {45213, 11}};
constexpr SFindOpMapping kBinary[] = {{45214, 12}, {45213, 11}};
// The thumbnail field searched by likeness to a reference record.
constexpr SFindOpMapping kSimilarity[] = {{45202, 5}};
constexpr SFindOpMapping kCategory[] = {{45202, 5}, {45203, 6}, {45200, 1}, {45201, 2}, {45214, 12}, {45213, 11}};

struct Label {
  uint32_t code;
  const char* text;
};
constexpr Label kLabels[] = {
    {45200, "contains"},        {45201, "starts with"},   {45202, "is"},
    {45203, "is not"},          {45204, "does not contain"}, {45205, "is less than"},
    {45206, "is at most"},      {45207, "is at least"},   {45208, "is greater than"},
    {45209, "is before"},       {45210, "is after"},      {45211, "matches"},
    {45212, "does not match"},  {45213, "has no value"},  {45214, "has a value"},
    {45350, "or"},              {45351, "and"},           {47004, "( )"},
};

template <size_t N>
long table(const SFindOpMapping (&t)[N], const SFindOpMapping** ops, uint32_t* count) {
  *ops = t;
  *count = static_cast<uint32_t>(N);
  return 1;
}

}  // namespace

std::vector<Operator> qcOperatorsForType(FieldType type) {
  const SFindOpMapping* ops = nullptr;
  uint32_t n = 0;
  std::vector<Operator> out;
  if (CCondition::getOperationTable(GUID_NULL, static_cast<uint32_t>(type), 0, &ops, &n))
    for (uint32_t i = 0; i < n; ++i) out.push_back(static_cast<Operator>(ops[i].op));
  return out;
}

long CCondition::getOperationTable(const GUID& fieldUid, uint32_t type, uint32_t, const SFindOpMapping** ops,
                                   uint32_t* count) {
  if (!ops || !count) return 0;
  if (fieldUid == kFieldCategories) return table(kCategory, ops, count);
  if (fieldUid == kFieldThumbnail) return table(kSimilarity, ops, count);
  if (!isFieldType(type)) return 0;
  switch (static_cast<FieldType>(type)) {
    case FieldType::Text: return table(kText, ops, count);
    case FieldType::Boolean: return table(kBoolean, ops, count);
    case FieldType::Integer:
    case FieldType::Real:
    case FieldType::Date: return table(kNumber, ops, count);
    case FieldType::StringList: return table(kList, ops, count);
    case FieldType::Binary:
    case FieldType::Pixmap:
    case FieldType::Sound: return table(kBinary, ops, count);
  }
  return 0;
}

long CCondition::getOperationString(uint8_t, uint32_t code, std::string* out) {
  if (!out) return 0;
  for (const Label& l : kLabels)
    if (l.code == code) {
      *out = l.text;
      return 1;
    }
  return 0;
}

}  // namespace qcore
