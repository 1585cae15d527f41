// The commands a user starts on a category tree: new and related categories,
// going from related categories to their targets and back, deleting, finding
// the records of the selection, expanding and collapsing, removing a catalog
// from the window, and the selection's context menu. All run on the main
// thread inside the window's command handler.

#include <algorithm>
#include <unordered_map>

#include "application/categories/category_host.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "platform/orvik/orvik_com.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/progress.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ustring.h"
#include "platform/orvik/widgets/wdg_drag.h"
#include "platform/win32/controls/clipboard_api.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/category_metadata.h"
#include "platform/qcore/query.h"
#include "platform/qcore/record_interfaces.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"
#include "platform/qcore/utf16.h"

namespace {

using qcore::ICategories;

CXString text(long number) {
  CXString s;
  if (!s.loadRsrc("Strings", number)) s.Format("%ld", number);
  return s;
}

// A core string handed out by the categories interface, taken and freed.
CXString takeName(WCHAR* name) {
  CXString out;
  if (name) out = CXString(reinterpret_cast<const char16_t*>(name));
  uStringDispose(reinterpret_cast<uString>(name));
  return out;
}

const WCHAR* wide(const CXString& s) { return reinterpret_cast<const WCHAR*>(s.getUChars()); }

IProgress* newProgress() {
  IProgress* progress = nullptr;
  COrvikCOM* framework = comGetFramework();
  if (!framework || FAILED(framework->CoCreateInstance(CLSID_Progress, IID_IProgress, reinterpret_cast<void**>(&progress))))
    return nullptr;
  return progress;
}

// The related categories that stand for `id`, in tree order.
std::vector<int32_t> relatedCategoriesOf(ICategories* categories, int32_t id) {
  std::vector<int32_t> found;
  IUnknown* unknown = nullptr;
  if (!categories || categories->GetRelated(id, &unknown) < 0 || !unknown) return found;
  CInterfacePtr<IUnknown> held;
  held.attach(unknown);
  CInterfacePtr<qcore::IIdList> list;
  LONG count = 0;
  if (FAILED(held.queryInterface(qcore::IID_IIdList, list)) || !list || list->Count(&count) < 0) return found;
  for (LONG i = 0, related = 0; i < count; ++i)
    if (list->At(i, &related) >= 0) found.push_back(related);
  return found;
}

// The children of a category (0: the top level), in order.
std::vector<int32_t> childrenOf(ICategories* categories, int32_t id) {
  std::vector<int32_t> out;
  LONG child = 0;
  for (LONG i = 0; categories && categories->ChildAt(id, i, &child) >= 0; ++i) out.push_back(child);
  return out;
}

constexpr long kErrCategoryGone = 8008;
constexpr long kErrCategoryInUse = 8009;

}  // namespace

// ---- shared helpers ----

bool getCategoryFlags(qcore::ICategories* categories, int32_t categoryID, uint32_t* flags) {
  if (!categories) return false;
  qcore::ICategories2* raw = nullptr;
  if (categories->QueryInterface(qcore::IID_ICategories2, reinterpret_cast<void**>(&raw)) < 0 || !raw) return false;
  CInterfacePtr<qcore::ICategories2> second;
  second.attach(raw);
  DWORD value = 0;
  if (second->GetFlags(categoryID, &value) < 0) return false;
  if (flags) *flags = value;
  return true;
}

void makeUniqueCategoryName(CCategoryRec* record, CXString& name) {
  if (!record || !record->catalog || !record->categories) return;
  CInterfacePtr<qcore::ICatalogProperties> props;
  if (record->catalog->GetProperties(props.put()) < 0 || !props) return;
  LONG unique = 0;
  if (props->GetUniqueCategoryNames(&unique) < 0 || !unique) return;
  const CXString base = name;
  for (long n = 1;; ++n) {
    LONG id = 0, count = 1;
    if (record->categories->FindByName(0, wide(name), &id, &count) < 0 || count == 0) return;
    name.Format("%s %ld", base, n);
  }
}

bool CCategoryWrapper::isCategoryShown(qcore::ICategories* categories, int32_t categoryID) {
  // Every tree shows its catalog's root categories: a category that exists is shown.
  return categories && categories->Exists(categoryID) == S_OK;
}

// ---- the dispatcher ----

