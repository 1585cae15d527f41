#pragma once
// Kernel handles and waits.
//
// Mutexes, file mappings, processes, find handles and files are kernel objects;
// their handles are ids from one per-process table, never pointers. A handle
// that was closed, never issued, or belongs to another table gives FALSE (or
// WAIT_FAILED) with ERROR_INVALID_HANDLE.

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000u;
constexpr DWORD WAIT_ABANDONED = 0x00000080u;
constexpr DWORD WAIT_ABANDONED_0 = WAIT_ABANDONED;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

constexpr DWORD SYNCHRONIZE = 0x00100000u;
constexpr DWORD STANDARD_RIGHTS_REQUIRED = 0x000F0000u;

BOOL CloseHandle(HANDLE object);

// Mutexes are acquired (WAIT_OBJECT_0, or WAIT_ABANDONED when the previous owner
// died holding it); processes are signalled once they exited. timeout in ms or
// INFINITE.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);

// waitAll FALSE: WAIT_OBJECT_0 + i (or WAIT_ABANDONED_0 + i) for the first object
// i that is signalled. waitAll TRUE: WAIT_OBJECT_0 once every object is; the
// objects are taken one after the other, and on a timeout the mutexes already
// taken are released again.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);
