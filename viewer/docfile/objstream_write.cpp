// The writer of the tagged object stream.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "viewer/base/geometry/matrix.h"
#include "viewer/docfile/objstream.h"
#include "viewer/model/arcs.h"
#include "viewer/model/identity.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/raster/pixmap.h"
#include "viewer/raster/png.h"
#include "viewer/text/text_objects.h"

namespace {

// Turns a tree of graphic objects into tagged big-endian records on a FileStream.
// dfileWriteObjectList walks a sibling chain and hands its objects to dfileWriteObject, which
// emits state tags, then the record tag, id and payload, and recurses through writeChildren for
// nested lists. ObjectStreamState is shared by the whole walk: it holds the fill, display word,
// line ends, ids and element mode last written, and a tag goes out only where an object differs
// from it. The state must therefore change in step with the stream, and the element mode must be
// settled before a payload calls writeElements. Versions below 1536 get downgraded colours and
// shorter mesh records, and text boxes become groups.
constexpr float kSameControlPoint = 0.01f;

bool wide(const ObjectStreamState* s) { return (s->options & kStreamWideStrings) != 0; }

Result writeF32(FileStream* s, float v) { return fsWriteF32ArrayBE(s, &v, 1); }
// Keeps the low 16 bits, so a negative id survives as two's complement: -1 is stored as FFFF.
Result writeI16(FileStream* s, int32_t v) { return fsWriteU16BE(s, static_cast<uint16_t>(v & 0xFFFF)); }

// In a 2-D stream z is dropped, not written as zero, so a point takes 8 bytes there and 12 in a
// 3-D one.
Result writePoint(FileStream* s, const Point3& p, bool threeD) {
  const float v[3] = {p.x, p.y, p.z};
  return fsWriteF32ArrayBE(s, v, threeD ? 3 : 2);
}

// ---- fills ----

// The stored form of a fill tag, for comparison and for writing.
struct StoredFill {
  // Sized for the longest form: tag (2), pattern id (4) and parameter block (108). A new fill form
  // that is longer needs a larger array here.
  uint8_t bytes[2 + 4 + 108];
  // The bytes in use; 0 means the fill kind has no stored form, and callers then write nothing.
  int32_t size;
};

void put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24), p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8), p[3] = static_cast<uint8_t>(v);
}
// Goes through the bit pattern, so a later comparison of stored bytes is exact: two floats that
// differ in the last bit count as different.
void putF(uint8_t* p, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  put32(p, bits);
}
// Fills exactly 24 bytes: four components (16), the model (4) and the tint (4). The offsets in
// storeFill and the buffer in dfileWriteColourRecord depend on this size.
void putColour(uint8_t* p, const ColourDescriptor& c) {
  for (int i = 0; i < 4; ++i) putF(p + 4 * i, c.components[i]);
  put32(p + 16, static_cast<uint32_t>(c.model));
  putF(p + 20, c.tint);
}

// Builds the bytes in memory instead of writing them, so that writeFillDelta can compare two fills
// in the form the stream would hold. Both sides pass through the same version rules, so below
// version 1536 an RGB white and a CMYK fill of all zeros with the same tint yield the same bytes.
StoredFill storeFill(const ObjectStreamState* state, const FillDescriptor& f) {
  StoredFill out{};
  auto tag = [&](uint16_t t) {
    out.bytes[0] = static_cast<uint8_t>(t >> 8);
    out.bytes[1] = static_cast<uint8_t>(t);
  };
  switch (f.kind) {
    case kFillNone:
      tag(TAG_FILL_NONE);
      out.size = 2;
      break;
    case kFillSolid: {
      tag(TAG_FILL_SOLID);
      ColourDescriptor c = f.colour;
      // The downgrade works on a local copy, which leaves the object's own fill as it was.
      if (state->version < 1536) tblDowngradeColourDescriptor(&f.colour, &c);
      putColour(out.bytes + 2, c);
      out.size = 26;
      break;
    }
    case kFillHatch:
    case kFillPattern:
    case kFillGradient: {
      const auto* block = memHandleAs<FillParameters>(f.pattern.parameters);
      // Requires the hatch, pattern and gradient kinds to be consecutive, and both groups of tags
      // to follow the same order: k is 0, 1 or 2 and is added to the first tag of either group.
      const int k = f.kind - kFillHatch;
      put32(out.bytes + 2, static_cast<uint32_t>(f.pattern.patternId));
      // Without a parameter block the fill shrinks to tag and pattern id, under a separate tag,
      // since the tag alone tells the two lengths apart.
      if (!block) {
        tag(static_cast<uint16_t>(TAG_FILL_HATCH + k));
        out.size = 6;
        break;
      }
      tag(static_cast<uint16_t>(TAG_FILL_HATCH_BLOCK + k));
      // The 108 bytes of the block from here: six point floats at 0, the colours at 24 and 48, and
      // nine matrix floats at 72.
      uint8_t* p = out.bytes + 6;
      const float v[6] = {block->first.x,  block->first.y,  block->first.z,
                          block->second.x, block->second.y, block->second.z};
      for (int i = 0; i < 6; ++i) putF(p + 4 * i, v[i]);
      ColourDescriptor a = block->colourA, b = block->colourB;
      if (state->version < 1536) {
        tblDowngradeColourDescriptor(&block->colourA, &a);
        tblDowngradeColourDescriptor(&block->colourB, &b);
      }
      putColour(p + 24, a);
      putColour(p + 48, b);
      Matrix3F m;
      // The transform is narrowed to 32-bit floats before it is stored, so transforms that differ
      // only below float precision compare as equal.
      geoMatrix3ToF32(&block->transform.m3, &m);
      for (int i = 0; i < 9; ++i) putF(p + 72 + 4 * i, m.m[i]);
      out.size = 6 + 108;
      break;
    }
    default:
      out.size = 0;
  }
  return out;
}

