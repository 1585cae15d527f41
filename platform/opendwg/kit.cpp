// The kit's operations over the drawing database.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "platform/opendwg/dwg/dwg_reader.h"
#include "platform/opendwg/kit_internal.h"
#include "platform/win32/nls/nls.h"

namespace {

// Loads a drawing from a file or from memory and serves its header values, tables, entities and
// texts out of the resulting database. One process-wide state holds the hooks, the started flag
// and the last error; a KitDrawing holds the data and the table cursors. A load clears the last
// error, reads the bytes through the file hooks when given a path, and passes them to the DWG or
// the DXF reader according to their content. kitStart must come before a load by path. The caller
// owns the returned drawing and ends it with kitCloseDrawing.
struct KitState {
  bool started = false;
  KitMode mode = kitReadDxf;
  KitFileHooks files = kitStandardFileHooks();
  KitErrorHook error = nullptr;
  KitProgressHook readProgress = nullptr;
  KitProgressHook loadProgress = nullptr;
  KitHandleHook handle = nullptr;
  int lastError = kitErrNone;
  std::string lastErrorText;  // when the error has a text of its own
};

// Built on the first call, so a hook can be installed before kitStart, which leaves the hooks
// alone.
KitState& kit() {
  static KitState state;
  return state;
}

// A length in bytes without the closing null; a path of exactly 512 is still accepted.
constexpr size_t kMaxPath = 512;

// The file's bytes through the file hooks, in steps that report progress.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes) {
  const KitFileHooks& f = kit().files;
  KitFileRecord* file = f.open ? f.open(path) : nullptr;
  if (!file) {
    kitReportError(kitErrCannotOpen, kitFileRead);
    return false;
  }
  bool ok = true;
  const uint32_t length = f.length(file);
  try {
    // Caught here and not by the caller, so that the file is still closed when the buffer cannot
    // be had.
    bytes.resize(length);
  } catch (const std::bad_alloc&) {
    kitReportError(kitErrMemory, kitFileMemory);
    ok = false;
  }
  // About a hundred steps for a large file, but at least 64 KB each. A file of 200000 bytes takes
  // four reads and reports 32, 65, 98 and 100 percent.
  const uint32_t step = std::max<uint32_t>(length / 100, 65536);
  uint32_t done = 0;
  // No percentage equals -1, so the first step is reported even when it comes to 0.
  int last = -1;
  while (ok && done < length) {
    const uint32_t want = std::min(step, length - done);
    const uint32_t got = f.read(bytes.data() + done, 1, want, file);
    done += got;
    if (got < want) {
      // The file is shorter than it was: read what is there.
      bytes.resize(done);
      // ok stays true: the shortened bytes still go to a reader, and a drawing can load with this
      // error standing.
      kitReportError(kitErrTruncated, kitFileRead);
      break;
    }
    // Widened first, as done * 100 would overflow 32 bits from about 43 MB on. The loop does not
    // run for an empty file, so length is not zero here.
    const int percent = static_cast<int>(uint64_t{done} * 100 / length);
    if (percent != last && kit().readProgress && !kit().readProgress(percent)) {
      // File error 0 keeps the error hook out of it: the program itself asked for the stop.
      kitReportError(kitErrStopped, 0);
      ok = false;
    }
    last = percent;
  }
  f.close(file);
  return ok;
}

// The cursor lives in the drawing, so two walks over the same table disturb each other. At the end
// it stays put and gives null until kitRewindTable. The pointer leads into the table itself and is
// good only while the table is neither resized nor freed.
template <class Table>
auto* nextOf(KitDrawing* d, Table& table, KitTable which) {
  size_t& at = d->cursor[which];
  return at < table.size() ? &table[at++] : nullptr;
}

// Only the name asked for is folded here; the map's keys must already have gone through kitNameKey
// or they are not found.
template <class Map>
auto findByName(const Map& map, std::string_view name) {
  auto it = map.find(kitNameKey(name));
  return it == map.end() ? nullptr : it->second;
}

}  // namespace

// ---- hooks and errors ----

void kitSetFileHooks(const KitFileHooks& hooks) { kit().files = hooks; }
void kitSetErrorHook(KitErrorHook hook) { kit().error = hook; }
void kitSetReadProgressHook(KitProgressHook hook) { kit().readProgress = hook; }
void kitSetLoadProgressHook(KitProgressHook hook) { kit().loadProgress = hook; }
void kitSetHandleHook(KitHandleHook hook) { kit().handle = hook; }

