// The document part of native documents of versions 1280 and 1536.

#include "viewer/docfile/docpart.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "viewer/base/geometry/matrix.h"
#include "viewer/base/strings16.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/doc_fonts.h"
#include "viewer/doc/doc_hooks.h"
#include "viewer/doc/document.h"
#include "viewer/doc/projections.h"
#include "viewer/doc/table_ops.h"
#include "viewer/doc/table_refs.h"
#include "viewer/doc/tables.h"
#include "viewer/docfile/header.h"
#include "viewer/docfile/objstream.h"
#include "viewer/links/links.h"
#include "viewer/model/bounds.h"
#include "viewer/model/dispose.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/object.h"
#include "viewer/port/fontlist.h"
#include "viewer/port/printer.h"
#include "viewer/text/text.h"
#include "viewer/text/text_boxes.h"
#include "viewer/text/text_styles.h"

namespace {

constexpr int kNameUnits = 32;      // table names
constexpr int kLongNameUnits = 64;  // layers, views, named-entry texts
constexpr uint32_t kTabStopBytes = 6;  // f32 position, u16 kind

// ---- a writer and a reader that keep their first failure ----

struct Out {
  FileStream* s;
  bool wide;
  Result r = resOk;
  void u8(uint8_t v) {
    if (r == resOk) r = fsWriteU8(s, v);
  }
  void u16(uint16_t v) {
    if (r == resOk) r = fsWriteU16BE(s, v);
  }
  void u32(uint32_t v) {
    if (r == resOk) r = fsWriteU32BE(s, v);
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void f32(float v) {
    if (r == resOk) r = fsWriteF32ArrayBE(s, &v, 1);
  }
  void f32s(const float* v, int n) {
    if (r == resOk) r = fsWriteF32ArrayBE(s, v, n);
  }
  void name(const char16_t* text, int units) {
    char16_t buf[kLongNameUnits + 1]{};
    for (int i = 0; i < units && i < kLongNameUnits && text && text[i]; ++i) buf[i] = text[i];
    if (r == resOk) r = fsWriteShortString(s, buf, wide);
  }
  void colour(const ColourDescriptor& c) {
    f32s(c.components, 4);
    i32(c.model);
    f32(c.tint);
  }
  int64_t position() {
    int64_t p = 0;
    if (r == resOk) r = fsGetPosition(s, &p);
    return p;
  }
};

// A cut section is a damaged file.
Result cut(Result r) { return r == resEndOfFile ? resReadError : r; }

struct In {
  FileStream* s;
  bool wide;
  int64_t length;
  Result r = resOk;
  void u8(uint8_t* v) {
    if (r == resOk) r = cut(fsReadU8(s, v));
  }
  void u16(uint16_t* v) {
    if (r == resOk) r = cut(fsReadU16BE(s, v));
  }
  void i16(int16_t* v) {
    uint16_t u = 0;
    u16(&u);
    *v = static_cast<int16_t>(u);
  }
  void u32(uint32_t* v) {
    if (r == resOk) r = cut(fsReadU32BE(s, v));
  }
  void i32(int32_t* v) {
    uint32_t u = 0;
    u32(&u);
    *v = static_cast<int32_t>(u);
  }
  void f32(float* v) {
    uint32_t bits = 0;
    u32(&bits);
    std::memcpy(v, &bits, 4);
  }
  void f32s(float* v, int n) {
    for (int i = 0; i < n; ++i) f32(v + i);
  }
  void name(char16_t* out, int capacity) {
    if (r == resOk) r = cut(fsReadShortString(s, out, capacity, wide, 0));
  }
  void colour(ColourDescriptor* c) {
    f32s(c->components, 4);
    i32(&c->model);
    f32(&c->tint);
  }
  void seek(int64_t at) {
    if (r != resOk) return;
    if (at < 0 || at > length) r = resReadError;
    else r = fsSetPosition(s, 0, at);
  }
  // The end of the section being read: its tables must fit before it.
  int64_t end = -1;
  // A count of entries of at least `each` bytes: the file must hold them.
  void count(uint32_t* n, uint32_t each) {
    u32(n);
    if (r != resOk) return;
    int64_t here = 0;
    r = fsGetPosition(s, &here);
    if (r == resOk && uint64_t{*n} * each > static_cast<uint64_t>(length - here)) r = resReadError;
  }
  // A tab-stop table: its entries must lie inside the section.
  void tabs(std::unique_ptr<TabStops>* out) {
    out->reset();
    if (r != resOk) return;
    int64_t at = 0;
    r = fsGetPosition(s, &at);
    uint32_t n = 0;
    u32(&n);
    if (r != resOk) return;
    const int64_t limit = end >= 0 && end < length ? end : length;
    if (uint64_t{n} * kTabStopBytes > static_cast<uint64_t>(limit > at + 4 ? limit - at - 4 : 0)) {
      r = resReadError;
      return;
    }
    r = fsSetPosition(s, 0, at);
    if (r == resOk) r = cut(txtReadTabStops(s, out));
    if (r != resOk) out->reset();
  }
};

// Where the section at `start` ends: at the next section, the object
// stream, or the end of the file.
int64_t sectionEnd(const SectionDirectory* d, uint32_t start, int64_t length) {
  int64_t end = length;
  for (uint32_t w : d->words)
    if (w > start && w < end) end = w;
  return end;
}

// The smallest stored size of an entry (a name is at least its count byte).
constexpr uint32_t kPenBytes = 4 + 4 + 24 + 4 + 4 + 4 + 3 + 1;
constexpr uint32_t kLineStyleBytes = 4 * 5 + 24 + 1;
constexpr uint32_t kDashBytes = 4 + 4 + 24 + 8 + 1;
constexpr uint32_t kColourBytes = 16 + 4 + 4 + 4 + 1;
constexpr uint32_t kHatchBytes = 4 + 16 + 1 + 16 + 2;
constexpr uint32_t kPatternBytes = 4 + 16 + 1 + 2;
constexpr uint32_t kProjectionBytes = 4 + 36 + 64 + 36 + 1;
constexpr uint32_t kFontBytes = 2 + 5 + 1;
constexpr uint32_t kViewBytes = 1 + 16 + 4;
constexpr uint32_t kViewEntryBytes = 1 + 4;
constexpr uint32_t kStyleBytes = 4 + 4 + 20 + 1;
constexpr uint32_t kNamedEntryBytes = 4 + 12 + 4 + 12 + 2 + 8 + 50 + 12 + 3;

// Minimum counts of a table section; a shorter table keeps the document's.
constexpr uint32_t kMinPens = 4, kMinLineStyles = 16, kMinDashes = 4, kMinColours = 2, kMinProjections = 2;

// ---- pens, line styles, dashes, colours ----

void writePen(Out& o, const PenEntry& e) {
  o.i32(e.id);
  o.f32(e.width);
  o.colour(e.colour);
  o.i32(e.lineStyleId);
  o.i32(e.dashId);
  o.i32(e.replacementPenId);
  o.u8(static_cast<uint8_t>(e.displayColour.red));
  o.u8(static_cast<uint8_t>(e.displayColour.green));
  o.u8(static_cast<uint8_t>(e.displayColour.blue));
  o.name(e.name, kNameUnits);
}
void readPen(In& in, PenEntry* e) {
  in.i32(&e->id);
  in.f32(&e->width);
  in.colour(&e->colour);
  in.i32(&e->lineStyleId);
  in.i32(&e->dashId);
  in.i32(&e->replacementPenId);
  uint8_t c[3]{};
  for (uint8_t& v : c) in.u8(&v);
  e->displayColour = {c[0], c[1], c[2]};
  in.name(e->name, kNameUnits);
}

void writeLineStyle(Out& o, const LineStyleEntry& e) {
  o.i32(e.id);
  o.u32(e.startKind);
  o.u32(e.endKind);
  o.f32(e.factor);
  o.u32(e.patternKind);
  o.f32s(e.lengths, 6);
  o.name(e.name, kNameUnits);
}
void readLineStyle(In& in, LineStyleEntry* e) {
  in.i32(&e->id);
  in.u32(&e->startKind);
  in.u32(&e->endKind);
  in.f32(&e->factor);
  in.u32(&e->patternKind);
  in.f32s(e->lengths, 6);
  in.name(e->name, kNameUnits);
}

void writeDash(Out& o, const DashEntry& e) {
  o.i32(e.id);
  o.f32(e.width);
  o.colour(e.colour);
  o.u32(e.modeA);
  o.u32(e.modeB);
  o.name(e.name, kNameUnits);
}
void readDash(In& in, DashEntry* e) {
  in.i32(&e->id);
  in.f32(&e->width);
  in.colour(&e->colour);
  in.u32(&e->modeA);
  in.u32(&e->modeB);
  in.name(e->name, kNameUnits);
}

// The format holds process, spot and tint colours: an RGB colour is stored
// as the process colour that prints it.
void writeColour(Out& o, const ColourEntry& e) {
  float c[4] = {e.components[0], e.components[1], e.components[2], e.components[3]};
  uint32_t code = static_cast<uint32_t>(e.model);
  switch (e.model) {
    case kColourProcess: code = 0; break;
    case kColourRgb: {
      for (int i = 0; i < 3; ++i) {
        double v = e.components[i] * 255.0;
        v = v < 0 ? 0 : v > 255 ? 255 : v;
        const int rounded = static_cast<int>(v + 0.5);
        c[i] = static_cast<float>((255 - rounded) / 255.0);
      }
      c[3] = 0.0f;
      code = 0;
      break;
    }
    case kColourSpot: code = 1; break;
    case kColourTint: code = 2; break;
    default: break;  // kept as it is
  }
  o.f32s(c, 4);
  o.i32(e.id);
  o.f32(e.tint);
  o.u32(code);
  o.name(e.name, kNameUnits);
}
void readColour(In& in, ColourEntry* e) {
  in.f32s(e->components, 4);
  in.i32(&e->id);
  in.f32(&e->tint);
  uint32_t code = 0;
  in.u32(&code);
  e->model = code == 0 ? kColourProcess : code == 1 ? kColourSpot : code == 2 ? kColourTint
                                                                   : static_cast<int32_t>(code);
  in.name(e->name, kNameUnits);
}

template <class E, class Write>
void writeEntries(Out& o, Handle table, Write write) {
  const uint32_t n = tblEntryCount<E>(table);
  o.u32(n);
  for (uint32_t i = 0; i < n && o.r == resOk; ++i) write(o, tblEntries<E>(table)[i]);
}

// A table section: the count and the entries, its offset in the directory.
template <class E, class Write>
void writeSection(Out& o, SectionDirectory* d, int word, Handle table, Write write) {
  d->words[word] = 0;
  if (o.r != resOk || tblEntryCount<E>(table) == 0) return;
  const int64_t at = o.position();
  writeEntries<E>(o, table, write);
  if (o.r == resOk) d->words[word] = static_cast<uint32_t>(at);
}

// What an entry read from the file owns.
template <class E>
void freeEntry(E&) {}
void freeEntry(HatchEntry& h);
void freeEntry(PatternEntry& p);
void freeEntry(NamedEntry& e);

// Reads count entries into a new table (*out); null for a count below min.
template <class E, class Read>
void readEntries(In& in, Handle* out, uint32_t min, uint32_t bytes, Read read) {
  *out = nullptr;
  uint32_t n = 0;
  in.count(&n, bytes);
  if (in.r != resOk || n < min) {
    // A short table is consumed, so what follows it stays in place.
    for (uint32_t i = 0; i < n && in.r == resOk; ++i) {
      E e{};
      read(in, &e);
    }
    return;
  }
  Handle t = nullptr;
  if (tblNewTable<E>(&t, n) != resOk) {
    in.r = resOutOfMemory;
    return;
  }
  uint32_t done = 0;
  for (; done < n; ++done) {
    read(in, &tblEntries<E>(t)[done]);  // a failed entry frees what it holds
    if (in.r != resOk) break;
  }
  if (in.r != resOk) {
    for (uint32_t i = 0; i < done; ++i) freeEntry(tblEntries<E>(t)[i]);
    memDisposeHandle(t);
    return;
  }
  *out = t;
}

// Built-in entries keep the program's names.
template <class E>
void keepBuiltinNames(Handle fresh, Handle current, uint32_t builtins) {
  for (uint32_t i = 0; i < builtins; ++i) {
    E* a = tblEntryAt<E>(fresh, i);
    const E* b = tblEntryAt<E>(current, i);
    if (a && b && a->id == b->id && !tblNamesEqual(a->name, b->name))
      std::memcpy(a->name, b->name, sizeof a->name);
  }
}

// ---- hatches and patterns ----

void deleteList(Handle list) {
  Handle h = list;
  objDelete(&h, false, false, false);
}

void freeHatch(HatchEntry* h) {
  if (h->tileObjects) deleteList(h->tileObjects);
  for (Handle* t : {&h->pens, &h->lineStyles, &h->dashes, &h->colours})
    if (*t) memDisposeHandle(*t), *t = nullptr;
  h->tileObjects = nullptr;
}

Result writeTree(Out& o, Handle tree) {
  if (o.r != resOk) return o.r;
  ObjectStreamState st{};
  dfileInitStreamState(&st, true);
  st.stream = o.s;
  st.version = kVersionCurrent;
  if (tree) o.r = dfileWriteObjectList(&st, tree);
  dfileFreeStreamState(&st);
  o.u16(TAG_END_OF_LIST);
  return o.r;
}

void readTree(In& in, Handle* out) {
  *out = nullptr;
  if (in.r != resOk) return;
  ObjectStreamState st{};
  dfileInitStreamState(&st, true);
  st.stream = in.s;
  st.version = kVersionCurrent;
  st.length = in.length;
  Handle list = nullptr;
  bool ended = false;
  Result r = dfileReadObjectStream(&st, &list);
  // The tree of an entry ends with its end tag, never with the file.
  int64_t here = 0;
  fsGetPosition(in.s, &here);
  ended = r == resEndOfFile && here <= in.length;
  dfileFreeStreamState(&st);
  if (!ended || r != resEndOfFile) {
    if (list) deleteList(list);
    in.r = r == resEndOfFile || r == resOk ? resReadError : r;
    return;
  }
  if (list) objListBounds(nullptr, list, kBoundsPlain);
  *out = list;
}

// A nested table of a hatch, filled up to the minimum count of its kind
// with the document's entries of other ids: a reader that keeps its own
// table for a shorter one still finds its place after it.
template <class E, class Write>
void writeNested(Out& o, Handle own, Handle document, uint32_t minimum, Write write) {
  std::vector<E> entries;
  for (uint32_t i = 0; i < tblEntryCount<E>(own); ++i) entries.push_back(tblEntries<E>(own)[i]);
  for (uint32_t i = 0; i < tblEntryCount<E>(document) && entries.size() < minimum; ++i) {
    const E& e = tblEntries<E>(document)[i];
    bool present = false;
    for (const E& x : entries) present = present || x.id == e.id;
    if (!present) entries.push_back(e);
  }
  o.u32(static_cast<uint32_t>(entries.size()));
  for (const E& e : entries) write(o, e);
}

void writeHatch(Out& o, const HatchEntry& h, const AttributeTableSet& tables) {
  o.i32(h.id);
  o.f32s(&h.tile.yMin, 4);
  o.name(h.name, kNameUnits);
  writeNested<PenEntry>(o, h.pens, tables.pens, kMinPens, writePen);
  writeNested<LineStyleEntry>(o, h.lineStyles, tables.lineStyles, kMinLineStyles, writeLineStyle);
  writeNested<DashEntry>(o, h.dashes, tables.dashes, kMinDashes, writeDash);
  writeNested<ColourEntry>(o, h.colours, tables.colours, kMinColours, writeColour);
  writeTree(o, h.tileObjects);
}

void readHatch(In& in, HatchEntry* h) {
  in.i32(&h->id);
  in.f32s(&h->tile.yMin, 4);
  in.name(h->name, kNameUnits);
  // Nested tables of any length are kept as they are.
  readEntries<PenEntry>(in, &h->pens, 1, kPenBytes, readPen);
  readEntries<LineStyleEntry>(in, &h->lineStyles, 1, kLineStyleBytes, readLineStyle);
  readEntries<DashEntry>(in, &h->dashes, 1, kDashBytes, readDash);
  readEntries<ColourEntry>(in, &h->colours, 1, kColourBytes, readColour);
  readTree(in, &h->tileObjects);
  if (in.r != resOk) freeHatch(h);
}

void writePattern(Out& o, const PatternEntry& p) {
  o.i32(p.id);
  o.f32s(&p.tile.yMin, 4);
  o.name(p.name, kNameUnits);
  writeTree(o, p.tileObjects);
}
void readPattern(In& in, PatternEntry* p) {
  in.i32(&p->id);
  in.f32s(&p->tile.yMin, 4);
  in.name(p->name, kNameUnits);
  readTree(in, &p->tileObjects);
}

// Only the hatches (patterns) that an object of the layers fills with.
template <class E, class Uses>
Handle usedEntries(Handle table, Handle layers, Uses uses) {
  Handle out = nullptr;
  const uint32_t n = tblEntryCount<E>(table);
  if (tblNewTable<E>(&out, 0) != resOk) return nullptr;
  for (uint32_t i = 0; i < n; ++i) {
    const E& e = tblEntries<E>(table)[i];
    if (uses(layers, e.id) && !tblAppendEntry(&out, e)) {
      memDisposeHandle(out);
      return nullptr;
    }
  }
  return out;
}

// ---- text attributes: the 39 words of a style table or named entry ----

void writeTabStops(Out& o, const TabStops* tabs) {
  if (o.r == resOk) o.r = txtWriteTabStops(o.s, tabs);
}

void writeTextAttributeWords(Out& o, const uint32_t* w, const TabStops* tabs) {
  o.u32(w[0]);
  o.u16(static_cast<uint16_t>(w[8]));
  writeTabStops(o, tabs);
  o.u16(static_cast<uint16_t>(w[1]));
  o.u16(static_cast<uint16_t>(w[1] >> 16));
  for (int i = 2; i <= 6; ++i) o.u32(w[i]);
  o.u16(static_cast<uint16_t>(w[9]));
  o.u16(static_cast<uint16_t>(w[9] >> 16));
  o.u32(w[10]);
  o.u32(w[11]);
  for (int i = 12; i < 36; ++i) o.u32(w[i]);
  o.u32(w[36]);
  o.u32(w[37]);
  o.u8(static_cast<uint8_t>(w[38]));
  o.u8(static_cast<uint8_t>(w[38] >> 8));
}
void readTextAttributeWords(In& in, uint32_t* w, std::unique_ptr<TabStops>* tabs) {
  uint16_t a = 0, b = 0;
  in.u32(&w[0]);
  in.u16(&a);
  w[8] = a;
  in.tabs(tabs);
  in.u16(&a);
  in.u16(&b);
  w[1] = a | uint32_t{b} << 16;
  for (int i = 2; i <= 6; ++i) in.u32(&w[i]);
  in.u16(&a);
  in.u16(&b);
  w[9] = a | uint32_t{b} << 16;
  in.u32(&w[10]);
  in.u32(&w[11]);
  for (int i = 12; i < 36; ++i) in.u32(&w[i]);
  in.u32(&w[36]);
  in.u32(&w[37]);
  uint8_t x = 0, y = 0;
  in.u8(&x);
  in.u8(&y);
  w[38] = x | uint32_t{y} << 8;
}

// The style table keeps its current attributes in its plain words.
void styleTableWords(const TextStyleTable& t, uint32_t* w) {
  std::memset(w, 0, 39 * 4);
  w[0] = static_cast<uint32_t>(t.current);
  for (int i = 0; i < 6; ++i) w[1 + i] = t.plainA[i];
  for (int i = 0; i < 31; ++i) w[8 + i] = t.plainB[i];
}
void setStyleTableWords(TextStyleTable* t, const uint32_t* w) {
  t->current = static_cast<int32_t>(w[0]);
  for (int i = 0; i < 6; ++i) t->plainA[i] = w[1 + i];
  for (int i = 0; i < 31; ++i) t->plainB[i] = w[8 + i];
}

// ---- named entries ----

// The text attributes of a format, field by field, with its tab stops.
void writeTextAttributes(Out& o, const TextAttributesBlock& block) {
  TextAttributes a;
  txtReadAttributeBlock(&block, &a);
  o.i32(a.styleId);
  o.u16(a.alignment);
  writeTabStops(o, txtAttributeBlockTabs(&block));
  o.u16(a.format.fontId);
  o.u16(a.format.styleBits);
  o.f32(a.format.size);
  o.f32(a.format.leading);
  o.f32(a.format.baselineShift);
  o.f32(a.format.spacing);
  o.u32(a.format.extra);
  o.u16(static_cast<uint16_t>(a.hAnchor));
  o.u16(static_cast<uint16_t>(a.vAnchor));
  o.f32(a.outlineWidth);
  o.f32(a.frameWidth);
  for (const ColourDescriptor* c : {&a.colourA, &a.colourB, &a.frameColour, &a.backgroundColour}) o.colour(*c);
  o.f32(a.boxWidth);
  o.f32(a.boxHeight);
  o.u8(a.ellipticBox);
  o.u8(a.boxFitsText);
}

void readTextAttributes(In& in, TextAttributesBlock* block) {
  TextAttributes a;
  std::memset(static_cast<void*>(&a), 0, sizeof a);
  in.i32(&a.styleId);
  in.u16(&a.alignment);
  std::unique_ptr<TabStops> tabs;
  in.tabs(&tabs);
  in.u16(&a.format.fontId);
  in.u16(&a.format.styleBits);
  in.f32(&a.format.size);
  in.f32(&a.format.leading);
  in.f32(&a.format.baselineShift);
  in.f32(&a.format.spacing);
  in.u32(&a.format.extra);
  in.i16(&a.hAnchor);
  in.i16(&a.vAnchor);
  in.f32(&a.outlineWidth);
  in.f32(&a.frameWidth);
  for (ColourDescriptor* c : {&a.colourA, &a.colourB, &a.frameColour, &a.backgroundColour}) in.colour(c);
  in.f32(&a.boxWidth);
  in.f32(&a.boxHeight);
  in.u8(&a.ellipticBox);
  in.u8(&a.boxFitsText);
  txtWriteAttributeBlock(&a, block);
  if (in.r == resOk) txtSetAttributeBlockTabs(block, std::move(tabs));
}

void writeNamedEntry(Out& o, const NamedEntry& e) {
  o.i32(e.id);
  for (int32_t v : {e.frame.penId, e.frame.lineStyleId, e.frame.dashId}) o.i32(v);
  o.u32(e.secondFrame);
  for (int32_t v : {e.secondFrameStroke.penId, e.secondFrameStroke.lineStyleId, e.secondFrameStroke.dashId}) o.i32(v);
  if (o.r == resOk) o.r = dfileWriteFill(o.s, &e.fill, true);
  o.f32s(e.reals, 2);
  writeTextAttributes(o, e.textAttributes);
  o.u32(e.wordsA[0]);
  o.u32(e.wordsA[1]);
  o.u32(e.wordsB[0]);
  o.f32(e.realB);
  o.u32(e.wordsB[1]);
  o.name(e.name, kNameUnits);
  o.name(e.leadText, kLeadTextLength);
  o.name(e.trailText, kLeadTextLength);
}
void readNamedEntry(In& in, NamedEntry* e) {
  in.i32(&e->id);
  in.i32(&e->frame.penId), in.i32(&e->frame.lineStyleId), in.i32(&e->frame.dashId);
  in.u32(&e->secondFrame);
  in.i32(&e->secondFrameStroke.penId), in.i32(&e->secondFrameStroke.lineStyleId);
  in.i32(&e->secondFrameStroke.dashId);
  objInitFill(&e->fill);
  uint16_t tag = 0;
  in.u16(&tag);
  if (in.r == resOk) in.r = cut(dfileReadFill(in.s, tag, &e->fill));
  in.f32s(e->reals, 2);
  readTextAttributes(in, &e->textAttributes);
  in.u32(&e->wordsA[0]);
  in.u32(&e->wordsA[1]);
  in.u32(&e->wordsB[0]);
  in.f32(&e->realB);
  in.u32(&e->wordsB[1]);
  in.name(e->name, kNameUnits);
  in.name(e->leadText, kLeadTextLength);
  in.name(e->trailText, kLeadTextLength);
  if (in.r != resOk) {
    objClearFill(&e->fill);
    txtSetAttributeBlockTabs(&e->textAttributes, nullptr);
  }
}

// ---- projections ----

void writeProjection(Out& o, const ProjectionRecord& p) {
  o.i32(p.id);
  o.f32s(&p.xAxisAngle, 9);
  Matrix4F m4;
  geoMatrix4ToF32(&p.projection, &m4);
  o.f32s(m4.m, 16);
  Matrix3F m3;
  geoMatrix3ToF32(&p.toPlane, &m3);
  o.f32s(m3.m, 9);
  o.name(p.name, kNameUnits);
}
void readProjection(In& in, ProjectionRecord* p) {
  in.i32(&p->id);
  in.f32s(&p->xAxisAngle, 9);
  Matrix4F m4{};
  in.f32s(m4.m, 16);
  geoMatrix4FromF32(&m4, &p->projection);
  Matrix3F m3{};
  in.f32s(m3.m, 9);
  geoMatrix3FromF32(&m3, &p->toPlane);
  in.name(p->name, kNameUnits);
}

// ---- fonts ----

const char16_t* handleText(Handle h) { return h ? static_cast<const char16_t*>(h->data) : nullptr; }

void writeFontList(Out& o, SectionDirectory* d, Handle fonts) {
  d->words[kDirFonts] = 0;
  const uint32_t n = fntCountFonts(fonts);
  if (o.r != resOk || n == 0) return;
  const int64_t at = o.position();
  o.u32(n);
  for (uint32_t i = 0; i < n && o.r == resOk; ++i) {
    const FontEntry* f = fntFontEntryAt(fonts, i);
    o.u16(f->id);
    o.name(f->name, 31);
    o.name(f->psName, 31);
    for (Handle h : {f->psNameBold, f->psNameItalic, f->psNameBoldItalic}) o.name(handleText(h), h ? 31 : 0);
    o.u8(f->kind);
  }
  if (o.r == resOk) d->words[kDirFonts] = static_cast<uint32_t>(at);
}

void readFontList(In& in, const SectionDirectory* d, Handle* out) {
  *out = nullptr;
  if (!d->words[kDirFonts]) return;
  in.seek(d->words[kDirFonts]);
  uint32_t n = 0;
  in.count(&n, kFontBytes);
  if (in.r != resOk) return;
  FontList list = nullptr;
  if (fntNewFontListHandle(&list) != resOk) {
    in.r = resOutOfMemory;
    return;
  }
  for (uint32_t i = 0; i < n && in.r == resOk; ++i) {
    FontEntry f{};
    in.u16(&f.id);
    in.name(f.name, 32);
    in.name(f.psName, 32);
    for (Handle* slot : {&f.psNameBold, &f.psNameItalic, &f.psNameBoldItalic}) {
      char16_t text[32]{};
      in.name(text, 32);
      if (in.r == resOk && text[0])
        memNewHandleFromPtr(text, slot, (wstrLength(text) + 1) * sizeof(char16_t));
    }
    in.u8(&f.kind);
    if (in.r == resOk && fntAddFontEntry(list, &f) != resOk) in.r = resOutOfMemory;
  }
  if (in.r != resOk) {
    fntClearFontList(list);
    return;
  }
  *out = list;
}

// ---- text styles ----

void writeTextStyles(Out& o, SectionDirectory* d, const TextStyleTable& t, bool v1536) {
  d->words[kDirTextStyles] = 0;
  const int32_t n = txtCountTextStyles(&t);
  if (o.r != resOk || n == 0) return;
  const int64_t at = o.position();
  o.u32(static_cast<uint32_t>(n));
  for (int32_t i = 0; i < n && o.r == resOk; ++i) {
    const TextStyle* s = txtStyleAt(&t, i);
    o.i32(s->id);
    o.u16(s->fontId);
    o.u16(s->styleBits);
    o.f32(s->size);
    o.f32(s->leading);
    o.f32(s->baselineShift);
    o.f32(s->spacing);
    o.i32(s->extra);
    o.name(s->name, kStyleNameLength);
    if (v1536) {
      o.u16(s->alignment);
      writeTabStops(o, s->tabStops);
    }
  }
  uint32_t words[39];
  styleTableWords(t, words);
  const TabStops current = txtTableTabStops(&t);
  writeTextAttributeWords(o, words, &current);
  if (o.r == resOk) d->words[kDirTextStyles] = static_cast<uint32_t>(at);
}

void readTextStyles(In& in, HWND document, const SectionDirectory* d, bool v1536) {
  if (!d->words[kDirTextStyles]) return;
  in.seek(d->words[kDirTextStyles]);
  in.end = sectionEnd(d, d->words[kDirTextStyles], in.length);
  uint32_t n = 0;
  in.count(&n, kStyleBytes);
  TextStyleTable fresh{};
  fresh.current = -1;
  for (uint32_t i = 0; i < n && in.r == resOk; ++i) {
    TextStyle s{};
    in.i32(&s.id);
    in.u16(&s.fontId);
    in.u16(&s.styleBits);
    in.f32(&s.size);
    in.f32(&s.leading);
    in.f32(&s.baselineShift);
    in.f32(&s.spacing);
    in.i32(&s.extra);
    in.name(s.name, kStyleNameLength);
    std::unique_ptr<TabStops> tabs;
    s.alignment = 1;
    if (v1536) {
      in.u16(&s.alignment);
      in.tabs(&tabs);  // a 1280 style has none
      s.tabStops = tabs.get();
    }
    if (in.r == resOk && !txtAppendTextStyle(&fresh, &s)) in.r = resOutOfMemory;
  }
  uint32_t words[39]{};
  std::unique_ptr<TabStops> current;
  readTextAttributeWords(in, words, &current);
  in.end = -1;
  if (in.r == resOk && n != 0 && !txtSetTableTabStops(&fresh, current.get())) in.r = resOutOfMemory;
  if (in.r != resOk || n == 0) {
    txtDisposeStyleTable(&fresh);
    return;
  }
  setStyleTableWords(&fresh, words);
  TextStyleTable old{};
  docGetTextStyleTable(document, &old);
  txtDisposeStyleTable(&old);
  docSetTextStyleTable(document, &fresh);
}

// ---- named views ----

void writeNamedViews(Out& o, SectionDirectory* d, Handle views) {
  d->words[kDirNamedViews] = 0;
  if (o.r != resOk || !views) return;
  const size_t size = memGetHandleSize(views);
  const auto* base = static_cast<const uint8_t*>(views->data);
  std::vector<const NamedViewHead*> heads;
  for (size_t at = 0; at + sizeof(NamedViewHead) <= size;) {
    const auto* v = reinterpret_cast<const NamedViewHead*>(base + at);
    if (v->size < sizeof(NamedViewHead) || at + v->size > size) break;
    heads.push_back(v);
    at += v->size;
  }
  if (heads.empty()) return;
  const int64_t at = o.position();
  o.u32(static_cast<uint32_t>(heads.size()));
  for (const NamedViewHead* v : heads) {
    o.name(v->name, kViewNameLength);
    o.f32s(v->rect, 4);
    const uint32_t n = static_cast<uint32_t>((v->size - sizeof(NamedViewHead)) / sizeof(NamedViewEntry));
    const uint32_t count = v->count < n ? v->count : n;
    o.u32(count);
    const auto* e = reinterpret_cast<const NamedViewEntry*>(v + 1);
    for (uint32_t k = 0; k < count; ++k) {
      o.name(e[k].name, kViewNameLength);
      o.u32(e[k].word);
    }
  }
  if (o.r == resOk) d->words[kDirNamedViews] = static_cast<uint32_t>(at);
}

void readNamedViews(In& in, HWND document, const SectionDirectory* d) {
  if (!d->words[kDirNamedViews]) return;
  in.seek(d->words[kDirNamedViews]);
  uint32_t n = 0;
  in.count(&n, kViewBytes);
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < n && in.r == resOk; ++i) {
    NamedViewHead head{};
    in.name(head.name, kViewNameLength);
    in.f32s(head.rect, 4);
    in.count(&head.count, kViewEntryBytes);
    if (in.r != resOk) break;
    std::vector<NamedViewEntry> entries(head.count);
    for (NamedViewEntry& e : entries) {
      in.name(e.name, kViewNameLength);
      in.u32(&e.word);
    }
    head.size = static_cast<uint32_t>(sizeof head + entries.size() * sizeof(NamedViewEntry));
    const auto* h = reinterpret_cast<const uint8_t*>(&head);
    bytes.insert(bytes.end(), h, h + sizeof head);
    const auto* e = reinterpret_cast<const uint8_t*>(entries.data());
    bytes.insert(bytes.end(), e, e + entries.size() * sizeof(NamedViewEntry));
  }
  if (in.r != resOk || bytes.empty()) return;
  Handle views = nullptr;
  if (memNewHandleFromPtr(bytes.data(), &views, bytes.size()) != resOk) {
    in.r = resOutOfMemory;
    return;
  }
  linkNameUnnamedViews(views);
  Handle old = nullptr;
  docGetNamedViews(document, &old);
  if (old) memDisposeHandle(old);
  docSetNamedViews(document, views);
}

}  // namespace

