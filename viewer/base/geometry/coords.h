#pragma once
// The coordinate records every part of the viewer shares. World coordinates are
// millimetres on the page with y up; device coordinates are pixels with y down.
// Field orders are fixed: rectangles keep their minima first, boxes end with
// the z extent, maximum first.

#include <cstdint>

struct WorldPoint {
  float x;
  float y;
};

struct WorldRect {
  float yMin;
  float xMin;
  float yMax;
  float xMax;
};

struct Point3 {
  float x;
  float y;
  float z;
};

struct Box3 {
  float yMin;
  float xMin;
  float yMax;
  float xMax;
  float zMax;
  float zMin;
};

struct DevicePoint {
  int32_t x;
  int32_t y;
};

struct DeviceRect {
  int32_t top;
  int32_t left;
  int32_t bottom;
  int32_t right;
};

static_assert(sizeof(WorldPoint) == 8 && sizeof(WorldRect) == 16 && sizeof(Point3) == 12);
static_assert(sizeof(Box3) == 24 && sizeof(DevicePoint) == 8 && sizeof(DeviceRect) == 16);

// An empty rectangle or box has its minima at +1e31 and its maxima at -1e31,
// so that extending it by a point makes the degenerate rectangle of that point.
constexpr float kEmptyMinimum = 1e31f;
constexpr float kEmptyMaximum = -1e31f;

// Device coordinates that come from the world mapping stay within this limit.
constexpr int32_t kDeviceLimit = 32500;
