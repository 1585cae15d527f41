#pragma once
// COM on a thread: CoInitialize/CoInitializeEx count the calls of the thread
// (S_OK the first time, S_FALSE after), CoUninitialize undoes one. Creating
// objects needs an initialised thread (CO_E_NOTINITIALIZED otherwise). The
// concurrency model is recorded, not enforced: every object here is free-threaded.

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize();
bool comThreadInitialized();

// A new random GUID (version 4).
HRESULT CoCreateGuid(GUID* out);

// Task memory, for blocks that cross interfaces.
LPVOID CoTaskMemAlloc(SIZE_T size);
void CoTaskMemFree(LPVOID block);