// ---- normalising the layers of a read document ----

namespace {

Handle firstOfType(Handle layers, uint32_t type) {
  ChainGuard guard;
  for (Handle h = layers; h && guard.admit(h); h = objNext(h)) {
    const LayerObject* l = objAs<LayerObject>(h);
    if (l && l->base.kind == ObjKindLayer && l->type == type) return h;
  }
  return nullptr;
}

void renameInViews(Handle views, const char16_t* from, const char16_t* to) {
  if (!from[0] || wstrCompareN(from, to, kLayerNameLength) == 0) return;
  const size_t size = memGetHandleSize(views);
  for (size_t at = 0; size - at >= sizeof(NamedViewHead);) {
    auto* v = reinterpret_cast<NamedViewHead*>(memHandleAs<uint8_t>(views) + at);
    if (v->size < sizeof(NamedViewHead) || v->size > size - at) return;
    const size_t room = (v->size - sizeof(NamedViewHead)) / sizeof(NamedViewEntry);
    auto* e = reinterpret_cast<NamedViewEntry*>(v + 1);
    for (size_t k = 0; k < room && k < v->count; ++k)
      if (wstrCompareN(e[k].name, from, kViewNameLength) == 0) wstrCopyMax(to, e[k].name, kViewNameLength - 1);
    at += v->size;
  }
}

}  // namespace