// Writes the object's fill unless the reader's state already holds exactly
// what it stores: every difference of the stored bytes counts, the block's
// included, so no object reads back another object's fill parameters.
Result writeFillDelta(ObjectStreamState* state, const FillDescriptor& fill) {
  // The state keeps a FillDescriptor, not bytes, so its stored form is rebuilt for each
  // comparison.
  const StoredFill mine = storeFill(state, fill);
  if (mine.size == 0) return resOk;
  const StoredFill current = storeFill(state, state->fill);
  if (mine.size == current.size && std::memcmp(mine.bytes, current.bytes, mine.size) == 0) return resOk;
  RES_TRY(fsWriteBytes(state->stream, mine.bytes, mine.size));
  // Runs only once the bytes are out; after a failed write the state still describes the fill that
  // was there before.
  objCopyFill(&fill, &state->fill);
  return resOk;
}

// ---- the common items ----

Result writeDisplay(ObjectStreamState* state, uint16_t display) {
  // A value above 2 has no tag: nothing is written and the state keeps the earlier value, so the
  // next object is still compared with what the stream really says.
  if (display == state->displayWord || display > 2) return resOk;
  state->displayWord = display;
  return fsWriteU16BE(state->stream, static_cast<uint16_t>(TAG_DISPLAY_0 + display));
}

// The four bytes are cap, join, miter limit and overprint. Cap, join and overprint are encoded in
// the tag number itself, which is why they are range-checked: a cap of 5 would otherwise run into
// another tag's number. The miter limit follows its tag as a word of its own and may take any byte
// value.
Result writeLineEnds(ObjectStreamState* state, const uint8_t ends[4]) {
  FileStream* s = state->stream;
  if (ends[0] != state->lineCap && ends[0] <= 2) {
    state->lineCap = ends[0];
    RES_TRY(fsWriteU16BE(s, static_cast<uint16_t>(TAG_CAP_0 + ends[0])));
  }
  if (ends[1] != state->lineJoin && ends[1] <= 2) {
    state->lineJoin = ends[1];
    RES_TRY(fsWriteU16BE(s, static_cast<uint16_t>(TAG_JOIN_0 + ends[1])));
  }
  if (ends[2] != state->miterLimit) {
    state->miterLimit = ends[2];
    RES_TRY(fsWriteU16BE(s, TAG_MITER_LIMIT));
    RES_TRY(fsWriteU16BE(s, ends[2]));
  }
  if (ends[3] != state->overprint && ends[3] <= 3) {
    state->overprint = ends[3];
    RES_TRY(fsWriteU16BE(s, static_cast<uint16_t>(TAG_OVERPRINT_0 + ends[3])));
  }
  return resOk;
}

// Not a delta: an object that has an identity gets the whole record each time, and one without
// gets nothing. The record comes before the object's own tag.
Result writeIdentity(ObjectStreamState* state, Handle identity) {
  const ObjectIdentity* id = objIdentityRecord(identity);
  if (!id) return resOk;
  FileStream* s = state->stream;
  const Handle strings[4] = {id->className, id->idString, id->name, id->information};
  // Announces which optional parts follow, bits 0 to 3 for the strings in array order, then region
  // and hotspot. With only a class name and a name the mask is 1 | 4 = 5 and two strings follow,
  // in that order.
  uint16_t mask = 0;
  for (int i = 0; i < 4; ++i)
    if (strings[i]) mask |= static_cast<uint16_t>(1u << i);
  if (id->region) mask |= 0x10;
  if (id->hotspotArea) mask |= 0x20;
  RES_TRY(fsWriteU16BE(s, TAG_IDENTITY));
  RES_TRY(fsWriteU16BE(s, mask));
  for (Handle h : strings)
    if (h) RES_TRY(fsWriteCountedString(s, h, 0, wide(state)));
  if (id->region) {
    // The count precedes the records in the stream, so the region is walked once to count and
    // again to write. Both walks must visit the same records.
    uint32_t count = 0;
    objForEachDataRecord(id->region, [&](uint32_t, uint32_t, const WorldPoint*) { ++count; });
    RES_TRY(fsWriteU32BE(s, count));
    // The callback cannot return from writeIdentity, so the first error is kept here; later
    // records are then skipped, and the error is passed on after the walk.
    Result r = resOk;
    objForEachDataRecord(id->region, [&](uint32_t type, uint32_t n, const WorldPoint* points) {
      if (r != resOk) return;
      if ((r = fsWriteU32BE(s, type)) != resOk || (r = fsWriteU32BE(s, n)) != resOk) return;
      for (uint32_t i = 0; i < n && r == resOk; ++i) {
        const float v[2] = {points[i].x, points[i].y};
        r = fsWriteF32ArrayBE(s, v, 2);
      }
    });
    RES_TRY(r);
  }
  if (const auto* area = memHandleAs<HotspotArea>(id->hotspotArea)) {
    RES_TRY(fsWriteU32BE(s, area->kind));
    // Rectangles are stored y before x, minimum before maximum; the raster frame uses the same
    // order.
    const float v[4] = {area->rect.yMin, area->rect.xMin, area->rect.yMax, area->rect.xMax};
    RES_TRY(fsWriteF32ArrayBE(s, v, 4));
  }
  RES_TRY(fsWriteU32BE(s, id->flags));
  const NamedAttribute* attrs = objIdentityAttributes(identity);
  // Without an attribute array the count is written as 0, whatever the record claims, so the loop
  // below never touches a null pointer.
  const uint32_t n = attrs ? id->attributeCount : 0;
  RES_TRY(fsWriteU32BE(s, n));
  for (uint32_t i = 0; i < n; ++i) {
    const NamedAttribute& a = attrs[i];
    RES_TRY(fsWriteShortString(s, a.name, wide(state)));
    RES_TRY(fsWriteU32BE(s, a.type));
    switch (a.type) {
      case 1:
        RES_TRY(fsWriteU32BE(s, static_cast<uint32_t>(a.value.number)));
        break;
      case 2: {
        // The value's low 32 bits are the float's bit pattern, not a number to convert: 0x3F800000
        // is written as 1.0.
        uint32_t bits = static_cast<uint32_t>(a.value.number);
        float f;
        std::memcpy(&f, &bits, 4);
        RES_TRY(writeF32(s, f));
        break;
      }
      case kAttrString:
      case kAttrLink:
        RES_TRY(fsWriteCountedString(s, a.value.handle, 0, wide(state)));
        break;
      case kAttrBinary: {
        // The length is written even when there is no handle, as 0, and then no bytes follow it.
        const uint32_t size = a.value.handle ? memGetHandleSize(a.value.handle) : 0;
        RES_TRY(fsWriteU32BE(s, size));
        if (size) RES_TRY(fsWriteBytes(s, memHandleData(a.value.handle), static_cast<int32_t>(size)));
        break;
      }
      // Other types store just the name and the type number, with no value after them.
      default:
        break;
    }
  }
  return resOk;
}

