#pragma once
// Streams over files of one test's own folder.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/test_env.h"
#include "viewer/base/filestream.h"
#include "viewer/base/winpath.h"

namespace streamtest {

inline std::u16string path16(const std::filesystem::path& p) { return pathFromUtf8(p.string()); }

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A stream record for a file, freed with the fixture.
struct Stream {
  FileStream* s = nullptr;
  explicit Stream(const std::filesystem::path& p) { fsNewStream(&s, path16(p).c_str()); }
  explicit Stream(const char16_t* p) { fsNewStream(&s, p); }
  ~Stream() {
    if (s) {
      fsEndBuffering(s);
      fsClose(s);
      fsDisposeStream(s);
    }
  }
  FileStream* operator->() { return s; }
  operator FileStream*() { return s; }
};

}  // namespace streamtest
