// Permission tests of the catalog window, shared by its commands, its record
// list, its category trees, the catalog chooser and auto-sync, and the
// window's menu status. A test that cannot be completed answers no. The
// shortcuts that answer yes without asking (a selection of more than 50
// records over several catalogs, administration tests while the menus are
// merely being refreshed) only ever enable menu items: an operation asks
// for every catalog it touches.

#include "application/catalog/permissions.h"

#include <algorithm>

#include "application/catalog/catalog_view.h"
#include "application/preview/preview_view.h"
#include "application/catalog/record_list.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/strings_file.h"
#include "application/base/start_state.h"
#include "platform/orvik/thread_action.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/widgets/wdg_printer.h"
#include "platform/qcore/catalog_interfaces.h"
#include "platform/qcore/selection_helper.h"
#include "platform/qcore/server.h"
#include "platform/qcore/session.h"

namespace {
constexpr long kSelectionPermissionShortcut = 50;
constexpr DWORD kCatalogOptionBit = 0x8000;

// The catalog's interface of a window's collection, lent; null when the
// catalog is not one of the window's.
qcore::ICatalog* catalogInterface(CSuperCollection* collection, int32_t catalogId) {
  CCatalogCollection* c = collection ? collection->getCatalogByID(catalogId) : nullptr;
  return c ? c->peekICatalog() : nullptr;
}

// A yes/no query of the core library that answered yes.
template <class Query>
bool yes(Query query) {
  LONG value = 0;
  return SUCCEEDED(query(&value)) && value != 0;
}

}  // namespace

long isCatalogOptionBitSet(qcore::ICatalog* catalog) {
  DWORD options = 0;
  return catalog && SUCCEEDED(catalog->GetOptionWord(&options)) && (options & kCatalogOptionBit) ? 1 : 0;
}

long CCatalogPermissions::selectionHasPermission(const char* permission) {
  return selectionPermission(permission, false);
}

long CCatalogPermissions::selectionPermission(const char* permission, bool menuShortcut) {
  const long selected = m_window.countSelected();
  if (selected < 1) return 1;
  if (!m_window.m_collection) return 0;
  if (m_window.m_collection->countCatalogs() == 1) {
    const CCatalogCollection* c = m_window.m_collection->getIndCatalog(0);
    return c && m_window.m_collection->hasPermission(permission, c->getCatalogID()) ? 1 : 0;
  }
  if (menuShortcut && selected > kSelectionPermissionShortcut) return 1;
  m_permissionCatalogs.clear();
  const CUI_RowSelection& selection = m_window.m_recordList->GetSelection();
  int32_t previous = 0;
  for (long row = selection.GetNextSelect(-1); row >= 0; row = selection.GetNextSelect(row)) {
    RecordKey key;
    if (!m_window.m_collection->getIndAssetTag(row, &key)) return 0;
    if (key.catalogId == previous) continue;
    previous = key.catalogId;
    if (std::find(m_permissionCatalogs.begin(), m_permissionCatalogs.end(), key.catalogId) ==
        m_permissionCatalogs.end())
      m_permissionCatalogs.push_back(key.catalogId);
    if (static_cast<long>(m_permissionCatalogs.size()) >= m_window.m_collection->countCatalogs()) break;
  }
  for (int32_t id : m_permissionCatalogs)
    if (!m_window.m_collection->getCatalogByID(id) || !m_window.m_collection->hasPermission(permission, id)) return 0;
  return 1;
}

long CCatalogPermissions::canDeleteRecords() { return selectionHasPermission("$DeleteRecords"); }

long CCatalogPermissions::canCreateRecords(int32_t catalogId, long create) {
  const char* name = create ? "$CreateRecords" : "$ModifyRecords";
  if (!catalogId) return selectionHasPermission(name);
  return m_window.m_collection && m_window.m_collection->hasPermission(name, catalogId) ? 1 : 0;
}

long CCatalogPermissions::canCheckoutAssets(int32_t catalogId) {
  if (!catalogId) return selectionHasPermission("$CheckoutAssets");
  return m_window.m_collection && m_window.m_collection->hasPermission("$CheckoutAssets", catalogId) ? 1 : 0;
}

