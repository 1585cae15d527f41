#pragma once
// The drawing kit: opens one DXF drawing (ASCII or binary, any version from
// R2.x to 2018) into a small database of its own and offers it the way the
// DXF and DWG importer asks for it: header variables, classes, the tables
// with a count and a next-entry call, block headers with their entity lists,
// entity headers and data records, proxy graphics, the last error and a
// progress hook. DWG drawings of R13 to 2018 (AC1012 to AC1032, the page
// containers of 2004 and 2007 among them) are read by the DWG reader; other
// DWG versions are refused with a kit error.
//
// The kit reads a drawing's file whole through the file hooks (kit_hooks.h),
// the C library's unless the program installs its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/opendwg/kit_hooks.h"

// ---- hooks the importer installs ----

// Kit file-error codes handed to the error hook.
enum KitFileError : int {
  kitFileRead = 1,
  kitFileMemory = 2,
  kitFileDiskFull = 3,
  kitFileWriting = 4,
  kitFileBuffer = 5,
  kitFileBadData = 6,
};

using KitErrorHook = int (*)(int fileError);
// Given a percentage; false stops the reading.
using KitProgressHook = bool (*)(int percent);
// Fills an 8-byte handle for an object that has none; false gives none.
using KitHandleHook = bool (*)(uint8_t handle[8]);

void kitSetFileHooks(const KitFileHooks& hooks);
void kitSetErrorHook(KitErrorHook hook);
void kitSetReadProgressHook(KitProgressHook hook);
void kitSetLoadProgressHook(KitProgressHook hook);
void kitSetHandleHook(KitHandleHook hook);

// ---- life of the kit ----

enum KitMode : int { kitReadDwg = 0, kitReadDxf = 1 };

// The init file is optional: a missing one is no failure. False only when the
// path is unusable (null or longer than 512 bytes).
bool kitStart(const char* initFilePath);
void kitSelectReading(KitMode mode);
bool kitFinishSetUp();
void kitEnd();

// Kit error numbers (kitLastError).
enum KitError : int {
  kitErrNone = 0,
  kitErrNotStarted = 1,
  kitErrCannotOpen = 10,    // "Cannot open file"
  kitErrNotDxf = 11,        // "Not a DXF file"
  kitErrDwg = 12,           // "DWG version ACnnnn is not supported; save the drawing as DXF"
  kitErrTruncated = 13,     // "File is truncated"
  kitErrMemory = 14,        // "Out of memory"
  kitErrStopped = 15,       // "Reading stopped"
  kitErrBadData = 16,       // "Bad data found"
  kitErrBadFileName = 17,   // "Bad file name"
};

int kitLastError();
const char* kitLastErrorText();
// The error number's own text.
const char* kitErrorText(int error);

// ---- the drawing ----

using KitHandle = uint64_t;  // 0: none

struct KitPoint {
  double x = 0, y = 0, z = 0;
  bool operator==(const KitPoint&) const = default;
};

struct KitDrawing;

// Loads a drawing from an 8-bit path; null on failure (kitLastError says why).
// A drawing that loaded can still carry an error: bad entities were left
// unreadable, or the file ended early.
KitDrawing* kitLoadDrawing(const char* path);
void kitCloseDrawing(KitDrawing* drawing);

// Loads from bytes in memory (the same reader the file path uses).
KitDrawing* kitLoadDrawingFromMemory(const uint8_t* bytes, size_t size);

bool kitIsBinary(const KitDrawing* drawing);
// The lines of what the load skipped or could not read (DWG objects).
const std::vector<std::string>& kitLoadMessages(const KitDrawing* drawing);

// Header variables.
const std::string& kitAcadVersion(const KitDrawing* drawing);  // "AC1009", ... ("" before R11)
int kitVersionNumber(const KitDrawing* drawing);                // 1006 for AC1006 ...; 0 unknown
// Windows code page of the 8-bit texts; 65001 for UTF-8 (2007 on).
uint16_t kitCodePage(const KitDrawing* drawing);
int16_t kitInsUnits(const KitDrawing* drawing);
double kitLtScale(const KitDrawing* drawing);
// Extents of the drawing ($EXTMIN/$EXTMAX); false when the file gives none.
bool kitExtents(const KitDrawing* drawing, KitPoint* min, KitPoint* max);
// A header variable as text ("" when absent); the value of its first group.
std::string kitHeaderText(const KitDrawing* drawing, std::string_view name);

