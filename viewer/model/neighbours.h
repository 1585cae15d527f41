#pragma once
// What the drawing model asks of the layers around it: the document record,
// the window list, the renderer, the request interface, the text engine, the
// raster images, the attribute tables and projections, string resources and
// link parsing. Each layer installs its own entries at start-up; until then
// an entry keeps its default, which answers as if that layer had nothing to
// offer (no document, nothing to draw, the built-in English texts).
//
// Who installs what: the document tables (doc_neighbours.cpp) the doc*, tbl*,
// gp* and grid entries; the text engine (text_objects.cpp) the txt* entries
// and rndOutlineToRegion; the renderer (rndInstallModelNeighbours) the
// outline polygons; the request interface (api_attributes.cpp) the req*
// entries; redlining (redInstallModelNeighbours) redPickGradedValue; the
// links library linkParseAddress and linkBuildViewTarget; the program's
// document windows (document_windows.cpp) the vw* window walks and
// appCloseDocumentView. Entries no layer installs keep their defaults:
// vwLoadString, rndSetSelection, rndUpdateWindow, rndInvalidateObject,
// imgDisposePixMap, imgNewPixMap, imgCopyPixMap, rndSetViewRect,
// rndGetObjectDeviceArea and docGetMarkColour (tests install some of them).
//
// The renderer stands above the model but below the request interface,
// redlining and the program; it reaches those only through its own two
// hotspot seams (viewer/render/hotspots.h: the press hooks the request
// interface sets, the link follower of the viewer shell) and these entries:
//   - the request interface's display overrides of an object, as it draws
//     it: reqIsApiVisible, reqGetApiBaseColor and the reqGetApi* stroke,
//     fill, text and size values (render_context.cpp, renderer.cpp,
//     hotspots.cpp);
//   - redlining's graded values, for the thread symbols (outline.cpp);
//   - the program's document windows, for the view notifications that close
//     a view or follow the front window (views.cpp): vwFirstWindowOfKind,
//     vwGetFrontDocumentWindow and appCloseDocumentView.
// Its other calls through the table (txtSelectBandPens, docGetMarkColour)
// reach layers below it and keep the table's defaults where those are not
// installed.

#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/base/geometry/coords.h"
#include "viewer/base/colour.h"
#include "viewer/base/geometry/matrix.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"

struct AttributeTableSet;
struct ProjectionRecord;
struct TextAttributesBlock;

// The two object fields and the kind word of a parsed link address.
struct LinkObjectFields {
  uint32_t kind;
  char16_t idPart[256];
  char16_t namePart[256];
};

struct ModelNeighbours {
  // Document record of a document window.
  Handle (*docGetLayerList)(HWND document);
  void (*docSetLayerList)(HWND document, Handle layers);
  // The four line-end defaults; false without a document.
  bool (*docGetLineEndDefaults)(HWND document, uint16_t ends[4]);
  void (*docAddElementSelectedCount)(HWND document, int16_t delta);
  void (*docSetImportFlag)(HWND document, uint8_t flag);
  // Windows.
  HWND (*vwFirstWindowOfKind)(uint32_t mask);
  HWND (*vwNextWindowOfKind)(HWND window, uint32_t mask);
  HWND (*vwGetFrontDocumentWindow)();
  // A 16-bit string resource into a buffer of 256 units; 0 when found.
  Result (*vwLoadString)(char16_t* buffer, int32_t id);
  // Renderer: selection changes (mode 0 deselects), redrawing a list of a
  // document window, invalidating the area of one object.
  void (*rndSetSelection)(HWND document, Handle object, uint32_t mode, bool redraw);
  void (*rndUpdateWindow)(HWND document, Handle list);
  void (*rndInvalidateObject)(HWND document, Handle object);
  // Request interface.
  void (*reqFreeApiAttributes)(Handle record);
  bool (*reqIsApiVisible)(Handle record);
  // Text engine.
  void (*txtDisposeTextNodes)(Handle text);
  // The rectangle of a text object before its transformation (layout box or
  // the stored size, aligned); false leaves the layout box.
  bool (*txtTextFrame)(Handle textObject, WorldRect* frame);
  // The document's size-band pen pair for an object size.
  void (*txtSelectBandPens)(double size, int32_t* first, int32_t* second);
  // Raster images.
  void (*imgDisposePixMap)(Handle pixMap);
  Handle (*imgNewPixMap)(int32_t width, int32_t height, int16_t pixelType);
  // A document record held by a placed document.
  void (*docRelease)(void* document);
  // Attribute tables: the line width of a pen (0 for pen -256 or no table).
  double (*tblPenWidth)(const AttributeTableSet* tables, int32_t penId);
  // The seven split angles of an ellipse seen through a projection.
  void (*tblProjectionSplitAngles)(const ProjectionRecord* projection, double inclination, double rotation,
                                   double angles[7]);
  // Links: parses a link address; 0 when it could be parsed.
  Result (*linkParseAddress)(const char16_t* text, LinkObjectFields* out);
  // Builds the text of a link to a file address and a named view in it, as a
  // new handle of 16-bit units with its terminator; 0 when built.
  Result (*linkBuildViewTarget)(const char16_t* address, const char16_t* viewName, Handle* link);
  // Closing the view of a document window; true when it closed.
  bool (*appCloseDocumentView)(HWND window, int16_t closeCode);
  // Gives the view tool window a new view rectangle.
  void (*rndSetViewRect)(const DeviceRect* rect);
  // Registers the fonts of one text object in a document font set.
  void (*tblRegisterDocumentFonts)(Handle textObject, void* fontSet);

