#pragma once
// The description text of an ICC colour profile: its "desc" tag
// (textDescriptionType: the ASCII text, replaced by the Unicode text when the
// tag has one) or "mluc" tag (multiLocalizedUnicodeType: the first record's
// text, whatever its language). All numbers big-endian.

#include <cstdint>

#include "platform/orvik/xstring.h"

class CBaseDL;

// 1 when the bytes of a description tag give a non-empty text (in `out`).
long readProfileDescription(const void* bytes, uint32_t count, CXString& out);
// The same from a reader at the start of a tag's data.
long readProfileTextTag(CBaseDL& reader, CXString& out);