long CCatalogPermissions::canCreateCategories(int32_t catalogId, long create) {
  if (!catalogId || !m_window.m_collection) return 0;
  return m_window.m_collection->hasPermission(create ? "$CreateCategories" : "$ModifyCategories", catalogId) ? 1 : 0;
}

long CCatalogPermissions::canChangePassword() {
  // Only a window on a server has a password to change: a window that holds
  // its server connection changes that connection's; otherwise the session's
  // user must be known. Without a user context to ask the answer is no.
  if (m_window.m_server) return 1;
  if (!m_window.m_serverConnection) return 0;
  CQuorvelSession* session = m_window.m_collection ? m_window.m_collection->peekQuorvelSession() : nullptr;
  if (!session) return 0;
  CUserContext* user = session->getUserContext();
  if (!user) return 0;
  if (session->getLoginName().empty()) return 0;
  if (CServer* server = session->getServer(); server && server->getIsAdministrator()) return 0;
  return 1;
}

long CCatalogPermissions::canAdministerCatalog(CCatalogView* window, int32_t catalogId, long needsRecords,
                                               long needsCategories, long kind) {
  if (!window) return 0;
  qcore::ICatalog* catalog = catalogInterface(window->m_collection, catalogId);
  if (!catalog) return 0;
  // Base test: the database is there and the properties can be read; a
  // read-only catalog fails every test that changes records or categories.
  CInterfacePtr<qcore::IDatabase> database;
  if (FAILED(catalog->GetDatabase(database.put())) || !database || !yes([&](LONG* v) { return database->IsAvailable(v); }))
    return 0;
  CInterfacePtr<qcore::ICatalogProperties> properties;
  LONG readOnly = 0;
  if (FAILED(catalog->GetProperties(properties.put())) || !properties || FAILED(properties->IsReadOnly(&readOnly)))
    return 0;
  if ((needsRecords || needsCategories) && readOnly) return 0;
  if (needsRecords) {
    if (kind == 13 ? !window->m_permissions.canCheckoutAssets(catalogId) : !window->m_permissions.canCreateRecords(catalogId, kind == 1 || kind == 2))
      return 0;
  }
  if (needsCategories && !window->m_permissions.canCreateCategories(catalogId, kind == 3)) return 0;
  // Kinds 14 and 15 are refused by a strict catalog; a catalog of this
  // library is never strict.
  auto administrable = [&] { return window->m_permissions.isCatalogAdministrable(catalogId); };
  auto unflagged = [&] {
    LONG flagged = 1;
    return SUCCEEDED(database->IsFlagged(&flagged)) && flagged == 0;
  };
  auto option = [&](LONG which) { return yes([&](LONG* v) { return catalog->GetOption(which, v); }); };
  switch (kind) {
    case 4:
      return administrable() && unflagged() && option(1) && isCatalogOptionBitSet(catalog) ? 1 : 0;
    case 5:
      return administrable() && unflagged() && option(2) ? 1 : 0;
    case 6: {
      LONG counter = 0;
      return administrable() && unflagged() && option(3) && SUCCEEDED(catalog->GetCounter(&counter)) && counter > 0
                 ? 1
                 : 0;
    }
    case 7:
    case 8:
      return administrable() && unflagged() ? 1 : 0;
    case 9: {
      // A server's database: while the server has it open; a local one: the
      // user who administers it may run its operation.
      CInterfacePtr<qcore::IDatabase> database;
      CInterfacePtr<qcore::IRemoteDatabase> remote;
      if (SUCCEEDED(catalog->GetDatabase(database.put())) && database &&
          SUCCEEDED(database->QueryInterface(qcore::IID_IRemoteDatabase, remote.putVoid())))
        return administrable() && yes([&](LONG* v) { return remote->IsAvailable(v); }) ? 1 : 0;
      return administrable() ? 1 : 0;
    }
    case 10:
      return unflagged() && window->m_permissions.hasUserPermission("$BackupAdmin") ? 1 : 0;
    case 11:
      return yes([&](LONG* v) { return catalog->IsServerCatalog(v); }) && administrable() && unflagged() ? 1 : 0;
    default:
      return 1;
  }
}

bool CCatalogPermissions::isCatalogAdministrable(int32_t catalogId) const {
  CQuorvelSession* session = m_window.m_collection ? m_window.m_collection->peekQuorvelSession() : nullptr;
  const qcore::UserContext* context = session ? session->getUserContext()->contextIn(catalogId) : nullptr;
  return context && (context->isAdmin || context->isOwner);
}

