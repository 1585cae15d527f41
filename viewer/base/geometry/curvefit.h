#pragma once
// Freehand curve fitting: turns a run of sampled points into a smooth path of
// cubic Bezier segments, so that no sample's squared distance to its point on
// the curve exceeds a tolerance. A least-squares fit with Newton-Raphson
// reparameterisation, split at the worst sample when one cubic does not do.

#include <cstdint>
#include <memory>

#include "viewer/base/geometry/coords.h"
#include "viewer/base/geometry/pathsegment.h"

// Unit tangents at the ends of a run and at an inner sample.
void geoStartTangent(const WorldPoint* samples, int16_t i, WorldPoint* tangent);  // towards sample i + 1
void geoEndTangent(const WorldPoint* samples, int16_t i, WorldPoint* tangent);    // towards sample i - 1
// ((s[c-1] - s[c]) + (s[c] - s[c+1])) / 2, normalised: points back towards the earlier samples.
void geoCenterTangent(const WorldPoint* samples, int16_t c, WorldPoint* tangent);

// Fits samples first..last into the path. While *firstSegment is set, the next
// fitted curve overwrites segment 0 (made when the path has none) and clears
// the flag; later curves are appended. 1 when every segment was emitted, 0 when
// something failed (out of memory, first > last, or a sample that is not a
// finite number); segments already emitted stay in the path.
int16_t geoFitBezierCurve(BezierPath* path, const WorldPoint* samples, int16_t first, int16_t last,
                          const WorldPoint* startTangent, const WorldPoint* endTangent, double tolerance,
                          const StrokeAttributes* stroke, int16_t* firstSegment);

using FitParameters = std::unique_ptr<double[]>;

// u[k] = polyline length from first to first + k over the whole length; null
// when out of memory. A run of coincident samples gets evenly spaced parameters.
FitParameters geoChordLengthParams(const WorldPoint* samples, int16_t first, int16_t last);
// The cubic V0..V3 through s[first] and s[last] along the two tangents that
// fits the samples best (the first 1000 of them) at the given parameters.
int16_t geoLeastSquaresBezier(const WorldPoint* samples, int16_t first, int16_t last, const double* params,
                              const WorldPoint* startTangent, const WorldPoint* endTangent, WorldPoint curve[4]);
// The largest squared distance between an inner sample and its curve point,
// with the index of that sample.
double geoMaxFitError(const WorldPoint* samples, int16_t first, int16_t last, const WorldPoint curve[4],
                      const double* params, int16_t* splitIndex);
FitParameters geoReparameterise(const WorldPoint* samples, int16_t first, int16_t last, const double* params,
                                const WorldPoint curve[4]);
double geoNewtonRaphsonRoot(const WorldPoint curve[4], const WorldPoint* sample, double u);
// The point at t of the Bezier of that degree (0 to 3) over degree + 1 points.
void geoEvalBezier(int16_t degree, const WorldPoint* points, double t, WorldPoint* out);
int16_t geoEmitFittedSegment(BezierPath* path, const WorldPoint curve[4], const StrokeAttributes* stroke,
                             int16_t* firstSegment);
