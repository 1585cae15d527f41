// The DXF reader: sections, tables, blocks, entities and the objects the
// importer asks about, into the kit's drawing database.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/opendwg/dxf_tokens.h"
#include "platform/opendwg/kit_internal.h"

namespace {

constexpr double kDegrees = 0.017453292519943295;

struct TypeName {
  std::string_view name;
  int16_t type;
};
constexpr TypeName kTypes[] = {
    {"LINE", kitTypeLine},          {"POINT", kitTypePoint},       {"CIRCLE", kitTypeCircle},
    {"SHAPE", kitTypeShape},        {"ELLIPSE", kitTypeEllipse},   {"SPLINE", kitTypeSpline},
    {"TEXT", kitTypeText},          {"ARC", kitTypeArc},           {"TRACE", kitTypeTrace},
    {"REGION", kitTypeRegion},      {"SOLID", kitTypeSolid},       {"BLOCK", kitTypeBlock},
    {"ENDBLK", kitTypeEndBlock},    {"INSERT", kitTypeInsert},     {"ATTDEF", kitTypeAttdef},
    {"ATTRIB", kitTypeAttrib},      {"SEQEND", kitTypeSeqend},     {"POLYLINE", kitTypePolyline},
    {"VERTEX", kitTypeVertex},      {"3DLINE", kitType3dLine},     {"3DFACE", kitType3dFace},
    {"DIMENSION", kitTypeDimension}, {"VIEWPORT", kitTypeViewport}, {"3DSOLID", kitType3dSolid},
    {"RAY", kitTypeRay},            {"XLINE", kitTypeXline},       {"MTEXT", kitTypeMtext},
    {"LEADER", kitTypeLeader},      {"TOLERANCE", kitTypeTolerance}, {"MLINE", kitTypeMline},
    {"BODY", kitTypeBody},          {"LWPOLYLINE", kitTypeLwPolyline}, {"HATCH", kitTypeHatch},
    {"IMAGE", kitTypeImage},        {"OLE2FRAME", kitTypeOle2Frame}, {"ACAD_PROXY_ENTITY", kitTypeProxy},
    {"MULTILEADER", kitTypeMLeader}, {"MLEADER", kitTypeMLeader},
};

KitHandle parseHandle(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  KitHandle value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The Windows code page of a $DWGCODEPAGE name ("ANSI_1251", "DOS850", ...).
uint16_t codePageOf(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "BIG5") return 950;
  if (upper == "GB2312") return 936;
  if (upper == "KSC5601") return 949;
  if (upper == "JOHAB") return 1361;
  if (upper == "MACINTOSH") return 10000;
  if (upper == "UTF8" || upper == "UTF-8") return 65001;
  size_t digits = upper.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(upper[digits - 1]))) --digits;
  unsigned value = 0;
  std::from_chars(upper.data() + digits, upper.data() + upper.size(), value);
  if (value >= 437 && value <= 65001) return static_cast<uint16_t>(value);
  return 1252;
}

class Reader {
 public:
  Reader(const uint8_t* bytes, size_t size) : tokens_(bytes, size) {}

  std::unique_ptr<KitDrawing> read();

 private:
  bool advance();
  bool at(int code, std::string_view text) const {
    return have_ && token_.code == code && token_.text == text;
  }
  // The end of a section: its ENDSEC, or where a section without one meets
  // the next section or the file's end.
  bool sectionEnds() const { return !have_ || at(0, "ENDSEC") || at(0, "SECTION") || at(0, "EOF"); }
  // A string value, caret codes decoded.
  std::string textOf(const DxfToken& token) const;
  std::string text() const { return textOf(token_); }
  bool progress();

  void readHeader();
  void readClasses();
  void readTables();
  void readTableEntry(std::string_view kind);  // kind: the entry's name in upper case
  void readBlocks();
  void readEntities();
  void readObjects();
  void skipSection();
  // Collects one entity's pairs (the current pair is its group 0).
  void collect();
  KitEntity* decodeEntity();
  void finish();

  KitBlockHeader* blockHeaderFor(KitHandle owner, std::string_view name);

  DxfTokenizer tokens_;
  DxfToken token_;
  bool have_ = false;
  bool stopped_ = false;
  bool collecting_ = false;
  bool badData_ = false;  // the file's pairs were damaged somewhere
  int lastPercent_ = -1;
  std::unique_ptr<KitDrawing> d_ = std::make_unique<KitDrawing>();
  std::vector<DxfToken> pairs_;
  std::string typeName_;
  std::vector<const KitEntity*> entitiesSection_;
  std::unordered_map<const KitBlockHeader*, const KitEntity*> blockStart_, blockEnd_;
  std::unordered_map<const KitBlockHeader*, std::vector<const KitEntity*>> bodies_;
  std::unordered_map<KitHandle, KitBlockHeader*> recordsByHandle_;
  std::unordered_map<std::string, KitBlockHeader*> recordsByName_;
};

bool Reader::advance() {
  have_ = tokens_.next(token_);
  // Entities report their own bad values when they are decoded; the file's
  // own damage is reported once.
  if ((!have_ && tokens_.broken()) || (have_ && token_.bad && !collecting_)) {
    if (!badData_) kitReportError(kitErrBadData, kitFileBadData);
    badData_ = true;
  }
  return have_;
}

std::string Reader::textOf(const DxfToken& token) const {
  std::string out(token.text);
  if (tokens_.binary() || out.find('^') == std::string::npos) return out;
  // ASCII files write control characters as a caret and the character 64
  // above them; "^ " is the caret itself.
  std::string decoded;
  decoded.reserve(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const char next = i + 1 < out.size() ? out[i + 1] : 0;
    if (out[i] == '^' && next == ' ') {
      decoded += '^';
      ++i;
    } else if (out[i] == '^' && next >= '@' && next <= '_') {
      decoded += static_cast<char>(next - '@');
      ++i;
    } else {
      decoded += out[i];
    }
  }
  return decoded;
}

