#pragma once
// Input state shared by the message loop and the input calls.

#include "platform/win32/user/user_structs.h"

namespace wm {

POINT cursorPos();
// Updates the thread's key state (GetKeyState) when a key or mouse message leaves the queue.
void noteInputMessage(const MSG& msg);
// The character of a key down message: the one typed with it, else the one
// its key gives in the current shift state; 0 for none.
char16_t characterForKey(int virtualKey, LPARAM lParam);

}  // namespace wm
