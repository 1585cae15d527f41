#pragma once
// The pages Ghostscript finds in a PostScript file, for tests that print.

#include <cstdio>
#include <cstring>
#include <string>

namespace quorvel::test {

// Pages Ghostscript's bounding-box device reports for `ps` (-1 when it cannot read it).
inline int ghostscriptPages(const std::string& ps) {
  FILE* pipe = popen(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + ps + "' 2>&1").c_str(), "r");
  if (!pipe) return -1;
  int pages = 0;
  char line[256];
  while (std::fgets(line, sizeof line, pipe))
    if (std::strncmp(line, "%%BoundingBox:", 14) == 0) ++pages;
  return pclose(pipe) == 0 ? pages : -1;
}

}  // namespace quorvel::test