struct KitClass {
  std::string dxfName;    // 1
  std::string cppName;    // 2
  std::string appName;    // 3
  int32_t proxyFlags = 0; // 90
  int16_t isEntity = 0;   // 281
  int32_t typeNumber = 0; // the drawing's number for it: 500 + its index
};
const std::vector<KitClass>& kitClasses(const KitDrawing* drawing);

// Fixed type numbers of the class-based entities (above 35).
enum KitClassType : int16_t {
  kitTypeLwPolyline = 36,
  kitTypeHatch = 37,
  kitTypeImage = 38,
  kitTypeOle2Frame = 39,
  kitTypeMLeader = 40,  // MULTILEADER
  kitTypeProxy = 498,  // ACAD_PROXY_ENTITY
};
// The type number of a class-based entity by its DXF name ("LWPOLYLINE",
// "HATCH", "IMAGE", "OLE2FRAME", "MULTILEADER", or any class of the
// drawing); 0 when unknown.
int16_t kitClassTypeNumber(const KitDrawing* drawing, std::string_view dxfName);

// ---- tables ----

struct KitLayer {
  KitHandle handle = 0;
  std::string name;
  int16_t colour = 7;          // negative: the layer is off
  int32_t trueColour = -1;     // 0x00RRGGBB, -1 none
  int16_t flags = 0;           // 1 frozen, 4 locked
  std::string lineType;
  int16_t lineweight = -3;     // hundredths of a millimetre; -1 by layer, -2 by block, -3 default
  bool plot = true;
};

struct KitLineType {
  KitHandle handle = 0;
  std::string name;
  std::string description;
  int16_t flags = 0;
  double patternLength = 0;
  std::vector<double> elements;  // dash (> 0), gap (< 0) or dot (0) lengths
};

struct KitTextStyle {
  KitHandle handle = 0;
  std::string name;
  std::string font;      // primary font file
  std::string bigFont;
  int16_t flags = 0;     // 1 shape file, 4 vertical
  double height = 0;     // fixed height, 0 not fixed
  double widthFactor = 1;
  double obliqueAngle = 0;  // radians
  int16_t generationFlags = 0;
};

struct KitEntity;

struct KitBlockHeader {
  KitHandle handle = 0;
  std::string name;
  int16_t flags = 0;    // 1 anonymous, 2 has attributes, 4 external reference
  KitPoint base;
  std::string xrefPath;
  std::vector<const KitEntity*> entities;  // BLOCK, the entities, ENDBLK
};

enum KitTable : int { kitLayerTable, kitLineTypeTable, kitStyleTable, kitBlockTable };

int32_t kitTableCount(const KitDrawing* drawing, KitTable table);
// Next-entry iteration: rewind, then one entry per call, null at the end.
void kitRewindTable(KitDrawing* drawing, KitTable table);
const KitLayer* kitNextLayer(KitDrawing* drawing);
const KitLineType* kitNextLineType(KitDrawing* drawing);
const KitTextStyle* kitNextTextStyle(KitDrawing* drawing);
const KitBlockHeader* kitNextBlockHeader(KitDrawing* drawing);

// Lookups; names compare without regard to case, as the drawing program does.
const KitLayer* kitFindLayer(const KitDrawing* drawing, std::string_view name);
const KitLineType* kitFindLineType(const KitDrawing* drawing, std::string_view name);
const KitTextStyle* kitFindTextStyle(const KitDrawing* drawing, std::string_view name);
const KitTextStyle* kitTextStyleByHandle(const KitDrawing* drawing, KitHandle handle);
const KitBlockHeader* kitFindBlockHeader(const KitDrawing* drawing, std::string_view name);
const KitBlockHeader* kitBlockHeaderByHandle(const KitDrawing* drawing, KitHandle handle);
// "*MODEL_SPACE" and "*PAPER_SPACE" (made by the kit before R13).
const KitBlockHeader* kitModelSpace(const KitDrawing* drawing);
const KitBlockHeader* kitPaperSpace(const KitDrawing* drawing);

// ---- objects the converters ask about ----

struct KitImageDef {
  KitHandle handle = 0;
  std::string fileName;
  double pixelsU = 0, pixelsV = 0;
};
const KitImageDef* kitImageDefByHandle(const KitDrawing* drawing, KitHandle handle);

// ---- entities ----

