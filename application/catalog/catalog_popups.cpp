// The status items of a catalog window with their controls: the record
// counts with the view-set popup, the sort-field popup and the sort
// direction button, and the category status text with the search-options
// button; switching the record view set.

#include <algorithm>
#include <functional>
#include <map>

#include "application/catalog/catalog_view.h"
#include "application/catalog/info_panes.h"
#include "application/preview/preview_view.h"
#include "application/catalog/preferences_dialog.h"
#include "application/catalog/record_list.h"
#include "application/catalog/status_item.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_wrapper.h"
#include "application/base/start_state.h"
#include "application/catalog/catalog_windows.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/thread_action.h"
#include "platform/orvik/widgets/wdg_combo_popup.h"
#include "platform/orvik/widgets/wdg_controls.h"
#include "platform/orvik/widgets/wdg_pictures.h"
#include "platform/orvik/widgets/wdg_splitter.h"
#include "platform/win32/controls/resource_api.h"
#include "platform/win32/kernel/module.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/record_table.h"
#include "platform/qcore/session.h"

namespace {

constexpr const char* kStrings = "Strings";
constexpr long kStrOf = 40402;
constexpr long kStrSelected = 40401;
constexpr long kStrRecords = 40405;
constexpr long kStrEditViewSets = 32999;
constexpr long kStrUnsorted = 52145;
constexpr long kPopupWidth = 120;
// Counted from left edge to left edge, so two popups 120 wide keep 4 pixels between them.
constexpr long kPopupGap = 124;
constexpr long kButtonSize = 18;

// Falls back to the given English text when the string resource cannot be loaded, so a menu item
// or count is not left blank.
CXString text(long number, const char* fallback) {
  CXString s;
  if (!s.loadRsrc(kStrings, number, 0)) s = CXString(fallback);
  return s;
}

// A view-set switch asked for on another thread, run on the main thread for
// the window that still has that serial number.
class CSwitchViewSettingsAction final : public CThreadAction {
 public:
  // Keeps the serial number instead of a pointer, because the window may be gone by the time the
  // main thread runs the action. The lookup in doAction then finds no window and nothing happens.
  explicit CSwitchViewSettingsAction(long serial) : CThreadAction(0, 1), m_serial(serial) {}
  long doAction() override {
    // The null popup makes switchViewSettings use the window's own view-set popup. As this already
    // runs on the main thread, the call does the switch and does not post another action.
    if (CCatalogView* window = CCatalogWindows::findBySerial(m_serial)) window->switchViewSettings(nullptr);
    return 1;
  }

 private:
  long m_serial;
};

// The pictures of the status items' buttons (101, 102, 255-280) from the
// program's resources, loaded once each.
void drawStatusPicture(CP_Canvas* canvas, long id, const CP_Rect& r) {
  static std::map<long, HBITMAP> loaded;
  // A new id is entered with a null bitmap before loading. If the load fails, the null stays in
  // the map, so that id is not tried again and draws nothing.
  auto [at, fresh] = loaded.try_emplace(id, nullptr);
  if (fresh) at->second = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
  if (!at->second) return;
  // Centres a 16 by 16 picture in the button; the rectangle takes top, left, bottom, right. A
  // button from 2 to 20 gets its picture from 2 + (18 - 16) / 2 = 3 to 2 + (18 + 16) / 2 = 19.
  const CP_Rect picture(r.top + (r.Height() - 16) / 2, r.left + (r.Width() - 16) / 2, r.top + (r.Height() + 16) / 2,
                        r.left + (r.Width() + 16) / 2);
  CP_Picture::DrawFromNativeBitmap(canvas, at->second, picture);
}

// Brings updateCategoryViewSettings to the main thread by window serial, in the same way as the
// view-set switch above.
class CUpdateCategoryViewSettingsAction final : public CThreadAction {
 public:
  explicit CUpdateCategoryViewSettingsAction(long serial) : CThreadAction(0, 1), m_serial(serial) {}
  long doAction() override {
    if (CCatalogView* window = CCatalogWindows::findBySerial(m_serial)) window->updateCategoryViewSettings();
    return 1;
  }

 private:
  long m_serial;
};

}  // namespace

