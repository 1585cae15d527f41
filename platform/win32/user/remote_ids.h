#pragma once
// Names shared by the user's processes, kept in the runtime folder: the blocks of
// window handles each process issues, and the registered window messages.

#include <string>

#include "platform/win32/types.h"

namespace wm {

// "<runtime>/windows", made with mode 0700; empty when there is no runtime folder.
std::string windowsDir();
std::string socketPathOf(DWORD pid);

// A fresh handle from this process's blocks (never 0), or 0 when none is left.
uint32_t allocateHandle();
// The live process that issued a handle, 0 when it is none or this one.
DWORD handleOwner(uint32_t handle);
bool isLocalBlock(uint32_t handle);
bool processAlive(DWORD pid);

// 0xC000 + the name's index among the registered names; 0 on failure.
UINT registerMessageName(const std::string& name);

}  // namespace wm
