#pragma once
// The writers of the reply area. Each reply replaces the one before; without a
// mapped view every writer does nothing.

#include <cstddef>
#include <cstdint>

// The largest payload: the length word and the payload fill the whole mapping.
constexpr size_t kMaxReplyPayload = 40960 - 4;
constexpr size_t kPathReplySize = 1024;
constexpr size_t kPathReplyUnits = kPathReplySize / 2 - 1;  // 511 characters and the terminator

// Writes `length` bytes as the reply, under the mutex (a wait that times out
// still writes). A payload that does not fit the mapping is refused with a
// debugger text and the reply area keeps what it held. True when written.
bool reqWriteSharedRecord(const void* data, size_t length);
// The 60-byte header of a request with `result` in word 8.
bool reqWriteHeaderReply(const uint8_t* record, uint32_t result);
// The first 60 bytes of a record.
bool reqWriteShortReply(const uint8_t* record);
// A whole 8320-byte command record.
bool reqWriteCommandReply(const uint8_t* record);
// A 16-bit path in a zero-filled 1024-byte reply; null writes an empty path. A
// path of more than 511 characters does not fit: an empty path is written and
// the answer is false, so that no client acts on a cut name.
bool reqWritePathReply(const char16_t* path);
// The busy marker (low byte of `on` non-zero) or the idle marker.
void reqSetBusy(uint32_t on);
void reqCopyRequestHeader(const uint8_t* source, uint8_t* destination);