void layNormaliseLayerList(Handle* layers, Handle views) {
  if (!layers) return;
  char16_t standard[kLayerNameLength] = {}, background[kLayerNameLength] = {};
  if (Handle h = firstOfType(*layers, kLayerStandard))
    wstrCopyMax(objAs<LayerObject>(h)->name, standard, kLayerNameLength - 1);
  if (Handle h = firstOfType(*layers, kLayerBackground))
    wstrCopyMax(objAs<LayerObject>(h)->name, background, kLayerNameLength - 1);
  layEnsureStandardLayers(layers, false);
  if (!views) return;
  if (Handle h = firstOfType(*layers, kLayerStandard)) renameInViews(views, standard, objAs<LayerObject>(h)->name);
  if (Handle h = firstOfType(*layers, kLayerBackground))
    renameInViews(views, background, objAs<LayerObject>(h)->name);
}

// ---- page set-up ----

Handle dfileNewPageSetup(int16_t widthPt, int16_t heightPt, uint16_t orientation, int32_t scale) {
  Handle record = nullptr;
  if (prnNewPrinterRecord(&record) == resOk && record) {
    prnSetScale(record, scale);
    prnSetOrientation(record, orientation);
    prnSetPaperByDimensions(record, widthPt, heightPt);
    return record;
  }
  // No printer: the record keeps the page alone, so that the document
  // still has its page set-up and a save stores it again. Printing takes
  // the default printer then (prnValidatePrinterRecord).
  if (memNewHandleClear(&record, sizeof(PrinterRecord)) != resOk || !record) return nullptr;
  PageInfo& page = prnRecord(record)->pageInfo;
  page.dpiX = page.dpiY = 72;
  const int32_t width = widthPt > 0 ? widthPt : 0, height = heightPt > 0 ? heightPt : 0;
  page.page[2] = page.paper[2] = height;
  page.page[3] = page.paper[3] = width;
  page.orientation = orientation;
  page.scale = static_cast<uint16_t>(scale >= 1 && scale <= 0xFFFF ? scale : 100);
  return record;
}

