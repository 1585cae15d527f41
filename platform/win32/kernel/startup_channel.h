#pragma once
// What a parent hands to a child it starts (inside the layer): the start-up
// show state and the write end of the input-idle pipe, passed in two
// environment variables that the child reads once and removes.

#include "platform/win32/types.h"

namespace krn {

constexpr const char* kStartupInfoVariable = "ORVIK_STARTUP_INFO";  // "<dwFlags>,<wShowWindow>"
constexpr const char* kInputIdleVariable = "ORVIK_INPUT_IDLE_FD";   // descriptor number

struct StartupState {
  DWORD flags = 0;
  WORD showWindow = 0;
  int inputIdleFd = -1;  // closed once signalled
};

StartupState& startupState();

}  // namespace krn
