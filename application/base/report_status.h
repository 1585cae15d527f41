#pragma once
// The one way the client shows a failure to the user: a Status (or a text)
// reported as a module error of the client's strings file, under the
// product's name, through the thread's error state (error_state.h), which
// shows it, collects it or keeps it quiet as the thread's mode says.

#include <string>

#include "platform/qcore/status.h"

// Shows `status`'s message; `number` is the strings file's text number that
// heads it (0: the message alone). `source` and `line` name the reporter.
// Nonzero when the caller may go on; a success is not reported.
long reportStatus(const qcore::Status& status, const char* source, long line, long number = 0);
// The same for a message of the client's own.
long reportText(const std::string& message, const char* source, long line, long number = 0);
// The same for a text of the strings file alone.
long reportNumber(long number, const char* source, long line);

// What the program writes to its log (standard error) without showing it, for
// failures no one waits for (a file named on the command line, the start's set-up):
// "Quorvel: <what>: <status message>" and "Quorvel: <text>".
void logStatus(const qcore::Status& status, const std::string& what);
void logText(const std::string& text);
