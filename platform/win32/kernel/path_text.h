#pragma once
// Paths as the callers write them (inside the layer): Windows forms with
// backslashes are accepted on input and become POSIX paths.

#include <string>

namespace krn {

// Every '\' becomes '/'.
std::string posixPath(const char* path);

// Whether a name ends in the given suffix, ignoring ASCII case.
bool endsWithNoCase(const std::string& text, const char* suffix);

}  // namespace krn
