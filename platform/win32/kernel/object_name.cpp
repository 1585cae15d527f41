/*
 * Checks a caller's object name and strips one leading prefix, so that "Global\job" and "job" come
 * out as the same name.
 */
#include <cstring>

#include "platform/win32/errors.h"
#include "platform/win32/kernel/object_file.h"

namespace krn {

bool checkObjectName(const char* name, std::string& plain) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const size_t length = strnlen(name, MAX_PATH + 1);
  if (length > MAX_PATH) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  plain.assign(name, length);
  for (const char* prefix : {"Local\\", "Global\\"}) {
    if (plain.rfind(prefix, 0) == 0) {
      plain.erase(0, std::strlen(prefix));
      break;
    }
  }
  // Tested after the prefix is gone, so "Local\" alone counts as empty and fails.
  if (plain.empty() || plain.find('/') != std::string::npos || plain.find("..") != std::string::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  return true;
}

}  // namespace krn
