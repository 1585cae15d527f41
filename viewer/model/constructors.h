#pragma once
// Constructors of graphic objects, one per kind, with their defaults. Each
// returns the new object's handle, or null after noting the failure.

#include <cstdint>

#include "viewer/base/geometry/coords.h"
#include "viewer/model/fill.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"

constexpr int32_t kAppendAtEnd = 32767;
constexpr int32_t kFlagCompute = -2;

Handle objNewGroup();
Handle objNewLine(const Point3* start, const Point3* end, const StrokeAttributes* stroke);
Result objAppendPoint(Handle h, int32_t index, const Point3* point, const StrokeAttributes* stroke);
Handle objNewRectangle(const Point3* p1, const Point3* p2, const Point3* p3, const Point3* p4, int32_t lineStyle,
                       int32_t dash);
Handle objNewRegularPolygon(const Point3* centre, int32_t n, double radius, double inclination, double rotation,
                            const FillDescriptor* fill, int32_t lineStyle, int32_t dash);
Handle objNewEllipse(const ProjectionRecord* projection, const Point3* centre, double radius, double inclination,
                     double rotation, double startAngle, double endAngle, int32_t lineStyle, int32_t dash);
Handle objNewInternalThread(const ProjectionRecord* projection, const Point3* centre, double radius,
                            double inclination, double rotation, double startAngle, double endAngle,
                            int32_t lineStyle, int32_t dash);
Handle objNewExternalThread(const ProjectionRecord* projection, const Point3* centre, double radius,
                            double inclination, double rotation, double startAngle, double endAngle,
                            int32_t lineStyle, int32_t dash);
Handle objNewEllipseFromPoints(const Point3* centre, const Point3* axisPoint1, const Point3* axisPoint2, double angle,
                               const StrokeAttributes* stroke);
Result objAppendArcElement(Handle h, int32_t index, double startAngle, double endAngle,
                           const StrokeAttributes* stroke);
Result objAppendArcPiece(Handle h, double rangeStart, double rangeEnd, double pieceStart, double pieceEnd,
                         const StrokeAttributes* stroke);
bool objArcRangesOverlap(double rangeStart, double rangeEnd, double pieceStart, double pieceEnd);
Handle objNewBezierPath(const Point3* start, const Point3* control1, const Point3* control2, const Point3* end,
                        const StrokeAttributes* stroke, int32_t startFlag, int32_t segmentFlag);
Handle objNewEmptyPath(int32_t n);
Result objAppendPathSegment(Handle h, int32_t index, const Point3* control1, const Point3* control2,
                            const Point3* end, const StrokeAttributes* stroke, int32_t flag);
Result objAppendPathSegmentEx(Handle h, int32_t index, const WorldPoint* control1, const WorldPoint* control2,
                              const WorldPoint* end, const StrokeAttributes* stroke, int32_t flag);
Handle objNewRaster(const Point3* position, const WorldRect* frame, double xResolution, double yResolution,
                    int32_t width, int32_t height, int16_t pixelType);
Handle objNewMesh(int32_t vertexCount, int32_t faceCount, const StrokeAttributes* stroke);
Handle objNewTextBox(int32_t namedEntryId);
bool objIsClosedPointList(Handle h);

// Copies the four line-end defaults of the front document into an object.
void objSetDefaultLineEnds(Handle h);
