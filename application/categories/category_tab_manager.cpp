#include "application/categories/category_tab_manager.h"

#include <algorithm>

#include "application/categories/category_host.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/ui/ui_window.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/qcore/category_tree.h"
#include "platform/qcore/query_interface.h"
#include "platform/qcore/standard_fields.h"

namespace {

constexpr const char* kStrings = "Strings";

CXString mainTabName() {
  CXString s;
  if (!s.loadRsrc(kStrings, 536)) s = "All Categories";
  return s;
}

// The short ID of a category-table field, 0 when the layout lacks it.
LONG fieldOf(qcore::ITableLayout* layout, REFGUID uid) {
  qcore::tFieldDesc desc{};
  if (!layout || layout->LookupField(uid, &desc) < 0) return 0;
  return desc.shortId;
}

struct Collect {
  CCategoryTabManager* manager;
  CCategoryRec* record;
};

}  // namespace

CCategoryTabManager::~CCategoryTabManager() {
  disposeTrees();
  disposeAll();
}

void CCategoryTabManager::initEntry() {
  m_entries.clear();
  m_currentTabID = kMainTabID;
  m_mainTree = nullptr;
  m_mainModel = nullptr;
  m_tab = nullptr;
}

long CCategoryTabManager::initialize(CCategoryHost* window, CCategoryTab* tab, CTreeView* mainTree,
                                     CCategoryWrapper* mainModel) {
  m_window = window;
  m_tab = tab;
  m_mainTree = mainTree;
  m_mainModel = mainModel;
  addTree(kMainTabID, mainTree, mainModel);
  updateEnterpriseTabs(true, nullptr);
  return 1;
}

void CCategoryTabManager::addTree(long tabID, CTreeView* tree, CCategoryWrapper* model) {
  auto entry = std::make_unique<Entry>();
  entry->tabID = tabID;
  entry->tree = tree;
  entry->model = model;
  m_entries.push(std::move(entry));
}

long CCategoryTabManager::findEntry(long tabID, Entry** entry) {
  for (auto& e : m_entries)
    if (e->tabID == tabID) {
      if (entry) *entry = e.get();
      return 1;
    }
  return 0;
}

bool CCategoryTabManager::holdsModel(const CCategoryWrapper* model, uint64_t serial) const {
  for (const auto& e : m_entries)
    if (e->model == model && model->serial() == serial) return true;
  return false;
}

long CCategoryTabManager::activateTab(CCategoryTabProperty* property, bool activate) {
  if (!property || !m_window) return 0;
  CTreeView* current = m_window->getCurrentCategoryTree();
  bool hadTarget = false;
  if (activate && current) {
    CP_M_Commander* target = CP_M_Commander::gCurrentTarget;
    hadTarget = target == current ||
                (current->getRenameField() && target == static_cast<CP_M_Commander*>(current->getRenameField()));
  }
  Entry* entry = nullptr;
  if (!findEntry(property->tabID, &entry) && property->tabID != kMainTabID) {
    CP_Cursor::SetWatch();
    m_window->setActiveCategoryTree(property->tabID, property->name);
    if (findEntry(property->tabID, &entry)) {
      entry->model->refreshRowCounts(1);
      entry->model->rebuild(0, 1);
    }
    CP_Cursor::SetArrow();
  }
  if (!entry) return 0;
  if (activate) m_window->setCurrentCategoryTree(entry->tree, entry->model);
  showOnlyTree(entry);
  property->tree = entry->tree;
  if (hadTarget && entry->tree) {
    entry->tree->setSkipSelectionRedraw(true);
    CP_M_Commander::SwitchTarget(entry->tree);
    entry->tree->setSkipSelectionRedraw(false);
  }
  return entry->tree && entry->tree->IsShown() ? 1 : 0;
}

void CCategoryTabManager::showOnlyTree(Entry* entry) {
  m_currentTabID = entry->tabID;
  for (auto& e : m_entries) {
    if (!e->tree) continue;
    if (e.get() == entry) {
      e->tree->Show();
      e->tree->recountRows();
    } else {
      e->tree->Hide();
    }
  }
}

// ---- enterprise tabs ----

