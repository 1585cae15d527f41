// The comment section, prolog and set-up of the PostScript output, with the
// document's fonts (comments, embedded Type 1 fonts, re-encodings) and the
// trailer.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/win32/user/window_api.h"
#include "viewer/base/codepages.h"
#include "viewer/base/globals.h"
#include "viewer/base/numtext.h"
#include "viewer/base/geometry/rounding.h"
#include "viewer/base/strings16.h"
#include "viewer/base/sysutil.h"
#include "viewer/doc/document.h"
#include "viewer/export/eps_internal.h"
#include "viewer/model/bounds.h"
#include "viewer/model/fill.h"
#include "viewer/port/atm.h"
#include "viewer/port/printer.h"
#include "viewer/render/render.h"

namespace {

// Writes what stands around the drawing in the PostScript output: epsWriteHeader puts out the
// comment section, prolog and set-up in order, and epsWriteTrailer closes them. The header runs
// the pattern test, the bounds, the font comments, the font embedding and the re-encodings in
// turn, and a step writes only while the Result is still resOk, so the first failure ends the
// output there. Font bytes travel from fontFileOf through FontFile, which splits them into
// segments, to the copy functions or the encoding parser. gHost is the shared state: a hook set
// there replaces a system lookup.
EpsHostServices gHost;

constexpr size_t kNameBytes = 256;
// 127 bytes make 254 hex digits, which leaves two of 256 bytes for the line end.
constexpr size_t kHexPerLine = 127;
constexpr size_t kStackSegment = 1024;
constexpr uint32_t kMaxSegment = 1u << 26;  // no font segment is larger

// Halves go away from zero on both sides: 2.5 gives 3, -2.5 gives -3, and -2.4 gives -2.
long roundHalfAway(double v) { return static_cast<long>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// A comment with a literal: cut so that the line, its end included, fits 256 bytes.
Result literalLine(EpsWriter* w, const char* prefix, const std::string& text) {
  char literal[1100];
  // The limit is what the prefix leaves over: "%%Title: " has 9 characters, so the literal may
  // take 245 bytes.
  epsFormatStringFit(text.c_str(), literal, 254 - std::strlen(prefix));
  return epsWriteLine(w, prefix, literal);
}

// The PostScript names of an entry: plain, bold, italic, bold italic (empty when absent).
void styleNames(const FontEntry* e, std::string out[4]) {
  out[0] = epsToAnsi(e->psName, kFontNameLength);
  const Handle slots[3] = {e->psNameBold, e->psNameItalic, e->psNameBoldItalic};
  // Index i + 1 is also the style number that epsWriteFontRiders passes for a font file: 1 bold, 2
  // italic, 3 bold italic.
  for (int i = 0; i < 3; ++i) out[i + 1] = slots[i] ? epsToAnsi(memHandleAs<char16_t>(slots[i]), kFontNameLength) : "";
}

// Gives 1 when path was filled, and callers take any other value as no file. An installed hook
// replaces the ATM lookup entirely; when the hook finds nothing, ATM is not asked.
int16_t fontFileOf(const char16_t* faceName, uint16_t style, char* path) {
  const std::string face = epsToAnsi(faceName, kFontNameLength);
  return gHost.fontFile ? gHost.fontFile(face.c_str(), style, path)
                        : fntGetATMPostScriptName(face.c_str(), style, path);
}

// A font file read segment by segment.
struct FontFile {
  FILE* file = nullptr;
  long length = 0;
  // The record owns the open file, so the early returns of its users need no close of their own.
  ~FontFile() {
    if (file) std::fclose(file);
  }
  bool open(const char* path) {
    file = std::fopen(path, "rb");
    if (!file) return false;
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    length = std::ftell(file);
    std::rewind(file);
    // ftell reports failure as -1, which would make remaining() meaningless.
    return length >= 0;
  }
  long remaining() const { return length - std::ftell(file); }
  // The next segment head: type and length (0 for type 3); -14 at the end,
  // 145 for a head or length that the file cannot hold.
  Result head(int* type, uint32_t* size) {
    for (;;) {
      int b0 = std::fgetc(file);
      if (b0 == EOF) return resEndOfFile;
      int b1 = std::fgetc(file);
      if (b1 == EOF) return resEndOfFile;
      if (b0 != 128) continue;  // not a segment head
      *type = b1;
      *size = 0;
      // Only types 1 and 2 carry a length. Any other type comes back with size 0, and the caller
      // decides whether it is an end or an error.
      if (b1 == 1 || b1 == 2) {
        uint8_t l[4];
        if (std::fread(l, 1, 4, file) != 4) return resEpsBadFontFile;
        *size = l[0] | (l[1] << 8) | (l[2] << 16) | (static_cast<uint32_t>(l[3]) << 24);  // little-endian
        // Checked here, before read() allocates the buffer. The cap comes first, so the cast to
        // long cannot turn negative even where long has 32 bits.
        if (*size > kMaxSegment || static_cast<long>(*size) > remaining()) return resEpsBadFontFile;
      }
      return resOk;
    }
  }
  bool read(std::vector<uint8_t>& buffer, uint32_t size) {
    // One byte more than the segment holds a closing zero. It is not part of size, so the copy
    // functions do not write it.
    buffer.resize(size + 1);
    if (size && std::fread(buffer.data(), 1, size, file) != size) return false;
    buffer[size] = 0;
    return true;
  }
};

// Rebuilds the lines so that epsWriteLine supplies the line ends. CR, LF and CR LF each end one
// line, and empty lines are kept: "A", CR, LF, "B" gives the two lines "A" and "B".
Result copyTextSegment(EpsWriter* w, const std::vector<uint8_t>& data, uint32_t size) {
  std::string line;
  for (uint32_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
      const Result r = epsWriteLine(w, line.c_str(), nullptr);
      if (r != resOk) return r;
      line.clear();
    } else {
      line += c;
    }
  }
  // A last line without a line end still has to be written.
  return line.empty() ? resOk : epsWriteLine(w, line.c_str(), nullptr);
}

// The encrypted part of a Type 1 font may be given to eexec as hex digits, which keeps the output
// plain text. A segment of 300 bytes becomes lines of 254, 254 and 92 digits.
Result copyBinarySegment(EpsWriter* w, const std::vector<uint8_t>& data, uint32_t size) {
  static const char kHex[] = "0123456789ABCDEF";
  char line[kHexPerLine * 2 + 1];
  for (uint32_t at = 0; at < size; at += kHexPerLine) {
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(kHexPerLine), size - at);
    for (uint32_t i = 0; i < n; ++i) {
      line[2 * i] = kHex[data[at + i] >> 4];
      line[2 * i + 1] = kHex[data[at + i] & 15];
    }
    line[2 * n] = 0;
    const Result r = epsWriteLine(w, line, nullptr);
    if (r != resOk) return r;
  }
  return resOk;
}

}  // namespace

