#pragma once
// Opening document files at application level: a file that exists is opened
// through the opener into a new front document window titled with the file's
// name, its whole drawing fitted into the window.

#include <cstdint>
#include <string>

#include "platform/win32/types.h"
#include "viewer/base/filestream.h"
#include "viewer/base/result.h"

// 0 and nothing opened for a file that does not exist; otherwise the
// opener's result.
Result appOpenDocumentFile(FileStream* stream, uint32_t tag);
// The same for a file named by its path (a command line's names, the files
// chosen to open); a file that cannot be opened is reported to the user with
// its name and the reason.
Result vwOpenNamedFile(const std::u16string& path);
// The reason an opening failed, for the user's alert.
std::u16string vwOpenFailureReason(Result result);
// The document window's title: the file's name (without its folder).
void vwTitleDocumentWindow(HWND window, const FileStream* stream);
// The whole drawing fitted into the window and centred.
void vwShowWholeDrawing(HWND window);
