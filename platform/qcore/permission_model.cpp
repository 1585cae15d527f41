/*
 * Gives out objects for a catalog's roles and user groups that keep an ID rather than a copy of
 * the data. A list object turns a position, name or number into an ID and wraps it; the item
 * object then goes back to the catalog's user store with that ID when it reads or changes
 * something. The store is reached under the catalog lock, which each method takes for its own
 * scope. A role is changed by reading it whole, altering one field and saving it whole, while a
 * group is renamed directly in the store. Changes pass through administers() before the store is
 * altered.
 */
#include "platform/qcore/permission_model.h"

#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/session.h"
#include "platform/qcore/user_store.h"

using namespace qcore;

namespace {

constexpr const char* kSource = "UserPermissions";

// Callers return this result directly as their own failure, so it relies on qcReportStatus giving
// 0 for a failed status. The line is passed in because __LINE__ written here would name this
// helper instead of the place that failed.
long failWith(Error code, const std::string& message, long line) {
  return qcReportStatus(fail(code, message), kSource, line);
}

// These strings are the keys under which a role's rights are kept: getRight and setRight must both
// go through here, and a changed spelling would no longer match rights already stored. OpenCatalog
// leaves the switch to return the shared constant.
const char* rightName(CUserPermission::Right right) {
  switch (right) {
    case CUserPermission::Right::DeleteRecords: return "$DeleteRecords";
    case CUserPermission::Right::ModifyCategories: return "$ModifyCategories";
    case CUserPermission::Right::ModifyRecords: return "$ModifyRecords";
    case CUserPermission::Right::TransferAssets: return "$TransferAssets";
    case CUserPermission::Right::OpenCatalog: break;
  }
  return kPermissionOpenCatalog;
}

// Returns a reference into the caller's role, so setText can assign through it; the role must
// outlive the reference. The assignment alone stores nothing until saveRole runs.
std::string& textOf(Role& role, CUserPermission::Text which) {
  if (which == CUserPermission::Text::HtmlTemplate) return role.htmlTemplate;
  return which == CUserPermission::Text::RecordFilter ? role.recordFilter : role.categoryFilter;
}

// Whether the session's user administers the catalog; reports the refusal when not.
long administers(CQuorvelSession* session, int32_t catalogId, long line) {
  // A missing session and a user without a context in this catalog both end as null here, and so
  // are refused like an ordinary user.
  const UserContext* user = session ? session->getUserContext()->contextIn(catalogId) : nullptr;
  if (user && (user->isAdmin || user->isOwner)) return 1;
  return failWith(Error::AccessDenied, "only an administrator of the catalog changes its permissions", line);
}

}  // namespace

// Expands to several statements, including a return of 0 from the method using it, so it must
// stand in a block of its own and not as the body of an unbraced if. The lock lasts until that
// block ends.
#define WITH_CATALOG(c)          \
  Catalog* c = catalog(kSource); \
  if (!c) return 0;              \
  CatalogLock catalogLock_(catalogID());

// ---- CUserPermissions

CUserPermissions::CUserPermissions(CCatalog* catalog)
    : CModelObject(kClass, catalog->getQuorvelSession(), catalog->catalogID(), catalog, nullptr, 0, 0) {}

// The null test has to come first, as the constructor reads the session and ID through the catalog
// pointer.
CUserPermissions* CUserPermissions::create(CCatalog* catalog) {
  return catalog ? admit(new CUserPermissions(catalog)) : nullptr;
}

long CUserPermissions::countUserPermissions(long* count) const {
  WITH_CATALOG(c);
  *count = static_cast<long>(c->users().roles().size());
  return 1;
}

long CUserPermissions::idAt(long index, int32_t* id) const {
  WITH_CATALOG(c);
  const std::vector<Role> roles = c->users().roles();
  // The sign is tested before the cast to an unsigned type. With three sets, positions 0 to 2
  // pass, while 3 and -1 fail with InvalidArgument.
  if (index < 0 || static_cast<size_t>(index) >= roles.size())
    return failWith(Error::InvalidArgument, "no permission set at position " + std::to_string(index), __LINE__);
  *id = roles[static_cast<size_t>(index)].id;
  return 1;
}

long CUserPermissions::idOf(const std::string& name, int32_t* id) const {
  WITH_CATALOG(c);
  return qcReportStatus(c->users().findRole(name, id), kSource, __LINE__);
}

long CUserPermissions::getUserPermission(long index, CUserPermission** out) {
  *out = nullptr;
  int32_t id = 0;
  // idAt has already reported why it failed, so only 0 is passed on and the caller's pointer stays
  // null.
  if (!idAt(index, &id)) return 0;
  *out = CUserPermission::create(this, id);
  return *out ? 1 : failWith(Error::Storage, "no more permission objects", __LINE__);
}

