#pragma once
// What a window that shows category trees gives them, and what it does for
// them. The catalog window derives from CCategoryHost: it answers the few
// abstract questions (its collection, the pane and commander the trees live
// in, whether it is closing) and inherits the hosting itself: making a tree
// for a tab, switching the current tree, and passing category notifications
// on to its tab manager.
//
// Hosting, step by step:
//   1. construct the host's members: a CCategoryTab (tab strip) and the main
//      tree (CTreeView) with its model (new CCategoryWrapper(collection, host, 0)),
//      attached with setModel;
//   2. call initCategoryHosting(tab, mainTree, mainModel): the tab manager takes
//      them and builds the enterprise tabs;
//   3. when the window closes: closeCategoryHosting() before the panes go.

#include <cstdint>
#include <memory>
#include <vector>

#include "application/categories/category_tab_manager.h"
#include "platform/orvik/ui/ui_geometry.h"
#include "platform/orvik/xstring.h"

class CSuperCollection;
class CPrintPreviewOwner;
class CP_Pane;
class CP_M_Commander;
class CP_M_Listener;
class CTreeView;
class CCategoryWrapper;
class CCategoryRec;
class CCategoryTab;
struct tCategoryPair;
namespace qcore {
class Query;
}

class CCategoryHost {
 public:
  CCategoryHost();
  virtual ~CCategoryHost();
  CCategoryHost(const CCategoryHost&) = delete;
  CCategoryHost& operator=(const CCategoryHost&) = delete;

  // ---- what the window answers ----
  // The collection whose catalogs the trees show (lent).
  virtual CSuperCollection* getCategoryCollection() = 0;
  // The pane new trees go into and the commander above them.
  virtual CP_Pane* getCategoryPaneParent() = 0;
  virtual CP_M_Commander* getCategoryCommander() = 0;
  // The listener of the trees' broadcasts (rows recounted 0, selection 3); may be null.
  virtual CP_M_Listener* getCategoryListener() { return nullptr; }
  // The window's serial number (the drag blocks name their window by it); 0 for none.
  virtual long getCategoryHostSerial() const { return 0; }
  // The window's title (printed trees carry it) and the owner of its print previews.
  virtual CXString getCategoryHostTitle() const { return CXString(); }
  virtual CPrintPreviewOwner* getCategoryPrintOwner() { return nullptr; }
  // True while the window closes: notifications then leave it alone.
  virtual bool isCategoryHostClosing() const { return false; }
  // Drops the window's cached record rows of a catalog.
  virtual void invalidateRecordCache(int32_t catalogId) { (void)catalogId; }
  // The window's state changed (expansion): it asks to save on close.
  virtual void setModified() {}
  // Refreshes what shows the categories of records (the information panes).
  virtual void refreshCategoryPanes() {}
  // Whether the window is ready for category commands from its menus (its
  // contents are built); the delete command (126) needs it.
  virtual bool isCategoryHostReady() const { return true; }
  // Shows the records the queries find (one per catalog of the collection,
  // in its order, with the catalogs' IDs) in the window's record list; 1 on success.
  virtual long findCategoryRecords(const std::vector<qcore::Query>& queries, const std::vector<int32_t>& catalogIDs) {
    (void)queries;
    (void)catalogIDs;
    return 0;
  }
  // Takes a catalog out of the window's collection (command 343); 1 on success.
  virtual long removeCategoryCatalog(int32_t catalogID) {
    (void)catalogID;
    return 0;
  }
  // Files dropped on a category (a CF_HDROP block or a link, either may be
  // null): with `catalog` false only whether the window would catalog them
  // there; otherwise they are cataloged into the category. 1 on success.
  virtual long catalogDroppedFiles(const std::vector<uint8_t>* hdrop, const std::vector<uint8_t>* url,
                                   int32_t catalogID, int32_t categoryID, bool catalog) {
    (void)hdrop, (void)url, (void)catalogID, (void)categoryID, (void)catalog;
    return 0;
  }

  // ---- hosting ----
  void initCategoryHosting(CCategoryTab* tab, CTreeView* mainTree, CCategoryWrapper* mainModel);
  void closeCategoryHosting();
  CCategoryTabManager& getCategoryTabManager() { return m_tabManager; }
  CTreeView* getCurrentCategoryTree() const { return m_currentTree; }
  CCategoryWrapper* getCurrentCategoryModel() const { return m_currentModel; }

  // Makes a tree pane with its model for a tab (filtered to the tab's
  // enterprise categories when it has a name) in the place of the current
  // tree, and registers both with the tab manager. Always 1.
  long setActiveCategoryTree(long tabID, const CXString& tabName);
  void setCurrentCategoryTree(CTreeView* tree, CCategoryWrapper* model);

  // Category notifications, passed unchanged to the tab manager.
  void onCategoryTypeChanged(CCategoryRec* record, int32_t categoryID, uint32_t flags);
  void onCategoryDeleted(CCategoryRec* record, int32_t categoryID);
  void onCategoryRenamed(CCategoryRec* record, int32_t categoryID, const CXString& name);
  void onCategoryParentChanged(CCategoryRec* record, int32_t categoryID);

  // Every live host (the liveness test of models walks them).
  static const std::vector<CCategoryHost*>& liveHosts();

 private:
  CCategoryTabManager m_tabManager;
  CTreeView* m_currentTree = nullptr;
  CCategoryWrapper* m_currentModel = nullptr;
};
