#pragma once
// Printer records: one printer set-up with its device mode and names, its
// printer device context and the page information derived from them (the
// resolution, the printable page and the whole sheet in points, orientation
// and scale), the page port of a print job, the document and page calls, and
// raw PostScript pass-through. Results are 16-bit codes; resPrinterProblem
// is a printer communication problem.

#include <cstdint>

#include "platform/win32/comdlg/commdlg.h"
#include "platform/win32/gdi/gdi.h"
#include "viewer/base/memory.h"
#include "viewer/port/port_record.h"
#include "viewer/base/result.h"


struct PageInfo {
  uint16_t postScript;  // the printer takes PostScript pass-through
  uint16_t pad;
  int32_t dpiX;
  int32_t dpiY;
  int32_t page[4];   // printable area in points {top, left, bottom, right}
  int32_t paper[4];  // the whole sheet in points, relative to the printable area
  uint16_t orientation;  // 1 portrait, 2 landscape
  uint16_t scale;        // percent
  uint8_t scaleFromDevMode;
  uint8_t pad2[3];
};
static_assert(sizeof(PageInfo) == 52);

constexpr int kDocumentNameLength = 256;
constexpr int kPrintFileBytes = 1024;

struct PrinterRecord {
  GraphicsPort port;
  PageInfo pageInfo;
  char16_t documentName[kDocumentNameLength];  // empty: the product name and " Document"
  HDC printerDC;
  HGLOBAL devMode;   // DEVMODEA
  HGLOBAL devNames;  // DEVNAMES
  char outputFile[kPrintFileBytes];  // the job goes into this file (printing to a file); empty: the printer
};
using PrinterRecordHandle = Handle;
inline PrinterRecord* prnRecord(PrinterRecordHandle h) { return memHandleAs<PrinterRecord>(h); }

// Where printer set-ups come from: the default printer and the print dialog.
// Without an installed source both come from the common print dialog
// (PrintDlgA: the default printer without a dialog, or the user's choice);
// a program or a test may install its own answers.
struct PrinterSource {
  // Fills a new device mode, device names and printer context; false when there is no printer.
  bool (*defaultPrinter)(HGLOBAL* devMode, HGLOBAL* devNames, HDC* dc) = nullptr;
  bool (*printDialog)(HGLOBAL* devMode, HGLOBAL* devNames, HDC* dc) = nullptr;
};
void prnInstallPrinterSource(const PrinterSource& source);
bool prnDefaultPrinter(HGLOBAL* devMode, HGLOBAL* devNames, HDC* dc);

Result prnNewPrinterRecord(PrinterRecordHandle* out);
Result prnNewPrinterRecordByDialog(PrinterRecordHandle* out);
Result prnDuplicatePrinterRecord(PrinterRecordHandle source, PrinterRecordHandle* out);
// A page set-up made from a printer record: a copy with its own printer
// context. 16-bit result.
Result prnCreatePrinterDC(PrinterRecordHandle record, PrinterRecordHandle* out);
// Makes a page set-up the one to print with: its printer context is opened
// again when it has none, the default printer taken when it cannot be, and
// its page information brought up to date. 16-bit result.
Result prnSelectPrinter(PrinterRecordHandle record);
void prnDisposePrinterRecord(PrinterRecordHandle record);
Result prnOpenPrinterDC(HDC* out, HGLOBAL devMode, HGLOBAL devNames);
Result prnValidatePrinterRecord(PrinterRecordHandle record);
Result prnUpdatePageInfo(PrinterRecordHandle record);
Result prnGetPageInfo(PrinterRecordHandle record, PageInfo* out);
Result prnSetOrientation(PrinterRecordHandle record, uint16_t orientation);
Result prnSetScale(PrinterRecordHandle record, int32_t scale);
int32_t prnGetScale(PrinterRecordHandle record);
Result prnSetPaperByDimensions(PrinterRecordHandle record, double widthPt, double heightPt);
bool prnFindPaper(double widthMm, double heightMm, int16_t* code, uint16_t* orientation);

Result prnBeginPagePort(PrinterRecordHandle record);
void prnEndPagePort(PrinterRecordHandle record);
Result prnStartDocument(PrinterRecordHandle record);
Result prnStartPage(PrinterRecordHandle record);
Result prnEndPage(PrinterRecordHandle record);
Result prnEndDocument(PrinterRecordHandle record);
// Raw 8-bit printer data; a length below 1 takes the zero-terminated length.
Result prnPassThrough(PrinterRecordHandle record, const char* data, int32_t length);

// Pixels to points and back (rounded half away from zero).
int32_t prnPixelsToPoints(int32_t value, int32_t dpi);
int32_t prnPointsToPixels(int32_t value, int32_t dpi);
// The pass-through escape of the platform (0 on Win32s).
int prnPassThroughEscape();
