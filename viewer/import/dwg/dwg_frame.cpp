// The import frame: sniffers, the import of one drawing through the kit,
// the kit's hooks, both spaces with progress, and the log lines.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "viewer/base/codepages.h"
#include "viewer/base/geometry/matrix.h"
#include "viewer/base/globals.h"
#include "viewer/base/strings16.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/document.h"
#include "viewer/import/common/conversion_log.h"
#include "viewer/import/common/conversion_settings.h"
#include "viewer/import/dwg/dwg_context.h"
#include "viewer/import/dwg/dwg_file_hooks.h"
#include "viewer/import/dwg/dwg_import.h"
#include "viewer/model/bounds.h"
#include "viewer/port/port.h"

namespace {

constexpr uint32_t kImportFlagBits = 0x8000 | 0x1000;

// The importer's globals, cleared when a context is set up.
struct ImporterGlobals {
  int64_t handleCounter = 0;
  int lastPercent = 0;
  int progressFlag = 0;
  Result abortCode = 0;
};
ImporterGlobals gGlobals;
DwgPollHook gPoll = nullptr;

bool poll() { return gPoll ? gPoll() : true; }

int kitErrorHook(int fileError) {
  static const int16_t kIds[7] = {0, kLogFileReadError, kLogMemoryError, kLogDiskFullError,
                                  kLogWritingError, kLogBufferError, kLogBadData};
  if (fileError >= 1 && fileError <= 6) cfgLogMessage(0, nullptr, kIds[fileError], 1, 0);
  return 0;
}

bool kitProgressHook(int percent) {
  if (percent < gGlobals.lastPercent) gGlobals.progressFlag = 25;
  gGlobals.lastPercent = percent;
  if (!poll()) {
    gGlobals.abortCode = resCancelled;
    return false;
  }
  return true;
}

bool kitHandleHook(uint8_t handle[8]) {
  if (gGlobals.handleCounter <= 1) return false;
  --gGlobals.handleCounter;
  // The counter's value as an 8-byte handle (big-endian, as handles are written).
  uint64_t v = uint64_t(gGlobals.handleCounter);
  for (int i = 7; i >= 0; --i, v >>= 8) handle[i] = uint8_t(v & 0xFF);
  return true;
}

void logLine(const DwgImportContext* c, const std::string& text) {
  const std::string line = text + ", Nr. " + std::to_string(c->entityNumber);
  cfgLogMessage(0, line.c_str(), 0, 1, 0);
}

// The kit's errors about handles it could not give out; a second load with
// fresh handles from the handle hook may succeed.
constexpr int kKitHandleErrors[] = {153, 292};

// Loads the drawing, trying once more with fresh handles after a handle error.
KitDrawing* openDrawing(FileStream* stream, Result* result) {
  char path[kStreamPathChars] = {};
  wstrToAnsi(stream->path, path, sizeof path);
  KitDrawing* drawing = kitLoadDrawing(path);
  if (!drawing && (kitLastError() == kKitHandleErrors[0] || kitLastError() == kKitHandleErrors[1])) {
    gGlobals.handleCounter = 2147483647;
    drawing = kitLoadDrawing(path);
  }
  if (!drawing) *result = dwgResultOfKitError(kitLastError(), gGlobals.abortCode == resCancelled, kitErrCannotOpen);
  return drawing;
}

double unitFactor(uint16_t unit) {
  switch (unit) {
    case 2: return 25.4;
    case 3: return 304.8;
    case 4: return 1000000.0;
    default: return 1.0;
  }
}

// The block of a space: among the headers of that exact name the one with
// the most entities, else the kit's lookup.
const KitBlockHeader* findSpace(KitDrawing* drawing, const char* name) {
  const KitBlockHeader* best = nullptr;
  kitRewindTable(drawing, kitBlockTable);
  while (const KitBlockHeader* b = kitNextBlockHeader(drawing))
    if (b->name == name && (!best || b->entities.size() > best->entities.size())) best = b;
  return best ? best : kitFindBlockHeader(drawing, name);
}

// Texts are measured in the current port; an import without one lays its
// texts out in a small off-screen port of its own.
struct MeasuringPort {
  GraphicsPort own = nullptr;
  MeasuringPort() {
    if (gpGetPort()) return;
    const DeviceRect bounds{0, 0, 16, 16};
    if (gpNewOffscreenPort(&own, &bounds, 32) != resOk) own = nullptr;
    if (own) gpSetPort(own);
  }
  ~MeasuringPort() {
    if (!own) return;
    gpReleasePort(own);
    gpDisposeOffscreenPort(own);
  }
  MeasuringPort(const MeasuringPort&) = delete;
  MeasuringPort& operator=(const MeasuringPort&) = delete;
};

}  // namespace

