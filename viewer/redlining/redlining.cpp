// The redlining index, the markup files and the markup layer with its pen.

#include "viewer/redlining/redlining.h"

#include <sys/time.h>

#include <cstring>
#include <ctime>
#include <string>

#include "viewer/appstate/viewer_state.h"
#include "viewer/base/strings16.h"
#include "viewer/doc/colours.h"
#include "viewer/doc/document.h"
#include "viewer/doc/pens.h"
#include "viewer/doc/table_ops.h"
#include "viewer/docfile/insert.h"
#include "viewer/docfile/markup.h"
#include "viewer/model/dispose.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"
#include "viewer/port/fontlist.h"
#include "viewer/text/text_objects.h"

namespace {

RedliningIndex gIndex;
std::u16string gPreferencesFolder;
RedliningWindows gWindows;

constexpr Result resNoEntry = -70;  // an entry without path or markup name

HWND frontDocument() {
  if (gWindows.frontDocument) return gWindows.frontDocument();
  const ModelNeighbours& n = mdlNeighbours();
  return n.vwFirstWindowOfKind ? n.vwFirstWindowOfKind(1) : nullptr;
}

std::u16string decimal(int64_t v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

Result streamOn(const std::u16string& path, FileStream** out) { return fsNewStream(out, path.c_str()); }

bool fileExists(const std::u16string& path) {
  FileStream* s = nullptr;
  if (streamOn(path, &s) != resOk) return false;
  const bool exists = fsFileExists(s);
  fsDisposeStream(s);
  return exists;
}

Result deleteFile(const std::u16string& path) {
  FileStream* s = nullptr;
  if (Result r = streamOn(path, &s); r != resOk) return r;
  const Result r = fsFileExists(s) ? fsDeleteFile(s) : resOk;
  fsDisposeStream(s);
  return r;
}

// The markup file of an entry; false when it cannot be named.
bool markupPath(const RedliningIndexEntry& e, std::u16string* path) {
  return redIsPlainFileName(e.markupName) && redStorePath(e.markupName.c_str(), path) == resOk;
}

// A one-entry layer-name list naming the markup layer.
Handle markupLayerList() {
  Handle list = nullptr;
  if (memNewHandle(&list, sizeof(LayerNameEntry)) != resOk || !list) return nullptr;
  auto* e = memHandleAs<LayerNameEntry>(list);
  std::memset(e, 0, sizeof *e);
  wstrCopy(kRedliningLayerName, e->name);
  e->mark = -1;
  return list;
}

void putUnits(std::u16string& out, const std::u16string& text) { out += text; }

}  // namespace

// ---- dates ----

DateRecord redLocalDate() {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm t{};
  const time_t seconds = now.tv_sec;
  localtime_r(&seconds, &t);
  DateRecord d{};
  d.year = static_cast<uint16_t>(t.tm_year + 1900);
  d.month = static_cast<uint8_t>(t.tm_mon + 1);
  d.day = static_cast<uint8_t>(t.tm_mday);
  d.hour = static_cast<uint8_t>(t.tm_hour);
  d.minute = static_cast<uint8_t>(t.tm_min);
  d.second = static_cast<uint8_t>(t.tm_sec);
  d.dayOfWeek = static_cast<uint8_t>(t.tm_wday + 1);
  d.milliseconds = static_cast<uint16_t>(now.tv_usec / 1000);
  return d;
}

int redCompareDates(const DateRecord& a, const DateRecord& b) {
  const int64_t x[] = {a.year, a.month, a.day, a.hour, a.minute, a.second, a.milliseconds, a.dayOfWeek};
  const int64_t y[] = {b.year, b.month, b.day, b.hour, b.minute, b.second, b.milliseconds, b.dayOfWeek};
  for (int i = 0; i < 8; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

RedliningIndex* redGetIndex() { return &gIndex; }

// ---- the folder and the windows ----

void redSetStoreFolder(const char16_t* folder) { gPreferencesFolder = folder ? folder : u""; }

Result redStorePath(const char16_t* name, std::u16string* path, bool create) {
  std::u16string folder = gPreferencesFolder;
  if (folder.empty()) {
    char16_t module[kStreamPathChars] = {};
    if (Result r = fsGetModuleFolder(module); r != resOk) return r;
    folder = module;
  }
  if (folder.back() != u'/') folder += u'/';
  folder += kRedliningFolderName;
  folder += u'/';
  const std::u16string full = folder + (name ? name : u"");
  if (full.size() >= kStreamPathChars) return resBadStream;
  if (create) {
    if (Result r = fsCreateFolderPath(folder.c_str()); r != resOk) return r;
  }
  *path = full;
  return resOk;
}

void redSetWindows(const RedliningWindows& windows) { gWindows = windows; }

// ---- paths ----

std::u16string redNormalizePath(const char16_t* path) {
  std::u16string p = path ? path : u"";
  for (char16_t& c : p)
    if (c == u'\\') c = u'/';
  if (const size_t at = p.find(u":///"); at != std::u16string::npos) p.erase(at + 1, 1);
  return p;
}

int redComparePaths(const char16_t* a, const char16_t* b) {
  if (!a || !b) return a == b ? 0 : 1;
  for (;; ++a, ++b) {
    const char16_t x = *a == u'\\' ? u'/' : *a;
    const char16_t y = *b == u'\\' ? u'/' : *b;
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

bool redIsPlainFileName(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (c == u'/' || c == u'\\' || c == 0 || c == u':') return false;
  return name.size() < kStreamNameChars;
}

// ---- the index ----

void redFreeIndex() { gIndex = RedliningIndex{}; }

void redResetIndex() {
  redFreeIndex();
  gIndex.readOk = redReadIndex(&gIndex) == resOk;
}

bool redParseIndexLine(const std::u16string& line, RedliningIndexEntry* entry) {
  // The fields are zero-terminated texts once read: a zero unit inside one is no text.
  if (line.find(u'\0') != std::u16string::npos) return false;
  RedliningIndexEntry e{};
  std::u16string* texts[] = {&e.path, &e.markupName, &e.description};
  size_t at = 0;
  for (std::u16string* t : texts) {
    const size_t tab = line.find(u'\t', at);
    if (tab == std::u16string::npos) return false;
    *t = line.substr(at, tab - at);
    at = tab + 1;
  }
  // Eight decimal numbers, separated by tabs (blanks are taken too).
  int64_t v[8];
  for (int i = 0; i < 8; ++i) {
    while (at < line.size() && (line[at] == u'\t' || line[at] == u' ')) ++at;
    size_t digits = 0;
    int64_t n = 0;
    while (at < line.size() && line[at] >= u'0' && line[at] <= u'9' && digits < 6) {
      n = n * 10 + (line[at++] - u'0');
      ++digits;
    }
    if (!digits || (at < line.size() && line[at] != u'\t' && line[at] != u' ')) return false;
    v[i] = n;
  }
  while (at < line.size() && (line[at] == u'\t' || line[at] == u' ')) ++at;
  if (at != line.size()) return false;
  const bool inRange = v[0] <= 65535 && v[1] >= 1 && v[1] <= 12 && v[2] >= 1 && v[2] <= 31 && v[3] <= 23 &&
                       v[4] <= 59 && v[5] <= 60 && v[6] >= 1 && v[6] <= 7 && v[7] <= 999;
  if (!inRange || e.path.empty() || !redIsPlainFileName(e.markupName)) return false;
  e.path = redNormalizePath(e.path.c_str());
  e.date = DateRecord{static_cast<uint16_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]),
                      static_cast<uint8_t>(v[3]), static_cast<uint8_t>(v[4]), static_cast<uint8_t>(v[5]),
                      static_cast<uint8_t>(v[6]), static_cast<uint16_t>(v[7])};
  *entry = std::move(e);
  return true;
}

int32_t redParseIndexText(const uint8_t* bytes, size_t size, std::vector<RedliningIndexEntry>* entries) {
  if (size < 2) return 0;
  bool bigEndian;
  if (bytes[0] == 0xFF && bytes[1] == 0xFE) bigEndian = false;
  else if (bytes[0] == 0xFE && bytes[1] == 0xFF) bigEndian = true;
  else return 0;  // not an index this viewer reads: an empty index
  int32_t skipped = 0;
  std::u16string line;
  auto finish = [&] {
    if (!line.empty()) {
      RedliningIndexEntry e;
      if (redParseIndexLine(line, &e)) entries->push_back(std::move(e));
      else ++skipped;
    }
    line.clear();
  };
  for (size_t at = 2; at + 1 < size; at += 2) {
    const char16_t c = bigEndian ? static_cast<char16_t>(bytes[at] << 8 | bytes[at + 1])
                                 : static_cast<char16_t>(bytes[at + 1] << 8 | bytes[at]);
    if (c == u'\r' || c == u'\n') finish();
    else line += c;
  }
  finish();
  return skipped;
}

Result redReadIndex(RedliningIndex* index) {
  std::u16string path;
  if (Result r = redStorePath(kRedliningIndexName, &path, false); r != resOk) return r;
  FileStream* s = nullptr;
  if (Result r = streamOn(path, &s); r != resOk) return r;
  Result r = resOk;
  if (fsFileExists(s)) {
    r = fsOpen(s, kOpenRead, false);
    int64_t length = 0;
    if (r == resOk) r = fsGetOpenFileLength(s, &length);
    // An index is a few lines per document; anything past 64 MB is not one.
    if (r == resOk && length > (64 << 20)) r = resReadError;
    if (r == resOk && length > 0) {
      std::vector<uint8_t> bytes(static_cast<size_t>(length));
      r = fsRead(s, bytes.data(), static_cast<int32_t>(length));
      if (r == resOk) {
        std::vector<RedliningIndexEntry> read;
        redParseIndexText(bytes.data(), bytes.size(), &read);
        for (RedliningIndexEntry& e : read) index->entries.push_back(std::move(e));
      }
    }
    fsClose(s);
  }
  fsDisposeStream(s);
  return r;
}

Result redWriteIndex(const RedliningIndex* index) {
  std::u16string text = u"\xFEFF";
  for (const RedliningIndexEntry& e : index->entries) {
    if (e.path.empty() || e.markupName.empty()) continue;
    putUnits(text, e.path + u"\t" + e.markupName + u"\t" + e.description + u"\t");
    const int64_t v[] = {e.date.year, e.date.month, e.date.day, e.date.hour, e.date.minute, e.date.second,
                         e.date.dayOfWeek, e.date.milliseconds};
    for (int i = 0; i < 8; ++i) putUnits(text, decimal(v[i]) + (i < 7 ? u"\t" : u"\r\n"));
  }
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  // Written beside the index and moved over it, so that a failed write keeps the old one.
  std::u16string path, temp;
  if (Result r = redStorePath(kRedliningIndexName, &path); r != resOk) return r;
  temp = path + u".new";
  FileStream* s = nullptr;
  if (Result r = streamOn(temp, &s); r != resOk) return r;
  Result r = fsOpen(s, kOpenWrite, true);
  if (r == resOk) {
    r = fsWrite(s, bytes.data(), static_cast<int32_t>(bytes.size()));
    fsClose(s);
    if (r == resOk) r = fsReplaceFile(s, path.c_str());
    if (r != resOk) fsDeleteFile(s);
  }
  fsDisposeStream(s);
  return r;
}

Result redAddEntry(const char16_t* path, const char16_t* markupName, const char16_t* description,
                   const DateRecord& date, bool write) {
  if (!path || !path[0] || !markupName || !redIsPlainFileName(markupName)) return resNoEntry;
  RedliningIndexEntry e;
  e.path = redNormalizePath(path);
  e.markupName = markupName;
  e.description = description ? description : u"";
  e.date = date;
  gIndex.entries.push_back(std::move(e));
  return write ? redWriteIndex(&gIndex) : resOk;
}

int32_t redFindEntry(const char16_t* path, RedliningIndexEntry* entry) {
  const std::u16string p = redNormalizePath(path);
  for (size_t i = 0; i < gIndex.entries.size(); ++i) {
    if (redComparePaths(gIndex.entries[i].path.c_str(), p.c_str()) != 0) continue;
    if (entry) *entry = gIndex.entries[i];
    return static_cast<int32_t>(i);
  }
  return -1;
}

Result redDeleteEntry(const char16_t* path) {
  const int32_t n = redFindEntry(path, nullptr);
  if (n < 0) return resOk;
  std::u16string file;
  if (markupPath(gIndex.entries[static_cast<size_t>(n)], &file)) {
    if (Result r = deleteFile(file); r != resOk) return r;
  }
  gIndex.entries.erase(gIndex.entries.begin() + n);
  // The deletion reaches the file now: an entry left in it would come back
  // at the next start without its markup file.
  return redWriteIndex(&gIndex);
}

std::u16string redNewMarkupName(const DateRecord& now) {
  const std::u16string base = u"red" + decimal(now.hour) + decimal(now.minute) + decimal(now.second) +
                              decimal(now.milliseconds);
  // The digits run together without padding, so two times can give one
  // name (1:23 and 12:3); a taken name gets a suffix.
  for (int n = 1;; ++n) {
    const std::u16string name = n == 1 ? base : base + u"_" + decimal(n);
    bool taken = false;
    for (const RedliningIndexEntry& e : gIndex.entries) taken = taken || e.markupName == name;
    std::u16string path;
    if (!taken && redStorePath(name.c_str(), &path) == resOk && fileExists(path)) taken = true;
    if (!taken || n >= 100000) return name;
  }
}

// ---- the markup layer and its pen ----

int32_t redUpdateMarkupPen(HWND document) {
  AttributeTableSet* tables = docTablesOf(document);
  if (!tables) return kNoPen;
  const ViewerState* v = appGetViewerState();
  float cmy[4] = {};
  tblRgb8ToCmy(v->redliningLineColour, cmy);
  const RGBColor16 display{static_cast<uint16_t>(v->redliningLineColour[0] * 257),
                           static_cast<uint16_t>(v->redliningLineColour[1] * 257),
                           static_cast<uint16_t>(v->redliningLineColour[2] * 257)};
  const int32_t at = tblFindPenByName(tables, kRedliningPenName);
  if (PenEntry* found = tblEntryAt<PenEntry>(tables->pens, at)) {
    PenEntry& p = *found;
    std::memcpy(p.colour.components, cmy, sizeof cmy);
    p.colour.model = -1;
    p.colour.tint = 1.0f;
    p.width = static_cast<float>(v->redliningLineWidth);
    p.displayColour = display;
    return p.id;
  }
  PenEntry p{};
  p.id = tblFreePenId(tables);
  wstrCopy(kRedliningPenName, p.name);
  p.width = static_cast<float>(v->redliningLineWidth);
  std::memcpy(p.colour.components, cmy, sizeof cmy);
  p.colour.model = -1;
  p.colour.tint = 1.0f;
  p.lineStyleId = 1;
  p.dashId = kUnsetDash;
  p.replacementPenId = 0;
  p.displayColour = display;
  return tblAppendPen(tables, &p) ? p.id : kNoPen;
}

Handle redMarkupLayerOf(HWND window) {
  Handle layers = nullptr;
  if (!window || !docGetLayerList(window, &layers)) return nullptr;
  return layFindByName(layers, kRedliningLayerName);
}

namespace {
Handle markupLayerFor(HWND document, bool create) {
  if (!document) return nullptr;
  Handle layer = redMarkupLayerOf(document);
  if (!layer && create) layer = layNew(document, kRedliningLayerName);
  redUpdateMarkupPen(document);
  return layer;
}
}  // namespace

Handle redGetMarkupLayer(bool create) { return markupLayerFor(frontDocument(), create); }

void redApplyMarkupFont() {
  HWND front = frontDocument();
  Handle layer = redMarkupLayerOf(front);
  if (!layer) return;
  const ViewerState* v = appGetViewerState();
  TextAttributes attributes;
  txtInitTextAttributes(&attributes);
  uint32_t mask = FieldSize;
  attributes.format.size = static_cast<float>(v->redliningFontSize);
  const uint16_t font = fntGetFontId(v->redliningFontName);
  if (font != 65535) {
    attributes.format.fontId = font;
    mask |= FieldFont;
  }
  for (Handle h = objRecord(layer)->firstChild; h; h = objNext(h))
    if (objKindOf(h) == ObjKindText) txtSetTextAttributesDeep(front, h, &attributes, mask);
}

// ---- markup of documents ----

Result redLoadMarkup(HWND document, const char16_t* path) {
  RedliningIndexEntry e;
  if (redFindEntry(path, &e) < 0) return resOk;
  std::u16string file;
  if (!markupPath(e, &file)) return redDeleteEntry(path);
  FileStream* s = nullptr;
  if (Result r = streamOn(file, &s); r != resOk) return r;
  Handle list = markupLayerList();
  // The insertion goes into the front document: the markup's own document
  // is front while it runs.
  HWND previous = frontDocument();
  if (document && previous != document && gWindows.activate) gWindows.activate(document);
  Result r = !list ? resOutOfMemory
             : document && frontDocument() != document ? resBadArgument
                                                       : dfileInsertDocument(s, list, 0, nullptr);
  if (list) memDisposeHandle(list);
  const bool gone = !fsFileExists(s);
  fsDisposeStream(s);
  if (r == resOk) redApplyMarkupFont();
  if (previous && previous != frontDocument() && gWindows.activate) gWindows.activate(previous);
  if (r == resOk) return resOk;
  // A file that is there but cannot be read now (locked, a newer format, a
  // document of the other kind) keeps its markup for a later open.
  if (r != resOutOfMemory && gone) redDeleteEntry(path);
  return r;
}

Result redSaveMarkup(HWND window, const char16_t* path) {
  if (!window || !path || !path[0] || !redMarkupLayerOf(window)) return resOk;
  RedliningIndexEntry e;
  const bool known = redFindEntry(path, &e) >= 0;
  const DateRecord now = redLocalDate();
  const std::u16string name = known ? e.markupName : redNewMarkupName(now);
  std::u16string file;
  if (!redIsPlainFileName(name)) return resNoEntry;
  if (Result r = redStorePath(name.c_str(), &file); r != resOk) return r;
  FileStream* s = nullptr;
  if (Result r = streamOn(file, &s); r != resOk) return r;
  Handle list = markupLayerList();
  if (!list) {
    fsDisposeStream(s);
    return resOutOfMemory;
  }
  HWND previous = frontDocument();
  if (previous != window && gWindows.activate) gWindows.activate(window);
  Result r = frontDocument() == window ? dfileSaveMarkupFile(s, list, false, true) : resBadArgument;
  const bool written = memHandleAs<LayerNameEntry>(list)->mark == kMarkupPresent;
  if (previous && previous != window && gWindows.activate) gWindows.activate(previous);
  memDisposeHandle(list);
  fsDisposeStream(s);
  if (r == resOk && written && !known) r = redAddEntry(path, name.c_str(), u"", now, true);
  return r;
}

void redSyncMarkup(HWND window) {
  char16_t path[kStreamPathChars] = {};
  if (!docGetFilePath(window, path) || !path[0]) return;
  Handle layer = redMarkupLayerOf(window);
  if (!layer) return;
  if (objRecord(layer)->firstChild) redSaveMarkup(window, path);
  else redDeleteEntry(path);
}

FileStream* redFindMarkupFile(HWND window) {
  char16_t path[kStreamPathChars] = {};
  if (!docGetFilePath(window, path) || !path[0] || !redMarkupLayerOf(window)) return nullptr;
  RedliningIndexEntry e;
  std::u16string file;
  if (redFindEntry(path, &e) < 0 || !markupPath(e, &file)) return nullptr;
  FileStream* s = nullptr;
  if (streamOn(file, &s) != resOk) return nullptr;
  if (fsFileExists(s)) return s;
  fsDisposeStream(s);
  return nullptr;
}

void redPurge(const DateRecord* date) {
  if (date) {
    for (size_t i = 0; i < gIndex.entries.size();) {
      if (redCompareDates(gIndex.entries[i].date, *date) >= 0) {
        ++i;
        continue;
      }
      const std::u16string path = gIndex.entries[i].path;
      const size_t before = gIndex.entries.size();
      if (redDeleteEntry(path.c_str()) != resOk || gIndex.entries.size() == before) return;
    }
    return;
  }
  const ModelNeighbours& n = mdlNeighbours();
  if (n.vwFirstWindowOfKind && n.vwNextWindowOfKind)
    for (HWND w = n.vwFirstWindowOfKind(1); w; w = n.vwNextWindowOfKind(w, 1))
      if (Handle layer = redMarkupLayerOf(w)) layDelete(w, layer);
  while (!gIndex.entries.empty()) {
    const std::u16string path = gIndex.entries.front().path;
    if (redDeleteEntry(path.c_str()) != resOk) break;
  }
  redFreeIndex();
  std::u16string index;
  if (redStorePath(kRedliningIndexName, &index) == resOk) deleteFile(index);
  redResetIndex();
}

void redPurgeOlderThan(int32_t days) {
  if (days < 0) return;
  const time_t then = std::time(nullptr) - static_cast<time_t>(days) * 86400;
  std::tm t{};
  localtime_r(&then, &t);
  // From the start of that day: "older than n days" counts whole days.
  const DateRecord limit{static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint8_t>(t.tm_mon + 1),
                         static_cast<uint8_t>(t.tm_mday), 0, 0, 0, 0, 0};
  redPurge(&limit);
}

double redPickGradedValue(HWND document, double size, int16_t kind, double value) {
  if (value != -1.0 && value != 0.0) return value;
  float t[10] = {};
  if (!docGetGradedValues(document, t)) return 0.0;
  const double s = 2.0 * size;
  if (kind == 6) return s <= t[0] ? t[2] : s <= t[1] ? t[3] : t[4];
  if (kind == 7) return s <= t[5] ? t[7] : s <= t[6] ? t[8] : t[9];
  return 0.0;
}

void redInstallModelNeighbours() { mdlNeighbours().redPickGradedValue = redPickGradedValue; }