void CCategoryTabManager::ensureMainTab(bool checkRights) {
  if (!m_tab || m_tab->getNumberTabs() > 0) return;
  auto main = std::make_unique<CCategoryTabProperty>();
  main->tabID = kMainTabID;
  main->name = mainTabName();
  main->tree = m_mainTree;
  m_tab->addTab(std::move(main), checkRights);
}

long CCategoryTabManager::queryEnterpriseCategories(const CXString* name, CCategoryRec* record) {
  if (!record || !record->categories || !record->catalog) return 0;
  if (!name && record->enterpriseQueryDone) return 1;
  CInterfacePtr<qcore::IQuery> query;
  query.attach(qcore::qcNewQuery());
  if (!query || query->SetTable("Categories") < 0) return 0;
  qcore::ITableLayout* layout = record->layout.get();
  const LONG flagField = fieldOf(layout, qcore::kFieldCategoryType);
  if (!flagField) return 0;
  const LONG enterprise = 64;
  if (query->AddFieldCondition(1, flagField, 0, 5, qcore::kValueLong, &enterprise, 4, 0) < 0) return 0;
  if (name) {
    const LONG nameField = fieldOf(layout, qcore::kFieldCategoryName);
    const std::string chars = name->get8Bit();
    if (!nameField ||
        query->AddFieldCondition(0, nameField, 0, 5, qcore::kValueText, chars.data(), static_cast<ULONG>(chars.size()),
                                 0) < 0)
      return 0;
  } else {
    LONG flag = 0;
    if (record->catalog->GetFlag(&flag) >= 0 && flag != 0) query->SetOption(3);
  }
  CInterfacePtr<qcore::IMasterCategories> master;
  if (record->categories.queryInterface(qcore::IID_IMasterCategories, master) < 0 || !master) return 0;
  const HRESULT hr = master->SetMasterQuery(query.get(), name ? name->getUChars() : nullptr);
  if (hr < 0) return 0;
  if (!name) record->enterpriseQueryDone = true;
  return 1;
}

bool CCategoryTabManager::collectEnterpriseCategory(const void* node, void* context) {
  auto* c = static_cast<Collect*>(context);
  auto* n = static_cast<const qcore::tCategoryNode*>(node);
  if (!(n->flags & qcore::kCategoryEnterprise) || n->level != 1) return true;
  CCategoryTab* tab = c->manager->m_tab;
  const tCategoryPair pair{n->id, c->manager->m_currentCatalogID};
  const CXString name(n->name);
  if (CCategoryTabProperty* p = tab->findTabByName(name)) {
    p->addPair(pair);
    tab->updateTab(p);
  } else {
    auto property = std::make_unique<CCategoryTabProperty>();
    property->tabID = tab->getNextTabID();
    property->name = name;
    property->pairs.push(pair);
    tab->addTab(std::move(property), true);
  }
  return true;
}

long CCategoryTabManager::updateEnterpriseTabs(bool reset, CCategoryRec** lastRecord) {
  if (!m_tab || !m_mainModel) return 0;
  if (reset) {
    ensureMainTab(true);
    m_tab->setNextTabID(kFirstEnterpriseTabID);
  }
  long result = 1;
  for (CCategoryRec* r : m_mainModel->records()) {
    if (r->enterpriseQueryDone) continue;
    if (lastRecord) *lastRecord = r;
    m_currentCatalogID = r->catalogID;
    if (!queryEnterpriseCategories(nullptr, r)) {
      result = 0;
      break;
    }
    LONG count = 0;
    if (r->categories->CountNodes(0, &count) < 0) {
      result = 0;
      break;
    }
    Collect collect{this, r};
    const HRESULT hr = r->categories->Enumerate(
        0, 0, count,
        [](const qcore::tCategoryNode* node, void* c) -> LONG { return collectEnterpriseCategory(node, c) ? 1 : 0; },
        &collect);
    if (hr < 0) {
      result = 0;
      break;
    }
    CInterfacePtr<qcore::IEnterpriseCategories> ec;
    if (r->categories.queryInterface(qcore::IID_IEnterpriseCategories, ec) >= 0 && ec) {
      CInterfacePtr<qcore::IQuery> all;
      all.attach(qcore::qcNewQuery());
      LONG none = 0;
      HRESULT q = all && all->SetTable("Categories") >= 0 ? ec->Query(all.get(), nullptr, &none) : E_FAIL;
      if (q < 0) {
        result = 0;
        break;
      }
    }
  }
  if (reset) {
    ensureMainTab(false);
    long index = m_tab->findTabByTree(kMainTabID);
    if (index < 0 && m_tab->getNumberTabs() > 0) index = 1;
    if (index > 0) m_tab->selectTab(index, false);
  }
  return result;
}