Result dwgResultOfKitError(int kitError, bool stopped, int unnamed) {
  if (stopped || kitError == kitErrStopped) return resCancelled;
  return static_cast<Result>(kitError != kitErrNone ? kitError : unnamed);
}

void dwgSetPollHook(DwgPollHook hook) { gPoll = hook; }

// ---- log lines ----

void dwgReportUnconvertedEntity(DwgImportContext* c, const char* name) {
  logLine(c, std::string("Unknown element, name: ") + name);
}
void dwgReportFaultyEntity(DwgImportContext* c, const char* name) {
  logLine(c, std::string("Faulty element, name: ") + name);
}
void dwgReportUnknownProxy(DwgImportContext* c, int32_t id) {
  logLine(c, "Unknown Proxytyp, ID: " + std::to_string(id));
}

// ---- sniffers ----

bool dwgSniffDxf(FileStream* stream, int16_t* format) {
  *format = kFormatDxf;
  return dwgSniffDxfContent(stream);
}

bool dwgSniffDxfContent(FileStream* stream) {
  // A binary DXF begins with its sentinel, which the kit reads as well.
  static constexpr char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";  // and its 0
  char head[sizeof kBinarySentinel] = {};
  int64_t start = 0;
  if (fsGetPosition(stream, &start) != resOk) return false;
  if (fsRead(stream, head, sizeof head) == resOk && std::memcmp(head, kBinarySentinel, sizeof head) == 0) return true;
  if (fsSetPosition(stream, kSeekFromStart, start) != resOk) return false;
  // A text DXF: comment pairs may come first; the first other pair must
  // open a section.
  for (;;) {
    char code[256] = {}, value[256] = {};
    if (fsReadLineMax(stream, code, 255) != resOk || fsReadLineMax(stream, value, 255) != resOk) return false;
    const char* g = code[0] == '\n' ? code + 1 : code;
    const char* v = value[0] == '\n' ? value + 1 : value;
    while (*g == ' ') ++g;
    char* end = nullptr;
    const long group = std::strtol(g, &end, 10);
    if (end == g) return false;
    while (*end == ' ' || *end == '\r') ++end;
    if (*end) return false;
    std::string text(v);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (group == 999) continue;
    return group == 0 && text == "SECTION";
  }
}