long CCategoryWrapper::doCategoryCommand(long command) {
  switch (command) {
    case 107: newCategory(); return 1;
    case 108: createRelatedCategories(); return 1;
    case 109: selectTargetCategories(); return 1;
    case 110: selectRelatedCategories(); return 1;
    case 111: showContainingCategories(); return 1;
    case 112: findRecordsOfSelection(); return 1;
    case 113: copySelectedCategoriesToFolder(); return 1;
    case 114: expandSelectedRows(); return 1;
    case 115: expandAllCategories(); return 1;
    case 116: collapseSelectedRows(); return 1;
    case 117: collapseAllCategories(0); return 1;
    case 14:
    case 126: deleteSelected(); return 1;
    case 328:
    case 329:
    case 330:
    case 331: moveSelectionByCommand(command); return 1;
    case 343: removeSelectedCatalog(); return 1;
    default: return 0;
  }
}

// ---- new and related categories ----

long CCategoryWrapper::newCategory() {
  if (m_selection.size() != 1) return 0;
  const tCategoryPair selected = m_selection.front();
  CCategoryRec* r = nullptr;
  if (!findCategoryRecByID(this, selected.catalogID, &r, nullptr) || !isCommandEnabled(r)) return 0;
  CTreeView* view = getView();
  if (view) {
    const long row = getSelectedRow(0, nullptr, nullptr, nullptr);
    if (row >= 0 && row == view->getFirstRow() + view->getVisibleRows() - 1) view->ScrollViewByLong(0, 1);
    view->endRename(false, true);
  }
  clearSelection();
  CXString name = text(40403);
  makeUniqueCategoryName(r, name);
  LONG parent = selected.categoryID;
  if (parent == -1) parent = 0;  // a catalog row: the top level
  LONG id = 0;
  if (r->categories->Create(parent, wide(name), &id) < 0) {
    if (view) view->DoRefresh();
    return 0;
  }
  recountCatalog(r);
  selectCategory({{static_cast<int32_t>(id), r->catalogID}});
  if (view) {
    const long row = getCategoryInfo(r, id, nullptr, nullptr, nullptr, nullptr);
    if (row >= 0) {
      view->scrollToRow(row);
      view->selectWithModifiers(row, nullptr, 1, 1);
      view->beginRename(true);
    }
  }
  return 1;
}

long CCategoryWrapper::createRelatedCategories() {
  CP_Cursor::SetWatch();
  const std::vector<tCategoryPair> pairs = m_selection;
  CTreeView* view = getView();
  if (view) {
    view->endRename(false, true);
    view->DoRefresh();
  }
  clearSelection();
  if (view) view->broadcastSelectionChanged();
  std::vector<tCategoryPair> made;
  bool failed = false;
  for (const tCategoryPair& p : pairs) {
    CCategoryRec* r = nullptr;
    if (p.categoryID == -1 || !findCategoryRecByID(this, p.catalogID, &r, nullptr) || !r->categories) {
      failed = true;
      break;
    }
    int32_t parent = 0;
    uint32_t flags = 0;
    CXString name;
    qcore::tCategoryNode node{};
    if (r->categories->ReadNode(p.categoryID, &node) < 0) {
      failed = true;
      break;
    }
    parent = node.parent;
    flags = node.flags;
    name = CXString(node.name);
    LONG target = p.categoryID;
    if (flags & kNodeSecondIcon) {
      WCHAR* targetName = nullptr;
      if (r->categories->GetOrigin(p.categoryID, &target) < 0 || r->categories->GetName(target, &targetName) < 0) {
        failed = true;
        break;
      }
      name = takeName(targetName);
    }
    CXString newName = name;
    newName += CXString(" ");
    newName += text(40404);
    makeUniqueCategoryName(r, newName);
    LONG id = 0;
    if (r->categories->CreateRelated(parent, target, wide(newName), &id) < 0) {
      failed = true;
      break;
    }
    recountCatalog(r);
    made.push_back({static_cast<int32_t>(id), r->catalogID});
  }
  CP_Cursor::SetArrow();
  selectCategory(made);
  if (!failed && view && m_selection.size() == 1) {
    const long row = getSelectedRow(0, nullptr, nullptr, nullptr);
    if (row >= 0) {
      view->selectWithModifiers(row, nullptr, 1, 1);
      view->beginRename(true);
    }
  }
  return failed ? 0 : 1;
}

long CCategoryWrapper::selectTargetCategories() {
  std::vector<tCategoryPair> found;
  bool related = false;
  for (const tCategoryPair& p : m_selection) {
    CCategoryRec* r = nullptr;
    if (!findCategoryRecByID(this, p.catalogID, &r, nullptr)) break;
    if (p.categoryID == -1 || !r->categories) continue;
    uint32_t flags = 0;
    if (!getCategoryFlags(r->categories.get(), p.categoryID, &flags) || !(flags & kNodeSecondIcon)) continue;
    LONG target = 0;
    if (r->categories->GetOrigin(p.categoryID, &target) < 0) continue;
    related = true;
    found.push_back(isCategoryShown(r->categories.get(), target) ? tCategoryPair{static_cast<int32_t>(target), p.catalogID}
                                                                 : p);
  }
  if (!related) {
    dlgMessageBox(text(50060));
    return 0;
  }
  selectCategory(found);
  return 1;
}

