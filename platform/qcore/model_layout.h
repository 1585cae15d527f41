#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qcore/model_object.h"

// The record layout or the category layout of a catalog: its field
// definitions, the catalog's string lists, new field UIDs.
class CLayout : public CModelObject {
 public:
  static constexpr char kClass[] = "CLayout";
  static CLayout* create(CCatalog* catalog, bool categories);

  long getFieldDefinitions(CFieldDefinitions** out);
  // A new string list of the catalog; its name must be new.
  long createStringEnumList(const std::string& name, CStringEnumList** out);
  long removeStringEnumList(const std::string& name);
  long createNewFieldUID(GUID* uid) const;
  // The fields modules offer for the layout's table (field_list.h).
  long getAvailableFields(CFieldList** out);

 private:
  CLayout(CCatalog* catalog, bool categories);
  bool categories_;
};