long CCatalogPermissions::canShowAdministrationMenu(long needsRecords, long needsCategories, long kind) {
  if (!m_window.m_collection) return 0;
  // While the menus are only refreshed, the administration entries wait for
  // their menu to open before they are tested.
  const bool deferred = kind != 0 && kind != 1 && kind != 2 && kind != 3 && kind != 13;
  if (deferred && CP_M_Commander::gUpdateMenusLoopActive && !CP_M_Commander::gAdministrationMenuOpened) return 1;
  for (long i = 0; i < m_window.m_collection->countCatalogs(); ++i) {
    const CCatalogCollection* c = m_window.m_collection->getIndCatalog(i);
    if (!c) return 0;
    if (canAdministerCatalog(&m_window, c->getCatalogID(), needsRecords, needsCategories, kind)) return 1;
  }
  return 0;
}

bool CCatalogPermissions::hasUserPermission(const char* name) const {
  CQuorvelSession* session = m_window.m_collection ? m_window.m_collection->peekQuorvelSession() : nullptr;
  CUserContext* user = session ? session->getUserContext() : nullptr;
  return user && name && user->hasPermission(name, 0);
}

// ---- menu status

namespace {

enum class Rule {
  Selection,        // records selected
  SelectionModify,  // records selected and they may be changed
  Always,
  ListVisible,
  SeveralCatalogs,
  Records,          // the collection has records
  Admin,            // any catalog passes the administration test
  SelectionAdmin,   // records selected and any catalog passes it
  Special,          // decided in recordListMenuStatus
};

struct MenuRule {
  long first, last;
  Rule rule;
  long records = 0, categories = 0, kind = 0;
};

constexpr MenuRule kRecordListRules[] = {
    {4, 5, Rule::Selection},
    {7, 8, Rule::Selection},
    {90, 90, Rule::Selection},
    {92, 96, Rule::Selection},
    {98, 99, Rule::Selection},
    {35, 36, Rule::SelectionModify},
    {57, 57, Rule::SelectionModify},
    {76, 77, Rule::SelectionModify},
    {514, 516, Rule::SelectionModify},
    {38, 41, Rule::Always},
    {119, 119, Rule::Always},
    {122, 123, Rule::Always},
    {127, 127, Rule::Always},
    {129, 129, Rule::Always},
    {284, 285, Rule::Always},
    {302, 302, Rule::Always},
    {323, 323, Rule::Always},
    {359, 359, Rule::Always},
    {42, 43, Rule::ListVisible},
    {67, 68, Rule::ListVisible},
    {311, 311, Rule::ListVisible},
    {74, 74, Rule::Admin, 1, 0, 0},
    {75, 75, Rule::Admin, 1, 0, 1},
    {81, 81, Rule::Admin, 0, 0, 10},
    {82, 82, Rule::Admin, 0, 0, 11},
    {83, 83, Rule::Admin, 0, 0, 8},
    {84, 84, Rule::Admin, 0, 0, 9},
    {85, 85, Rule::Admin, 0, 0, 7},
    {86, 86, Rule::Admin, 1, 0, 5},
    {87, 87, Rule::Admin, 1, 1, 4},
    {88, 88, Rule::Admin, 1, 0, 6},
    {97, 97, Rule::SelectionAdmin, 1, 0, 14},
    {100, 103, Rule::SelectionAdmin, 1, 0, 13},
    {130, 130, Rule::Selection},
    {303, 303, Rule::SeveralCatalogs},
    {343, 343, Rule::SeveralCatalogs},
    {338, 339, Rule::Selection},
    {346, 346, Rule::Selection},
    {360, 361, Rule::Selection},
    {521, 521, Rule::Selection},
    {353, 358, Rule::SelectionAdmin, 1, 0, 0},
    {518, 518, Rule::Admin, 1, 0, 2},
    {519, 519, Rule::Admin, 0, 1, 3},
    {522, 522, Rule::Records},
    {14, 14, Rule::Special},
    {56, 56, Rule::Special},
    {58, 58, Rule::Special},
    {61, 65, Rule::Special},
    {121, 121, Rule::Special},
    {124, 125, Rule::Special},
    {136, 136, Rule::Special},
    {287, 287, Rule::Special},
    {304, 310, Rule::Special},
    {337, 337, Rule::Special},
    {349, 351, Rule::Special},
    {511, 512, Rule::Special},
};

// Commands whose menus are filled as they open.
constexpr long kDynamicMenus[] = {95, 67, 94, 346, 350, 351};
constexpr long kStringModifyName = 52128;

CXString menuString(long id) {
  return CXString(ursLoadString("Strings", id, 0).value_or(std::u16string()));
}

}  // namespace

