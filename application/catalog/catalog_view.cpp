/*
 * Builds a catalog window and runs it: category pane, splitter, record list with header, and the
 * helpers for sorting, commands, saving and administration. A window is created, given its
 * collection and then built; after that, commands, list messages and idle calls drive it. Layouts,
 * column widths and the view mode together decide how records are drawn, so a change to them drops
 * the kept row and the record cache and then applies the view command again to measure the cells.
 * Titles and counts are only marked stale by events and brought up to date in idle time.
 */
#include "application/catalog/catalog_view.h"
#include "application/catalog/info_panes.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>

#include "application/catalog/auto_sync.h"
#include "application/catalog/cataloging.h"
#include "application/catalog/cataloging_options.h"
#include "application/catalog/catalog_windows.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "application/catalog/catalog_print_view.h"
#include "application/catalog/quick_search.h"
#include "application/catalog/record_list.h"
#include "application/base/java_events.h"
#include "application/base/start_state.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/thread_action.h"
#include "platform/orvik/time_utils.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ustring.h"
#include "platform/orvik/widgets/wdg_list_header.h"
#include "platform/orvik/widgets/wdg_printer.h"
#include "platform/orvik/widgets/wdg_splitter.h"
#include "platform/win32/controls/icon_api.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/paint_api.h"
#include "platform/win32/user/user_styles.h"
#include "platform/win32/user/user_messages.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/collection_file.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/selection_helper.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection_object.h"

namespace {

constexpr long kHeaderHeight = 20;
constexpr long kWindowIcon = 201;
constexpr char kContextMenuName[] = "Menu Context Asset";
constexpr long kSplitterWidth = 5;
constexpr char kCacheFactorKey[] = "{B10BA961-19B3-4264-B8CA-82C6DF93C6E5}";
// Thumbnail sizes of the size kinds 0, 1 and 2.
constexpr long kThumbnailSizes[3] = {64, 128, 192};

// Gives each window of the process its own number. Work that may finish late, such as posted
// cataloging, carries this number instead of a pointer to the window.
std::atomic<long> g_nextSerial{1};

}  // namespace


CCatalogView::CCatalogView(CP_M_Commander* superCommander, const CP_S_WindowProperty& property, const CXString& title,
                           long serverConnection)
    : CP_Window(superCommander, property, title, 1, nullptr, 0),
      m_serial(g_nextSerial.fetch_add(1)),
      m_serverConnection(serverConnection) {}

// Returns a window without a collection, or null when memory runs out. The caller has to call
// setCollection before buildWindow, which fails without one.
CCatalogView* CCatalogView::openCatalogWindow(long connect) {
  CP_S_PaneInfo pane;
  pane.left = 0, pane.top = 0, pane.width = 635, pane.height = 300;
  CP_S_WindowProperty property(pane, kCP_WindowDocument);
  return new (std::nothrow) CCatalogView(applicationCommander(), property, CXString(), connect);
}

CCatalogView::~CCatalogView() {
  // Plug-ins hear of the closing first, while the window still has all its parts.
  javaWindowClosing(this);
  // From here on the category pane's isClosing callback answers true, while the rest is being
  // taken down.
  m_closing = 1;
  // Runs still going stop after their current asset; their late actions find
  // no window.
  m_catalogingThreads.clear();
  m_autoSync.reset();
  setServerConnection(nullptr);
  closePrintPreviews();
  // The slot is emptied before the window is deleted, so code that runs during the deletion finds
  // null and not a pointer to a half-destroyed window.
  for (CP_Window*& find : m_findWindows)
    if (CP_Window* window = std::exchange(find, nullptr)) delete window;
  closeInformation();
  closePreviewWindows();
  StopIdling();
  if (CCatalogWindows* windows = CCatalogWindows::ofApplication()) std::erase(windows->list(), this);
  if (m_contextMenu) {
    // The list and the menu bar both let go of the menu before its reference is released.
    if (m_recordList) m_recordList->AttachContextMenu(nullptr);
    if (CUI_MenuBar* bar = CUI_MenuBar::Instance()) bar->removeContextMenu(m_contextMenu);
    m_contextMenu->Release();
    m_contextMenu = nullptr;
  }
  m_notifications.releaseNotifiers();
  // The kept row, the cached records and the collection's interface all go before the collection
  // they came from.
  m_rows.forgetCurrentRecord();
  m_viewSettings.clear();
  m_rows.clearRecordCache();
  m_collectionInterface.release();
  if (m_collection) m_collection->Release();
  m_collection = nullptr;
  m_ownSession.reset();  // a session of this window alone outlives its collection
}

// Takes over the caller's reference: none is added here, and the next call or the destructor
// releases it. The interface of the previous collection is dropped first. Null leaves the window
// without a collection.
void CCatalogView::setCollection(CSuperCollection* collection) {
  m_collectionInterface.release();
  if (m_collection) m_collection->Release();
  m_collection = collection;
  if (m_collection) m_collectionInterface = CInterfacePtr<qcore::IAssetTagSuperCollection>(m_collection->peekIAssetTagSuperCollection());
}

// ---- building

