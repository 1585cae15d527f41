#pragma once
// Packs in handles: the flat form (pack.h) held in a framework handle, read and
// changed in place. Results are BYTE flags (0 = failure: no such item, another
// kind, or a handle that holds no good pack). Readers take blocks in either byte
// order; writers and list pointers want host order (upkSwap first).

#include "platform/orvik/memory.h"
#include "platform/orvik/pack.h"

// New empty packs; nullptr when out of memory.
Handle upkNewRec(DWORD type = kPackTypeRecord);
Handle upkNewList(DWORD type = kPackTypeList);
Handle upkNewFromPack(const CPack& pack);
// Reads the handle's pack; false when it holds none.
bool upkLoad(Handle h, CPack& out);
// Replaces the handle's bytes by the pack in host order.
BYTE upkStore(Handle h, const CPack& pack);

// Byte order: with `fromOther` 1 the block is brought to host order, with 0 to
// the exchange order (for storing). 0 for a bad block.
BYTE upkSwap(Handle h, BYTE fromOther);
BYTE upkIsPack(Handle h);
BYTE upkGetPackType(Handle h, DWORD* type);
BYTE upkIsList(Handle h);
long upkCountItems(Handle h);  // -1 for a bad block

// Records.
BYTE upkRecHasKey(Handle h, DWORD key);
BYTE upkRecGetLong(Handle h, DWORD key, LONG* out);
BYTE upkRecGetBool(Handle h, DWORD key, BYTE* out);
// Latin-1 text, 0-terminated and cut to `size` - 1.
BYTE upkRecGetIsoString(Handle h, DWORD key, char* buf, size_t size);
// The item's data (or its nested pack's block) as a new handle.
BYTE upkRecGetHdl(Handle h, DWORD key, Handle* out);
// The nested pack of a key as a new handle.
BYTE upkRecGetPack(Handle h, DWORD key, Handle* out);
BYTE upkRecPutLong(Handle h, DWORD key, LONG value);
BYTE upkRecPutBool(Handle h, DWORD key, BYTE value);
BYTE upkRecPutIsoString(Handle h, DWORD key, const char* latin1);
BYTE upkRecPutData(Handle h, DWORD key, DWORD type, const void* data, size_t size);
BYTE upkRecPutPack(Handle h, DWORD key, Handle pack);
BYTE upkRecDelete(Handle h, DWORD key);

// The callback of the enumerations: key (0 in lists), type, size, data (host
// order), context. It returns 1 to go on; 0 stops, and the enumeration gives 0.
using upkEnumProc = long (*)(DWORD key, DWORD type, size_t size, const void* data, void* context);
BYTE upkRecEnumerate(Handle h, upkEnumProc proc, void* context);

// Lists (positions from 0).
BYTE upkListAppend(Handle h, DWORD type, const void* data, size_t size);
BYTE upkListAppendPack(Handle h, Handle pack);
BYTE upkListGetIndPack(Handle h, long index, Handle* out);
// A pointer into the handle's bytes at the item's data, valid until the handle
// changes; the block must be in host order.
BYTE upkListGetIndPtr(Handle h, long index, const void** data, size_t* size, DWORD* type);
BYTE upkListDeleteInd(Handle h, long index);
BYTE upkListEnumerate(Handle h, upkEnumProc proc, void* context);
