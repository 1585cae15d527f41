/*
 * Puts the record information on screen and steers it: a header and scrolling rows, plus a toolbar
 * when the view sits in its own window. createToolbar builds these parts and has to succeed before
 * the other calls have contents to work on; most of them pass straight through to CInfoContents
 * and do nothing without it. Record switching, selection changes and view-set changes first go
 * through checkUnsavedChanges, where 0 means go on and nonzero means stop and leave the edits
 * alone. List, popup and header report back through ListenForMessage, which tells them apart by
 * sender.
 */
#include "application/info/info_view.h"

#include <algorithm>

#include "application/base/start_state.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/field_format.h"
#include "application/catalog/preferences_dialog.h"
#include "application/catalog/record_list.h"
#include "application/info/info_contents.h"
#include "application/info/info_item.h"
#include "application/info/info_print_view.h"
#include "application/info/info_window.h"
#include "application/info/info_values.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/widgets/wdg_combo_popup.h"
#include "platform/orvik/widgets/wdg_listview.h"
#include "platform/orvik/widgets/wdg_toolbar.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"

namespace {

// The kStr numbers go to infoText, the kCmd numbers arrive as menu commands. The switching
// commands 307 to 310 and 332 to 335 stand as plain numbers in DoMenuCommand and UpdateMenuStatus,
// and CInfoWindow::DoMenuCommand repeats them together with 221, so a changed number has to be
// changed in each of these places.
enum : long {
  kStrFieldColumn = 36009,
  kStrValueColumn = 36010,
  kStrRecords = 36018,
  kStrRecordUnnamed = 36019,
  kStrRecordNamed = 36020,
  kStrCategories = 36021,
  kStrCategoryUnnamed = 36022,
  kStrCategoryNamed = 36023,
  kStrUnsavedQuestion = 36025,
  kStrInWindow = 36046,
  kStrManageTemplates = 36049,
  kStrTemplatesTooltip = 36050,
  kPictureTemplates = 103,
  kToolbarHeight = 30,
  kCmdSave = 221,
  kCmdPrintPreview = 255,
  kCmdPrint = 527,
};


}  // namespace

// Does nothing until SetColumns has supplied both columns. With a header 441 wide and a field
// column of 140, the value column gets 441 - 140 - 1 = 300; a field column wider than the header
// still leaves it 1.
void CInfoHeader::OnSetSize(const CP_Size& size) {
  // The value column takes what the field column leaves.
  if (CountHeaderColumns() == 2)
    SetHeaderColumnWidth(1, std::max(1L, size.width - GetHeaderColumn(0).width - 1));
}

// ---- the template button

CTemplateButton::CTemplateButton(CInfoView* view, CP_Pane* toolbar, const CP_Rect& frame)
    : CP_PictureButton(toolbar, frame, kPictureTemplates), m_view(view) {
  auto* menu = new (std::nothrow) CUI_Menu;
  if (!menu) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "InfoView", __LINE__);
    return;
  }
  menu->initialize(CUI_Menu::getNextMenuID(), CXString());
  AttachPopupMenu(menu);
  // Gives up the creator's reference; from here on the menu is reached through m_popup.
  menu->Release();
}

