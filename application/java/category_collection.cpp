/*
 * Gives Java plug-ins the category tree of one catalog window: its selection, its expanded rows,
 * its menus and the categories behind it. An object keeps no window pointer, only the window's
 * serial and the model with its own serial, so it can outlive both. Nearly every method goes
 * through withTree, which finds window, pane and tree again on the user-interface thread and fails
 * once they are gone. Methods that change categories work on core objects first and rebuild the
 * tree afterwards. initialize has to run before the rest is of use, as without a model each lookup
 * fails.
 */
#include "application/java/category_collection.h"

#include "application/base/start_state.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/catalog_windows.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_tab_manager.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "application/java/record_collection.h"
#include "application/java/ui_thread.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/record_export.h"
#include "platform/qcore/super_collection.h"

namespace {

constexpr const char* kSource = "CategoryCollection";

// Returns 1 for a good status and 0 for a bad one, which it also reports. Callers therefore use
// the result as their own success value: a nonzero result means the work was done.
long failed(const qcore::Status& st) {
  if (!st) uerNoModuleErr_func(kErrComponent, "", st.message().c_str(), 0, 0, "", kSource, __LINE__);
  return st ? 1 : 0;
}

}  // namespace

// Gives back the count that initialize took on the owner.
CCategoryCollection::~CCategoryCollection() {
  if (m_owner) m_owner->Release();
}

// The new count is kept in a local, because the member is gone after the delete.
long CCategoryCollection::Release() {
  const long left = --m_count;
  if (left == 0) delete this;
  return left;
}

// Can be called again to point the object at another tree. With an unchanged owner the counts stay
// as they are; otherwise the new owner is counted before the old one is let go. The model is not
// counted, which is why its serial is stored beside it.
long CCategoryCollection::initialize(CRecordCollection* owner, long windowSerial, CCategoryWrapper* model,
                                     uint64_t modelSerial, long context) {
  if (owner != m_owner) {
    if (owner) owner->AddRef();
    if (m_owner) m_owner->Release();
    m_owner = owner;
  }
  m_serial = windowSerial;
  m_model = model;
  m_modelSerial = modelSerial;
  m_context = context;
  return 1;
}

// Runs work on the user-interface thread with the window, model and tree found afresh. Inside, -1
// means the tree is gone, 0 that work refused and 1 that it succeeded. Callers see only 0 or 1,
// and only the -1 case is reported here, so work that returns false has to explain itself if the
// caller should learn why.
template <class Work>
long CCategoryCollection::withTree(Work&& work) const {
  // The result is needed before going on, so the lambdas of the callers may capture their locals
  // by reference.
  const long found = onUIThread([&]() -> long {
    CApplicationHost* app = getApplicationHost();
    CCatalogView* window = nullptr;
    if (!m_model || !app || !app->catalogWindows().findCatalogWindowBySerial(m_serial, &window) || !window) return -1;
    CCategoryPane* pane = window->getCategoryPane();
    // The address alone is not enough: a later model could lie where a closed one was, and the
    // serial tells them apart.
    if (!pane || !pane->getCategoryTabManager().holdsModel(m_model, m_modelSerial)) return -1;
    CTreeView* tree = nullptr;
    for (const auto& e : pane->getCategoryTabManager().entries())
      if (e->model == m_model) tree = e->tree;
    if (!tree) return -1;
    return work(window, m_model, tree) ? 1 : 0;
  });
  // Reported after the return to the calling thread, so an error mode set by a caller such as
  // getID applies to it.
  if (found < 0) uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__);
  return found > 0 ? 1 : 0;
}

long CCategoryCollection::isValid() const {
  return withTree([](CCatalogView*, CCategoryWrapper*, CTreeView*) { return true; });
}

// The list is emptied first, so a failure never leaves old IDs in it. A window without a
// collection succeeds with an empty list.
long CCategoryCollection::getCatalogIDs(std::vector<int32_t>* ids) const {
  ids->clear();
  return withTree([&](CCatalogView* window, CCategoryWrapper*, CTreeView*) {
    if (CSuperCollection* collection = window->getCollection())
      for (long i = 0; i < collection->countCatalogs(); ++i) ids->push_back(collection->getIndCatalog(i)->getCatalogID());
    return true;
  });
}