long CCategoryWrapper::selectRelatedCategories() {
  std::vector<tCategoryPair> found;
  bool any = false;
  for (const tCategoryPair& p : m_selection) {
    CCategoryRec* r = nullptr;
    if (!findCategoryRecByID(this, p.catalogID, &r, nullptr) || p.categoryID == -1 || !r->categories) continue;
    uint32_t flags = 0;
    if (!getCategoryFlags(r->categories.get(), p.categoryID, &flags)) continue;
    if (flags & kNodeSecondIcon) {
      found.push_back(p);
      continue;
    }
    const std::vector<int32_t> ids = relatedCategoriesOf(r->categories.get(), p.categoryID);
    if (!ids.empty()) any = true;
    for (int32_t id : ids) found.push_back({id, p.catalogID});
  }
  if (!any) {
    dlgMessageBox(text(50061));
    return 0;
  }
  selectCategory(found);
  return 1;
}

// ---- finding the records of the selection ----

long CCategoryWrapper::findRecordsOfSelection() {
  if (!m_collection || !m_host) return 0;
  std::vector<qcore::Query> queries;
  std::vector<int32_t> catalogIDs;
  for (long i = 0; i < m_collection->countCatalogs(); ++i) {
    const int32_t catalogID = m_collection->getIndCatalog(i)->getCatalogID();
    CCategoryRec* r = nullptr;
    findCategoryRecByID(this, catalogID, &r, nullptr);
    qcore::Query query;
    for (const tCategoryPair& p : m_selection) {
      if (p.catalogID != catalogID || !r || !r->categories) continue;
      if (p.categoryID == -1) continue;  // a catalog row adds nothing
      qcore::tCategoryNode node{};
      if (r->categories->ReadNode(p.categoryID, &node) < 0 || (node.flags & kNodeLocked)) continue;
      // The categories of one catalog combine with "or": records of any of them.
      const qcore::Connector connector = qcore::Connector::Or;
      if (CXString(node.name).equals("! Unassigned", 1)) query.addCategory(connector, qcore::Operator::HasNoValue, -1);
      else query.addCategory(connector, qcore::Operator::Equal, p.categoryID);
    }
    // A catalog with nothing to look for finds nothing.
    if (query.empty()) {
      query.addCategory(qcore::Connector::Or, qcore::Operator::HasValue, -1);
      query.addCategory(qcore::Connector::And, qcore::Operator::HasNoValue, -1);
    }
    queries.push_back(std::move(query));
    catalogIDs.push_back(catalogID);
  }
  return m_host->findCategoryRecords(queries, catalogIDs);
}

// ---- expansion ----

void CCategoryWrapper::expandSelectedRows() {
  CTreeView* view = getView();
  if (!view) return;
  for (long i = static_cast<long>(m_selection.size()) - 1; i >= 0; --i) {
    const long row = getSelectedRow(i, nullptr, nullptr, nullptr);
    if (row >= 0) view->expandNode(row, i == 0);
  }
}

void CCategoryWrapper::collapseSelectedRows() {
  CTreeView* view = getView();
  if (!view) return;
  for (long i = static_cast<long>(m_selection.size()) - 1; i >= 0; --i) {
    const long row = getSelectedRow(i, nullptr, nullptr, nullptr);
    if (row >= 0) view->collapseNode(row, i == 0);
  }
}

void CCategoryWrapper::refreshAfterExpansion() {
  if (getView()) {
    getView()->recountRows();
    getView()->updateScrollBars();
    getView()->DoRefresh();
  }
  if (m_host && !m_destroying) m_host->setModified();
}

void CCategoryWrapper::collapseAllCategories(long onlyNew) {
  clearSelection();
  for (CCategoryRec* r : m_records) {
    if (onlyNew && r->initialExpansion) continue;
    if (r->categories) r->categories->CollapseAll();
    if (catalogRows()) r->catalogNode.flags &= ~kNodeOpen;
    countRecord(r);
  }
  refreshAfterExpansion();
}

void CCategoryWrapper::expandAllCategories() {
  for (CCategoryRec* r : m_records) {
    if (r->categories) r->categories->ExpandAll();
    if (catalogRows()) r->catalogNode.flags |= kNodeOpen;
    countRecord(r);
  }
  refreshAfterExpansion();
}

