#pragma once
// The conversion settings and mapping tables: one settings file in the
// viewer's preferences folder, in the line grammar of the viewer's settings
// files, loaded before every import (cfgLoadMappingTables) and freed after it
// (cfgFreeMappingTables). It holds the conversion log's flag and level limit,
// the CGM import options, the CGM font and line-type maps, the DXF and DWG
// import settings and the text-style name map of the DXF and DWG importer.
// A missing file means the defaults, and a commented file of them is written;
// a value the reader refuses keeps its default and is reported in the next
// conversion log.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "viewer/base/filestream.h"
#include "viewer/base/import_settings.h"
#include "viewer/base/result.h"

// Format codes of the opener's table that the tables serve.
constexpr int16_t kMappingFormatCgm = 2;
constexpr int16_t kMappingFormatDwg = 6;
constexpr int16_t kMappingFormatDxf = 7;
// The kind of a look-up: a font or style name to a face name.
constexpr int16_t kMappingKindFace = 2;

// One entry of a font or style-name map.
struct ConversionMappingEntry {
  std::u16string name;  // as the file names it (CGM font name, DXF text style)
  std::u16string face;  // the system font's face name
  int16_t inputStyle = 0;
  int16_t outputStyle = 0;
};
using ConversionMappingTable = std::vector<ConversionMappingEntry>;

// One entry of the CGM line-type map: the line style a CGM line type stands
// for, as the four descriptive words and six dash lengths of a line style.
struct LineTypeMapping {
  int16_t cgmType = 0;
  uint32_t startKind = 0, endKind = 0;
  float factor = 1.0f;
  uint32_t patternKind = 0;
  double lengths[6] = {};
};

// The CGM import options the file gives; a key the file lacks (or refuses)
// stays empty and the importer's own default applies.
struct CgmOptionSettings {
  std::optional<uint8_t> background;          // CGM_Background: IGNORE_BW 0, IGNORE 1, USE 2
  std::optional<uint16_t> picture;            // CGM_Picture: 0 or more
  std::optional<uint16_t> lineCap;            // CGM_LineCap: 0-2
  std::optional<uint16_t> lineJoin;           // CGM_LineJoin: 0-2
  std::optional<uint8_t> revertBitOrder;      // CGM_RevertBitOrder: 0 or 1
  std::optional<uint8_t> cellArrays;          // CGM_CellArrays: 0 or 1
  std::optional<uint16_t> convertQuestionMark;  // CGM_ConvertQuestionMark: 0 or 1
  std::optional<float> textScale;             // CGM_TextScale: 0.0001-2.0, else 1.0
  std::optional<uint16_t> scalingMode;        // CGM_Scaling_Mode: abstract 0, else 1
  std::optional<uint16_t> maxTextLength;      // CGM_MaxTextLength: 60-16000
};

struct ConversionSettings {
  ConversionSettings() {
    dwgInitEntityAttributes(&dxf);
    dwgInitEntityAttributes(&dwg);
  }

  uint8_t logEnabled = 1;
  int16_t logLevelLimit = 1;
  CgmOptionSettings cgm;
  ConversionMappingTable fontMap;  // CGM font names; empty: the built-in map applies
  std::vector<LineTypeMapping> lineTypeMap;
  DwgImportSettings dxf, dwg;
  ConversionMappingTable styleMap;  // DXF and DWG text styles; empty: "STANDARD" to "Arial"
  std::vector<std::string> problems;  // "key: value" of every refused line
};

// The settings of the current import (the defaults when none are loaded).
ConversionSettings& cfgGetConversionSettings();

// The folder whose "Preferences" subfolder holds the file; the program's own
// folder when none is set.
void cfgSetSettingsFolder(const char16_t* folder);
// The settings file's full path (kStreamPathChars units).
Result cfgGetSettingsFilePath(char16_t* path);
inline constexpr char16_t kConversionSettingsFileName[] = u"DyoView Conversion Settings.prf";
inline constexpr char kConversionSettingsHeader[] = "DyoView Conversion Settings File";

// Reads the file into the current settings (defaults first), applies the log
// flag and level limit, and queues the refused lines for the next log. A
// missing file is written with the defaults, commented. `code` is the
// format of the import.
Result cfgLoadMappingTables(int16_t code);
void cfgFreeMappingTables(int16_t code);
// The parser: the stream's lines into `settings` (left at what it holds for
// every key the file lacks). -127 when the first key line is not the header.
Result cfgReadMappingTables(FileStream* stream, ConversionSettings* settings);
// Writes every setting; keys without a value (CGM options not given, empty
// maps) as commented lines with the default or an example.
Result cfgWriteMappingTables(FileStream* stream, const ConversionSettings& settings);

// Makes the font map n entries long (entries cleared) and answers it.
ConversionMappingTable* cfgAllocMappingTable(size_t n);
// The face (and style) that the map of `format` gives `name`: names compare
// without regard to case; an entry of the same input style wins, else the
// last match, whose style is then the input style. 1 when mapped, 0 otherwise.
int16_t cfgLookupMapping(int16_t format, int16_t kind, const char16_t* name, int16_t style,
                         std::u16string* face, int16_t* styleOut);
