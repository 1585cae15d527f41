#pragma once
// Files and folders beyond C stdio. Paths are POSIX paths; Windows forms with
// backslashes are accepted on input ('\' becomes '/'). Names compare as the file
// system does (case-sensitive). Failures return FALSE, INVALID_HANDLE_VALUE or
// 0 with the Windows error code set.

#include "platform/win32/kernel/handles.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// pattern: a folder and a last component that may hold '*' and '?' ("*.*" is
// every name). The entries come sorted by name, "." and ".." included when
// they match. INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing
// matches, ERROR_PATH_NOT_FOUND when the folder does not exist.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);

// DIRECTORY for folders; READONLY when the owner may not write; NORMAL for a file
// with no other attribute.
DWORD GetFileAttributesA(LPCSTR fileName);
// READONLY clears every write bit; without it (NORMAL) the owner may write again.
// Other attributes have no counterpart and are ignored.
BOOL SetFileAttributesA(LPCSTR fileName, DWORD attributes);

// A read-only file is not deleted (ERROR_ACCESS_DENIED), nor is a folder.
BOOL DeleteFileA(LPCSTR fileName);
BOOL DeleteFileW(LPCWSTR fileName);
// ERROR_ALREADY_EXISTS when the path exists.
BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES attributes);
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES attributes);
BOOL RemoveDirectoryA(LPCSTR pathName);
// Fails with ERROR_ALREADY_EXISTS when the new name exists; a file moves to
// another file system by copying.
BOOL MoveFileA(LPCSTR existingFileName, LPCSTR newFileName);
BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName);
// failIfExists: ERROR_FILE_EXISTS when the new file exists. The copy keeps the
// permission bits of the original.
BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists);

// $TMPDIR (or /tmp) with a trailing '/'. Length without the zero; when size is
// too small, the size needed with the zero.
DWORD GetTempPathA(DWORD size, LPSTR buffer);
// <path>/<up to 3 bytes of prefix><4 hex digits>.TMP into buffer (MAX_PATH
// bytes). unique 0: a number is chosen and the empty file is created, never over
// an existing one; otherwise the name is only formed. Returns the number used.
UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName);

// Files as handles.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

// share modes are not enforced (POSIX has none). CREATE_ALWAYS and OPEN_ALWAYS on
// an existing file succeed with ERROR_ALREADY_EXISTS; CREATE_NEW fails with
// ERROR_FILE_EXISTS. FILE_ATTRIBUTE_READONLY on a new file makes it read-only.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Reads up to bytesToRead; at the end of the file TRUE with fewer (0) bytes read.
// overlapped must be null.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPVOID overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPVOID overlapped);
// The new position's low 32 bits (high ones in *distanceHigh when given).
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod);
DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
