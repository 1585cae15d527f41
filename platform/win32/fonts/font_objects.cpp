// Font objects: CreateFont and its forms, and what a DC's font is called.

#include <algorithm>
#include <cstring>

#include "platform/win32/errors.h"
#include "platform/win32/fonts/font_ansi.h"
#include "platform/win32/fonts/font_dc.h"
#include "platform/win32/fonts/font_match.h"
#include "platform/win32/fonts/fonts.h"

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  fntInstallMetafilePlayers();
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto f = std::make_shared<GdiFont>();
  f->logFont = *font;
  // The face is at most 31 characters and always ends.
  size_t n = 0;
  while (n < LF_FACESIZE - 1 && font->lfFaceName[n]) ++n;
  std::fill(f->logFont.lfFaceName + n, f->logFont.lfFaceName + LF_FACESIZE, u'\0');
  return static_cast<HFONT>(gdiRegister(f));
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LOGFONTW w{};
  std::memcpy(&w, font, offsetof(LOGFONTA, lfFaceName));
  size_t bytes = 0;
  while (bytes < LF_FACESIZE && font->lfFaceName[bytes]) ++bytes;
  std::u16string face = fntFromAnsi(font->lfFaceName, static_cast<int>(bytes));
  std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), w.lfFaceName);
  return CreateFontIndirectW(&w);
}

namespace {
LOGFONTW logFontOf(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                   DWORD underline, DWORD strikeOut, DWORD charset, DWORD outPrecision, DWORD clipPrecision,
                   DWORD quality, DWORD pitchAndFamily) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  return lf;
}
}  // namespace

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charset, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW lf = logFontOf(height, width, escapement, orientation, weight, italic, underline, strikeOut, charset,
                          outPrecision, clipPrecision, quality, pitchAndFamily);
  for (size_t i = 0; face && i < LF_FACESIZE - 1 && face[i]; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charset, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTW lf = logFontOf(height, width, escapement, orientation, weight, italic, underline, strikeOut, charset,
                          outPrecision, clipPrecision, quality, pitchAndFamily);
  std::u16string w = fntFromAnsi(face, face ? static_cast<int>(strnlen(face, LF_FACESIZE)) : 0);
  std::copy_n(w.begin(), std::min<size_t>(w.size(), LF_FACESIZE - 1), lf.lfFaceName);
  return CreateFontIndirectW(&lf);
}

int GetTextFaceW(HDC h, int size, LPWSTR out) {
  std::shared_ptr<GdiDc> dc;
  std::shared_ptr<FntInstance> font;
  if (!fntDcAndFont(h, dc, font)) return 0;
  std::u16string name = fntUtf16(font->faceName());
  if (!out) return static_cast<int>(name.size()) + 1;
  if (size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
  std::copy_n(name.begin(), n, out);
  out[n] = 0;
  return static_cast<int>(n) + 1;
}

int GetTextFaceA(HDC h, int size, LPSTR out) {
  std::shared_ptr<GdiDc> dc;
  std::shared_ptr<FntInstance> font;
  if (!fntDcAndFont(h, dc, font)) return 0;
  std::string name = fntToAnsi(fntUtf16(font->faceName()));
  if (!out) return static_cast<int>(name.size()) + 1;
  if (size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, name.data(), n);
  out[n] = 0;
  return static_cast<int>(n) + 1;
}

int GetTextCharset(HDC h) {
  std::shared_ptr<GdiDc> dc;
  std::shared_ptr<FntInstance> font;
  if (!fntDcAndFont(h, dc, font)) return DEFAULT_CHARSET;
  return font->metrics().tmCharSet;
}
