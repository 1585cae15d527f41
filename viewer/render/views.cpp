// The off-screen buffer of the active view and the view notifications.

#include "viewer/render/views.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/win32/user/user.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/doc/document.h"
#include "viewer/model/neighbours.h"
#include "viewer/port/port.h"
#include "viewer/port/port_bitmaps.h"
#include "viewer/port/port_draw.h"
#include "viewer/port/port_pen.h"
#include "viewer/port/port_window.h"
#include "viewer/render/render.h"

namespace {

constexpr uint16_t kTrueColour = 50;
constexpr int32_t kInset = 18;

bool sameRect(const DeviceRect& a, const DeviceRect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

bool emptyRect(const DeviceRect& r) { return r.bottom <= r.top || r.right <= r.left; }

void erasePort(GraphicsPort port) {
  if (!port) return;
  const GraphicsPort previous = gpGetPort();
  gpSetPort(port);
  DeviceRect bounds;
  gpGetPortBounds(port, &bounds);
  gpSetBackColorRGB(255, 255, 255);
  gpEraseRect(&bounds);
  gpReleasePort(port);
  if (previous && gpGetPort() != previous) gpSetPort(previous);
}

GraphicsPort* ports(OffscreenBuffer* b, int i) {
  GraphicsPort* all[] = {&b->portA, &b->portB, &b->viewImage, &b->toolPort, &b->doublePort};
  return all[i];
}

}  // namespace

Result rndNewOffscreen(OffscreenBuffer** out) {
  if (!out) return resBadArgument;
  *out = new (std::nothrow) OffscreenBuffer{};
  return *out ? resOk : resOutOfMemory;
}

void rndReleaseOffscreenPorts(OffscreenBuffer* b) {
  if (!b) return;
  for (int i = 0; i < 5; ++i) {
    GraphicsPort* p = ports(b, i);
    if (*p) gpDisposeOffscreenPort(*p);
    *p = nullptr;
  }
}

void rndDisposeOffscreen(OffscreenBuffer* b) {
  rndReleaseOffscreenPorts(b);
  delete b;
}

namespace {
OffscreenBuffer* gViewBuffer = nullptr;
}  // namespace

OffscreenBuffer* rndViewBuffer() {
  if (!gViewBuffer) rndNewOffscreen(&gViewBuffer);
  return gViewBuffer;
}

void rndFreeViewBuffer() {
  rndDisposeOffscreen(gViewBuffer);
  gViewBuffer = nullptr;
}

Result rndBindOffscreen(OffscreenBuffer* b, HWND window, bool offscreen) {
  if (!b || !window) return resBadArgument;
  DeviceRect client;
  vwGetClientRect(window, &client);
  bool made = false;
  if (offscreen) {
    if (b->viewImage) {
      DeviceRect bounds;
      gpGetPortBounds(b->viewImage, &bounds);
      if (!sameRect(bounds, client)) rndReleaseOffscreenPorts(b);
    }
    if (!b->viewImage && !emptyRect(client)) {
      const DeviceRect twice{client.top, client.left, client.top + 2 * (client.bottom - client.top),
                             client.left + 2 * (client.right - client.left)};
      made = gpNewOffscreenPort(&b->viewImage, &client, kTrueColour) == resOk &&
             gpNewOffscreenPort(&b->doublePort, &twice, kTrueColour) == resOk;
      if (!made) rndReleaseOffscreenPorts(b);
    }
  } else {
    rndReleaseOffscreenPorts(b);
  }
  if (b->window != window || made) {
    b->dirty = {0, 0, 0, 0};
    b->client = client;
    b->window = window;
    rndSetViewRect(b, &client);
    erasePort(b->viewImage);
    erasePort(b->portA);
    erasePort(b->portB);
  }
  b->windowPort = vwGetWindowPort(window);
  return resOk;
}

void rndSetViewRect(OffscreenBuffer* b, const DeviceRect* r) {
  if (!b || !r) return;
  if (b->viewImage && !emptyRect(*r)) {
    if (emptyRect(b->dirty)) {
      b->dirty = *r;
    } else {
      b->dirty = {std::min(b->dirty.top, r->top), std::min(b->dirty.left, r->left),
                  std::max(b->dirty.bottom, r->bottom), std::max(b->dirty.right, r->right)};
    }
  }
  if (b->window) vwInvalidateRect(b->window, r);
}

bool rndViewHasOffscreen(const OffscreenBuffer* b, HWND window) {
  return b && window && b->window == window && b->viewImage;
}

void rndGetViewClientRect(HWND window, bool inset, DeviceRect* out) {
  if (!out) return;
  vwGetClientRect(window, out);
  out->bottom -= GetSystemMetrics(SM_CYHSCROLL);
  out->right -= GetSystemMetrics(SM_CXVSCROLL);
  if (inset) {
    out->top += kInset;
    out->left += kInset;
  }
}

void rndRefreshViewWindow(HWND window) {
  DeviceRect client;
  vwGetClientRect(window, &client);
  OffscreenBuffer* b = rndViewBuffer();
  if (b && b->window == window)
    rndSetViewRect(b, &client);
  else
    vwInvalidateRect(window, &client);
}

void rndPaintView(HWND window) {
  if (!docFromHandle(window)) return;
  OffscreenBuffer* b = rndViewBuffer();
  if (b && b->window != window) rndBindOffscreen(b, window, true);
  docApplyViewToState(window);
  const GraphicsPort target = rndViewHasOffscreen(b, window) ? b->viewImage : vwGetWindowPort(window);
  if (!target) return;
  const GraphicsPort previous = gpGetPort();
  gpSetPort(target);
  DeviceRect bounds;
  gpGetPortBounds(target, &bounds);
  gpSetBackColorRGB(255, 255, 255);
  gpEraseRect(&bounds);
  gpSetForeColorRGB(0, 0, 0);
  rndDrawBackgroundRasters(window);
  rndDrawDocument(window);
  gpReleasePort(target);
  if (target == b->viewImage && b->windowPort) {
    gpCopyBits(b->viewImage, b->windowPort, &bounds, &bounds, 0);
    b->dirty = {0, 0, 0, 0};
  }
  if (previous && gpGetPort() != previous) gpSetPort(previous);
}

namespace {

// Half the visible width and height in millimetres beyond the page.
void scrollOffsets(HWND window, const ViewRecord& v, double* a, double* b) {
  DeviceRect client;
  vwGetClientRect(window, &client);
  *a = std::round(0.5 * (client.right / v.scale + v.pageWidth));
  *b = std::round(0.5 * (client.bottom / v.scale - v.pageHeight));
}

}  // namespace

void rndScrollPositions(HWND window, int32_t* hPos, int32_t* vPos) {
  ViewRecord v{};
  if (!docGetViewRect(window, &v) || !(v.scale > 0)) return;
  double a, b;
  scrollOffsets(window, v, &a, &b);
  if (hPos) *hPos = static_cast<int32_t>(std::lround(v.originX + a));
  if (vPos) *vPos = static_cast<int32_t>(std::lround(2 * v.pageHeight + b - v.originY));
}

bool rndDispatchViewNotification(const ViewEvent* e) {
  if (!e) return false;
  ModelNeighbours& n = mdlNeighbours();
  switch (e->code) {
    case kViewPointer:
    case 0x2000:
    case 0x3000:
    case kViewDeactivate:
      return true;
    case kViewActivate:
      if (docFromHandle(e->window)) {
        docApplyViewToState(e->window);
        rndBindOffscreen(rndViewBuffer(), e->window, true);
      }
      return true;
    case kViewUpdate:
      rndPaintView(e->window);
      return true;
    case kViewScroll: {
      ViewRecord v{};
      if (!docGetViewRect(e->window, &v) || !(v.scale > 0)) return true;
      double a, b;
      scrollOffsets(e->window, v, &a, &b);
      v.originX = static_cast<float>(e->hPos - a);
      v.originY = static_cast<float>(2 * v.pageHeight - e->vPos + b);
      docSetViewRect(e->window, &v);
      if (n.vwGetFrontDocumentWindow() == e->window) docApplyViewToState(e->window);
      rndRefreshViewWindow(e->window);
      return true;
    }
    case kViewClose: {
      if (!(e->modifiers & kViewAltKey)) return n.appCloseDocumentView(e->window, 0);
      bool closed = false;
      for (int guard = 0; guard < 100000; ++guard) {
        HWND w = n.vwFirstWindowOfKind(kDocumentWindowKinds);
        if (!w) break;
        closed = n.appCloseDocumentView(w, 0);
        if (!closed) break;
      }
      return closed;
    }
    default:
      return false;
  }
}
