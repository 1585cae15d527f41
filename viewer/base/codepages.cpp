#include "viewer/base/codepages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/win32/nls/nls.h"
#include "platform/win32/utf.h"
#include "viewer/base/legacy_charset.h"
#include "viewer/base/lineends.h"
#include "viewer/base/scripts.h"
#include "viewer/base/strings16.h"

namespace {

size_t inputLength(const char* bytes, size_t length) { return length ? length : (bytes ? std::strlen(bytes) : 0); }

void terminate16(char16_t* out, size_t size) {
  if (out && size >= 2) out[0] = 0;
}

bool isTrailByte(unsigned char b) { return b >= 64 && b <= 252 && b != 127; }

}  // namespace

uint16_t wstrGetProgramScript() { return sysFindScriptOfCodePage(static_cast<uint16_t>(GetACP()), kColumnWindows); }

uint16_t wstrWindowsCodePageOf(uint16_t script) {
  if (!script) script = kScriptWestern;
  uint16_t cp = sysGetScriptCodePage(script, kColumnWindows);
  if (cp == 0) {
    script = kScriptWestern;
    cp = sysGetScriptCodePage(script, kColumnWindows);
  }
  if (cp != kNoCodePage && !IsValidCodePage(cp)) {
    sysSetScriptCodePage(script, kColumnWindows, kNoCodePage);
    cp = kNoCodePage;
  }
  if (cp == kNoCodePage) cp = script == kScriptWestern ? 1252 : wstrWindowsCodePageOf(kScriptWestern);
  return cp;
}

size_t wstrFromCodePage(uint16_t codePage, const char* bytes, char16_t* out, size_t length, size_t size) {
  const size_t n = inputLength(bytes, length);
  if (n == 0 || n > 0x7FFFFFFF) {
    terminate16(out, size);
    return 0;
  }
  const int count = static_cast<int>(n);
  const int needed = MultiByteToWideChar(codePage, MB_PRECOMPOSED, bytes, count, nullptr, 0);
  if (!out || size == 0) return static_cast<size_t>(needed) * 2;
  if (needed <= 0 || size < 2) {
    terminate16(out, size);
    return 0;
  }
  const size_t room = size / 2;  // units, terminator included
  if (static_cast<size_t>(needed) < room) {
    MultiByteToWideChar(codePage, MB_PRECOMPOSED, bytes, count, out, needed);
    out[needed] = 0;
    return static_cast<size_t>(needed) * 2;
  }
  std::u16string all(static_cast<size_t>(needed), u'\0');
  MultiByteToWideChar(codePage, MB_PRECOMPOSED, bytes, count, all.data(), needed);
  // (size - 1) / 2 characters, and never more than the terminator leaves room for.
  const size_t keep = std::min((size - 1) / 2, room - 1);
  std::memcpy(out, all.data(), keep * 2);
  out[keep] = 0;
  return keep * 2;
}

size_t wstrToCodePage(uint16_t codePage, const char16_t* string, char* bytes, size_t size) {
  const size_t n = wstrLength(string);
  if (n == 0 || n > 0x7FFFFFFF) {
    if (bytes && size) bytes[0] = 0;
    return 0;
  }
  auto convert = [&](size_t chars, char* out, int outSize) {
    return WideCharToMultiByte(codePage, 0, string, static_cast<int>(chars), out, outSize, nullptr, nullptr);
  };
  const int needed = convert(n, nullptr, 0);
  if (!bytes || size == 0) return needed > 0 ? static_cast<size_t>(needed) : 0;
  if (needed <= 0) {
    bytes[0] = 0;
    return 0;
  }
  if (static_cast<size_t>(needed) < size) {
    convert(n, bytes, needed);
    bytes[needed] = 0;
    return static_cast<size_t>(needed);
  }
  // Too small: the first (size - 1) / 2 characters, fewer when they still do not fit.
  for (size_t keep = (size - 1) / 2; keep > 0; --keep) {
    const int got = convert(keep, nullptr, 0);
    if (got > 0 && static_cast<size_t>(got) < size) {
      convert(keep, bytes, got);
      bytes[got] = 0;
      return static_cast<size_t>(got);
    }
  }
  bytes[0] = 0;
  return 0;
}

size_t wstrFromAnsi(const char* bytes, char16_t* out, size_t length, size_t size) {
  return wstrFromCodePage(wstrWindowsCodePageOf(wstrGetProgramScript()), bytes, out, length, size);
}

size_t wstrToAnsi(const char16_t* string, char* bytes, size_t size) {
  return wstrToCodePage(wstrWindowsCodePageOf(wstrGetScriptClass(string, 0)), string, bytes, size);
}

size_t wstrFromBytesCp(const char* bytes, char16_t* out, size_t length, size_t size) {
  return wstrFromCodePage(wstrWindowsCodePageOf(kScriptLatinExtended), bytes, out, length, size);
}

size_t wstrToBytesCp(const char16_t* string, char* bytes, size_t size) {
  return wstrToCodePage(wstrWindowsCodePageOf(kScriptLatinExtended), string, bytes, size);
}

