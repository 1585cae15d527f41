#pragma once
// The defaults of the application: the attribute tables and projections that
// every new document starts from, the settings a new document gets, the
// documents folder, and the version tag of saved documents. Built once at
// start-up and freed at exit.

#include <cstdint>

#include "viewer/base/filestream.h"
#include "viewer/base/import_settings.h"
#include "viewer/doc/doc_hooks.h"
#include "viewer/doc/settings.h"
#include "viewer/doc/tables.h"

// Defaults for new objects.
struct NewObjectDefaults {
  uint16_t first;  // 260
  uint16_t ones[4];
  uint16_t zero;
  float size;  // 5.0
  uint16_t fontId;
  uint16_t words[4];  // 1, 0, 0, 7
  uint16_t one;
  uint8_t bytes[3];
  uint16_t all;  // 0xFFFF
  uint8_t reserved[10];
};

struct DefaultTables {
  // Laid out like the first seven words of an AttributeTableSet.
  Handle pens;
  Handle lineStyles;
  Handle dashes;
  Handle colours;
  Handle hatches;
  Handle patterns;
  Handle namedEntries;
  Handle projections;
  TextStyleTable textStyles;
  NewObjectDefaults objects;
  // The DWG entity attribute records: the import settings of DXF and DWG,
  // which each import copies (dwgInitEntityAttributes).
  DwgImportSettings dxfImport;
  DwgImportSettings dwgImport;
  DocumentSettings settings;
  float settingsExtras[3];        // 72.0, 1.0, 90.31111
  uint16_t settingsWords[6];      // 1, 1, 4, 2, 0, 1
  uint8_t optionBytes[4];         // 1, 1, 0, 2
  uint16_t optionWords[2];        // 50, 50
  uint32_t optionLongs[2];        // 3, 1
  char16_t documentsFolder[kStreamPathChars];
};

DefaultTables* appGetDefaultTables();
// The default tables viewed as a table set (words 7 onwards as a new document has them).
AttributeTableSet tblDefaultTableSet();

Result tblInitDefaultTables();
Result tblBuildDefaultTables();
void tblFreeDefaultTables();

// The builders, each 0 or -50 (a partial table is freed and left null).
Result tblBuildDefaultPens(Handle* table);
Result tblBuildDefaultLineStyles(Handle* table);
Result tblBuildDefaultDashes(Handle* table);
Result tblBuildDefaultColours(Handle* table);
Result tblBuildDefaultHatches(Handle* table);
Result tblBuildDefaultPattern(Handle* table);
Result tblBuildDefaultNamedEntries(Handle* table);

// The documents folder: the program folder with one "\" at its end, then the
// name of string 2169 and "\".
void tblBuildDocumentsFolder(const char16_t* programFolder, char16_t* out);

// The version tag the writer stores in saved documents: "6.0-US".
constexpr int kVersionTagSize = 256;
void tblDocumentVersionTag(char* out);
inline void dfileBuildVersionTag(char* area) { tblDocumentVersionTag(area); }

// A 16-bit string of the program's string table, or the built-in English text.
void tblLoadString(int32_t id, char16_t out[256]);

// String ids.
constexpr int32_t kStrDocumentsFolder = 2169;
constexpr int32_t kStrPenThick = 15513;
constexpr int32_t kStrIsometric = 15530;
constexpr int32_t kStrPlaneView = 15531;
constexpr int32_t kStrGray = 15532;
constexpr int32_t kStrNormal = 15544;