void CTemplateButton::fillMenu() {
  CUI_Menu* menu = m_popup;
  if (!menu) return;
  while (menu->countMenuItems() > 0) menu->removeMenuItemAt(0);
  CCatalogView* window = m_view->catalogView();
  CSuperCollection* c = window ? window->getCollection() : nullptr;
  CQuorvelSession* session = c ? c->peekQuorvelSession() : nullptr;
  // The items keep the states given here: the command chain does not answer for them.
  auto add = [&](long id, const CXString& name, bool enabled) {
    // False comes back just when the item can't be allocated, which ends the template loop below.
    // The Release after addMenuItem drops the local reference, as with the menu itself.
    auto* item = new (std::nothrow) CUI_MenuItem;
    if (!item) return false;
    item->initialize(id, name);
    item->m_ownState = true;
    item->setEnabled(enabled);
    menu->addMenuItem(-1, item);
    item->Release();
    return true;
  };
  if (session && session->getPreferences()) {
    CMetadataTemplates* templates = session->getPreferences()->getMetadataTemplates();
    const long n = templates->count();
    // Item ids are the template's index plus 1, because OnControlClicked takes 0 and below as
    // nothing chosen: template 0 is item 1, and choosing item 3 applies template 2. The first
    // template that can't be read ends the list.
    for (long i = 0; i < n; ++i) {
      MetadataTemplate t;
      if (!templates->get(i, &t) || !add(i + 1, CXString::fromUTF8(t.name), true)) break;
    }
  }
  // Without templates there is no separator, so the manage item stands alone.
  if (menu->countMenuItems() > 0) menu->addSeparator(-1);
  // Either right is enough. Without a catalog window the item is still listed, but disabled.
  const bool mayManage = window && (window->permissions().hasUserPermission("$ManageUserMetadataTemplates") ||
                                    window->permissions().hasUserPermission("$ViewSharedMetadataTemplate"));
  add(kManageTemplatesItem, infoText(kStrManageTemplates, "Manage Templates..."), mayManage);
}

// The menu is rebuilt at each click, so it shows the templates and rights as they are at that
// moment.
void CTemplateButton::OnControlClicked() {
  fillMenu();
  const long chosen = DoPopupMenuClick();
  if (chosen <= 0) return;
  if (chosen == kManageTemplatesItem) {
    if (CCatalogView* window = m_view->catalogView()) showPreferences(window, "METADATA_TEMPLATES", "", "");
  } else if (CInfoContents* contents = m_view->contents()) {
    contents->applyMetadataTemplate(chosen - 1);
  }
}

// ---- the view

CInfoView::CInfoView(CP_Pane* parent, CP_M_Commander* commander, const CP_Rect& frame)
    : CP_View(parent, frame), CP_M_Commander(commander) {}

CInfoView::~CInfoView() = default;

// CP_Rect takes top, left, bottom, right. In a frame 440 wide the popup starts at 440 - 118 = 322
// and the button spans 294 to 320, which leaves a gap of 2 pixels between them.
void CInfoView::createToolbarPanes(CCatalogView* window, long recordFlag) {
  const CP_Size size = GetFrameSize();
  m_toolbar = new (std::nothrow) CUI_Toolbar(this, CP_Rect(0, 0, kToolbarHeight, 32000), this);
  if (!m_toolbar) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "InfoView", __LINE__);
    return;
  }
  m_toolbar->SetBindings(true, true, false, true);
  m_toolbar->LoadLayout("InfoToolbar", applicationResourceModule());
  // Category windows get the toolbar without the view-set popup and the template button, so both
  // pointers stay null there.
  if (recordFlag) {
    // The record view sets at the right end, the templates left of them.
    const long popupLeft = size.width - 118;
    m_viewSetPopup = new (std::nothrow) CInfoPopup(m_toolbar, CP_Rect(3, popupLeft, 23, popupLeft + 120), this);
    if (!m_viewSetPopup) uerNoError_func(kErrOutOfMemory, 0, 0, 0, "InfoView", __LINE__);
    if (m_viewSetPopup) {
      // Filled before the view starts to listen, so that a value change caused by the filling
      // can't reach ListenForMessage and be taken for a choice of the user.
      window->fillViewSetPopup(m_viewSetPopup);
      m_viewSetPopup->AddListener(this);
      m_viewSetPopup->SetBindings(true, false, false, true);
    }
    const long buttonLeft = popupLeft - 28;
    m_templateButton = new (std::nothrow) CTemplateButton(this, m_toolbar, CP_Rect(3, buttonLeft, 23, buttonLeft + 26));
    if (m_templateButton) {
      m_templateButton->SetBindings(true, false, false, true);
      m_templateButton->SetTitle(infoText(kStrTemplatesTooltip, "Templates"));
    } else {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "InfoView", __LINE__);
    }
  }
  // Idling keeps the navigation buttons current through OnIdleSelf. It starts here, so a view
  // without a toolbar does not ask for idle time.
  StartIdling();
}

