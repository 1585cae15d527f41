// Window records, their walks, and the document windows with their procedure.

#include "viewer/app/document_windows.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/win32/controls/scroll_api.h"
#include "platform/win32/user/user.h"
#include "viewer/app/window_procs.h"
#include "viewer/appstate/window_globals.h"
#include "viewer/dialogs/scroll_bars.h"
#include "viewer/dialogs/tips.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/base/globals.h"
#include "viewer/doc/document.h"
#include "viewer/model/layers.h"
#include "viewer/model/neighbours.h"
#include "viewer/port/port.h"
#include "viewer/port/regions.h"
#include "viewer/redlining/redlining.h"
#include "viewer/port/port_window.h"
#include "viewer/doc/doc_hooks.h"
#include "viewer/model/identity.h"
#include "viewer/model/record.h"
#include "viewer/render/hotspots.h"
#include "viewer/render/render.h"
#include "viewer/render/views.h"
#include "viewer/requests/global_view.h"
#include "viewer/requests/view_drawing.h"

namespace {

// Entries are held by value, so inserting, erasing or reordering can leave an Entry or
// WindowRecord pointer aimed at the wrong window or at freed memory.
struct Entry {
  HWND window;
  WindowRecord record;
};
// The order carries meaning: the walks by kind and the search by point both return the first
// match, which is the frontmost.
std::vector<Entry> gWindows;  // front first
// Number for the next untitled title. It rises only after a window is completely built, and starts
// again at 1 when a document is opened with none present.
int32_t gUntitledCounter = 1;

// The pointer holds only until gWindows next changes; look the window up again after any call that
// may add, drop or reorder records.
Entry* find(HWND w) {
  for (Entry& e : gWindows)
    if (e.window == w) return &e;
  return nullptr;
}

void toFront(HWND w) {
  auto it = std::find_if(gWindows.begin(), gWindows.end(), [w](const Entry& e) { return e.window == w; });
  // Rotating keeps the order of the others: with A, B, C, bringing C forward gives C, A, B.
  if (it != gWindows.end()) std::rotate(gWindows.begin(), it, it + 1);
}

void placeBehind(HWND w, HWND behind) {
  auto it = std::find_if(gWindows.begin(), gWindows.end(), [w](const Entry& e) { return e.window == w; });
  if (it == gWindows.end()) return;
  const Entry moved = *it;
  gWindows.erase(it);
  // Searched after the erase, since that shifts positions. With A, B, C, placing A behind C gives
  // B, C, A; a window that is not listed, null included, sends A to the rear.
  auto at = std::find_if(gWindows.begin(), gWindows.end(), [behind](const Entry& e) { return e.window == behind; });
  gWindows.insert(at == gWindows.end() ? at : at + 1, moved);
}

void dropRecord(HWND w) { vwStoreWindowRecord(w, nullptr); }

// A record kept only for a port, a dialog record or tip areas goes when the
// last of them does; the tip window's stays until tips end.
void dropIfUnused(HWND w) {
  const Entry* e = find(w);
  if (e && (e->record.kind == 0 || e->record.kind == kWindowDialog) &&
      !e->record.port && !e->record.content && !e->record.tips.entries)
    dropRecord(w);
}

// Reorders the list before anything else, so that code reached from the later steps already finds
// this window in front. It sends no MDI message itself; WM_MDIACTIVATE leads here.
void activate(HWND w) {
  toFront(w);
  appSetCurrentDocument(w);
  vwTitleFrame(w);
  const ViewEvent e{kViewActivate, w, 0};
  rndDispatchViewNotification(&e);
}

// The bars span twice the page in millimetres and show the view's origin.
void syncScrollBars(HWND w) {
  WindowRecord* r = vwGetWindowRecord(w);
  ViewRecord v{};
  if (!r || !docGetViewRect(w, &v)) return;
  int32_t h = 0, vpos = 0;
  rndScrollPositions(w, &h, &vpos);
  const int32_t ranges[2] = {static_cast<int32_t>(2 * v.pageWidth), static_cast<int32_t>(2 * v.pageHeight)};
  const int32_t positions[2] = {h, vpos};
  for (int i = 0; i < 2; ++i) {
    if (!r->bars[i]) continue;
    // The range grows when the view lies beyond it, so the position still fits: a page 300 wide
    // gives 600, but a position of 700 makes the range 700.
    SetScrollRange(r->bars[i], SB_CTL, 0, std::max(ranges[i], positions[i]), FALSE);
    dlgSetScrollPos(r->bars[i], positions[i]);
  }
}

// Builds the window, its document, port, default layers and bars, and leaves the record at the
// rear of the list; the callers then place or activate it. Messages sent while the window is being
// created find no record yet, which is why the procedure tests for one.
HWND createDocumentWindow(const DeviceRect& place, bool visible) {
  HWND client = vwGetMdiClient();
  if (!client) return nullptr;
  const std::string title = "Untitled - " + std::to_string(gUntitledCounter);
  HWND w = CreateMDIWindowA(kChildClassName, title.c_str(), visible ? WS_VISIBLE : 0, place.left, place.top,
                            place.right - place.left, place.bottom - place.top, client,
                            vwGetWindowGlobals()->programInstance, 0);
  if (!w) return nullptr;
  Handle document = docNew();
  if (!document) {
    DestroyWindow(w);
    return nullptr;
  }
  // The record has to exist before the port is made: the port service would otherwise attach a
  // record of kind 0, and this insert would add a second entry for the same window.
  gWindows.insert(gWindows.end(),
                  Entry{w, WindowRecord{kWindowDocument, document, nullptr, {}, {}, geoGetDeviceScale(), {}}});
  GraphicsPort port = nullptr;
  gpNewWindowPort(&port, w);  // kept in the record through the port services
  if (!layCreateDefaultLayers(w)) {
    // The window now has a record and a document, so the ordinary close undoes everything built so
    // far.
    appCloseDocumentView(w, 0);
    return nullptr;
  }
  // The record is looked up anew for each use here, because the calls in between may change the
  // list.
  rndGetViewClientRect(w, false, &find(w)->record.scrollRect);
  HWND bar = nullptr;
  if (dlgCreateScrollBar(&bar, w, kHorizontalBar, nullptr) == resOk) find(w)->record.bars[0] = bar;
  if (dlgCreateScrollBar(&bar, w, kVerticalBar, nullptr) == resOk) find(w)->record.bars[1] = bar;
  // The toolkit makes its bars hidden; a document window shows both.
  for (HWND b : find(w)->record.bars)
    if (b) ShowWindow(b, SW_SHOWNA);
  syncScrollBars(w);
  ++gUntitledCounter;
  return w;
}

bool altDown() { return GetKeyState(VK_MENU) < 0; }

// The world point shown at a client pixel of the window's view.
WorldPoint worldAt(HWND w, int32_t x, int32_t y) {
  ViewRecord v{};
  // Written as a negated test so that a NaN scale is refused too. Without a usable view the result
  // is the world origin.
  if (!docGetViewRect(w, &v) || !(v.scale > 0)) return {};
  // World y grows upward and pixel y downward. With origin (10, 50) and scale 2, pixel (4, 6)
  // shows the point (12, 47).
  return {static_cast<float>(v.originX + x / double(v.scale)), static_cast<float>(v.originY - y / double(v.scale))};
}

// A zoom step about a client pixel: the world point under it stays there.
void zoomStepAbout(HWND w, bool out, int32_t x, int32_t y) {
  // Taken before the zoom, which changes both origin and scale. If pixel 100 shows x = 100 at
  // scale 1 and the scale becomes 2, the origin is set to 100 - 50 = 50, and pixel 100 shows 100
  // again.
  const WorldPoint keep = worldAt(w, x, y);
  vwZoomDocument(w, kZoomStep, out ? 0x200 : 0, nullptr);
  ViewRecord v{};
  if (!docGetViewRect(w, &v) || !(v.scale > 0)) return;
  v.originX = static_cast<float>(keep.x - x / double(v.scale));
  v.originY = static_cast<float>(keep.y + y / double(v.scale));
  docSetViewRect(w, &v);
  docApplyViewToState(w);
  syncScrollBars(w);
  rndRefreshViewWindow(w);
}

// Moves the view by device pixels (right and down positive).
void scrollByPixels(HWND w, int32_t dx, int32_t dy) {
  ViewRecord v{};
  if (!docGetViewRect(w, &v) || !(v.scale > 0)) return;
  // Pixels become world units through the scale: 48 pixels at scale 2 move the origin by 24. The
  // origin is not limited here; syncScrollBars widens the range to suit.
  v.originX = static_cast<float>(v.originX + dx / double(v.scale));
  v.originY = static_cast<float>(v.originY - dy / double(v.scale));
  docSetViewRect(w, &v);
  docApplyViewToState(w);
  syncScrollBars(w);
  rndRefreshViewWindow(w);
}

// One notch of the wheel moves the view by three lines of 16 pixels.
constexpr int32_t kWheelPixels = 48;

void handleWheel(HWND w, WPARAM wParam, LPARAM lParam) {
  // The high word is signed; without the cast a turn toward the user would read as a large
  // positive number.
  const int32_t delta = static_cast<int16_t>(HIWORD(wParam));
  const uint32_t keys = LOWORD(wParam);
  if (delta == 0) return;
  if (keys & MK_CONTROL) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // on the screen
    ScreenToClient(w, &p);
    zoomStepAbout(w, delta < 0, p.x, p.y);
    return;
  }
  // Multiplying first keeps part notches: a delta of 120 gives -48 and one of 40 gives -16. The
  // sign turns because a positive delta moves the view up.
  const int32_t pixels = -delta * kWheelPixels / WHEEL_DELTA;
  if (keys & MK_SHIFT) scrollByPixels(w, pixels, 0);
  else scrollByPixels(w, 0, pixels);
}

