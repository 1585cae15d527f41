#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qcore/model_object.h"

// The field definitions of one table of a catalog.
class CFieldDefinitions : public CModelObject {
 public:
  static constexpr char kClass[] = "CFieldDefinitions";
  static CFieldDefinitions* create(CCatalog* catalog, bool categories);

  long countFieldDefinition(long* count) const;
  long getFieldDefinition(long index, CFieldDefinition** out);
  long getFieldDefinition(const std::string& name, CFieldDefinition** out);
  long getFieldDefinitionByID(int32_t shortId, CFieldDefinition** out);
  long getFieldDefinitionByID(const GUID& uid, CFieldDefinition** out);
  // A new field of the table; its UID must be new in the table.
  long addFieldDefinition(const GUID& uid, long type, const std::string& name, int32_t stringList,
                          CFieldDefinition** out);
  long removeFieldDefinition(long index);
  long removeFieldDefinitionByID(int32_t shortId);
  qcore::TableKind table() const;

 private:
  CFieldDefinitions(CCatalog* catalog, bool categories);
  CFieldDefinition* make(int32_t shortId);
  bool categories_;
};