// Entity type codes.
enum KitType : int16_t {
  kitTypeUnknown = 0,
  kitTypeLine = 1, kitTypePoint = 2, kitTypeCircle = 3, kitTypeShape = 4, kitTypeEllipse = 5,
  kitTypeSpline = 6, kitTypeText = 7, kitTypeArc = 8, kitTypeTrace = 9, kitTypeRegion = 10,
  kitTypeSolid = 11, kitTypeBlock = 12, kitTypeEndBlock = 13, kitTypeInsert = 14,
  kitTypeAttdef = 15, kitTypeAttrib = 16, kitTypeSeqend = 17, kitTypePolyline = 19,
  kitTypeVertex = 20, kitType3dLine = 21, kitType3dFace = 22, kitTypeDimension = 23,
  kitTypeViewport = 24, kitType3dSolid = 25, kitTypeRay = 26, kitTypeXline = 27,
  kitTypeMtext = 28, kitTypeLeader = 29, kitTypeTolerance = 30, kitTypeMline = 31,
  kitTypeBody = 35,
};

struct KitEntityHeader {
  int16_t type = kitTypeUnknown;
  std::string typeName;        // the DXF name ("LINE", "ACAD_PROXY_ENTITY", ...)
  KitHandle handle = 0;
  std::string layer = "0";
  int16_t colour = 256;        // 0 by block, 256 by layer; negative: off
  int32_t trueColour = -1;     // 0x00RRGGBB, -1 none
  int16_t lineweight = -1;     // -1 by layer, -2 by block, -3 default
  std::string lineType;        // "" by layer
  double lineTypeScale = 1;
  double thickness = 0;
  KitPoint extrusion{0, 0, 1};
  uint8_t flags = 0;           // kitHasOcs
  bool invisible = false;
  bool paperSpace = false;
};
constexpr uint8_t kitHasOcs = 2;

struct KitLineData { KitPoint start, end; };
struct KitPointData { KitPoint position; double xAxisAngle = 0; };
struct KitRayData { KitPoint base, direction; };
struct KitCircleData { KitPoint centre; double radius = 0; };
struct KitArcData { KitPoint centre; double radius = 0, startAngle = 0, endAngle = 0; };  // radians
struct KitEllipseData {
  KitPoint centre, majorAxis;
  double ratio = 1, startParameter = 0, endParameter = 6.283185307179586;
};
// SOLID, TRACE, 3DFACE; 3DFACE edges 1, 2, 4, 8 invisible.
struct KitCornersData { KitPoint corners[4]; int16_t invisibleEdges = 0; };
struct KitBlockData { std::string name; KitPoint base; int16_t flags = 0; };

struct KitPolylineData {
  KitPoint elevation;
  int16_t flags = 0;         // 1 closed in M, 8 3-D, 16 polygon mesh, 32 closed in N, 64 polyface
  int16_t surfaceType = 0;   // 0, 5, 6, 8
  int16_t mCount = 0, nCount = 0;
  int16_t smoothMDensity = 0, smoothNDensity = 0;
  double startWidth = 0, endWidth = 0;
};
struct KitVertexData {
  KitPoint location;
  double startWidth = 0, endWidth = 0, bulge = 0;
  int16_t flags = 0;         // 16 spline frame, 32 3-D, 64 mesh, 128 polyface
  double tangentDirection = 0;
  int16_t faceIndices[4] = {0, 0, 0, 0};  // signed, 1-based
};
struct KitSplineData {
  int16_t degree = 0;
  int16_t flags = 0;         // 1 closed, 2 periodic, 4 rational, 8 planar
  KitPoint normal;
  std::vector<double> knots;
  std::vector<KitPoint> controlPoints;
  std::vector<double> weights;  // one per control point when rational
  std::vector<KitPoint> fitPoints;
  KitPoint startTangent, endTangent;
};
struct KitTextData {
  KitPoint insertion, alignment;
  double height = 0, rotation = 0, widthFactor = 1, obliqueAngle = 0;  // radians
  int16_t generationFlags = 0;  // 2 mirrored in x, 4 upside down
  uint8_t horizontal = 0;       // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
  uint8_t vertical = 0;         // 0 baseline, 1 bottom, 2 middle, 3 top
  std::string style = "STANDARD";
  KitHandle styleHandle = 0;
  std::string text;             // 8-bit, in the drawing's code page (kitDecodeText)
  // ATTDEF and ATTRIB:
  std::string tag, prompt;
  int16_t attributeFlags = 0;   // 1 invisible, 2 constant, 4 verify, 8 preset
};
struct KitMtextData {
  KitPoint insertion, xDirection{1, 0, 0};
  double height = 0, referenceWidth = 0, rotation = 0;
  uint8_t attachment = 1;       // 1-9
  int16_t drawingDirection = 1;
  std::string style = "STANDARD";
  KitHandle styleHandle = 0;
  std::string text;             // the chunks of groups 3 and the last of group 1, joined
  // Columns: static ones break at "\N"; dynamic ones flow on when a column
  // is full, at the defined height (auto height) or each at its own height.
  int16_t columnType = 0;       // 0 none, 1 static, 2 dynamic
  int16_t columnCount = 0;
  double columnWidth = 0, columnGutter = 0;
  bool columnAutoHeight = false, columnFlowReversed = false;
  double definedHeight = 0;     // the column height of static and auto-height columns
  std::vector<double> columnHeights;  // dynamic columns without auto height
};
struct KitInsertData {
  std::string blockName;
  KitHandle block = 0;          // the block header
  KitPoint insertion;
  double scaleX = 1, scaleY = 1, scaleZ = 1, rotation = 0;  // radians
  int16_t columnCount = 1, rowCount = 1;
  double columnSpacing = 0, rowSpacing = 0;
  int16_t attributesFollow = 0;
};
struct KitDimensionData {
  std::string blockName;
  KitHandle block = 0;
  KitPoint definitionPoint, textMidpoint, blockInsertion;
  int16_t dimensionType = 0;
  std::string text;
};
struct KitLeaderData {
  int16_t arrowhead = 1;
  int16_t pathType = 0;  // 0 straight segments, 1 a spline through the vertices
  std::vector<KitPoint> vertices;
};
struct KitViewportData {
  KitPoint centre;
  double width = 0, height = 0;
  int16_t status = 0, id = 0;
};
struct KitLwVertex { double x = 0, y = 0, startWidth = 0, endWidth = 0, bulge = 0; };
struct KitLwPolylineData {
  int16_t flags = 0;            // 1 closed, 128 line-type generation
  double elevation = 0, constantWidth = 0;
  std::vector<KitLwVertex> vertices;
};

