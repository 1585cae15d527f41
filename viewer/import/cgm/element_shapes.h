#pragma once
// What each CGM element carries, where the binary and the clear-text
// encodings carry it alike: the kinds of its parameters in their order. Both
// decoders read such an element through this table into the same parameter
// record; elements whose encodings differ (enumerations by keyword, counted
// lists, element-specific rules) stay with each decoder.

#include <cstdint>
#include <string>

#include "viewer/import/cgm/reader.h"

// A shape is a text of parameter kinds, each letter optionally followed by a
// repeat count (one digit):
//   I index          N integer        X colour index   R real
//   e enumeration (a number in clear text)
//   V VDC value      P point          C colour         D direct colour
//   L point list to the end of the parameters
//   W line width     M marker size    E edge width (each in its SPECIFICATION MODE)
//   S a size in VDC (hatch and pattern sizes)
struct CgmElementShape {
  const char* parameters;
  bool patternsOnly = false;  // read only when the import takes patterns, else skipped
};

// The shape of an element; null when the decoders read it their own way.
const CgmElementShape* cgmElementShape(int16_t cls, int16_t id);

// Reads an element of the table through a decoder's parameter readers.
template <class Decoder>
void cgmDecodeByShape(Decoder& d, const CgmElementShape& shape) {
  CgmReader* r = d.r;
  if (shape.patternsOnly && !r->options.importPatterns) return;
  for (const char* p = shape.parameters; *p && d.ok(); ++p) {
    const char kind = *p;
    int n = 1;
    if (p[1] >= '1' && p[1] <= '9') n = *++p - '0';
    if (kind == 'P') {
      d.point(n);
      continue;
    }
    for (int k = 0; k < n; ++k) {
      switch (kind) {
        case 'I': d.index(); break;
        case 'N': d.integer(); break;
        case 'e': d.enumNumber(); break;
        case 'X': d.colourIndex(); break;
        case 'R': d.real(); break;
        case 'V': d.vdc(); break;
        case 'C': d.colour(); break;
        case 'D': d.direct(); break;
        case 'L': d.pointList(); break;
        case 'W': d.size(r->modes[1], r->nominalLineWidth); break;
        case 'M': d.size(r->modes[2], r->nominalMarkerSize); break;
        case 'E': d.size(r->modes[3], r->nominalEdgeWidth); break;
        case 'S': d.size(r->modes[0], 0.1); break;
      }
    }
  }
}

// One member of a structured data record: `count` values of `type`, each
// read by `readValue(&integer, &real, &text)`, which answers resOk, the
// reader's error, or resCgmEndOfParameters for a type the encoding has no reader for (whose
// values cannot be stepped over). Reals and VDC values (types 12 and 16) go
// to the member's reals, strings (14) to its strings, the rest to its
// integers. Both decoders read their records' members through this.
template <class ReadValue>
Result cgmReadSdrMember(int16_t type, int64_t count, SdrMember* m, ReadValue&& readValue) {
  m->type = type;
  for (int64_t k = 0; k < count; ++k) {
    int64_t v = 0;
    double d = 0;
    std::u16string text;
    const Result e = readValue(&v, &d, &text);
    if (type == 14) m->strings.push_back(std::move(text));
    if (e) return e;
    if (type == 12 || type == 16)
      m->reals.push_back(static_cast<float>(d));
    else if (type != 14)
      m->integers.push_back(v);
  }
  return resOk;
}

// FONT PROPERTIES: (property index, priority, value record) triples while
// `more` finds parameters; a property outside 1 to 14 ends the element.
template <class Decoder, class More>
void cgmDecodeFontProperties(Decoder& d, More&& more) {
  while (d.ok() && more()) {
    d.index();
    if (!d.ok()) return;
    const int64_t property = d.rec.integer(d.rec.size() - 1);
    if (property < 1 || property > 14) {
      d.e = resCgmEndOfParameters;
      return;
    }
    d.integer();
    d.sdr();
  }
}