long CCatalogView::buildWindow(const CCollectionSpec* spec, long cascade, long /*suppressTreeDrawing*/) {
  CCatalogWindows* windows = CCatalogWindows::ofApplication();
  if (!m_collection || !windows) return 0;
  if (cascade && windows->list().empty()) cascade = 0;
  m_rows.setCacheFactor(CPrefs::getPrefInteger(kCacheFactorKey, 4));

  // The saved states; a missing position becomes (10, 10), kept on the screen.
  if (spec) {
    readWindowStateBlock(spec->windowState[0], false, &m_regularState);
    readWindowStateBlock(spec->windowState[1], true, &m_paletteState);
  }
  if (m_regularState.left == -1 && m_regularState.top == -1) m_regularState.left = m_regularState.top = 10;
  {
    CP_Rect content;
    windows->getMDIContentRect(content);
    if (content.right > 0 && content.bottom > 0) {
      // Keeps at least 40 units of the window's left edge inside the content area: with a content
      // width of 800 a saved left of 1900 becomes 760. The inner maximum holds the upper bound at
      // 0 or more, since std::clamp needs a range that is not reversed.
      m_regularState.left = std::clamp(m_regularState.left, 0L, std::max(0L, content.right - 40));
      m_regularState.top = std::clamp(m_regularState.top, 0L, std::max(0L, content.bottom - 40));
    }
  }
  if (m_paletteState.windowState == 0) {
    const CP_Rect frame = GetFrameBounds();
    m_paletteState.windowState = 3;
    m_paletteState.left = frame.left;
    m_paletteState.top = frame.top;
  }
  const CatalogWindowState& live = m_regularState;  // this build has no palette mode
  if (CQuorvelSession* session = m_collection->peekQuorvelSession()) {
    m_viewSettings.setSession(session);
    // The view set is selected before reloadLayouts below reads the fields of the current one.
    if (spec && !spec->viewSetName.empty()) m_viewSettings.selectViewSet(spec->viewSetName);
  }
  updateMeasurementUnit();
  if (!m_notifications.registerNotifiers()) return 0;

  // The window's icon, loaded once per process.
  static const HICON icon = LoadIconA(getResourceInstance(), MAKEINTRESOURCEA(kWindowIcon));
  if (icon) SendMessageW(GetFrameWindow(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));

  // The category area (tab strip and trees), the splitter, and the records
  // area with the list's header above the list.
  const CP_Size size = GetFrameSize();
  m_categoryWidth = live.categoryWidth;
  // With the records hidden, the saved width is reduced by the records' width and the splitter:
  // 600 - 200 - 5 gives 395. The clamp after it leaves room for the splitter in a narrow frame.
  if (live.categoryShown && !live.recordsShown) m_categoryWidth = live.categoryWidth - live.recordsWidth - kSplitterWidth;
  m_categoryWidth = std::clamp(m_categoryWidth, 0L, std::max(0L, size.width - kSplitterWidth));
  // The pane reaches the window through these callbacks. They capture `this`, so they may run only
  // while the window exists.
  CCategoryPaneOwner owner;
  owner.setModified = [this] { setModified(0); };
  owner.invalidateRecordCache = [this](int32_t catalogId) { invalidateRecordCache(catalogId, 0); };
  owner.isClosing = [this] { return m_closing != 0; };
  // False during the whole build, so the pane can tell calls made while the window is being set up
  // from later ones.
  owner.isReady = [this] { return m_built != 0; };
  owner.findRecords = [this](const std::vector<qcore::Query>& queries, const std::vector<int32_t>&) {
    return m_commands.findRecords(queries);
  };
  owner.removeCatalog = [this](int32_t catalogId) { return m_commands.removeCatalog(catalogId); };
  owner.catalogFiles = [this](const std::vector<uint8_t>* hdrop, const std::vector<uint8_t>* url, int32_t catalogId,
                              int32_t categoryId, bool catalog) -> long {
    std::vector<std::string> files = droppedAssetPaths(hdrop, url);
    if (files.empty() || !m_permissions.canShowAdministrationMenu(1, 0, 1)) return 0;
    // Without `catalog` the call is only a question: 1 says that the drop holds files and the user
    // may catalog them, and no dialog appears.
    if (!catalog) return 1;
    // The set from the user (or the catalog's only one); the catalog is the drop's.
    long index = -1;
    CXString set;
    if (!chooseAssetHandlingSet(1, 0, 1, &index, &set, nullptr)) return 0;
    return postCatalogAssets(m_serial, std::move(files), set.getUTF8(), catalogId, categoryId);
  };
  owner.listener = this;
  owner.windowSerial = m_serial;
  owner.title = [this] { return GetTitle(); };
  owner.printOwner = this;
  m_categoryPane = new (std::nothrow)
      CCategoryPane(this, CP_Rect(0, 0, size.height, m_categoryWidth), this, m_collection, std::move(owner));
  const long left = m_categoryWidth + kSplitterWidth;
  m_recordsArea = new (std::nothrow) CP_Pane(this, CP_Rect(0, left, size.height, size.width));
  if (!m_categoryPane || !m_recordsArea) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogView", __LINE__);
    return 0;
  }
  m_categoryPane->SetBindings(true, true, true, false);
  m_recordsArea->SetBindings(true, true, true, true);
  m_splitter = new (std::nothrow) CUI_Splitter(this, m_categoryPane, m_recordsArea, CUI_Splitter::kVertical, kSplitterWidth);
  // The window is still built when the splitter could not be allocated, unlike the panes and the
  // list.
  if (m_splitter)
    m_splitter->SetCallbacks({nullptr, nullptr, [this](CUI_Splitter&, long) {
                                setModified(0);
                                layoutStatusItems();
                              }});
  const CP_Size area = m_recordsArea->GetFrameSize();
  m_header = new (std::nothrow) CUI_WindowListHeader(m_recordsArea, CP_Rect(0, 0, kHeaderHeight, area.width));
  m_recordList = new (std::nothrow) CRecordList(this, m_recordsArea, CP_Rect(kHeaderHeight, 0, area.height, area.width));
  if (!m_header || !m_recordList) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogView", __LINE__);
    return 0;
  }
  if (!live.categoryShown) m_categoryPane->Hide();

  // The record list's context menu, kept up to date by the menu bar.
  m_contextMenu = loadMenuFromXML(kContextMenuName, applicationResourceModule());
  if (m_contextMenu) {
    if (CUI_MenuBar* bar = CUI_MenuBar::Instance()) bar->addContextMenu(m_contextMenu);
    m_contextMenu->cleanZABItems();
  }
  m_header->SetBindings(true, true, false, true);
  m_recordList->SetBindings(true, true, true, true);
  m_recordList->AttachHeader(m_header);
  // The last value comes back to the callbacks as their user data.
  m_recordList->SetCallbacks(
      {CCatalogRows::getItemInfo, CCatalogRows::drawThumbnailItem, CCatalogSorting::onHeaderEvent, nullptr, this});
  m_recordList->AddListener(this);
  m_recordList->SetDropDestination(true);
  if (m_contextMenu) m_recordList->AttachContextMenu(m_contextMenu);
  // Layouts come before the first setViewMode, which measures the row height from the active
  // layout's columns.
  if (!reloadLayouts(0, 1)) return 0;
  setViewMode(kCmdRows, 1);
  // The preview pane, hidden until it is wanted; without it the window has none.
  createPreviewPane();
  // The information pane, hidden until command 306 shows it.
  if (CApplicationHost* host = getApplicationHost())
    m_infoPane = host->makeInfoPane(this, m_recordsArea, CP_Rect(0, 0, area.height, area.width));

  // Applied only when the saved position and size are both complete; otherwise the window keeps
  // the frame it was created with.
  if (live.left != -1 && live.top != -1 && live.windowWidth > 0 && live.windowHeight > 0) {
    SetLocation({live.left, live.top});
    SetSize({live.windowWidth, live.windowHeight});
  }
  // Replaces the row mode set above when the saved layout mode maps to a command; otherwise the
  // window stays in rows.
  if (const long command = viewCommandOfLayoutMode(live.layoutMode)) setViewMode(command, live.recordsShown);
  // States 2 and 3 are left out, because their placement is restored after Show. The last window
  // is looked up before this one joins the list, so the new position is worked out from another
  // window.
  if (cascade && live.windowState != 2 && live.windowState != 3) {
    CP_Point where{0, 0};
    if (CCatalogView* last = windows->list().empty() ? nullptr : windows->list().back())
      windows->nextCatalogWindowPosition(where, GetFrameSize(), last);
    SetLocation(where);
  }
  windows->list().push_back(this);
  updateTitle();
  Show();
  if (live.windowState == 2 || live.windowState == 3) restoreWindowPlacementOf(GetFrameWindow(), live.windowState, nullptr);
  Select();
  StartIdling();
  m_sorting.applySortAfterOpen(spec);
  if (spec) m_collectionFileState.applySavedLayout(*spec);
  applyListViewSettings();
  // As the application's status-item switch (command 261) says.
  CApplicationHost* host = getApplicationHost();
  showStatusItems(host ? host->statusItemsShown() : 1);
  rememberLastCatalogs(this);
  if (m_recordList->GetItemCount() > 0) m_recordList->SelectOne(0);
  m_recordList->SetTargetSelf();
  // Set after the layout, the sort and the first selection are in place; from now on isReady
  // answers true.
  m_built = 1;
  if (!m_autoSync) {
    m_autoSync.reset(new (std::nothrow) CFolderAutoSync(this));
    // Without automatic synchronisation the window still works, so the error is reported but the
    // build succeeds.
    if (!m_autoSync) uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogView", __LINE__);
  }
  return 1;
}

