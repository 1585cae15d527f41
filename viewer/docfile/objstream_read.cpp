// The reader of the tagged object stream. Every count is checked against
// what the stream still holds before anything is allocated for it, and a
// record that the data ends inside is an error, not the end of a list.

#include <algorithm>
#include <cstring>
#include <vector>

#include "viewer/base/globals.h"
#include "viewer/docfile/objstream.h"
#include "viewer/docfile/read_poll.h"
#include "viewer/model/arcs.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/dispose.h"
#include "viewer/links/link_request.h"
#include "viewer/model/identity.h"
#include "viewer/model/list.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/doc/document.h"
#include "viewer/raster/png.h"
#include "viewer/raster/tiff.h"
#include "viewer/raster/transparency.h"
#include "viewer/text/text_objects.h"

namespace {

constexpr int kNameCapacity = 64;  // 63 characters and the terminator

Result readList(ObjectStreamState* st, Handle* list, bool* endOfData);

// Inside a record the end of the data means a cut file.
Result inRecord(Result r) { return r == resEndOfFile ? resCutRecord : r; }

struct Reader {
  ObjectStreamState* st;
  FileStream* s() const { return st->stream; }
  bool wide() const { return (st->options & kStreamWideStrings) != 0; }

  // Values that the read buffer holds whole are taken from it in place; the
  // stream's own calls serve the rest (a window to refill, the end of the data).
  const uint8_t* buffered(int32_t n) const {
    const StreamBuffer& b = st->stream->buffer;
    return b.reading && b.valid - b.position >= n ? b.data + b.position : nullptr;
  }
  void consumed(int32_t n) { st->stream->buffer.position += n; }
  Result u8(uint8_t* v) { return inRecord(fsReadU8(s(), v)); }
  Result u16(uint16_t* v) {
    if (const uint8_t* p = buffered(2)) {
      *v = static_cast<uint16_t>(p[0] << 8 | p[1]);
      consumed(2);
      return resOk;
    }
    return inRecord(fsReadU16BE(s(), v));
  }
  Result u32(uint32_t* v) {
    if (const uint8_t* p = buffered(4)) {
      *v = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
      consumed(4);
      return resOk;
    }
    return inRecord(fsReadU32BE(s(), v));
  }
  Result i16(int32_t* v) {
    uint16_t u = 0;
    RES_TRY(u16(&u));
    *v = static_cast<int16_t>(u);
    return resOk;
  }
  Result f32(float* v) {
    uint32_t bits = 0;
    RES_TRY(u32(&bits));
    std::memcpy(v, &bits, 4);
    return resOk;
  }
  Result f64(double* v) {
    uint32_t high = 0, low = 0;
    RES_TRY(u32(&high));
    RES_TRY(u32(&low));
    const uint64_t bits = uint64_t{high} << 32 | low;
    std::memcpy(v, &bits, 8);
    return resOk;
  }
  Result point(Point3* p, bool threeD) {
    RES_TRY(f32(&p->x));
    RES_TRY(f32(&p->y));
    p->z = 0.0f;
    return threeD ? f32(&p->z) : resOk;
  }
  Result colour(ColourDescriptor* c) {
    for (float& v : c->components) RES_TRY(f32(&v));
    uint32_t model = 0;
    RES_TRY(u32(&model));
    c->model = static_cast<int32_t>(model);
    return f32(&c->tint);
  }
  // True when the stream still holds n items of `each` bytes.
  bool holds(uint64_t n, uint64_t each) {
    int64_t here = 0;
    if (fsGetPosition(s(), &here) != resOk) return false;
    const int64_t left = st->length - here;
    return left >= 0 && n <= static_cast<uint64_t>(left) / (each ? each : 1);
  }
  // An element count of a record: 143 when the stream cannot hold it.
  Result count(int32_t* n, uint64_t bytesEach) {
    uint32_t v = 0;
    RES_TRY(u32(&v));
    if (v > static_cast<uint32_t>(kMaxElementCount) || !holds(v, bytesEach)) return resUnknownTag;
    *n = static_cast<int32_t>(v);
    return resOk;
  }

  // Run headers: the run's ids (current ones where the mask bit is clear).
  Result run(int32_t left, int32_t* n, StrokeAttributes* a) {
    int32_t count = 0;
    uint8_t mask = 0;
    RES_TRY(i16(&count));
    RES_TRY(u8(&mask));
    *a = {st->pen, st->lineStyle, st->dash};
    if (mask & kRunPen) RES_TRY(i16(&a->penId));
    if (mask & kRunLineStyle) RES_TRY(i16(&a->lineStyleId));
    if (mask & kRunDash) RES_TRY(i16(&a->dashId));
    if (count < 1 || count > left) return resUnknownTag;
    *n = count;
    return resOk;
  }
  // Calls each(i, stroke, runStart) for n elements.
  template <class Each>
  Result elements(int32_t n, Each each) {
    for (int32_t i = 0; i < n;) {
      int32_t len = n - i;
      StrokeAttributes a{st->pen, st->lineStyle, st->dash};
      if (st->varyingIds) RES_TRY(run(n - i, &len, &a));
      for (int32_t j = 0; j < len; ++j) RES_TRY(each(i + j, a, j == 0));
      i += len;
    }
    return resOk;
  }

