#pragma once
// Hotspots: objects a client can click, with an optional region list that
// gives their clickable area apart from their drawing.

#include <cstdint>

#include "platform/win32/gdi/gdi.h"
#include "platform/win32/types.h"
#include "viewer/base/colour.h"
#include "viewer/base/geometry/coords.h"
#include "viewer/base/memory.h"

constexpr uint32_t kHotspot = 1;
constexpr uint32_t kHotspotOutline = 2;
constexpr uint32_t kHotspotFilled = 4;
constexpr uint32_t kHotspotHighlighted = 0x20000000;
constexpr uint32_t kHotspotGroupNotHit = 0x40000000;

// 0 no hotspot, 1 a hotspot without regions, 2 one with regions.
int32_t rndGetHotspotKind(Handle object);
// The paths of a region list as one device region (null when it holds none).
HRGN rndHotspotRegionsToRgn(Handle regions);
// Draws the object's regions as its flags ask; true when it painted them filled.
bool rndDrawObjectHotspot(Handle object, const RGBColor16* colour, bool force);
// Show Hotspots on a hotspot without regions (the whole object is the
// hotspot): frames the object's bounds with the hotspot pen.
void rndMarkObjectHotspot(Handle object);
// The first hotspot under the point in walk order after startAfter (null:
// from the start), with its region handed out (the caller deletes it).
Handle rndHitTestHotspots(HWND document, const WorldPoint* point, Handle startAfter, HRGN* region,
                          bool hotspotsOnly);
// XOR-paints (filled) or frames a region in a colour.
void rndXorRegion(HRGN region, const RGBColor16* colour, bool fill);
// XOR-draws every highlighted hotspot of the document.
void rndDrawHotspots(HWND document);
// The colour overrides of hotspot emphasis for one object, by its hotspot
// kind and the document's display bits 1 and 2.
struct DrawParams;
void rndApplyHotspotColours(Handle object, uint8_t display, DrawParams* params);
// Flashes a region (XOR-painted in the colour twice over, about a third of a
// second in all) or an object (drawn twice over in XOR with its regions
// outlined); every pixel is as before afterwards.
void rndFlashRegion(HRGN region, const RGBColor16* colour);
void rndFlashObject(HWND document, Handle object, const RGBColor16* colour);
// The highlight command: flashes the object's hotspot in the colour (null:
// the hotspot colour): its regions when it has any, else the object itself;
// an object without identity is left alone.
void rndDrawHotspotHighlight(HWND document, Handle object, const RGBColor16* colour);

// What a press on a hotspot needs of the request interface: the window of the
// requester being served, in which the pointer is read, and the report of the
// hotspot pressed to that requester. Without a window a press reports nothing.
struct HotspotPressHooks {
  HWND (*requesterWindow)();
  void (*reportHotspot)(Handle object);
};
void rndSetHotspotPressHooks(const HotspotPressHooks& hooks);
// Whether presses reach hotspots (the view's hotspot switch or the viewer's
// hotspot display), and the hotspot level: at 2 an identified object that is
// not marked as a hotspot counts when no marked one is hit.
void rndSetHotspotTracking(bool display, int32_t level);
// Follows the pointer in the requester's window while the left button is
// down, XOR-painting the region each time the pointer enters or leaves it and
// leaving every pixel as it was; true when the pointer was inside at the
// release. It ends at the release or when the requester's window goes (false).
bool rndTrackRegionPress(HRGN region, const RGBColor16* colour);
// A press at a world point: the hotspot under it is tracked (regions) or
// flashed (objects) and reported; false when nothing was reported.
bool rndTrackHotspot(HWND document, const WorldPoint* point);

// Following the link of a hotspot (the value of a named attribute entry of
// its identity, "linkuri" for the request interface) belongs to the viewer
// shell's hyperlink code, which sets the follower; until one is set no link
// is followed (null).
struct NamedAttribute;
using HotspotLinkFollower = HWND (*)(HWND documentWindow, const NamedAttribute* entry);
void rndSetHotspotLinkFollower(HotspotLinkFollower follower);
// The document window the link leads to, or null when it is not followed.
HWND rndFollowHotspotLink(HWND documentWindow, const NamedAttribute* entry);

// The hotspot colours and line width (mm) of the viewer.
void rndSetHotspotStyle(const RGBColor16* colour, const RGBColor16* highlight, double lineWidth);