// The model's serial cut to 32 bits, or 0 once the tree is gone. Asking for an ID is no error in
// itself, hence the silent mode around the check.
long CCategoryCollection::getID() const {
  CErrorModeScope quiet(kErrModeSilent, kSource, __LINE__);
  return isValid() ? static_cast<long>(static_cast<int32_t>(m_modelSerial)) : 0;
}

long CCategoryCollection::countSelectedCategories(long* count) const {
  *count = 0;
  // The comma operator stores the count and then yields true, so work succeeds whatever the count
  // is; several short lambdas below do the same.
  return withTree([&](CCatalogView*, CCategoryWrapper* model, CTreeView*) { return *count = model->countSelected(), true; });
}

// The menu comes with one count for the caller, who has to release it. A model without such a menu
// leaves null and still succeeds.
long CCategoryCollection::getContextMenu(bool forSelection, CUI_Menu** menu) const {
  *menu = nullptr;
  return withTree([&](CCatalogView*, CCategoryWrapper* model, CTreeView*) {
    if ((*menu = model->getContextMenu(forSelection ? 1 : 0))) (*menu)->AddRef();
    return true;
  });
}

// A row outside 0 to countRows() - 1 fails. The model changes first, then the row is redrawn and
// the change broadcast, so listeners already find the new selection.
long CCategoryCollection::selectCategory(long row) {
  return withTree([&](CCatalogView*, CCategoryWrapper* model, CTreeView* tree) {
    if (row < 0 || row >= model->countRows()) return false;
    if (model->isRowSelected(row)) return true;  // nothing changes, nobody hears of it
    model->selectRow(row);
    tree->redrawRow(row);
    tree->broadcastSelectionChanged();
    return true;
  });
}

// Mirrors selectCategory: a row that is not selected succeeds without a redraw or a broadcast.
long CCategoryCollection::deselectCategory(long row) {
  return withTree([&](CCatalogView*, CCategoryWrapper* model, CTreeView* tree) {
    if (row < 0 || row >= model->countRows()) return false;
    if (!model->isRowSelected(row)) return true;
    model->deselectRow(row);
    tree->redrawRow(row);
    tree->broadcastSelectionChanged();
    return true;
  });
}

// An empty tree skips the range, which would otherwise run from 0 to -1. Unlike selectCategory,
// this refreshes and broadcasts even if all rows were selected before.
long CCategoryCollection::selectAll() {
  return withTree([&](CCatalogView*, CCategoryWrapper* model, CTreeView* tree) {
    const long rows = model->countRows();
    if (rows > 0) model->selectRange(0, rows - 1);
    tree->DoRefresh();
    tree->broadcastSelectionChanged();
    return true;
  });
}

long CCategoryCollection::deselectAll() {
  return withTree([&](CCatalogView*, CCategoryWrapper*, CTreeView* tree) { return tree->deselectAll(true), true; });
}

long CCategoryCollection::isCategorySelected(long row, long* answer) const {
  *answer = 0;
  return withTree([&](CCatalogView*, CCategoryWrapper* model, CTreeView*) { return *answer = model->isRowSelected(row), true; });
}

long CCategoryCollection::expandAll() {
  return withTree([&](CCatalogView*, CCategoryWrapper* model, CTreeView* tree) {
    model->expandAllCategories();
    tree->DoRefresh();
    return true;
  });
}

long CCategoryCollection::collapseAll() {
  return withTree([&](CCatalogView*, CCategoryWrapper* model, CTreeView* tree) {
    model->collapseAllCategories(0);
    tree->DoRefresh();
    return true;
  });
}

// The range is checked here, and the tree, not the model, is asked to open the node.
long CCategoryCollection::expand(long row) {
  return withTree([&](CCatalogView*, CCategoryWrapper* model, CTreeView* tree) {
    if (row < 0 || row >= model->countRows()) return false;
    tree->expandNode(row, true);
    return true;
  });
}

