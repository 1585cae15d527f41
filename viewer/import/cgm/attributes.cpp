// Attribute elements, colours of the colour table and direct colours, pens,
// widths and line styles.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "viewer/doc/colours.h"
#include "viewer/doc/line_tables.h"
#include "viewer/doc/pens.h"
#include "viewer/doc/table_ops.h"
#include "viewer/doc/tables.h"
#include "viewer/import/cgm/interpret_internal.h"
#include "viewer/model/record.h"

using namespace cgmi;

namespace {

// Cuts the name to kTableNameLength - 1 units so that the closing zero still fits; out must have
// room for kTableNameLength units.
void copyName(char16_t* out, const std::u16string& name) {
  size_t n = name.size() < kTableNameLength - 1 ? name.size() : kTableNameLength - 1;
  std::memcpy(out, name.data(), n * sizeof(char16_t));
  out[n] = 0;
}

// Each byte becomes one UTF-16 unit, which suits the plain digits, signs and letters that the
// callers here pass.
std::u16string widen(const char* s) { return std::u16string(s, s + std::strlen(s)); }

// True while the defaults of the metafile are being read. Setters that ask this write the default
// twin of a value besides the current one, and cgmGetStrokeWidth falls back on that twin.
bool writingDefaults(const CgmReader* r) { return r->state == CgmStateDefaults; }

}  // namespace

// ---- colours ----

