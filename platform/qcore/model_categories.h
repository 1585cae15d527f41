#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qcore/model_object.h"

// A set of categories: those of a catalog collection (the top level of its
// catalog), those below a category, or those a record is assigned to.
class CCategories : public CModelObject {
 public:
  static constexpr char kClass[] = "CCategories";
  static CCategories* create(CCatalogCollection* collection);
  static CCategories* create(CCategory* parent);
  static CCategories* create(CRecord* record);

  long countCategory(long* count) const;
  long getCategory(long index, CCategory** out);
  // By name in the set (a path for the top level of a catalog); null when none.
  long getCategory(const std::string& name, CCategory** out);
  long getCategoryByID(int32_t id, CCategory** out);
  // New categories under the set's category (top level for a collection);
  // a record's set takes the new category among the record's.
  long newCategory(const std::string& name, CCategory** out);
  long newRelatedCategory(const std::string& name, const CCategory* origin, CCategory** out);
  // A folder category for a directory path (as cataloging makes them); an
  // empty name takes the path's last name. The find gives null for none.
  long newDirectoryCategory(const std::string& path, const std::string& name, CCategory** out);
  long findDirectoryCategory(const std::string& path, CCategory** out);
  // A new category named "New Category" (made unique where names are kept
  // unique) (category_directories.cpp).
  long newCategory(CCategory** out);
  // Folder categories of folders named by two numbers, the volume and the
  // folder on it, and of URLs (an absolute URL: a scheme and a path); an
  // empty name takes the last name of the URL. The finds give null for none.
  long newMacOSDirectoryCategory(const std::string& name, int32_t volume, int32_t folder, CCategory** out);
  long findMacOSDirectoryCategory(int32_t volume, int32_t folder, CCategory** out);
  long newURLDirectoryCategory(const std::string& url, const std::string& name, CCategory** out);
  long findURLDirectoryCategory(const std::string& url, CCategory** out);
  // The IDs of the URL categories whose URLs lie below this one, in ID order.
  long findURLSubCategoryIDs(const std::string& url, std::vector<int32_t>* ids);
  // Adds an existing category to the set: moves it under the set's category,
  // or, for a record's set, assigns the record.
  long addCategory(const CCategory* category, CCategory** out);
  long addRecordCategory(int32_t id);
  // Takes a category out of the set: a record's set unassigns it, the others
  // remove it from the catalog with everything below it.
  long removeCategory(long index);
  long removeCategory(const std::string& name);
  long removeCategoryByID(int32_t id);
  // The categories of the set, with everything below them, into a new
  // category export file.
  long exportCategories(const std::string& path);

 private:
  enum class Kind { TopLevel, Below, OfRecord };
  CCategories(CModelObject* parent, CCatalogCollection* collection, Kind kind, int32_t owner);
  long newPlaceCategory(const std::string& volume, const std::string& directory, const std::string& name,
                        uint32_t extraFlags, CCategory** out);
  long findPlaceCategory(const std::string& volume, const std::string& directory, CCategory** out);
  std::vector<int32_t> ids() const;
  CCategory* make(int32_t id);
  // Whether the user may make a category in the set, or put one in it or take
  // one out of it: the categories of a record change the record, any other
  // set the category tree. Fails with AccessDenied and its message when not.
  long mayMake() const;
  long mayPutOrTake(bool take) const;
  Kind kind_;
  int32_t owner_;  // the category or record; 0 for the top level
};
