#pragma once
// Axonometric projections. A projection is given by the screen angles of the
// drawing plane's two axes (the third axis is vertical); from them come the
// tilt of the viewing direction, the foreshortening of each axis, the 3-D
// projection matrix and the 2-D matrix back onto the drawing plane. Each
// document keeps a list of projections and the id of its current one.

#include <cstdint>

#include "viewer/base/geometry/coords.h"
#include "viewer/base/geometry/matrix.h"
#include "viewer/base/memory.h"
#include "viewer/doc/tables.h"

struct ProjectionRecord {
  int32_t id;  // 1 Isometric, 2 Plane view, user projections from 3
  char16_t name[kTableNameLength];
  float xAxisAngle;
  float verticalAxisAngle;  // always 90
  float yAxisAngle;
  float xFactor;
  float yFactor;
  float zFactor;
  float xAxisSlope;
  float tilt;  // -1 when the axis angles admit none
  float yAxisSlope;
  Matrix4 projection;  // drawing coordinates to the picture (z flattened)
  Matrix3 toPlane;     // picture coordinates back onto the drawing plane
};

constexpr int32_t kProjectionIsometric = 1;
constexpr int32_t kProjectionPlaneView = 2;

// The list of a document and its current id.
struct ProjectionPair {
  Handle list;
  int32_t currentId;
};

void tblInitProjections(ProjectionPair* pair);
void tblFreeProjections(Handle* list);
bool tblAppendProjection(Handle* list, const ProjectionRecord* record);
int32_t tblCountProjections(Handle list);
int32_t tblFindProjectionById(Handle list, int32_t id);
int32_t tblFindProjectionByName(Handle list, const char16_t* name);
int32_t tblNextProjectionId(Handle list);
void tblCopyProjection(Handle list, ProjectionRecord* out, int32_t id);
void tblSyncBuiltinProjectionNames(Handle documentList, Handle list);
void tblSetPlaneViewAngles(ProjectionRecord* record);
void tblSetIsometricAngles(ProjectionRecord* record, bool trueSize);
void tblSetProjection(ProjectionRecord* record, bool trueSize);
void tblSnapToProjectedGrid(WorldPoint* point, const ProjectionRecord* projection, double spacing);

// The break angles of a projected ellipse, sorted, ending with 360.
struct SplitAngle {
  double angle;
  double first;
  double second;
};
constexpr int kMaxSplitAngles = 16;
struct SplitAngleTable {
  int32_t count;
  SplitAngle entries[kMaxSplitAngles];
};
void tblProjectionSplitAngles(const ProjectionRecord* projection, SplitAngleTable* table, double axisAngle,
                              double rotation);

double projAxisAngle(double a, double t);
double projAxisSlope(double a, double t, bool useAxis);
double projSolveTilt(double alpha, double beta);
void projBuildMatrix(ProjectionRecord* record, bool trueSize, bool flatten);
void projBuildPlaneMatrix(ProjectionRecord* record);
void projAxisFactors(ProjectionRecord* record, bool trueSize);
bool projIsPlaneView(const ProjectionRecord* record);

// The default list: "Isometric" and "Plane view" (names given).
Result tblBuildDefaultProjections(Handle* list, const char16_t* isometricName, const char16_t* planeName);