  Result strings(Handle* h) { return inRecord(fsReadWStringHandle(s(), h, 0, wide(), st->options & 0x300)); }
  Result identity();
  Result record(uint16_t tag, Handle* list);
  Result pointRecord(int16_t kind, bool threeD, Handle* out);
  Result ellipseRecord(bool threeD, Handle* out);
  Result pathRecord(bool threeD, Handle* out);
  Result layerRecord(Handle* out);
  Result textRecord(Handle* out);
  Result arcRecord(int16_t kind, Handle* out);
  Result rasterRecord(Handle* out);
  Result textBoxRecord(Handle* out);
  Result meshRecord(Handle* out);
  Result skip(uint64_t bytes) {
    if (!holds(bytes, 1)) return resCutRecord;
    int64_t here = 0;
    RES_TRY(fsGetPosition(s(), &here));
    return fsSetPosition(s(), 0, here + static_cast<int64_t>(bytes));
  }
};

// Arcs: angles until an end angle of 360 or more; at most six segments are
// kept. Six make the arc directly; other counts rebuild it from the
// document's projection, its first half taking the first run's ids and its
// second half the second's.
Result Reader::arcRecord(int16_t kind, Handle* out) {
  Point3 centre{}, trailer{};
  float geometry[3]{}, trailerValues[2]{};
  RES_TRY(point(&centre, false));
  RES_TRY(point(&trailer, false));
  for (float& v : geometry) RES_TRY(f32(&v));
  for (float& v : trailerValues) RES_TRY(f32(&v));
  struct Segment {
    float start, end;
    StrokeAttributes stroke;
  };
  std::vector<Segment> segments;
  StrokeAttributes firstHalf{st->pen, st->lineStyle, st->dash}, secondHalf = firstHalf;
  auto keep = [&](float start, float end, const StrokeAttributes& a) {
    if (segments.size() < 6) segments.push_back({start, end, a});
    else segments.back().end = end;  // the sixth runs on to where the dropped ones ended
    if (end > 1 && end < 179) firstHalf = a;
    if (end > 181 && end < 359) secondHalf = a;
  };
  if (!st->varyingIds) {
    const StrokeAttributes a{st->pen, st->lineStyle, st->dash};
    float start = 0;
    RES_TRY(f32(&start));
    while (start < 360.0f) {
      float end = 0;
      RES_TRY(f32(&end));
      keep(start, end, a);
      if (end >= 360.0f) break;
      start = end;
    }
  } else {
    for (bool closed = false; !closed;) {
      int32_t n = 0;
      StrokeAttributes a{};
      RES_TRY(run(0x7FFF, &n, &a));
      float start = 0;
      RES_TRY(f32(&start));
      for (int32_t j = 0; j < n && !closed; ++j) {
        float end = 0;
        RES_TRY(f32(&end));
        keep(start, end, a);
        closed = end >= 360.0f;
        start = end;
      }
    }
  }
  Handle h = nullptr;
  if (segments.size() == 6) {
    h = objAllocate(kind, 6);
    if (!h) return resOutOfMemory;
    auto* o = objAs<EllipseObject>(h);
    o->base.elementCount = 6;
    for (int32_t i = 0; i < 6; ++i) {
      auto* e = static_cast<ArcElement*>(objGetElement(h, i));
      e->stroke = segments[i].stroke;
      e->startAngle = segments[i].start;
      e->endAngle = segments[i].end;
    }
  } else {
    ProjectionRecord projection{};
    const bool projected = docGetCurrentProjection(st->document, &projection) != 0;
    auto make = kind == ObjKindInternalThread ? objNewInternalThread : objNewExternalThread;
    h = make(projected ? &projection : nullptr, &centre, geometry[2], geometry[1], geometry[0], 0, 360,
             firstHalf.lineStyleId, firstHalf.dashId);
    if (!h) return resOutOfMemory;
    for (int32_t i = 0; i < objRecord(h)->elementCount && i < 6; ++i)
      static_cast<ArcElement*>(objGetElement(h, i))->stroke = i < 3 ? firstHalf : secondHalf;
  }
  *out = h;
  auto* o = objAs<EllipseObject>(h);
  o->centre = centre;
  o->rotation = geometry[0], o->inclination = geometry[1], o->radius = geometry[2];
  if (auto* t = static_cast<ThreadTrailer*>(objGetTrailer(h))) {
    t->point = trailer;
    t->height = trailerValues[0];
    t->second = trailerValues[1];
  }
  objUpdateEllipseGeometry(h);
  return resOk;
}

// Rasters: the image that the data word names follows the record.
Result Reader::rasterRecord(Handle* out) {
  Point3 position{};
  float frame[4]{}, resolution[2]{};
  uint32_t skipped = 0;
  uint16_t depth = 0, data = 0;
  RES_TRY(point(&position, true));
  for (float& v : frame) RES_TRY(f32(&v));
  for (float& v : resolution) RES_TRY(f32(&v));
  RES_TRY(u32(&skipped));
  RES_TRY(u32(&skipped));
  RES_TRY(u16(&depth));
  RES_TRY(u16(&data));
  const WorldRect rect{frame[0], frame[1], frame[2], frame[3]};
  Handle h = objNewRaster(&position, &rect, resolution[0], resolution[1], -1, -1, 0);
  if (!h) return resOutOfMemory;
  *out = h;
  auto* r = objAs<RasterObject>(h);
  PixMap pm = nullptr;
  Result res = resOk;
  if ((data & 0xFF) == kRasterDataPng) res = imgReadPngImage(s(), &pm);
  else if ((data & 0xFF) == kRasterDataTiff) res = imgReadEmbeddedTiffPixMap(s(), &pm, 0);
  if (res != resOk) return inRecord(res < 0 && res != resOutOfMemory ? resCutRecord : res);
  if (data & kRasterWhiteClear) {
    const RGBColor16 white{0xFFFF, 0xFFFF, 0xFFFF};
    objSetTransparentColour(pm, &white, 100);
  }
  r->pixMap = pm;
  return resOk;
}

Result Reader::textBoxRecord(Handle* out) {
  uint32_t style = 0;
  RES_TRY(u32(&style));
  Handle h = objNewTextBox(static_cast<int32_t>(style));
  if (!h) return resOutOfMemory;
  *out = h;
  auto* t = objAs<TextBoxObject>(h);
  uint32_t word = 0;
  RES_TRY(u32(&word));
  t->frameShape = static_cast<int32_t>(word);
  RES_TRY(f32(&t->frameWidth));
  RES_TRY(f32(&t->frameHeight));
  RES_TRY(u32(&word));
  t->reserved = static_cast<int32_t>(word);
  RES_TRY(u32(&word));
  t->alignToLeader = static_cast<int32_t>(word);
  RES_TRY(f32(&t->inset));
  for (char16_t* affix : {t->prefix, t->suffix}) {
    Handle text = nullptr;
    RES_TRY(strings(&text));
    std::memset(affix, 0, kTextBoxAffixLength * sizeof(char16_t));
    if (text) {
      const auto* chars = static_cast<const char16_t*>(text->data);
      for (int i = 0; i < kTextBoxAffixLength - 1 && chars[i]; ++i) affix[i] = chars[i];
      memDisposeHandle(text);
    }
  }
  return resOk;
}

// Meshes: vertices, faces, surface patches and the fourth list (points of
// three coordinates). A face naming a vertex the mesh lacks is refused.
Result Reader::meshRecord(Handle* out) {
  const bool v1536 = st->version >= 1536;
  uint16_t mask = 0;
  uint32_t word = 0, meshWord = 0;
  RES_TRY(u16(&mask));
  RES_TRY(u32(&word));
  if (v1536) RES_TRY(u32(&meshWord));
  RES_TRY(skip(16 + 16 * 8));
  int32_t vertices = 0, faces = 0;
  std::vector<Point3> points;
  if (mask & kMeshVertices) {
    RES_TRY(count(&vertices, 12));
    points.resize(static_cast<size_t>(vertices));
    for (Point3& p : points) RES_TRY(point(&p, true));
  }
  struct Face {
    uint16_t word;
    int32_t vertex[3];
    uint16_t edges[3];
  };
  std::vector<Face> read;
  if (mask & kMeshFaces) {
    RES_TRY(count(&faces, v1536 ? 20 : 18));
    read.resize(static_cast<size_t>(faces));
    for (Face& f : read) {
      if (v1536) RES_TRY(u16(&f.word));
      for (int32_t& k : f.vertex) {
        uint32_t v = 0;
        RES_TRY(u32(&v));
        if (v >= static_cast<uint32_t>(vertices)) return resUnknownTag;
        k = static_cast<int32_t>(v);
      }
      for (uint16_t& e : f.edges) RES_TRY(u16(&e));
    }
  }
  struct Patch {
    std::vector<float> points;  // x, y of each point
    uint8_t rest[sizeof(MeshEntry284::rest)];
  };
  std::vector<Patch> patches;
  if (v1536 && (mask & kMeshPatches)) {
    int32_t n = 0;
    RES_TRY(count(&n, 4 + 4 + 256 + 16));
    patches.resize(static_cast<size_t>(n));
    for (Patch& p : patches) {
      int32_t k = 0;
      RES_TRY(count(&k, 8));
      p.points.resize(2 * static_cast<size_t>(k));
      for (float& v : p.points) RES_TRY(f32(&v));
      uint32_t word = 0;
      double matrices[32];
      float values[4];
      RES_TRY(u32(&word));
      for (double& v : matrices) RES_TRY(f64(&v));
      for (float& v : values) RES_TRY(f32(&v));
      std::memcpy(p.rest, &word, 4);
      std::memcpy(p.rest + 4, matrices, sizeof matrices);
      std::memcpy(p.rest + 4 + sizeof matrices, values, sizeof values);
    }
  }
  std::vector<std::vector<Point3>> fourth;
  if (v1536 && (mask & kMeshFourthList)) {
    int32_t n = 0;
    RES_TRY(count(&n, 4));
    fourth.resize(static_cast<size_t>(n));
    for (std::vector<Point3>& entry : fourth) {
      int32_t k = 0;
      RES_TRY(count(&k, 12));
      entry.resize(static_cast<size_t>(k));
      for (Point3& p : entry) RES_TRY(point(&p, true));
    }
  }
  const StrokeAttributes stroke{st->pen, st->lineStyle, st->dash};
  Handle h = objNewMesh(vertices, faces, &stroke);
  if (!h) return resOutOfMemory;
  *out = h;
  auto* m = objAs<MeshObject>(h);
  m->wordD = meshWord;
  if (vertices) std::memcpy(m->vertices->data, points.data(), points.size() * sizeof(Point3));
  auto* f = faces ? memHandleAs<MeshFace>(m->faces) : nullptr;
  for (int32_t i = 0; i < faces; ++i) {
    std::memcpy(f[i].rest, &read[i].word, 2);
    for (int k = 0; k < 3; ++k) f[i].vertex[k] = read[i].vertex[k], f[i].edgeFlags[k] = read[i].edges[k];
  }
  // The lists go into the mesh entry by entry, so that a failure leaves a
  // mesh that its disposal frees whole.
  if (!patches.empty()) {
    if (memNewHandleClear(&m->blocks284, static_cast<uint32_t>(patches.size() * sizeof(MeshEntry284))) != resOk)
      return resOutOfMemory;
    for (const Patch& p : patches) {
      MeshEntry284& e = memHandleAs<MeshEntry284>(m->blocks284)[m->blocks284Count];
      const uint32_t bytes = static_cast<uint32_t>(p.points.size() * sizeof(float));
      if (memNewPtr(&e.block, bytes) != resOk) return resOutOfMemory;
      if (bytes) std::memcpy(e.block, p.points.data(), bytes);
      std::memcpy(e.rest, p.rest, sizeof e.rest);
      ++m->blocks284Count;
    }
  }
  if (!fourth.empty()) {
    if (memNewHandleClear(&m->handles12, static_cast<uint32_t>(fourth.size() * sizeof(MeshEntry12))) != resOk)
      return resOutOfMemory;
    for (const std::vector<Point3>& points : fourth) {
      MeshEntry12& e = memHandleAs<MeshEntry12>(m->handles12)[m->handles12Count];
      if (memNewHandleFromPtr(points.data(), &e.handle, static_cast<uint32_t>(points.size() * sizeof(Point3))) != resOk)
        return resOutOfMemory;
      e.words[0] = static_cast<uint32_t>(points.size());
      ++m->handles12Count;
    }
  }
  return resOk;
}

Result Reader::textRecord(Handle* out) {
  Handle h = objAllocate(ObjKindText, 0);
  if (!h) return resOutOfMemory;
  *out = h;
  auto* t = objAs<TextObject>(h);
  RES_TRY(point(&t->position, true));
  Matrix4F m{};
  for (float& v : m.m) RES_TRY(f32(&v));
  geoMatrix4FromF32(&m, &t->transform.m4);
  TextObjectFields f{};
  int32_t anchor = 0;
  RES_TRY(i16(&anchor));
  f.hAnchor = static_cast<int16_t>(anchor);
  RES_TRY(i16(&anchor));
  f.vAnchor = static_cast<int16_t>(anchor);
  RES_TRY(f32(&f.outlineWidth));
  RES_TRY(f32(&f.frameWidth));
  RES_TRY(colour(&f.frameColour));
  RES_TRY(colour(&f.backgroundColour));
  RES_TRY(f32(&f.boxWidth));
  RES_TRY(f32(&f.boxHeight));
  RES_TRY(u8(&f.ellipticBox));
  RES_TRY(u8(&f.boxFitsText));
  txtSetObjectFields(h, &f);
  TextRecord* text = nullptr;
  RES_TRY(inRecord(txtReadTextRecord(s(), &text, txtTextObjectHook)));
  t->text = text->handle;
  txtUpdateTextObject(h);
  return resOk;
}

Result Reader::identity() {
  if (st->pendingIdentity) objFreeIdentity(st->pendingIdentity);
  st->pendingIdentity = nullptr;
  Handle h = nullptr;
  RES_TRY(objNewIdentityBlock(&h));
  auto fail = [&](Result r) {
    objFreeIdentity(h);
    return r;
  };
  uint16_t mask = 0;
  if (Result r = u16(&mask); r != resOk) return fail(r);
  Handle ObjectIdentity::*fields[4] = {&ObjectIdentity::className, &ObjectIdentity::idString, &ObjectIdentity::name,
                                       &ObjectIdentity::information};
  for (int i = 0; i < 4; ++i) {
    if (!(mask & (1u << i))) continue;
    Handle text = nullptr;
    if (Result r = strings(&text); r != resOk) return fail(r);
    objIdentityRecord(h)->*fields[i] = text;
  }
  if (mask & 0x10) {
    uint32_t regions = 0;
    if (Result r = u32(&regions); r != resOk) return fail(r);
    if (!holds(regions, 8)) return fail(resUnknownTag);
    Handle list = nullptr;
    if (Result r = objNewDataRecordList(&list); r != resOk) return fail(r);
    objIdentityRecord(h)->region = list;
    for (uint32_t i = 0; i < regions; ++i) {
      uint32_t type = 0, n = 0;
      if (Result r = u32(&type); r != resOk) return fail(r);
      if (Result r = u32(&n); r != resOk) return fail(r);
      if (!holds(n, 8)) return fail(resUnknownTag);
      std::vector<WorldPoint> points(n);
      for (WorldPoint& p : points) {
        Point3 q{};
        if (Result r = point(&q, false); r != resOk) return fail(r);
        p = {q.x, q.y};
      }
      if (n == 0) {
        // An empty region keeps its place in the count.
        uint32_t* count = memHandleAs<uint32_t>(objIdentityRecord(h)->region);
        ++*count;
        continue;
      }
      if (Result r = objAddDataRecord(&objIdentityRecord(h)->region, type, n, points.data()); r != resOk)
        return fail(r);
    }
  }
  if (mask & 0x20) {
    HotspotArea area{};
    float v[4];
    if (Result r = u32(&area.kind); r != resOk) return fail(r);
    for (float& f : v)
      if (Result r = f32(&f); r != resOk) return fail(r);
    area.rect = {v[0], v[1], v[2], v[3]};
    if (Result r = objSetHotspotArea(h, &area); r != resOk) return fail(r);
  }
  uint32_t flags = 0, n = 0;
  if (Result r = u32(&flags); r != resOk) return fail(r);
  if (Result r = u32(&n); r != resOk) return fail(r);
  objIdentityRecord(h)->flags = flags;
  if (!holds(n, 5)) return fail(resUnknownTag);
  for (uint32_t i = 0; i < n; ++i) {
    NamedAttribute a{};
    if (Result r = inRecord(fsReadShortString(s(), a.name, kNameCapacity, wide(), st->options & 0x300)); r != resOk)
      return fail(r);
    if (Result r = u32(&a.type); r != resOk) return fail(r);
    Result r = resOk;
    switch (a.type) {
      case 1:
      case 2: {
        uint32_t v = 0;
        r = u32(&v);
        a.value.number = v;
        break;
      }
      case kAttrString:
        r = strings(&a.value.handle);
        break;
      case kAttrLink:
        r = strings(&a.value.handle);
        // Links of revision 1280 are stored in an older form: they are made
        // canonical, and one that cannot be is dropped.
        if (r == resOk && st->revision == 1280 && linkNormalize(a.value.handle) != resOk) {
          memDisposeHandle(a.value.handle);
          continue;
        }
        break;
      case kAttrBinary: {
        uint32_t size = 0;
        r = u32(&size);
        if (r == resOk && !holds(size, 1)) r = resUnknownTag;
        if (r == resOk && size > 0 && (r = memNewHandle(&a.value.handle, size)) == resOk)
          r = inRecord(fsRead(s(), memHandleData(a.value.handle), static_cast<int32_t>(size)));
        break;
      }
      default:
        break;
    }
    if (r == resOk) r = objAddNamedAttribute(h, &a);
    if (r != resOk) {
      if (objAttrHoldsHandle(a.type) && a.value.handle) memDisposeHandle(a.value.handle);
      return fail(r);
    }
  }
  st->pendingIdentity = h;
  return resOk;
}

Result Reader::pointRecord(int16_t kind, bool threeD, Handle* out) {
  const uint64_t each = threeD ? 12 : 8;
  int32_t n = 4;
  if (kind != ObjKindRectangle) RES_TRY(count(&n, each));
  Handle h = objAllocate(kind, n);
  if (!h) return resOutOfMemory;
  *out = h;
  auto* o = objAs<PointObject>(h);
  o->base.elementCount = n;
  if (kind == ObjKindRectangle || kind == ObjKindPolygon) RES_TRY(point(static_cast<Point3*>(objGetTrailer(h)), threeD));
  RES_TRY(point(&o->start, threeD));
  auto* const first = static_cast<PointElement*>(objGetElements(h));  // n elements, allocated above
  RES_TRY(elements(n, [&](int32_t i, const StrokeAttributes& a, bool) {
    PointElement* e = first + i;
    e->mark = 0;
    e->stroke = a;
    return point(&e->point, threeD);
  }));
  return resOk;
}

Result Reader::ellipseRecord(bool threeD, Handle* out) {
  int32_t n = 0;
  RES_TRY(count(&n, threeD ? 28 : 4));
  Handle h = objAllocate(ObjKindEllipse, n);
  if (!h) return resOutOfMemory;
  *out = h;
  auto* o = objAs<EllipseObject>(h);
  o->base.elementCount = n;
  RES_TRY(point(&o->centre, threeD));
  if (threeD) {
    // The record keeps the element points and angles only; the geometry
    // words take the values of an ellipse built from points.
    o->rotation = 0.0f, o->inclination = 90.0f, o->radius = 1.0f;
    RES_TRY(elements(n, [&](int32_t i, const StrokeAttributes& a, bool) {
      auto* e = static_cast<ArcElement*>(objGetElement(h, i));
      e->stroke = a;
      RES_TRY(point(&e->start, true));
      RES_TRY(point(&e->end, true));
      return f32(&e->startAngle);
    }));
    // A 2-D document keeps its ellipses by their geometry and angles: one
    // read from a 3-D record gets the same normal form as a 2-D record's,
    // so that writing it again stores what was read.
    if (!st->threeD) objUpdateEllipseGeometry(h);
    return resOk;
  }
  RES_TRY(f32(&o->rotation));
  RES_TRY(f32(&o->inclination));
  RES_TRY(f32(&o->radius));
  float previous = 0.0f;
  RES_TRY(elements(n, [&](int32_t i, const StrokeAttributes& a, bool first) {
    auto* e = static_cast<ArcElement*>(objGetElement(h, i));
    e->stroke = a;
    if (first && (i == 0 || st->varyingIds)) RES_TRY(f32(&previous));
    e->startAngle = previous;
    RES_TRY(f32(&e->endAngle));
    previous = e->endAngle;
    return resOk;
  }));
  objUpdateEllipseGeometry(h);
  return resOk;
}

Result Reader::pathRecord(bool threeD, Handle* out) {
  int32_t n = 0;
  RES_TRY(count(&n, 1 + (threeD ? 12 : 8)));
  Handle h = objAllocate(ObjKindBezierPath, n);
  if (!h) return resOutOfMemory;
  *out = h;
  auto* o = objAs<PathObject>(h);
  o->base.elementCount = n;
  RES_TRY(point(&o->start, threeD));
  uint8_t flags = 0;
  RES_TRY(u8(&flags));
  o->startFlag = flags & 0x0F;
  Point3 previous = o->start;
  return elements(n, [&](int32_t i, const StrokeAttributes& a, bool) {
    auto* seg = static_cast<PathSegment*>(objGetElement(h, i));
    uint8_t code = 0;
    RES_TRY(u8(&code));
    seg->mark = 0;
    seg->stroke = a;
    seg->flag = code & 0x0F;
    switch (code & 0xF0) {
      case 0x80:
        RES_TRY(point(&seg->end, threeD));
        seg->control1 = previous, seg->control2 = seg->end;
        break;
      case 0x40:
        RES_TRY(point(&seg->control2, threeD));
        RES_TRY(point(&seg->end, threeD));
        seg->control1 = previous;
        break;
      case 0x20:
        RES_TRY(point(&seg->control1, threeD));
        RES_TRY(point(&seg->end, threeD));
        seg->control2 = seg->end;
        break;
      case 0x10:
        RES_TRY(point(&seg->control1, threeD));
        RES_TRY(point(&seg->control2, threeD));
        RES_TRY(point(&seg->end, threeD));
        break;
      default:
        return resUnknownTag;
    }
    previous = seg->end;
    return resOk;
  });
}

Result Reader::layerRecord(Handle* out) {
  Handle h = objAllocate(ObjKindLayer, 0);
  if (!h) return resOutOfMemory;
  *out = h;
  auto* l = objAs<LayerObject>(h);
  uint8_t rgb[3], flags = 0, locked = 0, type = 0;
  for (uint8_t& c : rgb) RES_TRY(u8(&c));
  RES_TRY(u8(&flags));
  RES_TRY(u8(&locked));
  RES_TRY(u8(&type));
  const uint16_t colour[3] = {rgb[0], rgb[1], rgb[2]};
  std::memcpy(l->reserved, colour, sizeof colour);
  l->option = flags & 1;
  l->current = (flags >> 1) & 1;
  l->visible = (flags >> 2) & 1;
  l->printable = (flags >> 3) & 1;
  l->exportable = (flags >> 4) & 1;
  l->locked = locked;
  l->type = type;
  return inRecord(fsReadShortString(s(), l->name, kLayerNameLength, wide(), st->options & 0x300));
}

Result Reader::record(uint16_t tag, Handle* list) {
  Handle h = nullptr;
  uint32_t id = 0;
  if (tag == TAG_REJECTED) return resBadArgument;
  const bool known = tag == TAG_LAYER || tag == TAG_GROUP || (tag >= TAG_POLYLINE_2D && tag <= TAG_TEXT_BOX);
  if (!known) return resUnknownTag;
  if (tag == TAG_LAYER) dfileInitStreamState(st, false);
  RES_TRY(u32(&id));
  Result r = resOk;
  bool children = false, drawn = true;
  switch (tag) {
    case TAG_LAYER:
      r = layerRecord(&h);
      children = true, drawn = false;
      break;
    case TAG_GROUP:
      h = objNewGroup();
      if (!h) return resOutOfMemory;
      children = true, drawn = false;
      break;
    case TAG_POLYLINE_2D:
    case TAG_POLYLINE_3D:
      r = pointRecord(ObjKindPolyline, tag == TAG_POLYLINE_3D, &h);
      break;
    case TAG_POINT_LIST_2D:
    case TAG_POINT_LIST_3D:
      r = pointRecord(ObjKindPointList, tag == TAG_POINT_LIST_3D, &h);
      break;
    case TAG_RECTANGLE_2D:
    case TAG_RECTANGLE_3D:
      r = pointRecord(ObjKindRectangle, tag == TAG_RECTANGLE_3D, &h);
      break;
    case TAG_ROUNDED_RECTANGLE_2D:
    case TAG_ROUNDED_RECTANGLE_3D:
      r = pointRecord(ObjKindPolygon, tag == TAG_ROUNDED_RECTANGLE_3D, &h);
      break;
    case TAG_ELLIPSE_2D:
    case TAG_ELLIPSE_3D:
      r = ellipseRecord(tag == TAG_ELLIPSE_3D, &h);
      break;
    case TAG_BEZIER_PATH_2D:
    case TAG_BEZIER_PATH_3D:
      r = pathRecord(tag == TAG_BEZIER_PATH_3D, &h);
      break;
    case TAG_TEXT:
      r = textRecord(&h);
      break;
    case TAG_OPEN_ARC:
    case TAG_CLOSED_ARC:
      r = arcRecord(tag == TAG_OPEN_ARC ? ObjKindInternalThread : ObjKindExternalThread, &h);
      break;
    case TAG_MESH:
      r = meshRecord(&h);
      break;
    case TAG_RASTER:
      r = rasterRecord(&h);
      drawn = false;
      break;
    case TAG_TEXT_BOX:
      r = textBoxRecord(&h);
      children = true, drawn = false;
      break;
    default:
      return resUnknownTag;
  }
  if (r != resOk) {
    objDelete(&h, false, false, false);
    return r;
  }
  GraphicObject* o = objRecord(h);
  o->id = id;
  o->state = kObjStateLive;
  o->identity = st->pendingIdentity;
  st->pendingIdentity = nullptr;
  if (tag != TAG_LAYER) o->lockFlags = st->displayWord;
  if (drawn) {
    o->lineEnds[0] = st->lineCap, o->lineEnds[1] = st->lineJoin;
    o->lineEnds[2] = st->miterLimit, o->lineEnds[3] = st->overprint;
    if (objIsFillableKind(o->kind)) objCopyFill(&st->fill, &o->fill);
  }
  objListPushFront(h, list);
  if (st->readParent) o->parent = st->readParent;
  if (drawn && st->clipPending) {
    st->clipPending = 0;
    o->attachments = 1;
    children = true;
  }
  const int32_t outerDeepest = st->deepestRead;
  st->deepestRead = st->readDepth;
  if (children) RES_TRY(dfileReadChildList(st, h));
  // Each child was measured at the end of its own record: a tree no deeper
  // than a measurement walks unites them as they stand.
  const bool measuredWhole = st->deepestRead - st->readDepth < kMaxTreeDepth;
  st->deepestRead = std::max(outerDeepest, st->deepestRead);
  // Where the caller measures a deep tree again, objects at the depth it
  // walks from scratch keep the boxes they were made with, as that walk
  // expects.
  const bool measure = !st->boundsLater || (st->boundsLater == kBoundsAboveMeasuredDepth && st->readDepth < kMaxTreeDepth - 1);
  if (measure) children && measuredWhole ? objUpdateBoundsOverCurrentChildren(h) : objUpdateBounds(h);
  return resOk;
}

Result readFillTag(Reader& rd, uint16_t tag) {
  ObjectStreamState* st = rd.st;
  FillDescriptor f{};
  objInitFill(&f);
  if (tag == TAG_FILL_SOLID) {
    ColourDescriptor c{};
    RES_TRY(rd.colour(&c));
    f.kind = kFillSolid;
    f.colour = c;
  } else {
    const bool block = tag >= TAG_FILL_HATCH_BLOCK && tag <= TAG_FILL_GRADIENT_BLOCK;
    const int32_t kind = kFillHatch + (block ? tag - int32_t{TAG_FILL_HATCH_BLOCK} : tag - int32_t{TAG_FILL_HATCH});
    uint32_t id = 0;
    RES_TRY(rd.u32(&id));
    FillPattern p{};
    p.patternId = static_cast<int32_t>(id);
    if (block) {
      FillParameters q{};
      RES_TRY(rd.point(&q.first, true));
      RES_TRY(rd.point(&q.second, true));
      RES_TRY(rd.colour(&q.colourA));
      RES_TRY(rd.colour(&q.colourB));
      Matrix3F m{};
      for (float& v : m.m) RES_TRY(rd.f32(&v));
      geoMatrix3FromF32(&m, &q.transform.m3);
      RES_TRY(memNewHandleFromPtr(&q, &p.parameters, sizeof q));
    }
    objSetFillKind(&f, kind, &p);
  }
  objResetFill(&st->fill);
  st->fill = f;
  return resOk;
}

}  // namespace

