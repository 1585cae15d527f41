/*
 * Checks the conversion between world coordinates, whose y axis points up, and device pixels,
 * whose y axis points down, along with two integer rectangle helpers. Resolution, origin and zoom
 * are shared state behind the free functions, so the fixture sets them again before each of its
 * tests. Rectangles on both sides list the vertical edge first: yMin, xMin, yMax, xMax and top,
 * left, bottom, right.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "viewer/base/geometry/mapping.h"
#include "viewer/base/geometry/matrix.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class Mapping : public ::testing::Test {
 protected:
  void SetUp() override {
    // The resolution must be set first, because setting it also resets the origin and the scale.
    // In the other order the tests would run at 72 / 25.4 pixels per unit instead of 1.
    geoSetResolution(72);
    geoSetMapping(0.0, 0.0, 1.0);
  }
};

TEST_F(Mapping, ClampedRoundingTable) {
  struct Case {
    double world;
    int16_t device;
  };
  // Halves round away from zero and the result is held within +-32500, inside the range of
  // int16_t. So -32500.6, which rounds to -32501, still gives -32500, and NaN lands on the lower
  // limit.
  const Case cases[] = {{0.0, 0},       {2.5, 3},          {-2.5, -3},      {2.49, 2},        {-2.49, -2},
                        {32500.0, 32500}, {32500.4, 32500}, {32499.6, 32500}, {40000.0, 32500}, {-32500.0, -32500},
                        {-32500.6, -32500}, {-1e300, -32500}, {kNaN, -32500}};
  for (const Case& c : cases) {
    EXPECT_EQ(geoWorldToDeviceX(c.world), c.device) << c.world;
    EXPECT_EQ(geoWorldToDeviceY(-c.world), std::isnan(c.world) ? -32500 : c.device) << c.world;
  }
  EXPECT_EQ(geoWorldToDeviceY(10.0), -10);  // the axis flip
}

TEST_F(Mapping, UnclampedRoundsHalvesAwayAndSaturates) {
  EXPECT_EQ(geoWorldToDeviceXUnclamped(40000.5), 40001);
  EXPECT_EQ(geoWorldToDeviceXUnclamped(-40000.5), -40001);
  EXPECT_EQ(geoWorldToDeviceYUnclamped(-40000.4), 40000);
  // Values beyond int32_t stop at its limits, and NaN again takes the lower one.
  EXPECT_EQ(geoWorldToDeviceXUnclamped(1e20), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(geoWorldToDeviceXUnclamped(kNaN), std::numeric_limits<int32_t>::min());
  const WorldPoint w = {50000.0f, -50000.0f};
  DevicePoint clamped, unclamped;
  geoWorldToDevicePoint(&w, &clamped);
  geoWorldToDevicePointUnclamped(&w, &unclamped);
  EXPECT_EQ(clamped.x, 32500);
  EXPECT_EQ(clamped.y, 32500);
  EXPECT_EQ(unclamped.x, 50000);
  EXPECT_EQ(unclamped.y, 50000);
}

TEST_F(Mapping, RectanglesFlipAndOutwardKeepsPartialPixels) {
  geoSetMapping(0.0, 10.0, 1.0);
  const WorldRect w = {0.0f, 0.0f, 10.0f, 20.0f};
  DeviceRect d;
  // World y = 10 is the origin and lands on row 0, while y = 0 lands on row 10, so yMax becomes
  // top and yMin becomes bottom.
  geoWorldToDeviceRect(&w, &d);
  EXPECT_EQ(d.top, 0);
  EXPECT_EQ(d.left, 0);
  EXPECT_EQ(d.bottom, 10);
  EXPECT_EQ(d.right, 20);

  geoSetMapping(0.0, 0.0, 1.0);
  const WorldRect thin = {-0.7f, 0.2f, 0.4f, 0.3f};
  geoWorldToDeviceRectOutward(&thin, &d);
  EXPECT_EQ(d.left, 0);
  EXPECT_EQ(d.right, 1);
  EXPECT_EQ(d.top, -1);   // floor(-0.4)
  EXPECT_EQ(d.bottom, 1);  // ceil(0.7)
  geoWorldToDeviceRect(&thin, &d);
  EXPECT_EQ(d.left, 0);
  EXPECT_EQ(d.right, 0);  // the rounded form loses the pixel
}

TEST_F(Mapping, RoundTripsThroughDeviceAndBack) {
  struct Case {
    double originX, originY, scale;
  };
  const Case cases[] = {{0, 0, 1}, {-12.5, 300, 72 / 25.4}, {1000, -40, 0.25}, {3.3, 7.7, 16}};
  for (const Case& c : cases) {
    geoSetMapping(c.originX, c.originY, c.scale);
    for (int x = -300; x <= 300; x += 37) {
      for (int y = -300; y <= 300; y += 41) {
        const DevicePoint d = {x, y};
        WorldPoint w;
        // World points are float, so the trip back is exact only because the error stays far below
        // half a pixel before rounding.
        geoDeviceToWorldPoint(&d, &w);
        DevicePoint back;
        geoWorldToDevicePoint(&w, &back);
        EXPECT_EQ(back.x, x);
        EXPECT_EQ(back.y, y);
      }
    }
    const DeviceRect r = {-20, -30, 40, 50};
    WorldRect w;
    geoDeviceToWorldRect(&r, &w);
    EXPECT_LE(w.yMin, w.yMax);
    EXPECT_LE(w.xMin, w.xMax);
    DeviceRect back;
    geoWorldToDeviceRect(&w, &back);
    EXPECT_EQ(back.top, r.top);
    EXPECT_EQ(back.left, r.left);
    EXPECT_EQ(back.bottom, r.bottom);
    EXPECT_EQ(back.right, r.right);
  }
}

TEST_F(Mapping, UnzoomedConversionsUseDeviceScaleAndRestoreTheZoom) {
  geoSetResolution(254);  // 10 pixels per millimetre
  geoSetMapping(0.0, 0.0, 40.0);
  const WorldRect w = {-1.0f, 0.0f, 0.0f, 2.0f};
  DeviceRect d;
  // At 10 pixels per unit, xMax = 2 gives 20; the zoom of 40 would give 80.
  geoWorldToDeviceRectUnzoomed(&w, &d);
  EXPECT_EQ(d.right, 20);
  EXPECT_EQ(d.bottom, 10);
  EXPECT_DOUBLE_EQ(geoGetScale(), 40.0);
  WorldRect back;
  geoDeviceToWorldRectUnzoomed(&d, &back);
  EXPECT_FLOAT_EQ(back.xMax, 2.0f);
  EXPECT_FLOAT_EQ(back.yMin, -1.0f);
  EXPECT_DOUBLE_EQ(geoGetScale(), 40.0);
}

TEST_F(Mapping, SetResolutionResetsMappingAndMatrices) {
  geoTranslateCurrent3(5, 5);
  geoScaleCurrent4(2, 2, 2);
  geoSetMapping(3, 4, 5);
  // A resolution of zero or less falls back to 72. The call also puts the origin, the scale and
  // both current matrices back to their defaults.
  geoSetResolution(0);
  EXPECT_DOUBLE_EQ(geoGetResolution(), 72.0);
  EXPECT_DOUBLE_EQ(geoGetDeviceScale(), 72 * (1 / 25.4));
  double ox, oy, s;
  geoGetMapping(&ox, &oy, &s);
  EXPECT_EQ(ox, 0.0);
  EXPECT_EQ(oy, 0.0);
  EXPECT_DOUBLE_EQ(s, 72 / 25.4);
  EXPECT_TRUE(geoIsIdentityMatrix3(geoGetCurrentMatrix3(nullptr)));
  EXPECT_TRUE(geoIsIdentityMatrix4(geoGetCurrentMatrix4(nullptr)));
  geoSetResolution(-5);
  EXPECT_DOUBLE_EQ(geoGetResolution(), 72.0);
  geoSetResolution(300);
  EXPECT_DOUBLE_EQ(geoGetResolution(), 300.0);
}

TEST(RectForms, GdiFormTakesLowSixteenBitsAndSwapKeepsWidth) {
  const DeviceRect r = {-1, 0x12345, 70000, 32767};
  RECT g;
  // Each edge keeps its low 16 bits, read as signed: 70000 becomes 4464.
  geoRect16ToRect(&r, &g);
  EXPECT_EQ(g.top, -1);
  EXPECT_EQ(g.left, 0x2345);
  EXPECT_EQ(g.bottom, 70000 - 65536);
  EXPECT_EQ(g.right, 32767);
  int32_t v[4] = {1, 2, 70000, -70000};
  // Source and destination are the same array, so each pair must be read in full before it is
  // written.
  geoSwapRectOrder(v, v);
  EXPECT_EQ(v[0], 2);
  EXPECT_EQ(v[1], 1);
  EXPECT_EQ(v[2], -70000);
  EXPECT_EQ(v[3], 70000);
}

}  // namespace