void CCategoryTabManager::refreshEnterpriseTrees() {
  for (auto& e : m_entries) {
    if (e->tabID == kMainTabID || !e->model) continue;
    CCategoryTabProperty* p = m_tab ? m_tab->getTabPropertyByID(e->tabID) : nullptr;
    if (!p) continue;
    for (CCategoryRec* r : e->model->records()) queryEnterpriseCategories(&p->name, r);
    e->model->refreshRowCounts(0);
  }
}

void CCategoryTabManager::addCategoryToTab(const CXString& name, const tCategoryPair& pair) {
  if (!m_tab) return;
  CCategoryTabProperty* p = m_tab->findTabByName(name);
  if (!p) {
    m_tab->saveSelectedTab();
    auto property = std::make_unique<CCategoryTabProperty>();
    property->tabID = m_tab->getNextTabID();
    property->name = name;
    property->pairs.push(pair);
    m_tab->addTab(std::move(property), true);
    m_tab->restoreSelectedTab();
    return;
  }
  p->addPair(pair);
  m_tab->updateTab(p);
  Entry* entry = nullptr;
  if (findEntry(p->tabID, &entry) && entry->model) {
    for (CCategoryRec* r : entry->model->records())
      if (r->catalogID == pair.catalogID) queryEnterpriseCategories(&p->name, r);
    entry->model->refreshRowCounts(0);
  }
}

void CCategoryTabManager::removeCategoryFromTabs(const tCategoryPair& pair) {
  if (!m_tab) return;
  std::vector<long> removed;
  m_tab->removeCategory(pair, &removed);
  ensureMainTab(false);
  void* previousTarget = CP_M_Commander::gCurrentTarget;
  for (long id : removed) {
    if (id != m_currentTabID) continue;
    long index = m_tab->findTabByTree(kMainTabID);
    if (index < 0 && m_tab->getNumberTabs() > 0) index = 1;
    if (CCategoryTabProperty* p = m_tab->getTabProperty(index)) {
      activateTab(p, true);
      m_tab->selectTab(index, false);
    }
  }
  for (long id : removed) closeTab(id, previousTarget);
}

void CCategoryTabManager::closeTab(long tabID, void* previousTarget) {
  for (long i = m_entries.count(); i-- > 0;) {
    Entry* e = m_entries[i].get();
    if (e->tabID != tabID) continue;
    CTreeView* tree = e->tree;
    if (tree) tree->detachModel();
    if (e->model) {
      e->model->setClosing();
      delete e->model;
      e->model = nullptr;
    }
    if (previousTarget == tree) previousTarget = m_window ? m_window->getCurrentCategoryTree() : nullptr;
    if (tree) {
      CP_Window* window = tree->GetContainingWindow();
      if (window && window->GetLatentTarget() == tree && m_window)
        window->SetLatentTarget(m_window->getCurrentCategoryTree());
      if (CP_Pane* parent = tree->GetSuperView()) parent->DeleteSubPane(tree);
      else delete tree;
    }
    if (previousTarget) CP_M_Commander::SwitchTarget(static_cast<CP_M_Commander*>(previousTarget));
    m_entries.erase(i);
  }
}

// ---- notifications ----

void CCategoryTabManager::onCategoryDeleted(CCategoryRec* record, int32_t categoryID) {
  if (!record || record->owner != m_mainModel) return;
  removeCategoryFromTabs({categoryID, record->catalogID});
  if (m_window) m_window->refreshCategoryPanes();
}

