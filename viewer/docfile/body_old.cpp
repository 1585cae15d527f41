// The bodies of native documents before version 768.

#include "viewer/docfile/body_old.h"

#include "viewer/docfile/body_v768.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/base/geometry/rounding.h"
#include "viewer/base/globals.h"
#include "viewer/doc/doc_fonts.h"
#include "viewer/doc/document.h"
#include "viewer/doc/table_ops.h"
#include "viewer/doc/tables.h"
#include "viewer/model/arcs.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/dispose.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/docfile/docpart.h"
#include "viewer/docfile/old_tables.h"
#include "viewer/docfile/read_poll.h"
#include "viewer/text/text.h"
#include "viewer/text/text_objects.h"

namespace {

enum : uint32_t {
  TagLine = chunkTag("LINE"), TagRect = chunkTag("RECT"), TagPoly = chunkTag("POLY"), TagMark = chunkTag("MARK"),
  TagElli = chunkTag("ELLI"), TagIgew = chunkTag("IGEW"), TagAgew = chunkTag("AGEW"), TagBezi = chunkTag("BEZI"),
  TagText = chunkTag("TEXT"), TagDoku = chunkTag("DOKU"), TagLyst = chunkTag("LYST"), TagGrst = chunkTag("GRST"),
  TagMast = chunkTag("MAST"), TagLost = chunkTag("LOST"), TagGend = chunkTag("GEND"), TagLend = chunkTag("LEND"),
  TagMend = chunkTag("MEND"), TagLynd = chunkTag("LYND"), TagFend = chunkTag("FEND"), TagFost = chunkTag("FOST"),
  TagLayl = chunkTag("LAYL"), TagLaye = chunkTag("LAYE"),
};

constexpr int kMaxDepth = 64;

int16_t kindOfTag(uint32_t tag) {
  switch (tag) {
    case TagLine: return ObjKindPolyline;
    case TagRect: return ObjKindRectangle;
    case TagPoly: return ObjKindPolygon;
    case TagMark: return ObjKindPointList;
    case TagElli: return ObjKindEllipse;
    case TagIgew: return ObjKindInternalThread;
    case TagAgew: return ObjKindExternalThread;
    case TagBezi: return ObjKindBezierPath;
    case TagText: return ObjKindText;
    case TagDoku: return ObjKindPlacedDocument;
    default: return 0;
  }
}
bool isEndTag(uint32_t t) { return t == TagGend || t == TagLend || t == TagMend || t == TagLynd || t == TagFend; }
bool isSearchStop(uint32_t t) {
  return (kindOfTag(t) != 0 || t == TagGrst || t == TagMast || t == TagLost || t == TagFost || isEndTag(t) ||
          t == TagLayl || t == TagLaye) &&
         t != TagLynd;
}

struct Reader {
  HWND document;
  FileStream* stream;
  uint32_t version;
  uint32_t chunks = 0;

  Result u32(uint32_t* v) { return fsReadU32BE(stream, v); }
  Result u16(uint16_t* v) { return fsReadU16BE(stream, v); }
  Result i16(int32_t* v) {
    uint16_t u = 0;
    const Result r = u16(&u);
    *v = static_cast<int16_t>(u);
    return r;
  }
  Result f32(float* v) {
    uint32_t u = 0;
    const Result r = u32(&u);
    std::memcpy(v, &u, 4);
    return r;
  }
  Result u8(uint8_t* v) { return fsReadBytes(stream, v, 1); }
  Result skip(int32_t n) {
    int64_t at = 0;
    if (Result r = fsGetPosition(stream, &at); r != resOk) return r;
    return fsSetPosition(stream, 0, at + n);
  }
  Result point(Point3* p) {
    p->z = 0.0f;
    if (Result r = f32(&p->x); r != resOk) return r;
    return f32(&p->y);
  }
  // Pen, line style and dash numbers, mapped into the document's tables.
  Result attributes(StrokeAttributes* s, int32_t raw[3] = nullptr) {
    int32_t n[3];
    for (int32_t& x : n)
      if (Result r = i16(&x); r != resOk) return r;
    if (raw) std::memcpy(raw, n, sizeof n);
    return mapAttributes(n, s);
  }
  Result mapAttributes(const int32_t n[3], StrokeAttributes* s) {
    if (dfileMapOldPen(document, n[0], &s->penId) != resOk || dfileMapOldLineStyle(document, n[1], &s->lineStyleId) != resOk ||
        dfileMapOldDash(document, n[2], &s->dashId) != resOk)
      return resOutOfMemory;
    return resOk;
  }

