#pragma once
// UTF-8 to and from UTF-16 into a sink, by the platform's one codec
// (platform/win32/utf.h) and its rules: overlong forms, surrogates
// and values past U+10FFFF are invalid; each maximal invalid part reads as one
// U+FFFD, and an unpaired surrogate is written as U+FFFD.

#include <cstddef>

#include "platform/win32/nls/nls_sink.h"
#include "platform/win32/types.h"

namespace nls {

enum class Outcome { kDone, kInvalid, kFull };

// With `strict`, stops at the first invalid sequence with kInvalid.
Outcome utf8ToUtf16(const BYTE* in, size_t n, Sink<char16_t>& out, bool strict);
Outcome utf16ToUtf8(const char16_t* in, size_t n, Sink<char>& out, bool strict);

}  // namespace nls
