#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qcore/model_object.h"

class CCategory : public CModelObject {
 public:
  static constexpr char kClass[] = "CCategory";
  static CCategory* create(CModelObject* parent, CCatalogCollection* collection, int32_t id);
  // The root of a catalog's category tree (ID 0): named as the catalog, at
  // level 0, read-only, with the top-level categories below it.
  static CCategory* createRoot(CCatalogCollection* collection);

  int32_t getID() const { return id_; }
  long getName(std::string* name) const;
  long getLevel(long* level) const;
  // 0 plain, 1 related, 2 folder.
  long getType(long* type) const;
  long getIsReadOnly(long* flag) const;
  long isDisabled(long* flag) const;
  // Null (success) for a top-level category.
  long getParentCategory(CCategory** out);
  long setParentCategory(const CCategory* parent);
  // The category a related one stands for; null for others.
  long getOriginalCategory(CCategory** out);
  long setOriginalCategory(const CCategory* origin);
  long getSubCategories(CCategories** out);
  long getFields(CFields** out);
  // Its position among the categories found last in its collection; -1.
  long getCollectionIndex(long* index) const;
  long getCatalogCollection(CCatalogCollection** out) const;
  // The category and everything below it into a new category export file.
  long exportCategory(const std::string& path);

 private:
  CCategory(CModelObject* parent, CCatalogCollection* collection, int32_t id);
  int32_t id_;
};
