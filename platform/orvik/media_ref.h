#pragma once
// Media references: where a file lives, as seen by one or more resolvers. A
// media reference is a pack (in a handle) of type 'MRef':
//
//   'ORes'  Byte[16]  the owning resolver's key (optional)
//   'Slts'  Pack      a list of slot records, each:
//              'RKey' Byte[16]  the resolver key
//              'Volm' IChr      the volume name (Latin-1)
//              'Fldr' Pack      a list of IChr folder names, outermost first
//              'File' IChr      the file name
//
// Resolver keys are GUIDs in big-endian field order (Data1, Data2 and Data3
// most significant byte first, then Data4): the 16 bytes as stored. Slots are
// numbered from 0. Names are given as 0-terminated Latin-1 texts cut to the
// buffer. Results are BYTE flags (0 = failure).

#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/orvik/memory.h"

constexpr DWORD kMediaRefType = 0x4D526566;  // 'MRef'

struct umrResolverKey {
  BYTE bytes[16];
};

umrResolverKey umrKeyFromGuid(const GUID& guid);

// Building.
Handle umrNewMediaRef();
BYTE umrSetOwningResolverKey(Handle ref, const umrResolverKey& key);
// Appends a slot; its number in *slot.
BYTE umrAddSlot(Handle ref, const umrResolverKey& key, const std::string& volume,
                const std::vector<std::string>& folders, const std::string& file, long* slot);

// Reading.
BYTE umrGetOwningResolverKey(Handle ref, umrResolverKey* key);
BYTE umrGetKeyMediaRefSlot(Handle ref, const umrResolverKey& key, long* slot);
long umrCountMediaRefSlots(Handle ref);  // -1 for a handle that holds no media reference
BYTE umrGetNthMediaRefSlot(Handle ref, long n, long* slot);
BYTE umrGetNthMediaRefSlotKey(Handle ref, long n, umrResolverKey* key);
BYTE umrSlotGetFileName(Handle ref, long slot, char* buffer, size_t size);
BYTE umrSlotGetVolumeName(Handle ref, long slot, char* buffer, size_t size);
BYTE umrSlotCountFolders(Handle ref, long slot, long* count);
BYTE umrSlotGetNthFolderName(Handle ref, long slot, long n, char* buffer, size_t size);