void CCatalogView::On_WM_SIZE(HWND hwnd, UINT kind, int width, int height) { CP_Window::On_WM_SIZE(hwnd, kind, width, height); }

// A window on a chosen collection file shows the file's name, any other window the names of its
// catalogs, such as "Birds, Maps". Catalogs whose name cannot be read are left out.
void CCatalogView::updateTitle() {
  CXString title;
  if (m_collectionFileState.getCollectionFile() && m_collectionFileState.getFileMode() == CCatalogCollectionFile::kFileModeChosen) {
    // A window on a saved collection file is named by the file.
    std::u16string name = m_collectionFileState.getCollectionFile()->GetFileName().str16();
    // "Trip.cfe" becomes "Trip". The comparison is case-sensitive, and a name made up of the
    // extension alone is kept, so the title does not end up empty.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, u".cfe") == 0) name.resize(name.size() - 4);
    SetTitle(CXString(name));
    return;
  }
  if (m_collection)
    for (long i = 0; i < m_collection->countCatalogs(); ++i) {
      qcore::ICatalog* c = m_collection->getIndCatalog(i)->peekICatalog();
      WCHAR* name = nullptr;
      if (!c || FAILED(c->GetName(&name))) continue;
      if (!title.isEmpty()) title += CXString(u", ");
      title += takeString(name);
    }
  SetTitle(title);
}