// Replaces all hooks at once. A hook left empty falls back to the system's own function at the
// place where it is used.
void epsInstallHostServices(const EpsHostServices& services) { gHost = services; }

// Both questions are asked before the path is fetched, so path is left alone when ATM or the font
// is absent. The 1 matters, as callers compare with it.
int16_t fntGetATMPostScriptName(const char* faceName, uint16_t style, char* path) {
  if (!fntIsATMAvailable() || !fntATMHasFont(faceName, style)) return 0;
  return fntGetATMFontPath(faceName, style, path) ? 1 : 0;
}

// ---- patterns in use ----

bool epsDocumentUsesPatterns(EpsWriter* w) {
  Handle layers = nullptr;
  docGetLayerList(w->document, &layers);
  const auto* header = w->tables.hatches ? memHandleAs<TableHeader>(w->tables.hatches) : nullptr;
  if (!header || header->count == 0) return false;
  // The entries lie directly behind the table's header, header->count of them.
  const auto* hatches = reinterpret_cast<const HatchEntry*>(header + 1);
  bool uses = false;
  epsForEachObject(layers, [&](Handle h) {
    FillDescriptor fill;
    // The walk has no early exit, so once a hatch is found the remaining objects are passed over
    // here. A hatch id that the table does not hold does not count as a use.
    if (uses || !objGetFill(h, &fill) || fill.kind != kFillHatch) return;
    for (uint32_t i = 0; i < header->count; ++i)
      if (hatches[i].id == fill.pattern.patternId) uses = true;
  });
  return uses;
}

// ---- fonts ----

Result epsWriteFontComments(EpsWriter* w, FontList list, int16_t) {
  const char* prefix = "%%DocumentFonts: ";
  for (uint32_t i = 0; list && i < fntCountFonts(list); ++i) {
    std::string names[4];
    styleNames(fntFontEntryAt(list, i), names);
    for (const auto& n : names) {
      if (n.empty()) continue;
      const Result r = epsWriteLine(w, prefix, n.c_str());
      if (r != resOk) return r;
      // The first name that is written takes the keyword and later ones the DSC continuation
      // "%%+". With no names at all the comment is left out.
      prefix = "%%+ ";
    }
  }
  return resOk;
}

