// Plays a metafile file into a 200 × 100 canvas and writes its raw pixels:
// font_emf_play_helper <metafile> <out>. It makes no font call of its own: the
// text records must play because the program links the font layer.

#include <cstdio>

#include "tests/platform/win32/fonts/font_test_support.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HENHMETAFILE emf = GetEnhMetaFileA(argv[1]);
  if (!emf) return 3;
  TestCanvas c(200, 100);
  RECT r{0, 0, 200, 100};
  if (!PlayEnhMetaFile(c.dc(), emf, &r)) return 4;
  DeleteEnhMetaFile(emf);
  FILE* f = std::fopen(argv[2], "wb");
  if (!f) return 5;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      uint32_t p = c.pixel(x, y);
      std::fwrite(&p, 4, 1, f);
    }
  return std::fclose(f) == 0 ? 0 : 6;
}