namespace {

void writePageSetup(Out& o, SectionDirectory* d, HWND document) {
  d->words[kDirPageSetup] = 0;
  Handle record = nullptr;
  PageInfo page{};
  if (o.r != resOk || !docGetPrinterRecord(document, &record) || !record || prnGetPageInfo(record, &page) != resOk)
    return;
  d->words[kDirPageSetup] = static_cast<uint32_t>(o.position());
  o.u16(static_cast<uint16_t>(page.paper[3] - page.paper[1]));
  o.u16(static_cast<uint16_t>(page.paper[2] - page.paper[0]));
  o.u16(page.orientation);
  o.u16(page.scale);
  if (o.r != resOk) d->words[kDirPageSetup] = 0;
}

void readPageSetup(In& in, HWND document, const SectionDirectory* d) {
  if (!d->words[kDirPageSetup]) return;
  in.seek(d->words[kDirPageSetup]);
  int16_t v[4]{};
  for (int16_t& x : v) in.i16(&x);
  if (in.r != resOk) return;
  Handle record = dfileNewPageSetup(v[0], v[1], v[2] == 2 ? 2 : 1, v[3] >= 1 && v[3] <= 799 ? v[3] : 100);
  if (!record) return;
  Handle old = nullptr;
  docGetPrinterRecord(document, &old);
  if (old) prnDisposePrinterRecord(old);
  docSetPrinterRecord(document, record);
}

// ---- the layer table ----

void writeLayerTable(Out& o, SectionDirectory* d, Handle layers) {
  d->words[kDirLayers] = 0;
  if (o.r != resOk || !layers) return;
  const uint32_t n = static_cast<uint32_t>(memGetHandleSize(layers) / sizeof(LayerNameEntry));
  if (n == 0) return;
  const auto* e = static_cast<const LayerNameEntry*>(layers->data);
  const int64_t at = o.position();
  o.u32(n);
  for (uint32_t i = 0; i < n; ++i) {
    o.u32(static_cast<uint32_t>(e[i].mark));
    o.name(e[i].name, kLongNameUnits);
  }
  if (o.r == resOk) d->words[kDirLayers] = static_cast<uint32_t>(at);
}

// Every layer the table names must start inside the object stream: a file
// cut between two layers loses the later ones, which the table shows.
Result readLayerTableAt(In& in, const SectionDirectory* d, Handle* out, bool checkOffsets = false) {
  *out = nullptr;
  if (!d->words[kDirLayers]) return memNewHandleClear(out, 0);
  in.seek(d->words[kDirLayers]);
  uint32_t n = 0;
  in.count(&n, 5);
  std::vector<LayerNameEntry> entries(in.r == resOk ? n : 0);
  for (LayerNameEntry& e : entries) {
    uint32_t offset = 0;
    in.u32(&offset);
    in.name(e.name, kLongNameUnits);
    e.mark = 1;
    if (checkOffsets && in.r == resOk && (offset < d->words[kDirObjects] || int64_t{offset} + 2 > in.length))
      in.r = resReadError;
  }
  if (in.r != resOk) return in.r;
  return memNewHandleFromPtr(entries.data(), out, entries.size() * sizeof(LayerNameEntry));
}

// ---- reading the tables ----

template <class E, class Read>
void readTable(In& in, const SectionDirectory* d, int word, uint32_t min, uint32_t bytes, Read read, Handle* fresh) {
  *fresh = nullptr;
  if (in.r != resOk || !d->words[word]) return;
  in.seek(d->words[word]);
  in.end = sectionEnd(d, d->words[word], in.length);
  readEntries<E>(in, fresh, min, bytes, read);
  in.end = -1;
}

void freeEntry(HatchEntry& h) { freeHatch(&h); }
void freeEntry(PatternEntry& p) {
  if (p.tileObjects) deleteList(p.tileObjects);
  p.tileObjects = nullptr;
}
void freeEntry(NamedEntry& e) {
  objClearFill(&e.fill);
  txtSetAttributeBlockTabs(&e.textAttributes, nullptr);
}

template <class E>
void disposeTable(Handle t) {
  for (uint32_t i = 0; i < tblEntryCount<E>(t); ++i) freeEntry(tblEntries<E>(t)[i]);
  memDisposeHandle(t);
}
void disposeHatchTable(Handle t) { disposeTable<HatchEntry>(t); }
void disposePatternTable(Handle t) { disposeTable<PatternEntry>(t); }
void disposeNamedTable(Handle t) { disposeTable<NamedEntry>(t); }

void readTables(In& in, HWND document, const SectionDirectory* d, bool v1536) {
  AttributeTableSet* set = docTablesOf(document);
  if (!set) return;
  // The entries a document had before (the hatch library's, say) stay
  // available beside those of the file: the ones whose ids the file does not use.
  Handle pens, lineStyles, dashes, colours, hatches, patterns, named = nullptr;
  readTable<PenEntry>(in, d, kDirPens, kMinPens, kPenBytes, readPen, &pens);
  readTable<LineStyleEntry>(in, d, kDirLineStyles, kMinLineStyles, kLineStyleBytes, readLineStyle, &lineStyles);
  readTable<DashEntry>(in, d, kDirDashes, kMinDashes, kDashBytes, readDash, &dashes);
  readTable<ColourEntry>(in, d, kDirColours, kMinColours, kColourBytes, readColour, &colours);
  readTable<HatchEntry>(in, d, kDirHatches, 1, kHatchBytes, readHatch, &hatches);
  readTable<PatternEntry>(in, d, kDirPatterns, 1, kPatternBytes, readPattern, &patterns);
  if (v1536) readTable<NamedEntry>(in, d, kDirNamedEntries, 1, kNamedEntryBytes, readNamedEntry, &named);
  if (in.r != resOk) {
    for (Handle h : {pens, lineStyles, dashes, colours})
      if (h) memDisposeHandle(h);
    if (hatches) disposeHatchTable(hatches);
    if (patterns) disposePatternTable(patterns);
    if (named) disposeNamedTable(named);
    return;
  }
  keepBuiltinNames<PenEntry>(pens, set->pens, kMinPens);
  keepBuiltinNames<LineStyleEntry>(lineStyles, set->lineStyles, kMinLineStyles);
  keepBuiltinNames<DashEntry>(dashes, set->dashes, kMinDashes);
  keepBuiltinNames<ColourEntry>(colours, set->colours, kMinColours);
  keepBuiltinNames<NamedEntry>(named, set->namedEntries, 1);
  auto replace = [](Handle* slot, Handle fresh) {
    if (!fresh) return;
    if (*slot) memDisposeHandle(*slot);
    *slot = fresh;
  };
  replace(&set->pens, pens);
  replace(&set->lineStyles, lineStyles);
  replace(&set->dashes, dashes);
  replace(&set->colours, colours);
  if (hatches) {
    // Move the document's other hatches across (their tiles move with them).
    for (uint32_t i = 0; i < tblEntryCount<HatchEntry>(set->hatches); ++i) {
      HatchEntry& e = tblEntries<HatchEntry>(set->hatches)[i];
      if (tblIndexOfId<HatchEntry>(hatches, e.id) < 0 && tblAppendEntry(&hatches, e)) {
        const int32_t id = e.id;
        e = HatchEntry{};
        e.id = id;
      }
    }
    if (set->hatches) disposeHatchTable(set->hatches);
    set->hatches = hatches;
  }
  if (patterns) {
    for (uint32_t i = 0; i < tblEntryCount<PatternEntry>(set->patterns); ++i) {
      PatternEntry& e = tblEntries<PatternEntry>(set->patterns)[i];
      if (tblIndexOfId<PatternEntry>(patterns, e.id) < 0 && tblAppendEntry(&patterns, e)) {
        const int32_t id = e.id;
        e = PatternEntry{};
        e.id = id;
      }
    }
    if (set->patterns) disposePatternTable(set->patterns);
    set->patterns = patterns;
  }
  if (named) {
    for (uint32_t i = 0; i < tblEntryCount<NamedEntry>(set->namedEntries); ++i) {
      NamedEntry& e = tblEntries<NamedEntry>(set->namedEntries)[i];
      if (tblIndexOfId<NamedEntry>(named, e.id) < 0 && tblAppendEntry(&named, e)) objInitFill(&e.fill);
    }
    if (set->namedEntries) disposeNamedTable(set->namedEntries);
    set->namedEntries = named;
  }
}

void readProjections(In& in, HWND document, const SectionDirectory* d) {
  if (in.r != resOk || !d->words[kDirProjections]) return;
  Handle fresh = nullptr;
  readTable<ProjectionRecord>(in, d, kDirProjections, kMinProjections, kProjectionBytes, readProjection, &fresh);
  uint32_t current = 0;
  in.u32(&current);
  if (in.r != resOk || !fresh) {
    if (fresh) memDisposeHandle(fresh);
    return;
  }
  ProjectionPair pair{};
  docGetProjectionPair(document, &pair);
  keepBuiltinNames<ProjectionRecord>(fresh, pair.list, kMinProjections);
  if (pair.list) memDisposeHandle(pair.list);
  pair.list = fresh;
  pair.currentId = static_cast<int32_t>(current);
  docSetProjectionPair(document, &pair);
}

}  // namespace