bool Reader::progress() {
  if (tokens_.size() == 0) return true;
  const int percent = static_cast<int>(tokens_.offset() * 100 / tokens_.size());
  if (percent == lastPercent_) return true;
  lastPercent_ = percent;
  if (!kitReportLoadProgress(percent)) stopped_ = true;
  return !stopped_;
}

std::unique_ptr<KitDrawing> Reader::read() {
  d_->binary = tokens_.binary();
  // A drawing opens with a section, after any comments.
  do {
    have_ = tokens_.next(token_);
  } while (have_ && token_.code == 999);
  if (!at(0, "SECTION")) {
    kitReportError(kitErrNotDxf, 0);
    return nullptr;
  }
  bool sawEof = false;
  int sections = 0;  // sections with a name
  while (have_ && !stopped_) {
    if (at(0, "EOF")) {
      sawEof = true;
      break;
    }
    if (!at(0, "SECTION")) {
      // Stray pairs between sections are passed over.
      advance();
      continue;
    }
    if (!advance()) break;
    if (token_.code != 2) continue;
    const std::string name(token_.text);
    ++sections;
    advance();
    if (name == "HEADER") readHeader();
    else if (name == "CLASSES") readClasses();
    else if (name == "TABLES") readTables();
    else if (name == "BLOCKS") readBlocks();
    else if (name == "ENTITIES") readEntities();
    else if (name == "OBJECTS") readObjects();
    else skipSection();
    if (at(0, "ENDSEC")) advance();
    if (!progress()) break;
  }
  if (stopped_) {
    kitReportError(kitErrStopped, 0);
    return nullptr;
  }
  // Pairs that never name a section are no drawing, whatever they end with.
  if (sections == 0) {
    kitReportError(kitErrNotDxf, 0);
    return nullptr;
  }
  // A damaged file opens with what it holds and one note of the damage; one
  // that stopped before any entity of its ENTITIES section, or whose damage
  // left no entity at all, is refused.
  if (!sawEof || badData_) {
    if (entitiesSection_.empty() && (!sawEof || d_->entities.empty())) {
      kitReportError(badData_ ? kitErrBadData : kitErrTruncated, badData_ ? 0 : kitFileRead);
      return nullptr;
    }
    if (!sawEof && !badData_) kitReportError(kitErrTruncated, kitFileRead);
  }
  finish();
  return std::move(d_);
}

void Reader::skipSection() {
  while (!sectionEnds()) advance();
}

void Reader::readHeader() {
  std::string name;
  while (have_ && token_.code != 0) {
    if (token_.code == 9) {
      name = std::string(token_.text);
      d_->header.try_emplace(name);
    } else if (!name.empty()) {
      KitHeaderValue& v = d_->header[name];
      if (token_.code == 10 || token_.code == 20 || token_.code == 30) {
        double& c = token_.code == 10 ? v.point.x : token_.code == 20 ? v.point.y : v.point.z;
        c = token_.real;
        v.hasPoint = true;
      }
      if (v.text.empty()) {
        if (token_.kind == DxfKind::Real) v.text = std::to_string(token_.real);
        else if (token_.kind == DxfKind::Integer) v.text = std::to_string(token_.integer);
        else v.text = text();
      }
    }
    advance();
  }
  auto value = [&](std::string_view key) -> const KitHeaderValue* {
    auto it = d_->header.find(key);
    return it == d_->header.end() ? nullptr : &it->second;
  };
  if (auto* v = value("$ACADVER")) {
    d_->acadVersion = v->text;
    if (d_->acadVersion.size() == 6 && d_->acadVersion.compare(0, 2, "AC") == 0)
      std::from_chars(d_->acadVersion.data() + 2, d_->acadVersion.data() + 6, d_->version);
  }
  if (auto* v = value("$DWGCODEPAGE")) d_->codePage = codePageOf(v->text);
  // A code page the system's tables lack is read as 1252.
  if (d_->codePage != 65001 && kitWideOf(d_->codePage, "A").empty()) d_->codePage = 1252;
  if (d_->version >= 1021) d_->codePage = 65001;  // UTF-8 from 2007 on
  if (auto* v = value("$INSUNITS")) d_->insUnits = static_cast<int16_t>(std::atoi(v->text.c_str()));
  if (auto* v = value("$LTSCALE")) d_->ltScale = std::atof(v->text.c_str());
}

void Reader::readClasses() {
  while (have_ && at(0, "CLASS")) {
    KitClass c;
    while (advance() && token_.code != 0) {
      switch (token_.code) {
        case 1: c.dxfName = text(); break;
        case 2: c.cppName = text(); break;
        case 3: c.appName = text(); break;
        case 90: c.proxyFlags = static_cast<int32_t>(token_.integer); break;
        case 281: c.isEntity = static_cast<int16_t>(token_.integer); break;
      }
    }
    c.typeNumber = 500 + static_cast<int32_t>(d_->classes.size());
    d_->classes.push_back(std::move(c));
  }
  skipSection();
}

// The tables' entries are known by their own names, in any case: a table
// header without its name, a table without its ENDTAB or entries outside
// any table lose none of them.
void Reader::readTables() {
  while (!sectionEnds()) {
    if (token_.code != 0) {
      advance();
      continue;
    }
    const std::string kind = kitNameKey(token_.text);
    if (kind == "TABLE") {
      while (advance() && token_.code != 0) {
      }
    } else if (kind == "ENDTAB") {
      advance();
    } else {
      readTableEntry(kind);
      if (!progress()) return;
    }
  }
}