// Copies a segmented font file into the output, text as lines and binary as hex. A missing file is
// an error here and, through epsWriteFontRiders, ends the header; epsWriteEncodingVector takes the
// same case as nothing found.
Result epsEmbedType1Font(EpsWriter* w, const char16_t* faceName, uint16_t style) {
  char path[262] = {};
  if (fontFileOf(faceName, style, path) != 1) return resEpsNoFontFile;
  FontFile file;
  if (!file.open(path)) return resEpsNoFontFile;
  std::vector<uint8_t> data;
  for (;;) {
    int type = 0;
    uint32_t size = 0;
    const Result h = file.head(&type, &size);
    // A file that stops without an end segment counts as complete, just as one that ends with type
    // 3.
    if (h == resEndOfFile) return resOk;
    if (h != resOk) return h;
    if (type == 3) return resOk;
    if (type != 1 && type != 2) return resEpsBadFontFile;
    if (!file.read(data, size)) return resEpsBadFontFile;
    const Result r = type == 1 ? copyTextSegment(w, data, size) : copyBinarySegment(w, data, size);
    if (r != resOk) return r;
  }
}

Result epsWriteFontRiders(EpsWriter* w, FontList list) {
  // The rider is opened at the first Type 1 font, so a list with only other kinds writes no empty
  // rider.
  bool open = false;
  for (uint32_t i = 0; list && i < fntCountFonts(list); ++i) {
    const FontEntry* e = fntFontEntryAt(list, i);
    if (e->kind != kFontType1) continue;
    Result r = resOk;
    if (!open) {
      r = epsWriteLine(w, "%AI3_BeginRider", nullptr);
      // currentpacking leaves the old packing mode on the operand stack, where it stays while the
      // fonts are defined. The lone "setpacking" after the loop takes it off again, so the two
      // lines belong together.
      if (r == resOk) r = epsWriteLine(w, "currentpacking true setpacking", nullptr);
      open = true;
    }
    // The PostScript names only tell which styles exist; the file itself is looked up by face name
    // and style number.
    if (r == resOk && e->psName[0]) r = epsEmbedType1Font(w, e->name, 0);
    const Handle slots[3] = {e->psNameBold, e->psNameItalic, e->psNameBoldItalic};
    for (uint16_t s = 1; s <= 3 && r == resOk; ++s)
      if (slots[s - 1]) r = epsEmbedType1Font(w, e->name, s);
    if (r != resOk) return r;
  }
  if (!open) return resOk;
  Result r = epsWriteLine(w, "setpacking", nullptr);
  return r == resOk ? epsWriteLine(w, "%AI3_EndRider", nullptr) : r;
}

// Turns one "dup code /name put" line into an element of a PostScript encoding array. A line of
// another form is passed over, and lastCode then stays as it was.
Result epsWriteEncodingEntry(EpsWriter* w, const char* line, int32_t* lastCode) {
  long code = 0;
  char name[64] = {};
  // "dup <code> <name> put", the name bounded by its buffer.
  if (std::sscanf(line, " dup %ld %63s put", &code, name) != 2) return resOk;
  char text[96];
  // -2 means that nothing has been written yet, so this entry opens the array. A code is repeated
  // only after a gap: 32 /space, 33 /exclam, 40 /parenleft give "[32/space", "/exclam" and
  // "40/parenleft".
  if (*lastCode == -2) std::snprintf(text, sizeof text, "[%ld%s", code, name);
  else if (code == *lastCode + 1) std::snprintf(text, sizeof text, "%s", name);
  else std::snprintf(text, sizeof text, "%ld%s", code, name);
  *lastCode = static_cast<int32_t>(code);
  return epsWriteLine(w, text, nullptr);
}

