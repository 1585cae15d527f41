/*
 * Turns failures into module errors of the strings file, or into lines on standard error.
 * reportStatus passes a failure on to reportText and returns 1 for a success without reporting it.
 */
#include "application/base/report_status.h"

#include <cstdio>

#include "application/base/start_state.h"
#include "platform/orvik/error_state.h"

long reportText(const std::string& message, const char* source, long line, long number) {
  return uerNoModuleErr_func(number, getStringsResourceName(), message.c_str(), 0, 0, getProductName(), source, line);
}

long reportNumber(long number, const char* source, long line) {
  return uerNoModuleErr_func(number, getStringsResourceName(), nullptr, 0, 0, getProductName(), source, line);
}

long reportStatus(const qcore::Status& status, const char* source, long line, long number) {
  if (status) return 1;
  return reportText(status.message(), source, line, number);
}

void logText(const std::string& text) { std::fprintf(stderr, "Quorvel: %s\n", text.c_str()); }

// The status is not tested here: callers log failures only.
void logStatus(const qcore::Status& status, const std::string& what) { logText(what + ": " + status.message()); }