// The first error since the last clearing wins, as later ones are often its consequences. The hook
// is still told of later ones, unless fileError is 0.
void kitReportError(int error, int fileError) {
  if (kit().lastError == kitErrNone) {
    kit().lastError = error;
    kit().lastErrorText.clear();
  }
  if (fileError && kit().error) kit().error(fileError);
}

// Follows the same first-error rule, so a text is stored only together with the number it belongs
// to.
void kitReportErrorText(int error, int fileError, std::string text) {
  if (kit().lastError == kitErrNone) {
    kit().lastError = error;
    kit().lastErrorText = std::move(text);
  }
  if (fileError && kit().error) kit().error(fileError);
}

// Without a hook the answer is true, which means go on.
bool kitReportLoadProgress(int percent) { return !kit().loadProgress || kit().loadProgress(percent); }

bool kitAskHandle(uint8_t handle[8]) { return kit().handle && kit().handle(handle); }

// Folds byte by byte, "Layer1" to "LAYER1". The cast to unsigned char is needed because toupper is
// undefined for negative values, which bytes above 127 become where char is signed.
std::string kitNameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

int kitLastError() { return kit().lastError; }
// The pointer may lead into the kit's state, so copy the text before the next load or kitEnd.
const char* kitLastErrorText() {
  return kit().lastErrorText.empty() ? kitErrorText(kit().lastError) : kit().lastErrorText.c_str();
}

const char* kitErrorText(int error) {
  switch (error) {
    case kitErrNone: return "";
    case kitErrNotStarted: return "The kit is not started";
    case kitErrCannotOpen: return "Cannot open file";
    case kitErrNotDxf: return "Not a DXF file";
    case kitErrDwg: return "DWG version not supported; save the drawing as DXF";
    case kitErrTruncated: return "File is truncated";
    case kitErrMemory: return "Out of memory";
    case kitErrStopped: return "Reading stopped";
    case kitErrBadData: return "Bad data found";
    case kitErrBadFileName: return "Bad file name";
    default: return "Unknown error";
  }
}

// ---- life ----

bool kitStart(const char* initFilePath) {
  // The kit keeps no settings of its own: the init file need not exist.
  if (!initFilePath || std::strlen(initFilePath) > kMaxPath) return false;
  // Starting again is harmless to the hooks; it only clears the last error.
  kit().started = true;
  kit().lastError = kitErrNone;
  kit().lastErrorText.clear();
  return true;
}

void kitSelectReading(KitMode mode) { kit().mode = mode; }
bool kitFinishSetUp() { return kit().started; }

// Puts everything back to its defaults, the standard file hooks included, so a program must
// install its hooks again after this. Open drawings are not part of the state and still need
// kitCloseDrawing.
void kitEnd() {
  KitState& s = kit();
  s = KitState{};
}

KitDrawing* kitLoadDrawing(const char* path) {
  kit().lastError = kitErrNone;
  kit().lastErrorText.clear();
  if (!kit().started) {
    kitReportError(kitErrNotStarted, 0);
    return nullptr;
  }
  if (!path || !*path || std::strlen(path) > kMaxPath) {
    kitReportError(kitErrBadFileName, 0);
    return nullptr;
  }
  // Freed on return, so the drawing must not keep views into these bytes.
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path, bytes)) return nullptr;
  try {
    // The content decides, not the file's extension: a DWG version found at all selects the DWG
    // reader, and anything else is tried as DXF.
    if (!dwgVersionOf(bytes.data(), bytes.size()).empty()) return dwgReadDrawing(bytes.data(), bytes.size()).release();
    return dxfReadDrawing(bytes.data(), bytes.size()).release();
  } catch (const std::bad_alloc&) {
    kitReportError(kitErrMemory, kitFileMemory);
    return nullptr;
  }
}

// Needs neither kitStart nor the file hooks; the caller keeps ownership of the bytes.
KitDrawing* kitLoadDrawingFromMemory(const uint8_t* bytes, size_t size) {
  kit().lastError = kitErrNone;
  kit().lastErrorText.clear();
  try {
    if (!dwgVersionOf(bytes, size).empty()) return dwgReadDrawing(bytes, size).release();
    return dxfReadDrawing(bytes, size).release();
  } catch (const std::bad_alloc&) {
    kitReportError(kitErrMemory, kitFileMemory);
    return nullptr;
  }
}