// One line of the view keys, as a third of a wheel notch.
constexpr int32_t kLinePixels = kWheelPixels / 3;

// The arrows scroll a line, Page Up and Down a page (less a line), Home and
// End go to the top and the bottom of the scroll range.
bool viewKey(HWND w, WPARAM key) {
  DeviceRect client;
  rndGetViewClientRect(w, false, &client);
  // A page keeps one line of overlap and is at least one line: a client 400 pixels high scrolls
  // 384, one 20 high scrolls 16.
  const int32_t page = std::max(client.bottom - client.top - kLinePixels, kLinePixels);
  switch (key) {
    case VK_LEFT: scrollByPixels(w, -kLinePixels, 0); return true;
    case VK_RIGHT: scrollByPixels(w, kLinePixels, 0); return true;
    case VK_UP: scrollByPixels(w, 0, -kLinePixels); return true;
    case VK_DOWN: scrollByPixels(w, 0, kLinePixels); return true;
    case VK_PRIOR: scrollByPixels(w, 0, -page); return true;
    case VK_NEXT: scrollByPixels(w, 0, page); return true;
    case VK_HOME:
    // Sent as a scroll message so that the bar's own range decides where the ends are. The null
    // lParam does no harm, as the handler takes the bar from the window's record.
    case VK_END: SendMessageA(w, WM_VSCROLL, MAKEWPARAM(key == VK_HOME ? SB_TOP : SB_BOTTOM, 0), 0); return true;
    default: return false;
  }
}

