#pragma once
// The command line: switches and the file names handed to the event handler.

#include <string>
#include <vector>

#include "viewer/base/result.h"

// The file arguments of a command line (16-bit names, from the ANSI code page).
struct FileArgList {
  std::vector<std::u16string> entries;
};

// Splits the text into words (blanks separate, double quotes group); the
// switches "Unregister", "Unregserver", "Embedding" and "Automation" (with an
// optional leading '/' or '-', any case) are left out, every other word is a file
// name. A list without file names holds one empty entry.
void vwSplitCommandLine(const char* text, FileArgList* list);
int vwCountFileArgs(const FileArgList& list);
void vwAppendFileArg(FileArgList* list, const std::u16string& name);
void vwFreeFileArgs(FileArgList* list);
// Splits the text and passes the list to the event handler as event 64.
Result vwParseCommandLine(const char* text);