void kitCloseDrawing(KitDrawing* drawing) { delete drawing; }

bool kitIsBinary(const KitDrawing* d) { return d->binary; }
const std::vector<std::string>& kitLoadMessages(const KitDrawing* d) { return d->messages; }

// ---- header and classes ----

const std::string& kitAcadVersion(const KitDrawing* d) { return d->acadVersion; }
int kitVersionNumber(const KitDrawing* d) { return d->version; }
uint16_t kitCodePage(const KitDrawing* d) { return d->codePage; }
int16_t kitInsUnits(const KitDrawing* d) { return d->insUnits; }
double kitLtScale(const KitDrawing* d) { return d->ltScale; }

// Both corners must be present as points; otherwise min and max are left untouched.
bool kitExtents(const KitDrawing* d, KitPoint* min, KitPoint* max) {
  auto lo = d->header.find("$EXTMIN"), hi = d->header.find("$EXTMAX");
  if (lo == d->header.end() || hi == d->header.end() || !lo->second.hasPoint || !hi->second.hasPoint)
    return false;
  *min = lo->second.point;
  *max = hi->second.point;
  return true;
}

std::string kitHeaderText(const KitDrawing* d, std::string_view name) {
  auto it = d->header.find(name);
  return it == d->header.end() ? std::string() : it->second.text;
}

const std::vector<KitClass>& kitClasses(const KitDrawing* d) { return d->classes; }

// The fixed numbers come first, so these names give the same result in every drawing even if its
// class list names them too. Other names take the drawing's own number, limited to 32767: 502
// stays 502, while 40000 would turn negative in 16 bits.
int16_t kitClassTypeNumber(const KitDrawing* d, std::string_view name) {
  if (name == "LWPOLYLINE") return kitTypeLwPolyline;
  if (name == "HATCH") return kitTypeHatch;
  if (name == "IMAGE") return kitTypeImage;
  if (name == "OLE2FRAME") return kitTypeOle2Frame;
  if (name == "MULTILEADER") return kitTypeMLeader;
  if (name == "ACAD_PROXY_ENTITY") return kitTypeProxy;
  for (const KitClass& c : d->classes)
    if (c.dxfName == name) return static_cast<int16_t>(std::min(c.typeNumber, 32767));
  return 0;
}

// ---- tables ----

int32_t kitTableCount(const KitDrawing* d, KitTable table) {
  switch (table) {
    case kitLayerTable: return static_cast<int32_t>(d->layers.size());
    case kitLineTypeTable: return static_cast<int32_t>(d->lineTypes.size());
    case kitStyleTable: return static_cast<int32_t>(d->textStyles.size());
    case kitBlockTable: return static_cast<int32_t>(d->blocks.size());
  }
  return 0;
}

void kitRewindTable(KitDrawing* d, KitTable table) { d->cursor[table] = 0; }
const KitLayer* kitNextLayer(KitDrawing* d) { return nextOf(d, d->layers, kitLayerTable); }
const KitLineType* kitNextLineType(KitDrawing* d) { return nextOf(d, d->lineTypes, kitLineTypeTable); }
const KitTextStyle* kitNextTextStyle(KitDrawing* d) { return nextOf(d, d->textStyles, kitStyleTable); }
const KitBlockHeader* kitNextBlockHeader(KitDrawing* d) { return nextOf(d, d->blocks, kitBlockTable); }

const KitLayer* kitFindLayer(const KitDrawing* d, std::string_view name) { return findByName(d->layersByName, name); }
const KitLineType* kitFindLineType(const KitDrawing* d, std::string_view name) {
  return findByName(d->lineTypesByName, name);
}
const KitTextStyle* kitFindTextStyle(const KitDrawing* d, std::string_view name) {
  return findByName(d->stylesByName, name);
}
const KitBlockHeader* kitFindBlockHeader(const KitDrawing* d, std::string_view name) {
  return findByName(d->blocksByName, name);
}

const KitTextStyle* kitTextStyleByHandle(const KitDrawing* d, KitHandle handle) {
  auto it = d->stylesByHandle.find(handle);
  return it == d->stylesByHandle.end() ? nullptr : it->second;
}

