#pragma once
// Environment of a test program: every program runs with its own XDG folders
// below one temporary root, made before the first test and removed after the last.

#include <filesystem>
#include <string>

namespace quorvel::test {

// The temporary root of this test program (holds config/, data/, runtime/, tmp/).
const std::filesystem::path& testRoot();

// A fresh, empty folder below the test root, for one test's files.
std::filesystem::path freshDir(const std::string& name);

// The project's source folder (for tests/fixtures) and the build folder
// (for helper programs built next to the tests).
std::filesystem::path sourceDir();
std::filesystem::path binaryDir();

// Points XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR and TMPDIR at folders
// below the test root. Called by the test main; child processes inherit it.
void setUpEnvironment();

}  // namespace quorvel::test
