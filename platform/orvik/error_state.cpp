#include "platform/orvik/error_state.h"

#include <cstdio>
#include <mutex>
#include <optional>


namespace {

struct ThreadErrors {
  long mode = kErrModeReport;
  std::optional<uerError> last;
  int collectDepth = 0;
  std::vector<uerError> collected;
};

struct PresenterState {
  std::mutex lock;
  uerPresenter presenter;
};

}  // namespace

namespace {

// The calling thread's state and the presenter of the process.
ThreadErrors& state() {
  thread_local ThreadErrors s;
  return s;
}
PresenterState& presenterState() {
  static PresenterState p;
  return p;
}

CXString frameworkText(long code) {
  switch (code) {
    case kErrOutOfMemory: return CXString("Not enough memory.");
    case kErrConversion: return CXString("A text could not be converted.");
    case kErrComponent: return CXString("A component failed.");
    default: {
      CXString t;
      return t.Format("Error %ld.", code);
    }
  }
}

void present(const CXString& message) {
  uerPresenter p;
  {
    PresenterState& s = presenterState();
    std::lock_guard<std::mutex> g(s.lock);
    p = s.presenter;
  }
  CXString title = CXString::getProductName();
  if (p) {
    p(title, message);
  } else {
    std::fprintf(stderr, "%s: %s\n", title.getUTF8().c_str(), message.getUTF8().c_str());
  }
}

void record(uerError e) {
  ThreadErrors& s = state();
  if (s.mode == kErrModeSilent) return;
  s.last = e;
  if (s.collectDepth > 0) {
    s.collected.push_back(std::move(e));
    return;
  }
  present(uerErrorsText({e}));
}

std::string baseName(const char* source) {
  std::string s = source ? source : "";
  size_t slash = s.find_last_of("/\\");
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

}  // namespace

long uerSetMode_func(long mode, const char*, long) {
  ThreadErrors& s = state();
  long previous = s.mode;
  s.mode = mode == kErrModeSilent ? kErrModeSilent : kErrModeReport;
  return previous;
}

long uerGetMode() { return state().mode; }

long uerNoError_func(long code, long, long, long, const char* source, long line) {
  uerError e;
  e.code = code;
  e.source = baseName(source);
  e.line = line;
  e.text = frameworkText(code);
  record(std::move(e));
  return 1;
}

long uerNoModuleErr_func(long number, const char* stringsModule, const char* text, long, long, const char* product,
                         const char* source, long line) {
  uerError e;
  e.code = number;
  e.module = stringsModule ? stringsModule : "";
  e.product = product ? product : "";
  e.source = baseName(source);
  e.line = line;
  if (text && *text) {
    e.text.setChars(text);
  } else if (!e.text.loadRsrc(e.module.c_str(), number, 0)) {
    e.text.Format("Error %ld of %s.", number, CXString(e.module.c_str()));
  }
  record(std::move(e));
  return 1;
}

void uerResetError_func() { state().last.reset(); }

bool uerGetLastError(uerError& out) {
  const ThreadErrors& s = state();
  if (!s.last) return false;
  out = *s.last;
  return true;
}

void uerSetLastErrorForThread(const uerError& error) { state().last = error; }

void uerBeginCollectingErrors() { ++state().collectDepth; }

std::vector<uerError> uerEndCollectingErrors(bool show) {
  ThreadErrors& s = state();
  if (s.collectDepth == 0) return {};
  if (--s.collectDepth > 0) return {};
  std::vector<uerError> list = std::move(s.collected);
  s.collected.clear();
  if (show) uerShowErrors(list);
  return list;
}

bool uerIsCollecting() { return state().collectDepth > 0; }

void uerShowErrors(const std::vector<uerError>& errors) {
  if (!errors.empty()) present(uerErrorsText(errors));
}

CXString uerErrorsText(const std::vector<uerError>& errors) {
  CXString all;
  for (size_t i = 0; i < errors.size(); ++i) {
    if (i) all.append(CXString("\n"));
    const uerError& e = errors[i];
    CXString line;
    if (e.source.empty()) line = e.text;
    else line.Format("%s (%s, %ld)", e.text, CXString(e.source.c_str()), e.line);
    all.append(line);
  }
  return all;
}

void uerSetPresenter(uerPresenter presenter) {
  PresenterState& s = presenterState();
  std::lock_guard<std::mutex> g(s.lock);
  s.presenter = std::move(presenter);
}
