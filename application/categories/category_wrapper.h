#pragma once
// The model behind every category tree of a window: the categories of all
// catalogs of the window's collection as one flat list of rows. Each catalog
// has one record (CCategoryRec) with its own categories interface (so each tree
// keeps its own expansion); in the default view mode a catalog row stands above
// the categories of its catalog.
//
// Records are reference counted: the model holds one reference, and every
// notification action queued for a record holds one more, so a record released
// by the model (dead mark set) stays valid memory until the last queued action
// ran. The model's own reference goes with a CDeleteCategoryRecDelayed action
// queued after them, or at once while the model is being destroyed.

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "application/base/drag_blocks.h"
#include "application/categories/tree_base.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/qcore/catalog_interfaces.h"

class CSuperCollection;
class CCategoryHost;
class CCategoryWrapper;
class CTreeView;
class CNotifyDBCategories;
class CNotifyTableRecordsSC;
class CNotifyClosingSC;

// {category ID, catalog ID}; category ID -1 is a catalog row.
struct tCategoryPair {
  int32_t categoryID = 0;
  int32_t catalogID = 0;
  bool operator==(const tCategoryPair&) const = default;
};
static_assert(sizeof(tCategoryPair) == 8);

// The saved state of a tree: the open nodes {catalog ID, category ID} (-1 for
// a catalog row) in tree order, and per catalog the IDs of its categories that
// are not locked.
struct tOpenNode {
  int32_t catalogID = 0;
  int32_t categoryID = 0;
  bool operator==(const tOpenNode&) const = default;
};
struct tCatalogCategoryIDs {
  int32_t catalogID = 0;
  std::vector<int32_t> ids;
  bool operator==(const tCatalogCategoryIDs&) const = default;
};

// One node as the model reports it.
struct tNodeInfo {
  int32_t id = 0;
  int32_t parent = 0;
  int32_t row = 0;    // relative to the catalog's first row
  int32_t level = 0;  // 1 = top level of the tree (catalog rows)
  uint32_t flags = 0;
  int32_t reserved = 0;
};

// Node flag bits.
inline constexpr uint32_t kNodeOpen = 0x1;
inline constexpr uint32_t kNodeChildren = 0x2;
inline constexpr uint32_t kNodeSecondIcon = 0x4;
inline constexpr uint32_t kNodeRootCategory = 0x40;
inline constexpr uint32_t kNodeLocked = 0x2000000;
inline constexpr uint32_t kNodeNotOpen = 0x4000000;
inline bool nodeIsOpen(uint32_t flags) { return (flags & 0x4000003) == 3; }

class CCategoryRec {
 public:
  CCategoryRec();
  ~CCategoryRec();
  CCategoryRec(const CCategoryRec&) = delete;
  CCategoryRec& operator=(const CCategoryRec&) = delete;
  long AddRef() { return ++m_refs; }
  long Release();

  CInterfacePtr<qcore::ICatalog> catalog;
  CInterfacePtr<qcore::ICategories> categories;
  CInterfacePtr<qcore::IDatabase> database;
  CInterfacePtr<qcore::ITableLayout> layout;  // the category table's
  CXString name;
  int32_t catalogID = 0;
  long visibleCount = 0;
  long totalCount = 0;
  tNodeInfo catalogNode;
  std::unique_ptr<CNotifyDBCategories> notifyCategories;
  std::unique_ptr<CNotifyTableRecordsSC> notifyRecords;
  std::unique_ptr<CNotifyClosingSC> notifyClosing;
  CCategoryWrapper* owner = nullptr;
  uint64_t ownerSerial = 0;  // the owner's serial: tells a live owner from a new one at the same address
  bool present = false;
  bool hasCategories = false;
  bool initialExpansion = false;
  bool enterpriseQueryDone = false;
  std::atomic<bool> dead{false};

 private:
  std::atomic<long> m_refs{1};
};

// The context of one enumeration and the node reference handed to the view.
struct tEnumContext {
  CCategoryWrapper* model = nullptr;
  CCategoryRec* record = nullptr;
  int32_t catalogID = 0;
  long firstRow = 0;  // absolute row of the catalog's first row
};
struct tNodeRef {
  const tNodeInfo* info = nullptr;
  const tEnumContext* context = nullptr;
};

class CCategoryWrapper : public CTreeBase {
 public:
  // View modes.
  enum : long { kModeOneCatalog = 0, kModeCatalogRows = 2 };