long CCategoryWrapper::moveSelectionByCommand(long command) {
  CTreeView* view = getView();
  if (!view) return 0;
  static constexpr long kKeys[] = {0xC3, 0xC4, 0xC1, 0xC2};
  const size_t before = m_selection.size();
  view->OnKeyDown(kKeys[command - 328], nullptr);
  if (before <= 1 && !m_selection.empty()) findRecordsOfSelection();
  return 1;
}

// ---- deleting ----

long CCategoryWrapper::deleteSelection(long) { return deleteSelected(); }
long CCategoryWrapper::deleteSelectedByCommand() { return deleteSelected(); }

long CCategoryWrapper::deleteSelected() {
  if (m_selection.empty()) return 0;
  CTreeView* view = getView();
  if (view) view->endRename(false, true);
  // Every selected pair must be deletable: the ones that are not stay, and
  // are named together.
  std::vector<tCategoryPair> deletable;
  CXString refused;
  for (long i = 0; i < static_cast<long>(m_selection.size()); ++i) {
    const tCategoryPair p = m_selection[static_cast<size_t>(i)];
    const long row = getSelectedRow(i, nullptr, nullptr, nullptr);
    uint32_t flags = 0;
    CXString name;
    CCategoryRec* r = nullptr;
    if (findCategoryRecByID(this, p.catalogID, &r, nullptr))
      getCategoryInfo(r, p.categoryID, nullptr, &flags, &name, nullptr);
    if (name.isEmpty() && r && r->categories && p.categoryID != -1) {
      WCHAR* n = nullptr;
      if (r->categories->GetName(p.categoryID, &n) >= 0) name = takeName(n);
    }
    bool ok = p.categoryID != -1 && r && !(flags & (kNodeLocked | kNodeRootCategory));
    if (ok && row >= 0) ok = canDeleteRow(row);
    else if (ok) ok = canDeletePair(r);
    if (ok) {
      deletable.push_back(p);
    } else {
      if (!refused.isEmpty()) refused += CXString(", ");
      refused += CXString("\"") + name + CXString("\"");
    }
  }
  if (!refused.isEmpty()) {
    CXString message;
    message.Format(text(42074), refused);
    dlgMessageBox(message);
  }
  if (deletable.empty()) return 0;
  CXString question;
  if (deletable.size() == 1) {
    CCategoryRec* r = nullptr;
    CXString name;
    findCategoryRecByID(this, deletable[0].catalogID, &r, nullptr);
    WCHAR* n = nullptr;
    if (r && r->categories && r->categories->GetName(deletable[0].categoryID, &n) >= 0) name = takeName(n);
    question.Format(text(32818), name);
  } else {
    question = text(32819);
  }
  if (dlgShowDialog(3, question, 1, 2) != 1) return 0;
  CInterfacePtr<IProgress> progress;
  progress.attach(newProgress());
  if (progress) {
    progress->start(text(42071), 0, 1);
    progress->setMaximum(static_cast<LONG>(deletable.size()));
  }
  bool cancelled = false;
  for (auto it = deletable.rbegin(); it != deletable.rend() && !cancelled; ++it) {
    if (progress) {
      LONG stop = 0;
      if (progress->isCancelled(&stop) >= 0 && stop) break;
    }
    deleteCategoryRecursive(*it, &cancelled);
    if (progress) progress->advance(1);
  }
  if (progress) progress->stop();
  if (view) {
    view->setAnchorRow(-1);
    view->recountRows();
    view->updateScrollBars();
    view->DoRefresh();
    view->broadcastSelectionChanged();
  }
  m_pendingRefresh = false;
  return cancelled ? 0 : 1;
}

bool CCategoryWrapper::canDeletePair(CCategoryRec* r) {
  if (!r || !m_collection) return false;
  CQuorvelSession* session = m_collection->peekQuorvelSession();
  CUserContext* user = session ? session->getUserContext() : nullptr;
  return user && user->hasPermission("$DeleteCategories", r->catalogID) != 0;
}

