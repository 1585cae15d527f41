// Projections: tilt, matrices, axis factors, grid snapping and split angles.

#include "viewer/doc/projections.h"

#include <cmath>
#include <cstring>

#include "viewer/base/geometry/rounding.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/table_ops.h"
#include "viewer/model/record.h"

namespace {

constexpr double kDeg = 0.01745329252;
constexpr double kRad = 57.295779513;
constexpr double kPi = 3.14159265358979323846;

double round(double x, int16_t n) { return geoRoundToDecimals(x, n); }

double norm(double a) {
  if (!std::isfinite(a)) return 0.0;
  a = std::fmod(a, 360.0);
  return a < 0.0 ? a + 360.0 : a;
}

double fold(double a) {
  if (a < 0.0) a += 360.0;
  if (a > 90.0 && a < 270.0) return std::fabs(a - 180.0);
  if (a >= 270.0) return 360.0 - a;
  return a;
}

bool anglesArePlane(double x, double y) { return std::fabs(x) < 0.0001 && std::fabs(y - 90.0) < 0.0001; }

double length2(const Point3& p) { return std::sqrt(double(p.x) * p.x + double(p.y) * p.y); }

void insertSorted(SplitAngleTable* t, double angle) {
  if (t->count >= kMaxSplitAngles) return;
  int i = 0;
  while (i < t->count && t->entries[i].angle <= angle) ++i;
  std::memmove(&t->entries[i + 1], &t->entries[i], sizeof(SplitAngle) * (t->count - i));
  t->entries[i] = {angle, 0.0, 1.0};
  ++t->count;
}

void defaultSplits(SplitAngleTable* t) {
  static constexpr double kAngles[] = {0, 45, 135, 180, 225, 315, 360};
  t->count = 0;
  for (double a : kAngles) t->entries[t->count++] = {a, 0.0, 1.0};
}

}  // namespace

double projAxisAngle(double a, double t) { return norm(std::atan2(std::tan(a * kDeg), std::sin(t * kDeg)) * kRad); }

double projSolveTilt(double alpha, double beta) {
  // Both axes on the horizon, or the plane view: the view looks straight down.
  if ((std::fabs(alpha) < 0.0001 && std::fabs(beta) < 0.0001) || anglesArePlane(alpha, beta)) return 90.0;
  const double a = fold(alpha), b = fold(beta);
  if (std::fabs(a - b) < 0.0001) return round(std::asin(std::tan(a * kDeg) / std::tan(0.7853981634)) * kRad, 4);
  const double tA = round(std::tan(a * kDeg) * 100.0, 10), tB = round(std::tan(b * kDeg) * 100.0, 10);
  const double target = round(kPi / 2.0, 10);
  double x = kPi / 4.0, lower = 0.0, upper = kPi / 2.0;
  for (int i = 0; i < 300; ++i) {
    const double d = round(std::sin(x), 10) * 100.0;
    const double s = round(std::fabs(std::atan(tB / d)), 9) + round(std::fabs(std::atan(tA / d)), 9);
    if (std::fabs(s - target) <= 0.0001) return round(x * kRad, 4);
    if (s < target)
      upper = x > 0.0 ? x : 0.0;
    else
      lower = x < target ? x : target;
    x = round((lower + upper) * 0.5, 10);
  }
  return -1.0;
}

double projAxisSlope(double a, double t, bool useAxis) {
  double r = round(a, 10);
  r = useAxis ? round(projAxisAngle(r, t) * kDeg, 10) : r * kDeg;
  const double c = std::cos(r), s = std::sin(r) * std::sin(t * kDeg);
  double v = std::sqrt(s * s + c * c);
  if (v > 1.0) v = 1.0;
  return round(std::fabs(std::acos(v)) * kRad, 8);
}

bool projIsPlaneView(const ProjectionRecord* r) { return r && anglesArePlane(r->xAxisAngle, r->yAxisAngle); }