  Result header(uint32_t* tag, uint16_t* value) {
    if (Result r = u32(tag); r != resOk) return r;
    return u16(value);
  }
  Result skipToKnown();
  Result list(Handle* out, Handle parent, int depth);
  Result object(int16_t kind, uint16_t count, Handle* list, Handle parent, Handle* made);
  Result kindRecord(int16_t kind, int32_t n, Handle* out, bool* ownFill);
  Result fontTable();
  Result textRecord(Handle* out);
  // n bytes of the stream, when the file still holds them.
  Result bytes(std::vector<uint8_t>* out, uint32_t n) {
    int64_t at = 0, length = 0;
    fsGetPosition(stream, &at);
    fsGetOpenFileLength(stream, &length);
    if (int64_t{n} > length - at) return resEndOfFile;
    out->assign(n, 0);
    return n ? fsReadBytes(stream, out->data(), static_cast<int32_t>(n)) : resOk;
  }
};

Result Reader::textRecord(Handle* out) {
  *out = nullptr;
  Point3 position{};
  if (Result r = point(&position); r != resOk) return r;
  uint16_t transformed = 0, runCount = 0;
  uint32_t length = 0, reserved = 0;
  int32_t size = 0;
  Result r = u16(&transformed);
  if (r == resOk) r = u32(&reserved);
  if (r == resOk) r = u32(&length);
  if (r == resOk) r = skip(4);
  if (r == resOk) r = i16(&size);
  if (r == resOk) r = skip(4 + 4 + 4 + 4 + 2 + 8);
  if (r == resOk) r = u16(&runCount);
  if (r != resOk) return r;
  double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (transformed) {
    // Nine big-endian doubles of the plane transformation, then its angle
    // (degrees, a tenth double); the rest of the record is not read.
    std::vector<uint8_t> t;
    if (Result s = bytes(&t, 108); s != resOk) return s;
    double values[10];
    for (int i = 0; i < 10; ++i) {
      uint64_t v = 0;
      for (int k = 0; k < 8; ++k) v = v << 8 | t[8 * i + k];
      std::memcpy(&values[i], &v, 8);
    }
    std::memcpy(matrix, values, sizeof matrix);
    const double angle = values[9];
    if (std::fabs(angle) > 0.0001 && std::isfinite(angle)) {
      // The rows x and y of the linear part turn counter-clockwise by the angle.
      const double c = std::cos(angle * kDegToRad), s = std::sin(angle * kDegToRad);
      const double r[4] = {c * matrix[0] + s * matrix[3], c * matrix[1] + s * matrix[4],
                           c * matrix[3] - s * matrix[0], c * matrix[4] - s * matrix[1]};
      matrix[0] = r[0], matrix[1] = r[1], matrix[3] = r[2], matrix[4] = r[3];
    }
  }
  std::vector<uint8_t> text, runs;
  if (Result s = bytes(&text, length); s != resOk) return s;
  if (runCount && (r = bytes(&runs, uint32_t{runCount} * 20 + 2)) != resOk) return r;
  if (text.empty()) return resOk;
  Handle h = objAllocate(ObjKindText, 0);
  if (!h) return resOutOfMemory;
  auto* o = objAs<TextObject>(h);
  o->position = position;
  // The plane transformation of the record goes into the object's matrix
  // (rows x, y and the translation).
  Matrix4& m = o->transform.m4;
  m = Matrix4{{matrix[0], matrix[1], 0, matrix[2], matrix[3], matrix[4], 0, matrix[5], 0, 0, 1, 0,
               matrix[6], matrix[7], 0, matrix[8]}};
  Handle table = nullptr;
  if (!runs.empty() && txtDecodeTextBlock(runs.data(), &table, static_cast<uint32_t>(runs.size())) == resOk)
    txtSwapRunTable(table, false);
  TextAttributes a{};
  txtInitUnsetAttributes(&a.format);
  a.format.size = size >= 1 ? static_cast<float>(size) : -1e31f;
  const TextBox layout{0, 0, 0, 0};
  TextRecord* record = nullptr;
  bool made = txtNewTextFromString(&record, &layout, txtTextObjectHook, &a, nullptr) == resOk && record;
  if (made) {
    o->text = record->handle;
    made = txtBuildTextRecord(document, record, &a, reinterpret_cast<const char*>(text.data()),
                              static_cast<uint32_t>(text.size()), table) == resOk;
  }
  if (table) memDisposeHandle(table);
  if (!made) {
    objDelete(&h, false, false, false);
    return resOk;
  }
  txtUpdateTextObject(h);
  *out = h;
  return resOk;
}

Result Reader::skipToKnown() {
  for (;;) {
    int64_t at = 0;
    if (Result r = fsGetPosition(stream, &at); r != resOk) return r;
    uint32_t tag = 0;
    const Result r = u32(&tag);
    if (r == resEndOfFile) return resOk;
    if (r != resOk) return r;
    if (isSearchStop(tag)) return fsSetPosition(stream, 0, at);
    if (Result s = fsSetPosition(stream, 0, at + 1); s != resOk) return s;
  }
}

ColourDescriptor blackOfEntry(int32_t entry, float tint) {
  ColourDescriptor c{};
  c.components[3] = 1.0f;
  c.model = entry;
  c.tint = tint;
  return c;
}

Result Reader::kindRecord(int16_t kind, int32_t n, Handle* out, bool* ownFill) {
  *out = nullptr;
  *ownFill = false;
  Result r = resOk;
  auto fail = [&](Result code) {
    if (*out) objDelete(out, false, false, false);
    *out = nullptr;
    return code;
  };
  switch (kind) {
    case ObjKindPolyline:
    case ObjKindPointList: {
      if (n < 1) return resOk;
      Handle h = objAllocate(kind, n);
      if (!h) return resOutOfMemory;
      *out = h;
      auto* o = objAs<PointObject>(h);
      o->base.elementCount = n;
      for (int32_t i = 0; i < n; ++i) {
        Point3 first{};
        auto* e = static_cast<PointElement*>(objGetElement(h, i));
        RES_TRY_ELSE(point(&first), fail);
        RES_TRY_ELSE(point(&e->point), fail);
        RES_TRY_ELSE(attributes(&e->stroke), fail);
        if (i == 0) o->start = first;
      }
      return resOk;
    }
    case ObjKindRectangle: {
      Handle h = objAllocate(kind, 4);
      if (!h) return resOutOfMemory;
      *out = h;
      auto* o = objAs<PointObject>(h);
      o->base.elementCount = 4;
      Point3 p[4];
      for (Point3& q : p) RES_TRY_ELSE(point(&q), fail);
      o->start = p[0];
      const int order[4] = {2, 1, 3, 0};
      Point3 centre{};
      for (int i = 0; i < 4; ++i) {
        auto* e = static_cast<PointElement*>(objGetElement(h, i));
        e->point = p[order[i]];
        RES_TRY_ELSE(attributes(&e->stroke), fail);
        centre.x += p[i].x / 4, centre.y += p[i].y / 4;
      }
      *static_cast<Point3*>(objGetTrailer(h)) = centre;
      return resOk;
    }
    case ObjKindPolygon: {
      if (n < 1) return resOk;
      Handle h = objAllocate(kind, n);
      if (!h) return resOutOfMemory;
      *out = h;
      auto* o = objAs<PointObject>(h);
      o->base.elementCount = n;
      RES_TRY_ELSE(point(static_cast<Point3*>(objGetTrailer(h))), fail);
      RES_TRY_ELSE(point(&o->start), fail);
      for (int32_t i = 0; i < n; ++i) {
        auto* e = static_cast<PointElement*>(objGetElement(h, i));
        RES_TRY_ELSE(point(&e->point), fail);
        RES_TRY_ELSE(attributes(&e->stroke), fail);
      }
      return resOk;
    }
    case ObjKindEllipse:
    case ObjKindInternalThread:
    case ObjKindExternalThread: {
      if (n < 1) return resOk;
      Handle h = objAllocate(kind, n);
      if (!h) return resOutOfMemory;
      *out = h;
      auto* o = objAs<EllipseObject>(h);
      o->base.elementCount = n;
      RES_TRY_ELSE(point(&o->centre), fail);
      float rotation = 0, second = 0, third = 0, b = 0, c = 0;
      RES_TRY_ELSE(f32(&rotation), fail);
      if (version < 337) {
        int32_t v = 0;
        RES_TRY_ELSE(i16(&v), fail);
        second = static_cast<float>(v);
      } else {
        RES_TRY_ELSE(f32(&second), fail);
      }
      RES_TRY_ELSE(f32(&third), fail);
      if (kind != ObjKindEllipse) {
        RES_TRY_ELSE(f32(&b), fail);
        RES_TRY_ELSE(f32(&c), fail);
      }
      for (int32_t i = 0; i < n; ++i) {
        auto* e = static_cast<ArcElement*>(objGetElement(h, i));
        float s = 0, t = 0;
        RES_TRY_ELSE(f32(&s), fail);
        RES_TRY_ELSE(f32(&t), fail);
        e->startAngle = static_cast<float>(geoNormalizeAngle(s));
        e->endAngle = static_cast<float>(geoNormalizeAngle(t));
        RES_TRY_ELSE(attributes(&e->stroke), fail);
      }
      o->rotation = static_cast<float>(geoNormalizeAngle(rotation));
      o->inclination = second == 35.0f ? 35.26667f : second;
      o->radius = third;
      if (kind != ObjKindEllipse) {
        auto* trailer = static_cast<ThreadTrailer*>(objGetTrailer(h));
        trailer->point = Point3{};
        trailer->height = b;
        trailer->second = c;
      }
      objUpdateEllipseGeometry(h);
      return resOk;
    }
    case ObjKindBezierPath: {
      if (n < 1) return resOk;
      Handle h = objAllocate(kind, n);
      if (!h) return resOutOfMemory;
      *out = h;
      auto* o = objAs<PathObject>(h);
      o->base.elementCount = n;
      for (int32_t i = 0; i < n; ++i) {
        auto* s = static_cast<PathSegment*>(objGetElement(h, i));
        Point3 start{};
        RES_TRY_ELSE(point(&start), fail);
        RES_TRY_ELSE(point(&s->end), fail);
        RES_TRY_ELSE(point(&s->control1), fail);
        RES_TRY_ELSE(point(&s->control2), fail);
        uint16_t closure = 0, type = 0;
        RES_TRY_ELSE(u16(&closure), fail);
        RES_TRY_ELSE(u16(&type), fail);
        int32_t raw[3];
        for (int32_t& x : raw) RES_TRY_ELSE(i16(&x), fail);
        if (i == 0) {
          o->start = start;
          o->startFlag = closure;
        }
        s->flag = static_cast<int16_t>(type);
        if (raw[0] == -1) {
          if (i == 0) {
            *ownFill = true;
            const ColourDescriptor colour = blackOfEntry(2, static_cast<float>(-raw[1]) * 0.01f);
            objSetSolidFill(&o->base.fill, &colour);
          }
          raw[0] = kNoPen;
          raw[1] = 1;
        }
        RES_TRY_ELSE(mapAttributes(raw, &s->stroke), fail);
      }
      // A trailing segment of type -1 closes nothing and goes.
      if (static_cast<PathSegment*>(objGetElement(h, n - 1))->flag == -1) o->base.elementCount = n - 1;
      return resOk;
    }
    case ObjKindLayer: {
      uint8_t name[33] = {};
      RES_TRY_ELSE(fsReadBytes(stream, name, 32), fail);
      RES_TRY_ELSE(skip(3 * 2 + 3 * 2 + 4 + 2 * 2), fail);
      Handle h = objAllocate(ObjKindLayer, 0);
      if (!h) return resOutOfMemory;
      *out = h;
      auto* layer = objAs<LayerObject>(h);
      dfileLegacyToString16(reinterpret_cast<const char*>(name), layer->name, 0, kLayerNameLength);
      layer->visible = 1;
      layer->printable = 1;
      return resOk;
    }
    case ObjKindText: return textRecord(out);
    default:
      // Placed documents of these versions are not read; the search passes them.
      return resOk;
  }
  (void)r;
}

Result Reader::object(int16_t kind, uint16_t count, Handle* listHead, Handle parent, Handle* made) {
  if (made) *made = nullptr;
  uint32_t id = 0;
  uint8_t display = 0, clip = 0, cap = 1, join = 0;
  uint16_t miter = 4;
  int32_t fillValue = -256;
  Result r = resOk;
  if (version >= 259) {
    if (version >= 609) r = u32(&id);
    if (r == resOk) r = u8(&display);
    if (r == resOk) r = u8(&clip);
    if (r == resOk) r = u8(&cap);
    if (r == resOk) r = u8(&join);
    if (r == resOk) r = u16(&miter);
    if (r == resOk) r = i16(&fillValue);
  }
  Handle h = nullptr;
  bool ownFill = false;
  if (r == resOk) r = kindRecord(kind, count, &h, &ownFill);
  if (r == resOutOfMemory || r == resCancelled) return r;
  if (r != resOk || !h) {
    if (h) objDelete(&h, false, false, false);
    return skipToKnown();
  }
  GraphicObject* o = objRecord(h);
  o->id = id;
  o->identity = nullptr;
  o->lockFlags = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(display)));
  o->attachments = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(clip)));
  o->state = kObjStateLive;
  if (kind == ObjKindText) {
    o->lineEnds[0] = 1, o->lineEnds[1] = 0, o->lineEnds[2] = 4, o->lineEnds[3] = 0;
  } else if (kind != ObjKindLayer) {
    o->lineEnds[0] = cap;
    o->lineEnds[1] = join;
    o->lineEnds[2] = static_cast<uint8_t>(miter < 1 ? 4 : miter & 0xFF);
    o->lineEnds[3] = 0;
    if (!ownFill) {
      objInitFill(&o->fill);
      if (fillValue != -256) {
        const ColourDescriptor colour = blackOfEntry(2, static_cast<float>(fillValue) * 0.01f);
        objSetSolidFill(&o->fill, &colour);
      }
    }
  }
  objUpdateBounds(h);
  objListInsert(h, listHead, parent, false);
  if (made) *made = h;
  return resOk;
}