// Finds the encoding in the font's clear text and writes its entries. resEndOfFile means that no
// entry was written and therefore no "[" is open, which epsWriteFontEncoding must know.
Result epsParseType1Encoding(EpsWriter* w, const uint8_t* segment, size_t length) {
  static const char kKey[] = "/Encoding ";
  const size_t k = sizeof kKey - 1;
  size_t at = 0;
  while (at + k <= length && strncasecmp(reinterpret_cast<const char*>(segment + at), kKey, k) != 0) ++at;
  if (at + k > length) return resEndOfFile;
  // skip this line and the next
  for (int skip = 0; skip < 2 && at < length; ++skip) {
    while (at < length && segment[at] != '\r' && segment[at] != '\n') ++at;
    // CR followed by LF is one line end; counted as two, the skip would stop a line early.
    if (at < length && segment[at] == '\r') ++at;
    if (at < length && segment[at] == '\n') ++at;
  }
  int32_t last = -2;
  while (at < length) {
    size_t end = at;
    while (end < length && segment[end] != '\r' && segment[end] != '\n' && end - at < 255) ++end;
    std::string line(reinterpret_cast<const char*>(segment + at), end - at);
    // The entries end at the first line without "dup" in its first four characters, which allows
    // for one leading blank.
    if (line.substr(0, 4).find("dup") == std::string::npos) break;
    const Result r = epsWriteEncodingEntry(w, line.c_str(), &last);
    if (r != resOk) return r;
    at = end;
    while (at < length && (segment[at] == '\r' || segment[at] == '\n')) ++at;
  }
  return last == -2 ? resEndOfFile : resOk;
}

// Having no usable font file is no error here: found stays false and the caller writes an empty
// array instead. Only failed output is passed on.
Result epsWriteEncodingVector(EpsWriter* w, uint16_t fontId, const char*, bool* found) {
  *found = false;
  char16_t face[kFontNameLength] = {};
  if (!fntGetFontName(fontId, face)) return resOk;
  char path[262] = {};
  // Style 0 is used whichever style is being encoded, so bold and italic names take the encoding
  // of the plain font.
  if (fontFileOf(face, 0, path) != 1) return resOk;
  FontFile file;
  if (!file.open(path)) return resOk;
  int type = 0;
  uint32_t size = 0;
  // The encoding stands in the clear text at the start of a Type 1 font, so only the first segment
  // is read and it must be text.
  if (file.head(&type, &size) != resOk || type != 1) return resOk;
  std::vector<uint8_t> data;
  if (!file.read(data, size)) return resOk;
  const Result r = epsParseType1Encoding(w, data.data(), size);
  if (r == resOk) *found = true;
  return r == resEndOfFile ? resOk : r;
}

Result epsWriteFontEncoding(EpsWriter* w, uint16_t fontId, const char* name, uint8_t ownEncoding) {
  char line[300];
  std::snprintf(line, sizeof line, "%%%%AI3_BeginEncoding: _%s %s", name, name);
  Result r = epsWriteLine(w, line, nullptr);
  long script = 0, flag = 1;
  switch (fntGetFontCharset(fontId)) {
    case 1792: script = 3, flag = 0; break;
    case 2048: script = 25, flag = 0; break;
    case 2304: script = 1, flag = 0; break;
    default: break;
  }
  if (r == resOk && !ownEncoding) {
    std::snprintf(line, sizeof line, "[/_%s/%s 0 %ld %ld TZ", name, name, script, flag);
    r = epsWriteLine(w, line, nullptr);
  } else if (r == resOk) {
    bool found = false;
    r = epsWriteEncodingVector(w, fontId, name, &found);
    // When found, the entry lines have already opened the array, so this line must not bring a
    // second "["; otherwise it opens an empty one. The vector therefore has to be written before
    // this line.
    std::snprintf(line, sizeof line, found ? "/_%s/%s 0 %ld 0 TZ" : "[/_%s/%s 0 %ld 0 TZ", name, name, script);
    if (r == resOk) r = epsWriteLine(w, line, nullptr);
  }
  if (r == resOk)
    r = epsWriteLine(w, fntGetFontKind(fontId) == kFontType1 ? "%AI3_EndEncoding AdobeType" : "%AI3_EndEncoding TrueType",
                     nullptr);
  return r == resOk ? epsWriteLine(w, "%AI55J_Tsume: None", nullptr) : r;
}

Result epsWriteFontEncodings(EpsWriter* w, FontList list) {
  for (uint32_t i = 0; list && i < fntCountFonts(list); ++i) {
    const FontEntry* e = fntFontEntryAt(list, i);
    if (e->kind != kFontType1) continue;
    std::string names[4];
    styleNames(e, names);
    for (const auto& n : names) {
      if (n.empty()) continue;
      // The flag is turned round: a font with the standard encoding needs no vector of its own.
      const Result r = epsWriteFontEncoding(w, e->id, n.c_str(), e->standardEncoding ? 0 : 1);
      if (r != resOk) return r;
    }
  }
  return resOk;
}

