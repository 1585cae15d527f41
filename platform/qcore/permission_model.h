#pragma once
// The permission sets (roles) of a catalog as counted objects for plug-ins:
// CUserPermissions lists them, CUserPermission stands for one by its ID.
// Reading is open to every user of the catalog; every change (a name, a
// right, the group, a text, a set added or taken out) is refused unless the
// session's user administers the catalog (an administrator, or whoever opens a
// catalog without users). Operations return nonzero on success and report a
// failure on the thread's error state.

#include <string>

#include "platform/qcore/catalog_model.h"

class CUserPermission;

class CUserPermissions : public CModelObject {
 public:
  static constexpr char kClass[] = "CUserPermissions";
  // One reference; null when the heap is stopped.
  static CUserPermissions* create(CCatalog* catalog);

  long countUserPermissions(long* count) const;
  // The set at a position (0 first, in the order of their IDs) or of a name.
  long getUserPermission(long index, CUserPermission** out);
  long getUserPermission(const std::string& name, CUserPermission** out);
  long removeUserPermission(long index);
  long removeUserPermission(const std::string& name);
  long addUserPermission(const std::string& name, CUserPermission** out);

 private:
  explicit CUserPermissions(CCatalog* catalog);
  long idAt(long index, int32_t* id) const;
  long idOf(const std::string& name, int32_t* id) const;
};

class CUserPermission : public CModelObject {
 public:
  static constexpr char kClass[] = "CUserPermission";
  static CUserPermission* create(CModelObject* parent, int32_t roleId);

  // The rights a set grants, by the names the catalog stores.
  enum class Right { DeleteRecords, ModifyCategories, ModifyRecords, TransferAssets, OpenCatalog };
  // The texts of a set.
  enum class Text { HtmlTemplate, RecordFilter, CategoryFilter };

  long getName(std::string* name) const;
  long setName(const std::string& name);
  long getRight(Right right, long* flag) const;
  long setRight(Right right, long flag);
  long getGroupID(long* id) const;
  long setGroupID(long id);
  long getText(Text which, std::string* text) const;
  long setText(Text which, const std::string& text);

 private:
  CUserPermission(CModelObject* parent, int32_t roleId);
  int32_t roleId_;
};
