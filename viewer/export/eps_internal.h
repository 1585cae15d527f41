#pragma once
// The writer record and the operations its Parts share.

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/base/geometry/coords.h"
#include "viewer/doc/tables.h"
#include "viewer/export/eps.h"
#include "viewer/model/object.h"
#include "viewer/port/fontlist.h"
#include "viewer/raster/pixmap.h"

struct EpsWriter;

// The cached colour of fill or stroke.
struct EpsColourState {
  float cmyk[4];
  int32_t model;
  float tint;
  int32_t kind;  // -1 direct process colour, 0 process colour of the table, 2 custom colour
  char16_t name[kTableNameLength];
};

// One entry of a path: a world point, or an operator character.
struct EpsPathEntry {
  float x, y;
  uint16_t kind;   // 1 point, 2 operator
  uint16_t value;  // 32768 for a point
};
using EpsPath = std::vector<EpsPathEntry>;

struct EpsPatternName {
  char key[256];
  char shortName[32];
};

using EpsDocOp = Result (*)(EpsWriter*);
using EpsObjectOp = Result (*)(EpsWriter*, Handle);

// The operation table.
struct EpsOperations {
  EpsDocOp header, trailer, beforePass, beginGroup, endGroup, beginLayer, endLayer;
  EpsObjectOp beforeObject, afterObject, objectState;
  Result (*fillPreamble)(EpsWriter*, Handle, bool* drawFlag);
  Result (*polylineOutline)(EpsWriter*, Handle, EpsPath*);
  Result (*ellipseOutline)(EpsWriter*, Handle, EpsPath*);
  Result (*bezierOutline)(EpsWriter*, Handle, EpsPath*);
  EpsObjectOp objectCheck, objectDone;
  EpsObjectOp polyline, rectangle, roundedRectangle, ellipse, bezierPath, mesh, text, textLines;
  Result (*frameRectangle)(EpsWriter*, EpsPath*, const WorldPoint*, const WorldPoint*, const WorldPoint*,
                           const WorldPoint*);
  Result (*frameOval)(EpsWriter*, EpsPath*, const WorldPoint*, double, double, const Matrix3*);
  EpsObjectOp raster, textBox;
  EpsObjectOp dashedPolyline, dashedRectangle, dashedRoundedRectangle, dashedEllipse, dashedBezierPath;
  Result (*arcPiece)(EpsWriter*, Handle, double, double, uint32_t);
  Result (*lineSegment)(EpsWriter*, const WorldPoint*, const WorldPoint*, uint32_t);
  Result (*curveSegment)(EpsWriter*, const WorldPoint*, const WorldPoint*, const WorldPoint*, const WorldPoint*,
                         uint32_t, int32_t corner);
  Result (*arrowTriangle)(EpsWriter*, const WorldPoint*, const WorldPoint*, const WorldPoint*,
                          const ColourDescriptor*);
  Result (*dot)(EpsWriter*, const WorldPoint*, double, const ColourDescriptor*);
};

struct EpsWriter {
  FileStream* stream;
  FileStream* fileRecord;
  HWND document;
  AttributeTableSet tables;  // a private copy
  Handle currentObject;
  Handle currentLayer;
  FontList fontList;
  double scale;
  uint16_t decimalPoint;
  uint16_t formatCode;
  uint16_t passCount;
  uint16_t currentPass;
  uint16_t inDashedStroke;
  uint16_t useWriterFillPreamble;
  uint16_t ai5Layers;
  uint32_t afterObjectEnabled;
  EpsOperations ops;
  EpsExportSettings settings;
  EpsColourState fillColour;
  EpsColourState strokeColour;
  EpsColourState patternColour;
  uint16_t patternMode;
  uint16_t colourLock;
  uint8_t stateDirty;
  std::vector<EpsPatternName> patternNames;
  int32_t patternCount;
  double offsetX, offsetY;
  uint16_t lineCap, lineJoin, miterLimit;
  uint8_t strokeOverprint, fillOverprint;
  float lineWidth;
  float dash[6];
  std::vector<std::u16string> layerNames;  // the printed layers
  int32_t clipDepth;  // open "q" groups
  PenEntry pen;        // the pen last set
  LineStyleEntry lineStyle;
  // Enclosed in "%%BeginDocument:"/"%%EndDocument" for a PostScript stream
  // around it (a print job, a page of a PostScript file); a file of its own
  // is a plain EPS.
  bool embedded;
};