// ---- layouts, views and columns

long CCatalogView::buildSuperLayout(long, const std::vector<qcore::ViewSetField>& requests, CColumnLayout& layout,
                                    bool categoryTable) {
  // Fills one layout for all catalogs of the collection. A requested field becomes a column, and
  // each catalog that has the field adds an entry with the UID it uses itself. Returns 0 when a
  // catalog's table layout cannot be read or an entry cannot be added, leaving the layout partly
  // filled.
  layout.m_fields_RemoveAll();
  for (size_t r = 0; r < requests.size(); ++r) {
    const qcore::ViewSetField& request = requests[r];
    for (long i = 0; i < m_collection->countCatalogs(); ++i) {
      CCatalogCollection* cc = m_collection->getIndCatalog(i);
      qcore::ICatalog* c = cc ? cc->peekICatalog() : nullptr;
      if (!c) break;
      CInterfacePtr<qcore::ITableLayout> table;
      if (FAILED(categoryTable ? c->GetCategoryLayout(table.put()) : c->GetRecordLayout(table.put())) || !table) return 0;
      GUID uid = request.uid;
      CXString name = CXString::fromUTF8(request.name);
      WCHAR* ownName = nullptr;
      bool found = false;
      if (!categoryTable && uid == qcore::kFieldCategories) {
        // The categories are accepted without looking in the record table, and their entry is
        // added below with no table.
        found = true;
      } else if (table->HasField(uid) == S_OK) {
        // Reached for S_OK alone; S_FALSE is a success code too, but it goes on to the search by
        // name.
        found = true;
        if (SUCCEEDED(table->GetFieldName(uid, CQuorvel::g_LanguageID, &ownName))) name = takeString(ownName);
      } else {
        // A field of another UID with the same name and type.
        LONG count = 0;
        table->CountFields(&count);
        const CColumnMaster* master = nullptr;
        // A master entry exists only when an earlier catalog has already added this field; then
        // the type must match as well as the name. If one catalog knows "Title" as U and the next
        // has a "Title" of the same type as V, both share column U, and the second catalog's entry
        // holds V.
        const long column = layout.findColumn(request.uid);
        if (column >= 0) master = layout.getMasterFieldEntry(column);
        for (LONG f = 0; f < count && !found; ++f) {
          qcore::tFieldDesc desc{};
          if (FAILED(table->GetFieldAt(f, &desc))) continue;
          WCHAR* fieldName = nullptr;
          if (FAILED(table->GetFieldName(desc.uid, CQuorvel::g_LanguageID, &fieldName))) continue;
          const CXString candidate = takeString(fieldName);
          if (candidate.compareTo(name, 1) != 0) continue;
          if (master && master->type != desc.type) continue;
          uid = desc.uid;
          found = true;
        }
      }
      // A field requested twice, or already entered for this catalog, is not added again.
      if (found && !layout.hasFieldEntry(request.uid, cc->getCatalogID())) {
        const bool categories = !categoryTable && request.uid == qcore::kFieldCategories;
        if (!layout.appendOneField(request.uid, uid, categories ? nullptr : table.get(), cc->getCatalogID(),
                                   static_cast<long>(r), name))
          return 0;
      }
    }
  }
  return 1;
}

// Reads the fields and widths of the three layouts from the current view set, stopping at the
// first kind that fails. Columns are still built and the list still refilled after a failure; the
// result 0 reports it. Cell heights are not measured here unless `viewSwitch` is set, so callers
// apply a view command afterwards.
long CCatalogView::reloadLayouts(long viewSwitch, long refill) {
  bool ok = true;
  for (long kind = 0; kind < 3 && ok; ++kind) {
    ListViewSettings settings;
    ok = m_viewSettings.getListViewSettings(kind, &settings) && buildSuperLayout(kind, settings.fields, m_layouts[kind]);
    m_columnWidths[kind].clear();
    for (const qcore::ViewSetField& f : settings.fields) m_columnWidths[kind].push_back({f.uid, f.size});
  }
  if (viewSwitch) setViewMode(kCmdThumbnails, 1);
  if (!buildColumns()) ok = false;
  if (refill && m_recordList) {
    // Dropped before the list gets its new count, so that rows it asks for are read afresh.
    m_rows.forgetCurrentRecord();
    m_rows.clearRecordCache();
    m_recordList->SetItemCount(m_collection->getCount());
  }
  return ok ? 1 : 0;
}

long CCatalogView::getViewMode() const { return m_recordList ? m_recordList->GetViewMode() : 0; }

