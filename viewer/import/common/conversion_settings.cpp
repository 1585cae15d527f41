#include "viewer/import/common/conversion_settings.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "viewer/base/codepages.h"
#include "viewer/base/globals.h"
#include "viewer/base/strings16.h"
#include "viewer/import/common/conversion_log.h"
#include "viewer/import/common/settings_lines.h"

namespace {

ConversionSettings gSettings;
std::u16string gFolder;

// ---- values ----

std::string trimmed(const char* text) {
  std::string s(text);
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool sameKey(const char* a, const char* b) {
  const std::string t = trimmed(a);
  return t.size() == std::strlen(b) && strncasecmp(t.c_str(), b, t.size()) == 0;
}

template <typename T>
bool parseInteger(const std::string& text, T* out) {
  if (text.empty()) return false;
  const char* p = text.data();
  const char* end = p + text.size();
  if (*p == '+') ++p;
  long long v = 0;
  auto [rest, ec] = std::from_chars(p, end, v);
  if (ec != std::errc() || rest != end) return false;
  if (v < static_cast<long long>(std::numeric_limits<T>::min()) || v > static_cast<long long>(std::numeric_limits<T>::max()))
    return false;
  *out = static_cast<T>(v);
  return true;
}

bool parseReal(const std::string& text, double* out) {
  if (text.empty()) return false;
  const char* p = text.data();
  const char* end = p + text.size();
  if (*p == '+') ++p;
  auto [rest, ec] = std::from_chars(p, end, *out, std::chars_format::fixed);
  return ec == std::errc() && rest == end && std::isfinite(*out);
}

// Blank-separated fields of a value.
std::vector<std::string> fields(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

std::u16string fromAnsi(const std::string& text) {
  std::u16string out(text.size() + 1, u'\0');
  wstrFromAnsi(text.c_str(), out.data(), text.size(), out.size() * 2);
  out.resize(wstrLength(out.c_str()));
  return out;
}

std::string toAnsi(const std::u16string& text) {
  std::string out(text.size() * 2 + 1, '\0');
  wstrToAnsi(text.c_str(), out.data(), out.size());
  out.resize(std::strlen(out.c_str()));
  return out;
}

// "name = face, input style, output style" (the styles may be left out: 0).
bool parseMapping(const std::string& text, ConversionMappingEntry* entry) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  const std::string name = trimmed(text.substr(0, eq).c_str());
  std::string rest = text.substr(eq + 1);
  std::vector<std::string> parts;
  for (size_t at; (at = rest.find(',')) != std::string::npos; rest.erase(0, at + 1)) parts.push_back(trimmed(rest.substr(0, at).c_str()));
  parts.push_back(trimmed(rest.c_str()));
  if (name.empty() || parts[0].empty() || parts.size() == 2 || parts.size() > 3) return false;
  entry->name = fromAnsi(name);
  entry->face = fromAnsi(parts[0]);
  entry->inputStyle = entry->outputStyle = 0;
  return parts.size() == 1 ||
         (parseInteger(parts[1], &entry->inputStyle) && parseInteger(parts[2], &entry->outputStyle) &&
          entry->inputStyle >= 0 && entry->outputStyle >= 0 && entry->inputStyle <= 3 && entry->outputStyle <= 3);
}

// "type = start end factor pattern l1 ... l6".
bool parseLineType(const std::string& text, LineTypeMapping* m) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  if (!parseInteger(trimmed(text.substr(0, eq).c_str()), &m->cgmType) || m->cgmType < 1) return false;
  const std::vector<std::string> f = fields(text.substr(eq + 1));
  double factor = 0;
  if (f.size() != 10 || !parseInteger(f[0], &m->startKind) || !parseInteger(f[1], &m->endKind) ||
      !parseReal(f[2], &factor) || !parseInteger(f[3], &m->patternKind))
    return false;
  m->factor = static_cast<float>(factor);
  for (int i = 0; i < 6; ++i)
    if (!parseReal(f[4 + i], &m->lengths[i])) return false;
  return true;
}

template <typename T>
bool parseRange(const std::string& text, long long low, long long high, T* out) {
  long long v = 0;
  if (!parseInteger(text, &v) || v < low || v > high) return false;
  *out = static_cast<T>(v);
  return true;
}

template <typename T>
bool parseOption(const std::string& text, long long low, long long high, std::optional<T>* out) {
  T v{};
  if (!parseRange(text, low, high, &v)) return false;
  *out = v;
  return true;
}

// ---- the keys ----

struct ReadContext {
  ConversionSettings* settings;
  bool headerSeen = false;
};

// DXF_ or DWG_ keys; false when the key is none of them.
bool readDwgKey(const char* key, const std::string& value, DwgImportSettings* s, const char* prefix, bool* good) {
  const std::string k = trimmed(key);
  if (k.size() <= 4 || strncasecmp(k.c_str(), prefix, 4) != 0) return false;
  const char* name = k.c_str() + 4;
  const std::vector<std::string> f = fields(value);
  double real = 0;
  if (!strcasecmp(name, "CodePageMode")) {
    *good = parseRange(value, 0, 3, &s->codePageMode);
  } else if (!strcasecmp(name, "Scale")) {
    *good = parseReal(value, &real) && real > 0 && real <= std::numeric_limits<float>::max();
    if (*good) s->scale = static_cast<float>(real);
  } else if (!strcasecmp(name, "Unit")) {
    *good = parseRange(value, 1, 4, &s->unit);
  } else if (!strcasecmp(name, "OptionBytes")) {
    uint8_t a = 0, b = 0;
    *good = f.size() == 2 && parseInteger(f[0], &a) && parseInteger(f[1], &b);
    if (*good) s->optionBytes[0] = a, s->optionBytes[1] = b;
  } else if (!strcasecmp(name, "OptionWords")) {
    uint16_t a = 0, b = 0;
    *good = f.size() == 2 && parseInteger(f[0], &a) && parseInteger(f[1], &b);
    if (*good) s->optionWords[0] = a, s->optionWords[1] = b;
  } else if (!strcasecmp(name, "EntityMask")) {
    *good = parseInteger(value, &s->entityMask);
  } else if (!strcasecmp(name, "LastWord")) {
    *good = parseInteger(value, &s->lastWord);
  } else {
    return false;
  }
  return true;
}

bool readHeader(const char* key, const char* value, ReadContext* c) {
  const std::string k(key);
  const size_t n = std::strlen(kConversionSettingsHeader);
  size_t at = std::string::npos;
  for (size_t i = 0; i + n <= k.size(); ++i)
    if (strncasecmp(k.c_str() + i, kConversionSettingsHeader, n) == 0) {
      at = i;
      break;
    }
  if (at == std::string::npos) return false;
  std::string rest = trimmed(k.substr(at + n).c_str());
  if (rest.empty()) rest = trimmed(value);
  double version = 0;
  const std::vector<std::string> f = fields(rest);
  if (f.empty() || !parseReal(f[0], &version)) return false;
  c->headerSeen = true;
  return true;
}

Result readLine(const char* key, const char* valueText, void* context) {
  auto* c = static_cast<ReadContext*>(context);
  if (!c->headerSeen) return readHeader(key, valueText, c) ? resOk : resBadArgument;
  ConversionSettings& s = *c->settings;
  CgmOptionSettings& o = s.cgm;
  const std::string value = trimmed(valueText);
  bool good = true;
  if (sameKey(key, "Conversion Log")) {
    good = parseRange(value, 0, 1, &s.logEnabled);
  } else if (sameKey(key, "Conversion Log Level")) {
    good = parseInteger(value, &s.logLevelLimit);
  } else if (sameKey(key, "CGM_Background")) {
    o.background = !strcasecmp(value.c_str(), "IGNORE") ? 1 : !strcasecmp(value.c_str(), "USE") ? 2 : 0;
  } else if (sameKey(key, "CGM_Picture")) {
    good = parseOption(value, 0, 65535, &o.picture);
  } else if (sameKey(key, "CGM_LineCap")) {
    good = parseOption(value, 0, 2, &o.lineCap);
  } else if (sameKey(key, "CGM_LineJoin")) {
    good = parseOption(value, 0, 2, &o.lineJoin);
  } else if (sameKey(key, "CGM_RevertBitOrder")) {
    good = parseOption(value, 0, 1, &o.revertBitOrder);
  } else if (sameKey(key, "CGM_CellArrays")) {
    good = parseOption(value, 0, 1, &o.cellArrays);
  } else if (sameKey(key, "CGM_ConvertQuestionMark")) {
    good = parseOption(value, 0, 1, &o.convertQuestionMark);
  } else if (sameKey(key, "CGM_TextScale")) {
    double v = 0;
    good = parseReal(value, &v);
    if (good) o.textScale = v >= 0.0001 && v <= 2.0 ? static_cast<float>(v) : 1.0f;
  } else if (sameKey(key, "CGM_Scaling_Mode")) {
    o.scalingMode = strcasecmp(value.c_str(), "abstract") == 0 ? 0 : 1;
  } else if (sameKey(key, "CGM_MaxTextLength")) {
    good = parseOption(value, 60, 16000, &o.maxTextLength);
  } else if (sameKey(key, "CGM_Font")) {
    ConversionMappingEntry e;
    good = parseMapping(value, &e);
    if (good) s.fontMap.push_back(e);
  } else if (sameKey(key, "CGM_LineType")) {
    LineTypeMapping m;
    good = parseLineType(value, &m);
    if (good) s.lineTypeMap.push_back(m);
  } else if (sameKey(key, "DXF_Style")) {
    ConversionMappingEntry e;
    good = parseMapping(value, &e);
    if (good) s.styleMap.push_back(e);
  } else if (!readDwgKey(key, value, &s.dxf, "DXF_", &good) && !readDwgKey(key, value, &s.dwg, "DWG_", &good)) {
    good = false;  // an unknown key
  }
  if (!good) s.problems.push_back(trimmed(key) + ": " + value);
  return resOk;
}

// ---- writing ----

Result writeDwg(FileStream* f, const char* prefix, const DwgImportSettings& d) {
  const std::string p(prefix);
  Result r = cfgWriteKeyLong(f, (p + "CodePageMode").c_str(), d.codePageMode);
  if (r == resOk) r = cfgWriteKeyReal(f, (p + "Scale").c_str(), d.scale);
  if (r == resOk) r = cfgWriteKeyLong(f, (p + "Unit").c_str(), d.unit);
  if (r == resOk)
    r = cfgWriteKeyString(f, (p + "OptionBytes").c_str(),
                          (std::to_string(d.optionBytes[0]) + " " + std::to_string(d.optionBytes[1])).c_str());
  if (r == resOk)
    r = cfgWriteKeyString(f, (p + "OptionWords").c_str(),
                          (std::to_string(d.optionWords[0]) + " " + std::to_string(d.optionWords[1])).c_str());
  if (r == resOk) r = cfgWriteKeyString(f, (p + "EntityMask").c_str(), std::to_string(d.entityMask).c_str());
  if (r == resOk) r = cfgWriteKeyLong(f, (p + "LastWord").c_str(), d.lastWord);
  return r;
}

std::string mappingText(const ConversionMappingEntry& e) {
  return toAnsi(e.name) + " = " + toAnsi(e.face) + ", " + std::to_string(e.inputStyle) + ", " +
         std::to_string(e.outputStyle);
}

std::string realText(double v) {
  char text[64];
  cfgFormatReal(v, text, sizeof text);
  return text;
}

// A key line, or a commented one when the option is not given.
template <typename T>
Result writeOption(FileStream* f, const char* key, const std::optional<T>& v, const std::string& shown) {
  const std::string line = std::string(v ? "" : "# ") + key + ": " + shown;
  return cfgWriteSettingsLine(f, line.c_str());
}

}  // namespace

