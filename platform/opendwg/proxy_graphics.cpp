// Proxy graphics: the drawing primitives an authoring program stored with an
// entity, as a stream of little-endian records: the stream's size and its
// primitive count, then per primitive its size, its code and its data.
#include <cstring>

#include "platform/opendwg/kit_internal.h"
#include "platform/win32/utf.h"

struct KitProxyStream {
  std::vector<uint8_t> bytes;
  size_t at = 0;
  uint32_t left = 0;   // primitives still to come
  bool wideText = false;
};

namespace {

// Reads of one primitive's data, bounded by its size.
struct Record {
  const uint8_t* p;
  size_t size;
  size_t at = 0;
  bool ok = true;

  template <class T>
  T get() {
    T value{};
    if (size - at < sizeof value) {
      ok = false;
      return value;
    }
    std::memcpy(&value, p + at, sizeof value);
    at += sizeof value;
    return value;
  }
  KitPoint point() {
    KitPoint q;
    q.x = get<double>();
    q.y = get<double>();
    q.z = get<double>();
    return q;
  }
  void points(std::vector<KitPoint>& out, size_t n) {
    for (size_t i = 0; i < n && ok; ++i) out.push_back(point());
  }
  // A zero-terminated text padded to four bytes; 16-bit units in drawings
  // from 2007 on, kept as UTF-8.
  std::string text(bool wide) {
    std::string out;
    if (!wide) {
      const auto* end = static_cast<const uint8_t*>(std::memchr(p + at, 0, size - at));
      if (!end) return ok = false, out;
      out.assign(reinterpret_cast<const char*>(p + at), static_cast<size_t>(end - (p + at)));
      at += (out.size() + 1 + 3) & ~size_t{3};
      if (at > size) at = size;
      return out;
    }
    std::u16string units;
    for (;;) {
      const auto u = get<uint16_t>();
      if (!ok) return utfUtf16ToUtf8(units);
      if (u == 0) break;
      units += static_cast<char16_t>(u);
    }
    out = utfUtf16ToUtf8(units);
    // The terminator counts among the units the padding rounds up.
    if ((units.size() + 1) % 2) at = at + 2 <= size ? at + 2 : size;
    return out;
  }
};

}  // namespace

KitProxyStream* kitOpenProxyGraphics(const KitDrawing* drawing, const KitEntityData* data) {
  if (!data || data->proxyGraphics.size() < 8) return nullptr;
  auto* stream = new KitProxyStream;
  stream->bytes = data->proxyGraphics;
  uint32_t count = 0;
  std::memcpy(&count, stream->bytes.data() + 4, 4);
  stream->at = 8;
  stream->left = count;
  stream->wideText = drawing && drawing->version >= 1021;
  return stream;
}

bool kitNextPrimitive(KitProxyStream* s, KitPrimitive* primitive) {
  if (!s || !primitive || s->left == 0 || s->bytes.size() - s->at < 8) return false;
  uint32_t size = 0;
  int32_t code = 0;
  std::memcpy(&size, s->bytes.data() + s->at, 4);
  std::memcpy(&code, s->bytes.data() + s->at + 4, 4);
  if (size < 8 || size > s->bytes.size() - s->at) {
    kitReportError(kitErrBadData, kitFileBadData);
    s->left = 0;
    return false;
  }
  Record r{s->bytes.data() + s->at + 8, size - 8};
  s->at += size;
  --s->left;

  KitPrimitive& p = *primitive;
  p = KitPrimitive{};
  p.code = code;
  switch (code) {
    case kitPgExtents:
    case kitPgXline:
    case kitPgRay:
      r.points(p.points, 2);
      break;
    case kitPgCircle:
      p.centre = r.point();
      p.radius = r.get<double>();
      p.normal = r.point();
      break;
    case kitPgCircle3Points:
      r.points(p.points, 3);
      break;
    case kitPgArc:
      p.centre = r.point();
      p.radius = r.get<double>();
      p.normal = r.point();
      p.startVector = r.point();
      p.sweep = r.get<double>();
      p.arcType = r.get<int32_t>();
      break;
    case kitPgArc3Points:
      r.points(p.points, 3);
      p.arcType = r.get<int32_t>();
      break;
    case kitPgPolyline:
    case kitPgPolygon: {
      const uint32_t n = r.get<uint32_t>();
      // No more points than the record holds.
      if (r.ok && n > (r.size - r.at) / 24) r.ok = false;
      else r.points(p.points, n);
      break;
    }
    case kitPgText:
    case kitPgText2: {
      p.points.push_back(r.point());
      p.normal = r.point();
      p.direction = r.point();
      if (code == kitPgText) {
        p.height = r.get<double>();
        p.widthFactor = r.get<double>();
        p.obliqueAngle = r.get<double>();
        p.text = r.text(s->wideText);
      } else {
        p.text = r.text(s->wideText);
        r.get<int32_t>();  // length
        r.get<int32_t>();  // raw
        p.height = r.get<double>();
        p.widthFactor = r.get<double>();
        p.obliqueAngle = r.get<double>();
      }
      break;
    }
    case kitPgColour:
    case kitPgLayer:
    case kitPgLineType:
    case kitPgMarker:
    case kitPgFill:
    case kitPgTrueColour:
    case kitPgLineweight:
      p.value = r.get<int32_t>();
      break;
    default:
      break;  // the caller decides what to do with other codes
  }
  if (!r.ok) {
    kitReportError(kitErrBadData, kitFileBadData);
    s->left = 0;
    return false;
  }
  return true;
}

void kitCloseProxyGraphics(KitProxyStream* stream) { delete stream; }
