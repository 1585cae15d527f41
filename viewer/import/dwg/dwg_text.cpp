// Text entities and the clean-up of their texts.

#include "viewer/import/dwg/dwg_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "viewer/base/geometry/matrix.h"
#include "viewer/import/common/conversion_settings.h"
#include "viewer/import/dwg/dwg_context.h"
#include "viewer/model/record.h"
#include "viewer/port/fontlist.h"
#include "viewer/text/text.h"
#include "viewer/text/text_objects.h"
#include "viewer/text/text_styles.h"
#include "viewer/doc/document.h"

namespace {

constexpr size_t kMaxTextLength = 4096;

std::string upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// The font of a text style: the style-name map of the settings, else the
// family of a TrueType file, else a metric TrueType face for SHX fonts.
uint16_t styleFont(DwgImportContext* c, const KitTextStyle* style, const std::string& styleName) {
  std::u16string face;
  int16_t outStyle = 0;
  const std::u16string name = kitDecodeText(c->drawing, styleName);
  if (!cfgLookupMapping(c->format, kMappingKindFace, name.c_str(), 0, &face, &outStyle) &&
      upper(styleName) == "STANDARD")
    face = u"Arial";
  if (face.empty() && style) {
    std::string file = style->font;
    const size_t slash = file.find_last_of("/\\");
    if (slash != std::string::npos) file = file.substr(slash + 1);
    const size_t dot = file.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : upper(file.substr(dot));
    if (ext == ".TTF" || ext == ".TTC" || ext == ".OTF") face = kitDecodeText(c->drawing, file.substr(0, dot));
  }
  if (face.empty()) face = u"Arial";
  const uint16_t id = fntGetFontId(face.c_str());
  return id ? id : fntGetDefaultFontId();
}

// The document's text style named after the drawing's, with its font and
// its fixed height (none when it has no fixed height); kUnsetId when it
// cannot be made.
int32_t textStyleFor(DwgImportContext* c, const KitTextStyle* style, const std::string& styleName, uint16_t font) {
  const std::string key = upper(style ? style->name : styleName);
  if (key.empty()) return kUnsetId;
  if (auto found = c->textStyleIds.find(key); found != c->textStyleIds.end()) return found->second;
  TextStyleTable table{};
  if (!docGetTextStyleTable(c->document, &table)) return kUnsetId;
  std::u16string name = kitDecodeText(c->drawing, style ? style->name : styleName);
  if (name.size() >= kStyleNameLength) name.resize(kStyleNameLength - 1);
  int32_t id = kUnsetId;
  if (const int32_t existing = txtFindTextStyleByName(&table, name.c_str()); existing >= 0) {
    id = existing;
  } else {
    TextStyle s{};
    txtInitTextStyle(&s);
    s.id = txtNewTextStyleId(&table);
    std::copy(name.begin(), name.end(), s.name);
    s.name[name.size()] = 0;
    s.fontId = font;
    if (style && style->height > 0) s.size = float(style->height * c->scale * kPointsPerMm);
    if (txtAppendTextStyle(&table, &s)) {
      id = s.id;
      docSetTextStyleTable(c->document, &table);
    }
  }
  c->textStyleIds.emplace(key, id);
  return id;
}

struct Placement {
  Point3 position;
  double height = 0;       // millimetres
  double widthFactor = 1;
  double oblique = 0;      // radians
  double rotation = 0;
  int16_t generation = 0;
  uint16_t alignment = 1;  // 1 left, 2 right, 4 centre
  int16_t hAnchor = 0, vAnchor = 4;
  double wrapWidth = 0;    // millimetres, 0 none
  int32_t styleId = kUnsetId;  // the document style of the drawing's text style
  // The position and rotation are the world's (a paragraph text's point and
  // direction), not of the object's coordinate system.
  bool world = false;
};

void textAlignment(uint8_t horizontal, uint8_t vertical, Placement* p) {
  if (horizontal == 1) p->alignment = 4, p->hAnchor = 1;
  else if (horizontal == 2) p->alignment = 2, p->hAnchor = -1;
  else p->alignment = 1, p->hAnchor = 0;
  p->vAnchor = vertical == 1 ? 3 : vertical == 2 ? 2 : vertical == 3 ? 1 : 4;
}

// The text's linear transformation: width factor, slant, rotation, mirrors.
Matrix3 textMatrix(const Placement& p) {
  Matrix3 m{};
  geoIdentityMatrix3(&m);
  m.m[0] = p.widthFactor > 0 ? p.widthFactor : 1.0;
  m.m[3] = std::tan(p.oblique);
  if (std::fabs(p.rotation) >= 0.0001) {
    Matrix3 r{};
    geoIdentityMatrix3(&r);
    r.m[0] = std::cos(p.rotation), r.m[1] = std::sin(p.rotation);
    r.m[3] = -std::sin(p.rotation), r.m[4] = std::cos(p.rotation);
    Matrix3 out{};
    geoConcatMatrix3(&m, &r, &out);
    m = out;
  }
  if (p.generation & 2) m.m[0] = -m.m[0], m.m[3] = -m.m[3];
  if (p.generation & 4) m.m[1] = -m.m[1], m.m[4] = -m.m[4];
  return m;
}

Handle newTextObject(DwgImportContext* c, const KitEntityHeader* h, const Placement& p,
                     const std::vector<DwgMtextRun>& runs, uint16_t font) {
  Handle object = objAllocate(ObjKindText, 0);
  if (!object) return nullptr;
  auto* t = objAs<TextObject>(object);
  t->position = p.position;
  t->transform.m3 = textMatrix(p);
  TextAttributes a{};
  txtInitTextAttributes(&a);
  a.styleId = p.styleId;
  a.format.fontId = font;
  a.format.size = float(p.height * kPointsPerMm);
  a.alignment = p.alignment;
  a.hAnchor = p.hAnchor;
  a.vAnchor = p.vAnchor;
  ColourDescriptor colour;
  dwgEntityColour(c, h, &colour);
  a.colourB = colour;
  TextBox box{0, 0, 0, float(p.wrapWidth * kPointsPerMm)};
  TextRecord* record = nullptr;
  // The characters' colour is format data of the text: the entity's goes
  // with the first paragraph, each run of another colour adds a format node.
  const auto colourData = [&](const ColourDescriptor& characters) {
    Handle data = nullptr;
    const ColourDescriptor pair[2] = {a.colourA, characters};
    txtTextObjectHook(record, TextMsgNewFormat, &data, reinterpret_cast<intptr_t>(pair));
    return data;
  };
  Handle first = colourData(colour);
  bool ok = txtNewTextFromString(&record, &box, txtTextObjectHook, &a, first) == resOk;
  if (first) txtTextObjectHook(record, TextMsgFreeFormat, &first, 0);
  ColourDescriptor current = colour;
  for (size_t i = 0; ok && i < runs.size(); ++i) {
    const DwgMtextRun& r = runs[i];
    TextAttributes own = a;
    if (r.alignment) own.alignment = r.alignment;
    if (r.height > 0) own.format.size = float(r.height * c->scale * kPointsPerMm);
    if (!r.face.empty())
      if (const uint16_t id = fntGetFontId(r.face.c_str())) own.format.fontId = id;
    own.format.styleBits = uint16_t((r.bold ? 1 : 0) | (r.italic ? 2 : 0));
    if (r.colour >= 0 || r.trueColour >= 0) {
      KitEntityHeader coloured = *h;
      coloured.colour = int16_t(r.colour >= 0 ? r.colour : coloured.colour);
      coloured.trueColour = r.trueColour;
      dwgEntityColour(c, &coloured, &own.colourB);
    }
    if (std::memcmp(&own.colourB, &current, sizeof current) != 0) {
      Handle data = colourData(own.colourB);
      TextNode* node = nullptr;
      ok = data && txtNewFormatNode(&node, 1, data) == resOk && txtAppendChild(txtLastNode(record->first), node) == resOk;
      if (data) txtTextObjectHook(record, TextMsgFreeFormat, &data, 0);
      current = own.colourB;
    }
    ok = ok && txtAppendCharacters(record, r.text.c_str(), int32_t(r.text.size()), &own) == resOk;
  }
  if (!ok) {
    if (record) txtDisposeTextNodes(&record);
    memDisposeHandle(object);
    return nullptr;
  }
  t->text = record->handle;
  TextObjectFields f{};
  f.hAnchor = p.hAnchor;
  f.vAnchor = p.vAnchor;
  f.boxFitsText = p.wrapWidth > 0 ? 0 : 1;
  f.boxWidth = float(p.wrapWidth);
  f.frameWidth = -256.0f;
  f.frameColour.model = kColourModelUnset;
  f.backgroundColour.model = kColourModelUnset;
  txtSetObjectFields(object, &f);
  txtUpdateTextObject(object);
  return object;
}

// Places the text (and its copy lifted by the thickness) in the entity's
// object coordinate system and adds it.
void placeText(DwgImportContext* c, const KitEntityHeader* h, Placement p, const std::vector<DwgMtextRun>& text,
               uint16_t font) {
  Matrix4 ocs{};
  geoIdentityMatrix4(&ocs);
  if (h->flags & kitHasOcs) ocs = dwgOcsMatrix(h->extrusion);
  const bool thick = std::fabs(h->thickness) > 0.0001;
  for (int copy = 0; copy < (thick ? 2 : 1); ++copy) {
    Placement q = p;
    if (copy == 1) q.position.z += float(h->thickness);
    const Point3 local = q.position;
    if (!p.world) q.position = dwgApply(ocs, local);
    if ((h->flags & kitHasOcs) && p.world) {
      // Seen from below the extrusion, the text's y axis (the extrusion
      // across its direction) points down the page: it is mirrored about
      // its direction. The matrix mirrors the page's y after turning, so
      // the turn goes the other way.
      if (h->extrusion.z < 0) q.generation ^= 4, q.rotation = -q.rotation;
    } else if (h->flags & kitHasOcs) {
      // The object's x direction seen in plan turns the text; a plan view
      // from below mirrors it.
      const double cr = std::cos(p.rotation), sr = std::sin(p.rotation);
      q.rotation = std::atan2(cr * ocs.m[1] + sr * ocs.m[5], cr * ocs.m[0] + sr * ocs.m[4]);
      if (ocs.m[0] * ocs.m[5] - ocs.m[1] * ocs.m[4] < 0) q.generation ^= 4;
    }
    if (Handle o = newTextObject(c, h, q, text, font)) {
      dwgAddObject(c, h, o);
      c->lastText = o;
    }
  }
}

const KitTextStyle* findStyle(DwgImportContext* c, KitHandle handle, const std::string& name) {
  const KitTextStyle* s = handle ? kitTextStyleByHandle(c->drawing, handle) : nullptr;
  return s ? s : kitFindTextStyle(c->drawing, name);
}

std::u16string decoded(DwgImportContext* c, const std::string& text) {
  std::u16string s = kitDecodeText(c->drawing, text);
  if (s.size() > kMaxTextLength) s.resize(kMaxTextLength);
  return s;
}

void convertText(DwgImportContext* c, const KitEntityHeader* h, const KitTextData* d) {
  if (h->type == kitTypeAttrib && (d->attributeFlags & 1)) return;  // invisible
  if (h->type == kitTypeAttdef && c->block.blockDepth > 0 && c->block.blockOutput) return;
  const std::string& raw = h->type == kitTypeAttdef ? d->tag : d->text;
  if (raw.empty()) return;
  const KitTextStyle* style = findStyle(c, d->styleHandle, d->style);
  std::u16string text = decoded(c, raw);
  dwgCleanTextCodes(&text);
  if (text.empty()) return;
  Placement p;
  textAlignment(d->horizontal, d->vertical, &p);
  p.height = (d->height > 0 ? d->height : style && style->height > 0 ? style->height : 2.5) * c->scale;
  p.widthFactor = d->widthFactor;
  p.oblique = d->obliqueAngle;
  p.rotation = d->rotation;
  p.generation = d->generationFlags;
  const bool aligned = std::fabs(d->alignment.x) > 0.0001 || std::fabs(d->alignment.y) > 0.0001;
  // A TEXT stands at its alignment point when centred, or left or right
  // aligned with one given; else (middle, aligned, fit) at its insertion
  // point, which the writer placed at the left of the baseline. An attribute
  // stands at its alignment point whenever it is justified, unless it fits.
  const bool useAlignment =
      h->type == kitTypeText
          ? d->horizontal == 1 || ((d->horizontal == 0 || d->horizontal == 2) && aligned)
          : ((d->horizontal != 0 || d->vertical != 0) && d->horizontal != 5 && aligned);
  const KitPoint& at = useAlignment ? KitPoint{d->alignment.x, d->alignment.y, d->insertion.z} : d->insertion;
  p.position = dwgScaled(at, c->scale);
  const uint16_t font = styleFont(c, style, style ? style->name : d->style);
  p.styleId = textStyleFor(c, style, d->style, font);
  const std::vector<DwgMtextRun> runs{DwgMtextRun{text, 0}};
  const double dx = d->alignment.x - d->insertion.x, dy = d->alignment.y - d->insertion.y;
  const double span = std::hypot(dx, dy) * c->scale;
  if ((d->horizontal == 5 || (h->type == kitTypeText && d->horizontal == 3)) && span > 0.0001) {
    // A fitted or aligned text fills the distance between its two points,
    // along the line through them: measured at its natural width, the text
    // gives the width factor (fit) or the height (aligned, which keeps its
    // proportions).
    if (h->type == kitTypeText) p.rotation = std::atan2(dy, dx);
    Placement natural = p;
    natural.widthFactor = 1;
    if (Handle probe = newTextObject(c, h, natural, runs, font)) {
      const TextBox& frame = txtObjectText(probe)->frame;
      const double width = double(frame.right) - frame.left;
      if (width > 0.0001 && d->horizontal == 5) p.widthFactor = span * kPointsPerMm / width;
      if (width > 0.0001 && d->horizontal == 3) p.height *= span * kPointsPerMm / (width * std::max(d->widthFactor, 0.01));
      dwgDeleteList(&probe);
    }
  }
  placeText(c, h, p, runs, font);
}

using Runs = std::vector<DwgMtextRun>;

size_t characterCount(const Runs& runs) {
  size_t n = 0;
  for (const DwgMtextRun& r : runs) n += r.text.size();
  return n;
}

// The characters from `from` up to `to` of the runs, with their formats.
Runs slice(const Runs& runs, size_t from, size_t to) {
  Runs out;
  size_t at = 0;
  for (const DwgMtextRun& r : runs) {
    const size_t start = std::max(from, at), end = std::min(to, at + r.text.size());
    if (start < end) {
      out.push_back(r);
      out.back().text = r.text.substr(start - at, end - start);
    }
    at += r.text.size();
  }
  return out;
}

// One line of runs laid out at a placement's wrap width: where it starts
// among the runs' characters, and its top and bottom in points (downwards).
struct LaidLine {
  size_t start;
  double top, bottom;
};

// The lines of the runs laid out once; false when the layout's lines do
// not account for every character.
bool laidOutLines(DwgImportContext* c, const KitEntityHeader* h, const Placement& p, const Runs& runs, uint16_t font,
                  std::vector<LaidLine>* out) {
  out->clear();
  Handle probe = newTextObject(c, h, p, runs, font);
  if (!probe) return false;
  const TextRecord* record = txtObjectText(probe);
  size_t at = 0;
  bool ok = record != nullptr;
  for (const TextNode* para = ok ? record->first : nullptr; para && ok; para = para->next) {
    ok = para->lines != nullptr;
    if (!ok) break;
    const double y = double(record->frame.top) + para->box.top;
    size_t inParagraph = 0;
    for (const TextLine& line : para->lines->lines) {
      out->push_back({at + inParagraph, y + line.box.top, y + line.box.bottom});
      inParagraph += line.characters;
    }
    at += inParagraph + 1;  // and the paragraph's break
  }
  dwgDeleteList(&probe);
  return ok && at == characterCount(runs) + 1;
}

constexpr size_t kMaxColumns = 256;

// The columns of a paragraph text: a static text breaks at its column
// breaks; a dynamic one also flows on to the next column where a column's
// height (the defined height, or each column's own) is full, at a word.
// Column k stands k column widths and gutters along the text's direction
// (against it when the flow is reversed).
void placeColumns(DwgImportContext* c, const KitEntityHeader* h, const KitMtextData* d, const Placement& p,
                  const Runs& runs, uint16_t font) {
  std::vector<Runs> parts(1);
  for (const DwgMtextRun& r : runs) {
    if (r.columnStart && !parts.back().empty()) parts.emplace_back();
    parts.back().push_back(r);
  }
  for (Runs& part : parts)
    if (!part.empty() && !part.back().text.empty() && part.back().text.back() == u'\r') {
      part.back().text.pop_back();
      if (part.back().text.empty()) part.pop_back();
    }
  const double width = (d->columnWidth > 0 ? d->columnWidth : d->referenceWidth) * c->scale;
  Placement column = p;
  column.wrapWidth = width;
  const auto heightOf = [&](size_t k) {
    if (d->columnType != 2) return 0.0;
    if (d->columnAutoHeight) return d->definedHeight;
    return k < d->columnHeights.size() ? d->columnHeights[k] : 0.0;
  };
  // Each part is laid out once at the column width; its lines fill the
  // columns in turn, at least one line each. A column that ends at a
  // paragraph leaves its break out.
  std::vector<Runs> columns;
  std::vector<LaidLine> lines;
  const auto take = [&](const Runs& part, size_t from, size_t to) {
    Runs piece = slice(part, from, to);
    while (!piece.empty() && !piece.back().text.empty() && piece.back().text.back() == u'\r') {
      piece.back().text.pop_back();
      if (piece.back().text.empty()) piece.pop_back();
    }
    columns.push_back(std::move(piece));
  };
  for (Runs& part : parts) {
    const size_t total = characterCount(part);
    if (columns.size() >= kMaxColumns) {
      // Parts past the last column go on in it, a line further down.
      Runs& last = columns.back();
      if (!last.empty() && !part.empty()) last.back().text.push_back(u'\r');
      last.insert(last.end(), part.begin(), part.end());
      continue;
    }
    if (total == 0 || width <= 0 || !(heightOf(columns.size()) > 0) ||
        !laidOutLines(c, h, column, part, font, &lines) || lines.empty()) {
      columns.push_back(std::move(part));
      continue;
    }
    for (size_t first = 0; first < lines.size() && columns.size() < kMaxColumns;) {
      const double limit = heightOf(columns.size()) * c->scale * kPointsPerMm;
      size_t next = first + 1;
      if (!(limit > 0) || columns.size() + 1 == kMaxColumns)
        next = lines.size();
      else
        while (next < lines.size() && lines[next].bottom - lines[first].top <= limit + 0.01) ++next;
      take(part, lines[first].start, next < lines.size() ? lines[next].start : total);
      first = next;
    }
  }
  const double step = width + d->columnGutter * c->scale;
  const double dx = std::cos(p.rotation) * step, dy = std::sin(p.rotation) * step;
  for (size_t k = 0; k < columns.size(); ++k) {
    if (columns[k].empty()) continue;
    const double f = d->columnFlowReversed ? -double(k) : double(k);
    column.position = Point3{float(p.position.x + f * dx), float(p.position.y + f * dy), p.position.z};
    placeText(c, h, column, columns[k], font);
  }
}

void convertMtext(DwgImportContext* c, const KitEntityHeader* h, const KitMtextData* d) {
  if (d->text.empty()) return;
  const KitTextStyle* style = findStyle(c, d->styleHandle, d->style);
  std::u16string text = decoded(c, d->text);
  dwgCleanTextCodes(&text);
  const double height = d->height > 0 ? d->height : style && style->height > 0 ? style->height : 2.5;
  const std::vector<DwgMtextRun> runs = dwgParseMtext(text, height);
  if (runs.empty()) return;
  Placement p;
  const int a = d->attachment;
  if (a >= 1 && a <= 9) {
    p.vAnchor = int16_t((a - 1) / 3 + 1);
    const int column = (a - 1) % 3;
    p.alignment = column == 0 ? 1 : column == 1 ? 4 : 2;
    p.hAnchor = int16_t(column == 0 ? 0 : column == 1 ? 1 : -1);
  }
  p.height = height * c->scale;
  // The insertion point and the text's direction are the world's.
  p.world = true;
  const double angle = std::atan2(d->xDirection.y, d->xDirection.x);
  p.rotation = std::fabs(angle) >= 0.0001 ? angle : (std::fabs(d->rotation) >= 0.0001 ? d->rotation : 0.0);
  p.wrapWidth = d->referenceWidth > 0 ? d->referenceWidth * c->scale : 0;
  p.position = dwgScaled(d->insertion, c->scale);
  // With a reference width the attachment point is on the width's left,
  // middle or right: the text's lines are aligned within the width, so the
  // text object stands at the width's left edge.
  if (p.wrapWidth > 0 && p.hAnchor != 0) {
    const double back = p.wrapWidth * (p.hAnchor == 1 ? 0.5 : 1.0);
    p.position.x -= float(back * std::cos(p.rotation));
    p.position.y -= float(back * std::sin(p.rotation));
    p.hAnchor = 0;
  }
  const uint16_t font = styleFont(c, style, style ? style->name : d->style);
  p.styleId = textStyleFor(c, style, d->style, font);
  if (d->columnType == 1 || d->columnType == 2) return placeColumns(c, h, d, p, runs, font);
  placeText(c, h, p, runs, font);
}

}  // namespace