// The element's struct follows from the object's kind: points, arcs, and path segments for
// whatever is left. A kind sent to the wrong branch would have its stroke read from the wrong
// offset, so this must agree with the choice of payload in dfileWriteObject.
StrokeAttributes strokeAt(Handle h, int32_t i) {
  const int16_t kind = objKindOf(h);
  const void* e = objGetElement(h, i);
  if (objIsPointKind(kind)) return static_cast<const PointElement*>(e)->stroke;
  if (objIsArcKindCode(kind)) return static_cast<const ArcElement*>(e)->stroke;
  return static_cast<const PathSegment*>(e)->stroke;
}

// The elements from `from` on that share its ids.
int32_t strokeRun(Handle h, int32_t from, int32_t n) {
  const StrokeAttributes a = strokeAt(h, from);
  int32_t i = from + 1;
  for (; i < n; ++i) {
    const StrokeAttributes b = strokeAt(h, i);
    if (b.penId != a.penId || b.lineStyleId != a.lineStyleId || b.dashId != a.dashId) break;
  }
  return i - from;
}

// The elements of one run header. A run depends only on what the record
// keeps: a 3-D ellipse record keeps no end angles (they read back as 0), so
// its runs are those of equal ids; the other arc records keep their angles
// run by run, and a run of theirs is also contiguous in angle.
int32_t runFrom(const ObjectStreamState* state, Handle h, int32_t from, int32_t n) {
  const int16_t kind = objKindOf(h);
  const bool idsOnly = kind == ObjKindBezierPath || (kind == ObjKindEllipse && state->threeD);
  int32_t run = idsOnly                   ? strokeRun(h, from, n)
                : objIsArcKindCode(kind) ? objArcElementSpan(h, from, true)
                                         : objFindAttributeRun(h, from, true);
  // Keeps the run between 1 and the elements that remain. writeElements advances by this number,
  // so a run of 0 would loop forever and a longer one would read past the last element.
  if (run < 1) run = 1;
  return run > n - from ? n - from : run;
}

Result writeUniformIds(ObjectStreamState* state, const StrokeAttributes& a);

// The point mode and the uniform ids (kinds 1-8).
Result writeElementMode(ObjectStreamState* state, Handle h, int32_t n) {
  FileStream* s = state->stream;
  // Ids vary when the first run does not reach the end. For arc kinds a run can also end at a gap
  // in the angles, so arcs with equal ids may still be written in varying mode.
  const uint8_t varying = n > 0 && runFrom(state, h, 0, n) < n ? 1 : 0;
  if (varying != state->varyingIds) {
    state->varyingIds = varying;
    RES_TRY(fsWriteU16BE(s, varying ? TAG_VARYING_IDS : TAG_UNIFORM_IDS));
  }
  // In varying mode the ids travel in the run headers, so no uniform id tags are written; without
  // elements there is no stroke to take them from.
  if (varying || n == 0) return resOk;
  return writeUniformIds(state, strokeAt(h, 0));
}

// The uniform id tags of the ids that differ from the state's.
Result writeUniformIds(ObjectStreamState* state, const StrokeAttributes& a) {
  FileStream* s = state->stream;
  if (a.penId != state->pen) {
    state->pen = a.penId;
    RES_TRY(fsWriteU16BE(s, TAG_PEN));
    RES_TRY(writeI16(s, a.penId));
  }
  if (a.lineStyleId != state->lineStyle) {
    state->lineStyle = a.lineStyleId;
    RES_TRY(fsWriteU16BE(s, TAG_LINE_STYLE));
    RES_TRY(writeI16(s, a.lineStyleId));
  }
  if (a.dashId != state->dash) {
    state->dash = a.dashId;
    RES_TRY(fsWriteU16BE(s, TAG_DASH));
    RES_TRY(writeI16(s, a.dashId));
  }
  return resOk;
}