void projBuildMatrix(ProjectionRecord* r, bool trueSize, bool flatten) {
  r->verticalAxisAngle = 90.0f;
  r->tilt = static_cast<float>(projSolveTilt(r->xAxisAngle, r->yAxisAngle));
  geoIdentityMatrix4(&r->projection);
  double tiltRotation = -1.5707963268;
  if (!projIsPlaneView(r)) {
    tiltRotation = r->tilt * kDeg;
    const double turn = projAxisAngle(r->xAxisAngle, r->tilt) * kDeg;
    if (r->id == kProjectionIsometric && trueSize) {
      const double k = 1.0 / std::cos(0.6155194495444845);
      geoScaleMatrix4(&r->projection, k, k, k);
    }
    geoRotateMatrix4Y(&r->projection, turn);
  }
  geoRotateMatrix4X(&r->projection, tiltRotation);
  if (flatten) geoFlattenMatrix4(&r->projection, 3);
}

void projAxisFactors(ProjectionRecord* r, bool trueSize) {
  if (projIsPlaneView(r) || (r->id == kProjectionIsometric && trueSize)) {
    r->xFactor = r->yFactor = r->zFactor = 1.0f;
    return;
  }
  const Point3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  float* factors[3] = {&r->xFactor, &r->yFactor, &r->zFactor};
  for (int i = 0; i < 3; ++i) {
    Point3 p;
    geoProjectPoint(&r->projection, &axes[i], &p);
    *factors[i] = static_cast<float>(length2(p));
  }
}

void projBuildPlaneMatrix(ProjectionRecord* r) {
  Matrix3 saved;
  geoGetCurrentMatrix3(&saved);
  geoResetCurrentMatrix3();
  const Point3 ux = {1, 0, 0}, uz = {0, 0, 1};
  Point3 px, pz;
  geoProjectPoint(&r->projection, &ux, &px);
  geoProjectPoint(&r->projection, &uz, &pz);
  geoRotateCurrent3(-r->xAxisAngle * kDeg);
  WorldPoint q;
  const WorldPoint pz2 = {pz.x, pz.y}, px2 = {px.x, px.y};
  geoTransformPointCurrent3(&pz2, &q);
  if (q.x != 0.0f) geoShearCurrent3(-std::tan(round(std::atan2(q.x, q.y), 8)), 0.0);
  WorldPoint p1, p2;
  geoTransformPointCurrent3(&px2, &p1);
  geoTransformPointCurrent3(&pz2, &p2);
  const double sx = std::fabs(p1.x) <= 1e-7 ? 1.0 : 1.0 / p1.x;
  const double sy = std::fabs(p2.y) <= 1e-7 ? 1.0 : 1.0 / p2.y;
  geoScaleCurrent3(sx, sy);
  geoGetCurrentMatrix3(&r->toPlane);
  geoSetCurrentMatrix3(&saved);
}

void tblSetProjection(ProjectionRecord* r, bool trueSize) {
  if (!r) return;
  projBuildMatrix(r, trueSize, true);
  if (r->tilt == -1.0f) return;
  if (projIsPlaneView(r)) {
    r->xAxisSlope = r->yAxisSlope = 90.0f;
  } else {
    r->xAxisSlope = static_cast<float>(projAxisSlope(r->xAxisAngle, r->tilt, true));
    r->yAxisSlope = static_cast<float>(projAxisSlope(r->yAxisAngle, r->tilt, true));
  }
  projAxisFactors(r, trueSize);
  projBuildPlaneMatrix(r);
}

void tblSetPlaneViewAngles(ProjectionRecord* r) {
  r->xAxisAngle = 0.0f;
  r->yAxisAngle = 90.0f;
  tblSetProjection(r, false);
}

void tblSetIsometricAngles(ProjectionRecord* r, bool trueSize) {
  r->xAxisAngle = 30.0f;
  r->yAxisAngle = 330.0f;
  tblSetProjection(r, trueSize);
}