void cgmDefaultIndexColour(ColourDescriptor* out, int64_t index) {
  // Indexes 0 to 9 read straight from the table. Higher ones repeat entries 2 to 9, so the white
  // and black at 0 and 1 do not come round again.
  static const float rgb[10][3] = {{1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                   {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {0, 0, 0}, {1, 1, 1}};
  int64_t i = index;
  // Index 10 gives 10 - 8 * 1 = 2, 17 gives 17 - 8 * 1 = 9, and 18 gives 18 - 8 * 2 = 2. Negative
  // indexes skip this and end as black below.
  if (i >= 10) i -= 8 * ((i - 2) / 8);
  const float* c = i < 0 ? rgb[1] : rgb[i];
  *out = {{c[0], c[1], c[2], 0}, kColourModelRgb, 1.0f};
}

// Gives the colour's value and leaves the document's table alone, unlike cgmColourIdOfIndex, which
// registers it. An index outside the colour table falls back on the built-in colours.
void cgmColourOfIndex(CgmReader* r, ColourDescriptor* out, int64_t index) {
  CgmInterpretation& s = cgmState(r);
  if (index >= 0 && index < static_cast<int64_t>(s.colours.size())) {
    *out = s.colours[static_cast<size_t>(index)].colour;
    // An entry that was registered before passes its id on in model while the components stay as
    // they were, so a later cgmRegisterColour returns that id at once.
    if (s.colours[static_cast<size_t>(index)].documentId >= 0) out->model = s.colours[static_cast<size_t>(index)].documentId;
    return;
  }
  cgmDefaultIndexColour(out, index);
}

// Registers a table colour when it is first used and keeps the id in the entry, so colours that no
// element uses add nothing to the document. For an index outside the table there is no entry to
// keep the id in; the search in cgmRegisterColour finds the earlier colour again.
int32_t cgmColourIdOfIndex(CgmReader* r, int64_t index) {
  CgmInterpretation& s = cgmState(r);
  if (index >= 0 && index < static_cast<int64_t>(s.colours.size())) {
    CgmColourEntry& e = s.colours[static_cast<size_t>(index)];
    if (e.documentId < 0) {
      // Registers a copy, because cgmRegisterColour clamps the components and overwrites model.
      // The table entry keeps its own value, and the id goes to documentId. A model of 0 or more
      // is already an id and is taken as it is.
      ColourDescriptor c = e.colour;
      e.documentId = c.model >= 0 ? c.model : cgmRegisterColour(r, &c);
    }
    return e.documentId;
  }
  ColourDescriptor c;
  cgmDefaultIndexColour(&c, index);
  return cgmRegisterColour(r, &c);
}

namespace {

// Searches from the newest entry back, so of several equal colours the last one added wins. An RGB
// colour is compared with the RGB look of an entry, whatever the entry's own model. Returns -1
// when nothing matches or when the colour is in neither RGB nor CMYK.
int32_t findEqualColour(const AttributeTableSet* t, const ColourDescriptor& c) {
  const int32_t n = tblCountColours(t->colours);
  for (int32_t i = n - 1; i >= 0; --i) {
    const ColourEntry* e = tblEntryAt<ColourEntry>(t->colours, i);
    if (!e) continue;
    if (c.model == kColourModelRgb) {
      float rgb[3];
      tblColourToRgbFloat(t, e->id, rgb);
      if (tblColoursEqual3(rgb, c.components, 0.001)) return e->id;
    } else if (c.model == kColourModelCmyk) {
      ColourEntry base{};
      double factor = 1.0;
      // The entry is resolved to a base colour and a factor, and the scaled base is what gets
      // compared. Entries whose base is RGB are passed over, so a CMYK colour is not merged with
      // an RGB one that merely looks alike.
      tblResolveColourToCmyk(t, e->id, &base, &factor);
      float k[4];
      tblScaleColour4(base.components, k, factor);
      if (base.model != kColourRgb && tblColoursEqual4(k, c.components, 0.001)) return e->id;
    }
  }
  return -1;
}

}  // namespace

// Returns the document id of a colour, reusing an equal entry before appending one, and writes the
// id into c->model, so a second call with the same descriptor returns straight away. Without
// tables, or when appending fails, the result is 2 and c->model keeps its old value.
int32_t cgmRegisterColour(CgmReader* r, ColourDescriptor* c) {
  AttributeTableSet* t = tablesOf(r);
  if (!t) return 2;
  if (c->model >= 0) return c->model;
  // Done before the search so that the comparison and the stored entry see the same values.
  for (float& v : c->components)
    if (v > 1.0f) v = 1.0f;
  if (int32_t id = findEqualColour(t, *c); id > 0) return c->model = id;
  ColourEntry e{};
  std::memcpy(e.components, c->components, sizeof e.components);
  e.id = tblNextColourId(t);
  e.tint = c->tint;
  e.model = c->model == kColourModelRgb ? kColourRgb : kColourProcess;
  // The counter lives in the interpretation and goes up before each try, so the search for a free
  // name goes on from the last number used instead of starting at 1 again.
  CgmInterpretation& s = cgmState(r);
  std::u16string name;
  do {
    name = widen(("CGM_Color" + std::to_string(++s.colourCounter)).c_str());
  } while (tblFindColourByName(t, name.c_str()) >= 0);
  copyName(e.name, name);
  if (!tblAppendColour(t, &e)) return 2;
  return c->model = e.id;
}

namespace {

// A direct colour's components as fractions of the COLOUR VALUE EXTENT; a
// component whose extent is empty or reversed is 0.
void normaliseDirect(CgmReader* r, const CgmColour& colour, ColourDescriptor* out) {
  // Four components make a CMYK colour, other counts an RGB one whose fourth component stays 0.
  const int n = colour.count == 4 ? 4 : 3;
  *out = {{0, 0, 0, 0}, n == 4 ? kColourModelCmyk : kColourModelRgb, 1.0f};
  for (int k = 0; k < n; ++k) {
    const double lo = r->valueExtentMin[k], hi = r->valueExtentMax[k];
    // With an extent of 0 to 255, a component of 51 gives (51 - 0) / 255 = 0.2. Values above the
    // extent come out over 1 here and are clamped when the colour is registered; values below it
    // are raised to 0 on the next line.
    out->components[k] = hi > lo ? static_cast<float>((colour.component[k] - lo) / (hi - lo)) : 0.0f;
    if (out->components[k] < 0) out->components[k] = 0;
  }
}

}  // namespace

// Turns a colour as read from the file into one that refers to the document's table: direct
// colours are registered here and indexed ones through their table entry. The remaining case is
// the Fixed mode that the binary reader sets for colour models it does not convert, and it gives
// id 2.
void cgmColourToDescriptor(CgmReader* r, const CgmColour& colour, ColourDescriptor* out) {
  switch (colour.mode) {
    case CgmColour::Direct:
      normaliseDirect(r, colour, out);
      cgmRegisterColour(r, out);
      return;
    case CgmColour::Indexed:
      *out = {{0, 0, 0, 0}, cgmColourIdOfIndex(r, colour.index), 1.0f};
      return;
    default:
      *out = {{0, 0, 0, 1}, 2, 1.0f};
      return;
  }
}

// Writes the colours of a table element to consecutive indexes from start. A table that runs past
// kCgmMaxColourEntries still gets its leading entries, but the result is the end-of-parameters
// code.
Result cgmColourTable(CgmReader* r, int64_t start, const std::vector<CgmColour>& list) {
  CgmInterpretation& s = cgmState(r);
  const int64_t n = static_cast<int64_t>(list.size());
  if (start < 0) return resCgmEndOfParameters;
  // Indexes past the largest table are refused; the ones below it are kept.
  int64_t end = start + n;
  const bool cut = end > kCgmMaxColourEntries;
  if (cut) end = kCgmMaxColourEntries;
  // Indexes skipped by a start beyond the present size get a filler with id 2. With an empty
  // table, three colours from index 5 make eight entries, and 0 to 4 then give the filler instead
  // of the built-in colours.
  if (static_cast<int64_t>(s.colours.size()) < end) s.colours.resize(static_cast<size_t>(end), {{{0, 0, 0, 1}, 2, 1.0f}, -1});
  const bool defaults = writingDefaults(r);
  if (defaults && static_cast<int64_t>(s.defaultColours.size()) < end)
    s.defaultColours.resize(static_cast<size_t>(end), {{{0, 0, 0, 1}, 2, 1.0f}, -1});
  for (int64_t i = start; i < end; ++i) {
    CgmColourEntry e{};
    normaliseDirect(r, list[static_cast<size_t>(i - start)], &e.colour);
    // Overwriting an entry must drop the id cached for its old colour; otherwise
    // cgmColourIdOfIndex would go on returning the old one. The new colour is registered at its
    // next use.
    e.documentId = -1;
    s.colours[static_cast<size_t>(i)] = e;
    if (defaults) s.defaultColours[static_cast<size_t>(i)] = e;
  }
  // Inside a picture, index 0 is also the background colour, so redefining it changes the
  // background. The start must be 0 for the list to contain that index.
  if (r->state == CgmStatePicture && start == 0 && end > 0) cgmColourOfIndex(r, &s.background, 0);
  return cut ? resCgmEndOfParameters : resOk;
}

Result cgmi::backgroundColour(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  if (r->record.size() < 1) return resOk;
  // The background is kept as a value and not registered, so no table entry arises from it here.
  normaliseDirect(r, r->record.colour(0), &s.background);
  // With the bits of backgroundMode other than 16 clear, a colour whose components are all below
  // 0.0001 counts as no background. That is black in RGB and no ink in CMYK.
  if ((r->options.backgroundMode & ~16) == 0) {
    const float* c = s.background.components;
    if (s.background.model == 1 || s.background.model == kColourModelUnset ||
        (c[0] < 0.0001f && c[1] < 0.0001f && c[2] < 0.0001f && c[3] < 0.0001f))
      s.background.model = kColourModelUnset;
  }
  return resOk;
}

// ---- widths and types ----

void cgmSetStrokeWidth(CgmReader* r, int use, double width) {
  // The use is 1 for lines, 2 for edges and 3 for markers; other values are ignored.
  if (use < 1 || use > 3) return;
  CgmStrokeState& st = cgmState(r).strokes[use];
  // The modes are stored in another order than the uses: markers have modes[2] and edges modes[3].
  // Each mode keeps its own width, so a width set under one mode is not mistaken for a width in
  // another unit after the mode changes.
  const int mode = r->modes[use == 1 ? 1 : use == 3 ? 2 : 3];
  if (mode > 3) return;
  st.width[mode] = width;
  if (writingDefaults(r)) st.defaultWidth[mode] = width;
}

// Looks for the current width of the active mode, then for the metafile default, then computes a
// standard one. A negative stored width means that none was set. An unknown use gives -1, which
// the callers treat as no stroke.
double cgmGetStrokeWidth(CgmReader* r, int use) {
  if (use < 1 || use > 3) return -1.0;
  CgmInterpretation& s = cgmState(r);
  const CgmStrokeState& st = s.strokes[use];
  const int mode = r->modes[use == 1 ? 1 : use == 3 ? 2 : 3];
  if (mode > 3) return 1.0;
  if (st.width[mode] >= 0) return st.width[mode];
  if (st.defaultWidth[mode] >= 0) return st.defaultWidth[mode];
  const bool marker = use == 3;
  switch (mode) {
    case 0: {
      // Takes a thousandth of the longer side of the default extent, or a hundredth for markers.
      // An extent of 1000 by 500 with a multiplier of 1 gives a line width of 1 and a marker size
      // of 10.
      const double dx = std::fabs(s.defaultExtent[2] - s.defaultExtent[0]);
      const double dy = std::fabs(s.defaultExtent[3] - s.defaultExtent[1]);
      return (dx > dy ? dx : dy) * r->vdcMultiplier * (marker ? 0.01 : 0.001);
    }
    case 1: return use == 1 ? r->nominalLineWidth : use == 2 ? r->nominalEdgeWidth : r->nominalMarkerSize;
    case 2: return marker ? 0.01 : 0.001;
    default: return marker ? 2.5 : 0.35;
  }
}

void cgmSetStrokeType(CgmReader* r, int use, int32_t type) {
  if (use < 1 || use > 3) return;
  CgmStrokeState& st = cgmState(r).strokes[use];
  st.type = type;
  if (writingDefaults(r)) st.defaultType = type;
}

// ---- pens ----

namespace {

// Compares bytes without a tolerance, so 0.0 and -0.0 differ. It is used where a wrong match would
// return a cached or existing entry of another colour.
bool descriptorsEqual(const ColourDescriptor& a, const ColourDescriptor& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Considers solid pens without a gap dash, that is line style 1 and dash id -256. The first pass
// wants the same colour id; the second accepts an RGB look within 0.01. Two passes are needed so
// that a pen with the very colour wins over an earlier one that only looks like it.
int32_t findEqualPen(const AttributeTableSet* t, float width, const ColourDescriptor& c) {
  const int32_t n = tblCountPens(t->pens);
  for (int32_t i = 0; i < n; ++i) {
    const PenEntry* p = tblEntryAt<PenEntry>(t->pens, i);
    if (p && p->lineStyleId == 1 && p->dashId == -256 && std::fabs(p->width - width) <= 0.0001f &&
        std::fabs(p->colour.tint - c.tint) <= 0.0001f && c.model >= 0 && p->colour.model == c.model)
      return p->id;
  }
  float want[3];
  tblColourDescriptorToRgb(t, &c, want);
  for (int32_t i = 0; i < n; ++i) {
    const PenEntry* p = tblEntryAt<PenEntry>(t->pens, i);
    if (!p || p->lineStyleId != 1 || p->dashId != -256 || std::fabs(p->width - width) > 0.0001f) continue;
    float have[3];
    tblColourDescriptorToRgb(t, &p->colour, have);
    if (tblColoursEqual3(have, want, 0.01)) return p->id;
  }
  return -1;
}

// Builds names from the width and a running number until exists refuses one. A width of 0.35 with
// three decimals tries 0.350-1, then 0.350-2, and so on for at most 32766 tries.
template <class Find>
std::u16string freeName(double width, int decimals, Find&& exists) {
  char head[64];
  std::snprintf(head, sizeof head, "%.*f-", decimals, width);
  std::u16string name;
  for (int k = 1; k <= 32766; ++k) {
    name = widen((head + std::to_string(k)).c_str());
    if (!exists(name)) break;
  }
  return name;
}

}  // namespace

// Returns an equal pen if there is one, else appends a new solid pen. Pen 3 is the fallback
// without tables or when the append fails.
int32_t cgmNewPen(CgmReader* r, float width, const ColourDescriptor& colour) {
  AttributeTableSet* t = tablesOf(r);
  if (!t) return 3;
  if (int32_t id = findEqualPen(t, width, colour); id > 0) return id;
  PenEntry p{};
  p.id = tblNextPenId(t);
  copyName(p.name, freeName(width, 3, [&](const std::u16string& n) { return tblFindPenByName(t, n.c_str()) >= 0; }));
  p.width = width;
  p.colour = colour;
  p.lineStyleId = 1;
  p.dashId = -256;
  // A new pen is its own replacement.
  p.replacementPenId = p.id;
  // Lines drawn without their weights keep the pen's own colour.
  p.displayColour = tblDisplayColour(t, &colour);
  return tblAppendPen(t, &p) ? p.id : 3;
}

// Remembers the last pen for each use, since runs of elements mostly share their attributes and
// the search through the pen table is linear. The result is -256, meaning no pen, for an unset
// colour.
int32_t cgmGetPen(CgmReader* r, const ColourDescriptor& colour, double width, int use) {
  CgmStrokeState& st = cgmState(r).strokes[use < 1 || use > 3 ? 1 : use];
  // Rounds to four decimals, so 0.35278 becomes 0.3528 and tiny differences do not lead to new
  // pens. Widths below 0.0001, zero and negative ones included, become 0.02.
  const double w = width >= 0.0001 ? std::round(width * 10000.0) / 10000.0 : 0.02;
  // A cached -256 is not reused, as it fails the test for a positive id. Colours with an id are
  // compared by that id; the others must agree in the whole descriptor.
  if (st.cachedPen > 0 && std::fabs(w - st.cachedWidth) <= 0.0001) {
    if (colour.model >= 0 && colour.model == st.cachedColour.model) return st.cachedPen;
    if (colour.model < 0 && st.cachedColour.model < 0 && descriptorsEqual(colour, st.cachedColour)) return st.cachedPen;
  }
  st.cachedWidth = w;
  st.cachedColour = colour;
  st.cachedPen = colour.model == kColourModelUnset ? -256 : cgmNewPen(r, static_cast<float>(w), colour);
  return st.cachedPen;
}

namespace {

// The fill, use 5, gets the colour's value, because fillColour registers it itself. The other uses
// get a document id at once. With direct selection the slot already holds a converted colour.
ColourDescriptor attributeColour(CgmReader* r, int use) {
  CgmInterpretation& s = cgmState(r);
  const CgmColourSlot& slot = s.slots[use];
  ColourDescriptor c{};
  if (r->colourSelection == 0) {
    if (use == 5)
      cgmColourOfIndex(r, &c, slot.index);
    else
      c = {{0, 0, 0, 0}, cgmColourIdOfIndex(r, slot.index), 1.0f};
    return c;
  }
  return slot.direct;
}

}  // namespace

// A flag other than 0 means that the attribute comes from a bundle. Bundles have no colours of
// their own here: indexed selection takes index 1, direct selection takes id 2 for strokes and no
// colour for fills.
ColourDescriptor cgmResolveAttributeColour(CgmReader* r, uint16_t flag, int use, bool stroke) {
  if (flag == 0) return attributeColour(r, use);
  if (r->colourSelection == 0) {
    ColourDescriptor c{};
    if (use == 5)
      cgmColourOfIndex(r, &c, 1);
    else
      c = {{0, 0, 0, 0}, cgmColourIdOfIndex(r, 1), 1.0f};
    return c;
  }
  if (stroke) return {{0, 0, 0, 1}, 2, 1.0f};
  return {{0, 0, 0, 0}, kColourModelUnset, 1.0f};
}

namespace {

ColourDescriptor resolveColour(CgmReader* r, uint16_t flag, int use, bool stroke) {
  return cgmResolveAttributeColour(r, flag, use, stroke);
}

}  // namespace

void cgmBuildLineStroke(CgmReader* r, StrokeAttributes* out) {
  CgmInterpretation& s = cgmState(r);
  // When the type is bundled, the bundle index itself serves as the line type.
  const int32_t type = r->aspectFlags[0] ? s.lineBundle : s.strokes[1].type;
  const double width = r->aspectFlags[1] ? r->vdcMultiplier : cgmGetStrokeWidth(r, 1);
  int32_t pen = -256;
  // Hairlines under 0.015 from ownProducer files get no pen. The line style is set in either case,
  // so a pen of -256 is what marks a line as not drawn.
  if (width >= 0 && !(width < 0.015 && r->ownProducer))
    pen = cgmGetPen(r, resolveColour(r, r->aspectFlags[2], 1, true), width, 1);
  *out = {pen, cgmLineStyleOfType(r, type), -256};
}

ColourDescriptor cgmi::fillColour(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  // A bundled interior counts as style 3. Only styles 1 and 3 give a fill colour here; the others
  // return an unset one.
  const int32_t kind = r->aspectFlags[11] ? 3 : s.interiorStyle;
  if (kind != 1 && kind != 3) return {{0, 0, 0, 0}, kColourModelUnset, 1.0f};
  ColourDescriptor c = resolveColour(r, r->aspectFlags[12], 5, false);
  if (c.model == kColourModelRgb || c.model == kColourModelCmyk) cgmRegisterColour(r, &c);
  return c;
}

// Returns the pen for the outline of a filled shape and sets lineStyle even when the result is
// -256. An invisible edge can still get a pen, see the end of the method.
int32_t cgmi::edgePen(CgmReader* r, int32_t* lineStyle) {
  CgmInterpretation& s = cgmState(r);
  const int32_t type = r->aspectFlags[15] ? s.edgeBundle : s.strokes[2].type;
  *lineStyle = cgmLineStyleOfType(r, type);
  const double width = r->aspectFlags[16] ? r->vdcMultiplier : cgmGetStrokeWidth(r, 2);
  if (s.edgeVisibility && width >= 0) {
    if (width < 0.015 && r->ownProducer) return -256;
    return cgmGetPen(r, resolveColour(r, r->aspectFlags[17], 2, true), width, 2);
  }
  const int32_t kind = r->aspectFlags[11] ? 3 : s.interiorStyle;
  // Interior style 0 has no fill, so without a visible edge the shape would vanish. Its outline is
  // drawn in the fill colour at 0.02.
  if (kind == 0) return cgmGetPen(r, resolveColour(r, r->aspectFlags[12], 5, true), 0.02, 2);
  return -256;
}

// ---- gap dashes ----

int32_t cgmGetDashEntry(CgmReader* r, const ColourDescriptor& colour, double width) {
  AttributeTableSet* t = tablesOf(r);
  if (!t || width < 0.0001 || colour.model == kColourModelUnset) return -256;
  const double w = std::round(width * 100.0) / 100.0;
  const int32_t n = tblCountDashes(t->dashes);
  for (int32_t i = 0; i < n; ++i) {
    const DashEntry* d = tblEntryAt<DashEntry>(t->dashes, i);
    if (d && std::fabs(d->width - w) < 0.0001 && d->colour.model == colour.model && descriptorsEqual(d->colour, colour) &&
        d->modeA == 2 && d->modeB == 2)
      return d->id;
  }
  DashEntry d{};
  d.id = tblNextDashId(t);
  copyName(d.name, freeName(width, 2, [&](const std::u16string& name) { return tblFindDashByName(t, name.c_str()) >= 0; }));
  d.width = static_cast<float>(w);
  d.colour = colour;
  d.modeA = d.modeB = 2;
  return tblAppendDash(t, &d) ? d.id : -256;
}

// Gives the auxiliary colour to the gaps of dashed lines, going down into groups. It applies only
// while transparency is 0, since otherwise the gaps stay open.
void cgmAssignGapDashes(CgmReader* r, Handle object) {
  CgmInterpretation& s = cgmState(r);
  if (s.transparency != 0) return;
  AttributeTableSet* t = tablesOf(r);
  GraphicObject* o = objRecord(object);
  if (o->kind == ObjKindGroup) {
    for (Handle m = o->firstChild; m; m = objRecord(m)->next) cgmAssignGapDashes(r, m);
    return;
  }
  if (!objIsPointKind(o->kind)) return;
  for (int32_t i = 0; i < o->elementCount; ++i) {
    auto* e = static_cast<PointElement*>(objGetElement(object, i));
    // Elements without a pen and those with the solid style 1 have no gaps to paint.
    if (e->stroke.penId == -256 || e->stroke.lineStyleId == 1) continue;
    if (!t) {
      e->stroke.dashId = -256;
      continue;
    }
    const double width = tblPenWidth(t, e->stroke.penId);
    LineStyleEntry style{};
    tblCopyLineStyle(t, &style, e->stroke.lineStyleId);
    // The bits tested cover kinds 1 and 2, which lineStyleFor stores for dash lengths and for
    // dots.
    if (width > 0.0001 && (style.patternKind & 3)) e->stroke.dashId = cgmGetDashEntry(r, s.auxiliary, width);
  }
}

// ---- line styles ----

int32_t cgmLineStyleOfType(CgmReader* r, int32_t type) {
  // Maps types 1 to 15 to style ids; slot 0 is not reached. Type 3 becomes style 4 and type 11
  // becomes style 3, for example.
  static const int32_t standard[16] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 3, 13, 14, 15, 16};
  if (type >= 1 && type <= 15) return standard[type];
  // Other types are looked up among the definitions of the file, where the first match counts.
  // They are found only after cgmFlushLineTypeDefinitions has run; until then, and for unknown
  // types, the solid style 1 is used.
  for (const auto& [cgmType, style] : cgmState(r).lineTypeMap)
    if (cgmType == type) return style;
  return 1;
}

// Joins the type without its sign and the dash lengths: type -7 with dashes 3 and 1.5 is named
// 7-3.0-1.5. The type is widened to 64 bits before it is negated, as the smallest 32-bit value has
// no positive counterpart.
std::u16string cgmLineStyleName(const CgmLineTypeDefinition& d) {
  std::string name = std::to_string(d.type < 0 ? -static_cast<int64_t>(d.type) : d.type);
  if (d.dashKind != 0 || d.count > 0) {
    if (std::fabs(d.dashes[0] + 256.0) <= 0.01) {
      name += "-0.0";
    } else {
      char b[32];
      for (int k = 0; k < 6 && d.dashes[k] > 0.0001; ++k) {
        std::snprintf(b, sizeof b, "-%.1f", d.dashes[k]);
        name += b;
      }
    }
  }
  return widen(name.c_str());
}

// Turns the relative dash elements of a definition into lengths and queues the result; the style
// itself is made by cgmFlushLineTypeDefinitions. At most six elements are used, and trailing ones
// below 1 are dropped.
Result cgmLineEdgeTypeDefinition(CgmReader* r, int32_t type, double length, const std::vector<int64_t>& elements) {
  CgmLineTypeDefinition d;
  d.type = type;
  int32_t count = static_cast<int32_t>(elements.size() < 6 ? elements.size() : 6);
  double e[6] = {};
  for (int k = 0; k < count; ++k) e[k] = static_cast<double>(elements[static_cast<size_t>(k)]);
  while (count > 0 && e[count - 1] < 1) --count;
  if (count == 3) {
    // Dashes and gaps must alternate, so an odd pattern of three is written twice. Elements 2, 1,
    // 1 over a length of 4 become 2, 1, 1, 2, 1, 1 over 8, and each part keeps its length.
    for (int k = 0; k < 3; ++k) e[k + 3] = e[k];
    count = 6;
    length *= 2;
  } else if (count == 5) {
    count = 6;
  } else if (count == 1) {
    // One element alone has no gap, and lineStyleFor makes a count below 2 solid.
    count = 0;
  }
  double sum = 0;
  for (int k = 0; k < count; ++k) sum += e[k];
  if (count > 1 && length >= 0.0001 && sum > 0) {
    // A dash of zero followed by a gap is a row of dots. The one length stored is their spacing,
    // at least 0.05.
    if (count == 2 && e[0] == 0 && e[1] > 0) {
      d.dashKind = 2;
      d.dashes[0] = length > 0.05 ? length : 0.05;
    } else {
      d.dashKind = 1;
      double total = 0;
      // Shares the repeat length out in proportion to the elements: 3 and 1 over a length of 8
      // give 6 and 2. Raising short parts to 0.01 can make the sum too long, so the loop below
      // scales them back to the repeat length.
      for (int k = 0; k < count; ++k) total += d.dashes[k] = std::max(e[k] * length / sum, 0.01);
      if (std::fabs(1 - length / total) > 0.0001)
        for (int k = 0; k < count; ++k) d.dashes[k] *= length / total;
    }
  }
  d.count = count;
  try {
    cgmState(r).pendingDefinitions.push_back(d);
  } catch (const std::bad_alloc&) {
    return resOutOfMemory;
  }
  return resOk;
}

namespace {

// Matches a definition with a style that has the start and end kinds lineStyleFor writes. Lengths
// may differ by 0.01; solid styles match without a look at their lengths.
bool styleMatches(const CgmLineTypeDefinition& d, const LineStyleEntry& s) {
  if (static_cast<int32_t>(s.patternKind) != d.dashKind || s.startKind != 1 || s.endKind != 1) return false;
  if (d.dashKind == 1) {
    for (int k = 0; k < 6; ++k)
      if (std::fabs(s.lengths[k] - d.dashes[k]) > 0.01) return false;
    return true;
  }
  // A stored spacing of -256 is also accepted for a dot spacing of 1.0.
  if (d.dashKind == 2)
    return std::fabs(s.lengths[0] - d.dashes[0]) <= 0.01 ||
           (std::fabs(s.lengths[0] + 256) <= 0.01 && std::fabs(d.dashes[0] - 1.0) <= 0.01);
  return true;
}

// Returns a style id for a definition: first the style whose id is the type without its sign, then
// any equal style, then a new one. The definition is taken by value because it is altered here.
// Style 1 is the fallback.
int32_t lineStyleFor(CgmReader* r, CgmLineTypeDefinition d) {
  AttributeTableSet* t = tablesOf(r);
  if (!t) return 1;
  // Patterns with too few or too short parts are treated as solid before the search, so they match
  // an existing solid style.
  if (d.count < 2 || d.dashes[0] < 0.01 || (d.dashKind == 1 && d.dashes[1] < 0.01)) {
    d.dashKind = 0;
    std::memset(d.dashes, 0, sizeof d.dashes);
  }
  const int32_t n = tblCountLineStyles(t->lineStyles);
  const int32_t own = d.type < 0 ? -d.type : d.type;
  for (int32_t i = 0; i < n; ++i)
    if (const LineStyleEntry* s = tblEntryAt<LineStyleEntry>(t->lineStyles, i); s && s->id == own && styleMatches(d, *s))
      return s->id;
  for (int32_t i = 0; i < n; ++i)
    if (const LineStyleEntry* s = tblEntryAt<LineStyleEntry>(t->lineStyles, i); s && styleMatches(d, *s)) return s->id;
  LineStyleEntry e{};
  e.id = tblNextLineStyleId(t);
  copyName(e.name, cgmLineStyleName(d));
  e.startKind = e.endKind = 1;
  e.factor = 0;
  e.patternKind = static_cast<uint32_t>(d.dashKind);
  for (int k = 0; k < 6; ++k) e.lengths[k] = d.dashKind ? static_cast<float>(d.dashes[k]) : 0.0f;
  return tblAppendLineStyle(t, &e) ? e.id : 1;
}

}  // namespace

// Must run before types from the file are resolved, as cgmLineStyleOfType reads the map filled
// here. When memory runs out the queue is not cleared.
Result cgmFlushLineTypeDefinitions(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  try {
    for (const CgmLineTypeDefinition& d : s.pendingDefinitions) s.lineTypeMap.emplace_back(d.type, lineStyleFor(r, d));
  } catch (const std::bad_alloc&) {
    return resOutOfMemory;
  }
  s.pendingDefinitions.clear();
  return resOk;
}

Result cgmi::lineEdgeTypeDefinition(CgmReader* r) {
  if (r->structureOnly) return resOk;
  const CgmParameterRecord& p = r->record;
  if (p.size() < 2) return resCgmEndOfParameters;
  double length = p.real(1);
  // For these versions the length is divided by the VDC multiplier; the test for 0 keeps the
  // division defined.
  if (r->ownProducer && r->ownProducerVersion < 210 && r->vdcMultiplier != 0) length /= r->vdcMultiplier;
  std::vector<int64_t> elements;
  for (size_t k = 2; k < p.size(); ++k) elements.push_back(p.integer(k));
  return cgmLineEdgeTypeDefinition(r, static_cast<int32_t>(p.integer(0)), length, elements);
}

// ---- attribute elements ----

Result cgmi::interpretAttribute(CgmReader* r, int16_t id) {
  CgmInterpretation& s = cgmState(r);
  const CgmParameterRecord& p = r->record;
  if (p.size() < 1 && id != 35) return resOk;
  auto u16 = [&](size_t i) { return static_cast<uint16_t>(p.integer(i)); };
  auto setColour = [&](int use) {
    CgmColourSlot& slot = s.slots[use];
    const CgmColour& c = p.colour(0);
    const bool defaults = writingDefaults(r);
    // An indexed colour is stored as its index and resolved when drawn, so a later change of the
    // colour table still affects it. A direct colour is converted and registered now.
    if (c.mode == CgmColour::Indexed) {
      slot.index = static_cast<int32_t>(c.index);
      if (defaults) slot.defaultIndex = slot.index;
    } else {
      cgmColourToDescriptor(r, c, &slot.direct);
      if (defaults) slot.defaultDirect = slot.direct;
    }
  };
  switch (id) {
    case 1: s.lineBundle = u16(0); return resOk;
    case 2: cgmSetStrokeType(r, 1, static_cast<int32_t>(p.integer(0))); return resOk;
    case 3: cgmSetStrokeWidth(r, 1, p.real(0)); return resOk;
    case 4: setColour(1); return resOk;
    case 5: s.markerBundle = u16(0); return resOk;
    case 6: cgmSetStrokeType(r, 3, static_cast<int32_t>(p.integer(0))); return resOk;
    case 7: cgmSetStrokeWidth(r, 3, p.real(0)); return resOk;
    case 8: setColour(3); return resOk;
    case 9: s.textBundle = u16(0); return resOk;
    case 10: s.text.fontIndex = static_cast<int32_t>(p.integer(0)); return resOk;
    case 12: if (p.real(0) > 0.0001) s.text.expansion = p.real(0); return resOk;
    case 13: s.text.spacing = p.real(0); return resOk;
    case 14: setColour(4); return resOk;
    case 15: s.text.height = std::fabs(p.real(0)); return resOk;
    case 16: {
      if (p.size() < 4) return resOk;
      double v[4] = {p.real(0), p.real(1), p.real(2), p.real(3)};
      // A zero vector has no direction, so the up vector falls back to (0, 1) and the base vector
      // to (1, 0).
      if (std::fabs(v[0]) < 0.0001 && std::fabs(v[1]) < 0.0001) v[1] = 1.0;
      if (std::fabs(v[2]) < 0.0001 && std::fabs(v[3]) < 0.0001) v[2] = 1.0;
      for (int k = 0; k < 4; ++k) s.text.orientation[k] = static_cast<float>(v[k]);
      return resOk;
    }
    case 17: s.text.path = u16(0) <= 3 ? u16(0) : 0; return resOk;
    case 18:
      if (p.size() < 4) return resOk;
      s.text.horizontal = u16(0);
      s.text.vertical = u16(1);
      s.text.continuousHorizontal = p.real(2);
      s.text.continuousVertical = p.real(3);
      return resOk;
    case 19: {
      s.text.characterSet = u16(0);
      s.currentSet = cgmGetCharacterSet(r, s.text.characterSet);
      // A complete code of UTF-8 or UTF-16 changes how texts are read.
      const std::u16string& d = s.currentSet.designation;
      if (s.currentSet.type == 4 && !d.empty() && (d.back() == 'I' || d.back() == 'L') &&
          (d.size() == 1 || d[d.size() - 2] == '/'))
        r->textCoding = d.back() == 'I' ? 3 : 4;
      return resOk;
    }
    case 20:
      s.text.alternateSet = u16(0);
      s.alternateSet = cgmGetCharacterSet(r, s.text.alternateSet);
      return resOk;
    case 21: s.fillBundle = u16(0); return resOk;
    case 22: s.interiorStyle = u16(0); return resOk;
    case 23: setColour(5); return resOk;
    case 24: s.hatchIndex = u16(0); return resOk;
    case 25: if (r->options.importPatterns) s.patternIndex = u16(0); return resOk;
    case 26: s.edgeBundle = u16(0); return resOk;
    case 27: cgmSetStrokeType(r, 2, static_cast<int32_t>(p.integer(0))); return resOk;
    case 28: cgmSetStrokeWidth(r, 2, p.real(0)); return resOk;
    case 29: setColour(2); return resOk;
    case 30: s.edgeVisibility = u16(0); return resOk;
    case 31:
      s.fillReference[0] = p.field(0).x;
      s.fillReference[1] = p.field(0).y;
      return resOk;
    case 32: return r->options.importPatterns ? cgmPatternTable(r) : resOk;
    case 33: {
      if (!r->options.importPatterns || p.size() < 4) return resOk;
      double v[4] = {p.real(0), p.real(1), p.real(2), p.real(3)};
      if (std::fabs(v[0]) < 0.0001 && std::fabs(v[1]) < 0.0001) v[1] = 1.0;
      if (std::fabs(v[2]) < 0.0001 && std::fabs(v[3]) < 0.0001) v[2] = 1.0;
      std::memcpy(s.patternSize, v, sizeof v);
      return resOk;
    }
    case 34: {
      std::vector<CgmColour> list;
      // Parameter 0 is the first index, so the colours begin at parameter 1.
      for (size_t k = 1; k < p.size(); ++k) list.push_back(p.colour(k));
      return cgmColourTable(r, p.integer(0), list);
    }
    case 37: case 44: {
      // Cap 2 is stored as 0, cap 4 as 2 and other values as 1.
      const int64_t cap = p.integer(0);
      (id == 37 ? s.lineCap : s.edgeCap) = cap == 2 ? 0 : cap == 4 ? 2 : 1;
      return resOk;
    }
    case 38: case 45: {
      // Join 3 is stored as 1, join 4 as 2 and other values as 0.
      const int64_t join = p.integer(0);
      (id == 38 ? s.lineJoin : s.edgeJoin) = join == 3 ? 1 : join == 4 ? 2 : 0;
      return resOk;
    }
    case 39: s.lineContinuation = u16(0); return resOk;
    case 40: s.lineOffset = p.real(0); return resOk;
    case 42: s.text.restrictedType = u16(0) >= 1 && u16(0) <= 6 ? u16(0) : 1; return resOk;
    case 46: s.edgeContinuation = u16(0); return resOk;
    case 47: s.edgeOffset = p.real(0); return resOk;
    case 48: s.symbol.libraryIndex = u16(0); return resOk;
    case 49: cgmColourToDescriptor(r, p.colour(0), &s.symbol.colour); return resOk;
    case 50:
      if (p.size() < 3) return resOk;
      s.symbol.scaleIndicator = u16(0);
      s.symbol.width = p.real(1);
      s.symbol.height = p.real(2);
      return resOk;
    case 51:
      // With fewer than four parameters the remaining components keep their earlier values.
      for (size_t k = 0; k < 4 && k < p.size(); ++k) s.symbol.orientation[k] = p.real(k);
      return resOk;
    default: return resOk;
  }
}