ConversionSettings& cfgGetConversionSettings() { return gSettings; }

void cfgSetSettingsFolder(const char16_t* folder) { gFolder = folder ? folder : u""; }

Result cfgGetSettingsFilePath(char16_t* path) {
  std::u16string p = gFolder;
  if (p.empty()) {
    char16_t module[kStreamPathChars];
    if (Result r = fsGetModuleFolder(module); r != resOk) return r;
    p = module;
  }
  if (!p.empty() && p.back() != u'/') p += u'/';
  p += u"Preferences/";
  p += kConversionSettingsFileName;
  if (p.size() >= kStreamPathChars) return resBadStream;
  wstrCopy(p.c_str(), path);
  return resOk;
}

Result cfgReadMappingTables(FileStream* stream, ConversionSettings* settings) {
  ReadContext context{settings};
  Result r = cfgFindKeyLine(stream, readLine, &context);
  if (r == resOk && !context.headerSeen) r = resBadArgument;
  return r;
}

Result cfgWriteMappingTables(FileStream* f, const ConversionSettings& s) {
  const CgmOptionSettings& o = s.cgm;
  const char* backgrounds[] = {"IGNORE_BW", "IGNORE", "USE"};
  const std::string rule(76, '#');
  Result r = cfgWriteSettingsLine(f, (std::string(kConversionSettingsHeader) + " 6").c_str());
  auto line = [&](const std::string& text) {
    if (r == resOk) r = cfgWriteSettingsLine(f, text.c_str());
  };
  line("# Comment lines start with the character '#'. A commented key leaves the importer's own");
  line("# default; the values shown with it are examples.");
  line("#");
  line(rule);
  line("# Conversion log: 1 writes a log beside each imported file; messages up to the level.");
  if (r == resOk) r = cfgWriteKeyLong(f, "Conversion Log", s.logEnabled);
  if (r == resOk) r = cfgWriteKeyLong(f, "Conversion Log Level", s.logLevelLimit);
  line(rule);
  line("# CGM import options:");
  line("# CGM_Background IGNORE_BW, IGNORE or USE; CGM_Scaling_Mode abstract or metric;");
  line("# CGM_LineCap, CGM_LineJoin 0-2; CGM_TextScale 0.0001-2; CGM_MaxTextLength 60-16000.");
  if (r == resOk) r = writeOption(f, "CGM_Background", o.background, backgrounds[o.background.value_or(0) % 3]);
  if (r == resOk) r = writeOption(f, "CGM_Picture", o.picture, std::to_string(o.picture.value_or(0)));
  if (r == resOk) r = writeOption(f, "CGM_LineCap", o.lineCap, std::to_string(o.lineCap.value_or(0)));
  if (r == resOk) r = writeOption(f, "CGM_LineJoin", o.lineJoin, std::to_string(o.lineJoin.value_or(0)));
  if (r == resOk) r = writeOption(f, "CGM_RevertBitOrder", o.revertBitOrder, std::to_string(o.revertBitOrder.value_or(0)));
  if (r == resOk) r = writeOption(f, "CGM_CellArrays", o.cellArrays, std::to_string(o.cellArrays.value_or(0)));
  if (r == resOk)
    r = writeOption(f, "CGM_ConvertQuestionMark", o.convertQuestionMark, std::to_string(o.convertQuestionMark.value_or(0)));
  if (r == resOk) r = writeOption(f, "CGM_TextScale", o.textScale, realText(o.textScale.value_or(1.0f)));
  if (r == resOk) r = writeOption(f, "CGM_Scaling_Mode", o.scalingMode, o.scalingMode.value_or(0) == 0 ? "abstract" : "metric");
  if (r == resOk) r = writeOption(f, "CGM_MaxTextLength", o.maxTextLength, std::to_string(o.maxTextLength.value_or(16000)));
  line(rule);
  line("# CGM font map: CGM_Font: CGM name = face, input style, output style (0-3).");
  if (s.fontMap.empty()) line("# CGM_Font: HELVETICA_BOLD = Arial, 0, 1");
  for (const ConversionMappingEntry& e : s.fontMap) line("CGM_Font: " + mappingText(e));
  line("# CGM line types: CGM_LineType: type = start end factor pattern and six dash lengths.");
  if (s.lineTypeMap.empty()) line("# CGM_LineType: 2 = 0 0 1 1 3 1.5 0 0 0 0");
  for (const LineTypeMapping& m : s.lineTypeMap) {
    std::string text = "CGM_LineType: " + std::to_string(m.cgmType) + " = " + std::to_string(m.startKind) + " " +
                       std::to_string(m.endKind) + " " + realText(m.factor) + " " + std::to_string(m.patternKind);
    for (double l : m.lengths) text += " " + realText(l);
    line(text);
  }
  line(rule);
  line("# DXF and DWG import: code-page mode 0-3, scale, unit (1 mm, 2 inch, 3 foot, 4 km),");
  line("# option bytes and words, entity-class mask (bit i converts class i), last word.");
  if (r == resOk) r = writeDwg(f, "DXF_", s.dxf);
  if (r == resOk) r = writeDwg(f, "DWG_", s.dwg);
  line("# DXF and DWG text styles: DXF_Style: style name = face, input style, output style.");
  if (s.styleMap.empty()) line("# DXF_Style: STANDARD = Arial, 0, 0");
  for (const ConversionMappingEntry& e : s.styleMap) line("DXF_Style: " + mappingText(e));
  return r;
}

