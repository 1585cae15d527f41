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
// Whether a named file can reach the opener: it exists, is no folder and can be
// read. False with the reason (the system's words) otherwise.
bool vwFileArgReadable(const std::u16string& name, std::u16string* reason);
// Tells the user that a named file cannot be opened; by default an alert that
// names the file and the reason.
using FileArgReporter = void (*)(const std::u16string& name, const std::u16string& reason);
void vwSetFileArgReporter(FileArgReporter reporter);
// Reports through the installed reporter (after the answer, inside a message
// another program sent).
void vwReportCannotOpen(const std::u16string& name, const std::u16string& reason);
// An alert (dlgAlert flags), shown once the program that sent the message
// being handled has its answer.
void vwAlertWhenFree(const std::u16string& text, uint32_t flags);
// Splits the text and passes the list to the event handler as event 64. Names
// of files that are missing or cannot be read are reported and left out (the
// reports wait until a program that sent the text has its answer); what a
// readable file holds is the opener's to judge.
Result vwParseCommandLine(const char* text);
// What opens each readable file of a command line (installed at start-up;
// until then the names are only handed to the event handler).
using FileArgOpener = void (*)(const std::u16string& name);
void vwSetFileArgOpener(FileArgOpener opener);