// May be called on any thread; off the main thread it only posts an action that calls it again
// there. The rebuilding is not done here: the trees and the information windows are marked and
// catch up later.
void CCatalogView::updateCategoryViewSettings() {
  if (!cthIsMainThread()) {
    auto* action = new (std::nothrow) CUpdateCategoryViewSettingsAction(m_serial);
    if (!action) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogView", __LINE__);
      return;
    }
    // A false result means the action was not taken over, so it is still owned here and must be
    // deleted. After success it must not be touched again.
    if (!action->executeInMainThreadInternal()) delete action;
    return;
  }
  // A window that is closing gets no new idle work.
  if (m_closing) return;
  m_categoryTreesCurrent = 0;  // the trees are rebuilt with their sets at the next idle turn
  for (CInfoViewLink* window : m_infoWindows)
    if (!window->showsRecordInformation()) window->rebuildOnIdle();
  if (m_recordList) setModified(0);
}

// Returns false when there is no list or no settings were found for the view mode, and true
// otherwise, even if nothing had to be changed.
bool CCatalogView::applyListViewSettings() {
  if (!m_recordList) return false;
  ListViewSettings settings;
  // View mode 0 has its own settings; all other modes share set 1.
  if (!m_viewSettings.getListViewSettings(getViewMode() == 0 ? 0 : 1, &settings)) return false;
  // Without a look of its own the view set leaves the list's present font and colours untouched.
  if (!settings.ownLook) return true;
  m_recordList->SetFont(settings.font);
  m_recordList->SetBackgroundColor(settings.background);
  m_recordList->SetTextColor(settings.textColour);
  m_recordList->DoRefresh();
  return true;
}

// Maps the search flags 2, 4, 8 and 16 to one of twelve picture ids; other bits are ignored. Bit 8
// matters only together with bit 4. For example, 0x14 is 16 + 4, which gives 278, and 14 is 2 + 4
// + 8, which gives 271.
long searchOptionsPicture(long bits) {
  const bool b16 = bits & 16, b2 = bits & 2, b4 = bits & 4, b8 = bits & 8;
  if (b16) {
    if (!b2) return !b4 ? 255 : (b8 ? 259 : 278);
    return b4 ? (b8 ? 277 : 276) : 279;
  }
  if (b2) return b4 ? (b8 ? 271 : 275) : 274;
  return b4 ? (b8 ? 280 : 273) : 256;
}