void dfileInitStreamState(ObjectStreamState* st, bool full) {
  st->displayWord = 0;
  st->lineCap = 1;
  st->lineJoin = 0;
  st->miterLimit = 4;
  st->overprint = 0;
  st->varyingIds = 0;
  st->clipPending = 0;
  st->pen = 1;
  st->lineStyle = 1;
  st->dash = kUnsetDash;
  if (full) {
    std::memset(&st->fill, 0, sizeof st->fill);
    objInitFill(&st->fill);
    st->stream = nullptr;
    st->recordCount = 0;
    st->threeD = 0;
    st->options = 0;
    st->pendingIdentity = nullptr;
    st->length = 0;
    st->boundsLater = 0;
    st->readParent = nullptr;
    st->readDepth = 0;
    st->deepestRead = 0;
  } else {
    objClearFill(&st->fill);
  }
}

Result dfileApplyFillTag(ObjectStreamState* st, uint16_t tag) {
  if (tag == TAG_FILL_NONE) {
    objClearFill(&st->fill);
    return resOk;
  }
  if (!((tag >= TAG_FILL_SOLID && tag <= TAG_FILL_GRADIENT) ||
        (tag >= TAG_FILL_HATCH_BLOCK && tag <= TAG_FILL_GRADIENT_BLOCK)))
    return resUnknownTag;
  Reader rd{st};
  return readFillTag(rd, tag);
}