void tblSnapToProjectedGrid(WorldPoint* point, const ProjectionRecord* projection, double spacing) {
  if (!point || !projection || !(spacing > 0.0)) return;
  const double step = spacing / 4.0;
  WorldPoint plane;
  geoTransformPoint2(&projection->toPlane, point, &plane);
  const Point3 p = {static_cast<float>(round(plane.x / step, 0) * step), 0.0f,
                    static_cast<float>(round(plane.y / step, 0) * step)};
  Point3 picture;
  geoProjectPoint(&projection->projection, &p, &picture);
  *point = {picture.x, picture.y};
}

void tblProjectionSplitAngles(const ProjectionRecord* projection, SplitAngleTable* table, double axisAngle,
                              double rotation) {
  if (!table) return;
  if (!projection || std::fabs(axisAngle - 90.0) <= 0.0001 || projIsPlaneView(projection)) {
    defaultSplits(table);
    return;
  }
  const double r = norm(rotation - 90.0);
  table->count = 0;
  insertSorted(table, 0.0);
  insertSorted(table, 180.0);
  insertSorted(table, 360.0);
  bool coincides = false;
  for (double a : {double(projection->xAxisAngle), double(projection->verticalAxisAngle),
                   double(projection->yAxisAngle)}) {
    if (std::fabs(a - r) > 0.0001 && std::fabs(norm(a + 180.0) - r) > 0.0001) {
      const double u = projAxisAngle(a - rotation, axisAngle);
      insertSorted(table, u);
      insertSorted(table, norm(u + 180.0));
    } else {
      coincides = true;
    }
  }
  if (!coincides) defaultSplits(table);
}

// ---- the list ----

void tblInitProjections(ProjectionPair* pair) {
  if (!pair) return;
  pair->list = nullptr;
  const DefaultTables* d = appGetDefaultTables();
  if (d->projections) {
    const Result r = memDuplicateHandle(d->projections, &pair->list);
    if (r != resOk) {
      objNoteNegativeError(r, "tblInitProjections");
      pair->list = nullptr;
    }
  }
  const int32_t id = static_cast<int16_t>(d->settings.grid.colours[2].option);
  pair->currentId = id < 0 ? 1 : id;
}

void tblFreeProjections(Handle* list) {
  if (!list) return;
  if (*list) memDisposeHandle(*list);
  *list = nullptr;
}

bool tblAppendProjection(Handle* list, const ProjectionRecord* record) {
  return list && record && tblAppendEntry(list, *record);
}
int32_t tblCountProjections(Handle list) { return static_cast<int32_t>(tblEntryCount<ProjectionRecord>(list)); }
int32_t tblFindProjectionById(Handle list, int32_t id) { return tblIndexOfId<ProjectionRecord>(list, id); }
int32_t tblFindProjectionByName(Handle list, const char16_t* name) {
  return tblIndexOfName<ProjectionRecord>(list, name);
}
int32_t tblNextProjectionId(Handle list) {
  return tblNextIdAfterCount<ProjectionRecord>(list, tblEntryCount<ProjectionRecord>(list), 3);
}
void tblCopyProjection(Handle list, ProjectionRecord* out, int32_t id) { tblCopyEntryById(list, out, id); }

void tblSyncBuiltinProjectionNames(Handle documentList, Handle list) {
  tblTakeBuiltinNames<ProjectionRecord>(documentList, list, 2);
}

Result tblBuildDefaultProjections(Handle* list, const char16_t* isometricName, const char16_t* planeName) {
  ProjectionRecord iso{}, plane{};
  iso.id = kProjectionIsometric;
  wstrCopyMax(isometricName, iso.name, kTableNameLength - 1);
  tblSetIsometricAngles(&iso, false);
  plane.id = kProjectionPlaneView;
  wstrCopyMax(planeName, plane.name, kTableNameLength - 1);
  tblSetPlaneViewAngles(&plane);
  if (tblAppendProjection(list, &iso) && tblAppendProjection(list, &plane)) return resOk;
  tblFreeProjections(list);
  return resOutOfMemory;
}
