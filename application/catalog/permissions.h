#pragma once
// CCatalogPermissions: what the user of a catalog window may do with its
// records and catalogs, asked by its commands, its record list, its category
// trees, the catalog chooser, auto-sync and the window's menu status. A test
// that cannot be completed answers no.

#include <cstdint>
#include <vector>

class CCatalogView;

class CCatalogPermissions {
 public:
  explicit CCatalogPermissions(CCatalogView& window) : m_window(window) {}
  CCatalogPermissions(const CCatalogPermissions&) = delete;
  CCatalogPermissions& operator=(const CCatalogPermissions&) = delete;

  // Every catalog that holds a selected record grants the permission.
  long selectionHasPermission(const char* permission);
  // The same; the menu shortcut answers yes for more than 50 records over
  // several catalogs.
  long selectionPermission(const char* permission, bool menuShortcut);
  long canDeleteRecords();
  long canCreateRecords(int32_t catalogId, long create);  // catalog ID 0: the selection's catalogs
  long canCheckoutAssets(int32_t catalogId);
  long canCreateCategories(int32_t catalogId, long create);
  long canChangePassword();
  static long canAdministerCatalog(CCatalogView* window, int32_t catalogId, long needsRecords, long needsCategories,
                                   long kind);
  long canShowAdministrationMenu(long needsRecords, long needsCategories, long kind);
  // The user administers the catalog (its administrator, or the owner of a
  // catalog without users).
  bool isCatalogAdministrable(int32_t catalogId) const;
  // The session user's right, without a catalog; false without a user context.
  bool hasUserPermission(const char* name) const;

 private:
  CCatalogView& m_window;
  std::vector<int32_t> m_permissionCatalogs;
};
