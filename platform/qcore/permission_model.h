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

class CGroup;

// The user groups of a catalog, in the order of their IDs. Reading is open to
// every user; adding, renaming and taking out a group is for whoever
// administers the catalog, as with permission sets.
class CGroups : public CModelObject {
 public:
  static constexpr char kClass[] = "CGroups";
  static CGroups* create(CCatalog* catalog);

  long countGroup(long* count) const;
  // A position, name or ID that no group has fails with NotFound.
  long getGroup(long index, CGroup** out);
  long getGroup(const std::string& name, CGroup** out);
  long getGroupByID(long id, CGroup** out);
  long removeGroupByID(long id);
  long removeGroup(long index);
  long removeGroup(const std::string& name);
  long addGroup(const std::string& name, CGroup** out);

 private:
  explicit CGroups(CCatalog* catalog);
  long idAt(long index, int32_t* id) const;
  long idOf(const std::string& name, int32_t* id) const;
  long hasID(long id, bool* found) const;
  long give(int32_t id, CGroup** out);
  long remove(int32_t id);
};

class CGroup : public CModelObject {
 public:
  static constexpr char kClass[] = "CGroup";
  static CGroup* create(CModelObject* parent, int32_t groupId);

  int32_t getID() const { return groupId_; }
  long getName(std::string* name) const;
  long setName(const std::string& name);

 private:
  CGroup(CModelObject* parent, int32_t groupId);
  int32_t groupId_;
};