void dwgConvertTextEntity(DwgImportContext* c, const KitEntityHeader* h, const KitEntityData* d) {
  if (!d) return;
  if (auto* t = d->as<KitTextData>()) return convertText(c, h, t);
  if (auto* m = d->as<KitMtextData>()) return convertMtext(c, h, m);
}

void dwgConvertProxyText(DwgImportContext* c, const KitEntityHeader* h, const KitPrimitive& primitive) {
  if (primitive.text.empty() || primitive.points.empty()) return;
  std::u16string text = decoded(c, primitive.text);
  if (text.size() > 1024) text.resize(1024);
  Placement p;
  p.position = dwgScaled(primitive.points[0], c->scale);
  p.height = primitive.height * c->scale;
  p.widthFactor = primitive.widthFactor;
  p.oblique = primitive.obliqueAngle;
  p.rotation = std::atan2(primitive.direction.y, primitive.direction.x);
  if (p.height <= 0 || text.empty()) return;
  if (Handle o = newTextObject(c, h, p, {DwgMtextRun{text, 0}}, styleFont(c, nullptr, "STANDARD")))
    dwgAddObject(c, h, o);
}

int dwgHexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

void dwgCleanTextCodes(std::u16string* text) {
  std::u16string out;
  const std::u16string& s = *text;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u'%' || i + 2 >= s.size() || s[i + 1] != u'%') {
      out += s[i];
      continue;
    }
    const char16_t code = s[i + 2];
    switch (code) {
      case u'd': case u'D': out += u'\u00B0'; i += 2; continue;
      case u'p': case u'P': out += u'\u00B1'; i += 2; continue;
      case u'c': case u'C': out += u'\u2300'; i += 2; continue;
      case u'%': out += u'%'; i += 2; continue;
      case u'u': case u'U': case u'o': case u'O': i += 2; continue;
      default: break;
    }
    if (code >= u'0' && code <= u'9') {
      int value = 0;
      size_t j = i + 2;
      for (; j < s.size() && j < i + 5 && s[j] >= u'0' && s[j] <= u'9'; ++j) value = value * 10 + (s[j] - u'0');
      out += char16_t(value);
      i = j - 1;
      continue;
    }
    out += s[i];
  }
  *text = out;
}

