#pragma once
// The one world/device mapping of the viewer. World x maps to device x through
// (x - originX) * scale; world y flips, (originY - y) * scale, because devices
// count y downwards. Whoever draws sets the mapping; callers that nest drawing
// save it with geoGetMapping and restore it afterwards. The viewer is
// single-threaded: the mapping is one unguarded global.

#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/base/geometry/coords.h"

// Resets the current matrices, takes a dpi below 1 as 72, and maps world (0, 0)
// to device (0, 0) at zoom 1 (deviceScale = dpi / 25.4).
void geoSetResolution(int16_t dpi);
double geoGetResolution();
double geoGetDeviceScale();
double geoGetScale();

// Sets origin and scale; the resolution and deviceScale stay.
void geoSetMapping(double originX, double originY, double scale);
void geoGetMapping(double* originX, double* originY, double* scale);

// World to device, clamped to -32500..32500 and rounded half away from zero
// (NaN gives -32500).
int16_t geoWorldToDeviceX(double x);
int16_t geoWorldToDeviceY(double y);
// The same, rounded half away from zero without the clamp. Values beyond the
// 32-bit range saturate, and NaN gives INT32_MIN.
int32_t geoWorldToDeviceXUnclamped(double x);
int32_t geoWorldToDeviceYUnclamped(double y);
void geoWorldToDevicePoint(const WorldPoint* in, DevicePoint* out);
void geoWorldToDevicePointUnclamped(const WorldPoint* in, DevicePoint* out);
void geoWorldToDeviceRect(const WorldRect* in, DeviceRect* out);
// Floors the top left and ceils the bottom right, unclamped: the rectangle
// never loses a partly covered pixel.
void geoWorldToDeviceRectOutward(const WorldRect* in, DeviceRect* out);
// As geoWorldToDeviceRect at zoom 1 (scale replaced by deviceScale).
void geoWorldToDeviceRectUnzoomed(const WorldRect* in, DeviceRect* out);

// Device to world.
double geoDeviceToWorldX(int32_t x);
double geoDeviceToWorldY(int32_t y);
void geoDeviceToWorldPoint(const DevicePoint* in, WorldPoint* out);
void geoDeviceToWorldRect(const DeviceRect* in, WorldRect* out);
void geoDeviceToWorldRectUnzoomed(const DeviceRect* in, WorldRect* out);

// The GDI form of a device rectangle: each side as its low 16 bits, sign-extended.
void geoRect16ToRect(const DeviceRect* in, RECT* out);
// Exchanges the orders {top, left, bottom, right} and {left, top, right, bottom}
// of four 32-bit values, without narrowing; in and out may be the same.
void geoSwapRectOrder(const int32_t in[4], int32_t out[4]);