  // A model over the collection's catalogs (a reference to the collection is
  // held). With a filter name, each catalog shows only its enterprise
  // categories of that name (through the host's tab manager).
  CCategoryWrapper(CSuperCollection* collection, CCategoryHost* host, const CXString& filterName = CXString());
  ~CCategoryWrapper() override;

  // ---- the tree model ----
  long countRows() override;
  long countAllRows() override;
  void releaseRecords() override;
  long enumerateRows(long visibleOnly, long firstRow, long count, CTreeRowCallback callback, void* context) override;
  long getRowOfNode(CTreeNode node) override;
  long getRowLevel(long row) override;
  long getNodeLevel(CTreeNode node) override;
  bool isExpanded(long row, CTreeNode node) override;
  bool hasChildren(long row, CTreeNode node, unsigned long* flags) override;
  long getRowName(long row, CXString& name) override;
  long renameRow(long row, const CXString& name) override;
  long getTextFace(long row, CTreeNode node) override;
  long countSelected() override { return static_cast<long>(m_selection.size()); }
  long selectNode(CTreeNode node, long check) override;
  long selectRow(long row) override;
  long deselectNode(CTreeNode node) override;
  long deselectRow(long row) override;
  bool isRowSelected(long row) override;
  bool isNodeSelected(CTreeNode node) override;
  long getSelectedRow(long index, long* isCatalogRow, void* record, void* otherList) override;
  void deselectAll() override;
  void selectRange(long firstRow, long lastRow) override;
  bool canExpandRow(long row) override;
  bool isRowExpanded(long row) override;
  long expandRow(long row) override;
  long collapseRow(long row) override;
  bool canRenameRow(long row, long create, long force) override;
  bool canModifyRow(long row) override;
  bool isNodeDimmed(CTreeNode node, long exceptTopLevel) override;
  bool isRowDimmed(long row, long exceptTopLevel) override;
  unsigned long getNodeFlags(CTreeNode node) override;
  long getChildCount(long row) override;
  long getParentRow(long row) override;
  void getStatusText(CXString& text) override;
  CUI_Menu* getContextMenu(long forSelection) override;
  bool isRowCommandEnabled(long row) override;
  long runRowCommand() override;
  long deleteSelectedByCommand() override;
  long deleteSelection(long controlHeld) override;
  long openSelection() override;
  long print(long kind, long selectionOnly) override;
  bool skipsDimmedRows() override;
  void prepareSelectionMenu(CUI_Menu* menu) override;
  void beginDrag() override;
  long blocksDrag() override;
  long canAcceptDrag(CDropTarget& drop, DWORD keyState, const CP_Point& point, long* effect) override;
  long drop(CDropTarget& drop, const CP_Point& point) override;
  bool getDragData(UINT format, std::vector<uint8_t>& out) override;
  bool queryDragData(UINT format) override;

  // ---- the rest of the model ----
  CCategoryHost* getHost() const { return m_host; }
  CSuperCollection* getCollection() const { return m_collection; }
  const CXString& getFilterName() const { return m_filterName; }
  long getViewMode() const { return m_mode; }
  // Set by the tab manager just before it deletes the model: records are then
  // let go at once and the host is no longer touched.
  void setClosing() { m_destroying = true; }
  bool isClosing() const { return m_destroying; }
  uint64_t serial() const { return m_serial; }

  const std::vector<CCategoryRec*>& records() const { return m_records; }
  const std::vector<tCategoryPair>& selection() const { return m_selection; }
  // Takes a pair out of the selection (also of a category that is gone).
  bool deselectPair(const tCategoryPair& pair) { return removePair(pair); }
  // The node of a row: catalog and category (-1 for a catalog row), parent,
  // flags, name and level (any out-parameter may be null). 1 on success.
  long getNodeInfoByRow(long visible, long row, int32_t* id, int32_t* parent, uint32_t* flags, CXString* name,
                        long* level, CCategoryRec** record);
  // The absolute visible row of a category, -1 when it has none (folded away
  // or unknown); fills what is asked.
  long getCategoryInfo(CCategoryRec* record, int32_t categoryID, int32_t* parent, uint32_t* flags, CXString* name,
                       long* level);
  // Re-reads the collection's catalogs: new ones get records, records of
  // catalogs that left are released once the pass is over.
  void refreshCatalogRecords(bool updateView);
  // Recomputes a catalog's counts; the view recounts when they changed.
  void recountCatalog(CCategoryRec* record);
  void removeCatalogRecord(int32_t catalogID);
  void releaseCatalogRecord(CCategoryRec* record);
  void expandAncestors(CCategoryRec* record, int32_t categoryID);
  void selectCategory(const std::vector<tCategoryPair>& pairs);
  // Rebuilds the rows: with collapse, catalogs seen for the first time get
  // their catalog row opened; the view recounts and refreshes.
  void rebuild(long collapse, long refresh);
  // Builds the model again over the window's current catalogs, with a filter name or none.
  void initializeFilter(long reset, const CXString* name);
  void refreshRowCounts(long flag);
  void resetCatalog(int32_t catalogID);
  long countFoundCategories();
  void idle() {}