// ---- header and trailer ----

Result epsWriteHeader(EpsWriter* w) {
  // The offsets go into the matrix at the end of the prolog and are cleared in the writer, so they
  // have to be read first. A second header from the same writer would get 0 0.
  const long tx = roundHalfAway(w->offsetX), ty = roundHalfAway(w->offsetY);
  w->offsetX = w->offsetY = 0;
  // Asked once, so that the procset comment, the pattern block and its initialize line appear
  // together or not at all.
  const bool patterns = epsDocumentUsesPatterns(w);
  char line[512];
  // A file of its own starts with the EPS version line, as readers of EPS
  // expect; only an EPS inside another PostScript stream is enclosed.
  Result r = w->embedded ? epsWriteLine(w, "%%BeginDocument: TAVRO DyoDraw(TM)", nullptr) : resOk;
  if (r == resOk) r = epsWriteLine(w, "%!PS-Adobe-3.0 EPSF-3.0", nullptr);
  if (r == resOk) r = epsWriteLine(w, "%%Creator: TAVRO DyoDraw(TM)", nullptr);
  if (r == resOk) {
    char16_t user[520] = {};
    if (gHost.userName) gHost.userName(user);
    else sysGetUserName(user);
    r = literalLine(w, "%%For: ", epsToAnsi(user, kNameBytes));
  }
  if (r == resOk) {
    char16_t name[kStreamPathChars] = {};
    if (w->fileRecord) fsGetFileName(w->fileRecord, name);
    std::string title = epsToAnsi(name, kNameBytes);
    // The window's title stands in only when there is no file name and the document is still a
    // window.
    if (title.empty() && w->document && IsWindow(w->document)) {
      char text[kNameBytes + 1] = {};
      GetWindowTextA(w->document, text, sizeof text);
      title = text;
    }
    r = literalLine(w, "%%Title: ", title);
  }
  if (r == resOk) {
    char16_t date[256] = {}, time[256] = {};
    if (gHost.date) gHost.date(date);
    else sysFormatDate(date);
    if (gHost.time) gHost.time(time);
    else sysFormatTime(time, true);
    r = literalLine(w, "%%CreationDate: ", epsToAnsi(date, 120) + " " + epsToAnsi(time, 120));
  }
  if (r == resOk) {
    double b[4];
    epsDrawnBox(w, b);
    std::snprintf(line, sizeof line, "%%%%BoundingBox: %ld %ld %ld %ld", roundHalfAway(b[0]), roundHalfAway(b[1]),
                  roundHalfAway(b[2]), roundHalfAway(b[3]));
    r = epsWriteLine(w, line, nullptr);
    if (r == resOk) {
      char text[200] = "%%HiResBoundingBox:";
      for (int i = 0; i < 4; ++i) strAppendReal(b[i], text, true, 4);
      r = epsWriteLine(w, text, nullptr);
    }
  }
  if (r == resOk) r = epsWriteLine(w, "%%DocumentProcessColors: Cyan Yellow Magenta Black", nullptr);
  if (r == resOk) r = epsWriteFontComments(w, w->fontList, 0);
  if (r == resOk) r = epsWriteBlock(w, 701);
  // "%%+" continues the comment before it, so this line has to follow block 701 directly.
  if (r == resOk && patterns) r = epsWriteLine(w, "%%+ procset Adobe_pattern_AI5 1.0 0", nullptr);
  if (r == resOk) r = epsWriteBlock(w, 702);
  if (r == resOk) r = epsWriteLine(w, "%%EndComments", nullptr);
  if (r == resOk) r = epsWriteLine(w, "%%BeginProlog", nullptr);
  if (r == resOk) r = epsWriteBlock(w, 711);
  if (r == resOk) r = epsWriteBlock(w, 703);
  if (r == resOk && patterns) r = epsWriteBlock(w, 704);
  if (r == resOk) r = epsWriteBlock(w, 705);
  // The leading "%" makes this line a comment in the output, so it leaves showpage as it is, while
  // the next line turns copypage into an empty procedure.
  if (r == resOk) r = epsWriteLine(w, "%/showpage{}def", nullptr);
  if (r == resOk) r = epsWriteLine(w, "/copypage{}def", nullptr);
  if (r != resOk) return r;
  Handle record = nullptr;
  docGetPrinterRecord(w->document, &record);
  PageInfo info{};
  r = prnGetPageInfo(record, &info);
  if (r != resOk) return r;
  // The scale is a percentage: 600 dots per inch at 100 give 600, at 50 they give 300.
  const long n = static_cast<long>(geoRoundToDecimals(info.scale * static_cast<double>(info.dpiX) * 0.01, 0));
  // The two lines below take the printer's device space (its pixels, y
  // down) that a driver gives pass-through data to the file's points, y up.
  // A file of its own starts in points, y up: it first sets up that device
  // space, so that its drawing lands on its bounding box instead of off the
  // page, and the two lines stay as printers and readers know them.
  if (!(appGetFlags() & kAppFlagPrinting) && n > 0) {
    // With n = 600 this scales by 72/600 and flips y; the next two lines scale by 600/72 and flip
    // back, which leaves just a shift by -tx and -ty. The test for n > 0 keeps a division by zero
    // out of the output.
    std::snprintf(line, sizeof line, "72 %ld div dup scale 1 -1 scale", n);
    r = epsWriteLine(w, line, nullptr);
  }
  std::snprintf(line, sizeof line, "%ld 72 div %ld 72 div scale", n, n);
  if (r == resOk) r = epsWriteLine(w, line, nullptr);
  // neg is left to the interpreter, so a negative tx needs no special case: "-5 neg" gives 5.
  std::snprintf(line, sizeof line, "[1 0 0 -1 %ld neg %ld] concat", tx, ty);
  if (r == resOk) r = epsWriteLine(w, line, nullptr);
  if (r == resOk) r = epsWriteLine(w, "%%EndProlog", nullptr);
  if (r == resOk) r = epsWriteLine(w, "%%BeginSetup", nullptr);
  if (r == resOk) r = epsWriteBlock(w, 706);
  if (r == resOk && patterns)
    r = epsWriteLine(w, "Adobe_Illustrator_AI5_vars Adobe_Illustrator_AI5 Adobe_pattern_AI5 /initialize get exec",
                     nullptr);
  if (r == resOk) r = epsWriteBlock(w, 707);
  // The fonts must be defined before the re-encodings below refer to them.
  if (r == resOk) r = epsWriteFontRiders(w, w->fontList);
  if (r == resOk && w->fontList && fntCountFonts(w->fontList) > 0) {
    r = epsWriteBlock(w, 708);
    if (r == resOk) r = epsWriteFontEncodings(w, w->fontList);
  }
  if (r == resOk && patterns) r = epsWritePatternDefinitions(w);
  // save comes after the fonts and patterns, so a later restore to this point keeps them.
  if (r == resOk) r = epsWriteLine(w, "/_AI3_savepage save def", nullptr);
  if (r == resOk) r = epsWriteLine(w, "%%EndSetup", nullptr);
  if (r == resOk) r = epsWriteLine(w, "0 g 0 G 0 i 0 J 0 j 1 w 4 M []0 d 1 XR", nullptr);
  if (r == resOk) r = epsWriteLine(w, "%%AI3_Note:", nullptr);
  return r;
}