Result cfgLoadMappingTables(int16_t) {
  gSettings = ConversionSettings{};
  char16_t path[kStreamPathChars];
  Result r = cfgGetSettingsFilePath(path);
  FileStream* stream = nullptr;
  if (r == resOk) r = fsNewStream(&stream, path);
  if (r != resOk) return r;
  if (fsOpen(stream, kOpenRead, false) == resOk) {
    ConversionSettings read;
    r = cfgReadMappingTables(stream, &read);
    if (r == resOk) {
      gSettings = std::move(read);
    } else {
      gSettings.problems.push_back("the settings file has no header line; every setting keeps its default");
    }
    fsClose(stream);
  } else {
    // No file: the defaults, written out for the user to edit.
    std::u16string folder(path);
    folder.resize(folder.rfind(u'/') + 1);
    if (fsCreateFolderPath(folder.c_str()) == resOk && fsOpen(stream, kOpenWrite, true) == resOk) {
      cfgWriteMappingTables(stream, gSettings);
      fsClose(stream);
    }
  }
  fsDisposeStream(stream);
  appSetLogEnabled(gSettings.logEnabled);
  cfgSetConfiguredLogLevel(gSettings.logLevelLimit);
  return resOk;
}

void cfgFreeMappingTables(int16_t) {
  ConversionSettings defaults;
  defaults.logEnabled = gSettings.logEnabled;
  defaults.logLevelLimit = gSettings.logLevelLimit;
  gSettings = std::move(defaults);
}

