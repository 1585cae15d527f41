#pragma once
// Mutexes, named across the processes of the user.
//
// A mutex is owned by a thread and is recursive: every successful wait must be
// matched by a ReleaseMutex of the same thread. A named mutex is shared by every
// process that creates or opens the same name ("Local\" and "Global\" prefixes
// are accepted and ignored); a second CreateMutex of a name that exists returns
// a handle on it and sets ERROR_ALREADY_EXISTS. When the owning process dies
// holding it, the next waiter gets WAIT_ABANDONED and owns it.
//
// Names may hold any character except '/' and "..", up to MAX_PATH bytes.

#include "platform/win32/kernel/handles.h"

constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001u;
constexpr DWORD MUTEX_MODIFY_STATE = 0x00000001u;

// name may be null (a mutex of this process only). Null with the last error set
// on failure; on success the last error is ERROR_ALREADY_EXISTS or 0.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
// Null with ERROR_FILE_NOT_FOUND when no process holds the name.
HANDLE OpenMutexA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);