void Reader::readTableEntry(std::string_view kind) {
  if (kind == "LAYER") {
    KitLayer& l = d_->layers.emplace_back();
    while (advance() && token_.code != 0) {
      switch (token_.code) {
        case 5: l.handle = parseHandle(token_.text); break;
        case 2: l.name = text(); break;
        case 62: l.colour = static_cast<int16_t>(token_.integer); break;
        case 420: l.trueColour = static_cast<int32_t>(token_.integer & 0xFFFFFF); break;
        case 70: l.flags = static_cast<int16_t>(token_.integer); break;
        case 6: l.lineType = text(); break;
        case 370: l.lineweight = static_cast<int16_t>(token_.integer); break;
        case 290: l.plot = token_.integer != 0; break;
      }
    }
  } else if (kind == "LTYPE") {
    KitLineType& t = d_->lineTypes.emplace_back();
    while (advance() && token_.code != 0) {
      switch (token_.code) {
        case 5: t.handle = parseHandle(token_.text); break;
        case 2: t.name = text(); break;
        case 3: t.description = text(); break;
        case 70: t.flags = static_cast<int16_t>(token_.integer); break;
        case 40: t.patternLength = token_.real; break;
        case 49: t.elements.push_back(token_.real); break;
      }
    }
  } else if (kind == "STYLE") {
    KitTextStyle& s = d_->textStyles.emplace_back();
    while (advance() && token_.code != 0) {
      switch (token_.code) {
        case 5: s.handle = parseHandle(token_.text); break;
        case 2: s.name = text(); break;
        case 3: s.font = text(); break;
        case 4: s.bigFont = text(); break;
        case 70: s.flags = static_cast<int16_t>(token_.integer); break;
        case 40: s.height = token_.real; break;
        case 41: s.widthFactor = token_.real; break;
        case 50: s.obliqueAngle = token_.real * kDegrees; break;
        case 71: s.generationFlags = static_cast<int16_t>(token_.integer); break;
      }
    }
  } else if (kind == "BLOCK_RECORD") {
    KitBlockHeader& b = d_->blocks.emplace_back();
    while (advance() && token_.code != 0) {
      if (token_.code == 5) b.handle = parseHandle(token_.text);
      else if (token_.code == 2) b.name = text();
    }
    if (b.handle) recordsByHandle_.try_emplace(b.handle, &b);
    if (!b.name.empty()) recordsByName_.try_emplace(kitNameKey(b.name), &b);
  } else {
    while (advance() && token_.code != 0) {
    }
  }
}

KitBlockHeader* Reader::blockHeaderFor(KitHandle owner, std::string_view name) {
  if (owner) {
    if (auto it = recordsByHandle_.find(owner); it != recordsByHandle_.end()) return it->second;
  }
  if (!name.empty()) {
    if (auto it = recordsByName_.find(kitNameKey(name)); it != recordsByName_.end()) return it->second;
  }
  KitBlockHeader& b = d_->blocks.emplace_back();
  b.name = std::string(name);
  if (!name.empty()) recordsByName_.try_emplace(kitNameKey(name), &b);
  return &b;
}

void Reader::readBlocks() {
  KitBlockHeader* block = nullptr;
  while (!sectionEnds()) {
    if (token_.code != 0) {
      advance();
      continue;
    }
    collect();
    KitEntity* e = decodeEntity();
    if (!e) continue;
    if (e->type == kitTypeBlock) {
      KitHandle owner = 0;
      for (const DxfToken& t : pairs_)
        if (t.code == 330) owner = parseHandle(t.text);
      const auto* data = e->data.as<KitBlockData>();
      block = blockHeaderFor(owner, data ? data->name : std::string_view());
      if (data) {
        block->base = data->base;
        block->flags = data->flags;
        if (block->name.empty()) block->name = data->name;
      }
      if (!blockStart_.count(block)) blockStart_[block] = e;
    } else if (e->type == kitTypeEndBlock) {
      if (block && !blockEnd_.count(block)) blockEnd_[block] = e;
      block = nullptr;
    } else if (block) {
      bodies_[block].push_back(e);
    }
    if (!progress()) return;
  }
}

void Reader::readEntities() {
  while (!sectionEnds()) {
    if (token_.code != 0) {
      advance();
      continue;
    }
    collect();
    // An entity whose last line the end of the data cut is not whole.
    if (!have_ && tokens_.endedMidLine() && !at(0, "EOF")) return;
    if (KitEntity* e = decodeEntity()) entitiesSection_.push_back(e);
    if (!progress()) return;
  }
}

void Reader::readObjects() {
  while (!sectionEnds()) {
    if (!at(0, "IMAGEDEF")) {
      advance();
      continue;
    }
    KitImageDef& def = d_->imageDefs.emplace_back();
    while (advance() && token_.code != 0) {
      switch (token_.code) {
        case 5: def.handle = parseHandle(token_.text); break;
        case 1: def.fileName = text(); break;
        case 10: def.pixelsU = token_.real; break;
        case 20: def.pixelsV = token_.real; break;
      }
    }
  }
}

void Reader::collect() {
  typeName_ = std::string(token_.text);
  pairs_.clear();
  collecting_ = true;
  while (advance() && token_.code != 0) pairs_.push_back(token_);
  collecting_ = false;
}

int16_t typeOf(std::string_view name) {
  for (const TypeName& t : kTypes)
    if (t.name == name) return t.type;
  return kitTypeUnknown;
}

void setPoint(KitPoint& p, const DxfToken& t, int base) {
  if (t.code == base) p.x = t.real;
  else if (t.code == base + 10) p.y = t.real;
  else if (t.code == base + 20) p.z = t.real;
}

bool isPointCode(int code, int base) { return code == base || code == base + 10 || code == base + 20; }

// The groups of the entity header that stand before the entity's subclass.
bool isCommonGroup(int code) {
  switch (code) {
    case 5: case 6: case 8: case 48: case 60: case 62: case 67: case 370: case 420: return true;
    default: return false;
  }
}

int16_t i16(const DxfToken& t) { return static_cast<int16_t>(t.integer); }

// The pairs of one entity's own data, read in order.
struct Cursor {
  const std::vector<DxfToken>& pairs;
  size_t end;
  size_t i = 0;
  bool more() const { return i < end; }
  const DxfToken& get() const { return pairs[i]; }
  bool is(int code) const { return i < end && pairs[i].code == code; }
};