// The ids are compared with the state's uniform ids, and the state is left unchanged, so every
// header in a record is measured against the same base, not against the run before. With a state
// pen of 3 and runs of pens 5 and 3, the first header carries the pen and the second has its pen
// bit clear.
Result writeRunHeader(ObjectStreamState* state, int32_t count, const StrokeAttributes& a) {
  FileStream* s = state->stream;
  uint8_t mask = 0;
  if (a.penId != state->pen) mask |= kRunPen;
  if (a.lineStyleId != state->lineStyle) mask |= kRunLineStyle;
  if (a.dashId != state->dash) mask |= kRunDash;
  RES_TRY(writeI16(s, count));
  RES_TRY(fsWriteU8(s, mask));
  if (mask & kRunPen) RES_TRY(writeI16(s, a.penId));
  if (mask & kRunLineStyle) RES_TRY(writeI16(s, a.lineStyleId));
  if (mask & kRunDash) RES_TRY(writeI16(s, a.dashId));
  return resOk;
}

// Calls each(i) for every element, with the run headers in varying mode.
template <class Each>
Result writeElements(ObjectStreamState* state, Handle h, int32_t n, Each each) {
  for (int32_t i = 0; i < n;) {
    // In uniform mode the run is the whole list, so the loop makes a single pass without a header.
    // The second argument of `each` marks the first element of a run; in uniform mode that is
    // element 0 alone.
    const int32_t run = state->varyingIds ? runFrom(state, h, i, n) : n - i;
    if (state->varyingIds) RES_TRY(writeRunHeader(state, run, strokeAt(h, i)));
    for (int32_t j = 0; j < run; ++j) RES_TRY(each(i + j, j == 0));
    i += run;
  }
  return resOk;
}

// Returns 0 for a kind with no record, such as a mesh in a 2-D stream; dfileWriteObject then
// leaves the object out without an error. The arc, text, raster, group and layer tags do not
// depend on the dimension.
uint16_t recordTag(int16_t kind, bool threeD, uint32_t version) {
  switch (kind) {
    case ObjKindPolyline: return threeD ? TAG_POLYLINE_3D : TAG_POLYLINE_2D;
    case ObjKindRectangle: return threeD ? TAG_RECTANGLE_3D : TAG_RECTANGLE_2D;
    case ObjKindPolygon: return threeD ? TAG_ROUNDED_RECTANGLE_3D : TAG_ROUNDED_RECTANGLE_2D;
    case ObjKindPointList: return threeD ? TAG_POINT_LIST_3D : TAG_POINT_LIST_2D;
    case ObjKindEllipse: return threeD ? TAG_ELLIPSE_3D : TAG_ELLIPSE_2D;
    case ObjKindInternalThread: return TAG_OPEN_ARC;
    case ObjKindExternalThread: return TAG_CLOSED_ARC;
    case ObjKindBezierPath: return threeD ? TAG_BEZIER_PATH_3D : TAG_BEZIER_PATH_2D;
    case ObjKindMesh: return threeD ? TAG_MESH : 0;
    case ObjKindText: return TAG_TEXT;
    case ObjKindRaster: return TAG_RASTER;
    case ObjKindGroup: return TAG_GROUP;
    case ObjKindLayer: return TAG_LAYER;
    // Below version 1536 a text box is written as a plain group: its children survive, its own
    // settings do not, because dfileWriteObject tests for the text box tag before writing them.
    case ObjKindTextBox: return version >= 1536 ? TAG_TEXT_BOX : TAG_GROUP;
    default: return 0;
  }
}

// The end tag is written even when there is no child. The list it closes may hold nested lists,
// each closed by its own end tag, so leaving one out would shift the nesting of everything after
// it.
Result writeChildren(ObjectStreamState* state, Handle h) {
  if (Handle first = objRecord(h)->firstChild) RES_TRY(dfileWriteObjectList(state, first));
  return fsWriteU16BE(state->stream, TAG_END_OF_LIST);
}

Result writePointPayload(ObjectStreamState* state, Handle h) {
  FileStream* s = state->stream;
  const bool d3 = state->threeD;
  const auto* o = objAs<PointObject>(h);
  const int32_t n = o->base.elementCount;
  const int16_t kind = o->base.kind;
  // A rectangle record has no element count, while the other point kinds store theirs first.
  if (kind != ObjKindRectangle) RES_TRY(fsWriteU32BE(s, static_cast<uint32_t>(n)));
  // These two kinds keep an additional point in the object's trailer, and it goes ahead of the
  // start point.
  if (kind == ObjKindRectangle || kind == ObjKindPolygon)
    RES_TRY(writePoint(s, *static_cast<const Point3*>(objGetTrailer(h)), d3));
  RES_TRY(writePoint(s, o->start, d3));
  return writeElements(state, h, n, [&](int32_t i, bool) {
    return writePoint(s, static_cast<const PointElement*>(objGetElement(h, i))->point, d3);
  });
}

Result writeEllipsePayload(ObjectStreamState* state, Handle h) {
  FileStream* s = state->stream;
  const auto* o = objAs<EllipseObject>(h);
  const int32_t n = o->base.elementCount;
  RES_TRY(fsWriteU32BE(s, static_cast<uint32_t>(n)));
  if (state->threeD) {
    RES_TRY(writePoint(s, o->centre, true));
    return writeElements(state, h, n, [&](int32_t i, bool) {
      const auto* e = static_cast<const ArcElement*>(objGetElement(h, i));
      RES_TRY(writePoint(s, e->start, true));
      RES_TRY(writePoint(s, e->end, true));
      return writeF32(s, e->startAngle);
    });
  }
  RES_TRY(writePoint(s, o->centre, false));
  const float geometry[3] = {o->rotation, o->inclination, o->radius};
  RES_TRY(fsWriteF32ArrayBE(s, geometry, 3));
  return writeElements(state, h, n, [&](int32_t i, bool first) {
    const auto* e = static_cast<const ArcElement*>(objGetElement(h, i));
    // Elements of a run join end to end, so one start angle per run is enough: arcs 0-90 and
    // 90-180 in one run are stored as 0, 90, 180. In varying mode each run gives its own start.
    if (first && (i == 0 || state->varyingIds)) RES_TRY(writeF32(s, e->startAngle));
    return writeF32(s, e->endAngle);
  });
}

