#pragma once
// The view of a document in its window: the one off-screen buffer that the
// active view draws through, the rectangle a view draws into, redraw
// requests, and the notifications the window procedures pass on.

#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/base/geometry/coords.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"

using GraphicsPort = Handle;

struct OffscreenBuffer {
  HWND window;             // the view window served; null when none
  GraphicsPort windowPort;
  GraphicsPort portA;
  GraphicsPort portB;
  GraphicsPort viewImage;  // present when the view draws off-screen
  GraphicsPort toolPort;
  GraphicsPort doublePort;  // twice the client size from the same corner
  DeviceRect client;        // when the buffer was bound
  DeviceRect dirty;         // invalidated since then; empty when cleared
};

// Notification codes of the document window procedures.
constexpr uint32_t kViewPointer = 0x1000;
constexpr uint32_t kViewActivate = 0x4000;
constexpr uint32_t kViewDeactivate = 0x5000;
constexpr uint32_t kViewUpdate = 0x6000;
constexpr uint32_t kViewScroll = 0x7000;
constexpr uint32_t kViewClose = 0x8000;
constexpr uint32_t kViewAltKey = 0x800;  // in the modifiers of a close
constexpr uint32_t kDocumentWindowKinds = 0xF7;

struct ViewEvent {
  uint32_t code;
  HWND window;
  uint32_t modifiers;
  int32_t hPos = 0;  // the scroll positions (millimetres) of a scroll notification
  int32_t vPos = 0;
};
// The scroll positions that show a view's origin, and the origin they give.
void rndScrollPositions(HWND window, int32_t* hPos, int32_t* vPos);

Result rndNewOffscreen(OffscreenBuffer** out);
void rndDisposeOffscreen(OffscreenBuffer* buffer);
void rndReleaseOffscreenPorts(OffscreenBuffer* buffer);
// -127 without a buffer or a window. Ports that cannot be made leave the view
// drawing straight into its window.
Result rndBindOffscreen(OffscreenBuffer* buffer, HWND window, bool offscreen);
void rndSetViewRect(OffscreenBuffer* buffer, const DeviceRect* rect);
bool rndViewHasOffscreen(const OffscreenBuffer* buffer, HWND window);
// The program's buffer: made at start-up (or on first use), freed at exit.
OffscreenBuffer* rndViewBuffer();
void rndFreeViewBuffer();
// The client rectangle less the scroll bars; with the inset switch top and
// left move in by 18 pixels.
void rndGetViewClientRect(HWND window, bool inset, DeviceRect* out);
void rndRefreshViewWindow(HWND window);
// Draws the window's document: into the view image, which is then copied to
// the window, or straight into the window's port.
void rndPaintView(HWND window);
bool rndDispatchViewNotification(const ViewEvent* event);