long CUserPermissions::getUserPermission(const std::string& name, CUserPermission** out) {
  *out = nullptr;
  int32_t id = 0;
  if (!idOf(name, &id)) return 0;
  *out = CUserPermission::create(this, id);
  return *out ? 1 : failWith(Error::Storage, "no more permission objects", __LINE__);
}

long CUserPermissions::removeUserPermission(long index) {
  int32_t id = 0;
  // The user is checked before the position is looked up, so someone who may not change the
  // catalog gets AccessDenied whether or not the position exists.
  if (!administers(getQuorvelSession(), catalogID(), __LINE__) || !idAt(index, &id)) return 0;
  WITH_CATALOG(c);
  return qcReportStatus(c->users().removeRole(id), kSource, __LINE__);
}

long CUserPermissions::removeUserPermission(const std::string& name) {
  int32_t id = 0;
  if (!administers(getQuorvelSession(), catalogID(), __LINE__) || !idOf(name, &id)) return 0;
  WITH_CATALOG(c);
  return qcReportStatus(c->users().removeRole(id), kSource, __LINE__);
}

long CUserPermissions::addUserPermission(const std::string& name, CUserPermission** out) {
  *out = nullptr;
  if (!administers(getQuorvelSession(), catalogID(), __LINE__)) return 0;
  if (name.empty()) return failWith(Error::InvalidArgument, "a permission set needs a name", __LINE__);
  int32_t id = 0;
  {
    // The inner block ends the lock once the role is added, and the object is created after it; id
    // is declared outside so that it survives the block.
    WITH_CATALOG(c);
    if (Status st = c->checkWritable(); !st) return qcReportStatus(st, kSource, __LINE__);
    if (!qcReportStatus(c->users().addRole(name, &id), kSource, __LINE__)) return 0;
  }
  *out = CUserPermission::create(this, id);
  return *out ? 1 : failWith(Error::Storage, "no more permission objects", __LINE__);
}

// ---- CUserPermission

CUserPermission::CUserPermission(CModelObject* parent, int32_t roleId)
    : CModelObject(kClass, parent->getQuorvelSession(), parent->catalogID(), parent, nullptr, roleId, 0),
      roleId_(roleId) {}

CUserPermission* CUserPermission::create(CModelObject* parent, int32_t roleId) {
  return parent ? admit(new CUserPermission(parent, roleId)) : nullptr;
}

// Reads the set into `role`, or fails.
#define WITH_ROLE(c, role)                                                               \
  WITH_CATALOG(c);                                                                       \
  Role role;                                                                             \
  if (!qcReportStatus(c->users().getRole(roleId_, &role), kSource, __LINE__)) return 0;

// The same for a change, once the user is known to administer the catalog.
#define CHANGE_ROLE(c, role)                                              \
  if (!administers(getQuorvelSession(), catalogID(), __LINE__)) return 0; \
  WITH_ROLE(c, role)

long CUserPermission::getName(std::string* name) const {
  // Inside the macro __LINE__ is the line of this use, so a failed read is reported against the
  // method that asked.
  WITH_ROLE(c, role);
  *name = role.name;
  return 1;
}

long CUserPermission::setName(const std::string& name) {
  // The lock taken here is held through saveRole below, so the read and the save of the role fall
  // under one lock. The fields not touched go back as they were read.
  CHANGE_ROLE(c, role);
  role.name = name;
  return qcReportStatus(c->users().saveRole(role), kSource, __LINE__);
}

long CUserPermission::getRight(Right right, long* flag) const {
  WITH_ROLE(c, role);
  *flag = role.rights.count(rightName(right)) ? 1 : 0;
  return 1;
}

long CUserPermission::setRight(Right right, long flag) {
  CHANGE_ROLE(c, role);
  // Any nonzero flag grants the right and only its presence is kept: after setRight(right, 5),
  // getRight gives 1.
  if (flag) role.rights.insert(rightName(right));
  else role.rights.erase(rightName(right));
  return qcReportStatus(c->users().saveRole(role), kSource, __LINE__);
}

long CUserPermission::getGroupID(long* id) const {
  WITH_ROLE(c, role);
  *id = role.groupId;
  return 1;
}

long CUserPermission::setGroupID(long id) {
  CHANGE_ROLE(c, role);
  role.groupId = static_cast<int32_t>(id);
  return qcReportStatus(c->users().saveRole(role), kSource, __LINE__);
}

long CUserPermission::getText(Text which, std::string* text) const {
  WITH_ROLE(c, role);
  *text = textOf(role, which);
  return 1;
}

long CUserPermission::setText(Text which, const std::string& text) {
  CHANGE_ROLE(c, role);
  textOf(role, which) = text;
  return qcReportStatus(c->users().saveRole(role), kSource, __LINE__);
}

// ---- CGroups

CGroups::CGroups(CCatalog* catalog)
    : CModelObject(kClass, catalog->getQuorvelSession(), catalog->catalogID(), catalog, nullptr, 0, 0) {}

