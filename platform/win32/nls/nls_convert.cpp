// MultiByteToWideChar and WideCharToMultiByte.
#include <cstring>

#include "platform/win32/nls/nls.h"
#include "platform/win32/nls/nls_best_fit.h"
#include "platform/win32/nls/nls_codepage.h"
#include "platform/win32/nls/nls_page_id.h"
#include "platform/win32/nls/nls_utf8.h"

namespace nls {
namespace {

Outcome decodeTable(const CodePage& cp, const BYTE* in, size_t n, Sink<char16_t>& out, bool strict) {
  size_t i = 0;
  while (i < n) {
    const BYTE b = in[i];
    char16_t c;
    if (cp.lead[b]) {
      if (i + 1 < n && cp.trail[in[i + 1]]) {
        c = cp.decodePair(b, in[i + 1]);
        i += 2;
      } else {
        c = kUnmapped;  // a lead byte without its trail byte: the next byte stands alone
        i += 1;
      }
    } else {
      c = cp.single[b];
      i += 1;
    }
    if (c == kUnmapped) {
      if (strict) return Outcome::kInvalid;
      c = cp.defaultChar;
    }
    if (!out.put(c)) return Outcome::kFull;
  }
  return Outcome::kDone;
}

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

Outcome encodeTable(const CodePage& cp, const char16_t* in, size_t n, Sink<char>& out, bool bestFitAllowed,
                    const char* defaultBytes, size_t defaultLen, bool& usedDefault) {
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = in[i];
    uint16_t code = kNoBytes;
    if (isHigh(c) && i + 1 < n && isLow(in[i + 1])) {
      ++i;  // no page here holds characters past U+FFFF: the pair becomes one default character
    } else {
      code = cp.encode[c];
      if (code == kNoBytes && bestFitAllowed)
        if (char16_t fit = bestFit(c)) code = cp.encode[fit];
    }
    bool ok;
    if (code == kNoBytes) {
      usedDefault = true;
      ok = out.put(defaultBytes, defaultLen);
    } else if (code < 0x100) {
      ok = out.put(static_cast<char>(code));
    } else {
      ok = out.put(static_cast<char>(code >> 8), static_cast<char>(code & 0xFF));
    }
    if (!ok) return Outcome::kFull;
  }
  return Outcome::kDone;
}

int finish(Outcome outcome, size_t count) {
  switch (outcome) {
    case Outcome::kDone: return static_cast<int>(count);
    case Outcome::kFull: SetLastError(ERROR_INSUFFICIENT_BUFFER); return 0;
    case Outcome::kInvalid: SetLastError(ERROR_NO_UNICODE_TRANSLATION); return 0;
  }
  return 0;
}

int fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace
}  // namespace nls

using namespace nls;

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int byteCount, LPWSTR wide, int wideSize) {
  if (!bytes || byteCount == 0 || byteCount < -1 || wideSize < 0 || (wideSize > 0 && !wide))
    return fail(ERROR_INVALID_PARAMETER);
  const UINT id = pageId(codePage);
  const CodePage* cp = id == CP_UTF8 ? nullptr : nls::codePage(id);
  if (id != CP_UTF8 && !cp) return fail(ERROR_INVALID_PARAMETER);
  if (id == CP_UTF8 ? (flags & ~MB_ERR_INVALID_CHARS) != 0
                    : (flags & ~(MB_PRECOMPOSED | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS)) != 0)
    return fail(ERROR_INVALID_FLAGS);

  const size_t n = byteCount == -1 ? std::strlen(bytes) + 1 : static_cast<size_t>(byteCount);
  const auto* in = reinterpret_cast<const BYTE*>(bytes);
  const bool strict = flags & MB_ERR_INVALID_CHARS;
  Sink<char16_t> out(wide, static_cast<size_t>(wideSize));
  Outcome r = cp ? decodeTable(*cp, in, n, out, strict) : utf8ToUtf16(in, n, out, strict);
  return finish(r, out.count());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR bytes, int byteSize,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  if (!wide || wideCount == 0 || wideCount < -1 || byteSize < 0 || (byteSize > 0 && !bytes))
    return fail(ERROR_INVALID_PARAMETER);
  const UINT id = pageId(codePage);
  size_t n = 0;
  if (wideCount == -1) {
    while (wide[n]) ++n;
    ++n;
  } else {
    n = static_cast<size_t>(wideCount);
  }
  Sink<char> out(bytes, static_cast<size_t>(byteSize));

  if (id == CP_UTF8) {
    if (defaultChar || usedDefaultChar) return fail(ERROR_INVALID_PARAMETER);
    if (flags & ~WC_ERR_INVALID_CHARS) return fail(ERROR_INVALID_FLAGS);
    const Outcome r = utf16ToUtf8(wide, n, out, flags & WC_ERR_INVALID_CHARS);
    return finish(r, out.count());
  }
  const CodePage* cp = nls::codePage(id);
  if (!cp) return fail(ERROR_INVALID_PARAMETER);
  if (flags & ~(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS))
    return fail(ERROR_INVALID_FLAGS);

  // The replacement: the caller's (two bytes when it starts with a lead byte of
  // a double-byte page) or the page's own.
  char fallback[2] = {static_cast<char>(cp->defaultByte), 0};
  size_t fallbackLen = 1;
  if (defaultChar) {
    fallback[0] = defaultChar[0];
    if (cp->doubleByte && cp->lead[static_cast<BYTE>(defaultChar[0])] && defaultChar[1]) {
      fallback[1] = defaultChar[1];
      fallbackLen = 2;
    }
  }
  bool used = false;
  Outcome r = encodeTable(*cp, wide, n, out, !(flags & WC_NO_BEST_FIT_CHARS), fallback, fallbackLen, used);
  if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
  return finish(r, out.count());
}