// A polyline boundary loop: vertices of groups 10/20 with an optional 42.
void readPolylineLoop(Cursor& c, KitHatchLoop& loop) {
  int64_t count = 0;
  while (c.more() && (c.is(72) || c.is(73) || c.is(93))) {
    if (c.is(73)) loop.closed = c.get().integer != 0;
    if (c.is(93)) count = c.get().integer;
    ++c.i;
  }
  for (int64_t k = 0; k < count && c.is(10); ++k) {
    KitLwVertex& v = loop.vertices.emplace_back();
    v.x = c.get().real;
    ++c.i;
    if (c.is(20)) v.y = c.get().real, ++c.i;
    if (c.is(42)) v.bulge = c.get().real, ++c.i;
  }
}

void readSplineEdge(Cursor& c, KitEdgeSpline& s) {
  while (c.more()) {
    const DxfToken& t = c.get();
    switch (t.code) {
      case 94: s.degree = static_cast<int32_t>(t.integer); break;
      case 73: s.rational = t.integer != 0; break;
      case 74: s.periodic = t.integer != 0; break;
      case 95: case 96: break;
      case 40: s.knots.push_back(t.real); break;
      case 10: s.controlPoints.push_back({t.real, 0, 0}); break;
      case 20: if (!s.controlPoints.empty()) s.controlPoints.back().y = t.real; break;
      case 42: s.weights.push_back(t.real); break;
      case 97: {
        // A fit-point count, when fit data follow; else the loop's source objects.
        const int next = c.i + 1 < c.end ? c.pairs[c.i + 1].code : -1;
        if (next != 11 && next != 12 && next != 13 && !(next == 97 && t.integer == 0)) return;
        break;
      }
      case 11: s.fitPoints.push_back({t.real, 0, 0}); break;
      case 21: if (!s.fitPoints.empty()) s.fitPoints.back().y = t.real; break;
      case 12: case 22: case 13: case 23: break;
      default: return;
    }
    ++c.i;
  }
}

void readEdgeLoop(Cursor& c, KitHatchLoop& loop) {
  int64_t count = 0;
  if (c.is(93)) count = c.get().integer, ++c.i;
  for (int64_t k = 0; k < count && c.is(72); ++k) {
    const int64_t kind = c.get().integer;
    ++c.i;
    if (kind == 4) {
      KitEdgeSpline s;
      readSplineEdge(c, s);
      loop.edges.emplace_back(std::move(s));
      continue;
    }
    KitEdgeLine line;
    KitEdgeArc arc;
    KitEdgeEllipse ellipse;
    for (; c.more(); ++c.i) {
      const DxfToken& t = c.get();
      const int code = t.code;
      if (code == 72 || code == 92 || code == 97 || code == 75 || code == 330) break;
      if (kind == 1) {
        setPoint(line.start, t, 10);
        setPoint(line.end, t, 11);
      } else if (kind == 2) {
        setPoint(arc.centre, t, 10);
        if (code == 40) arc.radius = t.real;
        if (code == 50) arc.startAngle = t.real * kDegrees;
        if (code == 51) arc.endAngle = t.real * kDegrees;
        if (code == 73) arc.counterClockwise = t.integer != 0;
      } else if (kind == 3) {
        setPoint(ellipse.centre, t, 10);
        setPoint(ellipse.majorAxis, t, 11);
        if (code == 40) ellipse.ratio = t.real;
        if (code == 50) ellipse.startAngle = t.real * kDegrees;
        if (code == 51) ellipse.endAngle = t.real * kDegrees;
        if (code == 73) ellipse.counterClockwise = t.integer != 0;
      }
    }
    if (kind == 1) loop.edges.emplace_back(line);
    else if (kind == 2) loop.edges.emplace_back(arc);
    else if (kind == 3) loop.edges.emplace_back(ellipse);
  }
}

KitHatchData readHatch(Cursor& c) {
  KitHatchData h;
  bool loopsRead = false;
  for (; c.more(); ++c.i) {
    const DxfToken& t = c.get();
    if (!loopsRead) {
      setPoint(h.elevation, t, 10);
      if (t.code == 2) h.patternName = std::string(t.text);
      if (t.code == 70) h.solid = t.integer != 0;
      if (t.code == 71) h.associative = t.integer != 0;
      if (t.code != 91) continue;
      loopsRead = true;
      const int64_t count = t.integer;
      ++c.i;
      for (int64_t k = 0; k < count && c.is(92); ++k) {
        KitHatchLoop& loop = h.loops.emplace_back();
        loop.flags = static_cast<int32_t>(c.get().integer);
        ++c.i;
        if (loop.isPolyline()) readPolylineLoop(c, loop);
        else readEdgeLoop(c, loop);
        // The loop's source boundary objects.
        if (c.is(97)) {
          ++c.i;
          while (c.is(330)) ++c.i;
        }
      }
      --c.i;
      continue;
    }
    switch (t.code) {
      case 75: h.style = i16(t); break;
      case 76: h.patternType = i16(t); break;
      case 52: h.patternAngle = t.real; break;
      case 41: h.patternScale = t.real; break;
      case 77: h.patternDouble = t.integer != 0; break;
      case 53: h.patternLines.emplace_back().angle = t.real; break;
      case 43: case 44: case 45: case 46:
        if (!h.patternLines.empty()) {
          KitPatternLine& l = h.patternLines.back();
          (t.code == 43 ? l.base.x : t.code == 44 ? l.base.y : t.code == 45 ? l.offset.x : l.offset.y) = t.real;
        }
        break;
      case 49: if (!h.patternLines.empty()) h.patternLines.back().dashes.push_back(t.real); break;
    }
  }
  return h;
}