long CCategoryWrapper::deleteCategoryRecursive(const tCategoryPair& pair, bool* cancelled) {
  if (pair.categoryID == -1) return 1;
  CCategoryRec* r = nullptr;
  if (!findCategoryRecByID(this, pair.catalogID, &r, nullptr) || !r->categories) return 0;
  ICategories* categories = r->categories.get();
  ++m_nesting;
  CErrorModeScope quiet(2, "CategoryWrapper", __LINE__);
  for (int32_t id : relatedCategoriesOf(categories, pair.categoryID)) {
    deleteCategoryRecursive({id, pair.catalogID}, cancelled);
    if (*cancelled) break;
  }
  const std::vector<int32_t> children = childrenOf(categories, pair.categoryID);
  for (auto it = children.rbegin(); it != children.rend() && !*cancelled; ++it)
    deleteCategoryRecursive({*it, pair.catalogID}, cancelled);
  LONG used = 0;
  categories->CountRecords(pair.categoryID, 0, &used);
  if (!*cancelled) {
    uint32_t flags = 0;
    getCategoryFlags(categories, pair.categoryID, &flags);
    HRESULT hr = S_OK;
    CInterfacePtr<qcore::IEnterpriseCategories> enterprise;
    qcore::IEnterpriseCategories* raw = nullptr;
    if (categories->QueryInterface(qcore::IID_IEnterpriseCategories, reinterpret_cast<void**>(&raw)) >= 0 && raw)
      enterprise.attach(raw);
    if (enterprise && (flags & kNodeRootCategory)) {
      // the enterprise root stays
    } else {
      removePair(pair);
      hr = enterprise ? enterprise->Delete(pair.categoryID) : categories->Delete(pair.categoryID);
    }
    const long error = hr < 0 ? static_cast<long>(hr & 0xFFFF) : 0;
    if (hr < 0 && error != kErrCategoryGone && error != kErrCategoryInUse && categories->Exists(pair.categoryID) == S_OK)
      *cancelled = true;
  }
  if (--m_nesting == 0) {
    recountCatalog(r);
    if (m_host && !m_destroying) {
      m_host->invalidateRecordCache(pair.catalogID);
      if (used > 0) m_host->onCategoryDeleted(r, pair.categoryID);
    }
  }
  return *cancelled ? 0 : 1;
}

// ---- removing a catalog from the window ----

long CCategoryWrapper::removeSelectedCatalog() {
  if (m_selection.empty() || !m_host) return 0;
  return m_host->removeCategoryCatalog(m_selection.front().catalogID);
}

// ---- the selection's context menu ----

void CCategoryWrapper::adjustContextMenu(CUI_Menu* menu) {
  if (!menu) return;
  const bool oneCatalogRow = m_selection.size() == 1 && m_selection.front().categoryID == -1;
  long at = -1;
  for (long i = 0; i < menu->countMenuItems(); ++i)
    if (menu->getMenuItem(i) && menu->getMenuItem(i)->getCommand() == 343) at = i;
  if (oneCatalogRow && at < 0) {
    long place = 0;
    for (long i = 0; i < menu->countMenuItems(); ++i)
      if (menu->getMenuItem(i) && menu->getMenuItem(i)->getCommand() == 109) place = i;
    CXString title = text(51108);
    if (CUI_MenuBar* bar = CUI_MenuBar::Instance())
      if (CUI_MenuItem* remove = bar->getMenuItemByCommand(303)) {
        const std::string name = remove->getName().getUTF8();
        title = CXString::fromUTF8(name.substr(0, name.find('.')));
      }
    auto* item = new CUI_MenuItem;
    item->initialize(343, title);
    item->setCommand(343);
    menu->addMenuItem(place, item);
    item->Release();
    menu->addSeparator(place + 1);
  } else if (!oneCatalogRow && at >= 0) {
    menu->removeMenuItemAt(at);
    if (at < menu->countMenuItems() && menu->getMenuItem(at) && menu->getMenuItem(at)->isSeparator())
      menu->removeMenuItemAt(at);
  }
}

void CCategoryWrapper::prepareSelectionMenu(CUI_Menu* menu) { adjustContextMenu(menu); }

// ---- drops on the tree ----

namespace {

UINT recordDragFormat() {
  static const UINT format = RegisterClipboardFormatA("Rec6");
  return format;
}

constexpr UINT kHDropFormat = 15;  // CF_HDROP

// The files a drop offers: a CF_HDROP block or a link; false when neither.
bool droppedFileData(CDropTarget& drop, std::vector<uint8_t>* hdrop, std::vector<uint8_t>* url, bool* isFiles) {
  *isFiles = drop.GetData(kHDropFormat, *hdrop);
  return *isFiles || drop.GetData(RegisterClipboardFormatA("UniformResourceLocator"), *url);
}

// The category model of this process whose serial a drag block names; null
// when it has gone (its window closed during the drag).
CCategoryWrapper* modelOfBlock(const DragBlockHead& head) {
  for (CCategoryHost* host : CCategoryHost::liveHosts())
    for (const auto& entry : host->getCategoryTabManager().entries())
      if (entry->model && static_cast<uint32_t>(entry->model->serial()) == head.modelId) return entry->model;
  return nullptr;
}

}  // namespace

