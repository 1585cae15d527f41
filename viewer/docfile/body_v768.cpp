// The bodies of native documents of versions 768 to 1279.

#include "viewer/docfile/body_v768.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "viewer/base/geometry/matrix.h"
#include "viewer/base/globals.h"
#include "viewer/base/winpath.h"
#include "viewer/doc/document.h"
#include "viewer/doc/table_refs.h"
#include "viewer/doc/tables.h"
#include "viewer/docfile/docpart.h"
#include "viewer/docfile/header.h"
#include "viewer/docfile/old_tables.h"
#include "viewer/docfile/read_poll.h"
#include "viewer/model/arcs.h"
#include "viewer/model/bounds.h"
#include "viewer/model/dispose.h"
#include "viewer/model/identity.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/raster/pixmap.h"
#include "viewer/raster/tiff.h"
#include "viewer/raster/transparency.h"
#include "viewer/text/text.h"
#include "viewer/text/text_objects.h"

namespace {

constexpr uint32_t kDataBlockMinimum = 48;
constexpr uint32_t kSmallRecord = 32768;

// A big-endian cursor over one record's data; reading past the end sets
// `short_` and answers zeros, so a record too short for its kind is
// rejected as a whole.
struct Cursor {
  const uint8_t* p;
  size_t size;
  size_t at = 0;
  bool short_ = false;

  bool take(size_t n) {
    if (short_ || n > size - at) return short_ = true, false;
    return true;
  }
  uint32_t u32() {
    if (!take(4)) return 0;
    const uint8_t* q = p + at;
    at += 4;
    return uint32_t{q[0]} << 24 | uint32_t{q[1]} << 16 | uint32_t{q[2]} << 8 | q[3];
  }
  uint16_t u16() {
    if (!take(2)) return 0;
    const uint8_t* q = p + at;
    at += 2;
    return static_cast<uint16_t>(q[0] << 8 | q[1]);
  }
  uint8_t u8() {
    if (!take(1)) return 0;
    return p[at++];
  }
  void skip(size_t n) {
    if (take(n)) at += n;
  }
  float f32() {
    const uint32_t v = u32();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  Point3 point(bool threeD) {
    Point3 q{};
    q.x = f32(), q.y = f32();
    if (threeD) q.z = f32();
    return q;
  }
  StrokeAttributes ids() {
    StrokeAttributes s{};
    s.penId = static_cast<int16_t>(u16());
    s.lineStyleId = static_cast<int16_t>(u16());
    s.dashId = static_cast<int16_t>(u16());
    return s;
  }
  ColourDescriptor colour() {
    ColourDescriptor c{};
    for (float& x : c.components) x = f32();
    c.model = static_cast<int32_t>(u32());
    c.tint = f32();
    return c;
  }
};

struct Common {
  uint32_t blockLength = 0;
  int32_t count = 0;
};

// The common part of kinds 1-8 and 10-12; false when the record size the
// kind and count give differs from the stored one.
bool decodeHeader(Handle h, Cursor& c, bool hasColour, uint32_t expected, Common* common, bool counted = true) {
  GraphicObject* o = objRecord(h);
  o->id = c.u32();
  common->blockLength = c.u32();
  o->lockFlags = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(c.u8())));
  o->attachments = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(c.u8())));
  o->lineEnds[0] = c.u8();
  o->lineEnds[1] = c.u8();
  const int8_t miter = static_cast<int8_t>(c.u8());
  o->lineEnds[2] = static_cast<uint8_t>(miter <= 0 ? 4 : miter);
  o->lineEnds[3] = c.u8();
  const uint32_t n = c.u32();
  objInitFill(&o->fill);
  if (hasColour) {
    const ColourDescriptor colour = c.colour();
    objSetSolidFill(&o->fill, &colour);
  }
  o->state = kObjStateLive;
  o->selection = 0;
  if (c.short_ || n > static_cast<uint32_t>(kMaxElementCount)) return false;
  common->count = static_cast<int32_t>(n);
  return !counted || objRecordSize(o->kind, common->count) == expected;
}

