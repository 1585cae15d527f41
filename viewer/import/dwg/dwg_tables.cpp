// The drawing-table services of the importer: colours of the standard index
// palette and true colours as document colours, one pen per colour and
// lineweight, line types as line styles, layers, the object coordinate
// system and the transformation of converted objects.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "viewer/base/strings16.h"
#include "viewer/doc/colours.h"
#include "viewer/doc/document.h"
#include "viewer/doc/line_tables.h"
#include "viewer/doc/pens.h"
#include "viewer/import/dwg/dwg_context.h"
#include "viewer/model/bounds.h"
#include "viewer/model/dispose.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/record.h"
#include "viewer/model/transform.h"

namespace {

// Turns an entity's colour, lineweight and line type into entries of the document's tables, and
// provides layers, matrices and the transformation of finished objects. Values that refer to the
// block or layer are resolved first, then looked up in the maps of the import context, and a new
// table entry is made on a miss. dwgAttributeTriple gets the colour before the pen, because the
// pen is keyed by the colour's id. A failed append sets tablesFailed and yields a default id, so
// conversion goes on. Matrices act on row vectors, with the translation in elements 12 to 14.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void setName(char16_t* out, const char* name) {
  int i = 0;
  for (; name[i] && i < kTableNameLength - 1; ++i) out[i] = static_cast<unsigned char>(name[i]);
  out[i] = 0;
}

// The layer of an entity, with what a block hands down to layer-"0" entities.
const KitLayer* entityLayer(const DwgImportContext* c, const KitEntityHeader* h) {
  // If the inherited layer is not in the drawing, the entity falls back to layer "0" itself. The
  // result can be null, and callers supply their own default.
  if (h->layer == "0" && !c->block.inheritedLayer.empty()) {
    if (const KitLayer* l = kitFindLayer(c->drawing, c->block.inheritedLayer)) return l;
  }
  return kitFindLayer(c->drawing, h->layer);
}

}  // namespace

// ---- colours ----