long CCategoryWrapper::findDropTarget(const CP_Point& local, bool clearHighlight, int32_t* categoryID,
                                      int32_t* catalogID) {
  CTreeView* view = getView();
  long row = view ? view->rowAtPoint(local) : -1;
  CCategoryRec* record = nullptr;
  int32_t id = 0;
  if (row >= 0 && (!getNodeInfoByRow(1, row, &id, nullptr, nullptr, nullptr, nullptr, &record) || !record)) row = -1;
  if (row >= 0) {
    if (categoryID) *categoryID = id;
    if (catalogID) *catalogID = record->catalogID;
  }
  if (view) view->setDropRow(clearHighlight ? -1 : row);
  return row;
}

bool CCategoryWrapper::canMoveCategoriesTo(int32_t catalogID, int32_t categoryID, CCategoryWrapper* source,
                                           const std::vector<CategoryDragEntry>& entries, bool* move) {
  *move = true;
  CCategoryRec* target = nullptr;
  if (!source || !findCategoryRecByID(this, catalogID, &target, nullptr) || !target->categories) return false;
  // Not onto the dragged selection itself.
  if (source == this) {
    const long row = getCategoryInfo(target, categoryID, nullptr, nullptr, nullptr, nullptr);
    if (row >= 0 && isRowSelected(row)) return false;
  }
  for (const CategoryDragEntry& e : entries) {
    CCategoryRec* from = nullptr;
    if (e.categoryId == -1 || !findCategoryRecByID(source, e.catalogId, &from, nullptr) || !from->categories)
      return false;  // a catalog row is no category to move
    if (e.catalogId == catalogID) {
      // Not below itself or its own sub-categories.
      if (categoryID != -1 && (e.categoryId == categoryID || target->categories->CanPlace(e.categoryId, categoryID) != S_OK))
        return false;
      if (!m_collection || !m_collection->hasPermission("$ModifyCategories", catalogID)) return false;
    } else {
      *move = false;
      if (!m_collection || !m_collection->hasPermission("$CreateCategories", catalogID)) return false;
    }
  }
  return !entries.empty();
}

long CCategoryWrapper::canAcceptDrag(CDropTarget& drop, DWORD, const CP_Point& point, long* effect) {
  int32_t categoryID = 0, catalogID = 0;
  CCategoryRec* record = nullptr;
  const long row = findDropTarget(point, false, &categoryID, &catalogID);
  auto refuse = [&] {
    if (getView()) getView()->setDropRow(-1);
    return 0L;
  };
  if (row < 0 || !findCategoryRecByID(this, catalogID, &record, nullptr)) return refuse();
  std::vector<uint8_t> block;
  DragBlockHead head;
  if (drop.GetData(CTreeView::getTreeDragFormat(), block)) {
    std::vector<CategoryDragEntry> entries;
    bool move = true;
    if (!readCategoryDragBlock(block.data(), block.size(), &head, &entries) ||
        !canMoveCategoriesTo(catalogID, categoryID, modelOfBlock(head), entries, &move))
      return refuse();
    if (effect) *effect = move ? kCP_DropMove : kCP_DropCopy;
    return 1;
  }
  if (drop.GetData(recordDragFormat(), block)) {
    std::vector<RecordDragEntry> entries;
    if (categoryID == -1 || !m_collection || !m_collection->hasPermission("$ModifyRecords", catalogID) ||
        !readRecordDragBlock(block.data(), block.size(), &head, &entries) || entries.empty())
      return refuse();
    for (const RecordDragEntry& e : entries)
      if (e.catalogId != catalogID || m_collection->getAssetTagPosition(e.catalogId, e.recordId) < 0) return refuse();
    if (effect) *effect = kCP_DropCopy;
    return 1;
  }
  std::vector<uint8_t> url;
  bool files = false;
  if (categoryID != -1 && m_host && droppedFileData(drop, &block, &url, &files) &&
      m_host->catalogDroppedFiles(files ? &block : nullptr, files ? nullptr : &url, catalogID, categoryID, false)) {
    if (effect) *effect = kCP_DropCopy;
    return 1;
  }
  return refuse();
}