namespace {

// Skips to the character after the next ';' (or the end).
size_t skipToSemicolon(const std::u16string& s, size_t i) {
  while (i < s.size() && s[i] != u';') ++i;
  return i < s.size() ? i + 1 : i;
}

}  // namespace

std::vector<DwgMtextRun> dwgParseMtext(const std::u16string& s, double height) {
  std::vector<DwgMtextRun> runs;
  DwgMtextRun current;
  current.height = height;
  std::vector<DwgMtextRun> groups;  // the formats outside the open groups
  // A new run whenever the format changes after characters were taken.
  bool columnBreak = false;
  uint16_t paragraphAlignment = 0;  // "\pxq": kept across groups, 0 the entity's
  const auto flush = [&] {
    if (!current.text.empty()) {
      runs.push_back(current);
      runs.back().columnStart = columnBreak;
      runs.back().alignment = paragraphAlignment;
      columnBreak = false;
    }
    current.text.clear();
  };
  const auto argument = [&](size_t from, size_t* end) {
    *end = skipToSemicolon(s, from);
    const size_t stop = *end > from && *end <= s.size() && s[*end - 1] == u';' ? *end - 1 : *end;
    return s.substr(from, stop - from);
  };
  // A colour's number ends at its ";", or, where a writer left that out,
  // at the first character that is not a digit: the text goes on there.
  const auto colourArgument = [&](size_t from, size_t* end) {
    size_t j = from;
    while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') ++j;
    if (j == from || (j < s.size() && s[j] == u';')) return argument(from, end);
    *end = j;
    return s.substr(from, j - from);
  };
  const auto number = [](const std::u16string& t, double* out) {
    std::string a(t.begin(), t.end());
    char* end = nullptr;
    const double v = std::strtod(a.c_str(), &end);
    if (end == a.c_str() || !std::isfinite(v)) return false;
    *out = v;
    return true;
  };
  for (size_t i = 0; i < s.size();) {
    const char16_t ch = s[i];
    if (ch == u'{') {
      flush();
      groups.push_back(current);
      ++i;
      continue;
    }
    if (ch == u'}') {
      flush();
      if (!groups.empty()) {
        current = groups.back();
        current.text.clear();
        groups.pop_back();
      }
      ++i;
      continue;
    }
    if (ch != u'\\') {
      current.text += ch;
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) break;  // a backslash at the end ends the text
    const char16_t code = s[i + 1];
    size_t end = i + 2;
    switch (code) {
      case u'O': case u'o': case u'L': case u'l': case u'K': case u'k': i += 2; continue;
      case u'~': current.text += u'\u00A0'; i += 2; continue;
      case u'\\': case u'{': case u'}': current.text += code; i += 2; continue;
      case u'P': case u'X': current.text += u'\r'; i += 2; continue;
      case u'N':
        current.text += u'\r';
        flush();
        columnBreak = true;
        i += 2;
        continue;
      case u'H': case u'h': {
        std::u16string a = argument(i + 2, &end);
        const bool relative = !a.empty() && (a.back() == u'x' || a.back() == u'X');
        if (relative) a.pop_back();
        double v = 0;
        if (number(a, &v) && v > 0 && v < 1e6) {
          flush();
          current.height = relative ? current.height * v : v;
        }
        i = end;
        continue;
      }
      case u'C': {
        double v = 0;
        if (number(colourArgument(i + 2, &end), &v) && v >= 0 && v <= 257) {
          flush();
          current.colour = int32_t(v), current.trueColour = -1;
        }
        i = end;
        continue;
      }
      case u'c': {
        double v = 0;
        if (number(colourArgument(i + 2, &end), &v) && v >= 0 && v <= 0xFFFFFF) {
          flush();
          current.trueColour = int32_t(v);
        }
        i = end;
        continue;
      }
      case u'f': {
        const std::u16string a = argument(i + 2, &end);
        flush();
        const size_t bar = a.find(u'|');
        current.face = a.substr(0, bar);
        current.bold = a.find(u"|b1") != std::u16string::npos;
        current.italic = a.find(u"|i1") != std::u16string::npos;
        i = end;
        continue;
      }
      case u'S': {
        const std::u16string a = argument(i + 2, &end);
        std::u16string stacked;
        for (size_t k = 0; k < a.size(); ++k) {
          if (a[k] == u'\\' && k + 1 < a.size()) {
            stacked += a[++k];
          } else if (a[k] == u'#') {
            stacked += u'/';
          } else if (a[k] == u'^') {
            stacked += u' ';
          } else {
            stacked += a[k];
          }
        }
        current.text += stacked;
        i = end;
        continue;
      }
      case u'p': {
        // Paragraph settings: "q" and a letter align the paragraph (and
        // those after it) left, centred, right, justified or distributed.
        const std::u16string a = argument(i + 2, &end);
        const size_t q = a.find(u'q');
        if (q != std::u16string::npos && q + 1 < a.size()) {
          const char16_t k = a[q + 1];
          const uint16_t alignment = k == u'c' ? 4 : k == u'r' ? 2 : k == u'l' || k == u'j' || k == u'd' ? 1 : 0;
          if (alignment && alignment != paragraphAlignment) {
            flush();
            paragraphAlignment = alignment;
          }
        }
        i = end;
        continue;
      }
      case u'F': case u'T': case u't': case u'Q': case u'q': case u'W': case u'w': case u'A': case u'a':
        i = skipToSemicolon(s, i + 2);
        continue;
      case u'U':
        if (i + 6 < s.size() && s[i + 2] == u'+') {
          int value = 0;
          bool ok = true;
          for (size_t k = i + 3; k < i + 7; ++k) {
            const int d = dwgHexDigitValue(s[k]);
            ok = ok && d >= 0;
            value = value * 16 + (d < 0 ? 0 : d);
          }
          if (ok) {
            current.text += char16_t(value);
            i += 7;
            continue;
          }
        }
        break;
      default: break;
    }
    current.text += ch;  // a backslash before any other character is kept
    ++i;
  }
  flush();
  return runs;
}

void dwgStripMtextCodes(std::u16string* text) {
  std::u16string out;
  for (const DwgMtextRun& r : dwgParseMtext(*text, 1.0)) out += r.text;
  *text = out;
}