// The status items are made on the first call that shows them and are kept from then on; hiding
// only hides them. Each later call adjusts the panes if the state changed, then lays out the items
// and refreshes their texts.
void CCatalogView::showStatusItems(long show) {
  if (!m_categoryPane || !m_recordsArea) return;
  if (show && !m_categoryStatus) {
    // The static initialiser runs once for the whole program, so the drawer is registered before
    // the first picture button is made and not again for further windows.
    static const bool drawerSet = (CP_PictureButton::SetPictureDrawer(drawStatusPicture), true);
    (void)drawerSet;
    const CP_Size size = GetFrameSize();
    const long top = size.height - kStatusItemHeight;
    m_categoryStatus = new (std::nothrow) CStatusItem(this, CP_Rect(top, 0, size.height, m_categoryWidth));
    const long left = m_recordsArea->GetFrame().left;
    m_recordsStatus = new (std::nothrow) CStatusItem(this, CP_Rect(top, left, size.height, size.width));
    if (!m_categoryStatus || !m_recordsStatus) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogView", __LINE__);
      return;
    }
    m_categoryStatus->SetBindings(false, true, true, false);
    m_recordsStatus->SetBindings(false, true, true, true);
    // The records item: the view-set popup at its right end, the sort-field
    // popup 124 pixels to its left and the sort direction button before them.
    const long width = m_recordsStatus->GetFrameSize().width;
    // Controls are placed from the right end towards the left, each position depending on the one
    // before. In an item 400 wide the view-set popup starts at 278, the sort popup at 154 and the
    // direction button at 154 - 18 - 4 = 132. In a narrow item the positions stop at 0 instead of
    // going negative.
    const long aLeft = std::max(0L, width - kPopupWidth - 2);
    m_viewSetPopup = new (std::nothrow) CP_ComboPopupMenu(m_recordsStatus, CP_Rect(2, aLeft, 20, aLeft + kPopupWidth), kPaneViewSetPopup);
    const long bLeft = std::max(0L, aLeft - kPopupGap);
    m_sortPopup = new (std::nothrow) CP_ComboPopupMenu(m_recordsStatus, CP_Rect(2, bLeft, 20, bLeft + kPopupWidth), kPaneSortPopup);
    const long buttonLeft = std::max(0L, bLeft - kButtonSize - 4);
    m_sortButton = new (std::nothrow)
        CP_PictureButton(m_recordsStatus, CP_Rect(2, buttonLeft, 2 + kButtonSize, buttonLeft + kButtonSize), 101, kPaneSortButton);
    const long searchLeft = std::max(0L, m_categoryWidth - kButtonSize - 2);
    m_searchOptionsButton = new (std::nothrow) CP_PictureButton(
        m_categoryStatus, CP_Rect(2, searchLeft, 2 + kButtonSize, searchLeft + kButtonSize), 271, kPaneSearchOptions);
    if (!m_viewSetPopup || !m_sortPopup || !m_sortButton || !m_searchOptionsButton) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogView", __LINE__);
      return;
    }
    // The window listens to all four controls, and handleStatusControl tells them apart by sender.
    // The casts give the four pointers the one type that the list needs.
    for (CP_M_Broadcaster* b : {static_cast<CP_M_Broadcaster*>(m_viewSetPopup), static_cast<CP_M_Broadcaster*>(m_sortPopup),
                                static_cast<CP_M_Broadcaster*>(m_sortButton),
                                static_cast<CP_M_Broadcaster*>(m_searchOptionsButton)})
      b->AddListener(this);
    m_recordsStatus->setControls(kPopupWidth, m_viewSetPopup, m_sortPopup, m_sortButton);
    m_categoryStatus->setControls(0, nullptr, nullptr, m_searchOptionsButton);
    m_sortButton->SetValue(m_sorting.getSortDirection() ? 1 : 0);
    m_recordsStatus->setButtonPicture(102);
    // Both items start hidden; the code below shows each one only if its pane is visible.
    m_categoryStatus->Hide();
    m_recordsStatus->Hide();
    fillViewSetPopup();
    // The 1 forces the sort-field table to be read afresh, even if it already has entries.
    rebuildSortMenu(1);
    updateSearchOptionsButton();
  }
  const bool wanted = show != 0;
  // The panes are resized only when the state really changes. Without this test, a second call to
  // show would shrink them again.
  if (wanted != (m_statusShown != 0)) {
    // Showing takes the item's height from both panes, and one pixel more from the records area.
    // Hiding gives back exactly the same amounts, so the panes return to their earlier size.
    const long records = wanted ? -(kStatusItemHeight + 1) : kStatusItemHeight + 1;
    const long categories = wanted ? -kStatusItemHeight : kStatusItemHeight;
    m_recordsArea->ResizeFrameBy(0, records);
    m_categoryPane->ResizeFrameBy(0, categories);
    m_statusShown = wanted ? 1 : 0;
  }
  if (m_categoryStatus) {
    if (wanted && m_categoryPane->IsShown()) m_categoryStatus->Show();
    else m_categoryStatus->Hide();
    if (wanted && m_recordsArea->IsShown()) m_recordsStatus->Show();
    else m_recordsStatus->Hide();
  }
  // Must follow the resizing and the showing, since the layout reads the panes' frames and
  // visibility.
  layoutStatusItems();
  updateCounts();
  DoRefresh();
}

void CCatalogView::layoutStatusItems() {
  if (!m_categoryStatus || !m_recordsStatus || !m_recordsArea) return;
  const CP_Size size = GetFrameSize();
  // A hidden category pane counts as width 0.
  const long categoryWidth = m_categoryPane && m_categoryPane->IsShown() ? m_categoryPane->GetFrameSize().width : 0;
  const long left = m_recordsArea->GetFrame().left;
  const CP_Rect c = m_categoryStatus->GetFrame();
  // MoveBy takes distances, so the present position is subtracted from the wanted one; an item
  // already in place moves by 0.
  m_categoryStatus->MoveBy(-c.left, size.height - kStatusItemHeight - c.top, false);
  // With the records area hidden, the category item takes the full width of the window.
  m_categoryStatus->ResizeFrameTo(m_recordsArea->IsShown() ? categoryWidth : size.width, kStatusItemHeight, false);
  const CP_Rect r = m_recordsStatus->GetFrame();
  m_recordsStatus->MoveBy(left - r.left, size.height - kStatusItemHeight - r.top, false);
  m_recordsStatus->ResizeFrameTo(std::max(0L, size.width - left), kStatusItemHeight, false);
}

