// Fuzzes what the Open With menu reads of a desktop entry it finds: the
// [Desktop Entry] group and the command lines its Exec key makes of files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "application/catalog/desktop_programs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DesktopEntry entry;
  if (parseDesktopEntry(text, &entry) && entry.exec.empty()) __builtin_trap();
  const std::vector<std::string> files{"/a b/one.png", "two%f.png"};
  for (std::string_view exec : {std::string_view(entry.exec), text}) {
    for (const std::vector<std::string>& line : desktopCommandLines(exec, files)) {
      // Every line names a program.
      if (line.empty() || line.front().empty()) __builtin_trap();
    }
  }
  return 0;
}
