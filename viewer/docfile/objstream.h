#pragma once
// The tagged object stream of native documents of versions 1280 and later:
// the layer tree with every object below it, the attribute state the objects
// share, and the identities of hotspot and link objects. Writer and reader
// keep the same ObjectStreamState and apply the same rules to it, so a state
// tag is written only where an object needs a value other than the current.

#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/base/filestream.h"
#include "viewer/base/geometry/pathsegment.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"
#include "viewer/model/fill.h"

// Tags.
enum : uint16_t {
  TAG_LAYER = 0xF900,
  TAG_GROUP = 0xF901,
  TAG_POLYLINE_2D = 0xF902,
  TAG_POLYLINE_3D = 0xF903,
  TAG_POINT_LIST_2D = 0xF904,
  TAG_POINT_LIST_3D = 0xF905,
  TAG_RECTANGLE_2D = 0xF906,
  TAG_RECTANGLE_3D = 0xF907,
  TAG_ROUNDED_RECTANGLE_2D = 0xF908,
  TAG_ROUNDED_RECTANGLE_3D = 0xF909,
  TAG_ELLIPSE_2D = 0xF90A,
  TAG_ELLIPSE_3D = 0xF90B,
  TAG_OPEN_ARC = 0xF90C,
  TAG_CLOSED_ARC = 0xF90D,
  TAG_BEZIER_PATH_2D = 0xF90E,
  TAG_BEZIER_PATH_3D = 0xF90F,
  TAG_MESH = 0xF910,
  TAG_TEXT = 0xF911,
  TAG_RASTER = 0xF912,
  TAG_REJECTED = 0xF913,
  TAG_TEXT_BOX = 0xF914,
  TAG_IDENTITY = 0xFA00,
  TAG_FILL_HATCH_BLOCK = 0xFD00,
  TAG_FILL_PATTERN_BLOCK = 0xFD01,
  TAG_FILL_GRADIENT_BLOCK = 0xFD02,
  TAG_MITER_LIMIT = 0xFE00,
  TAG_PEN = 0xFE01,
  TAG_LINE_STYLE = 0xFE02,
  TAG_DASH = 0xFE03,
  TAG_FILL_SOLID = 0xFE04,
  TAG_FILL_HATCH = 0xFE05,
  TAG_FILL_PATTERN = 0xFE06,
  TAG_FILL_GRADIENT = 0xFE07,
  TAG_DISPLAY_0 = 0xFF00,  // 0xFF01, 0xFF02
  TAG_CAP_0 = 0xFF03,      // 0xFF04, 0xFF05
  TAG_JOIN_0 = 0xFF06,     // 0xFF07, 0xFF08
  TAG_OVERPRINT_0 = 0xFF09,  // 0xFF0A-0xFF0C
  TAG_UNIFORM_IDS = 0xFF0D,
  TAG_VARYING_IDS = 0xFF0E,
  TAG_END_OF_LIST = 0xFF0F,
  TAG_FILL_NONE = 0xFF10,
  TAG_CLIP = 0xFF11,
};

// Mask bits of a run header.
constexpr uint8_t kRunPen = 1;
constexpr uint8_t kRunLineStyle = 2;
constexpr uint8_t kRunDash = 4;

// The data word of a raster record: what image follows.
constexpr uint16_t kRasterDataTiff = 1;
constexpr uint16_t kRasterDataPng = 2;
// Bit 8 of the data word: white is the image's transparent colour.
constexpr uint16_t kRasterWhiteClear = 0x100;
// The list mask of a mesh record.
constexpr uint16_t kMeshVertices = 0x10;
constexpr uint16_t kMeshFaces = 0x40;
constexpr uint16_t kMeshPatches = 0x80;
constexpr uint16_t kMeshFourthList = 0x100;

// Bit 0 of the options: strings are 16-bit text.
constexpr uint16_t kStreamWideStrings = 1;

// A cut record: the data ended inside it, which only a damaged file does.
constexpr Result resCutRecord = resReadError;

// A value of ObjectStreamState::boundsLater.
constexpr uint8_t kBoundsAboveMeasuredDepth = 2;

struct ObjectStreamState {
  HWND document;
  FileStream* stream;
  uint32_t version;   // the target or read version: 1280 or 1536 and later
  uint32_t revision;  // the reader's second version word
  int32_t recordCount;
  uint16_t displayWord;
  uint8_t lineCap;
  uint8_t lineJoin;
  uint8_t miterLimit;
  uint8_t overprint;
  uint8_t varyingIds;
  uint8_t clipPending;
  uint8_t threeD;
  uint16_t options;
  int32_t pen;
  int32_t lineStyle;
  int32_t dash;
  FillDescriptor fill;  // owned copy
  Handle pendingIdentity;
  int64_t length;  // reader: the stream's length, the bound of every count
  // Reader: 1 when the caller measures the whole tree once it is read, so
  // the objects are not measured as they come; kBoundsAboveMeasuredDepth
  // when it does so only for a tree as deep as deepestRead says a
  // measurement walks, and objects are measured as they come above that.
  uint8_t boundsLater;
  // Reader: the object whose child list is being read (null at the top),
  // the parent of each object as it is read.
  Handle readParent;
  // Reader: how deep the child list being read lies (0 at the top), and the
  // deepest level met so far below the object being read.
  int32_t readDepth;
  int32_t deepestRead;
};

// Resets the attribute fields (and frees the state's fill); `full` also
// clears stream, counters, 3-D flag, options and the pending identity.
void dfileInitStreamState(ObjectStreamState* state, bool full);
// Frees what the state owns (its fill and pending identity).
void dfileFreeStreamState(ObjectStreamState* state);

// ---- writer ----
Result dfileWriteObject(ObjectStreamState* state, Handle object);
// Every object of the list of `any`, in the stream's order.
Result dfileWriteObjectList(ObjectStreamState* state, Handle any);
// The bytes of one Bezier segment after `previous`; previous becomes its end.
Result dfileWritePathSegment(FileStream* stream, Point3* previous, const PathSegment* segment, bool threeD);
// The colour of a stored record, in the form of the target version.
Result dfileWriteColourRecord(ObjectStreamState* state, const ColourDescriptor* colour);
void tblDowngradeColourDescriptor(const ColourDescriptor* in, ColourDescriptor* out);

// The fill as its tag and data, whatever the state holds.
Result dfileWriteFillTag(ObjectStreamState* state, const FillDescriptor* fill);

// ---- reader ----
// Applies a fill tag (its data follows in the stream) to the state's fill.
Result dfileApplyFillTag(ObjectStreamState* state, uint16_t tag);
// Reads one list and appends its objects. 0; -14 when the list ended by its
// end tag or, for the top list, by the end of the file between records; or
// the failure (143 an unknown tag or a run past its count, -13 a cut record).
Result dfileReadObjectStream(ObjectStreamState* state, Handle* list);
// The nested list after a record; it must end with its end tag.
Result dfileReadChildList(ObjectStreamState* state, Handle object);
