// Polylines, polygon meshes, polyface meshes, 3D faces and lightweight
// polylines; the 2-D and 3-D polyline builders and mesh completion.

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "viewer/import/common/conversion_log.h"
#include "viewer/import/dwg/dwg_context.h"
#include "viewer/import/dwg/dwg_geometry.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/record.h"

namespace {

// Draws polylines, polygon and polyface meshes and 3D faces as line, path and mesh objects. A
// heavy polyline arrives in steps that share state in the import context: dwgBeginPolyline stores
// its header and data, dwgAddVertex collects scaled vertices, and dwgConvertSeqend picks a mesh
// builder or the plain polyline from the flags. Lightweight polylines come whole and join the
// plain ones at buildPolyline, whose result reaches the document through addPolyline. The mesh
// builders count first, then fill the arrays, then call finishMesh, which adds or deletes the mesh
// depending on dwgCompleteMesh.
constexpr uint16_t kEdgeHidden = 32;

// Point and widths are already scaled. Bulge and widths describe the piece that starts at this
// vertex, so on an open polyline those of the last vertex shape no piece.
struct BuilderVertex {
  Point3 point;
  double bulge = 0;
  double startWidth = 0, endWidth = 0;
};

// The filled band of a bulged piece from a to b: its arc widened from w0 to
// w1 along the way, the outer edge out and the inner edge back.
Handle bulgedBand(const Point3& a, const Point3& b, double bulge, double w0, double w1, const StrokeAttributes& stroke) {
  const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
  if (chord < 1e-9) return nullptr;
  // The bulge is the tangent of a quarter of the arc's angle, so 1 gives a half circle and a
  // negative value runs clockwise. It must not be zero, since the next step divides by it;
  // buildPolyline sends only values larger than 1e-9 in size.
  const double sweep = 4 * std::atan(bulge);
  // The centre lies on the chord's normal, to the left for a positive bulge.
  const double toCentre = chord / 2 * (1 - bulge * bulge) / (2 * bulge);
  // From (0,0) to (2,0) with bulge 0.5, toCentre is 0.75, which puts the centre at (1, 0.75) and
  // makes the radius 1.25.
  const double cx = (a.x + b.x) / 2 - dy / chord * toCentre, cy = (a.y + b.y) / 2 + dx / chord * toCentre;
  const double radius = std::hypot(a.x - cx, a.y - cy), start = std::atan2(a.y - cy, a.x - cx);
  // A step covers at most 5 degrees, so a half circle takes about 36. The lower limit of 2 keeps a
  // shallow arc from collapsing into its chord.
  const int steps = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (M_PI / 36))), 2, 144);
  std::vector<Point3> outline;
  for (int side : {1, -1})
    for (int k = 0; k <= steps; ++k) {
      // The second side counts down, so that the two edges join end to end in one ring of 2 *
      // (steps + 1) points.
      const int i = side > 0 ? k : steps - k;
      const double t = static_cast<double>(i) / steps, angle = start + sweep * t;
      // When the width exceeds twice the radius, the inner edge would pass the centre and come out
      // on the far side; the limit holds it at the centre.
      const double r = std::max(0.0, radius + side * (w0 + (w1 - w0) * t) / 2);
      const float z = static_cast<float>(a.z + (b.z - a.z) * t);
      outline.push_back({static_cast<float>(cx + r * std::cos(angle)), static_cast<float>(cy + r * std::sin(angle)), z});
    }
  Handle p = objNewLine(&outline[0], &outline[1], &stroke);
  if (!p) return nullptr;
  // The loop goes one past the last index, and the remainder turns that into point 0, which closes
  // the outline.
  for (size_t i = 2; i <= outline.size(); ++i)
    if (objAppendPoint(p, kAppendAtEnd, &outline[i % outline.size()], &stroke) != resOk) {
      dwgDeleteList(&p);
      return nullptr;
    }
  return p;
}

