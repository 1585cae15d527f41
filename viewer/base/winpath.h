#pragma once
// The viewer's file paths are 16-bit texts in Windows form or POSIX form.
// This layer turns them into the file system's names: backslashes become
// slashes, a drive root "X:\" stands for the file-system root, a share
// "\\server\share\" for the folder /server/share, and "." and ".." are
// resolved. A ".." that would climb above the root of an absolute path, or
// above the start of a relative one, makes the path unusable: a path never
// reaches outside what its text names.

#include <string>

// The native (UTF-8) form of a path; false for an empty or unusable path.
bool pathToNative(const char16_t* path, std::string* out);
// True when a relative name stays inside the folder it is appended to: it is
// not absolute, names no drive or share, and no ".." climbs out of it.
bool pathStaysInside(const char16_t* name);
// True for a path separator of either form.
inline bool pathIsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
// UTF-8 text of a 16-bit string (unpaired surrogates become U+FFFD), and back.
std::string pathUtf8(const char16_t* text);
std::u16string pathFromUtf8(const std::string& text);