Result writePathPayload(ObjectStreamState* state, Handle h) {
  FileStream* s = state->stream;
  const auto* o = objAs<PathObject>(h);
  const int32_t n = o->base.elementCount;
  RES_TRY(fsWriteU32BE(s, static_cast<uint32_t>(n)));
  RES_TRY(writePoint(s, o->start, state->threeD));
  RES_TRY(fsWriteU8(s, static_cast<uint8_t>(o->startFlag)));
  // Carries the end of the last segment from call to call, since dfileWritePathSegment compares
  // the first control point with it. Segments must therefore be written in order, beginning from
  // the path's start.
  Point3 previous = o->start;
  return writeElements(state, h, n, [&](int32_t i, bool) {
    return dfileWritePathSegment(s, &previous, static_cast<const PathSegment*>(objGetElement(h, i)),
                                 state->threeD);
  });
}

// Arcs: centre, trailer point, the three geometry values and the two trailer
// values, then the angles as an ellipse's; the last end angle, 360, ends them.
Result writeArcPayload(ObjectStreamState* state, Handle h) {
  FileStream* s = state->stream;
  const auto* o = objAs<EllipseObject>(h);
  const auto* t = static_cast<const ThreadTrailer*>(objGetTrailer(h));
  const int32_t n = o->base.elementCount;
  RES_TRY(writePoint(s, o->centre, false));
  RES_TRY(writePoint(s, t ? t->point : Point3{}, false));
  const float values[5] = {o->rotation, o->inclination, o->radius, t ? t->height : 0.0f, t ? t->second : 0.0f};
  RES_TRY(fsWriteF32ArrayBE(s, values, 5));
  if (n == 0) {  // an arc without elements is stored as the whole turn
    const float whole[2] = {0.0f, 360.0f};
    return fsWriteF32ArrayBE(s, whole, 2);
  }
  // An end angle of 360 or more closes the list: the last one is at least
  // 360 and no other reaches it, whatever the arc holds.
  return writeElements(state, h, n, [&](int32_t i, bool first) {
    const auto* e = static_cast<const ArcElement*>(objGetElement(h, i));
    // Without runs a start angle of 360 or more (or none at all) would end the list at once.
    if (first && i == 0 && !state->varyingIds) RES_TRY(writeF32(s, e->startAngle < 360.0f ? e->startAngle : 0.0f));
    else if (first && state->varyingIds) RES_TRY(writeF32(s, e->startAngle));
    // For three elements with ends 90, 400 and 200 the stored ends are 90, about 359.99997 and
    // 360. The negated test for the last element also turns a NaN into 360, so the list is closed
    // in that case too.
    float end = e->endAngle;
    if (i == n - 1 && !(end >= 360.0f)) end = 360.0f;
    else if (i < n - 1 && end >= 360.0f) end = std::nextafter(360.0f, 0.0f);
    return writeF32(s, end);
  });
}

// Rasters: position, frame, resolutions, the depth and the data word (2:
// a PNG image follows, deflated by zlib).
Result writeRasterPayload(ObjectStreamState* state, Handle h) {
  FileStream* s = state->stream;
  const auto* r = objAs<RasterObject>(h);
  RES_TRY(writePoint(s, r->position, true));
  const float frame[4] = {r->frame.yMin, r->frame.xMin, r->frame.yMax, r->frame.xMax};
  RES_TRY(fsWriteF32ArrayBE(s, frame, 4));
  const float resolution[2] = {r->xResolution, r->yResolution};
  RES_TRY(fsWriteF32ArrayBE(s, resolution, 2));
  RES_TRY(fsWriteU32BE(s, 0));
  RES_TRY(fsWriteU32BE(s, 0));
  RES_TRY(fsWriteU16BE(s, r->pixMap ? imgGetPixMapDepth(r->pixMap) : 0));
  // Without a pixmap the depth and the data word are both 0 and the record ends here; the word
  // tells whether an image follows.
  RES_TRY(fsWriteU16BE(s, r->pixMap ? kRasterDataPng : 0));
  return r->pixMap ? imgWritePngImage(s, r->pixMap) : resOk;
}

// Text boxes: the style id and the eight overrides the format keeps.
Result writeTextBoxPayload(ObjectStreamState* state, Handle h) {
  FileStream* s = state->stream;
  const auto* t = objAs<TextBoxObject>(h);
  RES_TRY(fsWriteU32BE(s, static_cast<uint32_t>(t->namedEntryId)));
  RES_TRY(fsWriteU32BE(s, static_cast<uint32_t>(t->frameShape)));
  RES_TRY(writeF32(s, t->frameWidth));
  RES_TRY(writeF32(s, t->frameHeight));
  RES_TRY(fsWriteU32BE(s, static_cast<uint32_t>(t->reserved)));
  RES_TRY(fsWriteU32BE(s, static_cast<uint32_t>(t->alignToLeader)));
  RES_TRY(writeF32(s, t->inset));
  // The text is copied so that a terminator can be forced into the last place without changing the
  // object; an affix that fills its whole array loses its last character.
  char16_t affix[kTextBoxAffixLength];
  std::memcpy(affix, t->prefix, sizeof affix);
  affix[kTextBoxAffixLength - 1] = 0;
  RES_TRY(fsWriteCountedStringPtr(s, affix, 0, wide(state)));
  std::memcpy(affix, t->suffix, sizeof affix);
  affix[kTextBoxAffixLength - 1] = 0;
  return fsWriteCountedStringPtr(s, affix, 0, wide(state));
}

