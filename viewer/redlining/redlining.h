#pragma once
// The redlining store: the markup users draw over a document lives in a
// layer of its own, "__Redlining__", and never goes into the document. Each
// annotated document has a markup file (a native document holding only that
// layer) in the folder "Redlining" of the preferences folder, and the index
// "dyoredlining.db" beside them says which document each markup file belongs
// to and when it was made.
//
// The index names documents by their path with "\" turned into "/"; paths
// are compared as the file system compares names: case matters, so "A.dyo"
// and "a.dyo" keep markup of their own. Markup file names in the index are
// plain names inside the folder; a line naming anything else is skipped, as
// is any other line that does not parse.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/types.h"
#include "viewer/base/filestream.h"
#include "viewer/base/geometry/coords.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"

constexpr char16_t kRedliningFolderName[] = u"Redlining";
constexpr char16_t kRedliningIndexName[] = u"dyoredlining.db";
constexpr char16_t kRedliningPenName[] = u"__Redlining__";

// The viewer's date and time: day of week 1-7 with 1 = Sunday.
struct DateRecord {
  uint16_t year;
  uint8_t month, day, hour, minute, second, dayOfWeek;
  uint16_t milliseconds;
};
DateRecord redLocalDate();
// -1, 0 or 1 in the order year, month, day, hour, minute, second, milliseconds, day of week.
int redCompareDates(const DateRecord& a, const DateRecord& b);

struct RedliningIndexEntry {
  std::u16string path;         // normalised
  std::u16string markupName;   // a file name inside the folder
  std::u16string description;  // empty as the viewer writes it
  DateRecord date;
};

struct RedliningIndex {
  std::vector<RedliningIndexEntry> entries;
  bool readOk = false;  // the index file was read (or was missing) without error
};
RedliningIndex* redGetIndex();

// ---- the folder ----
// The preferences folder the store lies in (its "Redlining" folder); empty
// until set. The program's folder stands in when none is set.
void redSetStoreFolder(const char16_t* preferencesFolder);
// The path of a file of the store folder, which is made when missing
// (unless `create` is clear: reading needs no folder).
Result redStorePath(const char16_t* name, std::u16string* path, bool create = true);

// The windows the store works in: the front document window, and the
// activation of a document window (a save writes the front document).
struct RedliningWindows {
  HWND (*frontDocument)() = nullptr;
  void (*activate)(HWND window) = nullptr;
};
void redSetWindows(const RedliningWindows& windows);

// ---- paths ----
// "\" becomes "/", and the first ":///" loses one "/".
std::u16string redNormalizePath(const char16_t* path);
// 0 when equal: character by character with "\" equal to "/", case kept.
int redComparePaths(const char16_t* a, const char16_t* b);
// A name that may stand for a markup file: not empty, no separator, not "." or "..".
bool redIsPlainFileName(const std::u16string& name);

// ---- the index ----
void redResetIndex();
void redFreeIndex();
// Reads "dyoredlining.db": 0 for a missing file or an unknown byte-order
// mark (empty index); lines that do not parse are skipped.
Result redReadIndex(RedliningIndex* index);
// Parses the text of an index file (its byte-order mark first) into entries.
// The number of lines skipped.
int32_t redParseIndexText(const uint8_t* bytes, size_t size, std::vector<RedliningIndexEntry>* entries);
// One line (no line end): three tab-ended texts and eight numbers; false
// when it does not parse or names no plain markup file.
bool redParseIndexLine(const std::u16string& line, RedliningIndexEntry* entry);
Result redWriteIndex(const RedliningIndex* index);
// -70 for an empty path or markup name, or a markup name that is not plain.
Result redAddEntry(const char16_t* path, const char16_t* markupName, const char16_t* description,
                   const DateRecord& date, bool write);
// The number of the entry of a path, or -1.
int32_t redFindEntry(const char16_t* path, RedliningIndexEntry* entry);
// Deletes the entry of a path with its markup file and rewrites the index; 0 for unknown paths.
Result redDeleteEntry(const char16_t* path);
// A markup file name ("red" and the local time's hour, minute, second and
// milliseconds) that no entry has and no file of the folder holds.
std::u16string redNewMarkupName(const DateRecord& now);

// ---- markup of documents ----
// Inserts the markup of a path into the given document (null: the front
// one), which is brought to the front for it and put back behind the
// previous front document afterwards, and applies the redlining font; 0
// without an entry. A markup file that cannot be inserted loses its entry
// only when the file is gone.
Result redLoadMarkup(HWND document, const char16_t* path);
// Saves the markup layer of the window's document for the path; the first
// save adds an entry and writes the index. 0 and nothing saved when the
// document has no markup layer.
Result redSaveMarkup(HWND window, const char16_t* path);
// At close: saves the markup of a document with a path when its markup layer
// has objects; an empty one deletes the entry and its file.
void redSyncMarkup(HWND window);
// A stream on the markup file of the window's document, or null.
FileStream* redFindMarkupFile(HWND window);
// With a date: deletes the entries older than it. Without: deletes the
// markup layer of every document window, every entry and the index file.
void redPurge(const DateRecord* date);
// Purges the markup older than `days` days before today; nothing for a negative age.
void redPurgeOlderThan(int32_t days);

// The markup layer of the front document window (made when missing and
// `create` is set); every call brings the "__Redlining__" pen up to date
// with the preferences. Null without a front document window.
Handle redGetMarkupLayer(bool create);
// The markup layer of a window's document, or null; nothing is made.
Handle redMarkupLayerOf(HWND window);
// The "__Redlining__" pen of a document brought up to date with the
// preferences, appended when missing; its id, or -256 without tables.
int32_t redUpdateMarkupPen(HWND document);
// Every text object directly in the front document's markup layer gets the
// redlining font and size.
void redApplyMarkupFont();

// Note markers: a circle round each object whose identity has state bit 6,
// drawn (not stored) in the markup layer's pen.
void redDrawNoteMarkers(HWND document);
// A value other than -1 and 0 as it is; else the document's graded value
// for a size and kind (6 or 7), 0 for other kinds or without a table.
double redPickGradedValue(HWND document, double size, int16_t kind, double value);

// ---- the freehand stroke of the redlining pen ----
// The store of world points (capacity grows by 20) and the last stored
// point in device pixels.
struct RedliningState {
  Handle points = nullptr;  // WorldPoint records
  int32_t count = 0;
  int32_t capacity = 0;
  DevicePoint lastDevice{};
  HWND document = nullptr;
};
RedliningState* appGetRedliningState();
// Starts a stroke at a point (device pixels of the requester's window and
// its world position); -50 when the store cannot be made.
Result redStrokeBegin(HWND document, const DevicePoint& device, const WorldPoint& world);
// The next pointer position: stored unless it lies less than 5 pixels from
// the last stored point in both x and y. True when stored; the caller then
// draws the feedback line from the previous stored point.
bool redStrokeAdd(const DevicePoint& device, const WorldPoint& world);
// Ends the stroke: a Bezier path fitted to the points, with the
// "__Redlining__" pen, added to the markup layer of the stroke's document
// (made when missing). The path, or null when fewer than two points were
// stored or nothing could be made. The store is freed either way.
Handle redStrokeEnd();
// Installs the graded values into the drawing model.
void redInstallModelNeighbours();
