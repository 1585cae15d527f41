#pragma once
// Helpers shared by the file-stream sources. Internal to the base library.

#include <string>

#include "viewer/base/filestream.h"

namespace fsinternal {

// The native name of the stream's path; false when the path is unusable.
bool nativePath(const FileStream* stream, std::string* out);
inline bool hasReadBuffer(const FileStream* s) { return s->buffer.mode != kBufferNone && s->buffer.reading; }
inline bool hasWriteBuffer(const FileStream* s) { return s->buffer.mode != kBufferNone && !s->buffer.reading; }
// One byte for the line readers, and giving it back.
Result getByte(FileStream* stream, uint8_t* c);
void ungetByte(FileStream* stream, uint8_t c);

}  // namespace fsinternal
