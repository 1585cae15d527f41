#pragma once
// The program's windows: one record per window with its kind, its content
// (the document of a document window), its port, scroll rectangle and scale,
// kept front to back; the walks over them; and the document windows, MDI
// children of the frame titled "Untitled - n".

#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/base/geometry/coords.h"
#include "viewer/base/memory.h"

constexpr uint32_t kWindowDocument = 1;
constexpr uint32_t kWindowTool = 2;
constexpr uint32_t kWindowPalette = 8;

struct WindowRecord {
  uint32_t kind;
  Handle content;  // the document record of a document window
  Handle port;     // the window's graphics port
  DeviceRect scrollRect;
  HWND bars[2];  // horizontal and vertical
  double scale;
};

// The record of a program window, or null.
WindowRecord* vwGetWindowRecord(HWND window);
// Walks front to back over the windows whose kind meets the mask.
HWND vwFirstWindowOfKind(uint32_t mask);
HWND vwNextWindowOfKind(HWND window, uint32_t mask);
int32_t vwCountWindowsOfKind(uint32_t mask);
HWND vwGetFrontDocumentWindow();
// Brings a document window to the front and makes it the current document.
void vwActivateDocumentWindow(HWND window);
bool vwIsDocumentWindow(HWND window);
Handle vwGetWindowContent(HWND window);
void vwSetWindowContent(HWND window, Handle content);

// A new document in a new document window placed behind the given one
// (null: in front); null when it cannot be made.
HWND rndOpenDocumentWindow(HWND behind);
// The same, hidden and behind the front document window.
HWND rndNewDocumentWindow();
// The world point in the middle of the window's view.
WorldPoint vwViewCentre(HWND window);
// A zoom of the window's view (modes and commands of rndZoomToRect) about the
// point, or about the middle of the view (fitting the drawing: its centre);
// the bars follow and the view is drawn again.
void vwZoomDocument(HWND window, int16_t mode, uint32_t command, const WorldPoint* centre);
// Closes a document window and releases its document; true when closed.
bool appCloseDocumentView(HWND window, int16_t closeCode);

// The window records answer the document layer, the model and the window
// globals from now on.
void vwInstallDocumentWindows();
