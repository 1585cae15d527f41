/*
 * Turns the text of a command line into file names, tests that each one can be read, and hands the
 * rest first to the application's event handler and then to the installed opener.
 * vwParseCommandLine drives this: it splits the text, filters the names and sends one event for
 * the whole list. Names that fail go to a replaceable reporter through whenFree, which shows the
 * report at once or queues it for a timer while another program waits in SendMessage. The queue,
 * the timer id, the reporter and the opener are shared file-level state without a lock.
 */
#include "viewer/app/command_line.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/nls/nls.h"
#include "platform/win32/user/user.h"
#include "platform/win32/utf.h"
#include "viewer/app/resources.h"
#include "viewer/appstate/app_callbacks.h"
#include "viewer/dialog_rules/alert_rules.h"
#include "viewer/dialogs/dialogs.h"
#include "viewer/value_entry/dialog_strings.h"

namespace {

// Drops at most one leading mark and compares the whole rest, so "/embedding" is a switch, while
// "--Embedding" is taken as a file name.
bool isSwitch(const std::string& word) {
  const char* w = word.c_str();
  if (*w == '/' || *w == '-') ++w;
  for (const char* name : {"Unregister", "Unregserver", "Embedding", "Automation"})
    if (strcasecmp(w, name) == 0) return true;
  return false;
}

std::u16string fromAnsi(const std::string& text) {
  if (text.empty()) return {};
  // The first call measures and the second fills. The length is passed explicitly, so no closing
  // zero is counted; a failed conversion gives an empty string.
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(n > 0 ? n : 0, u'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string toAnsi(const std::u16string& text) {
  if (text.empty()) return {};
  const auto* w = reinterpret_cast<LPCWSTR>(text.data());
  const int n = WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The alert's text when the program's strings have none.
constexpr char16_t kCannotOpenFormat[] = u"The file \u201C%ls\u201D cannot be opened: %ls.";
constexpr int kCannotOpenString = 10012;

void alertCannotOpen(const std::u16string& name, const std::u16string& reason) {
  char16_t format[kDialogStringCapacity];
  // std::size counts the array's closing zero, so the copied format ends properly.
  if (vwLoadString(format, kCannotOpenString) != resOk || !format[0])
    std::char_traits<char16_t>::copy(format, kCannotOpenFormat, std::size(kCannotOpenFormat));
  char16_t text[kDialogStringCapacity];
  dlgFillPlaceholders(text, std::size(text), format, {name.c_str(), reason.c_str()});
  dlgAlert(text, nullptr, kAlertOk | kAlertStop | kAlertBeep);
}

// Not null at any time: vwSetFileArgReporter puts the alert back when given null, so report calls
// it untested.
FileArgReporter g_reporter = alertCannotOpen;
FileArgOpener g_opener = nullptr;

// Names that arrived in a message another program sent and waits on: their
// reports come once the sender has its answer (a one-shot timer of this thread).
std::vector<std::function<void()>> g_laterReports;
// Nonzero while a timer is pending, so that several queued reports share one timer.
UINT_PTR g_reportTimer = 0;

void reportLater(HWND, UINT, UINT_PTR id, DWORD) {
  // Timers repeat, so this one is stopped before any report is shown; an alert that handles
  // messages could otherwise bring it in again.
  KillTimer(nullptr, id);
  g_reportTimer = 0;
  // The queue is emptied into a local first: a report queued while these are shown starts a fresh
  // queue with its own timer and does not disturb the loop.
  auto reports = std::move(g_laterReports);
  g_laterReports.clear();
  for (const auto& show : reports) show();
}

// Now, or once the program that sent the message being handled has its answer.
void whenFree(std::function<void()> show) {
  if (!InSendMessage()) return show();
  g_laterReports.push_back(std::move(show));
  if (!g_reportTimer) g_reportTimer = SetTimer(nullptr, 0, 0, reportLater);
  if (!g_reportTimer) reportLater(nullptr, 0, 0, 0);  // no timer: better late in the send than never
}

void report(const std::u16string& name, const std::u16string& reason) {
  // Both strings are captured by value, because the caller's may be gone when the timer fires.
  whenFree([name, reason] { g_reporter(name, reason); });
}

}  // namespace

bool vwFileArgReadable(const std::u16string& name, std::u16string* reason) {
  // The names came from the code page's bytes; the same bytes name the file.
  const std::string path = toAnsi(name);
  int error = 0;
  // O_NONBLOCK keeps the open from waiting on a pipe that has no writer.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
  } else {
    struct stat st {};
    // Opening a folder for reading succeeds, so folders have to be told apart here.
    if (fstat(fd, &st) != 0) error = errno;
    else if (S_ISDIR(st.st_mode)) error = EISDIR;
    close(fd);
  }
  if (!error) return true;
  if (reason) *reason = utfUtf8ToUtf16(std::strerror(error));
  return false;
}

void vwSetFileArgOpener(FileArgOpener opener) { g_opener = opener; }

void vwSetFileArgReporter(FileArgReporter reporter) { g_reporter = reporter ? reporter : alertCannotOpen; }

void vwReportCannotOpen(const std::u16string& name, const std::u16string& reason) { report(name, reason); }

void vwAlertWhenFree(const std::u16string& text, uint32_t flags) {
  whenFree([text, flags] { dlgAlert(text.c_str(), nullptr, flags); });
}

// Quotes are dropped and may sit inside a word: a"b c"d becomes the one name "ab cd". An unclosed
// quote runs to the end of the text, and null text counts as empty.
void vwSplitCommandLine(const char* text, FileArgList* list) {
  list->entries.clear();
  std::string word;
  bool inWord = false, quoted = false;
  auto finish = [&] {
    // inWord, not the word's length, decides whether there is a word, so a bare pair of quotes
    // yields an empty name.
    if (inWord && !isSwitch(word)) vwAppendFileArg(list, fromAnsi(word));
    word.clear();
    inWord = false;
  };
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((*p == ' ' || *p == '\t') && !quoted) {
      finish();
    } else {
      word.push_back(*p);
      inWord = true;
    }
  }
  finish();
  if (list->entries.empty()) vwAppendFileArg(list, u"");
}

int vwCountFileArgs(const FileArgList& list) { return static_cast<int>(list.entries.size()); }

void vwAppendFileArg(FileArgList* list, const std::u16string& name) { list->entries.push_back(name); }

void vwFreeFileArgs(FileArgList* list) { list->entries.clear(); }

Result vwParseCommandLine(const char* text) {
  FileArgList list;
  vwSplitCommandLine(text, &list);
  FileArgList readable;
  for (const std::u16string& name : list.entries) {
    std::u16string reason;
    // An empty entry stands for "no file" and passes without a test.
    if (name.empty() || vwFileArgReadable(name, &reason)) vwAppendFileArg(&readable, name);
    else report(name, reason);
  }
  if (readable.entries.empty()) vwAppendFileArg(&readable, u"");
  list = std::move(readable);
  AppEvent event{};
  event.what = kEventCommandLine;
  // The event carries the address of a local list, valid only until appSendEvent returns.
  event.message = reinterpret_cast<uintptr_t>(&list);
  appSendEvent(&event);
  // The handler does not open the named files: the viewer opens them here,
  // from its own command line and from one another instance handed over.
  if (g_opener)
    for (const std::u16string& name : list.entries)
      if (!name.empty()) g_opener(name);
  vwFreeFileArgs(&list);
  return resOk;
}