uint32_t dwgAciToRgb(int index) {
  static const uint32_t kFirst[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                      0x0000FF, 0xFF00FF, 0x000000, 0x808080, 0xC0C0C0};
  if (index < 0 || index > 255) return 0;
  if (index < 10) return kFirst[index];
  if (index >= 250) {
    // Indices 250 to 255 rise from 0.2 to 1.0 in steps of 0.16: 250 gives 51, and 251 gives 91,
    // since 91.8 is rounded down. The small addend keeps a product just under a whole number from
    // losing one.
    const int grey = static_cast<int>(std::floor((0.2 + (index - 250) * 0.16) * 255.0 + 1e-9));
    const int g = std::min(grey, 255);
    return uint32_t(g) << 16 | uint32_t(g) << 8 | uint32_t(g);
  }
  // 24 hues of 15 degrees, each in five values, full and half saturated.
  static const double kValue[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
  // Index 41 is hue 3 (45 degrees), variant 1: v = 1, s = 0.5, h = 0.75, so sector 0 with p = 0.5
  // and t = 0.875, which gives 255, 223, 127.
  const int hue = (index - 10) / 10, variant = index % 10;
  const double v = kValue[variant / 2], s = (variant & 1) ? 0.5 : 1.0;
  const double h = hue * 15.0 / 60.0;
  const int sector = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r = 0, g = 0, b = 0;
  switch (sector) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  auto channel = [](double x) { return static_cast<uint32_t>(std::floor(x * 255.0 + 1e-9)); };
  return channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Colour 0 takes the block's colour and 256 the layer's, with 7 where there is none. Other values
// pass through with their sign, which dwgEntityColourId removes.
int16_t dwgResolveEntityColour(const DwgImportContext* c, const KitEntityHeader* h) {
  int16_t colour = h->colour;
  if (colour == 0) return c->block.blockDepth > 0 ? c->block.inheritedColour : 7;
  if (colour == 256) {
    const KitLayer* layer = entityLayer(c, h);
    return layer ? layer->colour : 7;
  }
  return colour;
}

namespace {

// Failures return kColourModelUnset and are not cached, so the next call with the same key tries
// again.
int32_t colourIdFor(DwgImportContext* c, int32_t key, uint32_t rgb, const char* name) {
  auto found = c->colourIds.find(key);
  if (found != c->colourIds.end()) return found->second;
  AttributeTableSet* set = docTablesOf(c->document);
  if (!set) return kColourModelUnset;
  ColourEntry e{};
  e.components[0] = float((rgb >> 16) & 255) / 255.0f;
  e.components[1] = float((rgb >> 8) & 255) / 255.0f;
  e.components[2] = float(rgb & 255) / 255.0f;
  e.model = kColourRgb;
  e.tint = 1.0f;
  e.id = tblFreeColourId(set);
  setName(e.name, name);
  if (e.id == 0 || !tblAppendColour(set, &e)) {
    c->tablesFailed = true;
    return kColourModelUnset;
  }
  c->colourIds.emplace(key, e.id);
  return e.id;
}

}  // namespace

namespace {

// Colour 7 is the drawing's foreground, white on the screen of the program
// that wrote it and black on paper; writers that give it as the true colour
// white too mean that colour 7.
int32_t ownTrueColour(int aci, int32_t trueColour) {
  return std::abs(aci) == 7 && (uint32_t(trueColour) & 0xFFFFFF) == 0xFFFFFF ? -1 : trueColour;
}

}  // namespace

int32_t dwgEntityColourId(DwgImportContext* c, const KitEntityHeader* h) {
  char name[32];
  // A true colour wins over the index. The entity's own comes first, then the block's for colour 0
  // and the layer's for 256; each passes through ownTrueColour, so a white 7 ends up on the index
  // path and becomes black.
  int32_t trueColour = h->trueColour >= 0 ? ownTrueColour(h->colour, h->trueColour) : -1;
  if (h->colour == 0 && c->block.blockDepth > 0 && trueColour < 0)
    trueColour = ownTrueColour(c->block.inheritedColour, c->block.inheritedTrueColour);
  if (h->colour == 256 && trueColour < 0) {
    if (const KitLayer* layer = entityLayer(c, h)) trueColour = ownTrueColour(layer->colour, layer->trueColour);
  }
  if (trueColour >= 0) {
    const uint32_t rgb = uint32_t(trueColour) & 0xFFFFFF;
    std::snprintf(name, sizeof name, "RGB %u %u %u", rgb >> 16, (rgb >> 8) & 255, rgb & 255);
    // Bit 24 keeps true colours apart from index colours in the shared map: RGB 0, 0, 5 has key
    // 0x1000005, index 5 has key 5.
    return colourIdFor(c, int32_t(0x1000000 | rgb), rgb, name);
  }
  // A negative colour counts by its absolute value, -3 as 3. What still lies outside 1 to 255,
  // such as an inherited 256, becomes 7.
  int index = std::abs(dwgResolveEntityColour(c, h));
  if (index < 1 || index > 255) index = 7;
  std::snprintf(name, sizeof name, "ACI %d", index);
  return colourIdFor(c, index, dwgAciToRgb(index), name);
}

void dwgEntityColour(DwgImportContext* c, const KitEntityHeader* h, ColourDescriptor* colour) {
  *colour = ColourDescriptor{};
  colour->model = dwgEntityColourId(c, h);
  colour->tint = 1.0f;
}

void dwgSolidFill(DwgImportContext* c, const KitEntityHeader* h, Handle object) {
  ColourDescriptor colour;
  dwgEntityColour(c, h, &colour);
  FillDescriptor fill;
  objInitFill(&fill);
  objSetSolidFill(&fill, &colour);
  objSetFill(object, &fill);
}

// ---- pens and line styles ----

namespace {

int16_t resolveLineweight(const DwgImportContext* c, const KitEntityHeader* h) {
  int16_t weight = h->lineweight;
  // The order lets values chain: an entity at -2 in a block whose lineweight is -1 goes on to the
  // layer, and a layer that itself holds -1 or -2 ends at -3, the importer's default.
  if (weight == -2) weight = c->block.blockDepth > 0 ? c->block.inheritedLineweight : -3;
  if (weight == -1) {
    const KitLayer* layer = entityLayer(c, h);
    weight = layer ? layer->lineweight : -3;
    if (weight == -2 || weight == -1) weight = -3;
  }
  if (weight == -3) weight = c->defaultLineweight;
  return weight;
}

int32_t penFor(DwgImportContext* c, int32_t colourId, int16_t lineweight) {
  // One pen is kept per colour id and lineweight. Weights are hundredths, so 25 gives a width of
  // 0.25, and zero or less becomes the hairline width.
  const auto key = std::make_pair(colourId, int32_t(lineweight));
  auto found = c->penIds.find(key);
  if (found != c->penIds.end()) return found->second;
  AttributeTableSet* set = docTablesOf(c->document);
  if (!set) return kNoPen;
  PenEntry pen{};
  pen.id = tblFreePenId(set);
  char name[48];
  std::snprintf(name, sizeof name, "Pen %d %.2f", colourId, lineweight > 0 ? lineweight / 100.0 : 0.0);
  setName(pen.name, name);
  pen.width = lineweight > 0 ? float(lineweight / 100.0) : kDwgHairlineWidth;
  pen.colour.model = colourId;
  pen.colour.tint = 1.0f;
  pen.lineStyleId = 1;
  pen.dashId = kUnsetDash;
  pen.replacementPenId = pen.id;
  ColourEntry entry{};
  // The display colour is read back from the colour table, so the colour has to be there before
  // its pen is made.
  tblCopyColour(set, &entry, colourId);
  float rgb[3] = {entry.components[0], entry.components[1], entry.components[2]};
  uint16_t rgb8[3];
  tblRgbFloatToRgb8Clamped(rgb, rgb8);
  pen.displayColour = RGBColor16{rgb8[0], rgb8[1], rgb8[2]};
  if (pen.id == 0 || !tblAppendPen(set, &pen)) {
    c->tablesFailed = true;
    return kNoPen;
  }
  c->penIds.emplace(key, pen.id);
  return pen.id;
}

}  // namespace

// Style 1 is the answer whenever no pattern can be drawn: for an empty, CONTINUOUS or unknown
// name, a line type without elements, or a failure.
int32_t dwgLineStyleFor(DwgImportContext* c, const std::string& lineTypeName, double entityScale) {
  const std::string name = upper(lineTypeName);
  if (name.empty() || name == "CONTINUOUS") return 1;
  const KitLineType* type = kitFindLineType(c->drawing, name);
  if (!type) return 1;
  std::vector<double> lengths;
  for (double e : type->elements) lengths.push_back(e);
  if (lengths.empty()) return 1;
  const float factor = float(kitLtScale(c->drawing) * entityScale * c->scale);
  // The scale is part of the key because the lengths are stored already scaled; one line type used
  // at two scales yields two styles.
  const auto key = std::make_pair(name, factor);
  auto found = c->lineStyleIds.find(key);
  if (found != c->lineStyleIds.end()) return found->second;
  AttributeTableSet* set = docTablesOf(c->document);
  if (!set) return 1;
  LineStyleEntry style{};
  style.id = tblFreeLineStyleId(set);
  setName(style.name, type->name.c_str());
  style.startKind = kLineEndNone;
  style.endKind = kLineEndNone;
  style.factor = 1.0f;
  bool anyDash = false, anyDot = false;
  for (double e : lengths) {
    anyDash = anyDash || e > 1e-9;
    anyDot = anyDot || std::fabs(e) <= 1e-9;
  }
  const bool onlyDots = anyDot && !anyDash;
  // Dashes (> 0), dots (0) and gaps (< 0, also shapes and texts, which the
  // kit gives as their gap) as dash and gap pairs. A dash pattern of the
  // document starts with a dash and has no empty lengths: a pattern that
  // opens with a gap starts at its first dash instead (the gap moves to its
  // end), a dot among dashes is a dash of a tenth of the shortest gap, and
  // dashes or gaps in a row are one.
  double shortestGap = 0;
  for (double e : lengths)
    if (e < 0 && (shortestGap == 0 || -e < shortestGap)) shortestGap = -e;
  // Elements -2, 5, -1 rotate to 5, -1, -2 and then join to the pair 5 and 3. If there is no dash
  // or dot at all, first equals the size and the rotation changes nothing.
  const size_t first = size_t(std::find_if(lengths.begin(), lengths.end(), [](double e) { return e >= 0; }) -
                              lengths.begin());
  std::rotate(lengths.begin(), lengths.begin() + std::ptrdiff_t(std::min(first, lengths.size())), lengths.end());
  std::vector<float> pairs;
  for (size_t i = 0; i < lengths.size();) {
    double dash = 0, gap = 0;
    // With 5, -2, 0, -2 the shortest gap is 2, so the dot becomes a dash of 0.2 and the pairs are
    // 5, 2 and 0.2, 2 before scaling.
    for (; i < lengths.size() && lengths[i] >= 0; ++i) dash += lengths[i] > 0 ? lengths[i] : shortestGap / 10;
    while (i < lengths.size() && lengths[i] < 0) gap -= lengths[i++];
    pairs.push_back(float(dash * factor));
    pairs.push_back(float(gap * factor));
  }
  const bool usable = pairs.size() >= 2 && std::all_of(pairs.begin(), pairs.end(), [](float v) { return v > 0; });
  if (onlyDots) {
    style.patternKind = kPatternDotted;
    style.lengths[0] = float(type->patternLength * factor);
  } else if (!usable) {
    return 1;  // a pattern without dashes or without gaps draws solid
  } else {
    style.patternKind = kPatternDashed;
    for (size_t i = 0; i < pairs.size() && i < 6; ++i) style.lengths[i] = pairs[i];
  }
  if (style.id == 0 || !tblAppendLineStyle(set, &style)) {
    c->tablesFailed = true;
    return 1;
  }
  c->lineStyleIds.emplace(key, style.id);
  return style.id;
}

StrokeAttributes dwgAttributeTriple(DwgImportContext* c, const KitEntityHeader* h) {
  const int32_t colourId = dwgEntityColourId(c, h);
  StrokeAttributes stroke{colourId == kColourModelUnset ? kNoPen : penFor(c, colourId, resolveLineweight(c, h)), 1,
                          -256};
  std::string lineType = upper(h->lineType);
  // Outside a block BYBLOCK becomes empty and so falls through to the layer, as does an inherited
  // BYLAYER.
  if (lineType == "BYBLOCK") lineType = c->block.blockDepth > 0 ? c->block.inheritedLineType : "";
  if (lineType.empty() || lineType == "BYLAYER") {
    const KitLayer* layer = entityLayer(c, h);
    lineType = layer ? layer->lineType : "";
  }
  stroke.lineStyleId = dwgLineStyleFor(c, lineType, h->lineTypeScale);
  return stroke;
}

// ---- layers ----

bool dwgCreateLayers(DwgImportContext* c) {
  // Fills c->layers under upper-case names; of names that differ only in case, the first one wins.
  // A layer of that name already in the document is reused. On false, the layers made so far stay.
  kitRewindTable(c->drawing, kitLayerTable);
  while (const KitLayer* l = kitNextLayer(c->drawing)) {
    const std::string key = upper(l->name);
    if (c->layers.count(key)) continue;
    std::u16string name = kitDecodeText(c->drawing, l->name);
    if (name.size() >= kLayerNameLength) name.resize(kLayerNameLength - 1);
    Handle layers = nullptr;
    docGetLayerList(c->document, &layers);
    Handle layer = layFindByName(layers, name.c_str());
    if (!layer) layer = layNew(c->document, name.c_str());
    if (!layer) return false;
    // A cleared bit leaves the visibility alone, so a reused layer stays as the document had it.
    if (l->flags & 1) laySetVisible(c->document, layer, 0);
    c->layers.emplace(key, layer);
  }
  return true;
}

// ---- matrices and transformation ----

Matrix4 dwgMultiply(const Matrix4& a, const Matrix4& b) {
  // With row vectors the left factor acts first: scaling by 2 times a shift of 10 takes x = 3 to
  // 16, the other order to 26.
  Matrix4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  return r;
}

Matrix4 dwgTranslation(double x, double y, double z) {
  Matrix4 m{};
  geoIdentityMatrix4(&m);
  m.m[12] = x, m.m[13] = y, m.m[14] = z;
  return m;
}

Matrix4 dwgScaling(double x, double y, double z) {
  Matrix4 m{};
  geoIdentityMatrix4(&m);
  m.m[0] = x, m.m[5] = y, m.m[10] = z;
  return m;
}

Matrix4 dwgRotationZ(double a) {
  Matrix4 m{};
  geoIdentityMatrix4(&m);
  m.m[0] = std::cos(a), m.m[1] = std::sin(a);
  m.m[4] = -std::sin(a), m.m[5] = std::cos(a);
  return m;
}

// Computes in double and rounds to float once per coordinate. The fourth column is ignored, so the
// matrix must be affine.
Point3 dwgApply(const Matrix4& m, const Point3& p) {
  const double x = p.x, y = p.y, z = p.z;
  return Point3{float(x * m.m[0] + y * m.m[4] + z * m.m[8] + m.m[12]),
                float(x * m.m[1] + y * m.m[5] + z * m.m[9] + m.m[13]),
                float(x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14])};
}

// The rows are the object system's axes in world coordinates. Extrusion (0, 0, -1) gives x axis
// (-1, 0, 0) and y axis (0, 1, 0), so (2, 3, 0) becomes (-2, 3, 0). A vector without length yields
// the identity.
Matrix4 dwgOcsMatrix(const KitPoint& extrusion) {
  double nx = extrusion.x, ny = extrusion.y, nz = extrusion.z;
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  Matrix4 m{};
  geoIdentityMatrix4(&m);
  if (len < 1e-12) return m;
  nx /= len, ny /= len, nz /= len;
  // The arbitrary-axis algorithm: Ax = Wy x N near the poles, else Wz x N.
  double ax, ay, az;
  if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) {
    ax = nz, ay = 0, az = -nx;  // (0, 1, 0) x N
  } else {
    ax = -ny, ay = nx, az = 0;  // (0, 0, 1) x N
  }
  const double al = std::sqrt(ax * ax + ay * ay + az * az);
  ax /= al, ay /= al, az /= al;
  const double bx = ny * az - nz * ay, by = nz * ax - nx * az, bz = nx * ay - ny * ax;
  m.m[0] = ax, m.m[1] = ay, m.m[2] = az;
  m.m[4] = bx, m.m[5] = by, m.m[6] = bz;
  m.m[8] = nx, m.m[9] = ny, m.m[10] = nz;
  return m;
}

