#include "viewer/requests/pointer_requests.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/gdi/gdi.h"
#include "viewer/appstate/viewer_state.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/base/geometry/rect.h"
#include "viewer/doc/document.h"
#include "viewer/doc/settings.h"
#include "viewer/model/dispose.h"
#include "viewer/model/hittest.h"
#include "viewer/model/identity.h"
#include "viewer/model/object.h"
#include "viewer/port/port.h"
#include "viewer/port/port_draw.h"
#include "viewer/port/port_pen.h"
#include "viewer/port/regions.h"
#include "viewer/render/hotspots.h"
#include "viewer/requests/dispatcher.h"
#include "viewer/requests/hotspot_reply.h"
#include "viewer/requests/redlining_tools.h"
#include "viewer/requests/reply_writers.h"
#include "viewer/requests/request_record.h"
#include "viewer/requests/request_view.h"
#include "viewer/requests/tool_strip.h"
#include "viewer/requests/view_drawing.h"
#include "viewer/text/text.h"
#include "viewer/text/text_objects.h"

namespace {

constexpr uint32_t kVkEscape = 0x1B, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;
constexpr uint32_t kVkAdd = 0x6B, kVkSubtract = 0x6D, kVkOemPlus = 0xBB, kVkOemMinus = 0xBD;
constexpr size_t kPrintRecordSize = 1388;
constexpr size_t kPrintArgumentsFrom = 72;
constexpr size_t kTextRecordHeader = kRequestHeaderSize + 4;
constexpr double kMinScale = 1e-4, kMaxScale = 1e4;

DevicePoint pointOf(const uint8_t* record) {
  return DevicePoint{static_cast<int32_t>(reqGetWord(record, kReqOffArguments)),
                     static_cast<int32_t>(reqGetWord(record, kReqOffArguments + 4))};
}

WorldPoint worldAt(HWND view, const DeviceRect& rect, const DevicePoint& p) {
  reqApplyRequestMapping(view, rect);
  WorldPoint w{};
  geoDeviceToWorldPoint(&p, &w);
  return w;
}

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

// The record the handlers redraw and reply with: the request's header with
// the tool words as they now stand.
std::vector<uint8_t> headerWith(const uint8_t* record, const ToolStrip& s) {
  std::vector<uint8_t> h(record, record + kRequestHeaderSize);
  reqPutWord(h.data(), kReqOffToolWord, s.toolWord);
  reqPutWord(h.data(), kReqOffToolSet, s.toolSet);
  return h;
}

void redraw(const std::vector<uint8_t>& header) {
  std::vector<uint8_t> h = header;
  h[38] = 0;  // our own redraw
  reqDrawView(h.data());
}

// Zooms by a factor keeping the world point under a device point where it is.
void zoomAt(HWND view, const DeviceRect& rect, const DevicePoint& p, double factor) {
  ViewRecord v{};
  if (!docGetViewRect(view, &v) || !(v.scale > 0)) return;
  const WorldPoint w = worldAt(view, rect, p);
  const double scale = std::clamp(v.scale * factor, kMinScale, kMaxScale);
  v.scale = static_cast<float>(scale);
  v.originX = static_cast<float>(w.x - (p.x - rect.left) / scale);
  v.originY = static_cast<float>(w.y + (p.y - rect.top) / scale);
  docSetViewRect(view, &v);
}

void scrollBy(HWND view, int32_t dx, int32_t dy) {
  ViewRecord v{};
  if (!docGetViewRect(view, &v) || !(v.scale > 0)) return;
  v.originX += static_cast<float>(dx / v.scale);
  v.originY -= static_cast<float>(dy / v.scale);
  docSetViewRect(view, &v);
}

// The hand: the view follows the pointer while the button is held.
void dragView(HWND view, HWND requester, const std::vector<uint8_t>& header, DevicePoint last) {
  for (;;) {
    DevicePoint p{};
    uint32_t buttons = 0;
    if (!reqRequesterPointer(requester, &p, &buttons)) return;
    if (p.x != last.x || p.y != last.y) {
      scrollBy(view, last.x - p.x, last.y - p.y);
      redraw(header);
      last = p;
    }
    if (!(buttons & 1)) return;
    pause();
  }
}

// The identity strings of an object for the hotspot record.
struct IdentityText {
  char16_t id[4096] = {};
  char16_t name[4096] = {};
  HotspotFields fields{};
};

void describe(Handle object, IdentityText* t) {
  Handle identity = objRecord(object)->identity;
  objGetIdString(identity, t->id, std::size(t->id));
  objGetNameString(identity, t->name, std::size(t->name));
  const ObjectIdentity* r = identity ? objIdentityRecord(identity) : nullptr;
  t->fields = HotspotFields{t->id, t->name, identity && objHasLinkUri(identity) > 0, r ? r->flags : 0};
}

// The hotspot under a point of the request rectangle, and its region in the
// requester's pixels when it has one (the caller's to delete).
Handle hotspotAt(HWND view, const DeviceRect& rect, const DevicePoint& p, HRGN* region = nullptr) {
  const WorldPoint w = worldAt(view, rect, p);
  HRGN own = nullptr;
  Handle hit = rndHitTestHotspots(view, &w, nullptr, &own, true);
  if (region) *region = own;
  else if (own) DeleteObject(own);
  return hit;
}

// Follows the requester's pointer while the button is held, the hotspot's
// region inverted while the pointer is on it; true when the button came up
// on the hotspot, false when it came up elsewhere or the requester went.
bool releasedOnHotspot(HWND view, HWND requester, const DeviceRect& rect, Handle hit, HRGN region) {
  bool inverted = false, on = false;
  auto invert = [&] {
    if (!gpGetPort()) return;
    rndXorRegion(region, nullptr, true);
    GdiFlush();
    inverted = !inverted;
  };
  for (;;) {
    DevicePoint p{};
    uint32_t buttons = 0;
    if (!reqRequesterPointer(requester, &p, &buttons)) {
      on = false;
      break;
    }
    on = region ? gpPointInRegion(&p, region) : hotspotAt(view, rect, p) == hit;
    if (!(buttons & 1)) break;
    if (region && on != inverted) invert();
    pause();
  }
  if (inverted) invert();
  return on;
}

// A press on a hotspot: its record, the hotspot highlighted while the button
// is held, and its link followed when the button comes up on it.
bool pressHotspot(HWND view, HWND requester, const uint8_t* record, const DeviceRect& rect, const DevicePoint& p) {
  HRGN region = nullptr;
  Handle hit = hotspotAt(view, rect, p, &region);
  if (!hit) return false;
  IdentityText t;
  describe(hit, &t);
  reqWriteHotspotReply(&t.fields, record);
  if (!region) rndFlashObject(view, hit, nullptr);
  const bool follow = releasedOnHotspot(view, requester, rect, hit, region);
  if (region) DeleteObject(region);
  NamedAttribute link{};
  if (Handle identity = objRecord(hit)->identity; follow && identity && objGetNthLinkUri(identity, 1, &link))
    rndFollowHotspotLink(view, &link);
  return true;
}

// The freehand pen: the store keeps the points 5 pixels apart or more; each
// one kept gets a feedback line from the one before.
void drawStroke(HWND view, HWND requester, const DeviceRect& rect, DevicePoint last) {
  const ReqRedliningTools& red = reqRedliningTools();
  if (!red.strokeBegin || !red.strokeAdd || !red.strokeEnd) return;
  if (red.strokeBegin(view, last, worldAt(view, rect, last)) != resOk) return;
  DevicePoint seen = last;
  gpSetForeColorRGB(255, 0, 0);
  for (;;) {
    DevicePoint p{};
    uint32_t buttons = 0;
    if (!reqRequesterPointer(requester, &p, &buttons)) break;
    geoPinPointToRect(&rect, &p);
    if ((p.x != seen.x || p.y != seen.y) && red.strokeAdd(p, worldAt(view, rect, p))) {
      if (gpGetPort()) {
        gpMoveTo(last.x, last.y);
        gpLineTo(p.x, p.y);
        GdiFlush();
      }
      last = p;
    }
    seen = p;
    if (!(buttons & 1)) break;
    pause();
  }
  gpSetForeColorRGB(0, 0, 0);
  red.strokeEnd();
}

// The first object of the markup layer under a point, or null.
Handle pickMarkup(HWND view, const DeviceRect& rect, const DevicePoint& p) {
  const ReqRedliningTools& red = reqRedliningTools();
  Handle layer = red.markupLayer ? red.markupLayer(view, false) : nullptr;
  if (!layer) return nullptr;
  for (Handle h = objRecord(layer)->firstChild; h; h = objRecord(h)->next) {
    WorldPoint w = worldAt(view, rect, p);
    int32_t index = 0;
    double position = 0;
    if (objHitTest(h, &w, &index, &position, 0, 0)) return h;
  }
  return nullptr;
}

bool deleteMarkup(HWND view, const DeviceRect& rect, const DevicePoint& p) {
  Handle hit = pickMarkup(view, rect, p);
  if (!hit) return false;
  Handle layer = reqRedliningTools().markupLayer(view, false);
  for (Handle h = objRecord(layer)->firstChild; h; h = objRecord(h)->next) objRecord(h)->selection = 0;
  objRecord(hit)->selection = 1;
  layDeleteContents(layer, true, false, false);
  return true;
}

int32_t answerTools(const uint8_t* record, const ToolStrip& s) {
  const std::vector<uint8_t> h = headerWith(record, s);
  reqWriteHeaderReply(h.data(), s.toolWord);
  return static_cast<int32_t>(s.toolWord);
}

// The text object under a point, searching layers and groups.
Handle textAt(Handle list, WorldPoint w, int depth) {
  for (Handle h = list; h; h = objRecord(h)->next) {
    if (objRecord(h)->kind == ObjKindText) {
      WorldPoint c = w;
      int32_t index = 0;
      double position = 0;
      if (objHitTest(h, &c, &index, &position, ObjKindText, 0)) return h;
    }
    if (depth < 4096)
      if (Handle found = textAt(objRecord(h)->firstChild, w, depth + 1)) return found;
  }
  return nullptr;
}

}  // namespace