// Kinds with elements are allocated for the record's element count.
Handle allocateFor(int16_t kind, const uint8_t* data, size_t size) {
  int32_t n = 0;
  if (kind != ObjKindGroup && kind != ObjKindLayer && size >= 18) {
    const uint32_t v = uint32_t{data[14]} << 24 | uint32_t{data[15]} << 16 | uint32_t{data[16]} << 8 | data[17];
    // Every element takes bytes of the record: a count beyond them is not
    // allocated for (the decoding then finds the record short), and one past
    // the model's limit gets none (the decoding drops the record).
    n = v > static_cast<uint32_t>(kMaxElementCount) ? 0 : static_cast<int32_t>(std::min<uint64_t>(v, size));
  }
  return objAllocate(kind, n);
}

bool decodePoints(Handle h, Cursor& c, bool threeD, int32_t n) {
  auto* o = objAs<PointObject>(h);
  const int16_t kind = o->base.kind;
  if (kind == ObjKindRectangle && n != 4) return false;
  o->base.elementCount = n;
  o->start = c.point(threeD);
  for (int32_t i = 0; i < n && !c.short_; ++i) {
    auto* e = static_cast<PointElement*>(objGetElement(h, i));
    e->point = c.point(threeD);
    e->stroke = c.ids();
  }
  if (kind == ObjKindRectangle || kind == ObjKindPolygon) *static_cast<Point3*>(objGetTrailer(h)) = c.point(threeD);
  return !c.short_;
}

bool decodeEllipse(Handle h, Cursor& c, bool threeD, int32_t n) {
  auto* o = objAs<EllipseObject>(h);
  o->base.elementCount = n;
  o->centre = c.point(threeD);
  if (threeD) {
    for (int32_t i = 0; i < n && !c.short_; ++i) {
      auto* e = static_cast<ArcElement*>(objGetElement(h, i));
      e->start = c.point(true);
      e->end = c.point(true);
      e->startAngle = c.f32();
      e->endAngle = 0.0f;
      e->stroke = c.ids();
    }
    o->rotation = o->inclination = o->radius = 0.0f;
    return !c.short_;
  }
  o->rotation = c.f32();
  if (o->rotation == 360.0f) o->rotation = 0.0f;
  o->inclination = c.f32();
  o->radius = c.f32();
  for (int32_t i = 0; i < n && !c.short_; ++i) {
    auto* e = static_cast<ArcElement*>(objGetElement(h, i));
    e->startAngle = c.f32();
    e->endAngle = c.f32();
    e->stroke = c.ids();
  }
  return !c.short_;
}

// Cuts the arc to its elements between 0 and 360 degrees: elements outside
// go, the ones across a bound end at it. A code when none is left.
Result cutToTurn(Handle h) {
  int32_t n = objRecord(h)->elementCount, kept = 0;
  for (int32_t i = 0; i < n; ++i) {
    ArcElement e = *static_cast<ArcElement*>(objGetElement(h, i));
    if (!(e.endAngle > 0.0f) || !(e.startAngle < 360.0f)) continue;
    if (e.startAngle < 0.0f) e.startAngle = 0.0f;
    if (e.endAngle > 360.0f) e.endAngle = 360.0f;
    *static_cast<ArcElement*>(objGetElement(h, kept++)) = e;
  }
  if (kept == 0) return resBadArgument;
  if (kept < n) return objDeleteElements(&h, kept, n - kept);
  return resOk;
}

// Kinds 6 and 7: the arc elements, the trailer, then the arc brought to the
// form of this program: stroked elements drawn solid without dashes, cut to
// the whole turn, runs of equal strokes merged, running from 0 to 360 and
// split where the document's projection splits its arcs.
bool decodeThread(HWND document, Handle h, Cursor& c, int32_t n) {
  if (!decodeEllipse(h, c, false, n)) return false;
  auto* t = static_cast<ThreadTrailer*>(objGetTrailer(h));
  t->point = c.point(false);
  t->height = c.f32();
  t->second = c.f32();
  if (c.short_) return false;
  GraphicObject* o = objRecord(h);
  const int16_t kind = o->kind;
  o->kind = ObjKindEllipse;
  o->selection = 1;
  objReplaceRefInObject(h, 1);
  objSetElementDash(h, kNoDash);
  o->selection = 0;
  o->kind = kind;
  if (n < 1 || cutToTurn(h) != resOk || objMergeArcRuns(h) != resOk) return true;
  const int32_t last = objRecord(h)->elementCount - 1;
  static_cast<ArcElement*>(objGetElement(h, 0))->startAngle = 0.0f;
  static_cast<ArcElement*>(objGetElement(h, last))->endAngle = 360.0f;
  ProjectionRecord projection{};
  objSplitArcElements(docGetCurrentProjection(document, &projection) ? &projection : nullptr, h);
  return true;
}

