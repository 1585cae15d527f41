/*
 * Both directions decode one character, encode it into a small local array and hand it to the sink
 * as a group, so a full sink never holds half a character.
 */
#include "platform/win32/nls/nls_utf8.h"

#include "platform/win32/utf.h"

namespace nls {

Outcome utf8ToUtf16(const BYTE* in, size_t n, Sink<char16_t>& out, bool strict) {
  for (size_t i = 0; i < n;) {
    const UtfDecoded d = utfDecodeUtf8(in + i, n - i);
    if (d.step != UtfStep::kChar && strict) return Outcome::kInvalid;
    char16_t units[2];
    if (!out.put(units, utfEncodeUtf16(d.c, units))) return Outcome::kFull;
    // Advances by what the decoder consumed, which varies with the character.
    i += d.used;
  }
  return Outcome::kDone;
}

Outcome utf16ToUtf8(const char16_t* in, size_t n, Sink<char>& out, bool strict) {
  for (size_t i = 0; i < n;) {
    const UtfDecoded d = utfDecodeUtf16(in + i, n - i);
    if (d.step != UtfStep::kChar && strict) return Outcome::kInvalid;
    char bytes[4];
    if (!out.put(bytes, utfEncodeUtf8(d.c, bytes))) return Outcome::kFull;
    i += d.used;
  }
  return Outcome::kDone;
}

}  // namespace nls
