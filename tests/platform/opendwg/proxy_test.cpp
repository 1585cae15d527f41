// Proxy graphics: the primitives of the corpus's proxy entities, and streams
// that lie about their sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/opendwg/kit.h"
#include "tests/platform/opendwg/corpus_files.h"

namespace {

// A stream of primitives: {size, code, data} each, behind the stream's size
// and count.
struct StreamWriter {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(8);
  uint32_t count = 0;
  template <class T>
  static void put(std::vector<uint8_t>& out, T v) {
    uint8_t b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    out.insert(out.end(), b, b + sizeof v);
  }
  StreamWriter& primitive(int32_t code, const std::vector<uint8_t>& data, int32_t sizeAdjust = 0) {
    put<uint32_t>(bytes, static_cast<uint32_t>(8 + data.size() + sizeAdjust));
    put<int32_t>(bytes, code);
    bytes.insert(bytes.end(), data.begin(), data.end());
    ++count;
    return *this;
  }
  KitEntityData finish(uint32_t claimedCount = 0) {
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    std::memcpy(bytes.data(), &size, 4);
    const uint32_t n = claimedCount ? claimedCount : count;
    std::memcpy(bytes.data() + 4, &n, 4);
    KitEntityData data;
    data.proxyGraphics = bytes;
    return data;
  }
};

std::vector<uint8_t> doubles(const std::vector<double>& values) {
  std::vector<uint8_t> out;
  for (double v : values) StreamWriter::put(out, v);
  return out;
}

std::vector<uint8_t> pointList(uint32_t claimed, const std::vector<double>& values) {
  std::vector<uint8_t> out;
  StreamWriter::put(out, claimed);
  const auto rest = doubles(values);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

std::vector<KitPrimitive> decode(const KitEntityData& data) {
  std::vector<KitPrimitive> out;
  KitProxyStream* s = kitOpenProxyGraphics(nullptr, &data);
  KitPrimitive p;
  while (s && kitNextPrimitive(s, &p)) out.push_back(p);
  kitCloseProxyGraphics(s);
  return out;
}

TEST(KitProxyGraphics, DecodesPrimitivesInOrder) {
  StreamWriter w;
  w.primitive(kitPgCircle, doubles({1, 2, 0, 5, 0, 0, 1}));
  w.primitive(kitPgColour, {3, 0, 0, 0});
  w.primitive(kitPgPolyline, pointList(2, {0, 0, 0, 4, 4, 0}));
  w.primitive(8, {1, 2, 3, 4});  // a mesh: passed on with its code only
  std::vector<uint8_t> arc = doubles({0, 0, 0, 2, 0, 0, 1, 1, 0, 0, 3.14});
  StreamWriter::put<int32_t>(arc, 0);
  w.primitive(kitPgArc, arc);
  const auto list = decode(w.finish());
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].code, kitPgCircle);
  EXPECT_EQ(list[0].centre, (KitPoint{1, 2, 0}));
  EXPECT_DOUBLE_EQ(list[0].radius, 5);
  EXPECT_EQ(list[1].value, 3);
  EXPECT_EQ(list[2].points, (std::vector<KitPoint>{{0, 0, 0}, {4, 4, 0}}));
  EXPECT_EQ(list[3].code, 8);
  EXPECT_DOUBLE_EQ(list[4].sweep, 3.14);
  EXPECT_EQ(kitOpenProxyGraphics(nullptr, nullptr), nullptr);
  EXPECT_EQ(kitOpenProxyGraphics(nullptr, &(const KitEntityData&)KitEntityData{}), nullptr);
}

TEST(KitProxyGraphics, SizesAndCountsAreBoundedByTheBytes) {
  // Two points claimed and held: read; three claimed with two held: refused.
  EXPECT_EQ(decode(StreamWriter{}.primitive(kitPgPolygon, pointList(2, {0, 0, 0, 1, 1, 1})).finish()).size(), 1u);
  EXPECT_TRUE(decode(StreamWriter{}.primitive(kitPgPolygon, pointList(3, {0, 0, 0, 1, 1, 1})).finish()).empty());
  EXPECT_TRUE(
      decode(StreamWriter{}.primitive(kitPgPolyline, pointList(0xFFFFFFFF, {0, 0, 0})).finish()).empty());
  // A primitive whose size runs past the stream ends it.
  StreamWriter w;
  w.primitive(kitPgColour, {1, 0, 0, 0}).primitive(kitPgColour, {2, 0, 0, 0}, 1);
  EXPECT_EQ(decode(w.finish()).size(), 1u);
  // A size below the record's own head ends it too.
  EXPECT_TRUE(decode(StreamWriter{}.primitive(kitPgColour, {1, 0, 0, 0}, -5).finish()).empty());
  // A count beyond the records stops at the last one.
  StreamWriter many;
  many.primitive(kitPgColour, {1, 0, 0, 0});
  EXPECT_EQ(decode(many.finish(1000000)).size(), 1u);
  // A circle cut short.
  EXPECT_TRUE(decode(StreamWriter{}.primitive(kitPgCircle, doubles({1, 2, 0, 5})).finish()).empty());
}

int gBadData = 0;
int countBadData(int code) {
  gBadData += code == kitFileBadData;
  return 0;
}

// Every proxy graphic of the corpus's model spaces decodes to its end, and
// its points lie within the drawing's extents.
TEST(KitProxyGraphics, CorpusPrimitivesLieWithinTheExtents) {
  const auto files = corpusDxfFiles(false);
  if (files.empty()) GTEST_SKIP() << "no DXF files in " << quorvel::test::corpusDir("dxf").string();
  ASSERT_TRUE(kitStart("Adinit.dat"));
  kitSetErrorHook(countBadData);
  int entities = 0, points = 0;
  for (const std::string& file : files) {
    KitDrawing* d = kitLoadDrawing(file.c_str());
    if (!d) continue;
    KitPoint lo, hi;
    const bool extents = kitExtents(d, &lo, &hi) && lo.x <= hi.x && lo.y <= hi.y;
    // A tenth of the drawing's size for rounding of the stored extents.
    const double slack = extents ? 0.1 * std::max(hi.x - lo.x, hi.y - lo.y) + 1e-6 : 0;
    KitEntityList list = kitStartEntityList(kitModelSpace(d));
    while (const KitEntityHeader* h = kitNextEntity(&list)) {
      KitEntityData* data = kitReadEntityData(d, h);
      KitProxyStream* s = data ? kitOpenProxyGraphics(d, data) : nullptr;
      if (!s) {
        kitFreeEntityData(data);
        continue;
      }
      ++entities;
      SCOPED_TRACE(file + " " + h->typeName);
      gBadData = 0;
      KitPrimitive p;
      while (kitNextPrimitive(s, &p)) {
        std::vector<KitPoint> at = p.points;
        if (p.code == kitPgCircle || p.code == kitPgArc) at.push_back(p.centre);
        if (p.code == kitPgExtents || !extents) continue;
        for (const KitPoint& q : at) {
          ++points;
          EXPECT_GE(q.x, lo.x - slack);
          EXPECT_LE(q.x, hi.x + slack);
          EXPECT_GE(q.y, lo.y - slack);
          EXPECT_LE(q.y, hi.y + slack);
        }
      }
      EXPECT_EQ(gBadData, 0) << "a primitive did not decode";
      kitCloseProxyGraphics(s);
      kitFreeEntityData(data);
    }
    kitCloseDrawing(d);
  }
  kitEnd();
  EXPECT_GT(entities, 0);
  EXPECT_GT(points, 0);
}

}  // namespace