long CCategoryCollection::collapse(long row) {
  return withTree([&](CCatalogView*, CCategoryWrapper* model, CTreeView* tree) {
    if (row < 0 || row >= model->countRows()) return false;
    tree->collapseNode(row, true);
    return true;
  });
}

// A row out of range is answered with 0 and success, whereas expand and collapse fail for it.
long CCategoryCollection::isExpanded(long row, long* answer) const {
  *answer = 0;
  return withTree([&](CCatalogView*, CCategoryWrapper* model, CTreeView*) {
    *answer = row >= 0 && row < model->countRows() && model->isRowExpanded(row);
    return true;
  });
}

// If isExpanded fails, the answer is 0 here too, so a tree that is gone is neither expanded nor
// collapsed. The caller has to look at the return value first.
long CCategoryCollection::isCollapsed(long row, long* answer) const {
  long expanded = 0;
  const long ok = isExpanded(row, &expanded);
  *answer = ok && !expanded;
  return ok;
}

// Finds the catalog's record in the model, then the category within it. A catalog the tree does
// not hold leaves the row at -1, yet the call succeeds; failure means only that the tree is gone.
long CCategoryCollection::getCategoryIndex(int32_t catalogID, int32_t categoryID, long* row) const {
  *row = -1;
  return withTree([&](CCatalogView*, CCategoryWrapper* model, CTreeView*) {
    CCategoryRec* record = nullptr;
    long index = 0;
    if (findCategoryRecByID(model, catalogID, &record, &index) && record)
      *row = model->getCategoryInfo(record, categoryID, nullptr, nullptr, nullptr, nullptr);
    return true;
  });
}

// Works in two steps: the user-interface thread reads which catalog and categories are meant, then
// the calling thread writes the file under the catalog's lock, so a long export does not hold up
// the windows.
long CCategoryCollection::exportCategoriesToPath(const CXString& path, bool selectionOnly) {
  int32_t catalogID = 0;
  std::vector<int32_t> categories;
  const long read = withTree([&](CCatalogView* window, CCategoryWrapper* model, CTreeView*) {
    CSuperCollection* collection = window->getCollection();
    if (!collection || !collection->countCatalogs()) return false;
    // Without a selection to go by, the window's first catalog is exported, with an empty category
    // list.
    catalogID = collection->getIndCatalog(0)->getCatalogID();
    if (!selectionOnly) return true;
    if (model->selection().empty()) return false;
    // One export covers one catalog, that of the first selected pair. With the pairs (7, 3), (9,
    // 4) and (7, 0) as catalog and category, catalog 7 is exported with category 3 alone.
    catalogID = model->selection().front().catalogID;
    for (const tCategoryPair& p : model->selection())
      if (p.catalogID == catalogID && p.categoryID > 0) categories.push_back(p.categoryID);
    // An empty list is what the export without a selection passes on, so a selection that yields
    // no category has to stop here.
    return !categories.empty();
  });
  if (!read) return 0;
  qcore::Catalog* catalog = qcore::CatalogHub::instance().catalog(catalogID);
  if (!catalog) return uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__), 0;
  qcore::CatalogLock lock(catalogID);
  return failed(qcore::qcExportCategories(*catalog, categories, path.getUTF8()));
}

// The count stays 0 unless the import succeeded. If the window closes during the import, the final
// rebuild fails and the result is 0, although the count already holds what was read.
long CCategoryCollection::importCategoriesFromPath(int32_t catalogID, const CXString& path, long* count) {
  *count = 0;
  // Set on the user-interface thread and read after withTree returns; a catalog that this window
  // does not show is refused below, even if the hub knows it.
  bool inWindow = false;
  if (!withTree([&](CCatalogView* window, CCategoryWrapper*, CTreeView*) {
        CSuperCollection* collection = window->getCollection();
        for (long i = 0; collection && i < collection->countCatalogs(); ++i)
          inWindow = inWindow || collection->getIndCatalog(i)->getCatalogID() == catalogID;
        return true;
      }))
    return 0;
  qcore::Catalog* catalog = inWindow ? qcore::CatalogHub::instance().catalog(catalogID) : nullptr;
  if (!catalog) return uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__), 0;
  long read = 0;
  {
    // The lock ends with this block, before the rebuild, so the user-interface thread is not
    // waited for while the catalog is locked.
    qcore::CatalogLock lock(catalogID);
    if (!failed(qcore::qcImportCategories(path.getUTF8(), *catalog, &read))) return 0;
  }
  *count = read;
  // The tree shows what came.
  return withTree([&](CCatalogView*, CCategoryWrapper* model, CTreeView*) { return model->rebuild(0, 1), true; });
}

