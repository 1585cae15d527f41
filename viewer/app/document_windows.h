#pragma once
// The program's windows: one record per window with its kind, its content
// (the document of a document window), its port, scroll rectangle and scale,
// kept front to back; the walks over them; and the document windows, MDI
// children of the frame titled "Untitled - n".

#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/base/geometry/coords.h"
#include "viewer/base/memory.h"
#include "viewer/dialogs/dialog_services.h"
#include "viewer/port/port_record.h"

constexpr uint32_t kWindowDocument = 1;
constexpr uint32_t kWindowTool = 2;
constexpr uint32_t kWindowFloatingTool = 4;
constexpr uint32_t kWindowPalette = 8;
constexpr uint32_t kWindowDialog = 16;
constexpr uint32_t kWindowTip = 32;

struct WindowRecord {
  uint32_t kind;  // 0: a window known only for its port
  Handle content;  // the document record of a document window, the DialogRecord of a dialog
  GraphicsPort port;  // the window's graphics port (the one place it is kept)
  DeviceRect scrollRect;
  HWND bars[2];  // horizontal and vertical
  double scale;
  WindowTipAreas tips;  // the tip areas of the window, owned
};

// The record of a program window, or null.
WindowRecord* vwGetWindowRecord(HWND window);
// Walks front to back over the windows whose kind meets the mask.
HWND vwFirstWindowOfKind(uint32_t mask);
HWND vwNextWindowOfKind(HWND window, uint32_t mask);
int32_t vwCountWindowsOfKind(uint32_t mask);
HWND vwGetFrontDocumentWindow();
// Brings a document window to the front and makes it the current document.
void vwActivateWindow(HWND window);
bool vwIsDocumentWindow(HWND window);
HWND vwGetFrontToolWindow();
bool vwIsToolWindow(HWND window);  // kinds 2 and 4
bool vwIsPaletteWindow(HWND window);
bool vwIsWindowVisible(HWND window);
// Moves the window directly behind another in the window order and on the screen.
void vwPlaceWindowBehind(HWND window, HWND behind);
// The front program window with a record under a point of the frame's client area.
HWND vwWindowFromPoint(POINT framePoint);
// The tip areas kept in the window's record (null without a record).
WindowTipAreas* vwGetWindowTimers(HWND window);
void vwShowWindow(HWND window, bool show);
void vwDestroyWindow(HWND window);
void vwSetArrowCursor();
// A record of the given kind for a window (kept when it has one); 0 or -50.
Result vwAttachWindowRecord(HWND window, uint32_t kind);
// Frees what a record owns (its tip areas).
void vwFreeWindowRecord(WindowRecord* record);
// Stores a copy of the record as the window's; null drops the window's record.
void vwStoreWindowRecord(HWND window, const WindowRecord* record);
Handle vwGetWindowContent(HWND window);
void vwSetWindowContent(HWND window, Handle content);

// A new document in a new document window placed behind the given one
// (null: in front); null when it cannot be made.
HWND rndOpenDocumentWindow(HWND behind);
// The same, hidden and behind the front document window.
HWND rndNewDocumentWindow();
// The world point in the middle of the window's view.
WorldPoint vwViewCentre(HWND window);
// The view was laid out for its window's present size (a later resize keeps
// its centre, or its fit).
void vwNoteViewLaidOut(HWND window);
// The frame's title names the active document ("DvQuorvel - name"), or the
// program alone without one.
void vwTitleFrame(HWND activeDocument);
// A zoom of the window's view (modes and commands of rndZoomToRect) about the
// point, or about the middle of the view (fitting the drawing: its centre);
// the bars follow and the view is drawn again.
void vwZoomDocument(HWND window, int16_t mode, uint32_t command, const WorldPoint* centre);
// Closes a document window and releases its document; true when closed.
bool appCloseDocumentView(HWND window, int16_t closeCode);
// The steps of closing a document window: its markup saved, the next document
// window brought behind it and activated, then the window hidden, its record
// released and the window destroyed. False when it is no document window.
bool appCloseDocumentWindow(HWND window, int16_t closeCode, bool flag);

// The window records answer the document layer, the model and the window
// globals from now on.
void vwInstallDocumentWindows();
