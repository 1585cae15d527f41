#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qcore/model_object.h"

class CFieldDefinition : public CModelObject {
 public:
  static constexpr char kClass[] = "CFieldDefinition";
  static CFieldDefinition* create(CModelObject* parent, int32_t shortId);

  int32_t getShortID() const { return shortId_; }
  long getFieldType(long* type) const;
  long getFieldUID(GUID* uid) const;
  long getName(uint8_t language, std::string* name) const;
  long setName(uint8_t language, const std::string& name);
  long getInitialValue(std::string* text) const;
  long setInitialValue(const std::string& text);
  long getUseInitialValue(long* flag) const;
  long setUseInitialValue(long flag);
  long getStringEnum(int32_t* listId) const;
  // The string list of a string-list field; null (success) for other fields.
  long getStringEnumList(CStringEnumList** out);
  long getValueInterpretation(long* interpretation) const;
  long setValueInterpretation(long interpretation);
  // The flag word's bits one at a time; the index kind (0-3, + 0x400).
  long getFlag(uint32_t mask, long* flag) const;
  long setFlag(uint32_t mask, long flag);
  long getIndexKind(long* kind) const;
  long setIndexKind(long kind);
  // Whether the field links to every module field of its UID, and the
  // module fields it is linked to (field_list.h), which the catalog keeps.
  long getLinkToAllMatchingField(long* flag) const;
  long setLinkToAllMatchingField(long flag);
  long getLinkedFieldList(CFieldList** out);

 private:
  CFieldDefinition(CModelObject* parent, int32_t shortId);
  long flags(uint32_t* out) const;
  long writeFlags(uint32_t flags);
  int32_t shortId_;
};