// Builds the text in steps, where a later source replaces an earlier one: the plain counts, then
// the selection or the information pane's title, then the preview pane's status text.
void CCatalogView::updateCounts() {
  // Only the counts written here are current: a title set on its own (as a
  // refilled list sets it) leaves them to the next idle turn.
  m_countsCurrent = 1;
  if (!m_recordsStatus || !m_collection) return;
  const long rows = m_collection->getCount();
  long records = 0;
  // The total is summed over the catalogs in the collection; an entry without a catalog behind it
  // adds nothing.
  for (long i = 0; i < m_collection->countCatalogs(); ++i)
    if (qcore::Catalog* c = m_collection->getIndCatalog(i)->getCatalog()) records += static_cast<long>(c->records().count());
  CXString counts;
  // With 12 rows listed out of 340 records this reads "12 of 340 records", and with three rows
  // selected "12 of 340 records (3 selected)".
  counts.Format("%d %s %d %s", rows, text(kStrOf, "of"), records, text(kStrRecords, "records"));
  const long selected = m_recordList ? m_recordList->CountSelected() : 0;
  if (isInfoPaneVisible()) {
    // The information pane names the records it shows.
    counts = m_infoPane->buildTitle(0);
  } else if (selected > 0) {
    CXString withSelection;
    withSelection.Format("%s (%d %s)", counts, selected, text(kStrSelected, "selected"));
    counts = withSelection;
  }
  // The preview pane, when shown, names its record.
  if (m_previewPane && m_previewPane->IsVisible()) counts = m_previewPane->getStatusText();
  m_recordsStatus->setText(counts);
  CXString categories;
  // Without a pane or a main model the text stays empty, which clears what the item showed before.
  if (m_categoryPane)
    if (CCategoryWrapper* model = m_categoryPane->getCategoryTabManager().getMainModel()) model->getStatusText(categories);
  m_categoryStatus->setText(categories);
}

// Refills the given popup, or the window's own when none is given, and then marks the current view
// set in it.
void CCatalogView::fillViewSetPopup(CP_ComboPopupMenu* popup) {
  if (!popup) popup = m_viewSetPopup;
  if (!popup) return;
  popup->RemoveAllMenuItems();
  std::vector<CXString> names;
  std::string name;
  for (long i = 0; m_viewSettings.getViewSetName(i, &name); ++i) names.push_back(CXString::fromUTF8(name));
  const bool mayEdit = m_permissions.hasUserPermission("$ViewSharedRecordViewSet") || m_permissions.hasUserPermission("$ManageUserRecordViewSet");
  // Names are sorted only when there is no edit item; otherwise they keep the order of the view
  // settings.
  if (!mayEdit)
    std::stable_sort(names.begin(), names.end(), [](const CXString& a, const CXString& b) { return a.compareTo(b, 1) < 0; });
  for (const CXString& n : names) popup->AppendMenuItem(n);
  // The edit item has to stay last, because switchViewSettings recognises it by its position.
  if (mayEdit) popup->AppendMenuItem(text(kStrEditViewSets, "Edit View Sets..."));
  m_viewSetEditItem = mayEdit;
  popup->SetControlVal(popup->FindMenuItem_Unicode(CXString::fromUTF8(m_viewSettings.currentViewSet()).getUChars()));
}

// Reads the popup's choice and makes it the current view set. A call from another thread is posted
// to the main thread without its popup, so the window's own popup is read there.
void CCatalogView::switchViewSettings(CP_ComboPopupMenu* popup) {
  if (!cthIsMainThread()) {
    auto* action = new (std::nothrow) CSwitchViewSettingsAction(m_serial);
    if (!action) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogView", __LINE__);
      return;
    }
    if (!action->executeInMainThreadInternal()) delete action;
    return;
  }
  // Setting the popup's value further down can report a value change, which handleStatusControl
  // would send back here. The flag stops that second entry. It is shared by all windows and needs
  // no lock, as only the main thread gets this far.
  static bool s_switching = false;
  if (s_switching) return;
  s_switching = true;
  if (!popup) popup = m_viewSetPopup;
  if (popup) {
    const long chosen = popup->GetControlVal();
    const CXString name = popup->GetItemText(chosen);
    // The edit item opens the view-set preferences, which this client does
    // not have; the popup shows the current set again.
    const bool editItem = m_viewSetEditItem && chosen == popup->CountMenuItems();
    if (editItem) {
      popup->SetControlVal(popup->FindMenuItem_Unicode(CXString::fromUTF8(m_viewSettings.currentViewSet()).getUChars()));
      showPreferences(this, "RECORD_VIEW_SETS", viewSetsSubPage(false, false, false, m_lastViewCommand == kCmdRows ? 65 : 0),
                      m_viewSettings.currentViewSet());
    } else if (chosen > 0 && name.getUTF8() != m_viewSettings.currentViewSet()) {
      // The set must be selected first, since switchToCurrentViewSet is given no name and works
      // from the current one.
      m_viewSettings.selectViewSet(name.getUTF8());
      switchToCurrentViewSet();
      setModified(0);
    }
    // Shows whichever set is current now, so popup and settings agree even if the choice was not
    // taken up.
    popup->SetControlVal(popup->FindMenuItem_Unicode(CXString::fromUTF8(m_viewSettings.currentViewSet()).getUChars()));
  }
  s_switching = false;
}