bool decodePath(Handle h, Cursor& c, bool threeD, int32_t n) {
  auto* o = objAs<PathObject>(h);
  o->base.elementCount = n;
  o->start = c.point(threeD);
  o->startFlag = static_cast<int16_t>(c.u16());
  for (int32_t i = 0; i < n && !c.short_; ++i) {
    auto* s = static_cast<PathSegment*>(objGetElement(h, i));
    s->control1 = c.point(threeD);
    s->control2 = c.point(threeD);
    s->end = c.point(threeD);
    s->stroke = c.ids();
    s->flag = static_cast<int16_t>(c.u16());
  }
  // A trailing segment of type -1 closes nothing and goes.
  if (n > 0 && static_cast<PathSegment*>(objGetElement(h, n - 1))->flag == -1) o->base.elementCount = n - 1;
  return !c.short_;
}

bool decodePlaced(Handle h, Cursor& c) {
  auto* o = objAs<PlacedDocumentObject>(h);
  c.skip(12);  // the legacy words
  o->frame.yMin = c.f32(), o->frame.xMin = c.f32(), o->frame.yMax = c.f32(), o->frame.xMax = c.f32();
  Matrix4F m{};
  for (float& x : m.m) x = c.f32();
  // The placement keeps the plane part of the stored transform.
  o->matrix = Matrix3{{m.m[0], m.m[1], m.m[3], m.m[4], m.m[5], m.m[7], m.m[12], m.m[13], m.m[15]}};
  // The flag and the last legacy word have no place in the placement; the
  // object gets its source when it is drawn.
  c.skip(2 + 2 + 12);
  return !c.short_;
}

bool decodeRaster(Handle h, Cursor& c, uint16_t* code) {
  auto* o = objAs<RasterObject>(h);
  o->position = c.point(true);
  o->frame.yMin = c.f32(), o->frame.xMin = c.f32(), o->frame.yMax = c.f32(), o->frame.xMax = c.f32();
  o->xResolution = c.f32();
  o->yResolution = c.f32();
  const uint16_t format = c.u16();
  const uint16_t depth = c.u16();
  c.skip(8);
  const uint16_t f = format & 0x7F;
  uint16_t bits = f == 0 ? 1 : f == 1 ? 8 : f == 2 ? (depth == 8 ? 24 : 50) : 0;
  if (format & 0x80) bits |= 128;
  *code = bits;
  return !c.short_;
}

bool decodeGroup(Handle h, Cursor& c, Common* common) {
  auto* o = objAs<GroupObject>(h);
  o->base.id = c.u32();
  common->blockLength = c.u32();
  o->base.lockFlags = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(c.u8())));
  o->base.attachments = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(c.u8())));
  objInitFill(&o->base.fill);
  o->stroke = c.ids();
  o->base.state = kObjStateLive;
  return !c.short_;
}

bool decodeLayer(Handle h, Cursor& c, Common* common) {
  auto* o = objAs<LayerObject>(h);
  o->base.id = c.u32();
  common->blockLength = c.u32();
  o->base.lockFlags = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(c.u8())));
  o->base.attachments = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(c.u8())));
  if (!c.take(32)) return false;
  char name[33] = {};
  std::memcpy(name, c.p + c.at, 32);
  c.at += 32;
  dfileLegacyToString16(name, o->name, 0, kLayerNameLength);
  uint16_t rgb[3];
  for (uint16_t& v : rgb) v = c.u16() >> 8;
  // The colour lies where the current format's layer record keeps it.
  std::memcpy(reinterpret_cast<uint8_t*>(o) + offsetof(LayerObject, reserved), rgb, sizeof rgb);
  objInitFill(&o->base.fill);
  o->option = c.u8();
  o->current = c.u8();
  o->visible = c.u8();
  o->locked = c.u8();
  o->printable = c.u8();
  o->exportable = c.u8();
  o->type = c.u32();
  o->base.state = kObjStateLive;
  return !c.short_;
}