// Hatch boundary edges.
struct KitEdgeLine { KitPoint start, end; };
struct KitEdgeArc { KitPoint centre; double radius = 0, startAngle = 0, endAngle = 0; bool counterClockwise = true; };
struct KitEdgeEllipse { KitPoint centre, majorAxis; double ratio = 1, startAngle = 0, endAngle = 0; bool counterClockwise = true; };
struct KitEdgeSpline {
  int32_t degree = 3;
  bool rational = false, periodic = false;
  std::vector<double> knots;
  std::vector<KitPoint> controlPoints;
  std::vector<double> weights;
  std::vector<KitPoint> fitPoints;
};
using KitHatchEdge = std::variant<KitEdgeLine, KitEdgeArc, KitEdgeEllipse, KitEdgeSpline>;
struct KitHatchLoop {
  int32_t flags = 0;            // 1 external, 2 polyline, 4 derived, 16 outermost
  bool isPolyline() const { return flags & 2; }
  bool closed = true;           // polyline loops
  std::vector<KitLwVertex> vertices;  // polyline loops (x, y, bulge)
  std::vector<KitHatchEdge> edges;    // edge loops
};
struct KitPatternLine {
  double angle = 0;             // degrees, as stored
  KitPoint base, offset;
  std::vector<double> dashes;
};
struct KitHatchData {
  KitPoint elevation;
  std::string patternName;
  bool solid = false;
  bool associative = false;
  int16_t style = 0, patternType = 1;
  double patternAngle = 0, patternScale = 1;
  bool patternDouble = false;
  std::vector<KitHatchLoop> loops;
  std::vector<KitPatternLine> patternLines;
};
struct KitImageData {
  KitPoint insertion, uVector, vVector;
  double pixelsU = 0, pixelsV = 0;
  KitHandle imageDef = 0;
  int16_t displayFlags = 0;
};
// MULTILEADER: leader lines, each from its arrowhead through its vertices
// to its landing point and the dogleg there, and a paragraph text or a
// block as content. Points are in world coordinates.
struct KitMLeaderLine {
  std::vector<KitPoint> vertices;  // the first one is the arrowhead's tip
};
struct KitMLeaderRoot {
  KitPoint landing;                // the last point of its lines
  bool hasLanding = false;
  KitPoint doglegDirection{1, 0, 0};
  double doglegLength = 0;
  std::vector<KitMLeaderLine> lines;
};
struct KitMLeaderData {
  int16_t leaderType = 1;          // 0 invisible, 1 straight, 2 spline
  int16_t contentType = 2;         // 0 none, 1 block, 2 paragraph text
  bool landing = true, dogleg = true;
  bool textFrame = false;          // a frame is drawn around the paragraph text
  double arrowheadSize = 0;
  KitHandle arrowhead = 0;         // the arrowhead's block; 0 the closed filled one
  std::vector<KitMLeaderRoot> roots;
  bool hasText = false;
  KitMtextData text;               // insertion, direction, height, width, attachment, style, text
  bool hasBlock = false;
  KitHandle block = 0;
  KitPoint blockPosition, blockScale{1, 1, 1};
  double blockRotation = 0;        // radians
};
// Class-based entities and proxies: the class's number in the drawing.
struct KitClassData { int32_t classNumber = 0; };