int32_t reqRunPrintTool(const uint8_t* record, size_t size) {
  std::vector<uint8_t> print(kPrintRecordSize, 0);
  std::memcpy(print.data(), record, kRequestHeaderSize);
  reqPutWord(print.data(), kReqOffRecordSize, kPrintRecordSize);
  reqPutWord(print.data(), kReqOffArgCount, 6);
  if (size > kPrintArgumentsFrom)
    std::memcpy(print.data() + kRequestHeaderSize, record + kPrintArgumentsFrom,
                std::min(size - kPrintArgumentsFrom, kPrintRecordSize - kRequestHeaderSize));
  return reqPrintRequest(print.data(), print.size());
}

int32_t reqHandleMouseDown(const uint8_t* record, size_t size) {
  HWND view = reqViewOf(record);
  if (!view) return -1;
  HWND requester = reqRequesterOf(record);
  ToolStrip s = reqToolStripOf(record);
  const DevicePoint p = pointOf(record);
  if (reqTrackMoreToolsPress(&s, view, requester, p, record) || reqTrackToolPress(&s, requester, p, record))
    return answerTools(record, s);
  const std::vector<uint8_t> header = headerWith(record, s);
  const uint32_t tool = s.toolWord;
  if (tool & kToolZoomIn) {
    zoomAt(view, s.request, p, 2.0);
    redraw(header);
  } else if (tool & kToolZoomOut) {
    zoomAt(view, s.request, p, 0.5);
    redraw(header);
  } else if ((tool & kToolRedlining) && (tool & kToolMarker)) {
    drawStroke(view, requester, s.request, p);
    redraw(header);
  } else if ((tool & kToolRedlining) && (tool & kToolNote)) {
    const ReqRedliningTools& red = reqRedliningTools();
    const WorldPoint w = worldAt(view, s.request, p);
    if (red.placeNote && red.placeNote(view, &w)) redraw(header);
  } else if ((tool & kToolRedlining) && (tool & kToolDelete)) {
    if (deleteMarkup(view, s.request, p)) redraw(header);
  } else if (tool & kToolPrint) {
    reqRunPrintTool(record, size);
  } else if (!pressHotspot(view, requester, record, s.request, p) && (tool & kToolHand)) {
    dragView(view, requester, header, p);
  }
  return answerTools(record, s);
}