// Meshes: the vertex and face lists under an identity matrix.
Result writeMeshPayload(ObjectStreamState* state, Handle h) {
  FileStream* s = state->stream;
  const auto* m = objAs<MeshObject>(h);
  const bool v1536 = state->version >= 1536;
  // A missing handle or a count of zero or less makes the list empty. The same local counts set
  // the mask bits and guard the sections below, so a bit is set exactly when its section is
  // written.
  const int32_t vertices = m->vertices && m->vertexCount > 0 ? m->vertexCount : 0;
  const int32_t faces = m->faces && m->faceCount > 0 ? m->faceCount : 0;
  // Surface patches and the fourth list are stored in version-1536 streams only.
  const uint32_t patches =
      v1536 && m->blocks284 ? static_cast<uint32_t>(std::min<uint64_t>(std::max(m->blocks284Count, 0),
                                                                          memGetHandleSize(m->blocks284) / sizeof(MeshEntry284)))
                            : 0;
  const uint32_t lists =
      v1536 && m->handles12 ? static_cast<uint32_t>(std::min<uint64_t>(std::max(m->handles12Count, 0),
                                                                         memGetHandleSize(m->handles12) / sizeof(MeshEntry12)))
                            : 0;
  RES_TRY(fsWriteU16BE(s, static_cast<uint16_t>((vertices ? kMeshVertices : 0) | (faces ? kMeshFaces : 0) |
                                            (patches ? kMeshPatches : 0) | (lists ? kMeshFourthList : 0))));
  RES_TRY(fsWriteU32BE(s, 4));
  if (v1536) RES_TRY(fsWriteU32BE(s, m->wordD));
  for (int i = 0; i < 4; ++i) RES_TRY(fsWriteU32BE(s, 0));
  Matrix4 identity;
  geoIdentityMatrix4(&identity);
  // The matrix uses a different byte layout for doubles below version 1536, so the writer function
  // is chosen by version.
  RES_TRY(v1536 ? fsWriteF64ArrayBE(s, identity.m, 16) : fsWriteF64ArraySwapped(s, identity.m, 16));
  if (vertices) {
    RES_TRY(fsWriteU32BE(s, static_cast<uint32_t>(vertices)));
    const auto* v = memHandleAs<Point3>(m->vertices);
    for (int32_t i = 0; i < vertices; ++i) RES_TRY(writePoint(s, v[i], true));
  }
  if (faces) {
    RES_TRY(fsWriteU32BE(s, static_cast<uint32_t>(faces)));
    const auto* f = memHandleAs<MeshFace>(m->faces);
    for (int32_t i = 0; i < faces; ++i) {
      // The extra word ahead of the vertex indices exists from version 1536 on; earlier streams
      // start a face directly with its indices.
      if (v1536) {
        uint16_t word = 0;
        std::memcpy(&word, f[i].rest, 2);
        RES_TRY(fsWriteU16BE(s, word));
      }
      for (int32_t k : f[i].vertex) RES_TRY(fsWriteU32BE(s, static_cast<uint32_t>(k)));
      for (uint16_t e : f[i].edgeFlags) RES_TRY(fsWriteU16BE(s, e));
    }
  }
  if (patches) {
    RES_TRY(fsWriteU32BE(s, patches));
    const auto* p = memHandleAs<MeshEntry284>(m->blocks284);
    for (uint32_t i = 0; i < patches; ++i) {
      // Counts pairs of floats from the block's size, so 40 bytes give 5 pairs and 10 floats are
      // written. A missing block is stored as a count of 0.
      const uint32_t k = p[i].block ? memGetPtrSize(p[i].block) / (2 * sizeof(float)) : 0;
      RES_TRY(fsWriteU32BE(s, k));
      if (k) RES_TRY(fsWriteF32ArrayBE(s, static_cast<const float*>(p[i].block), static_cast<int32_t>(2 * k)));
      uint32_t word = 0;
      double matrices[32];
      float values[4];
      // The rest of the entry is packed: a word, 32 doubles from byte 4 and four floats after
      // them. Copying takes the doubles from that offset whatever its alignment.
      std::memcpy(&word, p[i].rest, 4);
      std::memcpy(matrices, p[i].rest + 4, sizeof matrices);
      std::memcpy(values, p[i].rest + 4 + sizeof matrices, sizeof values);
      RES_TRY(fsWriteU32BE(s, word));
      RES_TRY(fsWriteF64ArrayBE(s, matrices, 32));
      RES_TRY(fsWriteF32ArrayBE(s, values, 4));
    }
  }
  if (lists) {
    RES_TRY(fsWriteU32BE(s, lists));
    const auto* e = memHandleAs<MeshEntry12>(m->handles12);
    for (uint32_t i = 0; i < lists; ++i) {
      // The entry's own count is capped by the size of its handle, so the loop stays inside the
      // point array.
      const uint32_t k = static_cast<uint32_t>(std::min<uint64_t>(e[i].words[0], memGetHandleSize(e[i].handle) / sizeof(Point3)));
      RES_TRY(fsWriteU32BE(s, k));
      const auto* points = memHandleAs<Point3>(e[i].handle);
      for (uint32_t j = 0; j < k; ++j) RES_TRY(writePoint(s, points[j], true));
    }
  }
  return resOk;
}

