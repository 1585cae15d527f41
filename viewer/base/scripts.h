#pragma once
// Scripts and their code pages: the nine-row script table that every 8-bit
// conversion consults, the Unicode ranges that tell the script of a
// character, and the word breaks that follow from them.

#include <cstddef>
#include <cstdint>

constexpr uint16_t kScriptWestern = 256;
constexpr uint16_t kScriptLatinExtended = 512;
constexpr uint16_t kScriptGreek = 768;
constexpr uint16_t kScriptCyrillic = 1024;
constexpr uint16_t kScriptHebrew = 1280;
constexpr uint16_t kScriptArabic = 1536;
constexpr uint16_t kScriptKorean = 1792;
constexpr uint16_t kScriptSimplifiedChinese = 2048;
constexpr uint16_t kScriptJapanese = 2304;

// A code-page field that names no code page of its family.
constexpr uint16_t kNoCodePage = 65280;

// Column selectors.
constexpr uint16_t kColumnLegacy = 16;   // the legacy platform (Macintosh) code page
constexpr uint16_t kColumnWindows = 32;  // the Windows ANSI code page
constexpr uint16_t kColumnOem = 64;

struct ScriptTableRow {
  uint16_t script;
  uint16_t windows;
  uint16_t legacy;
  uint16_t oem;
};
constexpr int kScriptTableRows = 9;
const ScriptTableRow* sysGetScriptTable();

// The selected field of a script's row (16 legacy, 64 OEM, otherwise Windows);
// 0 when no row has the script.
uint16_t sysGetScriptCodePage(uint16_t script, uint16_t selector);
// Overwrites one field (selector 16, 32 or 64); anything else changes nothing.
void sysSetScriptCodePage(uint16_t script, uint16_t selector, uint16_t value);
// Mode bit 2: the Windows code page of script 256; else mode bit 1: the
// Windows code page of the keyboard script; else the selected field. A result
// of 0 falls back to the Windows code page of script 256.
uint16_t sysGetProgramCodePage(uint16_t script, uint16_t mode);
// The script of a code page: mode bit 16 searches the legacy column, else bit
// 32 the Windows column; 0 when none matches; neither bit gives 256.
uint16_t sysFindScriptOfCodePage(uint16_t codePage, uint16_t mode);
// Restores the table's initial values.
void sysResetScriptTable();

// The same table under the names the raster layer knows it by.
// imgFindColorTableId: as sysFindScriptOfCodePage, and mode 64 finds the
// first row whose OEM code page shares a bit with the value.
uint16_t imgFindColorTableId(uint16_t value, uint16_t mode);
inline uint16_t imgGetStandardColorTable(uint16_t script, uint16_t mode) { return sysGetScriptCodePage(script, mode); }
inline uint16_t imgGetColorTableForMode(uint16_t script, uint16_t mode) { return sysGetProgramCodePage(script, mode); }
inline void imgSetColorTableAlias(uint16_t script, uint16_t selector, uint16_t value) {
  sysSetScriptCodePage(script, selector, value);
}

// The keyboard's script id, kept for the whole program (set at start-up and
// when the input language changes).
uint16_t appGetKeyboardCodePage();
void appSetKeyboardCodePage(uint16_t script);

// The script class of one character (0: no script).
uint16_t wstrGetCharScriptClass(char16_t c);
// The highest class among the first n characters (0 = the whole string).
uint16_t wstrGetScriptClass(const char16_t* string, size_t n);
// True when the character ends a word (blanks, tabs, and every character of
// the CJK scripts or of no script, except the word-start characters).
bool wstrEndsWord(char16_t c);
// The next (forward) or previous word boundary from a position.
size_t wstrFindWordBoundary(const char16_t* string, size_t length, size_t position, bool forward);