// A polyline through the vertices (straight or with bulge arcs); closed
// polylines end at their first vertex. Any width gives a filled outline of
// that width around the centre line, piece by piece: a quadrilateral for a
// straight piece, a widened arc for a bulged one.
Handle buildPolyline(DwgImportContext* c, const KitEntityHeader* h, const std::vector<BuilderVertex>& v, bool closed,
                     bool bulges) {
  // A single vertex passes only when closed, and then counts as one piece from the point to
  // itself.
  if (v.size() < 2 && !(v.size() == 1 && closed)) return nullptr;
  const StrokeAttributes stroke = dwgAttributeTriple(c, h);
  bool anyBulge = false, anyWidth = false;
  for (const BuilderVertex& x : v) {
    anyBulge = anyBulge || (bulges && std::fabs(x.bulge) > 1e-9);
    anyWidth = anyWidth || x.startWidth > 0 || x.endWidth > 0;
  }
  // Closing adds the piece from the last vertex back to the first: 4 vertices make 4 pieces, or 3
  // when open.
  const size_t segments = closed ? v.size() : v.size() - 1;
  // One positive width anywhere sends the whole polyline this way, and the result can then be a
  // list of several objects instead of a single one.
  if (anyWidth) {
    // The outline of each piece as its own filled shape.
    Handle list = nullptr;
    for (size_t i = 0; i < segments; ++i) {
      const Point3 a = v[i].point, b = v[(i + 1) % v.size()].point;
      if (bulges && std::fabs(v[i].bulge) > 1e-9) {
        if (Handle band = bulgedBand(a, b, v[i].bulge, v[i].startWidth, v[i].endWidth, stroke)) {
          dwgSolidFill(c, h, band);
          dwgPush(band, &list);
        }
        continue;
      }
      const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
      // A piece without length has no direction to take a normal from, so it is left out.
      if (len < 1e-9) continue;
      // (nx, ny) is the unit normal to the left, and half the width goes to either side. From
      // (0,0) to (10,0) with widths 2 and 4 the corners are (0,1), (10,2), (10,-2) and (0,-1).
      const double nx = -dy / len, ny = dx / len, w0 = v[i].startWidth / 2, w1 = v[i].endWidth / 2;
      const Point3 q[4] = {{float(a.x + nx * w0), float(a.y + ny * w0), a.z},
                           {float(b.x + nx * w1), float(b.y + ny * w1), b.z},
                           {float(b.x - nx * w1), float(b.y - ny * w1), b.z},
                           {float(a.x - nx * w0), float(a.y - ny * w0), a.z}};
      Handle p = objNewLine(&q[0], &q[1], &stroke);
      if (!p) break;
      for (const Point3* r : {&q[2], &q[3], &q[0]}) objAppendPoint(p, kAppendAtEnd, r, &stroke);
      dwgSolidFill(c, h, p);
      dwgPush(p, &list);
    }
    return list;
  }
  if (!anyBulge) {
    Handle p = objNewLine(&v[0].point, &v[v.size() > 1 ? 1 : 0].point, &stroke);
    if (!p) return nullptr;
    for (size_t i = 2; i < v.size(); ++i)
      if (objAppendPoint(p, kAppendAtEnd, &v[i].point, &stroke) != resOk) {
        dwgDeleteList(&p);
        return nullptr;
      }
    // With two vertices the closing piece would only retrace the line already drawn, so it is left
    // out.
    if (closed && v.size() > 2 && objAppendPoint(p, kAppendAtEnd, &v[0].point, &stroke) != resOk) dwgDeleteList(&p);
    return p;
  }
  Handle path = objNewEmptyPath(0);
  if (!path) return nullptr;
  // An empty path has no start point, so it is set here, ahead of the pieces. Once one piece is
  // bulged, the straight ones go through dwgAppendBulge as well.
  objAs<PathObject>(path)->start = v[0].point;
  objAs<PathObject>(path)->startFlag = 1;
  for (size_t i = 0; i < segments; ++i)
    if (!dwgAppendBulge(path, v[i].point, v[(i + 1) % v.size()].point, v[i].bulge, stroke)) {
      dwgDeleteList(&path);
      return nullptr;
    }
  return path;
}

// Accepts the null that buildPolyline returns when there is nothing to draw. Pass ocs for planar
// polylines, whose coordinates lie in the entity's own system.
void addPolyline(DwgImportContext* c, const KitEntityHeader* h, Handle list, bool ocs) {
  if (!list) return;
  if (ocs) dwgApplyOcs(c, h, &list);
  dwgAddObject(c, h, list);
}

// The exact comparison matters: a mesh vertex carries 128 too, together with 64, and must not be
// taken for a face.
bool isFace(const VertexRecord& v) { return v.flags == 128; }
bool isMeshVertex(const VertexRecord& v) { return (v.flags & 128) && (v.flags & 64); }

// Overwrites the whole record, edge flags included, so flags have to be set after this call.
void setFace(MeshFace* f, int32_t a, int32_t b, int32_t cc) {
  *f = MeshFace{};
  f->vertex[0] = a, f->vertex[1] = b, f->vertex[2] = cc;
}