// "FOST": the fonts the texts name, registered with the document (its font
// table maps their numbers to this machine's fonts, and a save keeps them).
// Per font: a 64-byte face name, its u16 number, then four groups of two
// bytes and a 64-byte name: the second name and the three further texts,
// each present when its first byte is set.
Result Reader::fontTable() {
  uint32_t n = 0;
  if (Result r = u32(&n); r != resOk) return r == resEndOfFile ? resOk : r;
  constexpr uint32_t kFontRecord = 64 + 2 + 4 * (1 + 1 + 64);
  int64_t at = 0, length = 0;
  fsGetPosition(stream, &at);
  fsGetOpenFileLength(stream, &length);
  if (int64_t{n} * kFontRecord > length - at) return resOk;
  std::vector<uint8_t> raw;
  if (Result r = bytes(&raw, n * kFontRecord); r != resOk) return r;
  std::vector<StoredFontRecord> fonts(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* p = raw.data() + size_t{i} * kFontRecord;
    StoredFontRecord& f = fonts[i];
    f = StoredFontRecord{};
    std::memcpy(f.face, p, 64);
    f.id[2] = p[64], f.id[3] = p[65];
    const uint8_t* group = p + 66;
    f.style = group[1];
    std::memcpy(f.second, group + 2, 64);
    for (int k = 0; k < 3; ++k) {
      const uint8_t* g = group + 66 * (k + 1);
      f.present[k] = g[0] ? 1 : 0;
      std::memcpy(f.texts[k], g + 2, 64);
    }
    f.face[63] = f.second[63] = 0;
    for (auto& t : f.texts) t[63] = 0;
  }
  if (n == 0) return resOk;
  return tblReadStoredFonts(document, reinterpret_cast<const uint8_t*>(fonts.data()), n);
}

