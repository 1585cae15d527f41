#pragma once
// The PostScript writer: a document as an EPSF-3.0 program in the Adobe
// Illustrator 5/6 conventions, written line by line into a print job through
// the printer's pass-through escape (application flag 0x100) or into a file
// stream, and the page printing that drives it.

#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/base/filestream.h"
#include "viewer/base/result.h"

constexpr uint16_t kEpsFormatCode = 98;

// Results of the writer besides the common ones.
constexpr Result resEpsNoFontFile = -66;
constexpr Result resEpsBadFontFile = 145;

// The export settings of the application: the format generation (always 0
// here) and the page offset in points that the print path stores before the
// writer is made.
struct EpsExportSettings {
  uint32_t words[4];
  uint32_t formatGeneration;
  float pageOffsetX;
  float pageOffsetY;
  uint32_t reserved;
};
EpsExportSettings* epsGetExportSettings();

// Writes the whole document; the print path passes no stream, the
// document's file record, 98 and 1.0.
Result epsExportDocument(FileStream* stream, FileStream* fileRecord, HWND document, uint16_t formatCode, double scale);
// The document as a PostScript file of one page ("%!PS-Adobe-3.0", a page,
// showpage) that holds its EPS, centred on the sheet of its page set-up.
Result epsExportPostScriptDocument(FileStream* stream, FileStream* fileRecord, HWND document);

// A PostScript string literal of at most 255 bytes of text.
void epsFormatString(const char* text, char* out);
// The same, cut so that the literal takes at most maxBytes bytes (whole escapes only).
void epsFormatStringFit(const char* text, char* out, size_t maxBytes);
// The same for any length: the literal is split over lines of at most 251
// bytes (a backslash before each line end continues it). Answers the lines.
int epsFormatLongString(const char* text, size_t length, char* out, size_t outSize);

// The outside services the header takes: the user's name, today's date and
// the current time, and the outline file of a Type 1 face (Adobe Type
// Manager). Tests install their own; null entries fall back to the system.
struct EpsHostServices {
  void (*userName)(char16_t* out) = nullptr;
  void (*date)(char16_t* out) = nullptr;
  void (*time)(char16_t* out) = nullptr;
  int16_t (*fontFile)(const char* faceName, uint16_t style, char* path) = nullptr;
};
void epsInstallHostServices(const EpsHostServices& services);
// 1 when the Adobe Type Manager gives the outline file of the face in the
// style (bit 0 bold, bit 1 italic), whose path (260 bytes) it copies out.
int16_t fntGetATMPostScriptName(const char* faceName, uint16_t style, char* path);

// Whether a document needs 16-bit characters: epsNeedsWideNames, with the
// native file's header (viewer/docfile/header.h).

// ---- page printing ----
void epsGetPageRect(HWND document, int32_t pageRect[4]);
int16_t epsCountPages(HWND document, int16_t* across, int16_t* down);
void epsGetPageOrigin(HWND document, int16_t pageNumber, int16_t* x, int16_t* y, const int32_t pageRect[4]);
// Outputs one page; the result of the PostScript export (0 through the renderer).
Result epsPrintPage(HWND document, int16_t pageNumber);
Result epsPrintPostScript(HWND document, const float offsets[2]);
int epsReturnZero();