// The column groups of an MTEXT's embedded object.
void readMtextColumns(const std::vector<DxfToken>& pairs, KitMtextData& m) {
  for (const DxfToken& t : pairs) {
    switch (t.code) {
      case 71: m.columnType = i16(t); break;
      case 72: m.columnCount = i16(t); break;
      case 44: m.columnWidth = t.real; break;
      case 45: m.columnGutter = t.real; break;
      case 73: m.columnAutoHeight = t.integer != 0; break;
      case 74: m.columnFlowReversed = t.integer != 0; break;
      case 46: m.columnHeights.push_back(t.real); break;
    }
  }
}

// A multileader: its entity groups, and its context section ("300
// CONTEXT_DATA{" ... "301 }") with the content and, nested, the leaders
// ("302 LEADER{" ... "303 }") and their lines ("304 LEADER_LINE{" ...
// "305 }"), which reuse the same codes.
template <class TextOf>
KitMLeaderData readMLeader(Cursor& c, const TextOf& textOf) {
  KitMLeaderData m;
  enum Level { kEntity, kContext, kLeader, kLine };
  Level level = kEntity;
  bool contextSeen = false;
  bool textTaken = false;
  KitPoint* vertex = nullptr;
  for (; c.more(); ++c.i) {
    const DxfToken& t = c.get();
    if (t.code != 304) textTaken = false;
    switch (level) {
      case kEntity:
        switch (t.code) {
          case 300:
            if (!contextSeen) level = kContext, contextSeen = true;
            break;
          case 170: m.leaderType = i16(t); break;
          case 172: m.contentType = i16(t); break;
          case 290: m.landing = t.integer != 0; break;
          case 291: m.dogleg = t.integer != 0; break;
          case 292: m.textFrame = t.integer != 0; break;
          case 42: if (m.arrowheadSize <= 0) m.arrowheadSize = t.real; break;
          case 342: m.arrowhead = parseHandle(t.text); break;
          case 344: if (!m.block) m.block = parseHandle(t.text); break;
        }
        break;
      case kContext:
        setPoint(m.text.insertion, t, 12);
        if (isPointCode(t.code, 13)) setPoint(m.text.xDirection, t, 13);
        setPoint(m.blockPosition, t, 15);
        if (isPointCode(t.code, 16)) setPoint(m.blockScale, t, 16);
        switch (t.code) {
          case 301: level = kEntity; break;
          case 302: level = kLeader, m.roots.emplace_back(); break;
          case 41: m.text.height = t.real; break;
          case 140: m.arrowheadSize = t.real; break;
          case 290: m.hasText = t.integer != 0; break;
          case 304:
            // A long text comes in more than one group.
            if (!textTaken) m.text.text.clear();
            m.text.text += textOf(t);
            textTaken = true;
            break;
          case 340: m.text.styleHandle = parseHandle(t.text); break;
          case 42: m.text.rotation = t.real; break;
          case 43: m.text.referenceWidth = t.real; break;
          case 171: m.text.attachment = static_cast<uint8_t>(t.integer); break;
          case 296: m.hasBlock = t.integer != 0; break;
          case 341: m.block = parseHandle(t.text); break;
          case 46: m.blockRotation = t.real; break;
        }
        break;
      case kLeader: {
        KitMLeaderRoot& r = m.roots.back();
        setPoint(r.landing, t, 10);
        if (isPointCode(t.code, 11)) setPoint(r.doglegDirection, t, 11);
        switch (t.code) {
          case 303: level = kContext; break;
          case 304: level = kLine, r.lines.emplace_back(), vertex = nullptr; break;
          case 290: r.hasLanding = t.integer != 0; break;
          case 40: r.doglegLength = t.real; break;
        }
        break;
      }
      case kLine: {
        KitMLeaderLine& l = m.roots.back().lines.back();
        switch (t.code) {
          case 305: level = kLeader; break;
          case 10: vertex = &l.vertices.emplace_back(), vertex->x = t.real; break;
          case 20: if (vertex) vertex->y = t.real; break;
          case 30: if (vertex) vertex->z = t.real; break;
        }
        break;
      }
    }
  }
  return m;
}

}  // namespace