// ---- core (writer record, walk, output, numbers) ----
Result epsNewWriter(EpsWriter** out, double scale, uint16_t formatCode, HWND document);
Result epsInitWriter(EpsWriter* w);
void epsDisposeWriter(EpsWriter* w, uint16_t formatCode);
Result epsWriteLayers(EpsWriter* w);
Result epsWriteObjectList(EpsWriter* w, Handle listHead);
Result epsWriteObject(EpsWriter* w, Handle object);
Result epsWriteDashedElements(EpsWriter* w, Handle object);
Result epsWriteLine(EpsWriter* w, const char* text, const char* suffix);
Result epsWriteRaw(EpsWriter* w, const char* bytes, int32_t length);
Result epsWriteOperator(EpsWriter* w, const char* op, const char* operands, bool join);
void epsMapPoint(const EpsWriter* w, WorldPoint* point);
void epsAppendPoint(const EpsWriter* w, WorldPoint point, bool blank, char* buffer);
Result epsWriteMoveTo(EpsWriter* w, WorldPoint point, char* buffer);
void epsAppendReal(double value, char* buffer, bool blank);  // 3 decimals
// Resets the graphics-state caches to unknown (after "Q" and at layer begins).
void epsResetStateCaches(EpsWriter* w, float lineWidth, float firstDash);
std::string epsToAnsi(const char16_t* text, size_t maxBytes);
// Walks a layer tree in list order from the first object, children first.
template <class F>
void epsForEachObject(Handle list, F&& f, int depth = 0);

// ---- header and trailer ----
Result epsWriteHeader(EpsWriter* w);
Result epsWriteTrailer(EpsWriter* w);
// The bounding box of what the document draws, in points: xMin yMin xMax yMax.
void epsDrawnBox(EpsWriter* w, double box[4]);
Result epsWriteBlock(EpsWriter* w, int16_t id);
bool epsDocumentUsesPatterns(EpsWriter* w);
Result epsWriteFontComments(EpsWriter* w, FontList list, int16_t include);
Result epsWriteFontRiders(EpsWriter* w, FontList list);
Result epsEmbedType1Font(EpsWriter* w, const char16_t* faceName, uint16_t style);
Result epsWriteFontEncodings(EpsWriter* w, FontList list);
Result epsWriteFontEncoding(EpsWriter* w, uint16_t fontId, const char* psName, uint8_t ownEncoding);
Result epsWriteEncodingVector(EpsWriter* w, uint16_t fontId, const char* name, bool* found);
Result epsParseType1Encoding(EpsWriter* w, const uint8_t* segment, size_t length);
Result epsWriteEncodingEntry(EpsWriter* w, const char* line, int32_t* lastCode);
// The lines of a stored block (null and 0 for an unknown id).
const char* const* epsBlockLines(int16_t id, int* count);

// ---- paths ----
Result epsPathAddPoint(EpsPath* path, WorldPoint point);
Result epsPathAddOperator(EpsPath* path, uint16_t code);
Result epsBuildOutline(EpsWriter* w, Handle object, EpsPath* path, bool* built);
Result epsPathPolyline(EpsWriter* w, Handle object, EpsPath* path);
Result epsPathEllipse(EpsWriter* w, Handle object, EpsPath* path);
Result epsPathBezier(EpsWriter* w, Handle object, EpsPath* path);
Result epsPathRectangle(EpsWriter* w, EpsPath* path, const WorldPoint* p1, const WorldPoint* p2,
                        const WorldPoint* p3, const WorldPoint* p4);
Result epsPathOval(EpsWriter* w, EpsPath* path, const WorldPoint* centre, double radiusX, double radiusY,
                   const Matrix3* matrix);
void epsClampToQuarterTurn(double angle, double* limit);
Result epsWriteArcObject(EpsWriter* w, Handle object);