namespace {

// Point-based kinds are changed in place and leave *replacement null; the default case may hand
// back a new object, which the caller must put in the old one's place.
void transformObject(HWND document, Handle h, const Matrix4& m, Handle* replacement, int depth) {
  *replacement = nullptr;
  GraphicObject* o = objRecord(h);
  switch (o->kind) {
    case ObjKindPolyline:
    case ObjKindPointList:
    case ObjKindRectangle:
    case ObjKindPolygon: {
      auto* p = objAs<PointObject>(h);
      p->start = dwgApply(m, p->start);
      for (int32_t i = 0; i < objCheckedCount(h); ++i) {
        auto* e = static_cast<PointElement*>(objGetElement(h, i));
        e->point = dwgApply(m, e->point);
      }
      objUpdateBounds(h);
      return;
    }
    case ObjKindBezierPath: {
      auto* p = objAs<PathObject>(h);
      p->start = dwgApply(m, p->start);
      for (int32_t i = 0; i < objCheckedCount(h); ++i) {
        auto* s = static_cast<PathSegment*>(objGetElement(h, i));
        s->control1 = dwgApply(m, s->control1);
        s->control2 = dwgApply(m, s->control2);
        s->end = dwgApply(m, s->end);
      }
      // The lines a pattern hatch's outline clips go with it.
      if (o->firstChild && depth < kMaxTreeDepth) dwgTransformList(document, &o->firstChild, m);
      objUpdateBounds(h);
      return;
    }
    case ObjKindMesh: {
      auto* mesh = objAs<MeshObject>(h);
      Point3* v = memHandleAs<Point3>(mesh->vertices);
      for (int32_t i = 0; v && i < mesh->vertexCount; ++i) v[i] = dwgApply(m, v[i]);
      objUpdateBounds(h);
      return;
    }
    case ObjKindGroup: {
      if (depth < kMaxTreeDepth) dwgTransformList(document, &o->firstChild, m);
      objUpdateBounds(h);
      return;
    }
    default: {
      // Ellipses and texts: the model's transformation onto the drawing plane.
      geoSetCurrentMatrix4(&m);
      // The current matrix is shared state, set just for these calls and reset before leaving, so
      // that no later object is transformed by it.
      objPrepareTransform(h);
      objApplyCurrentTransform(document, h, replacement);
      geoResetCurrentMatrix4();
      return;
    }
  }
}

}  // namespace