KitEntity* Reader::decodeEntity() {
  KitEntity& e = d_->entities.emplace_back();
  e.typeName = typeName_;
  e.type = typeOf(typeName_);
  // A table is a reference to its anonymous block ("*T..."), which holds
  // the drawn cells: it is read as an insert of that block.
  const bool table = typeName_ == "ACAD_TABLE";
  if (table) e.type = kitTypeInsert;
  if (e.type == kitTypeUnknown) {
    for (const KitClass& k : d_->classes)
      if (k.dxfName == typeName_) e.type = static_cast<int16_t>(std::min(k.typeNumber, 32767));
  }
  // Extended data is not read; application groups ("{ACAD_REACTORS" ... "}") neither.
  size_t end = pairs_.size();
  for (size_t k = 0; k < end; ++k)
    if (pairs_[k].code >= 1000) end = k;
  std::vector<DxfToken> own, embedded;
  own.reserve(end);
  bool bad = false;
  for (size_t k = 0; k < end; ++k) {
    const DxfToken& t = pairs_[k];
    if (t.code == 102 && !t.text.empty() && t.text.front() == '{') {
      while (k + 1 < end && !(pairs_[k + 1].code == 102 && pairs_[k + 1].text == "}")) ++k;
      ++k;
      continue;
    }
    if (t.code == 101) {
      // An embedded object follows (the columns of an MTEXT).
      for (size_t j = k + 1; j < end; ++j) bad |= pairs_[j].bad;
      embedded.assign(pairs_.begin() + static_cast<std::ptrdiff_t>(k + 1),
                      pairs_.begin() + static_cast<std::ptrdiff_t>(end));
      break;
    }
    bad |= t.bad;
    own.push_back(t);
  }

  KitEntityHeader& h = e;
  bool hasExtrusion = false;
  // The common groups stand before the entity's own subclass (all groups
  // are common in files without subclass markers); thickness, extrusion and
  // proxy graphics are found in the subclasses.
  bool common = true;
  for (size_t k = 0; k < own.size(); ++k) {
    const DxfToken& t = own[k];
    if (t.code == 100 && t.text != "AcDbEntity") common = false;
    if (!common && isCommonGroup(t.code)) continue;
    switch (t.code) {
      case 5: h.handle = parseHandle(t.text); break;
      case 8: h.layer = textOf(t); break;
      case 62: h.colour = i16(t); break;
      case 420: h.trueColour = static_cast<int32_t>(t.integer & 0xFFFFFF); break;
      case 370: h.lineweight = i16(t); break;
      case 6: h.lineType = textOf(t); break;
      case 48: h.lineTypeScale = t.real; break;
      case 39: h.thickness = t.real; break;
      case 60: h.invisible = t.integer != 0; break;
      case 67: h.paperSpace = t.integer != 0; break;
      case 210: case 220: case 230:
        setPoint(h.extrusion, t, 210);
        hasExtrusion = true;
        break;
      case 92: case 160:
        // Proxy graphics: the size, then its binary chunks.
        if (k + 1 < own.size() && own[k + 1].code == 310 && e.type != kitTypeOle2Frame &&
            e.data.proxyGraphics.empty()) {
          const uint64_t size = static_cast<uint64_t>(t.integer);
          while (k + 1 < own.size() && own[k + 1].code == 310 && e.data.proxyGraphics.size() < size) {
            ++k;
            bad |= !dxfAppendBinary(own[k], tokens_.binary(), e.data.proxyGraphics);
          }
          if (e.data.proxyGraphics.size() > size) e.data.proxyGraphics.resize(size);
        }
        break;
    }
  }
  if (hasExtrusion && !(h.extrusion == KitPoint{0, 0, 1})) h.flags |= kitHasOcs;

  auto each = [&](auto&& apply) {
    for (const DxfToken& t : own) apply(t);
  };
  switch (e.type) {
    case kitTypeLine:
    case kitType3dLine: {
      KitLineData v;
      each([&](const DxfToken& t) { setPoint(v.start, t, 10), setPoint(v.end, t, 11); });
      e.data.geometry = v;
      break;
    }
    case kitTypePoint: {
      KitPointData v;
      each([&](const DxfToken& t) {
        setPoint(v.position, t, 10);
        if (t.code == 50) v.xAxisAngle = t.real * kDegrees;
      });
      e.data.geometry = v;
      break;
    }
    case kitTypeRay:
    case kitTypeXline: {
      KitRayData v;
      each([&](const DxfToken& t) { setPoint(v.base, t, 10), setPoint(v.direction, t, 11); });
      e.data.geometry = v;
      break;
    }
    case kitTypeCircle: {
      KitCircleData v;
      each([&](const DxfToken& t) {
        setPoint(v.centre, t, 10);
        if (t.code == 40) v.radius = t.real;
      });
      e.data.geometry = v;
      break;
    }
    case kitTypeArc: {
      KitArcData v;
      each([&](const DxfToken& t) {
        setPoint(v.centre, t, 10);
        if (t.code == 40) v.radius = t.real;
        if (t.code == 50) v.startAngle = t.real * kDegrees;
        if (t.code == 51) v.endAngle = t.real * kDegrees;
      });
      e.data.geometry = v;
      break;
    }
    case kitTypeEllipse: {
      KitEllipseData v;
      each([&](const DxfToken& t) {
        setPoint(v.centre, t, 10), setPoint(v.majorAxis, t, 11);
        if (t.code == 40) v.ratio = t.real;
        if (t.code == 41) v.startParameter = t.real;
        if (t.code == 42) v.endParameter = t.real;
      });
      e.data.geometry = v;
      break;
    }
    case kitTypeSolid:
    case kitTypeTrace:
    case kitType3dFace: {
      KitCornersData v;
      each([&](const DxfToken& t) {
        for (int k = 0; k < 4; ++k) setPoint(v.corners[k], t, 10 + k);
        if (t.code == 70) v.invisibleEdges = i16(t);
      });
      e.data.geometry = v;
      break;
    }
    case kitTypeBlock: {
      KitBlockData v;
      each([&](const DxfToken& t) {
        setPoint(v.base, t, 10);
        if (t.code == 2 && v.name.empty()) v.name = textOf(t);
        if (t.code == 3 && v.name.empty()) v.name = textOf(t);
        if (t.code == 70) v.flags = i16(t);
      });
      e.data.geometry = v;
      break;
    }
    case kitTypePolyline: {
      KitPolylineData v;
      each([&](const DxfToken& t) {
        setPoint(v.elevation, t, 10);
        switch (t.code) {
          case 70: v.flags = i16(t); break;
          case 71: v.mCount = i16(t); break;
          case 72: v.nCount = i16(t); break;
          case 73: v.smoothMDensity = i16(t); break;
          case 74: v.smoothNDensity = i16(t); break;
          case 75: v.surfaceType = i16(t); break;
          case 40: v.startWidth = t.real; break;
          case 41: v.endWidth = t.real; break;
        }
      });
      e.data.geometry = v;
      break;
    }
    case kitTypeVertex: {
      KitVertexData v;
      each([&](const DxfToken& t) {
        setPoint(v.location, t, 10);
        switch (t.code) {
          case 40: v.startWidth = t.real; break;
          case 41: v.endWidth = t.real; break;
          case 42: v.bulge = t.real; break;
          case 50: v.tangentDirection = t.real * kDegrees; break;
          case 70: v.flags = i16(t); break;
          case 71: case 72: case 73: case 74: v.faceIndices[t.code - 71] = i16(t); break;
        }
      });
      e.data.geometry = v;
      break;
    }
    case kitTypeSpline: {
      KitSplineData v;
      each([&](const DxfToken& t) {
        setPoint(v.normal, t, 210);
        setPoint(v.startTangent, t, 12);
        setPoint(v.endTangent, t, 13);
        switch (t.code) {
          case 70: v.flags = i16(t); break;
          case 71: v.degree = i16(t); break;
          case 40: v.knots.push_back(t.real); break;
          case 41: v.weights.push_back(t.real); break;
          case 10: v.controlPoints.push_back({t.real, 0, 0}); break;
          case 20: if (!v.controlPoints.empty()) v.controlPoints.back().y = t.real; break;
          case 30: if (!v.controlPoints.empty()) v.controlPoints.back().z = t.real; break;
          case 11: v.fitPoints.push_back({t.real, 0, 0}); break;
          case 21: if (!v.fitPoints.empty()) v.fitPoints.back().y = t.real; break;
          case 31: if (!v.fitPoints.empty()) v.fitPoints.back().z = t.real; break;
        }
      });
      e.data.geometry = std::move(v);
      break;
    }
    case kitTypeText:
    case kitTypeAttdef:
    case kitTypeAttrib: {
      KitTextData v;
      const int verticalCode = e.type == kitTypeText ? 73 : 74;
      each([&](const DxfToken& t) {
        setPoint(v.insertion, t, 10), setPoint(v.alignment, t, 11);
        if (t.code == verticalCode) v.vertical = static_cast<uint8_t>(t.integer);
        switch (t.code) {
          case 1: v.text = textOf(t); break;
          case 2: v.tag = textOf(t); break;
          case 3: v.prompt = textOf(t); break;
          case 7: v.style = textOf(t); break;
          case 40: v.height = t.real; break;
          case 41: v.widthFactor = t.real; break;
          case 50: v.rotation = t.real * kDegrees; break;
          case 51: v.obliqueAngle = t.real * kDegrees; break;
          case 70: if (e.type != kitTypeText) v.attributeFlags = i16(t); break;
          case 71: v.generationFlags = i16(t); break;
          case 72: v.horizontal = static_cast<uint8_t>(t.integer); break;
        }
      });
      e.data.geometry = std::move(v);
      break;
    }
    case kitTypeMtext: {
      KitMtextData v;
      bool direction = false;
      std::string last;
      each([&](const DxfToken& t) {
        setPoint(v.insertion, t, 10);
        if (isPointCode(t.code, 11)) setPoint(v.xDirection, t, 11), direction = true;
        switch (t.code) {
          case 1: last = textOf(t); break;
          case 3: v.text += textOf(t); break;
          case 7: v.style = textOf(t); break;
          case 40: v.height = t.real; break;
          case 41: v.referenceWidth = t.real; break;
          case 50: v.rotation = t.real * kDegrees; break;
          case 71: v.attachment = static_cast<uint8_t>(t.integer); break;
          case 72: v.drawingDirection = i16(t); break;
          case 46: v.definedHeight = t.real; break;
        }
      });
      v.text += last;
      readMtextColumns(embedded, v);
      if (!direction) v.xDirection = {std::cos(v.rotation), std::sin(v.rotation), 0};
      e.data.geometry = std::move(v);
      break;
    }
    case kitTypeInsert: {
      KitInsertData v;
      if (table) {
        // Only the reference's groups: the table's own reuse the codes.
        double dx = 1;
        each([&](const DxfToken& t) {
          setPoint(v.insertion, t, 10);
          if (t.code == 2 && v.blockName.empty()) v.blockName = textOf(t);
          if (t.code == 11) dx = t.real;
          if (t.code == 21) v.rotation = std::atan2(t.real, dx);
        });
        e.data.geometry = std::move(v);
        break;
      }
      each([&](const DxfToken& t) {
        setPoint(v.insertion, t, 10);
        switch (t.code) {
          case 2: v.blockName = textOf(t); break;
          case 41: v.scaleX = t.real; break;
          case 42: v.scaleY = t.real; break;
          case 43: v.scaleZ = t.real; break;
          case 50: v.rotation = t.real * kDegrees; break;
          case 70: v.columnCount = i16(t); break;
          case 71: v.rowCount = i16(t); break;
          case 44: v.columnSpacing = t.real; break;
          case 45: v.rowSpacing = t.real; break;
          case 66: v.attributesFollow = i16(t); break;
        }
      });
      e.data.geometry = std::move(v);
      break;
    }
    case kitTypeDimension: {
      KitDimensionData v;
      each([&](const DxfToken& t) {
        setPoint(v.definitionPoint, t, 10), setPoint(v.textMidpoint, t, 11), setPoint(v.blockInsertion, t, 12);
        if (t.code == 2) v.blockName = textOf(t);
        if (t.code == 1) v.text = textOf(t);
        if (t.code == 70) v.dimensionType = i16(t);
      });
      e.data.geometry = std::move(v);
      break;
    }
    case kitTypeLeader: {
      KitLeaderData v;
      each([&](const DxfToken& t) {
        if (t.code == 71) v.arrowhead = i16(t);
        if (t.code == 72) v.pathType = i16(t);
        if (t.code == 10) v.vertices.push_back({t.real, 0, 0});
        if (t.code == 20 && !v.vertices.empty()) v.vertices.back().y = t.real;
        if (t.code == 30 && !v.vertices.empty()) v.vertices.back().z = t.real;
      });
      e.data.geometry = std::move(v);
      break;
    }
    case kitTypeViewport: {
      KitViewportData v;
      each([&](const DxfToken& t) {
        setPoint(v.centre, t, 10);
        if (t.code == 40) v.width = t.real;
        if (t.code == 41) v.height = t.real;
        if (t.code == 68) v.status = i16(t);
        if (t.code == 69) v.id = i16(t);
      });
      e.data.geometry = v;
      break;
    }
    case kitTypeLwPolyline: {
      KitLwPolylineData v;
      each([&](const DxfToken& t) {
        switch (t.code) {
          case 70: v.flags = i16(t); break;
          case 38: v.elevation = t.real; break;
          case 43: v.constantWidth = t.real; break;
          case 10: v.vertices.emplace_back().x = t.real; break;
          case 20: if (!v.vertices.empty()) v.vertices.back().y = t.real; break;
          case 40: if (!v.vertices.empty()) v.vertices.back().startWidth = t.real; break;
          case 41: if (!v.vertices.empty()) v.vertices.back().endWidth = t.real; break;
          case 42: if (!v.vertices.empty()) v.vertices.back().bulge = t.real; break;
        }
      });
      e.data.geometry = std::move(v);
      break;
    }
    case kitTypeHatch: {
      // The hatch's own data start at its subclass marker.
      Cursor c{own, own.size()};
      while (c.more() && !(c.get().code == 100 && c.get().text == "AcDbHatch")) ++c.i;
      if (!c.more()) c.i = 0;
      e.data.geometry = readHatch(c);
      break;
    }
    case kitTypeImage: {
      KitImageData v;
      each([&](const DxfToken& t) {
        setPoint(v.insertion, t, 10), setPoint(v.uVector, t, 11), setPoint(v.vVector, t, 12);
        if (t.code == 13) v.pixelsU = t.real;
        if (t.code == 23) v.pixelsV = t.real;
        if (t.code == 340) v.imageDef = parseHandle(t.text);
        if (t.code == 70) v.displayFlags = i16(t);
      });
      e.data.geometry = v;
      break;
    }
    case kitTypeMLeader: {
      // The multileader's own groups start at its subclass marker.
      Cursor c{own, own.size()};
      while (c.more() && !(c.get().code == 100 && c.get().text == "AcDbMLeader")) ++c.i;
      if (!c.more()) c.i = 0;
      e.data.geometry = readMLeader(c, [this](const DxfToken& t) { return textOf(t); });
      break;
    }
    case kitTypeProxy: {
      KitClassData v;
      each([&](const DxfToken& t) {
        if (t.code == 91) v.classNumber = static_cast<int32_t>(t.integer);
      });
      e.data.geometry = v;
      break;
    }
    default:
      if (e.type >= 500) e.data.geometry = KitClassData{e.type};
      break;
  }
  if (bad) {
    e.readable = false;
    kitReportError(kitErrBadData, kitFileBadData);
  }
  return &e;
}