void CCatalogView::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  // Not while the window is busy or a selection is worked through, and only
  // on the main thread; not even the framework's own rule then.
  if (m_menuBusy || CSelectionHelper::IsSelectionHelperRunning() || !cthIsMainThread() || !enabler) return;
  if (std::find(std::begin(kDynamicMenus), std::end(kDynamicMenus), command) != std::end(kDynamicMenus))
    installMenuCallback(command);
  if (command == kCmdPreviewSelectedRecords || command == kCmdPreviewRecords || command == kCmdPrintSelectedRecords ||
      command == kCmdPrintRecords) {
    // Printing needs a printer, and the selected-records forms a selection.
    const bool selectedOnly = command == kCmdPreviewSelectedRecords || command == kCmdPrintSelectedRecords;
    if (CP_Printer::Instance().IsPrinterAvailable() && (!selectedOnly || countSelected() > 0))
      enabler->EnableItem(command);
    else
      enabler->DisableItem(command);
    return;
  }
  if (m_recordList && recordListMenuStatus(command, enabler)) return;
  if (categoryMenuStatus(command, enabler)) return;
  // Fallback rules.
  CCategoryWrapper* model = m_categoryPane ? m_categoryPane->getCurrentCategoryModel() : nullptr;
  CTreeView* tree = m_categoryPane ? m_categoryPane->getCurrentCategoryTree() : nullptr;
  if (command == 60) {
    if (model && anyRecordPaneVisible()) {
      enabler->EnableItem(command);
      enabler->MarkItem(command, kCP_MarkCheck, tree && tree->IsVisible());
    }
    return;
  }
  if (command == 111) {
    if (model) enabler->EnableItem(command);
    return;
  }
  CP_Window::UpdateMenuStatus(command, enabler);
}

void CCatalogView::installMenuCallback(long command) {
  CUI_Menu::MenuOpenedCallback fill = nullptr;
  switch (command) {
    case kMenuSortFields: fill = CCatalogSorting::fillSortFieldMenu; break;
    // The programs, and the asset actions, of the selection's menus.
    case 94: fill = CCatalogCommands::fillOpenWithMenu; break;
    case 95: fill = CCatalogCommands::fillPrintWithMenu; break;
    case 346: fill = CCatalogCommands::fillAssetActionMenu; break;
    case 350: fill = CCatalogCommands::fillEnterpriseQueryMenu; break;
    case 351: fill = CCatalogCommands::fillStandardQueryMenu; break;
    default: return;
  }
  if (CUI_MenuBar* bar = CUI_MenuBar::Instance())
    if (CUI_Menu* menu = bar->getMenuAndSubMenuByID(command)) menu->setMenuOpenedCallback(fill, this);
}

bool CCatalogView::anyRecordPaneVisible() const { return isRecordPaneVisible(); }

