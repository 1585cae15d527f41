/*
 * Maps script ids to code pages through a small table that can be edited at run time, and finds
 * scripts and word breaks of UTF-16 text from a constant list of character ranges. The table and
 * the keyboard script are process-wide, so a change shows in every later lookup. Code-page queries
 * find a row by script and then pick a column; the reverse search walks the rows in order. Word
 * breaking depends on the character ranges alone, so editing the table never moves a break.
 */
#include "viewer/base/scripts.h"

#include <algorithm>
#include <iterator>

namespace {

// Fields run script, Windows, legacy, OEM. The 65280 entries are not 0, so they do not trigger the
// Western fallback of sysGetProgramCodePage.
constexpr ScriptTableRow kInitialScripts[kScriptTableRows] = {
    {256, 1252, 10000, 850},  {512, 1252, 10000, 850}, {768, 1253, 10006, 737},
    {1024, 1251, 10007, 855}, {1280, 1255, 10005, 862}, {1536, 1256, 10004, 864},
    {1792, 949, 65280, 949},  {2048, 936, 65280, 936},  {2304, 932, 10001, 932},
};

ScriptTableRow gScripts[kScriptTableRows] = {
    kInitialScripts[0], kInitialScripts[1], kInitialScripts[2], kInitialScripts[3], kInitialScripts[4],
    kInitialScripts[5], kInitialScripts[6], kInitialScripts[7], kInitialScripts[8],
};

// No row has script 0, so until this is set the keyboard mode falls back to the Western Windows
// page.
uint16_t gKeyboardScript = 0;

ScriptTableRow* rowOf(uint16_t script) {
  for (auto& row : gScripts)
    if (row.script == script) return &row;
  return nullptr;
}

uint16_t field(const ScriptTableRow& row, uint16_t selector) {
  switch (selector) {
    case kColumnLegacy: return row.legacy;
    case kColumnOem: return row.oem;
    // Any other selector, 0 included, reads the Windows column, while sysSetScriptCodePage ignores
    // such a selector.
    default: return row.windows;
  }
}

// Both ends are inclusive. Where ranges overlap, as at 0x3200 to 0x32BF, the earlier entry
// decides.
struct ClassRange {
  char16_t first, last;
  uint16_t script;
};

// In ascending order of the first character.
constexpr ClassRange kScriptClasses[] = {
    {0x0000, 0x007F, 256},  {0x0080, 0x00FF, 256},  {0x0100, 0x017F, 512},  {0x0180, 0x024F, 512},
    {0x0250, 0x02AF, 512},  {0x02B0, 0x02FF, 512},  {0x0300, 0x036F, 512},  {0x0370, 0x03FF, 768},
    {0x0400, 0x04FF, 1024}, {0x0530, 0x058F, 0},    {0x0590, 0x05FF, 1280}, {0x0600, 0x06FF, 1536},
    {0x0700, 0x074F, 0},    {0x0780, 0x07BF, 0},    {0x0900, 0x097F, 0},    {0x0980, 0x09FF, 0},
    {0x0A00, 0x0A7F, 0},    {0x0A80, 0x0AFF, 0},    {0x0B00, 0x0B7F, 0},    {0x0B80, 0x0BFF, 0},
    {0x0C00, 0x0C7F, 0},    {0x0C80, 0x0CFF, 0},    {0x0D00, 0x0D7F, 0},    {0x0D80, 0x0DFF, 0},
    {0x0E00, 0x0E7F, 0},    {0x0E80, 0x0EFF, 0},    {0x0F00, 0x0FBF, 0},    {0x1000, 0x109F, 0},
    {0x10A0, 0x10FF, 0},    {0x1100, 0x11FF, 1792}, {0x1200, 0x137F, 0},    {0x13A0, 0x13FF, 0},
    {0x1400, 0x167F, 0},    {0x1680, 0x169F, 0},    {0x16A0, 0x16FF, 0},    {0x1780, 0x17FF, 0},
    {0x1800, 0x18AF, 0},    {0x1E00, 0x1EFF, 512},  {0x1F00, 0x1FFF, 768},  {0x2000, 0x206F, 0},
    {0x2070, 0x209F, 0},    {0x20A0, 0x20CF, 0},    {0x20D0, 0x20FF, 0},    {0x2100, 0x214F, 0},
    {0x2150, 0x218F, 0},    {0x2190, 0x21FF, 0},    {0x2200, 0x22FF, 0},    {0x2300, 0x23FF, 0},
    {0x2400, 0x243F, 0},    {0x2440, 0x2454, 0},    {0x2460, 0x24FF, 0},    {0x2500, 0x257F, 0},
    {0x2580, 0x259F, 0},    {0x25A0, 0x25FF, 0},    {0x2600, 0x26FF, 0},    {0x2700, 0x27BF, 0},
    {0x2800, 0x28FF, 0},    {0x2E80, 0x2EFF, 2304}, {0x2F00, 0x2FDF, 2304}, {0x2FF0, 0x2FFF, 2304},
    {0x3000, 0x303F, 2304}, {0x3040, 0x309F, 2304}, {0x30A0, 0x30FF, 2304}, {0x3100, 0x312F, 2304},
    {0x3130, 0x318F, 1792}, {0x3190, 0x319F, 2304}, {0x31A0, 0x32BF, 2304}, {0x3200, 0x32FF, 2304},
    {0x3300, 0x33FF, 2304}, {0x3400, 0x4DB5, 2304}, {0x4E00, 0x9FFF, 2304}, {0xA000, 0xA48F, 0},
    {0xA490, 0xA4CF, 0},    {0xAC00, 0xD7A3, 1792}, {0xD7A4, 0xF8FF, 0},    {0xF900, 0xFAFF, 2304},
    {0xFB00, 0xFB4F, 0},    {0xFB50, 0xFDFF, 1536}, {0xFE20, 0xFE2F, 0},    {0xFE30, 0xFE4F, 2304},
    {0xFE50, 0xFE6F, 0},    {0xFE70, 0xFEFF, 0},    {0xFF00, 0xFFEF, 2304}, {0xFFF0, 0xFFFF, 0},
};
static_assert(std::size(kScriptClasses) == 84);

// Mostly opening brackets, quotes and currency signs, which stay with the text after them. Without
// this list 0x201C, of class 0, would end a word.
constexpr char16_t kWordStartCharacters[] = {
    0x0024, 0x0028, 0x005B, 0x005C, 0x007B, 0x2018, 0x201C, 0x3008, 0x300A, 0x300C,
    0x300E, 0x3010, 0x3014, 0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFF62, 0xFFE1, 0xFFE5,
};

}  // namespace

