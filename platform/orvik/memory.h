#pragma once
// Handles and pointers of the framework: resizable blocks and plain blocks.
//
// A Handle points at the block's data pointer, so *h is the data; the data may
// move when the block is resized, unless the handle is locked, and then the
// resize fails. Blocks come zero-filled. Results are BYTE flags where the
// callers test a byte (0 = failure); nothing here records an error, the callers
// report error 1000 after a failed allocation.

#include <cstddef>
#include <cstdint>

#include "platform/win32/types.h"

using Handle = uint8_t**;
using Ptr = void*;

// Handles.
constexpr long kHdlClear = 2;  // flag of ommNewHdl: zero-fill (blocks are always zeroed)
Handle ommNewHdl(size_t size, long flags = 0);
BYTE ommResizeHdl(Handle h, size_t size);
size_t ommGetHdlSize(Handle h);
// Locks (1) or unlocks (0) a handle; the previous lock state.
BYTE ommSetHdlLock(Handle h, BYTE lock);
BYTE ommGetHdlLock(Handle h);
void ommDisposeHdl(Handle h);

// Pointers.
BYTE ommNewPtr(size_t size, Ptr* out);
size_t ommGetPtrSize(Ptr p);
void ommDisposePtr(Ptr p);

// Byte utilities.
// <0, 0, >0 as memcmp; a shorter block that is a prefix compares less.
int ummCompareBytes(const void* a, size_t aSize, const void* b, size_t bSize);
void ummClearBytes(void* p, size_t size);
void ummInvertBytes(void* p, size_t size);
// Bits count from the most significant bit of byte 0.
void ummSetBit(void* p, size_t bit);
void ummClearBit(void* p, size_t bit);
BYTE ummTestBit(const void* p, size_t bit);
// Appends bytes to a handle; 0 when it cannot grow.
BYTE ummAppendPtrToHdl(const void* data, size_t size, Handle h);
Handle ummNewHdlFromPtr(const void* data, size_t size);
Handle ummNewHdlFromHdl(Handle h);
// Hex digits to bytes: at most `size` bytes; the count written, or -1 for bad text.
long ummHex2Bin(const char* hex, void* out, size_t size);

// Whether the memory the process freed goes back to the system by itself
// (nonzero, the default) or stays with the process for its next blocks (0):
// the heap's top is given back once this much of it is free, or never.
constexpr size_t kAutomaticCollectionThreshold = 128 * 1024;
void setAutomaticGarbageCollection(long on);
long getAutomaticGarbageCollection();
