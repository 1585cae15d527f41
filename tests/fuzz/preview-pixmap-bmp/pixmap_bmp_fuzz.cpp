// CPixmap's BMP reader over any bytes (written to a file, as the reader reads
// files), then the drawing conversion of what it accepted.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "application/preview/pixmap.h"
#include "platform/orvik/pixel_map.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder folder("pixmap-fuzz");
  static const std::string path = folder.file("in.bmp");
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  CPixmap pixmap;
  if (pixmap.readFile(path)) {
    if (size <= 54) __builtin_trap();  // the reader takes only files longer than 54 bytes
    upmDisposePixelMap(opmConvertFromWindowsDIB(pixmap.packed().data(), pixmap.packed().size()));
    pixmap.rotate(1);
  }
  std::remove(path.c_str());
  return 0;
}