bool CCatalogView::recordListMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  if (!m_recordList) return false;
  const long selected = countSelected();
  const bool visible = m_recordList->IsVisible();
  const long viewMode = getViewMode();
  CApplicationHost* app = getApplicationHost();
  const bool palette = app && app->IsPaletteMode();
  auto enable = [&](bool on) {
    if (on) enabler->EnableItem(command);
  };
  auto check = [&](bool on) { enabler->MarkItem(command, kCP_MarkCheck, on); };
  const MenuRule* rule = nullptr;
  for (const MenuRule& r : kRecordListRules)
    if (command >= r.first && command <= r.last) rule = &r;
  if (rule && rule->rule != Rule::Special) {
    bool on = false;
    switch (rule->rule) {
      case Rule::Selection: on = selected > 0; break;
      case Rule::SelectionModify: on = selected > 0 && m_permissions.selectionPermission("$ModifyRecords", true); break;
      case Rule::Always: on = true; break;
      case Rule::ListVisible: on = visible; break;
      case Rule::SeveralCatalogs: on = countCatalogs() > 1; break;
      case Rule::Records: on = countRecords() > 0; break;
      case Rule::Admin: on = m_permissions.canShowAdministrationMenu(rule->records, rule->categories, rule->kind); break;
      case Rule::SelectionAdmin:
        on = selected > 0 && m_permissions.canShowAdministrationMenu(rule->records, rule->categories, rule->kind);
        break;
      case Rule::Special: break;
    }
    enable(on);
    return true;
  }
  if (rule) {
    switch (command) {
      case 14:
        enable(selected > 0 && m_permissions.selectionPermission("$DeleteRecords", true));
        return true;
      case 56:
        enable(selected > 0 && m_permissions.selectionPermission("$ModifyRecords", true));
        enabler->SetItemText(command, StripMacUIString(menuString(kStringModifyName)));
        return true;
      case 58: {
        enable(app && app->javaListensFor(58));
        return true;
      }
      case 61: {
        CTreeView* tree = m_categoryPane ? m_categoryPane->getCurrentCategoryTree() : nullptr;
        enable(tree && tree->IsVisible());
        check(anyRecordPaneVisible());
        return true;
      }
      case 62:
      case 63:
      case 64: {
        enable(visible && viewMode != 0);
        check(visible && viewMode != 0 && m_thumbnailSizeKind == 64 - command);
        const long text = command == 62 ? 52130 : command == 63 ? 52132 : 52134;
        enabler->SetItemText(command, menuString(text));
        return true;
      }
      case 65:
        enable(!palette);
        check(visible && viewMode == 0);
        return true;
      case 121:
        enable(m_modified && m_collectionFileState.hasCollectionFile());
        return true;
      case 124:
      case 125:
        enable(isEnterpriseConnection() && visible);
        return true;
      case 136:
      case 287:
        enable(app && app->quickTimeAvailable() && selected > 0);
        return true;
      case 304:
        enable(true);
        check(visible && (viewMode == 1 || viewMode == 2));
        return true;
      case 305:
        enable(!palette && m_previewPane);
        check(m_previewPane && m_previewPane->IsVisible());
        return true;
      case 306:
        enable(!palette && m_infoPane);
        check(isInfoPaneVisible());
        return true;
      case 307:
      case 308:
        if (visible) {
          if (m_recordList->GetFirstVisibleRow() >= 1) enabler->EnableItem(command);
          else enabler->DisableItem(command);
        }
        enabler->SetItemText(command, menuString(command == 307 ? 52140 : 52141));
        return true;
      case 309:
      case 310:
        if (visible) {
          const long shown = m_recordList->GetFirstVisibleRow() + m_recordList->GetVisibleRowCount();
          if (shown < countRecords()) enabler->EnableItem(command);
          else enabler->DisableItem(command);
        }
        enabler->SetItemText(command, menuString(command == 309 ? 52142 : 52143));
        return true;
      case 337:
        check(visible && viewMode == 2);
        return true;
      case 349:
        enable(m_permissions.canChangePassword());
        return true;
      case 350:
      case 351: {
        CUI_MenuBar* bar = CUI_MenuBar::Instance();
        CUI_Menu* menu = bar ? bar->getMenuAndSubMenuByID(command) : nullptr;
        // An empty menu is filled first: whether it has items decides.
        if (menu && menu->countMenuItems() == 0) m_commands.fillQueryMenu(menu, command == 350);
        enable(visible && menu && menu->countMenuItems() > 0 && (command == 351 || isEnterpriseConnection()));
        return true;
      }
      case 511:
      case 512:
        enable(true);
        check(m_sorting.getSortDirection() == (command == 512 ? 1 : 0));
        return true;
      default:
        break;
    }
  }
  // Ranges.
  if (command >= 1000 && command <= 1099) {
    enable(true);
    return true;
  }
  if ((command >= 1100 && command <= 1119) || (command >= 1121 && command <= 1219)) {
    enable(selected > 0);
    return true;
  }
  if (command == 1120) {
    enable(m_permissions.hasUserPermission("$ManageUserAssetActions") || m_permissions.hasUserPermission("$ViewSharedAssetAction"));
    return true;
  }
  if (command >= 1220 && command <= 1619) {
    enable(true);
    return true;
  }
  if (command > 2000 && m_contextMenu) {
    if (CUI_MenuItem* item = findMenuItemByCommand(m_contextMenu, command)) {
      if (item->isEnabled()) enabler->EnableItem(command);
      else enabler->DisableItem(command);
    }
  }
  return false;
}