// Kind 10: position, box, transform, characters and the stored run table.
bool decodeText(HWND document, Handle h, Cursor& c) {
  auto* o = objAs<TextObject>(h);
  o->position = c.point(true);
  float box[4];
  for (float& v : box) v = c.f32();
  std::memcpy(o->box, box, sizeof box);
  Matrix4F m{};
  for (float& v : m.m) v = c.f32();
  geoMatrix4FromF32(&m, &o->transform.m4);
  const uint32_t count = c.u32();
  TextAttributes a{};
  txtInitUnsetAttributes(&a.format);
  a.hAnchor = static_cast<int16_t>(c.u16());
  a.vAnchor = static_cast<int16_t>(c.u16());
  c.skip(2);
  const uint16_t size = c.u16();
  a.format.size = size == 0xFFFF || size < 1 ? -1e31f : size;
  TextObjectFields f{};
  f.hAnchor = a.hAnchor, f.vAnchor = a.vAnchor;
  f.outlineWidth = c.f32();
  f.frameWidth = c.f32();
  a.colourA = c.colour();
  a.colourB = c.colour();
  f.frameColour = c.colour();
  f.backgroundColour = c.colour();
  f.boxWidth = c.f32();
  f.boxHeight = c.f32();
  f.ellipticBox = c.u8();
  f.boxFitsText = c.u8();
  const uint32_t runBytes = c.u32();
  if (c.short_ || count < 1 || runBytes > c.size - c.at || count > c.size - c.at - runBytes) return false;
  Handle runs = nullptr;
  if (runBytes && txtDecodeTextBlock(c.p + c.at, &runs, runBytes) != resOk) return false;
  if (runs) txtSwapRunTable(runs, false);  // into host order
  c.at += runBytes;
  const char* chars = reinterpret_cast<const char*>(c.p + c.at);
  c.at += count;
  txtSetObjectFields(h, &f);
  const TextBox layout{box[0], box[1], box[2], box[3]};
  TextRecord* record = nullptr;
  // The identity word is kept aside while the text is built.
  Handle identity = o->base.identity;
  o->base.identity = nullptr;
  // The colour context of the text: its two text colours as the format of
  // the first paragraph (hook messages 11 and 12).
  Handle colours = nullptr;
  const ColourDescriptor pair[2] = {a.colourA, a.colourB};
  txtTextObjectHook(nullptr, TextMsgNewFormat, &colours, reinterpret_cast<intptr_t>(pair));
  bool made = txtNewTextFromString(&record, &layout, txtTextObjectHook, &a, colours) == resOk && record;
  if (made) {
    o->text = record->handle;
    made = txtBuildTextRecord(document, record, &a, chars, count, runs) == resOk;
  }
  if (made) {
    txtUpdateTextObject(h);
    txtSetTextAttributes(document, h, &a, 48);
    txtUpdateTextObject(h);
  }
  o->base.identity = identity;
  if (colours) txtTextObjectHook(nullptr, TextMsgFreeFormat, &colours, 0);
  if (runs) memDisposeHandle(runs);
  return made;
}

Result attachIdentity(Handle h, Cursor& c, uint32_t length) {
  if (length > c.size - c.at) return resOk;  // checked by the caller
  std::vector<uint8_t> block(length < kDataBlockMinimum ? kDataBlockMinimum : length, 0);
  std::memcpy(block.data(), c.p + c.at, length);
  for (int w = 0; w < 3; ++w) {
    uint8_t* q = block.data() + 4 * w;
    const uint32_t v = uint32_t{q[0]} << 24 | uint32_t{q[1]} << 16 | uint32_t{q[2]} << 8 | q[3];
    std::memcpy(q, &v, 4);
  }
  Handle b = nullptr;
  if (Result r = memNewHandleFromPtr(block.data(), &b, static_cast<uint32_t>(block.size())); r != resOk) return r;
  Handle identity = nullptr;
  const Result r = objReadIdentityData(b, &identity, objRecord(h)->id);
  memDisposeHandle(b);
  if (r == resOk) objRecord(h)->identity = identity;
  return r;
}

}  // namespace