ConversionMappingTable* cfgAllocMappingTable(size_t n) {
  gSettings.fontMap.assign(n, ConversionMappingEntry{});
  return &gSettings.fontMap;
}

int16_t cfgLookupMapping(int16_t format, int16_t kind, const char16_t* name, int16_t style, std::u16string* face,
                         int16_t* styleOut) {
  static const ConversionMappingTable standardStyle{{u"STANDARD", u"Arial", 0, 0}};
  if (kind != kMappingKindFace || !name) return 0;
  const ConversionMappingTable* table = nullptr;
  if (format == kMappingFormatCgm) {
    table = &gSettings.fontMap;
  } else if (format == kMappingFormatDxf || format == kMappingFormatDwg) {
    table = gSettings.styleMap.empty() ? &standardStyle : &gSettings.styleMap;
  } else {
    return 0;
  }
  const ConversionMappingEntry* match = nullptr;
  for (const ConversionMappingEntry& e : *table) {
    if (wstrCompareNoCase(e.name.c_str(), name) != 0) continue;
    if (e.inputStyle == style) {
      match = &e;
      break;
    }
    match = &e;
  }
  if (!match) return 0;
  if (face) *face = match->face;
  if (styleOut) *styleOut = match->inputStyle == style ? match->outputStyle : style;
  return 1;
}
