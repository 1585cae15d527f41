#pragma once
// Named file mappings over the page file: memory shared by the processes of the
// user that create or open the same name.
//
// Only mappings of INVALID_HANDLE_VALUE are supported (the callers share memory,
// they do not map files). A second CreateFileMappingA of a name that exists
// returns a handle on the existing mapping, with its size, and sets
// ERROR_ALREADY_EXISTS. The memory goes away when the last handle and the last
// view are closed in every process. Views are mapped shared: a write through one
// is seen at once through every other view, in this process or another.

#include "platform/win32/kernel/handles.h"

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD PAGE_WRITECOPY = 0x08;

constexpr DWORD FILE_MAP_COPY = 0x0001;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

constexpr DWORD ERROR_INVALID_ADDRESS = 487;
constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;

// file must be INVALID_HANDLE_VALUE; the size (high:low) must not be 0. name may
// be null for memory only this process sees. Null with the last error set on
// failure; on success the last error is ERROR_ALREADY_EXISTS or 0.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name);
// Null with ERROR_FILE_NOT_FOUND when no process holds the name.
HANDLE OpenFileMappingA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);

// Maps bytes (0 = up to the end) from the offset, which must be a multiple of
// 65536. FILE_MAP_READ alone maps read-only; FILE_MAP_COPY alone privately. The view
// keeps the mapping alive after its handle is closed.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow,
                     SIZE_T bytesToMap);
// FALSE with ERROR_INVALID_ADDRESS for an address that is not the start of a view.
BOOL UnmapViewOfFile(LPCVOID baseAddress);