Result dfileDecodeObjectRecord(HWND document, Handle* out, const OldRecordHeader& header, const uint8_t* data, bool threeD,
                               uint16_t* rasterCode) {
  *out = nullptr;
  if (header.size == 0) return resOk;
  const auto kind = static_cast<int16_t>(header.kind);
  if (kind < ObjKindPolyline || kind > ObjKindLayer) return resBadArgument;
  // Kinds that a 3-D document cannot hold are dropped; the mesh kind is never stored.
  if (kind == ObjKindMesh || (threeD && (kind == ObjKindInternalThread || kind == ObjKindExternalThread ||
                                         kind == ObjKindPlacedDocument)))
    return resOk;
  Handle h = allocateFor(kind, data, header.length);
  if (!h) return resOutOfMemory;
  objRecord(h)->kind = kind;
  Cursor c{data, header.length};
  Common common;
  const uint32_t expected = header.size + 8;
  bool decoded = false;
  switch (kind) {
    case ObjKindGroup: decoded = decodeGroup(h, c, &common); break;
    case ObjKindLayer: decoded = decodeLayer(h, c, &common); break;
    default:
      if (!decodeHeader(h, c, header.flag != 0, expected, &common,
                        kind != ObjKindPlacedDocument && kind != ObjKindRaster && kind != ObjKindText))
        break;
      switch (kind) {
        case ObjKindEllipse:
          decoded = decodeEllipse(h, c, threeD, common.count);
          if (decoded && !threeD) objUpdateEllipseGeometry(h);
          break;
        case ObjKindInternalThread:
        case ObjKindExternalThread:
          decoded = decodeThread(document, h, c, common.count);
          if (decoded) objUpdateEllipseGeometry(h);
          break;
        case ObjKindBezierPath: decoded = decodePath(h, c, threeD, common.count); break;
        case ObjKindText: decoded = decodeText(document, h, c); break;
        case ObjKindPlacedDocument: decoded = decodePlaced(h, c); break;
        case ObjKindRaster: decoded = decodeRaster(h, c, rasterCode); break;
        default: decoded = decodePoints(h, c, threeD, common.count); break;
      }
  }
  // The data block must lie inside the record.
  if (decoded && common.blockLength > c.size - c.at) decoded = false;
  if (!decoded) {
    objDelete(&h, false, false, false);
    return resOk;
  }
  *out = h;
  return common.blockLength ? attachIdentity(h, c, common.blockLength) : resOk;
}

// ---- the object list ----

namespace {

bool plausible(const OldRecordHeader& h, int64_t after, int64_t length) {
  if (h.kind == kOldListEnd || h.kind == kOldChildList) return h.length == 0 && h.size == 0 && h.flag == 0;
  return h.kind >= 1 && h.kind <= 14 && h.length != 0 && h.size != 0 && h.size / 10 < h.length && h.flag <= 1 &&
         int64_t{h.length} <= length - after;
}

Result readHeader(FileStream* stream, OldRecordHeader* h) {
  uint16_t w[2];
  uint32_t v[2];
  if (Result r = fsReadU16ArrayBE(stream, w, 2); r != resOk) return r;
  if (Result r = fsReadU32ArrayBE(stream, v, 2); r != resOk) return r;
  *h = {w[0], w[1], v[0], v[1]};
  return resOk;
}

void deleteList(Handle list) {
  if (list) objDelete(&list, false, false, false);
}

}  // namespace

Result dfileGrowRecordBuffer(Handle* buffer, uint32_t length) {
  const uint64_t want = uint64_t{length} + 12;
  if (*buffer && memGetHandleSize(*buffer) >= want) return resOk;
  if (want > 0x7FFFFFFF) return resOutOfMemory;
  if (*buffer && memSetHandleSize(*buffer, static_cast<uint32_t>(want)) == resOk &&
      memGetHandleSize(*buffer) >= want)
    return resOk;
  if (*buffer) memDisposeHandle(*buffer);
  *buffer = nullptr;
  if (memNewHandleClear(buffer, static_cast<uint32_t>(want)) == resOk) return resOk;
  memNewHandleClear(buffer, kOldRecordBuffer);
  return resOutOfMemory;
}

