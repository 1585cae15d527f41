/*
 * Gives the record or category information a window of its own and remembers where it stood. Each
 * kind has a list of open windows, newest last: openInfoWindow adds to it, the destructor removes
 * from it, and loadInfoWindowBounds reads it to choose between the stored placement and a cascade.
 * The placement is written when the list of its kind becomes empty, so the preference describes
 * the last window closed. Closing and a few commands are passed on to the CInfoView inside.
 */
#include "application/info/info_window.h"

#include <algorithm>
#include <cstring>

#include "application/base/start_state.h"
#include "application/catalog/catalog_view.h"
#include "application/info/info_contents.h"
#include "application/info/info_view.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/win32/user/user_structs.h"
#include "platform/win32/user/user_styles.h"
#include "platform/win32/user/window_geometry.h"

namespace {

constexpr long kCmdClose = 41;
constexpr long kCmdCloseWindow = 47;
constexpr long kCascadeStep = 20;

// Returns the list itself, not a copy: openInfoWindow and the destructor change it through this
// reference.
std::vector<CInfoWindow*>& windowList(bool records) {
  static std::vector<CInfoWindow*> recordWindows, categoryWindows;
  return records ? recordWindows : categoryWindows;
}

// Written byte by byte, lowest first, so the stored form does not depend on the machine's byte
// order. The unsigned copy makes the shifts work on the plain bit pattern: -2 becomes FE FF FF FF,
// and get32 turns it back into -2.
void put32(uint8_t* at, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(u >> (8 * i));
}
int32_t get32(const uint8_t* at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t(at[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

}  // namespace

// The offsets must match those in unpackInfoWindowPlacement. The default state 1 and left 40 begin
// the record with 01 00 00 00 28 00 00 00.
std::array<uint8_t, 20> packInfoWindowPlacement(const InfoWindowPlacement& p) {
  std::array<uint8_t, 20> out{};
  put32(&out[0], p.state);
  put32(&out[4], p.left);
  put32(&out[8], p.top);
  put32(&out[12], p.width);
  put32(&out[16], p.height);
  return out;
}

bool unpackInfoWindowPlacement(const std::vector<uint8_t>& bytes, InfoWindowPlacement* out) {
  // On refusal `out` keeps its former values, which lets a caller fill it with defaults
  // beforehand.
  if (bytes.size() != 20 || !out) return false;
  out->state = get32(&bytes[0]);
  out->left = get32(&bytes[4]);
  out->top = get32(&bytes[8]);
  out->width = get32(&bytes[12]);
  out->height = get32(&bytes[16]);
  return true;
}

const std::vector<CInfoWindow*>& CInfoWindow::openWindows(bool records) { return windowList(records); }

// All three results are first set from the defaults of InfoWindowPlacement (40, 40, 440 by 520,
// normal), so a missing preference needs no handling of its own.
void loadInfoWindowBounds(long records, CP_Point* location, CP_Size* size, long* state) {
  InfoWindowPlacement placement;
  *location = {placement.left, placement.top};
  *size = {placement.width, placement.height};
  *state = 1;
  const std::vector<CInfoWindow*>& open = windowList(records != 0);
  if (open.empty()) {
    std::vector<uint8_t> bytes(20);
    if (CPrefs::getPrefBinary(records ? kRecordInfoPlacementPref : kCategoryInfoPlacementPref, bytes.data(), bytes.size()) &&
        unpackInfoWindowPlacement(bytes, &placement)) {
      CP_Point at{placement.left, placement.top};
      // The position is fitted for a piece of 100 by 40, not for the window's full size, so a
      // large window may still reach past the screen's edge.
      CUI_MDIMainWindow::AdjustWindowPosToScreen(at, CP_Size(100, 40));
      *location = at;
      // A stored width or height of 0 or less keeps the default size, and a state outside 1 to 3
      // becomes 1.
      if (placement.width > 0 && placement.height > 0) *size = {placement.width, placement.height};
      *state = placement.state >= 1 && placement.state <= 3 ? placement.state : 1;
    }
    return;
  }
  // Cascaded from the newest open window of the kind.
  const CInfoWindow* last = open.back();
  const CP_Rect bounds = last->GetSavableLocation();
  *location = {bounds.left + kCascadeStep, bounds.top + kCascadeStep};
  *size = last->GetFrameSize();
  // The limit is (20 + 4) * 10 = 240. A newest window with its top at 200 puts the next at 220;
  // one at 220 would give 240, so the cascade starts again at 40, 40. The left edge is not tested.
  if (location->v >= (kCascadeStep + 4) * 10) *location = {40, 40};
}

CInfoWindow::CInfoWindow(CP_M_Commander* super, const CP_S_WindowProperty& property)
    : CP_Window(super, property, CXString()) {}

CInfoWindow::~CInfoWindow() {
  std::vector<CInfoWindow*>& list = windowList(m_records != 0);
  // Removed before the test for empty, so that an empty list means this was the last of its kind.
  // A window that was never entered is simply not found.
  std::erase(list, this);
  if (list.empty() && GetFrameWindow()) {
    // The last window of its kind leaves its placement for the next one.
    InfoWindowPlacement placement;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    // Windows reports the normal rectangle even while the window is minimised or maximised, so the
    // restored position isn't lost.
    if (GetWindowPlacement(GetFrameWindow(), &wp)) {
      placement.state = wp.showCmd == SW_SHOWMAXIMIZED ? 3 : wp.showCmd == SW_SHOWMINIMIZED ? 2 : 1;
      const CP_Rect r(wp.rcNormalPosition);
      placement.left = r.left;
      placement.top = r.top;
      placement.width = GetFrameSize().width;
      placement.height = GetFrameSize().height;
      // In those two states the frame's current size is not the one to reopen with; the normal
      // rectangle supplies it.
      if (placement.state != 1) {
        placement.width = r.right - r.left;
        placement.height = r.bottom - r.top;
      }
      const std::array<uint8_t, 20> bytes = packInfoWindowPlacement(placement);
      CPrefs::setPrefBinary(m_records ? kRecordInfoPlacementPref : kCategoryInfoPlacementPref, bytes.data(), bytes.size());
    }
  }
  // The catalog window drops its link to the view before the view's records are released. After a
  // failed open m_view is null and both steps are skipped.
  if (m_window && m_view) m_window->removeInfoWindow(m_view);
  if (m_view) m_view->releaseContents();
}

// The kind is set before the window enters a list, because the destructor uses it to find the same
// list again. On failure the window stays in the list until the caller deletes it.
long CInfoWindow::openInfoWindow(CCatalogView* window, long records) {
  m_records = records;
  m_window = window;
  windowList(records != 0).push_back(this);
  const CP_Size size = GetFrameSize();
  m_view = new (std::nothrow) CInfoView(this, this, CP_Rect(0, 0, size.height, size.width));
  if (!m_view) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "InfoWindow", __LINE__);
    return 0;
  }
  m_view->SetBindings(true, true, true, true);
  if (!m_view->createToolbar(window, 1, records, window->getInfoLabelWidth(), this)) {
    DeleteSubPane(m_view);
    m_view = nullptr;
    return 0;
  }
  // Entered once the view is complete, so the failure paths above have nothing to take back from
  // the catalog window.
  window->addInfoWindow(m_view);
  CXString title = CXString::fromUTF8("???Info??? for ");
  CXString pattern;
  if (pattern.loadRsrc(getStringsResourceName(), 36024, 0)) title.Format(pattern, window->GetTitle());
  else title += window->GetTitle();
  SetTitle(title);
  // Loaded after SetTitle, so that a title the view sets through updateWindowTitle is not
  // overwritten by this first one.
  m_view->loadContents(0);
  return 1;
}

// Closing is refused while the contents are busy, when the user neither saves nor reverts, and
// when the save fails.
bool CInfoWindow::OKToCloseWindow() { return !m_view || m_view->checkUnsavedChanges(1, nullptr) == 0; }

long CInfoWindow::DoMenuCommand(long command) {
  if (command == kCmdClose || command == kCmdCloseWindow) {
    DoClose();
    return 0;
  }
  // The view's commander is this window, so a command the view does not handle comes back up here.
  // Just the ones its own switch handles may be sent down; any other would go round in a circle.
  if (m_view && (command == 221 || (command >= 307 && command <= 310) || (command >= 332 && command <= 335)))
    return m_view->DoMenuCommand(command);
  return CP_Window::DoMenuCommand(command);
}

void CInfoWindow::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  // Close is answered here without asking the view; the question about unsaved edits comes later,
  // in OKToCloseWindow.
  if (command == kCmdClose) {
    enabler->EnableItem(command);
    return;
  }
  CP_Window::UpdateMenuStatus(command, enabler);
}