void Reader::finish() {
  KitDrawing& d = *d_;
  // The two spaces: the drawing's own block headers, or made by the kit.
  auto space = [&](std::string_view name) { return blockHeaderFor(0, name); };
  KitBlockHeader* model = space("*MODEL_SPACE");
  KitBlockHeader* paper = space("*PAPER_SPACE");
  // Entities of the ENTITIES section belong to a space by their paper-space
  // flag; vertices, attributes and sequence ends follow their owner.
  KitBlockHeader* current = model;
  for (const KitEntity* e : entitiesSection_) {
    const bool follower = e->type == kitTypeVertex || e->type == kitTypeSeqend || e->type == kitTypeAttrib;
    if (!follower) current = e->paperSpace ? paper : model;
    bodies_[current].push_back(e);
  }
  for (KitBlockHeader& b : d.blocks) {
    if (auto it = blockStart_.find(&b); it != blockStart_.end()) b.entities.push_back(it->second);
    if (auto it = bodies_.find(&b); it != bodies_.end())
      b.entities.insert(b.entities.end(), it->second.begin(), it->second.end());
    if (auto it = blockEnd_.find(&b); it != blockEnd_.end()) b.entities.push_back(it->second);
  }
  d.modelSpace = model;
  d.paperSpace = paper;

  // Handles: the drawing's own, else from the handle hook, else the kit's.
  KitHandle highest = 0;
  for (const KitEntity& e : d.entities) highest = std::max(highest, e.handle);
  for (KitEntity& e : d.entities) {
    if (e.handle) continue;
    uint8_t given[8] = {};
    if (kitAskHandle(given)) {
      KitHandle h = 0;
      for (uint8_t b : given) h = h << 8 | b;
      if (h) {
        e.handle = h;
        continue;
      }
    }
    e.handle = ++highest;
  }
  for (KitBlockHeader& b : d.blocks)
    if (!b.handle) b.handle = ++highest;

  for (const KitTextStyle& s : d.textStyles) {
    if (s.handle) d.stylesByHandle.try_emplace(s.handle, &s);
    d.stylesByName.try_emplace(kitNameKey(s.name), &s);
  }
  for (const KitBlockHeader& b : d.blocks) {
    if (b.handle) d.blocksByHandle.try_emplace(b.handle, &b);
    d.blocksByName.try_emplace(kitNameKey(b.name), &b);
  }
  for (const KitLayer& l : d.layers) d.layersByName.try_emplace(kitNameKey(l.name), &l);
  for (const KitLineType& t : d.lineTypes) d.lineTypesByName.try_emplace(kitNameKey(t.name), &t);
  for (const KitImageDef& i : d.imageDefs)
    if (i.handle) d.imageDefsByHandle.try_emplace(i.handle, &i);
  // References by name become references by handle.
  for (KitEntity& e : d.entities) {
    if (auto* t = std::get_if<KitTextData>(&e.data.geometry)) {
      if (const KitTextStyle* s = kitFindTextStyle(&d, t->style)) t->styleHandle = s->handle;
    } else if (auto* m = std::get_if<KitMtextData>(&e.data.geometry)) {
      if (const KitTextStyle* s = kitFindTextStyle(&d, m->style)) m->styleHandle = s->handle;
    } else if (auto* i = std::get_if<KitInsertData>(&e.data.geometry)) {
      if (const KitBlockHeader* b = kitFindBlockHeader(&d, i->blockName)) i->block = b->handle;
    } else if (auto* m = std::get_if<KitDimensionData>(&e.data.geometry)) {
      if (const KitBlockHeader* b = kitFindBlockHeader(&d, m->blockName)) m->block = b->handle;
    }
  }
}

std::unique_ptr<KitDrawing> dxfReadDrawing(const uint8_t* bytes, size_t size) {
  Reader reader(bytes, size);
  return reader.read();
}
