#pragma once
// The font and text layer: font enumeration, font objects, metrics, glyph
// outlines and text output on every kind of DC (window and memory DCs,
// enhanced metafiles, PostScript printer DCs). Face names resolve through an
// alias table ("Arial" -> Liberation Sans, ...) and fontconfig; FreeType reads
// the files. Failures return the GDI failure value of each call and set the
// last error; unknown faces get the default font.

#include "platform/win32/fonts/font_types.h"
#include "platform/win32/gdi/gdi.h"

// ---- enumeration -------------------------------------------------------------------------------
// An empty face lists every family once; a face lists that family's styles.
int EnumFontFamiliesExA(HDC dc, LOGFONTA* font, FONTENUMPROCA proc, LPARAM data, DWORD flags);
int EnumFontFamiliesExW(HDC dc, LOGFONTW* font, FONTENUMPROCW proc, LPARAM data, DWORD flags);

// ---- font objects ---------------------------------------------------------------------------------
HFONT CreateFontIndirectA(const LOGFONTA* font);
HFONT CreateFontIndirectW(const LOGFONTW* font);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charset, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR face);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charset, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face);

// ---- metrics ---------------------------------------------------------------------------------------
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* out);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* out);
// Returns the bytes needed (size 0 or null buffer), the bytes written, or 0.
UINT GetOutlineTextMetricsA(HDC dc, UINT size, OUTLINETEXTMETRICA* out);
UINT GetOutlineTextMetricsW(HDC dc, UINT size, OUTLINETEXTMETRICW* out);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* out);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* out);
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, INT* out);
BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, INT* out);
int GetTextFaceA(HDC dc, int size, LPSTR out);
int GetTextFaceW(HDC dc, int size, LPWSTR out);
int GetTextCharset(HDC dc);
// A table of the font file by tag (bytes in file order, 'name' = 0x656D616E), 0 = the whole file.
DWORD GetFontData(HDC dc, DWORD table, DWORD offset, LPVOID buffer, DWORD size);
// The tag value GetFontData takes for a four-letter table name.
constexpr DWORD fntTableTag(const char (&name)[5]) {
  return static_cast<DWORD>(static_cast<BYTE>(name[0])) | static_cast<DWORD>(static_cast<BYTE>(name[1])) << 8 |
         static_cast<DWORD>(static_cast<BYTE>(name[2])) << 16 | static_cast<DWORD>(static_cast<BYTE>(name[3])) << 24;
}

// ---- glyph outlines --------------------------------------------------------------------------------
DWORD GetGlyphOutlineA(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, LPVOID buffer,
                       const MAT2* matrix);
DWORD GetGlyphOutlineW(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, LPVOID buffer,
                       const MAT2* matrix);
inline DWORD GetGlyphOutline(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, LPVOID buffer,
                             const MAT2* matrix) {
  return GetGlyphOutlineA(dc, ch, format, metrics, size, buffer, matrix);
}

// ---- text output -----------------------------------------------------------------------------------
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);

// Installs the players of this layer's metafile records (text) into the GDI
// layer. Every call above does it on first use; a program that only plays
// metafiles calls it once before playing.
void fntInstallMetafilePlayers();