void CCategoryTabManager::onCategoryRenamed(CCategoryRec* record, int32_t categoryID, const CXString& name) {
  if (!record || record->owner != m_mainModel || !m_tab) return;
  const tCategoryPair pair{categoryID, record->catalogID};
  const long index = m_tab->findTabByCategory(pair);
  if (index < 0) return;
  // The category leaves the tab of its old name and joins the tab of its new one.
  removeCategoryFromTabs(pair);
  ensureMainTab(false);
  addCategoryToTab(name, pair);
  refreshEnterpriseTrees();
}

void CCategoryTabManager::onCategoryTypeChanged(CCategoryRec* record, int32_t categoryID, uint32_t flags) {
  if (!record || record->owner != m_mainModel) return;
  if (!(flags & qcore::kCategoryEnterprise)) {
    removeCategoryFromTabs({categoryID, record->catalogID});
    if (m_window) m_window->refreshCategoryPanes();
    return;
  }
  CXString name;
  long level = 0;
  if (m_mainModel->getCategoryInfo(record, categoryID, nullptr, nullptr, &name, &level) < 0) {
    qcore::ICategories* fresh = nullptr;
    if (record->catalog && record->catalog->GetCategories(&fresh) >= 0 && fresh) {
      record->categories.attach(fresh);
      record->enterpriseQueryDone = false;
      queryEnterpriseCategories(nullptr, record);
    }
    qcore::tCategoryNode node{};
    if (!record->categories || record->categories->ReadNode(categoryID, &node) < 0) return;
    name = CXString(node.name);
    level = node.level + 1;
  }
  if (level == 2) {
    addCategoryToTab(name, {categoryID, record->catalogID});
    if (m_window) m_window->refreshCategoryPanes();
  }
}

void CCategoryTabManager::onCategoryParentChanged(CCategoryRec* record, int32_t categoryID) {
  if (!record || record->owner != m_mainModel || !record->categories) return;
  qcore::tCategoryNode node{};
  if (record->categories->ReadNode(categoryID, &node) < 0) return;
  if (!(node.flags & qcore::kCategoryEnterprise)) return;
  if (node.level == 1) addCategoryToTab(CXString(node.name), {categoryID, record->catalogID});
  else record->categories->ParentChanged(categoryID);
}

void CCategoryTabManager::resetTree(int32_t catalogID) {
  for (auto& e : m_entries)
    if (e->model) e->model->resetCatalog(catalogID);
  removeCategoryFromTabs({-1, catalogID});
}

void CCategoryTabManager::rebuildTrees() {
  for (auto& e : m_entries) {
    if (!e->model) continue;
    CCategoryTabProperty* p = m_tab ? m_tab->getTabPropertyByID(e->tabID) : nullptr;
    e->model->initializeFilter(1, e->tabID == kMainTabID || !p ? nullptr : &p->name);
    e->model->rebuild(1, 1);
  }
}

// ---- layout and lifetime ----

void CCategoryTabManager::layoutTrees(long right) {
  for (auto& e : m_entries) {
    if (!e->tree) continue;
    const CP_Rect f = e->tree->GetFrame();
    e->tree->ResizeFrameTo(right - f.left, f.Height());
    e->tree->DoRefresh();
  }
}

void CCategoryTabManager::resizeTrees(long dx) {
  for (auto& e : m_entries) {
    if (!e->tree) continue;
    e->tree->MoveBy(dx, 0);
    const CP_Size s = e->tree->GetFrameSize();
    e->tree->ResizeFrameTo(s.width - dx, s.height);
  }
}

void CCategoryTabManager::refreshCatalogNames() {
  for (auto& e : m_entries)
    if (e->model) e->model->refreshCatalogNames();
}

void CCategoryTabManager::idle() {
  for (auto& e : m_entries)
    if (e->model) e->model->idle();
}

void CCategoryTabManager::disposeTrees() {
  for (auto& e : m_entries) {
    if (!e->model) continue;
    e->model->setClosing();
    if (e->tree) e->tree->detachModel();
    delete e->model;
    e->model = nullptr;
  }
}

void CCategoryTabManager::disposeAll() {
  m_entries.clear();
  m_mainModel = nullptr;
  m_mainTree = nullptr;
}