void deleteList(Handle list) {
  if (list) objDelete(&list, false, false, false);
}

Result Reader::list(Handle* out, Handle parent, int depth) {
  if (depth > kMaxDepth) return resReadError;
  uint32_t tag = 0;
  uint16_t value = 0;
  Result r = header(&tag, &value);
  if (r == resEndOfFile) return resOk;
  if (r != resOk) return r;
  for (;;) {
    ++chunks;
    if (chunks % kPollEveryChunks == 0 && !dfilePollContinue(stream)) return resCancelled;
    if (const int16_t kind = kindOfTag(tag)) {
      if (Result s = object(kind, value, out, parent, nullptr); s != resOk) return s;
    } else if (tag == TagGrst) {
      Handle group = objNewGroup();
      if (!group) return resOutOfMemory;
      Handle children = nullptr;
      const Result s = list(&children, group, depth + 1);
      if (s != resOk) {
        deleteList(children);
        objDelete(&group, false, false, false);
        return s;
      }
      if (!children) {
        objDelete(&group, false, false, false);
      } else {
        objListInsertChildren(children, group, false);
        objUpdateBounds(group);
        objListInsert(group, out, parent, false);
      }
    } else if (tag == TagMast) {
      Handle owner = *out && objRecord(*out)->attachments ? *out : nullptr;
      Handle children = nullptr;
      const Result s = list(&children, owner, depth + 1);
      if (s != resOk) {
        deleteList(children);
        return s;
      }
      if (!owner) {
        deleteList(children);
      } else if (!children) {
        objRecord(owner)->attachments = 0;
      } else {
        objListInsertChildren(children, owner, false);
        objUpdateBounds(owner);
      }
    } else if (tag == TagLost) {
      Handle front = nullptr;
      const Result s = list(&front, parent, depth + 1);
      if (s != resOk) {
        deleteList(front);
        return s;
      }
      for (Handle h = front; h; h = objRecord(h)->next) objRecord(h)->lockFlags = 1;
      if (front) objListInsert(front, out, parent, true);
    } else if (tag == TagLyst) {
      Handle layer = nullptr;
      Handle scratch = nullptr;
      if (Result s = object(ObjKindLayer, value, &scratch, parent, &layer); s != resOk) return s;
      if (layer) objListUnlink(layer, &scratch);
      Handle children = nullptr;
      const Result s = list(&children, layer, depth + 1);
      if (s != resOk) {
        deleteList(children);
        if (layer) objDelete(&layer, false, false, false);
        return s;
      }
      if (layer) {
        if (children) objListInsertChildren(children, layer, false);
        objUpdateBounds(layer);
        objListInsert(layer, out, parent, false);
      } else {
        deleteList(children);
      }
    } else if (tag == TagFost) {
      return fontTable();
    } else if (isEndTag(tag)) {
      return resOk;
    } else {
      if (Result s = skipToKnown(); s != resOk) return s;
    }
    r = header(&tag, &value);
    if (r == resEndOfFile) return resOk;
    if (r != resOk) return r;
  }
}