void CInfoView::updateNavigationButtons() {
  if (m_toolbar) m_toolbar->UpdateButtonStates();
}

void CInfoView::OnIdleSelf(CP_Event*) { updateNavigationButtons(); }

// Returns 0 just when the contents can't be made or attached; a toolbar or header that could not
// be allocated is tolerated, which is why their pointers are tested wherever they are used. The
// caller deletes a view that returned 0.
long CInfoView::createToolbar(CCatalogView* window, long windowPlacement, long recordFlag, long labelWidth,
                              CInfoWindow* owner) {
  m_window = window;
  m_windowPlacement = windowPlacement;
  m_owner = owner;
  m_recordFlag = recordFlag;
  // An information window follows the window's selection.
  if (windowPlacement && recordFlag && window->getRecordList()) window->getRecordList()->AddListener(this);
  const CP_Size size = GetFrameSize();
  CP_Font font;
  Init_SmallSystem_CP_Font(font);
  const long headerHeight = font.Height() + 6;
  // The window placement's toolbar overlaps the header by 2 pixels.
  long top = 0;
  // With the toolbar the header starts at 30 - 2 = 28, without it at 0.
  if (windowPlacement) {
    createToolbarPanes(window, recordFlag);
    top = kToolbarHeight - 2;
  }
  // The left edge lies at -1, so the header is one pixel wider than the view: 441 for a view of
  // 440. With a label width of 140 the value column starts at 440 + 1 - 140 - 1 = 300, the same
  // width OnSetSize works out later.
  m_header = new (std::nothrow) CInfoHeader(this, CP_Rect(top, -1, top + headerHeight, size.width));
  if (m_header) {
    m_header->SetBindings(true, true, false, true);
    m_header->SetColumns({{infoText(kStrFieldColumn, "Field"), labelWidth, 0, false},
                          {infoText(kStrValueColumn, "Value"), std::max(1L, size.width + 1 - labelWidth - 1), 0, false}});
    m_header->AddListener(this);
  }
  // The maximum keeps the bottom edge from rising above the top when the view is lower than
  // toolbar and header together.
  m_contents = new (std::nothrow)
      CInfoContents(this, CP_Rect(top + headerHeight, 0, std::max(top + headerHeight, size.height), size.width));
  if (!m_contents || !m_contents->attach(window, labelWidth, recordFlag)) {
    if (m_contents) DeleteSubPane(m_contents);
    // The pointer is cleared along with the pane, so later calls on the view find no contents
    // instead of a deleted one.
    m_contents = nullptr;
    return 0;
  }
  m_contents->SetBindings(true, true, true, true);
  return 1;
}

// The window's first load passes mode 0; a changed layout or view set passes 1.
void CInfoView::loadContents(long mode) {
  if (m_contents) m_contents->rebuildRows(mode);
}

CP_Window* CInfoView::infoWindow() { return m_owner; }

// 0 means the caller may go on, 1 that it must stop. Busy contents give 1 without a question. With
// `ask` 0 the method just reports, which is how the Save command gets its state. `answer` may be
// null and is written just when the question was really shown.
long CInfoView::checkUnsavedChanges(long ask, long* answer) {
  if (!m_contents) return 0;
  if (m_contents->isBusy()) return 1;
  if (!m_contents->hasUnsavedChanges()) return 0;
  if (!ask) return 1;
  const long a = dlgShowDialog2(3, infoText(kStrUnsavedQuestion, "Save the changes of the record information?"), 3,
                                4, 2, 0, 3, 0);
  if (answer) *answer = a;
  // A save that fails counts as a stop, so the edits are not replaced by the caller's next step.
  if (a == 3) return m_contents->saveChanges() ? 0 : 1;
  if (a == 4) {
    m_contents->revertChanges();
    return 0;
  }
  // Any answer other than 3 (save) and 4 (revert) keeps the edits and stops the caller.
  return 1;
}