using KitGeometry = std::variant<std::monostate, KitLineData, KitPointData, KitRayData, KitCircleData,
                                 KitArcData, KitEllipseData, KitCornersData, KitBlockData, KitPolylineData,
                                 KitVertexData, KitSplineData, KitTextData, KitMtextData, KitInsertData,
                                 KitDimensionData, KitLeaderData, KitViewportData, KitLwPolylineData,
                                 KitHatchData, KitImageData, KitMLeaderData, KitClassData>;

struct KitEntityData {
  KitGeometry geometry;
  // The proxy graphics of the entity (groups 92/160 and 310); empty when none.
  std::vector<uint8_t> proxyGraphics;
  template <class T> const T* as() const { return std::get_if<T>(&geometry); }
};

// An entity of the drawing: its header, its data and whether it can be read.
struct KitEntity : KitEntityHeader {
  KitEntityData data;
  bool readable = true;  // false: a malformed value ended it
};

// Iterates a block's entity list (BLOCK, its entities in file order with
// VERTEX/SEQEND and ATTRIB/SEQEND sequences, ENDBLK).
struct KitEntityList {
  const KitBlockHeader* block = nullptr;
  size_t next = 0;
};
KitEntityList kitStartEntityList(const KitBlockHeader* block);
// The next entity's header; null at the end of the list.
const KitEntityHeader* kitNextEntity(KitEntityList* list);
// A record the kit allocates and fills with the entity's data; null when the
// entity cannot be read (kit error "Bad data found"). Free it with
// kitFreeEntityData.
KitEntityData* kitReadEntityData(KitDrawing* drawing, const KitEntityHeader* header);
void kitFreeEntityData(KitEntityData* data);

// ---- proxy graphics ----

// Primitive codes.
enum KitPrimitiveCode : int32_t {
  kitPgExtents = 1, kitPgCircle = 2, kitPgCircle3Points = 3, kitPgArc = 4, kitPgArc3Points = 5,
  kitPgPolyline = 6, kitPgPolygon = 7, kitPgMesh = 8, kitPgShell = 9, kitPgText = 10, kitPgText2 = 11,
  kitPgXline = 12, kitPgRay = 13, kitPgColour = 14, kitPgLayer = 16, kitPgLineType = 18,
  kitPgMarker = 19, kitPgFill = 20, kitPgTrueColour = 22, kitPgLineweight = 23,
  kitPgLineTypeScale = 24, kitPgThickness = 25,
};

struct KitPrimitive {
  int32_t code = 0;
  std::vector<KitPoint> points;  // extents, 3 points, polyline and polygon points, text position
  KitPoint centre, normal{0, 0, 1}, startVector, direction{1, 0, 0};
  double radius = 0, sweep = 0;  // sweep in radians
  int32_t arcType = 0;
  double height = 0, widthFactor = 1, obliqueAngle = 0;
  std::string text;              // 8-bit, in the drawing's code page
  int32_t value = 0;             // colour, layer index, fill flag, ...
};

struct KitProxyStream;
// Opens the graphics of an entity's data; null when it has none.
KitProxyStream* kitOpenProxyGraphics(const KitDrawing* drawing, const KitEntityData* data);
// The next primitive; false at the end, or at the first malformed primitive.
bool kitNextPrimitive(KitProxyStream* stream, KitPrimitive* primitive);
void kitCloseProxyGraphics(KitProxyStream* stream);

// ---- texts ----

// An 8-bit text of the drawing as 16-bit text: its code page (UTF-8 from 2007
// on), "\U+XXXX" escapes and, in ASCII files, the caret codes of control
// characters.
std::u16string kitDecodeText(const KitDrawing* drawing, std::string_view text);