// The current layer, made when the document has none yet.
Handle currentLayer(HWND document) {
  if (Handle current = layGetCurrent(document)) return current;
  Handle standard = layFindStandardLayer(document);
  if (!standard && layCreateDefaultLayers(document)) standard = layFindStandardLayer(document);
  if (standard) laySetCurrent(document, standard);
  return layGetCurrent(document);
}

template <class E>
bool hasId(Handle table, int32_t id) {
  return tblIndexOfId<E>(table, id) >= 0;
}

std::u16string numbered(const char* prefix, int32_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%d", prefix, static_cast<int>(n));
  return std::u16string(text, text + std::strlen(text));
}

void setName(char16_t* name, const std::u16string& s) {
  const size_t n = s.size() < kTableNameLength - 1 ? s.size() : kTableNameLength - 1;
  std::memcpy(name, s.data(), n * sizeof(char16_t));
  name[n] = 0;
}

}  // namespace

Result dfileMapOldPen(HWND document, int32_t number, int32_t* id) {
  *id = number;
  if (number == kNoPen) return resOk;
  AttributeTableSet* t = docTablesOf(document);
  if (!t) return 1;
  if (hasId<PenEntry>(t->pens, number)) return resOk;
  PenEntry e{};
  e.id = number;
  setName(e.name, numbered("Pen_", number));
  e.width = 0.13f;
  e.colour = blackOfEntry(2, 1.0f);
  e.lineStyleId = 1;
  e.dashId = kNoDash;
  e.replacementPenId = 1;
  e.displayColour = {128, 128, 255};
  return tblAppendEntry(&t->pens, e) ? resOk : 1;
}