long CInfoView::saveChanges() { return m_contents ? m_contents->saveChanges() : 0; }

// Rows are built at the first call that finds none; after that, loadContents and rebuildOnIdle
// renew them.
long CInfoView::showRecords(const std::vector<RecordKey>& records) {
  if (!m_contents) return 0;
  // The rows follow the view set as it is now.
  if (m_contents->rows().empty()) m_contents->rebuildRows(0);
  return m_contents->showRecords(records);
}

std::vector<RecordKey> CInfoView::shownRecords() const { return m_contents ? m_contents->shownKeys() : std::vector<RecordKey>{}; }

void CInfoView::updateRecordRows(int32_t catalogId, int32_t itemId) {
  // The last argument tells the contents what happened to the record: 0 for changed, 1 for
  // removed, as in removeRecordRows.
  if (m_contents) m_contents->updateRecord(catalogId, itemId, 0);
}

void CInfoView::removeRecordRows(int32_t catalogId, int32_t itemId) {
  if (m_contents) m_contents->updateRecord(catalogId, itemId, 1);
}

void CInfoView::rebuildOnLayoutChange() { loadContents(1); }

void CInfoView::rebuildOnIdle() {
  if (m_contents) m_contents->rebuildOnIdle();
}

void CInfoView::releaseRecords() {
  if (!m_contents) return;
  // Marked first, so that the emptying below already runs with the contents knowing that they are
  // closing.
  m_contents->markClosing();
  m_contents->showRecords({});
}

void CInfoView::releaseContents() { releaseRecords(); }

// The question comes first because switching replaces the shown record. The buttons are refreshed
// even when the user stays.
void CInfoView::runContentsCommand(long command) {
  if (checkUnsavedChanges(1, nullptr) == 0 && m_contents) m_contents->runRecordCommand(command);
  updateNavigationButtons();
}

// A nonzero `force` skips the preferences, but not the question about unsaved edits. Without a
// session or preferences both settings count as on.
void CInfoView::syncToSelection(long force) {
  if (!m_window) return;
  if (!force) {
    long all = 1, follow = 1;
    if (CQuorvelSession* session = m_window->getCollection() ? m_window->getCollection()->peekQuorvelSession() : nullptr;
        session && session->getPreferences()) {
      const CModulePreferences* prefs = session->getPreferences()->getModulePreferences();
      all = m_recordFlag ? prefs->getRecordShowAllInOneWindow() : prefs->getCategoryShowAllInOneWindow();
      // Following the selection is read just when everything shows in one window; if either
      // setting is off, the view stays as it is.
      if (all) follow = m_recordFlag ? prefs->getRecordSynchronizeToSelection() : prefs->getCategorySynchronizeToSelection();
    }
    if (!all || !follow) return;
  }
  // The list's selection has already moved when the user decides to stay, so the window is told to
  // ignore the next change and the view keeps its records.
  if (checkUnsavedChanges(1, nullptr) != 0) {
    m_window->ignoreNextSelectionChange();
    return;
  }
  CRecordList* list = m_window->getRecordList();
  CSuperCollection* collection = m_window->getCollection();
  if (!m_recordFlag || !list || !collection) return;
  const std::vector<long> rows = list->GetSelectedRows();
  // An empty selection leaves the last records on show instead of clearing the view.
  if (rows.empty()) return;
  std::vector<RecordKey> keys;
  for (long row : rows) {
    RecordKey key;
    // Rows without a record key are left out. If none has one, the view is given an empty list and
    // shows no record.
    if (collection->getIndAssetTag(row, &key)) keys.push_back(key);
  }
  showRecords(keys);
}

void CInfoView::takeTarget() {
  if (m_contents) m_contents->SetTargetSelf();
}

