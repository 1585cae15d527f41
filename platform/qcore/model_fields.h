/*
 * Declares the field set of a single record or category, which gives out fields by position, name,
 * short ID or UID.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qcore/model_object.h"

// The fields of a record or a category.
class CFields : public CModelObject {
 public:
  static constexpr char kClass[] = "CFields";
  static CFields* create(CRecord* record);
  static CFields* create(CCategory* category);

  long countField(long* count) const;
  long getField(long index, CField** out);
  long getField(const std::string& name, CField** out);
  long getFieldByID(int32_t shortId, CField** out);
  long getFieldByID(const GUID& uid, CField** out);
  qcore::TableKind table() const;
  int32_t owner() const { return owner_; }

 private:
  CFields(CModelObject* parent, int32_t owner, bool category);
  int32_t owner_;
  // Picks the field table and must match the kind of owner_, since the ID alone does not tell a
  // record from a category.
  bool category_;
};
