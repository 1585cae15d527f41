/*
 * Declares the model object for one string-list entry in one language, which keeps the IDs needed
 * to find the text rather than the text itself.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qcore/model_object.h"

class CStringEnum : public CModelObject {
 public:
  static constexpr char kClass[] = "CStringEnum";
  static CStringEnum* create(CStringEnumList* list, int32_t id, uint8_t language);

  int32_t getID() const { return id_; }
  uint8_t getLanguageID() const { return language_; }
  long getString(std::string* text) const;
  long setString(const std::string& text);

 private:
  CStringEnum(CStringEnumList* list, int32_t id, uint8_t language);
  int32_t listId_;
  int32_t id_;
  uint8_t language_;
};