CXString CInfoView::buildTitleText(long withWindowTitle) {
  // Stands in when there are no contents. Both choices below are const vectors of the same type,
  // so the reference binds to one of them without a copy, and `none` has to live as long as the
  // reference.
  const std::vector<tInfoItemRec> none;
  const std::vector<tInfoItemRec>& records = m_contents ? m_contents->records() : none;
  const long n = static_cast<long>(records.size());
  CXString name;
  if (n == 1 && records.front().information) {
    WCHAR* s = nullptr;
    // takeString gets the string on success; on failure it is disposed of here, in case the call
    // left one behind.
    if (SUCCEEDED(records.front().information->GetString(qcore::kFieldRecordName, &s))) name = takeString(s);
    else uStringDispose(s);
  }
  CXString title;
  // None and several records share the counting form: with the fallback text, 0 gives "0 records"
  // and 3 gives "3 records". A single record shows its name, or the unnamed text if it has none.
  if (n != 1)
    title.Format(infoText(m_recordFlag ? kStrRecords : kStrCategories, "%d records"), n);
  else if (name.isEmpty())
    title = infoText(m_recordFlag ? kStrRecordUnnamed : kStrCategoryUnnamed, "Record Information");
  else
    title.Format(infoText(m_recordFlag ? kStrRecordNamed : kStrCategoryNamed, "%s"), name);
  // With the fallback texts, 3 records in a window titled Photos give "3 records - Photos".
  if (withWindowTitle && m_window) {
    CXString suffix;
    suffix.Format(infoText(kStrInWindow, "- %s"), m_window->GetTitle());
    title += CXString(u" ") + suffix;
  }
  return title;
}

// In its own window the view sets the title itself; as a pane it has no title bar, so the catalog
// window is asked to update its counts instead.
void CInfoView::updateWindowTitle() {
  if (m_owner) m_owner->SetTitle(buildTitleText(1));
  else if (m_window) m_window->updateCounts();
}

long CInfoView::DoMenuCommand(long command) {
  switch (command) {
    case kCmdSave:
      saveChanges();
      return 0;
    case 307: case 308: case 309: case 310:
    case 332: case 333: case 334: case 335:
      runContentsCommand(command);
      return 0;
    case kCmdPrint:
    case kCmdPrintPreview:
      if (m_contents) printInformation(m_contents, command == kCmdPrintPreview);
      return 0;
    default:
      return CP_M_Commander::DoMenuCommand(command);
  }
}

void CInfoView::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  // While the contents are busy the item's state is left untouched, and the command isn't passed
  // up either.
  if (m_contents && m_contents->isBusy()) return;
  // The values -1 and 0 for missing contents disable both directions: -1 > 0 fails, and so does -1
  // < 0 - 1. With 5 records, index 0 allows only forward and index 4 only back.
  const long index = m_contents ? m_contents->currentIndex() : -1;
  const long count = m_contents ? m_contents->countAll() : 0;
  switch (command) {
    case kCmdSave:
      if (checkUnsavedChanges(0, nullptr) == 1) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      return;
    case 307: case 308: case 332: case 333:
      // A hidden pane does not answer for the switching commands but leaves them to the commanders
      // above it.
      if (!IsVisible()) break;
      if (index > 0) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      return;
    case 309: case 310: case 334: case 335:
      if (!IsVisible()) break;
      if (index < count - 1) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      return;
    case kCmdPrint:
    case kCmdPrintPreview:
      if (m_contents && !m_contents->rows().empty()) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      return;
    default:
      break;
  }
  CP_M_Commander::UpdateMenuStatus(command, enabler);
}

void CInfoView::BeTargetSelf() {
  // While the owning window is being destroyed the target must not move into contents that are
  // about to go.
  if (m_owner && m_owner->CalledFrom_dtor()) return;
  if (m_contents) m_contents->SetTargetSelf();
}