Result dfileMapOldLineStyle(HWND document, int32_t number, int32_t* id) {
  switch (number) {
    case 1: case 2: case 3: *id = number; return resOk;
    case 4: *id = 7; return resOk;
    case 5: *id = 8; return resOk;
    case 6: *id = 10; return resOk;
    default: break;
  }
  *id = number + 10;
  AttributeTableSet* t = docTablesOf(document);
  if (!t) return 1;
  if (hasId<LineStyleEntry>(t->lineStyles, *id)) return resOk;
  LineStyleEntry e{};
  e.id = *id;
  setName(e.name, numbered("Style_", *id));
  e.startKind = 1;
  e.endKind = 1;
  e.factor = 1.0f;
  e.patternKind = 0;
  return tblAppendEntry(&t->lineStyles, e) ? resOk : 1;
}

Result dfileMapOldDash(HWND document, int32_t number, int32_t* id) {
  if (number == -32768 || number == kNoDash) {
    *id = kNoDash;
    return resOk;
  }
  *id = number;
  AttributeTableSet* t = docTablesOf(document);
  if (!t) return 1;
  if (hasId<DashEntry>(t->dashes, number)) return resOk;
  DashEntry e{};
  e.id = number;
  setName(e.name, numbered("Shadow_", number));
  e.width = 0.0f;
  e.colour = ColourDescriptor{{0, 0, 0, 0}, 1, 1.0f};
  e.modeA = 1;
  e.modeB = 1;
  return tblAppendEntry(&t->dashes, e) ? resOk : 1;
}