bool CCatalogView::categoryMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  CTreeView* tree = m_categoryPane ? m_categoryPane->getCurrentCategoryTree() : nullptr;
  CCategoryWrapper* model = m_categoryPane ? m_categoryPane->getCurrentCategoryModel() : nullptr;
  if (!tree || !tree->IsVisible() || !model) return false;
  const long count = model->countSelected();
  const bool catalogRows = model->getViewMode() == CCategoryWrapper::kModeCatalogRows;
  const std::vector<tCategoryPair>& pairs = model->selection();
  auto enable = [&](bool on) {
    if (on) enabler->EnableItem(command);
  };
  // The row of a selected pair (-1 when it has none) and its node flags.
  auto flagsOf = [&](const tCategoryPair& pair, uint32_t* flags) {
    CCategoryRec* record = nullptr;
    if (!findCategoryRecByID(model, pair.catalogID, &record, nullptr)) return -1L;
    return model->getCategoryInfo(record, pair.categoryID, nullptr, flags, nullptr, nullptr);
  };
  switch (command) {
    case 105:
    case 109:
    case 110:
    case 328:
    case 329:
    case 330:
    case 331:
      enable(count != 0);
      return true;
    case 107: {
      bool on = false;
      if (count == 1) {
        uint32_t flags = 0;
        CCategoryRec* record = nullptr;
        const long row = findCategoryRecByID(model, pairs[0].catalogID, &record, nullptr)
                             ? model->getCategoryInfo(record, pairs[0].categoryID, nullptr, &flags, nullptr, nullptr)
                             : -1;
        on = row >= 0 && model->canRenameRow(row, 1, 0) && !(flags & kNodeSecondIcon) &&
             model->isCommandEnabled(record);
      }
      enable(on);
      return true;
    }
    case 108: {
      bool on = count != 0;
      for (const tCategoryPair& p : pairs) {
        if (!on) break;
        if (catalogRows && p.categoryID == -1) on = false;
        else if (!CCatalogPermissions::canAdministerCatalog(this, p.catalogID, 0, 1, 3)) on = false;
      }
      enable(on);
      return true;
    }
    case 112:
    case 113:
      enable(count != 0 && !model->isLockedNodeSelected());
      return true;
    case 114:
      enable(model->isExpandableNodeSelected() != 0);
      return true;
    case 116:
      enable(model->isOpenNodeSelected() != 0);
      return true;
    case 126:
      enable(model->isSelectionCommandEnabled(126) != 0);
      return true;
    case 115:
      enable(tree->getRowCount() < model->countAllRows());
      return true;
    case 117: {
      long collapsed = 0;
      if (catalogRows) {
        collapsed = countCatalogs();
      } else {
        const long rows = model->countRows();
        const long top = rows > 0 ? model->getRowLevel(0) : 0;
        for (long r = 0; r < rows; ++r)
          if (model->getRowLevel(r) == top) ++collapsed;
      }
      enable(tree->getRowCount() > collapsed);
      return true;
    }
    case 318: {
      bool on = false;
      if (count == 1 && pairs[0].categoryID != -1) {
        uint32_t flags = 0;
        if (flagsOf(pairs[0], &flags) >= 0)
          on = (flags & 0x8) && (flags & 0x10) && m_permissions.canCreateCategories(pairs[0].catalogID, 0) &&
               CCatalogPermissions::canAdministerCatalog(this, pairs[0].catalogID, 1, 1, 0);
      }
      enable(on);
      return true;
    }
    case 523: {
      const bool categoryRow =
          std::any_of(pairs.begin(), pairs.end(), [](const tCategoryPair& p) { return p.categoryID != -1; });
      enable(count != 0 && (!catalogRows || countCatalogs() < count || categoryRow));
      return true;
    }
    case 524:
      enable(catalogRows ? model->countRows() > countCatalogs() : model->countRows() >= 1);
      return true;
    default:
      return false;
  }
}
