#pragma once
// A print job of a printer DC: the PostScript being written.

#include <cstdio>
#include <string>

class GdiPsJob {
 public:
  ~GdiPsJob();
  std::FILE* out = nullptr;
  std::string path;      // where the job is written
  bool spool = false;    // hand the file to the spooler at the end (then remove it)
  std::string title;
  int pages = 0;
  bool inPage = false;
  // Pass-through data ended without a line end: the next generated PostScript
  // starts on a new line, so raw bytes go out exactly as given.
  bool rawOpen = false;
};
