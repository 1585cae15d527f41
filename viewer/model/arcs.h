#pragma once
// Arc geometry of the elliptic kinds: derived element points and trailer
// points, Bezier approximations of arc pieces, ordering, merging and
// splitting of arc elements, arc lengths, tapered bands, and conversion of
// ellipses into paths.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win32/types.h"
#include "viewer/base/geometry/coords.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"

constexpr double kQuarterArcConstant = 0.552276;
constexpr double kDegToRad = 0.01745329252;
constexpr double kRadToDeg = 57.295779513;

// The point at parameter t (degrees) of the ellipse of an elliptic object.
Point3 objEllipsePoint(const EllipseObject* e, double t);

void objUpdateEllipseGeometry(Handle h);
void objEvalQuarterArc(WorldPoint* p0, WorldPoint* c1, WorldPoint* c2, WorldPoint* p3, const Point3* centre,
                       double rotation, double inclination, double startAngle, double radius);
void objEvalEllipseArc(WorldPoint* p0, WorldPoint* c1, WorldPoint* c2, WorldPoint* p3, const Point3* centre,
                       double rotation, double inclination, double startAngle, double endAngle, double radius);
Result objSortAndMergeArcElements(Handle h);
Result objSplitArcElements(const ProjectionRecord* projection, Handle h);
Result objMergeArcRuns(Handle h);
int32_t objArcElementSpan(Handle h, int32_t index, bool withDash);
bool objArcCoversRange(Handle h, double startAngle, double endAngle);
int32_t objArcElementAt(Handle h, double angle);
double objArcLength(double startAngle, double endAngle, double radius, double inclination);
bool objArcBandOutline(Handle h, double angle, double startWidth, double endWidth, double pieceStart,
                       double pieceEnd, WorldPoint out[8]);
Result objArcToPath(Handle h, Handle* path);
// The tapered band between two pen widths next to the angle a of an arc
// element of the range rangeStart..rangeEnd: the band covers at most 45
// degrees of the range (all of it when it spans less), from width1 at its far
// end to width2 at a when width1 <= width2, else from width1 at a to width2
// at its far end. The eight points are the inner edge as one cubic and the
// outer edge as a second, run back. False when the band would span less
// than 5 degrees.
bool objEvalCurvePoint(Handle ellipse, double a, double rangeStart, double rangeEnd, double width1, double width2,
                       WorldPoint out[8]);

// The joins of an arc chain (kinds 5-7) where the pen width changes between
// two consecutive solid elements (line style 1) that meet, and between the
// last and the first element of a full turn: each the band of
// objEvalCurvePoint from the previous width to the next, and the pen of the
// previous element, whose colour it is painted in.
struct ArcWidthJoin {
  WorldPoint points[8];
  int32_t penId;
};
std::vector<ArcWidthJoin> objArcWidthJoins(Handle arcs, const std::function<double(int32_t penId)>& penWidth);