Result dfileReadBodyOld(HWND document, FileStream* stream, uint32_t version) {
  Reader rd{document, stream, version};
  Handle list = nullptr;
  Result r = fsSetPosition(stream, 0, 1024);
  if (r == resOk) r = rd.list(&list, nullptr, 0);
  if (r != resOk) {
    deleteList(list);
    return r;
  }
  // The file keeps the objects last-drawn first, at every level.
  objListReverse(&list);
  dfileReportPlacedDocuments(stream, list);
  if (version < 608) {
    if (!list) return resOk;
    Handle layer = currentLayer(document);
    if (!layer) {
      deleteList(list);
      return resOutOfMemory;
    }
    // Ids are held back while a native file is read; these objects get
    // theirs from the document now.
    const uint32_t suspended = appGetFlags() & kAppFlagSuspendIds;
    appClearFlagBits(suspended);
    objRenumberTree(document, list);
    appSetFlagBits(suspended);
    layAddObject(document, list, layer);
    return resOk;
  }
  Handle views = nullptr;
  docGetNamedViews(document, &views);
  layNormaliseLayerList(&list, views);
  Handle old = nullptr;
  docGetLayerList(document, &old);
  docSetLayerList(document, list);
  deleteList(old);
  if (!layGetCurrent(document))
    if (Handle standard = layFindStandardLayer(document)) laySetCurrent(document, standard);
  return resOk;
}