  // ---- the saved tree state (category_tree_state.cpp) ----
  // Empties `idLists` and gives it one list per catalog record, in record
  // order, each keeping its catalog ID; appends the open nodes to `openNodes`.
  // 1 when the walk reached the last node.
  long saveExpandedNodes(std::vector<tCatalogCategoryIDs>* idLists, std::vector<tOpenNode>* openNodes);
  // Opens exactly the listed nodes of every catalog (null: nothing happens);
  // 0 when a catalog could not be walked (those before it stay restored).
  long restoreExpandedNodes(const std::vector<tOpenNode>* openNodes);
  // Hands each list's category IDs, with a query over the categories, to the
  // enterprise categories of the catalog the list names (null: nothing
  // happens); empty lists are skipped. Clears each catalog's first-expansion
  // mark. 0 when a list names no catalog of the model or a catalog refuses.
  long restoreEnterpriseCategories(const std::vector<tCatalogCategoryIDs>* idLists);

  // ---- selection queries of the menu status (none changes anything) ----
  // An open row (116) or a row with sub-categories that is not open (114)
  // among the selected ones, and a selected locked pair (112, 113); each
  // answers 0 without looking when 50 or more pairs are selected.
  long isOpenNodeSelected();
  long isExpandableNodeSelected();
  long isLockedNodeSelected();
  // Command 14 (the first selected row may be deleted) or 126 (the host is
  // ready and the first selected row is a category below the top, not a
  // root category; a row that cannot be looked up counts as enabled).
  long isSelectionCommandEnabled(long command);
  // Whether a catalog's categories take new ones (command 107): its record
  // is present and has its categories.
  long isCommandEnabled(const CCategoryRec* record) const;
  // A category row (row 1 on) whose catalog lets the user delete categories.
  bool canDeleteRow(long row);

  // ---- the category commands (category_commands.cpp) ----
  // Runs a category command of the window's menus (107-117, 126, 328-331,
  // 343, 14); 1 when the command is one of them.
  long doCategoryCommand(long command);
  long newCategory();
  long createRelatedCategories();
  long selectTargetCategories();
  long selectRelatedCategories();
  long findRecordsOfSelection();
  void expandSelectedRows();
  void collapseSelectedRows();
  // Collapses every catalog (only those no rebuild has met yet with onlyNew);
  // the selection is emptied.
  void collapseAllCategories(long onlyNew);
  void expandAllCategories();
  long moveSelectionByCommand(long command);
  // Deletes the selected categories after asking; pairs that may not be
  // deleted (catalog rows, locked and root categories, catalogs without the
  // right) stay selected and are named in one message.
  long deleteSelected();
  long removeSelectedCatalog();
  // Offers command 343 exactly while a single catalog row is selected.
  void adjustContextMenu(CUI_Menu* menu);
  bool isCategoryShown(qcore::ICategories* categories, int32_t categoryID);

  // ---- search, printing and export (show_containing.cpp, category_print_view.cpp, category_export.cpp) ----
  // Command 111: asks for a text and selects the catalog rows and categories
  // whose names contain it. 1 when something was selected or the text was
  // empty; 0 when cancelled or nothing matched.
  long showContainingCategories();
  // Prints the tree (mode 0, through the print dialog) or shows its preview
  // (any other mode), all visible rows or the selected ones. 1 when done.
  long printTree(long mode, long selectedOnly);
  // Command 113: copies the assets of each selected category into a new
  // sub-folder, named after the category, of a folder the user chooses.
  void copySelectedCategoriesToFolder();
  // The file list of a drag (CF_HDROP): one folder per selected category,
  // named after it, in the application's temporary folder. Once the drag is
  // dropped (`gTreeDragDropped`), every category's assets are copied into its
  // folder. False when a category cannot be read, is locked or its folder
  // cannot be made (the temporary folder is then deleted).
  bool renderCategoryFolders(std::vector<uint8_t>& out);
  // The application's temporary folder and its removal, as the catalog
  // window's library provides them (it lies above this one); without them no
  // file list is offered.
  static inline long (*s_temporaryFolder)(std::string* out, long create, long unique) = nullptr;
  static inline void (*s_deleteTemporaryFolder)(const std::string* folder) = nullptr;
  // Reads the name of every catalog again (they are not re-sorted).
  void refreshCatalogNames();