namespace {
// While the sort menu is rebuilt, its choice of the current field is shown,
// not chosen: it must not sort the records again.
bool s_building = false;
}  // namespace

// Refills the sort popup and the list of field ids that goes with it. Both must be rebuilt
// together, because a menu choice is turned into a field by its position.
void CCatalogView::rebuildSortMenu(long rebuild) {
  if (!m_sortPopup) return;
  if (s_building) return;
  s_building = true;
  if (m_sorting.sortFieldTable().empty() || rebuild) {
    // The menu filled here is dropped at the end of the block; what counts afterwards is the
    // sort-field table read below.
    CUI_Menu scratch;
    CCatalogSorting::fillSortFieldMenu(&scratch, this);
  }
  m_sortPopup->RemoveAllMenuItems();
  m_sortPopup->AppendMenuItem(text(kStrUnsorted, "Unsorted"));
  // Item 1 stands until the loop finds the field the collection is sorted by.
  m_sortPopup->SetControlVal(1);
  GUID field{};
  long direction = 0, sorted = 0;
  {
    CErrorModeScope quiet(2, "CatalogView", __LINE__);
    sorted = m_collection ? m_collection->getCurrentSort(&field, &direction) : 0;
  }
  m_sortPopupFields.clear();
  for (const SortFieldEntry& e : m_sorting.sortFieldTable()) {
    // Fields that cannot be sorted are left out, so item numbers do not follow the table's
    // indexes. m_sortPopupFields holds the id for each item instead: entry 0 belongs to item 2,
    // entry 1 to item 3.
    if (!e.sortable) continue;
    const long item = m_sortPopup->AppendMenuItem(e.name);
    m_sortPopupFields.push_back(e.uid);
    if (sorted && e.uid == field) m_sortPopup->SetControlVal(item);
  }
  if (m_sortButton) m_sortButton->SetValue(m_sorting.getSortDirection() ? 1 : 0);
  s_building = false;
}

// Without a collection or a session the flags are taken as 0x14, which shows picture 278.
void CCatalogView::updateSearchOptionsButton() {
  if (!m_searchOptionsButton) return;
  long bits = 0x14;
  if (m_collection)
    if (CQuorvelSession* session = m_collection->peekQuorvelSession())
      bits = session->getPreferences()->getApplicationPreferences()->getSearchFlags();
  m_searchOptionsButton->SetPictureID(searchOptionsPicture(bits));
}

// Returns true when the message came from one of the status controls and needs no further handling
// by the caller.
bool CCatalogView::handleStatusControl(const CP_Message& message) {
  if (!m_recordsStatus) return false;
  if (message.sender == m_viewSetPopup && message.code == kCP_MsgValueChanged) {
    switchViewSettings(m_viewSetPopup);
    return true;
  }
  if (message.sender == m_sortPopup && message.code == kCP_MsgValueChanged) {
    // The change comes from rebuildSortMenu marking the current field; it counts as handled but
    // must not sort.
    if (s_building) return true;
    const long chosen = m_sortPopup->GetControlVal();
    // Item 1 is the unsorted entry and has no field id, so fields begin at item 2. With five
    // fields, items 2 to 6 give indexes 0 to 4.
    if (chosen >= 2 && chosen - 2 < static_cast<long>(m_sortPopupFields.size()))
      m_sorting.sortByField(m_sortPopupFields[size_t(chosen - 2)]);
    return true;
  }
  if (message.sender == m_sortButton && message.code == kCP_MsgClicked) {
    // Each click asks for the opposite direction. The button is then set from the sorting object,
    // so it shows the direction that is really in force.
    m_sorting.sortRecords(m_sorting.getSortDirection() ? 0 : 1);
    m_sortButton->SetValue(m_sorting.getSortDirection() ? 1 : 0);
    return true;
  }
  return message.sender == m_searchOptionsButton;
}