// Rebuilds the list's columns from the active layout and marks in the header which of them can be
// sorted. Returns 0 without a list, or when the collection cannot say whether a field is sortable.
long CCatalogView::buildColumns() {
  if (!m_recordList) return 0;
  m_recordList->DeleteAllColumns();
  const CColumnLayout& layout = activeLayout();
  for (long i = 0; i < layout.countColumns(); ++i) {
    const CColumnMaster* master = layout.getMasterFieldEntry(i);
    const bool numeric = master->type == kValueInteger || master->type == kValueReal;
    // Used for a column that has no width in the view set.
    long width = 100;
    for (const auto& [uid, size] : m_columnWidths[m_activeView])
      if (uid == master->uid) width = size;
    m_recordList->InsertColumn(i, master->name, numeric ? kCP_AlignRight : kCP_AlignLeft, width, -1, 0);
  }
  if (m_header) {
    m_header->SetColumns({});
    m_recordList->AttachHeader(m_header);
    for (long i = 0; i < layout.countColumns(); ++i) {
      const GUID& uid = layout.getMasterFieldEntry(i)->uid;
      bool sortable = false;
      if (uid != qcore::kFieldCategories) {
        // S_FALSE means not sortable and is no error. A failure code, or a missing collection
        // interface, ends the function with the remaining columns unmarked.
        HRESULT hr = m_collectionInterface ? m_collectionInterface->CanSortByField(uid) : E_FAIL;
        if (FAILED(hr)) return 0;
        sortable = hr == S_OK;
      }
      // The header's index is one higher than the layout's: layout column 0 is header column 1.
      m_header->SetColumnSortable(i + 1, sortable);
    }
  }
  return 1;
}

// Switches between rows and thumbnails, then measures the cells and places the list. An unknown
// command changes nothing. It is also the way to bring heights up to date after the layouts were
// reloaded, by passing the current command again.
void CCatalogView::setViewMode(long command, long switchTarget) {
  long mode = 0;
  long sizeKind = m_thumbnailSizeKind;
  switch (command) {
    case kCmdThumbnailsLarge: mode = 1, sizeKind = 2; break;
    case kCmdThumbnailsMedium: mode = 1, sizeKind = 1; break;
    case kCmdThumbnailsSmall: mode = 1, sizeKind = 0; break;
    case kCmdRows: mode = 0; break;
    // Keeps the size chosen last, whereas the three sized commands replace it.
    case kCmdThumbnails: mode = 1; break;
    default: return;
  }
  // The information pane gives way to the list unless it keeps its edits.
  if (isInfoPaneVisible()) {
    // Comes before any member is changed: if the pane refuses to close, mode, size and remembered
    // command still match what is on the screen.
    if (!showInfoPane(m_infoPane, 0, 1, nullptr)) return;
  }
  m_rows.forgetCurrentRecord();
  m_rows.clearRecordCache();
  m_lastViewCommand = command;
  m_thumbnailSizeKind = sizeKind;
  m_thumbnailSize = kThumbnailSizes[sizeKind];
  // Must be set before buildColumns, which picks the column widths by it.
  m_activeView = mode;
  buildColumns();
  if (!m_recordList) return;
  CErrorModeScope quiet(2, "CatalogView", __LINE__);
  long h = 0;
  const CColumnLayout& layout = activeLayout();
  CP_Font font;
  Init_SmallSystem_CP_Font(font);
  const long textHeight = font.Height();
  // In rows the tallest text sets the height, in thumbnails the lines add up. With a text height
  // of 13 a row of texts is 16 high; a thumbnail with a picture part of 139 and two lines below it
  // is 139 + 14 + 14 = 167. The steps must match drawRecordCell, or texts are drawn outside their
  // cell.
  for (long i = 0; i < layout.countColumns(); ++i) {
    const DWORD type = layout.getMasterFieldEntry(i)->type;
    if (type == 5 || type == 8) continue;
    if (type == 6) {
      h += m_rows.thumbnailCellHeight(layout.countColumns(), mode) + (i > 0 ? 2 : 0);
    } else if (mode == 0) {
      h = std::max(h, textHeight + 3);
    } else {
      h += textHeight + 1;
    }
  }
  // A layout without drawable columns still gives a height of 1.
  h = std::max(h, 1L);
  if (command == kCmdRows) {
    m_recordList->SetRowHeight(h);
  } else {
    // The list wants the text part by itself: 167 - 139 leaves 28 for the two lines.
    m_recordList->SetThumbnailTextHeight(h - m_rows.thumbnailCellHeight(layout.countColumns(), mode));
    m_recordList->SetThumbnailSize(mode, m_thumbnailSize);
  }
  m_recordList->SetViewMode(mode);
  if (m_header) {
    // Thumbnails have no header: the list takes its place.
    const CP_Rect frame = m_recordList->GetFrame();
    // With a header from 0 to 20 the list starts at 20 in rows and at 0 in thumbnails. Its bottom
    // edge stays put, so the height changes by 20.
    const long top = mode == 0 ? m_header->GetFrame().bottom : m_header->GetFrame().top;
    if (frame.top != top) {
      m_recordList->DoMove(frame.left, top, false);
      m_recordList->ResizeFrameTo(frame.Width(), frame.bottom - top, false);
    }
    if (mode == 0) m_header->Show();
    else m_header->Hide();
    DoRefresh();
  }
  // Positions of the items have changed with their size, so the focused one is brought back into
  // view.
  const long focus = m_recordList->GetFocusItem();
  if (focus >= 0) m_recordList->MakeVisible(focus);
  // buildColumns has set up the header anew, so the sort mark has to be put back.
  if (mode == 0) m_sorting.updateSortHeader(0);
  if (switchTarget) m_recordList->SetTargetSelf();
  m_countsCurrent = 0;
}

