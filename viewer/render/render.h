#pragma once
// The object renderer. Everything draws into the current graphics port
// through the current world mapping; the caller makes the port current and
// sets the mapping before it calls in. Documents are named by their window.

#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/base/colour.h"
#include "viewer/base/geometry/coords.h"
#include "viewer/base/geometry/matrix.h"
#include "viewer/base/geometry/pointlist.h"
#include "viewer/base/memory.h"

// The colour and width overrides that apply while an object and its
// descendants are drawn. A tint of 0.0 leaves a colour alone, -1.0 replaces
// it by the colour beside it, any other value scales its CMYK components.
struct DrawParams {
  RGBColor16 baseColour;
  float widthA;  // the pen width in millimetres when widthB is -1.0
  float widthB;  // 0.0 unchanged, -1.0 use widthA, otherwise a device-width factor
  RGBColor16 strokeColour;
  float strokeTint;
  RGBColor16 fillColour;
  float fillTint;
  RGBColor16 textColour;
  float textTint;
  float sizeA;
  float sizeB;
  uint32_t flags;
  RGBColor16 layerColour;  // with kDrawLayerColour: every stroke of the object in this colour
};
constexpr uint32_t kDrawEmphasisPainted = 0x10000;  // the object's own fill is not painted
constexpr uint32_t kDrawLayerColour = 0x80000;      // strokes in layerColour (a layer's or a hatch tile's colour)

// Application flag bits the renderer reads or sets.
constexpr uint32_t kAppFlagPrinting = 0x100;  // rendering for a printer's metafile
constexpr uint32_t kAppFlagLayerColourOff = 0x20;
constexpr uint32_t kAppFlagTile = 0x1000;
constexpr uint32_t kAppFlagMetafile = 0x20000;

void rndInitDrawParams(DrawParams* params);
// The one global copy that fills, pens and text colours read.
DrawParams* appGetRenderContext();
// The viewer's default colour that new draw parameters start from.
void rndSetDefaultColour(const RGBColor16* colour);

// The small option record beside the globals that object drawing reads:
// every word 0 but the two u16 words of 1 and 16 (`appInitDrawOptions`).
struct DrawOptions {
  uint32_t words[4];
  uint16_t first;
  uint16_t second;
};
void appInitDrawOptions();
DrawOptions* appGetDrawOptions();
// The link and hotspot state of the globals; it starts with an identity
// transformation.
struct LinkState {
  Matrix3 transform;
};
LinkState* appGetLinkState();
void appResetLinkState();

void rndResolveDrawParams(Handle object, DrawParams* out, const DrawParams* inherited);
void rndDrawObjectList(HWND document, Handle first, const DrawParams* params);
void rndDrawObject(HWND document, Handle object, const DrawParams* params);
void rndDrawLayerList(HWND document, Handle firstLayer, const DrawParams* params);
void rndDrawDocument(HWND document);
// The rasters of the document's background layer (scanned plans, photos
// laid under a drawing), back to front through its groups and text boxes,
// when that layer is visible. The views draw them first, under everything
// else; the object walk leaves them out.
void rndDrawBackgroundRasters(HWND document);

// Device outlines of the filled kinds (null when none can be made): point
// lists (kinds 1-3), ellipses and paths. The count is the buffered points.
PointList rndGetOutlinePolygon(Handle object, int32_t* count);
PointList rndGetStyledOutlinePolygon(Handle object, int32_t* count);
PointList rndGetPathPolygon(Handle object, int32_t* count);

struct FillDescriptor;
// The patterned fills (kinds 2-4) over an object's bounds, cut by the clip
// region the caller installed: hatches (kind 2) are tiled as vector
// drawings, patterns (kind 3) as raster tiles from the fill's origin in
// device pixels (a tile finer than the device shrunk to its resolution, a
// coarser one never enlarged); kind 4 paints nothing.
void rndFillPattern(HWND document, const FillDescriptor* fill, const WorldRect* bounds);
void rndFillRasterPattern(HWND document, const FillDescriptor* fill, const WorldRect* bounds);
// The foreground of a pattern without colour A: entry 1 of a one-bit tile's
// colour table, else black.
void rndSetPatternForeground(Handle tile);
// A raster object on its device rectangle (one-bit images in black); the
// reduced pixel map while fills are hidden, when there is one. Rasters of
// the background layer are left out.
void rndDrawRasterObject(HWND document, Handle object);

// Per-kind strokes of one object (no children, no fill).
void rndStrokeObject(HWND document, Handle object);

// The length of a cubic in power form A t^3 + B t^2 + C t + P0 between t0
// and t1, rounded to 5 decimals; and of segment i of a path (0.0 when the
// segment does not exist).
struct CurveCoefficients {
  int32_t count;
  double a[2], b[2], c[2];
};
double rndCurveLength(const CurveCoefficients* curve, double t0, double t1);
double rndPathSegmentLength(Handle path, int32_t segment, double t0, double t1);

// Zoom modes: a step in (or out with command bit 0x200), a zoom command
// (575 fit contents, 576 fit the page, 577-587 1/16 to 64 times 100 %, any
// other 100 %), a given scale. The scale is kept within the viewer's limits
// (a limit of 0 stands for base / 64 and 128 times base).
constexpr int16_t kZoomStep = 0;
constexpr int16_t kZoomCommand = 1;
constexpr int16_t kZoomGiven = 2;
void rndSetZoomLimits(double minimum, double maximum);
double rndZoomScale(double scale, double base, int16_t mode, uint32_t command, double given);
// Stores the new scale in the document's view and centres it in the client
// rectangle (on the point when given).
void rndZoomToRect(HWND document, int16_t mode, uint32_t command, const WorldPoint* centre, double given,
                   const DeviceRect* client);
void rndCentreView(HWND document, const WorldPoint* point, const DeviceRect* client);
// Fitting the contents leaves this many pixels free on each side of the drawing.
constexpr int32_t kFitMargin = 8;
// The scale that fitting the contents gives in the client rectangle; 0 for
// a document without extent.
double rndFitScale(HWND document, const DeviceRect* client);

// Selection: states 0 none, 1 selected, 3 part of a larger selection, -1
// toggles, -2 redraws. Marks go into the current port: filled squares, hollow
// for members of groups; a mark that goes is invalidated.
void rndSelectObject(HWND document, Handle object, int16_t state, bool draw);
void rndSelectObjectList(HWND document, Handle list, int16_t state, bool draw);
void rndDrawMark(const WorldPoint* point, int16_t mode);

// Installs the renderer's entries of the drawing model's neighbours.
void rndInstallModelNeighbours();
