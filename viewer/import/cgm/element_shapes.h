#pragma once
// What each CGM element carries, where the binary and the clear-text
// encodings carry it alike: the kinds of its parameters in their order. Both
// decoders read such an element through this table into the same parameter
// record; elements whose encodings differ (enumerations by keyword, counted
// lists, element-specific rules) stay with each decoder.

#include <cstdint>

#include "viewer/import/cgm/reader.h"

// A shape is a text of parameter kinds, each letter optionally followed by a
// repeat count (one digit):
//   I index          N integer        X colour index   R real
//   V VDC value      P point          C colour         D direct colour
//   L point list to the end of the parameters
//   W line width     M marker size    E edge width (by their specification modes)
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
