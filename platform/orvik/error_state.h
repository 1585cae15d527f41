#pragma once
// The error state of a thread: its error mode, its last error and, while the
// thread collects errors, the list of everything reported since.
//
// Modes: 1 (the default) records errors and shows each one as it comes, unless
// the thread is collecting; 2 keeps errors out of the state, for work whose
// failures are not to be shown. uerSetMode_func returns the previous mode, to be
// put back on every path (CErrorModeScope does that).
//
// Showing goes through the error presenter: the user-interface layer installs
// one that opens a message box; the default writes the text to stderr.
//
// Framework error numbers: 1000 a failed allocation, 1003 a failed text
// conversion, 3003 a failed call of another component.

#include <functional>
#include <string>
#include <vector>

#include "platform/orvik/xstring.h"

constexpr long kErrModeReport = 1;
constexpr long kErrModeSilent = 2;

constexpr long kErrOutOfMemory = 1000;
constexpr long kErrConversion = 1003;
constexpr long kErrComponent = 3003;

struct uerError {
  long code = 0;          // framework error number, or the module's text number
  std::string module;     // strings file of a module error; empty for framework errors
  std::string product;    // product named by a module error
  std::string source;     // source base name
  long line = 0;
  CXString text;          // the message
};

// Mode.
long uerSetMode_func(long mode, const char* source, long line);
long uerGetMode();

// Reporting. Both return nonzero when the caller may go on (always, here: the
// report never stops the caller's clean-up).
long uerNoError_func(long code, long arg1, long arg2, long arg3, const char* source, long line);
long uerNoModuleErr_func(long number, const char* stringsModule, const char* text, long arg1, long arg2,
                         const char* product, const char* source, long line);
// Forgets the thread's last error.
void uerResetError_func();
// The thread's last recorded error; false when there is none.
bool uerGetLastError(uerError& out);
// Makes an error the thread's last one without showing or collecting it (to put
// back error information taken earlier).
void uerSetLastErrorForThread(const uerError& error);

// Collecting: between begin and end every recorded error joins one list instead
// of being shown. Calls nest; the outermost end hands out the list and, with
// `show`, shows it as one message. An inner end returns an empty list.
void uerBeginCollectingErrors();
std::vector<uerError> uerEndCollectingErrors(bool show);
bool uerIsCollecting();
// Shows a list of errors as one message (for lists collected on a worker thread
// and handed to the main thread).
void uerShowErrors(const std::vector<uerError>& errors);
// One message text for a list: one error a line.
CXString uerErrorsText(const std::vector<uerError>& errors);

// The presenter that shows errors; nullptr restores the default.
using uerPresenter = std::function<void(const CXString& title, const CXString& message)>;
void uerSetPresenter(uerPresenter presenter);

// Sets a mode for a scope and puts the previous one back when the scope ends,
// however it ends.
class CErrorModeScope {
 public:
  CErrorModeScope(long mode, const char* source, long line) : m_previous(uerSetMode_func(mode, source, line)) {}
  ~CErrorModeScope() { uerSetMode_func(m_previous, "ErrorModeScope", 0); }
  CErrorModeScope(const CErrorModeScope&) = delete;
  CErrorModeScope& operator=(const CErrorModeScope&) = delete;
  long previous() const { return m_previous; }

 private:
  long m_previous;
};
