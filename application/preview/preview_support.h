#pragma once
// What the preview's files share: menu texts of the strings file and a scope
// of the thread's error mode.

#include "application/base/start_state.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/ui/ui_menu.h"

namespace preview {

// A numbered text of the client's strings file, as a menu item shows it.
inline CXString menuText(long id) {
  CXString text;
  text.loadRsrc(getStringsResourceName(), id, 0);
  return StripMacUIString(text);
}

// Sets the thread's error mode and puts the previous one back when it goes.
struct ErrorMode {
  long previous;
  ErrorMode(long mode, const char* source) : previous(uerSetMode_func(mode, source, __LINE__)), source(source) {}
  ~ErrorMode() { uerSetMode_func(previous, source, __LINE__); }
  ErrorMode(const ErrorMode&) = delete;
  ErrorMode& operator=(const ErrorMode&) = delete;
  const char* source;
};

}  // namespace preview
