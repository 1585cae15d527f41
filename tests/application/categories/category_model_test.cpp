// The category model over real catalogs: rows of several catalogs with their
// catalog rows, expansion, selection, renaming with the reserved-name mark
// kept in the catalog file, the refresh pass, and reports that reach the
// model only on the main thread.

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "application/base/drag_blocks.h"
#include "application/categories/category_actions.h"
#include "platform/qcore/asset_refs.h"
#include "platform/qcore/notifications.h"
#include "platform/win32/user/x11_exchange_text.h"
#include "tests/application/categories/category_fixture.h"

namespace cattest {
namespace {

using Model = CategoryFixture;

TEST_F(Model, EmptyCollectionAndEmptyCatalog) {
  CCategoryWrapper none(collection, nullptr);
  EXPECT_EQ(none.countRows(), 0);
  EXPECT_EQ(none.getNodeInfoByRow(1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(none.getNodeInfoByRow(1, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(none.getParentRow(0), -1);

  addCatalog("Bare");
  CCategoryWrapper model(collection, nullptr);
  ASSERT_EQ(model.countRows(), 1);  // the catalog row alone
  int32_t id = 0;
  uint32_t flags = 0;
  long level = 0;
  ASSERT_EQ(model.getNodeInfoByRow(1, 0, &id, nullptr, &flags, nullptr, &level, nullptr), 1);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(flags, 0x2000002u);
  EXPECT_EQ(level, 1);
  EXPECT_FALSE(model.hasChildren(0, nullptr, nullptr));
  EXPECT_FALSE(model.canExpandRow(0));
  EXPECT_EQ(model.getNodeInfoByRow(1, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(Model, RowsOfSeveralCatalogsInNameOrder) {
  const int32_t b = addCatalog("Beta");
  const int32_t a = addCatalog("alpha");
  const int32_t photos = addCategory(a, 0, "Photos");
  addCategory(a, photos, "Summer");
  addCategory(a, photos, "Winter");
  addCategory(a, 0, "Videos");
  addCategory(b, 0, "Drawings");
  CCategoryWrapper model(collection, nullptr);
  model.rebuild(1, 0);  // first sight: each catalog row opens
  EXPECT_EQ(rowNames(&model), (std::vector<std::string>{"alpha", "Photos", "Videos", "Beta", "Drawings"}));
  EXPECT_EQ(model.countAllRows(), 7);
  EXPECT_EQ(model.getRowLevel(1), 2);
  EXPECT_EQ(model.getParentRow(1), 0);  // a top-level category's parent is its catalog row
  EXPECT_EQ(model.getTextFace(0, nullptr), kCP_FontBold);

  ASSERT_TRUE(model.canExpandRow(1));
  ASSERT_EQ(model.expandRow(1), 1);
  EXPECT_EQ(rowNames(&model),
            (std::vector<std::string>{"alpha", "Photos", "Summer", "Winter", "Videos", "Beta", "Drawings"}));
  EXPECT_EQ(model.getParentRow(3), 1);
  EXPECT_EQ(model.getRowLevel(3), 3);

  // A collapsed catalog row is exactly one row.
  ASSERT_EQ(model.collapseRow(0), 1);
  EXPECT_EQ(rowNames(&model), (std::vector<std::string>{"alpha", "Beta", "Drawings"}));
  // The category keeps its own expansion below the closed catalog.
  model.expandRow(0);
  EXPECT_EQ(model.countRows(), 7);

  // Enumeration from the middle hands out absolute rows.
  std::vector<long> rows;
  struct Ctx {
    CCategoryWrapper* m;
    std::vector<long>* rows;
  } ctx{&model, &rows};
  model.enumerateRows(1, 3, 3, [](CTreeNode n, long, const unsigned char*, void* c) {
    auto* x = static_cast<Ctx*>(c);
    x->rows->push_back(x->m->getRowOfNode(n));
    return true;
  }, &ctx);
  EXPECT_EQ(rows, (std::vector<long>{3, 4, 5}));
}

TEST_F(Model, CatalogsOfEqualNamesKeepTheirOrderOfArrival) {
  const int32_t first = addCatalog("Same");
  const int32_t second = addCatalog("same");
  CCategoryWrapper model(collection, nullptr);
  ASSERT_EQ(model.records().size(), 2u);
  EXPECT_EQ(model.records()[0]->catalogID, first);
  EXPECT_EQ(model.records()[1]->catalogID, second);
}

TEST_F(Model, SelectionKeepsOnePairPerRow) {
  const int32_t a = addCatalog("A");
  addCategory(a, 0, "One");
  addCategory(a, 0, "Two");
  CCategoryWrapper model(collection, nullptr);
  model.rebuild(1, 0);
  model.selectRow(1);
  model.selectRow(1);
  EXPECT_EQ(model.countSelected(), 1);
  model.deselectRow(2);  // not selected: nothing changes
  EXPECT_EQ(model.countSelected(), 1);
  EXPECT_TRUE(model.isRowSelected(1));
  EXPECT_EQ(model.getSelectedRow(0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(model.getSelectedRow(1, nullptr, nullptr, nullptr), -1);
  model.selectRange(0, 2);
  EXPECT_EQ(model.countSelected(), 3);
  long isCatalog = 0;
  EXPECT_EQ(model.getSelectedRow(0, &isCatalog, nullptr, nullptr), 0);
  EXPECT_EQ(isCatalog, 1);
  EXPECT_EQ(model.blocksDrag(), 1);  // a catalog row does not drag
  model.deselectAll();
  EXPECT_EQ(model.countSelected(), 0);
}

// The mark of a reserved name lives in the catalog file: it is there after
// closing and reopening the catalog, and a rename back clears it.
TEST_F(Model, RenameToReservedNameMarksItInTheFile) {
  const int32_t a = addCatalog("A");
  const int32_t id = addCategory(a, 0, "Tags");
  const std::string path = catalog(a)->path();
  {
    CCategoryWrapper model(collection, nullptr);
    model.rebuild(1, 0);
    ASSERT_EQ(model.renameRow(1, "$Keywords"), 1);
  }
  auto flagsInFile = [&](std::string* name) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, flags FROM Categories WHERE id = ?", -1, &st, nullptr);
    sqlite3_bind_int(st, 1, id);
    long flags = -1;
    if (sqlite3_step(st) == SQLITE_ROW) {
      *name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      flags = sqlite3_column_int(st, 1);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return flags;
  };
  collection->Release();  // the last holder: the catalog closes
  collection = nullptr;
  cthRunPendingActions();
  ASSERT_EQ(qcore::CatalogHub::instance().catalog(a), nullptr);
  std::string name;
  EXPECT_EQ(flagsInFile(&name) & qcore::kCategoryReservedMark, long{qcore::kCategoryReservedMark});
  EXPECT_EQ(name, "$Keywords");

  collection = session.newCatalogCollection();
  int32_t again = 0;
  ASSERT_TRUE(collection->addDirectCatalog(path, "", "", &again).isOk());
  {
    CCategoryWrapper model(collection, nullptr);
    model.rebuild(1, 0);
    ASSERT_EQ(model.renameRow(1, "Tags"), 1);
    EXPECT_EQ(model.renameRow(0, "Catalogs cannot be renamed here"), 0);
  }
  collection->Release();
  collection = nullptr;
  cthRunPendingActions();
  EXPECT_EQ(flagsInFile(&name) & qcore::kCategoryReservedMark, 0);
  EXPECT_EQ(name, "Tags");
}

TEST_F(Model, RightsAndLocksDecideRenaming) {
  const int32_t a = addCatalog("A");
  addCategory(a, 0, "Free");
  CCategoryWrapper model(collection, nullptr);
  model.rebuild(1, 0);
  EXPECT_TRUE(model.canRenameRow(1, 0, 0));
  EXPECT_FALSE(model.canRenameRow(0, 0, 0));  // catalog rows are locked
  EXPECT_TRUE(model.isRowDimmed(0, 0));
  EXPECT_FALSE(model.isRowDimmed(0, 1));
  EXPECT_FALSE(model.canRenameRow(5, 0, 0));  // no such row
}

// The refresh pass sweeps once, after it visited every catalog: catalogs it
// has not come to yet keep their records, and with them their expansion.
TEST_F(Model, RefreshPassKeepsTheExpansionOfCatalogsItVisitsLater) {
  const int32_t a = addCatalog("A");
  const int32_t z = addCatalog("Z");
  const int32_t top = addCategory(z, 0, "Top");
  addCategory(z, top, "Inner");
  CCategoryWrapper model(collection, nullptr);
  model.rebuild(1, 0);
  ASSERT_EQ(model.expandRow(rowOf(&model, "Top")), 1);
  ASSERT_NE(rowOf(&model, "Inner"), -1);
  CCategoryRec* zRecord = model.records()[1];
  // A new catalog joins before Z and A leaves.
  addCatalog("M");
  collection->removeCatalogByID(a);
  model.refreshCatalogRecords(false);
  ASSERT_EQ(model.records().size(), 2u);
  EXPECT_EQ(model.records()[1], zRecord) << "Z's record stayed";
  EXPECT_NE(rowOf(&model, "Inner"), -1) << "Z's expansion stayed";
  EXPECT_EQ(model.records()[0]->name.getUTF8(), "M");
}

// A report from another thread reaches the model only when the main thread
// runs its action; a model gone by then leaves it without effect.
TEST_F(Model, ReportsFromOtherThreadsWaitForTheMainThread) {
  const int32_t a = addCatalog("A");
  addCategory(a, 0, "First");
  openWindow();
  CCategoryWrapper* model = window->model;
  ASSERT_EQ(model->countRows(), 2);

  std::thread worker([&] {
    qcore::CatalogLock lock(a);
    int32_t id = 0;
    ASSERT_TRUE(catalog(a)->categories().create(0, "Second", 0, &id).isOk());
    ASSERT_TRUE(catalog(a)->categories().create(0, "Third", 0, &id).isOk());
    ASSERT_TRUE(catalog(a)->categories().remove(id).isOk());
  });
  worker.join();
  EXPECT_EQ(window->tree->getRowCount(), 2) << "nothing shows before the main thread ran the actions";
  cthRunPendingActions();
  EXPECT_EQ(window->tree->getRowCount(), 3);
  EXPECT_EQ(rowNames(model), (std::vector<std::string>{"A", "First", "Second"}));

  // A closing report from a worker is an action too (it is not handled there).
  CCategoryRec* record = model->records()[0];
  std::thread closer([&] { categoryReport(CategoryReport::Closing, record, 0); });
  closer.join();
  EXPECT_EQ(model->records().size(), 1u);
  cthRunPendingActions();
  EXPECT_EQ(model->records().size(), 0u);
  EXPECT_EQ(window->tree->getRowCount(), 0);
}

// Actions queued for a record of a model that is then destroyed run later on
// released memory no more: the record lives until the last of them ran, and
// they find its model gone (clean under the address sanitizer).
TEST_F(Model, QueuedActionsOutliveTheirModel) {
  const int32_t a = addCatalog("A");
  addCategory(a, 0, "First");
  auto* model = new CCategoryWrapper(collection, nullptr);
  CCategoryRec* record = model->records()[0];
  std::thread worker([&] {
    for (CategoryReport r : {CategoryReport::Added, CategoryReport::Deleted, CategoryReport::ParentChanged,
                             CategoryReport::Renamed, CategoryReport::TreeReset, CategoryReport::RecordsChanged})
      categoryReport(r, record, 1);
  });
  worker.join();
  ASSERT_EQ(cthPendingActionCount(), 6);
  model->setClosing();
  delete model;
  EXPECT_EQ(cthRunPendingActions(), 6);
}

TEST_F(Model, DeletingTheLastCategoryClosesTheCatalogRow) {
  const int32_t a = addCatalog("A");
  const int32_t only = addCategory(a, 0, "Only");
  openWindow();
  CCategoryWrapper* model = window->model;
  model->selectRow(1);
  ASSERT_EQ(model->countRows(), 2);
  ASSERT_TRUE(catalog(a)->categories().remove(only).isOk());
  cthRunPendingActions();
  EXPECT_EQ(model->countRows(), 1);
  EXPECT_EQ(model->countSelected(), 0) << "the deleted category left the selection";
  EXPECT_FALSE(model->isRowExpanded(0));
  EXPECT_EQ(window->invalidated, std::vector<int32_t>{a});
}

// The status line of the tree, with and without a selection and folded rows.
TEST_F(Model, StatusText) {
  const int32_t a = addCatalog("A");
  const int32_t top = addCategory(a, 0, "Top");
  addCategory(a, top, "Inner");
  CCategoryWrapper model(collection, nullptr);
  model.rebuild(1, 0);
  CXString text;
  model.getStatusText(text);
  EXPECT_EQ(text.getUTF8(), "2 of 3 categories");
  model.expandRow(1);
  model.getStatusText(text);
  EXPECT_EQ(text.getUTF8(), "3 categories");
  model.selectRow(1);
  model.getStatusText(text);
  EXPECT_EQ(text.getUTF8(), "3 categories (1 selected)");
  model.collapseRow(0);
  model.getStatusText(text);
  EXPECT_EQ(text.getUTF8(), "1 of 3 categories (1 selected)");
}

// The drag block: the head of this process's token and the model, then one
// {category ID, catalog ID} entry per category, as the record list reads it;
// the text is the names.
TEST_F(Model, DragDataOfTheSelection) {
  const int32_t a = addCatalog("A");
  const int32_t one = addCategory(a, 0, "One");
  const int32_t two = addCategory(a, 0, "Two");
  CCategoryWrapper model(collection, nullptr);
  model.rebuild(1, 0);
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(model.getDragData(CTreeView::getTreeDragFormat(), bytes));
  model.selectRow(2);
  model.selectRow(1);
  ASSERT_TRUE(model.getDragData(CTreeView::getTreeDragFormat(), bytes));
  DragBlockHead head;
  std::vector<CategoryDragEntry> entries;
  ASSERT_TRUE(readCategoryDragBlock(bytes.data(), bytes.size(), &head, &entries));
  EXPECT_EQ(entries, (std::vector<CategoryDragEntry>{{two, a}, {one, a}}));
  EXPECT_EQ(head.token, dragBlockToken());
  EXPECT_EQ(head.modelId, static_cast<uint32_t>(model.serial()));
  // Another process's block (another token) is refused.
  bytes[0] ^= 0xFF;
  EXPECT_FALSE(readCategoryDragBlock(bytes.data(), bytes.size(), &head, &entries));
  ASSERT_TRUE(model.getDragData(1, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end() - 1), "Two\r\nOne");
  EXPECT_FALSE(model.queryDragData(15));  // no temporary folder to make the file list in
}

// The file list of a drag: one folder per selected category in the temporary
// folder, named safely; once dropped, every dragged category's assets are in
// its folder (not only the first's). A locked category fails the list.
TEST_F(Model, FileListOfTheSelectionGetsEveryCategorysAssetsOnceDropped) {
  static std::filesystem::path temporary;
  temporary = dir / "temporary";
  CCategoryWrapper::s_temporaryFolder = [](std::string* out, long create, long) -> long {
    if (create) std::filesystem::create_directories(temporary);
    *out = temporary.string();
    return std::filesystem::is_directory(temporary) ? 1 : 0;
  };
  CCategoryWrapper::s_deleteTemporaryFolder = [](const std::string*) { std::filesystem::remove_all(temporary); };
  const int32_t a = addCatalog("A");
  const int32_t one = addCategory(a, 0, "../One");
  const int32_t two = addCategory(a, 0, "Two");
  addCategory(a, 0, "Three", kNodeLocked);
  qcore::Catalog* c = catalog(a);
  const std::pair<int32_t, const char*> assets[] = {{one, "pier.txt"}, {two, "quay.txt"}, {two, "mole.txt"}};
  std::filesystem::create_directories(dir / "assets");
  for (const auto& [category, name] : assets) {
    int32_t record = 0;
    ASSERT_TRUE(c->records().create(&record).isOk());
    const auto file = dir / "assets" / name;
    std::ofstream(file, std::ios::binary) << "asset " << name;
    ASSERT_TRUE(c->assetRefs().set(record, qcore::assetRefForFile(file.string())).isOk());
    ASSERT_TRUE(c->categories().assign(record, category));
  }
  CCategoryWrapper model(collection, nullptr);
  model.rebuild(1, 0);
  model.selectRow(rowOf(&model, "../One"));
  model.selectRow(rowOf(&model, "Two"));
  ASSERT_TRUE(model.queryDragData(15));
  const std::string first = (temporary / "_._One").string(), second = (temporary / "Two").string();
  // Before the drop: the folders, still empty.
  gTreeDragDropped = false;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(model.getDragData(15, bytes));
  EXPECT_EQ(xexReadHDrop(bytes.data(), bytes.size()), (std::vector<std::string>{first, second}));
  EXPECT_TRUE(std::filesystem::is_empty(first));
  EXPECT_TRUE(std::filesystem::is_empty(second));
  // Dropped: both categories' assets.
  gTreeDragDropped = true;
  ASSERT_TRUE(model.getDragData(15, bytes));
  EXPECT_EQ(xexReadHDrop(bytes.data(), bytes.size()), (std::vector<std::string>{first, second}));
  gTreeDragDropped = false;
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(first) / "pier.txt"));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(second) / "quay.txt"));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(second) / "mole.txt"));
  // A locked category in the selection: no list, and the folder goes.
  model.selectRow(rowOf(&model, "Three"));
  EXPECT_FALSE(model.getDragData(15, bytes));
  EXPECT_FALSE(std::filesystem::exists(temporary));
  CCategoryWrapper::s_temporaryFolder = nullptr;
  CCategoryWrapper::s_deleteTemporaryFolder = nullptr;
}

}  // namespace
}  // namespace cattest

namespace cattest {
namespace {

// The selection queries of the menu status: open and expandable rows, locked
// pairs and the delete commands, and the limit of 50 selected pairs above
// which the row queries answer no without looking.
TEST_F(Model, SelectionQueriesOfTheMenusLookAtUpToFortyNineSelectedPairs) {
  const int32_t a = addCatalog("A");
  const int32_t parent = addCategory(a, 0, "Parent");
  addCategory(a, parent, "Child");
  addCategory(a, 0, "Leaf");
  HostWindow* w = openWindow();
  CCategoryWrapper* model = w->model;
  model->rebuild(1, 0);
  ASSERT_EQ(rowNames(model), (std::vector<std::string>{"A", "Parent", "Leaf"}));
  auto select = [&](long row) {
    model->deselectAll();
    model->selectRow(row);
  };
  select(1);
  EXPECT_EQ(model->isExpandableNodeSelected(), 1);
  EXPECT_EQ(model->isOpenNodeSelected(), 0);
  model->expandRow(1);
  EXPECT_EQ(model->isExpandableNodeSelected(), 0);
  EXPECT_EQ(model->isOpenNodeSelected(), 1);
  select(rowOf(model, "Leaf"));  // a leaf is neither
  EXPECT_EQ(model->isExpandableNodeSelected(), 0);
  EXPECT_EQ(model->isOpenNodeSelected(), 0);
  EXPECT_EQ(model->isLockedNodeSelected(), 0);
  EXPECT_EQ(model->isSelectionCommandEnabled(126), 1);
  EXPECT_EQ(model->isSelectionCommandEnabled(14), 1);
  select(0);  // the catalog row: locked, not deletable
  EXPECT_EQ(model->isLockedNodeSelected(), 1);
  EXPECT_EQ(model->isSelectionCommandEnabled(126), 0);
  EXPECT_EQ(model->isSelectionCommandEnabled(14), 0);
  model->deselectAll();
  EXPECT_EQ(model->isSelectionCommandEnabled(126), 0);
  EXPECT_EQ(model->isCommandEnabled(model->records().front()), 1);
  EXPECT_EQ(model->isCommandEnabled(nullptr), 0);

  // 49 selected pairs with the closed parent among them are looked at; 50 are not.
  model->collapseRow(1);
  for (int i = 0; i < 48; ++i) addCategory(a, 0, "Z" + std::to_string(100 + i));
  model->rebuild(1, 0);
  const long parentRow = rowOf(model, "Parent");
  ASSERT_GE(parentRow, 1);
  model->deselectAll();
  model->selectRange(1, 49);  // Leaf, Parent and 47 more
  ASSERT_EQ(model->countSelected(), 49);
  ASSERT_TRUE(model->isRowSelected(parentRow));
  EXPECT_EQ(model->isExpandableNodeSelected(), 1);
  model->selectRange(0, 49);  // with the catalog row: 50
  ASSERT_EQ(model->countSelected(), 50);
  EXPECT_EQ(model->isExpandableNodeSelected(), 0);
  EXPECT_EQ(model->isLockedNodeSelected(), 0) << "50 pairs: commands 112 and 113 stay enabled";
}

}  // namespace
}  // namespace cattest

namespace cattest {
namespace {

// A new name is numbered while any category of the catalog has it, but only
// in a catalog that asks for unique category names.
TEST_F(Model, NewNamesAreNumberedOnlyWhereCategoryNamesAreUnique) {
  const int32_t c = addCatalog("Names");
  const int32_t top = addCategory(c, 0, "Top");
  openWindow();
  CCategoryRec* record = nullptr;
  ASSERT_TRUE(findCategoryRecByID(window->model, c, &record, nullptr));
  struct Case {
    std::vector<std::string> taken;  // beside "Top", under it
    bool unique;
    std::string expected;
  } cases[] = {
      {{}, true, "Base"},
      {{"Base"}, true, "Base 1"},
      {{"Base", "Base 1"}, true, "Base 2"},
      {{"Base", "Base 2"}, true, "Base 1"},
      {{"Base", "Base 1"}, false, "Base"},
  };
  for (const Case& k : cases) {
    for (const qcore::Category& old : catalog(c)->categories().children(top))
      ASSERT_TRUE(catalog(c)->categories().remove(old.id).isOk());
    for (const std::string& name : k.taken) addCategory(c, top, name);
    ASSERT_TRUE(catalog(c)->setSetting(qcore::kSettingUniqueCategoryNames, k.unique ? "1" : "0"));
    CXString name("Base");
    makeUniqueCategoryName(record, name);
    EXPECT_EQ(name.getUTF8(), k.expected) << k.taken.size() << " taken, unique " << k.unique;
  }
}

// A sub-tree dropped into another catalog is copied whole: the sub-categories
// in their order, each of its own kind, after the target's own categories;
// the source keeps its tree.
TEST_F(Model, ASubTreeDroppedIntoAnotherCatalogIsCopiedInOrderWithItsKinds) {
  const int32_t source = addCatalog("Source");
  const int32_t target = addCatalog("Target");
  addCategory(target, 0, "Existing");
  const int32_t places = addCategory(source, 0, "Places");
  const int32_t docks = addCategory(source, places, "Docks");
  addCategory(source, docks, "Piers");
  addCategory(source, places, "Link", 0x20);
  addCategory(source, places, "Harbour");
  addCategory(source, 0, "Elsewhere");
  CCategoryWrapper model(collection, nullptr);
  model.rebuild(1, 0);
  ASSERT_EQ(model.dropCategories(target, -1, &model, {CategoryDragEntry{places, source}}), 1);

  auto names = [&](int32_t catalogId, int32_t parent) {
    std::string out;
    for (const qcore::Category& c : catalog(catalogId)->categories().children(parent))
      out += c.name + ((c.flags & 0x20) ? "(url)" : "") + ";";
    return out;
  };
  EXPECT_EQ(names(target, 0), "Existing;Places;");
  int32_t copied = 0, copiedDocks = 0;
  ASSERT_TRUE(catalog(target)->categories().findChild(0, "Places", &copied).isOk());
  EXPECT_EQ(names(target, copied), "Docks;Link(url);Harbour;");
  ASSERT_TRUE(catalog(target)->categories().findChild(copied, "Docks", &copiedDocks).isOk());
  EXPECT_EQ(names(target, copiedDocks), "Piers;");
  EXPECT_EQ(names(source, 0), "Places;Elsewhere;");
  EXPECT_EQ(names(source, places), "Docks;Link(url);Harbour;");

  // Where names are unique, a second drop of the same tree at the same place
  // is refused whole: the target keeps what it had.
  ASSERT_TRUE(catalog(target)->setSetting(qcore::kSettingUniqueCategoryNames, "1"));
  const int64_t before = catalog(target)->categories().count();
  EXPECT_EQ(model.dropCategories(target, -1, &model, {CategoryDragEntry{places, source}}), 0);
  EXPECT_EQ(catalog(target)->categories().count(), before);
  EXPECT_EQ(names(target, 0), "Existing;Places;");
}

}  // namespace
}  // namespace cattest