// ---- painting ----
Result epsWriteObjectState(EpsWriter* w, Handle object);
Result epsWriteFillPreamble(EpsWriter* w, Handle object, bool* drawFlag);
Result epsWritePolyline(EpsWriter* w, Handle object);
Result epsWriteRectangleAsGroup(EpsWriter* w, Handle object);
Result epsWriteEllipse(EpsWriter* w, Handle object);
Result epsWriteBezierPath(EpsWriter* w, Handle object);
Result epsWriteDashedPolyline(EpsWriter* w, Handle object);
Result epsWriteDashedRectangleAsGroup(EpsWriter* w, Handle object);
Result epsWriteDashedEllipse(EpsWriter* w, Handle object);
Result epsWriteDashedBezierPath(EpsWriter* w, Handle object);
Result epsWriteLineSegment(EpsWriter* w, const WorldPoint* from, const WorldPoint* to, uint32_t flags);
Result epsWriteArcPieces(EpsWriter* w, Handle ellipse, double fromAngle, double toAngle, uint32_t flags);
Result epsWriteArcPiecesOf(EpsWriter* w, const EllipseObject* ellipse, double fromAngle, double toAngle, uint32_t flags);
Result epsWriteCurveSegment(EpsWriter* w, const WorldPoint* p0, const WorldPoint* c1, const WorldPoint* c2,
                            const WorldPoint* p3, uint32_t flags, int32_t corner);
Result epsFillTriangle(EpsWriter* w, const WorldPoint* a, const WorldPoint* b, const WorldPoint* c,
                       const ColourDescriptor* colour);
Result epsFillDot(EpsWriter* w, const WorldPoint* centre, double radius, const ColourDescriptor* colour);
Result epsSetColour(EpsWriter* w, const ColourDescriptor* colour, bool stroke);
void epsColourStateOf(const EpsWriter* w, const ColourDescriptor* colour, EpsColourState* out);
void epsFormatColour(const EpsColourState* state, char* buffer, bool stroke);
Result epsSetLineWidth(EpsWriter* w, double width);
Result epsSetDash(EpsWriter* w, const float* values, int count);
Result epsSetPen(EpsWriter* w, int32_t penId);
Result epsSetLineStyle(EpsWriter* w, int32_t lineStyleId);
Result epsWritePath(EpsWriter* w, const EpsPath& path);
Result epsWritePaint(EpsWriter* w, int32_t penId, int32_t fillKind, bool strokeHere);
const char* epsCurveOperator(const WorldPoint c[4], bool corner, bool* needC1, bool* needC2);
Result epsWriteHatchFill(EpsWriter* w, const FillDescriptor* fill);
void epsHatchKey(EpsWriter* w, const FillDescriptor* fill, char* key);
// 32 for a hatch or pattern fill whose tile holds a raster object, else 0.
int32_t epsRasterTileDepth(EpsWriter* w, const FillDescriptor* fill);
// The object's fill drawn by the renderer into a map over its bounds at the
// device's scale; the caller disposes of *pixMap.
Result epsRasteriseFill(EpsWriter* w, Handle object, PixMap* pixMap);
// A map over the object's bounds written as a raster object; no map writes
// nothing.
Result epsWriteRasterFill(EpsWriter* w, Handle object, PixMap pixMap);
Result epsBeginClip(EpsWriter* w);
Result epsEndClip(EpsWriter* w);

// ---- text ----
Result epsWriteTextObject(EpsWriter* w, Handle textObject);
Result epsWriteTextLines(EpsWriter* w, Handle textObject);
Result epsWriteTextFrame(EpsWriter* w, Handle textObject);
Result epsWriteTextRun(EpsWriter* w, const TextAttributesBlock* attributes, const char* text8, WorldPoint start,
                       const Matrix3* matrix, double advance);
// Collects the fonts of the text objects of the printed layers.
Result epsCollectTextFonts(EpsWriter* w, FontList* out);

// ---- layers, rasters, patterns ----
Result epsBeginLayer(EpsWriter* w);
Result epsEndLayer(EpsWriter* w);
Result epsWriteRaster(EpsWriter* w, Handle rasterObject);
Result epsWriteHexRow(EpsWriter* w, const uint8_t* row, char* buffer, int32_t byteCount, bool invert, bool asComment);
Result epsWritePatternDefinitions(EpsWriter* w);
int32_t epsFindPatternName(const std::vector<EpsPatternName>& names, const char* key);
void epsPatternName(const EpsWriter* w, char* keyInOut);
Result epsWritePatternStyle(EpsWriter* w);
Result epsPatternLayer(EpsWriter* w, bool begin);
Result epsFlushPatternState(EpsWriter* w);

// The layer's tree walk shared by the Parts.
template <class F>
void epsForEachObject(Handle list, F&& f, int depth) {
  if (depth > 64) return;
  int guard = 0;
  for (Handle h = list; h && guard < (1 << 26); h = objRecord(h)->next, ++guard) {
    const GraphicObject* o = objRecord(h);
    if (o->lockFlags == 1) continue;  // special objects and layers
    epsForEachObject(o->firstChild, f, depth + 1);
    f(h);
  }
}
