#pragma once
// CCatalogView: a catalog window, one MDI child of the main window showing
// one collection of catalogs. The category area (tab strip and trees) and the
// records area side by side, with a splitter between them; the records area
// shows the record list as rows or thumbnail cells.
// The window follows its collection through the core library's notifiers,
// whose callbacks find it again by its serial number.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "application/catalog/catalog_admin.h"
#include "application/catalog/catalog_notifications.h"
#include "application/catalog/collection_files.h"
#include "application/catalog/catalog_rows.h"
#include "application/catalog/field_format.h"
#include "application/catalog/permissions.h"
#include "application/catalog/window_commands.h"
#include "application/catalog/record_cache.h"
#include "application/catalog/view_settings.h"
#include "application/catalog/window_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/ui/ui_window.h"
#include "platform/orvik/widgets/wdg_listview.h"
#include "platform/qcore/notifications.h"
#include "platform/qcore/super_collection.h"
#include "application/catalog/column_layout.h"
#include "application/preview/print_view.h"
#include "application/preview/preview_owner.h"
#include "application/catalog/application_list.h"
#include "application/catalog/desktop_programs.h"
#include "platform/orvik/widgets/wdg_files.h"
#include "platform/qcore/view_sets.h"

class CRecordList;
class CCatalogAssetsLocalThread;
class CCatalogingProgressDialog;
class CFolderAutoSync;
class CP_M_MenuEnabler;
class CUI_Menu;
class CUI_WindowListHeader;
class CCategoryPane;
class CUI_Splitter;
class CCollectionSpec;
class CServer;
namespace qcore {
struct ICatalog;
}
class CStatusItem;
class CP_ComboPopupMenu;
class CP_PictureButton;
class CSelectionHelper;
class CAppEnv;
class COrvikPreviewView;
class CInfoViewLink;
struct tRecordIDGroup;
struct CRelatedRecords;

// The folder of the record query files in the user's application data (made when missing).
std::string queryFolderPath();

// The picture of the search-options button for the quick-search option bits
// 16, 2, 4 and 8.
long searchOptionsPicture(long bits);

// View commands.
enum : long {
  kCmdThumbnailsLarge = 62,
  kCmdThumbnailsMedium = 63,
  kCmdThumbnailsSmall = 64,
  kCmdRows = 65,
  kCmdRedrawWindow = 311,
  kCmdThumbnails = 304,
  kCmdSortAscending = 511,
  kCmdSortDescending = 512,
  kMenuSortFields = 67,
  kCmdSortFieldFirst = 1000,
  kCmdSortFieldLast = 1099,
  kCmdCatalogingOptions = 74,
  kCmdCatalogAssets = 75,
  // Administration (catalog_admin.cpp).
  kCmdAdminBackup = 81,
  kCmdAdminReregister = 82,
  kCmdAdminCompact = 83,
  kCmdAdminDatabaseCheck = 84,
  kCmdAdminOpenAgain = 85,
  kCmdAdminCheck = 86,
  kCmdAdminRebuild = 87,
  kCmdAdminRemoveUnused = 88,
  kCmdChangePassword = 349,
  kCmdSaveCollection = 121,
  kCmdSaveCollectionAs = 122,
  kCmdMailCollection = 123,
  kCmdPreviewSelectedRecords = 254,
  kCmdPreviewRecords = 255,
  kCmdPrintSelectedRecords = 526,
  kCmdPrintRecords = 527,
  kCmdRecordInformation = 90,
  kCmdCategoryInformation = 105,
  kCmdInformationPane = 306,
  kCmdSaveInformation = 221,
};

