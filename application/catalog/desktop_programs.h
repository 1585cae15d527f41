#pragma once
// The desktop's programs for a file: its MIME type as xdg-mime names it, the
// desktop entries (the freedesktop.org "*.desktop" files of the data folders'
// applications/ folders) that open that type, the desktop's default program
// first, and the command lines an entry's Exec key makes of files. Programs
// are started without a shell, so a file name never becomes part of a command.

#include <string>
#include <string_view>
#include <vector>

struct DesktopEntry {
  std::string name;                    // Name= of the [Desktop Entry] group
  std::string exec;                    // Exec=
  std::vector<std::string> mimeTypes;  // MimeType=, split at ';'
  bool application = false;            // Type=Application
  bool hidden = false;                 // Hidden=true (the entry counts as deleted)
};

// The [Desktop Entry] group of a desktop entry's text; false when the text
// has none or the group names no program.
bool parseDesktopEntry(std::string_view text, DesktopEntry* out);

// The command lines that run `exec` on `files`: one line for all files with
// %F or %U, one line per file with %f or %u, and the files appended to one
// line when the key has no file code. %% is a percent sign; the other codes
// are dropped. Empty when the key cannot be split (an unclosed quote) or
// names no program.
std::vector<std::vector<std::string>> desktopCommandLines(std::string_view exec, const std::vector<std::string>& files);

struct DesktopProgram {
  std::string id;    // the entry's desktop file id ("viewer.desktop")
  std::string name;  // its menu text
  std::string exec;
};

// The MIME type of a file as the desktop names it (xdg-mime query filetype);
// empty when it cannot be told.
std::string desktopMimeTypeOf(const std::string& path);
// The programs whose entries open `mimeType`: the desktop's default one
// (xdg-mime query default) first, then the others by name; at most `limit`.
std::vector<DesktopProgram> desktopProgramsFor(const std::string& mimeType, size_t limit);