// A drag with the middle button, or with the space bar held, moves the view
// with the pointer.
struct Pan {
  // Null means that no pan is running; the mouse messages test this field to see whether the pan
  // is theirs.
  HWND window = nullptr;
  POINT last{};
};
Pan gPan;

void beginPan(HWND w, int32_t x, int32_t y) {
  gPan = Pan{w, POINT{x, y}};
  // With the capture the window keeps receiving moves and the release when the pointer leaves it.
  SetCapture(w);
}

void panTo(HWND w, int32_t x, int32_t y) {
  const int32_t dx = x - gPan.last.x, dy = y - gPan.last.y;
  gPan.last = POINT{x, y};
  // The view moves against the pointer, so the drawing follows it: 5 pixels to the right moves the
  // origin 5 pixels' worth to the left.
  if (dx || dy) scrollByPixels(w, -dx, -dy);
}

void endPan(HWND w) {
  // Cleared before the release, because ReleaseCapture sends WM_CAPTURECHANGED at once and its
  // handler looks at gPan.
  gPan = Pan{};
  if (GetCapture() == w) ReleaseCapture();
}

// The size each view was last laid out at: a resize keeps the view's centre
// where it was (a fitted view is fitted again).
struct ViewSize {
  HWND window;
  int32_t width, height;
};
// One entry for each window, added at its first usable size and erased in WM_DESTROY.
std::vector<ViewSize> gViewSizes;

std::vector<ViewSize>::iterator viewSizeOf(HWND w) {
  return std::find_if(gViewSizes.begin(), gViewSizes.end(), [w](const ViewSize& v) { return v.window == w; });
}

// Compares the new client size with the noted one and either fits the view again or shifts its
// origin so that the centre stays. The first size seen is just noted, as there is nothing to keep
// yet.
void followResize(HWND w) {
  DeviceRect client;
  rndGetViewClientRect(w, false, &client);
  const int32_t width = client.right - client.left, height = client.bottom - client.top;
  auto it = viewSizeOf(w);
  if (it == gViewSizes.end()) {
    if (width > 0 && height > 0) gViewSizes.push_back(ViewSize{w, width, height});
    return;
  }
  // A copy, because the entry is overwritten below while the old size is still needed for the fit
  // test and the centre.
  const ViewSize before = *it;
  if (width <= 0 || height <= 0) return;  // minimised: the view waits for its next size
  it->width = width;
  it->height = height;
  if (before.width == width && before.height == height) return;
  ViewRecord v{};
  if (!docGetViewRect(w, &v) || !(v.scale > 0)) return;
  // The fields of DeviceRect run top, left, bottom, right, so the height comes before the width.
  const DeviceRect old{0, 0, before.height, before.width};
  const double fitted = before.width > 0 && before.height > 0 ? rndFitScale(w, &old) : 0;
  // The view counts as fitted when its scale equals what fitting would have given at the old size.
  // The tolerance is relative because the view's scale is a rounded float: for a fit of 0.5 it is
  // 0.000005.
  if (fitted > 0 && std::fabs(v.scale - fitted) <= 1e-5 * fitted) {
    vwZoomDocument(w, kZoomCommand, 575, nullptr);
    return;
  }
  // Half the old size finds the old centre. At scale 2 with origin x = 0, going from 800 to 600
  // pixels wide gives centre 200 and a new origin of 200 - 150 = 50.
  const WorldPoint centre = worldAt(w, before.width / 2, before.height / 2);
  v.originX = static_cast<float>(centre.x - (width / 2) / double(v.scale));
  v.originY = static_cast<float>(centre.y + (height / 2) / double(v.scale));
  docSetViewRect(w, &v);
  docApplyViewToState(w);
  syncScrollBars(w);
  rndRefreshViewWindow(w);
}

// Global View: the whole document with the part the view shows framed.
bool paintGlobalView(HWND w) {
  // False means that nothing was drawn, and WM_PAINT then sends the ordinary update event instead.
  ViewRecord v{};
  if (!docGetViewRect(w, &v) || !(v.displayOptions & kViewGlobalFlag)) return false;
  const GraphicsPort port = vwGetWindowPort(w);
  if (!port) return false;
  const GraphicsPort previous = gpGetPort();
  gpSetPort(port);
  DeviceRect client;
  rndGetViewClientRect(w, false, &client);
  reqDrawGlobalViewInto(w, client, false);
  gpReleasePort(port);
  // The port that was current before the paint is put back, since code further out may still be
  // drawing into it.
  if (previous && gpGetPort() != previous) gpSetPort(previous);
  return true;
}

// A press on a hotspot: the hotspot is highlighted (its region inverted, or
// the object flashed) while the pointer stays on it; a release on it follows
// its link, a release elsewhere nothing.
struct HotspotPress {
  // Describes one press from button down to release. It owns both regions, which may be the same
  // handle, and inverted tells whether the highlight is on the screen now.
  HWND window = nullptr;
  Handle object = nullptr;
  HRGN region = nullptr;     // the hotspot's regions, when it has any
  HRGN highlight = nullptr;  // what the press inverts: the regions, or the object's bounds
  bool inverted = false;
};
HotspotPress gPress;

