// Metafile bytes from outside: the header check, the header query and playing
// into a small DC must never read outside the input or crash.

#include <cstddef>
#include <cstdint>

#include "platform/win32/gdi/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HDC dc = [] {
    HDC mem = CreateCompatibleDC(nullptr);
    SelectObject(mem, CreateBitmap(64, 64, 1, 32, nullptr));
    return mem;
  }();
  if (size > (1u << 20)) return 0;
  HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(size), data);
  if (!emf) return 0;
  ENHMETAHEADER h;
  GetEnhMetaFileHeader(emf, sizeof h, &h);
  RECT r{0, 0, 64, 64};
  PlayEnhMetaFile(dc, emf, &r);
  RECT wide{-100, -50, 300, 20};
  PlayEnhMetaFile(dc, emf, &wide);
  DeleteEnhMetaFile(emf);
  return 0;
}
