#pragma once
// Global memory blocks, as the clipboard, drag and drop and the printer set-up
// hand them around. A moveable block's HGLOBAL is an id that GlobalLock turns
// into its address; a fixed block's HGLOBAL is its address.

#include "platform/win32/types.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Null with ERROR_NOT_ENOUGH_MEMORY when the block cannot be had.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// GMEM_MOVEABLE may give a new address; the handle of a moveable block stays.
HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
// Null on success; the handle itself (ERROR_INVALID_HANDLE) when it is not a block.
HGLOBAL GlobalFree(HGLOBAL memory);
LPVOID GlobalLock(HGLOBAL memory);
// TRUE while the block is still locked; FALSE with ERROR_SUCCESS once unlocked,
// ERROR_NOT_LOCKED when it was not locked.
BOOL GlobalUnlock(HGLOBAL memory);
// The size asked for; 0 for a handle that is not a block.
SIZE_T GlobalSize(HGLOBAL memory);

constexpr DWORD ERROR_NOT_LOCKED = 158;
