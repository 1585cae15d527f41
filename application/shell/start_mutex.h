#pragma once
// The start-up mutex "*Quorvel-6-Semaphore*" (per user): held by an instance
// from before its hand-over check until its application object is initialised,
// so that an instance started meanwhile waits for it instead of becoming a
// second first instance.

#include "platform/win32/types.h"

constexpr const char* kStartMutexName = "*Quorvel-6-Semaphore*";
constexpr double kStartWaitSeconds = 60.0;

// Waits while another instance holds the mutex, at most `limitSeconds` from
// `startTime` (oiuCurrentPreciseTime). True when the mutex went away, false
// when the wait timed out.
bool waitForStartingInstance(double startTime, double limitSeconds = kStartWaitSeconds);

// Creates the mutex, owned by this instance; false when that failed.
bool acquireStartMutex();
// Closes it (nothing when not held).
void releaseStartMutex();
bool holdsStartMutex();