Result writeLayerPayload(ObjectStreamState* state, Handle h) {
  FileStream* s = state->stream;
  const auto* l = objAs<LayerObject>(h);
  uint16_t colour[3];
  // The colour is held as three 16-bit words at the start of this field, and the low byte of each
  // is stored.
  std::memcpy(colour, l->reserved, sizeof colour);
  for (uint16_t c : colour) RES_TRY(fsWriteU8(s, static_cast<uint8_t>(c)));
  // One bit per switch; a layer that is just current and visible gives 2 + 4 = 6.
  const uint8_t flags = (l->option ? 1 : 0) | (l->current ? 2 : 0) | (l->visible ? 4 : 0) |
                        (l->printable ? 8 : 0) | (l->exportable ? 16 : 0);
  RES_TRY(fsWriteU8(s, flags));
  RES_TRY(fsWriteU8(s, l->locked));
  RES_TRY(fsWriteU8(s, static_cast<uint8_t>(l->type)));
  char16_t name[kLayerNameLength];
  std::memcpy(name, l->name, sizeof name);
  name[kLayerNameLength - 1] = 0;
  return fsWriteShortString(s, name, wide(state));
}

Result writeTextPayload(ObjectStreamState* state, Handle h) {
  FileStream* s = state->stream;
  const auto* t = objAs<TextObject>(h);
  RES_TRY(writePoint(s, t->position, true));
  Matrix4F m;
  geoMatrix4ToF32(&t->transform.m4, &m);
  RES_TRY(fsWriteF32ArrayBE(s, m.m, 16));
  TextObjectFields f{};
  // Fills a local copy of the object's fields; the anchors, frame, colours and box below come from
  // it and not from the object directly.
  txtGetObjectFields(h, &f);
  RES_TRY(writeI16(s, f.hAnchor));
  RES_TRY(writeI16(s, f.vAnchor));
  RES_TRY(writeF32(s, f.outlineWidth));
  RES_TRY(writeF32(s, f.frameWidth));
  RES_TRY(dfileWriteColourRecord(state, &f.frameColour));
  RES_TRY(dfileWriteColourRecord(state, &f.backgroundColour));
  RES_TRY(writeF32(s, f.boxWidth));
  RES_TRY(writeF32(s, f.boxHeight));
  RES_TRY(fsWriteU8(s, f.ellipticBox));
  RES_TRY(fsWriteU8(s, f.boxFitsText));
  TextRecord* text = txtObjectText(h);
  if (!text) return resBadArgument;
  // The text object's hook writes the colours of the runs.
  const TextHook previous = txtGetNodeCallback(text);
  txtSetNodeCallback(text, txtTextObjectHook);
  const Result r = txtWriteTextRecord(s, text, wide(state));
  txtSetNodeCallback(text, previous);
  return r;
}

}  // namespace

// Writes the fill unconditionally and leaves state->fill alone, unlike writeFillDelta. A kind
// without a stored form writes nothing and still succeeds.
Result dfileWriteFillTag(ObjectStreamState* state, const FillDescriptor* fill) {
  const StoredFill mine = storeFill(state, *fill);
  return mine.size ? fsWriteBytes(state->stream, mine.bytes, mine.size) : resOk;
}

void tblDowngradeColourDescriptor(const ColourDescriptor* in, ColourDescriptor* out) {
  *out = *in;
  // Other colour models pass through unchanged, as does the tint in every case.
  if (in->model != kColourModelRgb) return;
  out->model = kColourModelCmyk;
  for (int i = 0; i < 3; ++i) {
    // Each component is rounded to a step of 1/255, clamped to 0..255 and inverted: 0.2 becomes
    // 51, then 204 / 255 = 0.8. The fourth component is set to 0, so no black is split off.
    double v = std::round(static_cast<double>(in->components[i]) * 255.0);
    if (v > 255.0) v = 255.0;
    if (v < 0.0) v = 0.0;
    out->components[i] = static_cast<float>((255.0 - v) / 255.0);
  }
  out->components[3] = 0.0f;
}

// Colour records are written in full each time, 24 bytes with no tag and no comparison with the
// state.
Result dfileWriteColourRecord(ObjectStreamState* state, const ColourDescriptor* colour) {
  ColourDescriptor c = *colour;
  if (state->version < 1536) tblDowngradeColourDescriptor(colour, &c);
  uint8_t b[24];
  putColour(b, c);
  return fsWriteBytes(state->stream, b, 24);
}

// Leaves out a control point that coincides with its neighbouring end point, and says so in the
// code byte's upper bits: 0x80 both omitted, 0x40 the first, 0x20 the second, 0x10 none. With
// control1 on the previous point and control2 elsewhere, the code gains 0x40 and only control2 and
// the end are written.
Result dfileWritePathSegment(FileStream* s, Point3* previous, const PathSegment* seg, bool threeD) {
  // Points count as the same when they are less than kSameControlPoint (0.01) apart in both x and
  // y.
  auto same = [](const Point3& a, const Point3& b) {
    return std::fabs(a.x - b.x) < kSameControlPoint && std::fabs(a.y - b.y) < kSameControlPoint;
  };
  uint8_t code = static_cast<uint8_t>(seg->flag);
  // Bit 0x80 is needed below as the mark for two omitted points, so a flag that already carries it
  // is replaced by 1.
  if (code & 0x80) code = 1;
  const bool first = same(seg->control1, *previous), second = same(seg->control2, seg->end);
  if (first && second) code |= 0x80;
  else if (first) code |= 0x40;
  else if (second) code |= 0x20;
  else code |= 0x10;
  RES_TRY(fsWriteU8(s, code));
  if (!first) RES_TRY(writePoint(s, seg->control1, threeD));
  if (!second) RES_TRY(writePoint(s, seg->control2, threeD));
  RES_TRY(writePoint(s, seg->end, threeD));
  *previous = seg->end;
  return resOk;
}