CGroups* CGroups::create(CCatalog* catalog) { return catalog ? admit(new CGroups(catalog)) : nullptr; }

long CGroups::countGroup(long* count) const {
  WITH_CATALOG(c);
  *count = static_cast<long>(c->users().groups().size());
  return 1;
}

// The ID at a position, 0 for none.
long CGroups::idAt(long index, int32_t* id) const {
  WITH_CATALOG(c);
  // A position outside the list is not a failure here: the result is 1 with ID 0. With two groups,
  // position 2 gives ID 0, which give() or remove() then reports as NotFound.
  const std::vector<UserGroup> groups = c->users().groups();
  *id = index >= 0 && static_cast<size_t>(index) < groups.size() ? groups[static_cast<size_t>(index)].id : 0;
  return 1;
}

long CGroups::idOf(const std::string& name, int32_t* id) const {
  WITH_CATALOG(c);
  *id = 0;
  // The loop runs to the end, so if two groups shared a name the later one in the list would be
  // taken.
  for (const UserGroup& g : c->users().groups())
    if (g.name == name) *id = g.id;
  return 1;
}

// Compares at the full width of long, so a number too large for int32_t matches no group. The
// callers narrow the ID only after a match and pass 0 otherwise.
long CGroups::hasID(long id, bool* found) const {
  WITH_CATALOG(c);
  *found = false;
  for (const UserGroup& g : c->users().groups())
    if (g.id == id) *found = true;
  return 1;
}

// Turns the 0 that the lookups use for "none" into a NotFound failure, so 0 can never stand for a
// real group.
long CGroups::give(int32_t id, CGroup** out) {
  *out = nullptr;
  if (id == 0) return failWith(Error::NotFound, "no such group", __LINE__);
  *out = CGroup::create(this, id);
  return *out ? 1 : failWith(Error::Storage, "no more group objects", __LINE__);
}

long CGroups::getGroup(long index, CGroup** out) {
  int32_t id = 0;
  *out = nullptr;
  // The && gives 1 or 0 and skips give() when the lookup itself failed, which keeps that first
  // error as the one reported.
  return idAt(index, &id) && give(id, out);
}

long CGroups::getGroup(const std::string& name, CGroup** out) {
  int32_t id = 0;
  *out = nullptr;
  return idOf(name, &id) && give(id, out);
}

long CGroups::getGroupByID(long id, CGroup** out) {
  bool found = false;
  *out = nullptr;
  return hasID(id, &found) && give(found ? static_cast<int32_t>(id) : 0, out);
}

long CGroups::remove(int32_t id) {
  // Comes before the test for 0, so a user who does not administer the catalog is told
  // AccessDenied even for a group that does not exist.
  if (!administers(getQuorvelSession(), catalogID(), __LINE__)) return 0;
  if (id == 0) return failWith(Error::NotFound, "no such group", __LINE__);
  WITH_CATALOG(c);
  return qcReportStatus(c->users().removeGroup(id), kSource, __LINE__);
}

long CGroups::removeGroupByID(long id) {
  bool found = false;
  return hasID(id, &found) && remove(found ? static_cast<int32_t>(id) : 0);
}

long CGroups::removeGroup(long index) {
  int32_t id = 0;
  return idAt(index, &id) && remove(id);
}

long CGroups::removeGroup(const std::string& name) {
  int32_t id = 0;
  return idOf(name, &id) && remove(id);
}

long CGroups::addGroup(const std::string& name, CGroup** out) {
  *out = nullptr;
  if (!administers(getQuorvelSession(), catalogID(), __LINE__)) return 0;
  int32_t id = 0;
  {
    WITH_CATALOG(c);
    if (!qcReportStatus(c->users().addGroup(name, &id), kSource, __LINE__)) return 0;
  }
  return give(id, out);
}

// ---- CGroup

CGroup::CGroup(CModelObject* parent, int32_t groupId)
    : CModelObject(kClass, parent->getQuorvelSession(), parent->catalogID(), parent, nullptr, groupId, 0),
      groupId_(groupId) {}

CGroup* CGroup::create(CModelObject* parent, int32_t groupId) {
  return parent ? admit(new CGroup(parent, groupId)) : nullptr;
}

long CGroup::getName(std::string* name) const {
  WITH_CATALOG(c);
  // The group is searched for anew at each call, so a rename made through another object is seen,
  // and a group removed since this object was made ends in NotFound.
  for (const UserGroup& g : c->users().groups())
    if (g.id == groupId_) {
      *name = g.name;
      return 1;
    }
  return failWith(Error::NotFound, "no group " + std::to_string(groupId_), __LINE__);
}

long CGroup::setName(const std::string& name) {
  if (!administers(getQuorvelSession(), catalogID(), __LINE__)) return 0;
  WITH_CATALOG(c);
  return qcReportStatus(c->users().renameGroup(groupId_, name), kSource, __LINE__);
}
