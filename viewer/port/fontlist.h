#pragma once
// Font lists: entries that name a font by a small id, sorted by face name,
// with the PostScript names of the four style variants and, once a font is
// in use, the glyph metrics of its character codes 0-255. The system font list
// is filled from the installed fonts at start-up; documents keep lists of the
// same entries. Style words: bit 0 bold, bit 1 italic.

#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"

constexpr int kFontNameLength = 64;
constexpr uint16_t kNewFontId = 65535;  // in an entry being added: give it a new id
constexpr uint16_t kMaxFontId = 32766;

// Entry kinds.
constexpr uint8_t kFontNotInstalled = 0;  // added from a document
constexpr uint8_t kFontType1 = 1;         // served by Adobe Type Manager
constexpr uint8_t kFontTrueType = 2;

// Style variants that exist.
constexpr uint16_t kFontHasBold = 0x10;
constexpr uint16_t kFontHasItalic = 0x20;
constexpr uint16_t kFontHasBoldItalic = 0x40;

struct FontEntry {
  uint16_t id;
  uint8_t kind;
  uint8_t standardEncoding;
  char16_t name[kFontNameLength];
  char16_t psName[kFontNameLength];
  Handle psNameBold;        // 16-bit names with their terminator, or null
  Handle psNameItalic;
  Handle psNameBoldItalic;
  uint16_t styles;
  uint16_t useCount;
  Handle metrics;  // FontMetricsCache, made on first use
};

// A font list is a handle whose block holds the entry count and the entries.
using FontList = Handle;
struct FontListHeader {
  uint32_t count;
  uint32_t reserved;
};

// ---- list management ----
Result fntNewFontListHandle(FontList* out);
void fntClearFontList(FontList list);
// An entry with id 65535 gets the smallest free id (written back into entry).
Result fntAddFontEntry(FontList list, FontEntry* entry);
uint16_t fntGetFreeFontId(FontList list);
FontEntry* fntFindFontByName(FontList list, const char16_t* name);
bool fntHasFontName(FontList list, const char16_t* name);
FontEntry* fntGetFontEntry(FontList list, uint16_t id);
bool fntCopyFontEntry(FontList list, FontEntry* out, uint16_t id);
uint32_t fntCountFonts(FontList list);
FontEntry* fntFontEntryAt(FontList list, uint32_t index);

// ---- the system font list ----
FontList fntGetSystemFontList();
void fntSetSystemFontList(FontList list);
Result fntBuildFontList();
void fntDisposeFontList();
uint16_t fntGetFontId(const char16_t* name);
// The font of the system list nearest to a PostScript or CGM font name
// ("Times-Roman", "HELVETICA_BOLD", "Palatino"): the family before its
// style words, as the system's font matching resolves it; the style the
// words name goes to *style. kNewFontId when the list has no such family.
uint16_t fntNearestFontId(const char16_t* name, uint16_t* style);
// name holds kFontNameLength characters.
bool fntGetFontName(uint16_t id, char16_t* name);
uint8_t fntIsFontKnown(uint16_t id);
// The kind byte of the system list's entry (1 Type 1, 2 TrueType), 0 when the id is not there.
uint8_t fntGetFontKind(uint16_t id);
uint8_t fntGetFontStyles(uint16_t id, uint16_t* styles);
Result fntCheckFontId(uint16_t id);
uint16_t fntGetDefaultFontId();
uint16_t fntGetFontCharset(uint16_t id);

// ---- PostScript names ----
// name holds kFontNameLength characters. "Courier" and false for an id not in the list.
bool fntGetPostScriptName(uint16_t id, char16_t* name, uint16_t style, FontList list);
bool fntLoadPostScriptName(FontEntry* entry, uint16_t style);
// The PostScript name from the 'name' table of the font selected in dc (at
// most 254 bytes, 8-bit); its length, 0 when there is none.
int fntGetTrueTypePostScriptName(HDC dc, char* name8, int size);
// Reads the PostScript name out of a 'name' table given as bytes.
int fntParseNameTable(const uint8_t* table, size_t length, char* name8, int size);
// Type 1 fonts: whether the first segment of the font file declares StandardEncoding.
bool fntCheckStandardEncoding(const FontEntry* entry);
bool fntReadEncodingName(const uint8_t* segment, size_t length);