// The bounds are cached in the objects, so they are computed widened for this one reading and then
// put back to plain. Without the second call, later readers such as the pattern tile rectangle
// would see the widened values.
void epsDrawnBox(EpsWriter* w, double b[4]) {
  Handle layers = nullptr;
  docGetLayerList(w->document, &layers);
  objListBounds(&w->tables, layers, kBoundsWidened);
  Box3 box{};
  objGetDocumentBoundingBox(layers, &box, 1);
  objListBounds(&w->tables, layers, kBoundsPlain);
  b[0] = box.xMin * w->scale;
  b[1] = box.yMin * w->scale;
  b[2] = box.xMax * w->scale;
  b[3] = box.yMax * w->scale;
}

Result epsWriteTrailer(EpsWriter* w) {
  Result r = epsWriteBlock(w, 712);
  // patternCount is what epsWritePatternDefinitions counted while the header was written, so the
  // trailer must come after the header.
  if (r == resOk && w->patternCount != 0) r = epsWriteLine(w, "Adobe_pattern_AI5 /terminate get exec", nullptr);
  if (r == resOk) r = epsWriteBlock(w, 713);
  if (r == resOk) r = epsWriteLine(w, w->embedded ? "%%EndDocument" : "%%EOF", nullptr);
  return r;
}