// The hotspot under a client pixel, with its region (the caller deletes it);
// regions are made in device pixels of the window's own port.
Handle hotspotAt(HWND w, int32_t x, int32_t y, HRGN* region) {
  const WorldPoint at = worldAt(w, x, y);
  // The view state and the window's port are set before the hit test, because the region it makes
  // depends on them.
  docApplyViewToState(w);
  gpSetPortOfWindow(w);
  HRGN made = nullptr;
  const Handle hit = rndHitTestHotspots(w, &at, nullptr, &made, true);
  gpEndPortOfWindow(w);
  // Either the caller receives the region and must delete it, or it is deleted here.
  if (region) *region = made;
  else if (made) DeleteObject(made);
  return hit;
}

// The press highlight, on or off: the regions inverted, or the object's
// bounds (an object drawn over in XOR would not show when it is black).
void toggleHighlight(HWND w, const HotspotPress& press) {
  if (!press.highlight) return;
  gpSetPortOfWindow(w);
  // Inverting twice restores the pixels, so each call flips the highlight. Callers must keep
  // HotspotPress::inverted in step, or a later call would turn it on instead of off.
  rndXorRegion(press.highlight, nullptr, true);
  GdiFlush();
  gpEndPortOfWindow(w);
}

HRGN boundsRegion(HWND w, Handle object) {
  const Box3& b = objRecord(object)->bounds;
  ViewRecord v{};
  // Bounds that are reversed or NaN give no region; the press then works without a highlight.
  if (!docGetViewRect(w, &v) || !(v.scale > 0) || !(b.xMin <= b.xMax && b.yMin <= b.yMax)) return nullptr;
  // Limited before rounding, so that far-off bounds at a large scale still fit an int.
  auto device = [&](double value) { return static_cast<int>(std::lround(std::clamp(value, -1e6, 1e6))); };
  // Leaves a margin of two pixels on each side; the right and bottom edges of a region are
  // exclusive, hence 3 there. Bounds from 10 to 20 at scale 2 with origin 0 cover pixels 18 to 42.
  // The top comes from yMax because y is flipped.
  return CreateRectRgn(device((b.xMin - v.originX) * v.scale) - 2, device((v.originY - b.yMax) * v.scale) - 2,
                       device((b.xMax - v.originX) * v.scale) + 3, device((v.originY - b.yMin) * v.scale) + 3);
}

bool pressOnHotspot(HWND w, int32_t x, int32_t y) {
  HRGN region = nullptr;
  Handle hit = hotspotAt(w, x, y, &region);
  if (!hit) return false;
  // The highlight shares the hotspot's region when there is one; otherwise a region is made from
  // the object's bounds. endHotspotPress relies on this when it deletes them.
  gPress = HotspotPress{w, hit, region, region ? region : boundsRegion(w, hit), true};
  SetCapture(w);
  toggleHighlight(w, gPress);
  return true;
}

// Works on the press it is given, not on gPress, since endHotspotPress clears gPress before
// asking. Without a region the hit test runs again and has to find the same object.
bool pointerOnPressed(const HotspotPress& press, HWND w, int32_t x, int32_t y) {
  if (!press.object) return false;
  if (press.region) {
    const DevicePoint d{x, y};
    return gpPointInRegion(&d, press.region);
  }
  return hotspotAt(w, x, y, nullptr) == press.object;
}

void trackHotspot(HWND w, int32_t x, int32_t y) {
  const bool inside = pointerOnPressed(gPress, w, x, y);
  // Inverts only when the pointer crosses the edge; moves that stay inside or outside change
  // nothing.
  if (inside == gPress.inverted) return;
  toggleHighlight(w, gPress);
  gPress.inverted = inside;
}

void endHotspotPress(HWND w, bool follow, int32_t x, int32_t y) {
  // Copied and cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED,
  // which would otherwise end the same press again and delete its regions twice.
  const HotspotPress press = gPress;
  gPress = HotspotPress{};
  if (GetCapture() == w) ReleaseCapture();
  // Has to come before the regions are deleted, as the test may use one of them.
  const bool onIt = follow && pointerOnPressed(press, w, x, y);
  if (press.inverted) toggleHighlight(w, press);
  // Compared first, because a shared handle must be deleted once.
  if (press.highlight && press.highlight != press.region) DeleteObject(press.highlight);
  if (press.region) DeleteObject(press.region);
  if (!onIt || !press.object) return;
  NamedAttribute link{};
  // The link is followed last, when the highlight is off, the capture released and the regions
  // gone, so whatever it opens finds no press in progress.
  if (Handle identity = objRecord(press.object)->identity; identity && objGetNthLinkUri(identity, 1, &link))
    rndFollowHotspotLink(w, &link);
}

// The pointer over a hotspot is a hand, elsewhere the arrow.
bool setPointer(HWND w) {
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(w, &p);
  DeviceRect client;
  rndGetViewClientRect(w, false, &client);
  // Outside the view's rectangle the answer is false, and WM_SETCURSOR goes on to the default
  // procedure.
  if (p.x < 0 || p.y < 0 || p.x >= client.right || p.y >= client.bottom) return false;
  SetCursor(LoadCursorA(nullptr, hotspotAt(w, p.x, p.y, nullptr) ? IDC_HAND : IDC_ARROW));
  return true;
}

}  // namespace

