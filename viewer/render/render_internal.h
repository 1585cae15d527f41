#pragma once
// What the renderer's parts share: the run buffer into which every stroke is
// flattened in world millimetres, the run stroke, and the view switches.

#include <cstdint>
#include <vector>

#include "platform/win32/types.h"
#include "viewer/base/geometry/coords.h"
#include "viewer/base/memory.h"
#include "viewer/doc/tables.h"

// One run of points of equal attributes with the pen set-up it asks for.
struct LinePointBuffer {
  std::vector<WorldPoint> points;
  int32_t penId = -256;
  int32_t lineStyleId = 1;  // -1: a marked run
  int32_t dashId = -256;
  int32_t penMode = 1;      // 1 stroke pen, 0 under-stroke pen
  int32_t cap = 0;
  int32_t join = 0;

  void start(const StrokeAttributes& a, int32_t mode, int32_t capCode, int32_t joinCode) {
    points.clear();
    penId = a.penId;
    lineStyleId = a.lineStyleId;
    dashId = a.dashId;
    penMode = mode;
    cap = capCode;
    join = joinCode;
  }
  // Drops a point within 0.0001 of the last one in x and y.
  void add(double x, double y);
  bool hasSegment() const { return points.size() >= 2; }
};

LinePointBuffer& rndPointBuffer();

// True when the document's view shows line weights.
bool rndLineWeightsShown(HWND document);
bool rndMetafileRecording();

// Draws one run with the pens, dashes and line ends of its attributes.
void rndStrokeRun(HWND document, LinePointBuffer& run);
// Converts the buffer to device points, dropping repeated ones.
PointList rndBufferToDevicePolygon(const LinePointBuffer& run);
Result rndAppendBufferToPolygon(const LinePointBuffer& run, PointList list);

// Under-strokes (runs with a dash id) of kinds 1-3, 5 and 8.
void rndDrawUnderStrokes(HWND document, Handle object);

// A raster object on its device rectangle, whatever layer holds it.
void rndPaintRaster(HWND document, Handle object);

// The flattening step (in 5-degree table entries) for a device radius.
int32_t rndArcStep(double deviceRadius, bool metafile);
// Buffers the arc s..e (degrees) of the current matrix's unit circle; false
// when the angles are not finite.
bool rndBufferArc(double s, double e, const StrokeAttributes& a, int32_t cap, int32_t join, int32_t step);

// The tapered bands over the width changes of an arc chain, drawn into
// metafiles (kinds 5-7), and one such band painted in a colour.
void rndPaintArcWidthJoins(HWND document, Handle object);
void rndPaintBandOutline(const WorldPoint band[8], const RGBColor16& colour);
