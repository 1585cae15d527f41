#pragma once
// Input state shared by the message loop and the input calls.

#include "platform/win32/user/user_structs.h"

namespace wm {

POINT cursorPos();
// Updates the thread's key state (GetKeyState) when a key or mouse message leaves the queue.
void noteInputMessage(const MSG& msg);
// The character a key down message gives: the one its key produced when it
// came (an injected key carries it in the scan-code bits of `lParam`), else the
// one of its key with the current shift state, or 0.
char16_t characterForKey(int virtualKey, LPARAM lParam);

}  // namespace wm
