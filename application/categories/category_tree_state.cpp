// The saved state of a category tree: which nodes are open, and the IDs of
// each catalog's categories, for a collection file to keep.

#include <algorithm>
#include <set>

#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "platform/qcore/query_interface.h"

namespace {

// The state of one saving walk. idLists has one list per record, in the order of the model's
// records, so a record's index is also the index of its list.
struct SaveWalk {
  CCategoryWrapper* model = nullptr;
  std::vector<tCatalogCategoryIDs>* idLists = nullptr;
  std::vector<tOpenNode>* openNodes = nullptr;
  bool failed = false;
};

bool saveNode(CTreeNode node, long, const unsigned char*, void* context) {
  auto* walk = static_cast<SaveWalk*>(context);
  const auto* ref = static_cast<const tNodeRef*>(node);
  const int32_t catalogID = ref->context->catalogID;
  const int32_t categoryID = ref->info->id;
  // Noted before the lock test, so that an open catalog row, whose ID is -1, is kept although it
  // gets into no ID list. The row argument is ignored when a node is given, hence -1.
  if (walk->model->isExpanded(-1, node)) walk->openNodes->push_back({catalogID, categoryID});
  // Catalog rows are locked, and locked categories are not listed.
  if (ref->info->flags & kNodeLocked) return true;
  long index = -1;
  if (!findCategoryRecByID(walk->model, catalogID, nullptr, &index) || index < 0 ||
      index >= static_cast<long>(walk->idLists->size())) {
    // Returning false stops enumerateRows, and the flag makes saveExpandedNodes answer 0.
    walk->failed = true;
    return false;
  }
  (*walk->idLists)[static_cast<size_t>(index)].ids.push_back(categoryID);
  return true;
}

struct RestoreWalk {
  const std::set<std::pair<int32_t, int32_t>>* open = nullptr;
  int32_t catalogID = 0;
  std::vector<LONG> toClose;
};

LONG restoreNode(const qcore::tCategoryNode* node, void* context) {
  auto* walk = static_cast<RestoreWalk*>(context);
  // The IDs are only collected here, because closing a node now would change the tree while it is
  // being enumerated.
  if ((node->flags & kNodeChildren) && !walk->open->count({walk->catalogID, node->id})) walk->toClose.push_back(node->id);
  return 1;
}

}  // namespace

// The ID lists are started afresh, while the open nodes are added behind whatever openNodes
// already holds.
long CCategoryWrapper::saveExpandedNodes(std::vector<tCatalogCategoryIDs>* idLists, std::vector<tOpenNode>* openNodes) {
  if (!idLists || !openNodes) return 0;
  idLists->clear();
  for (CCategoryRec* r : m_records) idLists->push_back({r->catalogID, {}});
  SaveWalk walk{this, idLists, openNodes, false};
  // The first 0 asks for all rows, not just the visible ones, so a node that is open below a
  // closed parent is saved too.
  const long done = enumerateRows(0, 0, 0x7FFFFFFF, saveNode, &walk);
  return done && !walk.failed ? 1 : 0;
}

// Opens each tree completely, then closes the nodes with children that are not listed. With nodes
// 5 and 8 having children and only 5 listed, 8 alone is closed. A null list changes nothing and
// counts as success.
long CCategoryWrapper::restoreExpandedNodes(const std::vector<tOpenNode>* openNodes) {
  if (!openNodes) return 1;
  std::set<std::pair<int32_t, int32_t>> open;
  for (const tOpenNode& n : *openNodes) open.insert({n.catalogID, n.categoryID});
  for (CCategoryRec* r : m_records) {
    if (r->categories) {
      if (r->categories->ExpandAll() < 0) return 0;
      LONG all = 0;
      if (r->categories->CountNodes(0, &all) < 0) return 0;
      RestoreWalk walk{&open, r->catalogID, {}};
      if (all > 0 && r->categories->Enumerate(0, 0, all, restoreNode, &walk) < 0) return 0;
      // Deepest first, so that closing a node never hides one still to close.
      std::reverse(walk.toClose.begin(), walk.toClose.end());
      for (LONG id : walk.toClose)
        if (r->categories->Collapse(id) < 0) return 0;
    }
    if (catalogRows()) {
      if (open.count({r->catalogID, -1})) r->catalogNode.flags |= kNodeOpen;
      else r->catalogNode.flags &= ~kNodeOpen;
    }
    // Counted after both the tree and the catalog row have their final state, since the visible
    // count depends on both.
    countRecord(r);
  }
  if (CTreeView* view = getView()) {
    view->recountRows();
    view->updateScrollBars();
    view->DoRefresh();
  }
  return 1;
}

// Queries each catalog again for its listed IDs. A catalog with an empty list is passed over, but
// a listed catalog without a record ends the work with 0.
long CCategoryWrapper::restoreEnterpriseCategories(const std::vector<tCatalogCategoryIDs>* idLists) {
  if (!idLists) return 1;
  CInterfacePtr<qcore::IQuery> query;
  query.attach(qcore::qcNewQuery());
  if (!query || query->SetTable("Categories") < 0 || query->SetOption(2) < 0) return 0;
  for (const tCatalogCategoryIDs& list : *idLists) {
    if (list.ids.empty()) continue;
    CCategoryRec* record = nullptr;
    if (!findCategoryRecByID(this, list.catalogID, &record, nullptr) || !record) return 0;
    // Lets the next rebuild with collapse set open the catalog row again.
    record->initialExpansion = false;
    CInterfacePtr<qcore::IEnterpriseCategories> enterprise;
    if (!record->categories || record->categories.queryInterface(qcore::IID_IEnterpriseCategories, enterprise) < 0 ||
        !enterprise)
      return 0;
    std::vector<LONG> ids(list.ids.begin(), list.ids.end());
    LONG count = static_cast<LONG>(ids.size());
    const HRESULT hr = enterprise->Query(query.get(), ids.data(), &count);
    if (hr < 0) return 0;
  }
  return 1;
}
