// A preferences file of any bytes, read as start-up reads it: the record is
// replaced only when the reading succeeds, and every field stays in its slot.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "viewer/app/prefs_file.h"
#include "viewer/base/filestream.h"
#include "viewer/base/winpath.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder folder("quorvel-prefs-fuzz");
  static const std::string path = folder.file("in.prf");
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  ViewerPreferences prefs{};
  prefs.redliningLineWidth = 3.0;
  prefs.redliningFontSize = 12;
  FileStream* s = nullptr;
  if (fsNewStream(&s, pathFromUtf8(path).c_str()) != resOk) return 0;
  if (fsOpen(s, kOpenRead, false) == resOk) {
    const Result r = prefParseFile(s, &prefs);
    if (r == resOk && (prefs.redliningFontName[kFontNameUnits - 1] != 0 || !(prefs.redliningLineWidth > 0.0)))
      std::abort();
    fsClose(s);
  }
  fsDisposeStream(s);
  return 0;
}
