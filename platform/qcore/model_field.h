#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qcore/model_object.h"

// One field of a record or a category: its value there. The categories field
// of a record stands for the record's categories: its value is their paths,
// one a line, and setting it assigns the record to exactly those (made when
// missing).
class CField : public CModelObject {
 public:
  static constexpr char kClass[] = "CField";
  static CField* create(CFields* parent, int32_t shortId);
  static CField* createCategoriesField(CFields* parent);

  long getFieldUID(GUID* uid) const;
  long getFieldType(long* type) const;
  long getHasValue(long* flag) const;
  long clearValue();
  // No value gives monostate with success.
  long getValue(qcore::Value* out) const;
  // A value of another type than the field's fails (kErrFieldValueType); a
  // text for a string-list field names the entry with that text.
  long setValue(const qcore::Value& value);
  long getFieldDefinition(CFieldDefinition** out);
  std::string name() const;

 private:
  // Whether this is the name field of a category, which the tree holds.
  bool isCategoryName(const qcore::Catalog& c) const;
  CField(CFields* parent, int32_t shortId);
  CFields* fields() const;
  long describe(GUID* uid, long* type) const;
  int32_t shortId_;  // 0: the categories field
};