long CCategoryWrapper::drop(CDropTarget& drop, const CP_Point& point) {
  int32_t categoryID = 0, catalogID = 0;
  if (findDropTarget(point, true, &categoryID, &catalogID) < 0) return kCP_DropNone;
  std::vector<uint8_t> block;
  DragBlockHead head;
  if (drop.GetData(CTreeView::getTreeDragFormat(), block)) {
    std::vector<CategoryDragEntry> entries;
    bool move = true;
    CCategoryWrapper* source = readCategoryDragBlock(block.data(), block.size(), &head, &entries) ? modelOfBlock(head) : nullptr;
    if (!canMoveCategoriesTo(catalogID, categoryID, source, entries, &move)) return kCP_DropNone;
    return dropCategories(catalogID, categoryID, source, entries) ? (move ? kCP_DropMove : kCP_DropCopy) : kCP_DropNone;
  }
  if (drop.GetData(recordDragFormat(), block)) {
    std::vector<RecordDragEntry> entries;
    if (categoryID == -1 || !readRecordDragBlock(block.data(), block.size(), &head, &entries)) return kCP_DropNone;
    CInterfacePtr<IProgress> progress;
    progress.attach(newProgress());
    if (progress) {
      progress->start(text(42075), 1, 1);
      progress->setMaximum(static_cast<LONG>(entries.size()));
    }
    long assigned = 0;
    for (const RecordDragEntry& e : entries) {
      if (progress) {
        LONG stop = 0;
        if (progress->isCancelled(&stop) >= 0 && stop) break;
      }
      if (!assignCategoryToRecord(e.catalogId, e.recordId, categoryID)) break;
      ++assigned;
      if (progress) progress->advance(1);
    }
    if (progress) progress->stop();
    if (m_host) {
      m_host->invalidateRecordCache(catalogID);
      m_host->refreshCategoryPanes();
    }
    return assigned ? kCP_DropCopy : kCP_DropNone;
  }
  std::vector<uint8_t> url;
  bool files = false;
  if (categoryID != -1 && m_host && droppedFileData(drop, &block, &url, &files))
    return m_host->catalogDroppedFiles(files ? &block : nullptr, files ? nullptr : &url, catalogID, categoryID, true)
               ? kCP_DropCopy
               : kCP_DropNone;
  return kCP_DropNone;
}

long CCategoryWrapper::dropCategories(int32_t catalogID, int32_t categoryID, CCategoryWrapper* source,
                                      const std::vector<CategoryDragEntry>& entries) {
  if (!source) return 0;
  for (const CategoryDragEntry& e : entries) {
    CCategoryRec* from = nullptr;
    if (!findCategoryRecByID(source, e.catalogId, &from, nullptr) || !dropCategory(catalogID, categoryID, from, e.categoryId))
      return 0;
  }
  if (source != this && source->getView()) {
    source->getView()->recountRows();
    source->getView()->DoRefresh();
  }
  if (getView()) {
    getView()->recountRows();
    getView()->updateScrollBars();
    getView()->DoRefresh();
  }
  return 1;
}

long CCategoryWrapper::dropCategory(int32_t catalogID, int32_t parentID, CCategoryRec* from, int32_t categoryID) {
  CCategoryRec* target = nullptr;
  if (!from || !from->categories || !findCategoryRecByID(this, catalogID, &target, nullptr) || !target->categories)
    return 0;
  const int32_t parent = parentID == -1 ? 0 : parentID;
  uint32_t flags = 0;
  if (!getCategoryFlags(from->categories.get(), categoryID, &flags)) return 0;
  if ((flags & kNodeRootCategory) && parent != 0) {
    dlgMessageBox(text(52127));
    return 0;
  }
  if (from->catalogID == catalogID) {
    // Within one catalog the category moves and keeps its ID.
    if (target->categories->Reparent(categoryID, parent) < 0) return 0;
  } else if (!copyCategoryTree(from, categoryID, target, parent)) {
    return 0;
  }
  recountCatalog(target);
  const long row = getCategoryInfo(target, parentID, nullptr, nullptr, nullptr, nullptr);
  if (row >= 0) expandRow(row);
  return 1;
}

