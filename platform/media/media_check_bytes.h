#pragma once
// Check bytes: the patterns by which the media types are recognised from a
// file's first bytes, as strings of quadruples "offset, cb, mask, val" separated
// by commas (offset and cb decimal, a negative offset counting back from the
// end; mask and val cb bytes in hex each, a mask of fewer digits meaning none;
// a mask byte of 0 lets any data byte pass). Every quadruple of a string must
// match; a string without any matches. A malformed quadruple (bad digits, a
// count beyond the data, a value of the wrong length) does not match, and no
// byte outside the data is ever read.

#include <cstddef>
#include <cstdint>

#include "platform/orvik/data_stream.h"

namespace media {

// The bytes [0, firstCount) of the stream are in `first` already; others are
// read from the stream (null: they are not there). `size` is the stream's size.
bool checkBytesMatch(IDataStream* stream, uint64_t size, const uint8_t* first, size_t firstCount, const char* string);

// Tests the data against every check-byte entry of the registry's "Media Type"
// key (HKEY_CLASSES_ROOT): major types and their subtypes whose key names begin
// with "{", values whose names begin with a digit. True at the first match.
bool MatchMediaTypeCheckBytes(IDataStream* stream);

}  // namespace media
