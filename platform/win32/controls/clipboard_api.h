#pragma once
// The clipboard, shared by the processes of the user. Data is handed over in
// GlobalAlloc memory; SetClipboardData takes the block and the clipboard frees
// it when it is emptied. GetClipboardData answers a block the clipboard owns.

#include <string>

#include "platform/win32/types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_METAFILEPICT = 3;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_ENHMETAFILE = 14;
constexpr UINT CF_HDROP = 15;
constexpr UINT CF_LOCALE = 16;
constexpr UINT CF_DIBV5 = 17;

UINT RegisterClipboardFormatA(LPCSTR name);
int GetClipboardFormatNameA(UINT format, LPSTR buffer, int size);
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
HWND GetClipboardOwner();

// The clipboard's text (CF_UNICODETEXT) in one call: each opens the clipboard,
// replaces or reads the text, and closes it. A text read ends at its first
// terminator or with its block; false when the clipboard is busy or holds no text.
bool clipSetText(HWND owner, const std::u16string& text);
bool clipGetText(HWND owner, std::u16string* out);