// ---- fills ----

Result dfileWriteFill(FileStream* stream, const FillDescriptor* fill, bool v1536) {
  ObjectStreamState st{};
  dfileInitStreamState(&st, true);
  st.stream = stream;
  st.version = v1536 ? kVersionCurrent : kVersion1280;
  const Result r = dfileWriteFillTag(&st, fill);
  dfileFreeStreamState(&st);
  return r;
}

Result dfileReadFill(FileStream* stream, uint16_t tag, FillDescriptor* fill) {
  ObjectStreamState st{};
  dfileInitStreamState(&st, true);
  st.stream = stream;
  int64_t length = 0;
  fsGetOpenFileLength(stream, &length);
  st.length = length;
  const Result r = dfileApplyFillTag(&st, tag);
  if (r == resOk) {
    *fill = st.fill;
    objInitFill(&st.fill);
  }
  dfileFreeStreamState(&st);
  return r;
}

// ---- directory, settings and tag area ----

void dfileClearDirectory(SectionDirectory* d) { *d = SectionDirectory{}; }

Result dfileReadDirectory(FileStream* stream, SectionDirectory* d, bool v1536) {
  dfileClearDirectory(d);
  if (Result r = fsSetPosition(stream, 0, kDirectoryOffset); r != resOk) return r;
  return cut(fsReadU32ArrayBE(stream, d->words, v1536 ? 24 : 16));
}