// The array sizes are fixed here, so callers must count vertices and triangles beforehand.
// Attributes come from the stored header because the mesh is built only at the seqend.
Handle newMesh(DwgImportContext* c, int32_t vertices, int32_t faces) {
  const StrokeAttributes stroke = dwgAttributeTriple(c, &c->polylineHeader);
  Handle mesh = objNewMesh(vertices, faces, &stroke);
  if (mesh) dwgSolidFill(c, &c->polylineHeader, mesh);
  return mesh;
}

// Call this once both arrays are filled, because the check reads the faces and the bounds depend
// on the vertices.
void finishMesh(DwgImportContext* c, Handle mesh) {
  if (dwgCompleteMesh(mesh)) {
    objUpdateBounds(mesh);
    dwgAddObject(c, &c->polylineHeader, mesh);
  } else {
    dwgDeleteList(&mesh);
  }
}

void buildPolyfaceMesh(DwgImportContext* c) {
  std::vector<int32_t> vertexIndex;  // the list position of each mesh vertex
  for (size_t i = 0; i < c->vertexList.size(); ++i)
    if (isMeshVertex(c->vertexList[i])) vertexIndex.push_back(int32_t(i));
  const int32_t n = int32_t(vertexIndex.size());
  // Faces whose indices leave the vertex list are dropped.
  auto valid = [n](int32_t i) { return i != 0 && std::abs(i) <= n; };
  // This pass only counts, with two triangles for a four-cornered face. The filling pass below
  // repeats the same tests, and the two must stay in step, or the faces would no longer fit the
  // array.
  int32_t triangles = 0;
  bool dropped = false;
  for (const VertexRecord& v : c->vertexList) {
    // A face with a zero among its first three indices is passed over without setting dropped, so
    // it causes no log entry.
    if (!isFace(v) || !v.face[0] || !v.face[1] || !v.face[2]) continue;
    if (!valid(v.face[0]) || !valid(v.face[1]) || !valid(v.face[2]) || (v.face[3] && !valid(v.face[3]))) {
      dropped = true;
      continue;
    }
    triangles += v.face[3] ? 2 : 1;
  }
  if (dropped) cfgLogMessage(0, nullptr, kLogFaultyPolylinePoint, 1, 0);
  Handle mesh = newMesh(c, n, triangles);
  if (!mesh) return;
  auto* m = objAs<MeshObject>(mesh);
  Point3* vertices = memHandleAs<Point3>(m->vertices);
  MeshFace* faces = memHandleAs<MeshFace>(m->faces);
  for (int32_t i = 0; i < n; ++i) {
    const VertexRecord& v = c->vertexList[size_t(vertexIndex[size_t(i)])];
    vertices[i] = Point3{v.x, v.y, v.z};
  }
  int32_t f = 0;
  for (const VertexRecord& v : c->vertexList) {
    if (!isFace(v) || !v.face[0] || !v.face[1] || !v.face[2]) continue;
    if (!valid(v.face[0]) || !valid(v.face[1]) || !valid(v.face[2]) || (v.face[3] && !valid(v.face[3]))) continue;
    // Indices count from 1 among the mesh vertices and may be negative; the sign is discarded.
    // Corners 1, 2, 3, 4 become the triangles (0,1,2) and (0,2,3).
    const int32_t i1 = std::abs(v.face[0]) - 1, i2 = std::abs(v.face[1]) - 1, i3 = std::abs(v.face[2]) - 1;
    setFace(&faces[f], i1, i2, i3);
    if (v.face[3]) {
      // Edge e runs from corner e to the next one, so the diagonal is edge 2 of the first triangle
      // and edge 0 of the second.
      faces[f].edgeFlags[2] = kEdgeHidden;
      setFace(&faces[++f], i1, i3, std::abs(v.face[3]) - 1);
      faces[f].edgeFlags[0] = kEdgeHidden;
    }
    ++f;
  }
  finishMesh(c, mesh);
}

// False (and the mesh reported) for the spline surfaces.
bool reportSurface(DwgImportContext* c) {
  const int16_t type = c->polylineData.surfaceType;
  if (type & 5) {
    dwgReportUnconvertedEntity(c, "B-Spline-Surface of order 2");
    return false;
  }
  if (type & 6) {
    dwgReportUnconvertedEntity(c, "B-Spline-Surface of order 3");
    return false;
  }
  return true;
}

