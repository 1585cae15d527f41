#pragma once
// The third-party test files (images, CGM, DXF and DWG drawings): in the folder
// QUORVEL_CORPUS_DIR names (at run time, else as configured; by default
// ../shared/corpus beside the source tree). A test whose files are missing is
// skipped, naming the folder it looked in.

#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

namespace quorvel::test {

// The corpus folder; a part of it when `sub` is given.
std::filesystem::path corpusDir(const std::filesystem::path& sub = {});

// A file that is there, or a folder that holds something.
inline bool corpusHas(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) return std::filesystem::exists(path, ec);
  return std::filesystem::directory_iterator(path, ec) != std::filesystem::directory_iterator();
}

}  // namespace quorvel::test

// Skips the running test when `where` (a corpus file or folder) is missing.
#define QUORVEL_SKIP_WITHOUT_CORPUS(where)                                                   \
  do {                                                                                      \
    const std::filesystem::path quorvelCorpusPath_ = (where);                                \
    if (!::quorvel::test::corpusHas(quorvelCorpusPath_))                                    \
      GTEST_SKIP() << "third-party test files missing: " << quorvelCorpusPath_.string()     \
                   << " (set QUORVEL_CORPUS_DIR to the corpus folder)";                     \
  } while (false)