  // ---- drops on the tree (category_commands.cpp) ----
  // The row under `local` and its category and catalog (-1: none); the
  // view's drop highlight follows it unless it is to be cleared.
  long findDropTarget(const CP_Point& local, bool clearHighlight, int32_t* categoryID, int32_t* catalogID);
  // Whether the categories dragged from `source` may go below the category
  // (-1: the top of the catalog): moved within their catalog (`move`), copied
  // with their sub-categories into another.
  bool canMoveCategoriesTo(int32_t catalogID, int32_t categoryID, CCategoryWrapper* source,
                           const std::vector<CategoryDragEntry>& entries, bool* move);
  long dropCategories(int32_t catalogID, int32_t categoryID, CCategoryWrapper* source,
                      const std::vector<CategoryDragEntry>& entries);
  // One dragged category below `parentID` of the catalog: moved (same
  // catalog, its ID kept) or copied with its sub-tree. 1 on success.
  long dropCategory(int32_t catalogID, int32_t parentID, CCategoryRec* from, int32_t categoryID);
  bool copyCategoryTree(CCategoryRec* from, int32_t categoryID, CCategoryRec* target, int32_t parent);
  // Gives a record of the window the category; 1 when it has it.
  long assignCategoryToRecord(int32_t catalogID, int32_t recordID, int32_t categoryID);

  // True while the record's owning model exists (any window's tab manager holds it).
  static bool isModelAlive(const CCategoryRec* record);

 private:
  bool catalogRows() const { return m_mode == kModeCatalogRows; }
  bool countRecord(CCategoryRec* record);
  void initCatalogNode(CCategoryRec* record);
  CCategoryRec* buildRecord(qcore::ICatalog* catalog, int32_t catalogID);
  // The record holding an absolute row; its first row in *base.
  CCategoryRec* recordOfRow(long row, long visible, long* base);
  bool addPair(const tCategoryPair& pair);
  bool removePair(const tCategoryPair& pair);
  bool hasPair(const tCategoryPair& pair) const;
  void clearSelection();
  long pairOfRow(long row, tCategoryPair* pair);
  bool canEditCategory(CCategoryRec* record, uint32_t flags, long create, long force);
  bool canDeletePair(CCategoryRec* record);
  long deleteCategoryRecursive(const tCategoryPair& pair, bool* cancelled);
  void refreshAfterExpansion();

  long m_lastEnumResult = 1;
  std::vector<tCategoryPair> m_selection;
  std::unordered_set<uint64_t> m_selected;  // the same pairs, for lookups
  std::vector<CCategoryRec*> m_records;
  long m_mode = kModeCatalogRows;
  CSuperCollection* m_collection = nullptr;
  long m_catalogIndex = 1;
  CCategoryHost* m_host = nullptr;
  CXString m_filterName;
  bool m_pendingRefresh = false;
  long m_nesting = 0;  // depth of the recursive delete
  bool m_destroying = false;
  uint64_t m_serial = 0;
  CUI_Menu* m_menus[2] = {nullptr, nullptr};
};

// The record of a catalog in a model: 1 and the record (and its index) when
// the model holds one, else 0.
long findCategoryRecByID(const CCategoryWrapper* model, int32_t catalogID, CCategoryRec** record, long* index);

// Gives `name` a number (" 1", " 2", ...) while another category of the
// catalog has it, when the catalog asks for unique category names.
void makeUniqueCategoryName(CCategoryRec* record, CXString& name);
// The flags of a category through the categories' second interface.
bool getCategoryFlags(qcore::ICategories* categories, int32_t categoryID, uint32_t* flags);

// Reserved category names: "$Categories", "$Keywords", "$Sources".
bool isReservedCategoryName(const CXString& name);
