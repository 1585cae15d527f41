#pragma once
// CCategoryCollection: the object behind a Java ui/CategoryCollection, bound
// to one category tree of one catalog window. It keeps the window's serial
// number and the tree model with its serial, never trusting an address: every
// use finds the window again on the user-interface thread and asks its tab
// manager whether the model still is one of its trees; once either went, the
// operation fails with error 3003 and touches nothing. Counted (a new object
// has no count; each holder adds one); it holds one count on its owner, the
// record collection that made it (none for one made for an event).
//
// Rows are those of the tree as it shows: the rows of every catalog of the
// window, one catalog after the other, as far as the tree is expanded.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/orvik/block_pool.h"
#include "platform/orvik/xstring.h"

class CCatalogView;
class CCategories;
class CCategory;
class CCategoryWrapper;
class CRecordCollection;
class CTreeView;
class CUI_Menu;

class CCategoryCollection {
 public:
  // Made for each category event on the VM thread, freed when Java let go of it.
  QUORVEL_POOLED_OBJECTS(CCategoryCollection)
  CCategoryCollection() = default;
  long AddRef() { return ++m_count; }
  long Release();

  // Binds the tree model (of that serial number) of the window of that
  // serial; 1. The model is only compared, never used, until found again.
  long initialize(CRecordCollection* owner, long windowSerial, CCategoryWrapper* model, uint64_t modelSerial, long context);
  CRecordCollection* owner() const { return m_owner; }
  long context() const { return m_context; }
  // 1 while the window and the tree are there; else error 3003 and 0.
  long isValid() const;

  long getCatalogIDs(std::vector<int32_t>* ids) const;
  // The tree's identity, shared by every collection of it; 0 once it went.
  long getID() const;
  long countSelectedCategories(long* count) const;
  // The tree's menu for no selection or for a selection (a count for the caller; null for none).
  long getContextMenu(bool forSelection, CUI_Menu** menu) const;
  long selectCategory(long row);
  long deselectCategory(long row);
  long selectAll();
  long deselectAll();
  long isCategorySelected(long row, long* answer) const;
  long expandAll();
  long collapseAll();
  long expand(long row);
  long collapse(long row);
  long isExpanded(long row, long* answer) const;
  // A leaf and a row that does not exist count as collapsed.
  long isCollapsed(long row, long* answer) const;
  // -1 for a catalog or category the tree does not show.
  long getCategoryIndex(int32_t catalogID, int32_t categoryID, long* row) const;
  // The selected categories of the selection's first catalog, or all of the
  // window's first catalog, into a category export.
  long exportCategoriesToPath(const CXString& path, bool selectionOnly);
  // The categories of an export into the catalog of that ID of the window;
  // the number read in *count.
  long importCategoriesFromPath(int32_t catalogID, const CXString& path, long* count);
  // Core objects of the window's catalogs, one count for the caller: the
  // top-level categories of a catalog the window shows, and the category of
  // the index-th entry of the tree's selection (error 51029 for an index
  // outside the selection; a catalog's own row names no category and fails).
  long getCategoriesByCatalogID(int32_t catalogID, CCategories** out) const;
  long getSelectedCategory(long index, CCategory** out) const;
  // A new child of a category, named as the tree's New Category command
  // names one (a catalog refuses a category without a name); and the removal
  // of a category with everything below it. The tree shows the change.
  long addCategory(int32_t catalogID, int32_t parentID);
  long removeCategory(int32_t catalogID, int32_t categoryID);
  // From the window's serial and the tree's; 0 once the tree went.
  long hashCode() const;
  // Both stand for the same tree of the same window.
  long isEqual(const CCategoryCollection* other) const;

 private:
  ~CCategoryCollection();
  // Runs `work(window, model, tree)` on the user-interface thread while the
  // tree is there; its result, or 0 with error 3003.
  template <class Work>
  long withTree(Work&& work) const;

  CRecordCollection* m_owner = nullptr;
  long m_serial = 0;
  CCategoryWrapper* m_model = nullptr;
  uint64_t m_modelSerial = 0;
  long m_context = 0;
  std::atomic<long> m_count{0};
};