const KitBlockHeader* kitBlockHeaderByHandle(const KitDrawing* d, KitHandle handle) {
  auto it = d->blocksByHandle.find(handle);
  return it == d->blocksByHandle.end() ? nullptr : it->second;
}

const KitBlockHeader* kitModelSpace(const KitDrawing* d) { return d->modelSpace; }
const KitBlockHeader* kitPaperSpace(const KitDrawing* d) { return d->paperSpace; }

const KitImageDef* kitImageDefByHandle(const KitDrawing* d, KitHandle handle) {
  auto it = d->imageDefsByHandle.find(handle);
  return it == d->imageDefsByHandle.end() ? nullptr : it->second;
}

// ---- entities ----

KitEntityList kitStartEntityList(const KitBlockHeader* block) { return KitEntityList{block, 0}; }

// The list holds only a position, so copies of it advance independently. The header stays the
// drawing's property.
const KitEntityHeader* kitNextEntity(KitEntityList* list) {
  if (!list || !list->block || list->next >= list->block->entities.size()) return nullptr;
  return list->block->entities[list->next++];
}

// Hands out a copy, so changes to it do not reach the drawing and it outlives kitCloseDrawing. The
// header must be one from kitNextEntity, not a copied KitEntityHeader, because the cast relies on
// the whole entity behind it.
KitEntityData* kitReadEntityData(KitDrawing*, const KitEntityHeader* header) {
  if (!header) return nullptr;
  // Every header the lists give out is the head of a KitEntity.
  const auto* entity = static_cast<const KitEntity*>(header);
  if (!entity->readable) {
    // Set directly, replacing an earlier error, so that the caller sees why this entity failed.
    kit().lastError = kitErrBadData;
    kit().lastErrorText.clear();
    return nullptr;
  }
  return new (std::nothrow) KitEntityData(entity->data);
}

void kitFreeEntityData(KitEntityData* data) { delete data; }

// ---- texts ----

std::u16string kitWideOf(uint16_t codePage, std::string_view text) {
  // The Windows call takes an int length and fails on a length of zero.
  if (text.empty() || text.size() > 0x7FFFFFFF) return {};
  const int count = static_cast<int>(text.size());
  // Windows rejects MB_PRECOMPOSED for UTF-8, and the conversion would then yield nothing.
  const DWORD flags = codePage == CP_UTF8 ? 0 : MB_PRECOMPOSED;
  // With no output buffer the call only measures, giving the count of 16-bit units.
  const int needed = MultiByteToWideChar(codePage, flags, text.data(), count, nullptr, 0);
  if (needed <= 0) return {};
  std::u16string wide(static_cast<size_t>(needed), u'\0');
  MultiByteToWideChar(codePage, flags, text.data(), count, wide.data(), needed);
  // Cuts the text at its first null character, since an explicit length converts embedded nulls as
  // well.
  wide.resize(std::char_traits<char16_t>::length(wide.c_str()));
  return wide;
}

std::u16string kitDecodeText(const KitDrawing* d, std::string_view text) {
  std::u16string wide = kitWideOf(d->codePage, text);
  // "\U+XXXX" stands for one character.
  std::u16string out;
  // An escape shrinks seven units to one, so the result never outgrows this.
  out.reserve(wide.size());
  auto hex = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < wide.size(); ++i) {
    // The length test comes first, so an escape cut off by the end of the text is copied as it
    // stands.
    if (wide[i] == u'\\' && i + 7 <= wide.size() && wide[i + 1] == u'U' && wide[i + 2] == u'+') {
      int value = 0;
      bool ok = true;
      for (size_t k = 3; ok && k < 7; ++k) {
        const int h = hex(wide[i + k]);
        ok = h >= 0;
        // Four hex digits, high one first: "\U+00B0" gives 0x00B0, the degree sign. After a bad
        // digit the value is dropped.
        value = value << 4 | h;
      }
      if (ok) {
        out += static_cast<char16_t>(value);
        // Six here and one from the loop pass the seven units of the escape.
        i += 6;
        continue;
      }
    }
    // Also reached by a malformed escape, whose backslash is kept and whose remaining characters
    // follow one by one.
    out += wide[i];
  }
  return out;
}