int32_t reqHandleMouseMove(const uint8_t* record) {
  HWND view = reqViewOf(record);
  if (!view) return -1;
  Handle hit = hotspotAt(view, reqRequestRect(record), pointOf(record));
  if (!hit) {
    reqWriteHotspotReply(nullptr, nullptr);
    return 0;
  }
  IdentityText t;
  describe(hit, &t);
  reqWriteHotspotReply(&t.fields, record);
  return 1;
}

int32_t reqHandleKeyDown(const uint8_t* record) {
  HWND view = reqViewOf(record);
  if (!view) return -1;
  ToolStrip s = reqToolStripOf(record);
  const uint32_t key = reqGetWord(record, kReqOffArguments + 8);
  const DeviceRect& r = s.request;
  const int32_t stepX = std::max(1, (r.right - r.left) / 8), stepY = std::max(1, (r.bottom - r.top) / 8);
  const DevicePoint centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  switch (key) {
    case kVkLeft: scrollBy(view, -stepX, 0); break;
    case kVkRight: scrollBy(view, stepX, 0); break;
    case kVkUp: scrollBy(view, 0, -stepY); break;
    case kVkDown: scrollBy(view, 0, stepY); break;
    case kVkAdd:
    case kVkOemPlus:
    case '+': zoomAt(view, r, centre, 2.0); break;
    case kVkSubtract:
    case kVkOemMinus:
    case '-': zoomAt(view, r, centre, 0.5); break;
    case kVkEscape:
      reqCloseMoreTools(view);
      s.toolWord = (s.toolWord & ~(kToolZoomIn | kToolZoomOut | kToolMagnifier | kToolPrint | kToolMarker | kToolNote |
                                   kToolDelete)) |
                   kToolHand;
      break;
    default: return 0;
  }
  redraw(headerWith(record, s));
  return answerTools(record, s);
}