// State tags always go ahead of the record tag, because they set what the record is read with. An
// object with no record tag returns before any of them is written, so it leaves neither bytes nor
// a changed state behind.
Result dfileWriteObject(ObjectStreamState* state, Handle h) {
  const GraphicObject* o = objRecord(h);
  if (!o || !state || !state->stream) return resBadArgument;
  FileStream* s = state->stream;
  const uint16_t tag = recordTag(o->kind, state->threeD, state->version);
  // No record holds a placed document: it is left out, and said so.
  if (o->kind == ObjKindPlacedDocument) objNoteError(resUnknownTag, "a placed document is not stored");
  if (tag == 0) return resOk;
  if (o->kind == ObjKindLayer) {
    if (state->version >= 1536) RES_TRY(writeIdentity(state, o->identity));
    // Resets the running state, so the layer's children are compared with fresh values, not with
    // those of whatever came before the layer. The stream and version are still read from the
    // state after this call, so the reset has to leave them usable.
    dfileInitStreamState(state, false);
    RES_TRY(fsWriteU16BE(s, TAG_LAYER));
    RES_TRY(fsWriteU32BE(s, o->id));
    RES_TRY(writeLayerPayload(state, h));
    return writeChildren(state, h);
  }
  // Groups and text boxes write no fill, line end or id tags, only the display word and the
  // identity; their children bring their own.
  if (o->kind == ObjKindGroup || o->kind == ObjKindTextBox) {
    RES_TRY(writeDisplay(state, o->lockFlags));
    RES_TRY(writeIdentity(state, o->identity));
    RES_TRY(fsWriteU16BE(s, tag));
    RES_TRY(fsWriteU32BE(s, o->id));
    if (tag == TAG_TEXT_BOX) RES_TRY(writeTextBoxPayload(state, h));
    return writeChildren(state, h);
  }
  if (o->kind == ObjKindRaster) {
    RES_TRY(writeDisplay(state, o->lockFlags));
    RES_TRY(writeIdentity(state, o->identity));
    RES_TRY(fsWriteU16BE(s, tag));
    RES_TRY(fsWriteU32BE(s, o->id));
    return writeRasterPayload(state, h);
  }
  if (o->kind == ObjKindMesh) RES_TRY(writeUniformIds(state, objAs<MeshObject>(h)->stroke));
  if (objIsFillableKind(o->kind)) RES_TRY(writeFillDelta(state, o->fill));
  RES_TRY(writeDisplay(state, o->lockFlags));
  // Announces the child list that is written after the payload. Both depend on o->attachments, so
  // the tag and the list appear together or not at all.
  if (o->attachments) RES_TRY(fsWriteU16BE(s, TAG_CLIP));
  RES_TRY(writeLineEnds(state, o->lineEnds));
  RES_TRY(writeIdentity(state, o->identity));
  if (o->kind == ObjKindText || o->kind == ObjKindMesh) {
    RES_TRY(fsWriteU16BE(s, tag));
    RES_TRY(fsWriteU32BE(s, o->id));
    RES_TRY(o->kind == ObjKindText ? writeTextPayload(state, h) : writeMeshPayload(state, h));
    return o->attachments ? writeChildren(state, h) : resOk;
  }
  // A negative count is refused before writeElementMode or a payload reads the elements.
  const int32_t n = objCheckedCount(h);
  if (n < 0) return resBadArgument;
  // Must come before the record tag and the payload: it sets state->varyingIds, by which
  // writeElements decides whether to emit run headers.
  RES_TRY(writeElementMode(state, h, n));
  RES_TRY(fsWriteU16BE(s, tag));
  RES_TRY(fsWriteU32BE(s, o->id));
  if (objIsPointKind(o->kind)) RES_TRY(writePointPayload(state, h));
  else if (o->kind == ObjKindEllipse) RES_TRY(writeEllipsePayload(state, h));
  else if (objIsArcKindCode(o->kind)) RES_TRY(writeArcPayload(state, h));
  else RES_TRY(writePathPayload(state, h));
  return o->attachments ? writeChildren(state, h) : resOk;
}

// Accepts any member of the chain: it first moves along `next` to the end and then writes back
// along `previous`. For a chain A, B, C entered at B, the records come out as C, B, A.
Result dfileWriteObjectList(ObjectStreamState* state, Handle any) {
  if (!any) return resOk;
  Handle last = any;
  ChainGuard forward;
  while (objRecord(last)->next && forward.admit(last)) last = objRecord(last)->next;
  // The second walk needs its own guard, since it passes again over handles the first one has
  // already admitted. A refusal from either guard just ends that walk and is not an error.
  ChainGuard back;
  for (Handle h = last; h && back.admit(h); h = objRecord(h)->previous) {
    // Counts every object visited, including those skipped on the next line and those for which
    // dfileWriteObject writes no record.
    ++state->recordCount;
    if (objRecord(h)->state == 1) continue;
    RES_TRY(dfileWriteObject(state, h));
  }
  return resOk;
}
