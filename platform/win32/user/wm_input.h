#pragma once
// Input state shared by the message loop and the input calls.

#include "platform/win32/user/user_structs.h"

namespace wm {

POINT cursorPos();
// Updates the thread's key state (GetKeyState) when a key or mouse message leaves the queue.
void noteInputMessage(const MSG& msg);
// The character a key down gives with the current shift state, or 0.
char16_t characterForKey(int virtualKey);

}  // namespace wm