void buildPolygonMesh(DwgImportContext* c) {
  if (!reportSurface(c)) return;
  const int32_t M = c->polylineData.mCount, N = c->polylineData.nCount;
  std::vector<Point3> kept;
  const bool frame = c->polylineData.surfaceType & 8;
  for (const VertexRecord& v : c->vertexList)
    if (frame ? ((v.flags & 64) && (v.flags & 16)) : (v.flags & 64) != 0) kept.push_back(Point3{v.x, v.y, v.z});
  // The copy and the index arithmetic below rely on exactly M * N vertices. The product is taken
  // in 64 bits so that large counts cannot overflow before the comparison.
  if (M < 1 || N < 1 || int64_t(kept.size()) != int64_t(M) * N) {
    cfgLogMessage(0, nullptr, kLogFaultyPolylinePoint, 1, 0);
    return;
  }
  const bool closedM = c->polylineData.flags & 1, closedN = c->polylineData.flags & 32;
  // An open 3 by 4 grid has 2 * 3 cells and so 12 triangles; closing a direction adds the cells
  // that lead back to its start.
  const int32_t rows = closedM ? M : M - 1, columns = closedN ? N : N - 1;
  Handle mesh = newMesh(c, M * N, rows * columns * 2);
  if (!mesh) return;
  auto* m = objAs<MeshObject>(mesh);
  std::copy(kept.begin(), kept.end(), memHandleAs<Point3>(m->vertices));
  MeshFace* faces = memHandleAs<MeshFace>(m->faces);
  int32_t f = 0;
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < columns; ++j) {
      // With N = 4 the first cell has a = 0, b = 4, cc = 5 and d = 1, split into (0,4,5) and
      // (5,1,0). The diagonal is edge 2 in both.
      const int32_t a = i * N + j;
      int32_t b = a + N, cc = b + 1, d = a + 1;
      const bool lastColumn = j == N - 1, lastRow = i == M - 1;
      if (lastColumn) cc = (i + 1) * N, d = i * N;
      if (lastRow) b = j, cc = j + 1;
      // The wrapped cases arise only in closed directions. This one must come last, since the row
      // case has just set cc to N. In a 3 by 4 grid closed both ways, a = 11 gets b = 3, cc = 0
      // and d = 8.
      if (lastRow && lastColumn) b = N - 1, cc = 0, d = i * N;
      setFace(&faces[f], a, b, cc);
      faces[f++].edgeFlags[2] = kEdgeHidden;
      setFace(&faces[f], cc, d, a);
      faces[f++].edgeFlags[2] = kEdgeHidden;
    }
  finishMesh(c, mesh);
}

}  // namespace

// Validates the corner indices, then hides the edges that triangles share. Counting needs a full
// pass of its own, because a later triangle can turn an earlier edge into a shared one. Flags are
// only ever added, so diagonals hidden by the builders stay hidden, and on a false return no face
// has been changed.
bool dwgCompleteMesh(Handle mesh) {
  auto* m = objAs<MeshObject>(mesh);
  if (!m || m->faceCount < 0 || m->vertexCount < 0) return false;
  MeshFace* faces = memHandleAs<MeshFace>(m->faces);
  if (m->faceCount > 0 && !faces) return false;
  std::map<std::pair<int32_t, int32_t>, int> uses;
  // Sorting the ends makes 0-2 and 2-0 the same edge, as neighbouring triangles may walk it in
  // opposite directions.
  auto key = [](int32_t a, int32_t b) { return std::make_pair(std::min(a, b), std::max(a, b)); };
  for (int32_t f = 0; f < m->faceCount; ++f)
    for (int e = 0; e < 3; ++e) {
      const int32_t a = faces[f].vertex[e], b = faces[f].vertex[(e + 1) % 3];
      if (a < 0 || b < 0 || a >= m->vertexCount || b >= m->vertexCount) return false;
      ++uses[key(a, b)];
    }
  for (int32_t f = 0; f < m->faceCount; ++f)
    for (int e = 0; e < 3; ++e)
      if (uses[key(faces[f].vertex[e], faces[f].vertex[(e + 1) % 3])] > 1) faces[f].edgeFlags[e] = kEdgeHidden;
  return true;
}

// Header and data are copied because they are needed again at the seqend. A polyline that is still
// open is discarded with its vertices.
void dwgBeginPolyline(DwgImportContext* c, const KitEntityHeader* h, const KitPolylineData* d) {
  c->vertexList.clear();
  c->polylineOpen = 1;
  c->polylineHeader = *h;
  c->polylineData = *d;
}