bool dwgSniffDwg(FileStream* stream, int16_t* format) {
  // The versions up to 2000, "AC1500", and those of 2004, 2007, 2010, 2013
  // and 2018, which the kit reads as well.
  static const char* const kVersions[] = {"AC1002", "AC1003", "AC1004", "AC1006", "AC1009", "AC1012",
                                          "AC1013", "AC1014", "AC1015", "AC1500", "AC1018", "AC1021",
                                          "AC1024", "AC1027", "AC1032"};
  char magic[7] = {};
  if (fsRead(stream, magic, 6) != resOk) return false;
  for (char& ch : magic) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (const char* v : kVersions)
    if (std::memcmp(magic, v, 6) == 0) {
      *format = kFormatDwg;
      return true;
    }
  // A later version than the kit reads is still a drawing: the kit answers
  // it with its version message rather than the opener with "not recognised".
  const std::string head(magic, 6);
  if (head.compare(0, 3, "AC1") == 0 && head > "AC1032" && head < "AC1500" &&
      std::all_of(head.begin() + 3, head.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
    *format = kFormatDwg;
    return true;
  }
  return false;
}

// ---- import ----

void dwgReadImportSettings(DwgImportContext* c) {
  const DefaultTables* defaults = appGetDefaultTables();
  c->settings = c->format == kFormatDwg ? defaults->dwgImport : defaults->dxfImport;
  if (c->settings.codePageMode == 3) c->settings.codePageMode = 2;
  c->scale = float(c->settings.scale * unitFactor(c->settings.unit));
  for (int i = 0; i < kDwgClassSlots; ++i) c->typeEnabled[i] = (c->settings.entityMask >> i) & 1 ? 0 : -1;
}

Result dwgReadBlocksAndEntities(DwgImportContext* c) {
  kitProgressHook(50);
  const KitBlockHeader* paper = findSpace(c->drawing, "*PAPER_SPACE");
  const KitBlockHeader* model = findSpace(c->drawing, "*MODEL_SPACE");
  const size_t total = (paper ? paper->entities.size() : 0) + (model ? model->entities.size() : 0);
  if (total == 0) return resOk;
  const size_t step = std::max<size_t>(1, total / 100);
  size_t read = 0;
  for (const KitBlockHeader* space : {paper, model}) {
    if (!space) continue;
    c->spaceHandle = space;
    c->inModelSpace = space == model ? 1 : 0;
    KitEntityList list = kitStartEntityList(space);
    while (const KitEntityHeader* header = kitNextEntity(&list)) {
      ++c->entityNumber;
      if (++read % step == 0 && !kitProgressHook(50 + int(read / step) / 2)) return resOk;
      if (header->type == kitTypeBlock || header->type == kitTypeEndBlock) continue;
      KitEntityData* data = kitReadEntityData(c->drawing, header);
      if (!data) continue;
      KitEntityHeader copy = *header;
      const int16_t r = dwgConvertEntity(c, &copy, data);
      kitFreeEntityData(data);
      if (r != 0) return r;
    }
    // A polyline still open at the end of a space is finished there.
    if (c->polylineOpen) dwgConvertSeqend(c);
  }
  dwgPlaceUnboundedLines(c);
  dwgScaleLineweights(c);
  return resOk;
}

Result dwgImportDwg(HWND document, FileStream* stream) { return dwgImportDrawing(document, stream, kFormatDwg); }
Result dwgImportDxf(HWND document, FileStream* stream) { return dwgImportDrawing(document, stream, kFormatDxf); }

Result dwgImportDrawing(HWND document, FileStream* stream, int16_t format) {
  Result result = resOk;
  const MeasuringPort measuring;
  auto context = std::make_unique<DwgImportContext>();
  DwgImportContext* c = context.get();
  c->document = document;
  c->format = format;
  gGlobals = ImporterGlobals{};
  geoIdentityMatrix4(&c->matrix);
  c->scale = 1.0f;
  int64_t fileBytes = 0;
  if (stream && fsGetFileLength(stream, &fileBytes) == resOk && fileBytes > 0)
    c->insertBudget = kDwgFreeInsertObjects + kDwgInsertObjectsPerByte * fileBytes;

  char16_t folder[kStreamPathChars] = {};
  char initPath[kStreamPathChars] = {};
  fsGetModuleFolder(folder);
  const size_t used = wstrToAnsi(folder, initPath, sizeof initPath - 12);
  std::snprintf(initPath + std::strlen(initPath), sizeof initPath - std::strlen(initPath), "%s", "Adinit.dat");
  (void)used;
  // The kit reads the drawing through the viewer's file streams.
  kitSetFileHooks(dwgFileHooks());
  const bool started = kitStart(initPath);
  if (started) {
    // The settings file keeps the application's import settings: it
    // renews the records among the defaults that the import copies.
    cfgLoadMappingTables(format);
    DefaultTables* defaults = appGetDefaultTables();
    if (format == kFormatDwg)
      defaults->dwgImport = cfgGetConversionSettings().dwg;
    else
      defaults->dxfImport = cfgGetConversionSettings().dxf;
    cfgOpenConversionLog(stream, format == kFormatDwg ? "DWG" : "DXF");
    appSetFlagBits(kImportFlagBits);
    kitSetErrorHook(kitErrorHook);
    kitSetReadProgressHook(kitProgressHook);
    kitSetLoadProgressHook(kitProgressHook);
    kitSetHandleHook(kitHandleHook);
    kitSelectReading(format == kFormatDwg ? kitReadDwg : kitReadDxf);
    kitFinishSetUp();

    c->drawing = openDrawing(stream, &result);
    if (!c->drawing) {
      char line[128];
      std::snprintf(line, sizeof line, "File not imported; errorcode is%d : %.63s", kitLastError(), kitLastErrorText());
      cfgLogMessage(0, line, 0, 1, 0);
    } else {
      dwgReadImportSettings(c);
      kitRewindTable(c->drawing, kitLayerTable);
      while (const KitLayer* l = kitNextLayer(c->drawing)) {
        std::string name = l->name;
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (name == "*ACTIVE") c->activeLayerFound = true;
      }
      const std::string lw = kitHeaderText(c->drawing, "$LWDEFAULT");
      if (!lw.empty()) c->defaultLineweight = int16_t(std::atoi(lw.c_str()));
      if (!dwgCreateLayers(c)) result = -50;
      if (result == resOk) result = dwgReadBlocksAndEntities(c);
      if (result == resOk && c->tablesFailed) result = -50;
      kitCloseDrawing(c->drawing);
      c->drawing = nullptr;
    }
    appClearFlagBits(kImportFlagBits);
    cfgCloseConversionLog();
    cfgFreeMappingTables(format);
    kitEnd();
  } else {
    result = dwgResultOfKitError(kitLastError(), false, kitErrNotStarted);
  }

  // The document is completed in every case.
  docSetImportFlag(document, 1);
  Handle layers = nullptr;
  docGetLayerList(document, &layers);
  geoResetCurrentMatrices();
  objRecomputeGeometryTree(layers);
  docSetLayerList(document, layers);
  return result;
}
