#pragma once
// The state of one DXF or DWG import and the services its converters share:
// the output step, the attribute triple, colours, pens, line styles, the
// object coordinate system, object transformation and the log lines.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/opendwg/kit.h"
#include "platform/win32/types.h"
#include "viewer/base/geometry/coords.h"
#include "viewer/base/geometry/matrix.h"
#include "viewer/base/memory.h"
#include "viewer/import/common/conversion_settings.h"
#include "viewer/model/object.h"

constexpr int kDwgClassSlots = 26;
// Blocks nest at most this deep; a deeper INSERT is logged and left out.
constexpr int kDwgMaxBlockDepth = 64;
// An array INSERT makes at most this many copies.
constexpr int64_t kDwgMaxArrayCopies = 100000;
// The objects the blocks of one drawing may make through its INSERTs: this
// many, and 16 more for each byte of the file, so that blocks inserting
// blocks many times over cannot make a small file cost a huge drawing.
constexpr int64_t kDwgFreeInsertObjects = 100000;
constexpr int64_t kDwgInsertObjectsPerByte = 16;
// The width of a pen without a lineweight (or of 0.00 mm), in millimetres:
// a hairline, one pixel at every usual zoom. The document's pens have
// widths above 0.
constexpr float kDwgHairlineWidth = 0.01f;

// What blocks hand down to their entities.
struct DwgBlockState {
  Handle blockOutput = nullptr;  // the group under construction, null at the top level
  Point3 blockBase{0, 0, 0};
  int16_t inheritedColour = 7;       // the colour BYBLOCK entities take
  int32_t inheritedTrueColour = -1;
  int16_t inheritedLineweight = -3;
  std::string inheritedLineType;     // "" continuous
  std::string inheritedLayer;        // "" none: layer-"0" entities keep "0"
  int32_t blockDepth = 0;
};

struct VertexRecord {
  float x, y, z;
  int32_t flags;
  float startWidth, endWidth;
  uint8_t flagBytes[2];
  float bulge;
  float tangent;
  int32_t word;
  int32_t face[4];
};

struct DwgImportContext {
  HWND document = nullptr;
  int16_t format = 0;
  DwgImportSettings settings{};
  float scale = 1.0f;
  int32_t typeEnabled[kDwgClassSlots] = {};
  KitDrawing* drawing = nullptr;
  const KitBlockHeader* spaceHandle = nullptr;
  bool activeLayerFound = false;
  int16_t inModelSpace = 0;
  uint32_t entityNumber = 0;
  Matrix4 matrix{};
  Box3 bounds{};

  DwgBlockState block;
  // Blocks being converted: a block is never entered while it is open.
  std::vector<const KitBlockHeader*> openBlocks;
  // RAYs and XLINEs of the drawing itself, placed once the rest is read:
  // they reach as far as the rest of the drawing and no farther.
  struct Unbounded {
    KitEntityHeader header;
    Point3 base;
    double ux, uy, uz;  // unit direction
    bool bothWays;      // XLINE
    StrokeAttributes stroke;
  };
  std::vector<Unbounded> unbounded;
  // What is left of the objects INSERTs may make (see kDwgFreeInsertObjects).
  int64_t insertBudget = kDwgFreeInsertObjects;

  // Polylines.
  int16_t polylineOpen = 0;
  int16_t pendingSeqends = 0;
  KitEntityHeader polylineHeader;
  KitPolylineData polylineData;
  std::vector<VertexRecord> vertexList;

  // Drawing tables made on demand.
  std::map<int32_t, int32_t> colourIds;  // ACI 1-255, or 0x1000000 | RGB
  Handle lastText = nullptr;  // the text object the last text conversion added, null none
  std::map<std::pair<int32_t, int32_t>, int32_t> penIds;  // (colour id, lineweight)
  std::map<std::pair<std::string, float>, int32_t> lineStyleIds;
  std::map<std::string, Handle> layers;  // drawing layer name (upper case) to document layer
  std::map<std::string, int32_t> textStyleIds;  // drawing text style name (upper case) to document style
  int16_t defaultLineweight = -3;
  bool tablesFailed = false;
};

// ---- log lines ----
void dwgReportUnconvertedEntity(DwgImportContext* context, const char* name);
void dwgReportFaultyEntity(DwgImportContext* context, const char* name);
void dwgReportUnknownProxy(DwgImportContext* context, int32_t id);

// ---- dispatch and output ----
int16_t dwgConvertEntity(DwgImportContext* context, KitEntityHeader* header, const KitEntityData* data);
// Files an object list into the block under construction or the entity's layer.
void dwgAddObject(DwgImportContext* context, const KitEntityHeader* header, Handle objects);
// The slot of an entity type, -1 when it has none.
int dwgClassSlot(int16_t type);
bool dwgClassEnabled(const DwgImportContext* context, int16_t type);

// ---- drawing tables ----
// The entity's colour index with BYBLOCK and BYLAYER resolved; negative when
// the layer is off.
int16_t dwgResolveEntityColour(const DwgImportContext* context, const KitEntityHeader* header);
// The 8-bit RGB of a colour index of the standard palette (7 is black).
uint32_t dwgAciToRgb(int index);
// The document colour of an entity (made on demand), -256 when none can be made.
int32_t dwgEntityColourId(DwgImportContext* context, const KitEntityHeader* header);
void dwgEntityColour(DwgImportContext* context, const KitEntityHeader* header, ColourDescriptor* colour);
StrokeAttributes dwgAttributeTriple(DwgImportContext* context, const KitEntityHeader* header);
// The drawing's own RAYs and XLINEs, cut to the extents of the rest of it
// (so that they leave the extents as they are), onto their layers.
void dwgPlaceUnboundedLines(DwgImportContext* context);
// The path of a B-spline of the given degree, knots, control points and
// weights (used when rational), scaled; null when the data do not make one.
Handle dwgBSplinePath(int degree, const std::vector<double>& knots, const std::vector<KitPoint>& controls,
                      const std::vector<double>& weights, bool rational, double scale,
                      const StrokeAttributes& stroke);