// Notes the current size without moving the view, so that the next WM_SIZE measures its change
// from here. Empty sizes, as when minimised, are passed over to keep the last real one.
void vwNoteViewLaidOut(HWND w) {
  DeviceRect client;
  rndGetViewClientRect(w, false, &client);
  const int32_t width = client.right - client.left, height = client.bottom - client.top;
  if (width <= 0 || height <= 0 || !vwGetWindowRecord(w)) return;
  auto it = viewSizeOf(w);
  if (it == gViewSizes.end()) gViewSizes.push_back(ViewSize{w, width, height});
  else it->width = width, it->height = height;
}

WorldPoint vwViewCentre(HWND w) {
  DeviceRect client;
  rndGetViewClientRect(w, false, &client);
  return worldAt(w, (client.left + client.right) / 2, (client.top + client.bottom) / 2);
}

// Zooms about the given point, or about the middle of the view when there is none. Command 575 is
// the exception: it gets no centre, because it fits the view anew. Afterwards the bars, the noted
// size and the record's scale are brought into line before the redraw.
void vwZoomDocument(HWND w, int16_t mode, uint32_t command, const WorldPoint* centre) {
  DeviceRect client;
  rndGetViewClientRect(w, false, &client);
  // Steps and factors keep what the view shows in its middle.
  const WorldPoint middle = vwViewCentre(w);
  rndZoomToRect(w, mode, command, centre ? centre : (mode == kZoomCommand && command == 575 ? nullptr : &middle),
                0, &client);
  syncScrollBars(w);
  vwNoteViewLaidOut(w);
  if (WindowRecord* r = vwGetWindowRecord(w)) {
    ViewRecord v{};
    docGetViewRect(w, &v);
    r->scale = v.scale;
  }
  rndRefreshViewWindow(w);
}

// Null when the window has no record. The pointer goes stale when the list changes, so fetch it
// again instead of storing it.
WindowRecord* vwGetWindowRecord(HWND w) {
  Entry* e = find(w);
  return e ? &e->record : nullptr;
}

HWND vwFirstWindowOfKind(uint32_t mask) {
  // The mask may join several kinds. Records of kind 0, kept for a port alone, match no mask.
  for (const Entry& e : gWindows)
    if (e.record.kind & mask) return e.window;
  return nullptr;
}

HWND vwNextWindowOfKind(HWND w, uint32_t mask) {
  bool after = false;
  for (const Entry& e : gWindows) {
    if (after && (e.record.kind & mask)) return e.window;
    // Set after the test, so that w itself is not returned. A window that is not in the list gives
    // null.
    after = after || e.window == w;
  }
  return nullptr;
}

int32_t vwCountWindowsOfKind(uint32_t mask) {
  return static_cast<int32_t>(
      std::count_if(gWindows.begin(), gWindows.end(), [mask](const Entry& e) { return e.record.kind & mask; }));
}

HWND vwGetFrontDocumentWindow() { return vwFirstWindowOfKind(kWindowDocument); }

void vwActivateWindow(HWND w) {
  if (!find(w)) return;
  HWND client = vwGetMdiClient();
  // A visible MDI child is activated through the client, whose message comes back to
  // vwChildWndProc and calls activate there.
  if (client && GetParent(w) == client && IsWindowVisible(w))
    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
  // Covers the windows that the message did not reach or change, such as hidden ones; when
  // activate has already run for w, both conditions are false and it is not repeated.
  if (gWindows.front().window != w || appGetCurrentDocument() != w) activate(w);
}

HWND vwGetFrontToolWindow() { return vwFirstWindowOfKind(kWindowTool | kWindowFloatingTool); }

bool vwIsToolWindow(HWND w) {
  const WindowRecord* r = vwGetWindowRecord(w);
  return r && (r->kind & (kWindowTool | kWindowFloatingTool));
}

bool vwIsPaletteWindow(HWND w) {
  const WindowRecord* r = vwGetWindowRecord(w);
  return r && (r->kind & kWindowPalette);
}

bool vwIsWindowVisible(HWND w) { return w && IsWindowVisible(w); }

