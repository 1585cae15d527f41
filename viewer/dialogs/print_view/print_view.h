#pragma once
// Printing of a view: the print request of a client or of the print tool.
// The job chooses the printer and orientation, fits the drawing to the page
// (or takes a given scale), adds a header and a footer whose texts may hold
// the placeholders $PATH, $NAME, $DATE and $TIME, prints every page through
// the PostScript or renderer page output, and restores the document.

#include <cstddef>
#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/base/geometry/coords.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"

constexpr size_t kPrintRequestSize = 1388;
constexpr int kPrintTextUnits = 256;  // a header or footer text, terminator included
constexpr int kPlaceholderBuffer = 2048;
constexpr char16_t kHeaderFooterLayer[] = u"___DV_HF_LAYER___";

struct TextBlockFormat {
  char16_t faceName[64];
  int16_t size;       // points
  uint16_t style;
  int16_t alignment;  // 0 left, 1 centre, 2 right
  uint16_t reserved;
};
static_assert(sizeof(TextBlockFormat) == 136);

// The print arguments of the 1388-byte little-endian record, as received.
struct PrintRequest {
  int32_t area[4];  // device rectangle {top, left, bottom, right}
  HWND view;
  char16_t header[kPrintTextUnits];
  char16_t footer[kPrintTextUnits];
  TextBlockFormat headerFormat;
  TextBlockFormat footerFormat;
  float minHeader, minFooter;
  float headerOffset, footerOffset;
  float scale;  // percent; 0 or below: the printer's
  uint32_t areaGiven;
  uint32_t fixedScale;
  uint16_t orientation;  // 1 portrait, 2 landscape
};

// Reads the record (at least kPrintRequestSize bytes); the texts are cut to
// their fields and always end.
bool prnReadPrintRequest(const uint8_t* record, size_t size, PrintRequest* out);
// The handler of the print request: -1 when the view is not a live window of
// this viewer, otherwise 0, or the first error of the job.
int32_t prnPrintViewRequest(const uint8_t* record, size_t size);
// The print job of a request on a printer set-up (the caller's); the first
// error of the job.
Result prnPrintViewOn(PrintRequest* request, Handle printer);
Result prnPrintView(PrintRequest* request, Handle record);
double prnMeasureBand(const PrintRequest* request, bool header);
// The band's height in millimetres: 0 without its text, else the larger of
// the measured height and the band's minimum.
double prnBandHeight(const PrintRequest* request, bool header);
void prnGetPrintBounds(const PrintRequest* request, WorldRect* out);
// The fitted factor of a page (millimetres) over the bounds less the bands:
// whole percents, rounded down, between 1 % and 100 % for drawings that are
// empty or too large to fit at 1 %.
double prnFitScale(double pageWidth, double pageHeight, const WorldRect& bounds, double header, double footer);
Handle prnAddHeaderFooter(PrintRequest* request, double headerHeight, double footerHeight, double scale);
// Expands the placeholders of a text of `capacity` units in place.
void prnExpandPlaceholders(const PrintRequest* request, char16_t* text, size_t capacity);
void prnSwapLayerPrintFlags(Handle layers, bool before, uint8_t* keptLocks, size_t count);
Result prnOutputPages(PrintRequest* request, Handle record);
Result prnPrintPages(HWND view, int16_t first, int16_t last);
