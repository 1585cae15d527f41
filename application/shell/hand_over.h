#pragma once
// Hand-over of a second instance's command line to the running one. The second
// instance writes its command line as UTF-16 text with a terminating zero into
// a 1024-byte shared block (CIPCMemory) and sends message 1041 with the
// block's key to the running instance's main window; the running instance
// opens the block by key, reads the text and treats it like its own command
// line. The send is synchronous, so the block may be closed once it returns.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

constexpr UINT kHandOverMessage = 1041;
constexpr size_t kHandOverBlockSize = 1024;
// The main window's class, by which a second instance finds the first.
constexpr const char* kMainWindowClass = "CP_MDIWindow";

// Writes `text` and its terminating zero into `block` of `size` bytes. False
// (the block untouched) when the text does not fit: a command line is handed
// over whole or not at all.
bool writeHandOverText(void* block, size_t size, std::u16string_view text);
// Reads the text of a block of `size` bytes. False when the block holds no
// terminating zero inside its size.
bool readHandOverText(const void* block, size_t size, std::u16string& text);

// Opens the block of `key`, reads its text and closes it again. False when
// there is no such block of this user or its text is not well-formed.
bool receiveHandOverBlock(uint32_t key, std::u16string& text);

// Looks for the running instance. No main window of class "CP_MDIWindow":
// true (this process becomes the first instance). Otherwise brings that
// window to the front, hands it `commandLine` (when not empty and not too
// long) and returns false. `handedOver` (optional) tells whether the text was
// received.
bool handOverToRunningInstance(std::u16string_view commandLine, bool* handedOver = nullptr);