  // Geometry operations on text objects and text boxes (the text engine).
  // A deep copy of a text record; none leaves copy null.
  Result (*txtCopyTextRecord)(Handle source, Handle* copy);
  // The scale factor of a text matrix, and a text record scaled by it.
  double (*txtMatrixScale)(const Matrix3* m);
  void (*txtScaleTextObject)(Handle textObject, double scale);
  void (*txtUpdateTextObject)(Handle textObject);
  // Whether a text object's frame is an oval (else a rectangle).
  bool (*txtIsOvalFrame)(Handle textObject);
  // The frame member of a text box, and its first text member; null when none.
  Handle (*txtFindTextBoxFrame)(Handle textBox);
  Handle (*txtFirstTextBoxChild)(Handle textBox);
  // The region of a text object's outline in device coordinates, and the
  // frame handle under a device point (moving the point onto it), or -1.
  HRGN (*rndOutlineToRegion)(Handle textObject);
  int32_t (*rndGetObjectDeviceArea)(WorldPoint* cursor, Handle object);
  // Device outlines of filled objects (null when none): point-list kinds,
  // ellipses with their line style, and paths.
  Handle (*rndGetOutlinePolygon)(Handle object);
  Handle (*rndGetStyledOutlinePolygon)(Handle object);
  Handle (*rndGetPathPolygon)(Handle object);
  // Raster images: a copy of a pixel map of the same pixel type, with its
  // flags and colour table.
  Result (*imgCopyPixMap)(Handle source, Handle* copy);
  // The document record: its attribute tables and current projection
  // (null without a document; the projection is a copy that lives until the
  // next call), and a graded value of a radius for an
  // object kind (the redlining tools' graded values).
  const AttributeTableSet* (*docGetTables)(HWND document);
  const ProjectionRecord* (*docGetCurrentProjection)(HWND document);
  double (*redPickGradedValue)(HWND document, double radius, int16_t kind, double value);
  // The grid settings of the globals: snapping to objects, grid snapping and
  // the grid spacing (false when there are none), and a point snapped to the
  // grid of the current projection.
  bool (*appGetSnapSettings)(uint8_t* snapToObjects, uint8_t* gridSnap, float* spacing);
  void (*tblSnapToGrid)(WorldPoint* point, double spacing);
  // The colour in which a document's view marks object points; false
  // leaves the port's colour.
  bool (*docGetMarkColour)(HWND document, RGBColor16* colour);
  // The graphics port: the pen width, regions of point lists (closed; null
  // when none can be made), points in regions and their deletion, and the
  // round mark in a device rectangle (painted, or erased and framed), in
  // the given colour or the port's (null), which the port keeps.
  void (*gpSetPenSize)(int16_t width);
  HRGN (*gpRegionFromPointList)(Handle pointList);
  bool (*gpPointInRegion)(const DevicePoint* point, HRGN region);
  void (*gpDeleteRegion)(HRGN region);
  void (*gpDrawMark)(const DeviceRect* rect, bool filled, const RGBColor16* colour);
  // Lays a text box out again after its members changed (the text engine).
  void (*txtLayoutTextBox)(Handle textBox);
  // Every field of a text box's text-attribute override, deferring to its style.
  void (*txtUnsetBoxAttributes)(TextAttributesBlock* block);

  // The display overrides of the request interface, as they apply to an
  // object: its own, else those of its parents up to its layer. A tint, a
  // second width or a second size of 0.0 means not set.
  bool (*reqGetApiBaseColor)(Handle object, RGBColor16* colour);
  float (*reqGetApiStrokeWidth)(Handle object, float* first);
  float (*reqGetApiStrokeColor)(Handle object, RGBColor16* colour);
  float (*reqGetApiFillColor)(Handle object, RGBColor16* colour);
  float (*reqGetApiTextColor)(Handle object, RGBColor16* colour);
  float (*reqGetApiSizePair)(Handle object, float* first);
  // A copy of an object's override record for its copy (null when none).
  Handle (*reqCopyApiAttributes)(Handle record);
};

ModelNeighbours& mdlNeighbours();
// Puts every entry back to its default.
void mdlResetNeighbours();

// String resources the model uses.
constexpr int32_t kStrStandardLayer = 2049;
constexpr int32_t kStrBackgroundLayer = 2050;
constexpr int32_t kStrCopySuffix = 2051;
constexpr int32_t kStrGraphicObject = 2160;
constexpr int32_t kStrHyperlink = 2161;
// Loads a string through the window layer, falling back to the built-in text.
void mdlLoadString(int32_t id, char16_t buffer[256]);