// Shows the collection's present records after they changed as a whole, and selects the first.
// While refilling is suspended a window with a list returns at once and keeps its cache, so
// whoever lifts the suspension has to refill.
void CCatalogView::refillRecordList() {
  if (m_listRefillSuspended && m_recordList) return;
  m_rows.forgetCurrentRecord();
  m_rows.clearRecordCache();
  if (!m_recordList || !m_collection) return;
  const long count = m_collection->getCount();
  m_recordList->SetItemCount(0);
  m_recordList->SetItemCount(count);
  if (count > 0) m_recordList->SelectOne(0);
  // The first fill leaves the keyboard target alone; later ones move it to the list when that is
  // visible.
  if (m_firstFillDone && m_recordList->IsVisible()) m_recordList->SetTargetSelf();
  m_firstFillDone = 1;
  m_recordList->DoRefresh();
  updateTitle();
}

// Goes through DoMenuCommand, so plug-ins are offered the command as if the user had chosen it.
// Nothing happens while no view command is remembered.
void CCatalogView::reapplyViewCommand(long) {
  if (m_lastViewCommand >= 0) DoMenuCommand(m_lastViewCommand);
}

// Matters only while the categories column is shown. Both arguments are ignored: the whole cache
// is dropped, not just the records of one catalog.
void CCatalogView::invalidateRecordCache(long, long) {
  if (!m_recordList || activeLayout().findColumn(qcore::kFieldCategories) < 0) return;
  m_rows.forgetCurrentRecord();
  m_rows.clearRecordCache();
  m_recordList->DoRefresh();
}

// ---- commands, messages, idle work

namespace {
constexpr long kCmdDeleteRecords = 14;
constexpr long kCmdRemoveRecords = 130;
constexpr long kMsgCountsChanged = -102;
constexpr long kMsgRecordListChanged = 119;
}  // namespace

