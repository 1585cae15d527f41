// Arbitrary bytes as a PNG file, read through a file stream into a pixel
// map, and the same bytes after the signature as a deflate tile in memory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "viewer/base/filestream.h"
#include "viewer/base/memory.h"
#include "viewer/base/winpath.h"
#include "viewer/raster/png.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder folder("viewer-raster-png-fuzz");
  static const std::string path = folder.file("in.png");
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  FileStream* s = nullptr;
  if (fsNewStream(&s, pathFromUtf8(path).c_str()) != 0) return 0;
  if (fsOpen(s, 0, false) == 0) {
    PixMap pm = nullptr;
    imgReadPngPixMap(s, &pm);
    imgDisposePixMap(&pm);
    fsClose(s);
  }
  fsDisposeStream(s);
  std::remove(path.c_str());
  if (size > 8) {
    Handle h = nullptr;
    if (memNewHandleFromPtr(data + 8, &h, static_cast<uint32_t>(size - 8)) == 0) {
      PixMap tile = nullptr;
      imgInflateTile(&tile, h);
      imgDisposePixMap(&tile);
      memDisposeHandle(h);
    }
  }
  return 0;
}
