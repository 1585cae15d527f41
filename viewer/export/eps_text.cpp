// Text objects as Illustrator point text: the background box and frame, then
// each run of text with the text operators when its font is a Type 1 font,
// and as filled outline paths in any other font.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "viewer/base/codepages.h"
#include "viewer/base/strings16.h"
#include "viewer/base/geometry/matrix.h"
#include "viewer/docfile/text_outlines.h"
#include "viewer/doc/document.h"
#include "viewer/doc/line_tables.h"
#include "viewer/export/eps_internal.h"
#include "viewer/model/dispose.h"
#include "viewer/port/font_measure.h"
#include "viewer/port/fontlist.h"
#include "viewer/text/text_objects.h"

namespace {

constexpr float kNoSpacing = -1e31f;
constexpr double kPointInMm = 0.3527777679650875;

struct TextWalk {
  EpsWriter* writer;
  Handle object;
  TextHook savedHook;
  ColourDescriptor colourA;  // outline
  ColourDescriptor colourB;  // characters
  Result result;
};

void defaultColours(TextWalk* walk) {
  walk->colourA = ColourDescriptor{{0, 0, 0, 0}, kColourModelUnset, 1.0f};
  walk->colourB = ColourDescriptor{{0, 0, 0, 1}, 2, 1.0f};
}

// The world point of a text point (points, y down from the text's top).
WorldPoint textToWorld(Handle object, double x, double y) {
  const WorldPoint zero{0, 0};
  WorldPoint origin{};
  txtTextPointToWorld(&zero, object, &origin);
  const Matrix3& m = objAs<TextObject>(object)->transform.m3;
  const double u = x * kPointInMm, v = -y * kPointInMm;
  return WorldPoint{static_cast<float>(origin.x + u * m.m[0] + v * m.m[3]),
                    static_cast<float>(origin.y + u * m.m[1] + v * m.m[4])};
}

std::string postScriptName(EpsWriter* w, uint16_t fontId, uint16_t style) {
  char16_t name[kFontNameLength] = {};
  fntGetPostScriptName(fontId, name, style, w->fontList);
  if (!name[0]) wstrFromAscii("Courier", name);
  return epsToAnsi(name, kFontNameLength);
}

Result writeAttributesAndText(EpsWriter* w, const TextWalk& walk, const CharFormat& f, const char* text8,
                              double outlineWidth) {
  const bool fill = walk.colourB.model != kColourModelUnset;
  const bool stroke = walk.colourA.model != kColourModelUnset && outlineWidth > 0.0001;
  Result r = fill ? epsSetColour(w, &walk.colourB, false) : resOk;
  if (r == resOk && stroke) {
    LineStyleEntry solid{};
    tblCopyLineStyle(&w->tables, &solid, 1);
    r = epsSetColour(w, &walk.colourA, true);
    if (r == resOk) r = epsSetDash(w, solid.lengths, 6);
    if (r == resOk) r = epsSetLineWidth(w, outlineWidth);
  }
  char line[400];
  std::snprintf(line, sizeof line, "%d Tr", fill && stroke ? 2 : stroke ? 1 : fill ? 0 : 3);
  if (r == resOk) r = epsWriteLine(w, line, nullptr);
  std::snprintf(line, sizeof line, "/_%s %f Tf", postScriptName(w, f.fontId, f.styleBits).c_str(),
                f.size * w->scale * kPointInMm);
  if (r == resOk) r = epsWriteLine(w, line, nullptr);
  for (const char* l : {"0 Ts", "0 Tt", "36 0 Xb", "XB", "0 0 5 TC", "0 Ta", "0 0 Tl", "0 Tc"})
    if (r == resOk) r = epsWriteLine(w, l, nullptr);
  if (r == resOk) {
    std::vector<char> literal(std::strlen(text8) * 4 + 64);
    epsFormatLongString(text8, std::strlen(text8), literal.data(), literal.size());
    r = epsWriteLine(w, literal.data(), " Tx");
  }
  if (r == resOk) r = epsWriteLine(w, "1 0 Tk", nullptr);
  return r == resOk ? epsWriteLine(w, "(\\r) TX", nullptr) : r;
}

Result writeRun(EpsWriter* w, const TextWalk& walk, const CharFormat& f, const char* text8, WorldPoint start,
                double outlineWidth) {
  Result r = epsWriteLine(w, "0 To", nullptr);
  const Matrix3& m = objAs<TextObject>(walk.object)->transform.m3;
  epsMapPoint(w, &start);
  char line[256] = {};
  epsAppendReal(m.m[0], line, false);
  epsAppendReal(m.m[1], line, true);
  epsAppendReal(m.m[3], line, true);
  epsAppendReal(m.m[4], line, true);
  epsAppendReal(start.x, line, true);
  epsAppendReal(start.y, line, true);
  if (r == resOk) r = epsWriteLine(w, line, " 0 Tp");
  if (r == resOk) r = epsWriteLine(w, "0 Tv", nullptr);
  if (r == resOk) r = epsWriteLine(w, "TP", nullptr);
  if (r == resOk) r = epsWriteBlock(w, 714);
  if (r == resOk) r = writeAttributesAndText(w, walk, f, text8, outlineWidth);
  return r == resOk ? epsWriteLine(w, "TO", nullptr) : r;
}

// One piece of a line: as text in a Type 1 font, as outline paths otherwise.
Result writePiece(TextWalk* walk, const TextPiece* piece) {
  EpsWriter* w = walk->writer;
  CharFormat f{};
  if (!txtGetFontInfo(piece->styleId, piece->format, &f)) return resOk;
  TextObjectFields fields{};
  txtGetObjectFields(walk->object, &fields);
  if (fntGetFontKind(f.fontId) != kFontType1) {
    Handle paths = nullptr;
    TextOutlineContext context{walk->object, &paths, walk->colourB};
    // In the font the style sheet resolves, not only the piece's own format.
    TextOutlineRun run = textOutlineRunOf(*piece);
    run.fontId = f.fontId;
    run.style = f.styleBits;
    run.size = f.size;
    objTextOutlineCallback(true, kOutlineMessageRun, &run, &context);
    const Result r = paths ? epsWriteObjectList(w, paths) : resOk;
    objDelete(&paths, false, false, false);
    return r;
  }
  std::vector<char> text8(piece->count * 2 + 2, 0);
  std::u16string chars(piece->chars, piece->count);
  wstrToAnsi(chars.c_str(), text8.data(), text8.size());
  const WorldPoint start = textToWorld(walk->object, piece->x, piece->y - f.baselineShift);
  const double outline = fields.outlineWidth;
  if (f.spacing == kNoSpacing || f.spacing == 0.0f) return writeRun(w, *walk, f, text8.data(), start, outline);
  float* widths = fntMeasureTextRun(piece->chars, static_cast<int32_t>(piece->count), f.fontId, f.size, f.styleBits,
                                    f.spacing);
  if (!widths) return writeRun(w, *walk, f, text8.data(), start, outline);
  Result r = resOk;
  double advance = 0;
  for (uint32_t i = 0; i < piece->count && r == resOk && text8[i]; ++i) {
    const char one[2] = {text8[i], 0};
    r = writeRun(w, *walk, f, one, textToWorld(walk->object, piece->x + advance, piece->y - f.baselineShift), outline);
    advance += widths[i];
  }
  memDisposePtr(widths);
  return r;
}

uint8_t textHook(TextRecord*, int16_t message, void* data, intptr_t extra) {
  auto* walk = reinterpret_cast<TextWalk*>(extra);
  if (message == TextMsgFormat) {
    if (data) {
      const auto* colours = memHandleAs<ColourDescriptor>(static_cast<Handle>(data));
      walk->colourA = colours[0];
      walk->colourB = colours[1];
    } else {
      defaultColours(walk);
    }
    return 1;
  }
  if (message == TextMsgDrawPiece) {
    const auto* piece = static_cast<const TextPiece*>(data);
    if (walk->result == resOk && piece && piece->kind == TextPieceText && piece->count > 0)
      walk->result = writePiece(walk, piece);
    return 1;
  }
  return 0;
}

// The background box: the metric box of the text, or a box of the fixed size
// centred on it, grown by half the frame width.
Result buildTextFrame(EpsWriter* w, Handle object, const TextObjectFields& f, EpsPath* path) {
  const auto* t = objAs<TextObject>(object);
  WorldRect b{t->box[0], t->box[1], t->box[2], t->box[3]};
  if (!f.boxFitsText) {
    const float cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
    const float bw = f.boxWidth, bh = f.ellipticBox ? f.boxWidth : f.boxHeight;
    b = WorldRect{cy - bh / 2, cx - bw / 2, cy + bh / 2, cx + bw / 2};
  }
  txtAddAnchorOffsets(object, &b);
  if (f.frameWidth != -256.0f) {
    b.xMin -= f.frameWidth / 2;
    b.yMin -= f.frameWidth / 2;
    b.xMax += f.frameWidth / 2;
    b.yMax += f.frameWidth / 2;
  }
  Matrix3 m = t->transform.m3;
  m.m[6] += t->position.x;
  m.m[7] += t->position.y;
  if (f.ellipticBox) {
    const WorldPoint centre{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    return w->ops.frameOval(w, path, &centre, (b.xMax - b.xMin) / 2, (b.yMax - b.yMin) / 2, &m);
  }
  WorldPoint c[4] = {{b.xMin, b.yMin}, {b.xMax, b.yMin}, {b.xMax, b.yMax}, {b.xMin, b.yMax}};
  for (auto& p : c) geoTransformPoint2(&m, &p, &p);
  return w->ops.frameRectangle(w, path, &c[0], &c[1], &c[2], &c[3]);
}

}  // namespace

Result epsWriteTextFrame(EpsWriter* w, Handle object) {
  TextObjectFields f{};
  txtGetObjectFields(object, &f);
  const bool background = f.backgroundColour.model != kColourModelUnset;
  const bool frame = f.frameWidth != -256.0f;
  if (!background && !frame) return resOk;
  EpsPath path;
  Result r = buildTextFrame(w, object, f, &path);
  if (r != resOk || path.empty()) return r;
  if (background) r = epsSetColour(w, &f.backgroundColour, false);
  if (r == resOk && frame) {
    r = epsSetColour(w, &f.frameColour, true);
    if (r == resOk) r = epsSetLineWidth(w, f.frameWidth);
  }
  if (r == resOk) r = epsWritePath(w, path);
  return r == resOk ? epsWriteLine(w, background && frame ? "B" : frame ? "S" : "f", nullptr) : r;
}

Result epsWriteTextLines(EpsWriter* w, Handle object) {
  TextRecord* text = txtObjectText(object);
  if (!text) return resOk;
  TextWalk walk{w, object, txtGetNodeCallback(text), {}, {}, resOk};
  defaultColours(&walk);
  txtSetNodeCallback(text, textHook);
  txtEnumerateText(text, reinterpret_cast<intptr_t>(&walk));
  txtSetNodeCallback(text, walk.savedHook);
  return walk.result;
}

Result epsWriteTextObject(EpsWriter* w, Handle object) {
  if (objKindOf(object) != ObjKindText) return resOk;
  const Result r = epsWriteTextFrame(w, object);
  return r == resOk && w->ops.textLines ? w->ops.textLines(w, object) : r;
}

// ---- the fonts of the printed text ----

namespace {

struct FontWalk {
  FontList list;
  Result result;
};

uint8_t fontHook(TextRecord*, int16_t message, void* data, intptr_t extra) {
  auto* walk = reinterpret_cast<FontWalk*>(extra);
  if (message != TextMsgDrawPiece || !data) return message == TextMsgFormat ? 1 : 0;
  const auto* piece = static_cast<const TextPiece*>(data);
  CharFormat f{};
  if (piece->kind != TextPieceText || !txtGetFontInfo(piece->styleId, piece->format, &f)) return 1;
  if (fntGetFontEntry(walk->list, f.fontId)) return 1;
  const FontEntry* system = fntGetFontEntry(fntGetSystemFontList(), f.fontId);
  if (!system) return 1;
  FontEntry copy = *system;
  copy.metrics = nullptr;
  copy.psNameBold = copy.psNameItalic = copy.psNameBoldItalic = nullptr;
  const Handle slots[3] = {system->psNameBold, system->psNameItalic, system->psNameBoldItalic};
  Handle* targets[3] = {&copy.psNameBold, &copy.psNameItalic, &copy.psNameBoldItalic};
  for (int i = 0; i < 3; ++i)
    if (slots[i] && memDuplicateHandle(slots[i], targets[i]) != resOk) walk->result = resOutOfMemory;
  if (!copy.psName[0] && copy.kind == kFontTrueType) {
    char16_t name[kFontNameLength] = {};
    if (fntGetPostScriptName(f.fontId, name, 0, fntGetSystemFontList()))
      std::memcpy(copy.psName, name, sizeof copy.psName);
  }
  if (walk->result == resOk) walk->result = fntAddFontEntry(walk->list, &copy);
  return 1;
}

}  // namespace

Result epsCollectTextFonts(EpsWriter* w, FontList* out) {
  *out = nullptr;
  FontWalk walk{nullptr, fntNewFontListHandle(&walk.list)};
  if (walk.result != resOk) return walk.result;
  Handle layers = nullptr;
  docGetLayerList(w->document, &layers);
  int guard = 0;
  for (Handle h = layers; h && guard < (1 << 20); h = objRecord(h)->next, ++guard) {
    const auto* layer = objAs<LayerObject>(h);
    if (objKindOf(h) != ObjKindLayer || layer->base.lockFlags == 1) continue;
    bool listed = false;
    for (const auto& name : w->layerNames)
      if (name == std::u16string(layer->name, wstrLength(layer->name))) listed = true;
    if (!listed) continue;
    epsForEachObject(layer->base.firstChild, [&](Handle o) {
      TextRecord* text = objKindOf(o) == ObjKindText ? txtObjectText(o) : nullptr;
      if (!text || walk.result != resOk) return;
      const TextHook saved = txtGetNodeCallback(text);
      txtSetNodeCallback(text, fontHook);
      txtEnumerateText(text, reinterpret_cast<intptr_t>(&walk));
      txtSetNodeCallback(text, saved);
    });
  }
  if (walk.result != resOk || fntCountFonts(walk.list) == 0) {
    fntClearFontList(walk.list);
    return walk.result;
  }
  *out = walk.list;
  return resOk;
}