// The extents of the objects on the layers; false when there are none.
bool dwgDrawingExtents(DwgImportContext* context, double* x0, double* y0, double* x1, double* y1);
// Lineweights are hundredths of a millimetre on paper: the drawing laid on
// the document's page (its extents fitted into the page, larger or smaller)
// gives the factor from paper to drawing millimetres.
inline double dwgPaperScale(double width, double height, double pageWidth, double pageHeight) {
  const double f = std::max(width / pageWidth, height / pageHeight);
  return f > 0 ? f : 1.0;
}
// The widths of the pens made from lineweights, at that factor.
void dwgScaleLineweights(DwgImportContext* context);
void dwgSolidFill(DwgImportContext* context, const KitEntityHeader* header, Handle object);
// Creates one document layer per drawing layer; frozen layers are hidden.
bool dwgCreateLayers(DwgImportContext* context);
// The line style of a line type at an entity scale; 1 for CONTINUOUS or none.
int32_t dwgLineStyleFor(DwgImportContext* context, const std::string& lineType, double entityScale);

// ---- geometry ----
// The object coordinate system of an extrusion (arbitrary-axis algorithm),
// as a row-vector matrix from object to world coordinates.
Matrix4 dwgOcsMatrix(const KitPoint& extrusion);
Matrix4 dwgMultiply(const Matrix4& a, const Matrix4& b);  // a, then b
Matrix4 dwgTranslation(double x, double y, double z);
Matrix4 dwgScaling(double x, double y, double z);
Matrix4 dwgRotationZ(double radians);
Point3 dwgApply(const Matrix4& m, const Point3& p);
// Transforms every object of a list (and below) in place; z is kept.
void dwgTransformList(HWND document, Handle* list, const Matrix4& m);
// Applies the entity's OCS to the list when its header marks one.
void dwgApplyOcs(DwgImportContext* context, const KitEntityHeader* header, Handle* list);
// An ellipse object fresh from objNewEllipseFromPoints (held by its two
// conjugate axis points) mapped by m into the model's form; what takes its
// place (itself, or a line when it is seen edge-on), null on failure.
Handle dwgFinishEllipse(HWND document, Handle ellipse, const Matrix4& m);
Point3 dwgScaled(const KitPoint& p, double factor);
void dwgDeleteList(Handle* list);
// Pushes `object` at the head of `*list`.
void dwgPush(Handle object, Handle* list);

// ---- converters ----
void dwgConvertLine(DwgImportContext*, const KitEntityHeader*, const KitLineData*);
void dwgConvertLine3d(DwgImportContext*, const KitEntityHeader*, const KitLineData*);
void dwgConvertPoint(DwgImportContext*, const KitEntityHeader*, const KitPointData*);
void dwgConvertCircle(DwgImportContext*, const KitEntityHeader*, const KitCircleData*);
void dwgConvertArc(DwgImportContext*, const KitEntityHeader*, const KitArcData*);
void dwgConvertEllipse(DwgImportContext*, const KitEntityHeader*, const KitEllipseData*);
void dwgConvertRay(DwgImportContext*, const KitEntityHeader*, const KitRayData*);
void dwgConvertXline(DwgImportContext*, const KitEntityHeader*, const KitRayData*);

void dwgBeginPolyline(DwgImportContext*, const KitEntityHeader*, const KitPolylineData*);
void dwgAddVertex(DwgImportContext*, const KitVertexData*);
void dwgConvertSeqend(DwgImportContext*);
void dwgConvertFace3d(DwgImportContext*, const KitEntityHeader*, const KitCornersData*);
void dwgConvertLwPolyline(DwgImportContext*, const KitEntityHeader*, const KitLwPolylineData*);
// Hides the edges that two faces share; false when the mesh is unusable.
bool dwgCompleteMesh(Handle mesh);

void dwgConvertTextEntity(DwgImportContext*, const KitEntityHeader*, const KitEntityData*);
void dwgConvertSpline(DwgImportContext*, const KitEntityHeader*, const KitSplineData*);

void dwgConvertInsert(DwgImportContext*, const KitEntityHeader*, const KitInsertData*);
void dwgConvertDimension(DwgImportContext*, const KitEntityHeader*, const KitDimensionData*);

void dwgConvertSolid(DwgImportContext*, const KitEntityHeader*, const KitCornersData*);
void dwgConvertTrace(DwgImportContext*, const KitEntityHeader*, const KitCornersData*);
void dwgConvertLeader(DwgImportContext*, const KitEntityHeader*, const KitLeaderData*);
void dwgConvertMLeader(DwgImportContext*, const KitEntityHeader*, const KitMLeaderData*);
void dwgConvertProxyGraphics(DwgImportContext*, const KitEntityHeader*, const KitEntityData*);
void dwgConvertProxyText(DwgImportContext*, const KitEntityHeader*, const KitPrimitive&);
void dwgConvertHatch(DwgImportContext*, const KitEntityHeader*, const KitHatchData*);
void dwgConvertProxyOrClass(DwgImportContext*, const KitEntityHeader*, const KitEntityData*);

// ---- import of a loaded drawing (the part of the frame after the open) ----
void dwgReadImportSettings(DwgImportContext* context);
Result dwgReadBlocksAndEntities(DwgImportContext* context);