Result dfileWriteDirectory(FileStream* stream, const SectionDirectory* d, bool v1536) {
  if (Result r = fsSetPosition(stream, 0, kDirectoryOffset); r != resOk) return r;
  return fsWriteU32ArrayBE(stream, d->words, v1536 ? 24 : 16);
}

Result dfileWriteSettings(FileStream* stream, const DocumentSettings* s, bool v1536) {
  if (Result r = fsSetPosition(stream, 0, kSettingsOffset(v1536)); r != resOk) return r;
  Out o{stream, false};
  for (const SettingsColour& c : s->grid.colours) {
    o.u8(static_cast<uint8_t>(c.colour.red));
    o.u8(static_cast<uint8_t>(c.colour.green));
    o.u8(static_cast<uint8_t>(c.colour.blue));
  }
  o.f32(s->grid.gridSpacing);
  o.u16(static_cast<uint16_t>(s->grid.pickTolerance));
  o.u16(s->grid.colours[2].option);
  uint8_t flags = 0;
  const bool bits[7] = {s->grid.snapToObjects != 0,    s->grid.gridSnap != 0,           s->grid.options[0] != 0,
                        s->grid.options[1] != 0,       s->grid.option != 0,             s->grid.colours[0].option != 0,
                        s->grid.colours[1].option != 0};
  for (int i = 0; i < 7; ++i)
    if (bits[i]) flags |= static_cast<uint8_t>(1 << i);
  o.u8(flags);
  o.f32s(&s->view.originX, 8);
  o.u8(s->view.displayOptions);
  o.u8(s->view.reserved);
  o.u16(static_cast<uint16_t>(s->view.measureUnit));
  o.u16(s->view.formatVariant);
  o.f32(s->dashMinLength);
  o.f32(s->dashLengthFactor);
  o.f32s(s->gradedValues, 10);
  if (v1536) {
    for (int i = 0; i < 10; ++i) o.u32(s->sizeBands.words[i]);
    o.u16(static_cast<uint16_t>(s->sizeBands.words[10]));
    o.u16(static_cast<uint16_t>(s->sizeBands.words[10] >> 16));
  }
  o.f32(s->realOption);
  o.u16(static_cast<uint16_t>(s->option));
  o.u8(static_cast<uint8_t>(s->colour.colour.red));
  o.u8(static_cast<uint8_t>(s->colour.colour.green));
  o.u8(static_cast<uint8_t>(s->colour.colour.blue));
  o.u16(s->lineEnds[2]);
  o.u8(static_cast<uint8_t>(s->lineEnds[0]));
  o.u8(static_cast<uint8_t>(s->lineEnds[1]));
  o.u8(static_cast<uint8_t>(s->lineEnds[3]));
  o.u8(s->byteOption);
  return o.r;
}