void dwgTransformList(HWND document, Handle* list, const Matrix4& m) {
  Handle parent = *list ? objRecord(*list)->parent : nullptr;
  for (Handle h = *list; h;) {
    // Read before h is replaced, since its links are cleared by then.
    Handle next = objNext(h);
    Handle replacement = nullptr;
    transformObject(document, h, m, &replacement, 0);
    if (replacement) {
      // The new object goes in beside the old one before that is unlinked, which keeps its place
      // in the list. Replacing the first object can change *list.
      objListInsertAt(replacement, list, h, true);
      objListSetParent(replacement, parent);
      objListUnlink(h, list);
      Handle gone = h;
      objClearLinks(gone);
      objDelete(&gone, false, false, false);
    }
    h = next;
  }
}

void dwgApplyOcs(DwgImportContext* c, const KitEntityHeader* h, Handle* list) {
  if (!(h->flags & kitHasOcs) || !*list) return;
  dwgTransformList(c->document, list, dwgOcsMatrix(h->extrusion));
}

// Takes over the ellipse: the result is the replacement, the ellipse itself, or null after a
// failed transformation, and an ellipse that is not returned has been deleted.
Handle dwgFinishEllipse(HWND document, Handle ellipse, const Matrix4& m) {
  if (!ellipse) return nullptr;
  Handle replacement = nullptr;
  geoSetCurrentMatrix4(&m);
  const int32_t done = objApplyCurrentTransform(document, ellipse, &replacement);
  geoResetCurrentMatrix4();
  if (replacement) {
    dwgDeleteList(&ellipse);
    return replacement;
  }
  if (!done) dwgDeleteList(&ellipse);
  return ellipse;
}

Point3 dwgScaled(const KitPoint& p, double f) { return Point3{float(p.x * f), float(p.y * f), float(p.z * f)}; }

// Also sets the handle to null; dwgFinishEllipse relies on this to return null after deleting.
void dwgDeleteList(Handle* list) {
  if (*list) objDelete(list, false, false, false);
  *list = nullptr;
}

// Adding at the front reverses the order, so the object pushed last comes first.
void dwgPush(Handle object, Handle* list) { objListPushFront(object, list); }