void vwPlaceWindowBehind(HWND w, HWND behind) {
  if (!find(w) || w == behind) return;
  placeBehind(w, behind);
  // The list and the screen order change together. With a null behind, the record goes to the rear
  // of the list and the screen order is left alone.
  if (behind) SetWindowPos(w, behind, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

HWND vwWindowFromPoint(POINT framePoint) {
  HWND frame = vwGetFrameWindow();
  // The point arrives in the frame's client pixels, while GetWindowRect answers in screen pixels.
  if (frame) ClientToScreen(frame, &framePoint);
  for (const Entry& e : gWindows) {
    // A tip lies near the pointer and would otherwise hide the window it belongs to; windows known
    // just for their port are skipped too.
    if (e.record.kind == 0 || e.record.kind == kWindowTip || !IsWindowVisible(e.window)) continue;
    RECT r{};
    GetWindowRect(e.window, &r);
    if (framePoint.x >= r.left && framePoint.x < r.right && framePoint.y >= r.top && framePoint.y < r.bottom)
      return e.window;
  }
  return nullptr;
}

WindowTipAreas* vwGetWindowTimers(HWND w) {
  WindowRecord* r = vwGetWindowRecord(w);
  return r ? &r->tips : nullptr;
}

void vwShowWindow(HWND w, bool show) {
  if (w) ShowWindow(w, show ? SW_SHOW : SW_HIDE);
}

void vwDestroyWindow(HWND w) {
  if (w) DestroyWindow(w);
}

void vwSetArrowCursor() { SetCursor(LoadCursorA(nullptr, IDC_ARROW)); }

Result vwAttachWindowRecord(HWND w, uint32_t kind) {
  if (!w) return resBadArgument;
  if (Entry* e = find(w)) {
    // A record made early for a port has kind 0 and takes the kind given now. Any other kind stays
    // as it is, and the call still succeeds.
    if (e->record.kind == 0) e->record.kind = kind;
    return resOk;
  }
  gWindows.push_back(Entry{w, WindowRecord{kind, nullptr, nullptr, {}, {}, 1.0, {}}});
  return resOk;
}

void vwFreeWindowRecord(WindowRecord* r) {
  // Frees the tip areas alone. The port, the content and the list entry are left to the caller.
  if (r) dlgDisposeTipRecord(&r->tips);
}

void vwStoreWindowRecord(HWND w, const WindowRecord* record) {
  auto it = std::find_if(gWindows.begin(), gWindows.end(), [w](const Entry& e) { return e.window == w; });
  if (!record) {
    if (it == gWindows.end()) return;
    // The tip areas are freed while the record still exists; erasing it does not do that.
    vwFreeWindowRecord(&it->record);
    gWindows.erase(it);
    return;
  }
  if (it != gWindows.end()) it->record = *record;
  else gWindows.push_back(Entry{w, *record});
}

bool vwIsDocumentWindow(HWND w) {
  const WindowRecord* r = vwGetWindowRecord(w);
  return r && (r->kind & kWindowDocument);
}

Handle vwGetWindowContent(HWND w) {
  const WindowRecord* r = vwGetWindowRecord(w);
  // What the handle is depends on the kind: a document for document windows, the dialog's own
  // record for dialogs.
  return r ? r->content : nullptr;
}

void vwSetWindowContent(HWND w, Handle content) {
  if (WindowRecord* r = vwGetWindowRecord(w)) r->content = content;
}

HWND rndOpenDocumentWindow(HWND behind) {
  if (vwCountWindowsOfKind(kWindowDocument) == 0) gUntitledCounter = 1;
  // Asked before the window is created, since the new one would be counted as well.
  const bool existed = vwCountWindowsOfKind(kWindowDocument) > 0;
  DeviceRect frame;
  vwGetClientRect(vwGetMdiClient(), &frame);
  const int32_t caption = GetSystemMetrics(SM_CYCAPTION);
  // Each open document pushes the next one down by a caption's height: with captions of 20 pixels
  // and three documents, the top is at 60.
  const DeviceRect place{caption * vwCountWindowsOfKind(kWindowDocument), 0, frame.bottom, frame.right};
  HWND w = createDocumentWindow(place, true);
  if (!w) return nullptr;
  // The first document is activated even when a window to go behind was named.
  if (existed && behind) placeBehind(w, behind);
  else activate(w);
  return w;
}

HWND rndNewDocumentWindow() {
  HWND front = vwGetFrontDocumentWindow();
  // Hidden, 100 pixels wide and 1 high, just outside the client's top left corner; it stays behind
  // the front document if there is one.
  HWND w = createDocumentWindow(DeviceRect{-1, -100, 0, 0}, false);
  if (!w) return nullptr;
  if (front) placeBehind(w, front);
  else activate(w);
  return w;
}

bool appCloseDocumentView(HWND w, int16_t closeCode) {
  if (!vwIsDocumentWindow(w)) return false;
  return appCloseDocumentWindow(w, closeCode, true);
}

bool appCloseDocumentWindow(HWND w, int16_t, bool) {
  const HWND front = vwGetFrontDocumentWindow();
  if (!w || !vwIsDocumentWindow(w)) return false;
  if (!vwGetWindowContent(w)) return true;
  // Done while the document is still attached. WM_DESTROY does the same just for windows that
  // still have their document, so a close through here does not repeat it.
  redSyncMarkup(w);
  if (w == front) {
    // Another document takes over before this window is hidden, so that the current document does
    // not remain one that is going away.
    if (HWND next = vwNextWindowOfKind(w, kWindowDocument)) {
      vwPlaceWindowBehind(next, w);
      vwActivateWindow(next);
    } else {
      appSetCurrentDocument(nullptr);
    }
  }
  vwShowWindow(w, false);
  // Kept in a local because detaching clears the record's content. Detaching before the release
  // means that WM_DESTROY finds no document to release a second time.
  const Handle document = vwGetWindowContent(w);
  docAttachToWindow(w, nullptr);
  docRelease(document);
  vwDestroyWindow(w);  // the procedure frees the port and the record
  vwSetArrowCursor();
  vwTitleFrame(vwGetFrontDocumentWindow());
  return true;
}

void vwTitleFrame(HWND active) {
  HWND frame = vwGetFrameWindow();
  if (!frame) return;
  std::u16string title = u"DvQuorvel";
  if (active && vwIsDocumentWindow(active)) {
    char16_t name[512] = {};
    GetWindowTextW(active, reinterpret_cast<LPWSTR>(name), 512);
    if (name[0]) title += std::u16string(u" - ") + name;
  }
  char16_t now[600] = {};
  GetWindowTextW(frame, reinterpret_cast<LPWSTR>(now), 600);
  // Set only when it differs, which spares the frame's title a needless redraw.
  if (title != now) SetWindowTextW(frame, reinterpret_cast<LPCWSTR>(title.c_str()));
}

// Most cases test for a record, because messages also arrive while the window is being created and
// after WM_DESTROY has dropped it. A break hands the message on to the default MDI procedure; a
// return ends it here.
LRESULT vwChildWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      // The view paints through the window's own port inside the paint, so
      // that ending it puts what was drawn on the screen.
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      if (!paintGlobalView(window)) {
        const ViewEvent e{kViewUpdate, window, 0};
        rndDispatchViewNotification(&e);
      }
      GdiFlush();
      EndPaint(window, &paint);
      return 0;
    }
    case WM_MDIACTIVATE:
      // Both windows of a change receive this message; lParam names the one that becomes active,
      // so the other does nothing here.
      if (reinterpret_cast<HWND>(lParam) == window && vwGetWindowRecord(window)) activate(window);
      break;
    case WM_SIZE:
      if (vwGetWindowRecord(window)) dlgLayoutScrollBars(window);
      // An offscreen buffer tied to this window is bound again to follow the new size.
      if (rndViewBuffer() && rndViewBuffer()->window == window) rndBindOffscreen(rndViewBuffer(), window, true);
      if (vwGetWindowRecord(window) && wParam != SIZE_MINIMIZED) followResize(window);
      break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      WindowRecord* r = vwGetWindowRecord(window);
      if (!r) break;
      HWND bar = r->bars[msg == WM_HSCROLL ? 0 : 1];
      dlgHandleScroll(msg, window, wParam, bar);
      // Both positions are sent whichever bar moved, so the view receives a complete origin.
      const ViewEvent e{kViewScroll, window, 0, dlgGetScrollPos(r->bars[0]), dlgGetScrollPos(r->bars[1])};
      rndDispatchViewNotification(&e);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ADD || wParam == VK_OEM_PLUS) {
        vwZoomDocument(window, kZoomStep, 0, nullptr);
        return 0;
      }
      if (wParam == VK_SUBTRACT || wParam == VK_OEM_MINUS) {
        vwZoomDocument(window, kZoomStep, 0x200, nullptr);
        return 0;
      }
      if (vwGetWindowRecord(window) && viewKey(window, wParam)) return 0;
      break;
    case WM_SETCURSOR:
      // A cursor over a child, such as a scroll bar, arrives with that child in wParam and is left
      // to the default. Returning TRUE keeps the default from setting the cursor again.
      if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == window && vwGetWindowRecord(window) &&
          setPointer(window))
        return TRUE;
      break;
    case WM_MBUTTONDOWN:
      if (vwGetWindowRecord(window)) {
        beginPan(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
      }
      break;
    case WM_MBUTTONUP:
      if (gPan.window == window) {
        endPan(window);
        return 0;
      }
      break;
    case WM_MOUSEWHEEL:
      if (vwGetWindowRecord(window)) {
        handleWheel(window, wParam, lParam);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      // Tested before the hotspots, so that a drag with the space bar can start on top of one
      // without pressing it.
      if (vwGetWindowRecord(window) && GetKeyState(VK_SPACE) < 0) {
        beginPan(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
      }
      if (vwGetWindowRecord(window) && pressOnHotspot(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) return 0;
      break;
    case WM_MOUSEMOVE: {
      if (gPan.window == window) panTo(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (gPress.window == window) trackHotspot(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      else if (!gPan.window && vwGetWindowRecord(window)) setPointer(window);
      // The window's tip areas answer the pointer as the frame's would.
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (HWND frame = vwGetFrameWindow(); frame && vwGetWindowRecord(window)) {
        // Tip areas are looked up by frame coordinates, as in vwWindowFromPoint, so the point is
        // converted first.
        MapWindowPoints(window, frame, &p, 1);
        dlgUpdateTip(p);
      }
      break;
    }
    case WM_LBUTTONUP:
      if (gPan.window == window) {
        endPan(window);
        return 0;
      }
      if (gPress.window == window) {
        endHotspotPress(window, true, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // lParam is the window that gains the capture. The pan is simply forgotten, because there is
      // no capture left to release.
      if (gPan.window == window && reinterpret_cast<HWND>(lParam) != window) gPan = Pan{};
      // A press that loses the capture is undone without following its link.
      if (gPress.window == window && reinterpret_cast<HWND>(lParam) != window) endHotspotPress(window, false, 0, 0);
      break;
    case WM_CLOSE: {
      // Closing is left to whoever handles the event. Returning 0 matters: the default procedure
      // would destroy the window.
      const ViewEvent e{kViewClose, window, altDown() ? kViewAltKey : 0};
      rndDispatchViewNotification(&e);
      return 0;
    }
    case WM_DESTROY: {
      // Ended while the window still has its port, which is needed to take the highlight off.
      if (gPress.window == window) endHotspotPress(window, false, 0, 0);
      if (gPan.window == window) endPan(window);
      // The system may give the same handle to a later window, which would then inherit an old
      // size.
      std::erase_if(gViewSizes, [window](const ViewSize& v) { return v.window == window; });
      Entry* e = find(window);
      if (!e) break;
      // The markup of a document still attached goes to its markup file, or
      // goes away with an empty layer.
      if (e->record.content) redSyncMarkup(window);
      // Looked up again, because syncing the markup may change the list and leave e stale.
      e = find(window);
      if (!e) break;
      OffscreenBuffer* b = rndViewBuffer();
      // The shared view buffer outlives this window, so it has to let go of the window before the
      // port is disposed.
      if (b && b->window == window) {
        rndReleaseOffscreenPorts(b);
        b->window = nullptr;
        b->windowPort = nullptr;
      }
      // Read before the port is disposed and the record dropped, as e cannot be relied on after
      // either. The document is released last, when no record refers to it.
      const Handle document = e->record.content;
      if (e->record.port) gpDisposeWindowPort(nullptr, window);
      dropRecord(window);
      docRelease(document);
      // Runs after the record is dropped, so the front document found here cannot be this window.
      if (appGetCurrentDocument() == window) appSetCurrentDocument(vwGetFrontDocumentWindow());
      break;
    }
    default:
      break;
  }
  return DefMDIChildProcA(window, msg, wParam, lParam);
}

// Connects the scroll bar, port, dialog, document and model code to the records kept here. It has
// to run before the first document window is made, as createDocumentWindow relies on the port
// service to fill in the record.
void vwInstallDocumentWindows() {
  ScrollWindowServices scroll;
  scroll.setWindowControl = [](HWND w, HWND bar, int index) {
    if (WindowRecord* r = vwGetWindowRecord(w); r && (index == kHorizontalBar || index == kVerticalBar))
      r->bars[index - 1] = bar;
  };
  scroll.getWindowControl = [](HWND w, int index) -> HWND {
    const WindowRecord* r = vwGetWindowRecord(w);
    return r && (index == kHorizontalBar || index == kVerticalBar) ? r->bars[index - 1] : nullptr;
  };
  scroll.setScrollRect = [](HWND w, const DeviceRect* rect) {
    if (WindowRecord* r = vwGetWindowRecord(w); r && rect) r->scrollRect = *rect;
  };
  scroll.getScrollRect = [](HWND w, DeviceRect* rect) {
    const WindowRecord* r = vwGetWindowRecord(w);
    if (rect) *rect = r ? r->scrollRect : DeviceRect{};
  };
  scroll.scaleX = scroll.scaleY = [](HWND w) -> float {
    ViewRecord v{};
    // Without a view the scale is 1, so callers can divide by it.
    return docGetViewRect(w, &v) ? v.scale : 1.0f;
  };
  dlgInstallScrollServices(scroll);
  // One place for a window's port: its record (a window without one gets a
  // record for the port alone).
  PortWindowServices ports;
  ports.setWindowPort = [](HWND w, GraphicsPort port) {
    // Clearing the port of a window without a record does nothing; a record is not created just to
    // hold null.
    if (!find(w) && (!port || vwAttachWindowRecord(w, 0) != resOk)) return;
    find(w)->record.port = port;
    if (!port) dropIfUnused(w);
  };
  ports.getWindowPort = [](HWND w) -> GraphicsPort {
    const WindowRecord* r = vwGetWindowRecord(w);
    return r ? r->port : nullptr;
  };
  ports.takeWindowPort = [](HWND w) -> GraphicsPort {
    WindowRecord* r = vwGetWindowRecord(w);
    if (!r) return nullptr;
    // Read before dropIfUnused, which may erase the record that r points to. The port now belongs
    // to the caller.
    GraphicsPort port = r->port;
    r->port = nullptr;
    dropIfUnused(w);
    return port;
  };
  gpInstallWindowServices(ports);
  // Dialogs keep their records, and program windows their tip areas, in the
  // window records.
  DialogServices dialogs;
  dialogs.attachDialogRecord = [](HWND dialog, Handle record) -> Result {
    if (Result r = vwAttachWindowRecord(dialog, kWindowDialog); r != resOk) return r;
    vwSetWindowContent(dialog, record);
    return resOk;
  };
  dialogs.dialogRecordOf = vwGetWindowContent;
  dialogs.detachDialogRecord = [](HWND dialog) {
    // Cleared first, because dropIfUnused keeps a record that still has content. A port or tip
    // areas can still hold the record after this.
    vwSetWindowContent(dialog, nullptr);
    dropIfUnused(dialog);
  };
  dialogs.windowFromPoint = vwWindowFromPoint;
  dialogs.windowTipAreas = vwGetWindowTimers;
  dialogs.attachTipWindow = [](HWND tip) { return vwAttachWindowRecord(tip, kWindowTip); };
  // Dropped outright, whatever the record still holds, unlike the dialog's.
  dialogs.detachTipWindow = [](HWND tip) { vwStoreWindowRecord(tip, nullptr); };
  dlgInstallServices(dialogs);
  DocHooks& d = docHooks();
  d.vwGetViewDocument = vwGetWindowContent;
  d.vwSetWindowContent = vwSetWindowContent;
  ModelNeighbours& n = mdlNeighbours();
  n.vwFirstWindowOfKind = vwFirstWindowOfKind;
  n.vwNextWindowOfKind = vwNextWindowOfKind;
  n.vwGetFrontDocumentWindow = vwGetFrontDocumentWindow;
  n.appCloseDocumentView = appCloseDocumentView;
  RedliningWindows markup;
  markup.frontDocument = vwGetFrontDocumentWindow;
  markup.activate = vwActivateWindow;
  redSetWindows(markup);
  redInstallModelNeighbours();
  rndInstallModelNeighbours();
}