// Built from the two serials, so it stays the same while the tree lives and becomes 0 afterwards.
// Serials 2 and 3 give 5 * 17 + 13 = 98. The arithmetic is unsigned because it may wrap, which
// signed numbers must not do.
long CCategoryCollection::hashCode() const {
  CErrorModeScope quiet(kErrModeSilent, kSource, __LINE__);
  if (!isValid()) return 0;
  const uint32_t sum = static_cast<uint32_t>(m_serial) + static_cast<uint32_t>(m_modelSerial);
  return static_cast<long>(static_cast<int32_t>(sum * 17u + 13u));
}

// Compares only what names the tree: window serial, model and model serial. Owner and context do
// not count. It asks nothing of the window, so it also answers after the window has closed.
long CCategoryCollection::isEqual(const CCategoryCollection* other) const {
  return other && other->m_serial == m_serial && other->m_model == m_model && other->m_modelSerial == m_modelSerial;
}

namespace {

// The core objects below run on the user-interface thread, where a report
// would show: they stay quiet there and say in *why what failed, which the
// calling thread reports.
struct Failure {
  // The default error number; a case with a number of its own sets it along with the text.
  long error = kErrComponent;
  std::string why;
  // Passes ok through, so it can wrap a whole call. An empty text reports nothing here: when the
  // tree is gone, withTree has already reported it and work never ran.
  long report(long ok, long line) const {
    if (!ok && !why.empty()) uerNoModuleErr_func(error, "", why.c_str(), 0, 0, "", kSource, line);
    return ok;
  }
};

// The top-level categories of the window's catalog of that ID (one count for
// the caller), the catalog collection held meanwhile.
long categoriesOf(CCatalogView* window, int32_t catalogID, CCategories** out, Failure* f) {
  *out = nullptr;
  CCatalogCollection* shown = window->getCollection() ? window->getCollection()->getCatalogByID(catalogID) : nullptr;
  if (!shown) return f->why = "the window shows no catalog " + std::to_string(catalogID), 0;
  // On a collection of its own: the window's goes with the window.
  CInterfacePtr<CCatalogCollection> held;
  if (!shown->newCatalogCollectionAllRecords(held.put())) return f->why = "the catalog cannot be read", 0;
  const long ok = held->getCategories(out);
  held.release();
  if (!ok) f->why = "the catalog's categories cannot be read";
  return ok;
}

// The category of that ID of a set; one that is not there fails.
long categoryIn(CCategories* set, int32_t id, CCategory** out, Failure* f) {
  // The call must succeed and also deliver an object; success with a null result counts as not
  // found.
  if (set->getCategoryByID(id, out) && *out) return 1;
  f->why = "no category " + std::to_string(id) + " in the catalog";
  return 0;
}

}  // namespace

// On success the caller owns one count on the set.
long CCategoryCollection::getCategoriesByCatalogID(int32_t catalogID, CCategories** out) const {
  *out = nullptr;
  Failure f;
  // The argument is evaluated before report runs, so the text that the lambda stores in f is there
  // when report looks at it.
  return f.report(withTree([&](CCatalogView* window, CCategoryWrapper*, CTreeView*) {
                    CErrorModeScope quiet(kErrModeSilent, kSource, __LINE__);
                    return categoriesOf(window, catalogID, out, &f) != 0;
                  }),
                  __LINE__);
}