// Offers the command to one handler after another; the first that takes it ends the search with 0.
// The order is therefore part of the behaviour, and what nobody takes goes to the base window.
long CCatalogView::DoMenuCommand(long command) {
  // Every command is the Java plug-ins' first.
  if (CApplicationHost* host = getApplicationHost(); host && host->dispatchJavaCommand(command)) return 0;
  if (runPaneCommand(command)) return 0;
  if (command == kCmdChangePassword) {
    m_administration.changePassword();
    return 0;
  }
  // Relies on the administration commands being numbered without a gap for others: a new command
  // placed inside this range would end up here.
  if (command >= kCmdAdminBackup && command <= kCmdAdminRemoveUnused) {
    m_administration.administerCatalog(command);
    return 0;
  }
  switch (command) {
    case kCmdRecordInformation:
      showInfo(1);
      return 0;
    case kCmdCategoryInformation:
      showInfo(0);
      return 0;
    case kCmdInformationPane:
      showInformationInRecordSide();
      return 0;
    case kCmdThumbnailsLarge:
    case kCmdThumbnailsMedium:
    case kCmdThumbnailsSmall:
    case kCmdRows:
    case kCmdThumbnails:
      setViewMode(command, 1);
      return 0;
    default:
      break;
  }
  if (command == kCmdSortAscending || command == kCmdSortDescending) {
    m_sorting.sortRecords(command == kCmdSortDescending);
    return 0;
  }
  if (command >= kCmdSortFieldFirst && command <= kCmdSortFieldLast) {
    m_sorting.sortByFieldCommand(command);
    return 0;
  }
  if (command == 127 || command == 124) {
    // Command 124 opens the category find window, 127 the one for records.
    showFindWindow(command == 124 ? 1 : 0);
    return 0;
  }
  if (command == 125) {
    // Every category again; a category find window counts them.
    if (CP_Window* find = m_findWindows[1]) find->DoMenuCommand(125);
    else if (m_collection && m_collection->findAllCategories(0))
      if (CCategoryWrapper* model = m_categoryPane ? m_categoryPane->getCurrentCategoryModel() : nullptr)
        model->refreshRowCounts(0);
    return 0;
  }
  // Asked before the category model, so a command both know acts on the selected records. Deleting
  // records is withheld from the model altogether.
  if (m_commands.runSelectionCommand(command)) return 0;
  // The category commands go to the model of the tree shown.
  if (CCategoryWrapper* model = m_categoryPane ? m_categoryPane->getCurrentCategoryModel() : nullptr;
      model && command != kCmdDeleteRecords && model->doCategoryCommand(command))
    return 0;
  if (command == kCmdCatalogAssets) {
    startCataloging(nullptr, nullptr, -1, -1, -1);
    return 0;
  }
  if (command == kCmdCatalogingOptions) {
    showCatalogingOptionsDialog(this);
    return 0;
  }
  if (command == kCmdSaveCollection || command == kCmdSaveCollectionAs) {
    CCollectionSpec spec;
    // Nothing is saved when the column widths cannot be gathered into the specification.
    if (m_collectionFileState.saveColumnWidths(spec, 1)) m_collectionFileState.saveCollection(spec, command == kCmdSaveCollectionAs, nullptr, nullptr);
    return 0;
  }
  if (command == kCmdMailCollection) {
    m_collectionFileState.mailCollection();
    return 0;
  }
  if (command == kCmdRedrawWindow) {
    RedrawWindow(GetFrameWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    return 0;
  }
  if (command == kCmdOpenLocalCatalog || command == kCmdOpenServerCatalog || command == kCmdConnectToServer) {
    // The application adds the catalog to this window where the user asks for it.
    if (CApplicationHost* host = getApplicationHost()) host->openCatalogInto(command, this);
    return 0;
  }
  if (command == kCmdPreviewSelectedRecords || command == kCmdPreviewRecords || command == kCmdPrintSelectedRecords ||
      command == kCmdPrintRecords) {
    // Four commands become two flags, preview or print and selected or not:
    // kCmdPrintSelectedRecords gives false and true.
    printRecords(this, command == kCmdPreviewSelectedRecords || command == kCmdPreviewRecords,
                 command == kCmdPreviewSelectedRecords || command == kCmdPrintSelectedRecords);
    return 0;
  }
  return CP_Window::DoMenuCommand(command);
}

// Keeps one find window for records and one for categories. The reference writes straight into the
// slot, so a second call selects the open window, and the destructor finds it there to delete.
long CCatalogView::showFindWindow(long categoryFlag) {
  CP_Window*& find = m_findWindows[categoryFlag ? 1 : 0];
  if (!find) {
    CApplicationHost* host = getApplicationHost();
    if (!host || !m_collection) return 0;
    find = host->openFindWindow(this, categoryFlag);
    if (!find) return 0;
  }
  find->Select();
  return 1;
}

bool CCatalogView::OnKeyDown(long key, CP_Event* event) {
  // The low 16 bits hold the key code; modifier keys such as Ctrl lie above them and are tested on
  // the whole value.
  const long code = key & 0xFFFF;
  if (code < 8 || code > 203) return CP_Window::OnKeyDown(key, event);
  const bool thumbnails = m_recordList && m_recordList->IsVisible() && m_recordList->GetViewMode() != 0;
  switch (code) {
    case 8:
    case kCP_KeyDelete: {
      const long command = (key & kCP_ControlKey) ? kCmdDeleteRecords : kCmdRemoveRecords;
      CP_MenuStatus status;
      // Asks for the menu's state first, so the key does nothing while the command is disabled.
      // The key counts as handled in either case.
      UpdateMenuStatus(command, &status);
      if (status.enabled) DoMenuCommand(command);
      return true;
    }
    case 9:
      // Only with a category pane; this window switches between it and the list.
      if (m_categoryPane && m_categoryPane->IsVisible()) {
        CTreeView* tree = m_categoryPane->getCurrentCategoryTree();
        // Tab moves from the tree to the list, and from any other target to the tree.
        if (tree && CP_M_Commander::gCurrentTarget == tree) {
          CP_M_Commander::SwitchTarget(m_recordList);
        } else {
          CP_M_Commander::SwitchTarget(tree);
        }
      }
      return true;
    case 13:
      openSelection();
      return true;
    case '+':
      if (thumbnails) {
        // Steps one size up through the menu command. At the largest size nothing changes, but the
        // key is still consumed; in row mode it goes on to the base window.
        if (m_thumbnailSizeKind == 0) DoMenuCommand(kCmdThumbnailsMedium);
        else if (m_thumbnailSizeKind == 1) DoMenuCommand(kCmdThumbnailsLarge);
        return true;
      }
      break;
    case '-':
      if (thumbnails) {
        if (m_thumbnailSizeKind == 1) DoMenuCommand(kCmdThumbnailsSmall);
        else if (m_thumbnailSizeKind == 2) DoMenuCommand(kCmdThumbnailsMedium);
        return true;
      }
      break;
    default:
      break;
  }
  return CP_Window::OnKeyDown(key, event);
}

void CCatalogView::openSelection() {
  if (countSelected() == 0) return;
  // Preference 1 previews the selection and any other value than 2 shows its
  // record information; without the information pane the assets open with
  // their application, as 2 asks.
  CQuorvelSession* session = previewSession();
  CApplicationPreferences* prefs = session ? session->getPreferences()->getApplicationPreferences() : nullptr;
  if (prefs && prefs->getDoubleClickOnRecord() == 1) {
    previewSelectedAssets();
    return;
  }
  m_commands.openSelectedWithApplication(nullptr);
}

// The checks run from those that refuse silently to the one that may ask the user. Saving comes
// last, so nobody is asked about it while something else would keep the window open anyway.
bool CCatalogView::OKToCloseWindow() {
  if (CSelectionHelper::IsSelectionHelperRunning()) return false;
  // The window stays until its runs end, then closes.
  if (!m_catalogingThreads.empty()) {
    m_closeWhenCatalogingEnds = 1;
    return false;
  }
  if (!informationMayClose()) return false;
  return m_collectionFileState.askSaveOnClose() == 0;
}

// Status controls get the message first. Messages from the list and from the category tree arrive
// here alike, so the sender is checked where the kinds could be confused.
void CCatalogView::ListenForMessage(const CP_Message& message) {
  if (handleStatusControl(message)) return;
  const bool fromList = message.sender == m_recordList;
  switch (message.kind) {
    case 0:
      if (message.code == kMsgCountsChanged) m_countsCurrent = 0;
      // The category tree's selection, as the plug-ins hear of it.
      if (message.code == kTreeMsgSelectionChanged && !fromList) javaCategorySelectionChanged(this);
      break;
    case kLV_MsgKindSelection:
      // Only marks the counts stale; several selection changes between two idle calls then cost a
      // single count.
      if (fromList) m_countsCurrent = 0;
      if (fromList) javaRecordSelectionChanged(this);
      break;
    case kLV_MsgKindOpen:
      if (message.code == kLV_MsgDoubleClick) openSelection();
      break;
    case kMsgRecordListChanged:
      if (fromList) setModified(0);
      break;
    default:
      break;
  }
}

void CCatalogView::OnIdleSelf(CP_Event*) {
  // Long administration work suspends the windows' idle work.
  if (CCatalogWindows* windows = CCatalogWindows::ofApplication(); windows && !windows->catalogIdleEnabled()) return;
  if (m_layoutChangePending) {
    // Cleared before the work, so a change reported while the layouts are being reloaded is picked
    // up by the next idle call.
    m_layoutChangePending = 0;
    reloadLayouts(0, 0);
    // reloadLayouts has rebuilt the columns only; applying the view command again measures the
    // cell heights for them.
    reapplyViewCommand(0);
  }
  if (!m_categoryTreesCurrent) {
    m_categoryTreesCurrent = 1;
    if (m_categoryPane) {
      m_categoryPane->getCategoryTabManager().refreshCatalogNames();
      m_categoryPane->getCategoryTabManager().rebuildTrees();
    }
  }
  updateMeasurementUnit();
  if (!m_countsCurrent) {
    updateTitle();
    updateCounts();
  }
  if (m_autoSync) m_autoSync->onIdle();
  m_collectionFileState.autoSaveCollection();
}

// ---- preferences and view settings

namespace {
// Puts a backslash before characters that have a meaning in a preferences path, and before the
// backslash itself: a/b[1] becomes a\/b\[1\]. Without it a login name holding a slash or bracket
// would split the path.
std::string escapeOptionsPathPart(const std::string& part) {
  std::string out;
  for (char c : part) {
    if (c == '[' || c == ']' || c == '/' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}
}  // namespace

// The login name ann/x gives /USRS/[UNam]:[ann\/x]. Without a session the last brackets are empty.
std::string CCatalogView::buildUserPreferencesPath() const {
  CQuorvelSession* session = m_collection ? m_collection->peekQuorvelSession() : nullptr;
  return "/USRS/[UNam]:[" + escapeOptionsPathPart(session ? session->getLoginName() : std::string()) + "]";
}

std::string CCatalogView::buildModulePreferencesPath() const {
  return buildUserPreferencesPath() + "/MoPr/[UID ]:[" + kQuorvelPreferenceDomain + "]";
}

void CCatalogView::onRecordViewSettingsChanged() {
  CQuorvelSession* session = m_collection ? m_collection->peekQuorvelSession() : nullptr;
  // The name is copied before load, so that the same view set can be selected again among the
  // settings just read. When load fails, the window goes on with its present layout.
  const std::string current = m_viewSettings.currentViewSet();
  if (!m_viewSettings.load(session)) return;
  m_viewSettings.selectViewSet(current);
  switchToCurrentViewSet();
  fillViewSetPopup();
}

void CCatalogView::onModulePreferencesChanged() {
  switchToCurrentViewSet();
  updateMeasurementUnit();
}

// The order counts: old records are dropped, layouts and columns are rebuilt, the view command
// measures them, and then the list's own settings are applied. The item count stays as it is,
// because the records themselves have not changed. The window is marked as modified.
void CCatalogView::switchToCurrentViewSet() {
  m_rows.forgetCurrentRecord();
  m_rows.clearRecordCache();
  reloadLayouts(0, 0);
  reapplyViewCommand(0);
  applyListViewSettings();
  setModified(0);
}

// True only when the unit really changed. It is called in every idle pass that gets this far, so
// the stale flag, cleared even when no session is found, keeps it cheap until someone sets it
// again.
bool CCatalogView::updateMeasurementUnit() {
  if (!m_measurementUnitsStale) return false;
  m_measurementUnitsStale = 0;
  CQuorvelSession* session = m_collection ? m_collection->peekQuorvelSession() : nullptr;
  if (!session || !session->getPreferences()) return false;
  const auto unit = static_cast<uint8_t>(session->getPreferences()->getApplicationPreferences()->getMeasurement());
  if (unit == m_measurementUnit) return false;
  m_measurementUnit = unit;
  m_rows.forgetCurrentRecord();
  m_rows.clearRecordCache();
  // During buildWindow there is no list yet, and the unit is merely stored.
  if (m_recordList) m_recordList->DoRefresh();
  return true;
}

// True only while thumbnails are visible and the session's preferences ask for the grid; row mode,
// a hidden window or list, or a missing session all answer false.
bool CCatalogView::updateGridResizing() const {
  CQuorvelSession* session = m_collection ? m_collection->peekQuorvelSession() : nullptr;
  return IsVisible() && m_recordList && m_recordList->IsVisible() && m_recordList->GetViewMode() != 0 && session &&
         session->getPreferences() && session->getPreferences()->getApplicationPreferences()->getUseGridForResizing();
}

// A caller can turn drawing off with (0, 0), change the list, and then call (1, 1) for a single
// refresh. Drawing is switched on before the refresh, so that the refresh takes effect.
void CCatalogView::setRecordListDrawing(long on, long redraw) {
  if (!m_recordList) return;
  m_recordList->EnableDrawing(on != 0);
  if (redraw) m_recordList->DoRefresh();
}
