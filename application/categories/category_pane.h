#pragma once
// The category area of a window as one pane: the tab strip on top and the
// category trees below it, with the hosting (CCategoryHost) built in. A
// catalog window makes one in its left area and answers the few things the
// trees ask of it through CCategoryPaneOwner; the pane lives in the window's
// pane tree and goes with it.
//
//   auto* area = new CCategoryPane(window, frame, window, collection, owner);
//   area->getCategoryTabManager().rebuildTrees();      // catalogs came or went
//   area->catalogClosing(catalogID);                   // a catalog of the window closes
//   ICategories* c = area->findCategoriesByCatalogID(id);  // a new reference, or null

#include <cstdint>
#include <functional>
#include <vector>

#include "application/categories/category_host.h"
#include "platform/orvik/ui/ui_pane.h"
#include "platform/qcore/catalog_interfaces.h"

class CCategoryTab;

// What the window does for its category area; every member may stay empty.
struct CCategoryPaneOwner {
  std::function<void()> setModified;
  std::function<void(int32_t catalogID)> invalidateRecordCache;
  std::function<void()> refreshCategoryPanes;
  std::function<bool()> isClosing;
  std::function<bool()> isReady;  // the window's contents are built (empty: always)
  // Shows what the queries find (one per catalog) in the record list.
  std::function<long(const std::vector<qcore::Query>&, const std::vector<int32_t>&)> findRecords;
  std::function<long(int32_t catalogID)> removeCatalog;  // takes a catalog out of the window
  // Catalogs dropped files into a category (or only says whether it would).
  std::function<long(const std::vector<uint8_t>*, const std::vector<uint8_t>*, int32_t, int32_t, bool)> catalogFiles;
  CP_M_Listener* listener = nullptr;  // hears the trees' broadcasts (0 rows counted, 3 selection)
  long windowSerial = 0;              // the window's serial number (drag blocks name it)
  std::function<CXString()> title;    // the window's title, for printed trees
  CPrintPreviewOwner* printOwner = nullptr;  // keeps the trees' print previews
};

class CCategoryPane : public CP_Pane, public CCategoryHost {
 public:
  static constexpr long kTabStripHeight = 22;

  // Builds the tab strip, the main tree with its model and the enterprise tabs.
  CCategoryPane(CP_Pane* superView, const CP_Rect& frame, CP_M_Commander* commander, CSuperCollection* collection,
                CCategoryPaneOwner owner = {});
  ~CCategoryPane() override;

  CCategoryTab* getCategoryTab() const { return m_tab; }
  CTreeView* getMainTree() const { return m_mainTree; }

  // The categories of a catalog as the main tree's model holds them (a new
  // reference), or null when it holds no record of the catalog.
  qcore::ICategories* findCategoriesByCatalogID(long catalogID);
  // A catalog of the window closes: every tree lets its record go.
  void catalogClosing(long catalogID);

  // ---- CCategoryHost ----
  CSuperCollection* getCategoryCollection() override { return m_collection; }
  CP_Pane* getCategoryPaneParent() override { return this; }
  CP_M_Commander* getCategoryCommander() override { return m_commander; }
  CP_M_Listener* getCategoryListener() override { return m_owner.listener; }
  long getCategoryHostSerial() const override { return m_owner.windowSerial; }
  CXString getCategoryHostTitle() const override { return m_owner.title ? m_owner.title() : CXString(); }
  CPrintPreviewOwner* getCategoryPrintOwner() override { return m_owner.printOwner; }
  bool isCategoryHostClosing() const override { return m_owner.isClosing && m_owner.isClosing(); }
  bool isCategoryHostReady() const override { return !m_owner.isReady || m_owner.isReady(); }
  void invalidateRecordCache(int32_t catalogID) override {
    if (m_owner.invalidateRecordCache) m_owner.invalidateRecordCache(catalogID);
  }
  void setModified() override {
    if (m_owner.setModified) m_owner.setModified();
  }
  void refreshCategoryPanes() override {
    if (m_owner.refreshCategoryPanes) m_owner.refreshCategoryPanes();
  }
  long findCategoryRecords(const std::vector<qcore::Query>& queries, const std::vector<int32_t>& catalogIDs) override {
    return m_owner.findRecords ? m_owner.findRecords(queries, catalogIDs) : 0;
  }
  long removeCategoryCatalog(int32_t catalogID) override {
    return m_owner.removeCatalog ? m_owner.removeCatalog(catalogID) : 0;
  }
  long catalogDroppedFiles(const std::vector<uint8_t>* hdrop, const std::vector<uint8_t>* url, int32_t catalogID,
                           int32_t categoryID, bool catalog) override {
    return m_owner.catalogFiles ? m_owner.catalogFiles(hdrop, url, catalogID, categoryID, catalog) : 0;
  }

 private:
  CSuperCollection* m_collection;
  CP_M_Commander* m_commander;
  CCategoryPaneOwner m_owner;
  CCategoryTab* m_tab = nullptr;
  CTreeView* m_mainTree = nullptr;
};
