// The other process of the clipboard test: "put <text>" sets CF_TEXT and a
// registered format; "get" prints the CF_TEXT the clipboard holds.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/kernel/kernel.h"

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "put") == 0) {
    if (!OpenClipboard(nullptr)) return 2;
    EmptyClipboard();
    const size_t n = std::strlen(argv[2]) + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), argv[2], n);
    GlobalUnlock(h);
    SetClipboardData(CF_TEXT, h);
    const UINT custom = RegisterClipboardFormatA("Quorvel Test Format");
    HGLOBAL c = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(c), "\x01\x02\x03\x04", 4);
    GlobalUnlock(c);
    SetClipboardData(custom, c);
    return CloseClipboard() ? 0 : 3;
  }
  if (argc >= 2 && std::strcmp(argv[1], "get") == 0) {
    if (!OpenClipboard(nullptr)) return 2;
    HANDLE h = GetClipboardData(CF_TEXT);
    if (h) std::printf("%s", static_cast<const char*>(GlobalLock(h)));
    CloseClipboard();
    return h ? 0 : 4;
  }
  return 1;
}
