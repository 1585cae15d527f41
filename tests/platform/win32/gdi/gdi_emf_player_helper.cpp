// Plays a metafile file into a 100 × 80 canvas and writes its raw pixels:
// gdi_emf_player_helper <metafile> <out>. Exit 0 on success.

#include <cstdio>

#include "platform/win32/gdi/gdi.h"
#include "tests/platform/win32/gdi/gdi_test_canvas.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HENHMETAFILE emf = GetEnhMetaFileA(argv[1]);
  if (!emf) return 3;
  Canvas c(100, 80);
  RECT r{0, 0, 100, 80};
  if (!PlayEnhMetaFile(c.dc(), emf, &r)) return 4;
  DeleteEnhMetaFile(emf);
  FILE* f = std::fopen(argv[2], "wb");
  if (!f) return 5;
  std::fwrite(c.bits(), 4, 100 * 80, f);
  return std::fclose(f) == 0 ? 0 : 6;
}
