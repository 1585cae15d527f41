#pragma once
// FILETIME (100-ns ticks since 1601-01-01 UTC) from and to POSIX time (inside the layer).

#include <cstdint>
#include <ctime>

#include "platform/win32/types.h"

namespace krn {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kSecondsFrom1601To1970 = 11644473600;

inline FILETIME fileTimeFromTicks(uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}
inline uint64_t ticksOf(const FILETIME& t) {
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}
inline FILETIME fileTimeFromUnix(const timespec& ts) {
  int64_t ticks = (static_cast<int64_t>(ts.tv_sec) + kSecondsFrom1601To1970) * kTicksPerSecond + ts.tv_nsec / 100;
  return fileTimeFromTicks(ticks < 0 ? 0 : static_cast<uint64_t>(ticks));
}

}  // namespace krn