size_t wstrFromShiftJis(const char* bytes, char16_t* out, size_t length, size_t size) {
  return wstrFromCodePage(932, bytes, out, length, size);
}

size_t wstrToShiftJis(const char16_t* string, char* bytes, size_t size) {
  return wstrToCodePage(932, string, bytes, size);
}

size_t wstrFromUtf8(const char* bytes, char16_t* out, size_t length, size_t size) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  size_t end = length ? length : (bytes ? std::strlen(bytes) : 0);
  if (const void* nul = end ? std::memchr(in, 0, end) : nullptr) end = static_cast<const unsigned char*>(nul) - in;
  const size_t room = out && size >= 2 ? size / 2 - 1 : 0;  // units before the terminator
  size_t written = 0;
  bool full = false;
  size_t i = 0;
  while (i < end) {
    const UtfDecoded d = utfDecodeUtf8(in + i, end - i);
    if (d.step == UtfStep::kTruncated) break;  // the sequence runs past the end
    char16_t units[2];
    const size_t n = utfEncodeUtf16(d.c, units);
    // Never half a pair: once a character does not fit, the output is full.
    if (!full && written + n <= room) {
      for (size_t k = 0; k < n; ++k) out[written++] = units[k];
    } else {
      full = true;
    }
    i += d.used;
  }
  if (out && size >= 2) out[written] = 0;
  return i * 2;
}

size_t wstrFromLegacyBytes(const char* bytes, char16_t* out, size_t length, size_t size) {
  const size_t n = inputLength(bytes, length);
  if (!out || size == 0) return n * 2;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  std::string expanded(n + strCountLegacyExtra(in, n) + 1, '\0');
  const size_t len = strFromLegacyBytes(in, expanded.data(), n);
  return wstrFromBytesCp(expanded.data(), out, len, size);
}

size_t wstrToLegacyBytes(const char16_t* string, char* bytes, size_t n) {
  const size_t needed = wstrToBytesCp(string, nullptr, 0);
  if (!bytes || n == 0) return needed;
  std::string windows(needed + 1, '\0');
  wstrToBytesCp(string, windows.data(), windows.size());
  return strToLegacyBytes(windows.data(), reinterpret_cast<unsigned char*>(bytes), n - 1);
}

size_t wstrToBytesByMode(const char16_t* string, char* bytes, size_t size, int mode, bool convertLineEnds) {
  if (mode < kTextModeLegacy || mode > kTextModeWindowsLF) {
    if (bytes && size) bytes[0] = 0;
    return 0;
  }
  const size_t needed = mode == kTextModeLegacy ? wstrToLegacyBytes(string, nullptr, 0) : wstrToBytesCp(string, nullptr, 0);
  // Room for every line end to double.
  std::string text(needed * 2 + 1, '\0');
  if (mode == kTextModeLegacy) wstrToLegacyBytes(string, text.data(), needed + 1);
  else wstrToBytesCp(string, text.data(), needed + 1);
  if (convertLineEnds) {
    const int16_t lineEnd = mode == kTextModeLegacy ? kLineEndCR : mode == kTextModeWindowsCRLF ? kLineEndCRLF : kLineEndLF;
    strConvertLineEndsTo(text.data(), text.size(), lineEnd);
  }
  size_t len = std::strlen(text.c_str());
  if (!bytes || size == 0) return len;
  if (len >= size) len = size - 1;
  std::memcpy(bytes, text.data(), len);
  bytes[len] = 0;
  return len;
}

size_t wstrFromBytesByMode(const char* bytes, char16_t* out, size_t size, int mode) {
  size_t len = 0;
  if (mode == kTextModeLegacy) len = wstrFromLegacyBytes(bytes, out, 0, size);
  else if (mode == kTextModeWindowsCRLF || mode == kTextModeWindowsLF) len = wstrFromBytesCp(bytes, out, 0, size);
  if (out && size >= 2) {
    wstrNormalizeLineEnds(out);
    len = wstrLength(out) * 2;
  }
  return len;
}

char16_t wstrCharFromBytes(const char* bytes, char16_t* out) {
  const uint16_t cp = sysGetProgramCodePage(0, 1);
  const auto first = static_cast<unsigned char>(bytes[0]);
  const int n = IsDBCSLeadByteEx(cp, first) && bytes[1] ? 2 : 1;
  char16_t units[4];
  const int got = first ? MultiByteToWideChar(cp, MB_PRECOMPOSED, bytes, n, units, 4) : 0;
  const char16_t c = got == 1 ? units[0] : 0;
  if (out) *out = c;
  return c;
}

int sysIsDbcsCharAt(const char* text, size_t index, uint16_t scriptWord) {
  const uint16_t cp = sysGetProgramCodePage(scriptWord & 0xFF00, scriptWord & 0x00FF);
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < index && t[i]) {
    if (IsDBCSLeadByteEx(cp, t[i]) && isTrailByte(t[i + 1])) {
      if (i + 1 == index) return 1;
      i += 2;
    } else {
      ++i;
    }
  }
  return t[index] && IsDBCSLeadByteEx(cp, t[index]) ? -1 : 0;
}
