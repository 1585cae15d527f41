#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qcore/model_object.h"

// A string list of a catalog: entries with an ID and a text per language.
class CStringEnumList : public CModelObject {
 public:
  static constexpr char kClass[] = "CStringEnumList";
  static CStringEnumList* create(CModelObject* parent, int32_t listId);

  int32_t getID() const { return listId_; }
  long getName(std::string* name) const;
  long countString(long* count) const;
  // A new entry with its text in a language; its ID.
  long addString(const std::string& text, uint8_t language, long* id);
  // Entries by position (in ID order) or ID, their text in a language;
  // success with null for a position or ID not in the list.
  long getString(long index, uint8_t language, CStringEnum** out);
  long getStringByID(int32_t id, uint8_t language, CStringEnum** out);
  long removeString(long index);
  long removeStringByID(int32_t id);

 private:
  CStringEnumList(CModelObject* parent, int32_t listId);
  long entryIDs(std::vector<int32_t>* ids) const;
  int32_t listId_;
};