const ScriptTableRow* sysGetScriptTable() { return gScripts; }

uint16_t sysGetScriptCodePage(uint16_t script, uint16_t selector) {
  const ScriptTableRow* row = rowOf(script);
  return row ? field(*row, selector) : 0;
}

void sysSetScriptCodePage(uint16_t script, uint16_t selector, uint16_t value) {
  ScriptTableRow* row = rowOf(script);
  if (!row) return;
  switch (selector) {
    case kColumnLegacy: row->legacy = value; break;
    case kColumnWindows: row->windows = value; break;
    case kColumnOem: row->oem = value; break;
    default: break;
  }
}

// Bit 2 wins over bit 1, and both win over the column selectors. Script 1024 with mode 0 gives
// 1251 from the initial table, with mode 64 it gives 855.
uint16_t sysGetProgramCodePage(uint16_t script, uint16_t mode) {
  uint16_t cp;
  if (mode & 2) cp = sysGetScriptCodePage(kScriptWestern, kColumnWindows);
  else if (mode & 1) cp = sysGetScriptCodePage(gKeyboardScript, kColumnWindows);
  else cp = sysGetScriptCodePage(script, mode);
  // Covers both an unknown script and a field that was set to 0.
  return cp ? cp : sysGetScriptCodePage(kScriptWestern, kColumnWindows);
}