Result dfileReadSettings(FileStream* stream, DocumentSettings* s, bool v1536) {
  if (Result r = fsSetPosition(stream, 0, kSettingsOffset(v1536)); r != resOk) return r;
  In in{stream, false, INT64_MAX};
  DocumentSettings n = *s;
  for (SettingsColour& c : n.grid.colours) {
    uint8_t v[3]{};
    for (uint8_t& x : v) in.u8(&x);
    c.colour = {v[0], v[1], v[2]};
  }
  in.f32(&n.grid.gridSpacing);
  int16_t tolerance = 0, option3 = 0;
  in.i16(&tolerance);
  in.i16(&option3);
  n.grid.pickTolerance = static_cast<uint32_t>(static_cast<int32_t>(tolerance));
  n.grid.colours[2].option = static_cast<uint16_t>(option3);
  uint8_t flags = 0;
  in.u8(&flags);
  n.grid.snapToObjects = flags & 1;
  n.grid.gridSnap = (flags >> 1) & 1;
  n.grid.options[0] = (flags >> 2) & 1;
  n.grid.options[1] = (flags >> 3) & 1;
  n.grid.option = (flags >> 4) & 1;
  n.grid.colours[0].option = (flags >> 5) & 1;
  n.grid.colours[1].option = (flags >> 6) & 1;
  in.f32s(&n.view.originX, 8);
  in.u8(&n.view.displayOptions);
  in.u8(&n.view.reserved);
  in.i16(&n.view.measureUnit);
  in.u16(&n.view.formatVariant);
  in.f32(&n.dashMinLength);
  in.f32(&n.dashLengthFactor);
  in.f32s(n.gradedValues, 10);
  if (v1536) {
    for (int i = 0; i < 10; ++i) in.u32(&n.sizeBands.words[i]);
    uint16_t lo = 0, hi = 0;
    in.u16(&lo);
    in.u16(&hi);
    n.sizeBands.words[10] = lo | uint32_t{hi} << 16;
  }
  in.f32(&n.realOption);
  int16_t option = 0;
  in.i16(&option);
  n.option = static_cast<uint32_t>(static_cast<int32_t>(option));
  uint8_t c[3]{};
  for (uint8_t& x : c) in.u8(&x);
  n.colour.colour = {c[0], c[1], c[2]};
  in.u16(&n.lineEnds[2]);
  int8_t ends[3]{};
  for (int8_t& e : ends) {
    uint8_t u = 0;
    in.u8(&u);
    e = static_cast<int8_t>(u);
  }
  n.lineEnds[0] = static_cast<uint16_t>(ends[0]);
  n.lineEnds[1] = static_cast<uint16_t>(ends[1]);
  n.lineEnds[3] = static_cast<uint16_t>(ends[2]);
  in.u8(&n.byteOption);
  if (in.r == resOk) *s = n;
  return in.r;
}