void dfileFreeStreamState(ObjectStreamState* st) {
  objClearFill(&st->fill);
  if (st->pendingIdentity) objFreeIdentity(st->pendingIdentity);
  st->pendingIdentity = nullptr;
}

Result dfileReadChildList(ObjectStreamState* st, Handle object) {
  Handle children = nullptr;
  bool endOfData = false;
  // The children get their parent as they are read, not in a walk after.
  const Handle outer = st->readParent;
  st->readParent = object;
  st->deepestRead = std::max(st->deepestRead, ++st->readDepth);
  Result r = readList(st, &children, &endOfData);
  --st->readDepth;
  st->readParent = outer;
  // A nested list ends with its end tag; the end of the data inside it is a cut file.
  if (r == resEndOfFile && endOfData) r = resCutRecord;
  if (children && object) objListInsert(children, &objRecord(object)->firstChild, kKeepParent, true);
  return r == resEndOfFile ? resOk : r;
}

Result dfileReadObjectStream(ObjectStreamState* st, Handle* list) {
  bool endOfData = false;
  return readList(st, list, &endOfData);
}

namespace {

Result readList(ObjectStreamState* st, Handle* list, bool* endOfData) {
  Reader rd{st};
  // State tags are written only before the record that needs them.
  bool afterStateTag = false;
  for (;;) {
    ++st->recordCount;
    if (st->recordCount % kPollEveryRecords == 0 && !dfilePollContinue(st->stream)) return resCancelled;
    uint16_t tag = 0;
    int64_t here = 0;
    if (Result r = fsGetPosition(st->stream, &here); r != resOk) return r;
    if (here >= st->length) {
      // The end of the data ends a list only between records.
      *endOfData = true;
      return afterStateTag || st->pendingIdentity || st->clipPending ? resCutRecord : resEndOfFile;
    }
    if (Result r = rd.u16(&tag); r != resOk) return r;
    Result r = resOk;
    afterStateTag = true;
    if (tag == TAG_END_OF_LIST) {
      return resEndOfFile;
    } else if (tag >= TAG_DISPLAY_0 && tag <= TAG_DISPLAY_0 + 2) {
      st->displayWord = static_cast<uint16_t>(tag - TAG_DISPLAY_0);
    } else if (tag >= TAG_CAP_0 && tag <= TAG_CAP_0 + 2) {
      st->lineCap = static_cast<uint8_t>(tag - TAG_CAP_0);
    } else if (tag >= TAG_JOIN_0 && tag <= TAG_JOIN_0 + 2) {
      st->lineJoin = static_cast<uint8_t>(tag - TAG_JOIN_0);
    } else if (tag >= TAG_OVERPRINT_0 && tag <= TAG_OVERPRINT_0 + 3) {
      st->overprint = static_cast<uint8_t>(tag - TAG_OVERPRINT_0);
    } else if (tag == TAG_UNIFORM_IDS || tag == TAG_VARYING_IDS) {
      st->varyingIds = tag == TAG_VARYING_IDS;
    } else if (tag == TAG_CLIP) {
      st->clipPending = 1;
    } else if (tag == TAG_FILL_NONE) {
      objClearFill(&st->fill);
    } else if (tag == TAG_MITER_LIMIT) {
      uint16_t v = 0;
      r = rd.u16(&v);
      st->miterLimit = static_cast<uint8_t>(v);
    } else if (tag >= TAG_PEN && tag <= TAG_DASH) {
      int32_t v = 0;
      r = rd.i16(&v);
      (tag == TAG_PEN ? st->pen : tag == TAG_LINE_STYLE ? st->lineStyle : st->dash) = v;
    } else if ((tag >= TAG_FILL_SOLID && tag <= TAG_FILL_GRADIENT) ||
               (tag >= TAG_FILL_HATCH_BLOCK && tag <= TAG_FILL_GRADIENT_BLOCK)) {
      r = readFillTag(rd, tag);
    } else if (tag == TAG_IDENTITY) {
      r = rd.identity();
    } else {
      r = rd.record(tag, list);
      afterStateTag = false;
    }
    if (r != resOk) return r;
  }
}

}  // namespace