uint16_t sysFindScriptOfCodePage(uint16_t codePage, uint16_t mode) {
  if (!(mode & (kColumnLegacy | kColumnWindows))) return gScripts[0].script;
  const uint16_t column = (mode & kColumnLegacy) ? kColumnLegacy : kColumnWindows;
  // The first row wins when rows share a page: 1252 stands in rows 256 and 512 of the initial
  // table, so it answers 256.
  for (const auto& row : gScripts)
    if (field(row, column) == codePage) return row.script;
  return 0;
}

// Rewrites the rows in place, so pointers from sysGetScriptTable stay valid. The keyboard script
// is left as it is.
void sysResetScriptTable() { std::copy(std::begin(kInitialScripts), std::end(kInitialScripts), gScripts); }

uint16_t imgFindColorTableId(uint16_t value, uint16_t mode) {
  // The OEM search runs only when neither other column bit is set; mode 80 (16 + 64) searches the
  // legacy column.
  if (!(mode & (kColumnLegacy | kColumnWindows)) && (mode & kColumnOem)) {
    for (const auto& row : gScripts)
      if (row.oem & value) return row.script;
    return 0;
  }
  return sysFindScriptOfCodePage(value, mode);
}

uint16_t appGetKeyboardCodePage() { return gKeyboardScript; }
void appSetKeyboardCodePage(uint16_t script) { gKeyboardScript = script; }

uint16_t wstrGetCharScriptClass(char16_t c) {
  // Surrogate halves fall in the 0xD7A4 to 0xF8FF entry and get class 0, as do characters in gaps
  // between ranges, such as 0x0500.
  for (const auto& range : kScriptClasses)
    if (c >= range.first && c <= range.last) return range.script;
  return 0;
}

uint16_t wstrGetScriptClass(const char16_t* string, size_t n) {
  uint16_t best = 0;
  if (!string) return 0;
  // A single character of a higher class decides the result: Latin text (256) with one Greek
  // letter gives 768. The NUL ends the scan even when n is larger.
  for (size_t i = 0; string[i] && (n == 0 || i < n); ++i) best = std::max(best, wstrGetCharScriptClass(string[i]));
  return best;
}

bool wstrEndsWord(char16_t c) {
  // Blanks need their own test, since their class is 256 and the last line would keep them inside
  // a word. ASCII commas and full stops do stay inside.
  if (c == ' ' || c == '\t') return true;
  if (std::find(std::begin(kWordStartCharacters), std::end(kWordStartCharacters), c) != std::end(kWordStartCharacters))
    return false;
  const uint16_t script = wstrGetCharScriptClass(c);
  return script == 0 || script == kScriptKorean || script == kScriptSimplifiedChinese || script == kScriptJapanese;
}

// In "ab cd", forward steps from 0 stop at 2, 3 and 5; backward steps from 5 stop at 3, 2 and 0. A
// length of 0 means up to the NUL.
size_t wstrFindWordBoundary(const char16_t* string, size_t length, size_t position, bool forward) {
  size_t n = 0;
  while (string[n] && (length == 0 || n < length)) ++n;
  if (position > n) position = n;
  if (forward) {
    if (position >= n) return n;
    // A word-ending character is a step of its own, so a run of ideographs is crossed one at a
    // time.
    if (wstrEndsWord(string[position])) return position + 1;
    size_t i = position + 1;
    while (i < n && !wstrEndsWord(string[i])) ++i;
    return i;
  }
  if (position < 2) return position;
  if (wstrEndsWord(string[position - 1])) return position - 1;
  size_t i = position - 1;
  while (i > 0 && !wstrEndsWord(string[i - 1])) --i;
  return i;
}