// A text of up to `size` bytes into a zero-filled field of the tag area: as
// many of its bytes as the field holds, so that a field read with all 30
// bytes in use is written back whole.
namespace {
void putTagField(uint8_t* field, const char* text, size_t size) {
  const size_t length = std::min(strnlen(text, size), static_cast<size_t>(kTagFieldSize));
  std::memcpy(field, text, length);
}
}  // namespace

Result dfileWriteTagArea(HWND document, FileStream* stream, bool v1536) {
  uint8_t area[2 * kTagFieldSize]{};
  Handle header = nullptr;
  if (docGetHeader(document, &header) && header)
    putTagField(area, memHandleAs<DocumentHeader>(header)->tagText, kTagTextSize);
  char tag[kTagTextSize]{};
  dfileBuildVersionTag(tag);
  putTagField(area + kTagFieldSize, tag, sizeof tag);
  for (uint8_t& b : area) b = static_cast<uint8_t>(~b);
  return fsWriteAt(stream, area, sizeof area, kTagAreaOffset(v1536));
}

Result dfileReadTagArea(HWND document, FileStream* stream, const SectionDirectory* d, bool v1536) {
  if (d->words[kDirLayers] <= kTagAreaOffset(v1536)) return resOk;
  uint8_t area[2 * kTagFieldSize]{};
  if (Result r = fsReadAt(stream, area, sizeof area, kTagAreaOffset(v1536)); r != resOk) return cut(r);
  for (uint8_t& b : area) b = static_cast<uint8_t>(~b);
  Handle header = nullptr;
  if (docGetHeader(document, &header) && header) {
    char* text = memHandleAs<DocumentHeader>(header)->tagText;
    std::memset(text, 0, kTagFieldSize + 1);
    std::memcpy(text, area, kTagFieldSize);
  }
  return resOk;
}

// ---- the whole part ----

Result dfileStoreDocumentPart(HWND document, FileStream* stream, SectionDirectory* d, Handle layers, Handle fonts,
                              bool wide, bool firstPass, bool v1536) {
  if (!docFromHandle(document)) return resBadArgument;
  if (firstPass) {
    if (Result r = dfileWriteTagArea(document, stream, v1536); r != resOk) return r;
  }
  if (Result r = fsSetPosition(stream, 0, kSectionsOffset(v1536)); r != resOk) return r;
  Out o{stream, wide};
  AttributeTableSet tables{};
  docGetTables(document, &tables);
  Handle layerList = nullptr;
  docGetLayerList(document, &layerList);
  writeLayerTable(o, d, layers);
  writeSection<PenEntry>(o, d, kDirPens, tables.pens, writePen);
  writeSection<LineStyleEntry>(o, d, kDirLineStyles, tables.lineStyles, writeLineStyle);
  writeSection<DashEntry>(o, d, kDirDashes, tables.dashes, writeDash);
  writeSection<ColourEntry>(o, d, kDirColours, tables.colours, writeColour);
  if (o.r == resOk) {
    Handle used = usedEntries<HatchEntry>(tables.hatches, layerList, objTreeUsesFillRef);
    if (!used && tables.hatches) o.r = resOutOfMemory;
    writeSection<HatchEntry>(o, d, kDirHatches, used,
                             [&](Out& out, const HatchEntry& h) { writeHatch(out, h, tables); });
    if (used) memDisposeHandle(used);  // the entries' tiles belong to the document
  }
  if (o.r == resOk) {
    Handle used = usedEntries<PatternEntry>(tables.patterns, layerList, tblPatternInTree);
    if (!used && tables.patterns) o.r = resOutOfMemory;
    writeSection<PatternEntry>(o, d, kDirPatterns, used, writePattern);
    if (used) memDisposeHandle(used);
  }
  if (v1536) writeSection<NamedEntry>(o, d, kDirNamedEntries, tables.namedEntries, writeNamedEntry);
  ProjectionPair projections{};
  docGetProjectionPair(document, &projections);
  writeSection<ProjectionRecord>(o, d, kDirProjections, projections.list, writeProjection);
  if (d->words[kDirProjections]) o.u32(static_cast<uint32_t>(projections.currentId));
  writeFontList(o, d, fonts);
  writePageSetup(o, d, document);
  Handle views = nullptr;
  docGetNamedViews(document, &views);
  writeNamedViews(o, d, views);
  TextStyleTable styles{};
  docGetTextStyleTable(document, &styles);
  writeTextStyles(o, d, styles, v1536);
  d->words[kDirStoredBlock] = 0;
  d->words[kDirReserved] = 0;
  d->words[kDirObjects] = static_cast<uint32_t>(o.position());
  if (o.r != resOk) return o.r;
  if (Result r = dfileWriteDirectory(stream, d, v1536); r != resOk) return r;
  DocumentSettings settings{};
  docGetSettings(document, &settings);
  return dfileWriteSettings(stream, &settings, v1536);
}

Result dfileReadDocumentPart(HWND document, FileStream* stream, SectionDirectory* d, bool fontsOnly, bool wide,
                             bool v1536, int64_t length) {
  In in{stream, wide, length};
  if (fontsOnly) {
    if (Result r = dfileReadDirectory(stream, d, v1536); r != resOk) return r;
    Handle fonts = nullptr;
    readFontList(in, d, &fonts);
    if (in.r == resOk && fonts) {
      // The stored ids become this machine's, in the table and in the texts.
      tblBuildFontMap(document, fonts, nullptr);
      Handle layers = nullptr;
      docGetLayerList(document, &layers);
      if (layers) tblRemapDocumentFonts(document, layers);
    }
    if (fonts) {
      fntClearFontList(fonts);
    }
    return in.r;
  }
  DocumentSettings settings{};
  docGetSettings(document, &settings);
  if (Result r = dfileReadSettings(stream, &settings, v1536); r != resOk) return cut(r);
  if (!v1536) {
    // A version 1280 file stores no size bands: the document keeps its defaults.
    DocumentSettings current{};
    docGetSettings(document, &current);
    settings.sizeBands = current.sizeBands;
  }
  if (Result r = dfileReadDirectory(stream, d, v1536); r != resOk) return r;
  if (d->words[kDirReserved] != 0) return resHeaderMismatch;
  for (uint32_t w : d->words)
    if (w > length) return resReadError;
  docSetSettings(document, &settings);
  if (Result r = dfileReadTagArea(document, stream, d, v1536); r != resOk) return r;
  Handle layerTable = nullptr;
  readLayerTableAt(in, d, &layerTable, true);
  if (layerTable) memDisposeHandle(layerTable);
  readTables(in, document, d, v1536);
  readProjections(in, document, d);
  readPageSetup(in, document, d);
  readNamedViews(in, document, d);
  readTextStyles(in, document, d, v1536);
  return in.r;
}

Result dfileReadLayerTable(FileStream* stream, Handle* out, bool wide, bool v1536, int64_t length) {
  SectionDirectory d{};
  if (Result r = dfileReadDirectory(stream, &d, v1536); r != resOk) return r;
  In in{stream, wide, length};
  const Result r = readLayerTableAt(in, &d, out);
  return r != resOk ? r : in.r;
}