Result dfileResyncObjectRecord(OldListReader* rd, OldRecordHeader* header) {
  int64_t remembered = 0;
  if (Result r = fsGetPosition(rd->stream, &remembered); r != resOk) return r;
  int64_t at = remembered - 13;
  for (;;) {
    if (at < 0) at = 0;
    if (Result r = fsSetPosition(rd->stream, 0, at); r != resOk) return r;
    if (Result r = readHeader(rd->stream, header); r != resOk) return r;
    const int64_t after = at + 12;
    if (after != remembered && plausible(*header, after, rd->length)) return resOk;
    at += 1;
  }
}

Result dfileReadObjectList(OldListReader* rd, Handle* list, int depth) {
  *list = nullptr;
  Handle last = nullptr;
  bool lastTookChildren = false;
  OldRecordHeader h{};
  bool pending = false;  // a header found by the search waits in h
  for (;;) {
    ++rd->counter;
    if (rd->counter % kPollEveryRecords == 0 && !dfilePollContinue(rd->stream)) return resCancelled;
    if (!pending) {
      if (Result r = readHeader(rd->stream, &h); r != resOk) return r;
    }
    pending = false;
    if (h.kind == kOldListEnd && h.length == 0 && h.size == 0) return resEndOfFile;
    if (h.kind == kOldChildList && h.length == 0 && h.size == 0) {
      if (depth > 64) return resReadError;
      Handle children = nullptr;
      const Result r = dfileReadObjectList(rd, &children, depth + 1);
      if (r != resOk && r != resEndOfFile) {
        deleteList(children);
        return r;
      }
      // A child list with no object of this level to take it is dropped.
      if (!last || lastTookChildren) {
        deleteList(children);
        continue;
      }
      GraphicObject* o = objRecord(last);
      if (o->kind != ObjKindGroup && o->kind != ObjKindLayer) o->attachments = 1;
      if (children) objListInsertChildren(children, last, false);
      objUpdateBounds(last);
      lastTookChildren = true;
      continue;
    }
    int64_t after = 0;
    fsGetPosition(rd->stream, &after);
    const bool record = h.kind >= 1 && h.kind <= 14 && h.length != 0 && h.size != 0;
    if (!record || int64_t{h.length} > rd->length - after) {
      if (Result r = dfileResyncObjectRecord(rd, &h); r != resOk) return r;
      pending = true;
      continue;
    }
    if (Result r = dfileGrowRecordBuffer(&rd->buffer, h.length); r != resOk) {
      if (h.length < kSmallRecord) return r;
      if (Result s = dfileResyncObjectRecord(rd, &h); s != resOk) return s;
      pending = true;
      continue;
    }
    auto* data = static_cast<uint8_t*>(rd->buffer->data) + 12;
    if (Result r = fsReadBytes(rd->stream, data, static_cast<int32_t>(h.length)); r != resOk) return r;
    Handle object = nullptr;
    uint16_t rasterCode = 0;
    const Result r = dfileDecodeObjectRecord(rd->document, &object, h, data, rd->threeD, &rasterCode);
    if (r != resOk) {
      deleteList(object);
      return r;
    }
    if (!object) continue;
    if (objRecord(object)->kind == ObjKindRaster) {
      // The pixels follow the record as an embedded TIFF image.
      PixMap pixels = nullptr;
      const Result t = imgReadEmbeddedTiffPixMap(rd->stream, &pixels, rasterCode & 0x7F);
      if (t == resOutOfMemory) {
        deleteList(object);
        return t;
      }
      if (t != resOk) {
        deleteList(object);
        continue;
      }
      // Bit 7 of the layout: white is the transparent colour of the image.
      if (rasterCode & 0x80) {
        const RGBColor16 white{0xFFFF, 0xFFFF, 0xFFFF};
        objSetTransparentColour(pixels, &white, 100);
      }
      objAs<RasterObject>(object)->pixMap = pixels;
    }
    objUpdateBounds(object);
    objListInsert(object, list, nullptr, false);
    last = object;
    lastTookChildren = false;
  }
}

// ---- the bodies ----