// Widths are scaled along with the point, while the bulge is a ratio and stays as it is. Vertices
// that arrive with no polyline open are ignored.
void dwgAddVertex(DwgImportContext* c, const KitVertexData* d) {
  if (!c->polylineOpen) return;
  VertexRecord v{};
  const Point3 p = dwgScaled(d->location, c->scale);
  v.x = p.x, v.y = p.y, v.z = p.z;
  v.flags = d->flags;
  v.startWidth = float(d->startWidth * c->scale);
  v.endWidth = float(d->endWidth * c->scale);
  v.bulge = float(d->bulge);
  v.tangent = float(d->tangentDirection);
  for (int i = 0; i < 4; ++i) v.face[i] = d->faceIndices[i];
  c->vertexList.push_back(v);
}

// While pendingSeqends is above zero a seqend only lowers it and leaves the open polyline alone:
// with a count of 2, the third seqend is the one that converts.
void dwgConvertSeqend(DwgImportContext* c) {
  if (c->pendingSeqends > 0) {
    --c->pendingSeqends;
    return;
  }
  if (!c->polylineOpen) {
    dwgReportUnconvertedEntity(c, "Seqend");
    return;
  }
  // Cleared ahead of the early returns, so that stray vertices cannot join a polyline that was
  // skipped.
  c->polylineOpen = 0;
  if (!dwgClassEnabled(c, kitTypePolyline)) return;
  if (c->vertexList.empty()) {
    cfgLogMessage(0, nullptr, kLogPolylineWithoutVertex, 1, 0);
    return;
  }
  const int16_t flags = c->polylineData.flags;
  if (flags & 64) return buildPolyfaceMesh(c);
  if (flags & 16) return buildPolygonMesh(c);
  const Point3 elevation = dwgScaled(c->polylineData.elevation, c->scale);
  // Curve- and spline-fit polylines draw through their fit vertices, not
  // their frame.
  std::vector<BuilderVertex> v;
  for (const VertexRecord& r : c->vertexList) {
    if (r.flags & 16) continue;
    BuilderVertex b;
    // A planar polyline takes the one elevation for all its vertices and ignores their own z.
    b.point = Point3{r.x, r.y, (flags & 8) ? r.z : elevation.z};
    b.bulge = r.bulge;
    b.startWidth = r.startWidth;
    b.endWidth = r.endWidth;
    v.push_back(b);
  }
  const bool threeD = flags & 8;
  // 3-D polylines have no bulges, and their vertices are already in world coordinates, so both
  // options are turned off for them.
  addPolyline(c, &c->polylineHeader, buildPolyline(c, &c->polylineHeader, v, flags & 1, !threeD), !threeD);
}

void dwgConvertLwPolyline(DwgImportContext* c, const KitEntityHeader* h, const KitLwPolylineData* d) {
  std::vector<BuilderVertex> v;
  for (const KitLwVertex& x : d->vertices) {
    BuilderVertex b;
    b.point = Point3{float(x.x * c->scale), float(x.y * c->scale), float(d->elevation * c->scale)};
    b.bulge = x.bulge;
    // A positive constant width overrides the widths of the vertices; zero or less leaves them in
    // force.
    const double w = d->constantWidth > 0 ? d->constantWidth : 0;
    b.startWidth = (w > 0 ? w : x.startWidth) * c->scale;
    b.endWidth = (w > 0 ? w : x.endWidth) * c->scale;
    v.push_back(b);
  }
  addPolyline(c, h, buildPolyline(c, h, v, d->flags & 1, true), true);
}

// Builds the outline edge by edge, since an edge may be invisible on its own. Bit e of
// invisibleEdges stands for the edge from corner e to the next, so a value of 5 hides edges 0 and
// 2.
void dwgConvertFace3d(DwgImportContext* c, const KitEntityHeader* h, const KitCornersData* d) {
  const StrokeAttributes stroke = dwgAttributeTriple(c, h);
  Point3 p[4];
  for (int i = 0; i < 4; ++i) p[i] = dwgScaled(d->corners[i], c->scale);
  auto edgeStroke = [&](int edge) {
    StrokeAttributes s = stroke;
    if (d->invisibleEdges & (1 << edge)) s.penId = kNoPen;
    return s;
  };
  const StrokeAttributes s0 = edgeStroke(0);
  Handle l = objNewLine(&p[0], &p[1], &s0);
  if (!l) return;
  for (int e = 1; e < 4; ++e) {
    const StrokeAttributes s = edgeStroke(e);
    // The stroke passed with a point belongs to the segment that leads to it. For e = 3 the
    // remainder gives corner 0, which closes the face.
    if (objAppendPoint(l, kAppendAtEnd, &p[(e + 1) % 4], &s) != resOk) {
      dwgDeleteList(&l);
      return;
    }
  }
  dwgAddObject(c, h, l);
}
