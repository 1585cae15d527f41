#pragma once
// The category trees of one window: one tree view with its model per tab that
// has been shown. Tab 1 is the main tab with all categories of the collection;
// the enterprise tabs (one per distinct name of a top-level enterprise
// category, gathering that category of every catalog) get their tree the
// first time they are activated. Exactly one tree shows at a time.

#include <cstdint>
#include <memory>
#include <vector>

#include "application/categories/category_tab.h"

class CCategoryHost;
class CCategoryWrapper;
class CCategoryRec;
class CTreeView;

class CCategoryTabManager {
 public:
  struct Entry {
    long tabID = 0;
    CTreeView* tree = nullptr;
    CCategoryWrapper* model = nullptr;  // owned
  };

  CCategoryTabManager() { initEntry(); }
  ~CCategoryTabManager();
  CCategoryTabManager(const CCategoryTabManager&) = delete;
  CCategoryTabManager& operator=(const CCategoryTabManager&) = delete;

  void initEntry();
  long initialize(CCategoryHost* window, CCategoryTab* tab, CTreeView* mainTree, CCategoryWrapper* mainModel);
  void addTree(long tabID, CTreeView* tree, CCategoryWrapper* model);
  long findEntry(long tabID, Entry** entry);
  // Shows the tree of a tab, creating it on its first activation. 1 when it shows.
  long activateTab(CCategoryTabProperty* property, bool activate);

  void onCategoryDeleted(CCategoryRec* record, int32_t categoryID);
  void onCategoryRenamed(CCategoryRec* record, int32_t categoryID, const CXString& name);
  void onCategoryTypeChanged(CCategoryRec* record, int32_t categoryID, uint32_t flags);
  void onCategoryParentChanged(CCategoryRec* record, int32_t categoryID);
  void resetTree(int32_t catalogID);
  void rebuildTrees();
  long updateEnterpriseTabs(bool reset, CCategoryRec** lastRecord);

  void layoutTrees(long right);
  void resizeTrees(long dx);
  void idle();
  // Every tree reads its catalogs' names again.
  void refreshCatalogNames();
  void disposeTrees();
  void disposeAll();

  // Runs the enterprise query of a catalog record: without a name it notes the
  // catalog's enterprise categories; with one the record's tree shows only the
  // enterprise categories of that name. 1 on success (also when it ran before).
  long queryEnterpriseCategories(const CXString* name, CCategoryRec* record);
  void ensureMainTab(bool checkRights);
  void removeCategoryFromTabs(const tCategoryPair& pair);
  void refreshEnterpriseTrees();
  void addCategoryToTab(const CXString& name, const tCategoryPair& pair);

  long getCurrentTabID() const { return m_currentTabID; }
  CCategoryWrapper* getMainModel() const { return m_mainModel; }
  CTreeView* getMainTree() const { return m_mainTree; }
  CCategoryTab* getCategoryTab() const { return m_tab; }
  const CTabList<std::unique_ptr<Entry>>& entries() const { return m_entries; }
  // True when some entry's model is `model` (and its serial `serial`).
  bool holdsModel(const CCategoryWrapper* model, uint64_t serial) const;

 private:
  void showOnlyTree(Entry* entry);
  void closeTab(long tabID, void* previousTarget);
  static bool collectEnterpriseCategory(const void* node, void* manager);

  long m_currentTabID = kMainTabID;
  int32_t m_currentCatalogID = 0;
  CTabList<std::unique_ptr<Entry>> m_entries;
  CCategoryHost* m_window = nullptr;
  CTreeView* m_mainTree = nullptr;
  CCategoryWrapper* m_mainModel = nullptr;
  CCategoryTab* m_tab = nullptr;
};
