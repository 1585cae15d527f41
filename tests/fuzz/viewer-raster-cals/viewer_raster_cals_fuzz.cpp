// Arbitrary bytes as a CALS file, written to a private file and read through
// a file stream into a pixel map.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "viewer/base/filestream.h"
#include "viewer/base/winpath.h"
#include "viewer/raster/cals.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder folder("viewer-raster-cals-fuzz");
  static const std::string path = folder.file("in.cals");
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  FileStream* s = nullptr;
  if (fsNewStream(&s, pathFromUtf8(path).c_str()) != 0) return 0;
  if (fsOpen(s, 0, false) == 0) {
    PixMap pm = nullptr;
    imgReadCalsPixMap(s, &pm, nullptr);
    imgDisposePixMap(&pm);
    fsClose(s);
  }
  fsDisposeStream(s);
  std::remove(path.c_str());
  return 0;
}