int32_t reqQueryTextAtPoint(const uint8_t* record) {
  HWND view = reqViewOf(record);
  if (!view) return -1;
  Handle layers = nullptr;
  docGetLayerList(view, &layers);
  const WorldPoint w = worldAt(view, reqRequestRect(record), pointOf(record));
  std::u16string text;
  if (Handle hit = layers ? textAt(layers, w, 0) : nullptr) {
    int32_t count = 0;
    if (TextRecord* t = txtObjectText(hit)) txtGetPlainText(t, &text, &count, false);
  }
  const size_t units = std::min(text.size(), (kMaxReplyPayload - kTextRecordHeader) / 2);
  std::vector<uint8_t> reply(kTextRecordHeader + units * 2, 0);
  std::memcpy(reply.data(), record, kRequestHeaderSize);
  reqPutWord(reply.data(), kReqOffRecordSize, static_cast<uint32_t>(reply.size()));
  reqPutWord(reply.data(), kRequestHeaderSize, static_cast<uint32_t>(units));
  for (size_t i = 0; i < units; ++i) {
    reply[kTextRecordHeader + 2 * i] = static_cast<uint8_t>(text[i]);
    reply[kTextRecordHeader + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
  reqWriteSharedRecord(reply.data(), reply.size());
  return units ? 1 : 0;
}

int32_t reqInsertMarkup(const uint8_t* record) {
  HWND view = reqViewOf(record);
  if (!view) return -1;
  const ReqRedliningTools& red = reqRedliningTools();
  ViewRecord v{};
  if (!red.insertMarkup || !docGetViewRect(view, &v)) return 0;
  const WorldPoint offset{-v.originX, -v.originY};
  const Result r = red.insertMarkup(view, &offset);
  if (r != resOk) return r < 0 ? r : -r;
  reqRefreshView(record, false);
  return 1;
}

void reqInstallHotspotPressHooks() {
  HotspotPressHooks hooks;
  hooks.requesterWindow = [] {
    const uint8_t* request = appGetViewerState()->currentRequest;
    return request ? reqRequesterOf(request) : HWND{nullptr};
  };
  hooks.reportHotspot = [](Handle object) {
    const uint8_t* request = appGetViewerState()->currentRequest;
    if (!request || !object) return;
    IdentityText t;
    describe(object, &t);
    reqWriteHotspotReply(&t.fields, request);
  };
  rndSetHotspotPressHooks(hooks);
}