void CInfoView::ListenForMessage(const CP_Message& message) {
  // Other messages of the list are dropped here. The sync is not forced, so the user's preferences
  // decide whether the view follows.
  if (m_window && m_window->getRecordList() && message.sender == m_window->getRecordList()) {
    if (message.kind == kLV_MsgKindSelection) syncToSelection(0);
    return;
  }
  if (m_viewSetPopup && message.sender == m_viewSetPopup) {
    if (message.code != kCP_MsgValueChanged || !m_window) return;
    // Another set: the window's rows follow it (the unsaved edits asked about first).
    const std::string before = m_window->viewSettings().currentViewSet();
    if (checkUnsavedChanges(1, nullptr) != 0) {
      // The popup already shows the new set at this point; it is put back to the one still in
      // force.
      m_viewSetPopup->SetControlVal(m_viewSetPopup->FindMenuItem_Unicode(CXString::fromUTF8(before).getUChars()));
      return;
    }
    m_window->switchViewSettings(m_viewSetPopup);
    // Compared after the switch, so a choice that leaves the same set current does not rebuild the
    // rows.
    if (m_window->viewSettings().currentViewSet() != before) loadContents(1);
    return;
  }
  if (m_header && message.sender == m_header &&
      (message.code == kLH_MsgColumnResizing || message.code == kLH_MsgColumnResized)) {
    // The rows follow the divider during the drag. OnSetSize is called by hand because the
    // header's own size doesn't change, yet the value column has to take up the difference. The
    // width is stored once, when the drag ends.
    const long width = m_header->GetHeaderColumn(0).width;
    if (m_contents && width != m_contents->labelWidth()) m_contents->setLabelWidth(width);
    m_header->OnSetSize(m_header->GetFrameSize());
    if (message.code == kLH_MsgColumnResized && m_window) {
      // Windows and the pane remember separate label widths, and the presence of an owner tells
      // which one this is.
      if (m_owner) m_window->setInfoLabelWidth(width);
      else m_window->setPaneLabelWidth(width);
      m_window->setModified(0);
    }
  }
}

void CInfoView::OnDrawSelf() {
  if (CP_Canvas* canvas = GetCanvas()) canvas->FillRect(CalcLocalFrameRect(), CP_RGB_GRAY_1_COLOR);
}

// ---- the pane and the windows, as the application host makes them

CInfoViewLink* makeInfoPane(CCatalogView* window, CP_Pane* parent, const CP_Rect& frame) {
  // The catalog window is the commander, so commands the pane does not handle go up to it.
  // Placement 0 means no toolbar and no listening to the list; the pane starts hidden and the host
  // shows it.
  auto* view = new (std::nothrow) CInfoView(parent, window, frame);
  if (!view) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "InfoView", __LINE__);
    return nullptr;
  }
  view->Hide();
  view->SetBindings(true, true, true, true);
  if (!view->createToolbar(window, 0, 1, window->getPaneLabelWidth(), nullptr)) {
    parent->DeleteSubPane(view);
    return nullptr;
  }
  return view;
}

CInfoViewLink* openInformationWindow(CCatalogView* window, long records, long alwaysOnTop) {
  CP_Point location;
  CP_Size size;
  long state = 1;
  // Has to come before openInfoWindow, which enters the new window in the list of open ones;
  // afterwards the position would be cascaded from the window itself.
  loadInfoWindowBounds(records, &location, &size, &state);
  CP_S_PaneInfo pane;
  pane.left = location.h, pane.top = location.v, pane.width = size.width, pane.height = size.height;
  CP_S_WindowProperty property(pane, alwaysOnTop ? kCP_WindowTopmost : kCP_WindowDocument);
  auto* w = new (std::nothrow) CInfoWindow(applicationCommander(), property);
  if (!w) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "InfoWindow", __LINE__);
    return nullptr;
  }
  if (!w->openInfoWindow(window, records)) {
    // The destructor also takes the window out of that list, where openInfoWindow entered it
    // before failing.
    delete w;
    return nullptr;
  }
  // The stored location is the window's frame.
  w->SetLocation(location);
  // Minimising or maximising comes after SetLocation, so that the normal position is in place
  // first. State 1 needs no further step.
  if (state == 2 || state == 3) CCatalogView::restoreWindowPlacementOf(w->GetFrameWindow(), state == 3 ? 3 : 2, nullptr);
  return w->view();
}

