#include "viewer/import/cgm/cleartext.h"

#include <algorithm>
#include <cstring>

#include "viewer/base/codepages.h"
#include "viewer/base/numtext.h"
#include "viewer/import/cgm/element_shapes.h"

namespace {

constexpr Result kEnd = resCgmEndOfParameters;

bool isTerminator(char c) { return c == ';' || c == '/'; }
bool isSeparator(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ','; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNumberStart(char c) { return isDigit(c) || c == '-' || c == '+' || c == '.'; }
bool isNumberChar(char c) { return isNumberStart(c) || c == 'e' || c == 'E'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

struct Keyword {
  const char* name;
  int16_t cls, id;
};

// Sorted by name.
constexpr Keyword kKeywords[] = {
    {"ALTCHARSETINDEX", 5, 20}, {"APNDTEXT", 4, 6}, {"APPLDATA", 7, 2}, {"APSATTR", 9, 1}, {"APSDIR", 2, 20},
    {"ARC3PT", 4, 13}, {"ARC3PTCLOSE", 4, 14}, {"ARCCTR", 4, 15}, {"ARCCTRCLOSE", 4, 16}, {"ARCCTRREV", 4, 20},
    {"ASF", 5, 35}, {"AUXCOLR", 3, 3}, {"BACKCOLR", 2, 7}, {"BEGAPS", 0, 21}, {"BEGAPSBODY", 0, 22},
    {"BEGCOMPOLINE", 0, 15}, {"BEGCOMPOTEXTPATH", 0, 17}, {"BEGFIGURE", 0, 8}, {"BEGMF", 0, 1},
    {"BEGMFDEFAULTS", 1, 101}, {"BEGPIC", 0, 3}, {"BEGPICBODY", 0, 4}, {"BEGPROTREGION", 0, 13},
    {"BEGSEG", 0, 6}, {"BEGTILEARRAY", 0, 19}, {"BITONALTILE", 4, 28}, {"CELLARRAY", 4, 9},
    {"CHARCODING", 1, 15}, {"CHAREXPAN", 5, 12}, {"CHARHEIGHT", 5, 15}, {"CHARORI", 5, 16},
    {"CHARSETINDEX", 5, 19}, {"CHARSETLIST", 1, 14}, {"CHARSPACE", 5, 13}, {"CIRCLE", 4, 12}, {"CLIP", 3, 6},
    {"CLIPRECT", 3, 5}, {"COLRINDEXPREC", 1, 8}, {"COLRMODE", 2, 2}, {"COLRMODEL", 1, 19}, {"COLRPREC", 1, 7},
    {"COLRTABLE", 5, 34}, {"COLRVALUEEXT", 1, 10}, {"CONNEDGE", 4, 21}, {"DISJTLINE", 4, 2}, {"EDGECAP", 5, 44},
    {"EDGECLIPMODE", 3, 9}, {"EDGECOLR", 5, 29}, {"EDGEINDEX", 5, 26}, {"EDGEJOIN", 5, 45}, {"EDGETYPE", 5, 27},
    {"EDGETYPECONT", 5, 46}, {"EDGETYPEINITOFFSET", 5, 47}, {"EDGEVIS", 5, 30}, {"EDGEWIDTH", 5, 28},
    {"EDGEWIDTHMODE", 2, 5}, {"ELLIPARC", 4, 18}, {"ELLIPARCCLOSE", 4, 19}, {"ELLIPSE", 4, 17},
    {"ENDAPS", 0, 23}, {"ENDCOMPOLINE", 0, 16}, {"ENDCOMPOTEXTPATH", 0, 18}, {"ENDFIGURE", 0, 9},
    {"ENDMF", 0, 2}, {"ENDMFDEFAULTS", 1, 102}, {"ENDPIC", 0, 5}, {"ENDPROTREGION", 0, 14}, {"ENDSEG", 0, 7},
    {"ENDTILEARRAY", 0, 20}, {"ESCAPE", 6, 1}, {"FILLCOLR", 5, 23}, {"FILLINDEX", 5, 21}, {"FILLREFPT", 5, 31},
    {"FONTLIST", 1, 13}, {"FONTPROP", 1, 21}, {"HATCHINDEX", 5, 24}, {"HATCHSTYLEDEF", 2, 18},
    {"HYPERBARC", 4, 22}, {"INDEXPREC", 1, 6}, {"INTEGERPREC", 1, 4}, {"INTSTYLE", 5, 22}, {"LINE", 4, 1},
    {"LINECAP", 5, 37}, {"LINECLIPMODE", 3, 7}, {"LINECOLR", 5, 4}, {"LINEEDGETYPEDEF", 2, 17},
    {"LINEINDEX", 5, 1}, {"LINEJOIN", 5, 38}, {"LINETYPE", 5, 2}, {"LINETYPECONT", 5, 39},
    {"LINETYPEINITOFFSET", 5, 40}, {"LINEWIDTH", 5, 3}, {"LINEWIDTHMODE", 2, 3}, {"MARKER", 4, 3},
    {"MARKERCLIPMODE", 3, 8}, {"MARKERCOLR", 5, 8}, {"MARKERINDEX", 5, 5}, {"MARKERSIZE", 5, 7},
    {"MARKERSIZEMODE", 2, 4}, {"MARKERTYPE", 5, 6}, {"MAXCOLRINDEX", 1, 9}, {"MAXVDCEXT", 1, 17},
    {"MESSAGE", 7, 1}, {"MFDESC", 1, 2}, {"MFELEMLIST", 1, 11}, {"MFVERSION", 1, 1}, {"NAMEPREC", 1, 16},
    {"NEWREGION", 3, 10}, {"NUB", 4, 24}, {"NURB", 4, 25}, {"PARABARC", 4, 23}, {"PATINDEX", 5, 25},
    {"PATSIZE", 5, 33}, {"PATTABLE", 5, 32}, {"PICDIR", 1, 24}, {"POLYBEZIER", 4, 26}, {"POLYGON", 4, 7},
    {"POLYGONSET", 4, 8}, {"PROTREGION", 3, 17}, {"REALPREC", 1, 5}, {"RECT", 4, 11}, {"RESTRTEXT", 4, 5},
    {"RESTRTEXTTYPE", 5, 42}, {"SCALEMODE", 2, 1}, {"SYMBOLCOLR", 5, 49}, {"SYMBOLLIBINDEX", 5, 48},
    {"SYMBOLORI", 5, 51}, {"SYMBOLSIZE", 5, 50}, {"TEXT", 4, 4}, {"TEXTALIGN", 5, 18}, {"TEXTCOLR", 5, 14},
    {"TEXTFONTINDEX", 5, 10}, {"TEXTINDEX", 5, 9}, {"TEXTPATH", 5, 17}, {"TEXTPREC", 5, 11}, {"TILE", 4, 29},
    {"TRANSPARENCY", 3, 4}, {"TRANSPCELLCOLR", 3, 20}, {"VDCEXT", 2, 6}, {"VDCINTEGERPREC", 3, 1},
    {"VDCREALPREC", 3, 2}, {"VDCTYPE", 1, 3},
};

void skipSeparators(CgmText& t) {
  while (!t.atEnd() && isSeparator(t.at())) ++t.pos;
}

// Moves over everything up to the next letter; false at the end.
bool skipToLetter(CgmText& t) {
  while (!t.atEnd() && !isLetter(t.at()) && !isTerminator(t.at())) ++t.pos;
  return isLetter(t.at());
}

// The integer-like readers of structured data records.
Result readClamped(CgmText& t, int64_t lo, int64_t hi, bool refuseNegative, int64_t* out) {
  int32_t v;
  if (Result e = cgmCtReadInteger(t, &v)) return e;
  if (refuseNegative && v < 0) return kEnd;
  *out = std::clamp<int64_t>(v, lo, hi);
  return resOk;
}

// A colour index: an unsigned integer.
Result readColourIndex(CgmText& t, int64_t* out) {
  int32_t v;
  if (Result e = cgmCtReadInteger(t, &v)) return e;
  if (v < 0) return kEnd;
  *out = v;
  return resOk;
}

Result readDirect(CgmReader* r, CgmText& t, CgmColour* out) {
  *out = CgmColour{};
  if (r->colourModel != 1 && r->colourModel != 4) {
    out->mode = CgmColour::Fixed;
    out->index = 2;
    return resOk;
  }
  out->mode = CgmColour::Direct;
  out->count = r->colourModel == 1 ? 3 : 4;
  for (int k = 0; k < out->count; ++k) {
    int64_t v;
    if (Result e = readColourIndex(t, &v)) return e;
    out->component[k] = static_cast<uint32_t>(v);
  }
  return resOk;
}

Result readColour(CgmReader* r, CgmText& t, CgmColour* out) {
  if (r->colourSelection == 1) return readDirect(r, t, out);
  *out = CgmColour{};
  if (r->colourSelection != 0) {
    out->mode = CgmColour::Fixed;
    out->index = 2;
    return resOk;
  }
  return readColourIndex(t, &out->index);
}

struct Decoder {
  CgmReader* r;
  CgmText& t;
  CgmParameterRecord& rec;
  Result e = resOk;

  bool ok() const { return e == resOk; }
  void integer() {
    int32_t v;
    if (ok() && !(e = cgmCtReadInteger(t, &v))) rec.addInteger(v);
  }
  void index() {
    int16_t v;
    if (ok() && !(e = cgmCtReadInt16(t, &v))) rec.addIndex(v);
  }
  // An integer field that clear text limits to 16 bits.
  void int16() {
    int16_t v;
    if (ok() && !(e = cgmCtReadInt16(t, &v))) rec.addInteger(v);
  }
  // An enumeration written as a number.
  void enumNumber() {
    int16_t v;
    if (ok() && !(e = cgmCtReadInt16(t, &v))) rec.addEnum(v);
  }
  void colourIndex() {
    int64_t v;
    if (ok() && !(e = readColourIndex(t, &v))) rec.addColourIndex(v);
  }
  void real() {
    double v;
    if (ok() && !(e = cgmCtReadReal(t, &v))) rec.addReal(v);
  }
  void vdc() {
    double v;
    if (ok() && !(e = cgmCtReadReal(t, &v))) rec.addVdc(v * r->vdcMultiplier);
  }
  void point(int n = 1) {
    for (int k = 0; k < n && ok(); ++k) {
      double x, y;
      if ((e = cgmCtReadReal(t, &x)) || (e = cgmCtReadReal(t, &y))) return;
      rec.addPoint(static_cast<float>(x * r->vdcMultiplier), static_cast<float>(y * r->vdcMultiplier));
    }
  }
  void colour() {
    CgmColour c;
    if (ok() && !(e = readColour(r, t, &c))) rec.addColour(c);
  }
  void direct() {
    CgmColour c;
    if (ok() && !(e = readDirect(r, t, &c))) rec.addColour(c);
  }
  void size(uint16_t mode, double nominal) {
    if (!ok()) return;
    double v;
    if (mode > 3) {
      e = kEnd;
      return;
    }
    if ((e = cgmCtReadReal(t, &v))) return;
    if (mode == 0) v *= r->vdcMultiplier;
    if (mode == 1) v *= nominal;
    rec.addVdc(v);
  }
  void string(size_t max) {
    std::u16string s;
    if (ok() && !(e = cgmCtReadString(t, &s, max))) rec.addString(std::move(s));
  }
  void sdr() {
    if (ok()) e = cgmCtReadSdr(r, t, &rec.addSdr());
  }
  std::string keyword() {
    std::string k;
    if (ok()) e = cgmCtReadEnum(t, &k);
    return k;
  }
  // An enumeration decided by the letter at `at` of its keyword.
  void byLetter(size_t at, const char* letters, const int16_t* values) {
    const std::string k = keyword();
    if (!ok()) return;
    const char* hit = at < k.size() ? std::strchr(letters, k[at]) : nullptr;
    if (!hit || !*hit) {
      e = kEnd;
      return;
    }
    rec.addEnum(values[hit - letters]);
  }
  void byName(std::initializer_list<const char*> names) {
    const std::string k = keyword();
    if (!ok()) return;
    int16_t v = 0;
    for (const char* n : names) {
      if (k == n) {
        rec.addEnum(v);
        return;
      }
      ++v;
    }
    e = kEnd;
  }
  void onOff() {
    static const int16_t v[] = {0, 1};
    byLetter(1, "FN", v);
  }
  bool more() {
    skipSeparators(t);
    while (!t.atEnd() && (t.at() == '(' || t.at() == ')' || isSeparator(t.at()))) ++t.pos;
    return !t.atEnd() && !isTerminator(t.at());
  }
  void pointList() {
    const size_t at = rec.size();
    rec.addInteger(0);
    int64_t n = 0;
    while (ok() && cgmCtSkipToNumber(t)) {
      point();
      if (ok()) ++n;
    }
    rec.setInteger(at, n);
  }
};

void textFlag(Decoder& d) {
  static const int16_t v[] = {1, 0};
  d.byLetter(0, "FN", v);
}

void closeType(Decoder& d) {
  static const int16_t v[] = {0, 1};
  d.byLetter(0, "PC", v);
}

void widthMode(Decoder& d) {
  static const int16_t v[] = {0, 1, 2, 3};
  d.byLetter(0, "ASFM", v);
}

void clipMode(Decoder& d) {
  const std::string k = d.keyword();
  if (!d.ok()) return;
  if (!k.empty() && k[0] == 'L')
    d.rec.addEnum(k.size() == 5 ? 0 : 2);
  else if (!k.empty() && k[0] == 'S')
    d.rec.addEnum(1);
  else
    d.e = kEnd;
}

void textAlign(Decoder& d) {
  std::string k = d.keyword();
  if (!d.ok()) return;
  int16_t h;
  switch (k.empty() ? 0 : k[0]) {
    case 'N': h = 0; break;
    case 'L': h = 1; break;
    case 'C': h = k.size() > 1 && k[1] == 'T' ? 2 : 4; break;
    case 'R': h = 3; break;
    default: d.e = kEnd; return;
  }
  d.rec.addEnum(h);
  k = d.keyword();
  if (!d.ok()) return;
  int16_t v;
  switch (k.empty() ? 0 : k[0]) {
    case 'N': v = 0; break;
    case 'T': v = 1; break;
    case 'C': v = k.size() > 1 && k[1] == 'A' ? 2 : 6; break;
    case 'H': v = 3; break;
    case 'B': v = k.size() > 1 && k[1] == 'A' ? 4 : 5; break;
    default: d.e = kEnd; return;
  }
  d.rec.addEnum(v);
  d.real();
  d.real();
}

void aspectFlags(Decoder& d) {
  struct Group {
    const char* name;
    int first, last;
  };
  static const Group groups[] = {
      {"LINETYPE", 0, 0}, {"LINEWIDTH", 1, 1}, {"LINECOLR", 2, 2}, {"MARKERTYPE", 3, 3},
      {"MARKERSIZE", 4, 4}, {"MARKERCOLR", 5, 5}, {"TEXTFONTINDEX", 6, 6}, {"TEXTPREC", 7, 7},
      {"CHAREXPAN", 8, 8}, {"CHARSPACE", 9, 9}, {"TEXTCOLR", 10, 10}, {"INTSTYLE", 11, 11},
      {"FILLCOLR", 12, 12}, {"HATCHINDEX", 13, 13}, {"PATINDEX", 14, 14}, {"EDGETYPE", 15, 15},
      {"EDGEWIDTH", 16, 16}, {"EDGECOLR", 17, 17}, {"ALL", 0, 17}, {"ALLLINE", 0, 2},
      {"ALLMARKER", 3, 5}, {"ALLTEXT", 6, 10}, {"ALLFILL", 11, 14}, {"ALLEDGE", 15, 17},
  };
  for (uint16_t f : d.r->aspectFlags) d.rec.addEnum(static_cast<int16_t>(f));
  CgmText& t = d.t;
  while (skipToLetter(t)) {
    std::string type, value;
    if (cgmCtReadEnum(t, &type) || cgmCtReadEnum(t, &value)) break;
    const Group* g = nullptr;
    for (const Group& c : groups)
      if (type == c.name) g = &c;
    const int16_t v = !value.empty() && value[0] == 'B' ? 1 : !value.empty() && value[0] == 'I' ? 0 : -1;
    if (g && v >= 0)
      for (int k = g->first; k <= g->last; ++k) d.rec.setInteger(static_cast<size_t>(k), v);
    // On to the next letter that can begin a type keyword.
    while (!t.atEnd() && !isLetter(t.at()) && !isTerminator(t.at())) ++t.pos;
    if (t.atEnd() || isTerminator(t.at()) || !std::strchr("ACEFHILMPTacefhilmpt", t.at())) break;
  }
}

// Hexadecimal digit pairs up to the element terminator.
void hexData(CgmReader* r, CgmText& t, std::vector<uint8_t>& out) {
  const bool complemented = r->ownProducer && r->ownProducerVersion >= 0 && r->ownProducerVersion < 165;
  int nibble = -1;
  for (; !t.atEnd() && !isTerminator(t.at()); ++t.pos) {
    const char c = upper(t.at());
    int v;
    if (isDigit(c))
      v = c - '0';
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      continue;
    if (complemented) v = 15 - v;
    if (nibble < 0) {
      nibble = v;
    } else {
      out.push_back(static_cast<uint8_t>(nibble << 4 | v));
      nibble = -1;
    }
  }
}

// The n-th number (1-based) of a quoted record.
bool nthNumber(const std::u16string& s, int n, int32_t* out) {
  std::string text(s.begin(), s.end());
  CgmText t{text.c_str(), text.size()};
  for (int k = 0; k < n; ++k) {
    if (!cgmCtSkipToNumber(t)) {
      while (!t.atEnd() && !isNumberStart(t.at())) ++t.pos;
      if (t.atEnd()) return false;
    }
    if (cgmCtReadInteger(t, out)) return false;
  }
  return true;
}

void tile(Decoder& d, bool bitonal) {
  int16_t type;
  if ((d.e = cgmCtReadInt16(d.t, &type))) return;
  static const int16_t codes[] = {9, 10, 4, 2, -1, 1, 8, 15, -1, 14};
  const int16_t code = type >= 0 && type <= 9 ? codes[type] : -1;
  if (code < 0) {
    d.e = kEnd;
    return;
  }
  d.rec.addIndex(code);
  d.int16();
  if (bitonal) {
    d.colour();
    d.colour();
  } else {
    d.int16();
  }
  if (!d.ok()) return;
  if (code != 14) {
    std::u16string record;
    if ((d.e = cgmCtReadString(d.t, &record, 81))) return;
    int32_t value = 65535, second;
    if (code == 8) {
      if (nthNumber(record, 3, &second)) value = static_cast<uint16_t>(second);
    } else if (code == 15) {
      int32_t first;
      value = nthNumber(record, 3, &first) ? (first & 0xFF) << 8 : 0;
      if (nthNumber(record, 6, &second)) value |= second & 0xFF;
      if (d.r->ownProducer && d.r->ownProducerVersion < 600 && value == 256) value = 1280;
    }
    d.rec.addInteger(value);
  }
  hexData(d.r, d.t, d.rec.data());
}

void decode(Decoder& d, int16_t cls, int16_t id) {
  CgmReader* r = d.r;
  if (const CgmElementShape* shape = cgmElementShape(cls, id)) {
    cgmDecodeByShape(d, *shape);
    return;
  }
  switch (cls * 1000 + id) {
    case 1: d.string(512); return;
    case 3: d.string(128); return;
    case 6: d.integer(); return;
    case 21: {
      d.string(256);
      d.string(256);
      static const int16_t v[] = {1, 0};
      d.byLetter(0, "AS", v);
      return;
    }
    case 1002: d.string(128); return;
    case 1003: {
      static const int16_t v[] = {0, 1};
      d.byLetter(0, "IR", v);
      return;
    }
    case 1004: d.integer(); d.integer(); return;
    case 1005: d.real(); d.real(); d.index(); return;
    case 1006: case 1016: d.index(); d.index(); return;
    case 1010:
      if (r->colourModel != 1 && r->colourModel != 4 && r->colourModel != 5) {
        d.e = resNoFormat;
        return;
      }
      for (int k = 0; k < (r->colourModel == 1 ? 6 : 8); ++k) d.integer();
      return;
    case 1011: return;
    case 1013: {
      d.rec.addInteger(0);
      int64_t n = 0;
      while (d.ok() && d.more()) {
        // Only quoted names: anything else would never be stepped over.
        if (d.t.at() != '\'' && d.t.at() != '"') {
          d.e = kEnd;
          return;
        }
        d.string(64);
        if (d.ok()) ++n;
      }
      d.rec.setInteger(0, n);
      return;
    }
    case 1014: {
      d.rec.addInteger(0);
      int64_t n = 0;
      while (d.ok() && skipToLetter(d.t)) {
        d.byName({"STD94", "STD96", "STD94MULTIBYTE", "", "COMPLETECODE"});
        if (d.ok() && d.rec.integer(d.rec.size() - 1) == 3) d.e = kEnd;
        d.string(9);
        if (!d.ok()) return;
        ++n;
        while (!d.t.atEnd() && !isTerminator(d.t.at()) && upper(d.t.at()) != 'S' && upper(d.t.at()) != 'C') ++d.t.pos;
      }
      d.rec.setInteger(0, n);
      return;
    }
    case 1015: d.byName({"BASIC7BIT", "BASIC8BIT", "EXTD7BIT", "EXTD8BIT"}); return;
    case 1021: cgmDecodeFontProperties(d, [&d] { return cgmCtSkipToNumber(d.t); }); return;
    case 1101: case 1102: return;
    case 2001: {
      static const int16_t v[] = {0, 1};
      d.byLetter(0, "AM", v);
      d.real();
      return;
    }
    case 2002: {
      static const int16_t v[] = {1, 0};
      d.byLetter(0, "DI", v);
      return;
    }
    case 2003: case 2004: case 2005: widthMode(d); return;
    case 2017: {
      d.integer();
      d.size(r->modes[1], r->nominalLineWidth);
      while (d.ok() && cgmCtSkipToNumber(d.t)) d.integer();
      return;
    }
    case 2018: {
      d.index();
      d.byName({"PARALLEL", "CROSSHATCH"});
      for (int k = 0; k < 5; ++k) d.size(r->modes[0], 0.1);
      d.integer();
      if (!d.ok()) return;
      const int64_t n = d.rec.integer(d.rec.size() - 1);
      if (n < 0 || n > static_cast<int64_t>(d.t.n)) {
        d.e = kEnd;
        return;
      }
      for (int64_t k = 0; k < n; ++k) d.integer();
      for (int64_t k = 0; k < n; ++k) d.index();
      return;
    }
    case 3001: d.integer(); d.integer(); return;
    case 3002: d.real(); d.real(); d.index(); return;
    case 3004: case 3006: d.onOff(); return;
    case 3007: case 3008: case 3009: clipMode(d); return;
    case 3020: d.onOff(); d.colour(); return;
    case 4004: d.point(); textFlag(d); d.string(512); return;
    case 4005: d.vdc(); d.vdc(); d.point(); textFlag(d); d.string(512); return;
    case 4006: textFlag(d); d.string(512); return;
    case 4008: {
      const size_t at = d.rec.size();
      d.rec.addInteger(0);
      int64_t n = 0;
      while (d.ok() && cgmCtSkipToNumber(d.t)) {
        d.point();
        d.byName({"INVIS", "VIS", "CLOSEINVIS", "CLOSEVIS"});
        if (d.ok()) ++n;
      }
      d.rec.setInteger(at, n);
      return;
    }
    case 4009: {
      // The header; the cells stay in the text for the cell-array handler.
      d.point(3);
      d.integer();
      d.integer();
      d.integer();
      if (!d.ok()) return;
      d.rec.addEnum(1);
      const char* rest = d.t.p + d.t.pos;
      d.rec.data().assign(rest, rest + (d.t.n - d.t.pos));
      d.t.pos = d.t.n;
      return;
    }
    case 4014: d.point(3); closeType(d); return;
    case 4016: d.point(3); d.vdc(); closeType(d); return;
    case 4019: d.point(5); closeType(d); return;
    case 4024: case 4025: {
      d.integer();
      d.integer();
      if (!d.ok()) return;
      const int64_t m = d.rec.integer(0), n = d.rec.integer(1);
      if (m < 0 || n < 0 || m + n > static_cast<int64_t>(d.t.n)) {
        d.e = kEnd;
        return;
      }
      d.point(static_cast<int>(n));
      for (int64_t k = 0; k < m + n + 2; ++k) d.real();
      if (id == 25)
        for (int64_t k = 0; k < n; ++k) d.real();
      return;
    }
    case 4026: d.index(); d.pointList(); return;
    case 4028: tile(d, true); return;
    case 4029: tile(d, false); return;
    case 5002: case 5027: d.integer(); return;
    case 5011: {
      static const int16_t v[] = {0, 1, 2};
      d.byLetter(3, "IRO", v);
      return;
    }
    case 5050: d.byName({"HEIGHT", "WIDTH", "BOTH"}); d.vdc(); d.vdc(); return;
    case 5017: {
      static const int16_t v[] = {0, 1, 2, 3};
      d.byLetter(0, "RLUD", v);
      return;
    }
    case 5018: textAlign(d); return;
    case 5022: d.byName({"HOLLOW", "SOLID", "PAT", "HATCH", "EMPTY", "GEOPAT", "INTERP"}); return;
    case 5030: d.onOff(); return;
    case 5032: {
      if (!r->options.importPatterns) return;
      d.index();
      d.integer();
      d.integer();
      d.integer();
      if (!d.ok()) return;
      const int64_t nx = d.rec.integer(1), ny = d.rec.integer(2);
      if (nx < 0 || ny < 0 || nx * ny > static_cast<int64_t>(d.t.n)) {
        d.e = kEnd;
        return;
      }
      for (int64_t k = 0; k < nx * ny && d.ok(); ++k) d.colour();
      return;
    }
    case 5034:
      d.colourIndex();
      // Each colour takes text; one that takes none ends the list.
      while (d.ok() && cgmCtSkipToNumber(d.t)) {
        const size_t at = d.t.pos;
        d.direct();
        if (d.t.pos == at) break;
      }
      return;
    case 5035: aspectFlags(d); return;
    case 5037: case 5044:
      d.index();
      if (d.ok() && cgmCtSkipToNumber(d.t)) d.index();
      return;
    case 6001: {
      d.integer();
      if (!d.ok() || d.rec.integer(0) != -4000) return;
      if (r->ownProducer) {
        std::u16string record;
        if ((d.e = cgmCtReadString(d.t, &record, 257))) return;
        int32_t layer;
        if (!nthNumber(record, 3, &layer)) {
          d.e = kEnd;
          return;
        }
        d.rec.addInteger(layer);
      } else if (r->interCap) {
        d.string(64);
      }
      return;
    }
    case 7001: {
      static const int16_t v[] = {1, 0};
      d.byLetter(0, "AN", v);
      d.string(256);
      return;
    }
    case 7002: d.integer(); d.string(256); return;
    case 9001: d.string(256); d.sdr(); return;
  }
  r->interpretThis = 0;
}

}  // namespace

Result cgmReadElementText(CgmReader* r) {
  const std::vector<uint8_t>& f = r->file;
  size_t& at = r->filePos;
  for (;;) {
    while (at < f.size() && (isTerminator(static_cast<char>(f[at])) || isSeparator(static_cast<char>(f[at])) ) && f[at] != ',') ++at;
    if (at < f.size() && f[at] == '%') {
      ++at;
      while (at < f.size() && f[at] != '%') ++at;
      if (at < f.size()) ++at;
      continue;
    }
    break;
  }
  if (at >= f.size()) return resEndOfFile;
  size_t n = 0;
  auto put = [&](uint8_t c) {
    if (n + 2 >= r->params.size()) r->params.resize(r->params.size() + std::max<size_t>(1024, r->params.size() / 4));
    r->params[n++] = c;
  };
  char quote = 0;
  bool terminated = false;
  while (at < f.size()) {
    const char c = static_cast<char>(f[at++]);
    if (quote) {
      put(static_cast<uint8_t>(c));
      if (c == quote) {
        if (at < f.size() && f[at] == static_cast<uint8_t>(quote))
          put(f[at++]);
        else
          quote = 0;
      }
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      put(static_cast<uint8_t>(c));
    } else if (c == '%') {
      while (at < f.size() && f[at] != '%') ++at;
      if (at < f.size()) ++at;
      put(' ');
    } else if (isTerminator(c)) {
      put(static_cast<uint8_t>(c));
      terminated = true;
      break;
    } else {
      put(static_cast<uint8_t>(c));
    }
  }
  if (r->params.size() < n + 1) r->params.resize(n + 1);
  r->params[n] = 0;
  r->paramLength = n;
  r->paramPos = 0;
  if (!terminated) r->incomplete = true;
  return resOk;
}

std::string cgmReadKeyword(CgmText& t) {
  std::string k;
  while (!t.atEnd()) {
    const char c = t.at();
    if (c == ' ' || c == '\t' || c == '\'' || c == '"' || isTerminator(c)) break;
    ++t.pos;
    if (c == '_' || c == '\r' || c == '\n') continue;
    if (k.size() < 31) k += upper(c);
  }
  return k;
}

void cgmLookupKeyword(const std::string& keyword, int16_t* cls, int16_t* id) {
  *cls = *id = 0;
  const auto* end = std::end(kKeywords);
  const auto* hit = std::lower_bound(std::begin(kKeywords), end, keyword,
                                     [](const Keyword& k, const std::string& s) { return s.compare(k.name) > 0; });
  if (hit != end && keyword == hit->name) {
    *cls = hit->cls;
    *id = hit->id;
  }
}

const char* cgmKeywordOf(int16_t cls, int16_t id) {
  for (const Keyword& k : kKeywords)
    if (k.cls == cls && k.id == id) return k.name;
  return nullptr;
}

bool cgmCtSkipToNumber(CgmText& t) {
  while (!t.atEnd() && !isTerminator(t.at()) && !isNumberStart(t.at()) && !isLetter(t.at())) ++t.pos;
  return isNumberStart(t.at());
}

Result cgmCtReadInteger(CgmText& t, int32_t* out) {
  if (!cgmCtSkipToNumber(t)) return kEnd;
  char b[24];
  size_t n = 0;
  if (t.at() == '-' || t.at() == '+') b[n++] = t.p[t.pos++];
  size_t digits = 0;
  while (isDigit(t.at())) {
    if (n < sizeof b - 1) b[n++] = t.at();
    ++t.pos;
    ++digits;
  }
  b[n] = 0;
  if (!digits) return kEnd;
  strToLong(b, out);
  return resOk;
}

Result cgmCtReadInt16(CgmText& t, int16_t* out) {
  int32_t v;
  if (Result e = cgmCtReadInteger(t, &v)) return e;
  *out = static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
  return resOk;
}

Result cgmCtReadReal(CgmText& t, double* out) {
  if (!cgmCtSkipToNumber(t)) return kEnd;
  char b[64];
  size_t n = 0;
  while (isNumberChar(t.at())) {
    if (n < sizeof b - 1) b[n++] = t.at();
    ++t.pos;
  }
  b[n] = 0;
  if (!strToRealExpPoint(b, out)) return kEnd;
  return resOk;
}

Result cgmCtReadString(CgmText& t, std::u16string* out, size_t max) {
  skipSeparators(t);
  out->clear();
  const char q = t.at();
  if (q != '\'' && q != '"') return resOk;
  ++t.pos;
  std::string bytes;
  while (t.pos < t.n && t.p[t.pos]) {
    const char c = t.p[t.pos++];
    if (c == q) {
      if (t.pos < t.n && t.p[t.pos] == q) {
        ++t.pos;
      } else {
        break;
      }
    }
    if (bytes.size() < 1023) bytes += c;
  }
  out->resize(bytes.size() + 1);
  const size_t len = wstrFromAnsi(bytes.data(), out->data(), bytes.size(), (bytes.size() + 1) * 2);
  out->resize(bytes.empty() ? 0 : len / 2);
  if (max && out->size() > max - 1) out->resize(max - 1);
  return resOk;
}

Result cgmCtReadEnum(CgmText& t, std::string* out) {
  out->clear();
  if (!skipToLetter(t)) return kEnd;
  while (!t.atEnd() && (isLetter(t.at()) || isDigit(t.at()) || t.at() == '_')) {
    if (t.at() != '_' && out->size() < 63) *out += upper(t.at());
    ++t.pos;
  }
  return resOk;
}

Result cgmCtReadSdr(CgmReader* r, CgmText& t, SdrRecord* record) {
  skipSeparators(t);
  const char q = t.at();
  if (q != '\'' && q != '"') return kEnd;
  ++t.pos;
  // The record's own text: a doubled own quote stands for one.
  std::string inner;
  while (t.pos < t.n && t.p[t.pos]) {
    const char c = t.p[t.pos++];
    if (c == q) {
      if (t.pos < t.n && t.p[t.pos] == q) {
        ++t.pos;
      } else {
        break;
      }
    }
    inner += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  }
  CgmText s{inner.c_str(), inner.size()};
  for (;;) {
    int32_t type, count;
    if (cgmCtReadInteger(s, &type) || cgmCtReadInteger(s, &count)) return resOk;
    if (count < 0 || static_cast<size_t>(count) > inner.size()) return kEnd;
    SdrMember m;
    const Result e = cgmReadSdrMember(static_cast<int16_t>(type), count, &m,
                                      [&](int64_t* v, double* d, std::u16string* str) -> Result {
      switch (type) {
        case 6: case 10: case 19: return readClamped(s, INT32_MIN, INT32_MAX, false, v);
        case 9: case 11: return readClamped(s, -32768, 32767, false, v);
        case 22: return readClamped(s, 0, 65535, true, v);
        case 18: return readClamped(s, 0, 255, true, v);
        case 12: case 16: {
          const Result read = cgmCtReadReal(s, d);
          if (type == 16) *d *= r->vdcMultiplier;
          return read;
        }
        case 14:
          skipSeparators(s);
          if (s.at() != '\'' && s.at() != '"') return kEnd;
          return cgmCtReadString(s, str, 0);
        default:
          // A type without a reader ends the record with what was read.
          return kEnd;
      }
    });
    if (e) return e;
    record->push_back(std::move(m));
  }
}

Result cgmDecodeClearTextElement(CgmReader* r, int16_t* cls, int16_t* id) {
  r->record.clear();
  *cls = *id = 0;
  const Result read = cgmReadElementText(r);
  if (read) return read;
  CgmText t{reinterpret_cast<const char*>(r->params.data()), r->paramLength};
  cgmLookupKeyword(cgmReadKeyword(t), cls, id);
  if (r->incomplete) return resEndOfFile;
  if (*cls == 0 && *id == 0) {
    r->interpretThis = 0;
    return resOk;
  }
  if (!cgmElementAllowed(r, *cls, *id)) return resOk;
  r->paramPos = t.pos;
  Decoder d{r, t, r->record};
  decode(d, *cls, *id);
  r->paramPos = t.pos;
  return d.e;
}
