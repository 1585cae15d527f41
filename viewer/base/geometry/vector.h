#pragma once
// 2-D and 3-D vector arithmetic on f32 components with f64 results.
// A degenerate vector is left as it is by the normalisers and gives an angle of 0.

#include "viewer/base/geometry/coords.h"

double geoVectorLength3(const Point3* v);
double geoVectorLength2(const WorldPoint* v);
double geoLengthSquared2(const WorldPoint* v);
double geoDot3(const Point3* a, const Point3* b);
double geoDotF(const WorldPoint* a, const WorldPoint* b);
void geoCross3(const Point3* a, const Point3* b, Point3* out);
void geoSubtract3(const Point3* a, const Point3* b, Point3* out);
void geoAddPointsF(const WorldPoint* a, const WorldPoint* b, WorldPoint* out);
void geoScaleVector3(const Point3* v, double k, Point3* out);
void geoScaleVectorF(const WorldPoint* v, double k, WorldPoint* out);
void geoNegate2(WorldPoint* v);
// v / length when the length is at least 1e-7; otherwise unchanged.
void geoNormalize3(Point3* v);
// v / length unless the length is exactly 0; returns v.
WorldPoint* geoNormalize2(WorldPoint* v);
// v scaled to the given length unless its length is exactly 0; returns v.
WorldPoint* geoSetLength2(WorldPoint* v, double length);
double geoDistanceSquared3(const Point3* a, const Point3* b);
double geoDistanceSquaredF(const WorldPoint* a, const WorldPoint* b);
double geoDistanceF(const WorldPoint* a, const WorldPoint* b);
// Radians between two vectors; 0 when either is shorter than 0.0001.
double geoAngleBetween3(const Point3* a, const Point3* b);
double geoAngleBetweenF(const WorldPoint* a, const WorldPoint* b);