namespace {

int32_t countPlaced(Handle list) {
  int32_t n = 0;
  for (Handle h = list; h; h = objRecord(h)->next)
    n += (objRecord(h)->kind == ObjKindPlacedDocument) + countPlaced(objRecord(h)->firstChild);
  return n;
}

}  // namespace

void dfileReportPlacedDocuments(FileStream* stream, Handle list) {
  const int32_t n = countPlaced(list);
  if (n == 0) return;
  char16_t name[kStreamPathChars] = {};
  fsGetFileName(stream, name);
  std::fprintf(stderr, "DvQuorvel: %s: %d placed document%s left out: the file keeps no source to draw %s from\n",
               pathUtf8(name).c_str(), static_cast<int>(n), n == 1 ? " is" : "s are", n == 1 ? "it" : "them");
}

namespace {

Result readBody(HWND document, FileStream* stream, bool v1024, bool normaliseLayers) {
  Handle headerHandle = nullptr;
  if (!docGetHeader(document, &headerHandle) || !headerHandle) return resBadArgument;
  const DocumentHeader* header = memHandleAs<DocumentHeader>(headerHandle);
  OldListReader rd{document, stream, 0, header->variantFlag != 0, nullptr, 0};
  if (Result r = fsGetOpenFileLength(stream, &rd.length); r != resOk) return r;
  if (memNewHandleClear(&rd.buffer, kOldRecordBuffer) != resOk) return resOutOfMemory;
  const uint8_t mode = appGetTextConversionMode();
  appSetTextConversionMode(v1024 ? dfileIsBackgroundNamedV1024(stream) : dfileIsBackgroundNamedV768(stream));
  Handle map = nullptr;
  Result r = v1024 ? dfileReadOldTablesV1024(document, stream, false, &map) : dfileReadOldTablesV768(document, stream, &map);
  // A directory that does not match the layout is an error, not an empty
  // document: saving that would write over the file with nothing.
  if (r == resOk) {
    Handle list = nullptr;
    r = fsSetPosition(stream, 0, kOldObjectListOffset);
    if (r == resOk) r = dfileReadObjectList(&rd, &list);
    if (r == resEndOfFile) r = resOk;
    if (r != resOk) {
      deleteList(list);
    } else {
      if (normaliseLayers) {
        Handle views = nullptr;
        docGetNamedViews(document, &views);
        layNormaliseLayerList(&list, views);
      }
      AttributeTableSet* tables = docTablesOf(document);
      tblApplyLineStyleMap(map, list, tables);
      dfileReportPlacedDocuments(stream, list);
      // The settings record of these versions has no place for the 3-D
      // flag: the header's is the document's, so that it draws, inserts and
      // saves as the 3-D document it is.
      if (rd.threeD) {
        DocumentSettings settings{};
        docGetSettings(document, &settings);
        settings.view.formatVariant = 1;
        docSetSettings(document, &settings);
      }
      Handle old = nullptr;
      docGetLayerList(document, &old);
      docSetLayerList(document, list);
      deleteList(old);
      if (!layGetCurrent(document))
        if (Handle standard = layFindStandardLayer(document)) laySetCurrent(document, standard);
      if (v1024) {
        // The result is the object list's: a link table that cannot be
        // read leaves the objects without their links, and the blocks
        // behind it are read all the same.
        dfileReadOldTablesV1024(document, stream, true, nullptr);
        Handle stored = nullptr;
        uint32_t size = 0;
        if (dfileReadOldStoredBlock(stream, &stored, &size) == resOk && stored) docSetStoredBlock(document, stored);
        Handle trailing = nullptr;
        if (dfileReadOldTrailingBlock(stream, &trailing) == resOk && trailing) docSetTrailingBlock(document, trailing);
      }
    }
  }
  appSetTextConversionMode(mode);
  if (map) memDisposeHandle(map);
  memDisposeHandle(rd.buffer);
  return r;
}

}  // namespace

Result dfileReadBodyV768(HWND document, FileStream* stream, bool normaliseLayers) {
  return readBody(document, stream, false, normaliseLayers);
}
Result dfileReadBodyV1024(HWND document, FileStream* stream, bool normaliseLayers) {
  return readBody(document, stream, true, normaliseLayers);
}