// The index is a place in the selection, not a row of the tree: with two categories selected, 0
// and 1 are valid and 2 fails.
long CCategoryCollection::getSelectedCategory(long index, CCategory** out) const {
  *out = nullptr;
  Failure f;
  return f.report(withTree([&](CCatalogView* window, CCategoryWrapper* model, CTreeView*) {
                    CErrorModeScope quiet(kErrModeSilent, kSource, __LINE__);
                    if (index < 0 || static_cast<size_t>(index) >= model->selection().size()) {
                      // Replaces the default error number, so a bad index can be told from a
                      // failure of the catalog.
                      f.error = 51029;
                      f.why = "no selected category at " + std::to_string(index);
                      return false;
                    }
                    const tCategoryPair pair = model->selection()[static_cast<size_t>(index)];
                    CInterfacePtr<CCategories> set;
                    if (!categoriesOf(window, pair.catalogID, set.put(), &f)) return false;
                    return categoryIn(set.get(), pair.categoryID, out, &f) != 0;
                  }),
                  __LINE__);
}

// Adds a category under an existing parent; a parent that cannot be found fails before anything is
// made.
long CCategoryCollection::addCategory(int32_t catalogID, int32_t parentID) {
  Failure f;
  return f.report(withTree([&](CCatalogView* window, CCategoryWrapper* model, CTreeView*) {
                    CErrorModeScope quiet(kErrModeSilent, kSource, __LINE__);
                    CCategoryRec* record = nullptr;
                    long ok = 0;
                    {
                      CInterfacePtr<CCategories> set, children;
                      if (!categoriesOf(window, catalogID, set.put(), &f)) return false;
                      CInterfacePtr<CCategory> parent, made;
                      ok = categoryIn(set.get(), parentID, parent.put(), &f);
                      if (ok) children.attach(CCategories::create(parent.get()));
                      if ((ok = ok && children)) {
                        CXString name;
                        // The name comes from the resources, with a fixed text if that string
                        // cannot be loaded.
                        if (!name.loadRsrc("Strings", 40403)) name = CXString("untitled");
                        // Only a catalog the tree holds has a record to check names against;
                        // otherwise the name is used as it is and record stays null.
                        if (findCategoryRecByID(model, catalogID, &record, nullptr) && record) makeUniqueCategoryName(record, name);
                        if (!(ok = children->newCategory(name.getUTF8(), made.put()))) f.why = "the category cannot be made";
                      }
                    }  // the objects of the core go before the tree is counted anew
                    // The record is counted again before the rebuild, so the rebuild works with
                    // the new category included.
                    if (ok && record) model->recountCatalog(record);
                    if (ok) model->rebuild(0, 1);
                    return ok != 0;
                  }),
                  __LINE__);
}

// The removal goes through the set that directly holds the category, so its parent is looked up
// first.
long CCategoryCollection::removeCategory(int32_t catalogID, int32_t categoryID) {
  Failure f;
  return f.report(withTree([&](CCatalogView* window, CCategoryWrapper* model, CTreeView*) {
                    CErrorModeScope quiet(kErrModeSilent, kSource, __LINE__);
                    long ok = 0;
                    {
                      CInterfacePtr<CCategories> set, siblings;
                      if (!categoriesOf(window, catalogID, set.put(), &f)) return false;
                      CInterfacePtr<CCategory> category, parent;
                      // Taken out of the set it lies in: the top level or its parent's children.
                      ok = categoryIn(set.get(), categoryID, category.put(), &f) && category->getParentCategory(parent.put());
                      // No parent after a successful lookup means a top-level category: siblings
                      // stays null, and the removal below falls back to the catalog's own set.
                      if (ok && parent) {
                        siblings.attach(CCategories::create(parent.get()));
                        ok = siblings ? 1 : 0;
                      }
                      // Skipped if an earlier step failed, so the text of that failure is not
                      // overwritten.
                      if (ok && !(ok = (siblings ? siblings.get() : set.get())->removeCategoryByID(categoryID)))
                        f.why = "the category cannot be removed";
                    }  // the objects of the core go before the tree is made anew
                    if (ok) model->rebuild(0, 1);
                    return ok != 0;
                  }),
                  __LINE__);
}