// Into another catalog: a copy of the category and every sub-category, in
// their order, made in one transaction of the target catalog (all of the
// copy or none). The source tree is read once, in tree order, where the
// sub-categories of a node follow it at deeper levels.
bool CCategoryWrapper::copyCategoryTree(CCategoryRec* from, int32_t categoryID, CCategoryRec* target, int32_t parent) {
  std::vector<qcore::tCategoryNode> nodes;
  LONG count = 0;
  if (SUCCEEDED(from->categories->CountNodes(0, &count)) && count > 0) nodes.reserve(static_cast<size_t>(count));
  from->categories->Enumerate(
      0, 0, 0,
      [](const qcore::tCategoryNode* node, void* c) -> LONG {
        static_cast<std::vector<qcore::tCategoryNode>*>(c)->push_back(*node);
        return 1;
      },
      &nodes);
  auto first = std::find_if(nodes.begin(), nodes.end(), [&](const qcore::tCategoryNode& n) { return n.id == categoryID; });
  if (first == nodes.end()) return false;
  auto last = std::find_if(first + 1, nodes.end(), [&](const qcore::tCategoryNode& n) { return n.level <= first->level; });
  for (auto it = first + 1; it != last; ++it)
    if (it->flags & kNodeRootCategory) {
      dlgMessageBox(text(52127));
      return false;
    }
  qcore::Catalog* catalog = qcore::CatalogHub::instance().catalog(target->catalogID);
  qcore::Catalog* source = qcore::CatalogHub::instance().catalog(from->catalogID);
  if (!catalog || !source) return false;
  // The copies as one tree of new rows: each one's parent is an earlier row,
  // or the place of the drop for the first.
  std::unordered_map<int32_t, int> rowOf{{first->parent, -1}};
  std::vector<qcore::NewCategory> rows;
  std::vector<bool> flagsChanged;
  rows.reserve(static_cast<size_t>(last - first));
  for (auto it = first; it != last; ++it) {
    qcore::NewCategory n;
    n.under = rowOf.at(it->parent);
    n.row.name = qcore::qcText(wide(CXString(it->name)));
    // A folder, volume or URL category keeps its place: the same volume and
    // directory (a URL category's directory is its URL).
    WCHAR* volume = nullptr;
    WCHAR* directory = nullptr;
    const HRESULT hr = (it->flags & (qcore::kCategoryFolderFlags | qcore::kCategoryUrl))
                           ? from->categories->GetFolder(it->id, &volume, &directory)
                           : S_FALSE;
    if (hr == S_OK) {
      n.row.kind = qcore::CategoryKind::Folder;
      n.row.volume = qcore::qcText(volume);
      n.row.directory = qcore::qcText(directory);
    }
    uStringDispose(volume);
    uStringDispose(directory);
    if (hr < 0 || (hr == S_OK && n.row.volume.empty())) return false;
    // Its kind and other flags, without what only the node report adds and
    // without the reserved-tree mark (the copy is a category of its own).
    n.row.flags = it->flags & ~(qcore::kNodeExpanded | qcore::kNodeHasChildren | qcore::kNodeRelated |
                                qcore::kCategoryReservedMark);
    // What a new category of its kind has, for the change report below.
    const uint32_t made = hr != S_OK ? 0 : n.row.directory.empty() ? qcore::kCategoryVolume : qcore::kCategoryDirectory;
    flagsChanged.push_back(n.row.flags != made);
    rowOf[it->id] = static_cast<int>(rows.size());
    rows.push_back(std::move(n));
  }
  const qcore::Status done = catalog->batch([&] {
    std::vector<int32_t> ids;
    QCORE_TRY(catalog->categories().insertTree(parent, rows, &ids));
    std::vector<int32_t> originals;
    originals.reserve(rows.size());
    for (auto it = first; it != last; ++it) originals.push_back(it->id);
    std::vector<qcore::CategoryMetadata> metadata;
    QCORE_TRY(qcore::duReadCategoriesMetadata(*source, originals, &metadata));
    for (size_t i = 0; i < ids.size(); ++i) {
      // A copy whose flags differ from a new category's is reported changed
      // too, as when its flags are set after it is made.
      if (flagsChanged[i]) catalog->noteChange(qcore::ChangeKind::CategoryChanged, ids[i]);
      // And its field values, by field UID (a field the target catalog lacks
      // is left out).
      if (!metadata[i].empty()) QCORE_TRY(qcore::duWriteCategoryMetadata(*catalog, ids[i], metadata[i]));
    }
    return qcore::Status::ok();
  });
  return done.isOk();
}

long CCategoryWrapper::assignCategoryToRecord(int32_t catalogID, int32_t recordID, int32_t categoryID) {
  if (!m_collection) return 0;
  CInterfacePtr<qcore::IAssetTag> tag;
  tag.attach(m_collection->getAssetTag(catalogID, recordID));
  if (!tag) return 0;
  CInterfacePtr<qcore::IAssetTagCategories> categories;
  if (FAILED(tag.queryInterface(qcore::IID_IAssetTagCategories, categories)) || !categories) return 0;
  LONG has = 0;
  if (SUCCEEDED(categories->Contains(categoryID, &has)) && has) return 1;
  return SUCCEEDED(categories->Add(categoryID)) && SUCCEEDED(tag->Save()) ? 1 : 0;
}
