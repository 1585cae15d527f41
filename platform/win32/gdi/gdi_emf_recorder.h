#pragma once
// The state of a metafile DC while it records.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/types.h"

class GdiEmfRecorder {
 public:
  std::vector<uint8_t> data;
  DWORD records = 0;
  std::unordered_map<HGDIOBJ, DWORD> objects;
  DWORD nextIndex = 1;
  bool haveBounds = false;
  RECT bounds{0, 0, 0, 0};  // device pixels, exclusive
  std::optional<RECT> frame;
  std::string file;
  SIZE device{0, 0}, millimeters{0, 0};
};