class CCatalogView : public CP_Window,
                     public CP_M_Listener,
                     public CP_M_Idler,
                     public CCatalogCategorySource,
                     public CPrintPreviewOwner,
                     public CPreviewOwner {
 public:
  CCatalogView(CP_M_Commander* superCommander, const CP_S_WindowProperty& property, const CXString& title,
               long serverConnection);
  ~CCatalogView() override;

  // A new, empty window with the application as its super-commander.
  static CCatalogView* openCatalogWindow(long connect);

  // The collection the window shows; it takes over the reference.
  void setCollection(CSuperCollection* collection);
  CSuperCollection* getCollection() const { return m_collection; }
  qcore::IAssetTagSuperCollection* getCollectionInterface() const { return m_collectionInterface.get(); }
  // Creates the panes, registers the notifiers and shows the window; 1 on
  // success (0: the caller destroys the window).
  // A null spec means the defaults.
  long buildWindow(const CCollectionSpec* spec, long cascade, long suppressTreeDrawing);
  const CatalogWindowState& regularState() const { return m_regularState; }
  const CatalogWindowState& paletteState() const { return m_paletteState; }
  long getSerial() const { return m_serial; }
  bool isBuilt() const { return m_built != 0; }

  // The parts of the window: its rows (the record cache and the cells), the
  // sorting of its collection, the user's permissions, its notifiers.
  CCatalogRows& rows() { return m_rows; }
  CCatalogSorting& sorting() { return m_sorting; }
  const CCatalogSorting& sorting() const { return m_sorting; }
  CCatalogPermissions& permissions() { return m_permissions; }
  const CCatalogPermissions& permissions() const { return m_permissions; }
  CCatalogAdministration& administration() { return m_administration; }
  CCatalogCollectionFile& collectionFile() { return m_collectionFileState; }
  CCatalogCommands& commands() { return m_commands; }
  const CCatalogCollectionFile& collectionFile() const { return m_collectionFileState; }

  // A field's value as text in the window's units and with its categories.
  long formatFieldValue(long kind, long subtype, const GUID& field, long catalog, qcore::IAssetTag* tag, long category,
                        CXString& text);

  // Views, columns and sorting.
  void setViewMode(long command, long switchTarget);
  long reloadLayouts(long viewSwitch, long refill);
  long buildColumns();
  void refillRecordList();
  void updateTitle();
  long getLastViewCommand() const { return m_lastViewCommand; }
  long getViewMode() const;
  const CColumnLayout& activeLayout() const { return m_layouts[m_activeView]; }
  CRecordList* getRecordList() const { return m_recordList; }
  CUI_WindowListHeader* getHeader() const { return m_header; }
  CCategoryPane* getCategoryPane() const { return m_categoryPane; }
  CUI_Menu* getContextMenu() const { return m_contextMenu; }
  void setMeasurementUnit(long unit) { m_measurementUnit = static_cast<uint8_t>(unit); }

  // ---- the panes of the window (catalog_panes.cpp): the category side
  // (tree and its status item) left of the splitter, the record side right
  // of it with one record pane at a time (the record list, the preview pane
  // or the information pane) above the records status item.
  void showRecordList(long show);
  void showPreviewPane(long show);
  void arrangeWindow(long showCategories, long switchTarget);
  void showRecordSide(long show);
  // Shows the record side when no record pane is visible; whether one was.
  long ensureRecordPaneVisible();
  bool isRecordPaneVisible() const;
  // Commands 60 (the category side), 61 (the record side) and 305 (the
  // preview pane in place of the list); false for another command.
  bool runPaneCommand(long command);
  COrvikPreviewView* getPreviewPane() const { return m_previewPane; }
  // CPreviewOwner
  qcore::IAssetTagSuperCollection* previewCollection() override { return m_collectionInterface.get(); }
  CQuorvelSession* previewSession() override;
  CP_RGBColor previewBackground(long inWindow) override;
  void previewSelectRecord(long position) override;
  void previewUpdateCounts() override { updateCounts(); }
  long previewRecordCommand(long command, const PreviewRecordRef& record) override;
  bool previewCommandAllowed(long command) override;
  long previewSelectedCount() override { return countSelected(); }
  std::string previewViewSetName() override;
  bool previewFieldText(const PreviewRecordRef& record, const GUID& field, CXString* text) override;
  // A preview window for each selected record (command 92); the number shown.
  long previewSelectedAssets();
  void closePreviewWindows();

  // ---- the window's title and placement (collection_files.cpp); its
  // collection file is collectionFile().
  // The window title; with `substitute` the characters a file name cannot hold are replaced.
  void getSafeTitle(CXString& out, long substitute, long = 0);
  // Shows a window in a saved state (1 normal, 2 minimized, 3 maximized) at
  // the record's position when one is given.
  static void restoreWindowPlacementOf(HWND window, long state, const CatalogWindowState* record);

  // ---- status items, popups and view sets (catalog_popups.cpp)
  enum : long { kPaneViewSetPopup = 9101, kPaneSortPopup = 9102, kPaneSortButton = 9103, kPaneSearchOptions = 9104 };
  // Shows (creating them on first use) or hides the two status items; the
  // panes above them give up or take back their height.
  void showStatusItems(long show);
  long statusItemsShown() const { return m_statusShown; }
  void layoutStatusItems();
  // The status texts: record counts and the category model's text.
  void updateCounts();
  // Fills `popup` (the status item's when null; an information window's
  // toolbar has one too) with the record view sets and the edit item, the
  // current set chosen. Its choices go through switchViewSettings.
  void fillViewSetPopup(CP_ComboPopupMenu* popup = nullptr);
  // Makes the popup's chosen set current (posted to the main thread from others).
  void switchViewSettings(CP_ComboPopupMenu* popup);
  void rebuildSortMenu(long rebuild);
  void updateSearchOptionsButton();
  bool handleStatusControl(const CP_Message& message);
  // The category view sets changed: every tree reads its set again when it
  // next draws (posted to the main thread from others).
  void updateCategoryViewSettings();
  // The current set's font and background for the record list's form, when
  // the set names them; false when the settings could not be read.
  bool applyListViewSettings();
  bool categoryTreesCurrent() const { return m_categoryTreesCurrent != 0; }
  CStatusItem* getRecordsStatusItem() const { return m_recordsStatus; }
  CStatusItem* getCategoryStatusItem() const { return m_categoryStatus; }
  CP_ComboPopupMenu* getViewSetPopup() const { return m_viewSetPopup; }
  CP_ComboPopupMenu* getSortPopup() const { return m_sortPopup; }
  CP_PictureButton* getSortButton() const { return m_sortButton; }
  CP_PictureButton* getSearchOptionsButton() const { return m_searchOptionsButton; }

  // State the notifications mark.
  void setModified(long /*ignored*/) { m_modified = 1; }
  void clearModified() { m_modified = 0; }
  long isModified() const { return m_modified; }
  long isCollectionEmpty() const { return m_collectionEmpty; }
  void reapplyViewCommand(long reloadInformation);
  void invalidateRecordCache(long catalogId, long removed);

  // The preferences' view sets and module settings changed.
  void onRecordViewSettingsChanged();
  void onModulePreferencesChanged();

  // View settings.
  CViewSettings& viewSettings() { return m_viewSettings; }
  // The current view set, applied again (the layouts and the last view).
  void switchToCurrentViewSet();
  // Rereads the measurement unit when the preferences changed; true when it changed.
  bool updateMeasurementUnit();
  // Whether the window snaps to whole thumbnail cells when sized.
  bool updateGridResizing() const;
  // "/USRS/[UNam]:[login]" and that + "/MoPr/[UID ]:[com.orvik.application.quorvel]".
  std::string buildUserPreferencesPath() const;
  std::string buildModulePreferencesPath() const;
  long measurementUnitsStale() const { return m_measurementUnitsStale; }

  // CCatalogCategorySource: the category tab's model when there is one, else
  // the catalogs of the collection.
  qcore::ICategories* findCategoriesByCatalogID(long catalogId) override;

  // Framework overrides.
  long DoMenuCommand(long command) override;
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override;
  void ListenForMessage(const CP_Message& message) override;
  bool OnKeyDown(long key, CP_Event* event) override;
  bool OKToCloseWindow() override;
  // Return and double click: the selection's preview, application or
  // information, as the preference says (none of them in this build).
  void openSelection();
  void OnIdleSelf(CP_Event* event) override;
  void On_WM_SIZE(HWND hwnd, UINT kind, int width, int height) override;

  // Cataloging (cataloging_runs.cpp). Null assets: the user picks them; a
  // null set: the catalog's set; catalog ID -1: the user picks the catalog;
  // category -1: none; auto-sync category -1: not an auto-sync run. 1 when a
  // run started.
  long startCataloging(const std::vector<std::string>* assets, const CXString* handlingSet, long catalogId,
                       long categoryId, long autoSyncCategoryId);
  // The catalog (its index in the collection) and the set to catalog with;
  // only catalogs that pass canAdministerCatalog for the usage are offered.
  // 1 when chosen.
  long chooseAssetHandlingSet(long option1, long option2, long usage, long* catalogIndex, CXString* handlingSet,
                              const CXString* catalogName);
  long getCatalogHandlingSet(int32_t catalogId, CXString* handlingSet);
  // One processed asset of a run, on the main thread (a call on another thread
  // does nothing): the record becomes a row.
  long notifyCatalogingProgress(long method, int32_t catalogId, const std::string& name, int32_t recordId,
                                const std::string& error, long done, long total);
  // A run of this window began on an asset: its progress window shows it.
  void showCatalogingNotice(CCatalogAssetsLocalThread* thread);
  // The end of a run, on the main thread: the thread is joined and deleted.
  void catalogingThreadDone(CCatalogAssetsLocalThread* thread);
  long countCatalogingThreads() const { return static_cast<long>(m_catalogingThreads.size()); }
  // The progress window of the newest run still going; null when none.
  CCatalogingProgressDialog* currentProgressDialog() const;
  CFolderAutoSync* getAutoSync() const { return m_autoSync.get(); }

  long countSelected() const;
  long countCatalogs() const;
  // The record commands' menu status; false for a command they do not cover.
  bool recordListMenuStatus(long command, CP_M_MenuEnabler* enabler);

  // The window's find windows (categoryFlag 0: records, else categories);
  // a find window clears its place when it goes.
  CP_Window* getFindWindow(long categoryFlag) const { return m_findWindows[categoryFlag ? 1 : 0]; }
  void setFindWindow(CP_Window* window, long categoryFlag) { m_findWindows[categoryFlag ? 1 : 0] = window; }
  // Commands 127 and 124: the find window of the kind, opened once and brought to the front.
  long showFindWindow(long categoryFlag);
  // The category commands' menu status while the category tree is shown.
  bool categoryMenuStatus(long command, CP_M_MenuEnabler* enabler);
  // While set, the window's menu status is not computed.
  void setMenuBusy(long busy) { m_menuBusy = busy; }
  // The number of records the collection reports, 0 without one.
  long countRecords() const;
  // Selects that one row of the record list.
  void selectRecord(long row);
  // The window was built on an enterprise connection.
  bool isEnterpriseConnection() const { return m_enterpriseConnection != 0; }
  // The window's server connection (counted; null for catalogs opened as files).
  void setServerConnection(CServer* server);
  CServer* getServerConnection() const { return m_server; }
  void setRecordListDrawing(long on, long redraw);

  // How many times a row was redrawn because its record changed.
  long rowRedraws() const { return m_rowRedraws; }

  // ---- record information (info_panes.cpp)
  // Shows or hides an information view (the window's pane or the view of one
  // of its information windows); showing fills it with `record`, else with
  // the selection (records) or the selected categories. Hiding asks about
  // unsaved edits first: 0 when they are kept and the view stays.
  long showInfoPane(CInfoViewLink* pane, long show, long records, const RecordKey* record);
  // Record (records nonzero) or category information as the preferences ask:
  // one window, or one per selected item.
  void showRecordInfo(const RecordKey* record, long records);
  void showInfo(long records) { showRecordInfo(nullptr, records); }
  // Brings a window that shows exactly `record` to the front, else opens one.
  long openInfoWindowFor(const RecordKey* record, long alwaysOnTop, long records);
  CInfoViewLink* getInfoPane() const { return m_infoPane; }
  bool isInfoPaneVisible() const;
  // Command 306: the information pane in place of the record list.
  long showInformationInRecordSide();
  // The information windows register themselves while they live.
  const std::vector<CInfoViewLink*>& infoWindows() const { return m_infoWindows; }
  void addInfoWindow(CInfoViewLink* window) { m_infoWindows.push_back(window); }
  void removeInfoWindow(CInfoViewLink* window);
  // The label column of information windows (150 unless the user resized it)
  // and of the pane.
  long getInfoLabelWidth() const { return m_infoLabelWidth; }
  void setInfoLabelWidth(long width) { m_infoLabelWidth = width; }
  long getPaneLabelWidth() const { return m_paneLabelWidth; }
  void setPaneLabelWidth(long width) { m_paneLabelWidth = width; }
  // The next selection change of the record list is not followed once.
  void ignoreNextSelectionChange() { m_ignoreSelectionChange = 1; }
  // The fields of `requests` over the collection's catalogs, by UID or by
  // name and type: of their record tables, or their category tables.
  long buildSuperLayout(long kind, const std::vector<qcore::ViewSetField>& requests, CColumnLayout& layout,
                        bool categoryTable = false);
  // Asks every information view about its unsaved edits; false when one keeps them.
  bool informationMayClose();
  // Closes the information windows and lets the pane's records go (the window goes).
  void closeInformation();
  // The information views hear of a changed, removed or reset record.
  void forwardRecordChange(int32_t catalogId, int32_t recordId, long removed);

 private:
  friend class CCatalogRows;
  friend class CCatalogSorting;
  friend class CCatalogPermissions;
  friend class CCatalogAdministration;
  friend class CCatalogCollectionFile;
  friend class CCatalogCommands;
  friend class CCatalogNotifications;

  void installMenuCallback(long command);
  bool anyRecordPaneVisible() const;
  void layoutPanes();
  void moveAndWidenPane(CP_Pane* pane, long x, long widthChange);
  bool createPreviewPane();
  // The information pane over the records area, or the list and its header.
  void layoutRecordSideForInformation(bool information);

  long m_serial;
  CP_Window* m_findWindows[2] = {};
  std::vector<std::unique_ptr<CCatalogAssetsLocalThread>> m_catalogingThreads;
  long m_closeWhenCatalogingEnds = 0;
  std::unique_ptr<CFolderAutoSync> m_autoSync;
  long m_menuBusy = 0;
  long m_enterpriseConnection = 0;
  CStatusItem* m_categoryStatus = nullptr;
  CStatusItem* m_recordsStatus = nullptr;
  CP_ComboPopupMenu* m_viewSetPopup = nullptr;
  CP_ComboPopupMenu* m_sortPopup = nullptr;
  CP_PictureButton* m_sortButton = nullptr;
  CP_PictureButton* m_searchOptionsButton = nullptr;
  bool m_viewSetEditItem = false;
  long m_statusShown = 0;
  std::vector<GUID> m_sortPopupFields;
  CatalogWindowState m_regularState;
  CatalogWindowState m_paletteState;
  long m_serverConnection;
  long m_built = 0;
  long m_modified = 0;
  long m_collectionEmpty = 0;
  long m_countsCurrent = 0;
  long m_categoryTreesCurrent = 1;
  long m_layoutChangePending = 0;
  long m_lastViewCommand = -1;
  uint8_t m_measurementUnit = 0;
  long m_thumbnailSizeKind = 1;
  long m_thumbnailSize = 128;
  long m_rowRedraws = 0;
  std::unique_ptr<CQuorvelSession> m_ownSession;  // the session of related records, kept by their window
  long m_listRefillSuspended = 0;
  long m_firstFillDone = 0;

  CSuperCollection* m_collection = nullptr;
  CInterfacePtr<qcore::IAssetTagSuperCollection> m_collectionInterface;
  CRecordList* m_recordList = nullptr;
  CUI_WindowListHeader* m_header = nullptr;
  CCategoryPane* m_categoryPane = nullptr;
  CP_Pane* m_recordsArea = nullptr;
  COrvikPreviewView* m_previewPane = nullptr;
  CUI_Splitter* m_splitter = nullptr;
  long m_closing = 0;
  CUI_Menu* m_contextMenu = nullptr;
  long m_categoryWidth = 0;


  CInfoViewLink* m_infoPane = nullptr;  // a sub-pane of the records area
  std::vector<CInfoViewLink*> m_infoWindows;
  long m_infoLabelWidth = 150;
  long m_paneLabelWidth = 150;
  long m_ignoreSelectionChange = 0;

  CViewSettings m_viewSettings;
  std::vector<std::pair<GUID, long>> m_columnWidths[3];  // per view kind, from the view set
  long m_measurementUnitsStale = 1;
  CColumnLayout m_layouts[3];
  long m_activeView = 0;


  CServer* m_server = nullptr;

  CCatalogRows m_rows{*this};
  CCatalogSorting m_sorting{*this};
  CCatalogPermissions m_permissions{*this};
  CCatalogAdministration m_administration{*this};
  CCatalogCollectionFile m_collectionFileState{*this};
  CCatalogCommands m_commands{*this};
  // Last: its notifiers go before the parts their handlers use.
  CCatalogNotifications m_notifications{*this};
};
